// The titles of the six monthly sales columns and the display formats of the item columns.
#include "purchasing/ljdcdped.h"

#include "foundation/ljufnger_geral.h"
#include "platform/data/field.h"
#include "platform/data/query.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// The Brazilian short month names, as the titles show them.
const char *const kMeses[12] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};

// Links an item column to its display format; a column missing from kFormatos is left as it is by
// FormataCamposItem.
struct FormatoCampo {
    const char *campo;
    quint8 digitos, decimais;
};

// The sales counts VENDA1 to VENDA6 and TOTVEN show no decimals, while MEDVEN, a total divided by
// 6, shows four.
const FormatoCampo kFormatos[] = {
    {"QTDPED", 12, 2}, {"QTDITE", 12, 2}, {"QTDCAN", 12, 2}, {"QTDENT", 12, 2}, {"VLRITE", 12, 2},
    {"VLRBRU", 12, 2}, {"PTOPED", 12, 2}, {"QTDMIN", 12, 2}, {"QTDMAX", 12, 2}, {"VLRDES", 12, 2},
    {"QTDREP", 12, 2}, {"QTDATE", 12, 2}, {"VLRFRE", 12, 2},
    {"VALCON", 14, 4}, {"VLRUNI", 14, 4}, {"VLRUSD", 14, 4}, {"PRECOM", 14, 4}, {"MEDVEN", 14, 4},
    {"IPIITE", 5, 2}, {"ICMITE", 5, 2},
    {"BASICM", 14, 2}, {"VLRICM", 14, 2}, {"OUTICM", 14, 2}, {"ISEICM", 14, 2},
    {"VENDA1", 9, 0}, {"VENDA2", 9, 0}, {"VENDA3", 9, 0}, {"VENDA4", 9, 0}, {"VENDA5", 9, 0},
    {"VENDA6", 9, 0}, {"TOTVEN", 9, 0},
    {"GIREST", 6, 4}, {"TOTMTC", 15, 5}, {"PRECOV", 12, 4}, {"VLRVEN", 10, 2},
};

} // namespace

// Gives one title per period of PeriodosVendas::DoMes, in the same order, so the position of a
// title is its period's.
QStringList TitulosMesesVendas(const QDateTime &dataServidor)
{
    const PeriodosVendas periodos = PeriodosVendas::DoMes(dataServidor);
    QStringList titulos;
    // QDate counts months from 1 and kMeses from 0: a period starting in March 2024 takes
    // kMeses[2] and gives "MAR/2024". The start must be a valid date, as month() is 0 otherwise.
    for (const QDateTime &inicio : periodos.inicio)
        titulos << QString::fromLatin1(kMeses[inicio.date().month() - 1]) + u'/'
                       + QString::number(inicio.date().year());
    return titulos;
}

void TitulosMesesVendas(Query &item, const QDateTime &dataServidor)
{
    const QStringList titulos = TitulosMesesVendas(dataServidor);
    // Titles count from 0 and columns from 1, so titulos.at(0) goes to VENDA1. A column the query
    // lacks is skipped.
    for (int k = 0; k < titulos.size(); ++k)
        if (Field *f = item.FindField(u"VENDA%1"_s.arg(k + 1)))
            f->SetDisplayLabel(titulos.at(k));
}

// Looks each column up by name, so a query holding only some of them can be passed.
void FormataCamposItem(Query &item)
{
    for (const FormatoCampo &f : kFormatos)
        if (Field *campo = item.FindField(QString::fromLatin1(f.campo)))
            FormataCampoNumerico(campo, f.digitos, f.decimais, false, 0);
}
