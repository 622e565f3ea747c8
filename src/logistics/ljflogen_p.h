// What the two source files of the load distribution screen share.
#pragma once
#include "logistics/ljdlogen.h"
#include "logistics/ljflogen.h"

#include <QApplication>

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

class Query;

// Small readers and writers of the screen's rows.
namespace logen {
// The domain lists of the load states and of the item states.
constexpr int ListaSituacaoCarga = 83;
constexpr int ListaSituacaoItem = 84;
QString Texto(const Query *q, const char *campo);
double Numero(const Query *q, const char *campo);
inline bool Vazio(const QString &texto) { return texto.trimmed().isEmpty(); }
inline void Define(Query *q, const char *campo, const QVariant &valor) { DefineCampo(q, campo, valor); }
// Puts the current row in edit unless it is already; posts it when in edit or insert.
void Edita(Query *q);
void Posta(Query *q);
// The items of a domain list whose value is one of the letters.
QList<QPair<QString, QVariant>> ItensDominio(int lista, const QStringList &letras);
} // namespace logen
// A weight, volume or value cut to two decimals as the database cuts its exact numbers: the
// noise of binary fractions (2.4 held as 2.39999...) is rounded away before the cut.
double TruncaValor(double valor);
// Moves the load list to the load whose text (CARGAS, compared without the blanks that pad it)
// is the one given; false when none has it.
bool LocalizaCargaLista(Query *lista, const QString &cargas);

// Painting suspended, the grids held still and the screen's dataset events ignored while a
// rebuild runs, with the hourglass; a rebuild started inside another runs in it.
class TfrmLogisticaEntrega::Reconstrucao {
public:
    explicit Reconstrucao(TfrmLogisticaEntrega &tela);
    ~Reconstrucao();
    Reconstrucao(const Reconstrucao &) = delete;
    Reconstrucao &operator=(const Reconstrucao &) = delete;

private:
    TfrmLogisticaEntrega &tela_;
};
