/*
 * Keeps a signed counter in a field, reads one configuration switch, and hands changed
 * purchase-order items to the database for matching. The matching walks the dataset once, gathers
 * the items that differ from their old values into a JSON array and sends it in a single server
 * call, so no linking is done on this side. Quantities are rounded to four decimals both for the
 * comparison and for the text sent.
 */
#include "foundation/ljufnger_encomendas.h"

#include "foundation/ljufnger_geral.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace {

double r4(double v) { return ArredondaDecimais(v, 4); }

// A quantity for SQL text: "." as the decimal separator whatever the regional settings, no
// trailing zeros.
QString numeroSQL(double v)
{
    QString t = QString::number(r4(v), 'f', 4);
    // The point stops the trimming: 10 is written "10.0000", becomes "10." and then "10", while
    // 2.5 stays "2.5".
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    // A tiny negative value can round to "-0", which is sent as "0".
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

QString texto(const Query &q, const char *campo) { return q.FieldByName(QLatin1String(campo)).AsString(); }

} // namespace

void AtualizaSIGNAT(bool flag, Field &campo)
{
    int v = campo.IsNull() ? 0 : campo.AsInteger();
    if (v == 0)
        v = 2;
    // The count wraps inside its sign: 97 gives 98, 98 gives 2, -98 gives -2. A null field becomes
    // 3 here and -2 in the other branch.
    if (flag) {
        if (v >= 1 && v <= 97)
            ++v;
        else if (v >= 98)
            v = 2;
        else if (v <= -1 && v >= -97)
            --v;
        else
            v = -2;
    } else {
        v = -v;
    }
    campo.SetAsInteger(v);
}

bool ExigeAutorizacaoPedido()
{
    Query q(&SharedDatabase());
    q.SQL().SetText(QStringLiteral("SELECT PENAUT FROM TT_CFG "));
    q.Open();
    return !q.IsEmpty() && q.FieldByName(QStringLiteral("PENAUT")).AsString() == QLatin1String("T");
}

void VinculaEncomendasItensPedido(Query &itens)
{
    // the items to rematch, in their order, matched on the server in one call
    QJsonArray lista;
    for (itens.First(); !itens.Eof(); itens.Next()) {
        const QString flgest = texto(itens, "FLGEST");
        // Rounding first keeps noise in the floating-point values from counting as a change.
        const bool mudou = flgest != texto(itens, "OLD_FLGEST")
                           || r4(itens.FieldByName(QStringLiteral("QTDITE")).AsFloat())
                                  != r4(itens.FieldByName(QStringLiteral("OLD_QTDITE")).AsFloat());
        // Items in state "C" are left out even when they changed.
        if (flgest == QLatin1String("C") || !mudou)
            continue;
        // The size is read before the item is added, so "l" numbers the items from 1.
        lista.append(QJsonObject{{QStringLiteral("l"), int(lista.size()) + 1},
                                 {QStringLiteral("codfil"), texto(itens, "CODFIL")},
                                 {QStringLiteral("numped"), texto(itens, "NUMPED")},
                                 {QStringLiteral("numite"), itens.FieldByName(QStringLiteral("NUMITE")).AsLargeInt()},
                                 {QStringLiteral("filmat"), texto(itens, "FILMAT")},
                                 {QStringLiteral("codmat"), texto(itens, "CODMAT")},
                                 {QStringLiteral("codcor"), itens.FieldByName(QStringLiteral("CODCOR")).AsLargeInt()},
                                 {QStringLiteral("codtam"), itens.FieldByName(QStringLiteral("CODTAM")).AsLargeInt()},
                                 {QStringLiteral("qtdite"), numeroSQL(itens.FieldByName(QStringLiteral("QTDITE")).AsFloat())},
                                 {QStringLiteral("qtdcan"), numeroSQL(itens.FieldByName(QStringLiteral("QTDCAN")).AsFloat())}});
    }
    // Done before the early return, so the dataset ends on its first row in both cases.
    itens.First();
    if (lista.isEmpty())
        return;
    Query comando(&SharedDatabase());
    comando.SQL().SetText(QStringLiteral("SELECT VINCULA_ENCOMENDAS_PEDIDO(CAST(:ITENS AS JSON))"));
    comando.ParamByName(QStringLiteral("ITENS")).SetAsString(
        QString::fromUtf8(QJsonDocument(lista).toJson(QJsonDocument::Compact)));
    // Opening the SELECT is what runs the function; its result is not read.
    comando.Open();
    comando.Close();
}
