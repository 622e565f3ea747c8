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

// A grid of the product screen, its pages brought to the front and the focus in it.
DBGrid *Grade(TfrmProduto *tela, const char *nome)
{
    auto *g = Em<DBGrid>(tela, nome);
    if (g) {
        MostraPaginas(g, tela);
        g->setFocus();
        QApplication::processEvents();
    }
    return g;
}

// A new item typed into the items grid: "Inclui", its colour and size, its reference, the
// purchase price, the gross weight and both units.
void NovoItemDaGrade(TfrmProduto *tela, DBGrid *grade, const Item &item)
{
    ASSERT_NO_FATAL_FAILURE(produto::InsereItemDaGrade(tela, grade, item.cor, item.tam, item.refpro));
    ASSERT_NO_FATAL_FAILURE(produto::DigitaNaCelula(grade, u"PRECOM"_s, u"58"_s));
    ASSERT_NO_FATAL_FAILURE(produto::DigitaNaCelula(grade, u"PESBRU"_s, u"0,45"_s));
    for (const QString &unidade : {u"UNIDAD"_s, u"UNIFOR"_s})
        produto::DaNaCelula(grade, unidade, u"UN"_s);
}

// A new item's codes, clicked in the items grid: its barcode, the jeans supplier with its price
// and the supplier's reference, the retail price.
void CodigosDoItem(TfrmProduto *tela, const Item &item)
{
    ASSERT_NO_FATAL_FAILURE(ClicaItem(tela, item.cor, item.tam));
    auto *refs = Grade(tela, "gdRefVenda");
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
    auto *compra = Grade(tela, "ICM");
    ASSERT_TRUE(compra->DataSet()->Locate(u"CODFOR"_s, u"   102"_s));
    produto::DigitaNaCelula(compra, u"REFFOR"_s, item.refFornecedor);
    auto *precos = Grade(tela, "gdPreco");
    ASSERT_TRUE(precos->DataSet()->Locate(u"DESPRE"_s, u"VAREJO"_s));
    produto::DigitaNaCelula(precos, u"PRECOV"_s, u"129,9"_s);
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
    EXPECT_EQ(Avisos(), QStringList{u"Não existe um modelo padrão de impostos para esse NCM.\r\nImpostos não serão atualizados."_s});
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
        ASSERT_NO_FATAL_FAILURE(NovoItemDaGrade(tela, grade, item));
        EXPECT_EQ(Avisos(), QStringList{u"Referência informada não é um código EAN válido."_s});
    }
    ASSERT_EQ(grade->DataSet()->RecordCount(), 4);

    // per item: the barcode, the supplier with its reference, the retail price
    for (const Item &item : kItens) {
        SCOPED_TRACE(item.refpro.toStdString());
        ASSERT_NO_FATAL_FAILURE(CodigosDoItem(tela, item));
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

namespace diadaloja {

namespace {

// The supplier's references of the product's items as "reference|supplier's reference".
QString SqlReferenciasFornecedor(const QString &codmat)
{
    return u"SELECT gra.refpro || '|' || ref.reffor FROM tt_ref ref JOIN tt_gra gra ON gra.filmat = ref.filmat"
           " AND gra.codmat = ref.codmat AND gra.codcor = ref.codcor AND gra.codtam = ref.codtam"
           " WHERE ref.filmat = '001' AND ref.codmat = '%1' AND ref.codfor = '   102' ORDER BY 1"_s.arg(codmat);
}

// The product's barcodes as "reference|barcode", EAN-13 only (the old references the receipt kept
// are of another class).
QString SqlBarras(const QString &codmat)
{
    return u"SELECT gra.refpro || '|' || trim(ean.codean) FROM tt_ean ean JOIN tt_gra gra ON gra.filmat = ean.filmat"
           " AND gra.codmat = ean.codmat AND gra.codcor = ean.codcor AND gra.codtam = ean.codtam"
           " WHERE ean.filmat = '001' AND ean.codmat = '%1' AND ean.usoean = 1 ORDER BY 1"_s.arg(codmat);
}

} // namespace

// The product opened in "Cadastro" by its code, in edit mode; on the screen given, when it is
// open already.
TfrmProduto *DiaDaLoja::AbreOProduto(TfrmProduto *tela)
{
    if (!tela)
        tela = AbrePeloMenu<TfrmProduto>(u"ProdutosCadastro"_s, u"frmProduto"_s);
    if (!tela)
        return nullptr;
    QApplication::setActiveWindow(frmMenu);
    Escreve(tela, "EditCodigo", dia.codmat.trimmed());
    EXPECT_TRUE(tela->Edicao()) << Avisos().join(u'|').toStdString();
    return tela->Edicao() ? tela : nullptr;
}

// The second morning the registration clerk opens the joggers again: the supplier renamed the
// black M, whose reference she changes in its purchase codes; the black M goes up to R$ 139,90;
// the blue M is no longer made, and she switches it off; the black P comes in, with its code,
// supplier, reference and price. The barcode 7891234519030 on the blue M is the black G's box
// label: she takes it off the blue M and types it on the black G; F12, once. Another station reads
// each change and what stayed as it was.
void DiaDaLoja::CadastroAlteraOProduto()
{
    ASSERT_NO_FATAL_FAILURE(Entra(road::kCadastro));
    TfrmProduto *tela = AbreOProduto();
    ASSERT_NE(tela, nullptr);
    const QStringList referencias = Linhas(SqlReferenciasFornecedor(dia.codmat));
    const QStringList barras = Linhas(SqlBarras(dia.codmat));

    // the black M: its supplier's reference, its retail price
    ASSERT_NO_FATAL_FAILURE(ClicaItem(tela, 1, 12));
    auto *compra = Grade(tela, "ICM");
    ASSERT_TRUE(compra->DataSet()->Locate(u"CODFOR"_s, u"   102"_s));
    produto::DigitaNaCelula(compra, u"REFFOR"_s, u"SA-JG95-PT-M"_s);
    auto *precos = Grade(tela, "gdPreco");
    ASSERT_TRUE(precos->DataSet()->Locate(u"DESPRE"_s, u"VAREJO"_s));
    produto::DigitaNaCelula(precos, u"PRECOV"_s, u"139,9"_s);
    EXPECT_EQ(Avisos(), QStringList());
    // the blue M: its barcode taken off, the item switched off
    ASSERT_NO_FATAL_FAILURE(ClicaItem(tela, 3, 12));
    auto *refs = Grade(tela, "gdRefVenda");
    ASSERT_TRUE(refs->DataSet()->Locate(u"CODEAN"_s, kItens[2].barras));
    Em<QAbstractButton>(tela, "btApagaRefVen")->click();
    Em<QAbstractButton>(tela, "tb_CancelaItemGrade")->click();
    EXPECT_EQ(Avisos(), QStringList());
    // the black P
    auto *grade = Em<DBGrid>(tela, "gdGrade");
    MostraPaginas(grade, tela);
    ASSERT_NO_FATAL_FAILURE(NovoItemDaGrade(tela, grade, kItemNovo));
    // the unit of a stored product's item is told about once per load
    EXPECT_EQ(Avisos(), (QStringList{u"Referência informada não é um código EAN válido."_s,
                                     u"Alteração na Unidade de Venda pode comprometer a situação de estoque, não "
                                     "refletindo nos pedidos em aberto."_s}));
    ASSERT_NO_FATAL_FAILURE(CodigosDoItem(tela, kItemNovo));
    EXPECT_EQ(Avisos(), QStringList());
    // the black G takes the box label
    ASSERT_NO_FATAL_FAILURE(ClicaItem(tela, 1, 13));
    refs = Grade(tela, "gdRefVenda");
    Em<QAbstractButton>(tela, "btInsereRefVen")->click();
    produto::DigitaNaCelula(refs, u"CODEAN"_s, kItens[2].barras);
    produto::EscolheNaCelula(refs, u"DESEAN"_s, u"EAN-13"_s);
    EXPECT_EQ(Avisos(), QStringList());
    MostraPaginas(grade, tela);
    SalvaTela(tela->parentWidget(), u"dia2_cadastro_produto"_s);
    Tecla(tela, Qt::Key_F12);
    EXPECT_EQ(Avisos(), QStringList());
    EXPECT_FALSE(tela->Edicao());
    Fecha(u"frmProduto"_s);

    // another station: the new supplier's reference beside the others as they were
    QStringList esperadas = referencias;
    esperadas.replaceInStrings(u"JOG900-PT-M|SA-JG90-PT-M"_s, u"JOG900-PT-M|SA-JG95-PT-M"_s);
    esperadas << kItemNovo.refpro + u'|' + kItemNovo.refFornecedor;
    esperadas.sort();
    EXPECT_EQ(Linhas(SqlReferenciasFornecedor(dia.codmat)), esperadas);
    // the box label on the black G, none on the blue M, the black P's own
    QStringList barrasEsperadas;
    for (const QString &b : barras)
        if (!b.endsWith(kItens[2].barras))
            barrasEsperadas << b;
    barrasEsperadas << u"JOG900-PT-G|"_s + kItens[2].barras << kItemNovo.refpro + u'|' + kItemNovo.barras;
    barrasEsperadas.sort();
    EXPECT_EQ(Linhas(SqlBarras(dia.codmat)), barrasEsperadas);
    // the prices, the items switched on and off, the black P's units and purchase price
    EXPECT_EQ(PorItem(u"gra.graati || '|' || to_char(pre.precov, 'FM9990.00') || '|' || gra.unidad || '|' || "
                      "to_char(gra.precom, 'FM9990.00')"_s,
                      u"tt_pre pre"_s,
                      u"pre.filmat = gra.filmat AND pre.codmat = gra.codmat AND pre.codcor = gra.codcor"
                      " AND pre.codtam = gra.codtam AND pre.filpre = '001' AND pre.codpre = 1"_s),
              (QStringList{u"JOG900-AZ-M|F|129.90|UN|58.00"_s, u"JOG900-PT-G|T|129.90|UN|58.00"_s,
                           u"JOG900-PT-M|T|139.90|UN|58.00"_s, kItemNovo.refpro + u"|T|129.90|UN|58.00"_s,
                           dia.novaReferencia + u"|T|129.90|UN|58.00"_s}));
}

} // namespace diadaloja
