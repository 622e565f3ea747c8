// The codes of the grade items as a user types them on the product screen, against the demo
// store (the T-shirt 001/1 with six items and a barcode each, the jeans whose basic reference is
// CAL200, the cap BON300, the kit 001/4, the running shoe with its barcode 7891000006001, the glass
// COP'700 whose reference holds an apostrophe): the form the configuration asks for, the codes
// other products use, the grade reference typed into the item grid with each of its checks, the
// sales references, the kit tab and the similar items.
#include "tela_produto.h"

#include "platform/widgets/dbgrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVariant>
#include <functional>
#include <vector>

namespace produto {
namespace {

const QString kNaoEAN = u"Referência informada não é um código EAN válido."_s;
const QString kJaNaLista = u"Referência já informada para outro item de grade."_s;
const QString kSoNumerica = u"Tipo de Referência está configurada para aceitar apenas Referência Numérica."_s;
const QString kNumericaOuEAN =
    u"Tipo de Referência está configurada para aceitar apenas Referência numérica ou EAN Válido."_s;
const QString kCalca = u"Referência repetida: \r\n\"CALÇA JEANS - SLIM LAVAGEM ESCURA - AZUL ÍNDIGO - PEQUENO\", Código: 001-2"_s;
const QString kTenis = u"Referência repetida: \r\n\"TÊNIS CORRIDA - AMORTECIDO LEVE - ÚNICO - ÚNICO\", Código: 001-6"_s;
const QString kCopo = u"Referência repetida: \r\n\"COPO D'AGUA - VIDRO 300 ML - ÚNICO - ÚNICO\", Código: 001-7"_s;
const QString kBasicaCalca = u"O Produto \"CALÇA JEANS\" [001 -     2] já utiliza a referência de grade [ CAL200 ] como "
                             u"referência básica.\n\rUtilize outra referência de grade."_s;

class Referencias : public TelaProduto {
protected:
    void SetUp() override
    {
        TelaProduto::SetUp();
        TfrmProduto::ProdutoNovo = false;
        suite->Exec(u"UPDATE tt_cfg SET patiporef = 0"_s);
        // the grade search: a direct hit on a stored reference; any other opens the dialog,
        // which the user cancels
        LocalizadoresPrograma().LocalizaGrade = [this](QString &ref, bool) {
            if (!ref.trimmed().isEmpty()
                && !Valor(suite->Geral(), u"SELECT refpro FROM tt_gra WHERE refpro = '"_s + QString(ref).replace(u"'"_s, u"''"_s)
                                              + u"'"_s).isEmpty())
                return true;
            ++dialogos;
            if (escolha.isEmpty())
                return false;
            ref = escolha;
            return true;
        };
    }
    void TearDown() override
    {
        LocalizadoresPrograma().LocalizaGrade = nullptr;
        suite->Exec(u"UPDATE tt_cfg SET patiporef = NULL; UPDATE tt_pro SET contra = 'F', tippro = '0'"_s);
        TelaProduto::TearDown();
    }
    // The product loaded anew (what was typed before forgotten), its grade page to the front.
    void Abre(const QString &codigo)
    {
        if (tela)
            tela->DefineEdicao(false);
        Carrega(codigo);
        ASSERT_TRUE(tela->Edicao());
        W<QTabWidget>("pcGeral")->setCurrentWidget(W<QWidget>("tsgrade"));
        respostas.Clear();
    }
    void Aba(const char *aba) { W<QTabWidget>("pcGrade")->setCurrentWidget(W<QWidget>(aba)); }
    Query &G() const { return *dm->Grade; }
    Field &C(Query *q, const char *campo) const { return q->FieldByName(QString::fromLatin1(campo)); }
    bool VaiItem(int cor, int tam) { return G().Locate(u"CODCOR;CODTAM"_s, QVariantList{cor, tam}); }
    void Digita(const char *grade, const char *campo, const QString &texto)
    {
        DigitaNaCelula(W<DBGrid>(grade), QString::fromLatin1(campo), texto);
    }
    int dialogos = 0;
    QString escolha;
};

// The form of a grade reference by TT_CFG.PATIPOREF: 1 numbers only, 3 numbers or a valid EAN,
// any other value no rule; letters are A to Z after upper-casing, accented ones are not.
TEST_F(Referencias, TheConfiguredFormOfAGradeReference)
{
    struct Caso {
        const char *tipo, *referencia;
        QString recusa;
    };
    const Caso casos[] = {
        {"1", "12345", {}},           {"1", "12-34", {}},
        {"1", "12A45", kSoNumerica},  {"1", "abc", kSoNumerica},
        {"1", "ÁÉ12", {}},            {"3", "12A45", kNumericaOuEAN},
        {"3", "7891000006001", {}},   {"3", "12345", {}},
        {"0", "abc", {}},             {"2", "abc", {}},
        {"NULL", "abc", {}},          {"1", "  ", {}},
    };
    Abre(u"1"_s);
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + c.referencia);
        suite->Exec(u"UPDATE tt_cfg SET patiporef = "_s + QString::fromLatin1(c.tipo));
        respostas.Clear();
        ASSERT_TRUE(VaiItem(1, 11));
        G().Edit();
        C(&G(), "LOCALI").SetValue(u"Z9"_s);
        EXPECT_EQ(tela->ValidaTipoReferencia(QString::fromUtf8(c.referencia)), c.recusa.isEmpty());
        EXPECT_EQ(respostas.Texts(), c.recusa.isEmpty() ? QStringList() : QStringList{c.recusa});
        // a refusal cancels the row's pending change
        EXPECT_EQ(G().Editing(), c.recusa.isEmpty());
        EXPECT_EQ(C(&G(), "LOCALI").AsString(), c.recusa.isEmpty() ? u"Z9"_s : u"A1-PT"_s);
        if (G().Editing())
            G().Cancel();
    }
}

// Another product's basic or grade reference is refused with a text the database builds; the
// open product's own codes never are; a refused basic reference is cleared.
TEST_F(Referencias, AReferenceAnotherProductUses)
{
    struct Caso {
        const char *nome;
        QString basica, grade, texto;
        bool limpaBasica;
    };
    const Caso casos[] = {
        {"its own basic reference as grade reference", {}, u"CAM100"_s, {}, false},
        {"another product's basic reference as grade reference", {}, u" CAL200 "_s, kBasicaCalca, false},
        {"another product's grade reference as basic reference", u"CAL200-AZ-P"_s, {},
         u"O Produto \"CALÇA JEANS\" [001 -     2] já utiliza a referência do produto [ CAL200-AZ-P ] .\n\r"
         u"Utilize outra referencia básica."_s,
         true},
        {"another product's basic and grade reference: the basic one is told", u"CHA950"_s, {},
         u"O Produto \"CHAPÉU\" [001 -   950] já utiliza a referência básica CHA950\n\rUtilize outra referencia básica."_s,
         true},
        {"its own grade reference as basic reference", u"CAM100-PT-P"_s, {}, {}, false},
        {"an apostrophe is a character", u"COP'700"_s, {},
         u"O Produto \"COPO D'AGUA\" [001 -     7] já utiliza a referência do produto [ COP'700 ] .\n\r"
         u"Utilize outra referencia básica."_s,
         true},
        {"a free code", u"LIVRE'1"_s, u"LIVRE'2"_s, {}, false},
        {"nothing given", {}, {}, {}, false},
    };
    // a product of an older registration whose basic reference is also its only item's
    // reference (the product page no longer saves one such)
    suite->Exec(u"INSERT INTO tt_pro (filmat, codmat, desmat, refbas, codgra, tippro, depart, class1, unidad, numite)"
                " SELECT '001', '  950', 'CHAPÉU', 'CHA950', 2, '0', 2, 3, 'UN', 0"
                " WHERE NOT EXISTS (SELECT 1 FROM tt_pro WHERE filmat = '001' AND codmat = '  950');"
                "INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro) SELECT '001', '  950', 100, 100, 'CHA950'"
                " WHERE NOT EXISTS (SELECT 1 FROM tt_gra WHERE filmat = '001' AND codmat = '  950')"_s);
    Abre(u"1"_s);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        dm->Produto->Edit();
        C(dm->Produto, "REFBAS").SetValue(u"CAM100"_s);
        EXPECT_EQ(tela->VerificaReferenciaEmUso(c.basica, c.grade), c.texto);
        EXPECT_EQ(C(dm->Produto, "REFBAS").IsNull(), c.limpaBasica);
    }
}

// The grade reference typed into an item's cell, each case on the T-shirt as loaded: the EAN
// notice, the list of the product's references, the saved items' references and barcodes, the
// other products' basic references, the configured form, and a new item's values.
TEST_F(Referencias, TheGradeReferenceTypedIntoTheItemGrid)
{
    struct Caso {
        const char *nome;
        int cor, tam;   // the item typed into (0: a new item)
        QString tipo, digitado;
        QStringList mensagens;
        QString fica;   // the item's reference afterwards
    };
    const std::vector<Caso> casos{
        {"letters with no rule: the notice, then kept", 1, 11, u"0"_s, u"ABC"_s, {kNaoEAN}, u"ABC"_s},
        {"blanks around are dropped", 1, 11, u"0"_s, u"  7890000000017 "_s, {}, u"7890000000017"_s},
        {"another item's reference", 1, 11, u"0"_s, u"CAM100-BR-G"_s, {kNaoEAN, kJaNaLista}, {}},
        {"a saved item of another product, all items saved: the old one back", 1, 11, u"0"_s, u"CAL200-AZ-P"_s,
         {kNaoEAN, kCalca}, u"CAM100-PT-P"_s},
        {"a saved item of another product on a new item: cleared", 0, 0, u"0"_s, u"CAL200-AZ-P"_s, {kNaoEAN, kCalca},
         {}},
        // the demo's barcode of the shoe has a wrong check digit
        {"another product's barcode", 1, 11, u"0"_s, u"7891000006001"_s, {kNaoEAN, kTenis}, u"CAM100-PT-P"_s},
        {"with an apostrophe", 1, 11, u"0"_s, u"COP'700"_s, {kNaoEAN, kCopo}, u"CAM100-PT-P"_s},
        {"another product's basic reference", 1, 11, u"0"_s, u"CAL200"_s, {kNaoEAN, kBasicaCalca}, {}},
        {"letters where only numbers go: the change cancelled", 1, 11, u"1"_s, u"12A45"_s, {kNaoEAN, kSoNumerica},
         u"CAM100-PT-P"_s},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        suite->Exec(u"UPDATE tt_cfg SET patiporef = "_s + c.tipo);
        Abre(u"1"_s);
        Aba("tsItens");
        if (c.cor == 0) {
            Clica("btInsereGrade");
            EscolheNaCelula(W<DBGrid>("gdGrade"), u"CODCOR"_s, u"3"_s);
            EscolheNaCelula(W<DBGrid>("gdGrade"), u"CODTAM"_s, u"12"_s);
        } else {
            ASSERT_TRUE(VaiItem(c.cor, c.tam));
        }
        const int linha = G().RecNo();
        respostas.Clear();
        Digita("gdGrade", "REFPRO", c.digitado);
        EXPECT_EQ(respostas.Texts(), c.mensagens);
        EXPECT_EQ(G().RecNo(), linha);
        EXPECT_EQ(C(&G(), "REFPRO").AsString(), c.fica);
    }
}

// What the items hold now decides, not what they held or what is stored: a reference typed on
// an item and then replaced is free for another item, and so is a stored one its item no longer
// holds; one another item holds is refused by the list; a reference refused enters no list.
TEST_F(Referencias, AGradeReferenceIsCheckedAgainstWhatTheItemsHoldNow)
{
    Abre(u"1"_s);
    Aba("tsItens");
    struct Caso {
        const char *nome;
        int cor, tam;
        QString digitado;
        QStringList mensagens;
        QString fica;   // the item's reference afterwards
    };
    const Caso casos[] = {
        {"a new reference", 1, 11, u"7890000000017"_s, {}, u"7890000000017"_s},
        {"replaced on the same item", 1, 11, u"7890000000024"_s, {}, u"7890000000024"_s},
        {"the replaced one on another item", 1, 12, u"7890000000017"_s, {}, u"7890000000017"_s},
        {"one another item holds now: cleared", 1, 13, u"7890000000024"_s, {kJaNaLista}, {}},
        {"a stored one replaced on its item", 2, 13, u"7890000000031"_s, {}, u"7890000000031"_s},
        {"that stored one on another item", 2, 12, u"CAM100-BR-G"_s, {kNaoEAN}, u"CAM100-BR-G"_s},
        // (items not saved as they are: a refused reference is cleared)
        {"another product's barcode", 2, 11, u"7891000006001"_s, {kNaoEAN, kTenis}, {}},
        {"the refused one on another item: refused for what it is", 1, 13, u"7891000006001"_s, {kNaoEAN, kTenis},
         {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(VaiItem(c.cor, c.tam));
        respostas.Clear();
        Digita("gdGrade", "REFPRO", c.digitado);
        EXPECT_EQ(respostas.Texts(), c.mensagens);
        ASSERT_TRUE(VaiItem(c.cor, c.tam));
        EXPECT_EQ(C(&G(), "REFPRO").AsString(), c.fica);
    }
}

// A sales reference is refused on another item while its item still holds it; deleted there and
// typed on the other item, it is taken at once.
TEST_F(Referencias, ASalesReferenceMovedToAnotherItemIsTaken)
{
    Abre(u"1"_s);
    Query *r = dm->RefVenda;
    const auto vai = [&](int cor, int tam) {
        Aba("tsItens");
        ASSERT_TRUE(VaiItem(cor, tam));
        Aba("tsRefVenda");
    };
    vai(1, 11);
    ASSERT_TRUE(r->Locate(u"USOEAN"_s, 1));
    const QString codigo = C(r, "CODEAN").AsString().trimmed();
    vai(2, 13);
    Clica("btInsereRefVen");
    Digita("gdRefVenda", "CODEAN", codigo);
    ASSERT_EQ(respostas.Texts().size(), 1);
    EXPECT_TRUE(respostas.Texts().first().startsWith(u"Referência repetida: \r\n\"CAMISETA"_s))
        << respostas.Texts().first().toStdString();
    EXPECT_TRUE(C(r, "CODEAN").IsNull());
    Clica("btApagaRefVen");

    vai(1, 11);
    ASSERT_TRUE(r->Locate(u"CODEAN"_s, codigo));
    Clica("btApagaRefVen");
    vai(2, 13);
    respostas.Clear();
    Clica("btInsereRefVen");
    Digita("gdRefVenda", "CODEAN", codigo);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    EXPECT_EQ(C(r, "CODEAN").AsString(), codigo);
}

// A reference typed into a new item before its subdivision: the item takes the item above's
// values and division, the product's key and the flags of a new item.
TEST_F(Referencias, AReferenceOnANewItemWithoutSubdivisionTakesThePreviousItemsValues)
{
    Abre(u"1"_s);
    Aba("tsItens");
    Clica("btInsereGrade");
    ASSERT_TRUE(C(&G(), "CODTAM").IsNull());
    Digita("gdGrade", "REFPRO", u"7890000000017"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    G().Last();
    EXPECT_EQ(C(&G(), "REFPRO").AsString(), u"7890000000017"_s);
    EXPECT_EQ(C(&G(), "CODCOR").AsInteger(), 2);
    EXPECT_EQ(C(&G(), "FILMAT").AsString(), u"001"_s);
    EXPECT_EQ(C(&G(), "CODMAT").AsString(), u"    1"_s);
    EXPECT_DOUBLE_EQ(C(&G(), "PESLIQ").AsFloat(), 0.18);
    for (const auto &[campo, valor] : {std::pair{"PROMOC", "F"}, {"VOLUNI", "F"}, {"PREPSI", "T"}, {"FORLIN", "F"},
                                       {"USABON", "F"}, {"ENVECO", "F"}})
        EXPECT_EQ(C(&G(), campo).AsString(), QString::fromLatin1(valor)) << campo;
    EXPECT_TRUE(C(&G(), "VIRTUAL").IsNull());
    EXPECT_EQ(C(&G(), "VOLUME").AsFloat(), 0.0);
}

// The sales references of the current item typed into their grid: a code another item holds as
// grade reference or barcode gets the previous code back; a code that is no EAN is told once
// and kept; two equal new codes pass here; the class chosen gives its code.
TEST_F(Referencias, SalesReferencesTypedIntoTheirGrid)
{
    Abre(u"1"_s);
    ASSERT_TRUE(VaiItem(1, 11));
    Aba("tsRefVenda");
    Query *r = dm->RefVenda;
    ASSERT_EQ(r->RecordCount(), 2);
    r->First();
    const QString antes = C(r, "CODEAN").AsString();
    struct Caso {
        const char *nome;
        bool nova;
        QString digitado;
        QStringList mensagens;
        QString fica;   // empty: the previous code
    };
    const Caso casos[] = {
        {"another product's grade reference", false, u"CAL200-AZ-P"_s, {kCalca}, {}},
        {"another product's barcode", false, u"7891000006001"_s, {kTenis}, {}},
        {"with an apostrophe, in use", false, u"COP'700"_s, {kCopo}, {}},
        {"letters: the notice once, the code kept", true, u"ABC'1"_s, {kNaoEAN}, u"ABC'1"_s},
        {"a new barcode", true, u"7890000000017"_s, {}, u"7890000000017"_s},
        {"the same new barcode again", true, u"7890000000017"_s, {}, u"7890000000017"_s},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        respostas.Clear();
        if (c.nova)
            Clica("btInsereRefVen");
        else
            r->First();
        Digita("gdRefVenda", "CODEAN", c.digitado);
        EXPECT_EQ(respostas.Texts(), c.mensagens);
        EXPECT_EQ(C(r, "CODEAN").AsString(), c.fica.isEmpty() ? antes : c.fica);
        if (c.nova) {
            EXPECT_EQ(C(r, "CODCOR").AsInteger(), 1);
            EXPECT_EQ(C(r, "CODTAM").AsInteger(), 11);
            EXPECT_EQ(C(r, "CODFIL").AsString(), u"001"_s);
        }
    }
    // the notice of a code that is no EAN has its own caption
    respostas.Clear();
    Clica("btInsereRefVen");
    Digita("gdRefVenda", "CODEAN", u"XYZ"_s);
    ASSERT_EQ(respostas.Shown().size(), 1);
    EXPECT_EQ(respostas.Shown().first().caption, u"Aviso."_s);
    EscolheNaCelula(W<DBGrid>("gdRefVenda"), u"DESEAN"_s, u"CÓDIGO INTERNO"_s);
    EXPECT_EQ(C(r, "USOEAN").AsInteger(), 2);
    SalvaTela(tela, u"produto_referencias_venda"_s);

    // another item shows its own codes; an item without any starts a row on entering the grid
    Aba("tsItens");
    ASSERT_TRUE(VaiItem(2, 13));
    Aba("tsRefVenda");
    EXPECT_EQ(r->RecordCount(), 1);
    while (!r->IsEmpty())
        Clica("btApagaRefVen");
    respostas.Clear();
    Clica("btApagaRefVen");
    EXPECT_EQ(respostas.Texts(), QStringList{u"Não há nenhum item a ser excluído."_s});
    EXPECT_FALSE(r->Editing());
    QApplication::setActiveWindow(tela);
    W<DBGrid>("gdRefVenda")->setFocus();
    EXPECT_EQ(r->RecordCount(), 1);
    EXPECT_EQ(C(r, "CODTAM").AsInteger(), 13);
}

// The similar items of the current item: a stored reference fills the row from the grade items'
// view at once; one nothing answers to opens the search and, cancelled, leaves the row as it
// was; another item shows only its own rows while the first one's stay in the cache.
TEST_F(Referencias, SimilarItemsTypedOrLookedUp)
{
    Abre(u"1"_s);
    ASSERT_TRUE(VaiItem(1, 11));
    Aba("tsSimilares");
    Query *s = dm->Similares;
    EXPECT_EQ(s->RecordCount(), 2);
    Clica("nvSimilaresInsert");
    Digita("gdSimilares", "SIMREFPRO", u"TEN600-U"_s);
    EXPECT_EQ(dialogos, 0);
    EXPECT_EQ(s->RecordCount(), 3);
    for (const auto &[campo, valor] :
         {std::pair{"SIMDESMAT", u"TÊNIS CORRIDA"_s}, {"SIMESPMAT", u"AMORTECIDO LEVE"_s}, {"SIMITEDIV", u"ÚNICO"_s},
          {"SIMITESUB", u"ÚNICO"_s}, {"SIMUNIDAD", u"PR"_s}, {"SIMREFPRO", u"TEN600-U"_s}, {"CODSIM", u"    6"_s},
          {"CORSIM", u"100"_s}, {"CODTAM", u"11"_s}})
        EXPECT_EQ(C(s, campo).AsString(), valor) << campo;
    EXPECT_EQ(C(s, "SIMPRECOV").AsString(), Valor(suite->Geral(), u"SELECT precov FROM tv_ipr WHERE refpro = 'TEN600-U'"_s));
    EXPECT_FALSE(C(s, "SIMPRECOV").IsNull());

    Digita("gdSimilares", "SIMREFPRO", u"NADA"_s);
    EXPECT_EQ(dialogos, 1);
    EXPECT_EQ(C(s, "SIMREFPRO").AsString(), u"TEN600-U"_s);
    EXPECT_EQ(C(s, "CODSIM").AsString(), u"    6"_s);
    // the search of the editor's button, a choice made there
    escolha = u"BON300"_s;
    W<DBGrid>("gdSimilares")->ClickEditButton(u"SIMREFPRO"_s);
    EXPECT_EQ(dialogos, 2);
    EXPECT_EQ(C(s, "SIMDESMAT").AsString(), u"BONÉ"_s);
    SalvaTela(tela, u"produto_similares"_s);

    Aba("tsItens");
    ASSERT_TRUE(VaiItem(2, 12));
    Aba("tsSimilares");
    EXPECT_EQ(s->RecordCount(), 0);
    s->SetFiltered(false);
    EXPECT_EQ(s->RecordCount(), 3);
}

// The kit tab of a stored product: the notice about new products every time it is shown, the
// components kept and only their gift and print flags writable; the marks touch the current
// item's components only.
TEST_F(Referencias, TheKitOfAStoredProductChangesOnlyItsTwoFlags)
{
    Abre(u"4"_s);
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        respostas.Clear();
        Aba("tsItens");
        Aba("tsKit");
        EXPECT_EQ(respostas.Texts(), QStringList{u"Itens de Kit só podem ser inseridos em produtos novos."_s});
    }
    Query *k = dm->Kit;
    ASSERT_EQ(k->RecordCount(), 2);
    EXPECT_FALSE(Habilitado("tbKit"));
    for (const char *campo : {"REFPRO", "QTDITE", "FILITE", "CODITE"})
        EXPECT_TRUE(C(k, campo).ReadOnly()) << campo;
    for (const char *campo : {"BRINDE", "FLGIMP"})
        EXPECT_FALSE(C(k, campo).ReadOnly()) << campo;
    // a kit row of another item of the product, which the marks do not touch
    k->SetFiltered(false);
    k->First();
    k->Edit();
    C(k, "CODCOR").SetValueOverReadOnly(1);
    k->Post();
    Aba("tsItens");
    Aba("tsKit");
    ASSERT_EQ(k->RecordCount(), 1);
    W<QMenu>("pm_MarKit")->findChild<QAction *>(u"MarBri"_s)->trigger();
    W<QMenu>("pm_InvKit")->findChild<QAction *>(u"InvImp"_s)->trigger();
    k->SetFiltered(false);
    QStringList marcas;
    for (k->First(); !k->Eof(); k->Next())
        marcas << C(k, "CODCOR").AsString() + u':' + C(k, "BRINDE").AsString() + C(k, "FLGIMP").AsString();
    marcas.sort();
    EXPECT_EQ(marcas, (QStringList{u"100:TF"_s, u"1:FT"_s}));
}

// The kit of a new product: the tab starts a row; components are chosen by reference with
// quantity 1 and both flags off; a repeated one, a contract product, a material in a contract
// kit are refused together in one box and the pending row leaves; decimals are refused for a
// component that has none; "Exclui" asks nothing.
TEST_F(Referencias, ComponentsOfANewProductsKit)
{
    Direitos(true, true);
    Abre(u"3"_s);
    tela->DefineEdicao(false);
    tela->FormCreate();
    Clica("btNovo");
    ASSERT_TRUE(TfrmProduto::ProdutoNovo);
    W<QTabWidget>("pcGeral")->setCurrentWidget(W<QWidget>("tsgrade"));
    auto *combo = W<QComboBox>("cbGrade");
    combo->setCurrentIndex(combo->findData(u"2"_s));
    Q_EMIT combo->activated(combo->currentIndex());
    ASSERT_EQ(G().RecordCount(), 1);
    suite->Exec(u"UPDATE tt_pro SET contra = 'T' WHERE codmat = '    6';"
                u"UPDATE tt_pro SET tippro = '1' WHERE codmat = '    5'"_s);
    respostas.Clear();
    Aba("tsKit");
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    Query *k = dm->Kit;
    // the tab starts the item's first row
    ASSERT_EQ(k->RecordCount(), 1);
    EXPECT_TRUE(Habilitado("tbKit"));
    Digita("gdKit", "REFPRO", u"CAM100-PT-M"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    for (const auto &[campo, valor] : {std::pair{"CODITE", u"    1"_s}, {"CORITE", u"1"_s}, {"TAMITE", u"12"_s},
                                       {"DESMAT", u"CAMISETA BÁSICA"_s}, {"DESCOR", u"PRETO"_s}, {"DESTAM", u"M"_s},
                                       {"QTDITE", u"1"_s}, {"FLGIMP", u"F"_s}, {"BRINDE", u"F"_s},
                                       {"VIRTUAL", u"CAM100-PT-M"_s}, {"CODCOR", u"100"_s}})
        EXPECT_EQ(C(k, campo).AsString(), valor) << campo;
    Digita("gdKit", "QTDITE", u"2,5"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Produto não aceita decimais."_s});
    EXPECT_DOUBLE_EQ(C(k, "QTDITE").AsFloat(), 2.0);

    struct Caso {
        const char *nome;
        bool contrato;
        QString referencia, recusa;
    };
    const Caso casos[] = {
        {"the same component again", false, u"CAM100-PT-M"_s, u"\n\rEste Item já foi informado para este Kit."_s},
        {"a contract product", false, u"TEN600-U"_s, u"\n\rUm item de Kit não pode ser do tipo contrato."_s},
        {"a material in a contract kit", true, u"BON300"_s, u"\n\rItem de Kit não pode ser Material."_s},
        {"a contract product, material, already listed", true, u"CAM100-PT-M"_s,
         u"\n\rItem de Kit não pode ser Material.\n\rEste Item já foi informado para este Kit."_s},
        {"a service in a contract kit", true, u"MEI500-UN"_s, {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        dm->Produto->Edit();
        C(dm->Produto, "CONTRA").SetValue(c.contrato ? u"T"_s : u"F"_s);
        const int antes = k->RecordCount();
        respostas.Clear();
        Clica("btInsereKit");
        Digita("gdKit", "REFPRO", c.referencia);
        EXPECT_EQ(respostas.Texts(), c.recusa.isEmpty() ? QStringList() : QStringList{c.recusa});
        EXPECT_EQ(k->RecordCount(), antes + (c.recusa.isEmpty() ? 1 : 0));
    }
    // the search of the editor's button, cancelled: the pending row goes
    const int antes = k->RecordCount();
    Clica("btInsereKit");
    W<DBGrid>("gdKit")->ClickEditButton(u"REFPRO"_s);
    EXPECT_EQ(k->RecordCount(), antes);
    respostas.Clear();
    Clica("btApagaKit");
    EXPECT_TRUE(respostas.Texts().isEmpty());
    EXPECT_EQ(k->RecordCount(), antes - 1);
    SalvaTela(tela, u"produto_kit"_s);
}

} // namespace
} // namespace produto
