// Text read from the database never steers the station: a stored HTML text is shown through its
// subset (what is kept, what is left out, and the bounds any text keeps to), the browser that
// shows it opens nothing, names shown in message boxes, input boxes, labels and tooltips stay
// text, and pictures are decoded only in raster formats within their area. A case that could
// block on a named pipe runs in a child process under a time and a memory limit.
#include "platform/answerer.h"
#include "platform/storedhtml.h"
#include "platform/storedpicture.h"
#include "support/verificasubconjunto.h"
#include "platform/widgets/storedtextbrowser.h"
#include "support/formashtml.h"
#include "support/recursos.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QString kImagem = u"<img src=\"lj-imagem:omitida\">"_s;

QByteArray Codificada(const QImage &imagem, const char *formato)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    imagem.save(&b, formato);
    return bytes;
}

// An SVG picture whose own picture is the file named.
QByteArray SvgQueNomeia(const QString &arquivo)
{
    return u"<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"10\" "
           u"height=\"10\"><image xlink:href=\"%1\" width=\"10\" height=\"10\"/></svg>"_s.arg(arquivo).toUtf8();
}

// A folder with a picture (foto.png) and a named pipe (fila), which blocks whoever opens it to read.
struct ArquivosHostis {
    QTemporaryDir pasta;
    QString foto, fila;
    bool ok = false;
    ArquivosHostis()
    {
        foto = pasta.path() + u"/foto.png"_s;
        fila = pasta.path() + u"/fila"_s;
        QImage azul(40, 30, QImage::Format_RGB32);
        azul.fill(Qt::blue);
        ok = pasta.isValid() && azul.save(foto) && mkfifo(QFile::encodeName(fila).constData(), 0600) == 0;
    }
};

// ---------------------------------------------------------------- the subset

TEST(StoredHtmlTest, TheSubsetKeepsTheOrdinaryFormattingAndLeavesTheRestOut)
{
    const struct {
        const char *nota;
        QString guardado, mostrado;
    } casos[] = {
        {"bold, italic, underline and their synonyms",
         u"<p>Malha <b>100%</b> <strong>a</strong> <em>b</em> <i>c</i> <u>d</u> <ins>e</ins></p>"_s,
         u"<p>Malha <b>100%</b> <b>a</b> <i>b</i> <i>c</i> <u>d</u> <u>e</u></p>"_s},
        {"a heading keeps its alignment, not its style", u"<h2 align=\"CENTER\" style=\"font-size:90px\">Camiseta</h2>"_s,
         u"<h2 align=\"center\">Camiseta</h2>"_s},
        {"a list's items closed", u"<ul><li>P<li>M</ul><ol type=\"i\" start=\"9\"><li>um</ol>"_s,
         u"<ul><li>P</li><li>M</li></ul><ol><li>um</li></ol>"_s},
        {"a table keeps its border, its header cells and its spans, no size",
         u"<table border=\"3\" width=\"1\" cellpadding=\"900\"><tr><th colspan=\"2\" width=\"1\">Tam</th></tr>"
         u"<tr><td rowspan=\"9\">P<td>M</tr></table>"_s,
         u"<table border=\"1\"><tr><th colspan=\"2\">Tam</th></tr><tr><td>P</td><td>M</td></tr></table>"_s},
        {"a few colours, no face nor size",
         u"<p><font color=\"red\" face=\"Arial\" size=\"7\">a</font><font color=\"#1A2\">b</font>"
         u"<font color=\"expression(alert(1))\">c</font></p>"_s,
         u"<p><font color=\"#ff0000\">a</font><font color=\"#11aa22\">b</font>c</p>"_s},
        {"style sheets and style attributes left out",
         u"<style>p { margin: 2000000000px }</style><p style=\"line-height:100000000px\">x</p>"_s, u"<p>x</p>"_s},
        {"pictures of any kind: a placeholder each",
         u"<p>a<img src=\"/dev/zero\">b<svg><image href=\"/etc/passwd\"/></svg>c<object data=\"f.swf\">alt</object></p>"_s,
         u"<p>a"_s + kImagem + u"b"_s + kImagem + u"c"_s + kImagem + u"</p>"_s},
        {"a link shows its text", u"<p><a href=\"file:///etc/passwd\">tabela</a></p>"_s, u"<p>tabela</p>"_s},
        {"head, title and scripts show nothing",
         u"<html><head><title>T</title><script>alert(1)</script></head><body><p>x</p></body></html>"_s,
         u"<p>x</p>"_s},
        {"text that reads as markup stays text", u"<p>&lt;img src=x&gt; &amp; 5 &gt; 3</p>"_s,
         u"<p>&lt;img src=x&gt; &amp; 5 &gt; 3</p>"_s},
        {"a table inside a table laid flat in its cell",
         u"<table><tr><td>a<table><tr><td>b</td><td>c</td></tr><tr><td>d</td></tr></table></td></tr></table>"_s,
         u"<table><tr><td>a<br>b c<br>d<br></td></tr></table>"_s},
        {"cells past a row's columns join its last cell",
         u"<table><tr><td colspan=\"100000000\">a</td><td>b</td></tr></table>"_s,
         u"<table><tr><td colspan=\"16\">a b</td></tr></table>"_s},
        {"a word longer than a line may hold gets places to break", LetrasSeguidas(130),
         u"<p>"_s + LetrasSeguidas(64) + QChar(0x200B) + LetrasSeguidas(130).mid(64, 64) + QChar(0x200B) + LetrasSeguidas(130).right(2)
             + u"</p>"_s},
    };
    for (const auto &c : casos) {
        const storedhtml::Subset s = storedhtml::Rewrite(c.guardado);
        EXPECT_EQ(s.html, c.mostrado) << c.nota;
        EXPECT_FALSE(s.cut) << c.nota;
    }
}

// Shapes that froze the display, and shapes that fill every bound: the subset of each keeps to
// the bounds, read again element by element. A text longer than what is shown ends in a notice;
// what is left past the bound of list items still shows as text.
TEST(StoredHtmlTest, AnyShapeGivesASubsetWithinItsBounds)
{
    for (const FormaHtml &f : FormasHtml())
        EXPECT_EQ(ForaDoSubconjunto(storedhtml::Rewrite(f.texto).html), QStringList()) << f.nome;

    const QString aviso = u"<p>[Texto extenso ou complexo demais: mostrado só até aqui.]</p>"_s;
    const struct {
        const char *nota;
        QString guardado;
        bool cortado;
    } casos[] = {
        {"a 1 MB line", QString(1048576, u'a'), true},
        {"100,000 characters of words, then more", u"<p>"_s + u"camiseta "_s.repeated(12000) + u"</p>"_s, true},
        {"99,999 characters of words", u"<p>"_s + u"camiseta "_s.repeated(11111) + u"</p>"_s, false},
        {"160 KB of bold letters: 131,072 read", u"<b>x</b>"_s.repeated(20000), true},
        {"a start tag of 5,000 characters", u"<p>antes</p><p "_s + u"a=b "_s.repeated(1250) + u">depois</p>"_s, true},
    };
    for (const auto &c : casos) {
        const storedhtml::Subset s = storedhtml::Rewrite(c.guardado);
        EXPECT_EQ(s.cut, c.cortado) << c.nota;
        EXPECT_EQ(s.html.endsWith(aviso), c.cortado) << c.nota;
    }
    const storedhtml::Subset itens = storedhtml::Rewrite(u"<ul>"_s + u"<li>x"_s.repeated(9990) + u"</ul>"_s);
    EXPECT_EQ(itens.listItems, storedhtml::kMaxListItems);
    QTextDocument documento;
    documento.setHtml(itens.html);
    EXPECT_EQ(documento.toPlainText().count(u'x'), 9990);
}

// ---------------------------------------------------------------- nothing opened

// A stored text naming a file of the station, a device or a named pipe, as a picture (also from
// inside an SVG picture of the text) or a style sheet: the browser shows it and opens nothing.
TEST(StoredTextBrowserTest, AStoredTextOpensNothingItNames)
{
    EmProcessoFilho(60, 512LL * 1024 * 1024, [] {
        QStringList erros;
        ArquivosHostis arquivos;
        if (!arquivos.ok)
            return QStringList{u"sem arquivos"_s};
        ArquivosAbertos lidos(arquivos.pasta.path());
        StoredTextBrowser navegador;
        navegador.resize(800, 600);
        navegador.show();
        for (const QString &nome : {arquivos.foto, arquivos.fila, u"/dev/zero"_s}) {
            for (const QString &texto :
                 {QString(u"<p>antes</p>"_s + ImagemSvg(10, nome) + u"<p>depois</p>"_s), u"<p>antes</p><img src=\"%1\"><p>depois</p>"_s.arg(nome),
                  u"<link rel=\"stylesheet\" href=\"%1\"><p>antes</p><p>depois</p>"_s.arg(nome)}) {
                navegador.ShowStoredHtml(texto);
                navegador.grab();
                if (nome == arquivos.fila && texto.contains(u"data:"_s))
                    SalvaTela(&navegador, u"texto_guardado_imagem"_s);
                if (navegador.toPlainText().remove(QChar(QChar::ObjectReplacementCharacter)).simplified()
                    != u"antes depois"_s)
                    erros << u"mostrado: "_s + navegador.toPlainText();
            }
        }
        if (const QStringList abertos = lidos.Lidos(); !abertos.isEmpty())
            erros << u"abertos: "_s + abertos.join(u", "_s);
        return erros;
    });
}

// A name read from the database reaches message boxes, input boxes, labels and tooltips: one that
// looks like markup naming a file, a named pipe or a device is shown as the text it is, its
// characters laid out one by one, and nothing is opened.
TEST(PlainTextTest, AHostileNameShowsAsTextAndOpensNothing)
{
    EmProcessoFilho(60, 512LL * 1024 * 1024, [] {
        QStringList erros;
        ArquivosHostis arquivos;
        if (!arquivos.ok)
            return QStringList{u"sem arquivos"_s};
        ArquivosAbertos lidos(arquivos.pasta.path());
        // the label lays its text out as a plain-text label of its kind would
        const auto comoTexto = [&erros](const char *onde, QLabel *rotulo) {
            if (!rotulo) {
                erros << u"%1: sem rótulo"_s.arg(QLatin1String(onde));
                return;
            }
            rotulo->grab();
            QLabel texto;
            texto.setTextFormat(Qt::PlainText);
            texto.setFont(rotulo->font());
            texto.setWordWrap(rotulo->wordWrap());
            texto.setMargin(rotulo->margin());
            texto.setIndent(rotulo->indent());
            texto.setContentsMargins(rotulo->contentsMargins());
            texto.setTextInteractionFlags(rotulo->textInteractionFlags());
            texto.setText(rotulo->text());
            if (rotulo->sizeHint() != texto.sizeHint())
                erros << u"%1: %2 mostrado em %3 x %4 pontos, como texto %5 x %6"_s.arg(QLatin1String(onde), rotulo->text())
                             .arg(rotulo->sizeHint().width())
                             .arg(rotulo->sizeHint().height())
                             .arg(texto.sizeHint().width())
                             .arg(texto.sizeHint().height());
        };
        for (const QString &arquivo : {arquivos.foto, arquivos.fila, u"/dev/zero"_s}) {
            const QString nome = u"<img src=\"%1\">"_s.arg(arquivo);
            // a message box of the program
            SetAnswerer(nullptr);
            QTimer::singleShot(0, [&] {
                auto *caixa = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!caixa) {
                    erros << u"sem caixa de mensagem"_s;
                    return;
                }
                comoTexto("caixa", caixa->findChild<QLabel *>(u"qt_msgbox_label"_s));
                if (arquivo == arquivos.fila)
                    SalvaTela(caixa, u"mensagem_nome_hostil"_s);
                caixa->buttons().first()->click();
            });
            ShowMessageBox(u"Replicar fornecedor "_s + nome + u" para demais itens ?"_s, u"Aviso"_s,
                           mb::YESNO + mb::ICONQUESTION);
            // the input box's question
            SetModalRunner([&](QDialog &d) {
                d.show();
                comoTexto("entrada", d.findChild<QLabel *>());
                d.reject();
                return d.result();
            });
            QString valor;
            InputQuery(u"Particionamento de itens"_s, nome, valor);
            SetModalRunner(nullptr);
            // a label of a screen, made as its form makes it
            QWidget tela;
            auto *rotulo = new QLabel(&tela);
            rotulo->setObjectName(u"lbDESMAT"_s);
            rotulo->setText(nome);
            (new QVBoxLayout(&tela))->addWidget(rotulo);
            tela.show();
            comoTexto("rótulo", rotulo);
            // a tooltip
            QToolTip::showText(QPoint(100, 100), nome);
            QLabel *dica = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->inherits("QTipLabel") && w->isVisible())
                    dica = qobject_cast<QLabel *>(w);
            comoTexto("dica", dica);
            QToolTip::hideText();
        }
        if (const QStringList abertos = lidos.Lidos(); !abertos.isEmpty())
            erros << u"abertos: "_s + abertos.join(u", "_s);
        return erros;
    });
}

// ---------------------------------------------------------------- pictures

// Pictures kept in the data or named by it: PNG, JPEG, GIF and BMP decoded within their area; a
// vector picture (whose reader would open what it names), a device, a named pipe or a picture past
// its area give none, and nothing they name is opened.
TEST(StoredPictureTest, OnlyRasterPicturesWithinTheirAreaAreDecoded)
{
    EmProcessoFilho(60, 512LL * 1024 * 1024, [] {
        QStringList erros;
        ArquivosHostis arquivos;
        if (!arquivos.ok)
            return QStringList{u"sem arquivos"_s};
        QImage vermelha(40, 30, QImage::Format_RGB32);
        vermelha.fill(Qt::red);
        const QString svg = arquivos.pasta.path() + u"/desenho.svg"_s;
        QFile f(svg);
        if (!f.open(QIODevice::WriteOnly) || f.write(SvgQueNomeia(arquivos.fila)) <= 0)
            return QStringList{u"sem svg"_s};
        f.close();
        ArquivosAbertos lidos(arquivos.pasta.path());
        const struct {
            const char *nota;
            QImage imagem;
            QSize tamanho;   // empty: none
        } casos[] = {
            {"PNG", storedpicture::Read(Codificada(vermelha, "PNG")), QSize(40, 30)},
            {"JPEG", storedpicture::Read(Codificada(vermelha, "JPEG")), QSize(40, 30)},
            {"GIF", storedpicture::Read(QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==")),
             QSize(1, 1)},
            {"BMP", storedpicture::Read(Codificada(vermelha, "BMP")), QSize(40, 30)},
            {"a PNG past the area", storedpicture::Read(Codificada(vermelha, "PNG"), 40 * 30 - 1), QSize()},
            {"an SVG naming a pipe", storedpicture::Read(SvgQueNomeia(arquivos.fila)), QSize()},
            {"an SVG naming a file", storedpicture::Read(SvgQueNomeia(arquivos.foto)), QSize()},
            {"an SVG file naming a pipe", storedpicture::ReadFile(svg), QSize()},
            {"a named pipe", storedpicture::ReadFile(arquivos.fila), QSize()},
            {"a device", storedpicture::ReadFile(u"/dev/zero"_s), QSize()},
            {"a PNG file", storedpicture::ReadFile(arquivos.foto), QSize(40, 30)},
        };
        for (const auto &c : casos)
            if (c.imagem.size() != c.tamanho.expandedTo(QSize(0, 0)))
                erros << u"%1: %2 x %3"_s.arg(QLatin1String(c.nota)).arg(c.imagem.width()).arg(c.imagem.height());
        // the PNG file itself is read
        if (const QStringList abertos = lidos.Lidos(); abertos != QStringList{u"desenho.svg"_s, u"foto.png"_s})
            erros << u"abertos: "_s + abertos.join(u", "_s);
        return erros;
    });
}

}  // namespace
