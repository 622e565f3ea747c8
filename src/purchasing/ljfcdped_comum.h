// What the purchase order screen's units share: captions, the notice of operations not
// available yet, and writes that leave a row unchanged when the value is the same.
#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

class Field;
class Query;

namespace pedcompra {

inline const QString kAviso = QStringLiteral("Aviso");
inline const QString kErro = QStringLiteral("Erro");
inline const QString kAtencao = QStringLiteral("Atenção");

// "A gravação do pedido ainda não está disponível nesta versão.", or the list of them.
QString TextoIndisponivel(const QStringList &descricoes);

// NULL or blank text.
bool Vazio(const QVariant &valor);
// The field holds the value: both NULL, or equal as the field's type compares them (numbers
// by value, dates and times by the moment, the rest as text).
bool MesmoValor(const Field &campo, const QVariant &valor);
// Writes the value when the field does not hold it yet (a read-only field too, when asked);
// true when it wrote. The row must be in edit or insert state.
bool PoeValor(Field &campo, const QVariant &valor, bool mesmoSomenteLeitura = false);

// Suspends a query's controls for a scope.
class Suspensos {
public:
    explicit Suspensos(Query &q);
    ~Suspensos();
    Suspensos(const Suspensos &) = delete;
    Suspensos &operator=(const Suspensos &) = delete;

private:
    Query &q_;
};

} // namespace pedcompra
