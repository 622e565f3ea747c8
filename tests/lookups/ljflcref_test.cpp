// The reference lookup and the supplier-reference lookup, offscreen, on the demo store: the
// supplier's reference first (one item at once, several in a list whose first row is
// accepted), the combined search with "<...>", the colour-by-size grid whose empty cells
// refuse OK, the auxiliary item, and a failing query that ends the call with false.
#include "lookups/ljdlcref.h"
#include "lookups/ljflcref.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>

using namespace Qt::StringLiterals;

// Drives two cooperating lookups on one demo database: busca resolves a supplier's reference, and
// form resolves a typed code of several kinds, opening a colour-by-size grid when the product
// alone is known. Each call takes the code by reference and replaces it with the item's grade
// reference on success, leaving it as typed otherwise. Dialogs run through a callback that also
// records their names, so a test can prove that no window opened. Forms and data modules are
// rebuilt for each test, but the database is shared, so changes to its tables must be undone.
class AchaRefTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The demo scripts load before the extra row, which copies its key from the tt_gra item
        // whose refpro is COP'700; without that item the INSERT would add nothing.
        suite = new DatabaseSuite(u"acha_ref"_s);
        suite->Exec(LeArquivoProjeto(u"db/demo/070_loja_demo.sql"_s));
        suite->Exec(LeArquivoProjeto(u"db/demo/105_etiquetas.sql"_s));
        suite->Exec(LeArquivoProjeto(u"db/demo/135_referencias_grade.sql"_s));
        // a supplier reference with an apostrophe, for the glass
        suite->Exec(u"INSERT INTO tt_ref (filmat, codmat, codcor, codtam, filfor, codfor, tipfor, reffor)"
                    u" SELECT filmat, codmat, codcor, codtam, '001', '   101', 'F', 'AR-D''AGUA' FROM tt_gra"
                    u" WHERE refpro = 'COP''700'"_s);
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        // The data modules come before the forms, and TearDown deletes everything in the reverse
        // order.
        dmRef = new TdmAchaRef(suite->Geral());
        dmBusca = new TdmBuscaProdRef(suite->Geral());
        busca = new TFrmBuscaProdRef;
        form = new TfrmAchaRef;
    }
    void TearDown() override
    {
        // Dropped first because its callback refers to locals of a test body that has already
        // ended.
        SetModalRunner(nullptr);
        delete form;
        delete busca;
        delete dmBusca;
        delete dmRef;
    }
    // Each modal dialog, when shown, is handed to the function with its name.
    void AoMostrar(std::function<void(QDialog &)> acao)
    {
        // The callback is captured by value because the runner outlives this call. The result is
        // preset to Rejected since the same dialog object can be shown again after an accepted
        // run; a callback that does nothing therefore means cancel.
        SetModalRunner([this, acao](QDialog &d) {
            mostrados << d.objectName();
            d.setResult(QDialog::Rejected);
            d.show();
            acao(d);
            d.hide();
            return d.result();
        });
    }
    // Makes the cell of the colour's row and the size's column current.
    void Celula(int codcor, const QString &campo)
    {
        Query &g = dmRef->qrDin_Grid();
        // Moving the query to the colour's record is what makes CurrentLine() point at the right
        // row below. A failed ASSERT returns from this helper only, so the test itself carries on.
        ASSERT_TRUE(g.Locate(u"CODCOR"_s, codcor));
        DBGrid *grid = form->gd_Referencia();
        const int coluna = grid->ColumnIndex(campo);
        ASSERT_GE(coluna, 0) << campo.toStdString();
        grid->setCurrentIndex(grid->model()->index(grid->CurrentLine(), coluna));
    }

    static DatabaseSuite *suite;
    ScriptedAnswerer respostas;
    TdmAchaRef *dmRef = nullptr;
    TdmBuscaProdRef *dmBusca = nullptr;
    TFrmBuscaProdRef *busca = nullptr;
    TfrmAchaRef *form = nullptr;
    QStringList mostrados;
};
DatabaseSuite *AchaRefTest::suite = nullptr;

TEST_F(AchaRefTest, OneCertainItemIsTakenWithoutAWindow)
{
    AoMostrar([](QDialog &) {});
    struct Caso {
        const char *nota;
        QString codigo, codfor;
        bool achou;
        QString devolvido;
    };
    // The same AR-TEN-01 is found for supplier 101 and not for 102, so a supplier reference counts
    // only for its own supplier. The code containing a DELETE is searched as plain text, and the
    // next row still finds its item afterwards. On failure the expected return value is the code
    // as typed.
    const Caso casos[] = {
        {"supplier reference of one item", u"AR-TEN-01"_s, u"   101"_s, true, u"TEN600-U"_s},
        {"another supplier's reference is no supplier reference", u"AR-TEN-01"_s, u"   102"_s, false, u"AR-TEN-01"_s},
        {"grade reference", u"CAL200-AZ-M"_s, u"   102"_s, true, u"CAL200-AZ-M"_s},
        {"grade reference with an apostrophe", u"COP'700"_s, u"   101"_s, true, u"COP'700"_s},
        {"basic reference of a one-item product", u"TEN600"_s, u"   102"_s, true, u"TEN600-U"_s},
        {"barcode of one item", u"7891000007008"_s, u"   102"_s, true, u"COP'700"_s},
        {"product code of a one-item product", u"    6"_s, u"   102"_s, true, u"TEN600-U"_s},
        {"a quote and a statement", u"X'; DELETE FROM TT_GRA; --"_s, u"   101"_s, false, u"X'; DELETE FROM TT_GRA; --"_s},
        {"supplier reference with an apostrophe", u"AR-D'AGUA"_s, u"   101"_s, true, u"COP'700"_s},
        {"an apostrophe matching no code", u"AR-D'AGUA-2"_s, u"   101"_s, false, u"AR-D'AGUA-2"_s},
    };
    for (const Caso &c : casos) {
        mostrados.clear();
        respostas.Clear();
        // A copy, because the call overwrites its argument when it finds an item.
        QString codigo = c.codigo;
        EXPECT_EQ(form->LocalizaReferencia(codigo, u"001"_s, c.codfor, u"F"_s), c.achou) << c.nota;
        EXPECT_EQ(codigo, c.devolvido) << c.nota;
        EXPECT_EQ(mostrados, QStringList()) << c.nota;
        if (!c.achou) {
            EXPECT_EQ(respostas.Texts(), QStringList{u"Nenhum produto foi encontrado com este código!"_s}) << c.nota;
        }
    }
}

TEST_F(AchaRefTest, SeveralSupplierItemsAreListedAndTheFirstRowIsAccepted)
{
    QStringList vistos;
    AoMostrar([&](QDialog &d) {
        Query &q = dmBusca->qr_Produto();
        for (q.First(); !q.Eof(); q.Next())
            vistos << q.FieldByName(u"REFPRO"_s).AsString();
        // Reading the rows left the query at its end, and F12 takes the current record.
        q.First();
        SalvaTela(&d, u"FrmBuscaProdRef"_s);
        QTest::keyClick(busca->gd_Produtos(), Qt::Key_F12);   // the first row, untouched
    });
    QString ref = u"AR-CAM-PT"_s;
    EXPECT_TRUE(busca->LocalizaReferenciaFornecedor(ref, u"001"_s, u"   101"_s, u"F"_s));
    EXPECT_EQ(mostrados, QStringList{u"FrmBuscaProdRef"_s});
    vistos.sort();
    EXPECT_EQ(vistos, (QStringList{u"CAM100-PT-M"_s, u"CAM100-PT-P"_s}));
    // No row order is assumed: whichever item came first, the accepted reference must be one of
    // the two listed.
    EXPECT_TRUE(vistos.contains(ref));
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    EXPECT_FALSE(dmBusca->qr_Produto().Active());

    // cancelled: false and the reference unchanged; the reference lookup then searches the
    // code itself and finds nothing
    AoMostrar([](QDialog &) {});
    // The accepted call replaced ref with an item's reference, so the supplier's code is typed
    // again.
    ref = u"AR-CAM-PT"_s;
    EXPECT_FALSE(busca->LocalizaReferenciaFornecedor(ref, u"001"_s, u"   101"_s, u"F"_s));
    EXPECT_EQ(ref, u"AR-CAM-PT"_s);
    // the auxiliary item is never offered: with one of the two configured, one is left
    suite->Exec(u"UPDATE tt_cfg SET filmat_aux = '001', codmat_aux = '    1', codcor_aux = 1, codtam_aux = 12"_s);
    // The configured auxiliary item is colour 1, size 12, the black M of product 1. That leaves
    // only CAM100-PT-P, which is taken at once without a list.
    mostrados.clear();
    EXPECT_TRUE(busca->LocalizaReferenciaFornecedor(ref, u"001"_s, u"   101"_s, u"F"_s));
    suite->Exec(u"UPDATE tt_cfg SET filmat_aux = NULL, codmat_aux = NULL, codcor_aux = NULL, codtam_aux = NULL"_s);
    EXPECT_EQ(ref, u"CAM100-PT-P"_s);
    EXPECT_EQ(mostrados, QStringList());
}

TEST_F(AchaRefTest, AFailingSupplierQueryEndsTheCallWithFalse)
{
    AoMostrar([](QDialog &) {});
    // Renaming the table makes the supplier query fail on the server. The name is put back before
    // the checks because later tests use the same database.
    suite->Exec(u"ALTER TABLE tt_ref RENAME TO tt_ref_fora"_s);
    QString ref = u"AR-TEN-01"_s;
    // Starts as true so that the false expected below can only come from the call itself.
    bool achou = true;
    EXPECT_NO_THROW(achou = busca->LocalizaReferenciaFornecedor(ref, u"001"_s, u"   101"_s, u"F"_s));
    suite->Exec(u"ALTER TABLE tt_ref_fora RENAME TO tt_ref"_s);
    EXPECT_FALSE(achou);
    EXPECT_EQ(ref, u"AR-TEN-01"_s);
    // An ASSERT, since first() on an empty list is not valid. Only the start of the message is
    // compared; what follows the line break is left open.
    ASSERT_EQ(respostas.Shown().size(), 1);
    EXPECT_TRUE(respostas.Shown().first().text.startsWith(u"Erro ao abrir a tabela de produtos.\n"_s));
    EXPECT_EQ(respostas.Shown().first().caption, u"Erro"_s);
    EXPECT_EQ(mostrados, QStringList());
}

TEST_F(AchaRefTest, ThePivotOffersTheProductsGradeAndRefusesEmptyCells)
{
    // the shorts: black in P and M, white only in M
    QStringList titulos;
    // Each flag starts opposite to its expected value, so the test fails if the callback never
    // runs.
    bool okVazia = true, okCheia = false, okCor = false;
    QString desc;
    AoMostrar([&](QDialog &d) {
        DBGrid *grid = form->gd_Referencia();
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            titulos << grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        desc = d.findChild<QLineEdit *>(u"eddesc"_s)->text();
        // Size columns are named T_ plus the size code: T_11 is headed P and T_12 is headed M. The
        // row comes from the colour code, 1 for black and 2 for white.
        Celula(2, u"T_11"_s);   // white P: not in the grade
        okVazia = form->btOk()->isEnabled();
        QTest::keyClick(grid, Qt::Key_F12);   // refused
        // Accepting would have hidden the dialog, so its being visible proves that F12 was refused
        // on the empty cell.
        EXPECT_TRUE(d.isVisible());
        Celula(2, u"T_12"_s);   // white M
        okCheia = form->btOk()->isEnabled();
        // ITEDIV is the colour-name column and names no size. OK stays enabled here because the
        // cell before it, white M, was a real item.
        Celula(2, u"ITEDIV"_s);   // the colour name keeps the state
        okCor = form->btOk()->isEnabled();
        // The choice moves to another row before accepting, so BER800-PT-M shows that the returned
        // item follows the current cell.
        Celula(1, u"T_12"_s);   // black M
        SalvaTela(&d, u"frmAchaRef"_s);
        QTest::keyClick(grid, Qt::Key_F12);
    });
    QString codigo = u"BER800"_s;
    const bool achou = form->LocalizaReferencia(codigo, u"001"_s, u"   101"_s, u"F"_s);
    EXPECT_TRUE(achou);
    EXPECT_EQ(codigo, u"BER800-PT-M"_s);
    EXPECT_EQ(mostrados, QStringList{u"frmAchaRef"_s});
    EXPECT_EQ(desc, u"BERMUDA SARJA"_s);
    EXPECT_EQ(titulos, (QStringList{u" "_s, u"P"_s, u"M"_s}));
    EXPECT_FALSE(okVazia);
    EXPECT_TRUE(okCheia);
    EXPECT_TRUE(okCor);
    // The statements behind the dialog must not stay open once the call has returned.
    for (Query *q : {&dmRef->qrDin_Busca(), &dmRef->qrDin_Grid(), &dmRef->qrDin_Consulta(), &dmRef->qrTitulo()})
        EXPECT_FALSE(q->Active());

    // a shared barcode names two items of one product: the pivot opens on it; Esc cancels
    mostrados.clear();
    // Esc leaves the result at Rejected, so the call returns false and the barcode stays as typed.
    AoMostrar([&](QDialog &) { QTest::keyClick(form->gd_Referencia(), Qt::Key_Escape); });
    codigo = u"2000000000015"_s;
    EXPECT_FALSE(form->LocalizaReferencia(codigo, u"001"_s, u"   101"_s, u"F"_s));
    EXPECT_EQ(codigo, u"2000000000015"_s);
    EXPECT_EQ(mostrados, QStringList{u"frmAchaRef"_s});
}

// Every typed code runs the same two statements, the code bound: the session prepares each once.
TEST_F(AchaRefTest, TheCodeIsBoundSoTheStatementsStayTheSame)
{
    AoMostrar([](QDialog &) {});
    QStringList textosBusca, textosFornecedor;
    // The codes differ in kind: a grade reference, a basic reference, a supplier reference with an
    // apostrophe and one that matches nothing. The SQL text is read after each call, so it must
    // survive the closing of the query.
    for (const QString &digitado : {u"CAL200-AZ-M"_s, u"TEN600"_s, u"AR-D'AGUA"_s, u"NADA-999"_s}) {
        respostas.Clear();
        QString codigo = digitado;
        form->LocalizaReferencia(codigo, u"001"_s, u"   101"_s, u"F"_s);
        textosFornecedor << dmBusca->qr_Produto().SQL().Text();
        textosBusca << dmRef->qrDin_Busca().SQL().Text();
    }
    // Without these two checks, lists of empty strings would pass the comparison below.
    EXPECT_FALSE(textosFornecedor.first().isEmpty());
    EXPECT_FALSE(textosBusca.first().isEmpty());
    for (int i = 1; i < textosBusca.size(); ++i) {
        EXPECT_EQ(textosFornecedor[i], textosFornecedor.first()) << i;
        EXPECT_EQ(textosBusca[i], textosBusca.first()) << i;
    }
    // Equal texts alone do not show where the code went; this also looks for fragments of typed
    // codes inside the SQL.
    for (const QString &texto : textosFornecedor + textosBusca)
        EXPECT_FALSE(texto.contains(u"'AR-D"_s) || texto.contains(u"CAL200"_s)) << texto.toStdString();
}
