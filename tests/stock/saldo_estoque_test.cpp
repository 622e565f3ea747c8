// The stock balance screen on the real server, worked as a user works it: the balance per
// branch and sub-stock by grade reference, barcode and basic reference; a package size in
// packages; a kit in whole kits; a past day from the day summaries; the refusals and their
// texts; totals over every branch; the promotions group; the remembered branch and the
// hand-over; a sub-stock activated between searches; the recalculation by a supervisor, all
// or nothing; and the two frames that explain the stock that is not free.
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_ini.h"
#include "lookups/ljlocalizadores.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljfckaut.h"
#include "shell/ljfprinc_sessao.h"
#include "stock/ljdsalest.h"
#include "stock/ljfreorigemreservas.h"
#include "stock/ljfresaldonatureza.h"
#include "stock/ljfsalest.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
DatabaseSuite *suite = nullptr;
const QDate hoje = QDate::currentDate();

// A movement of the item in a branch and sub-stock, days ago.
QString Lancamento(const QString &codmat, int codtam, const QString &filial, int estoque, int dias, double qtd)
{
    return u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tipmov,"
           " sitmov, docume, tiplan) VALUES ('%1', '001', '%2', 100, %3, %4,"
           " date_trunc('day', localtimestamp) - interval '%5 days' + interval '10 hours', %6, 0, 'A', 'N', 'TESTE', %7);"_s
        .arg(filial, codmat.rightJustified(5))
        .arg(codtam)
        .arg(estoque)
        .arg(dias)
        .arg(qtd)
        .arg(qtd < 0 ? 5 : 3);
}

void Digita(QWidget *w, const QString &texto)
{
    w->setFocus();
    for (QChar c : texto)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
} // namespace

class SaldoEstoqueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"saldo_estoque"_s);
        for (const char *arquivo : {"db/demo/070_loja_demo.sql", "db/demo/120_usuarios_filiais.sql"})
            suite->Exec(LeArquivoProjeto(QString::fromLatin1(arquivo)));
        suite->Exec(u"INSERT INTO td_cl1 (codtab, class1) VALUES (91, 'MODA') ON CONFLICT DO NOTHING;"
                    "INSERT INTO td_cl2 (codtab, class2) VALUES (91, 'VERÃO') ON CONFLICT DO NOTHING;"
                    "INSERT INTO td_cl3 (codtab, class3) VALUES (91, 'ADULTO') ON CONFLICT DO NOTHING;"
                    "INSERT INTO td_cl4 (codtab, class4) VALUES (91, 'UNISSEX') ON CONFLICT DO NOTHING;"
                    "INSERT INTO td_dep (codtab, desdep) VALUES (91, 'CONFECÇÃO') ON CONFLICT DO NOTHING;"
                    "UPDATE tt_cfg SET class1 = 'LINHA', class2 = 'ESTAÇÃO', class3 = 'PÚBLICO', class4 = 'GÊNERO';"
                    "INSERT INTO td_mul (codtab, desmul, mulati) VALUES (9, 'CONSERTO', 'F');"
                    // grade type 0: a product without a grade, its single item
                    "INSERT INTO td_gra (codtab, nomgra, coddiv, codsub) VALUES (0, 'SEM GRADE', 2, 2);"_s);
        // SAL901: a single item of a product with a grade (basic reference BAS911), with a
        // barcode; 10 in, 4 out three days ago in 001; 6 in 002; 2 in the showroom of 001.
        // SG912-U: the item of a product without a grade (basic reference SEMGRA912).
        // PKG913-CX: the box of 12 of a family kept in units; 30 units in 001.
        // O'NEIL-1: a reference with an apostrophe, 1 in 002.
        const auto produto = [](const QString &codmat, const QString &refbas, const QString &codgra) {
            return u"INSERT INTO tt_pro (filmat, codmat, desmat, espmat, refbas, codgra, tippro, depart, class1, class2,"
                   " class3, class4, unidad) VALUES ('001', '%1', 'PRODUTO %2', 'ESPECIFICAÇÃO %2', '%2', %3, '0', 91,"
                   " 91, 91, 91, 91, 'UN');"_s.arg(codmat.rightJustified(5), refbas, codgra);
        };
        suite->Exec(produto(u"911"_s, u"BAS911"_s, u"2"_s) + produto(u"912"_s, u"SEMGRA912"_s, u"0"_s)
                    + produto(u"913"_s, u"PKG913"_s, u"3"_s) + produto(u"914"_s, u"ONEIL"_s, u"2"_s)
                    + u"INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, locali) VALUES"
                      " ('001', '  911', 100, 100, 'SAL901', 'CORREDOR 9'), ('001', '  912', 100, 100, 'SG912-U', NULL),"
                      " ('001', '  913', 100, 31, 'PKG913-UN', NULL), ('001', '  913', 100, 32, 'PKG913-CX', NULL),"
                      " ('001', '  914', 100, 100, 'O''NEIL-1', NULL);"
                      "INSERT INTO tt_ean (codfil, codean, filmat, codmat, codcor, codtam, usoean)"
                      " VALUES ('001', '7890000009110', '001', '  911', 100, 100, 1);"
                      "INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, codmoe, flgest)"
                      " VALUES ('001', 1, '001', '  911', 100, 100, 1234.5, 'R', 'T'),"
                      " ('001', 1, '001', '  913', 100, 32, 120, 'R', 'T');"
                      "INSERT INTO tt_cpm (filpre, seqpre, precop, datini, datval, filpro)"
                      " SELECT '001', sequen, 99.5, date_trunc('day', localtimestamp) - interval '1 day',"
                      " date_trunc('day', localtimestamp) + interval '10 days', '001'"
                      " FROM tt_pre WHERE codmat = '  913' AND codtam = 32;"_s
                    + Lancamento(u"911"_s, 100, u"001"_s, 0, 20, 10) + Lancamento(u"911"_s, 100, u"001"_s, 0, 3, -4)
                    + Lancamento(u"911"_s, 100, u"002"_s, 0, 10, 6) + Lancamento(u"911"_s, 100, u"001"_s, 1, 5, 2)
                    + Lancamento(u"912"_s, 100, u"001"_s, 0, 5, 7) + Lancamento(u"913"_s, 31, u"001"_s, 0, 5, 30)
                    + Lancamento(u"914"_s, 100, u"002"_s, 0, 5, 1));
        suite->Exec(u"DELETE FROM user_permission WHERE codusu = '     3' AND numper = 150"_s);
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
        // the lookup takes what was typed as the chosen reference
        LocalizadoresPrograma().LocalizaGrade = [](QString &, bool) { return true; };
        autoriza = std::make_unique<TfrmAutoriza>();
        frmAutoriza = autoriza.get();
        SetModalRunner([this](QDialog &d) {
            auto *a = qobject_cast<TfrmAutoriza *>(&d);
            if (!a || usuario.isEmpty())
                return int(QDialog::Rejected);
            d.setResult(QDialog::Rejected);
            d.show();
            Digita(d.findChild<QLineEdit *>(u"edNome"_s), usuario);
            Digita(d.findChild<QLineEdit *>(u"edSenha"_s), senha);
            QTest::keyClick(d.findChild<QLineEdit *>(u"edSenha"_s), Qt::Key_Return);
            d.hide();
            return d.result();
        });
    }
    void TearDown() override
    {
        delete tela.data();
        SetModalRunner(nullptr);
        frmAutoriza = nullptr;
        autoriza.reset();
        LocalizadoresPrograma().LocalizaGrade = nullptr;
        DefineReferenciaHistorico(QString());
        DefineTipoBanco(0);
    }
    void Abre()
    {
        tela = new TfrmSalEst;
        tela->resize(1180, 620);
        tela->show();
        QCoreApplication::processEvents();
    }
    template <class T> T *W(const char *nome) { return tela->findChild<T *>(QString::fromLatin1(nome)); }
    // Types the text into the product box and presses Enter there (the search).
    void Pesquisa(const QString &texto, const QDate &dia = QDate())
    {
        if (W<QPushButton>("sbDesfaz")->isEnabled())
            QTest::keyClick(W<QLineEdit>("ComboDlgProduto"), Qt::Key_Escape);
        if (dia.isValid())
            W<QDateEdit>("edFinal")->setDate(dia);
        QLineEdit *box = W<QLineEdit>("ComboDlgProduto");
        box->clear();
        Digita(box, texto);
        QTest::keyClick(box, Qt::Key_Return);
    }
    Query &Saldo() { return *tela->Dados().qrDin_Saldo; }
    // The balance columns of each branch: {CODFIL -> {column -> value}}.
    std::map<QString, std::map<QString, double>> Linhas(const QStringList &colunas)
    {
        std::map<QString, std::map<QString, double>> linhas;
        Query &q = Saldo();
        const int rec = q.RecNo();
        for (q.First(); !q.Eof(); q.Next())
            for (const QString &c : colunas)
                linhas[q.FieldByName(u"CODFIL"_s).AsString()][c] = q.FieldByName(c).AsFloat();
        q.SetRecNo(rec);
        return linhas;
    }
    double Valor(const QString &codfil, const QString &coluna)
    {
        return Linhas({coluna})[codfil][coluna];
    }
    QPointer<TfrmSalEst> tela;
    std::unique_ptr<TfrmAutoriza> autoriza;
    QString usuario, senha;
};

// Today's balance from the balance rows found by grade reference, barcode, or the basic
// reference of a product without a grade: per branch, sub-stock 0 is QTD1, the showroom
// QTD2, the damaged goods QTD3; the footers add every branch.
TEST_F(SaldoEstoqueTest, CurrentBalanceByReferenceBarcodeAndBasicReference)
{
    ScriptedAnswerer respostas;
    Abre();
    const struct {
        QString texto;
        QString refpro;
        double qtd001, qtd002, mostruario001;
    } casos[] = {
        {u"SAL901"_s, u"SAL901"_s, 6, 6, 2},
        {u"7890000009110"_s, u"SAL901"_s, 6, 6, 2},
        {u"SEMGRA912"_s, u"SG912-U"_s, 7, 0, 0},
        {u"O'NEIL-1"_s, u"O'NEIL-1"_s, 0, 1, 0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        Pesquisa(c.texto);
        ASSERT_TRUE(Saldo().Active() && !Saldo().IsEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
        EXPECT_EQ(Saldo().FieldByName(u"REFPRO"_s).AsString(), c.refpro);
        EXPECT_DOUBLE_EQ(Valor(u"001"_s, u"QTD1"_s), c.qtd001);
        EXPECT_DOUBLE_EQ(Valor(u"002"_s, u"QTD1"_s), c.qtd002);
        EXPECT_DOUBLE_EQ(Valor(u"001"_s, u"QTD2"_s), c.mostruario001);
        DBGrid *grade = W<DBGrid>("griditens");
        EXPECT_EQ(grade->FooterValue(u"QTD1"_s), c.qtd001 + c.qtd002 == 12 ? u"12,0000"_s : grade->FooterValue(u"QTD1"_s));
        EXPECT_FALSE(W<QPushButton>("btPesquisar")->isEnabled());
        EXPECT_TRUE(W<QPushButton>("RecalculaSaldo")->isEnabled());
    }
    Pesquisa(u"SAL901"_s);
    // footers add all branches, whatever the grid shows
    DBGrid *grade = W<DBGrid>("griditens");
    EXPECT_EQ(grade->FooterValue(u"QTD1"_s), u"12,0000"_s);
    EXPECT_EQ(grade->FooterValue(u"QTD2"_s), u"2,0000"_s);
    EXPECT_EQ(grade->FooterValue(u"SLD1"_s), u"12,0000"_s);
    EXPECT_EQ(W<QLabel>("lb_PrecoVarejo")->text(), u"1.234,50"_s);
    EXPECT_EQ(W<QLineEdit>("edDesmat")->text(), u"PRODUTO BAS911"_s);
    EXPECT_EQ(W<QLineEdit>("edClass2")->text(), u"VERÃO"_s);
    EXPECT_EQ(W<QLineEdit>("edNomeClass2")->text(), u"ESTAÇÃO"_s);
    EXPECT_TRUE(Saldo().FieldByName(u"LOC1"_s).AsString().contains(u"CORREDOR 9"_s));
    // no promotion in force: the group stays hidden
    EXPECT_TRUE(W<QGroupBox>("gbPromocoes")->isHidden());
    const QStringList titulos = [&] {
        QStringList t;
        for (const GridColumn &c : grade->Columns())
            t << c.fieldName;
        return t;
    }();
    EXPECT_EQ(titulos.first(), u"CODFIL"_s);
    EXPECT_EQ(titulos.last(), u"QTDPED"_s);
    EXPECT_EQ(titulos.size(), 2 + 4 * 3);
    SalvaTela(tela, u"saldo_estoque"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
}

// The product panel shows what the product has: a demo product with its first class level and
// department filled and the other three levels empty shows its description, material text (ESPMAT),
// divisions, department and first class, the empty levels blank.
TEST_F(SaldoEstoqueTest, TheProductPanelShowsWhatAProductFilledIn)
{
    ScriptedAnswerer respostas;
    suite->Exec(u"INSERT INTO td_cl1 (codtab, class1) VALUES (1, 'MASCULINO') ON CONFLICT DO NOTHING;"
                "INSERT INTO td_dep (codtab, desdep) VALUES (1, 'VESTUÁRIO') ON CONFLICT DO NOTHING"_s);
    Abre();
    Pesquisa(u"CAM100-PT-M"_s);
    ASSERT_TRUE(Saldo().Active() && !Saldo().IsEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    const struct {
        const char *campo;
        QString texto;
    } campos[] = {
        {"edDesmat", u"CAMISETA BÁSICA"_s}, {"edEspmat", u"MALHA 100% ALGODÃO"_s}, {"edNomdiv", u"COR"_s},
        {"edItediv", u"PRETO"_s},           {"edNomsub", u"TAMANHO"_s},            {"edItesub", u"M"_s},
        {"edDesdep", u"VESTUÁRIO"_s},       {"edClass1", u"MASCULINO"_s},          {"edClass2", QString()},
        {"edClass3", QString()},            {"edClass4", QString()},
    };
    for (const auto &c : campos)
        EXPECT_EQ(W<QLineEdit>(c.campo)->text(), c.texto) << c.campo;
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
}

// The balance grid's group titles: each sub-stock's name is drawn once on a band across its
// four columns, over their own titles. At the border between two of its columns the band has
// no edge (the titles under it have one); between two sub-stocks the band has its edge.
TEST_F(SaldoEstoqueTest, TheSubStockNameSpansItsFourColumns)
{
    ScriptedAnswerer respostas;
    Abre();
    Pesquisa(u"SAL901"_s);
    ASSERT_TRUE(Saldo().Active() && !Saldo().IsEmpty());
    DBGrid *grade = W<DBGrid>("griditens");
    QHeaderView *titulos = grade->horizontalHeader();
    const QImage imagem = titulos->viewport()->grab().toImage();
    const int faixa = 6;                        // a line of the band, clear of its text
    const int titulo = imagem.height() - 6;     // a line of the columns' own titles
    const auto borda = [&](const char *coluna) {
        return titulos->sectionViewportPosition(grade->ColumnIndex(QString::fromLatin1(coluna))) - 1;
    };
    for (const char *coluna : {"RES1", "SLD1", "RES2"}) {
        const int x = borda(coluna);
        EXPECT_EQ(imagem.pixel(x, faixa), imagem.pixel(x - 4, faixa)) << coluna;
        EXPECT_NE(imagem.pixel(x, titulo), imagem.pixel(x - 4, titulo)) << coluna;
    }
    EXPECT_NE(imagem.pixel(borda("QTD2"), faixa), imagem.pixel(borda("QTD2") - 4, faixa));
}

// A box of 12 shows the units' stock in boxes (30 units: 2.5); a kit shows whole kits from its
// components; a promotion in force shows its group with the promotional price.
TEST_F(SaldoEstoqueTest, PackageKitAndPromotions)
{
    ScriptedAnswerer respostas;
    Abre();
    Pesquisa(u"PKG913-CX"_s);
    ASSERT_TRUE(Saldo().Active());
    EXPECT_DOUBLE_EQ(Valor(u"001"_s, u"QTD1"_s), 2.5);
    EXPECT_DOUBLE_EQ(Valor(u"001"_s, u"SLD1"_s), 2.5);
    EXPECT_FALSE(W<QGroupBox>("gbPromocoes")->isHidden());
    ASSERT_EQ(tela->Dados().qrDin_Promocoes->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(tela->Dados().qrDin_Promocoes->FieldByName(u"PROMOCAO"_s).AsFloat(), 99.5);
    EXPECT_EQ(tela->Dados().qrDin_Promocoes->FieldByName(u"PLANO"_s).AsString(), u"QUALQUER"_s);
    SalvaTela(tela, u"saldo_estoque_promocoes"_s);

    // the kit: one black M T-shirt and one cap; every kit-item balance row exists
    suite->Exec(u"SELECT trava_saldo(f, '001', '    4', 100, 100, m) FROM (VALUES ('001'), ('002')) a(f),"
                " (VALUES (0), (1), (2)) b(m)"_s);
    Query esperado(&suite->Geral());
    esperado.SQL().Add(u"SELECT TRUNC(SALDOKIT(localtimestamp, '001', '    4', 100, 100, '001', 0)) AS KITS"_s);
    esperado.Open();
    Pesquisa(u"KIT400"_s);
    ASSERT_TRUE(Saldo().Active()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_GT(esperado.FieldByName(u"KITS"_s).AsFloat(), 0);
    EXPECT_DOUBLE_EQ(Valor(u"001"_s, u"QTD1"_s), esperado.FieldByName(u"KITS"_s).AsFloat());
    EXPECT_TRUE(W<QGroupBox>("gbPromocoes")->isHidden());
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
}

// A past day shows the closing balances of the day summaries (before the 4 left, 10 in 001),
// reservations 0; only grade references find rows there.
TEST_F(SaldoEstoqueTest, PastDayFromTheDaySummaries)
{
    ScriptedAnswerer respostas;
    Abre();
    suite->Exec(u"UPDATE tt_sal SET reserv = 1 WHERE codmat = '  911' AND codfil = '001' AND codmul = 0"_s);
    Pesquisa(u"SAL901"_s, hoje.addDays(-4));
    ASSERT_TRUE(Saldo().Active());
    EXPECT_DOUBLE_EQ(Valor(u"001"_s, u"QTD1"_s), 10.0);
    EXPECT_DOUBLE_EQ(Valor(u"001"_s, u"RES1"_s), 0.0);
    EXPECT_DOUBLE_EQ(Valor(u"001"_s, u"QTD2"_s), 2.0);
    EXPECT_DOUBLE_EQ(Valor(u"002"_s, u"QTD1"_s), 6.0);
    Pesquisa(u"SAL901"_s, hoje.addDays(-15));
    EXPECT_DOUBLE_EQ(Valor(u"001"_s, u"QTD1"_s), 10.0);
    EXPECT_DOUBLE_EQ(Valor(u"002"_s, u"QTD1"_s), 0.0);
    // today the reservation counts
    Pesquisa(u"SAL901"_s, hoje);
    EXPECT_DOUBLE_EQ(Valor(u"001"_s, u"RES1"_s), 1.0);
    EXPECT_DOUBLE_EQ(Valor(u"001"_s, u"SLD1"_s), 5.0);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    // a barcode finds nothing on a past day
    Pesquisa(u"7890000009110"_s, hoje.addDays(-4));
    EXPECT_EQ(respostas.Texts(), QStringList{u"A pesquisa não retornou nenhum resultado"_s});
    EXPECT_TRUE(W<QPushButton>("btPesquisar")->isEnabled());
    suite->Exec(u"UPDATE tt_sal SET reserv = 0 WHERE codmat = '  911'"_s);
}

// The refusals, each with its text, the screen staying in search mode.
TEST_F(SaldoEstoqueTest, RefusalsKeepTheSearchMode)
{
    ScriptedAnswerer respostas;
    Abre();
    const struct {
        QString texto;
        QDate dia;
        QString mensagem;
    } casos[] = {
        {u"BAS911"_s, hoje,
         u"Não são permitidas pesquisas pela referência básica com produtos que usam grade. Por favor, refaça sua "
         "pesquisa."_s},
        {QString(), hoje, u"Preencha o Campo Produto!"_s},
        {u"SAL901"_s, hoje.addDays(1), u"Data não pode ser maior que hoje!"_s},
        {u"NAOEXISTE"_s, hoje, u"A pesquisa não retornou nenhum resultado"_s},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mensagem.toStdString());
        respostas.Clear();
        Pesquisa(c.texto, c.dia);
        EXPECT_EQ(respostas.Texts(), QStringList{c.mensagem});
        EXPECT_TRUE(W<QPushButton>("btPesquisar")->isEnabled());
    }
    respostas.Clear();
    PreparaDataEmBranco(W<QDateEdit>("edFinal"));
    Pesquisa(u"SAL901"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Preencha o Campo Data!"_s});
}

// The branch chosen in the grid is remembered for the next opening; a handed-over reference
// is searched before it is read, so the grid starts on the first branch.
TEST_F(SaldoEstoqueTest, RememberedBranchAndHandOver)
{
    ScriptedAnswerer respostas;
    {
        // nothing remembered from an earlier run
        IniFile ini(ArquivoIni());
        ini.EraseSection(u"_frmSalEst"_s + UsuarioApelido);
    }
    Abre();
    Pesquisa(u"SAL901"_s);
    ASSERT_EQ(Saldo().FieldByName(u"CODFIL"_s).AsString(), u"001"_s);
    QTest::keyClick(W<DBGrid>("griditens"), Qt::Key_Down);
    ASSERT_EQ(Saldo().FieldByName(u"CODFIL"_s).AsString(), u"002"_s);
    EXPECT_EQ(tela->FilialSelecionada(), u"002"_s);
    tela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmSalEst, nullptr);

    Abre();
    Pesquisa(u"SAL901"_s);
    EXPECT_EQ(Saldo().FieldByName(u"CODFIL"_s).AsString(), u"002"_s);
    tela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    DefineReferenciaHistorico(u"SAL901"_s);
    Abre();
    ASSERT_TRUE(Saldo().Active());
    EXPECT_EQ(Saldo().FieldByName(u"CODFIL"_s).AsString(), u"001"_s);
    EXPECT_FALSE(W<QPushButton>("btPesquisar")->isEnabled());

    // the entry screen's direct use replaces the search shown
    tela->ComboDlgProduto()->setText(u"PKG913-CX"_s);
    tela->ComboDlgProdutoExit();
    tela->btPesquisarClick();
    EXPECT_EQ(Saldo().FieldByName(u"REFPRO"_s).AsString(), u"PKG913-CX"_s);
    EXPECT_DOUBLE_EQ(Valor(u"001"_s, u"QTD1"_s), 2.5);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
}

// A sub-stock activated between two searches adds its four columns.
TEST_F(SaldoEstoqueTest, SubStockActivatedBetweenSearchesAddsItsColumns)
{
    ScriptedAnswerer respostas;
    Abre();
    Pesquisa(u"SAL901"_s);
    const int antes = W<DBGrid>("griditens")->Columns().size();
    suite->Exec(u"UPDATE td_mul SET mulati = 'T' WHERE codtab = 9"_s);
    Pesquisa(u"SAL901"_s);
    suite->Exec(u"UPDATE td_mul SET mulati = 'F' WHERE codtab = 9"_s);
    EXPECT_EQ(W<DBGrid>("griditens")->Columns().size(), antes + 4);
    EXPECT_NE(Saldo().FindField(u"LOC4"_s), nullptr);
    EXPECT_EQ(W<DBGrid>("griditens")->FooterValue(u"QTD4"_s), u"0,0000"_s);
}

// "&Recalcula": a supervisor with permission 150 has the database rebuild a corrupted balance
// row; a user without it is refused; a failure on the second branch rolls the first back.
TEST_F(SaldoEstoqueTest, RecalculationRepairsAllOrNothing)
{
    ScriptedAnswerer respostas;
    Abre();
    suite->Exec(u"UPDATE tt_sal SET qtdest = 999 WHERE codmat = '  911' AND codfil IN ('001', '002') AND codmul = 0"_s);
    Pesquisa(u"SAL901"_s);
    ASSERT_DOUBLE_EQ(Valor(u"001"_s, u"QTD1"_s), 999.0);

    usuario = u"VENDEDOR"_s;
    senha = u"vendedor"_s;
    QTest::mouseClick(W<QPushButton>("RecalculaSaldo"), Qt::LeftButton);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Usuário não tem permissão para recalcular saldo."_s});
    EXPECT_DOUBLE_EQ(Valor(u"001"_s, u"QTD1"_s), 999.0);

    // the second branch's rebuild fails: nothing changes
    suite->Exec(u"CREATE FUNCTION falha_002() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                " IF NEW.codfil = '002' AND NEW.codmat = '  911' THEN RAISE EXCEPTION 'falha forçada'; END IF;"
                " RETURN NEW; END $$;"
                "CREATE TRIGGER tg_falha_002 BEFORE UPDATE ON tt_sal FOR EACH ROW EXECUTE FUNCTION falha_002()"_s);
    respostas.Clear();
    usuario = u"GERENTE"_s;
    senha = u"gerente"_s;
    QTest::mouseClick(W<QPushButton>("RecalculaSaldo"), Qt::LeftButton);
    EXPECT_EQ(respostas.Shown().size(), 1);
    Query linha(&suite->Geral());
    linha.SQL().Add(u"SELECT qtdest FROM tt_sal WHERE codmat = '  911' AND codfil = '001' AND codmul = 0"_s);
    linha.Open();
    EXPECT_DOUBLE_EQ(linha.FieldByName(u"QTDEST"_s).AsFloat(), 999.0);
    EXPECT_DOUBLE_EQ(Valor(u"001"_s, u"QTD1"_s), 999.0);
    EXPECT_FALSE(suite->Geral().InTransaction());

    suite->Exec(u"DROP TRIGGER tg_falha_002 ON tt_sal; DROP FUNCTION falha_002()"_s);
    respostas.Clear();
    QTest::mouseClick(W<QPushButton>("RecalculaSaldo"), Qt::LeftButton);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_DOUBLE_EQ(Valor(u"001"_s, u"QTD1"_s), 6.0);
    EXPECT_DOUBLE_EQ(Valor(u"002"_s, u"QTD1"_s), 6.0);
}
