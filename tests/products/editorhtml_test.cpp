// The HTML text editor worked as a user does, offscreen: the text typed in the memo comes back
// as a whole document on one line, the maximum length holds the dialog with its box, and every
// close but OK (Cancelar, Esc, the window's close) leaves the caller's text as it was; F12 and
// Esc work with the focus in the preview too.
#include "platform/answerer.h"
#include "products/ljfedihtml.h"
#include "support/answerer_script.h"
#include "support/qt_print.h"
#include "support/screenshot.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString kBranco = u"<html><head></head><body></body></html>"_s;

class EditorHTMLTest : public ::testing::Test {
protected:
    void TearDown() override { SetModalRunner(nullptr); }

    // Opens the editor on texto; acao works it while it shows. Returns what Edita returned.
    bool Edita(TfrmEditorHTML &editor, const QString &texto, int maximo, QString &resultado,
               const std::function<void(TfrmEditorHTML &)> &acao)
    {
        SetModalRunner([&](QDialog &d) {
            d.setResult(QDialog::Rejected);
            d.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            acao(editor);
            const int r = d.result();
            d.hide();
            return r;
        });
        return editor.Edita(texto, maximo, u"Observações do E-Commerce"_s, resultado);
    }
    static void Digita(TfrmEditorHTML &e, const QString &texto)
    {
        e.mmHTML()->setFocus();
        QTest::keyClick(e.mmHTML(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(e.mmHTML(), texto);
    }
};

}  // namespace

TEST_F(EditorHTMLTest, OkReturnsTheTypedFragmentAsAWholeDocumentOnOneLine)
{
    ScriptedAnswerer respostas;
    TfrmEditorHTML editor;
    QString resultado = u"anterior"_s;
    const bool ok = Edita(editor, QString(), 4000, resultado, [&](TfrmEditorHTML &e) {
        EXPECT_EQ(e.windowTitle(), u"Observações do E-Commerce"_s);
        Digita(e, u"<p>Camiseta <b>100% algodao</b>"_s);
        QTest::keyClick(e.mmHTML(), Qt::Key_Return);
        QTest::keyClicks(e.mmHTML(), u"<ul><li>P<li>M</ul>"_s);
        // the preview shows the memo each time its tab is shown
        e.pcEditor()->setCurrentIndex(1);
        EXPECT_TRUE(e.wbVisualizacao()->toPlainText().contains(u"100% algodao"_s));
        SalvaTela(&e, u"editor_html"_s);
        e.pcEditor()->setCurrentIndex(0);
        QTest::keyClick(e.mmHTML(), Qt::Key_F12);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(resultado, u"<html><head></head><body><p>Camiseta <b>100% algodao</b></p><ul><li>P</li><li>M</li></ul>"
                         "</body></html>"_s);
    EXPECT_FALSE(resultado.contains(u'\n'));
    EXPECT_TRUE(respostas.Shown().isEmpty());
}

// Text nested more deeply than the parser's default limit (256 tags) is kept whole; the
// source arrives pasted, as such a text does.
TEST_F(EditorHTMLTest, TextNestedHundredsOfTagsDeepIsKept)
{
    const QString fonte = QString(u"<div>"_s).repeated(300) + u"no fundo"_s + QString(u"</div>"_s).repeated(300);
    ScriptedAnswerer respostas;
    TfrmEditorHTML editor;
    QString resultado = u"anterior"_s;
    const bool ok = Edita(editor, QString(), -1, resultado, [&](TfrmEditorHTML &e) {
        e.mmHTML()->setFocus();
        e.mmHTML()->insertPlainText(fonte);
        QTest::keyClick(e.mmHTML(), Qt::Key_F12);
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(respostas.Shown().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    EXPECT_TRUE(resultado.contains(u"no fundo"_s)) << resultado.left(120).toStdString();
    EXPECT_EQ(resultado.count(u"<div>"_s), 300);
}

// A text nested past the bounds its layout can take is refused by OK with its message, the
// dialog kept open and the caller's text unchanged; the preview shows it as plain text under a
// notice instead of laying it out. Within the bounds it is accepted.
TEST_F(EditorHTMLTest, TextNestedPastTheBoundsIsRefusedAndPreviewedAsPlainText)
{
    const auto tabelas = [](int n) -> QString {
        return QString(u"<table><tr><td>"_s).repeated(n) + u"fundo"_s + QString(u"</td></tr></table>"_s).repeated(n);
    };
    const auto divs = [](int n) -> QString { return QString(u"<div>"_s).repeated(n) + u"fundo"_s + QString(u"</div>"_s).repeated(n); };
    const QString recusa = u"O texto HTML tem marcações aninhadas em excesso (mais de 8 tabelas umas dentro das outras ou "
                           u"mais de 512 marcações umas dentro das outras) e não pode ser mostrado. Nada foi alterado: "
                           u"simplifique o texto e confirme outra vez."_s;
    const QString aviso = u"HTML com marcações aninhadas em excesso: mostrado sem formatação."_s;
    const struct {
        const char *nome;
        QString fonte;
        bool aceito;
    } casos[] = {
        {"eight tables inside each other", tabelas(8), true},
        {"nine tables inside each other", tabelas(9), false},
        {"nineteen tables inside each other", tabelas(19), false},
        {"tables nested through divs", (u"<div><table><tr><td>"_s).repeated(9) + u"x"_s, false},
        {"510 divs inside the body", divs(510), true},
        {"511 divs inside the body", divs(511), false},
        {"5,000 divs inside each other", divs(5000), false},
        {"many tables side by side", QString(tabelas(2)).repeated(500), true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        ScriptedAnswerer respostas;
        TfrmEditorHTML editor;
        QString resultado = u"anterior"_s;
        QString previa;
        const bool ok = Edita(editor, QString(), -1, resultado, [&](TfrmEditorHTML &e) {
            e.mmHTML()->setFocus();
            e.mmHTML()->insertPlainText(c.fonte);
            e.pcEditor()->setCurrentIndex(1);
            previa = e.wbVisualizacao()->toPlainText();
            if (c.fonte == tabelas(9))
                SalvaTela(&e, u"editor_html_aninhado"_s);
            e.pcEditor()->setCurrentIndex(0);
            QTest::keyClick(e.mmHTML(), Qt::Key_F12);
            if (!c.aceito) {
                EXPECT_TRUE(e.isVisible());
                QTest::keyClick(e.mmHTML(), Qt::Key_Escape);
            }
        });
        EXPECT_EQ(ok, c.aceito);
        EXPECT_EQ(TfrmEditorHTML::AninhamentoAceito(c.fonte), c.aceito);
        if (c.aceito) {
            EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
            EXPECT_TRUE(resultado.contains(u"fundo"_s));
            EXPECT_FALSE(previa.startsWith(aviso));
        } else {
            EXPECT_EQ(respostas.Texts(), QStringList{recusa});
            EXPECT_EQ(resultado, u"anterior"_s);
            EXPECT_EQ(previa, aviso + u"\n\n"_s + c.fonte);
        }
    }
    // measured without laying anything out, however deep
    EXPECT_FALSE(TfrmEditorHTML::AninhamentoAceito(divs(200000)));
}

TEST_F(EditorHTMLTest, DocumentOfTheBodyText)
{
    const struct {
        const char *caso;
        QString corpo;
        QString documento;
    } casos[] = {
        {"empty text: the blank document", QString(), kBranco},
        {"plain text", u"texto"_s, u"<html><head></head><body>texto</body></html>"_s},
        {"an unclosed tag is closed", u"<i>x"_s, u"<html><head></head><body><i>x</i></body></html>"_s},
        {"a whole document typed: its body's content", u"<html><body><p>a</p></body></html>"_s,
         u"<html><head></head><body><p>a</p></body></html>"_s},
        {"line breaks of the memo removed", u"<p>a</p>\r\n<p>b</p>\n"_s,
         u"<html><head></head><body><p>a</p><p>b</p></body></html>"_s},
        {"accented text kept", u"<p>Pré-lavado, ação</p>"_s,
         u"<html><head></head><body><p>Pré-lavado, ação</p></body></html>"_s},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TfrmEditorHTML::DocumentoHTML(c.corpo), c.documento) << c.caso;
}

TEST_F(EditorHTMLTest, MaximumLengthHoldsTheDialogWithItsBox)
{
    const struct {
        const char *caso;
        int tamanho;
        int maximo;
        bool aceito;
    } casos[] = {
        {"4000 characters with 4000 allowed", 4000, 4000, true},
        {"4001 characters with 4000 allowed", 4001, 4000, false},
        {"any length without a maximum", 9000, -1, true},
        {"a maximum of 0 refuses any text", 1, 0, false},
    };
    for (const auto &c : casos) {
        ScriptedAnswerer respostas;
        TfrmEditorHTML editor;
        QString resultado = u"anterior"_s;
        bool aberto = false;
        Edita(editor, QString(c.tamanho, u'a'), c.maximo, resultado, [&](TfrmEditorHTML &e) {
            QTest::keyClick(e.mmHTML(), Qt::Key_F12);
            aberto = e.isVisible() && e.result() != QDialog::Accepted;
            if (aberto)
                QTest::keyClick(e.mmHTML(), Qt::Key_Escape);
        });
        EXPECT_EQ(aberto, !c.aceito) << c.caso;
        if (c.aceito) {
            EXPECT_TRUE(respostas.Shown().isEmpty()) << c.caso;
            EXPECT_EQ(resultado.size(), kBranco.size() + c.tamanho) << c.caso;
        } else {
            ASSERT_EQ(respostas.Shown().size(), 1) << c.caso;
            EXPECT_EQ(respostas.Shown().at(0).text,
                      u"A quantidade de caracteres deve ser inferior a "_s + QString::number(c.maximo))
                << c.caso;
            EXPECT_EQ(respostas.Shown().at(0).caption, u"Tamanho máximo excedido"_s) << c.caso;
            EXPECT_EQ(resultado, u"anterior"_s) << c.caso;
        }
    }
}

TEST_F(EditorHTMLTest, TypingStopsAtTheMaximum)
{
    TfrmEditorHTML editor;
    QString resultado;
    Edita(editor, u"abc"_s, 5, resultado, [&](TfrmEditorHTML &e) {
        Digita(e, u"defgh"_s);
        EXPECT_EQ(e.mmHTML()->toPlainText(), u"abcde"_s);
        QTest::keyClick(e.mmHTML(), Qt::Key_F12);
    });
    EXPECT_EQ(resultado, u"<html><head></head><body>abcde</body></html>"_s);
}

TEST_F(EditorHTMLTest, EveryCloseButOkLeavesTheCallersText)
{
    const struct {
        const char *caso;
        std::function<void(TfrmEditorHTML &)> fecha;
    } casos[] = {
        {"Cancelar", [](TfrmEditorHTML &e) { QTest::mouseClick(e.btCancelar(), Qt::LeftButton); }},
        {"Esc in the memo", [](TfrmEditorHTML &e) { QTest::keyClick(e.mmHTML(), Qt::Key_Escape); }},
        {"Esc in the preview",
         [](TfrmEditorHTML &e) {
             e.pcEditor()->setCurrentIndex(1);
             e.wbVisualizacao()->setFocus();
             QTest::keyClick(e.wbVisualizacao()->viewport(), Qt::Key_Escape);
         }},
        {"the window's close", [](TfrmEditorHTML &e) { e.close(); }},
    };
    for (const auto &c : casos) {
        TfrmEditorHTML editor;
        QString resultado = u"texto do produto"_s;
        const bool ok = Edita(editor, u"<p>antigo</p>"_s, 4000, resultado, [&](TfrmEditorHTML &e) {
            Digita(e, u"<p>novo</p>"_s);
            c.fecha(e);
        });
        EXPECT_FALSE(ok) << c.caso;
        EXPECT_EQ(resultado, u"texto do produto"_s) << c.caso;
    }
    // the product screen passes an empty result: a cancel gives it the empty text
    TfrmEditorHTML editor;
    QString vazio;
    Edita(editor, u"<p>x</p>"_s, -1, vazio, [](TfrmEditorHTML &e) { QTest::keyClick(e.mmHTML(), Qt::Key_Escape); });
    EXPECT_TRUE(vazio.isEmpty());
}

TEST_F(EditorHTMLTest, F12WithTheFocusInThePreviewConfirms)
{
    TfrmEditorHTML editor;
    QString resultado;
    const bool ok = Edita(editor, u"<h1>Titulo</h1>"_s, -1, resultado, [&](TfrmEditorHTML &e) {
        e.pcEditor()->setCurrentIndex(1);
        e.wbVisualizacao()->setFocus();
        EXPECT_EQ(e.wbVisualizacao()->toPlainText(), u"Titulo"_s);
        QTest::keyClick(e.wbVisualizacao()->viewport(), Qt::Key_F12);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(resultado, u"<html><head></head><body><h1>Titulo</h1></body></html>"_s);
}

TEST_F(EditorHTMLTest, TheDialogKeepsItsMinimumSizeAndDefaultCaption)
{
    TfrmEditorHTML editor;
    EXPECT_EQ(editor.minimumSize(), QSize(410, 250));
    EXPECT_EQ(editor.windowTitle(), u"Editor HTML"_s);
    EXPECT_EQ(editor.btOK()->toolTip(), u"Confirma alterações. Via teclado use F12."_s);
    EXPECT_EQ(editor.btCancelar()->toolTip(), u"Cancela a edição. Via teclado use Esc"_s);
    QString resultado = u"x"_s;
    SetModalRunner([](QDialog &d) {
        d.show();
        d.reject();
        return d.result();
    });
    editor.Edita(u"a"_s, -1, QString(), resultado);
    EXPECT_EQ(editor.windowTitle(), u"Editor HTML"_s);
}
