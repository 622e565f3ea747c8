// The NCM dialog worked as a user does, offscreen, on a few codes of chapter 01: the mode by
// the product's code, choosing a chapter or a complete code, the deactivated codes, the new
// codes and their checks, the switch on and off, the rights, and a save refused because
// another station changed a row since the search.
#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_dialeto.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "products/ljdcdncm.h"
#include "products/ljflcncm.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/qt_print.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QBitArray>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QModelIndex>
#include <QObject>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Set by SetUpTestSuite and deleted by TearDownTestSuite, so one database serves all the tests of
// the fixture. Texto and the test bodies use it without a null check and may only run between
// those two calls.
DatabaseSuite *suite = nullptr;

// It starts with a DELETE, so it can be run again at any time to bring the table back to these
// eight rows. The tests count on them: heading 0101 lists itself and three codes, 01012900 is the
// deactivated one, and 01013000 alone has a CODEXT.
const QString kCodigos =
    u"DELETE FROM tt_ncm;"
    "INSERT INTO tt_ncm (codncm, nomncm, nivncm, flgati, codext) VALUES"
    "  ('01', 'Animais vivos', 2, 'T', NULL),"
    "  ('02', 'Carnes e miudezas', 2, 'T', NULL),"
    "  ('0101', 'Cavalos, asininos e muares, vivos', 4, 'T', NULL),"
    "  ('01012100', 'Reprodutores de raca pura', 8, 'T', NULL),"
    "  ('01012900', 'Outros cavalos', 8, 'F', NULL),"
    "  ('01013000', 'Asininos', 8, 'T', 'X1'),"
    "  ('0102', 'Animais vivos da especie bovina', 4, 'T', NULL),"
    "  ('01022110', 'Prenhes ou com cria ao pe', 8, 'T', NULL)"_s;

// Returns the first column of the first row. A missing row and a null value come back as different
// markers, so a test can tell "not stored" from "stored empty". It reads through Geral() while the
// form works on Db().
QString Texto(const QString &sql)
{
    Query q(&suite->Geral());
    q.SQL().SetText(sql);
    q.Open();
    return q.IsEmpty() ? u"<nenhuma>"_s : q.Fields(0).IsNull() ? u"<nulo>"_s : q.Fields(0).AsString();
}

}  // namespace

class NCMTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { suite = new DatabaseSuite(u"ncm"_s); }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }

    void SetUp() override
    {
        // A global setting: TearDown puts it back to 0 so that it does not reach tests outside
        // this fixture.
        DefineTipoBanco(1);
        // The database outlives each test, so the rows an earlier test saved or changed are
        // replaced here.
        suite->Exec(kCodigos);
        // Every right starts switched off. Bits count from 0 and rights from 1, so right 383 is
        // bit 382.
        PermissoesSessao = QBitArray(1000);
        PermissoesSessao.setBit(382);   // 383: register NCM codes
        form = new TfrmNCM(nullptr, new TdmNCM(suite->Db()));
        // Qt's parent ownership then frees the data module together with the form, and TearDown
        // has only the form to delete.
        form->Dados()->setParent(form);
        form->resize(700, 420);
    }
    void TearDown() override
    {
        // The runner installed by Seleciona holds references to the arguments of a call that has
        // already returned, so it must not stay installed.
        SetModalRunner(nullptr);
        delete form;
        PermissoesSessao = QBitArray(1000);
        DefineTipoBanco(0);
    }

    // Opens the dialog for the product's code; acao works it while it shows. Returns the code
    // SelecionaNCM gave back.
    QString Seleciona(const QString &codigo, const std::function<void()> &acao)
    {
        // Takes the place of the modal loop: it shows the dialog, lets acao drive it within the
        // same call and hands back the result the dialog then holds. The references it captures
        // are good only while Seleciona is running.
        SetModalRunner([&](QDialog &d) {
            // A database error raised while acao works comes through this same runner. Its text is
            // kept and the form is accepted unseen; without this branch acao would start a second
            // time inside the error form.
            if (auto *f = qobject_cast<TfrmMsgDBError *>(&d)) {
                errosBanco << f->TextoExibido();
                return int(QDialog::Accepted);
            }
            // Some tests open the same form several times, so the result of the previous run is
            // wiped. A dialog that acao leaves open then counts as cancelled.
            d.setResult(QDialog::Rejected);
            d.show();
            acao();
            const int r = d.result();
            d.hide();
            return r;
        });
        return form->SelecionaNCM(codigo);
    }
    // Chooses the drop-down's item that starts with the text, with the arrow keys.
    static void Escolhe(QComboBox *c, const QString &inicio)
    {
        // Real keys are used because setCurrentIndex does not emit the combo's activated signal,
        // which a user's choice does.
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Home);
        // The count bounds the loop, so a text that is not in the list ends in the failed
        // assertion below instead of looping for ever. That assertion leaves only this helper; the
        // calling test goes on.
        for (int i = 0; i < c->count() && !c->currentText().startsWith(inicio); ++i)
            QTest::keyClick(c, Qt::Key_Down);
        ASSERT_TRUE(c->currentText().startsWith(inicio)) << qPrintable(inicio);
    }
    // Moves the grid to the row of that code.
    void VaiPara(const QString &codigo)
    {
        DBGrid *g = form->grNCM();
        g->setFocus();
        for (int i = 0; i < g->model()->rowCount(); ++i)
            if (g->CellText(i, g->ColumnIndex(u"CODNCM"_s)) == codigo) {
                // The row is found by its code, but the name cell becomes the current one. If the
                // code is not listed, the failure is recorded and the earlier row stays current.
                g->setCurrentIndex(g->model()->index(i, g->ColumnIndex(u"NOMNCM"_s)));
                return;
            }
        ADD_FAILURE() << "sem a linha " << qPrintable(codigo);
    }
    // Types the text into the current row's cell of the column, as a user edits a cell.
    void DigitaCelula(const QString &coluna, const QString &texto)
    {
        DBGrid *g = form->grNCM();
        // The row is whichever one is current, so the caller must have moved to it first, through
        // VaiPara or Inclui.
        const QModelIndex i = g->model()->index(g->CurrentLine(), g->ColumnIndex(coluna));
        g->setFocus();
        g->setCurrentIndex(i);
        g->edit(i);
        // Takes the first line edit found under the grid, which is the right one only if no editor
        // of an earlier cell is still alive.
        auto *e = g->findChild<QLineEdit *>();
        ASSERT_NE(e, nullptr) << qPrintable(coluna);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
        QTest::keyClick(e, Qt::Key_Return);
        QCoreApplication::processEvents();
        // processEvents alone does not carry out deleteLater here. Without this the closed editor
        // could survive and be the one findChild returns for the next cell.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // "Inclui" and the new row's code and name.
    void Inclui(const QString &codigo, const QString &nome)
    {
        // The typing below relies on the click leaving the new row current. An empty argument
        // leaves its cell untouched, which is how the tests make rows with a blank code or name.
        QTest::mouseClick(form->btInclui(), Qt::LeftButton);
        if (!codigo.isEmpty())
            DigitaCelula(u"CODNCM"_s, codigo);
        if (!nome.isEmpty())
            DigitaCelula(u"NOMNCM"_s, nome);
    }
    QStringList Codigos() const
    {
        // Read from the grid and not from the table, so rows typed but not yet saved are included,
        // in the order shown.
        QStringList r;
        DBGrid *g = form->grNCM();
        for (int i = 0; i < g->model()->rowCount(); ++i)
            r << g->CellText(i, g->ColumnIndex(u"CODNCM"_s));
        return r;
    }
    // The key goes to the grid, so OK applies to the row current at that moment.
    void F12() { QTest::keyClick(form->grNCM(), Qt::Key_F12); }

    TfrmNCM *form = nullptr;
    // Each test gets a fresh fixture object, so the list starts empty; within one test it grows
    // over all calls of Seleciona.
    QStringList errosBanco;   // what the database-error form showed
};

TEST_F(NCMTest, TheProductsCodeChoosesTheMode)
{
    // One and two digits expect the chapter mode; an empty code, four digits and eight digits
    // expect the complete one. All five cases reuse one form, so the mode has to be worked out
    // again at each opening.
    const struct {
        QString codigo;
        bool genero;
    } casos[] = {
        {u"01"_s, true}, {u"0"_s, true}, {u"01012100"_s, false}, {QString(), false}, {u"0101"_s, false},
    };
    for (const auto &c : casos) {
        const QString r = Seleciona(c.codigo, [&] {
            EXPECT_EQ(form->ModoGenero(), c.genero) << qPrintable(c.codigo);
            EXPECT_EQ(form->cbGenero()->isEnabled(), c.genero) << qPrintable(c.codigo);
            EXPECT_EQ(form->grNCM()->isEnabled(), !c.genero) << qPrintable(c.codigo);
            // nothing is chosen in advance
            EXPECT_EQ(form->cbPosicao()->currentIndex(), -1);
            QTest::keyClick(form->rbCompleto(), Qt::Key_Escape);
        });
        // A cancelled dialog gives back an empty string, not the code it was opened with.
        EXPECT_EQ(r, QString()) << qPrintable(c.codigo);
    }
}

TEST_F(NCMTest, ChapterModeReturnsTheTwoDigits)
{
    ScriptedAnswerer respostas;
    // Opened with 02 and left with 01, so the result can only come from the choice made in the
    // list.
    const QString r = Seleciona(u"02"_s, [&] {
        Escolhe(form->cbGenero(), u"01 ("_s);
        QTest::keyClick(form->cbGenero(), Qt::Key_F12);
    });
    EXPECT_EQ(r, u"01"_s);
    EXPECT_EQ(form->NomeSelecionado(), u"Animais vivos"_s);
    EXPECT_TRUE(respostas.Shown().isEmpty()) << respostas.Texts().join(u'|').toStdString();
}

TEST_F(NCMTest, CompleteModeListsTheHeadingAndRefusesDeactivatedCodes)
{
    ScriptedAnswerer respostas;
    const QString r = Seleciona(QString(), [&] {
        // The space after the digits keeps an item with a longer code from matching.
        Escolhe(form->cbPosicao(), u"0101 "_s);
        EXPECT_EQ(Codigos(), (QStringList{u"0101"_s, u"01012100"_s, u"01012900"_s, u"01013000"_s}));
        SalvaTela(form, u"ncm"_s);
        // without "Exibir Desativados" only active codes
        QTest::mouseClick(form->ckDesativados(), Qt::LeftButton);
        EXPECT_EQ(Codigos(), (QStringList{u"0101"_s, u"01012100"_s, u"01013000"_s}));
        // Ticked again, so that 01012900 is back in the grid for the refusal tried below.
        QTest::mouseClick(form->ckDesativados(), Qt::LeftButton);
        // a heading of 4 digits is not a code to choose
        VaiPara(u"0101"_s);
        F12();
        EXPECT_TRUE(form->isVisible());
        VaiPara(u"01012900"_s);
        F12();
        EXPECT_TRUE(form->isVisible());
        VaiPara(u"01012100"_s);
        F12();
    });
    // Three presses of F12 but two messages: the heading and the deactivated code are refused in
    // that order, and the third press is accepted in silence.
    EXPECT_EQ(respostas.Texts(), (QStringList{u"Código Inválido!"_s, u"Este código está desativado!"_s}));
    EXPECT_EQ(r, u"01012100"_s);
    EXPECT_EQ(form->NomeSelecionado(), u"Reprodutores de raca pura"_s);
}

TEST_F(NCMTest, NewCodesAreCheckedAndNothingIsSavedWhileAMessageIsPending)
{
    // 0101ABCD has a valid length and fails only for its letters, while 010 and 010190001 are all
    // digits and fail only for their length.
    const struct {
        const char *caso;
        // The helpers are called through a plain NCMTest reference, which C++ allows here only
        // because the fixture's members are public.
        std::function<void(NCMTest &)> digita;
        QString mensagem;
    } casos[] = {
        {"a code typed twice",
         [](NCMTest &t) {
             t.Inclui(u"01019000"_s, u"Outros"_s);
             t.Inclui(u"01019000"_s, u"Outros de novo"_s);
         },
         u"\r\nCódigo NCM 01019000 foi informado mais de uma vez. Verifique!"_s},
        {"a code already stored",
         [](NCMTest &t) { t.Inclui(u"01012100"_s, u"Repetido"_s); },
         u"\r\nCódigo NCM 01012100 já existente. Verifique!"_s},
        {"a code a second station stored after the search",
         [](NCMTest &t) {
             // Stored after the search has filled the grid, so the clash cannot be found among the
             // listed rows, only in the table.
             suite->Exec(u"INSERT INTO tt_ncm (codncm, nomncm, nivncm, flgati) VALUES ('01019000', 'De outra', 8, 'T')"_s);
             t.Inclui(u"01019000"_s, u"Outros"_s);
         },
         u"\r\nCódigo NCM 01019000 já existente. Verifique!"_s},
        {"a blank name", [](NCMTest &t) { t.Inclui(u"01019000"_s, QString()); },
         u"Existem registros sem o Nome do NCM. Verifique!"_s},
        {"a blank code", [](NCMTest &t) { t.Inclui(QString(), u"Sem codigo"_s); },
         u"Existem registros sem o Código NCM. Verifique!"_s},
        // an NCM code has 2, 4, 6 or 8 digits and nothing else
        {"letters in the code", [](NCMTest &t) { t.Inclui(u"0101ABCD"_s, u"Letras"_s); },
         u"\r\nCódigo NCM 0101ABCD inválido: informe 2, 4, 6 ou 8 dígitos. Verifique!"_s},
        {"an odd number of digits", [](NCMTest &t) { t.Inclui(u"010"_s, u"Tres digitos"_s); },
         u"\r\nCódigo NCM 010 inválido: informe 2, 4, 6 ou 8 dígitos. Verifique!"_s},
        {"nine digits", [](NCMTest &t) { t.Inclui(u"010190001"_s, u"Nove digitos"_s); },
         u"\r\nCódigo NCM 010190001 inválido: informe 2, 4, 6 ou 8 dígitos. Verifique!"_s},
    };
    for (const auto &c : casos) {
        // One case stores a row of its own, which would upset the counts of the cases after it.
        suite->Exec(kCodigos);
        ScriptedAnswerer respostas;
        QStringList antes;
        Seleciona(QString(), [&] {
            Escolhe(form->cbPosicao(), u"0101 "_s);
            VaiPara(u"01013000"_s);
            // A valid edit on another row, pending beside the faulty one. The stored X1 checked at
            // the end shows that the refusal holds back the whole save and not just the bad row.
            DigitaCelula(u"CODEXT"_s, u"NOVO"_s);
            c.digita(*this);
            antes = Codigos();
            F12();
            EXPECT_TRUE(form->isVisible()) << c.caso;
            // every row kept as typed
            EXPECT_EQ(Codigos(), antes) << c.caso;
            QTest::keyClick(form->cbPosicao(), Qt::Key_Escape);
        });
        EXPECT_EQ(respostas.Texts(), QStringList{c.mensagem}) << c.caso;
        EXPECT_EQ(Texto(u"SELECT codext FROM tt_ncm WHERE codncm = '01013000'"_s), u"X1"_s) << c.caso;
        const bool outraEstacao = QString::fromLatin1(c.caso).contains(u"second station"_s);
        // Eight rows come from kCodigos; the ninth exists only where the other station inserted
        // it.
        EXPECT_EQ(Texto(u"SELECT count(*) FROM tt_ncm"_s), outraEstacao ? u"9"_s : u"8"_s) << c.caso;
        EXPECT_EQ(Texto(u"SELECT nomncm FROM tt_ncm WHERE codncm = '01019000'"_s),
                  outraEstacao ? u"De outra"_s : u"<nenhuma>"_s)
            << c.caso;
    }
}

TEST_F(NCMTest, OkSavesTheChangesForEveryStationAndChoosesTheNewCode)
{
    ScriptedAnswerer respostas;
    const QString r = Seleciona(QString(), [&] {
        Escolhe(form->cbPosicao(), u"0101 "_s);
        VaiPara(u"01013000"_s);
        QTest::mouseClick(form->btAtivaDesativa(), Qt::LeftButton);
        VaiPara(u"01012100"_s);
        DigitaCelula(u"CODEXT"_s, u"EXT-9"_s);
        // an unsaved new row: the switch removes it
        Inclui(u"01019100"_s, u"Descartado"_s);
        // The new row is still the current one, so the switch acts on it and not on a stored code.
        QTest::mouseClick(form->btAtivaDesativa(), Qt::LeftButton);
        EXPECT_FALSE(Codigos().contains(u"01019100"_s));
        // The apostrophe must reach the table as part of the name, without ending the SQL text.
        Inclui(u"01019000"_s, u"Cavalos d'agua"_s);
        F12();
    });
    EXPECT_TRUE(respostas.Shown().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    EXPECT_EQ(r, u"01019000"_s);
    EXPECT_EQ(form->NomeSelecionado(), u"Cavalos d'agua"_s);
    // read on the other connection: what a second station sees
    EXPECT_EQ(Texto(u"SELECT nomncm || '|' || nivncm || '|' || flgati FROM tt_ncm WHERE codncm = '01019000'"_s),
              u"Cavalos d'agua|8|T"_s);
    EXPECT_EQ(Texto(u"SELECT flgati FROM tt_ncm WHERE codncm = '01013000'"_s), u"F"_s);
    EXPECT_EQ(Texto(u"SELECT codext FROM tt_ncm WHERE codncm = '01012100'"_s), u"EXT-9"_s);
    EXPECT_EQ(Texto(u"SELECT count(*) FROM tt_ncm WHERE codncm = '01019100'"_s), u"0"_s);
}

// The code OK returns is the row OK was pressed on, also a new code of another heading that
// the search of the chosen heading no longer lists once saved.
TEST_F(NCMTest, ACodeOfAnotherHeadingTypedHereIsTheOneChosen)
{
    ScriptedAnswerer respostas;
    const QString r = Seleciona(QString(), [&] {
        Escolhe(form->cbPosicao(), u"0101 "_s);
        Inclui(u"01029000"_s, u"Outros bovinos"_s);
        F12();
    });
    EXPECT_TRUE(respostas.Shown().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    EXPECT_EQ(r, u"01029000"_s);
    EXPECT_EQ(Texto(u"SELECT nomncm FROM tt_ncm WHERE codncm = '01029000'"_s), u"Outros bovinos"_s);
}

TEST_F(NCMTest, WithoutTheRightNothingCanBeRegisteredOrSwitched)
{
    // Replaced after SetUp has built the form, so the refusals below need the rights to be read
    // while the dialog is in use.
    PermissoesSessao = QBitArray(1000);
    ScriptedAnswerer respostas;
    Seleciona(QString(), [&] {
        Escolhe(form->cbPosicao(), u"0101 "_s);
        EXPECT_FALSE(form->grNCM()->CanEdit());
        QTest::mouseClick(form->btInclui(), Qt::LeftButton);
        VaiPara(u"01013000"_s);
        QTest::mouseClick(form->btAtivaDesativa(), Qt::LeftButton);
        EXPECT_EQ(Codigos().size(), 4);
        EXPECT_FALSE(form->Dados()->qrNCM->UpdatesPending());
        QTest::keyClick(form->grNCM(), Qt::Key_Escape);
    });
    EXPECT_EQ(respostas.Texts(), (QStringList{u"Usuário não tem permissão para Cadastrar NCM!"_s,
                                              u"Usuário não tem permissão para Ativar/Desativar NCM!"_s}));
    EXPECT_EQ(Texto(u"SELECT flgati FROM tt_ncm WHERE codncm = '01013000'"_s), u"T"_s);
}

TEST_F(NCMTest, ACodeAnotherStationChangedSinceTheSearchIsRefusedAndTheEditsKept)
{
    ScriptedAnswerer respostas;
    Seleciona(QString(), [&] {
        Escolhe(form->cbPosicao(), u"0101 "_s);
        // A valid new row with no conflict of its own. It must still be missing from the table at
        // the end, because one refused row stops the others too.
        Inclui(u"01019000"_s, u"Novo"_s);
        VaiPara(u"01012100"_s);
        DigitaCelula(u"CODEXT"_s, u"MEU"_s);
        // The other station changes the name while this one edited CODEXT. The save is refused
        // although the two touched different columns.
        suite->Exec(u"UPDATE tt_ncm SET nomncm = 'Renomeado em outra estacao' WHERE codncm = '01012100'"_s);
        F12();
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(Codigos().contains(u"01019000"_s));
        Query *q = form->Dados()->qrNCM;
        // A failed assertion here leaves the action before Escape is sent; Seleciona still hides
        // the dialog and reports it as rejected.
        ASSERT_TRUE(q->Locate(u"CODNCM"_s, u"01012100"_s));
        EXPECT_EQ(q->FieldByName(u"CODEXT"_s).AsString(), u"MEU"_s);
        QTest::keyClick(form->grNCM(), Qt::Key_Escape);
    });
    EXPECT_EQ(respostas.Texts(), QStringList{TdmNCM::kNCMAlterado.arg(u"01012100"_s)});
    EXPECT_EQ(Texto(u"SELECT count(*) FROM tt_ncm WHERE codncm = '01019000'"_s), u"0"_s);
    EXPECT_EQ(Texto(u"SELECT COALESCE(codext, '<nulo>') FROM tt_ncm WHERE codncm = '01012100'"_s), u"<nulo>"_s);
}

TEST_F(NCMTest, AServerErrorOfTheSaveGoesThroughTheErrorFormInPortuguese)
{
    TfrmMsgDBError formulario;
    formulario.FormCreate();
    // Only the server knows this rule, so the new row passes the dialog's own checks and fails in
    // the database during the save.
    suite->Exec(u"ALTER TABLE tt_ncm ADD CONSTRAINT ck_ncm_teste CHECK (nomncm <> 'PROIBIDO')"_s);
    ScriptedAnswerer respostas;
    Seleciona(QString(), [&] {
        Escolhe(form->cbPosicao(), u"0101 "_s);
        Inclui(u"01019000"_s, u"PROIBIDO"_s);
        F12();
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(Codigos().contains(u"01019000"_s));
        QTest::keyClick(form->grNCM(), Qt::Key_Escape);
    });
    // The table is shared with the other tests, so the constraint goes before the assertions, one
    // of which can end the test early.
    suite->Exec(u"ALTER TABLE tt_ncm DROP CONSTRAINT ck_ncm_teste"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    // Fatal, because the lines below take the first element of the list.
    ASSERT_EQ(errosBanco.size(), 1);
    EXPECT_TRUE(errosBanco.first().startsWith(u"Erro ao realizar gravação: "_s)) << errosBanco.first().toStdString();
    // The word belongs to the server's English text for a broken constraint, which must not reach
    // the user.
    EXPECT_FALSE(errosBanco.first().contains(u"violates"_s)) << errosBanco.first().toStdString();
    EXPECT_EQ(Texto(u"SELECT count(*) FROM tt_ncm WHERE codncm = '01019000'"_s), u"0"_s);
}

TEST_F(NCMTest, ColumnsOfTheSearch)
{
    // The prefix goes before each real column but not before NOVO_NCM, a constant that is F for
    // every row read from the table. A blank prefix, as in the second call, leaves the names bare
    // and without a dot.
    EXPECT_EQ(TdmNCM::ColunasNCM(u"NCM"_s),
              u" \r\nCAST('F' AS CHAR(1)) AS NOVO_NCM, \r\nNCM.CODNCM, \r\nNCM.NOMNCM, \r\nNCM.NIVNCM, \r\nNCM.FLGATI, "
              "\r\nNCM.CODEXT"_s);
    EXPECT_EQ(TdmNCM::ColunasNCM(u" "_s),
              u" \r\nCAST('F' AS CHAR(1)) AS NOVO_NCM, \r\nCODNCM, \r\nNOMNCM, \r\nNIVNCM, \r\nFLGATI, \r\nCODEXT"_s);
}
