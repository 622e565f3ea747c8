// The HTML text editor worked as a user does, offscreen: the text typed in the memo comes back
// as a whole document on one line, the maximum length holds the dialog with its box, and every
// close but OK (Cancelar, Esc, the window's close) leaves the caller's text as it was; F12 and
// Esc work with the focus in the preview too.
#include "platform/answerer.h"
#include "products/ljfedihtml.h"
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

// Shapes a layout takes far longer than a second to show, within the nesting bounds: each is
// refused by OK with the sentence naming its bound, and the preview shows it as plain text under
// a notice (a long text cut), never laid out. Shapes just within the bounds are laid out. (The
// product screen shows the longer shapes as they arrive stored: carga_test.)
TEST_F(EditorHTMLTest, ALayoutPastItsCostIsRefusedAndPreviewedAsPlainText)
{
    const auto arvore = [](int niveis, int celulas) {
        QString t = u"x"_s;
        for (int i = 0; i < niveis; ++i)
            t = u"<table><tr>"_s + QString(u"<td>"_s + t + u"</td>"_s).repeated(celulas) + u"</tr></table>"_s;
        return t;
    };
    const QString linha = [] {
        QString t;
        for (int i = 0; i < 20000; ++i)
            t += QChar(u'a' + i % 26);
        return t;
    }();
    const QString inicio = u"O texto HTML é extenso ou complexo demais para ser mostrado: "_s;
    const QString fim = u". Nada foi alterado: simplifique o texto e confirme outra vez."_s;
    const QString celulas = u"tem o equivalente a %1 células de tabela (cada tabela dentro de outra dobra o peso das suas "
                            u"células; as mescladas contam pelas que ocupam), e o máximo é 2.048"_s;
    const QString aviso = u"HTML extenso ou complexo demais: mostrado sem formatação."_s;
    const struct {
        const char *nome;
        QString fonte;
        QString motivo;   // empty: laid out
    } casos[] = {
        {"tables 8 levels x 3 cells (174 KB)", arvore(8, 3), u"tem 173.841 caracteres, e o máximo é 131.072"_s},
        {"tables 6 levels x 3 cells", arvore(6, 3), celulas.arg(u"27.993"_s)},
        {"one unbroken line of 256 KB", QString(262144, u'a'), u"tem 262.144 caracteres, e o máximo é 131.072"_s},
        {"one unbroken line of 20,000 characters", linha,
         u"tem 20.000 caracteres seguidos sem espaço, e o máximo é 16.384"_s},
        {"12,000 bold letters", u"<b>x</b>"_s.repeated(12000), u"tem 12.000 marcações, e o máximo é 10.000"_s},
        {"a cell spanning 100,000,000 columns", u"<table><tr><td colspan=\"100000000\">x</td></tr></table>"_s,
         celulas.arg(u"100.000.000"_s)},
        {"3,000 pictures", u"<img src=\"https://loja.example/f.png\">"_s.repeated(3000),
         u"tem 3.000 imagens, e o máximo é 256"_s},
        {"blanks inside <nobr>", u"<nobr>"_s + u"abc "_s.repeated(5000) + u"</nobr>"_s,
         u"tem 20.000 caracteres seguidos sem espaço, e o máximo é 16.384"_s},
        {"non-breaking spaces", u"a&nbsp;"_s.repeated(10000), u"tem 20.000 caracteres seguidos sem espaço, e o máximo é 16.384"_s},
        // within the bounds
        {"tables 4 levels x 3 cells", arvore(4, 3), QString()},
        {"a table of 20 rows by 100 cells", u"<table>"_s + QString(u"<tr>"_s + u"<td>x</td>"_s.repeated(100) + u"</tr>"_s).repeated(20) + u"</table>"_s,
         QString()},
        {"16,384 letters, then a blank, twice", QString(16384, u'b') + u" "_s + QString(16384, u'c'), QString()},
        {"words filling the length", u"abc "_s.repeated(32700), QString()},
        {"a cell spanning 3 columns and 2 rows", u"<table><tr><td colspan=\"3\" rowspan=\"2\">x</td></tr></table>"_s, QString()},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        ScriptedAnswerer respostas;
        TfrmEditorHTML editor;
        QString resultado = u"anterior"_s;
        QString previa;
        const bool ok = Edita(editor, QString(), -1, resultado, [&](TfrmEditorHTML &e) {
            e.mmHTML()->setPlainText(c.fonte);
            e.pcEditor()->setCurrentIndex(1);
            previa = e.wbVisualizacao()->toPlainText();
            if (c.fonte == arvore(6, 3))
                SalvaTela(&e, u"editor_html_custoso"_s);
            e.pcEditor()->setCurrentIndex(0);
            QTest::keyClick(e.mmHTML(), Qt::Key_F12);
            if (!c.motivo.isEmpty())
                QTest::keyClick(e.mmHTML(), Qt::Key_Escape);
        });
        EXPECT_EQ(TfrmEditorHTML::AninhamentoAceito(c.fonte), c.motivo.isEmpty());
        if (c.motivo.isEmpty()) {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
            EXPECT_FALSE(previa.startsWith(aviso));
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(resultado, u"anterior"_s);
        EXPECT_EQ(respostas.Texts(), QStringList{inicio + c.motivo + fim});
        // plain text, never laid out: a long source cut
        const QString corte = c.fonte.size() > TfrmEditorHTML::kMaximoTextoSimples
                                  ? u" Mostrados os primeiros 65.536 de %1 caracteres."_s.arg(
                                        QLocale(QLocale::Portuguese, QLocale::Brazil).toString(c.fonte.size()))
                                  : QString();
        const QString mostrado = aviso + corte + u"\n\n"_s + c.fonte.left(65536);
        EXPECT_TRUE(previa == mostrado) << previa.left(200).toStdString();
    }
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
// style sheet, an imported one, a background): a file named is never opened, and a device
// named (which would be read without end) is never read, the preview running under a memory
// limit. A picture inside the text is shown.
TEST_F(EditorHTMLTest, ThePreviewLoadsNothingFromTheStation)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    ASSERT_TRUE(CriaArquivosDaEstacao(pasta.path()));
    ASSERT_TRUE(QDir::setCurrent(pasta.path()));
    const QString fonte = TextoQueNomeiaArquivos(pasta.path());
    QByteArray png;
    {
        QImage vermelha(40, 30, QImage::Format_RGB32);
        vermelha.fill(Qt::red);
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        vermelha.save(&b, "PNG");
    }
    const QString dentro = u"<img src=\"data:image/png;base64,%1\">"_s.arg(QString::fromLatin1(png.toBase64()));

    ArquivosAbertos lidos(pasta.path());
    ASSERT_TRUE(lidos.Observando());
    TfrmEditorHTML editor;
    QString resultado;
    QStringList mostrado;
    QList<QSizeF> tamanhos;
    {
        LimiteMemoria limite(512 * 1024 * 1024);
        ASSERT_TRUE(limite.Ativo());
        Edita(editor, QString(), -1, resultado, [&](TfrmEditorHTML &e) {
            for (const QString &texto : {fonte, dentro}) {
                e.mmHTML()->setPlainText(texto);
                e.pcEditor()->setCurrentIndex(1);
                e.wbVisualizacao()->grab();
                mostrado << e.wbVisualizacao()->toPlainText();
                tamanhos << e.wbVisualizacao()->document()->size();
                e.pcEditor()->setCurrentIndex(0);
            }
            QTest::keyClick(e.mmHTML(), Qt::Key_Escape);
        });
    }
    QDir::setCurrent(QDir::tempPath());
    EXPECT_EQ(lidos.Lidos(), QStringList());
    ASSERT_EQ(mostrado.size(), 2);
    EXPECT_TRUE(mostrado[0].startsWith(u"foto"_s)) << mostrado[0].left(300).toStdString();
    EXPECT_TRUE(mostrado[0].contains(u"tabela"_s));
    // the picture inside the text laid out at its size
    EXPECT_GE(tamanhos[1].width(), 40);
    EXPECT_GE(tamanhos[1].height(), 30);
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
