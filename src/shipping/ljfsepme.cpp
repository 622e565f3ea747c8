/*
 * Handles the window side of the picking and goods-checking screen: mode, document request, key
 * routing, layout, messages and line colours. Three grids, one per document kind, sit on the
 * queries of a shared data module, and documento_ decides which grid and query count as current.
 * PreparaTela switches the controls between no document and a loaded one by DocumentoCarregado.
 * Key presses pass an application-wide filter that runs the shortcuts and steers typed characters
 * into the entry. FormClose, reached from the close event and the destructor, does its work once.
 */
#include "shipping/ljfsepme.h"
#include "ui_ljfsepme.h"

#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_ini.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/maskedit.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfprinc_menus.h"
#include "shell/ljfprinc_sessao.h"
#include "shipping/ljfsepleg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPalette>
#include <QPushButton>
#include <QShowEvent>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

using namespace Qt::StringLiterals;

bool SeparacaoParcial = false;
bool AguardaNota = false;
bool AguardaPedido = false;
bool AguardaReposicao = false;
bool ModoSenha = false;
Solicitacao UltimaSolicitacao;
bool ConferenciaRevelada = false;
bool ItensCriados = false;

namespace {

// The filter button's key in the user's section of the settings file.
const QString kChaveFiltro = u"btFiltrar"_s;

// Rounding to 4 decimals lets CoresLinha compare quantities with == and != without tripping over
// binary residue such as that of 0.1 + 0.2.
double Quantidade(const QVariant &v)
{
    return !v.isValid() || v.isNull() ? 0.0 : ArredondaDecimais(v.toDouble(), 4);
}

// Tells an empty field from a stored 0, two cases that Quantidade maps to the same number. Text
// made only of blanks counts as empty.
bool Vazio(const QVariant &v)
{
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

}  // namespace

// Example for picking a quantity of 10: contem 4 and qtdfal 3 make separado 7, olive on info
// yellow; contem 7 and qtdfal 3 make 10, black on money green; contem 12 gives olive text and an
// invalid background colour, which stands for the grid's own.
void CoresLinha(const ValoresLinha &linha, bool conferencia, bool revelada, bool primeiroOK, QColor &texto,
                QColor &fundo)
{
    // A stored contem of 0 is not empty, so such a line counts as started and does not get the
    // navy text of an untouched one.
    const bool nadaSeparado = Vazio(linha.contem) && Quantidade(linha.qtdfal) == 0.0;
    const double contem = Quantidade(linha.contem);
    const double quantidade = Quantidade(linha.qtdite);
    const double separado = ArredondaDecimais(contem + Quantidade(linha.qtdfal), 4);
    if (!conferencia) {
        texto = nadaSeparado ? CorSeparacao::Navy : separado != quantidade ? CorSeparacao::Olive : CorSeparacao::Preto;
        if (nadaSeparado)
            fundo = CorSeparacao::Branco;
        else if (separado > 0 && separado < quantidade)
            fundo = CorSeparacao::AmareloInfo;
        else if (separado == quantidade)
            fundo = CorSeparacao::VerdeDinheiro;
        else
            fundo = QColor();   // above the quantity: the grid's own
        return;
    }
    texto = CorSeparacao::Preto;
    if (nadaSeparado) {
        fundo = CorSeparacao::Branco;
        return;
    }
    fundo = CorSeparacao::Creme;
    if (!revelada)
        return;
    // An empty conferido compares as 0, so a line with contem 5 that nobody has checked turns red
    // on cream. With contem 0 and only missing goods an empty conferido does not differ, and the
    // Vazio test below is what keeps that line cream instead of green.
    const bool difere = Quantidade(linha.conferido) != contem;
    if (difere)
        texto = CorSeparacao::Vermelho;
    if (!Vazio(linha.conferido) && !difere && primeiroOK)
        fundo = CorSeparacao::VerdeDinheiro;
}

// The module belongs to qApp and not to the screen, so it outlives this window and the next screen
// finds it again.
TdmSeparacaoMer &TfrmSeparacaoMer::Dados() const
{
    // The start-up creates it; a screen opened without the start-up makes it on the shared database.
    if (!dmSeparacaoMer)
        dmSeparacaoMer = new TdmSeparacaoMer(qApp);
    return *dmSeparacaoMer;
}

TfrmSeparacaoMer::TfrmSeparacaoMer(QWidget *parent) : QWidget(parent), ui(new Ui::TfrmSeparacaoMer)
{
    ui->setupUi(this);
    setObjectName(u"frmSeparacaoMer"_s);
    // Closing also destroys the screen, so FormClose is reached twice, from closeEvent and from
    // the destructor; fechada_ makes the second call do nothing.
    setAttribute(Qt::WA_DeleteOnClose);

    TdmSeparacaoMer &dados = Dados();
    LigaGrade(ui->gd_ItemVolumeNota, dados.qr_ItemVolumeNota, false);
    LigaGrade(ui->gd_ItemVolumePed, dados.qr_ItemVolumePed, true);
    LigaGrade(ui->gd_ItemVolumeRep, dados.qr_ItemVolumeRep, false);
    ui->pgGrades->setCurrentWidget(ui->pgNota);

    // A click on a checkable button toggles it, but PreparaSolicitacao then sets all three marks
    // itself, so clicking the marked kind again leaves it marked.
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(ui->btNotaFiscal), static_cast<QAbstractButton *>(ui->btPedido),
                               static_cast<QAbstractButton *>(ui->btReposicao)})
        b->setCheckable(true);
    connect(ui->btNotaFiscal, &QPushButton::clicked, this, [this] { btNotaFiscalClick(); });
    connect(ui->btPedido, &QPushButton::clicked, this, [this] { btPedidoClick(); });
    connect(ui->btReposicao, &QPushButton::clicked, this, [this] { btReposicaoClick(); });
    connect(ui->btFiltrar, &QToolButton::clicked, this, [this] { btFiltrarClick(); });
    connect(ui->btLegenda, &QToolButton::clicked, this, [this] { MostraLegenda(); });
    connect(ui->sbLegenda, &QToolButton::clicked, this, [this] { MostraLegenda(); });
    connect(ui->btConfigurar, &QPushButton::clicked, this, [this] { ConfiguraEtiqueta(); });
    connect(ui->btImpressao, &QPushButton::clicked, this, [this] { btImpressaoClick(); });
    connect(ui->btReconta, &QPushButton::toggled, this, [this](bool ligado) { Recontagem = ligado; });
    connect(ui->btOK, &QToolButton::clicked, this, [this] { bt_SalvaClick(); });
    connect(ui->btCancela, &QPushButton::clicked, this, [this] { SolicitaCancelamento(); });
    connect(ui->tbConferir, &QPushButton::clicked, this, [this] { AtualizaConferencia(); });
    MontaMenuSalvar();
    // navigation over the lines of the visible grid
    const auto navega = [this](void (Query::*passo)()) {
        // The query is looked up at each click, so the same four buttons follow whichever grid is
        // current. A closed or empty query is left alone.
        Query *q = LinhasAtuais();
        if (q && q->Active() && !q->IsEmpty())
            (q->*passo)();
    };
    connect(ui->btPrimeiro, &QToolButton::clicked, this, [navega] { navega(&Query::First); });
    connect(ui->btAnterior, &QToolButton::clicked, this, [navega] { navega(&Query::Prior); });
    connect(ui->btProximo, &QToolButton::clicked, this, [navega] { navega(&Query::Next); });
    connect(ui->btUltimo, &QToolButton::clicked, this, [navega] { navega(&Query::Last); });
    ui->lbAjuda->installEventFilter(this);
    QPalette azul = ui->lbAjuda->palette();
    azul.setColor(QPalette::WindowText, Qt::blue);
    ui->lbAjuda->setPalette(azul);

    ui->tbConferir->setVisible(false);
    LimpaPainelProduto();
    // Keys are seen first by the screen, wherever the focus is.
    qApp->installEventFilter(this);
}

TfrmSeparacaoMer::~TfrmSeparacaoMer()
{
    // eventFilter reads ui for every event of the application, so the filter has to be gone before
    // ui is freed.
    qApp->removeEventFilter(this);
    // Must come before the delete, because saving the filter reads btFiltrar through ui.
    FormClose();
    delete ui;
}

// Binds one grid to its query: columns, read-only behaviour, cell colours and refresh signals. The
// connections have the screen as their context object, so they end with it although the queries
// live on in the data module.
void TfrmSeparacaoMer::LigaGrade(DBGrid *grade, Query *linhas, bool pedido)
{
    // The count columns come and go at position 6 (AjustaColunas).
    QStringList colunas = {
        GridColumn{u"REFPRO"_s, 12, u"Referência"_s, true, QString()}.ToText(),
        GridColumn{u"DESMAT"_s, 24, u"Descrição"_s, true, QString()}.ToText(),
        GridColumn{u"ESPMAT"_s, 18, u"Especificação"_s, true, QString()}.ToText(),
        GridColumn{u"ITEDIV"_s, 8, u"Divisão"_s, true, QString()}.ToText(),
        GridColumn{u"ITESUB"_s, 8, u"Subdivisão"_s, true, QString()}.ToText(),
        GridColumn{u"QTDITE"_s, 10, u"Quantidade"_s, true, QString()}.ToText(),
        GridColumn{u"LOCALI"_s, 12, u"Localização"_s, true, QString()}.ToText(),
        GridColumn{u"QTDEST"_s, 10, u"Estoque"_s, true, QString()}.ToText(),
        GridColumn{u"VLRITE"_s, 10, u"Valor Unitário"_s, true, QString()}.ToText(),
        GridColumn{u"VLRTOT"_s, 10, u"Valor Total"_s, true, QString()}.ToText(),
        GridColumn{u"VLRSEP"_s, 10, u"Valor Separado"_s, true, QString()}.ToText(),
    };
    if (pedido)
        colunas << GridColumn{u"BOOVEN"_s, 6, u"Vendido"_s, true, QString()}.ToText();
    grade->SetSelected(colunas);
    if (pedido)
        grade->SetCheckBoxColumn(u"BOOVEN"_s);
    grade->SetReadOnly(true);
    grade->SetAllowInsert(false);
    grade->SetAllowDelete(false);
    grade->SetSortOnTitleClick(false);
    grade->SetShowFooter(true);
    grade->SetDataSet(linhas);
    grade->SetOnCellColor([this](const GridCellInfo &celula, GridCellColors &cores) { CorCelula(celula, cores); });
    grade->setEnabled(false);
    // the grid moves the query's cursor: a line change is the query's
    for (auto sinal : {&Query::scrolled, &Query::opened}) {
        // All three queries are connected, but only the one of the current grid may refresh the
        // line display and the footer; the comparison is made when the signal arrives, since
        // documento_ can change after this connection.
        connect(linhas, sinal, this, [this, linhas] {
            if (linhas == LinhasAtuais())
                LinhaAlterada();
        });
    }
    for (auto sinal : {&Query::rowsChanged, &Query::opened}) {
        connect(linhas, sinal, this, [this, linhas] {
            if (linhas == LinhasAtuais())
                AtualizaRodape();
        });
    }
    connect(linhas, &Query::recordChanged, this, [this, linhas] {
        if (linhas == LinhasAtuais())
            AtualizaRodape();
    });
}

DBGrid *TfrmSeparacaoMer::GradeAtual() const
{
    // With no document the note grid is the answer, so callers get a grid in every state.
    switch (documento_) {
    case TipoDocumento::Pedido: return ui->gd_ItemVolumePed;
    case TipoDocumento::Reposicao: return ui->gd_ItemVolumeRep;
    case TipoDocumento::Nota:
    case TipoDocumento::Nenhum: break;
    }
    return ui->gd_ItemVolumeNota;
}

Query *TfrmSeparacaoMer::LinhasAtuais() const
{
    // The result follows documento_; a pointer kept across MostraGrade can belong to a grid that
    // is no longer current.
    return GradeAtual()->DataSet();
}

void TfrmSeparacaoMer::MostraGrade(TipoDocumento tipo)
{
    // Kind and page have to change together: GradeAtual and the signal handlers go by documento_,
    // not by the page that is visible.
    documento_ = tipo;
    ui->pgGrades->setCurrentWidget(tipo == TipoDocumento::Pedido      ? ui->pgPedido
                                   : tipo == TipoDocumento::Reposicao ? ui->pgReposicao
                                                                      : ui->pgNota);
}

// ---------------------------------------------------------------- mode, show and close

void TfrmSeparacaoMer::DefineModo(int modo)
{
    // Any value other than 0 means goods checking.
    Conferencia = modo != 0;
    ModoLegenda = Conferencia;
    // Lets FormClose save the filter. A screen closed before its mode was set would otherwise
    // overwrite the user's stored choice with the button's initial state.
    modoDefinido_ = true;
    setWindowTitle(Conferencia ? kTituloConferencia : kTituloSeparacao);
    ui->tbConferir->setVisible(Conferencia);
    ui->pnFiltro->setVisible(!Conferencia);
    // In goods checking the settings file is not read and the filter stays off, whatever the user
    // chose for picking.
    const bool filtro = !Conferencia && IniFile(ArquivoIni()).ReadBool(SecaoFiltro(), kChaveFiltro, false);
    // setChecked does not emit clicked, so btFiltrarClick does not run and the filter has to be
    // applied to the data explicitly.
    ui->btFiltrar->setChecked(filtro);
    Dados().FiltraEmAberto(filtro);
    AjustaColunas();
}

QString TfrmSeparacaoMer::SecaoFiltro() const
{
    // The alias goes in front of a fixed text, so each user has a section of their own: alias
    // CAIXA1 gives CAIXA1SEPARACAOMERCADORIAS. Reading and saving both use this name.
    return UsuarioApelido + u"SEPARACAOMERCADORIAS"_s;
}

void TfrmSeparacaoMer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window gets a show event each time it reappears. Running FormShow again would forget the
    // picker and, with no document loaded, reset the whole screen.
    if (!mostrada_) {
        mostrada_ = true;
        FormShow();
    }
}

void TfrmSeparacaoMer::FormShow()
{
    MascaraLocalizacao = Dados().MascaraLocalizacao();
    CarregaConfigEtiqueta();
    PreparaTela();
    FormataCampos();
}

void TfrmSeparacaoMer::closeEvent(QCloseEvent *event)
{
    FormClose();
    QWidget::closeEvent(event);
}

void TfrmSeparacaoMer::FormClose()
{
    if (fechada_)
        return;
    fechada_ = true;
    // In goods checking the button was forced off by DefineModo, so saving it there would wipe the
    // choice made for picking.
    if (modoDefinido_ && !Conferencia)
        SalvaFiltro();
    // The pointer is tested directly because Dados() would create a module just to close it.
    if (dmSeparacaoMer) {
        // The module is shared and stays alive, so the filter and the open queries must not be
        // left behind by this screen.
        dmSeparacaoMer->FiltraEmAberto(false);
        dmSeparacaoMer->FechaTudo();
    }
}

void TfrmSeparacaoMer::SalvaFiltro()
{
    // This also runs from the destructor, where an escaping exception would end the program.
    try {
        IniFile(ArquivoIni()).WriteBool(SecaoFiltro(), kChaveFiltro, ui->btFiltrar->isChecked());
    } catch (const std::exception &) {
        // a settings file that cannot be written keeps its last value
    }
}

// ---------------------------------------------------------------- keys

bool TfrmSeparacaoMer::eventFilter(QObject *watched, QEvent *event)
{
    // The help label's events come here through the application's filter and through the label's
    // own. The mouse release returns true on the first pass, so the help opens once.
    if (watched == ui->lbAjuda) {
        QPalette p = ui->lbAjuda->palette();
        if (event->type() == QEvent::Enter)
            p.setColor(QPalette::WindowText, Qt::red);
        else if (event->type() == QEvent::Leave)
            p.setColor(QPalette::WindowText, Qt::blue);
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave)
            ui->lbAjuda->setPalette(p);
        if (event->type() == QEvent::MouseButtonRelease) {
            lbAjudaClick();
            return true;
        }
    }
    if (event->type() != QEvent::KeyPress || !isVisible())
        return QWidget::eventFilter(watched, event);
    // A key press is first addressed to the native window object, which is not a widget; the
    // failed cast lets that pass go by, and the shortcut runs only when the focused widget gets
    // the key.
    auto *w = qobject_cast<QWidget *>(watched);
    // the screen's own widgets (a dialog it opened is a window of its own)
    if (!w || (w != this && !isAncestorOf(w)))
        return QWidget::eventFilter(watched, event);
    const auto *tecla = static_cast<QKeyEvent *>(event);
    // A shortcut obeys the state of its button: disabled or hidden, the key does nothing, yet the
    // callers still consume it. For a checkable button click() toggles, so F3 acts as the mouse
    // does.
    const auto clica = [](QAbstractButton *b) {
        if (b->isEnabled() && b->isVisible())
            b->click();
    };
    switch (tecla->key()) {
    case Qt::Key_F12: clica(ui->btOK); return true;
    case Qt::Key_F3: clica(ui->btReconta); return true;
    case Qt::Key_F4: clica(ui->btCancela); return true;
    case Qt::Key_F1: MostraLegenda(); return true;
    case Qt::Key_F5:
        // F5 works only in goods checking and F10 only in picking; in the other mode the key is
        // swallowed and does not reach the focused widget.
        if (Conferencia)
            clica(ui->tbConferir);
        return true;
    case Qt::Key_F10:
        if (!Conferencia)
            clica(ui->btFiltrar);
        return true;
    case Qt::Key_F7: clica(ui->btNotaFiscal); return true;
    case Qt::Key_F8: clica(ui->btPedido); return true;
    case Qt::Key_F9: clica(ui->btReposicao); return true;
    case Qt::Key_F11: AtivaModoSenha(); return true;
    case Qt::Key_Escape: close(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on another widget goes on to the character test below, where its carriage return
        // is not printable, so the widget receives the key as usual.
        if (w == ui->edEntrada) {
            ProcessaEntrada();
            return true;
        }
        break;
    default: break;
    }
    // The entry is upper case; a character typed anywhere else goes to the entry.
    const QString texto = tecla->text();
    // Combinations with Ctrl or Alt are left out, so copy, paste and the like still reach the
    // focused widget.
    const bool caractere = !texto.isEmpty() && texto.at(0).isPrint()
                           && !(tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!caractere)
        return QWidget::eventFilter(watched, event);
    // Typing a in a grid moves the focus to the entry and sends it an A. That new event passes
    // this same filter, but being addressed to edEntrada and already upper case it skips this
    // block; this condition is what stops the filter from calling itself without end.
    if (w != ui->edEntrada || texto != texto.toUpper()) {
        if (w != ui->edEntrada)
            ui->edEntrada->setFocus();
        QKeyEvent maiuscula(QEvent::KeyPress, tecla->key(), tecla->modifiers(), texto.toUpper());
        QCoreApplication::sendEvent(ui->edEntrada, &maiuscula);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the entry

QString TfrmSeparacaoMer::TextoEntrada() const
{
    // Only blanks at the end are cut; those at the start or inside stay, so the positions of the
    // key's characters do not shift.
    QString texto = ui->edEntrada->Texto();
    while (texto.endsWith(u' '))
        texto.chop(1);
    return texto;
}

void TfrmSeparacaoMer::PreparaSolicitacao(TipoDocumento tipo)
{
    // A new request replaces password mode and any other marked kind. The three flags and the
    // three button marks are derived from the same tipo, which keeps at most one of them set.
    ModoSenha = false;
    ui->edEntrada->setEchoMode(QLineEdit::Normal);
    ui->edEntrada->SetEditMask(tipo == TipoDocumento::Nota     ? kMascaraNota
                               : tipo == TipoDocumento::Pedido ? kMascaraPedido
                                                               : kMascaraReposicao);
    ui->edEntrada->clear();   // after the mask, which takes in what the entry held
    AguardaNota = tipo == TipoDocumento::Nota;
    AguardaPedido = tipo == TipoDocumento::Pedido;
    AguardaReposicao = tipo == TipoDocumento::Reposicao;
    // The next document to be checked starts with its picked quantities unrevealed again.
    ConferenciaRevelada = false;
    ui->btNotaFiscal->setChecked(AguardaNota);
    ui->btPedido->setChecked(AguardaPedido);
    ui->btReposicao->setChecked(AguardaReposicao);
    ui->edEntrada->setFocus();
    ui->edEntrada->setCursorPosition(0);
}

void TfrmSeparacaoMer::btNotaFiscalClick() { PreparaSolicitacao(TipoDocumento::Nota); }
void TfrmSeparacaoMer::btPedidoClick() { PreparaSolicitacao(TipoDocumento::Pedido); }
void TfrmSeparacaoMer::btReposicaoClick() { PreparaSolicitacao(TipoDocumento::Reposicao); }

void TfrmSeparacaoMer::LimpaSolicitacao()
{
    // The mask goes first so that the entry is cleared as plain text. UltimaSolicitacao is not
    // touched here, so a remembered request survives and can be replayed after the password.
    ui->edEntrada->SetEditMask(QString());
    ui->edEntrada->clear();
    ui->edEntrada->setEchoMode(QLineEdit::Normal);
    AguardaNota = AguardaPedido = AguardaReposicao = false;
    ModoSenha = false;
    ui->btNotaFiscal->setChecked(false);
    ui->btPedido->setChecked(false);
    ui->btReposicao->setChecked(false);
}

void TfrmSeparacaoMer::AtivaModoSenha()
{
    // Has to come first: it turns ModoSenha off and the echo back to normal, which would undo the
    // lines below.
    LimpaSolicitacao();
    ui->edEntrada->setEchoMode(QLineEdit::Password);
    ConferenciaRevelada = false;
    ModoSenha = true;
    ui->edEntrada->setFocus();
}

void TfrmSeparacaoMer::EsqueceSeparador()
{
    // Only what the picker typed is forgotten; FilialSeparador, CodigoSeparador and
    // PermissoesSeparador keep their values. PreparaTela calls this at each layout, with or
    // without a document.
    CodigoExterno.clear();
    Senha.clear();
}

// ---------------------------------------------------------------- layout and messages

void TfrmSeparacaoMer::PreparaTela()
{
    EsqueceSeparador();
    QAbstractButton *documentos[] = {ui->btNotaFiscal, ui->btPedido, ui->btReposicao};
    if (DocumentoCarregado) {
        for (QAbstractButton *b : documentos)
            b->setEnabled(false);
        // While a confirmation is pending (Pendencia not 0) neither recount nor cancellation can
        // be started, but OK stays enabled because it is what confirms.
        ui->btReconta->setEnabled(Pendencia == 0);
        // Cancellation is offered in picking mode only, and only for delivery items that existed
        // before this load.
        ui->btCancela->setEnabled(Pendencia == 0 && !ItensCriados && !Conferencia);
        ui->btOK->setEnabled(true);
        ui->tbConferir->setEnabled(true);
        for (DBGrid *g : {ui->gd_ItemVolumeNota, ui->gd_ItemVolumePed, ui->gd_ItemVolumeRep})
            g->setEnabled(true);
    } else {
        for (QAbstractButton *b : documentos) {
            b->setEnabled(true);
            b->setChecked(false);
        }
        ui->btOK->setEnabled(false);
        ui->tbConferir->setEnabled(false);
        ui->btReconta->setChecked(false);
        ui->btReconta->setEnabled(false);
        // The button's toggled signal is emitted only when its state changes, so the flag is also
        // cleared directly.
        Recontagem = false;
        ui->btCancela->setChecked(false);
        ui->btCancela->setEnabled(false);
        ItensCriados = false;
        LimpaPainelProduto();
        MostraCabecalho(QString(), QString());
        Dados().AbreLinhasVazias();
        for (DBGrid *g : {ui->gd_ItemVolumeNota, ui->gd_ItemVolumePed, ui->gd_ItemVolumeRep})
            g->setEnabled(false);
        ui->gbDetalhes->setVisible(false);
        // The pending state and the texts of its question are dropped together with the recounts
        // not yet stored, so nothing of the old document can act on the next one.
        Pendencia = 0;
        zerados_.clear();
        perguntaRefazer_.clear();
        detalheRefazer_.clear();
        VisibilidadeContagem();
        ui->edEntrada->setFocus();
    }
    // Done for both layouts, after the branch has settled the document state and the enabled
    // controls.
    AjustaColunas();
    AtualizaRodape();
}

void TfrmSeparacaoMer::MostraCabecalho(const QString &rotulo, const QString &chave, const QString &cliente)
{
    // cliente defaults to empty, so a call without it also clears the previous customer's name.
    ui->lbTipoDocumento->setText(rotulo);
    ui->lbDocumento->setText(chave);
    ui->lbCliente->setText(cliente);
}

// Not symmetrical: a message hides gbDetalhes, but showing a product does not bring it back, which
// is left to the caller.
void TfrmSeparacaoMer::MostraPainel(bool produto)
{
    ui->pnDivisao->setVisible(produto);
    ui->pnLocalizacao->setVisible(produto);
    ui->imgProduto->setVisible(produto);
    if (!produto)
        ui->gbDetalhes->setVisible(false);
}

void TfrmSeparacaoMer::ExibeAviso(const QString &texto, const QString &detalhe, bool alerta)
{
    // Messages borrow the product panel's description labels, so the product shown there is
    // overwritten until the panel is filled again. The red or blue is stored in the labels'
    // palettes and lasts until another colour is set.
    MostraPainel(false);
    ui->gbProduto->setTitle(alerta ? u"Mensagem de Alerta"_s : u"Mensagem"_s);
    ui->lbDESMAT->setText(texto);
    ui->lbESPMAT->setText(detalhe);
    for (QLabel *l : {ui->lbDESMAT, ui->lbESPMAT}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, alerta ? Qt::red : Qt::blue);
        l->setPalette(p);
    }
    if (alerta)
        QApplication::beep();   // the system's error sound
}

// ---------------------------------------------------------------- registration

void RegistraFormulariosSeparacao()
{
    RegistraFormulario(u"frmSeparacaoMer"_s, [](QWidget *parent) { return new TfrmSeparacaoMer(parent); });
    RegistraObjeto(u"dmSeparacaoMer"_s, [](QObject *owner) {
        auto *dados = new TdmSeparacaoMer(owner);
        // The first module made becomes the shared one. If Dados() has already created it, the
        // factory's new module is returned to its caller without replacing the one the screens
        // use.
        if (!dmSeparacaoMer)
            dmSeparacaoMer = dados;
        return dados;
    });
    RegistraFormularioLegenda();
}
