#include "products/ljfedihtml.h"
#include "ui_ljfedihtml.h"

#include "foundation/ljufnger_mensagem.h"
#include "platform/answerer.h"
#include "platform/widgets/storedtextbrowser.h"

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QShowEvent>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTextBrowser>
#include <QWidget>

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

const QString kMensagemTamanho = u"A quantidade de caracteres deve ser inferior a "_s;
const QString kTituloTamanho = u"Tamanho máximo excedido"_s;
const QString kMensagemIlegivel = u"Não foi possível ler o texto HTML por inteiro (marcações aninhadas em excesso ou "
                                  u"conteúdo inválido). Nada foi alterado: corrija o texto e confirme outra vez."_s;
const QString kMensagemArquivoLocal =
    u"O texto HTML usa um arquivo desta estação: \"%1\". Imagens, folhas de estilo e fundos só podem vir de "
    u"endereços da internet (http:// ou https://). Nada foi alterado: corrija o endereço e confirme outra vez."_s;
// Without the "huge" option libxml2 stops at 256 nested tags and drops the rest of the text.
constexpr int kOpcoesHTML = HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | XML_PARSE_HUGE;

bool nomeEntre(xmlNodePtr n, std::initializer_list<const char *> nomes)
{
    for (const char *nome : nomes)
        if (xmlStrcasecmp(n->name, BAD_CAST nome) == 0)
            return true;
    return false;
}

QByteArray atributo(xmlNodePtr n, const char *nome)
{
    xmlChar *valor = xmlGetProp(n, BAD_CAST nome);
    if (!valor)
        return {};
    const QByteArray r(reinterpret_cast<const char *>(valor));
    xmlFree(valor);
    return r;
}

// An address that names a file of this station: a path (absolute, relative, a drive's or a
// share's) or a file: address. A network, data: or other scheme's address names none.
bool enderecoLocal(const QString &endereco)
{
    const QString e = endereco.trimmed();
    if (e.isEmpty() || e.startsWith(u'#'))
        return false;
    const qsizetype doisPontos = e.indexOf(u':');
    const qsizetype barra = e.indexOf(QRegularExpression(u"[/\\\\?#]"_s));
    // no scheme before the first separator, or one letter (a drive)
    if (doisPontos < 0 || (barra >= 0 && barra < doisPontos) || doisPontos == 1)
        return true;
    const QString esquema = e.left(doisPontos).toLower();
    return esquema == u"file"_s || esquema == u"qrc"_s;
}

// The addresses a style text loads: url(...) and @import "...".
QStringList enderecosCSS(const QString &css)
{
    static const QRegularExpression url(u"url\\(\\s*(['\"]?)(.*?)\\1\\s*\\)|@import\\s+(['\"])(.*?)\\3"_s,
                                        QRegularExpression::CaseInsensitiveOption);
    QStringList r;
    for (auto i = url.globalMatch(css); i.hasNext();) {
        const auto m = i.next();
        r << (m.capturedStart(2) >= 0 ? m.captured(2) : m.captured(4));
    }
    return r;
}

// The first file of this station the tree names as a picture, a style sheet or a background;
// the tree walked without recursion, so a tree of any depth is walked.
QString arquivoLocal(xmlNodePtr raiz)
{
    const auto local = [](const QString &endereco) { return enderecoLocal(endereco) ? endereco.trimmed() : QString(); };
    for (xmlNodePtr n = raiz; n;) {
        QStringList enderecos;
        if (n->type == XML_ELEMENT_NODE) {
            enderecos << QString::fromUtf8(atributo(n, "src")) << QString::fromUtf8(atributo(n, "background"));
            if (nomeEntre(n, {"link"}))
                enderecos << QString::fromUtf8(atributo(n, "href"));
            enderecos << enderecosCSS(QString::fromUtf8(atributo(n, "style")));
        } else if ((n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) && n->parent
                   && nomeEntre(n->parent, {"style"})) {
            enderecos << enderecosCSS(QString::fromUtf8(reinterpret_cast<const char *>(n->content)));
        }
        for (const QString &e : std::as_const(enderecos))
            if (const QString arquivo = local(e); !arquivo.isEmpty())
                return arquivo;
        if (n->type == XML_ELEMENT_NODE && n->children) {
            n = n->children;
            continue;
        }
        // the next node: a sibling, or a sibling of the nearest parent that has one
        while (n && n != raiz && !n->next)
            n = n->parent;
        n = n && n != raiz ? n->next : nullptr;
    }
    return {};
}

}  // namespace

TfrmEditorHTML::TfrmEditorHTML(QWidget *parent) : QDialog(parent), ui(new Ui::TfrmEditorHTML)
{
    ui->setupUi(this);
    setObjectName(u"frmEditorHTML"_s);
    connect(ui->btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(ui->btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(ui->pcEditor, &QTabWidget::currentChanged, this, [this](int indice) {
        if (ui->pcEditor->widget(indice) == ui->tsVisualizacao)
            carregaVisualizacao();
    });
    ui->mmHTML->installEventFilter(this);
}

TfrmEditorHTML::~TfrmEditorHTML()
{
    qApp->removeEventFilter(this);
    delete ui;
}

QTabWidget *TfrmEditorHTML::pcEditor() const { return ui->pcEditor; }
QPlainTextEdit *TfrmEditorHTML::mmHTML() const { return ui->mmHTML; }
QTextBrowser *TfrmEditorHTML::wbVisualizacao() const { return ui->wbVisualizacao; }
QPushButton *TfrmEditorHTML::btOK() const { return ui->btOK; }
QPushButton *TfrmEditorHTML::btCancelar() const { return ui->btCancelar; }

bool TfrmEditorHTML::Edita(const QString &texto, int maximo, const QString &titulo, QString &resultado)
{
    if (!titulo.isEmpty())
        setWindowTitle(titulo);
    maximo_ = maximo;
    ui->mmHTML->setPlainText(texto);
    ui->pcEditor->setCurrentWidget(ui->tsHTML);
    setResult(QDialog::Rejected);
    if (ExecModal(*this) != QDialog::Accepted)
        return false;
    resultado = documento_;
    return true;
}

void TfrmEditorHTML::btOKClick()
{
    if (maximo_ >= 0 && ui->mmHTML->toPlainText().size() > maximo_) {
        ExibeMensagem(kMensagemTamanho + QString::number(maximo_), kTituloTamanho, TipoMensagem::Informacao);
        return;
    }
    QString documento, arquivo;
    if (!le(ui->mmHTML->toPlainText(), &documento, &arquivo)) {
        ExibeMensagem(kMensagemIlegivel, windowTitle(), TipoMensagem::Erro);
        return;
    }
    // a text that names files of the station would have every station that shows it look for
    // them on its own disks
    if (!arquivo.isEmpty()) {
        ExibeMensagem(kMensagemArquivoLocal.arg(arquivo), windowTitle(), TipoMensagem::Erro);
        return;
    }
    documento_ = documento;
    accept();
}

void TfrmEditorHTML::btCancelarClick() { reject(); }

QString TfrmEditorHTML::DocumentoHTML(const QString &corpo)
{
    QString documento;
    return LeDocumentoHTML(corpo, documento) ? documento : QString();
}

bool TfrmEditorHTML::LeDocumentoHTML(const QString &corpo, QString &documento) { return le(corpo, &documento); }

void TfrmEditorHTML::MostraHTML(StoredTextBrowser *navegador, const QString &texto) { navegador->ShowStoredHtml(texto); }

bool TfrmEditorHTML::le(const QString &corpo, QString *documento, QString *arquivo)
{
    // The memo's lines as the text box of the desktop gives them, each ended by CR LF, inside
    // the body of a blank document. Tags of a whole document typed in the memo (html, head,
    // body) are misplaced there: the parser leaves them out and keeps what they hold.
    const QByteArray texto = "<html><head></head><body>"
                             + QString(corpo).replace(u"\r\n"_s, u"\n"_s).replace(u'\n', u"\r\n"_s).toUtf8()
                             + "</body></html>";
    htmlParserCtxtPtr contexto = htmlNewParserCtxt();
    if (!contexto)
        return false;
    htmlDocPtr doc = htmlCtxtReadMemory(contexto, texto.constData(), int(texto.size()), nullptr, "UTF-8", kOpcoesHTML);
    // Misplaced or unknown tags are ordinary errors the parser mends; a fatal one stopped it
    // before the end of the text, and what was left unread would be lost.
    const xmlError *erro = xmlCtxtGetLastError(contexto);
    const bool parou = erro && erro->level == XML_ERR_FATAL;
    htmlFreeParserCtxt(contexto);
    if (!doc || parou) {
        if (doc)
            xmlFreeDoc(doc);
        return false;
    }
    if (arquivo)
        *arquivo = arquivoLocal(xmlDocGetRootElement(doc));
    if (documento) {
        QByteArray serializado;
        if (xmlOutputBufferPtr saida = xmlAllocOutputBuffer(nullptr)) {
            htmlNodeDumpFormatOutput(saida, doc, xmlDocGetRootElement(doc), "UTF-8", 0);
            xmlOutputBufferFlush(saida);
            serializado = QByteArray(reinterpret_cast<const char *>(xmlOutputBufferGetContent(saida)),
                                     int(xmlOutputBufferGetSize(saida)));
            xmlOutputBufferClose(saida);
        }
        *documento = QString::fromUtf8(serializado).remove(u"\r\n"_s);
    }
    xmlFreeDoc(doc);
    return true;
}

void TfrmEditorHTML::carregaVisualizacao() { ui->wbVisualizacao->ShowStoredHtml(ui->mmHTML->toPlainText()); }

bool TfrmEditorHTML::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *tecla = static_cast<QKeyEvent *>(event);
    // The application-wide filter sees every key of the program: only those of this dialog's
    // widgets count, whichever holds the focus (the preview as well as the memo).
    auto *widget = qobject_cast<QWidget *>(watched);
    if (widget && widget->window() == this) {
        if (tecla->key() == Qt::Key_F12) {
            if (ui->btOK->isEnabled())
                btOKClick();
            return true;
        }
        if (tecla->key() == Qt::Key_Escape) {
            if (ui->btCancelar->isEnabled())
                btCancelarClick();
            return true;
        }
    }
    // The memo takes no more characters than the maximum; a text longer from the start is
    // refused by OK.
    if (watched == ui->mmHTML && maximo_ >= 0 && !tecla->text().isEmpty() && tecla->text().at(0).isPrint()
        && !ui->mmHTML->textCursor().hasSelection() && ui->mmHTML->toPlainText().size() >= maximo_)
        return true;
    return QDialog::eventFilter(watched, event);
}

void TfrmEditorHTML::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QScreen *tela = screen()) {
        QRect area = frameGeometry();
        area.moveCenter(tela->availableGeometry().center());
        move(area.topLeft());
    }
    qApp->installEventFilter(this);
}

void TfrmEditorHTML::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(this);
    QDialog::hideEvent(event);
}
