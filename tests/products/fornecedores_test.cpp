// The suppliers of a grade item, their cost figures, their purchase references and discounts,
// typed into the grids of product 001/70 as a user does, and what the save then writes.
#include "tela_produto70.h"

#include "lookups/ljdlcpar.h"
#include "lookups/ljflcpar.h"
#include "platform/widgets/dbgrid.h"
#include "support/screenshot.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <cmath>

namespace produto {
namespace {

// Fixture for the supplier tests of product 001/70. Each test loads its starting rows with
// Prepara, opens a grid tab, types or clicks through the base-class helpers, then compares three
// things: the dataset behind the grid, the messages collected in respostas and, after btOk, the
// database tables. The order matters, because an answer to a question must be queued before the
// click that asks it.
class FornecedoresTest : public Produto70 {
protected:
    // GoogleTest runs this once before the first test of the class, while SetUp and TearDown run
    // around each test.
    static void SetUpTestSuite() { Prepara70(u"produto_fornecedores"_s); }
    void SetUp() override
    {
        // The base SetUp comes first because the lookup data module is constructed on the suite's
        // database.
        Produto70::SetUp();
        dmPar = std::make_unique<TdmAchaPar>(suite->Db());
        par = std::make_unique<TfrmAchaPar>();
    }
    void TearDown() override
    {
        // Released in reverse order of creation and before the base TearDown. Left to the
        // unique_ptr members alone, both would live until the fixture's destructor, which runs
        // after TearDown.
        par.reset();
        dmPar.reset();
        Produto70::TearDown();
    }
    // "Inclui" and a supplier code typed into the new row's code cell.
    void NovoFornecedor(const QString &codigo)
    {
        // Typing the code comes last because it completes the key: the tests read the refusal or
        // the accepted names right after this call, with no further step. Code 999, for instance,
        // is reported as 001-999.
        Clica("btInsereFor");
        Celula("gdPxF", "FILFOR", u"001"_s);
        Celula("gdPxF", "CODFOR", codigo);
    }
    // The suppliers of the item shown, as "code name".
    QStringList Fornecedores()
    {
        // Walks the dataset itself, so it sees the rows that the current filter lets through. The
        // cursor position is saved and put back, because callers go on working with the current
        // row.
        QStringList lista;
        Query *q = dm->PxF;
        const int atual = q->RecNo();
        for (q->First(); !q->Eof(); q->Next())
            lista << S(q, "CODFOR") + u' ' + S(q, "NOMCLI");
        // Skipped when the saved position is 0 or less, as there is then no record to go back to.
        if (atual > 0)
            q->SetRecNo(atual);
        return lista;
    }
    // The read-only state of NOMCLI stands for the lock of the whole column group. A supplier
    // change has to fill this field, so the tests check that it is locked again afterwards.
    bool Travado0() const { return dm->PxF->FieldByName(u"NOMCLI"_s).ReadOnly(); }

    // Held for the length of one test, the data module created before the form and released after
    // it.
    std::unique_ptr<TdmAchaPar> dmPar;
    std::unique_ptr<TfrmAchaPar> par;
};

TEST_F(FornecedoresTest, ASupplierIsChosenByItsCodeOnceForTheItemAndAnUnknownKeyIsRefusedAtOnce)
{
    struct Caso {
        const char *nota;
        QString codigo;
        QStringList fornecedores;   // the item's suppliers afterwards
        QString mensagem;           // what the user is told (empty: nothing)
    };
    const QString arapua = u"CONFECÇÕES ARAPUÃ LTDA"_s;
    const Caso casos[] = {
        {"a new supplier takes its names, the item and the type F of an empty type", u"102"_s,
         {u"101 "_s + arapua, u"102 TÊXTIL SERRA AZUL S.A."_s}, QString()},
        {"the supplier already listed: the new row goes, the text on a new line", u"101"_s, {u"101 "_s + arapua},
         u"\n\rEste Fornecedor já foi informado para este produto."_s},
        {"another partner of the same company name counts as the same supplier", u"108"_s, {u"101 "_s + arapua},
         u"\n\rEste Fornecedor já foi informado para este produto."_s},
        {"a key that names no supplier: refused with our text, the row cancelled", u"999"_s, {u"101 "_s + arapua},
         u"O fornecedor 001-999 (tipo F) não está cadastrado como fornecedor ou provedor. Escolha um fornecedor "
         u"cadastrado."_s},
    };
    // Prepara runs again for each case, so a row added by one case can't turn up as a duplicate in
    // the next.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nota);
        Prepara();
        AbaDaGrade("tsFornecedores");
        // Guards the starting point: with anything but the single supplier 101, the expected lists
        // below would prove nothing.
        ASSERT_EQ(Fornecedores(), QStringList{u"101 "_s + arapua});
        NovoFornecedor(c.codigo);
        EXPECT_EQ(respostas.Texts(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        EXPECT_EQ(Fornecedores(), c.fornecedores);
        // Holds for the accepted row as well as for the dropped one: neither outcome may leave the
        // dataset in the middle of an edit.
        EXPECT_FALSE(dm->PxF->Editing());
        EXPECT_TRUE(Travado0()) << "group 0 locked again";
        // A list of two is the accepted case. Codes are stored padded on the left to six
        // characters, so Locate needs the blanks, while S gives the text without them.
        if (c.fornecedores.size() == 2) {
            ASSERT_TRUE(dm->PxF->Locate(u"CODFOR"_s, u"   102"_s));
            // The key fields joined into one string: type F, product branch 001, product 70,
            // colour 1, size 11, supplier branch 001 give F00170111001. The test typed just the
            // supplier branch and code, so the rest was filled in by the program.
            EXPECT_EQ(QString(S(dm->PxF, "TIPFOR") + S(dm->PxF, "FILMAT") + S(dm->PxF, "CODMAT") + S(dm->PxF, "CODCOR")
                       + S(dm->PxF, "CODTAM") + S(dm->PxF, "FILFOR"))
                          .toStdString(),
                      "F00170111001");
        }
    }
}

TEST_F(FornecedoresTest, AStoredSupplierWithTypedReferencesKeepsItAndTheCancelledSearchDropsTheRow)
{
    Prepara();
    AbaDaGrade("tsFornecedores");
    // its own supplier typed again: nothing to tell, nothing changes
    Celula("gdPxF", "CODFOR", u"101"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();
    EXPECT_EQ(dm->PxF->RecordCount(), 1);
    EXPECT_EQ(S(dm->PxF, "CODFOR"), u"101"_s);
    // 101 has the reference R70P: its row keeps 101
    Celula("gdPxF", "CODFOR", u"102"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Não é permitido alterar um fornecedor que possua iten(s) de "
                                             u"referência de compra cadastrado(s)."_s});
    EXPECT_EQ(respostas.Shown().value(0).caption, u"Atenção"_s);
    EXPECT_EQ(S(dm->PxF, "CODFOR") + u' ' + S(dm->PxF, "NOMCLI"), u"101 CONFECÇÕES ARAPUÃ LTDA"_s);
    EXPECT_TRUE(Travado0());

    // the search button on a new row, the search closed without a choice: the row goes quietly
    respostas.Clear();
    int buscas = 0;
    // Stands in for the user at the search dialog: it counts the openings and closes each as
    // cancelled. The count shows that the row went because of the cancelled search and not because
    // the dialog failed to open.
    SetModalRunner([&buscas](QDialog &) {
        ++buscas;
        return int(QDialog::Rejected);
    });
    Clica("btInsereFor");
    ASSERT_TRUE(W<DBGrid>("gdPxF")->ClickEditButton(u"CODFOR"_s));
    // The runner refers to the local counter, so it is taken out before that variable goes out of
    // scope.
    SetModalRunner(nullptr);
    EXPECT_EQ(buscas, 1);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();
    EXPECT_EQ(dm->PxF->RecordCount(), 1);
    EXPECT_FALSE(dm->PxF->Editing());

    // without the typed reference the supplier may change, and the save writes it with the tax work
    Prepara(u"DELETE FROM tt_ref WHERE reffor = 'R70P';"_s);
    AbaDaGrade("tsFornecedores");
    Celula("gdPxF", "CODFOR", u"103"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();
    EXPECT_EQ(S(dm->PxF, "CODFOR") + u' ' + S(dm->PxF, "NOMCLI"), u"103 ACESSÓRIOS BEIRA-MAR LTDA"_s);
    Clica("btOk");
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();
    // The aggregate lists all suppliers stored for the product. A bare 103 shows that the row was
    // changed in place; an insert beside the old row would give both codes.
    EXPECT_EQ(B(u"SELECT string_agg(trim(codfor), ',') FROM tt_pxf WHERE filmat = '001' AND codmat = '   70'"_s),
              u"103"_s);
    EXPECT_EQ(impostos, 1) << "the supplier-tax work the change queued is run after the save";
}

TEST_F(FornecedoresTest, AnUnknownSupplierKeyIsRefusedAndTheProductSaveStillSucceeds)
{
    Prepara();
    AbaDaGrade("tsFornecedores");
    NovoFornecedor(u"999"_s);
    ASSERT_EQ(respostas.Texts().size(), 1);
    // Drops the refusal just counted, so that the check after btOk sees what the save itself
    // reports.
    respostas.Clear();
    Clica("btOk");
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();
    EXPECT_FALSE(tela->Edicao()) << "saved: view mode";
    // If the cancelled row had stayed in the dataset, the save would either complain or store 999
    // next to 101.
    EXPECT_EQ(B(u"SELECT string_agg(trim(codfor), ',') FROM tt_pxf WHERE filmat = '001' AND codmat = '   70'"_s),
              u"101"_s);
}

TEST_F(FornecedoresTest, DeletingASupplierListsWhatGoesOnEveryItemAndNoKeepsEverything)
{
    // 101 on both items with a typed reference on each, one discount
    const QString dados = u"INSERT INTO tt_pxf (filmat, codmat, codcor, codtam, filfor, codfor, tipfor) VALUES"
                          u" ('001', '   70', 1, 12, '001', '   101', 'F');"
                          u"INSERT INTO tt_ref (filmat, codmat, codcor, codtam, filfor, codfor, tipfor, reffor) VALUES"
                          u" ('001', '   70', 1, 12, '001', '   101', 'F', 'R70M-101');"_s;
    // The counts cover the whole product, not just the item shown: two references are one on each
    // size, R70P and the added R70M-101, and the discount is the single one stored.
    const QString pergunta = u"As seguintes informações serão perdidas: \r\n- 2 Itens de Referência de Compra.\r\n"
                             u"- 1 Item de Descontos na Grade.\r\n\r\nDeseja excluir mesmo assim?"_s;
    // Counts the rows of supplier 101 for the product in the given table, over all its items.
    const auto linhas = [this](const char *tabela) {
        return B(u"SELECT count(*) FROM %1 WHERE filmat = '001' AND codmat = '   70' AND codfor = '   101'"_s.arg(
            QString::fromLatin1(tabela)));
    };
    for (const bool sim : {false, true}) {
        SCOPED_TRACE(sim ? "Yes" : "No");
        Prepara(dados);
        AbaDaGrade("tsFornecedores");
        ASSERT_EQ(S(dm->PxF, "CODFOR"), u"101"_s);
        // Queued before the click, because the question is asked and answered while the click is
        // being handled.
        respostas.Queue(sim ? mb::IDYES : mb::IDNO);
        Clica("btApagaFor");
        EXPECT_EQ(respostas.Texts(), QStringList{pergunta});
        EXPECT_EQ(respostas.Shown().value(0).caption, u"Atenção"_s);
        EXPECT_EQ(dm->PxF->RecordCount(), sim ? 0 : 1);
        // Accepts a filter that is off or one that has an expression; it fails if the deletion
        // leaves filtering on with an empty expression.
        EXPECT_TRUE(dm->RefCompra->Filtered() == false || !dm->RefCompra->Filter().isEmpty());
        respostas.Clear();
        Clica("btOk");
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();
        // the other item's row stays; its references and the discount go with the deleted one
        EXPECT_EQ(linhas("tt_pxf"), sim ? u"1"_s : u"2"_s);
        EXPECT_EQ(linhas("tt_ref"), sim ? u"0"_s : u"2"_s);
        EXPECT_EQ(linhas("tt_dxg"), sim ? u"0"_s : u"1"_s);
        EXPECT_EQ(B(u"SELECT count(*) FROM tt_ref WHERE filmat = '001' AND codmat = '   70' AND reffor = 'R70M'"_s),
                  u"1"_s)
            << "another supplier's reference stays";
    }
    // nothing to delete
    Prepara(u"DELETE FROM tt_ref WHERE filmat = '001' AND codmat = '   70';"
            u"DELETE FROM tt_dxg WHERE filmat = '001' AND codmat = '   70';"
            u"DELETE FROM tt_pxf WHERE filmat = '001' AND codmat = '   70';"_s);
    AbaDaGrade("tsFornecedores");
    Clica("btApagaFor");
    EXPECT_EQ(respostas.Texts(), QStringList{u"Não há nenhum fornecedor a ser excluído."_s});
}

TEST_F(FornecedoresTest, ThePurchaseDataTabGivesEverySupplierAReferenceRowAndAReferenceIsOncePerSupplier)
{
    // Adds 102 and 103 to size 11 without references, and 102 to size 12, which gives the
    // duplicate check below a supplier present on both items.
    Prepara(u"INSERT INTO tt_pxf (filmat, codmat, codcor, codtam, filfor, codfor, tipfor) VALUES"
            u" ('001', '   70', 1, 11, '001', '   102', 'F'), ('001', '   70', 1, 11, '001', '   103', 'F'),"
            u" ('001', '   70', 1, 12, '001', '   102', 'F');"_s);
    AbaDaGrade("tsRefCompra");
    QStringList refs;
    for (dm->RefCompra->First(); !dm->RefCompra->Eof(); dm->RefCompra->Next())
        refs << S(dm->RefCompra, "CODFOR") + u'=' + S(dm->RefCompra, "REFFOR");
    // Sorted so that the comparison doesn't depend on the order of the dataset. The empty texts
    // after 102 and 103 are rows the tab supplied, as nothing was stored for them here.
    refs.sort();
    EXPECT_EQ(refs, (QStringList{u"101=R70P"_s, u"102="_s, u"103="_s}));
    EXPECT_TRUE(dm->RefCompra->FieldByName(u"NOMCLI"_s).ReadOnly()) << "group 3 locked again";
    // the discounts of the current reference row
    ASSERT_TRUE(dm->RefCompra->Locate(u"CODFOR"_s, u"   101"_s));
    // Calls the grid's row-change handler directly after the Locate, so that the discounts are
    // those of supplier 101.
    tela->ICMRowChanged();
    EXPECT_EQ(dm->Descontos->RecordCount(), 1);

    struct Caso {
        const char *nota;
        int codtam;
        QString codfor, referencia, depois, mensagem;
    };
    // The cases run on the same data, without a new Prepara. Reference R70M is taken for 102
    // because of size 12, yet free for 103: uniqueness is by supplier and text together, not by
    // text alone.
    const Caso casos[] = {
        {"a reference of the supplier on another item: refused and emptied", 11, u"   102"_s, u"R70M"_s, QString(),
         u"\n\rEsta referência já foi informada para este fornecedor."_s},
        {"the same text for another supplier is accepted", 11, u"   103"_s, u"R70M"_s, u"R70M"_s, QString()},
        {"its own reference typed again stays", 11, u"   101"_s, u"R70P"_s, u"R70P"_s, QString()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nota);
        respostas.Clear();
        AbaDaGrade("tsRefCompra", c.codtam);
        ASSERT_TRUE(dm->RefCompra->Locate(u"CODFOR"_s, c.codfor));
        Celula("ICM", "REFFOR", c.referencia);
        // Located again so that the row read is this supplier's, wherever the cursor stands after
        // the edit.
        ASSERT_TRUE(dm->RefCompra->Locate(u"CODFOR"_s, c.codfor));
        EXPECT_EQ(S(dm->RefCompra, "REFFOR"), c.depois);
        EXPECT_EQ(respostas.Texts(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        // The duplicate lies on another item, so the check reaches beyond the rows shown;
        // afterwards the grid must be limited to its own item again.
        EXPECT_TRUE(dm->RefCompra->Filtered());
    }
    // an ICMS above 100 goes back to the value read
    ASSERT_TRUE(dm->RefCompra->Locate(u"CODFOR"_s, u"   101"_s));
    respostas.Clear();
    Celula("ICM", "PERICM", u"100,5"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Porcentagem de ICMS deve ser menor ou igual a 100"_s});
    EXPECT_EQ(C(dm->RefCompra, "PERICM").AsFloat(), 12.0);
    SalvaTela(tela, u"produto_dados_compra"_s);
    // the references typed are saved; the rows left without one are not
    respostas.Clear();
    Clica("btOk");
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();
    // The 102=R70M here is the stored reference of the other item. The row of 102 on size 11 was
    // emptied by the refusal, and if saved with empty text it would show up as an extra "102=".
    EXPECT_EQ(B(u"SELECT string_agg(trim(codfor) || '=' || reffor, ',' ORDER BY codfor, reffor) FROM tt_ref"
                u" WHERE filmat = '001' AND codmat = '   70'"_s),
              u"101=R70P,102=R70M,103=R70M"_s);
}

// The cost figures that follow the one typed, in the order the user types them.
TEST_F(FornecedoresTest, TheCostFiguresFollowTheOneTypedWithoutRoundingOrDivisionByZero)
{
    // One typed cell and the complete state expected after it. Steps of a case build on each
    // other, so the figures left by one are the input of the next.
    struct Passo {
        const char *campo;
        // Typed with a decimal comma, as in "2,5", while the expected figures are plain doubles.
        QString texto;
        // the figures afterwards: PRECOM PERFRE VLRFRE PRESIM DACSIM PRELIQ
        double precom, perfre, vlrfre, presim, dacsim, preliq;
        // Origin of the costs: the stored row has C, and a step that counts as typing a cost turns
        // it into M.
        QString oricus;
    };
    struct Caso {
        const char *nota;
        QString dados;   // the row's stored figures
        QList<Passo> passos;
    };
    const QString nada;
    // The stored row starts at price 200, freight 5 % = 10. Typing freight 20 gives 20 / 200 = 10
    // %; price 400 then keeps the 10 % and moves the freight to 40. In the simulation, net 99 with
    // a discount of -10 gives 99 / 0.9 = 110, and price 200 gives 200 * 0.9 = 180. At -100 % the
    // factor is 0, so no price can be worked back from net 30 and 50 stays.
    const Caso casos[] = {
        {"the freight value and percentage follow each other and the price",
         nada,
         {{"VLRFRE", u"20"_s, 200, 10, 20, 0, 0, 0, u"M"_s}, {"PRECOM", u"400"_s, 400, 10, 40, 0, 0, 0, u"M"_s},
          {"PERFRE", u"2,5"_s, 400, 2.5, 10, 0, 0, 0, u"M"_s}}},
        {"the net price follows the simulated price and its discount, and back",
         u"UPDATE tt_pxf SET presim = 100, dacsim = -10 WHERE codmat = '   70';"_s,
         {{"DACSIM", u"-10"_s, 200, 5, 10, 100, -10, 90, u"M"_s}, {"PRELIQ", u"99"_s, 200, 5, 10, 110, -10, 99, u"M"_s},
          {"PRESIM", u"200"_s, 200, 5, 10, 200, -10, 180, u"M"_s}}},
        {"no rounding: a third of a price", nada,
         {{"PRECOM", u"1"_s, 1, 5, 0.05, 0, 0, 0, u"M"_s}, {"VLRFRE", u"0,01"_s, 1, 1, 0.01, 0, 0, 0, u"M"_s},
          {"PRECOM", u"3"_s, 3, 1, 0.03, 0, 0, 0, u"M"_s}, {"VLRFRE", u"1"_s, 3, 100.0 / 3, 1, 0, 0, 0, u"M"_s}}},
        {"a discount of -100 % leaves the simulated price",
         u"UPDATE tt_pxf SET precom = 0, presim = 50, dacsim = -100 WHERE codmat = '   70';"_s,
         {{"PRELIQ", u"30"_s, 0, 5, 0, 50, -100, 30, u"M"_s}}},
        {"the order and the pass-through flag leave the origin", nada, {{"ORDPED", u"3"_s, 200, 5, 10, 0, 0, 0, u"C"_s}}},
        {"the unit freight of the simulation marks the costs as typed", nada,
         {{"FRESIM", u"1,5"_s, 200, 5, 10, 0, 0, 0, u"M"_s}}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nota);
        Prepara(c.dados);
        AbaDaGrade("tsFornecedores");
        // Read once per case, so later steps are compared with the date before the first edit, not
        // with that of the previous step.
        const QDateTime antes = C(dm->PxF, "DATA").AsDateTime();
        for (const Passo &p : c.passos) {
            SCOPED_TRACE(p.campo);
            Celula("gdPxF", p.campo, p.texto);
            // The tolerance allows for floating-point noise alone. Freight 1 on price 3 must give
            // 33.333..., and a percentage rounded to 33.33 would miss it by far more than 1e-9.
            const auto perto = [](double a, double b) { return std::abs(a - b) < 1e-9; };
            EXPECT_TRUE(perto(C(dm->PxF, "PRECOM").AsFloat(), p.precom)) << C(dm->PxF, "PRECOM").AsFloat();
            EXPECT_TRUE(perto(C(dm->PxF, "PERFRE").AsFloat(), p.perfre)) << C(dm->PxF, "PERFRE").AsFloat();
            EXPECT_TRUE(perto(C(dm->PxF, "VLRFRE").AsFloat(), p.vlrfre)) << C(dm->PxF, "VLRFRE").AsFloat();
            EXPECT_TRUE(perto(C(dm->PxF, "PRESIM").AsFloat(), p.presim)) << C(dm->PxF, "PRESIM").AsFloat();
            EXPECT_TRUE(perto(C(dm->PxF, "DACSIM").AsFloat(), p.dacsim)) << C(dm->PxF, "DACSIM").AsFloat();
            EXPECT_TRUE(perto(C(dm->PxF, "PRELIQ").AsFloat(), p.preliq)) << C(dm->PxF, "PRELIQ").AsFloat();
            // These two are the figures obtained by dividing, by the purchase price and by the
            // discount factor, and so the ones a zero could turn into infinity or NaN.
            EXPECT_TRUE(std::isfinite(C(dm->PxF, "PERFRE").AsFloat()) && std::isfinite(C(dm->PxF, "PRESIM").AsFloat()));
            EXPECT_EQ(S(dm->PxF, "ORICUS"), p.oricus);
            if (p.oricus == u"C"_s)
                EXPECT_EQ(C(dm->PxF, "DATA").AsDateTime(), antes) << "the change date stays";
            else
                EXPECT_NE(C(dm->PxF, "DATA").AsDateTime(), antes) << "the change date shown";
        }
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();
    }
    // a freight value on a purchase price of 0 has no percentage to keep it: refused, the
    // percentage and the costs' origin as they were
    Prepara(u"UPDATE tt_pxf SET precom = 0 WHERE codmat = '   70';"_s);
    AbaDaGrade("tsFornecedores");
    Celula("gdPxF", "VLRFRE", u"7"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Informe o preço de compra antes do valor do frete."_s});
    // Back to 0, which agrees with the kept percentage: 5 % of a price of 0.
    EXPECT_EQ(C(dm->PxF, "VLRFRE").AsFloat(), 0.0);
    EXPECT_EQ(C(dm->PxF, "PERFRE").AsFloat(), 5.0);
    EXPECT_EQ(S(dm->PxF, "ORICUS"), u"C"_s);
    // ICMS of the cost: 100 is accepted, above it is warned and the value read comes back; the
    // origin "M" is stored with the row, the date only shown
    Prepara(u"UPDATE tt_pxf SET icmcus = 7 WHERE codmat = '   70';"_s);
    AbaDaGrade("tsFornecedores");
    Celula("gdPxF", "ICMCUS", u"100"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty());
    EXPECT_EQ(C(dm->PxF, "ICMCUS").AsFloat(), 100.0);
    Celula("gdPxF", "ICMCUS", u"100,5"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Porcentagem de ICMS deve ser menor ou igual a 100"_s});
    // The value returns to 7, the one loaded from the database, and not to the 100 accepted a
    // moment before.
    EXPECT_EQ(C(dm->PxF, "ICMCUS").AsFloat(), 7.0);
    respostas.Clear();
    Clica("btOk");
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();
    // The origin stays M although the percentage ends where it began: the edit counts, not the net
    // difference.
    EXPECT_EQ(B(u"SELECT oricus || ' ' || icmcus FROM tt_pxf WHERE codmat = '   70'"_s), u"M 7.0000"_s);
}

TEST_F(FornecedoresTest, TheSupplierAndItsPassThroughFlagAreCopiedToTheOtherItemsOnYes)
{
    // The flag is set to T on the existing row before 102 is inserted with F, so the two suppliers
    // can be told apart by flag as well as by code.
    Prepara(u"UPDATE tt_pxf SET repase = 'T' WHERE codmat = '   70';"
            u"INSERT INTO tt_pxf (filmat, codmat, codcor, codtam, filfor, codfor, tipfor, repase) VALUES"
            u" ('001', '   70', 1, 12, '001', '   102', 'F', 'F');"_s);
    AbaDaGrade("tsFornecedores");
    // Lists the rows of all items as size/code/flag/name. The filter that limits the grid to the
    // shown item is lifted for the walk and put back, since the button clicks that follow work on
    // the filtered view; sorting makes the result independent of row order.
    const auto todos = [this] {
        QStringList l;
        dm->PxF->SetFiltered(false);
        for (dm->PxF->First(); !dm->PxF->Eof(); dm->PxF->Next())
            l << S(dm->PxF, "CODTAM") + u'/' + S(dm->PxF, "CODFOR") + u'/' + S(dm->PxF, "REPASE") + u'/'
                     + S(dm->PxF, "NOMCLI");
        dm->PxF->SetFiltered(true);
        l.sort();
        return l;
    };
    // Taken before the question, so that answering No can be shown to change nothing on either
    // item.
    const QStringList antes = todos();
    respostas.Queue(mb::IDNO);
    Clica("btCopiaFornecedor");
    EXPECT_EQ(respostas.Texts(), QStringList{u"Replicar fornecedor CONFECÇÕES ARAPUÃ LTDA para demais itens ?"_s});
    EXPECT_EQ(todos(), antes);
    // Yes: added beside the other item's supplier; twice changes nothing more
    for (int vez = 0; vez < 2; ++vez) {
        // One answer for each round, because the button asks again even when the copy is already
        // there. A second copy that inserted blindly would list 12/101 twice.
        respostas.Queue(mb::IDYES);
        Clica("btCopiaFornecedor");
    }
    EXPECT_EQ(todos(), (QStringList{u"11/101/T/CONFECÇÕES ARAPUÃ LTDA"_s, u"12/101/T/CONFECÇÕES ARAPUÃ LTDA"_s,
                                    u"12/102/F/TÊXTIL SERRA AZUL S.A."_s}));
    EXPECT_TRUE(Travado0());
    // the pass-through flag of 101 to every item
    AbaDaGrade("tsFornecedores", 12);
    ASSERT_TRUE(dm->PxF->Locate(u"CODFOR"_s, u"   101"_s));
    W<DBGrid>("gdPxF")->ToggleCheck(u"REPASE"_s);
    // Clears the questions of the earlier copies, so that the exact comparison below sees this one
    // alone.
    respostas.Clear();
    respostas.Queue(mb::IDYES);
    Clica("btReplicaRepase");
    EXPECT_EQ(respostas.Texts(),
              QStringList{u"Replicar Repasse ICMS do fornecedor CONFECÇÕES ARAPUÃ LTDA para demais itens ?"_s});
    EXPECT_EQ(todos(), (QStringList{u"11/101/F/CONFECÇÕES ARAPUÃ LTDA"_s, u"12/101/F/CONFECÇÕES ARAPUÃ LTDA"_s,
                                    u"12/102/F/TÊXTIL SERRA AZUL S.A."_s}));
    respostas.Clear();
    Clica("btOk");
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();
    // Same rows as in the dataset before the save, now read from the table: the copied supplier
    // and both changed flags were written, with no row doubled.
    EXPECT_EQ(B(u"SELECT string_agg(codtam || '/' || trim(codfor) || '/' || repase, ',' ORDER BY codtam, codfor)"
                u"  FROM tt_pxf WHERE codmat = '   70'"_s),
              u"11/101/F,12/101/F,12/102/F"_s);
    AbaDaGrade("tsFornecedores");
    SalvaTela(tela, u"produto_fornecedores"_s);
}

} // namespace
} // namespace produto
