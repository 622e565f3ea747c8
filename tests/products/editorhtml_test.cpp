// The HTML text editor worked as a user does, offscreen: the text typed in the memo comes back
// as a whole document on one line, whatever its shape, while the preview shows its subset; the
// maximum length holds the dialog with its box, and every close but OK (Cancelar, Esc, the
// window's close) leaves the caller's text as it was; F12 and Esc work with the focus in the
// preview too.
#include "platform/answerer.h"
#include "products/ljfedihtml.h"
#include "support/formashtml.h"
#include "platform/storedhtml.h"
#include "support/verificasubconjunto.h"
#include "platform/widgets/storedtextbrowser.h"
#include "support/answerer_script.h"
#include "support/recursos.h"
#include "support/qt_print.h"
#include "support/screenshot.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QBuffer>
#include <QColor>
#include <QList>
#include <QLocale>
#include <QSizeF>
#include <QTextDocument>
#include <QTemporaryDir>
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

// Shapes whose layout took seconds to minutes (style rules, sizes, margins, deep nesting, long
// lines, wide and nested tables, many pictures) are taken by OK as typed, the document keeping
// every tag and attribute; the preview shows the text through the subset, no size nor margin
// of the text applied, its height that of the text's lines.
TEST_F(EditorHTMLTest, WhateverTheShapeOkKeepsTheTextAndThePreviewShowsTheSubset)
{
    const QString divs = u"<div>"_s.repeated(200) + u"fundo"_s + u"</div>"_s.repeated(200);
    const struct {
        const char *nome;
        QString fonte;
        QString guardado;   // in the document OK gives back
        QString mostrado;   // at the start of the preview
    } casos[] = {
        {"a style rule over nested divs", u"<style>q div { margin: 1px }</style>"_s + divs, u"q div"_s, u"fundo"_s},
        {"paragraphs of 2e9 px margins", u"<p style=\"margin:2000000000px\">x</p>"_s.repeated(1000),
         u"style=\"margin:2000000000px\""_s, u"x\nx\nx"_s},
        {"a line height of 1e8 px", u"<p style=\"line-height:100000000px\">alto</p>"_s, u"line-height"_s, u"alto"_s},
        {"nine tables inside each other", u"<table><tr><td>"_s.repeated(9) + u"fundo"_s, u"<table>"_s, u"fundo"_s},
        {"one cell spanning 100,000,000 columns", u"<table><tr><td colspan=\"100000000\">x</td></tr></table>"_s,
         u"colspan=\"100000000\""_s, u"x"_s},
        {"12,000 bold letters", u"<b>x</b>"_s.repeated(12000), u"<b>x</b><b>x</b>"_s, u"xxxx"_s},
        {"3,000 pictures", u"<p>fotos</p>"_s + u"<img src=\"https://loja.example/f.png\">"_s.repeated(3000),
         u"https://loja.example/f.png"_s, u"fotos"_s},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        ScriptedAnswerer respostas;
        TfrmEditorHTML editor;
        QString resultado, previa;
        qreal altura = 0;
        const bool ok = Edita(editor, QString(), -1, resultado, [&](TfrmEditorHTML &e) {
            e.mmHTML()->setPlainText(c.fonte);
            e.pcEditor()->setCurrentIndex(1);
            e.wbVisualizacao()->grab();
            previa = e.wbVisualizacao()->toPlainText().trimmed();
            altura = e.wbVisualizacao()->document()->size().height();
            if (c.fonte.startsWith(u"<p style=\"margin"_s))
                SalvaTela(&e, u"editor_html_margens"_s);
            e.pcEditor()->setCurrentIndex(0);
            QTest::keyClick(e.mmHTML(), Qt::Key_F12);
        });
        EXPECT_TRUE(ok);
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
        EXPECT_EQ(resultado, TfrmEditorHTML::DocumentoHTML(c.fonte));
        EXPECT_TRUE(resultado.contains(c.guardado));
        EXPECT_TRUE(previa.startsWith(c.mostrado)) << previa.left(100).toStdString();
        // a line of text is some 20 pixels high: the preview holds at most a few thousand
        EXPECT_GT(altura, 0);
        EXPECT_LT(altura, 200000);
    }
}

// Every shape that froze or drained a station, shown by the product's display in a child process
// under a memory limit: each is shown, its subset within the bounds, its height positive and
// bounded by its lines.
TEST_F(EditorHTMLTest, EveryShapeIsShownWithinTheSubsetsBoundsUnderAMemoryLimit)
{
    EmProcessoFilho(300, 768LL * 1024 * 1024, [] {
        QStringList erros;
        StoredTextBrowser navegador;
        navegador.resize(800, 600);
        navegador.show();
        for (const FormaHtml &f : FormasHtml()) {
            const storedhtml::Subset s = storedhtml::Rewrite(f.texto);
            for (const QString &e : ForaDoSubconjunto(s.html))
                erros << QString::fromLatin1(f.nome) + u": "_s + e;
            TfrmEditorHTML::MostraHTML(&navegador, f.texto);
            navegador.grab();
            const qreal altura = navegador.document()->size().height();
            if (altura <= 0 || altura > 40.0 * (s.elements + s.characters / 40 + 2))
                erros << u"%1: altura %2"_s.arg(QLatin1String(f.nome)).arg(altura);
            // the characters, a place to break every kMaxRun of them, the elements' own and the notice
            const int maximo = storedhtml::kMaxCharacters + storedhtml::kMaxCharacters / storedhtml::kMaxRun + s.elements + 100;
            if (navegador.document()->characterCount() > maximo)
                erros << u"%1: %2 caracteres"_s.arg(QLatin1String(f.nome)).arg(navegador.document()->characterCount());
        }
        return erros;
    });
}

// A text naming a file of the station as a picture, a style sheet or a background is refused by
// OK naming it; the same from the internet or inside the text, and a link to anything (never
// followed), are accepted.
TEST_F(EditorHTMLTest, ATextNamingFilesOfTheStationIsRefused)
{
    const QString recusa = u"O texto HTML usa um arquivo desta estação: \"%1\". Imagens, folhas de estilo e fundos só "
                           u"podem vir de endereços da internet (http:// ou https://). Nada foi alterado: corrija o "
                           u"endereço e confirme outra vez."_s;
    const struct {
        const char *nome;
        QString fonte;
        QString arquivo;   // empty: accepted
    } casos[] = {
        {"a device as a picture", u"<p>foto</p><img src=\"/dev/zero\">"_s, u"/dev/zero"_s},
        {"a file: address", u"<img src=\"file:///etc/passwd\">"_s, u"file:///etc/passwd"_s},
        {"a path of the working folder", u"<img src=\"fotos/camisa.jpg\">"_s, u"fotos/camisa.jpg"_s},
        {"a drive's path", u"<img src=\"C:\\fotos\\camisa.jpg\">"_s, u"C:\\fotos\\camisa.jpg"_s},
        {"a share's path", u"<img src=\"//servidor/fotos/camisa.jpg\">"_s, u"//servidor/fotos/camisa.jpg"_s},
        {"a style sheet", u"<link rel=\"stylesheet\" type=\"text/css\" href=\"/dev/zero\"><p>x</p>"_s, u"/dev/zero"_s},
        {"a style sheet imported", u"<style>@import \"/etc/passwd\";</style><p>x</p>"_s, u"/etc/passwd"_s},
        {"a background in a style", u"<p style=\"background-image: url('/dev/zero')\">x</p>"_s, u"/dev/zero"_s},
        {"a table's background", u"<table background=\"/dev/zero\"><tr><td>x</td></tr></table>"_s, u"/dev/zero"_s},
        {"a picture of the internet", u"<img src=\"https://loja.example/camisa.jpg\">"_s, QString()},
        {"a picture inside the text", u"<img src=\"data:image/png;base64,iVBORw0KGgo=\">"_s, QString()},
        {"a link to a file", u"<a href=\"file:///etc/passwd\">tabela</a>"_s, QString()},
        {"a background of the internet", u"<p style=\"background: url(http://loja.example/f.png)\">x</p>"_s, QString()},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        ScriptedAnswerer respostas;
        TfrmEditorHTML editor;
        QString resultado = u"anterior"_s;
        const bool ok = Edita(editor, QString(), -1, resultado, [&](TfrmEditorHTML &e) {
            e.mmHTML()->setPlainText(c.fonte);
            QTest::keyClick(e.mmHTML(), Qt::Key_F12);
            if (!c.arquivo.isEmpty())
                QTest::keyClick(e.mmHTML(), Qt::Key_Escape);
        });
        EXPECT_EQ(ok, c.arquivo.isEmpty());
        if (c.arquivo.isEmpty()) {
            EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
        } else {
            EXPECT_EQ(respostas.Texts(), QStringList{recusa.arg(c.arquivo)});
            EXPECT_EQ(resultado, u"anterior"_s);
        }
    }
}

// The preview opens no file of the station, whatever the text names and however (a picture, a
// style sheet, an imported one, a background, a picture inside an SVG picture of the text): a
// file named is never opened, and a device named (which would be read without end) is never
// read, the preview running under a memory limit. A picture inside the text is not decoded
// either: the sign of a picture not shown takes its place.
TEST_F(EditorHTMLTest, ThePreviewLoadsNothingFromTheStation)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    ASSERT_TRUE(CriaArquivosDaEstacao(pasta.path()));
    ASSERT_TRUE(QDir::setCurrent(pasta.path()));
    QByteArray png;
    {
        QImage vermelha(40, 30, QImage::Format_RGB32);
        vermelha.fill(Qt::red);
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        vermelha.save(&b, "PNG");
    }
    const QStringList textos = {
        TextoQueNomeiaArquivos(pasta.path()),
        u"<p>foto</p><img src=\"data:image/png;base64,%1\"><p>tabela</p>"_s.arg(QString::fromLatin1(png.toBase64())),
        u"<p>foto</p>"_s + ImagemSvg(10, pasta.path() + u"/foto.png"_s) + u"<p>tabela</p>"_s,
    };

    ArquivosAbertos lidos(pasta.path());
    ASSERT_TRUE(lidos.Observando());
    TfrmEditorHTML editor;
    QString resultado;
    QStringList mostrado;
    QList<QImage> telas;
    {
        LimiteMemoria limite(512 * 1024 * 1024);
        ASSERT_TRUE(limite.Ativo());
        Edita(editor, QString(), -1, resultado, [&](TfrmEditorHTML &e) {
            for (const QString &texto : textos) {
                e.mmHTML()->setPlainText(texto);
                e.pcEditor()->setCurrentIndex(1);
                telas << e.wbVisualizacao()->viewport()->grab().toImage();
                mostrado << e.wbVisualizacao()->toPlainText();
                e.pcEditor()->setCurrentIndex(0);
            }
            QTest::keyClick(e.mmHTML(), Qt::Key_Escape);
        });
    }
    QDir::setCurrent(QDir::tempPath());
    EXPECT_EQ(lidos.Lidos(), QStringList());
    ASSERT_EQ(mostrado.size(), 3);
    for (const QString &m : mostrado) {
        EXPECT_TRUE(m.startsWith(u"foto"_s)) << m.left(300).toStdString();
        EXPECT_TRUE(m.contains(u"tabela"_s));
    }
    // not a red pixel of the picture inside the text
    const QImage &tela = telas.at(1);
    bool vermelho = false;
    for (int y = 0; y < tela.height() && !vermelho; ++y)
        for (int x = 0; x < tela.width() && !vermelho; ++x) {
            const QColor c = tela.pixelColor(x, y);
            vermelho = c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    EXPECT_FALSE(vermelho);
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
