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
#include <QLocale>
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
#include <QTextOption>
#include <QWidget>

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <initializer_list>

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
const QString kMensagemCusto = u"O texto HTML é extenso ou complexo demais para ser mostrado: %1. Nada foi alterado: "
                               u"simplifique o texto e confirme outra vez."_s;
const QString kAvisoCusto = u"HTML extenso ou complexo demais: mostrado sem formatação."_s;
const QString kAvisoCortado = u" Mostrados os primeiros %1 de %2 caracteres."_s;
const QString kMensagemArquivoLocal =
    u"O texto HTML usa um arquivo desta estação: \"%1\". Imagens, folhas de estilo e fundos só podem vir de "
    u"endereços da internet (http:// ou https://). Nada foi alterado: corrija o endereço e confirme outra vez."_s;
// Without the "huge" option libxml2 stops at 256 nested tags and drops the rest of the text.
constexpr int kOpcoesHTML = HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | XML_PARSE_HUGE;

QString numero(qint64 n) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(n); }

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

// A cell's span: a number of 1 or more (a billion at most), anything else 1.
double vao(xmlNodePtr n, const char *nome)
{
    bool ok = false;
    const qint64 v = atributo(n, nome).trimmed().toLongLong(&ok);
    return ok && v > 1 ? double(std::min(v, qint64(1000000000))) : 1.0;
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

// What a text costs to lay out, and the first file of this station it names.
struct Medida {
    bool aninhadoDemais = false;
    qint64 elementos = 0, seguidos = 0, maiorSequencia = 0, imagens = 0;
    double celulas = 0;
    QString arquivoLocal;

    // The sentence of the first cost bound the text passes; empty within them all.
    QString custo() const
    {
        const struct {
            qint64 valor;
            int maximo;
            const char *texto;
        } limites[] = {
            {elementos, TfrmEditorHTML::kMaximoElementos, "tem %1 marcações, e o máximo é %2"},
            {maiorSequencia, TfrmEditorHTML::kMaximoCaracteresSeguidos,
             "tem %1 caracteres seguidos sem espaço, e o máximo é %2"},
            {qint64(celulas), TfrmEditorHTML::kMaximoCelulas,
             "tem o equivalente a %1 células de tabela (cada tabela dentro de outra dobra o peso das suas "
             "células; as mescladas contam pelas que ocupam), e o máximo é %2"},
            {imagens, TfrmEditorHTML::kMaximoImagens, "tem %1 imagens, e o máximo é %2"},
        };
        for (const auto &l : limites)
            if (l.valor > l.maximo)
                return QString::fromUtf8(l.texto).arg(numero(l.valor), numero(l.maximo));
        return {};
    }
};

// Measures the tree walked without recursion, so a tree of any depth is measured; a tree nested
// past the bounds stops the walk.
Medida mede(xmlNodePtr raiz)
{
    Medida m;
    int elementos = 0, tabelas = 0, semQuebra = 0, oculto = 0;
    const auto tabela = [](xmlNodePtr n) { return xmlStrcasecmp(n->name, BAD_CAST "table") == 0; };
    // elements whose start and end break a line; any other flows with the text around it
    const auto quebra = [](xmlNodePtr n) {
        return nomeEntre(n, {"address", "blockquote", "body", "br", "caption", "center", "dd", "div", "dl", "dt",
                             "h1", "h2", "h3", "h4", "h5", "h6", "hr", "html", "li", "ol", "p", "pre", "table",
                             "td", "th", "tr", "ul"});
    };
    // elements whose text is never shown
    const auto invisivel = [](xmlNodePtr n) { return nomeEntre(n, {"head", "script", "style", "title"}); };
    const auto anota = [&m](const QString &endereco) {
        if (m.arquivoLocal.isEmpty() && enderecoLocal(endereco))
            m.arquivoLocal = endereco.trimmed();
    };
    const auto fimDaSequencia = [&m] {
        m.maiorSequencia = std::max(m.maiorSequencia, m.seguidos);
        m.seguidos = 0;
    };
    for (xmlNodePtr n = raiz; n;) {
        if (n->type == XML_ELEMENT_NODE) {
            tabelas += tabela(n) ? 1 : 0;
            if (++elementos > TfrmEditorHTML::kMaximoElementosAninhados || tabelas > TfrmEditorHTML::kMaximoTabelasAninhadas) {
                m.aninhadoDemais = true;
                return m;
            }
            // the document's own html, head and body not counted
            m.elementos += nomeEntre(n, {"html", "head", "body"}) ? 0 : 1;
            if (quebra(n))
                fimDaSequencia();
            semQuebra += nomeEntre(n, {"nobr"}) ? 1 : 0;
            oculto += invisivel(n) ? 1 : 0;
            if (nomeEntre(n, {"td", "th"}))
                m.celulas = std::min(m.celulas + double(1 << std::max(tabelas - 1, 0)) * vao(n, "colspan") * vao(n, "rowspan"),
                                     1e15);
            if (nomeEntre(n, {"img"})) {
                ++m.imagens;
                ++m.seguidos;
            }
            anota(QString::fromUtf8(atributo(n, "src")));
            anota(QString::fromUtf8(atributo(n, "background")));
            if (nomeEntre(n, {"link"}))
                anota(QString::fromUtf8(atributo(n, "href")));
            for (const QString &e : enderecosCSS(QString::fromUtf8(atributo(n, "style"))))
                anota(e);
            if (n->children) {
                n = n->children;
                continue;
            }
        } else if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
            const QString texto = QString::fromUtf8(reinterpret_cast<const char *>(n->content));
            if (n->parent && nomeEntre(n->parent, {"style"}))
                for (const QString &e : enderecosCSS(texto))
                    anota(e);
            if (!oculto)
                for (const QChar c : texto) {
                    const bool espaco = (c.isSpace() && c != QChar(0x00A0) && c != QChar(0x2007) && c != QChar(0x202F))
                                        || c == QChar(0x200B);
                    if (espaco && !semQuebra)
                        fimDaSequencia();
                    else
                        ++m.seguidos;
                }
        }
        // leave the node, and every parent whose last child it was
        for (;;) {
            if (n->type == XML_ELEMENT_NODE) {
                --elementos;
                tabelas -= tabela(n) ? 1 : 0;
                semQuebra -= nomeEntre(n, {"nobr"}) ? 1 : 0;
                oculto -= invisivel(n) ? 1 : 0;
                if (quebra(n))
                    fimDaSequencia();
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
    fimDaSequencia();
    return m;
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
    QString documento, custo, arquivoLocal;
    switch (le(ui->mmHTML->toPlainText(), &documento, &custo, &arquivoLocal)) {
    case Leitura::Ilegivel:
        ExibeMensagem(kMensagemIlegivel, windowTitle(), TipoMensagem::Erro);
        return;
    case Leitura::AninhadoDemais:
        ExibeMensagem(kMensagemAninhado, windowTitle(), TipoMensagem::Erro);
        return;
    case Leitura::CustosoDemais:
        ExibeMensagem(kMensagemCusto.arg(custo), windowTitle(), TipoMensagem::Erro);
        return;
    case Leitura::Lido:
        break;
    }
    // a text that names files of the station would have every station that shows it look for
    // them on its own disks
    if (!arquivoLocal.isEmpty()) {
        ExibeMensagem(kMensagemArquivoLocal.arg(arquivoLocal), windowTitle(), TipoMensagem::Erro);
        return;
    }
    // as stored: the document the text was read into, which closes what the text left open
    if (documento.size() > kMaximoTextoHTML) {
        ExibeMensagem(kMensagemCusto.arg(u"lido como documento, tem %1 caracteres, e o máximo é %2"_s.arg(
                          numero(documento.size()), numero(kMaximoTextoHTML))),
                      windowTitle(), TipoMensagem::Erro);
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

bool TfrmEditorHTML::LeDocumentoHTML(const QString &corpo, QString &documento)
{
    return le(corpo, &documento) == Leitura::Lido;
}

bool TfrmEditorHTML::AninhamentoAceito(const QString &corpo) { return le(corpo, nullptr) == Leitura::Lido; }

void TfrmEditorHTML::MostraHTML(QTextBrowser *navegador, const QString &texto)
{
    QString aviso = kAvisoCusto;
    switch (le(texto, nullptr)) {
    case Leitura::Lido:
        navegador->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        navegador->setHtml(texto);
        return;
    case Leitura::Ilegivel:
    case Leitura::AninhadoDemais:
        aviso = kAvisoTextoSimples;
        break;
    case Leitura::CustosoDemais:
        break;
    }
    // the source has no blanks between its tags: broken anywhere, its lines are laid out in
    // a time that grows with their length alone, which the cut bounds
    if (texto.size() > kMaximoTextoSimples)
        aviso += kAvisoCortado.arg(numero(kMaximoTextoSimples), numero(texto.size()));
    navegador->setWordWrapMode(QTextOption::WrapAnywhere);
    navegador->setPlainText(aviso + u"\n\n"_s + texto.left(kMaximoTextoSimples));
}

TfrmEditorHTML::Leitura TfrmEditorHTML::le(const QString &corpo, QString *documento, QString *custo,
                                            QString *arquivoLocal)
{
    // longer than any text laid out: not even read
    if (corpo.size() > kMaximoTextoHTML) {
        if (custo)
            *custo = u"tem %1 caracteres, e o máximo é %2"_s.arg(numero(corpo.size()), numero(kMaximoTextoHTML));
        return Leitura::CustosoDemais;
    }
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
    // a tree past the bounds would freeze the window that lays it out
    const Medida medida = mede(xmlDocGetRootElement(doc));
    if (medida.aninhadoDemais) {
        xmlFreeDoc(doc);
        return Leitura::AninhadoDemais;
    }
    if (const QString excesso = medida.custo(); !excesso.isEmpty()) {
        xmlFreeDoc(doc);
        if (custo)
            *custo = excesso;
        return Leitura::CustosoDemais;
    }
    if (arquivoLocal)
        *arquivoLocal = medida.arquivoLocal;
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
