#include "products/ljfedihtml.h"
#include "ui_ljfedihtml.h"

#include "foundation/ljufnger_mensagem.h"
#include "platform/answerer.h"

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
#include <QScreen>
#include <QShowEvent>
#include <QString>
#include <QTabWidget>
#include <QTextBrowser>
#include <QWidget>

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

using namespace Qt::StringLiterals;

namespace {

const QString kMensagemTamanho = u"A quantidade de caracteres deve ser inferior a "_s;
const QString kTituloTamanho = u"Tamanho máximo excedido"_s;
const QString kMensagemIlegivel = u"Não foi possível ler o texto HTML por inteiro (marcações aninhadas em excesso ou "
                                  u"conteúdo inválido). Nada foi alterado: corrija o texto e confirme outra vez."_s;
// Without the "huge" option libxml2 stops at 256 nested tags and drops the rest of the text.
constexpr int kOpcoesHTML = HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | XML_PARSE_HUGE;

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
    if (!LeDocumentoHTML(ui->mmHTML->toPlainText(), documento_)) {
        ExibeMensagem(kMensagemIlegivel, windowTitle(), TipoMensagem::Erro);
        return;
    }
    accept();
}

void TfrmEditorHTML::btCancelarClick() { reject(); }

QString TfrmEditorHTML::DocumentoHTML(const QString &corpo)
{
    QString documento;
    return LeDocumentoHTML(corpo, documento) ? documento : QString();
}

bool TfrmEditorHTML::LeDocumentoHTML(const QString &corpo, QString &documento)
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
    QByteArray serializado;
    if (xmlOutputBufferPtr saida = xmlAllocOutputBuffer(nullptr)) {
        htmlNodeDumpFormatOutput(saida, doc, xmlDocGetRootElement(doc), "UTF-8", 0);
        xmlOutputBufferFlush(saida);
        serializado = QByteArray(reinterpret_cast<const char *>(xmlOutputBufferGetContent(saida)),
                                 int(xmlOutputBufferGetSize(saida)));
        xmlOutputBufferClose(saida);
    }
    xmlFreeDoc(doc);
    documento = QString::fromUtf8(serializado).remove(u"\r\n"_s);
    return true;
}

void TfrmEditorHTML::carregaVisualizacao() { ui->wbVisualizacao->setHtml(ui->mmHTML->toPlainText()); }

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
