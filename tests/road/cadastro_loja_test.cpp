// The registration clerk's part of the buying and stocking day on the demo store: "Cadastro" of
// products chosen in the menu, a new pair of shorts typed in with two colours and two sizes, a
// sales reference and a barcode per item, its supplier with the supplier's reference, its NCM,
// its federal and state taxes and its retail price; F12; another station reads every list. The
// code typed into a new "Cadastro" screen shows every list as saved. Then two stations on the
// product: the one that saves second is refused in Portuguese, its typed price kept and nothing
// written; loaded again, the price typed once more is saved once.
#include "dia_de_entrega.h"

#include "platform/widgets/dbgrid.h"
#include "products/ljdcdpro.h"
#include "products/ljfcdpro.h"
#include "products/products_forms.h"
#include "products/tela_produto.h"
#include "support/screenshot.h"
#include "support/teclado.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// The new product's items: colour and size codes of grade 1 ("COR E TAMANHO"), the grade
// reference, the barcode and the store's own code printed on its tags (the sales references).
struct Item {
    int cor, tam;
    QString refpro, barras, interno, refFornecedor;
};
const Item kItens[] = {
    {1, 12, u"BER900-PT-M"_s, u"7891234509017"_s, u"2000000090016"_s, u"SA-BC90-PT-M"_s},
    {1, 13, u"BER900-PT-G"_s, u"7891234509024"_s, u"2000000090023"_s, u"SA-BC90-PT-G"_s},
    {3, 12, u"BER900-AZ-M"_s, u"7891234509031"_s, u"2000000090030"_s, u"SA-BC90-AZ-M"_s},
    {3, 13, u"BER900-AZ-G"_s, u"7891234509048"_s, u"2000000090047"_s, u"SA-BC90-AZ-G"_s},
};

// The new product's rows as another station reads them, each list as "key|values" lines.
const QString kSqlProduto =
    u"SELECT desmat || '|' || refbas || '|' || codncm || '|' || sitipi || '|' || sitpis || '|' || sitcof || '|' || "
    "codenq || '|' || depart || '|' || class1 || '|' || class2 || '|' || class3 || '|' || class4 || '|' || codsaz "
    "FROM tt_pro WHERE filmat = '001' AND codmat = '%1'"_s;
const QString kSqlListas[] = {
    // the grade items
    u"SELECT codcor || '/' || codtam || '|' || refpro || '|' || unidad || '|' || unifor FROM tt_gra "
    "WHERE filmat = '001' AND codmat = '%1' ORDER BY 1"_s,
    // the sales references and barcodes
    u"SELECT codcor || '/' || codtam || '|' || codean || '|' || usoean FROM tt_ean "
    "WHERE filmat = '001' AND codmat = '%1' ORDER BY 1"_s,
    // the supplier of each item and its reference
    u"SELECT codcor || '/' || codtam || '|' || trim(codfor) || '|' || tipfor FROM tt_pxf "
    "WHERE filmat = '001' AND codmat = '%1' ORDER BY 1"_s,
    u"SELECT codcor || '/' || codtam || '|' || trim(codfor) || '|' || reffor FROM tt_ref "
    "WHERE filmat = '001' AND codmat = '%1' ORDER BY 1"_s,
    // the retail price of each item
    u"SELECT codcor || '/' || codtam || '|' || to_char(precov, 'FM9990.00') FROM tt_pre "
    "WHERE filmat = '001' AND codmat = '%1' AND filpre = '001' AND codpre = 1 ORDER BY 1"_s,
    // the state rows
    u"SELECT estado || '|' || resicm FROM tt_iuf WHERE filmat = '001' AND codmat = '%1' ORDER BY 1"_s,
};

} // namespace

class CadastroDaLoja : public road::DiaDeEntrega {
protected:
    static void SetUpTestSuite()
    {
        DiaDeEntrega::SetUpTestSuite();
        RegisterProductsForms();
    }

    // ---- the product screen, as the clerk works it

    TfrmProduto *tela = nullptr;

    template <typename T>
    T *W(const char *nome) const
    {
        return teclado::Em<T>(tela, nome);
    }
    // The clerk's keys and clicks on the screen.
    void Mostra(const char *aba) { teclado::MostraPaginas(W<QWidget>(aba), tela); }
    void Escreve(const char *nome, const QString &texto) { teclado::Escreve(tela, nome, texto); }
    void Escolhe(const char *nome, const QString &texto) { teclado::Escolhe(tela, nome, texto); }
    void Tecla(Qt::Key tecla) { teclado::Tecla(tela, tecla); }

    // The grade item of that colour and size clicked in the items' grid.
    void ClicaItem(int cor, int tam)
    {
        Mostra("tsItens");
        produto::ClicaItemDaGrade(W<DBGrid>("gdGrade"), cor, tam);
    }
};

TEST_F(CadastroDaLoja, TheClerkRegistersShortsWithColoursSizesBarcodesAndTheirSupplier)
{
    ASSERT_NO_FATAL_FAILURE(Entra(road::kCadastro));
    // the clerk registers products; she neither buys nor receives
    EXPECT_FALSE(ItemMenu(u"MenuRegistroDePedidos"_s)->isEnabled());
    EXPECT_FALSE(ItemMenu(u"MenuRecepcao"_s)->isEnabled());
    tela = AbrePeloMenu<TfrmProduto>(u"ProdutosCadastro"_s, u"frmProduto"_s);
    ASSERT_NE(tela, nullptr);
    QApplication::setActiveWindow(frmMenu);
    W<QAbstractButton>("btNovo")->click();
    QApplication::processEvents();
    ASSERT_TRUE(tela->Edicao()) << Avisos().join(u'|').toStdString();
    EXPECT_EQ(Avisos(), QStringList());
    const QString codmat = W<QLineEdit>("EditCodigo")->text().trimmed().rightJustified(5, u' ');
    ASSERT_FALSE(codmat.trimmed().isEmpty());

    // the product page: description, basic reference, classification, NCM and federal taxes
    Escreve("edDESMAT", u"BERMUDA CARGO TACTEL"_s);
    Escreve("edREFBAS", u"BER900"_s);
    Escolhe("cbDepto", u"VESTUÁRIO"_s);
    Escolhe("cbClasse1", u"MASCULINO"_s);
    Escolhe("cbClasse2", u"ADULTO"_s);
    Escolhe("cbClasse3", u"ESPORTE"_s);
    Escolhe("cbClasse4", u"SINTÉTICO"_s);
    Escolhe("cbSaz", u"PRIMAVERA-VERÃO"_s);
    Escolhe("cbCTR", u"LOJA"_s);
    Escolhe("cb_Finalidade", u"0 - MERCADORIA PARA REVENDA"_s);
    EXPECT_EQ(Avisos(), QStringList());
    Escreve("cd_CodNCM", u"62034300"_s);
    // an NCM without a tax model: the clerk is told the taxes stay as typed
    EXPECT_EQ(Avisos(), QStringList{u"Não existe um modelo padrão de impostos para esse NCM.\r\nImpostos não serão atualizados."_s});
    Escolhe("cb_SITIPI", u"53 - "_s);
    Escolhe("cb_CODENQ", u"999"_s);
    Escolhe("cbRESIPI", u"0,00"_s);
    Escolhe("cbRESIRR", u"0,00"_s);
    EXPECT_EQ(Avisos(), QStringList());

    // the grade: two colours and two sizes, each item with its reference and units
    Mostra("tsItens");
    Escolhe("cbGrade", u"COR E TAMANHO"_s);
    auto *grade = W<DBGrid>("gdGrade");
    for (const Item &item : kItens) {
        SCOPED_TRACE(item.refpro.toStdString());
        ASSERT_NO_FATAL_FAILURE(produto::InsereItemDaGrade(tela, grade, item.cor, item.tam, item.refpro));
        for (const QString &unidade : {u"UNIDAD"_s, u"UNIFOR"_s})
            produto::DaNaCelula(grade, unidade, u"UN"_s);
        // a reference that is no barcode: the notice, and the reference kept
        EXPECT_EQ(Avisos(), QStringList{u"Referência informada não é um código EAN válido."_s});
    }
    ASSERT_EQ(grade->DataSet()->RecordCount(), 4);

    // per item: the barcode and the store's code, the supplier with its reference, the price
    for (const Item &item : kItens) {
        SCOPED_TRACE(item.refpro.toStdString());
        ASSERT_NO_FATAL_FAILURE(ClicaItem(item.cor, item.tam));
        Mostra("tsRefVenda");
        // the grid entered starts the item's first row
        auto *refs = W<DBGrid>("gdRefVenda");
        refs->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(refs->DataSet()->RecordCount(), 1);
        produto::DigitaNaCelula(refs, u"CODEAN"_s, item.barras);
        produto::EscolheNaCelula(refs, u"DESEAN"_s, u"EAN-13"_s);
        W<QAbstractButton>("btInsereRefVen")->click();
        produto::DigitaNaCelula(refs, u"CODEAN"_s, item.interno);
        produto::EscolheNaCelula(refs, u"DESEAN"_s, u"CÓDIGO INTERNO"_s);
        Mostra("tsFornecedores");
        W<QAbstractButton>("btInsereFor")->click();
        {
            // the grid shows no line for a supplier being added to an item that has none: its
            // cells are written as the grid writes a typed cell
            auto *g = W<DBGrid>("gdPxF");
            ASSERT_TRUE(g->OnCellWrite(u"FILFOR"_s, u"001"_s));
            ASSERT_TRUE(g->OnCellWrite(u"CODFOR"_s, u"102"_s));
        }
        Mostra("tsRefCompra");
        auto *compra = W<DBGrid>("ICM");
        ASSERT_TRUE(compra->DataSet()->Locate(u"CODFOR"_s, u"   102"_s));
        produto::DigitaNaCelula(compra, u"REFFOR"_s, item.refFornecedor);
        Mostra("tsTabelaPreco");
        auto *precos = W<DBGrid>("gdPreco");
        ASSERT_TRUE(precos->DataSet()->Locate(u"DESPRE"_s, u"VAREJO"_s));
        produto::DigitaNaCelula(precos, u"PRECOV"_s, u"89,9"_s);
        EXPECT_EQ(Avisos(), QStringList());
    }
    // the state taxes: 18 % in each state of the branches
    Mostra("tsEstaduais");
    auto *estados = W<DBGrid>("gdIUF");
    ASSERT_GT(estados->DataSet()->RecordCount(), 0);
    for (estados->DataSet()->First(); !estados->DataSet()->Eof(); estados->DataSet()->Next())
        produto::EscolheNaCelula(estados, u"RESICM"_s, u"5"_s);
    EXPECT_EQ(Avisos(), QStringList());
    ASSERT_NO_FATAL_FAILURE(ClicaItem(1, 12));
    SalvaTela(tela->parentWidget(), u"road_cadastro_produto"_s);

    // F12 saves: the screen leaves edit mode and another station reads every list
    Tecla(Qt::Key_F12);
    EXPECT_EQ(Avisos(), QStringList());
    EXPECT_FALSE(tela->Edicao());
    EXPECT_EQ(Valor(kSqlProduto.arg(codmat)).toString(),
              u"BERMUDA CARGO TACTEL|BER900|62034300|53|01|01|999|1|1|10|30|20|20"_s);
    QStringList itens, barras, fornecedores, refsFornecedor, precos;
    for (const Item &item : kItens) {
        const QString chave = u"%1/%2|"_s.arg(item.cor).arg(item.tam);
        itens << chave + item.refpro + u"|UN|UN"_s;
        barras << chave + item.barras + u"|1"_s << chave + item.interno + u"|2"_s;
        fornecedores << chave + u"102|F"_s;
        refsFornecedor << chave + u"102|"_s + item.refFornecedor;
        precos << chave + u"89.90"_s;
    }
    for (QStringList *l : {&itens, &barras, &fornecedores, &refsFornecedor, &precos})
        l->sort();
    const QStringList estadosGravados = Linhas(kSqlListas[5].arg(codmat));
    EXPECT_EQ(Linhas(kSqlListas[0].arg(codmat)), itens);
    EXPECT_EQ(Linhas(kSqlListas[1].arg(codmat)), barras);
    EXPECT_EQ(Linhas(kSqlListas[2].arg(codmat)), fornecedores);
    EXPECT_EQ(Linhas(kSqlListas[3].arg(codmat)), refsFornecedor);
    EXPECT_EQ(Linhas(kSqlListas[4].arg(codmat)), precos);
    ASSERT_FALSE(estadosGravados.isEmpty());
    for (const QString &e : estadosGravados)
        EXPECT_TRUE(e.endsWith(u"|5"_s)) << e.toStdString();
    const auto listas = [&] {
        QList<QStringList> l;
        for (const QString &sql : kSqlListas)
            l << Linhas(sql.arg(codmat));
        return l;
    };
    const QList<QStringList> gravado = listas();
    Fecha(u"frmProduto"_s);

    // ---- the product typed again into a new screen shows every list as saved
    tela = AbrePeloMenu<TfrmProduto>(u"ProdutosCadastro"_s, u"frmProduto"_s);
    ASSERT_NE(tela, nullptr);
    QApplication::setActiveWindow(frmMenu);
    ASSERT_NO_FATAL_FAILURE(Escreve("EditCodigo", codmat.trimmed()));
    ASSERT_TRUE(tela->Edicao()) << Avisos().join(u'|').toStdString();
    EXPECT_EQ(Avisos(), QStringList());
    TdmProduto &dados = tela->Dados();
    EXPECT_EQ(W<QLineEdit>("edDESMAT")->text(), u"BERMUDA CARGO TACTEL"_s);
    EXPECT_EQ(W<QLineEdit>("cd_CodNCM")->text(), u"62034300"_s);
    for (const auto &[combo, texto] : {std::pair{"cbClasse2", u"ADULTO"_s}, {"cbClasse3", u"ESPORTE"_s},
                                       {"cbClasse4", u"SINTÉTICO"_s}, {"cbSaz", u"PRIMAVERA-VERÃO"_s}})
        EXPECT_EQ(W<QComboBox>(combo)->currentText(), texto) << combo;
    EXPECT_TRUE(W<QComboBox>("cb_SITIPI")->currentText().startsWith(u"53"_s));
    for (const Item &item : kItens) {
        SCOPED_TRACE(item.refpro.toStdString());
        ASSERT_NO_FATAL_FAILURE(ClicaItem(item.cor, item.tam));
        EXPECT_EQ(dados.Grade->FieldByName(u"REFPRO"_s).AsString(), item.refpro);
        Mostra("tsRefVenda");
        QStringList codigos;
        for (dados.RefVenda->First(); !dados.RefVenda->Eof(); dados.RefVenda->Next())
            codigos << dados.RefVenda->FieldByName(u"CODEAN"_s).AsString().trimmed();
        codigos.sort();
        EXPECT_EQ(codigos, (QStringList{item.interno, item.barras}));
        Mostra("tsFornecedores");
        ASSERT_EQ(dados.PxF->RecordCount(), 1);
        EXPECT_EQ(dados.PxF->FieldByName(u"NOMCLI"_s).AsString(), u"TÊXTIL SERRA AZUL S.A."_s);
        Mostra("tsRefCompra");
        ASSERT_TRUE(dados.RefCompra->Locate(u"CODFOR"_s, u"   102"_s));
        EXPECT_EQ(dados.RefCompra->FieldByName(u"REFFOR"_s).AsString(), item.refFornecedor);
        Mostra("tsTabelaPreco");
        ASSERT_TRUE(dados.Preco->Locate(u"DESPRE"_s, u"VAREJO"_s));
        EXPECT_EQ(dados.Preco->FieldByName(u"PRECOV"_s).AsFloat(), 89.9);
    }
    EXPECT_EQ(Avisos(), QStringList());

    // ---- two stations: while this clerk types the black M's new price, a clerk at another
    // station saves the same product with her own description and price for that item. F12
    // here is refused in Portuguese, nothing written, the typed price kept; abandoned and
    // loaded again, the product shows the other station's values, and the price typed again
    // is saved once.
    ASSERT_NO_FATAL_FAILURE(ClicaItem(1, 12));
    Mostra("tsTabelaPreco");
    ASSERT_TRUE(dados.Preco->Locate(u"DESPRE"_s, u"VAREJO"_s));
    produto::DigitaNaCelula(W<DBGrid>("gdPreco"), u"PRECOV"_s, u"79,9"_s);
    outra.ExecuteDirect(u"UPDATE tt_pro SET desmat = 'BERMUDA CARGO TACTEL RIPSTOP', atu_em = localtimestamp(0)"
                        " WHERE filmat = '001' AND codmat = '%1';"
                        "UPDATE tt_pre SET precov = 84.90 WHERE filmat = '001' AND codmat = '%1' AND codcor = 1"
                        " AND codtam = 12 AND filpre = '001' AND codpre = 1"_s.arg(codmat));
    QList<QStringList> daOutra = gravado;
    daOutra[4].replaceInStrings(u"1/12|89.90"_s, u"1/12|84.90"_s);
    Tecla(Qt::Key_F12);
    const QStringList recusa = Avisos();
    ASSERT_EQ(recusa.size(), 1) << recusa.join(u'|').toStdString();
    EXPECT_TRUE(recusa.at(0).contains(u"alterado ou excluído em outra estação"_s)) << recusa.at(0).toStdString();
    EXPECT_TRUE(tela->Edicao());
    ASSERT_TRUE(dados.Preco->Locate(u"DESPRE"_s, u"VAREJO"_s));
    EXPECT_EQ(dados.Preco->FieldByName(u"PRECOV"_s).AsFloat(), 79.9);
    EXPECT_EQ(listas(), daOutra);
    EXPECT_EQ(Valor(kSqlProduto.arg(codmat)).toString().section(u'|', 0, 0), u"BERMUDA CARGO TACTEL RIPSTOP"_s);

    respostas.Queue(mb::IDYES);
    W<QAbstractButton>("btDesfaz")->click();
    QApplication::processEvents();
    EXPECT_EQ(Avisos(), QStringList{u"Foram alterados dados do produto. Deseja abandonar as alterações?"_s});
    ASSERT_FALSE(tela->Edicao());
    ASSERT_NO_FATAL_FAILURE(Escreve("EditCodigo", codmat.trimmed()));
    ASSERT_TRUE(tela->Edicao()) << Avisos().join(u'|').toStdString();
    EXPECT_EQ(W<QLineEdit>("edDESMAT")->text(), u"BERMUDA CARGO TACTEL RIPSTOP"_s);
    ASSERT_NO_FATAL_FAILURE(ClicaItem(1, 12));
    Mostra("tsTabelaPreco");
    ASSERT_TRUE(dados.Preco->Locate(u"DESPRE"_s, u"VAREJO"_s));
    EXPECT_EQ(dados.Preco->FieldByName(u"PRECOV"_s).AsFloat(), 84.9);
    produto::DigitaNaCelula(W<DBGrid>("gdPreco"), u"PRECOV"_s, u"79,9"_s);
    Tecla(Qt::Key_F12);
    EXPECT_EQ(Avisos(), QStringList());
    EXPECT_FALSE(tela->Edicao());
    QList<QStringList> depois = gravado;
    depois[4].replaceInStrings(u"1/12|89.90"_s, u"1/12|79.90"_s);
    EXPECT_EQ(listas(), depois);
    Fecha(u"frmProduto"_s);
}

// Every product of the demo store opens in "Cadastro" and saves unchanged with F12: the store
// holds what the product page asks for (lists, units, taxes).
TEST_F(CadastroDaLoja, EveryDemoProductSavesAsItStands)
{
    ASSERT_NO_FATAL_FAILURE(Entra(road::kCadastro));
    tela = AbrePeloMenu<TfrmProduto>(u"ProdutosCadastro"_s, u"frmProduto"_s);
    ASSERT_NE(tela, nullptr);
    QApplication::setActiveWindow(frmMenu);
    for (const QString &codmat : Linhas(u"SELECT codmat FROM tt_pro WHERE filmat = '001' ORDER BY codmat"_s)) {
        SCOPED_TRACE(codmat.toStdString());
        ASSERT_NO_FATAL_FAILURE(Escreve("EditCodigo", codmat.trimmed()));
        const QStringList aoCarregar = Avisos();
        if (!tela->Edicao()) {
            ADD_FAILURE() << "não abriu: " << aoCarregar.join(u'|').toStdString();
            continue;
        }
        Tecla(Qt::Key_F12);
        const QStringList aoSalvar = Avisos();
        EXPECT_EQ(aoCarregar + aoSalvar, QStringList());
        EXPECT_FALSE(tela->Edicao());
        if (tela->Edicao()) {
            respostas.Queue(mb::IDYES);
            W<QAbstractButton>("btDesfaz")->click();
            QApplication::processEvents();
            Avisos();
        }
    }
    Fecha(u"frmProduto"_s);
}
