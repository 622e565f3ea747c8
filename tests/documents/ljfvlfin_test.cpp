// "Lançamentos Financeiros" opened by the sale-document maintenance against the real server:
// the database's update committed before anything is read, the postings with their accounts,
// the texts that describe them and the balance per account; a document without postings; the
// cheque-change accounts a store requires; a failed update; cash accounts that cancel out; the
// mark of an inconsistent document.
#include "tela_nota.h"

#include "documents/ljdvlfin.h"
#include "documents/ljfvlfin.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "support/screenshot.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Sale 7901 (ECF 079) of customer 302: two postings of the document as a whole between the cash
// accounts, one each way, and one from the customers' account to the revenue; an instalment of
// 50 without a posting, which the update finds inconsistent.
const QString kDocumentos = uR"(
INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, filusu, codusu, filven, codven, filpgt, codpgt,
                    filcli, codcli, codnat, codctr, flgest, vlrnot, vlrliq)
VALUES ('001', '      7901', '079', '1 ', '  7901', 1, '001', '     2', '001', '     3', '001', '  1',
        '001', '   302', 5102, '1', 'A', 50, 50);
INSERT INTO tt_cta (codfil, sequen, tipcta, titcta) VALUES ('001', '      1105', 'N', 'CAIXA DO CAMPINAS');
INSERT INTO tr_fin (origem, codfil, sequen, numpar, subpar, seqlan, datlan, vlrlan, vlrcrt, filcta, seqcta, tipcta,
                    filcrt, seqcrt, tipcrt, filcli, codcli, flgflx) VALUES
  ('REC', '001', '      7901', ' ', ' ', 1, '2026-04-01 08:00:00', 100, 100, '001', '      1101', 'N',
   '001', '      1105', 'N', '001', '   302', 'R'),
  ('REC', '001', '      7901', ' ', ' ', 2, '2026-04-01 09:00:00', 100, 100, '001', '      1105', 'N',
   '001', '      1101', 'N', '001', '   302', 'R'),
  ('REC', '001', '      7901', ' ', ' ', 3, '2026-04-02 10:00:00', 40, 40, '001', '      1102', 'G',
   '001', '      3101', 'G', '001', '   302', 'R');
INSERT INTO tt_rec (codfil, sequen, numpar, subpar, vlrpar, datven, flgest) VALUES
  ('001', '      7901', ' 1', ' ', 50, '2026-05-01', 'A');
)"_s;

} // namespace

class LancamentosFinanceirosTest : public TelaNota {
protected:
    static void SetUpTestSuite()
    {
        AbreSuite(u"lancamentos_financeiros"_s);
        suite->Exec(kDocumentos);
    }
    static void TearDownTestSuite() { FechaSuite(); }
    void SetUp() override
    {
        TelaNota::SetUp();
        dmFin = new TdmVisualisaLctosFinanceiros(suite->Geral(), nullptr);
        fin = new TfrmVisualisaLctosFinanceiros;
    }
    void TearDown() override
    {
        delete fin;
        delete dmFin;
        TelaNota::TearDown();
    }
    // "Financeiro" on the loaded document; the dialog, while shown, is handed to the test.
    bool Financeiro(const std::function<void(TfrmVisualisaLctosFinanceiros &)> &olha)
    {
        bool mostrado = false;
        aoMostrar = [&](QDialog &d) {
            auto *dialogo = qobject_cast<TfrmVisualisaLctosFinanceiros *>(&d);
            ASSERT_NE(dialogo, nullptr);
            mostrado = true;
            olha(*dialogo);
        };
        W<QPushButton>("btnFinanceiro")->click();
        aoMostrar = nullptr;
        return mostrado;
    }
    static QStringList Coluna(TfrmVisualisaLctosFinanceiros &d, const char *grade, const char *campo)
    {
        auto *g = d.findChild<DBGrid *>(QString::fromLatin1(grade));
        QStringList textos;
        const int coluna = g->ColumnIndex(QString::fromLatin1(campo));
        for (int linha = 0; linha < g->model()->rowCount(); ++linha)
            textos << g->CellText(linha, coluna).trimmed();
        return textos;
    }
    static QString Texto(TfrmVisualisaLctosFinanceiros &d, const char *nome)
    {
        if (auto *e = d.findChild<QLineEdit *>(QString::fromLatin1(nome)))
            return e->text();
        if (auto *l = d.findChild<QLabel *>(QString::fromLatin1(nome)))
            return l->text();
        return d.findChild<QPlainTextEdit *>(QString::fromLatin1(nome))->toPlainText();
    }
    static bool Visivel(TfrmVisualisaLctosFinanceiros &d, const char *nome)
    {
        return d.findChild<QWidget *>(QString::fromLatin1(nome))->isVisible();
    }
    // The partner of the NF-e's postings as another station reads them.
    static QString ParceiroLancamentos()
    {
        Query q(&suite->Db());
        q.SQL().SetText(u"SELECT string_agg(DISTINCT codcli, ',') FROM tr_fin WHERE sequen = '      3001'"_s);
        q.Open();
        return q.Fields(0).AsString();
    }

    TdmVisualisaLctosFinanceiros *dmFin = nullptr;
    TfrmVisualisaLctosFinanceiros *fin = nullptr;
};

TEST_F(LancamentosFinanceirosTest, TheUpdateIsCommittedBeforeThePostingsAreRead)
{
    // the postings still name an earlier customer: the update gives them the sale's
    suite->Exec(u"UPDATE tr_fin SET codcli = '   302' WHERE sequen = '      3001'"_s);
    Abre();
    Carrega(u"001"_s, u"1 "_s, u"3001"_s);
    const bool mostrado = Financeiro([&](TfrmVisualisaLctosFinanceiros &d) {
        EXPECT_EQ(d.windowTitle(), u"Lançamentos Financeiros"_s);
        // committed: another station sees it while the dialog is open
        EXPECT_EQ(ParceiroLancamentos(), u"   301"_s);
        EXPECT_EQ(Coluna(d, "dbgLancamentos", "CONTA"),
                  (QStringList{u"1102 - CLIENTES A RECEBER"_s, u"1103 - CHEQUES A RECEBER"_s}));
        EXPECT_EQ(Coluna(d, "dbgLancamentos", "CONTRA"),
                  (QStringList{u"3101 - RECEITA DE VENDAS"_s, u"3101 - RECEITA DE VENDAS"_s}));
        EXPECT_EQ(Coluna(d, "dbgLancamentos", "VLRLAN"), (QStringList{u"302,5000"_s, u"202,5000"_s}));
        EXPECT_EQ(Texto(d, "DOCUME"), u"001-001/1-3001 Parcela 1"_s);
        EXPECT_EQ(Texto(d, "TIPLAN"), u"Recebimentos"_s);
        EXPECT_EQ(Texto(d, "CODINT"), u"REC-001-      3001- 1-"_s);
        EXPECT_EQ(Texto(d, "CODCLI"), u"001/   301"_s);
        EXPECT_EQ(Texto(d, "NOMCLI"), u"ANA PAULA"_s);
        EXPECT_EQ(Texto(d, "EST_CONTA"), u"ATIVO CIRCULANTE / CLIENTES A RECEBER"_s);
        EXPECT_EQ(Texto(d, "EST_CONTRA"), u"RECEITAS / RECEITA DE VENDAS"_s);
        EXPECT_EQ(Texto(d, "OBSERV"), u"ENTREGAR NO PERÍODO DA TARDE"_s);
        // the balance: each account with its side, and the totals
        EXPECT_EQ(Coluna(d, "dbgSaldo", "CONTA"),
                  (QStringList{u"1102 - CLIENTES A RECEBER"_s, u"1103 - CHEQUES A RECEBER"_s, u"3101 - RECEITA DE VENDAS"_s}));
        EXPECT_EQ(Coluna(d, "dbgSaldo", "LANCAMENTO"), (QStringList{u"302,5000"_s, u"202,5000"_s, u"0,0000"_s}));
        EXPECT_EQ(Coluna(d, "dbgSaldo", "CONTRALANCAMENTO"), (QStringList{u"0,0000"_s, u"0,0000"_s, u"505,0000"_s}));
        EXPECT_EQ(Texto(d, "lbTotalLancamento"), u"505,0000"_s);
        EXPECT_EQ(Texto(d, "lbTotalContraLancamento"), u"505,0000"_s);
        EXPECT_FALSE(Visivel(d, "lbInconsistente"));
        EXPECT_FALSE(Visivel(d, "lbLancamento"));
        SalvaTela(&d, u"frmVisualisaLctosFinanceiros"_s);
    });
    EXPECT_TRUE(mostrado);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    // closing the dialog closes its queries
    EXPECT_FALSE(dmFin->qrLancamentos->Active());
    EXPECT_FALSE(dmFin->qrSaldo->Active());
}

TEST_F(LancamentosFinanceirosTest, CashAccountsThatCancelOutAndAnInconsistentDocument)
{
    Abre();
    Carrega(u"079"_s, u"1 "_s, u"7901"_s);
    ASSERT_EQ(Documento(), u"7901"_s);
    const bool mostrado = Financeiro([&](TfrmVisualisaLctosFinanceiros &d) {
        EXPECT_EQ(Coluna(d, "dbgLancamentos", "CONTA").size(), 3);
        // between the two cash accounts one way and back: both out of the balance
        EXPECT_EQ(Coluna(d, "dbgSaldo", "CONTA"), (QStringList{u"1102 - CLIENTES A RECEBER"_s, u"3101 - RECEITA DE VENDAS"_s}));
        EXPECT_EQ(Texto(d, "lbTotalLancamento"), u"40,0000"_s);
        // the instalment without a posting: the update logged the document inconsistent
        EXPECT_TRUE(Visivel(d, "lbLancamento"));
        EXPECT_TRUE(Visivel(d, "lbInconsistente"));
    });
    EXPECT_TRUE(mostrado);
}

TEST_F(LancamentosFinanceirosTest, WithoutPostingsOnlyTheWarning)
{
    Abre();
    Carrega(u"001"_s, u"1 "_s, u"3005"_s);
    EXPECT_FALSE(Financeiro([](TfrmVisualisaLctosFinanceiros &) {}));
    EXPECT_EQ(respostas.Texts(), QStringList{u"Este documento não possui lançamento financeiro! Verifique!"_s});
    EXPECT_EQ(respostas.Shown().value(0).caption, u"Atenção"_s);
    EXPECT_EQ(respostas.Shown().value(0).flags, mb::OK + mb::ICONWARNING);
}

// The update never keeps the postings from showing: without the cheque-change accounts the
// store requires, or when the update fails, its message comes first and the postings show as
// they are.
TEST_F(LancamentosFinanceirosTest, TheUpdateSkippedOrFailingStillShowsThePostings)
{
    const struct {
        const char *nome;
        QString prepara, desfaz, texto;
    } casos[] = {
        {"sem conta de cheque-troco",
         u"INSERT INTO tt_ctb (filcta, seqcta, tipcta, chetro) VALUES ('001', '      1101', 'N', 'T')"_s,
         u"DELETE FROM tt_ctb"_s,
         u"Conta de cheque-troco não informada para alguma filial.\r\nVerifique no LJConfig em: Outros > Filiais > "
         "Contas > Outros\r\nNão será feito a Atualização Financeira"_s},
        {"atualização recusada",
         uR"(CREATE FUNCTION tw_recusa_fin() RETURNS trigger LANGUAGE plpgsql AS
             $$ BEGIN RAISE EXCEPTION 'Período contábil fechado'; END $$;
             CREATE TRIGGER tw_recusa_fin BEFORE UPDATE ON tr_fin FOR EACH ROW EXECUTE FUNCTION tw_recusa_fin())"_s,
         u"DROP TRIGGER tw_recusa_fin ON tr_fin; DROP FUNCTION tw_recusa_fin()"_s,
         u"Erro atualizando financeiro. Erro: Período contábil fechado"_s},
    };
    Abre();
    Carrega(u"001"_s, u"1 "_s, u"3001"_s);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        suite->Exec(u"UPDATE tr_fin SET codcli = '   302' WHERE sequen = '      3001'"_s);
        suite->Exec(c.prepara);
        respostas.Clear();
        QStringList parceiros;
        const bool mostrado = Financeiro([&](TfrmVisualisaLctosFinanceiros &d) { parceiros = Coluna(d, "dbgLancamentos", "CONTA"); });
        suite->Exec(c.desfaz);
        EXPECT_TRUE(mostrado);
        EXPECT_EQ(parceiros.size(), 2);
        EXPECT_EQ(respostas.Texts(), QStringList{c.texto});
        EXPECT_EQ(respostas.Shown().value(0).caption, u"Aviso"_s);
        EXPECT_EQ(respostas.Shown().value(0).flags, mb::OK + mb::ICONERROR);
        // nothing updated
        EXPECT_EQ(ParceiroLancamentos(), u"   302"_s);
    }
}
