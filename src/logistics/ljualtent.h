// The move of a future-delivery sale item to another delivery type: the sale item and its DAV
// item are split (or wholly replaced) by a new pair that carries the quantity to deliver and its
// share of every value and tax column, the purchase links of that quantity are released, and
// the new DAV item gets the sub-stock its branch keeps for the new type. Runs over the values
// of one row of the future-delivery grid and a connection, inside the caller's save.
#pragma once
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class Connection;
class Query;

// The number literal written into the statements: rounded to `decimais` decimals and to at most
// `precisao` significant digits, printed with exactly `decimais` decimals and "." as separator;
// a value whose integer part has more than `precisao` digits is written in exponent notation.
QString LiteralNumero(double valor, int precisao, int decimais);

// Which optional feature a column belongs to; its column is named only while it is active.
enum class RecursoOpcional { Nenhum, SubsttFut, IcmsEfet };

// How the share of a split column is worked out.
enum class BaseDivisao {
    Venda,           // column ÷ QTDMOV × ENTREGAR, from the sale item
    Dav,             // IOR_column ÷ QTDITE × (ENTREGAR ÷ FATCON), from the DAV item
    DavSobreVenda,   // IOR_column ÷ QTDMOV × ENTREGAR (the DAV item's freight)
    QuantidadeDav,   // the moved DAV quantity ENTREGAR ÷ FATCON
};

// A column split between the existing item and the new one.
struct ColunaDividida {
    QString nome;
    int precisao = 12;
    int decimais = 2;
    BaseDivisao base = BaseDivisao::Venda;
    RecursoOpcional recurso = RecursoOpcional::Nenhum;
    bool trunca = false;            // the literal is wrapped in TRUNC() (whole units only)
    bool novaPorParametro = false;  // the new row takes its share as a bound parameter
};

// The sale item's split columns, the DAV item's split columns, the columns the new sale item and
// the new DAV item copy from the existing ones, and the branch column of each delivery type's
// sub-stock ("" for a type whose new DAV item has none). Every statement is built from these.
const std::vector<ColunaDividida> &ColunasDivididasVenda();
const std::vector<ColunaDividida> &ColunasDivididasDav();
const QStringList &ColunasCopiadasVenda();
const QStringList &ColunasCopiadasVendaIcmsEfet();
const QStringList &ColunasCopiadasDav();
const QMap<QString, QString> &SubestoquesTipoEntrega();

// The values of one grid row, by column name (case-insensitive); the DAV item's own columns
// under "IOR_" + name.
class LinhaTipoEntrega {
public:
    void Define(const QString &campo, const QVariant &valor) { campos_.insert(campo.toUpper(), valor); }
    QVariant Valor(const QString &campo) const { return campos_.value(campo.toUpper()); }
    bool Nulo(const QString &campo) const;
    // A number; NULL and an absent column count as 0.
    double Numero(const QString &campo) const;
    QString Texto(const QString &campo) const { return Valor(campo).toString(); }
    // Every field of the dataset's current row.
    static LinhaTipoEntrega DaGrade(const Query &grade);

private:
    QMap<QString, QVariant> campos_;
};

// Which optional features take part (TT_FUN "SUBSTT_FUT" and "ICMSEFET").
struct RecursosTipoEntrega {
    bool SubsttFutAtivo = false;
    bool IcmsEfetAtivo = false;
    // As the shared database registers them.
    static RecursosTipoEntrega DoBanco();
};

// The numbers the move gave the new items.
struct ResultadoTipoEntrega {
    int numeroItemVenda = 0;
    int numeroItemDav = 0;
    int ordemItemDav = 0;
};

// Reads into each row the columns the split divides (those of the active features), from the
// sale item and the DAV item the row names, on the connection, one statement per table for all
// the rows: the caller reads them from the rows it holds locked, so the move divides what the
// items hold now, not what a search read. Raises, for the first row in the list's order, when
// either of its items is gone.
void LeColunasDivididas(Connection &conexao, QList<LinhaTipoEntrega> &linhas, const RecursosTipoEntrega &recursos);

// Moves the row's ENTREGAR to the row's new TIPENT, on the connection inside its open
// transaction (a savepoint of it; a transaction of its own when none is open). The sale
// (TT_VEN) and the DAV (TT_ORC) are locked first, so two stations never take the same new item
// numbers. On any failure shows "Erro ao alterar tipo de entrega!" with the reason (a database
// error through the database-error form) and raises it again for the caller to roll back.
ResultadoTipoEntrega AlteraTipoEntrega(Connection &conexao, const LinhaTipoEntrega &linha,
                                       const RecursosTipoEntrega &recursos);

// The move of every row at once, as one unit as above: every row's checks first, in the rows'
// order, then one statement per table and kind of change over all of them (the sale items'
// triggers rebuild each sale once, not twice per row). The new items of rows of one sale or one
// DAV are numbered in the rows' order. The results are in the rows' order.
QList<ResultadoTipoEntrega> AlteraTiposEntrega(Connection &conexao, const QList<LinhaTipoEntrega> &linhas,
                                               const RecursosTipoEntrega &recursos);

// The branch's sub-stock of every delivery type (TD_FIL), open; the caller frees it.
std::unique_ptr<Query> ConsultaEstoquesTipoEntrega(Connection &conexao, const QString &filial);

// The message of a failed move.
inline const QString kErroAlteraTipoEntrega = QStringLiteral("Erro ao alterar tipo de entrega!");
