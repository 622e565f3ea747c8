// The routines of a document's financial postings against the real server: an account's title
// and place in the chart, the texts of a posting's document, and the update that brings the
// postings of a sale's receivables in line with the sale.
#include "dbtest.h"
#include "support/outrasessao.h"

#include <gtest/gtest.h>
#include <memory>
#include <QString>
#include <QStringList>

using testdb::OutraSessao;

namespace {

// The chart: ATIVO > CIRCULANTE > CAIXA (a cash account) and CLIENTES; RECEITAS > VENDAS;
// number 50 is both a cash and a general account; 70 and 71 sit under each other; 80 sits
// under an account that does not exist; branch 002 has an account of its own.
const char *const kPlano = R"SQL(
INSERT INTO tt_cta (codfil, sequen, tipcta, titcta, filsup, seqsup, tipsup) VALUES
  ('001', '         1', 'G', 'ATIVO', NULL, NULL, NULL),
  ('001', '        11', 'G', 'CIRCULANTE', '001', '         1', 'G'),
  ('001', '       111', 'N', ' CAIXA ', '001', '        11', 'G'),
  ('001', '       112', 'G', 'CLIENTES', '001', '        11', 'G'),
  ('001', '         3', 'G', 'RECEITAS', NULL, NULL, NULL),
  ('001', '        31', 'G', 'VENDAS', '001', '         3', 'G'),
  ('001', '        50', 'N', 'BANCO (NUMERARIO)', NULL, NULL, NULL),
  ('001', '        50', 'G', 'BANCO', '001', '        11', 'G'),
  ('001', '        70', 'G', 'LACO A', '001', '        71', 'G'),
  ('001', '        71', 'G', 'LACO B', '001', '        70', 'G'),
  ('001', '        80', 'G', 'ORFA', '001', '        99', 'G'),
  ('002', '       111', 'N', 'CAIXA CAMPINAS', NULL, NULL, NULL);
)SQL";

// Sales of branch 001: 1 of customer 7 on note 123 with three instalments (the third
// cancelled) and an observation; 2 cancelled; 3 without observation or numbers.
const char *const kVendas = R"SQL(
INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, filcli, codcli, flgest, observ) VALUES
  ('001', '         1', '001', '1 ', '   123', '001', '     7', 'A', '{\rtf1 Entregar pela manhã}'),
  ('001', '         2', '001', '1 ', '   124', '001', '     8', 'C', ''),
  ('001', '         3', NULL, NULL, NULL, '001', '     9', 'Q', NULL);
INSERT INTO tt_rec (codfil, sequen, numpar, subpar, vlrpar, flgest) VALUES
  ('001', '         1', ' 1', ' ', 100, 'A'), ('001', '         1', ' 2', ' ', 100, 'A'),
  ('001', '         1', ' 3', ' ', 50, 'C'), ('001', '         2', ' 1', ' ', 80, 'A');
)SQL";

class RotinasFinanceiro : public ::testing::Test {
protected:
    void SetUp() override
    {
        suite_ = std::make_unique<DatabaseSuite>(QStringLiteral("rotinas_financeiro"));
        suite_->Exec(QString::fromUtf8(dbtest::kLojaFixture));
        suite_->Exec(QString::fromUtf8(kPlano));
        suite_->Exec(QString::fromUtf8(kVendas));
    }
    void TearDown() override { suite_.reset(); }

    Connection &G() { return suite_->Geral(); }

    QString Texto(const QString &expr) { return dbtest::Texto(G(), expr); }

    // Every posting and log row with its times, to see what a run wrote.
    QStringList Retrato()
    {
        return dbtest::Coluna(G(), QStringLiteral(
                   "SELECT * FROM (SELECT 'fin ' || origem || sequen || '/' || numpar || '/' || subpar || '/' || seqlan "
                   "       || ' ' || flgflx || ' ' || COALESCE(codcli, '-') || ' ' || COALESCE(atu_em::text, '-') AS l FROM tr_fin "
                   "UNION ALL SELECT 'log ' || origem || seqori || ' ' || flgest || ' ' || datope || ' ' || msglog FROM tl_fin) t "
                   "ORDER BY l"));
    }

    std::unique_ptr<DatabaseSuite> suite_;
};

// The postings of sale 1 and 2 as a point of sale left them, an hour ago: partner 5 before the
// customer was corrected to 7; instalment 2 split in two postings; a posting of the cancelled
// instalment 3 and of an instalment 4 that does not exist; one of the sale as a whole whose
// counter-account is not in the chart; a current-account posting of sale 1 with an unknown
// account; sale 2, cancelled, with a live posting.
const char *const kLancamentos = R"SQL(
INSERT INTO tr_fin (origem, codfil, sequen, numpar, subpar, seqlan, vlrlan, filcta, seqcta, tipcta,
                    filcrt, seqcrt, tipcrt, filcli, codcli, flgflx, atu_em) VALUES
  ('REC', '001', '         1', ' 1', ' ', 1, 100, '001', '       112', 'G', '001', '        31', 'G', '001', '     5', 'R', '2024-01-01 09:00'),
  ('REC', '001', '         1', ' 2', ' ', 1, 60, '001', '       112', 'G', '001', '        31', 'G', '001', '     7', 'R', '2024-01-01 09:00'),
  ('REC', '001', '         1', ' 2', ' ', 2, 40, '001', '       112', 'G', '001', '        31', 'G', '001', '     7', 'R', '2024-01-01 09:00'),
  ('REC', '001', '         1', ' 3', ' ', 1, 50, '001', '       112', 'G', '001', '        31', 'G', '001', '     7', 'R', '2024-01-01 09:00'),
  ('REC', '001', '         1', ' 4', ' ', 1, 20, '001', '       112', 'G', '001', '        31', 'G', '001', '     7', 'R', '2024-01-01 09:00'),
  ('REC', '001', '         1', ' ', ' ', 1, 5, '001', '       111', 'N', '001', '        32', 'G', '001', '     7', 'R', '2024-01-01 09:00'),
  ('CCC', '001', '         1', ' 1', ' ', 1, 30, '001', '       113', 'G', '001', '       111', 'N', '001', '     5', 'R', '2024-01-01 09:00'),
  ('REC', '001', '         2', ' 1', ' ', 1, 80, '001', '       112', 'G', '001', '        31', 'G', '001', '     8', 'R', '2024-01-01 09:00');
)SQL";

} // namespace

// An account's number and title, and where it sits in the chart; the general account when
// a cash one shares its number; nothing for an account that does not exist.
TEST_F(RotinasFinanceiro, AccountTitleAndPlaceInTheChart)
{
    struct Caso {
        const char *conta;
        const char *titulo;
        const char *estrutura;
    } const casos[] = {
        {"'001', '       111'", "111 - CAIXA", "ATIVO / CIRCULANTE / CAIXA"},
        {"'001', '         1'", "1 - ATIVO", "ATIVO"},
        {"'001', '        31'", "31 - VENDAS", "RECEITAS / VENDAS"},
        {"'001', '        50'", "50 - BANCO", "ATIVO / CIRCULANTE / BANCO"},
        {"'001', '        70'", "70 - LACO A", "LACO B / LACO A"},         // the loop is walked once
        {"'001', '        80'", "80 - ORFA", "ORFA"},                       // the account above is missing
        {"'002', '       111'", "111 - CAIXA CAMPINAS", "CAIXA CAMPINAS"},
        {"'001', '       999'", "<null>", "<null>"},
        {"'001', '111'", "<null>", "<null>"},                               // numbers are compared as stored
        {"NULL, '       111'", "<null>", "<null>"},
    };
    for (const Caso &c : casos) {
        const QString conta = QString::fromUtf8(c.conta);
        EXPECT_EQ(Texto(QStringLiteral("COD_TITCTA(%1)").arg(conta)), QString::fromUtf8(c.titulo)) << c.conta;
        EXPECT_EQ(Texto(QStringLiteral("EstruturaDeContas(%1)").arg(conta)), QString::fromUtf8(c.estrutura)) << c.conta;
    }
    // the account lookups list the general accounts by this title
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT COD_TITCTA(codfil, sequen) AS titcta FROM tt_cta "
                                         "WHERE tipcta = 'G' AND codfil = '001' ORDER BY titcta")),
              (QStringList{"1 - ATIVO", "11 - CIRCULANTE", "112 - CLIENTES", "3 - RECEITAS", "31 - VENDAS",
                           "50 - BANCO", "70 - LACO A", "71 - LACO B", "80 - ORFA"}));
}

// The texts of a receivable posting: the sale with its instalment, and the sale's observation.
TEST_F(RotinasFinanceiro, ComplementoDadosFinanceirosDescribesTheSale)
{
    struct Caso {
        const char *args;   // origem, codfil, sequen, numpar, subpar, tipo
        const char *esperado;
    } const casos[] = {
        {"'REC', '001', '         1', ' 1', ' ', 3", "001-001/1-123 Parcela 1"},
        {"'REC', '001', '         1', ' 2', ' 1', 3", "001-001/1-123 Parcela 2/1"},
        {"'REC', '001', '         1', '  ', '  ', 3", "001-001/1-123"},
        {"'REC', '001', '         1', NULL, ' 1', 3", "001-001/1-123"},
        {"'rec ', '001', '         1', ' 1', ' ', 3", "001-001/1-123 Parcela 1"},
        {"'REC', '001', '         3', ' 1', ' ', 3", "001-/- Parcela 1"},   // a sale without numbers
        {"'REC', '001', '         1', ' 1', ' ', 1", "{\\rtf1 Entregar pela manhã}"},
        {"'REC', '001', '         2', ' 1', ' ', 1", "<null>"},     // an empty observation
        {"'REC', '001', '         3', ' 1', ' ', 1", "<null>"},
        {"'REC', '001', '         1', ' 1', ' ', 2", "<null>"},     // no such kind
        {"'REC', '001', '         1', ' 1', ' ', NULL", "<null>"},
        {"'CCC', '001', '         1', ' 1', ' ', 3", "<null>"},     // no such origin here
        {"'REC', '001', '        99', ' 1', ' ', 3", "<null>"},     // no such sale
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Texto(QStringLiteral("ComplementoDadosFinanceiros(%1)").arg(QString::fromUtf8(c.args))),
                  QString::fromUtf8(c.esperado))
            << c.args;
}

// The update of a sale's receivable postings: a posting stays live while the sale and its
// instalment are live, and takes the sale's customer; the log keeps what is wrong now. A second
// run writes nothing; a change of the sale or its instalments is followed by the next run, and
// the faults that remain keep their rows.
TEST_F(RotinasFinanceiro, AtualizaFinanceiroBringsThePostingsInLineWithTheSale)
{
    suite_->Exec(QString::fromUtf8(kLancamentos));
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT AtualizaFinanceiro('REC', '001', '         1')")), 4.0);
    const QString depois = QStringLiteral("atu_em <> '2024-01-01 09:00'");
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral(
                  "SELECT origem || ' ' || btrim(numpar) || '/' || seqlan || ' ' || flgflx || ' ' || btrim(codcli) "
                  "|| CASE WHEN %1 THEN ' *' ELSE '' END FROM tr_fin WHERE codfil = '001' AND sequen = '         1' "
                  "ORDER BY origem, numpar, seqlan").arg(depois)),
              (QStringList{
                  "CCC 1/1 R 5",     // another origin: not touched
                  "REC /1 R 7",      // the sale as a whole: live, partner as it was
                  "REC 1/1 R 7 *",   // partner corrected
                  "REC 2/1 R 7", "REC 2/2 R 7",
                  "REC 3/1 C 7 *",   // the instalment is cancelled
                  "REC 4/1 C 7 *",   // no such instalment
              }));
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT btrim(COALESCE(numpar, '')) || ': ' || msglog FROM tl_fin "
                                         "WHERE origem = 'REC' AND filori = '001' AND seqori = '         1' AND flgest = 'I' "
                                         "ORDER BY numpar, msglog")),
              QStringList{QStringLiteral(": Lançamento 1: conta 001/32 não está no plano de contas")});

    // the view of the receivables shows what the dialog lists: the live ones
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT count(*) FROM tv_rfin_rec WHERE codfil = '001' AND sequen = '         1' "
                                         "AND flgflx = 'R'")), 4.0);

    // a second run changes nothing
    const QStringList antes = Retrato();
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT AtualizaFinanceiro('REC', '001', '         1')")), 4.0);
    EXPECT_EQ(Retrato(), antes);

    // the sale changes: instalment 3 reopened, 2 worth 110, the customer 9, the counter-account
    // put in the chart; the still wrong instalment 2 is logged, the account fault goes away
    suite_->Exec(QStringLiteral(
        "UPDATE tt_rec SET flgest = 'A' WHERE sequen = '         1' AND numpar = ' 3';"
        "UPDATE tt_rec SET vlrpar = 110 WHERE sequen = '         1' AND numpar = ' 2';"
        "UPDATE tt_ven SET codcli = '     9' WHERE sequen = '         1';"
        "INSERT INTO tt_cta (codfil, sequen, tipcta, titcta) VALUES ('001', '        32', 'G', 'SERVICOS');"));
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT AtualizaFinanceiro('REC', '001', '         1')")), 5.0);
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral(
                  "SELECT btrim(numpar) || '/' || seqlan || ' ' || flgflx || ' ' || btrim(codcli) FROM tr_fin "
                  "WHERE origem = 'REC' AND sequen = '         1' ORDER BY numpar, seqlan")),
              (QStringList{"/1 R 9", "1/1 R 9", "2/1 R 9", "2/2 R 9", "3/1 R 9", "4/1 C 7"}));
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT btrim(numpar) || ': ' || msglog FROM tl_fin WHERE seqori = '         1' "
                                         "ORDER BY numpar")),
              QStringList{QStringLiteral("2: Parcela 2: lançado 100.00, valor da parcela 110.00")});
    const QString datope = dbtest::Valor(G(), QStringLiteral("SELECT datope::text FROM tl_fin WHERE seqori = '         1'")).toString();
    suite_->Exec(QStringLiteral("UPDATE tl_fin SET datope = '2024-01-02 08:00' WHERE seqori = '         1'"));
    dbtest::Valor(G(), QStringLiteral("SELECT AtualizaFinanceiro('REC', '001', '         1')"));
    EXPECT_EQ(dbtest::Valor(G(), QStringLiteral("SELECT datope::text FROM tl_fin WHERE seqori = '         1'")).toString(),
              QStringLiteral("2024-01-02 08:00:00"))
        << "the fault that remains keeps its row (first logged at " << datope.toStdString() << ")";

    // a cancelled sale has no live postings, and neither does one that does not exist
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT AtualizaFinanceiro('REC', '001', '         2')")), 0.0);
    EXPECT_EQ(dbtest::Valor(G(), QStringLiteral("SELECT flgflx || btrim(codcli) FROM tr_fin WHERE sequen = '         2'")).toString(),
              QStringLiteral("C8"));
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT AtualizaFinanceiro('REC', '001', '        99')")), 0.0);

    // other origins keep their postings and log only the accounts missing from the chart
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT AtualizaFinanceiro('ccc', '001', '         1')")), 1.0);
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT msglog FROM tl_fin WHERE origem = 'CCC'")),
              QStringList{QStringLiteral("Lançamento 1: conta 001/113 não está no plano de contas")});

    // without a document nothing is done
    const QStringList agora = Retrato();
    for (const char *args : {"NULL, '001', '         1'", "'REC', ' ', '         1'", "'REC', '001', NULL", "'', '001', '1'"})
        EXPECT_EQ(Texto(QStringLiteral("AtualizaFinanceiro(%1)").arg(QString::fromUtf8(args))), QStringLiteral("<null>")) << args;
    EXPECT_EQ(Retrato(), agora);
}

// Two stations open the postings of one sale at once: the second update waits for the
// first to commit and then finds its fault already logged, so the log holds it once.
TEST_F(RotinasFinanceiro, AtualizaFinanceiroOnTwoSessionsLogsAFaultOnce)
{
    suite_->Exec(QString::fromUtf8(kLancamentos));
    G().StartTransaction();
    dbtest::Valor(G(), QStringLiteral("SELECT AtualizaFinanceiro('REC', '001', '         1')"));
    OutraSessao b(suite_->Name(), [](Connection &c) {
        c.StartTransaction();
        const QString n = dbtest::Valor(c, QStringLiteral("SELECT AtualizaFinanceiro('REC', '001', '         1')")).toString();
        c.Commit();
        return n;
    });
    const bool esperou = b.EsperaUmBloqueio(G());
    G().Commit();
    EXPECT_TRUE(esperou) << "B updated the postings without waiting for A";
    EXPECT_EQ(b.Resultado(), QStringLiteral("4"));
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT count(*) FROM tl_fin WHERE seqori = '         1'")), 1.0);
}
