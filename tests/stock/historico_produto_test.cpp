// The product history screen on the real server, worked as a user works it: a grade item with
// stock summaries on both sides of a year's end in two branches and two sub-stocks, purchases
// (one from the "no supplier" code, one complementary note), prices in an active and a
// deactivated table, competitors' prices (one of them zero), change logs with and without the
// station's details. Each page reads its data once per search; the average cost is recalculated
// once per branch per search, all or nothing; the charts' figures are the hand sums of the rows.
#include "support/paths.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_ini.h"
#include "foundation/ljufuncoesimpressora.h"
#include "lookups/ljlocalizadores.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/report/document.h"
#include "platform/report/output.h"
#include "platform/report/pipeline.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/ljfrelat.h"
#include "stock/ljdhispro.h"
#include "stock/ljfhispro.h"
#include "stock/ljfimpbar.h"
#include "stock/ljfimplin.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/print.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChartView>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRgb>
#include <QScopeGuard>
#include <QSet>
#include <QSize>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTime>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

using namespace Qt::StringLiterals;

namespace {
DatabaseSuite *suite = nullptr;
const QDate inicio(2024, 11, 1);
const QDate fim(2025, 1, 31);

void Digita(QWidget *w, const QString &texto)
{
    w->setFocus();
    for (QChar c : texto)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// A stock summary row of the item: branch, sub-stock, day, opening balance and the day's figures.
QString Resumo(const QString &fil, int mul, const QString &dia, double salant, double qtdven, double vlrven,
               double qtdcom, double vlrcom, double qtdout, double vlrout, double venfis = 0, double venfin = 0)
{
    return u"INSERT INTO tr_mov (codfil, codmul, filmat, codmat, codcor, codtam, datmov, salant, qtdven, vlrven,"
           " qtdcom, vlrcom, qtdout, vlrout, venfis, venfin) VALUES ('%1', %2, '001', '  951', 100, 100,"
           " TIMESTAMP '%3', %4, %5, %6, %7, %8, %9, %10, %11, %12);"_s
        .arg(fil)
        .arg(mul)
        .arg(dia)
        .arg(salant)
        .arg(qtdven)
        .arg(vlrven)
        .arg(qtdcom)
        .arg(vlrcom)
        .arg(qtdout)
        .arg(vlrout)
        .arg(venfis)
        .arg(venfin);
}

QString Compra(const QString &fil, const QString &seq, const QString &codfor, const QString &finnfe,
               const QString &quando, double qtd, double valor)
{
    return u"INSERT INTO tt_com (codfil, sequen, filfor, codfor, finnfe, datope, datcmp) VALUES"
           " ('%1', '%2', '001', '%3', %4, %5, %5);"
           "INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul, qtdmov, vlrmov,"
           " vlr_cm, qtd_cm, vlrcmg, cusrep, frefis, cusfre, sitmov) VALUES ('%1', '%2', 1, '001', '  951', 100, 100,"
           " 0, %6, %7, %7, %6, %7, 9.5, 0.5, 0.7, 'N');"_s.arg(fil, seq.rightJustified(10), codfor.rightJustified(6),
                                                             finnfe.isEmpty() ? u"NULL"_s : QuotedStr(finnfe), quando)
        .arg(qtd)
        .arg(valor);
}
} // namespace

class HistoricoProdutoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"historico_produto"_s);
        for (const char *arquivo : {"db/demo/070_loja_demo.sql", "db/demo/120_usuarios_filiais.sql"})
            suite->Exec(LeArquivoProjeto(QString::fromLatin1(arquivo)));
        suite->Exec(
            u"INSERT INTO td_mul (codtab, desmul, mulati) VALUES (9, 'CONSERTO', 'F');"
            "INSERT INTO tt_pro (filmat, codmat, desmat, espmat, refbas, codgra, tippro, depart, class1, unidad)"
            " VALUES ('001', '  951', 'CAMISA HISTÓRICO', 'MANGA LONGA', 'HIS951', 2, '0', 1, 1, 'UN');"
            "INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro) VALUES ('001', '  951', 100, 100, 'HP951');"
            "INSERT INTO tt_tpr (codfil, codpre, despre, codmoe, varejo, signat) VALUES"
            " ('001', 91, 'PROMOÇÃO ANTIGA', 'R', 0, -1);"
            "INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, codmoe, flgest) VALUES"
            " ('001', 1, '001', '  951', 100, 100, 100, 'R', 'T'), ('001', 91, '001', '  951', 100, 100, 90, 'R', 'T');"
            "INSERT INTO td_cnc (codtab, nomcnc) VALUES (1, 'LOJA VIZINHA'), (2, 'MAGAZINE DA ESQUINA');"
            "INSERT INTO tt_cnc (codfil, sequen, codcnc, preatu, datatu, preant, datant)"
            " SELECT '001', sequen, 1, 80, TIMESTAMP '2025-01-10 00:00', 100, TIMESTAMP '2024-12-01 00:00'"
            "   FROM tt_pre WHERE codmat = '  951' AND codpre = 1;"
            "INSERT INTO tt_cnc (codfil, sequen, codcnc, preatu, datatu, preant, datant)"
            " SELECT '001', sequen, 2, 0, TIMESTAMP '2025-01-11 00:00', 90, TIMESTAMP '2024-12-02 00:00'"
            "   FROM tt_pre WHERE codmat = '  951' AND codpre = 1;"
            // the price log: one change inside the period, one before it
            "INSERT INTO tl_pre (filpre, seqpre, datope, msglog, filusu, codusu)"
            " SELECT '001', sequen, TIMESTAMP '2024-12-05 10:00', 'PREÇO ALTERADO DE 95 PARA 100', '001', '     2'"
            "   FROM tt_pre WHERE codmat = '  951' AND codpre = 1;"
            "INSERT INTO tl_pre (filpre, seqpre, datope, msglog, filusu, codusu)"
            " SELECT '001', sequen, TIMESTAMP '2024-06-05 10:00', 'PREÇO INICIAL', '001', '     2'"
            "   FROM tt_pre WHERE codmat = '  951' AND codpre = 1;"
            // the change log: the grade item's row has an access row without the station's name
            "INSERT INTO tt_uid (coduid, useros, nommaq, verbas, versis, nomsis) VALUES"
            " (951, 'maria', NULL, 56, '5.6', 'LOJARA');"
            "INSERT INTO tl_gra (filmat, codmat, codcor, codtam, datope, msglog, filusu, codusu, coduid) VALUES"
            " ('001', '  951', 100, 100, TIMESTAMP '2024-12-03 09:00', 'COR ALTERADA', '001', '     2', 951);"
            "INSERT INTO tl_pro (filmat, codmat, datope, msglog, filusu, codusu, coduid) VALUES"
            " ('001', '  951', TIMESTAMP '2025-01-04 09:00', 'DESCRIÇÃO ALTERADA', '001', '     3', NULL);"_s);
        // purchases: a real one in each branch, one from the "no supplier" code, one
        // complementary note, and one today (for the hand-over, whose period is today)
        suite->Exec(Compra(u"001"_s, u"HP1"_s, u"77"_s, u"1"_s, u"TIMESTAMP '2024-12-10 08:00'"_s, 10, 100)
                    + Compra(u"002"_s, u"HP4"_s, u"77"_s, QString(), u"TIMESTAMP '2025-01-05 08:00'"_s, 5, 40)
                    + Compra(u"001"_s, u"HP2"_s, u"0"_s, u"1"_s, u"TIMESTAMP '2024-12-11 08:00'"_s, 3, 30)
                    + Compra(u"001"_s, u"HP3"_s, u"77"_s, u"2"_s, u"TIMESTAMP '2024-12-12 08:00'"_s, 0.0001, 5)
                    + Compra(u"001"_s, u"HP5"_s, u"77"_s, u"1"_s, u"date_trunc('day', localtimestamp)"_s, 2, 30)
                    // a second item of another product on the same note: the list shows the item once
                    + u"INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul, qtdmov,"
                      " vlrmov, sitmov) SELECT '001', '       HP1', 2, filmat, codmat, codcor, codtam, 0, 1, 10, 'N'"
                      " FROM tt_gra WHERE codmat <> '  951' LIMIT 1;"_s);
        // the day summaries the charts read (set after the purchases, which rebuild them)
        suite->Exec(u"DELETE FROM tr_mov WHERE codmat = '  951';"_s
                    + Resumo(u"001"_s, 0, u"2024-12-10"_s, 0, 2, 50, 10, 100, 0, 0)
                    + Resumo(u"001"_s, 0, u"2024-12-20"_s, 8, 3, 75, 0, 0, -1, -10)
                    + Resumo(u"002"_s, 0, u"2024-12-15"_s, 0, 0, 0, 5, 40, 0, 0, 1, 20)
                    + Resumo(u"001"_s, 1, u"2025-01-08"_s, 0, 0, 0, 0, 0, 4, 30)
                    + Resumo(u"001"_s, 0, u"2025-01-08"_s, 4, 0, 0, 0, 0, -4, -30)
                    + Resumo(u"002"_s, 0, u"2025-01-20"_s, 4, 1, 25, 0, 0, 0, 0));
        // every CALCULACUSTOMEDIO call is counted; one can be made to fail
        suite->Exec(u"CREATE TABLE conta_cm (codfil text);"
                    "CREATE TABLE falha_cm (x int);"
                    "ALTER FUNCTION calculacustomedio(text, text, text, text, text) RENAME TO calculacustomedio_real;"
                    "CREATE FUNCTION calculacustomedio(p_codfil text, p_filmat text, p_codmat text, p_codcor text,"
                    " p_codtam text) RETURNS numeric LANGUAGE plpgsql AS $$ BEGIN"
                    "  INSERT INTO conta_cm VALUES (p_codfil);"
                    "  IF p_codfil = '002' AND EXISTS (SELECT 1 FROM falha_cm) THEN"
                    "    RAISE EXCEPTION 'custo médio indisponível';"
                    "  END IF;"
                    "  RETURN calculacustomedio_real(p_codfil, p_filmat, p_codmat, p_codcor, p_codtam);"
                    " END $$;"_s);
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        InicializaSessao();
        DefineTipoBanco(1);
        FilialTrabalho = u"001"_s;
        LocalizadoresPrograma().LocalizaGrade = [](QString &, bool) { return true; };
        IniFile(ArquivoIni()).EraseSection(u"_frmHisPro"_s + UsuarioApelido);
        suite->Exec(u"DELETE FROM conta_cm; DELETE FROM falha_cm;"_s);
    }
    void TearDown() override
    {
        delete tela.data();
        LocalizadoresPrograma().LocalizaGrade = nullptr;
        DefineReferenciaHistorico(QString());
        DefineTipoBanco(0);
    }
    void Abre()
    {
        tela = new TFrmhispro;
        tela->show();
        QCoreApplication::processEvents();
        tela->resize(1180, 640);
    }
    template <class T> T *W(const char *nome) { return tela->findChild<T *>(QString::fromLatin1(nome)); }
    // Sets the period, types the reference and presses the search button.
    void Pesquisa(const QString &referencia = u"HP951"_s)
    {
        if (W<QPushButton>("btDesfaz")->isEnabled())
            QTest::mouseClick(W<QPushButton>("btDesfaz"), Qt::LeftButton);
        W<QDateEdit>("DtInicial")->setDate(inicio);
        W<QDateEdit>("DtFinal")->setDate(fim);
        QLineEdit *box = W<QLineEdit>("ComboCodRef");
        box->clear();
        Digita(box, referencia);
        QTest::mouseClick(W<QPushButton>("btPesquisar"), Qt::LeftButton);
    }
    // Space on a check box, as the user toggles it from the keyboard.
    static void Marca(QCheckBox *caixa)
    {
        caixa->setFocus();
        QTest::keyClick(caixa, Qt::Key_Space);
    }
    void Pagina(int p) { W<QTabWidget>("PageControl1")->setCurrentIndex(p); }
    int ChamadasCustoMedio()
    {
        Query q(&suite->Geral());
        q.SQL().SetText(u"SELECT count(*) AS n FROM conta_cm"_s);
        q.Open();
        return q.FieldByName(u"n"_s).AsInteger();
    }
    // Rows of a query as column -> values, in order.
    static QList<std::map<QString, QVariant>> Linhas(Query *q, const QStringList &colunas)
    {
        QList<std::map<QString, QVariant>> linhas;
        const int rec = q->RecNo();
        for (q->First(); !q->Eof(); q->Next()) {
            std::map<QString, QVariant> l;
            for (const QString &c : colunas)
                l[c] = q->FieldByName(c).IsNull() ? QVariant() : q->FieldByName(c).Value();
            linhas << l;
        }
        if (rec > 0)
            q->SetRecNo(rec);
        return linhas;
    }
    // A series of the four charts by its component name.
    template <class T> T *Serie(const char *nome)
    {
        for (const char *grafico : {"DBChartBar", "DBChartLin", "DBChartGiroBar", "DBChartGiroLin"})
            if (auto *v = qobject_cast<QChartView *>(tela->Grafico(QString::fromLatin1(grafico))))
                if (T *s = v->chart()->findChild<T *>(QString::fromLatin1(nome)))
                    return s;
        return nullptr;
    }
    QList<double> Barras(const char *nome)
    {
        auto *set = Serie<QBarSet>(nome);
        QList<double> v;
        for (int i = 0; set && i < set->count(); ++i)
            v << set->at(i);
        return v;
    }
    QList<double> Linha(const char *nome)
    {
        auto *l = Serie<QLineSeries>(nome);
        QList<double> v;
        for (const QPointF &p : l->points())
            v << p.y();
        return v;
    }
    QPointer<TFrmhispro> tela;
};

// Each page reads its queries the first time it is shown after a search; a revisit reads
// nothing; a new search reads again. CALCULACUSTOMEDIO runs once per branch per search,
// whichever of the balance and cost pages comes first; a failure rolls every branch back,
// leaves the page unloaded and is tried again at the next page change.
TEST_F(HistoricoProdutoTest, EachPageLoadsOncePerSearchAndTheCostOnceForEveryBranch)
{
    ScriptedAnswerer respostas;
    Abre();
    std::map<QString, int> aberturas;
    for (Query *q : tela->Dados().findChildren<Query *>())
        QObject::connect(q, &Query::opened, tela, [&aberturas, q] { ++aberturas[q->objectName()]; });
    auto abertas = [&aberturas](std::initializer_list<const char *> nomes) {
        std::map<QString, int> r;
        for (const char *n : nomes)
            r[QString::fromLatin1(n)] = aberturas[QString::fromLatin1(n)];
        return r;
    };
    using M = std::map<QString, int>;

    Pesquisa();
    ASSERT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    EXPECT_TRUE(W<QTabWidget>("PageControl1")->isEnabled());
    EXPECT_FALSE(W<QPushButton>("btPesquisar")->isEnabled());
    EXPECT_FALSE(W<QWidget>("gbGrafico")->isEnabled());
    EXPECT_EQ(abertas({"TLProTLGra", "qrDin_Grafico", "qrDin_Giro", "Venda"}),
              (M{{u"TLProTLGra"_s, 1}, {u"qrDin_Grafico"_s, 1}, {u"qrDin_Giro"_s, 1}, {u"Venda"_s, 0}}));

    Pagina(2);   // balances: the recalculation for the three branches of TD_FIL
    EXPECT_EQ(ChamadasCustoMedio(), 3);
    Pagina(6);   // costs: no second recalculation
    EXPECT_EQ(ChamadasCustoMedio(), 3);
    Pagina(1);
    Pagina(3);   // its loaders (5, 6) already ran
    Pagina(0);
    Pagina(2);
    EXPECT_EQ(abertas({"TLProTLGra", "qrDin_Grafico", "Venda", "TLPre", "qrDin_Saldo", "qrDin_CusMed"}),
              (M{{u"TLProTLGra"_s, 1}, {u"qrDin_Grafico"_s, 1}, {u"Venda"_s, 1}, {u"TLPre"_s, 1},
                 {u"qrDin_Saldo"_s, 1}, {u"qrDin_CusMed"_s, 1}}));
    EXPECT_EQ(ChamadasCustoMedio(), 3);

    // a new search: the cost page first, then the balances
    Pagina(0);
    Pesquisa();
    Pagina(6);
    Pagina(2);
    EXPECT_EQ(ChamadasCustoMedio(), 6);
    EXPECT_EQ(abertas({"qrDin_Saldo", "qrDin_CusMed", "qrDin_Grafico"}),
              (M{{u"qrDin_Saldo"_s, 2}, {u"qrDin_CusMed"_s, 2}, {u"qrDin_Grafico"_s, 2}}));

    // the recalculation fails in branch 002: nothing of it stays, and the page loads later
    suite->Exec(u"INSERT INTO falha_cm VALUES (1)"_s);
    Pagina(0);
    Pesquisa();
    respostas.Clear();
    Pagina(2);
    EXPECT_FALSE(respostas.Texts().isEmpty());
    EXPECT_FALSE(tela->Carregado(3));
    EXPECT_EQ(ChamadasCustoMedio(), 6);   // the branch 001 call was rolled back too
    suite->Exec(u"DELETE FROM falha_cm"_s);
    Pagina(4);
    Pagina(2);
    EXPECT_TRUE(tela->Carregado(3));
    EXPECT_EQ(ChamadasCustoMedio(), 9);

    // Desfaz closes everything and unlocks the criteria
    QTest::mouseClick(W<QPushButton>("btDesfaz"), Qt::LeftButton);
    EXPECT_FALSE(tela->Dados().qrDin_Saldo->Active());
    EXPECT_FALSE(W<QTabWidget>("PageControl1")->isEnabled());
    EXPECT_TRUE(W<QWidget>("gbGrafico")->isEnabled());
}

// An unknown reference and a search without a product are refused with their messages.
TEST_F(HistoricoProdutoTest, UnknownReferenceAndSearchWithoutProduct)
{
    ScriptedAnswerer respostas;
    Abre();
    Digita(W<QLineEdit>("ComboCodRef"), u"NAOEXISTE"_s);
    QTest::keyClick(W<QLineEdit>("ComboCodRef"), Qt::Key_Return);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Produto não existe!"_s});
    EXPECT_FALSE(W<QTabWidget>("PageControl1")->isEnabled());
    respostas.Clear();
    W<QLineEdit>("ComboCodRef")->clear();
    QTest::mouseClick(W<QPushButton>("btPesquisar"), Qt::LeftButton);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Selecione o Produto!"_s});
    EXPECT_FALSE(W<QPushButton>("btDesfaz")->isEnabled());

    // a known one: the header and the grade's labels
    respostas.Clear();
    Pesquisa();
    EXPECT_EQ(W<QLineEdit>("edDesmat")->text(), u"CAMISA HISTÓRICO"_s);
    EXPECT_TRUE(W<QLabel>("lblnomdiv")->text().endsWith(u':'));
    EXPECT_EQ(tela->FimPeriodo(), QDateTime(fim, QTime(23, 59, 59, 999)));
}

// Prices (a deactivated table coloured apart), the price log of the period, the change log
// (a row whose access row lacks the station's name keeps its text), the latest purchases
// (never the "no supplier" code nor a complementary note; newest first) and the competitors'
// prices (a zero price gives an empty percentage).
TEST_F(HistoricoProdutoTest, PricesLogsPurchasesAndCompetitors)
{
    ScriptedAnswerer respostas;
    Abre();
    Pesquisa();
    Pagina(1);
    Query *venda = tela->Dados().Venda;
    ASSERT_EQ(venda->RecordCount(), 2);
    const auto precos = Linhas(venda, {u"TABELA"_s, u"PRECO"_s, u"TABATV"_s});
    EXPECT_EQ(precos[0].at(u"TABATV"_s).toString(), u"A"_s);
    EXPECT_EQ(precos[1].at(u"TABELA"_s).toString(), u"PROMOÇÃO ANTIGA"_s);
    EXPECT_EQ(precos[1].at(u"TABATV"_s).toString(), u"D"_s);
    auto *grdVenda = W<DBGrid>("GrdVenda");
    EXPECT_NE(grdVenda->CellColors(0, 0, false).background, grdVenda->CellColors(1, 0, false).background);
    Query *tlpre = tela->Dados().TLPre;
    ASSERT_EQ(tlpre->RecordCount(), 1);
    EXPECT_EQ(tlpre->FieldByName(u"MSGLOG"_s).AsString(), u"PREÇO ALTERADO DE 95 PARA 100"_s);
    EXPECT_EQ(tlpre->FieldByName(u"APEUSU"_s).AsString(), u"GERENTE"_s);
    W<QTabWidget>("pcPrecos")->setCurrentIndex(1);
    SalvaTela(tela, u"historico_produto_precos"_s);

    Pagina(3);
    const auto logs = Linhas(tela->Dados().TLProTLGra, {u"APEUSU"_s, u"MSGLOG"_s});
    ASSERT_EQ(logs.size(), 2);
    EXPECT_EQ(logs[0].at(u"MSGLOG"_s).toString(),
              u"COR ALTERADA [Usuarios SO: maria] [Estação: ] [Versão da Base de Dados: 56] [Versão do Sistema: 5.6]"
              " [Módulo: LOJARA]"_s);
    EXPECT_EQ(logs[1].at(u"MSGLOG"_s).toString(), u"DESCRIÇÃO ALTERADA"_s);
    EXPECT_TRUE(W<QTextEdit>("reMsgLog")->toPlainText().startsWith(u"COR ALTERADA"_s));

    Pagina(4);
    const auto compras = Linhas(tela->Dados().Compras, {u"DATA"_s, u"QTDE"_s, u"VALOR"_s});
    ASSERT_EQ(compras.size(), 2);
    EXPECT_EQ(compras[0].at(u"DATA"_s).toDateTime().date(), QDate(2025, 1, 5));
    EXPECT_DOUBLE_EQ(compras[0].at(u"VALOR"_s).toDouble(), 8.0);
    EXPECT_EQ(compras[1].at(u"DATA"_s).toDateTime().date(), QDate(2024, 12, 10));
    EXPECT_DOUBLE_EQ(compras[1].at(u"QTDE"_s).toDouble(), 10.0);
    SalvaTela(tela, u"historico_produto_compras"_s);

    Pagina(5);
    const auto concor = Linhas(tela->Dados().Concor, {u"NOME"_s, u"DIFCOLETA"_s, u"DIFNOSSOS"_s});
    ASSERT_EQ(concor.size(), 2);
    EXPECT_DOUBLE_EQ(concor[0].at(u"DIFCOLETA"_s).toDouble(), -20.0);
    EXPECT_DOUBLE_EQ(concor[0].at(u"DIFNOSSOS"_s).toDouble(), 25.0);
    EXPECT_FALSE(concor[1].at(u"DIFCOLETA"_s).isValid());
    EXPECT_FALSE(concor[1].at(u"DIFNOSSOS"_s).isValid());
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
}

// The chart figures are the sums of the day summaries per period, in period order across the
// year's end, with Portuguese month labels; the balance line sums every branch of TD_FIL on
// the period's last day; other entries netting negative go to the "se negativos" series.
TEST_F(HistoricoProdutoTest, ChartsSumTheDaySummariesPerPeriod)
{
    ScriptedAnswerer respostas;
    const struct {
        const char *caso;
        QString filial;      // empty: every branch
        int estoque;         // -1: no sub-stock filter
        int apresentacao;
        QStringList titulos;
        QList<double> qtdven, vlrcom, vlroutPos, vlroutNeg, qtdoutNeg, saldo;
    } casos[] = {
        {"monthly, every branch and sub-stock", QString(), -1, 0, {u"DEZ/2024"_s, u"JAN/2025"_s},
         {5, 1}, {140, 0}, {10, 0}, {0, 0}, {0, 0}, {8, 7}},
        // 002 alone: other bars, the balance still of every branch on 002's last days
        {"monthly, branch 002", u"002"_s, -1, 0, {u"DEZ/2024"_s, u"JAN/2025"_s},
         {0, 1}, {40, 0}, {20, 0}, {0, 0}, {0, 0}, {12, 7}},
        // the main sub-stock alone: January's transfer out is a negative other entry
        {"monthly, main sub-stock", QString(), 0, 0, {u"DEZ/2024"_s, u"JAN/2025"_s},
         {5, 1}, {140, 0}, {10, 0}, {0, 30}, {0, 4}, {8, 3}},
        {"daily", QString(), -1, 2,
         {u"10/12/2024"_s, u"15/12/2024"_s, u"20/12/2024"_s, u"08/01/2025"_s, u"20/01/2025"_s},
         {2, 0, 3, 0, 1}, {100, 40, 0, 0, 0}, {0, 20, 0, 0, 0}, {0, 0, 10, 0, 0}, {0, 0, 1, 0, 0}, {8, 12, 8, 8, 7}},
        {"weekly", QString(), -1, 1,
         {u"08/12 à 14/12/2024"_s, u"15/12 à 21/12/2024"_s, u"05/01 à 11/01/2025"_s, u"19/01 à 25/01/2025"_s},
         {2, 3, 0, 1}, {100, 40, 0, 0}, {0, 10, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {8, 8, 8, 7}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        Abre();
        if (!c.filial.isEmpty()) {
            Marca(W<QCheckBox>("CheckFil"));
            DefineValorComboDominio(W<QComboBox>("ComboFil"), c.filial);
        }
        if (c.estoque >= 0) {
            Marca(W<QCheckBox>("chkEstoque"));
            DefineValorComboDominio(W<QComboBox>("ComboEstoque"), QString::number(c.estoque));
        }
        W<QComboBox>("cbApresentacao")->setCurrentIndex(c.apresentacao);
        Pesquisa();
        ASSERT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
        Query *g = tela->Dados().qrDin_Grafico;
        QStringList titulos;
        for (g->First(); !g->Eof(); g->Next())
            titulos << g->FieldByName(u"TITULO"_s).AsString();
        EXPECT_EQ(titulos, c.titulos);
        EXPECT_EQ(Barras("BarVendas").size(), c.titulos.size());
        EXPECT_EQ(Barras("BarCompras"), c.vlrcom);
        EXPECT_EQ(Barras("BarOutros_Pos"), c.vlroutPos);
        EXPECT_EQ(Barras("BarOutros_Neg"), c.vlroutNeg);
        EXPECT_FALSE(Serie<QLineSeries>("LinesSaldo")->isVisible());
        // quantities: the balance line shows
        QTest::mouseClick(W<QRadioButton>("rbQuantidades"), Qt::LeftButton);
        EXPECT_EQ(Barras("BarVendas"), c.qtdven);
        EXPECT_EQ(Barras("BarOutros_Neg"), c.qtdoutNeg);
        EXPECT_EQ(Linha("LinesSaldo"), c.saldo);
        EXPECT_TRUE(Serie<QLineSeries>("LinesSaldo")->isVisible());
        EXPECT_EQ(Linha("LinesVendas"), c.qtdven);
        // the turn: one row per period, as the server computes it for the period's days
        Query *giro = tela->Dados().qrDin_Giro;
        EXPECT_GE(giro->RecordCount(), c.titulos.size());
        for (giro->First(); !giro->Eof(); giro->Next())
            EXPECT_TRUE(c.titulos.contains(giro->FieldByName(u"TITULO"_s).AsString()));
        QTest::mouseClick(W<QRadioButton>("rbValores"), Qt::LeftButton);
        delete tela.data();
    }
    // the pictures: bars of values, lines of quantities, the turn
    Abre();
    Pesquisa();
    SalvaTela(tela, u"historico_produto_grafico_barras"_s);
    W<QComboBox>("TipoGrafico")->setCurrentIndex(1);
    QTest::mouseClick(W<QRadioButton>("rbQuantidades"), Qt::LeftButton);
    EXPECT_EQ(W<QStackedWidget>("NotebookGra")->currentWidget()->objectName(), u"Linhas"_s);
    SalvaTela(tela, u"historico_produto_grafico_linhas"_s);
    QTest::mouseClick(W<QRadioButton>("rbGiros"), Qt::LeftButton);
    EXPECT_EQ(W<QStackedWidget>("NotebookGra")->currentWidget()->objectName(), u"GiroLin"_s);
    SalvaTela(tela, u"historico_produto_grafico_giro"_s);
}

// The charts on screen keep one category per row, as the print does, also when a period's title
// repeats (the week across the year's end, split by year; the turn of two branches whose days in
// a month differ): every bar, point and label stays on its row. The pictures, at the 1366x768 of
// a store's station, show every label whole and the legend entries apart.
TEST_F(HistoricoProdutoTest, ChartsKeepOneCategoryPerRowWhenAPeriodTitleRepeats)
{
    ScriptedAnswerer respostas;
    // sales on both sides of the year's end, in the week of 29/12/2024 to 04/01/2025
    suite->Exec(Resumo(u"001"_s, 0, u"2024-12-30"_s, 8, 1, 25, 0, 0, 0, 0)
                + Resumo(u"001"_s, 0, u"2025-01-02"_s, 7, 2, 50, 0, 0, 0, 0));
    const auto limpa = qScopeGuard([] {
        suite->Exec(u"DELETE FROM tr_mov WHERE codmat = '  951' AND datmov IN"
                    " (TIMESTAMP '2024-12-30', TIMESTAMP '2025-01-02')"_s);
    });
    // what a chart shows along its bottom: its categories as a user reads them
    const auto rotulos = [this](const char *grafico) {
        auto *v = qobject_cast<QChartView *>(tela->Grafico(QString::fromLatin1(grafico)));
        auto *eixo = qobject_cast<QBarCategoryAxis *>(v->chart()->axes(Qt::Horizontal).value(0));
        QStringList r;
        for (QString c : eixo ? eixo->categories() : QStringList())
            r << c.remove(QChar(0x200B));
        return r;
    };
    const auto titulos = [](Query *q) {
        QStringList r;
        for (q->First(); !q->Eof(); q->Next())
            r << q->FieldByName(u"TITULO"_s).AsString();
        return r;
    };
    Abre();
    tela->resize(1366, 768);
    W<QComboBox>("cbApresentacao")->setCurrentIndex(1);   // weekly
    Pesquisa();
    ASSERT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    const QStringList semanas = titulos(tela->Dados().qrDin_Grafico);
    ASSERT_EQ(semanas.count(u"29/12 à 04/01/2025"_s), 2);
    EXPECT_EQ(rotulos("DBChartBar"), semanas);
    EXPECT_EQ(rotulos("DBChartLin"), semanas);
    EXPECT_EQ(Barras("BarVendas").size(), semanas.size());
    QTest::mouseClick(W<QRadioButton>("rbQuantidades"), Qt::LeftButton);
    EXPECT_EQ(Linha("LinesSaldo").size(), semanas.size());
    // the two weeks of the year's end keep their own sales: 1 then 2
    const int fimDeAno = int(semanas.indexOf(u"29/12 à 04/01/2025"_s));
    EXPECT_EQ(Barras("BarVendas").mid(fimDeAno, 2), (QList<double>{1, 2}));
    SalvaTela(tela, u"historico_produto_grafico_semanas"_s);

    // the turn: a row per branch and month, each with its bar and point
    W<QComboBox>("cbApresentacao")->setCurrentIndex(0);
    Pesquisa();
    const QStringList giros = titulos(tela->Dados().qrDin_Giro);
    ASSERT_GT(giros.size(), QSet<QString>(giros.begin(), giros.end()).size());   // a month repeats
    QTest::mouseClick(W<QRadioButton>("rbGiros"), Qt::LeftButton);
    EXPECT_EQ(rotulos("DBChartGiroBar"), giros);
    EXPECT_EQ(rotulos("DBChartGiroLin"), giros);
    EXPECT_EQ(Barras("BarGiro").size(), giros.size());
    EXPECT_EQ(Linha("LinesGiro").size(), giros.size());
    SalvaTela(tela, u"historico_produto_grafico_giro_barras"_s);
    W<QComboBox>("TipoGrafico")->setCurrentIndex(1);
    SalvaTela(tela, u"historico_produto_grafico_giro_linhas"_s);
}

// The balances per branch: three columns for every sub-stock of TD_MUL, active or not, the
// footers the sums of every row, an end date in the past with its balances and no
// reservations; the cost page of a branch, its row colours, and an empty branch's empty grid.
TEST_F(HistoricoProdutoTest, BalancesPerBranchAndAverageCost)
{
    ScriptedAnswerer respostas;
    Abre();
    Marca(W<QCheckBox>("ckConsolidado"));   // the movements, not the summary
    Pesquisa();
    Pagina(2);
    ASSERT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    EXPECT_EQ(W<QLabel>("laDiaSaldo")->text(), u"31/01/2025"_s);
    Query *s = tela->Dados().qrDin_Saldo;
    auto *grade = W<DBGrid>("grdSaldo");
    for (int n = 1; n <= 4; ++n)   // sub-stocks 0, 1, 2 and the inactive 9
        for (const QString &c : {u"QTD%1"_s, u"RES%1"_s, u"SLD%1"_s})
            EXPECT_GE(grade->ColumnIndex(c.arg(n)), 0) << c.arg(n).toStdString();
    std::map<QString, std::pair<double, double>> porFilial;   // main sub-stock, showroom
    double res = 0;
    for (s->First(); !s->Eof(); s->Next()) {
        porFilial[s->FieldByName(u"CODFIL"_s).AsString()] = {s->FieldByName(u"QTD1"_s).AsFloat(),
                                                             s->FieldByName(u"QTD2"_s).AsFloat()};
        res += s->FieldByName(u"RES1"_s).AsFloat();
    }
    EXPECT_EQ(porFilial[u"001"_s], std::make_pair(0.0, 4.0));
    EXPECT_EQ(porFilial[u"002"_s], std::make_pair(3.0, 0.0));
    EXPECT_EQ(res, 0.0);
    EXPECT_EQ(grade->FooterValue(u"QTD1"_s), FormatFloat(u"#,##0.0000"_s, 3.0));
    EXPECT_EQ(grade->FooterValue(u"QTD2"_s), FormatFloat(u"#,##0.0000"_s, 4.0));
    SalvaTela(tela, u"historico_produto_saldos"_s);

    // one shirt written off in branch 001 and, later, one more than its stock holds
    suite->Exec(u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tipmov,"
                " sitmov, docume, tiplan) VALUES ('001', '001', '  951', 100, 100, 0, TIMESTAMP '2025-01-20 10:00', -1,"
                " -9.5, 'A', 'N', 'AVARIA 951', 5), ('001', '001', '  951', 100, 100, 0, TIMESTAMP '2025-01-25 10:00',"
                " -100, -950, 'A', 'N', 'AVARIA 952', 5), ('001', '001', '  951', 100, 100, 0,"
                " TIMESTAMP '2025-01-28 10:00', -1, -9.5, 'A', 'N', 'AVARIA 953', 5)"_s);
    Pesquisa();
    Pagina(6);   // branch 001 (the work branch)
    Query *cm = tela->Dados().qrDin_CusMed;
    ASSERT_GT(cm->RecordCount(), 0);
    auto *grdCm = W<DBGrid>("GrdCusMed");
    // red only where the stock had gone negative before the row: an exit from a stock that
    // stays positive keeps its own colour
    int saidas = 0;
    for (cm->First(); !cm->Eof(); cm->Next()) {
        const QColor fundo = grdCm->CellColors(cm->RecNo() - 1, 0, false).background;
        const bool antesNegativo = cm->FieldByName(u"SALDO"_s).AsFloat() - cm->FieldByName(u"QTDMOV"_s).AsFloat() < 0;
        EXPECT_EQ(fundo == QColor(Qt::red), antesNegativo) << cm->FieldByName(u"NATURE"_s).AsString().toStdString();
        if (cm->FieldByName(u"TIPMOV"_s).AsString() == u"C"_s && !antesNegativo)
            EXPECT_EQ(fundo, QColor(0xEA, 0xEB, 0xD6));
        if (cm->FieldByName(u"QTDMOV"_s).AsFloat() < 0 && !antesNegativo)
            ++saidas;
    }
    EXPECT_GT(saidas, 0);
    EXPECT_TRUE(cm->Locate(u"DOCUME"_s, u"AVARIA 953"_s));
    EXPECT_EQ(grdCm->CellColors(cm->RecNo() - 1, 0, false).background, QColor(Qt::red));
    SalvaTela(tela, u"historico_produto_custo_medio"_s);

    // a blank cost branch: the grid is built for it and shows nothing
    QTest::mouseClick(W<QPushButton>("btDesfaz"), Qt::LeftButton);
    W<QComboBox>("ComboFilCusMed")->setCurrentIndex(-1);
    Pesquisa();
    Pagina(6);
    EXPECT_TRUE(cm->Active());
    EXPECT_EQ(cm->RecordCount(), 0);
}

// A reference handed over by the caller opens with the search run and the stored page; the
// window follows the stored state: none, maximized ("0"), normal with a page.
TEST_F(HistoricoProdutoTest, HandOverAndStoredWindowSettings)
{
    ScriptedAnswerer respostas;
    const QString secao = u"_frmHisPro"_s + UsuarioApelido;
    const struct {
        const char *caso;
        QString estado;   // null: no section
        int pagina;
        int paginaEsperada;
        bool maximizada;
    } casos[] = {
        {"no section", QString(), 4, 0, false},
        {"maximized", u"0"_s, 4, 4, true},
        {"normal on a page", u"1"_s, 4, 4, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        {
            IniFile ini(ArquivoIni());
            ini.EraseSection(secao);
            ini.WriteString(u"_outraTela"_s, u"x"_s, u"1"_s);   // the settings file exists
            if (!c.estado.isNull()) {
                ini.WriteString(secao, u"WState"_s, c.estado);
                ini.WriteInteger(secao, u"Largura"_s, 900);
                ini.WriteInteger(secao, u"Altura"_s, 600);
                ini.WriteInteger(secao, u"Pagina"_s, c.pagina);
                ini.WriteString(secao, u"Filial"_s, u"002"_s);
            }
        }
        DefineReferenciaHistorico(u"HP951"_s);
        tela = new TFrmhispro;
        tela->show();
        QCoreApplication::processEvents();
        DefineReferenciaHistorico(QString());
        EXPECT_EQ(W<QLineEdit>("ComboCodRef")->text(), u"HP951"_s);
        EXPECT_TRUE(W<QPushButton>("btDesfaz")->isEnabled());
        EXPECT_EQ(W<QTabWidget>("PageControl1")->currentIndex(), c.paginaEsperada);
        EXPECT_EQ(tela->isMaximized(), c.maximizada);
        if (c.estado.isNull()) {
            EXPECT_EQ(tela->size(), QSize(752, 473));
        }
        if (c.paginaEsperada == 4) {   // today's purchase, the period being today
            EXPECT_TRUE(tela->Carregado(2));
            EXPECT_EQ(tela->Dados().Compras->RecordCount(), 1);
            EXPECT_EQ(tela->FilialSelecionada(), u"002"_s);
        }
        tela->close();
        QCoreApplication::processEvents();
        delete tela.data();
    }
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
}

namespace {
// Blue (Qt::blue) as drawn on a plot or a printed page, allowing for smoothing.
bool Azul(QRgb c) { return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60; }
bool Vermelho(QRgb c) { return qRed(c) > 200 && qBlue(c) < 60 && qGreen(c) < 60; }

// The height above the plot's bottom (in pixels) of a blue series in each of n equal period
// slots: the tallest blue column of the slot (bars), or the middle of the blue marker at the
// slot's centre (lines).
QList<double> AlturasAzuis(const QImage &plot, int periodos, bool linhas)
{
    QList<double> alturas;
    const double faixa = double(plot.width()) / periodos;
    for (int i = 0; i < periodos; ++i) {
        double altura = 0;
        if (linhas) {
            const int x = int((i + 0.5) * faixa);
            double soma = 0;
            int n = 0;
            for (int y = 0; y < plot.height(); ++y)
                if (Azul(plot.pixel(x, y))) {
                    soma += y;
                    ++n;
                }
            altura = n ? plot.height() - soma / n : 0;
        } else {
            for (int x = int(i * faixa); x < int((i + 1) * faixa); ++x) {
                int n = 0;
                for (int y = 0; y < plot.height(); ++y)
                    n += Azul(plot.pixel(x, y)) ? 1 : 0;
                altura = std::max(altura, double(n));
            }
        }
        alturas << altura;
    }
    return alturas;
}
} // namespace

// The chart print-outs as a user reads the PDF: the item's header, the three chart titles with
// their legends, period labels and every point's value as text; the plots drawn from the same
// figures (December's sales five times January's, in bars and in lines) and printed in colour.
TEST_F(HistoricoProdutoTest, ChartPrintOutsShowTheItemAndTheFiguresOfEachChart)
{
    ScriptedAnswerer respostas;
    QList<report::Document> previas;
    SetModalRunner([&previas](QDialog &d) {
        if (auto *v = qobject_cast<TFRMRELATORIOS *>(&d)) {
            previas << v->Documento();
            return int(QDialog::Accepted);
        }
        return qobject_cast<QPrintDialog *>(&d) ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    auto restaura = qScopeGuard([] { SetModalRunner(nullptr); });
    Abre();
    Pesquisa();
    ASSERT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    Query *p = tela->Dados().Produto;
    Query *giro = tela->Dados().qrDin_Giro;
    QStringList giros;
    for (giro->First(); !giro->Eof(); giro->Next())
        giros << report::FormatValue(giro->FieldByName(u"VLRGIR"_s).AsFloat(), u"#,##0.###"_s);
    ASSERT_FALSE(giros.isEmpty());

    const struct {
        int tipo;   // TipoGrafico
        const char *arquivo;
        QString titulo;
    } casos[] = {{0, "historico_produto_barras", TFrmimpBar::Caption},
                 {1, "historico_produto_linhas", TFrmimpLin::Caption}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.arquivo);
        W<QComboBox>("TipoGrafico")->setCurrentIndex(c.tipo);
        previas.clear();
        tela->ImprimeGraficos();
        ASSERT_EQ(previas.size(), 1);
        const report::Document &doc = previas.first();
        EXPECT_EQ(doc.name, c.titulo);
        ASSERT_EQ(doc.PageCount(), 1);
        const QString pdf = QDir(testpaths::PrintsDir()).filePath(QString::fromLatin1(c.arquivo) + u".pdf"_s);
        QDir().mkpath(testpaths::PrintsDir());
        report::WritePdf(doc, pdf);
        PrintedPdf lido(pdf);
        ASSERT_TRUE(lido.Valid());
        // (ligatures such as "fi" read back as one character)
        const QString texto = lido.Text().normalized(QString::NormalizationForm_KC);
        QStringList esperados = {
            u"Referência:"_s, u"HP951"_s, u"Data:"_s, QDate::currentDate().toString(u"dd/MM/yyyy"_s),
            u"Descrição:"_s, u"CAMISA HISTÓRICO"_s, u"Especificação:"_s, u"MANGA LONGA"_s,
            p->FieldByName(u"NOMDIV"_s).AsString().trimmed() + u":"_s, p->FieldByName(u"ITEDIV"_s).AsString(),
            p->FieldByName(u"NOMSUB"_s).AsString().trimmed() + u":"_s,
            u"Valores:"_s, u"Quantidades:"_s, u"Giro:"_s, u"Vendas"_s, u"Compras"_s, u"Giro de Estoque"_s,
            u"DEZ/2024"_s, u"JAN/2025"_s};
        for (const QString &e : esperados)
            EXPECT_TRUE(texto.contains(e)) << e.toStdString() << "\n" << texto.toStdString();
        // each point's value: December's and January's sales and purchases in values, December's
        // sales and purchases in quantities, the turn of each row
        const QStringList palavras = texto.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
        for (const QString &e : QStringList{u"125,00"_s, u"25,00"_s, u"140,00"_s, u"0,00"_s, u"5"_s, u"15"_s} + giros)
            EXPECT_TRUE(palavras.contains(e)) << e.toStdString() << "\n" << texto.toStdString();

        // no text is painted over by a picture drawn after it
        const auto &itens = doc.pages.front().items;
        for (size_t i = 0; i < itens.size(); ++i)
            for (size_t j = i + 1; itens[i].kind == report::Item::Text && j < itens.size(); ++j)
                EXPECT_FALSE(itens[j].kind == report::Item::Image && itens[j].rect.intersects(itens[i].rect))
                    << itens[i].text.toStdString();
        // the three plots, top to bottom; the values plot's blue series is December 125, January 25
        QList<report::Item> plots;
        for (const report::Item &it : doc.pages.front().items)
            if (it.kind == report::Item::Image && it.rect.width() > 100)
                plots << it;
        ASSERT_EQ(plots.size(), 3);
        std::sort(plots.begin(), plots.end(), [](const auto &a, const auto &b) { return a.rect.top() < b.rect.top(); });
        const QList<double> alturas = AlturasAzuis(plots.first().image, 2, c.tipo == 1);
        ASSERT_GT(alturas.at(1), 0);
        EXPECT_NEAR(alturas.at(0) / alturas.at(1), 5.0, 0.25);
        // printed in colour
        const QImage pagina = lido.PageImage(0, 100);
        int azuis = 0, vermelhos = 0;
        for (int y = 0; y < pagina.height(); ++y)
            for (int x = 0; x < pagina.width(); ++x) {
                azuis += Azul(pagina.pixel(x, y)) ? 1 : 0;
                vermelhos += Vermelho(pagina.pixel(x, y)) ? 1 : 0;
            }
        EXPECT_GT(azuis, 200);
        EXPECT_GT(vermelhos, 100);
    }
}

// The printer dialog decides: cancelled, no preview and nothing printed; confirmed with N
// copies, N previews of one copy each, in bars or lines as the chart format shows. Without a
// default printer F8 only warns.
TEST_F(HistoricoProdutoTest, ChartPrintCopiesArePreviewsAndCancelPrintsNothing)
{
    ScriptedAnswerer respostas;
    PrinterFolderFixture impressora;
    int copias = 0;
    bool confirma = true;
    int dialogos = 0;
    QStringList previas;
    SetModalRunner([&](QDialog &d) {
        ++dialogos;
        if (auto *v = qobject_cast<TFRMRELATORIOS *>(&d)) {
            previas << v->Documento().name;
            return int(QDialog::Accepted);
        }
        if (auto *pd = qobject_cast<QPrintDialog *>(&d)) {
            pd->printer()->setCopyCount(copias);
            return confirma ? int(QDialog::Accepted) : int(QDialog::Rejected);
        }
        return int(QDialog::Rejected);
    });
    auto restaura = qScopeGuard([] { SetModalRunner(nullptr); });
    Abre();
    Pesquisa();
    const struct {
        const char *caso;
        int tipo;
        int copias;
        bool confirma;
        QStringList previas;
    } casos[] = {
        {"bars, 3 copies", 0, 3, true, {TFrmimpBar::Caption, TFrmimpBar::Caption, TFrmimpBar::Caption}},
        {"lines, cancelled", 1, 2, false, {}},
        {"lines, 1 copy", 1, 1, true, {TFrmimpLin::Caption}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        W<QComboBox>("TipoGrafico")->setCurrentIndex(c.tipo);
        copias = c.copias;
        confirma = c.confirma;
        previas.clear();
        tela->ImprimeGraficos();
        EXPECT_EQ(previas, c.previas);
    }
    EXPECT_TRUE(impressora.Jobs().isEmpty());
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();

    if (TFuncoesImpressora::ExisteImpressoraPadrao())
        GTEST_SKIP() << "this machine has a default printer";
    dialogos = 0;
    QTest::keyClick(W<QWidget>("PageControl1"), Qt::Key_F8);
    EXPECT_EQ(dialogos, 0);
    EXPECT_EQ(respostas.Texts(),
              QStringList{u"Não é possível utilizar esta opção de impressão sem uma impressora padrão configurada no "
                          "Windows."_s});
}
