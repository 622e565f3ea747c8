// The grade-item lookup driven as callers and users work it, offscreen, on the demo store:
// direct hits (grade reference, and with the union flag basic reference and barcode), the
// dialog opened on a code shared by several items, the word search with and without "Ignora
// grafia", the reference boxes that mask the other filters, the validation messages, the
// auxiliary item, multi-select and apostrophes.
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_ini.h"
#include "lookups/ljdlcgra.h"
#include "lookups/ljflcgra.h"
#include "lookups/ljlocalizadores.h"
#include "lookups/localizador_teste.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/linhas_sql.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPushButton>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

QStringList Referencias(Query &q)
{
    QStringList r;
    if (!q.Active())
        return r;
    const int atual = q.RecNo();
    for (q.First(); !q.Eof(); q.Next())
        r << q.FieldByName(u"REFPRO"_s).AsString();
    if (atual > 0)
        q.SetRecNo(atual);
    return r;
}

QStringList Ordenadas(Query &q)
{
    QStringList r = Referencias(q);
    r.sort();
    return r;
}

// The grade references of the items produtos_nomes finds for the words, spelling ignored, sorted.
QStringList ItensDasPalavras(Connection &db, const QString &palavras)
{
    Query q(&db);
    q.SQL() << u"SELECT gra.refpro FROM produtos_nomes(1, :P) p"
               " JOIN tt_gra gra ON gra.filmat = p.filmat AND gra.codmat = p.codmat"
               " AND gra.codcor = p.codcor AND gra.codtam = p.codtam"_s;
    q.ParamByName(u"P"_s).SetAsString(palavras);
    q.Open();
    QStringList r;
    for (q.First(); !q.Eof(); q.Next())
        r << q.Fields(0).AsString();
    r.sort();
    return r;
}

}  // namespace

class AchaGraTest : public LocalizadorTeste<TfrmAchaGra> {
protected:
    static void SetUpTestSuite()
    {
        CriaSuite(u"acha_gra"_s, {"db/demo/070_loja_demo.sql", "db/demo/105_etiquetas.sql",
                                  "db/demo/135_referencias_grade.sql"});
        suite->Exec(u"INSERT INTO td_lpc (codtab, deslpc, lpcati) VALUES (1, 'CALÇADOS', 'T');"
                    u"UPDATE tt_pro SET codlpc = 1 WHERE codmat = '    6'"_s);
    }
    void SetUp() override
    {
        DefineTipoBanco(1);
        UsuarioApelido = u"TESTE"_s;
        IniFile(ArquivoIni()).EraseSection(u"_frmAchaGraTESTEckGrafia"_s);
        dm = new TdmAchaGra(suite->Db());
        form = new TfrmAchaGra;
        form->resize(1200, 700);
    }
    void TearDown() override
    {
        SetModalRunner(nullptr);
        delete form;
        delete dm;
        DefineTipoBanco(0);
        PermissoesSessao.fill(false);
    }

    void Digita(const char *edit, const QString &texto) { W<QLineEdit>(edit)->setText(texto); }
    // Types into an edit as the user does: focus, select what is there, type over it.
    void Tecla(const char *edit, const char *texto)
    {
        auto *e = W<QLineEdit>(edit);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, QString::fromLatin1(texto));
    }
    void Marca(const char *caixa, bool on = true) { W<QCheckBox>(caixa)->setChecked(on); }
    // Runs one search inside a shown dialog and returns the references found (sorted).
    QStringList Pesquisa()
    {
        form->Pesquisar();
        return Ordenadas(dm->qrDin_Grade());
    }

    ScriptedAnswerer respostas;
    TdmAchaGra *dm = nullptr;
};

TEST_F(AchaGraTest, DirectHitsGiveTheItemsGradeReferenceWithoutAWindow)
{
    AoMostrar([](QDialog &) {});   // a dialog, when shown, is cancelled
    struct Caso {
        const char *nota;
        QString codigo;
        bool uniao, achou;
        QString devolvido;
    };
    const Caso casos[] = {
        {"grade reference", u"CAM100-PT-P"_s, false, true, u"CAM100-PT-P"_s},
        {"grade reference, union", u"CAM100-PT-P"_s, true, true, u"CAM100-PT-P"_s},
        {"grade reference with an apostrophe", u"COP'700"_s, false, true, u"COP'700"_s},
        {"basic reference of a one-item product", u"TEN600"_s, true, true, u"TEN600-U"_s},
        {"barcode of one item", u"7891000006001"_s, true, true, u"TEN600-U"_s},
        {"basic reference without the union flag", u"TEN600"_s, false, false, u"TEN600"_s},
        {"barcode without the union flag", u"7891000006001"_s, false, false, u"7891000006001"_s},
        {"quote and statement in the code", u"X'; DELETE FROM TT_GRA; --"_s, true, false,
         u"X'; DELETE FROM TT_GRA; --"_s},
        // codes as people type them
        {"grade reference in small letters", u"cam100-pt-p"_s, false, true, u"CAM100-PT-P"_s},
        {"barcode as a GTIN-14", u"07891000006001"_s, true, true, u"TEN600-U"_s},
        {"barcode without its leading zeros", u"78912346"_s, true, true, u"COP'700"_s},
    };
    Connection &db = suite->Db();
    db.StartTransaction();   // a barcode kept with leading zeros, for this test only
    db.ExecuteDirect(u"INSERT INTO tt_ean (codfil, codean, filmat, codmat, codcor, codtam, usoean)"
                     " SELECT '001', '0000078912346', filmat, codmat, codcor, codtam, 1 FROM tt_gra WHERE refpro = 'COP''700'"_s);
    for (const Caso &c : casos) {
        mostrado = 0;
        QString ref = c.codigo;
        EXPECT_EQ(form->LocalizaGrade(ref, false, QString(), c.uniao), c.achou) << c.nota;
        EXPECT_EQ(ref, c.devolvido) << c.nota;
        EXPECT_EQ(mostrado, c.achou ? 0 : 1) << c.nota;
    }
    db.Rollback();
    // the hook screens call
    QString ref = u"TEN600"_s;
    EXPECT_TRUE(LocalizaGrade(ref, true));
    EXPECT_EQ(ref, u"TEN600-U"_s);

    QString filmat, codmat;
    int cor = 0, tam = 0;
    EXPECT_TRUE(form->ObtemChaveGrade(u"CAM100-BR-G"_s, filmat, codmat, cor, tam));
    EXPECT_EQ(filmat + codmat, u"001    1"_s);
    EXPECT_EQ(cor, 2);
    EXPECT_EQ(tam, 13);
    EXPECT_TRUE(form->ObtemChaveGrade(u"COP'700"_s, filmat, codmat, cor, tam));
    EXPECT_EQ(codmat, u"    7"_s);
    EXPECT_TRUE(form->ObtemChaveGrade(u"cam100-br-g"_s, filmat, codmat, cor, tam));   // typed in small letters
    EXPECT_EQ(tam, 13);
    EXPECT_FALSE(form->ObtemChaveGrade(u"  "_s, filmat, codmat, cor, tam));
    EXPECT_FALSE(form->ObtemChaveGrade(u"NADA"_s, filmat, codmat, cor, tam));
}

TEST_F(AchaGraTest, ACodeOfSeveralItemsOpensTheDialogOnThem)
{
    struct Caso {
        const char *nota;
        QString codigo;
        const char *caixa;
        QStringList itens;
    };
    const Caso casos[] = {
        {"basic reference", u"CAM100"_s, "ckREFBAS",
         {u"CAM100-BR-G"_s, u"CAM100-BR-M"_s, u"CAM100-BR-P"_s, u"CAM100-PT-G"_s, u"CAM100-PT-M"_s, u"CAM100-PT-P"_s}},
        {"shared barcode", u"2000000000015"_s, "ckREFEAN", {u"CAM100-PT-M"_s, u"CAM100-PT-P"_s}},
    };
    for (const Caso &c : casos) {
        mostrado = 0;
        QStringList vistos;
        bool marcada = false;
        AoMostrar([&](QDialog &) {
            vistos = Ordenadas(dm->qrDin_Grade());
            marcada = W<QCheckBox>(c.caixa)->isChecked();
            form->Grade()->setFocus();
            QTest::keyClick(form->Grade(), Qt::Key_Down);
            QTest::keyClick(form->Grade(), Qt::Key_F12);
        });
        QString ref = c.codigo;
        EXPECT_TRUE(form->LocalizaGrade(ref, false, QString(), true)) << c.nota;
        EXPECT_EQ(mostrado, 1) << c.nota;
        EXPECT_TRUE(marcada) << c.nota;
        EXPECT_EQ(vistos, c.itens) << c.nota;
        EXPECT_TRUE(c.itens.contains(ref)) << c.nota;
        // the result stands on the chosen row for the caller
        EXPECT_EQ(dm->qrDin_Grade().FieldByName(u"REFPRO"_s).AsString(), ref) << c.nota;
        EXPECT_EQ(dm->qrDin_Grade().FieldByName(u"DESMAT"_s).AsString(), u"CAMISETA BÁSICA"_s) << c.nota;
        Marca(c.caixa, false);
    }
}

TEST_F(AchaGraTest, WordsFindItemsWithAndWithoutSpelling)
{
    struct Caso {
        const char *nota;
        QString palavras;
        bool grafia;
        QStringList itens;
    };
    const Caso casos[] = {
        {"accents and case ignored", u"basica preto"_s, true, {u"CAM100-PT-G"_s, u"CAM100-PT-M"_s, u"CAM100-PT-P"_s}},
        {"as written, found", u"BÁSICA PRETO"_s, false, {u"CAM100-PT-G"_s, u"CAM100-PT-M"_s, u"CAM100-PT-P"_s}},
        {"as written, other spelling", u"basica preto"_s, false, {}},
        {"brand and size name", u"jeans medio"_s, true, {u"BER800-BR-M"_s, u"BER800-PT-M"_s, u"CAL200-AZ-M"_s}},
        {"word order free, parts of words", u"GUA COPO"_s, false, {u"COP'700"_s}},
        {"a quote in the words", u"D'AGUA"_s, true, {u"COP'700"_s}},
    };
    AoMostrar([&](QDialog &) {
        for (const Caso &c : casos) {
            respostas.Clear();
            Digita("edFonetica", c.palavras);
            Marca("ckGrafia", c.grafia);
            EXPECT_EQ(Pesquisa(), c.itens) << c.nota;
            if (c.itens.isEmpty())
                EXPECT_EQ(respostas.Texts(), QStringList{u"Nenhum item de grade satisfaz a condição"_s}) << c.nota;
        }
        // the words go to produtos_nomes bound, never written into the statement
        EXPECT_TRUE(form->TextoPesquisa().contains(u"produtos_nomes(:GRAFIA,:PALAVRAS)"_s)) << form->TextoPesquisa().toStdString();
        EXPECT_FALSE(form->TextoPesquisa().contains(u"AGUA"_s)) << form->TextoPesquisa().toStdString();
    });
    QString ref;
    form->LocalizaGrade(ref);
    EXPECT_EQ(mostrado, 1);
    // "Ignora grafia" and the order are kept for the next time
    IniFile ini(ArquivoIni());
    EXPECT_TRUE(ini.ValueExists(u"_frmAchaGraTESTEckGrafia"_s, u"Grafia"_s));
}

TEST_F(AchaGraTest, FiltersNarrowAndTypedQuotesAreSearchedAsText)
{
    struct Caso {
        const char *nota;
        std::function<void()> prepara;
        QStringList itens;
    };
    const QStringList camisetas{u"CAM100-BR-G"_s, u"CAM100-BR-M"_s, u"CAM100-BR-P"_s,
                                u"CAM100-PT-G"_s, u"CAM100-PT-M"_s, u"CAM100-PT-P"_s};
    const Caso casos[] = {
        {"name starts with", [&] { Digita("edGradeInicia", u"CAMISETA"_s); }, camisetas},
        {"name with an apostrophe", [&] { Digita("edGradeInicia", u"COPO D'AGUA"_s); }, {u"COP'700"_s}},
        {"name and especificação contain", [&] { Digita("edGradeCom", u"LAVAGEM"_s); },
         {u"CAL200-AZ-G"_s, u"CAL200-AZ-M"_s, u"CAL200-AZ-P"_s}},
        {"especificação starts with, upper case", [&] { Digita("edEspeIni", u"amort"_s); Digita("edGradeInicia", u"TÊN"_s); },
         {u"TEN600-U"_s}},
        {"division and subdivision", [&] { Digita("edDivisao", u"BR"_s); Digita("edSubdivisao", u"G"_s); },
         {u"CAM100-BR-G"_s}},
        {"brand contains", [&] { Digita("edMarCon", u"JEANS"_s); },
         {u"BER800-BR-M"_s, u"BER800-PT-M"_s, u"BER800-PT-P"_s, u"CAL200-AZ-G"_s, u"CAL200-AZ-M"_s, u"CAL200-AZ-P"_s}},
        {"basic reference pattern", [&] { Marca("ckREFBAS"); Digita("edREFBAS", u"CA%"_s); },
         QStringList{u"CAL200-AZ-G"_s, u"CAL200-AZ-M"_s, u"CAL200-AZ-P"_s} + camisetas},
        {"sale reference", [&] { Marca("ckREFEAN"); Digita("edREFEAN", u"7891000007008"_s); }, {u"COP'700"_s}},
        {"supplier reference", [&] { Marca("ckREFFOR"); Digita("edREFFOR", u"AR-CAM-PT"_s); },
         {u"CAM100-PT-M"_s, u"CAM100-PT-P"_s}},
        {"grade reference with an apostrophe", [&] { Marca("CheckBoxRef"); Digita("edReferencia", u"COP'700"_s); },
         {u"COP'700"_s}},
        {"controlled product", [&] { Marca("ck_lpc"); DefineValorComboDominio(W<QComboBox>("cb_lpc"), u"1"_s); },
         {u"TEN600-U"_s}},
        {"price range", [&] { Digita("edGradeInicia", u"C"_s); Marca("ckPrecoVenda"); Digita("edPrecoDe", u"100"_s); Digita("edPrecoAte", u"159,90"_s); },
         {u"CAL200-AZ-G"_s, u"CAL200-AZ-M"_s, u"CAL200-AZ-P"_s}},
    };
    AoMostrar([&](QDialog &) {
        for (const Caso &c : casos) {
            c.prepara();
            respostas.Queue(6);   // a slow-search question, if any, is answered yes
            EXPECT_EQ(Pesquisa(), c.itens) << c.nota << "\n" << form->TextoPesquisa().toStdString();
            for (const char *e : {"edGradeInicia", "edGradeCom", "edEspeIni", "edDivisao", "edSubdivisao", "edMarCon",
                                  "edREFBAS", "edREFEAN", "edREFFOR", "edReferencia", "edPrecoDe", "edPrecoAte"})
                Digita(e, QString());
            for (const char *b : {"ckREFBAS", "ckREFEAN", "ckREFFOR", "CheckBoxRef", "ckPrecoVenda", "ck_lpc"})
                Marca(b, false);
            W<QComboBox>("cb_lpc")->setCurrentIndex(-1);
        }
    });
    QString ref;
    EXPECT_FALSE(form->LocalizaGrade(ref));
    Query conta(&suite->Db());
    conta.SQL() << u"SELECT count(*) AS N FROM tt_gra"_s;
    conta.Open();
    EXPECT_EQ(conta.Fields(0).AsInteger(), 18);
}

TEST_F(AchaGraTest, GradeReferenceMasksTheOtherFiltersButNotDepartmentOrPrice)
{
    AoMostrar([&](QDialog &) {
        Digita("edGradeInicia", u"CALÇA"_s);
        Digita("edMarCon", u"NADA"_s);
        Digita("edFonetica", u"NADA"_s);
        Marca("CheckBoxRef");
        EXPECT_FALSE(W<QGroupBox>("gbNome")->isVisible());
        EXPECT_FALSE(W<QGroupBox>("gbOutros")->isVisible());
        Digita("edReferencia", u"CAM100-PT-P"_s);
        EXPECT_EQ(Pesquisa(), QStringList{u"CAM100-PT-P"_s});
        // a department set before still applies: the T-shirt is not an accessory
        auto *depto = W<QComboBox>("ComboDepto");
        Marca("CheckBoxDepto");
        DefineValorComboDominio(depto, u"2"_s);
        ASSERT_GE(depto->currentIndex(), 0);
        respostas.Clear();
        EXPECT_EQ(Pesquisa(), QStringList());
        EXPECT_EQ(respostas.Texts(), QStringList{u"Nenhum item de grade satisfaz a condição"_s});
        // unticking shows the groups again; the sale reference hides them too
        Marca("CheckBoxRef", false);
        EXPECT_TRUE(W<QGroupBox>("gbNome")->isVisible());
        Marca("ckREFEAN");
        EXPECT_FALSE(W<QGroupBox>("gbMarca")->isVisible());
        // the basic reference clears the text filters
        Marca("ckREFBAS");
        EXPECT_FALSE(W<QCheckBox>("ckREFEAN")->isChecked());
        EXPECT_TRUE(W<QGroupBox>("gbMarca")->isVisible());
        EXPECT_EQ(W<QLineEdit>("edGradeInicia")->text(), QString());
        EXPECT_EQ(W<QLineEdit>("edFonetica")->text(), QString());
        EXPECT_EQ(depto->currentIndex(), -1);
    });
    QString ref;
    form->LocalizaGrade(ref);
}

TEST_F(AchaGraTest, ValidationMessagesAndTheSlowSearchQuestion)
{
    AoMostrar([&](QDialog &) {
        struct Caso {
            const char *nota;
            std::function<void()> prepara;
            QStringList mensagens;
            bool pesquisou;
        };
        const Caso casos[] = {
            {"nothing", [] {}, {u"Preencha pelo menos uma das condições ao lado antes de iniciar a pesquisa"_s}, false},
            {"empty grade reference", [&] { Marca("CheckBoxRef"); }, {u"Entre com o código da referência"_s}, false},
            {"empty basic reference", [&] { Marca("ckREFBAS"); }, {u"Entre com o código da referência básica"_s}, false},
            {"empty sale reference", [&] { Marca("ckREFEAN"); }, {u"Entre com o código da referência de venda"_s}, false},
            {"empty supplier reference", [&] { Marca("ckREFFOR"); }, {u"Entre com o código da referência fornecedor"_s}, false},
            {"producer without key", [&] { Marca("CheckBoxProdutor"); }, {u"Entre com a Filial e o Produtor"_s}, false},
            {"supplier without key", [&] { Marca("ckFornecedor"); }, {u"Entre com a Filial e o Fornecedor"_s}, false},
            {"price without start", [&] { Marca("ckPrecoVenda"); }, {u"Informe o preço do venda inicial."_s}, false},
            {"price without end", [&] { Marca("ckPrecoVenda"); Digita("edPrecoDe", u"10"_s); },
             {u"Informe o preço do venda final."_s}, false},
            {"price reversed", [&] { Marca("ckPrecoVenda"); Digita("edPrecoDe", u"10"_s); Digita("edPrecoAte", u"9,99"_s); },
             {u"O preço do venda inicial não pode ser maior que o final."_s}, false},
            // the prices typed read as every typed number: "1.000" is a thousand, "1e3" no price
            {"price reversed by a thousand", [&] { Marca("ckPrecoVenda"); Tecla("edPrecoDe", "1.000"); Tecla("edPrecoAte", "999.99"); },
             {u"O preço do venda inicial não pode ser maior que o final."_s}, false},
            {"price typed as no number", [&] { Marca("ckPrecoVenda"); Tecla("edPrecoDe", "1e3"); Tecla("edPrecoAte", "2000"); },
             {u"\"1e3\" não é um número válido para \"Preço de venda inicial\". Informe o número com a vírgula antes "
              "dos decimais, como 1234,56."_s},
             false},
            {"price with a cent too many", [&] { Marca("ckPrecoVenda"); Tecla("edPrecoDe", "10"); Tecla("edPrecoAte", "20,005"); },
             {u"\"20,005\" tem mais casas decimais do que \"Preço de venda final\" aceita (até 2)."_s}, false},
            {"two letters ask (answered no)", [&] { Digita("edGradeInicia", u"CA"_s); respostas.Queue(7); },
             {u"Esta pesquisa fará uma busca demorada. Confirma mesmo assim?"_s}, false},
            {"two letters of especificação ask", [&] { Digita("edEspeIni", u"MA"_s); respostas.Queue(7); },
             {u"Esta pesquisa fará uma busca demorada. Confirma mesmo assim?"_s}, false},
            {"three letters do not ask", [&] { Digita("edGradeInicia", u"CAM"_s); }, {}, true},
            {"two letters with a department do not ask",
             [&] { Digita("edGradeInicia", u"CA"_s); Marca("CheckBoxDepto"); DefineValorComboDominio(W<QComboBox>("ComboDepto"), u"1"_s); },
             {}, true},
        };
        for (const Caso &c : casos) {
            respostas.Clear();
            dm->qrDin_Grade().Close();
            c.prepara();
            form->Pesquisar();
            EXPECT_EQ(respostas.Texts(), c.mensagens) << c.nota;
            EXPECT_EQ(dm->qrDin_Grade().Active(), c.pesquisou) << c.nota;
            if (!respostas.Shown().isEmpty())
                EXPECT_EQ(respostas.Shown().first().caption,
                          QString::fromLatin1(c.nota).startsWith(u"price"_s) || c.mensagens.first().startsWith(u"Preencha"_s)
                              ? u"Aviso"_s
                          : c.mensagens.first().startsWith(u"Esta"_s) ? u"Pesquisa grade"_s
                                                                      : u"Erro"_s)
                    << c.nota;
            for (const char *e : {"edGradeInicia", "edEspeIni", "edPrecoDe", "edPrecoAte"})
                Digita(e, QString());
            for (const char *b : {"CheckBoxRef", "ckREFBAS", "ckREFEAN", "ckREFFOR", "CheckBoxProdutor", "ckFornecedor",
                                  "ckPrecoVenda", "CheckBoxDepto"})
                Marca(b, false);
        }
    });
    QString ref;
    form->LocalizaGrade(ref);
}

TEST_F(AchaGraTest, TheAuxiliaryItemIsNeverListed)
{
    suite->Exec(u"UPDATE tt_cfg SET filmat_aux = '001', codmat_aux = '    1', codcor_aux = 2, codtam_aux = 13"_s);
    QStringList vistos;
    AoMostrar([&](QDialog &) {
        Digita("edGradeInicia", u"CAMISETA"_s);
        vistos = Pesquisa();
    });
    QString ref;
    form->LocalizaGrade(ref);
    suite->Exec(u"UPDATE tt_cfg SET filmat_aux = NULL, codmat_aux = NULL, codcor_aux = NULL, codtam_aux = NULL"_s);
    EXPECT_EQ(vistos.size(), 5);
    EXPECT_FALSE(vistos.contains(u"CAM100-BR-G"_s));
}

TEST_F(AchaGraTest, MultiSelectReturnsTheTickedReferencesInGridOrder)
{
    QStringList vistos;
    bool fornecedorMarcado = false;
    AoMostrar([&](QDialog &) {
        fornecedorMarcado = W<QCheckBox>("ckFornecedor")->isChecked();
        Digita("edGradeInicia", u"CAM"_s);
        auto *ordem = W<QComboBox>("dbOrdenar");
        ordem->setCurrentIndex(4);   // by grade reference
        form->Pesquisar();
        vistos = Referencias(dm->qrDin_Grade());   // only supplier 101's T-shirts
        Query &q = dm->qrDin_Grade();
        q.SetRecNo(4);
        form->Grade()->setFocus();
        QTest::keyClick(form->Grade(), Qt::Key_Space);
        q.SetRecNo(2);
        QTest::keyClick(form->Grade(), Qt::Key_Space);
        SalvaTela(form, u"frmAchaGra"_s);
        QTest::keyClick(form->Grade(), Qt::Key_F12);
    });
    QStringList escolhidas;
    EXPECT_TRUE(form->SelecionaGrades(escolhidas, nullptr, u"1"_s, false, 0, QString(), QString(), -1, QString(),
                                      QString(), true, false, false, u"001"_s, u"   101"_s, QString()));
    EXPECT_TRUE(fornecedorMarcado);
    ASSERT_EQ(vistos.size(), 6);
    EXPECT_EQ(escolhidas, (QStringList{vistos.at(1), vistos.at(3)}));
    EXPECT_FALSE(dm->qrDin_Grade().Active());   // a multi-select call closes its result

    // OK without ticks: true with an empty list; without a supplier the filter is off
    AoMostrar([&](QDialog &) {
        fornecedorMarcado = W<QCheckBox>("ckFornecedor")->isChecked();
        Digita("edGradeInicia", u"BON"_s);
        form->Pesquisar();
        QTest::keyClick(form->Grade(), Qt::Key_F12);
    });
    escolhidas = QStringList{u"x"_s};
    EXPECT_TRUE(form->SelecionaGrades(escolhidas, nullptr, u"1"_s, false, 0, QString(), QString(), -1, QString(),
                                      QString(), true, false, false, QString(), QString(), QString()));
    EXPECT_FALSE(fornecedorMarcado);
    EXPECT_EQ(escolhidas, QStringList());
}

TEST_F(AchaGraTest, SimilarNeedsPermission312AndCancelClosesTheResult)
{
    AoMostrar([&](QDialog &) {
        Digita("edGradeInicia", u"BONÉ"_s);
        form->Pesquisar();
        ASSERT_EQ(Referencias(dm->qrDin_Grade()), QStringList{u"BON300"_s});
        respostas.Clear();
        QTest::keyClick(form->Grade(), Qt::Key_F6);
        ASSERT_EQ(respostas.Shown().size(), 1);
        EXPECT_EQ(respostas.Shown().first().text, u"Usuário sem permissão \"312 - Acessar produtos similares\""_s);
        EXPECT_EQ(respostas.Shown().first().caption, u"Aviso Permissão"_s);
        W<QPushButton>("bt_MostraSaldo")->click();
        EXPECT_TRUE(W<QWidget>("pn_Saldo")->isVisible());
        W<QPushButton>("btCancelar")->click();
        EXPECT_FALSE(dm->qrDin_Grade().Active());
        EXPECT_FALSE(W<QWidget>("pn_Saldo")->isVisible());
        EXPECT_FALSE(W<QPushButton>("bt_MostraSaldo")->isEnabled());
    });
    QString ref;
    EXPECT_FALSE(form->LocalizaGrade(ref));
}

// The word search's function on its own: every word must appear (any order, part of a word),
// in the description, especificação, brand or the names of the grade's division and
// subdivision items; flag 1 ignores case and accents, any other value compares as written;
// LIKE characters and quotes are plain text; blank words find nothing.
TEST_F(AchaGraTest, ProdutosNomesMatchesEveryWord)
{
    struct Caso {
        const char *nota;
        QString chamada;
        QStringList itens;
    };
    const Caso casos[] = {
        {"spelling ignored", u"1, 'camiseta algodao grande'"_s, {u"CAM100-BR-G"_s, u"CAM100-PT-G"_s}},
        {"as written", u"0, 'CAMISETA ALGODÃO GRANDE'"_s, {u"CAM100-BR-G"_s, u"CAM100-PT-G"_s}},
        {"as written, other case", u"0, 'camiseta'"_s, {}},
        {"brand", u"1, 'arapua tenis'"_s, {u"TEN600-U"_s}},
        {"long name of the division item", u"1, 'indigo pequeno'"_s, {u"CAL200-AZ-P"_s}},
        {"a word that appears nowhere", u"1, 'camiseta xyz'"_s, {}},
        {"percent is no wildcard", u"1, '100%'"_s, {u"CAM100-BR-G"_s, u"CAM100-BR-M"_s, u"CAM100-BR-P"_s,
                                                     u"CAM100-PT-G"_s, u"CAM100-PT-M"_s, u"CAM100-PT-P"_s}},
        {"underscore is no wildcard", u"1, 'C_PO'"_s, {}},
        {"quote", u"0, 'D''AGUA'"_s, {u"COP'700"_s}},
        {"blank words", u"1, '   '"_s, {}},
        {"null words", u"1, NULL"_s, {}},
    };
    // the words found with the statistics as they are, then with those ANALYZE takes (which
    // choose the word that leads)
    for (const bool amostra : {false, true}) {
        if (amostra)
            suite->Exec(u"ANALYZE tt_pro; ANALYZE tt_gra; ANALYZE tt_div; ANALYZE tt_sub"_s);
        for (const Caso &c : casos) {
            Query q(&suite->Db());
            q.SQL() << u"SELECT gra.refpro FROM produtos_nomes(%1) p"
                       " JOIN tt_gra gra ON gra.filmat = p.filmat AND gra.codmat = p.codmat"
                       " AND gra.codcor = p.codcor AND gra.codtam = p.codtam ORDER BY 1"_s.arg(c.chamada);
            q.Open();
            QStringList r;
            for (q.First(); !q.Eof(); q.Next())
                r << q.Fields(0).AsString();
            r.sort();
            EXPECT_EQ(r, c.itens) << c.nota << (amostra ? " (with a sample)" : "");
        }
    }
}

// The folding of the spelling-blind word search: the one rule the stored texts and the typed
// words go through.
TEST_F(AchaGraTest, FoldingTakesAccentsAndCaseAwayAndNothingElse)
{
    const std::pair<QString, QString> casos[] = {
        {u"camiseta básica"_s, u"CAMISETA BASICA"_s},
        {u"AÇÃO É ÓTIMA"_s, u"ACAO E OTIMA"_s},
        {u"àâãäå èêë ìîï òôõöø ùûü ñ ýÿ"_s, u"AAAAA EEE III OOOOO UUU N YY"_s},
        {u"ÀÂÃÄÅ ÈÊË ÌÎÏ ÒÔÕÖØ ÙÛÜ Ñ ÝŸ Ç"_s, u"AAAAA EEE III OOOOO UUU N YY C"_s},
        {u"copo d'água 100% 1/2_x\\y"_s, u"COPO D'AGUA 100% 1/2_X\\Y"_s},   // other characters stay
        {u"ß æ € ª º"_s, u"ß æ € ª º"_s},                                    // no letter of the rule
    };
    for (const auto &[texto, dobrado] : casos) {
        Query q(&suite->Db());
        q.SQL() << u"SELECT produtos_nomes_dobra(:T) AS D"_s;
        q.ParamByName(u"T"_s).SetAsString(texto);
        q.Open();
        EXPECT_EQ(q.Fields(0).AsString(), dobrado) << texto.toStdString();
    }
}

// The words of each grade item follow the tables they come from at once: a product, brand,
// colour or size renamed, an item added, moved to another colour or removed. A rename writes
// its own row and nothing else (no copy of the words per item).
TEST_F(AchaGraTest, WordsFollowTheTablesTheyComeFrom)
{
    struct Caso {
        const char *nota;
        QString alteracao;
        QString palavras;
        QStringList itens;
        int escritas = -1;   // the rows the change writes, when checked
    };
    const Caso casos[] = {
        {"product renamed", u"UPDATE tt_pro SET desmat = 'REGATA BÁSICA' WHERE codmat = '    1'"_s, u"regata grande"_s,
         {u"CAM100-BR-G"_s, u"CAM100-PT-G"_s}},
        {"its old name is gone", QString(), u"camiseta basica"_s, {}},
        {"especificação changed", u"UPDATE tt_pro SET espmat = 'PUNHO LARGO' WHERE codmat = '    2'"_s, u"punho"_s,
         {u"CAL200-AZ-G"_s, u"CAL200-AZ-M"_s, u"CAL200-AZ-P"_s}},
        {"brand renamed", u"UPDATE tt_mar SET desmar = 'ZEPELIM' WHERE (filmar, codmar, itemar) = ('001', '   102', 1)"_s,
         u"zepelim"_s,
         {u"BER800-BR-M"_s, u"BER800-PT-M"_s, u"BER800-PT-P"_s, u"CAL200-AZ-G"_s, u"CAL200-AZ-M"_s, u"CAL200-AZ-P"_s}, 1},
        {"brand line removed", u"DELETE FROM tt_mar WHERE (filmar, codmar, itemar) = ('001', '   102', 1)"_s,
         u"zepelim"_s, {}},
        {"colour renamed", u"UPDATE tt_div SET nomext = 'GRAFITE' WHERE codite = 1"_s, u"grafite regata"_s,
         {u"CAM100-PT-G"_s, u"CAM100-PT-M"_s, u"CAM100-PT-P"_s}, 1},
        {"size renamed", u"UPDATE tt_sub SET nomext = 'GIGANTE' WHERE codite = 13"_s, u"gigante regata"_s,
         {u"CAM100-BR-G"_s, u"CAM100-PT-G"_s}, 1},
        {"item added", u"INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro) VALUES ('001', '    2', 1, 13, 'CAL200-PT-G')"_s,
         u"punho grafite"_s, {u"CAL200-PT-G"_s}},
        {"item moved to another colour",
         u"DELETE FROM tt_sal WHERE (filmat, codmat, codcor, codtam) = ('001', '    2', 1, 13);"
         "UPDATE tt_gra SET codcor = 2 WHERE refpro = 'CAL200-PT-G'"_s,
         u"punho grafite"_s, {}},
        {"item removed", u"DELETE FROM tt_gra WHERE refpro = 'CAL200-PT-G'"_s, u"punho gigante"_s,
         {u"CAL200-AZ-G"_s}},
    };
    Connection &db = suite->Db();
    db.StartTransaction();   // the suite's items as they were for the other tests
    // the rows this transaction wrote so far
    const auto escritas = [&db] {
        Query q(&db);
        q.SQL() << u"SELECT COALESCE(sum(n_tup_ins + n_tup_upd + n_tup_del), 0) FROM pg_stat_xact_user_tables"_s;
        q.Open();
        return q.Fields(0).AsString().toLongLong();
    };
    for (const Caso &c : casos) {
        const qint64 antes = escritas();
        if (!c.alteracao.isEmpty())
            db.ExecuteDirect(c.alteracao);
        if (c.escritas >= 0)
            EXPECT_EQ(escritas() - antes, c.escritas) << c.nota;
        EXPECT_EQ(ItensDasPalavras(db, c.palavras), c.itens) << c.nota;
    }
    db.Rollback();
}

// A code several items share opens the dialog with that reference box ticked for that call
// only: the next call finds the filters as the user left them, and its name search is not
// narrowed by the earlier code.
TEST_F(AchaGraTest, ThePresetOfASharedCodeEndsWithItsCall)
{
    AoMostrar([&](QDialog &) { Tecla("edMarCon", "JEANS"); });
    QString ref;
    form->LocalizaGrade(ref);

    bool marcadaNaChamada = false;
    AoMostrar([&](QDialog &) {
        marcadaNaChamada = W<QCheckBox>("ckREFBAS")->isChecked();
        form->Grade()->setFocus();
        QTest::keyClick(form->Grade(), Qt::Key_F12);
    });
    ref = u"CAM100"_s;
    EXPECT_TRUE(form->LocalizaGrade(ref, false, QString(), true));
    EXPECT_TRUE(marcadaNaChamada);

    bool marcadaDepois = true;
    QString basica, marca;
    QStringList vistos;
    AoMostrar([&](QDialog &) {
        marcadaDepois = W<QCheckBox>("ckREFBAS")->isChecked();
        basica = W<QLineEdit>("edREFBAS")->text();
        marca = W<QLineEdit>("edMarCon")->text();
        Tecla("edMarCon", "");
        Tecla("edGradeInicia", "CA");
        respostas.Queue(6);   // two letters: the slow-search question, answered yes
        QTest::keyClick(W<QLineEdit>("edGradeInicia"), Qt::Key_F4);
        vistos = Ordenadas(dm->qrDin_Grade());
    });
    ref.clear();
    form->LocalizaGrade(ref);
    EXPECT_FALSE(marcadaDepois);
    EXPECT_EQ(basica, QString());
    EXPECT_EQ(marca, u"JEANS"_s);
    EXPECT_EQ(vistos, (QStringList{u"CAL200-AZ-G"_s, u"CAL200-AZ-M"_s, u"CAL200-AZ-P"_s, u"CAM100-BR-G"_s,
                                   u"CAM100-BR-M"_s, u"CAM100-BR-P"_s, u"CAM100-PT-G"_s, u"CAM100-PT-M"_s,
                                   u"CAM100-PT-P"_s}));
}

// Left and Right on the result grid scroll it sideways by one column and leave the row alone.
TEST_F(AchaGraTest, LeftAndRightScrollTheResultByOneColumn)
{
    int passos[3] = {-1, -1, -1};
    int linhaAntes = 0, linhaDepois = 0;
    AoMostrar([&](QDialog &) {
        Tecla("edGradeInicia", "CAM");
        QTest::keyClick(W<QLineEdit>("edGradeInicia"), Qt::Key_F4);
        DBGrid *grade = form->Grade();
        grade->setFocus();
        QTest::keyClick(grade, Qt::Key_Down);
        linhaAntes = dm->qrDin_Grade().RecNo();
        QScrollBar *barra = grade->horizontalScrollBar();
        ASSERT_GT(barra->maximum(), 1);   // more columns than the grid shows
        const int antes = barra->value();
        QTest::keyClick(grade, Qt::Key_Right);
        passos[0] = barra->value() - antes;
        QTest::keyClick(grade, Qt::Key_Right);
        passos[1] = barra->value() - antes;
        QTest::keyClick(grade, Qt::Key_Left);
        passos[2] = barra->value() - antes;
        linhaDepois = dm->qrDin_Grade().RecNo();
    });
    form->resize(700, 500);
    QString ref;
    form->LocalizaGrade(ref);
    EXPECT_EQ(passos[0], 1);
    EXPECT_EQ(passos[1], 2);
    EXPECT_EQ(passos[2], 1);
    EXPECT_EQ(linhaAntes, 2);
    EXPECT_EQ(linhaDepois, 2);
}

// The search is one statement per shape with the typed values bound: searching again with
// other values runs the statement prepared the first time.
TEST_F(AchaGraTest, SearchesOfOneShapeRunOnePreparedStatement)
{
    QStringList achados;
    const testdb::PreparedRuns preparadas(suite->Db());
    AoMostrar([&](QDialog &) {
        for (const char *nome : {"CAM", "CAL", "BON"}) {
            Tecla("edGradeInicia", nome);
            QTest::keyClick(W<QLineEdit>("edGradeInicia"), Qt::Key_F4);
            achados << QString::number(dm->qrDin_Grade().RecordCount());
        }
    });
    QString ref;
    form->LocalizaGrade(ref);
    EXPECT_EQ(achados, (QStringList{u"6"_s, u"3"_s, u"1"_s}));
    const testdb::PreparedRuns::Use uso = preparadas.Since(u"%CHAVES%"_s);
    EXPECT_EQ(uso.statements, 1);
    EXPECT_EQ(uso.runs, 3);
    Query q(&suite->Db());
    q.SQL() << u"SELECT count(*) AS N FROM pg_prepared_statements WHERE statement LIKE '%CHAVES%' AND statement LIKE '%''CAM%'"_s;
    q.Open();
    EXPECT_EQ(q.FieldByName(u"N"_s).AsInteger(), 0);   // the typed value is bound, never part of the text
}

namespace {

// 651 items of a new colour "LISTRADA" (217 products, 3 sizes each), priced in the configured
// table: a word in most of the store's items.
const QString kSqlListradas = uR"SQL(
INSERT INTO tt_div (codite, coddiv, nomite, nomext, orddiv) VALUES (90, 1, 'LISTRADA', 'LISTRADA AZUL E BRANCA', 90);
INSERT INTO tt_pro (filmat, codmat, desmat, espmat, refbas, codgra, tippro, unidad)
SELECT '002', lpad(p::text, 5), 'BLUSA ' || lpad(p::text, 3, '0'), 'MALHA', 'BLU' || p, 1, '0', 'UN'
  FROM generate_series(1, 217) p;
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro)
SELECT '002', lpad(p::text, 5), 90, t, 'BLU' || p || '-LI-' || t FROM generate_series(1, 217) p, (VALUES (11), (12), (13)) s(t);
INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, codmoe, flgest)
SELECT '001', 1, filmat, codmat, codcor, codtam, 29.90, 'R', 'T' FROM tt_gra WHERE codcor = 90;
ANALYZE tt_gra;
ANALYZE tt_pro;
)SQL"_s;

// The references of the striped items in the search's order (name, especificação, colour name,
// size name, key).
const QString kSqlOrdemListradas = uR"SQL(
SELECT gra.refpro FROM tt_gra gra JOIN tt_pro pro ON pro.filmat = gra.filmat AND pro.codmat = gra.codmat
  JOIN tt_sub sub ON sub.codite = gra.codtam
 WHERE gra.codcor = 90
 ORDER BY pro.desmat, pro.espmat, sub.nomite, gra.filmat, gra.codmat, gra.codcor, gra.codtam
)SQL"_s;

}  // namespace

// A word in hundreds of items: the first page of rows comes at once, in the search's order, and
// each further page when the grid reaches the last row read.
TEST_F(AchaGraTest, AWordInManyItemsShowsItsFirstPageAtOnceAndTheRestAsTheGridReachesIt)
{
    Connection &db = suite->Db();
    db.StartTransaction();   // the suite's items as they were for the other tests
    db.ExecuteDirect(kSqlListradas);
    const QStringList esperadas = LinhasSql(db, kSqlOrdemListradas);
    ASSERT_EQ(esperadas.size(), 651);
    QList<int> lidas;
    QStringList vistas;
    AoMostrar([&](QDialog &) {
        Tecla("edFonetica", "listrada");
        QTest::keyClick(W<QLineEdit>("edFonetica"), Qt::Key_F4);
        lidas = LinhasAoRolar(dm->qrDin_Grade(), 3);
        vistas = Referencias(dm->qrDin_Grade());
    });
    QString ref;
    form->LocalizaGrade(ref);
    db.Rollback();
    EXPECT_EQ(lidas, (QList<int>{300, 600, 651, 651}));
    EXPECT_EQ(vistas, esperadas);
    EXPECT_TRUE(respostas.Shown().isEmpty()) << respostas.Texts().join(u'|').toStdString();
}

namespace {

// 705 striped items (colour 90) of 217 products whose names come in pairs, some without a name,
// an especificação, a basic reference or (three sizes M) a grade reference; every fourth
// product also in size XG, whose display order ties with size P's.
const QString kSqlListradasVariadas = uR"SQL(
INSERT INTO tt_div (codite, coddiv, nomite, nomext, orddiv) VALUES (90, 1, 'LISTRADA', 'LISTRADA AZUL E BRANCA', 90);
INSERT INTO tt_sub (codite, codsub, nomite, nomext, ordsub, fatcon) VALUES (14, 1, 'XG', 'EXTRA GRANDE', 1, 1);
INSERT INTO tt_pro (filmat, codmat, desmat, espmat, refbas, codgra, tippro, unidad)
SELECT '002', lpad(p::text, 5), CASE WHEN p % 50 = 0 THEN NULL ELSE 'BLUSA ' || lpad((p / 2)::text, 3, '0') END,
       CASE WHEN p % 7 = 0 THEN NULL ELSE 'MALHA' END, CASE WHEN p % 3 = 0 THEN NULL ELSE 'BLU' || p END, 1, '0', 'UN'
  FROM generate_series(1, 217) p;
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro)
SELECT '002', lpad(p::text, 5), 90, t, CASE WHEN t = 12 AND p % 70 = 0 THEN NULL ELSE 'BLU' || p || '-LI-' || t END
  FROM generate_series(1, 217) p, (VALUES (11), (12), (13), (14)) s(t)
 WHERE t <> 14 OR p % 4 = 0;
INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, codmoe, flgest)
SELECT '001', 1, filmat, codmat, codcor, codtam, 29.90, 'R', 'T' FROM tt_gra WHERE codcor = 90;
ANALYZE tt_gra;
ANALYZE tt_pro;
)SQL"_s;

}  // namespace

// Every sort choice reads its pages in its order, each page after the last row read: the
// striped items come once each, in the order a plain select gives them (nulls last), across
// pages that end among ties and nulls.
TEST_F(AchaGraTest, EverySortChoiceReadsItsPagesInOrder)
{
    Connection &db = suite->Db();
    db.StartTransaction();   // the suite's items as they were for the other tests
    db.ExecuteDirect(kSqlListradasVariadas);
    const char *const ordens[] = {
        "pro.desmat, pro.espmat, dv.nomite, sb.nomite",
        "pro.refbas, dv.nomite, sb.nomite",
        "pro.desmat, pro.espmat, dv.orddiv, sb.ordsub",
        "pro.refbas, dv.orddiv, sb.ordsub",
        "gra.refpro",
    };
    for (int escolha = 0; escolha < int(std::size(ordens)); ++escolha) {
        const QStringList esperadas =
            LinhasSql(db, u"SELECT gra.filmat || gra.codmat || '|' || gra.codcor || '|' || gra.codtam"
                          " FROM tt_gra gra JOIN tt_pro pro ON pro.filmat = gra.filmat AND pro.codmat = gra.codmat"
                          " LEFT JOIN tt_div dv ON dv.codite = gra.codcor LEFT JOIN tt_sub sb ON sb.codite = gra.codtam"
                          " WHERE gra.codcor = 90 ORDER BY %1, gra.filmat, gra.codmat, gra.codcor, gra.codtam"_s.arg(
                              QString::fromLatin1(ordens[escolha])));
        QList<int> lidas;
        QStringList vistas;
        AoMostrar([&](QDialog &) {
            W<QComboBox>("dbOrdenar")->setCurrentIndex(escolha);
            Tecla("edFonetica", "listrada");
            QTest::keyClick(W<QLineEdit>("edFonetica"), Qt::Key_F4);
            lidas = LinhasAoRolar(dm->qrDin_Grade(), 3);
            Query &q = dm->qrDin_Grade();
            for (q.First(); !q.Eof(); q.Next())
                vistas << q.FieldByName(u"FILMAT"_s).AsString() + q.FieldByName(u"CODMAT"_s).AsString() + u'|'
                              + q.FieldByName(u"CODCOR"_s).AsString() + u'|' + q.FieldByName(u"CODTAM"_s).AsString();
        });
        QString ref;
        form->LocalizaGrade(ref);
        EXPECT_EQ(esperadas.size(), 705) << ordens[escolha];
        EXPECT_EQ(lidas, (QList<int>{300, 600, 705, 705})) << ordens[escolha];
        EXPECT_EQ(vistas, esperadas) << ordens[escolha];
    }
    db.Rollback();
    EXPECT_TRUE(respostas.Shown().isEmpty()) << respostas.Texts().join(u'|').toStdString();
}

// Words in most items are checked on the items as they are walked (each word in the product's
// texts and brand once per product, in the item's colour and size per item): every page read,
// they find the items produtos_nomes finds, with the spelling ignored or as written.
TEST_F(AchaGraTest, WordsInManyItemsFindWhatProdutosNomesFinds)
{
    Connection &db = suite->Db();
    db.StartTransaction();
    db.ExecuteDirect(kSqlListradasVariadas);
    struct Caso {
        const char *nota;
        QString palavras;
        bool grafia;
        int itens;
    };
    const Caso casos[] = {
        {"a colour", u"listrada"_s, true, 705},
        {"a colour and an especificação", u"Listrada malha"_s, true, 605},
        {"as written, found", u"LISTRADA MALHA"_s, false, 605},
        {"as written, other spelling", u"LISTRADA Malha"_s, false, 0},
        {"a name and a colour", u"blusa listrada"_s, true, 691},
    };
    for (const Caso &c : casos) {
        QStringList esperadas;
        {
            Query q(&db);
            q.SQL() << u"SELECT gra.refpro FROM produtos_nomes(:G, :P) p"
                       " JOIN tt_gra gra ON gra.filmat = p.filmat AND gra.codmat = p.codmat"
                       " AND gra.codcor = p.codcor AND gra.codtam = p.codtam"_s;
            q.ParamByName(u"G"_s).SetAsInteger(c.grafia ? 1 : 0);
            q.ParamByName(u"P"_s).SetAsString(c.palavras);
            q.Open();
            for (q.First(); !q.Eof(); q.Next())
                esperadas << q.Fields(0).AsString();
            esperadas.sort();
        }
        QStringList vistas;
        QString texto;
        AoMostrar([&](QDialog &) {
            respostas.Clear();
            Digita("edFonetica", c.palavras);
            Marca("ckGrafia", c.grafia);
            form->Pesquisar();
            texto = form->TextoPesquisa();
            LinhasAoRolar(dm->qrDin_Grade(), 3);
            vistas = Ordenadas(dm->qrDin_Grade());
        });
        QString ref;
        form->LocalizaGrade(ref);
        EXPECT_EQ(esperadas.size(), c.itens) << c.nota;
        EXPECT_EQ(vistas, esperadas) << c.nota;
        EXPECT_TRUE(texto.contains(u"CROSS JOIN LATERAL"_s)) << c.nota;   // walked, not read at once
    }
    db.Rollback();
}

// The server's guess whether words are in so many items that a page walks the items in the
// search's order: from the statistics of the items' colours and sizes and of the sample of the
// products' texts, every word typed; a word the sample missed is counted in the products' word
// index. With a page of 3 rows the walk pays from about 18 of the store's 690-odd items.
TEST_F(AchaGraTest, TheGuessOfCommonWordsReadsTheStatisticsAndTheWordIndex)
{
    Connection &db = suite->Db();
    db.StartTransaction();   // the suite's items and statistics as they were for the other tests
    db.ExecuteDirect(kSqlListradas);
    struct Caso {
        const char *nota;
        QString palavras;
        bool comuns;
    };
    const Caso casos[] = {
        {"a colour of 651 items", u"listrada"_s, true},
        {"the products' texts of 651 items", u"blusa"_s, true},
        {"as typed, accents and case", u"Listrada BLÚSA"_s, true},
        {"a product's text of 6 items", u"camiseta"_s, false},
        {"a word in no item", u"xyz"_s, false},
        {"one word common, the other in no item", u"listrada xyz"_s, false},
        {"blank", u"   "_s, false},
    };
    const auto comuns = [&db](const QString &palavras) {
        Query q(&db);
        q.SQL() << u"SELECT produtos_nomes_comuns(1, :P, 3) AS C"_s;
        q.ParamByName(u"P"_s).SetAsString(palavras);
        q.Open();
        return q.Fields(0).AsBoolean();
    };
    for (const Caso &c : casos)
        EXPECT_EQ(comuns(c.palavras), c.comuns) << c.nota;
    // a word added to the striped products whose texts the sample does not hold (the texts keep
    // their order, so the sample holds the same products): expected in no item, it is counted
    // in the products' word index
    db.ExecuteDirect(uR"SQL(
        UPDATE tt_pro SET espmat = espmat || ' XADREZ'
         WHERE filmat = '002' AND produtos_nomes_produto(desmat, espmat) NOT IN
               (SELECT unnest(histogram_bounds::text::text[]) FROM pg_stats WHERE tablename = 'ix_pro_palavras');
        ANALYZE tt_pro)SQL"_s);
    Query amostra(&db);
    amostra.SQL() << u"SELECT (SELECT count(*) FROM tt_pro WHERE espmat LIKE '%XADREZ') AS PRODUTOS,"
                     " (SELECT count(*) FROM pg_stats WHERE tablename = 'ix_pro_palavras'"
                     " AND coalesce(histogram_bounds::text, '') || coalesce(most_common_vals::text, '') LIKE '%XADREZ%') AS AMOSTRA"_s;
    amostra.Open();
    EXPECT_GT(amostra.FieldByName(u"PRODUTOS"_s).AsInteger(), 50);
    EXPECT_EQ(amostra.FieldByName(u"AMOSTRA"_s).AsInteger(), 0);
    EXPECT_TRUE(comuns(u"xadrez"_s));
    EXPECT_TRUE(comuns(u"xadrez listrada"_s));
    db.Rollback();
}

// "Marcar todos" on a word in most items, after the first page: the rows left come in one
// statement (the words' items read at once, not walked), ticked, in the search's order; OK
// gives every item.
TEST_F(AchaGraTest, MarkAllOnAWordInManyItemsReadsTheRestAtOnce)
{
    Connection &db = suite->Db();
    db.StartTransaction();
    db.ExecuteDirect(kSqlListradasVariadas);
    const QStringList esperadas = LinhasSql(
        db, u"SELECT gra.refpro FROM tt_gra gra JOIN tt_pro pro ON pro.filmat = gra.filmat AND pro.codmat = gra.codmat"
            " JOIN tt_div dv ON dv.codite = gra.codcor JOIN tt_sub sb ON sb.codite = gra.codtam WHERE gra.codcor = 90"
            " ORDER BY pro.desmat, pro.espmat, dv.nomite, sb.nomite, gra.filmat, gra.codmat, gra.codcor, gra.codtam"_s);
    const testdb::PreparedRuns execucoes(db);
    int antes = 0, depois = 0;
    AoMostrar([&](QDialog &) {
        Digita("edFonetica", u"listrada"_s);
        form->Pesquisar();
        antes = dm->qrDin_Grade().RecordCount();
        W<QPushButton>("bt_MarcaTodos")->click();
        depois = dm->qrDin_Grade().RecordCount();
        QTest::keyClick(form->Grade(), Qt::Key_F12);
    });
    QStringList escolhidas;
    EXPECT_TRUE(form->SelecionaGrades(escolhidas, nullptr, u"1"_s, false, 0, QString(), QString(), -1, QString(),
                                      QString(), true, false, false, QString(), QString(), QString()));
    const testdb::PreparedRuns::Use uso = execucoes.Since(u"%CHAVES%UNION ALL%"_s);
    db.Rollback();
    EXPECT_EQ(antes, 300);
    EXPECT_EQ(depois, 705);
    EXPECT_EQ(escolhidas, esperadas);
    EXPECT_EQ(uso.statements, 1);
    EXPECT_EQ(uso.runs, 2);
}

// Esc stops a search that is still running: the dialog stays, with no result and no message,
// and the next search runs. A word search is stopped also in its first statement, the server's
// guess whether the words are common (which counts the brands first).
TEST_F(AchaGraTest, EscStopsARunningSearch)
{
    struct Caso {
        const char *nota;
        const char *edicao;
        const char *texto;
        QString tabela;   // what another station holds
        QStringList achadas;   // the next search's items
    };
    const QStringList camisetas{u"CAM100-BR-G"_s, u"CAM100-BR-M"_s, u"CAM100-BR-P"_s,
                                u"CAM100-PT-G"_s, u"CAM100-PT-M"_s, u"CAM100-PT-P"_s};
    const Caso casos[] = {
        {"a grade reference's start, held at the colours", "edGradeInicia", "CAM", u"tt_div"_s, camisetas},
        {"a word, held at the guess whether it is common", "edFonetica", "camiseta", u"tt_mar"_s,
         camisetas + QStringList{u"KIT400"_s}},
    };
    Connection outra(u"OutraSessaoEsc"_s);
    outra.Open(testdb::params(suite->Name()));
    Connection vigia(u"VigiaEsc"_s);
    vigia.Open(testdb::params(suite->Name()));
    const int pid = suite->Db().BackendPid();
    // a statement Esc cannot reach fails at the lock rather than waiting for ever
    suite->Db().ExecuteDirect(u"SET lock_timeout = '20s'"_s);
    const auto volta = qScopeGuard([&] { suite->Db().ExecuteDirect(u"RESET lock_timeout"_s); });
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nota);
        respostas.Clear();
        bool esperando = false, visivel = false, aberta = true;
        QStringList depois;
        AoMostrar([&](QDialog &d) {
            outra.StartTransaction();
            outra.ExecuteDirect(u"LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE"_s.arg(c.tabela));
            QTimer relogio;
            QObject::connect(&relogio, &QTimer::timeout, [&] {
                if (testdb::waitingForLock(vigia, pid)) {
                    esperando = true;
                    relogio.stop();
                    QTest::keyClick(form->focusWidget() ? form->focusWidget() : &d, Qt::Key_Escape);
                }
            });
            relogio.start(10);
            Tecla(c.edicao, c.texto);
            QTest::keyClick(W<QLineEdit>(c.edicao), Qt::Key_F4);
            relogio.stop();
            visivel = d.isVisible();
            aberta = dm->qrDin_Grade().Active();
            outra.Rollback();
            QTest::keyClick(W<QLineEdit>(c.edicao), Qt::Key_F4);
            depois = Ordenadas(dm->qrDin_Grade());
            W<QLineEdit>(c.edicao)->clear();
        });
        QString ref;
        form->LocalizaGrade(ref);
        EXPECT_TRUE(esperando);
        EXPECT_TRUE(visivel);
        EXPECT_FALSE(aberta);
        EXPECT_TRUE(respostas.Shown().isEmpty()) << respostas.Texts().join(u'|').toStdString();
        EXPECT_EQ(depois, c.achadas);
    }
}
