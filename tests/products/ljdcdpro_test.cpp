// The product data module and the screen's field operations against the demo store: a product
// with its grade, prices, suppliers, references, taxes, nutrition, indexes and suggestions read
// into the datasets, edits kept in the caches, each update object writing its own row by its
// key, and the defaults and guards of new rows.
#include "tela_produto.h"

#include "foundation/ljuupsql.h"
#include "platform/exception.h"

#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QGroupBox>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QTime>
#include <QVariant>
#include <QWidget>

namespace produto {
namespace {

// What the demo lacks for the T-shirt 001/    1: state and city taxes, nutrition facts, a
// production index, a discount, custom fields, stock rows (one of an inactive sub-stock without
// stock), the cost documents of three origins, and a balance on the kit 001/    4.
const char *const kFilhos = R"(
INSERT INTO tt_iuf (filmat, codmat, estado, regesp, resicm, lucsub, persrv) VALUES
  ('001', '    1', 'SP', 0, 1, 0, 0), ('001', '    1', 'RJ', 0, 1, 1, 0);
INSERT INTO tt_imu (filmat, codmat, codcid, resiss, sittri, exiiss, natnfs) VALUES
  ('001', '    1', 3550308, 5, 'T', '1', '2');
INSERT INTO tt_mun (codigo, nomcid, sigest) VALUES (3304557, 'RIO DE JANEIRO', 'RJ') ON CONFLICT DO NOTHING;
INSERT INTO tt_imu (filmat, codmat, codcid, sittri) VALUES ('001', '    1', 3304557, 'N');
INSERT INTO tt_nut (filmat, codmat, codcor, codtam, porcao, valcal) VALUES ('001', '    1', 1, 11, '100 g', 10);
INSERT INTO tt_itp (codfil, filmat, codmat, codcor, codtam, filins, codins, corins, tamins, qtdins) VALUES
  ('001', '001', '    1', 1, 11, '001', '    3', 100, 100, 2);
INSERT INTO tt_dxg (codfil, filmat, codmat, codcor, codtam, filfor, codfor, numdes, descon, tipdes) VALUES
  ('001', '001', '    1', 1, 11, '001', '   101', 1, 5, '1');
INSERT INTO td_mul (codtab, desmul, mulati) VALUES (9, 'INATIVO', 'F') ON CONFLICT DO NOTHING;
INSERT INTO tt_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest) VALUES
  ('001', '001', '    1', 1, 11, 1, 7), ('001', '001', '    1', 1, 11, 9, 0), ('001', '001', '    1', 1, 12, 9, 3)
ON CONFLICT (codfil, filmat, codmat, codcor, codtam, codmul) DO UPDATE SET qtdest = EXCLUDED.qtdest;
INSERT INTO tt_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest) VALUES
  ('001', '001', '    4', 100, 100, 1, 99)
ON CONFLICT (codfil, filmat, codmat, codcor, codtam, codmul) DO UPDATE SET qtdest = EXCLUDED.qtdest;
UPDATE tt_gra SET oricus = 'C', filcom = '001', seqcom = (SELECT sequen FROM tt_com ORDER BY sequen LIMIT 1),
       datcom = TIMESTAMP '2026-03-04 00:00:00'
 WHERE filmat = '001' AND codmat = '    1' AND codcor = 1 AND codtam = 11;
UPDATE tt_gra SET oricus = 'P', filped = '001', numped = (SELECT numped FROM tt_ped ORDER BY numped LIMIT 1)
 WHERE filmat = '001' AND codmat = '    1' AND codcor = 1 AND codtam = 12;
UPDATE tt_gra SET oricus = 'M', atu_em = TIMESTAMP '2026-01-02 03:04:05'
 WHERE filmat = '001' AND codmat = '    1' AND codcor = 1 AND codtam = 13;
)";

class DadosProdutoTest : public TelaProduto {
protected:
    static void SetUpTestSuite()
    {
        suite = NovaLoja(u"produto_dados"_s);
        suite->Exec(QString::fromUtf8(kFilhos));
    }
    Query &D(Query *q) { return *q; }
    static QString C(Query &q, const char *campo) { return q.FieldByName(QString::fromLatin1(campo)).AsString(); }
};

TEST_F(DadosProdutoTest, AProductOpensInEveryDatasetAndItsEditsStayInTheCaches)
{
    Abre();
    Carrega();
    // each dataset holds the product's rows of its table, as stored
    struct Caso {
        Query *dataSet;
        const char *tabela;
    };
    const Caso casos[] = {
        {dm->Produto, "tt_pro"}, {dm->Grade, "tt_gra"},   {dm->PxF, "tt_pxf"},       {dm->Kit, "tt_kit"},
        {dm->RefCompra, "tt_ref"}, {dm->Preco, "tt_pre"}, {dm->RefVenda, "tt_ean"}, {dm->qrIUF, "tt_iuf"},
        {dm->qrIMU, "tt_imu"},   {dm->qr_Nut, "tt_nut"},  {dm->qr_Itp, "tt_itp"},   {dm->Similares, "tt_sim"},
        {dm->qrIFO, "tt_ifo"},   {dm->qrDin_SugVen, "tt_cxg"}, {dm->ProdutoTP, "tp_pro"}, {dm->GradeTP, "tp_gra"},
    };
    for (const Caso &c : casos) {
        const QString linhas = Valor(suite->Geral(), u"SELECT count(*) FROM %1 WHERE filmat = '001' AND codmat = '    1'"_s
                                                         .arg(QString::fromLatin1(c.tabela)));
        EXPECT_EQ(QString::number(c.dataSet->RecordCount()), linhas) << c.tabela;
    }
    EXPECT_EQ(dm->Grade->RecordCount(), 6);
    EXPECT_EQ(dm->qrIUF->RecordCount(), 2);
    EXPECT_EQ(dm->qr_Itp->RecordCount(), 1);
    EXPECT_GE(dm->qrIFO->RecordCount(), 1);
    // the grade in the division's and subdivision's order, with names and computed columns
    dm->Grade->First();
    EXPECT_EQ(C(*dm->Grade, "DESCOR"), u"PRETO"_s);
    EXPECT_EQ(C(*dm->Grade, "DESTAM"), u"P"_s);
    EXPECT_EQ(C(*dm->Grade, "NOMCOR"), u"COR"_s);
    EXPECT_EQ(C(*dm->Grade, "COPIAR"), u"F"_s);
    EXPECT_EQ(C(*dm->Grade, "VIRTUAL"), C(*dm->Grade, "REFPRO"));
    ASSERT_TRUE(dm->qrIMU->Locate(u"CODCID"_s, 3550308));
    EXPECT_EQ(C(*dm->qrIMU, "CIDADE"), u"SÃO PAULO/SP"_s);
    // the discount list follows the current purchase reference
    EXPECT_EQ(dm->Descontos->Filter(), u"FILMAT = '001' AND CODMAT = '    1' AND CODCOR = '%1' AND CODTAM = '%2' AND "
                                       u"FILFOR = '%3' AND CODFOR = '%4'"_s
                                           .arg(C(*dm->RefCompra, "CODCOR"), C(*dm->RefCompra, "CODTAM"),
                                                C(*dm->RefCompra, "FILFOR"), C(*dm->RefCompra, "CODFOR")));
    EXPECT_TRUE(dm->Descontos->Filtered());

    // typed edits of each kind stay in the caches; another station reads the stored rows
    QLineEdit *descricao = W<QLineEdit>("edDESMAT");
    descricao->setFocus();
    descricao->selectAll();
    QTest::keyClicks(descricao, u"CAMISETA LISA"_s);
    dm->Produto->Post();
    dm->Grade->Edit();
    dm->Grade->FieldByName(u"LOCALI"_s).SetAsString(u"Z9"_s);
    dm->Grade->Post();
    dm->Preco->Edit();
    dm->Preco->FieldByName(u"PRECOV"_s).SetAsFloat(1.23);
    dm->Preco->Post();
    dm->qrIUF->Edit();
    dm->qrIUF->FieldByName(u"PERFCP"_s).SetAsFloat(2);
    dm->qrIUF->Post();
    for (Query *q : {dm->Produto, dm->Grade, dm->Preco, dm->qrIUF})
        EXPECT_TRUE(q->UpdatesPending()) << q->objectName().toStdString();
    Connection outra(u"OutraEstacaoDados"_s);
    outra.Open(testdb::params(suite->Name()));
    EXPECT_EQ(Valor(outra, u"SELECT desmat FROM tt_pro WHERE filmat = '001' AND codmat = '    1'"_s),
              u"CAMISETA BÁSICA"_s);
    EXPECT_EQ(Valor(outra, u"SELECT count(*) FROM tt_gra WHERE locali = 'Z9'"_s), u"0"_s);
    outra.Close();
    for (Query *q : {dm->Produto, dm->Grade, dm->Preco, dm->qrIUF})
        q->CancelUpdates();
}

TEST_F(DadosProdutoTest, EachUpdateObjectWritesItsRowByItsKeyOrFailsWhenItVanished)
{
    Abre();
    Carrega();
    Connection &geral = SharedDatabase();
    const auto aplica = [&](Query &q) {
        geral.StartTransaction();
        try {
            q.ApplyUpdates();
            geral.Commit();
            q.CommitUpdates();
        } catch (...) {
            geral.Rollback();
            throw;
        }
    };
    // the product row by its key: only it changes
    const QString antes = Valor(suite->Geral(), u"SELECT string_agg(desmat, '|' ORDER BY codmat) FROM tt_pro"_s);
    dm->Produto->Edit();
    dm->Produto->FieldByName(u"DESMAT"_s).SetAsString(u"CAMISETA LISA"_s);
    dm->Produto->Post();
    aplica(*dm->Produto);
    QString depois = antes;
    depois.replace(u"CAMISETA BÁSICA"_s, u"CAMISETA LISA"_s);
    EXPECT_EQ(Valor(suite->Geral(), u"SELECT string_agg(desmat, '|' ORDER BY codmat) FROM tt_pro"_s), depois);

    // the state tax row: rates written, the region of the key left alone
    dm->qrIUF->First();
    dm->qrIUF->Edit();
    dm->qrIUF->FieldByName(u"PERFCP"_s).SetAsFloat(2);
    dm->qrIUF->Post();
    aplica(*dm->qrIUF);
    EXPECT_EQ(Valor(suite->Geral(), u"SELECT count(*) FROM tt_iuf WHERE perfcp = 2"_s), u"1"_s);

    // the index row: only the input columns are in its update
    const QString atribuicoes = dm->up_Itp->ModifySQL().mid(1, dm->up_Itp->ModifySQL().size() - 2).join(u" "_s);
    EXPECT_EQ(atribuicoes.count(u" = :"_s), 5) << atribuicoes.toStdString();
    EXPECT_FALSE(atribuicoes.contains(u"CODFIL"_s));
    EXPECT_TRUE(atribuicoes.contains(u"QTDINS = :QTDINS"_s));

    // a row another station removed: "Falha na atualização", nothing written
    suite->Exec(u"DELETE FROM tt_nut WHERE filmat = '001' AND codmat = '    1'"_s);
    dm->qr_Nut->Edit();
    dm->qr_Nut->FieldByName(u"VALCAL"_s).SetAsFloat(99);
    dm->qr_Nut->Post();
    try {
        aplica(*dm->qr_Nut);
        ADD_FAILURE() << "no row to update";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), u"Falha na atualização"_s);
    }
    EXPECT_TRUE(dm->qr_Nut->UpdatesPending());
    dm->qr_Nut->CancelUpdates();

    // an inserted row gets the database's number
    dm->Similares->Append();
    dm->Similares->FieldByName(u"FILSIM"_s).SetAsString(u"001"_s);
    dm->Similares->FieldByName(u"CODSIM"_s).SetAsString(u"    2"_s);
    dm->Similares->FieldByName(u"CORSIM"_s).SetAsInteger(3);
    dm->Similares->FieldByName(u"TAMSIM"_s).SetAsInteger(11);
    dm->Similares->Post();
    EXPECT_FALSE(dm->UpdateSimilares->InsertSQL().join(u" "_s).contains(u"SEQUEN"_s));
    aplica(*dm->Similares);
    EXPECT_EQ(Valor(suite->Geral(), u"SELECT count(*) FROM tt_sim WHERE codsim = '    2' AND sequen IS NOT NULL"_s),
              u"1"_s);
    // the grade item is found by branch and number (its reference may be empty), the reference
    // compared null-safely; a new item leaves its number, stamp and signature to the database
    const QString alteraGrade = dm->UpdateGrade->ModifySQL().join(u" "_s);
    EXPECT_TRUE(alteraGrade.contains(u"WHERE FILMAT = :OLD_FILMAT\n   AND SEQUEN = :OLD_SEQUEN"_s)) << alteraGrade.toStdString();
    EXPECT_TRUE(alteraGrade.contains(u"REFPRO IS NOT DISTINCT FROM :OLD_REFPRO"_s));
    EXPECT_TRUE(dm->UpdateGrade->DeleteSQL().join(u" "_s).contains(u"WHERE FILMAT = :OLD_FILMAT"_s));
    const QString insereGrade = dm->UpdateGrade->InsertSQL().join(u" "_s);
    for (const char *c : {"SEQUEN", "ATU_EM", "SIGNAT"})
        EXPECT_FALSE(insereGrade.contains(QString::fromLatin1(c))) << c;
    suite->Exec(u"UPDATE tt_pro SET desmat = 'CAMISETA BÁSICA' WHERE filmat = '001' AND codmat = '    1'"_s);
}

TEST_F(DadosProdutoTest, TheCostDocumentFollowsTheCostOrigin)
{
    Abre();
    Carrega();
    const QString compra = Valor(suite->Geral(),
                                 u"SELECT COALESCE(codser,'') || '/' || COALESCE(LTRIM(subser),'') || '-' || "
                                 u"COALESCE(LTRIM(numnot),'') FROM tv_cmp WHERE sequen = (SELECT sequen FROM tt_com "
                                 u"ORDER BY sequen LIMIT 1) LIMIT 1"_s);
    const QString pedido = Valor(suite->Geral(), u"SELECT codfil || '-' || LPAD(TRIM(numped), 8, ' ') FROM tt_ped "
                                                 u"ORDER BY numped LIMIT 1"_s);
    struct Caso {
        int tamanho;
        QString docume;
    };
    const Caso casos[] = {{11, compra}, {12, pedido}, {13, u"manual"_s}};
    for (const Caso &c : casos) {
        ASSERT_TRUE(dm->Grade->Locate(u"CODCOR;CODTAM"_s, {1, c.tamanho})) << c.tamanho;
        EXPECT_EQ(C(*dm->Grade, "DOCUME"), c.docume) << c.tamanho;
    }
    EXPECT_EQ(dm->Grade->FieldByName(u"DATA"_s).AsDateTime(), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    ASSERT_TRUE(dm->Grade->Locate(u"CODCOR;CODTAM"_s, {1, 11}));
    EXPECT_EQ(dm->Grade->FieldByName(u"DATA"_s).AsDateTime().date(), QDate(2026, 3, 4));
}

TEST_F(DadosProdutoTest, TheStockListShowsTheKitBalanceAndHidesEmptyInactiveSubStocks)
{
    Abre();
    Carrega();
    Query &estoque = *dm->qr_Estoque;
    QStringList linhas;
    for (estoque.First(); !estoque.Eof(); estoque.Next())
        linhas << u"%1 %2 %3 %4 %5"_s.arg(C(estoque, "CODFIL"), C(estoque, "CODCOR"), C(estoque, "CODTAM"),
                                          C(estoque, "DESMUL"))
                      .arg(estoque.FieldByName(u"QTDEST"_s).AsFloat());
    // the empty row of the inactive sub-stock is hidden, the one holding stock is shown
    EXPECT_FALSE(linhas.contains(u"001 1 11 INATIVO 0"_s)) << linhas.join(u"|"_s).toStdString();
    EXPECT_TRUE(linhas.contains(u"001 1 12 INATIVO 3"_s)) << linhas.join(u"|"_s).toStdString();
    EXPECT_TRUE(linhas.contains(u"001 1 11 MOSTRUÁRIO 7"_s)) << linhas.join(u"|"_s).toStdString();
    ASSERT_TRUE(estoque.Locate(u"CODMUL;CODCOR;CODTAM"_s, {1, 1, 11}));
    EXPECT_EQ(C(estoque, "OLDMOVEST"), C(estoque, "MOVEST"));
    // the kit shows what its components allow, not its own stored 99
    tela->DefineEdicao(false);
    Carrega(u"4"_s);
    ASSERT_TRUE(estoque.Locate(u"CODFIL;CODMUL"_s, {u"001"_s, 1}));
    const QString kit = Valor(suite->Geral(), u"SELECT saldokit(TRUNC(agora()), '001', '    4', 100, 100, '001', 1)"_s);
    EXPECT_EQ(estoque.FieldByName(u"QTDEST"_s).AsFloat(), kit.toDouble());
    EXPECT_NE(estoque.FieldByName(u"QTDEST"_s).AsFloat(), 99.0);
}

TEST_F(DadosProdutoTest, TheTabsFollowTheGradeAndTheSuppliers)
{
    Abre();
    Carrega();
    auto *grade = W<QTabWidget>("pcGrade");
    const auto habilitada = [&](const char *aba) {
        return grade->isTabEnabled(grade->indexOf(W<QWidget>(aba)));
    };
    for (const QString &aba : TdmProduto::AbasDaGrade())
        EXPECT_TRUE(habilitada(aba.toLatin1().constData())) << aba.toStdString();
    // a load sets the purchase data tab by the suppliers it reads, whatever the product before
    // had: the kit's item has none, the T-shirt's items have theirs
    struct Caso {
        const char *codigo;
        bool compra;
    };
    for (const Caso &c : {Caso{"4", false}, Caso{"1", true}, Caso{"4", false}}) {
        tela->DefineEdicao(false);
        Carrega(QString::fromLatin1(c.codigo));
        EXPECT_EQ(habilitada("tsRefCompra"), c.compra) << c.codigo;
        EXPECT_TRUE(habilitada("tsTabelaPreco")) << c.codigo;
    }
    tela->DefineEdicao(false);
    Carrega();
    // the suppliers go: the purchase data tab goes with them
    while (!dm->PxF->IsEmpty())
        dm->PxF->Delete();
    EXPECT_FALSE(habilitada("tsRefCompra"));
    dm->PxF->Append();
    EXPECT_FALSE(habilitada("tsRefCompra")) << "an empty new row is no supplier yet";
    dm->PxF->Cancel();
    // the first supplier posted opens the tab at once, without another item clicked
    dm->PxF->Append();
    dm->PxF->FieldByName(u"FILFOR"_s).SetValue(u"001"_s);
    dm->PxF->FieldByName(u"CODFOR"_s).SetValue(u"   102"_s);
    dm->PxF->Post();
    EXPECT_TRUE(habilitada("tsRefCompra")) << "a supplier posted";
    dm->PxF->Delete();
    EXPECT_FALSE(habilitada("tsRefCompra"));
    // the last grade item goes: the seven tabs off, the items tab in front, the grade type free
    W<QWidget>("cbGrade")->setEnabled(false);
    grade->setCurrentWidget(W<QWidget>("tsEstoque"));
    while (!dm->Grade->IsEmpty())
        dm->Grade->Delete();
    for (const QString &aba : TdmProduto::AbasDaGrade())
        EXPECT_FALSE(habilitada(aba.toLatin1().constData())) << aba.toStdString();
    EXPECT_EQ(grade->currentWidget(), W<QWidget>("tsItens"));
    EXPECT_TRUE(W<QWidget>("cbGrade")->isEnabled());
    for (Query *q : dm->Editaveis())
        if (q->Active())
            q->CancelUpdates();
}

TEST_F(DadosProdutoTest, NewRowsGetTheirDefaultsAndTheGuardsRefuseWithoutAGradeItem)
{
    Abre();
    Carrega();
    // a grade type with a balance subdivision forces VALCON 1 and the purchase unit
    tela->DefineSubdivisaoSaldo(true);
    dm->Grade->FieldByName(u"VALCON"_s).SetReadOnly(true);
    dm->Grade->Edit();
    dm->Grade->FieldByName(u"UNIFOR"_s).SetAsString(u"CX"_s);
    dm->Grade->Post();
    EXPECT_EQ(dm->Grade->FieldByName(u"VALCON"_s).AsFloat(), 1.0);
    EXPECT_EQ(C(*dm->Grade, "UNIDAD"), u"CX"_s);
    EXPECT_EQ(tela->chamadas.mid(tela->chamadas.size() - 2), (QStringList{u"Bloqueia(0,2)"_s, u"Bloqueia(1,2)"_s}));
    tela->DefineSubdivisaoSaldo(false);

    dm->Kit->Append();
    EXPECT_EQ(dm->Kit->FieldByName(u"QTDITE"_s).AsFloat(), 1.0);
    dm->Kit->Cancel();
    dm->qrIUF->Append();
    EXPECT_EQ(C(*dm->qrIUF, "CALSUB"), u"R"_s);
    EXPECT_EQ(C(*dm->qrIUF, "REDICM"), u"T"_s);
    EXPECT_EQ(C(*dm->qrIUF, "FILMAT"), u"001"_s);
    dm->qrIUF->Cancel();
    // a supplier tax row without supplier, a suggestion without kind, an index without input: gone
    const int ifo = dm->qrIFO->RecordCount();
    dm->qrIFO->Append();
    EXPECT_EQ(C(*dm->qrIFO, "FLGSUB"), u"F"_s);
    EXPECT_THROW(dm->qrIFO->Post(), EAbort);
    EXPECT_EQ(dm->qrIFO->RecordCount(), ifo);

    const int indices = dm->qr_Itp->RecordCount();
    dm->qr_Itp->Append();
    EXPECT_EQ(C(*dm->qr_Itp, "CODFIL"), u"001"_s);
    dm->qr_Itp->Post();
    EXPECT_EQ(dm->qr_Itp->RecordCount(), indices);
    EXPECT_FALSE(dm->qr_Itp->UpdatesPending());
    const int sugestoes = dm->qrDin_SugVen->RecordCount();
    dm->qrDin_SugVen->Append();
    EXPECT_EQ(C(*dm->qrDin_SugVen, "FILMAT"), u"001"_s);
    EXPECT_TRUE(dm->qrDin_SugVen->FieldByName(u"CODCOR"_s).IsNull()) << "the grade tab is not in front";
    dm->qrDin_SugVen->Post();
    EXPECT_EQ(dm->qrDin_SugVen->RecordCount(), sugestoes);
    EXPECT_FALSE(dm->qrDin_SugVen->UpdatesPending());
    EXPECT_TRUE(tela->chamadas.contains(u"ConfiguraSugestao()"_s));

    // both discount messages in one box, nothing posted
    dm->Descontos->Append();
    EXPECT_THROW(dm->Descontos->Post(), EAbort);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Informe o desconto!\rInforme o tipo de desconto!\r"_s});
    dm->Descontos->Cancel();

    // the item guards, by what the current item lacks
    respostas.Clear();
    dm->Grade->Edit();
    dm->Grade->FieldByName(u"CODTAM"_s).Clear();
    for (Query *q : {dm->Kit, dm->GradeTP, dm->RefVenda}) {
        const int antes = q->RecordCount();
        EXPECT_THROW(q->Append(), EAbort) << q->objectName().toStdString();
        EXPECT_EQ(q->RecordCount(), antes);
    }
    EXPECT_EQ(respostas.Texts(), QStringList(3, u"Informe a sub-divisão do item de grade atual !"_s));
    dm->Grade->Cancel();
    for (Query *q : dm->Editaveis())
        if (q->Active())
            q->CancelUpdates();
}

TEST_F(DadosProdutoTest, ClassificationBrandAndMarginOperations)
{
    Abre();
    Carrega();
    // the classification's name with each word capitalised; a description by bound values
    suite->Exec(u"UPDATE tt_cfg SET nome_classificacao = 'LINHA DE produtos'"_s);
    tela->CarregaNomeClassificacao();
    EXPECT_EQ(W<QGroupBox>("gb_class")->title(), u"Linha De Produtos"_s);
    tela->CarregaDescricaoClassificacao(u"001"_s, u"         1"_s);
    EXPECT_EQ(W<QLineEdit>("ed_descla")->text(), u"Vestuário Masculino"_s);
    tela->CarregaDescricaoClassificacao(u"001"_s, u"1' OR '1' = '1"_s);
    EXPECT_TRUE(W<QLineEdit>("ed_descla")->text().isEmpty());

    // the margins of the installation branch's state
    auto *margens = W<QComboBox>("DBLUCSUB");
    tela->PreencheMargens(margens);
    QStringList itens;
    for (int i = 0; i < margens->count(); ++i)
        itens << margens->itemText(i) + u"="_s + margens->itemData(i).toString();
    EXPECT_EQ(itens, (QStringList{u"Margem 01: 30%=0"_s, u"Margem 02: 40%=1"_s, u"Margem 03: 56,87%=2"_s}));

    // a brand for the product and for the current suggestion
    QString pedido;
    LocalizadoresPrograma().LocalizaProdutor = [&](QString &filcli, QString &codcli) {
        pedido = filcli + u"|"_s + codcli;
        filcli = u"001"_s;
        codcli = u"   102"_s;
        return true;
    };
    tela->EscolheMarca(u"001"_s, u"   101"_s, u"MARCA"_s);
    EXPECT_EQ(pedido, u"001|   101"_s);
    EXPECT_EQ(C(*dm->Produto, "CODMAR"), u"   102"_s);
    EXPECT_EQ(C(*dm->Produto, "TIPMAR"), u"M"_s);
    EXPECT_EQ(C(*dm->Marca, "NOMCLI"), Valor(suite->Geral(), u"SELECT nomcli FROM tv_mar WHERE codcli = '   102'"_s));
    dm->qrDin_SugVen->Append();
    dm->qrDin_SugVen->FieldByName(u"HABILITA"_s).SetAsString(u"0"_s);
    tela->EscolheMarca(QString(), QString(), u"SUGESTAO"_s);
    EXPECT_EQ(dm->qrDin_SugVen->State(), DataSetState::Browse);
    EXPECT_EQ(C(*dm->qrDin_SugVen, "CODMAR"), u"   102"_s);
    EXPECT_EQ(C(*dm->qrDin_SugVen, "NOMCLI"), C(*dm->Marca, "NOMCLI"));
    // nothing chosen: nothing changes
    LocalizadoresPrograma().LocalizaProdutor = [](QString &, QString &) { return false; };
    tela->EscolheMarca(u"001"_s, u"   101"_s, u"MARCA"_s);
    EXPECT_EQ(C(*dm->Produto, "CODMAR"), u"   102"_s);
    for (Query *q : dm->Editaveis())
        if (q->Active())
            q->CancelUpdates();
}

TEST_F(DadosProdutoTest, ServiceTaxFieldsFollowTheProductType)
{
    Abre();
    Carrega();
    // a material clears the ISS of the municipal rows not yet neutral
    dm->Produto->Edit();
    dm->Produto->FieldByName(u"TIPPRO"_s).SetAsInteger(0);
    tela->chamadas.clear();
    tela->AjustaImpostosMunicipais();
    EXPECT_EQ(tela->chamadas, (QStringList{u"LiberaIMU"_s, u"PadraoIMU"_s, u"AjustaEdicaoIMU"_s}));
    for (dm->qrIMU->First(); !dm->qrIMU->Eof(); dm->qrIMU->Next()) {
        EXPECT_EQ(C(*dm->qrIMU, "SITTRI"), u"N"_s);
        EXPECT_TRUE(C(*dm->qrIMU, "RESISS").isEmpty());
    }
    // a service keeps them; the grid's flags are set all the same
    dm->Produto->FieldByName(u"TIPPRO"_s).SetAsInteger(1);
    tela->chamadas.clear();
    tela->AjustaImpostosMunicipais();
    EXPECT_EQ(tela->chamadas, QStringList{u"AjustaEdicaoIMU"_s});

    struct Caso {
        int tippro;
        QVariant codmon;
        bool somenteLeitura;
    };
    const Caso casos[] = {{0, QVariant(), true}, {0, 1, false}, {1, 1, true}, {2, QVariant(), true}};
    for (const Caso &c : casos) {
        dm->Produto->FieldByName(u"TIPPRO"_s).SetAsInteger(c.tippro);
        dm->Produto->FieldByName(u"CODMON"_s).SetValue(c.codmon);
        tela->AjustaPercentualServico();
        EXPECT_EQ(dm->qrIUF->FieldByName(u"PERSRV"_s).ReadOnly(), c.somenteLeitura) << c.tippro;
    }
    for (Query *q : dm->Editaveis())
        if (q->Active())
            q->CancelUpdates();
}

TEST_F(DadosProdutoTest, TheScreenWithTheDemoProduct)
{
    Abre();
    tela->CarregaNomeClassificacao();
    Carrega();
    tela->CarregaDescricaoClassificacao(u"001"_s, u"         1"_s);
    SalvaTela(tela, u"frmProduto"_s);
    W<QTabWidget>("pcGeral")->setCurrentWidget(W<QWidget>("tsgrade"));
    SalvaTela(tela, u"frmProduto_grade"_s);
    W<QTabWidget>("pcGrade")->setCurrentWidget(W<QWidget>("tsEstoque"));
    SalvaTela(tela, u"frmProduto_estoque"_s);
}

} // namespace
} // namespace produto
