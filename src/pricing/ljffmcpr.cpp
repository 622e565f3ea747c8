/*
 * Drives a screen where the user picks purchase or catalogue products by filter, works on their
 * sale prices in a grid, and then programs or prints them. The filter widgets and the keys
 * confirmed by the lookup handlers feed Condicoes, whose SQL fragments btPesquisarClick uses
 * twice: to refresh average costs and then to open the item query, whose rows RestauraLinha
 * recalculates. HabilitaLista switches between two states, filters usable or list usable, and
 * LimpaTela returns to the first after a cancel or a successful ProgramaPrecos. The queries live
 * in the data module dm_, and Prepara must fill the combos and open the in-memory range fields
 * before a search can read them.
 */
#include "pricing/ljffmcpr.h"
#include "ui_ljffmcpr.h"

#include "foundation/ljcitemfiltrodata.h"
#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_config.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_ini.h"
#include "foundation/ljufnger_mensagem.h"
#include "lookups/ljlocalizadores.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/verticalscroll.h"
#include "platform/widgets/waitcursor.h"
#include "pricing/ljdfmcpr.h"
#include "pricing/ljfatuifc.h"
#include "pricing/ljifmcpr.h"
#include "pricing/ljufmcprprograma.h"
#include "shell/ljfprinc_sessao.h"
#include "pricing/ljuhelperfpv.h"
#include "pricing/ljumpbem.h"
#include "shell/ljddomin.h"
#include "stock/ljdacpro.h"
#include "stock/ljdhispro.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QWidget>
#include <memory>

using namespace Qt::StringLiterals;

// Points to the first of these screens to be opened and still alive; the constructor fills it when
// it is null and the destructor clears it when it points to the dying object.
TfrmFmcPre *frmFmcPre = nullptr;

namespace {

const QString kAviso = u"Aviso"_s;
// The settings section and key under which closeEvent stores the filter tab index and from which
// Prepara reads it.
const QString kSecaoIni = u"FORMACAO_PRECO"_s;
const QString kChaveAbas = u"ABAS_FILTRO"_s;

// Text made of blanks counts as not filled, which matters because codes here are padded with
// blanks.
bool Preenchido(const QString &t) { return !t.trimmed().isEmpty(); }

// A number as SQL text: "." as the decimal separator.
QString NumeroSql(double v) { return QString::number(v, 'f', 4); }

// The code a combo of a domain list carries for its chosen item (empty when none).
QString Codigo(const QComboBox *c) { return c->currentIndex() < 0 ? QString() : c->currentData().toString(); }

} // namespace

TfrmFmcPre::TfrmFmcPre(QWidget *parent) : QWidget(parent), ui(new Ui::TfrmFmcPre)
{
    ui->setupUi(this);
    setObjectName(u"frmFmcPre"_s);
    // the product filters, the tallest page, scroll: the search button stays in sight on a
    // 1366 x 768 screen
    ScrollVertically(ui->pnTabProduto);
    // Closing the window also deletes the object, so a pointer kept by a caller is dead after a
    // successful close. The destructor resets frmFmcPre for this reason.
    setAttribute(Qt::WA_DeleteOnClose);
    if (!frmFmcPre)
        frmFmcPre = this;
    // the start-up's data module, unless it belongs to another screen (whose end frees it)
    dm_ = dmFmcPre && !qobject_cast<TfrmFmcPre *>(dmFmcPre->parent()) ? dmFmcPre : new TdmFmcPre(this);

    ui->cbOrigemPreco->addItem(u"Lucro"_s, u"L"_s);
    ui->cbOrigemPreco->addItem(u"Markup"_s, u"M"_s);
    const char *tabelas[] = {"A", "S", "E", "T"};
    // The four items already exist in the form, so just their data is set here. Condicoes reads
    // these letters: S keeps the rows of the chosen price table, E leaves them out, A asks for
    // TPR_SIGNAT >= 0, and T adds no condition.
    for (int i = 0; i < 4; ++i)
        ui->cmbSelecionaTabela->setItemData(i, QString::fromLatin1(tabelas[i]));
    ui->cmbSelecionaTabela->setCurrentIndex(0);
    ui->DBComboOrd->setCurrentIndex(0);
    for (QDateEdit *d : {ui->edInicial, ui->edFinal, ui->ed_anterior})
        d->setDate(QDate::currentDate());

    // The date ranges of the purchase origin.
    const auto linha = [this](const QString &titulo, const QString &nome, const QString &coluna) {
        // Each row gets a start and an end item on the same column, named after the row with Desde
        // and Ate added, for example CompraDesde and CompraAte. Condicoes later asks FiltroData
        // for the resulting conditions.
        auto *de = new TljItemFiltroData(ui->FiltroData, nome + u"Desde"_s);
        auto *ate = new TljItemFiltroData(ui->FiltroData, nome + u"Ate"_s);
        for (TljItemFiltroData *i : {de, ate}) {
            i->SetExpressao(coluna);
            i->SetDisplayFormat(u"DD/MM/YYYY"_s);
        }
        ui->FiltroData->AddRow(titulo, de, ate);
    };
    linha(u"Compra"_s, u"Compra"_s, u"FPV.DATCMP"_s);
    linha(u"Entrada"_s, u"Entrada"_s, u"FPV.DATOPE"_s);
    linha(u"Digitação"_s, u"Digitacao"_s, u"FPV.ATU_EM"_s);

    ConfiguraGrade();
    ConfiguraDetalhes();
    ConfiguraMenus();

    // The filter boxes switch their fields.
    for (QCheckBox *caixa : {ui->CheckBoxPar, ui->chkDocumento, ui->CheckProduto, ui->CheckBoxGrade,
                             ui->CheckBoxDepto, ui->CheckBoxClasse1, ui->CheckBoxClasse2, ui->CheckBoxClasse3,
                             ui->CheckBoxClasse4, ui->cbDtAtualizacao, ui->cb_formacao}) {
        // The handler must also run once by hand, because toggled fires on a change and not for
        // the state the form starts with.
        connect(caixa, &QCheckBox::toggled, this, [this, caixa] { Habilita(caixa); });
        Habilita(caixa);
    }
    // Two choices, each a group of its own: the origin, and which purchases of the purchase
    // origin. Left to their parent box the four buttons would be one choice, and clicking
    // "da Compra" would clear "Todas" instead of "do Cadastro".
    auto *origem = new QButtonGroup(this);
    origem->setObjectName(u"bgOrigem"_s);
    origem->addButton(ui->rbCompra);
    origem->addButton(ui->rbCadastro);
    auto *compras = new QButtonGroup(this);
    compras->setObjectName(u"bgCompras"_s);
    compras->addButton(ui->rbTodas);
    compras->addButton(ui->rbUltima);
    // The defaults are set before the toggled signals are connected, so they trigger nothing; the
    // call to OrigemDadosClick near the end of the constructor applies them.
    ui->rbCompra->setChecked(true);
    ui->rbTodas->setChecked(true);
    for (QRadioButton *r : {ui->rbCompra, ui->rbCadastro, ui->rbTodas, ui->rbUltima})
        connect(r, &QRadioButton::toggled, this, [this](bool ligado) {
            // Choosing one button of a group makes two of them emit toggled, the one going on and
            // the one going off. Reacting to the first alone runs the handler once per choice.
            if (ligado)
                OrigemDadosClick();
        });
    // The index was set to 0 before this connection existed, so the handler is called directly
    // afterwards to bring the table combo in line.
    connect(ui->cmbSelecionaTabela, &QComboBox::currentIndexChanged, this, [this] { cmbSelecionaTabelaChange(); });
    cmbSelecionaTabelaChange();
    connect(ui->ComboDlgPar, &QLineEdit::editingFinished, this, [this] { ComboDlgParExit(); });
    // An index below zero means the state was cleared; the handler then puts the supplier's main
    // state back. Choosing another state from the list is left alone.
    connect(ui->DBPARUF, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i < 0)
            DBPARUFExit();
    });
    connect(ui->comboDlgcodigo, &QLineEdit::editingFinished, this, [this] { comboDlgcodigoExit(); });
    connect(ui->ComboCodRef, &QLineEdit::editingFinished, this, [this] { ComboCodRefExit(); });
    connect(ui->edNUMNOT, &QLineEdit::editingFinished, this, [this] { edNUMNOTExit(); });
    connect(ui->edSUBSER, &QLineEdit::editingFinished, this, [this] { edSUBSERExit(); });

    connect(ui->btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(ui->btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(ui->btImprimir, &QPushButton::clicked, this, [this] { Imprime(); });
    connect(ui->btLeMarkup, &QPushButton::clicked, this, [this] { btLeMarkupClick(); });
    connect(ui->btOk, &QToolButton::clicked, this, [this] { ProgramaPrecos(false, false); });
    connect(ui->btZoom, &QToolButton::clicked, this, [this] { btZoomClick(); });
    connect(ui->btDesfazer, &QToolButton::clicked, this, [this] { DesfazLinha(); });
    connect(ui->bt_AplicaSugestao, &QToolButton::clicked, this, [this] { AplicaSugestao(); });

    // The keys of the screen, wherever the focus is.
    qApp->installEventFilter(this);

    // The state of a new screen: the purchase tab first, the list panel off.
    ui->pcDetalhe->setCurrentIndex(0);
    ui->pnZoom->hide();
    // the list takes the most of the height, the details (each tab scrolls) the rest
    ui->spItens->setStretchFactor(0, 7);
    // The factors 7 and 3 agree with the starting sizes, 560 and 240 out of 800, so resizing the
    // window keeps the same split.
    ui->spItens->setStretchFactor(1, 3);
    ui->spItens->setSizes({560, 240});
    // LimpaTela restores this state, which undoes any dragging of the splitter done while a list
    // was open.
    splitterInicial_ = ui->spItens->saveState();
    // while rows are listed the filters (disabled then) give their width to the list
    ui->spFiltros->setStretchFactor(0, 0);
    ui->spFiltros->setStretchFactor(1, 1);
    ui->spFiltros->setCollapsible(0, true);
    ui->spFiltros->setCollapsible(1, false);
    HabilitaLista(false);
    OrigemDadosClick();

    // The calculator's switches and its classifier, on the program connection's data.
    UsaMPBem = dm_->ExisteMPBem();
    // These switches are read once here, so a change in the settings takes effect on the next
    // screen opened.
    PisCofinsSemICMS = ExisteFuncionalidade(u"PIS_S_ICMS"_s);
    const ConnectionParams &p = dm_->Db().Params();
    // The classifier gets its own copy of the connection data: host and port joined as
    // "host:port", the database, a bank tag that is ORA when TipoBanco() is 0 and PG otherwise,
    // and the login. The screen owns it through the unique_ptr.
    mpbem_ = std::make_unique<TMPBem>(u"%1:%2"_s.arg(p.host).arg(p.port), p.database,
                                      TipoBanco() == 0 ? u"ORA"_s : u"PG"_s, p.user, p.password);
    // The pending supplier taxes before the screen shows.
    ExecutaAtualizacaoImpostosFornecedor(this);
}

TfrmFmcPre::~TfrmFmcPre()
{
    // A second screen must not clear the pointer of the first one, hence the comparison.
    if (frmFmcPre == this)
        frmFmcPre = nullptr;
    // This frees the structure of pointers made by setupUi; the widgets themselves are children of
    // this screen and go with it.
    delete ui;
}

Query &TfrmFmcPre::ItensCompra() const { return *dm_->qrDin_ItensCompra; }

bool TfrmFmcPre::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on the application, so it sees the events of other windows too. Anything but
    // a key press, or a press while this screen is hidden, passes through untouched.
    if (event->type() != QEvent::KeyPress || !isVisible())
        return QWidget::eventFilter(watched, event);
    auto *w = qobject_cast<QWidget *>(watched);
    // isAncestorOf holds just within one window, so a dialog opened over this screen keeps its own
    // Enter, Escape and function keys.
    if (!w || (w != this && !isAncestorOf(w)))
        return QWidget::eventFilter(watched, event);
    const auto *tecla = static_cast<QKeyEvent *>(event);
    // a cell being edited keeps its keys
    const bool celula = w != ui->grdItens && ui->grdItens->isAncestorOf(w);
    // Returning true swallows the key, and F4, F8 and F12 are swallowed even when their button is
    // disabled, so they never reach the focused widget. A break passes the key on, as for F12 and
    // Escape inside an open cell editor, where they belong to the edit.
    switch (tecla->key()) {
    case Qt::Key_F4:
        // Filters and list are enabled in turn, so testing the panel as well as the button keeps
        // F4 from starting a search over an open list.
        if (ui->btPesquisar->isEnabled() && ui->pnFiltros->isEnabled())
            btPesquisarClick();
        return true;
    case Qt::Key_F8:
        if (ui->btImprimir->isEnabled() && ui->pnDireita->isEnabled())
            Imprime();
        return true;
    case Qt::Key_F12:
        if (celula)
            break;
        if (ui->btOk->isEnabled() && ui->pnDireita->isEnabled())
            ProgramaPrecos(false, false);
        return true;
    case Qt::Key_Escape:
        if (celula)
            break;
        // Escape has two stages: with a list open it asks to cancel the operation, and with the
        // filters showing it closes the screen.
        if (ui->btCancelar->isEnabled() && ui->pnDireita->isEnabled())
            btCancelarClick();
        else
            close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves on, except in memos and in the grid
        if (w == ui->grdItens || celula || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QAbstractButton *>(w))
            break;
        focusNextChild();
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- show, close, cancel

void TfrmFmcPre::Prepara()
{
    // Runs its body once per screen, on whichever comes first: showEvent, a search or
    // DefineProdutoSimulacao. Later calls return here, so choices already made in the combos are
    // not reset by another show.
    if (preparado_)
        return;
    preparado_ = true;
    PreencheComboDominio(ui->edParFil, 31);
    PreencheComboDominio(ui->EdtFilialPro, 31);
    PreencheComboDominio(ui->ComboDepto, 4);
    QComboBox *classes[] = {ui->ComboClasse1, ui->ComboClasse2, ui->ComboClasse3, ui->ComboClasse4};
    // The loop index serves both as the combo's position and as the number of its domain list, so
    // ComboClasse1 takes list 0 and ComboClasse4 list 3.
    for (int i = 0; i < 4; ++i)
        PreencheComboDominio(classes[i], i);
    ui->pnZoom->hide();
    Query &tabelas = *dm_->TabelasPrecos;
    tabelas.Close();
    tabelas.Open();
    ui->cmbTabelaPrecos->clear();
    // Each item carries a pair of texts, the branch first and the table code second. Condicoes
    // relies on that order and on the list having exactly two entries.
    for (tabelas.First(); !tabelas.Eof(); tabelas.Next())
        ui->cmbTabelaPrecos->addItem(tabelas.FieldByName(u"DESPRE"_s).AsString(),
                                     QStringList{tabelas.FieldByName(u"CODFIL"_s).AsString(),
                                                 tabelas.FieldByName(u"CODPRE"_s).AsString()});
    // With no price table the index is -1 and the item data is empty, so Condicoes adds no
    // condition for S or E.
    ui->cmbTabelaPrecos->setCurrentIndex(ui->cmbTabelaPrecos->count() > 0 ? 0 : -1);
    dm_->AbreMemVar();
    // The two percentage boxes edit fields of an in-memory row, so AbreMemVar has to open it
    // before they are bound. Condicoes reads the range from that row and not from the boxes.
    ui->dbPercIni->SetDataField(dm_->MemVar, u"PERCINI"_s);
    ui->dbPercFim->SetDataField(dm_->MemVar, u"PERCFIM"_s);
    dm_->MemVar->FieldByName(u"PERCINI"_s).SetDisplayFormat(u"0.00"_s);
    dm_->MemVar->FieldByName(u"PERCFIM"_s).SetDisplayFormat(u"0.00"_s);
    Query &cfg = *dm_->qr_cfg;
    cfg.Close();
    cfg.Open();
    QCheckBox *caixas[] = {ui->CheckBoxClasse1, ui->CheckBoxClasse2, ui->CheckBoxClasse3, ui->CheckBoxClasse4};
    // The class filters take their captions from the configuration; index 0 reads CLASS1 and index
    // 3 reads CLASS4. The search messages reuse these captions.
    for (int i = 0; i < 4; ++i)
        caixas[i]->setText(cfg.FieldByName(u"CLASS%1"_s.arg(i + 1)).AsString());
    // The tab last used comes back, or index 2 when nothing was stored. It is set here, after the
    // constructor, so that it applies to the first show.
    ui->pgFiltros->setCurrentIndex(IniFile(ArquivoIni()).ReadInteger(kSecaoIni, kChaveAbas, 2));
}

void TfrmFmcPre::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Exceptions must not travel out through Qt's event dispatch, so a database error while
    // preparing is shown here and the window still appears.
    try {
        Prepara();
    } catch (const std::exception &e) {
        TfrmMsgDBError::TrataExcecaoAplicacao(e);
    }
}

bool TfrmFmcPre::TemMarcados() const
{
    // Tells whether any listed row has ALTERADO equal to A. Rows are read by number, so the
    // current row of the grid does not move, and a closed query counts as having no marks.
    Query &q = ItensCompra();
    if (!q.Active())
        return false;
    const int f = q.FieldByName(u"ALTERADO"_s).Index();
    for (int i = 0; i < q.RecordCount(); ++i)
        if (q.ValueAt(i, f).toString() == u"A"_s)
            return true;
    return false;
}

void TfrmFmcPre::closeEvent(QCloseEvent *event)
{
    // The tests run left to right and stop early: no marked rows means no question, and any answer
    // but 6 closes without programming. With answer 6 a false result from ProgramaPrecos keeps the
    // screen open, so the marked rows are not lost.
    if (TemMarcados()
        && ExibeMensagem(u"Deseja salvar as alterações nos itens?"_s, windowTitle(), TipoMensagem::Pergunta) == 6
        && !ProgramaPrecos(false, false)) {
        event->ignore();
        return;
    }
    try {
        IniFile(ArquivoIni()).WriteInteger(kSecaoIni, kChaveAbas, ui->pgFiltros->currentIndex());
    } catch (const std::exception &) {
        // the tab is a convenience: a settings file that cannot be written keeps the old one
    }
    // The queries are closed just after the last point where closing can still be refused; a
    // refused close needs the list open.
    dm_->FechaConsultas();
    QWidget::closeEvent(event);
}

void TfrmFmcPre::btCancelarClick()
{
    if (ExibeMensagem(u"Deseja cancelar a operação?"_s, windowTitle(), TipoMensagem::Pergunta) == 6)
        LimpaTela();
}

void TfrmFmcPre::HabilitaLista(bool habilita)
{
    // The two panels are opposites: while rows are listed the filters cannot change, so the list
    // keeps matching the filters that produced it.
    ui->pnFiltros->setEnabled(!habilita);
    ui->pnDireita->setEnabled(habilita);
    QList<int> larguras = ui->spFiltros->sizes();
    // The total is kept in both directions. With widths 300 and 700, showing the list gives 0 and
    // 1000; going back with a maximum filter width of 300 gives 300 and 700. The filters are
    // widened just when they are collapsed, so a width set by dragging stays, and qMax avoids a
    // negative size in a narrow window.
    const int total = larguras.value(0) + larguras.value(1);
    if (habilita)
        ui->spFiltros->setSizes({0, total});
    else if (larguras.value(0) == 0)
        ui->spFiltros->setSizes({ui->pnFiltros->maximumWidth(), qMax(0, total - ui->pnFiltros->maximumWidth())});
    for (QWidget *w : {static_cast<QWidget *>(ui->grdItens), static_cast<QWidget *>(ui->btZoom),
                       static_cast<QWidget *>(ui->btDesfazer), static_cast<QWidget *>(ui->btOk),
                       static_cast<QWidget *>(ui->bt_Inverter), static_cast<QWidget *>(ui->bt_Marcar),
                       static_cast<QWidget *>(ui->bt_Desmarcar), static_cast<QWidget *>(ui->bt_AplicaSugestao)})
        w->setEnabled(habilita);
}

void TfrmFmcPre::LimpaTela()
{
    // btZoomClick is called just while the zoom is on, and before the splitter is restored, so
    // that the saved layout has the last word.
    if (zoom_)
        btZoomClick();
    HabilitaLista(false);
    ui->spItens->restoreState(splitterInicial_);
    ui->pgFiltros->setCurrentIndex(0);
    // Closing the query drops the rows along with their marks, so a later close of the screen has
    // nothing to ask about.
    ItensCompra().Close();
    for (QCheckBox *caixa : {ui->CheckBoxPar, ui->chkDocumento, ui->CheckProduto, ui->CheckBoxGrade,
                             ui->CheckBoxDepto, ui->CheckBoxClasse1, ui->CheckBoxClasse2, ui->CheckBoxClasse3,
                             ui->CheckBoxClasse4, ui->cbDtAtualizacao, ui->cb_formacao})
        Habilita(caixa);
    // The ticks and typed values of the filters survive the cleaning; these calls just work out
    // again which fields they leave enabled.
    OrigemDadosClick();
    cmbSelecionaTabelaChange();
    // With this flag down the warning about a slow search can appear again in btPesquisarClick.
    FormadoPeloCadastro = false;
    ui->lbSubFed->clear();
    ui->CheckBoxPar->setFocus();
}

// ---------------------------------------------------------------- filters

void TfrmFmcPre::Habilita(QCheckBox *caixa)
{
    // A box that is ticked but disabled switches its fields off too; OrigemDadosClick depends on
    // this when an origin rules a filter out.
    const bool ligado = caixa->isChecked() && caixa->isEnabled();
    QList<QWidget *> campos;
    if (caixa == ui->CheckBoxPar)
        campos = {ui->edParFil, ui->ComboDlgPar, ui->DBPARUF};
    else if (caixa == ui->chkDocumento)
        campos = {ui->edCODFIL, ui->edCODSER, ui->edSUBSER, ui->edNUMNOT};
    else if (caixa == ui->CheckProduto)
        campos = {ui->EdtFilialPro, ui->comboDlgcodigo};
    else if (caixa == ui->CheckBoxGrade)
        campos = {ui->ComboCodRef};
    else if (caixa == ui->CheckBoxDepto)
        campos = {ui->ComboDepto};
    else if (caixa == ui->CheckBoxClasse1)
        campos = {ui->ComboClasse1};
    else if (caixa == ui->CheckBoxClasse2)
        campos = {ui->ComboClasse2};
    else if (caixa == ui->CheckBoxClasse3)
        campos = {ui->ComboClasse3};
    else if (caixa == ui->CheckBoxClasse4)
        campos = {ui->ComboClasse4};
    else if (caixa == ui->cbDtAtualizacao)
        campos = {ui->edInicial, ui->edFinal};
    else if (caixa == ui->cb_formacao)
        campos = {ui->ed_anterior};
    for (QWidget *c : campos)
        HabilitaCampo(c, ligado);
    // Unticking ends here, before the exclusion below. When ticking the product box unticks the
    // reference box, the nested call for the second box stops at this line, so the two cannot keep
    // toggling each other.
    if (!caixa->isChecked())
        return;
    // the product and the reference filters exclude each other
    if (caixa == ui->CheckProduto)
        ui->CheckBoxGrade->setChecked(false);
    else if (caixa == ui->CheckBoxGrade)
        ui->CheckProduto->setChecked(false);
    // The constructor calls this before the screen is shown, and focus should move just in answer
    // to the user.
    if (ligado && caixa == ui->CheckBoxPar && isVisible())
        ui->edParFil->setFocus();
    else if (ligado && caixa == ui->chkDocumento && isVisible())
        ui->edCODFIL->setFocus();
}

void TfrmFmcPre::OrigemDadosClick()
{
    // Applies the origin to the other filters. The catalogue origin drops the document and
    // purchase date filters and allows simulation and the cost date; the purchase origin does the
    // reverse. A filter that does not apply is unticked as well as disabled, except for the date
    // panel, which Condicoes reads just for purchases.
    const bool cadastro = ui->rbCadastro->isChecked();
    ui->cdPorSimulacao->setEnabled(cadastro);
    ui->rbTodas->setEnabled(!cadastro);
    ui->rbUltima->setEnabled(!cadastro);
    if (cadastro) {
        ui->CheckBoxPar->setEnabled(true);
        ui->chkDocumento->setChecked(false);
        ui->chkDocumento->setEnabled(false);
        ui->FiltroData->setEnabled(false);
        ui->cbDtAtualizacao->setEnabled(true);
    } else {
        ui->cdPorSimulacao->setChecked(false);
        ui->chkDocumento->setEnabled(true);
        ui->FiltroData->setEnabled(true);
        ui->cbDtAtualizacao->setChecked(false);
        ui->cbDtAtualizacao->setEnabled(false);
        // Asking for the latest purchase rules out the supplier filter, so its box is cleared and
        // locked until another choice is made.
        if (ui->rbUltima->isChecked()) {
            ui->CheckBoxPar->setChecked(false);
            ui->CheckBoxPar->setEnabled(false);
        } else {
            ui->CheckBoxPar->setEnabled(true);
        }
    }
    ui->pcDetalhe->setTabVisible(ui->pcDetalhe->indexOf(ui->tsCompra), !cadastro);
    ui->pcDetalhe->setTabVisible(ui->pcDetalhe->indexOf(ui->tsObservacao), !cadastro);
    // Enabling or disabling a box emits no toggled signal, so the dependent fields have to be
    // refreshed by hand.
    for (QCheckBox *caixa : {ui->CheckBoxPar, ui->chkDocumento, ui->cbDtAtualizacao})
        Habilita(caixa);
}

void TfrmFmcPre::cmbSelecionaTabelaChange()
{
    const QString s = ui->cmbSelecionaTabela->currentData().toString();
    // A table has to be chosen just for the two options that compare against one, S and E.
    HabilitaCampo(ui->cmbTabelaPrecos, s == u"S"_s || s == u"E"_s);
}

void TfrmFmcPre::ComboDlgParExit()
{
    QString codigo = ui->ComboDlgPar->text().trimmed();
    if (codigo.isEmpty())
        return;
    // The code is right-aligned in six places, so "123" becomes three blanks and "123"; Condicoes
    // compares this padded text with CODFOR.
    codigo = codigo.rightJustified(6, u' ');
    QString filial = Codigo(ui->edParFil);
    // When the lookup finds nothing the handler stops, and the text typed and the supplier shown
    // before stay as they were.
    if (!LocalizaFornecedor(filial, codigo))
        return;
    const int i = ui->edParFil->findData(filial);
    if (i >= 0)
        ui->edParFil->setCurrentIndex(i);
    ui->ComboDlgPar->setText(codigo);
    dm_->AbreParceiro(filial, codigo);
    ui->edNOMFOR->setText(dm_->Parceiro->IsEmpty() ? QString() : dm_->Parceiro->FieldByName(u"NOMCLI"_s).AsString());
    QString principal;
    const QStringList estados = dm_->EstadosParceiro(filial, codigo, principal);
    // Clearing the combo would signal index -1, and DBPARUFExit would then try to restore the
    // previous supplier's state in the middle of the refill. The blocker lasts to the end of the
    // method.
    const QSignalBlocker bloqueio(ui->DBPARUF);
    ui->DBPARUF->clear();
    for (const QString &uf : estados)
        ui->DBPARUF->addItem(uf, uf);
    // The main state travels with the combo as a property, where DBPARUFExit finds it. If it is
    // missing from the list, findData gives -1 and nothing is chosen, so the search does not
    // filter by state.
    ui->DBPARUF->setProperty("principal", principal);
    ui->DBPARUF->setCurrentIndex(ui->DBPARUF->findData(principal));
}

void TfrmFmcPre::DBPARUFExit()
{
    const QString principal = ui->DBPARUF->property("principal").toString();
    // No supplier has been read yet, so there is no main state to return to and the combo stays
    // empty.
    if (principal.isEmpty())
        return;
    const QSignalBlocker bloqueio(ui->DBPARUF);
    ui->DBPARUF->setCurrentIndex(ui->DBPARUF->findData(principal));
}

void TfrmFmcPre::DefineProdutoSimulacao(const QString &filial, const QString &codigo)
{
    // A caller may use this before the screen is shown, and findData below needs the branch combo
    // already filled.
    Prepara();
    ui->pgFiltros->setCurrentWidget(ui->TabProduto);
    ui->CheckProduto->setChecked(true);
    // setChecked emits nothing when the box was already ticked, so the fields are switched on
    // explicitly. The same holds for the call to OrigemDadosClick after the radio button.
    Habilita(ui->CheckProduto);
    const int i = ui->EdtFilialPro->findData(filial);
    if (i >= 0)
        ui->EdtFilialPro->setCurrentIndex(i);
    else
        ui->EdtFilialPro->setCurrentText(filial);
    ui->comboDlgcodigo->setText(codigo);
    // Setting text from code does not emit editingFinished, so the lookup is run directly; without
    // it the product keys used by the search would stay empty.
    comboDlgcodigoExit();
    ui->pgFiltros->setCurrentWidget(ui->TabDados);
    ui->rbCadastro->setChecked(true);
    OrigemDadosClick();
    // This comes after the switch to the catalogue origin, since the purchase origin unticks and
    // disables the simulation box.
    ui->cdPorSimulacao->setChecked(true);
}

void TfrmFmcPre::comboDlgcodigoExit()
{
    QString codigo = ui->comboDlgcodigo->text().trimmed();
    // The confirmed keys are cleared before the lookup and filled again just when it succeeds.
    // Condicoes filters by these keys and not by the text, so a product left unconfirmed is never
    // searched by its old key.
    produtoFilmat_.clear();
    produtoCodmat_.clear();
    ui->edtproduto->clear();
    ui->EditESPMAT->clear();
    if (codigo.isEmpty())
        return;
    // the code is a number right-aligned in five places, as keys are stored
    codigo = codigo.rightJustified(5, u' ');
    // The branch is cut to three characters, the width the query below casts it to.
    QString filial = Codigo(ui->EdtFilialPro).left(3);
    if (!LocalizaProduto(filial, codigo))
        return;
    const int i = ui->EdtFilialPro->findData(filial);
    if (i >= 0)
        ui->EdtFilialPro->setCurrentIndex(i);
    ui->comboDlgcodigo->setText(codigo);
    produtoFilmat_ = filial;
    produtoCodmat_ = codigo;
    TdmAcaoProd *acao = dmAcaoProd ? dmAcaoProd : new TdmAcaoProd(dm_, &dm_->Db());
    Query &p = *acao->qrDin_Produto;
    p.Close();
    // The casts give the parameters the fixed widths of the keys, so both sides compare as padded
    // CHAR values.
    p.SQL().SetText(u"SELECT * FROM TT_PRO WHERE FILMAT = CAST(:FILMAT AS CHAR(3)) AND CODMAT = CAST(:CODMAT AS CHAR(5))"_s);
    p.ParamByName(u"FILMAT"_s).SetAsString(filial);
    p.ParamByName(u"CODMAT"_s).SetAsString(codigo);
    p.Open();
    if (!p.IsEmpty()) {
        ui->edtproduto->setText(p.FieldByName(u"DESMAT"_s).AsString());
        ui->EditESPMAT->setText(p.FieldByName(u"ESPMAT"_s).AsString());
    }
    p.Close();
}

void TfrmFmcPre::ComboCodRefExit()
{
    // Stays false until the product has been read, so on an early return Condicoes leaves the
    // reference filter out instead of using the colour and size of an earlier item.
    gradeConhecida_ = false;
    for (QLineEdit *e : {ui->edGraDESMAT, ui->edGraESPMAT, ui->edGraITEDIV, ui->edGraITESUB})
        e->clear();
    QString referencia = ui->ComboCodRef->text().trimmed();
    if (referencia.isEmpty() || !LocalizaGrade(referencia, false))
        return;
    ui->ComboCodRef->setText(referencia);
    // The data module is created with this screen as parent, so the next call finds it again here
    // and does not open a second one.
    auto *historico = findChild<TDmhispro *>();
    if (!historico)
        historico = new TDmhispro(dm_->Db(), this);
    if (!historico->AbreProduto(referencia))
        return;
    Query &p = *historico->Produto;
    gradeFilmat_ = p.FieldByName(u"FILMAT"_s).AsString();
    gradeCodmat_ = p.FieldByName(u"CODMAT"_s).AsString();
    gradeCodcor_ = p.FieldByName(u"CODCOR"_s).AsInteger();
    gradeCodtam_ = p.FieldByName(u"CODTAM"_s).AsInteger();
    gradeConhecida_ = true;
    ui->edGraDESMAT->setText(p.FieldByName(u"DESMAT"_s).AsString());
    ui->edGraESPMAT->setText(p.FieldByName(u"ESPMAT"_s).AsString());
    ui->edGraITEDIV->setText(p.FieldByName(u"ITEDIV"_s).AsString());
    ui->edGraITESUB->setText(p.FieldByName(u"ITESUB"_s).AsString());
}

void TfrmFmcPre::edNUMNOTExit()
{
    // A note number is right-aligned in nine places: "1234" gets five blanks before it. An empty
    // field is left empty, because padding it would turn nothing into a string of blanks.
    if (Preenchido(ui->edNUMNOT->text()))
        ui->edNUMNOT->setText(ui->edNUMNOT->text().trimmed().rightJustified(9, u' '));
}

void TfrmFmcPre::edSUBSERExit()
{
    // The sub-series follows the same pattern in three places, so "1" becomes two blanks and "1".
    if (Preenchido(ui->edSUBSER->text()))
        ui->edSUBSER->setText(ui->edSUBSER->text().trimmed().rightJustified(3, u' '));
}

// ---------------------------------------------------------------- the search

QString TfrmFmcPre::Ordem() const
{
    // The three orders lead with the document, the product or the price table, and each ends in
    // PRECAL to settle ties. The default also covers a combo with nothing chosen.
    switch (ui->DBComboOrd->currentIndex()) {
    case 1: return u" ORDER BY FPV.DESMAT, FPV.ESPMAT, FPV.ORDDIV, FPV.ORDSUB, FPV.DESPRE, FPV.DOCUME, FPV.PRECAL "_s;
    case 2: return u" ORDER BY FPV.DESPRE, FPV.DESMAT, FPV.ESPMAT, FPV.ORDDIV, FPV.ORDSUB, FPV.DOCUME, FPV.PRECAL "_s;
    default: return u" ORDER BY FPV.DOCUME, FPV.DESMAT, FPV.ESPMAT, FPV.ORDDIV, FPV.ORDSUB, FPV.DESPRE, FPV.PRECAL "_s;
    }
}

QStringList TfrmFmcPre::Condicoes(bool paraCusto, bool &ok)
{
    // Builds the conditions as fragments that start with AND and refer to the alias FPV, so they
    // fit after an existing WHERE. With paraCusto the latest purchase condition is left out and
    // the others stay the same. When the dates cannot be built, ok turns false and the list is
    // empty, which the caller must not take for "no filter".
    ok = true;
    QStringList c;
    const bool compra = ui->rbCompra->isChecked();
    const QString filfor = Codigo(ui->edParFil), codfor = ui->ComboDlgPar->text();
    // The supplier condition needs the box, the branch and the code together, and the state is
    // added inside it, so a state alone never filters.
    if (ui->CheckBoxPar->isChecked() && Preenchido(filfor) && Preenchido(codfor)) {
        c << u"   AND FPV.FILFOR = %1  AND FPV.CODFOR =  %2"_s.arg(QuotedStr(filfor), QuotedStr(codfor));
        if (ui->DBPARUF->currentIndex() >= 0 && Preenchido(ui->DBPARUF->currentText()))
            c << u"   AND FPV.UF_FOR = %1"_s.arg(QuotedStr(ui->DBPARUF->currentText()));
    }
    // The variation range: the start as its negative, the end as typed; an emptied end has no
    // limit.
    Field &ini = dm_->MemVar->FieldByName(u"PERCINI"_s), &fim = dm_->MemVar->FieldByName(u"PERCFIM"_s);
    const double percIni = std::abs(ini.AsFloat()), percFim = std::abs(fim.AsFloat());
    // Typing 5 and 10 gives PERDIF BETWEEN -5.0000 AND 10.0000; typing 5 and emptying the end
    // gives PERDIF >= -5.0000. When both values are zero there is no condition at all.
    if (percIni != 0 || percFim != 0) {
        if (fim.IsNull())
            c << u"   AND FPV.PERDIF >= %1"_s.arg(NumeroSql(-percIni));
        else
            c << u"   AND FPV.PERDIF BETWEEN %1 AND %2"_s.arg(NumeroSql(-percIni), NumeroSql(percFim));
    }
    if (ui->chkDocumento->isChecked()) {
        const QString codfil = ui->edCODFIL->text(), codser = ui->edCODSER->text(), subser = ui->edSUBSER->text(),
                      numnot = ui->edNUMNOT->text();
        if (Preenchido(codfil))
            c << u"   AND FPV.CODFIL     = %1"_s.arg(QuotedStr(codfil));
        // The series is padded on the right to two places, unlike the sub-series and the number,
        // which are padded on the left: "1" is compared as "1" and one blank.
        if (Preenchido(codser))
            c << u"   AND FPV.CODSER     = %1"_s.arg(QuotedStr(codser.leftJustified(2, u' ')));
        if (Preenchido(subser))
            c << u"   AND FPV.SUBSER     = %1"_s.arg(QuotedStr(subser));
        else if (Preenchido(codser) && Preenchido(numnot))
            // a blank sub-series is none, whether stored empty, in blanks or null
            c << u"   AND COALESCE(LENGTH(TRIM(FPV.SUBSER)), 0) = 0"_s;
        if (Preenchido(numnot))
            c << u"   AND FPV.NUMNOT     = %1"_s.arg(QuotedStr(numnot));
    }
    if (ui->CheckBoxGrade->isChecked() && gradeConhecida_) {
        c << u"   AND FPV.FILMAT     = %1 AND FPV.CODMAT = %2"_s.arg(QuotedStr(gradeFilmat_), QuotedStr(gradeCodmat_));
        c << u"   AND FPV.CODCOR     = %1 AND FPV.CODTAM = %2"_s.arg(QuotedStr(QString::number(gradeCodcor_)),
                                                                    QuotedStr(QString::number(gradeCodtam_)));
    }
    if (ui->CheckProduto->isChecked() && Preenchido(produtoFilmat_) && Preenchido(produtoCodmat_))
        c << u"   AND FPV.FILMAT     = %1 AND FPV.CODMAT = %2"_s.arg(QuotedStr(produtoFilmat_), QuotedStr(produtoCodmat_));
    if (ui->CheckBoxDepto->isChecked() && ui->ComboDepto->currentIndex() >= 0)
        c << u"   AND FPV.DEPART = %1"_s.arg(QuotedStr(Codigo(ui->ComboDepto)));
    QCheckBox *caixas[] = {ui->CheckBoxClasse1, ui->CheckBoxClasse2, ui->CheckBoxClasse3, ui->CheckBoxClasse4};
    QComboBox *classes[] = {ui->ComboClasse1, ui->ComboClasse2, ui->ComboClasse3, ui->ComboClasse4};
    for (int i = 0; i < 4; ++i)
        if (caixas[i]->isChecked() && classes[i]->currentIndex() >= 0)
            c << u"   AND FPV.CLASS%1 = %2"_s.arg(i + 1).arg(QuotedStr(Codigo(classes[i])));
    if (ui->cbDtAtualizacao->isChecked() && ui->cbDtAtualizacao->isEnabled())
        c << u"   AND %1"_s.arg(PeriodoSQL(u"FPV.ATU_EM"_s, ui->edInicial->date(), ui->edFinal->date()));
    // Purchases with ATUCUS equal to F stay out, and so does a null there, since a comparison with
    // null is not true in SQL.
    if (compra)
        c << u"   AND FPV.ATUCUS <> 'F'"_s;
    // The comparison is strict: a price formed on the chosen day itself is not listed.
    if (ui->cb_formacao->isChecked())
        c << u"   AND FPV.GRA_DATFPV < TO_DATE( %1, 'DD/MM/YYYY')"_s.arg(
            QuotedStr(ui->ed_anterior->date().toString(u"dd/MM/yyyy"_s)));
    // The row is kept when the branch, sequence and item recorded in the three GRA_ columns are
    // its own, which leaves the purchase those columns point to.
    if (compra && ui->rbUltima->isChecked() && !paraCusto)
        c << u"   AND FPV.GRA_FILCOM = FPV.CODFIL"_s << u"   AND FPV.GRA_SEQCOM = FPV.SEQUEN"_s
          << u"   AND FPV.GRA_ITECOM = FPV.NUMITE"_s;
    if (compra) {
        QStringList datas;
        try {
            ui->FiltroData->MontaCondicoes(datas);
        } catch (const Exception &e) {
            ExibeMensagem(e.Message(), kAviso, TipoMensagem::Aviso);
            ok = false;
            return {};
        }
        // The date conditions are alternatives among themselves, so a purchase within either of
        // two filled ranges is listed. The parentheses are needed because AND binds tighter than
        // OR; without them one matching date would bypass the other filters.
        if (!datas.isEmpty())
            c << u" AND ("_s + datas.join(u" OR "_s) + u")"_s;
    }
    const QString selecao = ui->cmbSelecionaTabela->currentData().toString();
    const QStringList tabela = ui->cmbTabelaPrecos->currentData().toStringList();
    if ((selecao == u"S"_s || selecao == u"E"_s) && tabela.size() == 2) {
        // The key joins branch and code, so branch "001" and table "12" give "00112". For E,
        // COALESCE gives rows without a table something to compare, so they are not dropped as
        // null. S also compares the two columns separately.
        const QString chave = QuotedStr(tabela[0] + tabela[1]);
        if (selecao == u"S"_s)
            c << u"   AND COALESCE(FPV.FILPRE,'')||COALESCE(FPV.CODPRE,0) =  %1"_s.arg(chave)
              << u"   AND FPV.FILPRE = %1"_s.arg(QuotedStr(tabela[0]))
              << u"   AND FPV.CODPRE =   %1"_s.arg(QString::number(tabela[1].toInt()));
        else
            c << u"   AND COALESCE(FPV.FILPRE,'')||COALESCE(FPV.CODPRE,0) <> %1"_s.arg(chave);
    } else if (selecao == u"A"_s) {
        c << u"   AND FPV.TPR_SIGNAT >= 0"_s;
    }
    return c;
}

void TfrmFmcPre::btPesquisarClick()
{
    try {
        Prepara();
    } catch (const std::exception &e) {
        TfrmMsgDBError::TrataExcecaoAplicacao(e);
        return;
    }
    // The focused field is remembered before the button takes the focus. A search started with F4
    // begins while the user is still in a field, and step 2 uses this to finish that field's
    // padding or lookup.
    QWidget *foco = focusWidget();
    ui->btPesquisar->setFocus();
    // A percentage still being edited is posted first, so the checks and the conditions see the
    // typed value.
    if (dm_->MemVar->Editing())
        dm_->MemVar->Post();
    // 1. the checks
    if (ui->cbDtAtualizacao->isChecked() && ui->edInicial->date() > ui->edFinal->date()) {
        ExibeMensagem(u"No filtro \"Data de atualização do custo\" o período informado é inválido!"_s, kAviso,
                      TipoMensagem::Aviso);
        return;
    }
    // Simulation counts just with the catalogue origin, and it needs the option switched on in the
    // database; otherwise the search ends before touching anything.
    if (ui->rbCadastro->isChecked() && ui->cdPorSimulacao->isChecked() && !dm_->PrecoSimuladoAtivo()) {
        ExibeMensagem(u"Formação por Preço Simulado não está ativada na base.\r\nPara ativá-la é necessário ir em: "
                      u"\r\nLJConfig >>> Outros >>> Ambiente >>> Guia \"Produto\" >>> Guia \"Formação de Preço de "
                      u"Venda\"\r\ne habilitar opção \"Habilitar Formação por Preço Simulado\""_s,
                      kAviso, TipoMensagem::Aviso);
        return;
    }
    if (ui->CheckBoxDepto->isChecked() && ui->ComboDepto->currentIndex() < 0) {
        ExibeMensagem(u"Preencha o campo departamento do produto!"_s, kAviso, TipoMensagem::Aviso);
        return;
    }
    QCheckBox *caixas[] = {ui->CheckBoxClasse1, ui->CheckBoxClasse2, ui->CheckBoxClasse3, ui->CheckBoxClasse4};
    QComboBox *classes[] = {ui->ComboClasse1, ui->ComboClasse2, ui->ComboClasse3, ui->ComboClasse4};
    for (int i = 0; i < 4; ++i)
        if (caixas[i]->isChecked() && classes[i]->currentIndex() < 0) {
            ExibeMensagem(u"Preencha o campo "_s + caixas[i]->text() + u" do produto!"_s, kAviso, TipoMensagem::Aviso);
            return;
        }
    // 2. the fields left last, the range as absolute values
    ui->btOk->setEnabled(false);
    if (foco == ui->ComboDlgPar)
        ComboDlgParExit();
    else if (foco == ui->edSUBSER)
        edSUBSERExit();
    else if (foco == ui->edNUMNOT)
        edNUMNOTExit();
    {
        Query &m = *dm_->MemVar;
        m.Edit();
        Field &ini = m.FieldByName(u"PERCINI"_s);
        Field &fim = m.FieldByName(u"PERCFIM"_s);
        // A typed -5 is stored and shown as 5; Condicoes adds the minus sign to the start by
        // itself. An emptied end stays null, because null means no upper limit there and zero
        // would be one.
        ini.SetAsFloat(std::abs(ini.AsFloat()));
        if (!fim.IsNull())
            fim.SetAsFloat(std::abs(fim.AsFloat()));
        m.Post();
        // The row goes back into editing so the range boxes can be typed in again after the
        // search.
        m.Edit();
    }
    // 3. the slow search
    const bool documentoCompleto = Preenchido(ui->edCODFIL->text()) && Preenchido(ui->edCODSER->text())
                                   && Preenchido(ui->edSUBSER->text()) && Preenchido(ui->edNUMNOT->text());
    // The question is skipped with a supplier filter, with FormadoPeloCadastro set, or with a
    // complete document together with the product box. A complete document alone still asks. Any
    // answer but 6 ends the search.
    if (!ui->CheckBoxPar->isChecked() && !FormadoPeloCadastro && !(documentoCompleto && ui->CheckProduto->isChecked())
        && ExibeMensagem(u"Esta pesquisa poderá fazer uma busca demorada.\r\nConfirma mesmo assim?"_s,
                         u"Pesquisa pedido"_s, TipoMensagem::Pergunta) != 6)
        return;
    // 4. the keys of the chosen filters
    if (ui->CheckBoxPar->isChecked() && (!Preenchido(Codigo(ui->edParFil)) || !Preenchido(ui->ComboDlgPar->text()))) {
        ExibeMensagem(u"Preencha os dados do parceiro!"_s, kAviso, TipoMensagem::Aviso);
        return;
    }
    // These checks look at the visible fields, while Condicoes uses the keys confirmed by the
    // lookup.
    if (ui->CheckProduto->isChecked()
        && (!Preenchido(Codigo(ui->EdtFilialPro)) || !Preenchido(ui->comboDlgcodigo->text()))) {
        ExibeMensagem(u"Preencha os dados do produto!"_s, kAviso, TipoMensagem::Aviso);
        return;
    }
    if (ui->CheckBoxGrade->isChecked() && !Preenchido(ui->ComboCodRef->text())) {
        ExibeMensagem(u"Preencha a referência do item de grade!"_s, kAviso, TipoMensagem::Aviso);
        return;
    }
    bool ok = true;
    const QStringList condicoes = Condicoes(false, ok);
    // The date panel has already shown its message by now. The second call to Condicoes reads the
    // same fields, so its result is not tested again.
    if (!ok)
        return;
    const QStringList condicoesCusto = Condicoes(true, ok);
    const QString visao = ui->rbCompra->isChecked() ? kVisaoCompra : kVisaoCadastro;
    const bool porMarkup = ui->cbOrigemPreco->currentData().toString() == u"M"_s;
    Query &q = ItensCompra();
    try {
        WaitCursor espera;
        // 5. the average costs, committed before the list is read
        dm_->AtualizaCustoMedio(visao, condicoesCusto);
        // 6. and 7. the rows, each recalculated from its stored profit or markup
        dm_->AbreItens(visao, porMarkup, condicoes, Ordem());
        // Nothing matched: the query is closed and the filters remain enabled, because
        // HabilitaLista has not been called yet.
        if (q.IsEmpty()) {
            q.Close();
            ExibeMensagem(ui->rbCadastro->isChecked() ? u"Nenhum produto satisfaz a condição!"_s
                                                      : u"Nenhuma compra satisfaz a condição!"_s,
                          kAviso, TipoMensagem::Aviso);
            return;
        }
        Congelado([&] {
            // RestauraLinha works on the current row and can leave it in editing, so the row is
            // posted before moving on. The walk ends back at the first row, which is the one shown
            // to the user.
            for (q.First(); !q.Eof(); q.Next()) {
                RestauraLinha();
                if (q.Editing())
                    q.Post();
            }
            q.First();
        });
    } catch (const std::exception &e) {
        // An error in the costs, the opening or the recalculation closes the query, so a list
        // recalculated in part is never offered for programming.
        q.Close();
        TfrmMsgDBError::TrataExcecaoAplicacao(e);
        return;
    }
    // 8. formats and the list's panel
    for (int i = 0; i < q.FieldCount(); ++i) {
        Field &f = q.Fields(i);
        // Integer fields are skipped, since codes and counters should not show decimals.
        if (f.IsNumeric() && f.DataType() != FieldType::Integer && f.DataType() != FieldType::SmallInt)
            f.SetDisplayFormat(u"#,##0.0000"_s);
    }
    // The tax and freight rates override the four decimals just set, so this loop has to follow
    // the general one.
    for (const char *c : {"IPIITE", "ICMITE", "ALIFRE"})
        q.FieldByName(QString::fromLatin1(c)).SetDisplayFormat(u"#,##0.00"_s);
    q.FieldByName(u"MULTIP"_s).SetDisplayFormat(u"#,##0.0000"_s);
    // The list is enabled before the focus moves, because a disabled grid cannot take it. This
    // also enables btOk again, which the search had switched off.
    HabilitaLista(true);
    MostraLinha();
    ui->grdItens->setFocus();
}

// ---------------------------------------------------------------- programming and printing

bool TfrmFmcPre::ProgramaPrecos(bool AtualizaMarkup, bool AtualizaLucro)
{
    // a cell still being typed in reaches the row before the rows are read
    ui->btOk->setFocus();
    Query &q = ItensCompra();
    // Posting makes the last change part of the row, so the programming reads it like the others.
    if (q.Active() && q.Editing())
        q.Post();
    bool programado = false;
    Congelado([&] {
        programado = ProgramaPrecosFPV(this, dm_->Db(), q, UsuarioFilial, UsuarioCodigo,
                                       AtualizaMarkup, AtualizaLucro);
    });
    // Just a successful run clears the screen. Otherwise the list and its marks stay for another
    // try, and closeEvent uses the false result to keep the window open.
    if (programado)
        LimpaTela();
    return programado;
}

void TfrmFmcPre::Imprime()
{
    // Taking the focus away ends an open cell edit, so the printout shows the value just typed.
    // Unlike ProgramaPrecos, printing leaves the list as it is.
    if (QWidget *w = QApplication::focusWidget())
        w->clearFocus();
    ImprimeFormacaoPreco(this, ItensCompra());
}
