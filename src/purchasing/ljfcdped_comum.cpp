// The order screen's shared helpers: the notice of operations not available yet and the
// writes that leave a row alone when the value is the same.
#include "purchasing/ljfcdped_comum.h"

#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"

#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace pedcompra {

// Builds user-facing notices and filters field writes. PoeValor asks MesmoValor first, so a
// repeated value never reaches the field's setter. Suspensos ties a query's disabled controls to a
// C++ scope. Nothing here posts a row or changes its edit state; that stays with the caller.
QString TextoIndisponivel(const QStringList &descricoes)
{
    if (descricoes.size() == 1) {
        QString texto = descricoes.first();
        if (!texto.isEmpty())
            texto[0] = texto.at(0).toUpper();
        return texto + u" ainda não está disponível nesta versão."_s;
    }
    return u"Ainda não estão disponíveis nesta versão:\r\n- "_s + descricoes.join(u"\r\n- "_s);
}

bool Vazio(const QVariant &valor) { return !valor.isValid() || valor.isNull() || valor.toString().trimmed().isEmpty(); }

bool MesmoValor(const Field &campo, const QVariant &valor)
{
    const QVariant atual = campo.Value();
    const bool atualNulo = !atual.isValid() || atual.isNull();
    const bool novoNulo = !valor.isValid() || valor.isNull();
    // A NULL matches only another NULL, so an empty but non-null string still counts as a change,
    // although Vazio treats both as blank.
    if (atualNulo || novoNulo)
        return atualNulo == novoNulo;
    // Text and number compare alike: "10.50" equals 10.5. Text that does not convert counts as
    // different, so PoeValor goes on to write it.
    if (campo.IsNumeric()) {
        bool ok1 = false, ok2 = false;
        const double a = atual.toDouble(&ok1);
        const double b = valor.toDouble(&ok2);
        return ok1 && ok2 && a == b;
    }
    // A bare date counts as midnight, so 5 March equals 5 March 00:00 but not 5 March 08:30.
    const auto momento = [](const QVariant &v) {
        return v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
    };
    const auto ehData = [](const QVariant &v) {
        return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
    };
    if (ehData(atual) && ehData(valor))
        return momento(atual) == momento(valor);
    return atual.toString() == valor.toString();
}

bool PoeValor(Field &campo, const QVariant &valor, bool mesmoSomenteLeitura)
{
    if (MesmoValor(campo, valor))
        return false;
    if (mesmoSomenteLeitura)
        campo.SetValueOverReadOnly(valor);
    else
        campo.SetValue(valor);
    return true;
}

// The destructor re-enables the controls even when an exception leaves the scope; the query must
// outlive this object, which keeps only a reference.
Suspensos::Suspensos(Query &q) : q_(q) { q_.DisableControls(); }
Suspensos::~Suspensos() { q_.EnableControls(); }

} // namespace pedcompra
