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
#include <QTextOption>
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
const QString kMensagemAninhado =
    u"O texto HTML tem marcações aninhadas em excesso (mais de %1 tabelas umas dentro das outras ou mais de %2 "
    u"marcações umas dentro das outras) e não pode ser mostrado. Nada foi alterado: simplifique o texto e confirme "
    u"outra vez."_s.arg(TfrmEditorHTML::kMaximoTabelasAninhadas).arg(TfrmEditorHTML::kMaximoElementosAninhados);
const QString kAvisoTextoSimples = u"HTML com marcações aninhadas em excesso: mostrado sem formatação."_s;
// Without the "huge" option libxml2 stops at 256 nested tags and drops the rest of the text.
constexpr int kOpcoesHTML = HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | XML_PARSE_HUGE;

// Whether the tree nests within both bounds: elements inside elements, tables inside tables.
// Walked without recursion, so a tree of any depth is measured.
bool dentroDosLimites(xmlNodePtr raiz)
{
    const auto tabela = [](xmlNodePtr n) { return xmlStrcasecmp(n->name, BAD_CAST "table") == 0; };
    int elementos = 0, tabelas = 0;
    for (xmlNodePtr n = raiz; n;) {
        if (n->type == XML_ELEMENT_NODE) {
            tabelas += tabela(n) ? 1 : 0;
            if (++elementos > TfrmEditorHTML::kMaximoElementosAninhados || tabelas > TfrmEditorHTML::kMaximoTabelasAninhadas)
                return false;
            if (n->children) {
                n = n->children;
                continue;
            }
        }
        // leave the node, and every parent whose last child it was
        for (;;) {
            if (n->type == XML_ELEMENT_NODE) {
                --elementos;
                tabelas -= tabela(n) ? 1 : 0;
            }
            if (n == raiz) {
                n = nullptr;
                break;
            }
            if (n->next) {
                n = n->next;
                break;
            }
            n = n->parent;
        }
    }
    return true;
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
    switch (le(ui->mmHTML->toPlainText(), &documento_)) {
    case Leitura::Ilegivel:
        ExibeMensagem(kMensagemIlegivel, windowTitle(), TipoMensagem::Erro);
        return;
    case Leitura::AninhadoDemais:
        ExibeMensagem(kMensagemAninhado, windowTitle(), TipoMensagem::Erro);
        return;
    case Leitura::Lido:
        break;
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
    return le(corpo, &documento) == Leitura::Lido;
}

bool TfrmEditorHTML::AninhamentoAceito(const QString &corpo) { return le(corpo, nullptr) == Leitura::Lido; }

void TfrmEditorHTML::MostraHTML(QTextBrowser *navegador, const QString &texto)
{
    if (AninhamentoAceito(texto)) {
        navegador->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        navegador->setHtml(texto);
    } else {
        // the source has no blanks between its tags: broken anywhere, its lines are laid out in
        // a time that grows with their length alone
        navegador->setWordWrapMode(QTextOption::WrapAnywhere);
        navegador->setPlainText(kAvisoTextoSimples + u"\n\n"_s + texto);
    }
}

TfrmEditorHTML::Leitura TfrmEditorHTML::le(const QString &corpo, QString *documento)
{
    // The memo's lines as the text box of the desktop gives them, each ended by CR LF, inside
    // the body of a blank document. Tags of a whole document typed in the memo (html, head,
    // body) are misplaced there: the parser leaves them out and keeps what they hold.
    const QByteArray texto = "<html><head></head><body>"
                             + QString(corpo).replace(u"\r\n"_s, u"\n"_s).replace(u'\n', u"\r\n"_s).toUtf8()
                             + "</body></html>";
    htmlParserCtxtPtr contexto = htmlNewParserCtxt();
    if (!contexto)
        return Leitura::Ilegivel;
    htmlDocPtr doc = htmlCtxtReadMemory(contexto, texto.constData(), int(texto.size()), nullptr, "UTF-8", kOpcoesHTML);
    // Misplaced or unknown tags are ordinary errors the parser mends; a fatal one stopped it
    // before the end of the text, and what was left unread would be lost.
    const xmlError *erro = xmlCtxtGetLastError(contexto);
    const bool parou = erro && erro->level == XML_ERR_FATAL;
    htmlFreeParserCtxt(contexto);
    if (!doc || parou) {
        if (doc)
            xmlFreeDoc(doc);
        return Leitura::Ilegivel;
    }
    // a tree nested past the bounds would freeze the window that lays it out
    if (!dentroDosLimites(xmlDocGetRootElement(doc))) {
        xmlFreeDoc(doc);
        return Leitura::AninhadoDemais;
    }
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
    return Leitura::Lido;
}

void TfrmEditorHTML::carregaVisualizacao() { MostraHTML(ui->wbVisualizacao, ui->mmHTML->toPlainText()); }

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
