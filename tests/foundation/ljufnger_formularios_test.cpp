// Form helpers on a small test form: enabling and colouring by Tag and HelpContext, the digit
// limiter, splitters, the Close command and the values handed between screens.
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "support/answerer_script.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QVBoxLayout>
#include <QCheckBox>
#include <QColor>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QObject>
#include <QPalette>
#include <QSpinBox>
#include <QSplitter>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace {

QLineEdit *edit(QWidget *parent, const char *name, int tag, int helpContext = 0)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setProperty("Tag", tag);
    if (helpContext)
        e->setProperty("HelpContext", helpContext);
    return e;
}

class FormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.setObjectName(QStringLiteral("frmFiltro"));
        grupo = new QGroupBox(&form);
        grupo->setObjectName(QStringLiteral("gbFiltro"));
        edCliente = edit(grupo, "edCliente", 1, 10);
        edNome = edit(grupo, "edNome", 1);
        edLivre = edit(grupo, "edLivre", 0);
        edData = edit(grupo, "edData", 2);
        rotulo = new QLabel(QStringLiteral("Cliente"), grupo);
        ckCliente = new QCheckBox(grupo);
        ckCliente->setObjectName(QStringLiteral("ckCliente"));
        ckCliente->setProperty("Tag", 1);
        QObject::connect(ckCliente, &QCheckBox::clicked, ckCliente, [this](bool marcado) {
            ++cliques;
            edData->setEnabled(marcado);
        });
        painel = new QWidget(grupo);
        edInterno = edit(painel, "edInterno", 3, 1);
    }

    QWidget form;
    QGroupBox *grupo;
    QLineEdit *edCliente, *edNome, *edLivre, *edData, *edInterno;
    QLabel *rotulo;
    QCheckBox *ckCliente;
    QWidget *painel;
    int cliques = 0;
};

TEST_F(FormTest, EnablingReachesEveryControlButLabelsAndRerunsCheckBoxes)
{
    HabilitaControles(&form, false);
    for (QWidget *w : {static_cast<QWidget *>(grupo), static_cast<QWidget *>(edCliente), static_cast<QWidget *>(edLivre),
                       static_cast<QWidget *>(ckCliente), static_cast<QWidget *>(edInterno), painel})
        EXPECT_FALSE(w->isEnabledTo(w->parentWidget())) << w->objectName().toStdString();
    EXPECT_TRUE(rotulo->isEnabledTo(grupo));
    EXPECT_EQ(cliques, 0);

    // The inner parts of a composite control are not switched one by one.
    auto *quantidade = new QSpinBox(painel);
    HabilitaControles(&form, false);
    EXPECT_FALSE(quantidade->isEnabled());
    for (QWidget *interno : quantidade->findChildren<QWidget *>())
        EXPECT_TRUE(interno->isEnabledTo(quantidade));

    ckCliente->setChecked(false);
    HabilitaControles(&form, true);
    EXPECT_TRUE(quantidade->isEnabled());
    EXPECT_TRUE(edCliente->isEnabled());
    EXPECT_TRUE(edInterno->isEnabled());
    // Each container reruns its own check boxes' handlers once, after enabling: the unticked
    // check box disabled again the control it governs.
    EXPECT_EQ(cliques, 1);
    EXPECT_FALSE(edData->isEnabled());
    EXPECT_TRUE(ckCliente->isEnabled());
}

TEST_F(FormTest, ColoursFollowTagAndHelpContext)
{
    edNome->setEnabled(false);
    const QColor antes = CorControle(edLivre);
    ColoreControles(&form);
    EXPECT_EQ(CorControle(edCliente), CorObrigatorio());
    EXPECT_EQ(CorControle(edData), CorHabilitado());
    EXPECT_EQ(CorControle(edNome), CorDesabilitado());
    EXPECT_EQ(CorControle(edInterno), CorObrigatorio());
    EXPECT_EQ(CorControle(edLivre), antes);
    EXPECT_FALSE(ckCliente->property("Color").isValid());
    EXPECT_NE(CorObrigatorio(), CorHabilitado());

    // A required control that is disabled is painted as disabled.
    edInterno->setEnabled(false);
    ColoreControles(&form);
    EXPECT_EQ(CorControle(edInterno), CorDesabilitado());
}

TEST_F(FormTest, FilterGroupSwitchesOnlyItsTag)
{
    HabilitaFiltro(grupo, 1, false);
    EXPECT_FALSE(edCliente->isEnabled());
    EXPECT_FALSE(edNome->isEnabled());
    EXPECT_EQ(CorControle(edCliente), CorDesabilitado());
    EXPECT_TRUE(ckCliente->isEnabled());
    EXPECT_TRUE(edData->isEnabled());
    EXPECT_TRUE(edInterno->isEnabled());   // not a direct child

    HabilitaFiltro(grupo, 1, true);
    EXPECT_TRUE(edCliente->isEnabled());
    EXPECT_EQ(CorControle(edCliente), CorObrigatorio());
    EXPECT_EQ(CorControle(edNome), CorHabilitado());

    const QColor antes = CorControle(edLivre);
    HabilitaFiltro(grupo, 0, false);
    EXPECT_TRUE(edLivre->isEnabled());
    EXPECT_EQ(CorControle(edLivre), antes);
}

// One box painted or switched by hand: only its background changes, never its window colour,
// and painting alone leaves it enabled or disabled as it was.
TEST_F(FormTest, OneBoxPaintedOrSwitchedByHand)
{
    const QColor janela = edLivre->palette().color(QPalette::Window);
    PintaCampo(edLivre, false);
    EXPECT_EQ(CorControle(edLivre), CorDesabilitado());
    EXPECT_TRUE(edLivre->isEnabled());
    EXPECT_EQ(edLivre->palette().color(QPalette::Window), janela);
    PintaCampo(edLivre, true);
    EXPECT_EQ(CorControle(edLivre), CorHabilitado());
    PintaFundo(edLivre, CorObrigatorio());
    EXPECT_EQ(CorControle(edLivre), CorObrigatorio());

    HabilitaCampo(edLivre, false, CorObrigatorio());
    EXPECT_FALSE(edLivre->isEnabled());
    EXPECT_EQ(CorControle(edLivre), CorDesabilitado());
    HabilitaCampo(edLivre, true, CorObrigatorio());
    EXPECT_TRUE(edLivre->isEnabled());
    EXPECT_EQ(CorControle(edLivre), CorObrigatorio());
    HabilitaCampo(edLivre, true);
    EXPECT_EQ(CorControle(edLivre), CorHabilitado());
}

TEST(LimitaDigitos, FormatDecidesHowManyDigitsFit)
{
    Query memoria;
    memoria.AddFieldDef(QStringLiteral("VALOR"), FieldType::BCD);
    memoria.AddFieldDef(QStringLiteral("NOME"), FieldType::String, 20);
    memoria.AddFieldDef(QStringLiteral("TAXAS"), FieldType::BCD);
    memoria.CreateDataSet();
    memoria.FieldByName(QStringLiteral("VALOR")).SetDisplayFormat(QStringLiteral("#,##0.00"));
    // a column of 10 digits, 2 of them decimals: its format has places for 10 integer digits,
    // its bounds for 8
    FormataCampoNumerico(&memoria.FieldByName(QStringLiteral("TAXAS")), 10, 2, false, 0);
    memoria.FieldByName(QStringLiteral("NOME")).SetDisplayFormat(QStringLiteral("000"));
    DBEdit valor;
    valor.SetDataField(&memoria, QStringLiteral("VALOR"));
    DBEdit nome;
    nome.SetDataField(&memoria, QStringLiteral("NOME"));
    DBEdit taxas;
    taxas.SetDataField(&memoria, QStringLiteral("TAXAS"));
    QLineEdit mascara;
    mascara.setInputMask(QStringLiteral("999;_"));
    QLineEdit livre;

    struct Caso {
        QWidget *controle;
        const char *texto;
        char tecla;
        int resultado;
        int inicioSelecao = -1;   // the characters selected (the key replaces them)
        int tamanhoSelecao = 0;
    };
    const Caso casos[] = {
        {&valor, "123", '4', '4'},   {&valor, "1234", '5', 7},     {&valor, "1234,5", '6', '6'},
        {&valor, "1234,56", '7', '7'},   // a decimal too many goes through to the field's check
        {&valor, "1234", ',', ','},   {&nome, "12345", '6', '6'},
        {&mascara, "12", '3', '3'},  {&mascara, "123", '4', 0},    {&livre, "123456789", '1', '1'},
        // a full value selected whole, or in part, is typed over
        {&valor, "1234", '5', '5', 0, 4},
        {&valor, "1234,56", '7', '7', 0, 7},
        {&valor, "1234,56", '7', '7', 5, 2},
        {&valor, "1234,56", '7', 7, 3, 3},     // the comma goes with the selection: "1236" is full
        {&valor, "1234", '5', 7, 0, 0},        // the cursor moved, nothing selected
        {&mascara, "123", '4', '4', 0, 3},
        {&mascara, "123", '4', '4', 2, 1},
        // the bounds hold 8 integer digits, the format shows 2 decimals
        {&taxas, "1234567", '8', '8'},
        {&taxas, "12345678", '9', 7},
        {&taxas, "12345678,9", '9', '9'},
        {&taxas, "1234567,99", '1', '1'},
        {&taxas, "12345678,9", '1', 0, 0, 0},   // at the start: an integer digit, and they are full
        {&taxas, "1234567,9", '1', '1', 0, 0},
        {&taxas, "12345678,99", '1', '1', 0, 11},
    };
    for (const Caso &c : casos) {
        auto *e = qobject_cast<QLineEdit *>(c.controle);
        if (e) {
            e->setText(QString::fromLatin1(c.texto));
            if (c.inicioSelecao >= 0)
                e->setSelection(c.inicioSelecao, c.tamanhoSelecao);
        }
        QChar tecla = QLatin1Char(c.tecla);
        LimitaDigitosNumericos(tecla, c.controle);
        EXPECT_EQ(tecla.unicode(), c.resultado) << c.controle->metaObject()->className() << " " << c.texto << " " << c.tecla
                                                << " seleção " << c.inicioSelecao << "+" << c.tamanhoSelecao;
        if (e)
            e->deselect();
    }

    // Typed: what fits goes in (a digit beyond the format: below).
    InstalaLimiteDigitos(&valor);
    valor.clear();
    QTest::keyClicks(&valor, "1234,56");
    EXPECT_EQ(valor.text(), QStringLiteral("1234,56"));
    EXPECT_EQ(memoria.FieldByName(QStringLiteral("VALOR")).AsString(), QStringLiteral("1234.56"));
    // the third decimal is typed, and the field (two places in its format) does not take it
    QTest::keyClicks(&valor, "7");
    EXPECT_EQ(valor.text(), QStringLiteral("1234,567"));
    EXPECT_TRUE(valor.Refused());
    EXPECT_EQ(memoria.FieldByName(QStringLiteral("VALOR")).AsString(), QStringLiteral("1234.56"));
    QTest::keyClick(&valor, Qt::Key_Backspace);
    // the full value selected and typed over
    valor.selectAll();
    QTest::keyClicks(&valor, "98");
    EXPECT_EQ(valor.text(), QStringLiteral("98"));
    EXPECT_EQ(memoria.FieldByName(QStringLiteral("VALOR")).AsString(), QStringLiteral("98"));
    InstalaLimiteDigitos(&mascara);
    mascara.clear();
    QTest::keyClicks(&mascara, "98765");
    EXPECT_EQ(mascara.text(), QStringLiteral("987"));
    mascara.selectAll();
    QTest::keyClicks(&mascara, "5");
    EXPECT_EQ(mascara.text(), QStringLiteral("5"));

    // A grid cell whose editor is not open: the key opens it in place of the full value.
    memoria.FieldByName(QStringLiteral("VALOR")).SetValue(1234.56);
    memoria.Post();
    DBGrid grade;
    grade.SetDataSet(&memoria);
    grade.SetSelected({QStringLiteral("VALOR\t10\tValor\tF")});
    grade.setCurrentIndex(grade.model()->index(0, grade.ColumnIndex(QStringLiteral("VALOR"))));
    ASSERT_NE(grade.SelectedField(), nullptr);
    QChar tecla = QLatin1Char('7');
    LimitaDigitosNumericos(tecla, &grade);
    EXPECT_EQ(tecla, QLatin1Char('7'));
}

// A digit the limiter stops, in a bound edit or a grid's cell, refuses the typing as the user
// typed it when it is left, the value before kept: a percentage of 3 integer digits (format
// "##0.00", 0 to 100). A point read as the decimal separator stops nothing ("12.5" has two
// integer digits, "0.250" none).
TEST(LimitaDigitos, ADigitStoppedRefusesTheTypingAsTyped)
{
    ScriptedAnswerer respostas;
    Query memoria;
    memoria.AddFieldDef(QStringLiteral("PERC"), FieldType::BCD);
    memoria.CreateDataSet();
    Field &perc = memoria.FieldByName(QStringLiteral("PERC"));
    perc.SetDisplayFormat(QStringLiteral("##0.00"));
    perc.SetMinValue(0);
    perc.SetMaxValue(100);
    memoria.Append();
    perc.SetValue(5);
    memoria.Post();
    QWidget janela;
    auto *layout = new QVBoxLayout(&janela);
    auto *rotulo = new QLabel(QStringLiteral("Percentual:"), &janela);
    auto *edit = new DBEdit(&janela);
    rotulo->setBuddy(edit);
    edit->SetDataField(&memoria, QStringLiteral("PERC"));
    auto *grade = new DBGrid(&janela);
    grade->SetDataSet(&memoria);
    grade->SetSelected({QStringLiteral("PERC\t8\tPercentual\tF")});
    auto *outro = new QLineEdit(&janela);
    for (QWidget *w : {static_cast<QWidget *>(rotulo), static_cast<QWidget *>(edit), static_cast<QWidget *>(grade),
                       static_cast<QWidget *>(outro)})
        layout->addWidget(w);
    InstalaLimiteDigitos(edit);
    InstalaLimiteDigitos(grade);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    janela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));

    struct Caso {
        const char *digitado;
        const char *mostrado;   // what the edit shows once typed
        const char *guardado;   // the field afterwards
        const char *mensagem;   // the refusal (none: taken)
    };
    const Caso casos[] = {
        {"1.234,5", "1.23,5", "5", "\"1.234,5\" tem mais dígitos antes da vírgula do que \"Percentual\" aceita (até 3)."},
        {"1.234", "1.23", "5", "\"1.234\" tem mais dígitos antes da vírgula do que \"Percentual\" aceita (até 3)."},
        {"12.5", "12.5", "12.5", nullptr},
        {"0.250", "0.250", "0.25", nullptr},
    };
    for (const bool celula : {false, true}) {
        for (const Caso &c : casos) {
            SCOPED_TRACE(std::string(celula ? "cell " : "edit ") + c.digitado);
            memoria.Edit();
            perc.SetValue(5);
            memoria.Post();
            respostas.Clear();
            QLineEdit *e = edit;
            if (celula) {
                const QModelIndex i = grade->model()->index(0, grade->ColumnIndex(QStringLiteral("PERC")));
                grade->setFocus();
                grade->setCurrentIndex(i);
                grade->edit(i);
                e = qobject_cast<QLineEdit *>(QApplication::focusWidget());
                ASSERT_NE(e, nullptr);
            } else {
                edit->setFocus();
            }
            e->selectAll();
            QTest::keyClicks(e, QString::fromLatin1(c.digitado));
            EXPECT_EQ(e->text(), QString::fromLatin1(c.mostrado));
            if (celula)
                QTest::keyClick(e, Qt::Key_Return);
            else
                outro->setFocus();
            QApplication::processEvents();
            EXPECT_EQ(perc.AsString(), QString::fromLatin1(c.guardado));
            EXPECT_EQ(respostas.Texts(), c.mensagem ? QStringList{QString::fromUtf8(c.mensagem)} : QStringList());
        }
    }
}

TEST(JanelasDoForm, SplittersCloseCommandAndOpenMdiChildren)
{
    QWidget dono;
    auto *divisor = new QSplitter(Qt::Horizontal, &dono);
    divisor->addWidget(new QWidget);
    divisor->addWidget(new QWidget);
    AjustaSplitters(&dono, 40);
    EXPECT_FALSE(divisor->childrenCollapsible());
    EXPECT_EQ(divisor->widget(0)->minimumWidth(), 40);
    EXPECT_EQ(divisor->widget(1)->minimumWidth(), 40);

    QMainWindow principal;
    auto *area = new QMdiArea(&principal);
    principal.setCentralWidget(area);
    principal.show();
    auto *tela = new QWidget;
    tela->setObjectName(QStringLiteral("frmConsulta"));
    QMdiSubWindow *sub = area->addSubWindow(tela);
    sub->show();
    QAction *fechar = nullptr;
    for (QAction *a : sub->systemMenu()->actions())
        if (a->shortcut() == QKeySequence::Close)
            fechar = a;
    ASSERT_NE(fechar, nullptr);
    HabilitaBotaoFechar(tela, false);
    EXPECT_FALSE(fechar->isEnabled());
    EXPECT_FALSE(sub->windowFlags() & Qt::WindowCloseButtonHint);
    HabilitaBotaoFechar(tela, true);
    EXPECT_TRUE(fechar->isEnabled());

    sub->showMinimized();
    EXPECT_TRUE(FormMDIAberto(tela));
    EXPECT_FALSE(sub->isMinimized());
    QWidget solta;
    EXPECT_FALSE(FormMDIAberto(&solta));
}

TEST(Passagem, ValuesHandedToTheNextScreenAreClearedByTheCaller)
{
    EXPECT_TRUE(ReferenciaHistorico().isEmpty());
    EXPECT_TRUE(NotaConsultaNumero().isEmpty());
    // The calling screen sets, opens the target (which reads) and clears.
    QStringList lidos;
    auto abreTela = [&] {
        lidos << ReferenciaHistorico() + QLatin1Char('|') + NotaConsultaFilial() + QLatin1Char('|') + NotaConsultaSerie()
                     + QLatin1Char('|') + NotaConsultaECF() + QLatin1Char('|') + NotaConsultaNumero();
    };
    DefineReferenciaHistorico(QStringLiteral("REF-0012"));
    DefineNotaConsulta(QStringLiteral("001"), QStringLiteral("1  "), QStringLiteral("002"), QStringLiteral("    123456"));
    abreTela();
    DefineReferenciaHistorico(QString());
    DefineNotaConsulta(QString(), QString(), QString(), QString());
    abreTela();   // opened again from the menu
    EXPECT_EQ(lidos, (QStringList{QStringLiteral("REF-0012|001|1  |002|    123456"), QStringLiteral("||||")}));
}

} // namespace
