// The purchase suggestion statement: for every grade item that passes the buyer's filters, how
// much to buy, from sales, stock, order points and pending orders, computed in the database by
// one SELECT of ten nested levels. The search screen and the per-branch print fill the
// settings; MontaSQLSugestao writes the statement into their query and binds the values.
#pragma once
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

class Connection;
class Query;

// What a search asks for, as the search screen validated it. Empty texts and dates, null
// optionals and empty lists are settings not used.
struct TConfiguracaoSugestao {
    int comparativo = 0;            // comparison code 0 to 6 (TextosComparativo)
    int meses = 0;                  // months of sales, -1 to 13
    bool giroEstoque = false;       // computes GIREST
    bool diasSemPromocao = false;   // only days out of promotion count
    bool transferenciaComoVenda = false;
    bool transferenciaNaSugestao = false;
    bool mesAtual = false;          // the series of months starts with the current one
    double crescimento = 0;         // growth in percent
    QDate periodoInicio, periodoFim, estoqueAte;

    QStringList filiais;            // ticked branches: per-branch layout; empty: company-wide
    QList<int> estoques;            // ticked stock tables; empty: those marked for suggestions

    QString filfor, codfor;         // supplier (codfor right-aligned in 6); empty: not used
    bool ordemFornecedor = false;   // TT_PXF.ORDPED between the two (an empty side: no limit)
    QString ordemDe, ordemAte;
    QString filmar, codmar;         // producer; empty: not used
    QString produtoInicia, produtoContem;
    QString marcaInicia, marcaContem;
    std::optional<int> departamento;
    std::optional<int> classes[4];
    QString filcla, seqcla;         // classification; empty: not used
    QString abc, xyz;               // one letter each; empty: not used
    bool comDesativados = false;    // deactivated products kept
    bool comForaDeLinha = false;    // out-of-line products kept
    bool semItensPedidoAberto = false;   // grade items of open purchase orders left out
    bool comSemSaldoDeposito = false;    // rows without depot stock kept
    bool comSemNecessidade = false;      // rows without need kept
    QString condicaoSaldo = QStringLiteral("QS");   // "AM", "PP" or "QS"
    QDateTime vendasDe, vendasAte;  // both valid: grade items sold in that interval
    QDateTime vendidoDesde;         // valid: QTDVEN from that moment to now
    QString filpre1, filpre2;       // price tables 1 and 2 (branch and code)
    std::optional<int> codpre1, codpre2;
    int ordenacao = -1;             // 0 to 7; -1: no ordering

    QString usuario;                // the user's nickname (NOMEUSU)
    QString giroEstoqueConfig;      // TT_CFG.GIRO_ESTOQUE
    QString tipoDiaPontoPedido;     // TT_CFG.TIPDIA_VDU_PP
    bool sugCompara = false;        // database feature SUGCOMPARA
    bool necessidadeEmpresa = false;   // per-branch print: per-branch layout and NECEMP

    bool PorFilial() const { return !filiais.isEmpty() || necessidadeEmpresa; }
};

// Replaces the query's text with the suggestion statement for these settings and binds its
// values; does not open it. The text depends only on which settings are used, never on the
// values. colunasFixas, when given, is the screen's list of fixed result columns: emptied.
void MontaSQLSugestao(Query &alvo, const TConfiguracaoSugestao &cfg,
                      QStringList *colunasFixas = nullptr);

// A search's run on its connection, while it lives. Its statement is planned once for the
// session and every value (plan_cache_mode force_generic_plan): a search of the same settings
// is not planned again. A supplier's search (cfg.codfor set) is planned with
// join_collapse_limit 16 and work_mem 4MB, under which the statement starts from the supplier's
// items by their index and reaches every other table by key. Under the server's default (8)
// the grade items' view's joins are split apart from the rest, estimated at a few dozen rows
// (expressions over the item and its product that no statistics describe), and read whole:
// every grade item of the store; so too with 64MB or more of memory for hashing, as a server
// may be set. Under 10 the branch's state taxes (TT_IUF) are joined in a list of their own
// after the rest, which statistics of a small sample estimate at one row: the plan then reads
// the whole table once for each of the search's rows. Sixteen keeps the tables in one list of
// joins, planned by the server's genetic search (past geqo_threshold) in about the time ten
// took. Other
// searches are planned as the server's default plans them. PreparaFiguras works out, before
// the statement runs, the figures its routines ask row by row (daily sales of the period,
// sales of whole months, the turnover's balances) for all the search's items at once, and the
// routines read them from there (sugestao_prepara, db/functions/350). The session's default
// and the routines' own work come back when it ends; a session opened meanwhile has them.
class PlanoSugestao {
public:
    PlanoSugestao(Connection &conexao, const TConfiguracaoSugestao &cfg);
    ~PlanoSugestao();
    PlanoSugestao(const PlanoSugestao &) = delete;
    PlanoSugestao &operator=(const PlanoSugestao &) = delete;

    // The search's figures worked out in one statement, stoppable as the search is; a search
    // none of whose product conditions selects a few items (supplier, department, classes,
    // producer) is left to the routines row by row.
    void PreparaFiguras();

private:
    TConfiguracaoSugestao cfg_;
    QPointer<Connection> conexao_;
    bool limite_ = false;     // the planning settings set
    bool figuras_ = false;    // the figures were worked out
};

// The settings sugestao_prepara takes, as JSON text.
QString ParametrosFiguras(const TConfiguracaoSugestao &cfg);

// The seven comparisons in the order of the combo; each item's value is its index.
QStringList TextosComparativo();

// The eight orderings in the order of the combo; the class items take the class-level names
// of the configuration, "Classe 1" to "Classe 4" where a name is empty.
QStringList ItensOrdenacao(const QStringList &nomesClasses);

// Growth in percent as the factor the statement passes: growth / 100 + 1, with "." whatever
// the locale ("1" for 0, "1.125" for 12,5).
QString FatorCrescimento(double crescimento);
