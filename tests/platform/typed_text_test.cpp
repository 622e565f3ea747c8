// What a user types or pastes into a grid's cell or a bound edit, per kind of field, against a
// real table: stored as typed (read the Brazilian way) or refused in Portuguese naming the
// column by its title, the value before kept. Codes in masked edits, the digit limiter's
// decimals, and dates and numbers shown the Brazilian way on a machine that is not Brazilian.
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/maskedit.h"
#include "platform/widgets/typedspinbox.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QModelIndex>
#include <QPoint>
#include <QSpinBox>
#include <QString>
#include <QTest>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

class TypedTextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"typed_text"_s);
        suite->Exec(u"CREATE TABLE tw_dig (id integer PRIMARY KEY, qtd integer, quant numeric(12,4),"
                    " valor numeric(12,2), perc numeric(5,2), dia pg_catalog.date, codigo char(5),"
                    " ref varchar(20), vol smallint, seq bigint);"
                    "INSERT INTO tw_dig VALUES (1, 3, 1.5, 10.25, 5, '2024-01-05', '    7', 'AB1', 2, 8)"_s);
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        q = std::make_unique<Query>(&suite->Geral());
        q->SQL().Add(u"SELECT id, qtd, quant, valor, perc, dia, codigo, ref, vol, seq FROM tw_dig"_s);
        q->Open();
        q->FieldByName(u"PERC"_s).SetMinValue(0);
        q->FieldByName(u"PERC"_s).SetMaxValue(100);
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        grid = new DBGrid(window.get());
        grid->SetDataSet(q.get());
        grid->SetSelected({u"QTD\t6\tQuantidade\tF"_s, u"QUANT\t10\tQuant.~Recebida\tF"_s,
                           u"VALOR\t10\tPreço de Venda\tF"_s, u"PERC\t6\tPercentual\tF"_s,
                           u"REF\t10\tReferência\tF"_s, u"VOL\t6\tVolumes\tF"_s, u"SEQ\t10\tSequência\tF"_s});
        layout->addWidget(grid);
        other = new QLineEdit(window.get());
        layout->addWidget(other);
        window->resize(700, 300);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // (the focus leaving an edit is told only in the active window)
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override
    {
        if (q->Editing())
            q->Cancel();
        window.reset();
    }

    // Types (or pastes) the text into the field's cell, then commits it with Enter.
    void intoCell(const QString &field, const QString &text, bool paste)
    {
        const QModelIndex i = grid->model()->index(0, grid->ColumnIndex(field));
        grid->setFocus();
        grid->setCurrentIndex(i);
        grid->edit(i);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << field.toStdString();
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        if (paste) {
            QApplication::clipboard()->setText(text);
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(editor, text);
        }
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Types (or pastes) the text into a bound edit titled by its label, then leaves it.
    void intoEdit(const QString &field, const QString &title, const QString &text, bool paste)
    {
        auto *label = new QLabel(title + u":"_s, window.get());
        auto *edit = new DBEdit(window.get());
        label->setBuddy(edit);
        edit->SetDataField(q.get(), field);
        window->layout()->addWidget(label);
        window->layout()->addWidget(edit);
        edit->show();
        edit->setFocus();
        edit->selectAll();
        if (paste) {
            QApplication::clipboard()->setText(text);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(edit, text);
        }
        other->setFocus();
        QCoreApplication::processEvents();
        delete edit;
        delete label;
    }

    static DatabaseSuite *suite;
    std::unique_ptr<Query> q;
    std::unique_ptr<QWidget> window;
    DBGrid *grid = nullptr;
    QLineEdit *other = nullptr;
    ScriptedAnswerer answers;
};
DatabaseSuite *TypedTextTest::suite = nullptr;

enum Way { CellTyped = 1, CellPasted = 2, EditTyped = 4, EditPasted = 8, Everywhere = 15, Typed = 5, Pasted = 10 };

struct Case {
    const char *field;
    const char *title;   // as the screen titles the column
    const char *text;
    int ways;
    const char *stored;    // the field's text afterwards (null: refused, the value before kept)
    const char *message;   // the refusal
};

const Case kCases[] = {
    // integer
    {"QTD", "Quantidade", "12", Everywhere, "12", nullptr},
    {"QTD", "Quantidade", "-7", Everywhere, "-7", nullptr},
    {"QTD", "Quantidade", "1.234", Everywhere, "1234", nullptr},   // a point grouping thousands
    {"QTD", "Quantidade", "12,5", Everywhere, nullptr,
     "\"12,5\" não é válido para \"Quantidade\": o campo aceita só números inteiros."},
    // a whole-number field asks for a whole number, never for the comma before decimals
    {"QTD", "Quantidade", "abc", Everywhere, nullptr,
     "\"abc\" não é um número válido para \"Quantidade\". Informe um número inteiro, como 30."},
    {"QTD", "Quantidade", "--5", Everywhere, nullptr,
     "\"--5\" não é um número válido para \"Quantidade\". Informe um número inteiro, como 30."},
    {"QTD", "Quantidade", "1e3", Everywhere, nullptr,
     "\"1e3\" não é um número válido para \"Quantidade\". Informe um número inteiro, como 30."},
    {"QTD", "Quantidade", "0.250", Everywhere, nullptr,   // a first group "0" groups nothing
     "\"0.250\" não é válido para \"Quantidade\": o campo aceita só números inteiros."},
    // the ends of an integer column, and past them whatever the digits
    {"QTD", "Quantidade", "2147483647", Everywhere, "2147483647", nullptr},
    {"QTD", "Quantidade", "-2147483648", Everywhere, "-2147483648", nullptr},
    {"QTD", "Quantidade", "2147483648", Everywhere, nullptr,
     "2147483648 não é um valor válido para o campo \"Quantidade\". O intervalo válido é de -2147483648 até "
     "2147483647."},
    {"QTD", "Quantidade", "-2147483649", Everywhere, nullptr,
     "-2147483649 não é um valor válido para o campo \"Quantidade\". O intervalo válido é de -2147483648 até "
     "2147483647."},
    {"QTD", "Quantidade", "9.999.999.999", Everywhere, nullptr,
     "9.999.999.999 não é um valor válido para o campo \"Quantidade\". O intervalo válido é de -2147483648 até "
     "2147483647."},
    {"QTD", "Quantidade", "99999999999999999999", CellTyped | CellPasted | EditPasted, nullptr,
     "99999999999999999999 não é um valor válido para o campo \"Quantidade\". O intervalo válido é de -2147483648 "
     "até 2147483647."},
    // typed into an edit, it is refused at the first digit too many, once
    {"QTD", "Quantidade", "99999999999999999999", EditTyped, nullptr,
     "9999999999 não é um valor válido para o campo \"Quantidade\". O intervalo válido é de -2147483648 até "
     "2147483647."},
    {"VOL", "Volumes", "32767", Everywhere, "32767", nullptr},
    {"VOL", "Volumes", "32768", Everywhere, nullptr,
     "32768 não é um valor válido para o campo \"Volumes\". O intervalo válido é de -32768 até 32767."},
    {"SEQ", "Sequência", "9999999999", Everywhere, "9999999999", nullptr},
    {"SEQ", "Sequência", "9999999999999999999", Everywhere, nullptr,
     "\"9999999999999999999\" tem mais dígitos antes da vírgula do que \"Sequência\" aceita (até 18)."},
    // decimal quantity, numeric(12,4); the title's "~" is a line break of the title
    {"QUANT", "Quant. Recebida", "12.5", Everywhere, "12.5", nullptr},   // the point read as the comma
    {"QUANT", "Quant. Recebida", "1.234,5678", Everywhere, "1234.5678", nullptr},
    {"QUANT", "Quant. Recebida", ",5", Everywhere, "0.5", nullptr},
    // a first group "0" is the whole part: a weight of 250 g, never 250 kg
    {"QUANT", "Quant. Recebida", "0.250", Everywhere, "0.25", nullptr},
    {"QUANT", "Quant. Recebida", "0.005", Everywhere, "0.005", nullptr},
    {"QUANT", "Quant. Recebida", "-0.500", Everywhere, "-0.5", nullptr},
    {"QUANT", "Quant. Recebida", "1.234,5", Everywhere, "1234.5", nullptr},
    {"QUANT", "Quant. Recebida", "0.250,5", Everywhere, nullptr,
     "\"0.250,5\" não é um número válido para \"Quant. Recebida\". Informe o número com a vírgula antes dos decimais, "
     "como 1234,56."},
    {"QUANT", "Quant. Recebida", "1,2,3", Everywhere, nullptr,
     "\"1,2,3\" não é um número válido para \"Quant. Recebida\". Informe o número com a vírgula antes dos decimais, "
     "como 1234,56."},
    {"QUANT", "Quant. Recebida", "0,00005", Everywhere, nullptr,
     "\"0,00005\" tem mais casas decimais do que \"Quant. Recebida\" aceita (até 4)."},
    // money, numeric(12,2)
    {"VALOR", "Preço de Venda", "12.5", Everywhere, "12.5", nullptr},   // never 125
    {"VALOR", "Preço de Venda", "1.234,56", Everywhere, "1234.56", nullptr},
    {"VALOR", "Preço de Venda", "0.500", Everywhere, "0.5", nullptr},   // fifty cents
    {"VALOR", "Preço de Venda", "1.234", Everywhere, "1234", nullptr},
    {"VALOR", "Preço de Venda", "0.005", Everywhere, nullptr,
     "\"0.005\" tem mais casas decimais do que \"Preço de Venda\" aceita (até 2)."},
    {"VALOR", "Preço de Venda", "12,345", Everywhere, nullptr,
     "\"12,345\" tem mais casas decimais do que \"Preço de Venda\" aceita (até 2)."},
    {"VALOR", "Preço de Venda", "12345678901", Everywhere, nullptr,
     "\"12345678901\" tem mais dígitos antes da vírgula do que \"Preço de Venda\" aceita (até 10)."},
    {"VALOR", "Preço de Venda", "12,50\r\n", Pasted, "12.5", nullptr},   // a spreadsheet's cell
    {"VALOR", "Preço de Venda", "1\n2", Pasted, nullptr,
     "\"Preço de Venda\" aceita uma linha só: o texto tem uma quebra de linha ou uma tabulação."},
    // percentage, numeric(5,2) between 0 and 100
    {"PERC", "Percentual", "12,34", Everywhere, "12.34", nullptr},
    {"PERC", "Percentual", "101", Everywhere, nullptr,
     "101 não é um valor válido para o campo \"Percentual\". O intervalo válido é de 0 até 100."},
    {"PERC", "Percentual", "12,345", Everywhere, nullptr,
     "\"12,345\" tem mais casas decimais do que \"Percentual\" aceita (até 2)."},
    // a one-line text
    {"REF", "Referência", "TST70X\r\n", Pasted, "TST70X", nullptr},
    {"REF", "Referência", "TST\t70X", Pasted, nullptr,
     "\"Referência\" aceita uma linha só: o texto tem uma quebra de linha ou uma tabulação."},
    {"REF", "Referência", "TST70X\nTST71X", Pasted, nullptr,
     "\"Referência\" aceita uma linha só: o texto tem uma quebra de linha ou uma tabulação."},
    // a date, in an edit
    {"DIA", "Entrega", "15/12/2026", Typed, "15/12/2026", nullptr},
    {"DIA", "Entrega", "1/2/24", EditTyped, "01/02/2024", nullptr},
    {"DIA", "Entrega", "ontem", EditTyped, nullptr,
     "\"ontem\" não é uma data válida para \"Entrega\". Informe a data como dd/mm/aaaa."},
    {"DIA", "Entrega", "31/02/2024", EditTyped, nullptr,
     "\"31/02/2024\" não é uma data válida para \"Entrega\". Informe a data como dd/mm/aaaa."},
    {"DIA", "Entrega", "31/12/9999", EditTyped, "31/12/9999", nullptr},
    {"DIA", "Entrega", "01/01/0000", EditTyped, nullptr,
     "\"01/01/0000\" não é uma data válida para \"Entrega\". Informe a data como dd/mm/aaaa."},
};

} // namespace

TEST_F(TypedTextTest, TypedAndPastedTextsAreStoredAsTypedOrRefusedNamingTheColumn)
{
    for (const Case &c : kCases) {
        for (const Way way : {CellTyped, CellPasted, EditTyped, EditPasted}) {
            if (!(c.ways & way))
                continue;
            const bool cell = way == CellTyped || way == CellPasted;
            const bool paste = way == CellPasted || way == EditPasted;
            const QString field = QString::fromLatin1(c.field);
            if (cell && grid->ColumnIndex(field) < 0)
                continue;   // a date column edits through a date picker
            SCOPED_TRACE(std::string(c.field) + " " + c.text + (cell ? " cell" : " edit") + (paste ? " pasted" : " typed"));
            if (q->Editing())
                q->Cancel();
            const QString before = q->FieldByName(field).AsString();
            answers.Clear();
            if (cell)
                intoCell(field, QString::fromUtf8(c.text), paste);
            else
                intoEdit(field, QString::fromUtf8(c.title), QString::fromUtf8(c.text), paste);
            if (c.stored) {
                EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join(u" | "_s).toStdString();
                EXPECT_EQ(q->FieldByName(field).AsString(), QString::fromUtf8(c.stored));
            } else {
                EXPECT_EQ(answers.Texts(), QStringList{QString::fromUtf8(c.message)});
                EXPECT_EQ(q->FieldByName(field).AsString(), before);
            }
            if (q->Editing())
                q->Cancel();
        }
    }
}

// A bound edit's text the field refused, left on screen while the row is posted (a save by a
// key that never takes the focus), refuses the post: the value before is never saved as if it
// were what the user typed.
TEST_F(TypedTextTest, APostRefusesATextStillOnScreen)
{
    auto *label = new QLabel(u"Preço de Venda:"_s, window.get());
    auto *edit = new DBEdit(window.get());
    label->setBuddy(edit);
    edit->SetDataField(q.get(), u"VALOR"_s);
    window->layout()->addWidget(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "1,2,3");
    EXPECT_EQ(edit->text(), u"1,2,3"_s);
    EXPECT_TRUE(edit->Refused());
    try {
        q->Post();
        ADD_FAILURE() << "posted";
    } catch (const EFieldValueError &e) {
        EXPECT_EQ(e.Message(), u"\"1,2,3\" não é um número válido para \"Preço de Venda\". Informe o número com a "
                                "vírgula antes dos decimais, como 1234,56."_s);
    }
    EXPECT_EQ(edit->text(), u"1,2,3"_s);
}

// A decimal too many typed into an edit (titled by the screen) stays on screen while typed and
// is refused when the edit is left, the value before kept.
TEST_F(TypedTextTest, ADecimalTooManyIsRefusedWhenTheEditIsLeft)
{
    auto *edit = new DBEdit(window.get());
    edit->setProperty("Title", u"Percentual de Abatimento"_s);
    edit->SetDataField(q.get(), u"PERC"_s);
    q->FieldByName(u"PERC"_s).SetDisplayFormat(u"##0.00"_s);
    window->layout()->addWidget(edit);
    edit->show();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "12,345");
    EXPECT_EQ(edit->text(), u"12,345"_s);
    other->setFocus();
    EXPECT_EQ(answers.Texts(), QStringList{u"\"12,345\" tem mais casas decimais do que \"Percentual de Abatimento\" aceita "
                                           "(até 2)."_s});
    EXPECT_EQ(q->FieldByName(u"PERC"_s).AsFloat(), 5.0);
    EXPECT_EQ(edit->text(), u"5,00"_s);
}

// A column of 4 decimals shown with 2 takes 4 typed decimals, or, held to what it shows, 2: a
// third is refused naming the field, as a fifth is without it.
TEST_F(TypedTextTest, ACellHeldToTheDecimalsItShowsRefusesMore)
{
    Field &quant = q->FieldByName(u"QUANT"_s);
    quant.SetDisplayFormat(u"#,##0.00"_s);
    const struct {
        bool comoMostra;
        const char *texto;
        const char *lido;   // empty: refused
    } casos[] = {
        {false, "0,125", "0.125"}, {false, "0,12345", ""}, {true, "0,125", ""},  {true, "0.005", ""},
        {true, "0,13", "0.13"},    {true, "12,5000", "12.5"}, {true, "1.234,5", "1234.5"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.texto) + (c.comoMostra ? " as shown" : ""));
        quant.SetDecimalsAsShown(c.comoMostra);
        if (*c.lido) {
            EXPECT_EQ(quant.TextValue(QString::fromLatin1(c.texto), u"Quantidade"_s).toString(), QString::fromLatin1(c.lido));
            continue;
        }
        try {
            quant.TextValue(QString::fromLatin1(c.texto), u"Quantidade"_s);
            ADD_FAILURE() << "taken";
        } catch (const EFieldValueError &e) {
            EXPECT_EQ(e.GetRule(), EFieldValueError::Rule::Decimals);
            EXPECT_TRUE(e.Message().contains(u"\"Quantidade\" aceita (até %1)"_s.arg(c.comoMostra ? 2 : 4)))
                << e.Message().toStdString();
        }
    }
}

// A masked code edit: a click into it with nothing typed puts the cursor at its first
// position wherever the click fell, and the code typed short is aligned as keys are stored.
TEST_F(TypedTextTest, AClickIntoAnEmptyMaskedCodeTakesTheDigitsTyped)
{
    auto *codigo = new MaskEdit(u"99999;1; "_s, window.get());
    window->layout()->addWidget(codigo);
    codigo->show();
    codigo->setFocus();
    QTest::mouseClick(codigo, Qt::LeftButton, {}, QPoint(codigo->width() - 4, codigo->height() / 2));
    EXPECT_EQ(codigo->cursorPosition(), 0);
    QTest::keyClicks(codigo, "102");
    EXPECT_EQ(codigo->Texto().trimmed(), u"102"_s);

    struct Alinhado {
        const char *typed;
        int size;
        const char *key;
    };
    const Alinhado casos[] = {
        {"6", 5, "    6"}, {"    6", 5, "    6"}, {"6    ", 5, "    6"}, {"102", 6, "   102"},
        {"12345", 5, "12345"}, {"", 5, ""},
    };
    for (const Alinhado &c : casos)
        EXPECT_EQ(MaskEdit::AlignedCode(QString::fromLatin1(c.typed), c.size), QString::fromLatin1(c.key)) << c.typed;
}

// On a machine whose locale is not Brazilian (the tests run under en_US), the program's start
// makes dates and numbers Brazilian: a date edit with no format of its own, a bound date edit,
// a number box.
TEST_F(TypedTextTest, DatesAndNumbersAreBrazilianWhateverTheMachinesLocale)
{
    EXPECT_NE(QLocale::system().name(), u"pt_BR"_s);
    QDateEdit plain;
    plain.setDate(QDate(2026, 12, 15));
    EXPECT_EQ(plain.text(), u"15/12/2026"_s);
    DBDateEdit bound;
    bound.SetDataField(q.get(), u"DIA"_s);
    EXPECT_EQ(bound.text(), u"05/01/2024"_s);
    QDoubleSpinBox number;
    number.setDecimals(2);
    number.setRange(0, 9999);
    number.setValue(1234.5);
    EXPECT_EQ(number.text(), u"1234,50"_s);
    EXPECT_EQ(QLocale().toString(QDate(2026, 12, 15), QLocale::ShortFormat), u"15/12/2026"_s);
}

// A whole number past int, a fraction, a number past the 64 bits, a double past every integer:
// AsInteger and AsLargeInt give the type's nearest end or drop the fraction, never an overflow.
TEST(FieldConversion, WholeNumbersNeverOverflowTheirType)
{
    Query q;
    q.AddFieldDef(u"N"_s, FieldType::BCD, 30);
    q.AddFieldDef(u"F"_s, FieldType::Float);
    q.CreateDataSet();
    q.Append();
    const struct {
        const char *campo;
        QVariant valor;
        int inteiro;
        qint64 grande;
    } casos[] = {
        {"N", u"12.7"_s, 12, 12},
        {"N", u"-12.7"_s, -12, -12},
        {"N", u"2147483648"_s, std::numeric_limits<int>::max(), 2147483648LL},
        {"N", u"-9999999999"_s, std::numeric_limits<int>::min(), -9999999999LL},
        {"N", u"99999999999999999999.5"_s, std::numeric_limits<int>::max(), std::numeric_limits<qint64>::max()},
        {"N", u"-99999999999999999999"_s, std::numeric_limits<int>::min(), std::numeric_limits<qint64>::min()},
        {"F", 1e300, std::numeric_limits<int>::max(), std::numeric_limits<qint64>::max()},
        {"F", -3e9, std::numeric_limits<int>::min(), -3000000000LL},
        {"F", std::nan(""), 0, 0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.valor.toString().toStdString());
        Field &f = q.FieldByName(QString::fromLatin1(c.campo));
        f.SetValue(c.valor);
        EXPECT_EQ(f.AsInteger(), c.inteiro);
        EXPECT_EQ(f.AsLargeInt(), c.grande);
    }
}

// Spin boxes read what is typed as a field of their kind and range reads it: no key dropped,
// "1e3" never 13, "12.5" never 125, a number past the range refused saying it, the value before
// kept.
TEST_F(TypedTextTest, SpinBoxesReadWhatIsTypedAsTheirFieldsWould)
{
    auto *rotulo = new QLabel(u"Nº de volumes:"_s, window.get());
    auto *volumes = new QSpinBox(window.get());
    volumes->setRange(0, 99);
    rotulo->setBuddy(volumes);
    auto *desconto = new QDoubleSpinBox(window.get());
    desconto->setProperty("Title", u"Desconto"_s);
    desconto->setDecimals(2);
    desconto->setRange(0, 9999);
    for (QWidget *w : {static_cast<QWidget *>(rotulo), static_cast<QWidget *>(volumes), static_cast<QWidget *>(desconto)})
        window->layout()->addWidget(w);
    volumes->show();
    desconto->show();
    volumes->setValue(5);
    desconto->setValue(10);
    ASSERT_TRUE(ReadsSpinBoxTyping(volumes));
    const struct {
        QAbstractSpinBox *caixa;
        const char *texto;
        double fica;
        const char *mensagem;
    } casos[] = {
        {volumes, "12", 12, nullptr},
        {volumes, "1e3", 5, "\"1e3\" não é um número válido para \"Nº de volumes\". Informe um número inteiro, como 30."},
        {volumes, "12.5", 5, "\"12.5\" não é válido para \"Nº de volumes\": o campo aceita só números inteiros."},
        {volumes, "0.250", 5, "\"0.250\" não é válido para \"Nº de volumes\": o campo aceita só números inteiros."},
        {volumes, "100", 5, "100 não é um valor válido para o campo \"Nº de volumes\". O intervalo válido é de 0 até 99."},
        {volumes, "2147483648", 5,
         "2147483648 não é um valor válido para o campo \"Nº de volumes\". O intervalo válido é de 0 até 99."},
        {desconto, "12.5", 12.5, nullptr},
        {desconto, "1.234", 1234, nullptr},
        {desconto, "1.234,56", 1234.56, nullptr},
        {desconto, "0.250", 0.25, nullptr},
        {desconto, "12,345", 10, "\"12,345\" tem mais casas decimais do que \"Desconto\" aceita (até 2)."},
        {desconto, "abc", 10,
         "\"abc\" não é um número válido para \"Desconto\". Informe o número com a vírgula antes dos decimais, como "
         "1234,56."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        answers.Clear();
        c.caixa->setFocus();
        c.caixa->selectAll();
        QTest::keyClick(c.caixa, Qt::Key_Backspace);
        QTest::keyClicks(c.caixa, QString::fromLatin1(c.texto));
        EXPECT_EQ(c.caixa->text(), QString::fromLatin1(c.texto));   // every key kept while typed
        other->setFocus();
        QCoreApplication::processEvents();
        const double valor = c.caixa == volumes ? volumes->value() : desconto->value();
        EXPECT_DOUBLE_EQ(valor, c.fica);
        EXPECT_EQ(answers.Texts(), c.mensagem ? QStringList{QString::fromUtf8(c.mensagem)} : QStringList());
        volumes->setValue(5);
        desconto->setValue(10);
    }
    // Enter reads it too
    volumes->setFocus();
    volumes->selectAll();
    QTest::keyClicks(volumes, u"1.5"_s);
    answers.Clear();
    QTest::keyClick(volumes, Qt::Key_Return);
    EXPECT_EQ(volumes->value(), 5);
    EXPECT_EQ(answers.Texts().size(), 1);
}
