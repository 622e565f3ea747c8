// The product duplication driven as a user works it, offscreen, on the demo store's T-shirt
// (two colours by three sizes, with suppliers, barcodes and a kit that holds one of its items)
// plus the suggestions, similar items and kit rows the fixture adds: what is copied per table
// with every item and with one item left out, the checks of OK, the cancelled dialog and a
// failing statement.
#include "foundation/ljufnger_dialeto.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "products/ljddupro.h"
#include "products/ljfdupro.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QList>
#include <QModelIndex>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QString>
#include <QToolButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Product codes are kept five characters wide, padded with blanks on the left. The four blanks
// before the 1 are part of the key, and a comparison with a bare "1" would miss the product.
const QString kFil = u"001"_s;
const QString kCod = u"    1"_s;

// Owned by the fixture: created in SetUpTestSuite and deleted in TearDownTestSuite. The free
// functions below dereference it unchecked, so they may run only between those two.
DatabaseSuite *suite = nullptr;

// Reads the first column of the first row, so the statement has to return a row even when nothing
// matches. A count(*) does, and Contador wraps its MAX in COALESCE so that a missing counter reads
// as 0, not null.
int Conta(const QString &sql)
{
    Query q(&suite->Geral());
    q.SQL().SetText(sql);
    q.Open();
    return q.Fields(0).AsInteger();
}

// A missing row and a null value come back as different marks, so a failed comparison tells
// whether the row was not written or was written without the value.
QString Texto(const QString &sql)
{
    Query q(&suite->Geral());
    q.SQL().SetText(sql);
    q.Open();
    return q.IsEmpty() ? u"<nenhuma>"_s : q.Fields(0).IsNull() ? u"<nulo>"_s : q.Fields(0).AsString();
}

// Turns the number returned by the dialog into the stored key: 7 becomes "    7". A number of more
// than five digits would come back whole, not cut.
QString Chave(int codigo) { return QString::number(codigo).rightJustified(5, u' '); }

}  // namespace

// One database serves the whole suite, while each test gets its own form. The products a test
// creates stay in the database, so tests compare counts taken before and after, or look under the
// new key. Each test types a basic reference of its own, because a repeated one would be refused
// by the checks of OK.
class DuplicaProdutoTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"duplica"_s);
        suite->Exec(LeArquivoProjeto(u"db/demo/070_loja_demo.sql"_s));
        // product- and item-level suggestions, a similar item, the T-shirt's own kit row
        // (one of its items holding the cap) and a store's own table below the grade item
        suite->Exec(
            u"INSERT INTO tt_cxg (codfil, filmat, codmat, codcor, codtam, filcxg, codcxg) VALUES"
            u"  ('001', '001', '    1', NULL, NULL, '001', '    3'),"
            u"  ('001', '001', '    1', 1, 11, '001', '    3'),"
            u"  ('001', '001', '    1', 2, 13, '001', '    3');"
            u"INSERT INTO tt_sim (codfil, filmat, codmat, codcor, codtam, filsim, codsim, corsim, tamsim)"
            u"  VALUES ('001', '001', '    1', 1, 12, '001', '    3', 100, 100);"
            u"INSERT INTO tt_kit (filmat, codmat, codcor, codtam, filite, codite, corite, tamite, qtdite)"
            u"  VALUES ('001', '    1', 2, 12, '001', '    3', 100, 100, 2);"
            // the cap made with a black P T-shirt: a row of the cap's, not of the T-shirt's
            u"INSERT INTO tt_itp (codfil, filmat, codmat, codcor, codtam, filins, codins, corins, tamins, qtdins)"
            u"  VALUES ('001', '001', '    3', 100, 100, '001', '    1', 1, 11, 1);"
            u"CREATE TABLE tt_loja_extra (filmat char(3) NOT NULL, codmat char(5) NOT NULL,"
            u"  codcor integer NOT NULL, codtam integer NOT NULL, anotac varchar(30),"
            u"  CONSTRAINT fk_loja_extra_gra FOREIGN KEY (filmat, codmat, codcor, codtam)"
            u"    REFERENCES tt_gra (filmat, codmat, codcor, codtam));"
            u"INSERT INTO tt_loja_extra SELECT filmat, codmat, codcor, codtam, 'nota ' || refpro"
            u"  FROM tt_gra WHERE filmat = '001' AND codmat = '    1';"
            u"UPDATE tt_cfg SET patiporef = '1'"_s);
    }
    static void TearDownTestSuite()
    {
        delete suite;
        // Cleared so that no pointer to the deleted suite is left behind.
        suite = nullptr;
    }
    void SetUp() override
    {
        // Both globals are set before the form is constructed, so it already finds them in place.
        // TearDown puts the first one back to 0 after the form is gone.
        DefineTipoBanco(1);
        FilialTrabalho = kFil;
        form = new TfrmDuplicaProduto;
        form->resize(800, 500);
    }
    void TearDown() override
    {
        // The runner left by Duplica holds references to that call's arguments, which no longer
        // exist by now. It has to go before anything else can open a modal dialog.
        SetModalRunner(nullptr);
        delete form;
        DefineTipoBanco(0);
        // Some tests switch the reference mode to '2'. Putting '1' back here, even after a failed
        // assertion, keeps the tests independent of their order.
        suite->Exec(u"UPDATE tt_cfg SET patiporef = '1'"_s);
    }

    // Opens the dialog on the T-shirt; acao works it while it shows.
    int Duplica(const std::function<void()> &acao)
    {
        // Takes the place of the blocking modal loop: shows the dialog, runs the test's steps and
        // hands back the result they left. The result starts as Rejected, so steps that neither
        // confirm nor cancel, or an OK that was refused, count as a cancel.
        SetModalRunner([&](QDialog &d) {
            d.setResult(QDialog::Rejected);
            d.show();
            acao();
            const int r = d.result();
            d.hide();
            return r;
        });
        // Gives the new product's code after a successful copy, and 0 when the dialog was
        // cancelled or the copy did not go through.
        return form->Duplica(kFil, kCod);
    }
    // Works by key events rather than setText, so the field reacts as it does to a user. The old
    // text is selected and deleted first, since the dialog opens with a suggested reference that
    // would otherwise stay in front of the typed one.
    void Digita(QLineEdit *e, const QString &texto)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
    }
    // Ticks or clears the item on that grid row with the space key.
    void Alterna(int linha)
    {
        DBGrid *g = form->grGrade;
        g->setFocus();
        // The space acts on the current cell, so the cell of the tick column has to be made
        // current first. Being a toggle, a second call on the same row undoes the first.
        g->setCurrentIndex(g->model()->index(linha, g->ColumnIndex(u"DUPLIC"_s)));
        QTest::keyClick(g, Qt::Key_Space);
    }
    // Opens the cell's editor, types into it and commits with Return. The assertion inside leaves
    // only this helper, so the calling test goes on after it fails.
    void DigitaReferenciaItem(int linha, const QString &texto)
    {
        DBGrid *g = form->grGrade;
        const QModelIndex i = g->model()->index(linha, g->ColumnIndex(u"NOVREF"_s));
        g->setFocus();
        g->setCurrentIndex(i);
        g->edit(i);
        // Takes the first line edit found under the grid, which is the right one only while no
        // editor of an earlier cell is still alive.
        auto *e = g->findChild<QLineEdit *>();
        ASSERT_NE(e, nullptr);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
        QTest::keyClick(e, Qt::Key_Return);
        QCoreApplication::processEvents();
        // The closed editor is deleted later through a posted event, which processEvents does not
        // necessarily deliver here. Forcing it makes sure the next call's findChild cannot pick up
        // the old editor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Fills every item's new reference (prefix + row) and presses F12.
    void PreencheEConfirma(const QString &prefixo)
    {
        // Rows are numbered from 0, so "PAR-" gives row 3 the reference PAR-3. Rows that were
        // unticked are filled too, which lets a test check that their reference is not stored.
        for (int i = 0; i < form->grGrade->model()->rowCount(); ++i)
            DigitaReferenciaItem(i, prefixo + QString::number(i));
        QTest::keyClick(form->edDesMat, Qt::Key_F12);
    }
    // The last product code drawn for branch 001, or 0 when the counter has no row yet.
    int Contador() { return Conta(u"SELECT COALESCE(MAX(ultcod), 0) FROM tt_cod WHERE filcod = '001' AND codtab = 'PRO'"_s); }

    // Rows of the table under the product (and, for a grade table, with a colour).
    int Linhas(const QString &tabela, const QString &codmat, const QString &condicao = QString())
    {
        // The condition is joined with AND only when there is one. It is pasted in as it stands,
        // so a condition with an OR relies on being last: "qtdest <> 0 OR reserv <> 0" is not
        // bracketed here.
        return Conta(u"SELECT count(*) FROM "_s + tabela + u" WHERE filmat = '001' AND codmat = '"_s + codmat + u"'"_s
                     + (condicao.isEmpty() ? QString() : u" AND "_s + condicao));
    }

    TfrmDuplicaProduto *form = nullptr;
    // As a member it exists before SetUp runs and outlives the dialog, so it answers and records
    // the message boxes of the whole test.
    ScriptedAnswerer respostas;
};

TEST_F(DuplicaProdutoTest, EveryItemCopiesEachTableUnderTheNewKeyWithTypedQuotesKept)
{
    int codigo = Duplica([&] {
        // The code is drawn before the dialog shows, and the suggested reference is the branch
        // followed by that code without padding: code 7 suggests 0017.
        EXPECT_EQ(form->edNovRef->text(), u"001"_s + QString::number(int(form->NovoCodigo())));
        EXPECT_EQ(form->grGrade->model()->rowCount(), 6);
        // The apostrophes here, in the description and in the item references would end an SQL
        // literal early if pasted into a statement. They must reach the tables exactly as typed.
        Digita(form->edNovRef, u"NOV'A"_s);
        Digita(form->edDesMat, u"CAMISETA D'AGUA"_s);
        Digita(form->edEspMat, u"ALGODAO 'PENTEADO'"_s);
        SalvaTela(form, u"duplica_produto"_s);
        PreencheEConfirma(u"N'A-"_s);
    });
    // Nothing below makes sense without a new key, so the test stops here and prints the boxes
    // that were shown as the reason.
    ASSERT_GT(codigo, 0) << respostas.Texts().join(u" | "_s).toStdString();
    const QString nova = Chave(codigo);
    EXPECT_EQ(Texto(u"SELECT desmat || '|' || espmat || '|' || refbas FROM tt_pro WHERE filmat = '001' AND codmat = '"_s
                    + nova + u"'"_s),
              u"CAMISETA D'AGUA|ALGODAO 'PENTEADO'|NOV'A"_s);
    // The six items carry N'A-0 to N'A-5, so the lowest in order is the one typed on the first
    // row.
    EXPECT_EQ(Texto(u"SELECT refpro FROM tt_gra WHERE filmat = '001' AND codmat = '"_s + nova
                    + u"' ORDER BY refpro LIMIT 1"_s),
              u"N'A-0"_s);
    // When copiada is true the new product must have as many matching rows as the T-shirt; when
    // false it must have none.
    struct Caso {
        const char *tabela;
        const char *condicao;
        bool copiada;
    };
    const Caso casos[] = {
        {"tt_gra", "", true},
        {"tt_pxf", "", true},
        {"tt_cxg", "codcor IS NULL", true},       // the product-level suggestion once
        {"tt_cxg", "codcor IS NOT NULL", true},   // and the items'
        {"tt_sim", "", true},
        {"tt_kit", "", true},                     // its own kit row, not product 4's
        {"tt_loja_extra", "", true},              // a store's own table, found by its key
        {"tt_ean", "", false},
        {"tt_sal", "qtdest <> 0 OR reserv <> 0", false},   // balance rows the server makes, empty
        {"tt_lot", "", false},
    };
    for (const Caso &c : casos) {
        const QString t = QString::fromLatin1(c.tabela), cond = QString::fromLatin1(c.condicao);
        EXPECT_EQ(Linhas(t, nova, cond), c.copiada ? Linhas(t, kCod, cond) : 0) << c.tabela << " " << c.condicao;
    }
    // Product 4's kit row belongs to another product and merely names a T-shirt item as a
    // component. The copy must not add itself to that kit.
    EXPECT_EQ(Conta(u"SELECT count(*) FROM tt_kit WHERE codmat = '    4' AND filite = '001' AND codite = '"_s + nova + u"'"_s), 0);
    // nor is another product's row that names one of the items as its input
    EXPECT_EQ(Conta(u"SELECT count(*) FROM tt_itp WHERE codins = '"_s + nova + u"'"_s), 0);
    // The note was built from the source item's reference, so finding the old reference in it
    // shows that the column was carried over unchanged. Only the key columns take new values.
    EXPECT_EQ(Texto(u"SELECT anotac FROM tt_loja_extra WHERE codmat = '"_s + nova + u"' AND codcor = 1 AND codtam = 11"_s),
              u"nota CAM100-PT-P"_s);
    EXPECT_TRUE(form->mmLog->toPlainText().contains(u"INSERT INTO tt_loja_extra"_s));
}

// A store's own table below the grade item whose rows the database numbers (a serial key and
// an identity column): the copies get numbers of their own and every row arrives.
TEST_F(DuplicaProdutoTest, AStoresTableNumberedByTheDatabaseIsCopiedWithNumbersOfItsOwn)
{
    // Copying numero as it stands would collide with the primary key, so the insert has to leave
    // it to the database. The foreign key to the grade table is what ties this table to the
    // product's items.
    suite->Exec(u"CREATE TABLE tt_loja_serial (numero serial PRIMARY KEY, ordem integer GENERATED BY DEFAULT AS IDENTITY,"
                u"  filmat char(3) NOT NULL, codmat char(5) NOT NULL, codcor integer NOT NULL, codtam integer NOT NULL,"
                u"  anotac varchar(30),"
                u"  CONSTRAINT fk_loja_serial_gra FOREIGN KEY (filmat, codmat, codcor, codtam)"
                u"    REFERENCES tt_gra (filmat, codmat, codcor, codtam));"
                u"INSERT INTO tt_loja_serial (filmat, codmat, codcor, codtam, anotac)"
                u"  SELECT filmat, codmat, codcor, codtam, 'serial ' || refpro FROM tt_gra"
                u"   WHERE filmat = '001' AND codmat = '    1'"_s);
    // Drops the table even when an assertion ends the test early; otherwise the duplications of
    // later tests would meet it too.
    const auto limpa = qScopeGuard([] { suite->Exec(u"DROP TABLE tt_loja_serial"_s); });
    const int codigo = Duplica([&] {
        Digita(form->edNovRef, u"SERIAL1"_s);
        PreencheEConfirma(u"SER-"_s);
    });
    ASSERT_GT(codigo, 0) << respostas.Texts().join(u" | "_s).toStdString();
    const QString nova = Chave(codigo);
    const int origem = Linhas(u"tt_loja_serial"_s, kCod);
    EXPECT_EQ(origem, 6);
    EXPECT_EQ(Linhas(u"tt_loja_serial"_s, nova), origem);
    // Six source rows and six copies give 12 distinct values in each column, 24 in all, which is 4
    // times 6. The ordem column has no unique constraint, so repeated numbers there would show up
    // only in this sum.
    EXPECT_EQ(Conta(u"SELECT count(DISTINCT numero) + count(DISTINCT ordem) FROM tt_loja_serial"_s), 4 * origem);
    EXPECT_EQ(Texto(u"SELECT anotac FROM tt_loja_serial WHERE codmat = '"_s + nova + u"' AND codcor = 1 AND codtam = 11"_s),
              u"serial CAM100-PT-P"_s);
}

TEST_F(DuplicaProdutoTest, AnItemLeftOutTakesNoneOfItsRowsAndTheProductSuggestionComesOnce)
{
    int codigo = Duplica([&] {
        Digita(form->edNovRef, u"PARCIAL1"_s);
        Alterna(0);   // the first item (black P)
        PreencheEConfirma(u"PAR-"_s);
    });
    ASSERT_GT(codigo, 0) << respostas.Texts().join(u" | "_s).toStdString();
    const QString nova = Chave(codigo);
    // Six items less the one left out.
    EXPECT_EQ(Linhas(u"tt_gra"_s, nova), 5);
    EXPECT_EQ(Linhas(u"tt_gra"_s, nova, u"codcor = 1 AND codtam = 11"_s), 0);
    for (const char *t : {"tt_pxf", "tt_loja_extra", "tt_cxg"})
        EXPECT_EQ(Linhas(QString::fromLatin1(t), nova, u"codcor = 1 AND codtam = 11"_s), 0) << t;
    EXPECT_EQ(Linhas(u"tt_pxf"_s, nova), Linhas(u"tt_pxf"_s, kCod) - 1);
    // The suggestion without colour and size belongs to the product itself, so it comes once and
    // not once for each of the five chosen items.
    EXPECT_EQ(Linhas(u"tt_cxg"_s, nova, u"codcor IS NULL"_s), 1);
    EXPECT_EQ(Linhas(u"tt_cxg"_s, nova, u"codcor = 2 AND codtam = 13"_s), 1);
    // The kit row hangs on colour 2, size 12, an item that was kept, so it is still copied.
    EXPECT_EQ(Linhas(u"tt_kit"_s, nova), 1);
    EXPECT_EQ(Linhas(u"tt_ean"_s, nova), 0);
    // each item with the reference typed on its own row of the dialog, numbered in that order
    EXPECT_EQ(Texto(u"SELECT string_agg(g.refpro, ',' ORDER BY g.sequen) FROM tt_gra g"
                    u" JOIN tt_div d ON d.codite = g.codcor JOIN tt_sub s ON s.codite = g.codtam"
                    u" WHERE g.filmat = '001' AND g.codmat = '"_s + nova + u"'"_s),
              Texto(u"SELECT string_agg('PAR-' || (n - 1), ',' ORDER BY n) FROM (SELECT row_number() OVER"
                    u" (ORDER BY d.orddiv, s.ordsub, d.nomite, s.nomite) AS n FROM tt_gra g"
                    u" JOIN tt_div d ON d.codite = g.codcor JOIN tt_sub s ON s.codite = g.codtam"
                    u" WHERE g.filmat = '001' AND g.codmat = '"_s + kCod + u"') i WHERE n > 1"_s));
    // one statement per table, whichever items were chosen (the suggestions twice: the
    // product's own and its items')
    QStringList tabelas;
    // The pattern takes a run of line ends as one separator, so a carriage return with its line
    // feed does not yield an empty line.
    for (const QString &linha : form->mmLog->toPlainText().split(QRegularExpression(u"[\r\n\u2029]+"_s)))
        if (linha.startsWith(u"INSERT INTO "_s))
            tabelas << linha.trimmed();
    EXPECT_EQ(tabelas.count(u"INSERT INTO tt_gra"_s), 1) << tabelas.join(u", "_s).toStdString();
    EXPECT_EQ(tabelas.count(u"INSERT INTO tt_cxg"_s), 2) << tabelas.join(u", "_s).toStdString();
    // The suggestions rightly appear twice and are taken out first. removeDuplicates then returns
    // how many repeats it removed, so 0 means every remaining table had a single statement.
    tabelas.removeAll(u"INSERT INTO tt_cxg"_s);
    EXPECT_EQ(tabelas.removeDuplicates(), 0) << tabelas.join(u", "_s).toStdString();
}

TEST_F(DuplicaProdutoTest, CancelReturnsZeroAndTheCodeStaysUsed)
{
    const int antes = Contador();
    const int produtos = Conta(u"SELECT count(*) FROM tt_pro"_s);
    EXPECT_EQ(Duplica([&] { QTest::keyClick(form->edDesMat, Qt::Key_Escape); }), 0);
    // The code is drawn when the dialog opens and is not given back, so a cancel leaves a gap in
    // the numbering: from 5 the counter stands at 6.
    EXPECT_EQ(Contador(), antes + 1);
    EXPECT_EQ(Conta(u"SELECT count(*) FROM tt_pro"_s), produtos);
}

TEST_F(DuplicaProdutoTest, ChecksOfOkRefuseBeforeAnyWrite)
{
    // Each case starts from a dialog with a valid basic reference; prepara then spoils one thing,
    // and mensagem is the one box expected.
    struct Caso {
        const char *nome;
        QString patiporef;
        std::function<void(DuplicaProdutoTest &)> prepara;
        QString mensagem;
    };
    // In mode 1 the items still have no reference, yet the first four cases expect another
    // message, so those checks come before the one on items. The cases about an existing item
    // reference and about no item chosen use mode 2, where blank item references are accepted and
    // cannot hide the message under test.
    const QList<Caso> casos = {
        {"empty basic reference", u"1"_s, [](DuplicaProdutoTest &t) { t.Digita(t.form->edNovRef, u"   "_s); },
         u"Informe a referência básica para o novo produto!"_s},
        {"empty description", u"1"_s, [](DuplicaProdutoTest &t) { t.Digita(t.form->edDesMat, u" "_s); },
         u"Informe a descrição do novo produto!"_s},
        {"basic reference of another product", u"1"_s,
         [](DuplicaProdutoTest &t) { t.Digita(t.form->edNovRef, u"CAM100"_s); }, u"Referência básica CAM100 já existe!"_s},
        {"basic reference used by a grade item", u"1"_s,
         [](DuplicaProdutoTest &t) { t.Digita(t.form->edNovRef, u"MEI500-UN"_s); },
         u"Referência MEI500-UN já utilizada como referência de grade para outro produto!"_s},
        {"item reference that exists", u"2"_s,
         [](DuplicaProdutoTest &t) { t.DigitaReferenciaItem(1, u"CAM100-PT-P"_s); }, u"Referência CAM100-PT-P já existe!"_s},
        {"item without reference", u"1"_s, [](DuplicaProdutoTest &) {}, u"Existem itens de grade sem referência."_s},
        {"no item chosen", u"2"_s, [](DuplicaProdutoTest &t) { QTest::mouseClick(t.form->btDesmarcar, Qt::LeftButton); },
         u"Selecione ao menos um item de grade!"_s},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        suite->Exec(u"UPDATE tt_cfg SET patiporef = '"_s + c.patiporef + u"'"_s);
        const int produtos = Conta(u"SELECT count(*) FROM tt_pro"_s);
        // Forgets the boxes of the previous case, so that the count of one below belongs to this
        // case alone.
        respostas.Clear();
        EXPECT_EQ(Duplica([&] {
                      Digita(form->edNovRef, u"CHECA1"_s);
                      c.prepara(*this);
                      QTest::keyClick(form->edEspMat, Qt::Key_F12);
                      // A refused OK must leave the dialog open for correction. The runner then
                      // hides it with its result still Rejected, which is why the call gives 0.
                      EXPECT_TRUE(form->isVisible());
                  }),
                  0);
        ASSERT_EQ(respostas.Shown().size(), 1) << respostas.Texts().join(u" | "_s).toStdString();
        EXPECT_EQ(respostas.Shown().first().text, c.mensagem);
        EXPECT_EQ(respostas.Shown().first().caption, u"Aviso"_s);
        EXPECT_EQ(Conta(u"SELECT count(*) FROM tt_pro"_s), produtos);
    }
}

TEST_F(DuplicaProdutoTest, ReferenceModeTwoStoresItemsWithoutReferenceAsNull)
{
    suite->Exec(u"UPDATE tt_cfg SET patiporef = '2'"_s);
    const int codigo = Duplica([&] {
        Digita(form->edNovRef, u"SEMREF1"_s);
        QTest::keyClick(form->edDesMat, Qt::Key_F12);
    });
    ASSERT_GT(codigo, 0) << respostas.Texts().join(u" | "_s).toStdString();
    // All six items arrive, and the reference left blank is stored as null, not as an empty text.
    EXPECT_EQ(Linhas(u"tt_gra"_s, Chave(codigo), u"refpro IS NULL"_s), 6);
}

TEST_F(DuplicaProdutoTest, AFailingStatementLeavesNothingAndKeepsTheDialog)
{
    // The store's table refers to the grade table, so its rows can only be written after the
    // product and its items. The failure therefore comes halfway, with rows already inserted that
    // have to be undone.
    suite->Exec(u"CREATE FUNCTION falha_extra() RETURNS trigger LANGUAGE plpgsql AS "
                u"$$ BEGIN RAISE EXCEPTION 'falha de teste'; END $$;"
                u"CREATE TRIGGER tg_falha BEFORE INSERT ON tt_loja_extra FOR EACH ROW EXECUTE FUNCTION falha_extra()"_s);
    const int produtos = Conta(u"SELECT count(*) FROM tt_pro"_s);
    const int grades = Conta(u"SELECT count(*) FROM tt_gra"_s);
    bool continuaAberto = false;
    const int codigo = Duplica([&] {
        Digita(form->edNovRef, u"FALHA1"_s);
        PreencheEConfirma(u"FAL-"_s);
        // Has to be read inside the steps, because the runner hides the dialog as soon as they
        // end.
        continuaAberto = form->isVisible();
    });
    // Removed before the first assertion that could end the test, so that the trigger cannot make
    // later duplications fail.
    suite->Exec(u"DROP TRIGGER tg_falha ON tt_loja_extra; DROP FUNCTION falha_extra()"_s);
    EXPECT_EQ(codigo, 0);
    EXPECT_TRUE(continuaAberto);
    ASSERT_FALSE(respostas.Shown().isEmpty());
    EXPECT_TRUE(respostas.Shown().last().text.startsWith(u"Erro ao duplicar produto!\r\n"_s))
        << respostas.Shown().last().text.toStdString();
    EXPECT_EQ(Conta(u"SELECT count(*) FROM tt_pro"_s), produtos);
    EXPECT_EQ(Conta(u"SELECT count(*) FROM tt_gra"_s), grades);
    // The failed copy must have ended its transaction: PostgreSQL refuses further statements in
    // one that has failed, and this connection is shared with the other tests.
    EXPECT_FALSE(suite->Geral().InTransaction());
}

TEST_F(DuplicaProdutoTest, ADrawnCodeBelowOneIsRefusedAndNothingIsCopied)
{
    // the counter stands where the next draw comes out as 0
    suite->Exec(u"DELETE FROM tt_cod WHERE filcod = '001' AND codtab = 'PRO';"
                u"INSERT INTO tt_cod (filcod, codtab, ultcod) VALUES ('001', 'PRO', -1)"_s);
    const int produtos = Conta(u"SELECT count(*) FROM tt_pro"_s);
    const int grades = Conta(u"SELECT count(*) FROM tt_gra"_s);
    // Starts well above the limit tested below, so the check fails if the steps never ran.
    double sorteado = 99;
    bool continuaAberto = false;
    const int codigo = Duplica([&] {
        // The counter stood at -1 and opening the dialog drew the next number, so this reads 0.
        sorteado = form->NovoCodigo();
        Digita(form->edNovRef, u"ABAIXO1"_s);
        PreencheEConfirma(u"ABX-"_s);
        continuaAberto = form->isVisible();
    });
    // Takes the prepared counter away before the assertions, so that a failure here does not leave
    // it to the other tests.
    suite->Exec(u"DELETE FROM tt_cod WHERE filcod = '001' AND codtab = 'PRO'"_s);
    EXPECT_LT(sorteado, 1);
    EXPECT_EQ(codigo, 0);
    EXPECT_TRUE(continuaAberto);
    ASSERT_FALSE(respostas.Shown().isEmpty());
    EXPECT_EQ(respostas.Shown().last().text, u"Não foi possível obter o código do novo produto!"_s);
    EXPECT_EQ(Conta(u"SELECT count(*) FROM tt_pro"_s), produtos);
    EXPECT_EQ(Conta(u"SELECT count(*) FROM tt_gra"_s), grades);
    EXPECT_EQ(Conta(u"SELECT count(*) FROM tt_pro WHERE refbas = 'ABAIXO1'"_s), 0);
}
