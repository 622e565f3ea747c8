// The registration clerk registers the jogger trousers at "Cadastro" of products.
#include "dia_da_loja.h"

#include "products/ljdcdpro.h"
#include "products/ljfcdpro.h"
#include "products/tela_produto.h"
#include "support/screenshot.h"

namespace diadaloja {

namespace {

// The grade item of that colour and size clicked in the product screen's items grid.
void ClicaItem(TfrmProduto *tela, int cor, int tam)
{
    DBGrid *g = tela->findChild<DBGrid *>(u"gdGrade"_s);
    ASSERT_NE(g, nullptr);
    MostraPaginas(g, tela);
    produto::ClicaItemDaGrade(g, cor, tam);
}

} // namespace

// "Produtos" > "Cadastro", "Novo": the description, basic reference, department, classes,
// season, purpose, NCM and federal taxes; the grade of two colours and two sizes with their
// references and units; per item its barcode, the jeans supplier TÊXTIL SERRA AZUL with its
// reference and the retail price; 18 % of ICMS in every state; F12. Another station reads every
// list as typed.
void DiaDaLoja::CadastroRegistraOProduto()
{
    ASSERT_NO_FATAL_FAILURE(Entra(road::kCadastro));
    auto *tela = AbrePeloMenu<TfrmProduto>(u"ProdutosCadastro"_s, u"frmProduto"_s);
    ASSERT_NE(tela, nullptr);
    QApplication::setActiveWindow(frmMenu);
    Em<QAbstractButton>(tela, "btNovo")->click();
    QApplication::processEvents();
    ASSERT_TRUE(tela->Edicao()) << Avisos().join(u'|').toStdString();
    EXPECT_EQ(Avisos(), QStringList());
    dia.codmat = Em<QLineEdit>(tela, "EditCodigo")->text().trimmed().rightJustified(5, u' ');
    ASSERT_FALSE(dia.codmat.trimmed().isEmpty());

    Escreve(tela, "edDESMAT", u"CALÇA JOGGER TACTEL"_s);
    Escreve(tela, "edREFBAS", u"JOG900"_s);
    Escolhe(tela, "cbDepto", u"VESTUÁRIO"_s);
    Escolhe(tela, "cbClasse1", u"MASCULINO"_s);
    Escolhe(tela, "cbClasse2", u"ADULTO"_s);
    Escolhe(tela, "cbClasse3", u"ESPORTE"_s);
    Escolhe(tela, "cbClasse4", u"SINTÉTICO"_s);
    Escolhe(tela, "cbSaz", u"ANO TODO"_s);
    Escolhe(tela, "cbCTR", u"LOJA"_s);
    Escolhe(tela, "cb_Finalidade", u"0 - MERCADORIA PARA REVENDA"_s);
    EXPECT_EQ(Avisos(), QStringList());
    Escreve(tela, "cd_CodNCM", u"62034300"_s);
    // no tax model for this NCM: the taxes stay as the clerk types them
    EXPECT_EQ(Avisos(), QStringList{u"Não existem um modelo padrão de impostos para esse NCM.\r\nImpostos não serão atualizados."_s});
    Escolhe(tela, "cb_SITIPI", u"53 - "_s);
    Escolhe(tela, "cb_CODENQ", u"999"_s);
    Escolhe(tela, "cbRESIPI", u"0,00"_s);
    Escolhe(tela, "cbRESIRR", u"0,00"_s);
    EXPECT_EQ(Avisos(), QStringList());

    // the grade: each item with its reference, its purchase price, its gross weight and its units
    Escolhe(tela, "cbGrade", u"COR E TAMANHO"_s);
    auto *grade = Em<DBGrid>(tela, "gdGrade");
    for (const Item &item : kItens) {
        SCOPED_TRACE(item.refpro.toStdString());
        ASSERT_NO_FATAL_FAILURE(produto::InsereItemDaGrade(tela, grade, item.cor, item.tam, item.refpro));
        ASSERT_NO_FATAL_FAILURE(produto::DigitaNaCelula(grade, u"PRECOM"_s, u"58"_s));
        ASSERT_NO_FATAL_FAILURE(produto::DigitaNaCelula(grade, u"PESBRU"_s, u"0,45"_s));
        for (const QString &unidade : {u"UNIDAD"_s, u"UNIFOR"_s})
            produto::DaNaCelula(grade, unidade, u"UN"_s);
        EXPECT_EQ(Avisos(), QStringList{u"Referência informada não é um código EAN válido."_s});
    }
    ASSERT_EQ(grade->DataSet()->RecordCount(), 4);

    // per item: the barcode, the supplier with its reference, the retail price
    for (const Item &item : kItens) {
        SCOPED_TRACE(item.refpro.toStdString());
        ASSERT_NO_FATAL_FAILURE(ClicaItem(tela, item.cor, item.tam));
        auto *refs = Em<DBGrid>(tela, "gdRefVenda");
        MostraPaginas(refs, tela);
        refs->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(refs->DataSet()->RecordCount(), 1);
        produto::DigitaNaCelula(refs, u"CODEAN"_s, item.barras);
        produto::EscolheNaCelula(refs, u"DESEAN"_s, u"EAN-13"_s);
        auto *fornecedores = Em<DBGrid>(tela, "gdPxF");
        MostraPaginas(fornecedores, tela);
        Em<QAbstractButton>(tela, "btInsereFor")->click();
        // the grid shows no line for a supplier being added to an item that has none: its
        // cells are written as the grid writes a typed cell
        ASSERT_TRUE(fornecedores->OnCellWrite(u"FILFOR"_s, u"001"_s));
        ASSERT_TRUE(fornecedores->OnCellWrite(u"CODFOR"_s, u"102"_s));
        // the supplier's price, typed into its line
        produto::DigitaNaCelula(fornecedores, u"PRECOM"_s, u"58"_s);
        auto *compra = Em<DBGrid>(tela, "ICM");
        MostraPaginas(compra, tela);
        ASSERT_TRUE(compra->DataSet()->Locate(u"CODFOR"_s, u"   102"_s));
        produto::DigitaNaCelula(compra, u"REFFOR"_s, item.refFornecedor);
        auto *precos = Em<DBGrid>(tela, "gdPreco");
        MostraPaginas(precos, tela);
        ASSERT_TRUE(precos->DataSet()->Locate(u"DESPRE"_s, u"VAREJO"_s));
        produto::DigitaNaCelula(precos, u"PRECOV"_s, u"129,9"_s);
        EXPECT_EQ(Avisos(), QStringList());
    }
    // 18 % of ICMS in each state
    auto *estados = Em<DBGrid>(tela, "gdIUF");
    MostraPaginas(estados, tela);
    ASSERT_GT(estados->DataSet()->RecordCount(), 0);
    for (estados->DataSet()->First(); !estados->DataSet()->Eof(); estados->DataSet()->Next())
        produto::EscolheNaCelula(estados, u"RESICM"_s, u"5"_s);
    EXPECT_EQ(Avisos(), QStringList());
    ASSERT_NO_FATAL_FAILURE(ClicaItem(tela, 1, 12));
    SalvaTela(tela->parentWidget(), u"dia_cadastro_produto"_s);

    Tecla(tela, Qt::Key_F12);
    EXPECT_EQ(Avisos(), QStringList());
    EXPECT_FALSE(tela->Edicao());

    // another station: the product, its items with their units, barcodes, supplier,
    // supplier's references, prices and state taxes
    EXPECT_EQ(Valor(u"SELECT desmat || '|' || refbas || '|' || codncm || '|' || sitipi || '|' || depart || '|' || "
                    "class2 || '|' || class3 || '|' || class4 || '|' || codsaz || '|' || codfps FROM tt_pro "
                    "WHERE filmat = '001' AND codmat = '%1'"_s.arg(dia.codmat))
                  .toString(),
              u"CALÇA JOGGER TACTEL|JOG900|62034300|53|1|10|30|20|10|0"_s);
    QStringList itens, barras, fornecedores, precos;
    for (const Item &item : kItens) {
        itens << item.refpro + u"|UN|UN|58.00|0.450"_s;
        barras << item.refpro + u'|' + item.barras + u"|1"_s;
        fornecedores << item.refpro + u"|102|F|58.00|"_s + item.refFornecedor;
        precos << item.refpro + u"|129.90"_s;
    }
    for (QStringList *l : {&itens, &barras, &fornecedores, &precos})
        l->sort();
    EXPECT_EQ(PorItem(u"g.unidad || '|' || g.unifor || '|' || to_char(g.precom, 'FM9990.00') || '|' || to_char(g.pesbru, 'FM990.000')"_s, u"tt_gra g"_s,
                      u"g.filmat = gra.filmat AND g.codmat = gra.codmat AND g.codcor = gra.codcor AND g.codtam = gra.codtam"_s),
              itens);
    EXPECT_EQ(PorItem(u"trim(ean.codean) || '|' || ean.usoean"_s, u"tt_ean ean"_s,
                      u"ean.filmat = gra.filmat AND ean.codmat = gra.codmat AND ean.codcor = gra.codcor"
                      " AND ean.codtam = gra.codtam"_s),
              barras);
    EXPECT_EQ(PorItem(u"trim(pxf.codfor) || '|' || pxf.tipfor || '|' || to_char(pxf.precom, 'FM9990.00') || '|' || ref.reffor"_s,
                      u"tt_pxf pxf JOIN tt_ref ref ON ref.filmat = pxf.filmat AND ref.codmat = pxf.codmat"
                      " AND ref.codcor = pxf.codcor AND ref.codtam = pxf.codtam AND ref.codfor = pxf.codfor"_s,
                      u"pxf.filmat = gra.filmat AND pxf.codmat = gra.codmat AND pxf.codcor = gra.codcor"
                      " AND pxf.codtam = gra.codtam"_s),
              fornecedores);
    EXPECT_EQ(PorItem(u"to_char(pre.precov, 'FM9990.00')"_s, u"tt_pre pre"_s,
                      u"pre.filmat = gra.filmat AND pre.codmat = gra.codmat AND pre.codcor = gra.codcor"
                      " AND pre.codtam = gra.codtam AND pre.filpre = '001' AND pre.codpre = 1"_s),
              precos);
    const QStringList estadosGravados =
        Linhas(u"SELECT estado || '|' || resicm FROM tt_iuf WHERE filmat = '001' AND codmat = '%1' ORDER BY 1"_s.arg(dia.codmat));
    ASSERT_FALSE(estadosGravados.isEmpty());
    for (const QString &e : estadosGravados)
        EXPECT_TRUE(e.endsWith(u"|5"_s)) << e.toStdString();
    Fecha(u"frmProduto"_s);
}

} // namespace diadaloja
