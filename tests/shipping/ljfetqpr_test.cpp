// The product label screen driven as a user works it, offscreen, on the demo store: which filters
// each selection mode offers, the checks that refuse a search, the empty-result messages, the
// list corrected by hand (a barcode or basic reference typed in the grid), typed keys padded as
// stored, and nothing ever written to the database.
#include "lookups/ljlocalizadores.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljfprinc_sessao.h"
#include "shipping/ljdetqpr.h"
#include "shipping/ljfetqpr.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QModelIndex>
#include <QObject>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QVariant>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>

using namespace Qt::StringLiterals;

namespace {


QString Soma(Connection &c, const QString &tabela)
{
    Query q(&c);
    q.SQL().Add(u"SELECT md5(COALESCE(string_agg(t::text, ',' ORDER BY t::text), '')) AS soma FROM %1 t"_s.arg(tabela));
    q.Open();
    return q.FieldByName(u"soma"_s).AsString();
}

}  // namespace

class EtiquetasTelaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"etiquetas_tela"_s);
        // The demo store is the fixture: products with grades, barcodes, two price tables,
        // purchases of the last weeks, a promotion of the cap and the label layouts.
        suite->Exec(LeArquivoProjeto(u"db/demo/070_loja_demo.sql"_s));
        suite->Exec(LeArquivoProjeto(u"db/demo/105_etiquetas.sql"_s));
    }
    static void TearDownTestSuite()
    {
        delete dmEtiquetasProd;
        dmEtiquetasProd = nullptr;
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        FilialTrabalho = u"001"_s;
        LocalizadoresPrograma() = Localizadores{};
        tela = new TfrmEtiquetasProd;
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->resize(1280, 760);
        tela->show();
        respostas.Clear();
    }
    void TearDown() override
    {
        delete tela;
        LocalizadoresPrograma() = Localizadores{};
    }

    template <typename T>
    T *W(const char *nome) const
    {
        T *w = tela->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_TRUE(w) << nome;
        return w;
    }
    Query *Lista() const { return dmEtiquetasProd->DinProduto; }
    void Marca(const char *caixa, bool marcada = true)
    {
        auto *c = W<QCheckBox>(caixa);
        if (c->isChecked() != marcada)
            c->click();
    }
    void Escolhe(const char *combo, const QString &valor)
    {
        auto *c = W<QComboBox>(combo);
        c->setCurrentIndex(c->findData(valor));
        ASSERT_GE(c->currentIndex(), 0) << combo << " " << valor.toStdString();
    }
    void Digita(const char *edit, const QString &texto)
    {
        auto *e = W<QLineEdit>(edit);
        e->clear();
        QTest::keyClicks(e, texto);
        Q_EMIT e->editingFinished();
    }
    void Periodo(int diasAtras)
    {
        W<QDateEdit>("DateDe")->setDate(QDate::currentDate().addDays(-diasAtras));
        W<QDateEdit>("DateAte")->setDate(QDate::currentDate());
    }

    static DatabaseSuite *suite;
    ScriptedAnswerer respostas;
    TfrmEtiquetasProd *tela = nullptr;
};
DatabaseSuite *EtiquetasTelaTest::suite = nullptr;

TEST_F(EtiquetasTelaTest, EachModeOffersItsFiltersAlsoAfterASearchIsCancelled)
{
    // Enabled state per mode 0..6 ('1' on, '0' off).
    struct Linha {
        const char *widget;
        const char *modos;
    };
    const Linha tabela[] = {
        {"DateDe", "1111100"},          {"DateAte", "1111100"},         {"chkHoras", "1111100"},
        {"rbQTDcomprada", "1000000"},   {"rbQTDestoque", "1111000"},    {"rbQTDmenorvalor", "1111000"},
        {"rbQTDinformada", "1111010"},  {"QtdInformada", "1111010"},    {"ckFormato", "1111010"},
        {"CheckBoxMarca", "1111010"},   {"CheckBoxDepto", "1111010"},   {"CheckBoxClasse1", "1111011"},
        {"CheckBoxClasse4", "1111011"}, {"ed_CodFil", "0001000"},       {"ed_NumNot", "0001000"},
        {"ch_Natureza", "0001000"},     {"ed_com_CodFil", "1100000"},   {"DB_com_codfor", "1100000"},
        {"ed_com_NumNot", "1100000"},   {"cbFilOrc", "0000100"},        {"DBNUMORC", "0000100"},
        {"ch_CodPro", "0000011"},       {"ckREFBAS", "1111010"},        {"edREFBAS", "1111010"},
        {"edProdutoInicia", "1111010"}, {"edEspecificacaoContem", "1111010"}, {"edMarCon", "1111010"},
    };
    const auto confere = [&](int modo, const char *quando) {
        for (const Linha &l : tabela) {
            auto *w = W<QWidget>(l.widget);
            EXPECT_EQ(w->isEnabled(), l.modos[modo] == '1') << l.widget << " no modo " << modo << " " << quando;
        }
        // "Somente Filial" (mode 1 keeps it as it was and is checked apart).
        if (modo != 1) {
            EXPECT_EQ(W<QWidget>("chkFilial")->isEnabled(), modo == 0 || modo == 2 || modo == 3) << modo << quando;
        }
        auto *ordem = W<QComboBox>("cb_Ordena");
        EXPECT_EQ(ordem->findText(u"Número do Item"_s) >= 0, modo == 0) << modo;
        EXPECT_EQ(ordem->findText(u"Itens do Orçamento"_s) >= 0, modo == 4) << modo;
    };
    for (int modo = 0; modo <= 6; ++modo) {
        tela->SetSelecao(modo);
        confere(modo, "ao escolher");
        // The result state locks the filters; cancelling gives back what the mode allows.
        tela->DesativaPesquisa(true);
        EXPECT_FALSE(W<QWidget>("rbSelecao")->isEnabled());
        EXPECT_FALSE(W<QWidget>("edProdutoInicia")->isEnabled());
        EXPECT_FALSE(W<QWidget>("CheckBoxClasse1")->isEnabled());
        W<QPushButton>("btCancela")->setEnabled(true);
        tela->btCancelaClick();
        EXPECT_TRUE(W<QWidget>("rbSelecao")->isEnabled());
        confere(modo, "depois de cancelar");
    }

    // Mode 1 leaves "Somente Filial" as it was unless it is ticked.
    tela->SetSelecao(5);
    tela->SetSelecao(1);
    EXPECT_FALSE(W<QWidget>("chkFilial")->isEnabled());
    tela->SetSelecao(0);
    Marca("chkFilial");
    EXPECT_TRUE(W<QWidget>("edFilial")->isEnabled());
    tela->SetSelecao(5);
    tela->SetSelecao(1);
    EXPECT_TRUE(W<QWidget>("chkFilial")->isEnabled());

    // A real search and its cancel in the catalogue: the table holds there too.
    tela->SetSelecao(5);
    W<QLineEdit>("edProdutoInicia")->setText(u"CAMISETA"_s);
    tela->btPesquisaClick();
    ASSERT_TRUE(tela->EmResultado()) << respostas.Texts().join(u" | "_s).toStdString();
    QTest::keyClick(W<QWidget>("grdProduto"), Qt::Key_Escape);
    EXPECT_FALSE(tela->EmResultado());
    confere(5, "depois de Esc");
}

TEST_F(EtiquetasTelaTest, ChecksRefuseWithTheirTextAndRunNoStatement)
{
    struct Caso {
        const char *descricao;
        std::function<void()> prepara;
        QString texto;
        QString titulo;
    };
    const Caso casos[] = {
        {"hora acima de 23",
         [&] {
             Marca("chkHoras");
             W<QLineEdit>("HoraDe")->setText(u"24:00"_s);
             W<QLineEdit>("HoraAte")->setText(u"18:00"_s);
         },
         u"Intervalo de Horas Inválido..."_s, u"Aviso !!!"_s},
        {"minuto acima de 59",
         [&] {
             Marca("chkHoras");
             W<QLineEdit>("HoraDe")->setText(u"08:00"_s);
             W<QLineEdit>("HoraAte")->setText(u"18:60"_s);
         },
         u"Intervalo de Horas Inválido..."_s, u"Aviso !!!"_s},
        {"filial de promoção sem validade",
         [&] {
             Marca("ChkFilPromo");
             Escolhe("DBFilialPromo", u"001"_s);
         },
         u"Para filtrar promoções é necessário informar o período da validade."_s, u"Aviso"_s},
        {"promoção sem filial sem validade", [&] { Marca("ck_PromoSemFilial"); },
         u"Para filtrar promoções é necessário informar o período da validade."_s, u"Aviso"_s},
        {"cadastro só com a validade",
         [&] {
             tela->SetSelecao(5);
             Marca("ckInicialDesde");
         },
         u"Para a seleção \"Cadastro\" deve ser informado pelo menos um filtro da aba Produtos"_s, u"Aviso"_s},
    };
    for (const Caso &c : casos) {
        delete tela;
        tela = new TfrmEtiquetasProd;
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->show();
        respostas.Clear();
        Lista()->Close();
        Lista()->SQL().SetText(u"-- nenhuma pesquisa"_s);
        c.prepara();
        W<QPushButton>("btPesquisa")->click();
        ASSERT_EQ(respostas.Shown().size(), 1) << c.descricao;
        EXPECT_EQ(respostas.Shown().at(0).text, c.texto) << c.descricao;
        EXPECT_EQ(respostas.Shown().at(0).caption, c.titulo) << c.descricao;
        EXPECT_FALSE(Lista()->Active()) << c.descricao;
        EXPECT_EQ(Lista()->SQL().Text().trimmed(), u"-- nenhuma pesquisa"_s) << c.descricao;
        EXPECT_TRUE(W<QWidget>("btPesquisa")->isEnabled()) << c.descricao;
    }
    // The catalogue's refusal brings the page "Produtos" to the front.
    EXPECT_EQ(W<QTabWidget>("nb_Filtros")->currentWidget()->objectName(), u"pgProdutos"_s);
}

TEST_F(EtiquetasTelaTest, AnEmptyResultSaysWhatWasSearched)
{
    const QString nada = u"Nenhuma situação foi encontrada."_s;
    const QString compras = u"Nenhuma situação foi encontrada. Verifique a data das compras e se a mesmas possuem itens."_s;
    const QString vendas = u"Nenhuma situação foi encontrada. Verifique a data das vendas e se as mesmas possuem itens."_s;
    const QString programados = u"Verifique se os preços dos produtos das compras seleciondas foram programados."_s;
    struct Caso {
        const char *descricao;
        int modo;
        std::function<void()> prepara;
        QStringList textos;
    };
    const Caso casos[] = {
        {"compra de número inexistente", 0, [&] { Digita("ed_com_NumNot", u"999999999"_s); }, {compras}},
        {"venda da filial sem notas", 3, [&] { Escolhe("ed_CodFil", u"001"_s); }, {vendas}},
        {"reajuste efetivado fora do período", 2,
         [&] {
             W<QDateEdit>("DateDe")->setDate(QDate(2001, 1, 1));
             W<QDateEdit>("DateAte")->setDate(QDate(2001, 1, 31));
         },
         {nada}},
        {"reajuste programado de uma compra", 1, [&] { Digita("ed_com_NumNot", u"999999999"_s); },
         {compras, programados}},
    };
    for (const Caso &c : casos) {
        tela->SetSelecao(c.modo);
        Periodo(120);
        c.prepara();
        respostas.Clear();
        tela->btPesquisaClick();
        EXPECT_EQ(respostas.Texts(), c.textos) << c.descricao;
        EXPECT_FALSE(Lista()->Active()) << c.descricao;
        EXPECT_FALSE(W<QWidget>("pnlGrid")->isEnabled()) << c.descricao;
        EXPECT_TRUE(W<QWidget>("btPesquisa")->isEnabled()) << c.descricao;
        EXPECT_TRUE(W<QWidget>("rbSelecao")->isEnabled()) << c.descricao;
    }
}

TEST_F(EtiquetasTelaTest, NoSourceOpensAnEmptyListThatTypedReferencesFill)
{
    const QString antes = Soma(suite->Geral(), u"tt_gra"_s) + Soma(suite->Geral(), u"tt_pre"_s)
                          + Soma(suite->Geral(), u"tt_ean"_s);
    tela->SetSelecao(6);
    QTest::keyClick(W<QWidget>("edProdutoInicia"), Qt::Key_F4);   // F4 searches
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    ASSERT_TRUE(tela->EmResultado());
    EXPECT_EQ(Lista()->RecordCount(), 0);
    EXPECT_TRUE(W<QWidget>("btImprime")->isEnabled());
    EXPECT_FALSE(W<QWidget>("btPesquisa")->isEnabled());

    // The grade lookup answers the text it was given.
    QStringList pedidos;
    LocalizadoresPrograma().LocalizaGrade = [&](QString &ref, bool aceita) {
        pedidos << ref + (aceita ? u" (básica e barras)"_s : QString());
        if (ref.trimmed() == u"CALCA"_s) {
            ref = u"CAL200-AZ-M"_s;
            return true;
        }
        return false;
    };
    // The second price comes from the wholesale table.
    tela->btCancelaClick();
    {
        auto *segunda = W<QComboBox>("luTabelaSegundoPreco");
        segunda->setCurrentIndex(segunda->findData(QStringList{u"001"_s, u"2"_s}));
        ASSERT_GE(segunda->currentIndex(), 0);
        EXPECT_EQ(W<QComboBox>("luTabelaPreco")->currentText(), u"VAREJO"_s);   // the configured table
    }
    tela->btPesquisaClick();
    ASSERT_TRUE(tela->EmResultado());
    auto *grade = W<DBGrid>("grdProduto");
    const int colRef = grade->ColumnIndex(u"REFPRO"_s);
    ASSERT_GE(colRef, 0);
    const auto digitaReferencia = [&](const QString &texto) {
        Lista()->Append();
        Lista()->Post();
        const int linha = Lista()->RecNo() - 1;
        grade->model()->setData(grade->model()->index(linha, colRef), texto, Qt::EditRole);
        return linha;
    };
    Query ean(&suite->Geral());
    ean.SQL().Add(u"SELECT codean FROM tt_ean WHERE codmat = '    1' AND codcor = 1 AND codtam = 12"_s);
    ean.Open();
    const QString barras = ean.FieldByName(u"codean"_s).AsString().trimmed();

    struct Caso {
        QString digitado;
        QString referencia, descricao;
        double preco, segundo;
        QVariant promocional;
    };
    const Caso casos[] = {
        // A barcode: the grade item of that barcode, retail and wholesale prices.
        {barras, u"CAM100-PT-M"_s, u"CAMISETA BÁSICA"_s, 49.90, 42.415, QVariant()},
        // A basic reference: the cap, with its promotion in force.
        {u"BON300"_s, u"BON300"_s, u"BONÉ"_s, 39.90, 33.915, 34.90},
        // Nothing found: the grade lookup picks the jeans.
        {u"CALCA"_s, u"CAL200-AZ-M"_s, u"CALÇA JEANS"_s, 159.90, 135.915, QVariant()},
    };
    for (const Caso &c : casos) {
        digitaReferencia(c.digitado);
        EXPECT_EQ(Lista()->FieldByName(u"REFPRO"_s).AsString().trimmed(), c.referencia) << c.digitado.toStdString();
        EXPECT_EQ(Lista()->FieldByName(u"DESMAT"_s).AsString().trimmed(), c.descricao) << c.digitado.toStdString();
        EXPECT_NEAR(Lista()->FieldByName(u"PRECOV"_s).AsFloat(), c.preco, 1e-6) << c.digitado.toStdString();
        EXPECT_NEAR(Lista()->FieldByName(u"PRECOV2"_s).AsFloat(), c.segundo, 1e-6) << c.digitado.toStdString();
        if (c.promocional.isValid())
            EXPECT_NEAR(Lista()->FieldByName(u"PRECOP"_s).AsFloat(), c.promocional.toDouble(), 1e-6);
        else
            EXPECT_TRUE(Lista()->FieldByName(u"PRECOP"_s).IsNull()) << c.digitado.toStdString();
    }
    EXPECT_EQ(pedidos, QStringList{u"CALCA (básica e barras)"_s});

    // A text nothing resolves: the row stays as typed and nothing else happens.
    digitaReferencia(u"NADA123"_s);
    EXPECT_EQ(Lista()->FieldByName(u"REFPRO"_s).AsString().trimmed(), u"NADA123"_s);
    EXPECT_TRUE(Lista()->FieldByName(u"DESMAT"_s).IsNull());
    EXPECT_EQ(Lista()->RecordCount(), 4);

    // A quantity changed and a row deleted stay in the list only.
    Lista()->First();
    Lista()->Edit();
    Lista()->FieldByName(u"QTDETI"_s).SetValue(7);
    Lista()->Post();
    W<QWidget>("btnApagaRegistro")->setEnabled(true);
    tela->btnApagaRegistroClick();
    EXPECT_EQ(Lista()->RecordCount(), 3);
    tela->btZoomClick();   // the detail panel shows the current row
    SalvaTela(tela, u"etiquetas_produtos_lista"_s);

    Connection outra(u"outra_estacao"_s);
    outra.Open(testdb::params(suite->Name()));
    EXPECT_EQ(Soma(outra, u"tt_gra"_s) + Soma(outra, u"tt_pre"_s) + Soma(outra, u"tt_ean"_s), antes);
    tela->btCancelaClick();
    EXPECT_FALSE(Lista()->Active());
}

TEST_F(EtiquetasTelaTest, TypedKeysArePaddedAsStoredAndLookedUp)
{
    // DAV numbers: up to 8 characters padded with zeros, longer ones keep characters 3 to 10.
    tela->SetSelecao(4);
    Digita("DBNUMORC", u"123"_s);
    EXPECT_EQ(W<QLineEdit>("DBNUMORC")->text(), u"00000123"_s);
    Digita("DBNUMORC", u"1234567890"_s);
    EXPECT_EQ(W<QLineEdit>("DBNUMORC")->text(), u"34567890"_s);
    LocalizadoresPrograma().LocalizaOrcamento = [](QString &codfil, QString &numped) {
        codfil = u"002"_s;
        numped = u"00000042"_s;
        return true;
    };
    W<QWidget>("btNumOrc")->setEnabled(true);
    qobject_cast<QAbstractButton *>(W<QWidget>("btNumOrc"))->click();
    EXPECT_EQ(W<QComboBox>("cbFilOrc")->currentData().toString(), u"002"_s);
    EXPECT_EQ(W<QLineEdit>("DBNUMORC")->text(), u"00000042"_s);

    // Sale and purchase document numbers are blank-padded.
    tela->SetSelecao(3);
    Digita("ed_NumNot", u"12"_s);
    EXPECT_EQ(W<QLineEdit>("ed_NumNot")->text(), u"    12"_s);
    Digita("ed_NumEcf", u"7"_s);
    EXPECT_EQ(W<QLineEdit>("ed_NumEcf")->text(), u"  7"_s);
    tela->SetSelecao(0);
    Digita("ed_com_NumNot", u"345"_s);
    EXPECT_EQ(W<QLineEdit>("ed_com_NumNot")->text(), u"      345"_s);

    // A supplier code found in the suppliers' view fills both fields; an unknown one asks the
    // supplier lookup and takes the key it leaves.
    Escolhe("ed_com_filfor", u"001"_s);
    Digita("DB_com_codfor", u"101"_s);
    EXPECT_EQ(W<QLineEdit>("DB_com_codfor")->text(), u"   101"_s);
    QStringList fornecedores;
    LocalizadoresPrograma().LocalizaFornecedor = [&](QString &fil, QString &cod) {
        fornecedores << fil + u"/"_s + cod;
        fil = u"001"_s;
        cod = u"   102"_s;
        return true;
    };
    Digita("DB_com_codfor", u"999"_s);
    EXPECT_EQ(fornecedores, QStringList{u"001/   999"_s});
    EXPECT_EQ(W<QLineEdit>("DB_com_codfor")->text(), u"   102"_s);

    // Leaving an empty producer code with its box ticked opens the producer lookup.
    QStringList produtores;
    LocalizadoresPrograma().LocalizaProdutor = [&](QString &fil, QString &cod) {
        produtores << fil + u"/"_s + cod;
        fil = u"001"_s;
        cod = u"   101"_s;
        return true;
    };
    Marca("CheckBoxMarca");
    Digita("ComboDlgMarca", QString());
    ASSERT_EQ(produtores.size(), 1);
    EXPECT_EQ(W<QLineEdit>("ComboDlgMarca")->text(), u"   101"_s);
    EXPECT_EQ(W<QLabel>("lbNOMCLI")->text(), u"CONFECÇÕES ARAPUÃ LTDA"_s);

    // The product code of the catalogue: padded to 5 and looked up.
    tela->SetSelecao(5);
    QStringList produtos;
    LocalizadoresPrograma().LocalizaProduto = [&](QString &fil, QString &cod, bool, bool) {
        produtos << cod;
        fil = u"001"_s;
        return true;
    };
    Marca("ch_CodPro");
    Escolhe("cb_FilPro", u"001"_s);
    Digita("cd_CodPro", u"3"_s);
    EXPECT_EQ(produtos, QStringList{u"    3"_s});
    EXPECT_EQ(W<QLabel>("lbDESMAT")->text(), u"BONÉ"_s);

    // Without an installed lookup the user is told the search is not available.
    LocalizadoresPrograma().LocalizaProduto = nullptr;
    respostas.Clear();
    Digita("cd_CodPro", u"77"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{u"A pesquisa de produtos não está disponível nesta instalação."_s});
}

TEST_F(EtiquetasTelaTest, PurchasesOfTheMonthFillTheList)
{
    tela->SetSelecao(0);
    Periodo(90);
    W<QRadioButton>("rbQTDcomprada")->click();
    tela->btPesquisaClick();
    ASSERT_TRUE(tela->EmResultado()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_GT(Lista()->RecordCount(), 0);
    // The class columns carry the configured class names.
    EXPECT_EQ(Lista()->FieldByName(u"CLASS1"_s).DisplayLabel(), u"LINHA"_s);
    EXPECT_EQ(W<QCheckBox>("CheckBoxClasse1")->text(), u"LINHA"_s);
    EXPECT_EQ(W<QCheckBox>("CheckBoxClasse2")->text(), u"2ª CLASSE"_s);
    SalvaTela(tela, u"etiquetas_produtos"_s);
    QTest::keyClick(W<QWidget>("grdProduto"), Qt::Key_Escape);
    EXPECT_FALSE(tela->EmResultado());
}

TEST_F(EtiquetasTelaTest, TheListAsksOnceCountsWholeLabelsAndKeepsTheChosenFormat)
{
    // The search runs under the wait cursor; the print layout chosen in "Formato" stays
    // through the searches.
    tela->SetSelecao(0);
    Periodo(90);
    W<QRadioButton>("rbQTDcomprada")->click();
    bool emEspera = false;
    const auto ligacao = QObject::connect(Lista(), &Query::opened, [&] {
        emEspera = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    });
    tela->btPesquisaClick();
    QObject::disconnect(ligacao);
    EXPECT_TRUE(emEspera);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_TRUE(tela->EmResultado()) << respostas.Texts().join(u" | "_s).toStdString();
    auto *formato = W<QComboBox>("cbFormato");
    formato->setCurrentIndex(formato->findData(u"1"_s));
    ASSERT_EQ(formato->currentText(), u"GÔNDOLA 3 COLUNAS"_s);
    auto *grade = W<DBGrid>("grdProduto");
    // the list loads only the columns the screen and the prints read, on the same rows the
    // whole statement gives
    {
        TdmEtiquetasProd inteiro(suite->Db());
        inteiro.BuildSearch(tela->Filtros());
        inteiro.DinProduto->Open();
        EXPECT_GT(inteiro.DinProduto->FieldCount(), 150);
        EXPECT_LT(Lista()->FieldCount(), 60);
        EXPECT_EQ(inteiro.DinProduto->RecordCount(), Lista()->RecordCount());
        for (const char *campo : {"REFPRO", "QTDETI", "DESMAT", "PRECOV", "FATCON", "FILMAT", "CODMAT"})
            EXPECT_NE(Lista()->FindField(QString::fromLatin1(campo)), nullptr) << campo;
    }
    // purchased counts show as whole numbers of labels
    const int colQtd = grade->ColumnIndex(u"QTDETI"_s);
    ASSERT_GT(Lista()->RecordCount(), 0);
    for (int linha = 0; linha < Lista()->RecordCount(); ++linha) {
        const QString texto = grade->CellText(linha, colQtd);
        EXPECT_FALSE(texto.contains(u',')) << texto.toStdString();
    }
    QTest::keyClick(grade, Qt::Key_Escape);   // cancels the result
    tela->SetSelecao(6);
    QTest::keyClick(W<QWidget>("edProdutoInicia"), Qt::Key_F4);
    ASSERT_TRUE(tela->EmResultado());
    EXPECT_EQ(formato->currentText(), u"GÔNDOLA 3 COLUNAS"_s);
    EXPECT_EQ(formato->currentData().toString(), u"1"_s);

    // A reference nothing resolves, typed into a new row's cell and left with Enter: the grade
    // lookup opens once; cancelled, it does not come back while the row is worked on.
    int pesquisas = 0;
    LocalizadoresPrograma().LocalizaGrade = [&](QString &, bool) {
        ++pesquisas;
        return false;
    };
    Lista()->Append();
    Lista()->Post();
    ASSERT_EQ(Lista()->RecordCount(), 1);
    // F2 on the cell opens its editor, where the user types and leaves with Enter
    QApplication::setActiveWindow(tela);
    const auto digita = [&](int coluna, const QString &texto) {
        const QModelIndex celula = grade->model()->index(0, coluna);
        grade->setFocus();
        grade->setCurrentIndex(celula);
        QTest::keyClick(grade, Qt::Key_F2);
        QLineEdit *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (!editor)
            for (QLineEdit *e : grade->findChildren<QLineEdit *>())
                if (e->isVisible())
                    editor = e;
        ASSERT_NE(editor, nullptr) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                                    : "sem foco");
        editor->selectAll();
        QTest::keyClicks(editor, texto);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    };
    digita(grade->ColumnIndex(u"REFPRO"_s), u"NADA123"_s);
    EXPECT_EQ(pesquisas, 1);
    EXPECT_EQ(Lista()->FieldByName(u"REFPRO"_s).AsString().trimmed(), u"NADA123"_s);
    // the count typed into the next cell, and the row left
    digita(colQtd, u"27"_s);
    QTest::keyClick(grade, Qt::Key_Up);
    QTest::keyClick(grade, Qt::Key_Left);
    EXPECT_EQ(pesquisas, 1);
    EXPECT_EQ(grade->CellText(0, colQtd), u"27"_s);
}
