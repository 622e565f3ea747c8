// Every screen and dialog of the program typed into as a user types numbers, on the whole demo
// store as the manager of the head office: each editable numeric or date column of its grids,
// each bound numeric edit and each spin box takes a table of texts, typed or pasted, and either
// keeps what the field's reader reads or refuses the text in Portuguese with the value before
// kept; whatever is typed, no value of the row goes past what its column holds (a whole number
// past its type, more digits than declared, a date outside the calendar). One run over every
// screen, each opened once and loaded where it shows nothing until a document is chosen or a
// search run.
#include "ambiente_shell.h"
#include "programa_demo.h"

#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/typedspinbox.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfprinc.h"
#include "shell/ljsubstitutos.h"
#include "support/answerer_script.h"
#include "support/celula_grade.h"
#include "support/screenshot.h"
#include "support/teclado.h"
#include "support/testdb.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDate>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QModelIndex>
#include <QSet>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariant>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// What is typed into every place, as a user types it (or pastes it, copied from a spreadsheet
// or another program).
struct Texto {
    const char *texto;
    bool colado;
    bool simples;   // a small plain number every numeric place takes unless its field refuses it
};
const Texto kTextos[] = {
    {"0.250", false, true},  {"12.5", false, true},   {"1.234", false, false}, {"1.234,5", false, false},
    {"abc", false, false},   {"1e3", false, false},   {"--5", false, false},   {"12,5,0", false, false},
    {"12,5\r\n", true, true}, {"1\n2", true, false},
    // magnitudes past an integer's range, a percentage's digits, the calendar in days
    {"9999999999", false, false}, {"99999999999", false, false}, {"2147483648", false, false},
    {"-2147483648", false, false}, {"300000000", false, false},
};

// Places whose screen runs a rule of its own on the value read that neither keeps it nor keeps
// the value before: the reader still refuses what it refuses there, in its words.
struct RegraDaTela {
    const char *lugar;   // screen.control.field
    const char *regra;
};
const RegraDaTela kRegrasDaTela[] = {
    {"frmPedCompra.DBGridItens.qtdped", "not a multiple of the item's purchase multiple: its warning, and 0"},
    {"frmProduto.gdGrade.qtdmul", "a fraction for a product without decimals: its warning, and 0"},
    {"frmProduto.gdGrade.valida", "a warranty length without a warranty unit (\"Não controla\") is cleared"},
    {"frmLogisticaEntrega.gd_Montagem.contem", "not a multiple of the item's multiple: its warning, and emptied"},
    {"frmEfetivaEntregaFutura.gridEntrega.entregar", "not a multiple of the item's multiple: its warning, and 0"},
    {"frmProduto.gdGrade.prefis", "a fiscal price below 0 becomes 0"},
};

// Places the run must reach: the instalments, the order discounts, the supplier taxes and the
// state taxes, the screens' own grids that read typed text with a rule of their own.
const char *const kLugaresAlcancados[] = {
    "frmPedCompra.DBGridCondicoes.diasapartped", "frmPedCompra.DBGridCondicoes.diasapartent",
    "frmPedCompra.DBGridCondicoes.vlrpar",       "frmPedCompra.DBGridDescontos.digitavel",
    "frmPedCompra.DBGridItens.qtdped",           "frmPedCompra.DBDESCON.descon",
    "frmProduto.gdIFornecedor.pericm_int_orig",  "frmProduto.gdIFornecedor.redicm",
    "frmProduto.gdIUF.perfcp",                   "frmProduto.gdPxF.precom",
    "frmProduto.gdGrade.markup",                 "frmProduto.gdPreco.precov",
    "frmInventario.gdItens.conult",              "frmEfetivaEntregaFutura.gridEntrega.entregar",
    "frmParcela.QTDPAR.qtdpar",                  "frmParcela.INTDIA.intdia",
    "frmParcela.VLRTOT.vlrtot",                  "frmLogisticaEntrega.ed_DiasCarga",
    "frmEtiquetasProd.QtdInformada",
};

// The value a field holds, comparable whatever type it came in (a number as a double, a date as
// a date, NULL as an invalid value).
QVariant Comparavel(const Field &f, const QVariant &v)
{
    if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()))
        return QVariant();
    if (f.IsNumeric())
        return v.toDouble();
    if (f.IsDate())
        return v.typeId() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
    return v;
}

bool Iguais(const QVariant &a, const QVariant &b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    if (a.typeId() == QMetaType::Double)
        return std::fabs(a.toDouble() - b.toDouble()) <= 1e-9 * std::max(1.0, std::fabs(a.toDouble()));
    return a == b;
}

// A message of the server's, in English, reaching the user.
bool Ingles(const QString &texto)
{
    for (const char *palavra : {"invalid input", "syntax", "ERROR", "out of range", "violates", "value too long",
                                "displacement"})
        if (texto.contains(QLatin1String(palavra)))
            return true;
    return false;
}

// What no row may hold, whatever was typed: a whole number past its type, more integer digits
// than a numeric column declares, a date outside the calendar; empty when the row holds none.
QString ForaDaColuna(const Query &q)
{
    if (!q.Active() || (q.IsEmpty() && !q.Editing()))
        return QString();
    for (int i = 0; i < q.FieldCount(); ++i) {
        const Field &f = q.Fields(i);
        if (f.IsNull() || f.Calculated())
            continue;
        const QString texto = f.Value().toString();
        bool cabe = true;
        if (f.DataType() == FieldType::SmallInt || f.DataType() == FieldType::Integer) {
            bool inteiro = false;
            const qint64 v = texto.trimmed().toLongLong(&inteiro);
            const qint64 limite = f.DataType() == FieldType::SmallInt ? 32767 : 2147483647;
            cabe = !inteiro || (v >= -limite - 1 && v <= limite);
        } else if (f.DataType() == FieldType::BCD && f.Decimals() >= 0 && f.Size() > f.Decimals()) {
            QString inteira = texto.section(u'.', 0, 0);
            inteira.remove(u'-');
            while (inteira.startsWith(u'0'))
                inteira.remove(0, 1);
            cabe = inteira.size() <= f.Size() - f.Decimals();
        } else if (f.IsDate()) {
            cabe = Field::InCalendar(f.AsDate());
        }
        if (!cabe)
            return f.FieldName() + u" = "_s + texto;
    }
    return QString();
}

} // namespace

class DigitacaoTelas : public ::testing::Test {
protected:
    void SetUp() override
    {
        // a dialog a screen opens while typed into is closed at once
        SetModalRunner([](QDialog &) { return int(QDialog::Rejected); });
        AbreProgramaNaLojaDemo(suite, u"digitacao_telas"_s, [](const EntradaInicio &, QObject *) {});
    }
    void TearDown() override
    {
        FechaPrograma();
        suite.reset();
    }

    // A screen that shows nothing until a document is chosen gets one of the demo's, as a user
    // types its code: the T-shirt, the order with two instalments (and an order discount), the
    // T-shirts' open inventory.
    void Prepara(QWidget *janela, const QString &nome)
    {
        const auto digita = [&](const char *campo, const QString &texto, Qt::Key tecla) {
            auto *e = teclado::Em<QLineEdit>(janela, campo);
            if (!e)
                return;
            QApplication::setActiveWindow(janela->window());
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, texto);
            QTest::keyClick(e, tecla);
            if (tecla == Qt::Key_Tab)
                Q_EMIT e->editingFinished();
            QApplication::processEvents();
        };
        if (nome == u"frmProduto"_s) {
            digita("EditCodigo", u"1"_s, Qt::Key_Tab);
        } else if (nome == u"frmPedCompra"_s) {
            digita("EditCodigo", u"15"_s, Qt::Key_Return);
            if (auto *inclui = teclado::Em<QAbstractButton>(janela, "btIncluiDesconto")) {
                teclado::MostraPaginas(inclui, janela);
                inclui->click();
                QApplication::processEvents();
                auto *g = teclado::Em<DBGrid>(janela, "DBGridDescontos");
                DigitaCelulaGrade(g, qMax(0, g->DataSet()->InsertingAt()), u"DIGITAVEL"_s, u"10"_s);
            }
        } else if (nome == u"frmInventario"_s) {
            digita("edNumero", u"1"_s, Qt::Key_Tab);
        } else if (nome == u"frmEfetivaEntregaFutura"_s) {
            // the demo's sales for future delivery, their rows typed into
            if (auto *pesquisa = teclado::Em<QAbstractButton>(janela, "btPesquisar"))
                pesquisa->click();
            QApplication::processEvents();
        }
        respostas.Clear();
    }

    // Every editable numeric or date column of the grids of the window, and every bound numeric
    // edit, typed into with the table of texts.
    void DigitaEmTudo(QWidget *janela, const QString &nome)
    {
        for (DBGrid *g : janela->findChildren<DBGrid *>()) {
            Query *q = g->DataSet();
            if (!q || !q->Active())
                continue;
            teclado::MostraPaginas(g, janela);
            if (!g->isVisible())
                continue;
            for (int c = 0; c < g->Columns().size(); ++c) {
                const Field *f = g->ColumnField(c);
                if (!f || !(f->IsNumeric() || f->IsDate()))
                    continue;
                // a line being added is typed into as any other
                if (q->IsEmpty() && q->State() != DataSetState::Insert)
                    continue;
                const int linha = q->State() == DataSetState::Insert ? q->InsertingAt() : qMax(0, g->CurrentLine());
                if (g->ColumnKind(c) == GridColumnKind::Combo || g->ColumnKind(c) == GridColumnKind::CheckBox
                    || g->ColumnKind(c) == GridColumnKind::Date)
                    continue;   // a choice or a picker, not typed text
                if (!g->CanEdit() || !(g->model()->flags(g->model()->index(linha, c)) & Qt::ItemIsEditable))
                    continue;
                const QVariant original = f->Value();
                for (const Texto &t : kTextos) {
                    NaCelula(g, c, linha, t, nome);
                    Devolve(*q, q->FieldByName(f->FieldName()), original);
                }
            }
        }
        for (QAbstractSpinBox *caixa : janela->findChildren<QAbstractSpinBox *>()) {
            if (!qobject_cast<QSpinBox *>(caixa) && !qobject_cast<QDoubleSpinBox *>(caixa))
                continue;   // a date or a time
            teclado::MostraPaginas(caixa, janela);
            if (!caixa->isVisible() || !caixa->isEnabled() || caixa->isReadOnly()
                || caixa->property(kOwnReadingProperty).toBool())
                continue;
            const QString lugar = nome + u'.' + caixa->objectName();
            EXPECT_TRUE(ReadsSpinBoxTyping(caixa)) << lugar.toStdString();
            const QVariant original = ValorDaCaixa(caixa);
            for (const Texto &t : kTextos) {
                NaCaixa(caixa, t, lugar);
                PoeNaCaixa(caixa, original);
            }
        }
        for (DBEdit *e : janela->findChildren<DBEdit *>()) {
            const Field *f = e->GetField();
            if (!f || !f->IsNumeric())
                continue;
            teclado::MostraPaginas(e, janela);
            if (!e->isVisible() || !e->isEnabled() || e->isReadOnly())
                continue;
            const QVariant original = f->Value();
            for (const Texto &t : kTextos) {
                NoEdit(e, t, nome);
                if (Field *campo = e->GetField())
                    Devolve(*campo->DataSet(), *campo, original);
            }
        }
    }

    // Types (or pastes) the text into a cell of the grid and commits it with Enter.
    void NaCelula(DBGrid *g, int coluna, int linha, const Texto &t, const QString &nome)
    {
        Query &q = *g->DataSet();
        Field &f = *g->ColumnField(coluna);
        const QString lugar = nome + u'.' + g->objectName() + u'.' + f.FieldName();
        const QModelIndex i = g->model()->index(linha, coluna);
        g->window()->activateWindow();
        QApplication::setActiveWindow(g->window());
        g->setFocus();
        g->setCurrentIndex(i);
        g->edit(i);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (!editor || !g->isAncestorOf(editor))
            return;   // a cell the screen keeps from typing in this row
        const QVariant antes = Comparavel(f, f.Value());
        const QString titulo = g->ColumnTitle(coluna);
        respostas.Clear();
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        Escreve(editor, t);
        const QString mostrado = editor->text();
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (q.Active() && !q.IsEmpty() && q.RecNo() != linha + 1 && !q.Editing())
            q.SetRecNo(linha + 1);
        Confere(f, antes, titulo, t, mostrado, lugar);
        EXPECT_EQ(ForaDaColuna(q), QString()) << lugar.toStdString() << " " << t.texto;
        lugares.insert(lugar.toLower());
    }

    // Types (or pastes) the text into the edit and leaves it with Tab.
    void NoEdit(DBEdit *e, const Texto &t, const QString &nome)
    {
        Field *f = e->GetField();
        const QString lugar = nome + u'.' + e->objectName() + u'.' + f->FieldName();
        e->window()->activateWindow();
        QApplication::setActiveWindow(e->window());
        e->setFocus();
        const QVariant antes = Comparavel(*f, f->Value());
        const QString titulo = e->Title();
        respostas.Clear();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        Escreve(e, t);
        const QString mostrado = e->text();
        QTest::keyClick(e, Qt::Key_Tab);
        QCoreApplication::processEvents();
        if (!(f = e->GetField()))
            return;   // the screen closed its data meanwhile: nothing more to look at
        Confere(*f, antes, titulo, t, mostrado, lugar);
        EXPECT_EQ(ForaDaColuna(*f->DataSet()), QString()) << lugar.toStdString() << " " << t.texto;
        lugares.insert(lugar.toLower());
    }

    static QVariant ValorDaCaixa(const QAbstractSpinBox *caixa)
    {
        if (auto *inteira = qobject_cast<const QSpinBox *>(caixa))
            return double(inteira->value());
        return qobject_cast<const QDoubleSpinBox *>(caixa)->value();
    }
    static void PoeNaCaixa(QAbstractSpinBox *caixa, const QVariant &valor)
    {
        if (auto *inteira = qobject_cast<QSpinBox *>(caixa))
            inteira->setValue(valor.toInt());
        else
            qobject_cast<QDoubleSpinBox *>(caixa)->setValue(valor.toDouble());
    }

    // Types (or pastes) the text into a spin box and leaves it with Tab: its value afterwards
    // is what the reader makes of the text for a field of the box's kind and range, or the value
    // before with the reader's refusal said once.
    void NaCaixa(QAbstractSpinBox *caixa, const Texto &t, const QString &lugar)
    {
        caixa->window()->activateWindow();
        QApplication::setActiveWindow(caixa->window());
        caixa->setFocus();
        const QVariant antes = ValorDaCaixa(caixa);
        respostas.Clear();
        caixa->selectAll();
        QTest::keyClick(caixa, Qt::Key_Backspace);
        auto *edicao = caixa->findChild<QLineEdit *>();
        if (t.colado) {
            QApplication::clipboard()->setText(QString::fromLatin1(t.texto));
            QTest::keyClick(edicao, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(caixa, QString::fromLatin1(t.texto));
        }
        const QString mostrado = edicao->text();
        QTest::keyClick(caixa, Qt::Key_Tab);
        QCoreApplication::processEvents();
        const std::string onde = QString(lugar + u" \""_s + QString::fromLatin1(t.texto).replace(u'\n', u"\\n"_s).replace(u'\r', u"\\r"_s)
                                         + u"\" (mostrado \""_s + mostrado + u"\") → "_s + respostas.Texts().join(u" | "_s))
                                     .toStdString();
        const auto *inteira = qobject_cast<const QSpinBox *>(caixa);
        const auto *decimal = qobject_cast<const QDoubleSpinBox *>(caixa);
        QVariant lido;
        QString recusa;
        try {
            lido = inteira ? Field::TypedNumber(QString::fromLatin1(t.texto), ControlTitle(caixa), FieldType::Integer,
                                                inteira->minimum(), inteira->maximum())
                           : Field::TypedNumber(QString::fromLatin1(t.texto), ControlTitle(caixa), FieldType::Float,
                                                decimal->minimum(), decimal->maximum(), decimal->decimals());
        } catch (const EFieldValueError &e) {
            recusa = e.Message();
        }
        // every key stays as typed until the box is left
        if (!t.colado)
            EXPECT_EQ(mostrado, QString::fromLatin1(t.texto)) << onde;
        if (!recusa.isEmpty()) {
            EXPECT_EQ(respostas.Texts(), QStringList{recusa}) << onde;
            EXPECT_DOUBLE_EQ(ValorDaCaixa(caixa).toDouble(), antes.toDouble()) << onde;
        } else {
            EXPECT_EQ(respostas.Texts(), QStringList()) << onde;
            EXPECT_DOUBLE_EQ(ValorDaCaixa(caixa).toDouble(), lido.toDouble()) << onde;
        }
        lugares.insert(lugar.toLower());
    }

    // The value the place had before the table was typed, put back behind the screen's back:
    // each text is typed over the same value, whatever the one before left.
    static void Devolve(Query &q, Field &f, const QVariant &original)
    {
        if (!q.Active() || q.IsEmpty() || Iguais(Comparavel(f, f.Value()), Comparavel(f, original)))
            return;
        try {
            if (!q.Editing())
                q.Edit();
            f.SetValueOverReadOnly(original);
        } catch (const std::exception &) {
        }
    }

    static void Escreve(QLineEdit *e, const Texto &t)
    {
        if (t.colado) {
            QApplication::clipboard()->setText(QString::fromLatin1(t.texto));
            QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(e, QString::fromLatin1(t.texto));
        }
    }

    // A number past the field told at once while it was typed: the reader's refusal of the text
    // as it stood then.
    static bool RecusaAoDigitar(const Field &f, const QString &titulo, const QString &texto, const QString &mensagem)
    {
        for (qsizetype n = 1; n < texto.size(); ++n) {
            try {
                f.TextValue(texto.left(n), titulo);
            } catch (const EFieldValueError &e) {
                if (e.Message() == mensagem)
                    return true;
            }
        }
        return false;
    }

    // The field afterwards against what its reader makes of the text: the value read kept, or
    // the text refused in Portuguese with the value before kept.
    void Confere(const Field &f, const QVariant &antes, const QString &titulo, const Texto &t, const QString &mostrado,
                 const QString &lugar)
    {
        const QString texto = QString::fromLatin1(t.texto);
        const QVariant depois = Comparavel(f, f.Value());
        const QStringList mensagens = respostas.Texts();
        const std::string onde = QString(lugar + u" \""_s + QString(texto).replace(u'\n', u"\\n"_s).replace(u'\r', u"\\r"_s)
                                         + u"\" → "_s + mensagens.join(u" | "_s))
                                     .toStdString();
        for (const QString &m : mensagens)
            EXPECT_FALSE(Ingles(m)) << onde;
        QVariant lido;
        QString recusa;
        try {
            lido = Comparavel(f, f.TextValue(texto, titulo));
        } catch (const EFieldValueError &e) {
            recusa = e.Message();
        }
        // a digit the limiter stopped: what is shown is not what was typed
        const bool cortado = !t.colado && mostrado != texto;
        if (!recusa.isEmpty() || cortado) {
            EXPECT_TRUE(Iguais(depois, antes)) << onde << " (" << depois.toString().toStdString() << ")";
            ASSERT_EQ(mensagens.size(), 1) << onde;
            if (cortado)
                EXPECT_FALSE(mensagens.first().contains(u'"' + mostrado + u'"')) << onde << " (mostrado " << mostrado.toStdString() << ")";
            else
                EXPECT_TRUE(mensagens.first() == recusa || RecusaAoDigitar(f, titulo, texto, mensagens.first()))
                    << onde << " (" << recusa.toStdString() << ")";
            return;
        }
        if (Iguais(depois, lido))
            return;
        for (const RegraDaTela &r : kRegrasDaTela)
            if (lugar.compare(QLatin1String(r.lugar), Qt::CaseInsensitive) == 0)
                return;
        // a screen's own rule that refuses the value read: told, the value before kept; never
        // for a small plain number
        EXPECT_TRUE(Iguais(depois, antes) && !mensagens.isEmpty() && !t.simples)
            << onde << " (lido " << lido.toString().toStdString() << ", ficou " << depois.toString().toStdString() << ")";
    }

    std::unique_ptr<DatabaseSuite> suite;
    AmbienteShell ambiente;
    ScriptedAnswerer respostas;
    QSet<QString> lugares;
};

TEST_F(DigitacaoTelas, CadaCampoNumericoDeCadaTelaLeOQueSeDigitaPeloLeitorDoCampo)
{
    // the screens the form opener knows, in the work area of the 1366 x 768 main window
    QWidget *area = frmMenu->AreaTrabalho()->viewport();
    for (const TelaPorNome &tela : TelasPorNome()) {
        const QString nome = QString::fromLatin1(tela.componente);
        if (!ObjetoRegistrado(nome))
            continue;
        SCOPED_TRACE(nome.toStdString());
        QMdiSubWindow *janela = AbreTelaNaArea(nome);
        if (!janela)
            continue;
        Prepara(janela->widget(), nome);
        // loaded, it still fits the work area
        EXPECT_TRUE(area->rect().contains(janela->geometry())) << janela->geometry().width() << "x"
                                                                << janela->geometry().height();
        SalvaTela(frmMenu, u"digitacao_1366x768_"_s + nome);
        DigitaEmTudo(janela->widget(), nome);
        // closed with what was typed abandoned ("Deseja gravar as alterações...?": no)
        janela->close();
        if (frmMenu->AreaTrabalho()->subWindowList().contains(janela)) {
            respostas.Queue(mb::IDNO);
            janela->close();
        }
        ASSERT_FALSE(frmMenu->AreaTrabalho()->subWindowList().contains(janela)) << respostas.Texts().join(u" | "_s).toStdString();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    // the dialogs the subsystems register, on their own
    QStringList telas;
    for (const TelaPorNome &t : TelasPorNome())
        telas << QString::fromLatin1(t.componente).toLower();
    QStringList nomes = FormulariosRegistrados() + ObjetosRegistrados();
    nomes.removeDuplicates();
    nomes.sort();
    for (const QString &nome : nomes) {
        if (!nome.startsWith(u"frm"_s) || nome == u"frmmenu"_s || telas.contains(nome))
            continue;
        SCOPED_TRACE(nome.toStdString());
        std::unique_ptr<QObject> objeto(CriaObjeto(nome, frmMenu));
        auto *w = qobject_cast<QWidget *>(objeto.get());
        if (!w || !w->isWindow())
            continue;
        w->show();
        QApplication::processEvents();
        DigitaEmTudo(w, nome);
        w->hide();
    }
    for (const char *lugar : kLugaresAlcancados)
        EXPECT_TRUE(lugares.contains(QString::fromLatin1(lugar).toLower())) << lugar;
}
