// The movement history on the real server: the running balance over the three orders of the
// list (cancelled movements and goods in transit leave it alone; the opening balance is the
// one before the earliest movement listed, so the last balance is the period's closing one
// whatever the order), the search checks with their texts, a period without movement, the
// criteria that close the result, the period written back at close, and the print read back.
#include "support/paths.h"
#include "foundation/ljuversao.h"
#include "lookups/ljlocalizadores.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/report/output.h"
#include "platform/report/report.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/ljfabricaformularios.h"
#include "stock/ljdhismov.h"
#include "stock/ljdsalest.h"
#include "stock/ljfhismov.h"
#include "stock/ljrhismov.h"
#include "stock/stock_forms.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/print.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPrinterInfo>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
DatabaseSuite *suite = nullptr;
// Fixed once when the program starts, while the seeded rows take their day from the server's
// clock; the tests need both to be on the same day.
const QDate hoje = QDate::currentDate();
}

// The seeded item is shared by the tests and its balances are asserted exactly, so a test needing
// other movements makes its own item instead of adding to 901. Each test gets a new screen, opened
// on the period that SetUp puts in the session.
class HistoricoMovimentacaoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"historico_mov"_s);
        for (const char *arquivo : {"db/demo/070_loja_demo.sql", "db/demo/120_usuarios_filiais.sql"})
            suite->Exec(LeArquivoProjeto(QString::fromLatin1(arquivo)));
        // One item with a known history in branch 001, main sub-stock: 100 long ago, +10 the day
        // before the period; in the period +20, a cancelled +5, -2, goods in transit +50, -3.
        suite->Exec(u"INSERT INTO td_med (codtab, unimed, desmed) VALUES ('UN', 'UNIDADE', 'UNIDADE'),"
                    " ('KT', 'KIT', 'KIT') ON CONFLICT (codtab) DO NOTHING"_s);
        // The cost of 3.5 is also the unit value used for the movements below, which keeps their
        // values in line with their quantities.
        suite->Exec(u"INSERT INTO tt_pro (filmat, codmat, desmat, espmat, refbas, codgra, tippro, depart, class1, unidad)"
                    " VALUES ('001', '  901', 'PRODUTO HISTORICO', 'TESTE', 'HIS901', 2, '0', 1, 1, 'UN');"
                    "INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, cusrep)"
                    " VALUES ('001', '  901', 100, 100, 'HIS901', 3.5);"_s);
        // With the period running from 9 days ago to yesterday, the rows at 40 and 10 days make
        // the opening 110. The balance then goes to 130 after the entry, stays there for the
        // cancelled row, and falls to 128 and 125.
        const struct {
            int dias;
            double qtd;
            const char *sit;
            const char *doc;
            int tiplan;
        } movimentos[] = {{40, 100, "N", "INICIAL", 3}, {10, 10, "N", "ANTES", 3}, {8, 20, "N", "ENTRADA 20", 3},
                          {6, 5, "C", "CANCELADA", 3},  {4, -2, "N", "AVARIA 2", 5}, {2, -3, "N", "AVARIA 3", 5}};
        // Each arg call fills the lowest placeholder left, so the arguments must keep the order %1
        // to %6. The time is set to 10:00 of the day, and the value follows the quantity's sign:
        // -2 gives -7.
        for (const auto &m : movimentos)
            suite->Exec(u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov,"
                        " tipmov, sitmov, docume, tiplan) VALUES ('001', '001', '  901', 100, 100, 0,"
                        " date_trunc('day', localtimestamp) - interval '%1 days' + interval '10 hours', %2, %3, 'A',"
                        " '%4', '%5', %6)"_s.arg(m.dias)
                            .arg(m.qtd)
                            .arg(m.qtd * 3.5)
                            .arg(QString::fromLatin1(m.sit), QString::fromLatin1(m.doc))
                            .arg(m.tiplan));
        // The goods in transit come from a purchase whose item has sitmov T, not from tt_lan.
        // Dated 5 days ago, it falls between the cancelled row and the first loss, and the list
        // shows it as 1/9090, from its series and number. Its value is 50 * 3.5 = 175.
        suite->Exec(u"INSERT INTO tt_com (codfil, sequen, filfor, codfor, codser, subser, numnot, finnfe, datcmp, datope,"
                    " flgest) VALUES ('001', '        90', '001', '   101', '1', '', '    9090', '1',"
                    " date_trunc('day', localtimestamp) - interval '5 days',"
                    " date_trunc('day', localtimestamp) - interval '5 days' + interval '9 hours', 'A');"
                    "INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, vlr_cm,"
                    " vlrcmg, qtd_cm, cusrep, cusfre, sitmov) VALUES ('001', '        90', 1, '001', '  901', 100, 100,"
                    " 50, 175, 175, 175, 50, 3.5, 0, 'T')"_s);
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        InicializaSessao();
        // Set after the session is initialised and before the screen is made, because tests that
        // never call Periodo rely on the screen starting with these dates. Starting at 9 days ago
        // leaves the +10 of day 10 outside the list, in the opening balance.
        DataInicialPeriodo = hoje.addDays(-9);
        DataFinalPeriodo = hoje.addDays(-1);
        tela = new TFrmhismov;
        tela->resize(1100, 560);
        tela->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The QPointer is null if the screen has already been destroyed, and deleting null does
        // nothing, so a test may close the screen itself.
        delete tela.data();
        LocalizadoresPrograma().LocalizaGrade = nullptr;
    }
    template <class T> T *W(const char *nome) { return tela->findChild<T *>(QString::fromLatin1(nome)); }
    // The criteria as a user gives them: branch and sub-stock chosen, the reference typed and left.
    void Criterios(const QString &referencia, const QString &filial = u"001"_s, const QString &estoque = u"0"_s)
    {
        // The criteria must be unlocked when this is called, so after a search the result has to
        // be cancelled first.
        DefineValorComboDominio(W<QComboBox>("Edfilial"), filial);
        DefineValorComboDominio(W<QComboBox>("cbEstoque"), estoque);
        QLineEdit *ref = W<QLineEdit>("Edrefpro");
        ref->setFocus();
        // Key clicks add to the text already there, so the reference of an earlier case is removed
        // first. Return then makes the screen look the item up.
        ref->clear();
        QTest::keyClicks(ref, referencia);
        QTest::keyClick(ref, Qt::Key_Return);
    }
    void Ordem(int indice) { W<QComboBox>("cbOrdenacao")->setCurrentIndex(indice); }
    void Periodo(const QDate &de, const QDate &ate)
    {
        W<QDateEdit>("Edperiodo1")->setDate(de);
        W<QDateEdit>("Edperiodo2")->setDate(ate);
    }
    // A search disables the reference field, and a disabled widget takes no key events, so the key
    // then goes to the form. The cast gives both branches of the conditional a common type.
    void F4() { QTest::keyClick(W<QLineEdit>("Edrefpro")->isEnabled() ? static_cast<QWidget *>(W<QLineEdit>("Edrefpro")) : tela.data(), Qt::Key_F4); }
    // Exposes the dataset of the screen's own data module, so moving its cursor also moves the
    // grid's current row.
    Query &Resultado() { return *tela->Dados().qrDin_Estoque; }
    struct Linha {
        QString docume;
        double salant, qtd, salatu;
        QString movimenta;
    };
    // Reads rows in the dataset's current order and returns to the first one. The result must be
    // open, which is why callers assert Active beforehand.
    QList<Linha> Linhas()
    {
        QList<Linha> linhas;
        Query &q = Resultado();
        for (q.First(); !q.Eof(); q.Next())
            linhas.append({q.FieldByName(u"DOCUME"_s).AsString(), q.FieldByName(u"SALANT"_s).AsFloat(),
                           q.FieldByName(u"QTDMOV"_s).AsFloat(), q.FieldByName(u"SALATU"_s).AsFloat(),
                           q.FieldByName(u"MOVIMENTA_ESTOQUE"_s).AsString()});
        q.First();
        return linhas;
    }
    QPointer<TFrmhismov> tela;
};

// Each order runs the balance in the listed order from the balance before the earliest
// movement (110): the last balance is the period's closing one (110 + 20 - 2 - 3 = 125);
// the cancelled +5 and the +50 in transit change nothing. With the balance taken before the
// first listed row instead, the quantity order would end on 143.
TEST_F(HistoricoMovimentacaoTest, RunningBalanceEndsOnThePeriodsClosingBalanceInEveryOrder)
{
    ScriptedAnswerer respostas;
    // Order 0 goes by date. Order 1 puts the rows with tiplan 3 before those with tiplan 5 and the
    // purchase last. Order 2 rises by quantity: -3, -2, 5, 20, 50. The previous balance column is
    // expected to show only in order 0.
    const struct {
        int ordem;
        QStringList documentos;
        bool saldoAnteriorVisivel;
    } casos[] = {
        {0, {u"ENTRADA 20"_s, u"CANCELADA"_s, u"1/9090"_s, u"AVARIA 2"_s, u"AVARIA 3"_s}, true},
        {1, {u"ENTRADA 20"_s, u"CANCELADA"_s, u"AVARIA 2"_s, u"AVARIA 3"_s, u"1/9090"_s}, false},
        {2, {u"AVARIA 3"_s, u"AVARIA 2"_s, u"CANCELADA"_s, u"ENTRADA 20"_s, u"1/9090"_s}, false},
    };
    // The three cases share one screen, so each must end with the result closed and the criteria
    // unlocked for the next.
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.ordem);
        Criterios(u"HIS901"_s);
        Ordem(caso.ordem);
        F4();
        ASSERT_TRUE(Resultado().Active()) << respostas.Texts().join(u" | "_s).toStdString();
        const QList<Linha> linhas = Linhas();
        QStringList docs;
        for (const Linha &l : linhas)
            docs << l.docume;
        EXPECT_EQ(docs, caso.documentos);
        ASSERT_EQ(linhas.size(), 5);
        // The expected balance starts from the first row's own figure and is then carried by the
        // test. Only order 0 checks that start directly; in the others it is fixed by the last
        // balance, since 125 less the net 15 is 110. Order 2 thus runs 107, 105, 105, 125, 125.
        double saldo = linhas.first().salant;
        if (caso.ordem == 0) {
            EXPECT_DOUBLE_EQ(saldo, 110.0);
        }
        for (const Linha &l : linhas) {
            EXPECT_DOUBLE_EQ(l.salant, saldo) << l.docume.toStdString();
            // The cancelled row is told by its document name, as nothing here asserts what
            // MOVIMENTA_ESTOQUE holds for it. The purchase is told by that column, which is
            // checked below to be NÃO.
            const bool move = l.docume != u"CANCELADA"_s && l.movimenta == u"SIM"_s;
            saldo += move ? l.qtd : 0;
            EXPECT_DOUBLE_EQ(l.salatu, saldo) << l.docume.toStdString();
            if (l.docume == u"1/9090"_s) {
                EXPECT_EQ(l.movimenta, u"NÃO"_s);
            }
        }
        EXPECT_DOUBLE_EQ(linhas.last().salatu, 125.0);
        EXPECT_EQ(Resultado().FieldByName(u"SALANT"_s).Visible(), caso.saldoAnteriorVisivel);
        EXPECT_TRUE(W<QPushButton>("Btimprimir")->isEnabled());
        EXPECT_FALSE(W<QComboBox>("cbOrdenacao")->isEnabled());
        if (caso.ordem == 0)
            SalvaTela(tela, u"historico_movimentacao"_s);
        // Escape goes where a user's key would, to the focused widget, or to the form when nothing
        // has the focus. It must close the result and free the order list.
        QTest::keyClick(tela->focusWidget() ? tela->focusWidget() : tela.data(), Qt::Key_Escape);
        EXPECT_FALSE(Resultado().Active());
        EXPECT_TRUE(W<QComboBox>("cbOrdenacao")->isEnabled());
    }
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
}

// The checks in their order, each with its text; the long period asks from 91 days on.
TEST_F(HistoricoMovimentacaoTest, SearchChecksStopWithTheirTexts)
{
    suite->Exec(u"INSERT INTO tt_sub (codite, codsub, nomite, ordsub, fatcon) VALUES (190, 2, 'K', 9, 1)"
                " ON CONFLICT DO NOTHING"_s);
    ScriptedAnswerer respostas;
    QLineEdit *ref = W<QLineEdit>("Edrefpro");
    // An unknown reference is refused as soon as the field is left, before any search, and the
    // search button stays disabled.
    QTest::keyClicks(ref, "NAOEXISTE");
    QTest::keyClick(ref, Qt::Key_Return);
    EXPECT_EQ(respostas.Texts(), QStringList{u"A Referência não existe!..."_s});
    EXPECT_FALSE(W<QPushButton>("btPesquisar")->isEnabled());

    // Each refused case breaks one criterion and keeps the others valid, so its text can come only
    // from the check it names. A resposta of 0 queues no answer, and an empty mensagem means that
    // no message may appear.
    const struct {
        const char *caso;
        QString filial, estoque, referencia;
        QDate de, ate;
        int resposta;
        QString mensagem;
        bool pesquisou;
    } casos[] = {
        {"sem filial", QString(), u"0"_s, u"HIS901"_s, hoje.addDays(-9), hoje, 0, u"Informe a Filial!..."_s, false},
        {"sem estoque", u"001"_s, QString(), u"HIS901"_s, hoje.addDays(-9), hoje, 0, u"Informe o Estoque!..."_s, false},
        {"fim antes do início", u"001"_s, u"0"_s, u"HIS901"_s, hoje, hoje.addDays(-1), 0,
         u"O Período Inicial deve ser menor do que o Período Final!..."_s, false},
        {"kit", u"001"_s, u"0"_s, u"KIT400"_s, hoje.addDays(-9), hoje, 0,
         u"O produto informado é um Kit! Movimentação apenas dos produtos que compõem este Kit!"_s, false},
        {"90 dias: sem pergunta", u"001"_s, u"0"_s, u"HIS901"_s, hoje.addDays(-90), hoje, 0, QString(), true},
        {"91 dias, não", u"001"_s, u"0"_s, u"HIS901"_s, hoje.addDays(-91), hoje, mb::IDNO,
         u"Esta pesquisa fará uma busca demorada. Confirma mesmo assim?"_s, false},
        {"91 dias, sim", u"001"_s, u"0"_s, u"HIS901"_s, hoje.addDays(-91), hoje, mb::IDYES,
         u"Esta pesquisa fará uma busca demorada. Confirma mesmo assim?"_s, true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // A case that searched leaves the criteria locked, as the 90-day one does, so the result
        // is cancelled before new criteria are given.
        if (W<QPushButton>("btCancelar")->isEnabled())
            tela->btCancelarClick();
        Criterios(c.referencia, c.filial, c.estoque);
        // Index -1 leaves the list with nothing chosen, whatever the call above did with the empty
        // value.
        if (c.filial.isEmpty())
            W<QComboBox>("Edfilial")->setCurrentIndex(-1);
        if (c.estoque.isEmpty())
            W<QComboBox>("cbEstoque")->setCurrentIndex(-1);
        Periodo(c.de, c.ate);
        // Cleared after the criteria are filled in, so that only messages from the search itself
        // are compared, and before the answer is queued.
        respostas.Clear();
        if (c.resposta)
            respostas.Queue(c.resposta);
        // Calling the handler directly runs the checks even when the button is disabled, where a
        // click would do nothing.
        tela->btPesquisarClick();
        // The whole list is compared, so a search that went on to a second check and gave another
        // message would fail here.
        EXPECT_EQ(respostas.Texts(), c.mensagem.isEmpty() ? QStringList{} : QStringList{c.mensagem});
        EXPECT_EQ(Resultado().Active(), c.pesquisou);
    }
}

// A period without movement lists one row on the end day carrying the balance of that day.
TEST_F(HistoricoMovimentacaoTest, PeriodWithoutMovementShowsOneRowWithTheBalance)
{
    ScriptedAnswerer respostas;
    Criterios(u"HIS901"_s);
    // This period lies between the 100 of day 40 and the +10 of day 10, so the balance is 100 both
    // before and after. The single row is dated on the last day, 20 days ago.
    Periodo(hoje.addDays(-30), hoje.addDays(-20));
    tela->btPesquisarClick();
    ASSERT_TRUE(Resultado().Active());
    ASSERT_EQ(Resultado().RecordCount(), 1);
    EXPECT_EQ(Resultado().FieldByName(u"DATMOV"_s).AsDateTime().date(), hoje.addDays(-20));
    EXPECT_DOUBLE_EQ(Resultado().FieldByName(u"SALANT"_s).AsFloat(), 100.0);
    EXPECT_DOUBLE_EQ(Resultado().FieldByName(u"SALATU"_s).AsFloat(), 100.0);
}

// A grade reference takes 20 characters: one of 20 is typed whole, found and searched.
TEST_F(HistoricoMovimentacaoTest, AReferenceOfTwentyCharactersIsTypedWholeAndFound)
{
    ScriptedAnswerer respostas;
    const QString referencia = u"HISTORICO-REF-20-902"_s;
    ASSERT_EQ(referencia.size(), 20);
    // A separate item, 902, keeps the balances of 901 untouched. Its one movement is 5 days old,
    // inside the period set by SetUp, and nothing comes before it, so the balance goes from 0 to
    // 7.
    suite->Exec(u"INSERT INTO tt_pro (filmat, codmat, desmat, espmat, refbas, codgra, tippro, depart, class1, unidad)"
                " VALUES ('001', '  902', 'PRODUTO REFERENCIA LONGA', 'TESTE', 'HIS902', 2, '0', 1, 1, 'UN');"
                "INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, cusrep)"
                " VALUES ('001', '  902', 100, 100, '%1', 1);"
                "INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tipmov,"
                " sitmov, docume, tiplan) VALUES ('001', '001', '  902', 100, 100, 0,"
                " date_trunc('day', localtimestamp) - interval '5 days' + interval '10 hours', 7, 7, 'A', 'N',"
                " 'LONGA 7', 3)"_s.arg(referencia));
    Criterios(referencia);
    // A field with a shorter limit would drop the last characters silently, so the text is
    // compared before the search.
    ASSERT_EQ(W<QLineEdit>("Edrefpro")->text(), referencia);
    ASSERT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(W<QLineEdit>("edDesmat")->text(), u"PRODUTO REFERENCIA LONGA"_s);
    tela->btPesquisarClick();
    ASSERT_TRUE(Resultado().Active()) << respostas.Texts().join(u" | "_s).toStdString();
    const QList<Linha> linhas = Linhas();
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas.first().docume, u"LONGA 7"_s);
    EXPECT_DOUBLE_EQ(linhas.first().salatu, 7.0);
}

// Locked criteria; Cancel frees them and a changed criterion closes the result and the print;
// the period goes back to the session when the screen closes.
TEST_F(HistoricoMovimentacaoTest, ChangedCriterionClosesTheResultAndThePeriodIsWrittenBack)
{
    ScriptedAnswerer respostas;
    Criterios(u"HIS901"_s);
    tela->btPesquisarClick();
    ASSERT_TRUE(Resultado().Active());
    EXPECT_FALSE(W<QLineEdit>("Edrefpro")->isEnabled());
    tela->btCancelarClick();
    Criterios(u"HIS901"_s);
    tela->btPesquisarClick();
    ASSERT_TRUE(Resultado().Active());
    tela->btCancelarClick();
    // the result is closed on cancel; a new search, then a criterion changes
    tela->btPesquisarClick();
    ASSERT_TRUE(Resultado().Active());
    // The search has locked the criteria; the field is enabled by hand to change one while a
    // result is open. The new date must differ from the current one, because QDateEdit signals
    // only a real change.
    W<QDateEdit>("Edperiodo1")->setEnabled(true);
    W<QDateEdit>("Edperiodo1")->setDate(hoje.addDays(-12));
    EXPECT_FALSE(Resultado().Active());
    EXPECT_FALSE(W<QPushButton>("Btimprimir")->isEnabled());
    W<QDateEdit>("Edperiodo2")->setEnabled(true);
    // Both dates now differ from the 9 days and 1 day that SetUp stored, so the checks after the
    // close cannot pass unless the screen wrote them back.
    W<QDateEdit>("Edperiodo2")->setDate(hoje.addDays(-3));
    tela->close();
    EXPECT_EQ(DataInicialPeriodo, hoje.addDays(-12));
    EXPECT_EQ(DataFinalPeriodo, hoje.addDays(-3));
}

// The print as a user reads it: the company and period, the item, one line per movement with
// its balances, the page number and the version.
TEST_F(HistoricoMovimentacaoTest, PrintShowsHeaderRowsAndFooter)
{
    ScriptedAnswerer respostas;
    // The name stays changed for later tests in the suite, since nothing restores it.
    suite->Exec(u"UPDATE tt_cfg SET nomemp = 'LOJA TESTE HISTORICO'"_s);
    Criterios(u"HIS901"_s);
    tela->btPesquisarClick();
    ASSERT_TRUE(Resultado().Active());
    // The report takes its period as arguments, which must match the dates of the search for the
    // heading to agree with the rows.
    TrelHisMov rel(tela->Dados(), hoje.addDays(-9), hoje.addDays(-1));
    // The report is run into a document and written as PDF, so no printer is needed; the
    // assertions then read the text from the file.
    const report::Document doc = rel.QuickRep1.Run();
    const QString pdf = QDir(testpaths::PrintsDir()).filePath(u"historico_movimentacao.pdf"_s);
    QDir().mkpath(testpaths::PrintsDir());
    report::WritePdf(doc, pdf);
    PrintedPdf lido(pdf);
    ASSERT_TRUE(lido.Valid());
    const QString texto = lido.Text();
    // The balances are printed with a decimal comma and four places: 130,0000 follows the entry of
    // 20 and 125,0000 closes the period. The version is built from the first character, a point
    // and the next two, so a base of 512 would print as 5.12.
    for (const QString &esperado :
         {u"LOJA TESTE HISTORICO"_s, u"Estoques"_s, u"Histórico de Movimentação do Produto"_s,
          hoje.addDays(-9).toString(u"dd/MM/yyyy"_s), u"Filial: 001"_s, u"Referência: HIS901"_s,
          u"PRODUTO HISTORICO"_s, u"Saldo Ant."_s, u"Saldo Atual"_s, u"ENTRADA 20"_s, u"AVARIA 3"_s,
          u"125,0000"_s, u"130,0000"_s, u"Pág.:"_s,
          QString(u"Versão "_s + VersaoBaseSistema.left(1) + u"."_s + VersaoBaseSistema.mid(1, 2))})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
}

// F8 prints only with a default printer: without one it says so and prints nothing.
TEST_F(HistoricoMovimentacaoTest, PrintWithoutADefaultPrinterWarns)
{
    // A default printer would make F8 really print, so the test applies only to machines without
    // one.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a default printer";
    ScriptedAnswerer respostas;
    Criterios(u"HIS901"_s);
    tela->btPesquisarClick();
    // Checked first so that the warning below can come only from the missing printer and not from
    // a print that was disabled.
    ASSERT_TRUE(W<QPushButton>("Btimprimir")->isEnabled());
    QTest::keyClick(W<QWidget>("GrdEstoque"), Qt::Key_F8);
    EXPECT_EQ(respostas.Texts(),
              QStringList{u"Não é possível utilizar esta opção de impressão sem uma impressora padrão configurada no "
                          "Windows."_s});
}

// The opener finds both screens by name and the start-up makes their data modules, which the
// screens then use.
TEST(RegistroTelasEstoque, ScreensAndDataModulesAreRegistered)
{
    RegisterStockForms();
    for (const char *nome : {"frmSalEst", "frmHisMov"})
        EXPECT_TRUE(FormularioRegistrado(QString::fromLatin1(nome))) << nome;
    // Creating a data module by name must also set its global pointer, through which other code
    // reaches it; the unique_ptr owns the object.
    std::unique_ptr<QObject> historico(CriaObjeto(u"DmHisMov"_s));
    std::unique_ptr<QObject> saldo(CriaObjeto(u"dmSalEst"_s));
    EXPECT_EQ(historico.get(), DmHisMov);
    EXPECT_EQ(saldo.get(), dmSalEst);
    // Released inside the test to check that destruction clears the globals, which would otherwise
    // be left pointing at freed objects.
    historico.reset();
    saldo.reset();
    EXPECT_EQ(DmHisMov, nullptr);
    EXPECT_EQ(dmSalEst, nullptr);
}
