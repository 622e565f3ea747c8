// The characterization frame worked as a user does, offscreen, on the demo store's T-shirt
// and a few attributes of each type: the tree of the kind (a group whose parent belongs to
// another kind left out), the checks of a typed value by type and limits, the values kept
// while moving between grade items without a statement, the mandatory lines, the writes of
// Grava in each kind's table and inside a caller's transaction, the expand choice.
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_ini.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "products/ljfcrtcad.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/qt_print.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QEvent>
#include <QLineEdit>
#include <QModelIndex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Shared by Texto and each test of the fixture. SetUpTestSuite creates it and TearDownTestSuite
// deletes it and sets it back to null, so it can be used only between those two calls.
DatabaseSuite *suite = nullptr;
const QString kFil = u"001"_s;
// Product codes are compared as text, right-justified in five characters. The four leading blanks
// match the codmat written in kDefinicoes, and without them the stored values would not be found.
const QString kCod = u"    1"_s;

// SetUp runs this before each test, so nothing a test saves reaches the next one. The stored
// values go first, then the choice lists, the attributes and the groups they belong to. The two
// stored rows at the end give product 1 a valid Peso of 5 and a Lancamento whose text 'abc' is no
// date.
const QString kDefinicoes =
    u"DELETE FROM tt_crtxpro; DELETE FROM tt_crtxgra; DELETE FROM tt_crtxcli; DELETE FROM tt_crtxend;"
    "DELETE FROM td_lcr; DELETE FROM td_crt; DELETE FROM td_det;"
    "INSERT INTO td_det (codtab, paidet, desdet, usodet, orddet) VALUES"
    "  (1, NULL, 'Dimensoes', 'P', 1), (2, NULL, 'Geral', 'P', 2), (3, 1, 'Embalagem', 'P', 1),"
    "  (10, NULL, 'Cor e tamanho', 'G', 1),"
    "  (11, 1, 'Sob grupo de produto', 'G', 2),"   // its parent is of another kind
    "  (20, NULL, 'Cliente', 'C', 1), (30, NULL, 'Endereco', 'E', 1);"
    "INSERT INTO td_crt (codtab, descrt, usodet, ordcrt, coddet, tipcrt, mincrt, maxcrt, deccrt, nn_crt) VALUES"
    "  (1, 'Peso', 'P', 1, 1, 'N', '1.5', '10', 2, 'F'),"
    "  (2, 'Unidades', 'P', 2, 3, 'N', '1', NULL, 0, 'T'),"
    "  (3, 'Lancamento', 'P', 3, 2, 'D', '01/01/2020', '31/12/2030', NULL, 'F'),"
    "  (4, 'Material', 'P', 4, 2, 'C', NULL, NULL, NULL, 'F'),"
    "  (5, 'Importado', 'P', 5, 2, 'L', NULL, NULL, NULL, 'F'),"
    "  (6, 'Observacao', 'P', 6, 2, 'X', NULL, NULL, NULL, 'T'),"
    "  (7, 'Altura', 'P', 7, NULL, 'N', NULL, NULL, 1, 'F'),"
    "  (20, 'Tom', 'G', 1, 10, 'S', 'A', 'M', NULL, 'F'),"
    "  (21, 'Volume', 'G', 2, 10, 'N', NULL, NULL, 3, 'F'),"
    "  (22, 'Perdido', 'G', 3, 11, 'X', NULL, NULL, NULL, 'F'),"
    "  (30, 'Segmento', 'C', 1, 20, 'X', NULL, NULL, NULL, 'F'),"
    "  (40, 'Referencia', 'E', 1, 30, 'X', NULL, NULL, NULL, 'F');"
    "INSERT INTO td_lcr (codcrt, desles, ordlis) VALUES (4, 'Poliester', 2), (4, 'Algodao', 1);"
    "INSERT INTO tt_crtxpro (filmat, codmat, codcrt, usodet, descrt, tipcrt) VALUES"
    "  ('001', '    1', 1, 'P', '5', 'N'), ('001', '    1', 3, 'P', 'abc', 'D')"_s;

// Gives the first column of the first row as text, with separate marks for no row and for NULL, so
// neither can be mistaken for an empty string. It reads through suite->Db(), while the frame works
// on suite->Geral(); the test that watches the frame's last statement depends on the two being
// separate sessions.
QString Texto(const QString &sql)
{
    Query q(&suite->Db());
    q.SQL().SetText(sql);
    q.Open();
    return q.IsEmpty() ? u"<nenhuma>"_s : q.Fields(0).IsNull() ? u"<nulo>"_s : q.Fields(0).AsString();
}

}  // namespace

class CaracterizacaoTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"caracterizacao"_s);
        suite->Exec(LeArquivoProjeto(u"db/demo/070_loja_demo.sql"_s));
        // The address whose attributes GravaWritesEachKindsTableAndJoinsTheCallersTransaction
        // saves later, under the same partner, branch and number.
        suite->Exec(u"INSERT INTO tt_end (filcli, codcli, codfil, numend) VALUES ('001', '   101', '001', 1)"_s);
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }

protected:
    void SetUp() override
    {
        DefineTipoBanco(1);
        suite->Exec(kDefinicoes);
        // The choice lives in the ini file and outlasts a test. Setting it here, before the frame
        // is built, keeps a collapse clicked in one test from changing how the next one starts.
        IniFile(ArquivoIni()).WriteBool(u"CARACTERIZACAO"_s, u"EXPANDIDO"_s, true);
        frame = new TfrmCaraterizacaoCadastro(nullptr, &suite->Geral());
        frame->resize(480, 320);
        frame->show();
        // The helpers send real key presses to the frame's editors, so the window must be exposed
        // before any test body runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    }
    void TearDown() override
    {
        // TheExpandChoiceSurvivesARestart replaces the frame, so this deletes whichever one the
        // member points to by then.
        delete frame;
        DefineTipoBanco(0);
    }

    // A tag is one digit for the sort of node, 0 for a group and 1 for an attribute, followed by
    // the codtab of its row: "03" is group 3 and "120" is attribute 20. A missing node records a
    // failure but still returns null. Tests that expect a node to be absent call frame->Item
    // directly.
    QTreeWidgetItem *Item(const QString &tag)
    {
        QTreeWidgetItem *i = frame->Item(tag);
        EXPECT_NE(i, nullptr) << qPrintable(tag);
        return i;
    }
    // Goes to the attribute's value cell, types the text in its editor and presses Enter.
    void Digita(const QString &tag, const QString &texto)
    {
        QTreeWidget *t = frame->Inspector();
        QTreeWidgetItem *item = Item(tag);
        ASSERT_NE(item, nullptr);
        t->setFocus();
        t->setCurrentItem(item, 1);
        const QModelIndex i = t->currentIndex();
        t->edit(i);
        QWidget *editor = t->indexWidget(i);
        ASSERT_NE(editor, nullptr) << qPrintable(tag);
        if (auto *d = qobject_cast<QDateEdit *>(editor)) {
            d->setFocus();
            // Typing has to begin at the day. Only the digits are sent, so 15/06/2024 goes in as
            // 15062024.
            d->setSelectedSection(QDateTimeEdit::DaySection);
            // the picker moves to the next part of the date once one is complete
            for (const QChar c : texto)
                if (c.isDigit())
                    QTest::keyClick(d, c.toLatin1());
        } else if (auto *c = qobject_cast<QComboBox *>(editor)) {
            // The typed letters pick the entry that begins with them: "P" chooses Poliester from
            // the list of attribute 14.
            c->setFocus();
            QTest::keyClicks(c, texto);
        } else {
            auto *e = qobject_cast<QLineEdit *>(editor);
            ASSERT_NE(e, nullptr);
            e->setFocus();
            e->selectAll();
            // Typing an empty text sends no key at all, so the old value has to be removed by a
            // key of its own. That is how Digita with an empty QString clears a cell.
            QTest::keyClick(e, Qt::Key_Backspace);
            QTest::keyClicks(e, texto);
        }
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        // A closed cell editor is removed by a deferred deletion, which processEvents alone may
        // leave waiting. Forcing it here means the next Digita on the same cell meets only its own
        // editor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Leaves the current item with the arrow keys, as the user moves on.
    void Sai(Qt::Key tecla = Qt::Key_Up) { QTest::keyClick(frame->Inspector(), tecla); }

    TfrmCaraterizacaoCadastro *frame = nullptr;
};

TEST_F(CaracterizacaoTest, TheTreeOfTheKindLeavesOutWhatHasNoParent)
{
    frame->CarregaProduto(kFil, kCod);
    QTreeWidget *t = frame->Inspector();
    QStringList topo;
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        topo << t->topLevelItem(i)->text(0);
    // Altura has no group (its coddet is NULL), so it stands at the top level, after the two root
    // groups.
    EXPECT_EQ(topo, (QStringList{u"Dimensoes"_s, u"Geral"_s, u"Altura"_s}));
    ASSERT_NE(Item(u"13"_s), nullptr);
    ASSERT_NE(Item(u"12"_s), nullptr);
    // Unidades hangs from group 3, which itself hangs from group 1, so this pair of checks covers
    // a nesting of three levels.
    EXPECT_EQ(Item(u"12"_s)->parent(), Item(u"03"_s));
    EXPECT_EQ(Item(u"03"_s)->parent(), Item(u"01"_s));
    EXPECT_EQ(Item(u"14"_s)->parent(), Item(u"02"_s));
    // stored values shown; a choice offers its list in order
    EXPECT_EQ(frame->TextoItem(Item(u"11"_s)), u"5"_s);
    EXPECT_EQ(frame->AtributoDoItem(Item(u"14"_s))->lista, (QStringList{u"Algodao"_s, u"Poliester"_s}));
    SalvaTela(frame, u"caracterizacao"_s);

    // Group 11 names group 1 as its parent, but group 1 is of kind P and not in the tree of kind
    // G. Group 11 therefore drops out and takes its attribute 22 with it, leaving one top-level
    // node.
    frame->CarregaGrade(kFil, kCod, 1, 11);
    EXPECT_EQ(t->topLevelItemCount(), 1);
    EXPECT_NE(frame->Item(u"120"_s), nullptr);
    EXPECT_EQ(frame->Item(u"011"_s), nullptr);
    EXPECT_EQ(frame->Item(u"122"_s), nullptr);
}

TEST_F(CaracterizacaoTest, TypedValuesAreCheckedByTypeAndLimits)
{
    // The field fica is what the cell and the value row must hold afterwards, and it is empty when
    // the text is refused. Decimals are cut, not rounded, to the attribute's deccrt: with 2 of
    // them 3,14159 becomes 3,14, and with 1 of them 2,25E-2 becomes 2,2E-2 with its exponent kept.
    // With 0 decimals even 3,0 is refused.
    const struct {
        const char *caso;
        QString tag, texto;
        QStringList mensagens;
        QString fica;
    } casos[] = {
        {"below the lower limit", u"11"_s, u"1,4"_s,
         {u"O Valor digitado para o campo Peso deve estar entre: 1,5 e 10 ."_s}, QString()},
        {"above the upper limit", u"11"_s, u"10,5"_s,
         {u"O Valor digitado para o campo Peso deve estar entre: 1,5 e 10 ."_s}, QString()},
        {"within the limits", u"11"_s, u"1,5"_s, {}, u"1,5"_s},
        {"more decimals than allowed: cut", u"11"_s, u"3,14159"_s,
         {u"A precisão deste valor esta maior que a definida em cadastro. O valor será truncado."_s}, u"3,14"_s},
        {"no decimals allowed", u"12"_s, u"3,0"_s, {u"O campo Unidades não permite valores com decimais."_s},
         QString()},
        {"an empty upper limit: any value", u"12"_s, u"987654321"_s, {}, u"987654321"_s},
        {"exponent", u"17"_s, u"1,5E3"_s, {}, u"1,5E3"_s},
        {"negative in parentheses", u"17"_s, u"(2,5)"_s, {}, u"(2,5)"_s},
        {"decimals cut before an exponent", u"17"_s, u"2,25E-2"_s,
         {u"A precisão deste valor esta maior que a definida em cadastro. O valor será truncado."_s}, u"2,2E-2"_s},
        {"thousands separators", u"17"_s, u"-1.234,5"_s, {}, u"-1.234,5"_s},
        // without a comma the point separates the decimals
        {"a decimal point", u"11"_s, u"2.5"_s, {}, u"2.5"_s},
        {"points that are no decimal point", u"17"_s, u"1.2.3"_s, {u"'1.2.3' não é um número válido."_s}, QString()},
        {"not a number", u"17"_s, u"1,2,3"_s, {u"'1,2,3' não é um número válido."_s}, QString()},
        {"a date before the lower limit", u"13"_s, u"31/12/2019"_s,
         {u"O Valor digitado para o campo Lancamento deve estar entre: 01/01/2020 e 31/12/2030 ."_s}, QString()},
        {"a date within the limits", u"13"_s, u"15/06/2024"_s, {}, u"15/06/2024"_s},
        {"a choice", u"14"_s, u"P"_s, {}, u"Poliester"_s},
    };
    // The product is loaded once for the whole table, so each case starts from what the cases
    // before it left in the cells.
    frame->CarregaProduto(kFil, kCod);
    for (const auto &c : casos) {
        // A fresh answerer for each case keeps the messages of one case out of the next
        // comparison.
        ScriptedAnswerer respostas;
        Digita(c.tag, c.texto);
        Sai();
        EXPECT_EQ(respostas.Texts(), c.mensagens) << c.caso;
        EXPECT_EQ(frame->TextoItem(Item(c.tag)), c.fica) << c.caso;
        // A message alone does not mean a refusal, since a cut value also gives one and is kept.
        // Only a message together with an empty result must hold the cursor on the item.
        if (!c.mensagens.isEmpty() && c.fica.isEmpty()) {
            EXPECT_EQ(frame->Inspector()->currentItem(), Item(c.tag)) << c.caso << ": the refused item stays current";
        }
        Query *v = frame->ValoresAtuais();
        // The attribute code is the tag without its first digit, so "17" looks for 7. An attribute
        // that never received a value may have no row, which is right only if the case expects
        // nothing to be kept.
        if (v->Locate(u"CODCRT"_s, c.tag.mid(1).toInt())) {
            EXPECT_EQ(v->FieldByName(u"DESCRT"_s).AsString(), c.fica) << c.caso;
        } else {
            EXPECT_TRUE(c.fica.isEmpty()) << c.caso;
        }
    }
}

TEST_F(CaracterizacaoTest, AStoredTextThatIsNoDateIsEmptiedAndAnEmptiedValueKeepsItsRow)
{
    frame->CarregaProduto(kFil, kCod);
    ScriptedAnswerer respostas;
    frame->Inspector()->setFocus();
    frame->Inspector()->setCurrentItem(Item(u"13"_s), 1);
    // Nothing was typed here: leaving the item is enough to have its stored text checked.
    Sai();
    EXPECT_EQ(respostas.Texts(), QStringList{u"'abc' não é uma data válida."_s});
    Digita(u"11"_s, QString());
    Sai();
    frame->Grava();
    // The brackets and COALESCE tell three outcomes apart: [] is a row with an empty text,
    // [<nulo>] a row with NULL, and <nenhuma> no row at all.
    EXPECT_EQ(Texto(u"SELECT '[' || COALESCE(descrt, '<nulo>') || ']' FROM tt_crtxpro WHERE codcrt = 3"_s), u"[]"_s);
    EXPECT_EQ(Texto(u"SELECT '[' || COALESCE(descrt, '<nulo>') || ']' FROM tt_crtxpro WHERE codcrt = 1"_s), u"[]"_s);
}

TEST_F(CaracterizacaoTest, MovingBetweenGradeItemsKeepsTheirValuesAndRunsNoStatement)
{
    ScriptedAnswerer respostas;
    frame->CarregaGrade(kFil, kCod, 1, 11);
    Digita(u"121"_s, u"1,25"_s);
    Sai(Qt::Key_Up);
    frame->CarregaGrade(kFil, kCod, 2, 13);
    Digita(u"120"_s, u"B"_s);
    Sai();

    // the tree and the values are already there: switching items asks the server nothing
    const int pid = suite->Geral().BackendPid();
    // The server's activity view keeps the latest statement of each session. Any statement run by
    // the two loads below would replace this marker under the frame's pid.
    suite->Geral().ExecuteDirect(u"SELECT 'marca'"_s);
    frame->CarregaGrade(kFil, kCod, 1, 11);
    EXPECT_EQ(frame->TextoItem(Item(u"121"_s)), u"1,25"_s);
    // Item 2/13 holds B for this same attribute, so an empty cell here shows that the values are
    // kept apart by grade item.
    EXPECT_EQ(frame->TextoItem(Item(u"120"_s)), QString());
    frame->CarregaGrade(kFil, kCod, 2, 13);
    EXPECT_EQ(frame->TextoItem(Item(u"120"_s)), u"B"_s);
    EXPECT_EQ(Texto(u"SELECT query FROM pg_stat_activity WHERE pid = %1"_s.arg(pid)), u"SELECT 'marca'"_s);

    // One call writes the pending values of both items, though only 2/13 is on display. In the
    // text below, 1/11:21=1,25:NG is division 1, subdivision 11, attribute 21, the value as typed,
    // type N and kind G.
    frame->Grava();
    EXPECT_TRUE(respostas.Shown().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    EXPECT_EQ(Texto(u"SELECT string_agg(codcor || '/' || codtam || ':' || codcrt || '=' || descrt || ':' || tipcrt"
                    "  || usodet, ' ' ORDER BY codcor) FROM tt_crtxgra"_s),
              u"1/11:21=1,25:NG 2/13:20=B:SG"_s);
}

TEST_F(CaracterizacaoTest, MandatoryAttributesLeftEmptyGiveTheirLines)
{
    frame->CarregaProduto(kFil, kCod);
    // Of the product's attributes only 2 and 6 have nn_crt 'T', and neither has a stored value.
    // Each gives one line ending in CR LF, in the order of ordcrt.
    EXPECT_EQ(frame->ValidaObrigatorios(),
              u"O campo Unidades é obrigatório.\r\nO campo Observacao é obrigatório.\r\n"_s);
    Digita(u"16"_s, u"ok"_s);
    Sai(Qt::Key_Up);
    EXPECT_EQ(frame->ValidaObrigatorios(), u"O campo Unidades é obrigatório.\r\n"_s);
}

TEST_F(CaracterizacaoTest, GravaWritesEachKindsTableAndJoinsTheCallersTransaction)
{
    frame->CarregaProduto(kFil, kCod);
    frame->Inspector()->setFocus();
    QTreeWidgetItem *importado = Item(u"15"_s);
    frame->Inspector()->setCurrentItem(importado, 1);
    QTest::keyClick(frame->Inspector(), Qt::Key_Space);
    EXPECT_EQ(frame->TextoItem(importado), u"T"_s);
    {
        // the caller's save undone: the values go with it
        UnitOfWork salva(suite->Geral());
        frame->Grava();
        // Grava has to join the transaction it finds and leave it open, because ending it belongs
        // to the caller.
        EXPECT_TRUE(suite->Geral().InTransaction());
    }
    EXPECT_EQ(Texto(u"SELECT count(*) FROM tt_crtxpro WHERE codcrt = 5"_s), u"0"_s);
    // The same value is written now without being typed again, so the frame must still count it as
    // unsaved after the caller's rollback.
    frame->Grava();
    EXPECT_EQ(Texto(u"SELECT descrt || tipcrt || usodet FROM tt_crtxpro WHERE codcrt = 5"_s), u"TLP"_s);

    frame->CarregaParceiro(u"001"_s, u"   101"_s);
    Digita(u"130"_s, u"Atacado"_s);
    Sai(Qt::Key_Up);
    frame->Grava();
    EXPECT_EQ(Texto(u"SELECT filcli || codcli || descrt FROM tt_crtxcli WHERE codcrt = 30"_s), u"001   101Atacado"_s);

    frame->CarregaEndereco(u"001"_s, u"   101"_s, u"001"_s, 1);
    Digita(u"140"_s, u"Portao azul"_s);
    Sai(Qt::Key_Up);
    frame->Grava();
    EXPECT_EQ(Texto(u"SELECT filend || numend || descrt FROM tt_crtxend WHERE codcrt = 40"_s), u"0011Portao azul"_s);
}

TEST_F(CaracterizacaoTest, TheExpandChoiceSurvivesARestart)
{
    frame->CarregaProduto(kFil, kCod);
    EXPECT_TRUE(Item(u"01"_s)->isExpanded());
    QTest::mouseClick(frame->contrai(), Qt::LeftButton);
    EXPECT_FALSE(Item(u"01"_s)->isExpanded());
    // Deleting the frame and building another stands for the restart: the ini file is what carries
    // the choice over.
    delete frame;
    frame = new TfrmCaraterizacaoCadastro(nullptr, &suite->Geral());
    frame->CarregaProduto(kFil, kCod);
    EXPECT_FALSE(Item(u"01"_s)->isExpanded());
    QTest::mouseClick(frame->Expande(), Qt::LeftButton);
    EXPECT_TRUE(Item(u"01"_s)->isExpanded());
    // The default is false, so true can only come from what the click on Expande stored.
    EXPECT_TRUE(IniFile(ArquivoIni()).ReadBool(u"CARACTERIZACAO"_s, u"EXPANDIDO"_s, false));
}
