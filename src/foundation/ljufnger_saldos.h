// Product and stock statements shared by the screens: the balances of a reference in every
// active branch and sub-stock (now or at the end of a past day), the per-branch balance grid,
// kit test, batch and real balances of a grade item, and the characteristics (custom
// attributes) of products, grade items, partners and addresses pivoted into one row.
//
// Texts that reach the SQL (references, barcodes, keys, characteristic values) are written
// through QuotedStr, so a quote inside them can neither break nor change the statement.
#pragma once
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class Connection;
class DBGrid;
class Query;

// The balances of the reference for the stock tables given (QTDn, RESn, SLDn for the n-th
// code), costs, transit, future links, the five average costs and the pending purchases, one
// row per active branch. When the server's day is later than the cut-off date the balances
// are rebuilt from the daily summaries as of the end of the balance date; otherwise they are
// the current ones (a kit's quantity then comes from SALDOKIT at the balance date).
QString MontaSQLSaldoMultiplo(const QString &referencia, const QList<int> &tabelas, bool kit,
                              const QDate &dataCorte, const QDate &dataSaldo);
// The same with the server's day given (MontaSQLSaldoMultiplo reads it from the server).
QString MontaSQLSaldoMultiploEm(const QDate &hojeServidor, const QString &referencia,
                                const QList<int> &tabelas, bool kit, const QDate &dataCorte,
                                const QDate &dataSaldo);

// What the stock grid shows after CarregaSaldosGrid: its column list (the grid's "Selected"
// strings, "FIELD\twidth\ttitle\treadonly\tgroup"), the fields that carry a total and each
// total with its footer text. The grid widget applies it (columns, then footers).
struct TSaldosGrid {
    QStringList Colunas;
    QStringList CamposTotalizados;     // QTDn, RESn, SLDn of each stock table, then QTDPED
    QMap<QString, double> Totais;
    QMap<QString, QString> Rodapes;    // the total written with thousands separators, 4 decimals
    void Limpa() { Colunas.clear(); CamposTotalizados.clear(); Totais.clear(); Rodapes.clear(); }
};

// Builds and opens on the query (a query of the session connection) the balances per active
// branch and active stock table of the item(s) found by grade reference, base reference or
// barcode, formats the quantity fields and fills the grid's columns and totals. Any error is
// shown in the error box and gives false; the grid keeps what was done up to it.
bool CarregaSaldosGrid(Query &query, TSaldosGrid &grid, const QString &texto);
// The same shown on a grid: the grid shows the query with the column list and the totals in
// its footer.
bool CarregaSaldosGrid(Query &query, DBGrid &grid, const QString &texto);

// True when a grade item of the reference is a kit.
bool ReferenciaEhKit(const QString &referencia);
// The balance of a batch in a branch and stock table (0 when the batch has no balance row).
double SaldoLote(Connection &conexao, const QString &codfil, const QString &fillot,
                 const QString &seqlot, int codmul);
// The real balance (quantity less reserved) of a grade item in a branch and stock table; for
// a kit, the number of kits its components make today. 0 when there is no balance row.
double SaldoRealItem(Connection &conexao, const QString &filmat, const QString &codmat,
                     int codcor, int codmul, int codtam, const QString &codfil);

// The characteristics cache: per use letter ("P" product, "G" grade item, "C" partner,
// "E" address) the list "CODCRT;DESCRT;" of its characteristics in their order.
void CarregaCaracteristicas();
void LiberaCaracteristicas();
// The cached list of a use (empty when the use has none or the cache is not loaded).
QStringList CaracteristicasCarregadas(QChar uso);

// One row: the key columns and one column per characteristic of the use, titled with its
// name, holding the owner's value (null when it has none). With an empty key, or without
// characteristics of the use, a statement that selects no row.
QString SQLCaracteristicasProduto(const QString &v1, const QString &v2, const QString &v3,
                                  const QString &v4);
QString SQLCaracteristicasGrade(const QString &v1, const QString &v2, const QString &v3,
                                const QString &v4);
QString SQLCaracteristicasCliente(const QString &v1, const QString &v2, const QString &v3,
                                  const QString &v4);
QString SQLCaracteristicasEndereco(const QString &v1, const QString &v2, const QString &v3,
                                   const QString &v4);
