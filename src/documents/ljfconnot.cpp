/*
 * Shows one stored sale document and lets it be changed: the branch, series, ECF and number pick
 * it, and the tabs below hold its parts. Interactive loads pass through Carrega, which completes
 * the key, asks about unsaved changes, opens the data module's queries and lets CarregaDocumento
 * fill the controls and enable them by permission and by the document's values. Edits go into
 * those queries, whose signals come back here to switch the buttons, and whose hooks point at this
 * screen until its destructor clears them. Filling the tabs, and saving by F12, are left to an
 * extension object made by a replaceable factory. LimpaTela brings the empty state back after an
 * unknown key, a failed load or an accepted undo.
 */
#include "documents/ljfconnot.h"
#include "ui_ljfconnot.h"

#include "documents/ljdconnot.h"
#include "documents/ljdvlfin.h"
#include "documents/ljfvlfin.h"
#include "foundation/ljuenumeradores.h"
#include "foundation/ljufnger_config.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_texto.h"
#include "lookups/ljflcpar.h"
#include "lookups/ljlocalizadores.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "shell/ljddomin.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfprinc_sessao.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QString>
#include <QTextCursor>
#include <QToolButton>
#include <QWidget>
#include <memory>

using namespace Qt::StringLiterals;

// Set by the constructor to the newest screen; the destructor clears it only while it still points
// at the screen being destroyed.
TFrmConNot *FrmConNot = nullptr;

namespace {

// Domain lists of the screen's combos.
constexpr int ListaFilial = 31;
constexpr int ListaUnidadeNegocio = 38;
constexpr int ListaVendedor = 55;
constexpr int ListaDominioCodigo = 156;

const QString kPerguntaAbandono = u"Foram alterados dados da venda. Deseja abandonar as alterações?"_s;
const QString kTituloAbandono = u"Abandono de alteração"_s;
// Written to DOCNFP when ck_docnfp is ticked, and compared with DOCNFP after a load to decide
// whether the box shows ticked.
const QString kDocumentoNaoExportado = u"00000000000000"_s;
constexpr int kTamanhoObservacao = 3500;

// A static inside the function is built on first use, so a factory may be registered while other
// files' globals are still being initialised.
CriadorExtensaoConNot &criadorExtensao()
{
    static CriadorExtensaoConNot criador;
    return criador;
}

// A control switched on or off; a box is painted by the conventions, a button keeps its colours.
void Habilita(QWidget *w, bool habilitado, const QColor &cor = CorHabilitado())
{
    if (qobject_cast<QAbstractButton *>(w))
        w->setEnabled(habilitado);
    else
        HabilitaCampo(w, habilitado, cor);
}

// A bound edit the user may type into, or not.
void SomenteLeitura(QLineEdit *edit, bool somenteLeitura)
{
    edit->setProperty("SomenteLeitura", somenteLeitura);
    edit->setReadOnly(somenteLeitura);
}

// Null and empty text count as different, which AsString alone might not tell apart; two nulls are
// equal.
bool MesmoTexto(const Field &a, const Field &b)
{
    return a.IsNull() == b.IsNull() && a.AsString() == b.AsString();
}

// Redrawing of the screen stops while a document loads, and comes back however the load ends.
class SemRedesenho {
public:
    explicit SemRedesenho(QWidget *w) : w_(w) { w_->setUpdatesEnabled(false); }
    ~SemRedesenho() { Retoma(); }
    // Called early when a message is about to be shown, and again by the destructor; switching
    // updates on twice does no harm.
    void Retoma() { w_->setUpdatesEnabled(true); }

private:
    // Not owned; the widget must outlive the guard.
    QWidget *w_;
};

} // namespace

void DefineExtensaoConNot(CriadorExtensaoConNot criador)
{
    // Takes effect for screens created afterwards, since the constructor calls the factory once
    // and keeps the object it made.
    criadorExtensao() = std::move(criador);
}

// The pointer returned by new is dropped: the method relies on the data module's constructor
// setting DmConsultaNota, and on qApp owning the object. The screen never deletes it.
TDmConsultaNota &TFrmConNot::Dados() const
{
    // Created once at start-up; a screen opened without it creates the program's instance.
    if (!DmConsultaNota)
        new TDmConsultaNota(qApp);
    return *DmConsultaNota;
}

// With no factory registered the plain TExtensaoConNot serves. In the body the order counts:
// setupUi comes before any use of ui, and the event filter goes in before EstadoVazio, so that
// switching btOk off already reaches btMenuOk.
TFrmConNot::TFrmConNot(QWidget *parent)
    : QWidget(parent), ui(new Ui::TFrmConNot),
      extensao_(criadorExtensao() ? criadorExtensao()() : std::make_unique<TExtensaoConNot>())
{
    ui->setupUi(this);
    // An accepted close deletes the screen, so it has to be created with new, and a pointer kept
    // elsewhere must not be used after that. A close event that is ignored leaves it alive.
    setAttribute(Qt::WA_DeleteOnClose);
    FrmConNot = this;
    TDmConsultaNota &dm = Dados();

    ui->EdECF->SetEditMask(u"999;0; "_s);
    ui->Ednota->SetEditMask(u"999999;0; "_s);
    // The series is typed in upper case, two characters at most.
    ui->cb_Serie->setInsertPolicy(QComboBox::NoInsert);
    // lineEdit() is null unless the form makes the combo editable, so that property must stay set
    // there.
    QLineEdit *serie = ui->cb_Serie->lineEdit();
    serie->setMaxLength(2);
    // setText emits textChanged but not textEdited, so the slot does not call itself. It also
    // sends the cursor to the end, hence the saved position: typing a in front of B gives AB with
    // the cursor still after the A.
    connect(serie, &QLineEdit::textEdited, this, [serie](const QString &texto) {
        const int posicao = serie->cursorPosition();
        serie->setText(texto.toUpper());
        serie->setCursorPosition(posicao);
    });
    ui->splObservacoes->SetAlign(alTop);
    ui->splParcelas->SetAlign(alBottom);
    ui->DBCMSIND->setDecimals(2);
    ui->DBCMSIND->setSingleStep(1);
    ui->DBCMSIND->setRange(0, 99);
    // Fixes the decimal comma whatever the language of the system.
    ui->DBCMSIND->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    for (QLineEdit *texto : {static_cast<QLineEdit *>(ui->TIPO_DEVOLUCAO), static_cast<QLineEdit *>(ui->TIPO_ESTORNO)}) {
        texto->setFrame(false);
        QFont fonte = texto->font();
        fonte.setBold(true);
        texto->setFont(fonte);
        QPalette p = texto->palette();
        p.setColor(QPalette::Text, Qt::red);
        // The background of the window makes the two boxes read as bold red labels rather than as
        // inputs.
        p.setColor(QPalette::Base, palette().color(QPalette::Window));
        texto->setPalette(p);
    }
    // Shown, never chosen by the user.
    for (QComboBox *mostra : {static_cast<QComboBox *>(ui->FLGEST), static_cast<QComboBox *>(ui->DBFLGNFE)}) {
        mostra->setFocusPolicy(Qt::NoFocus);
        // The wheel can change a combo without a click, so the mouse is shut out as well as the
        // focus.
        mostra->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The observations hold at most 3500 characters.
    for (QPlainTextEdit *obs : {ui->rtObs, ui->rtObsFat})
        connect(obs, &QPlainTextEdit::textChanged, this, [obs] {
            const QString texto = obs->toPlainText();
            if (texto.size() <= kTamanhoObservacao)
                return;
            // Without the blocker setPlainText would emit textChanged and enter this slot again.
            // The cut is made at the end, wherever the typing was: 20 characters pasted at the
            // start of a text of 3490 make 3510, and the last 10 are lost.
            const QSignalBlocker bloqueio(obs);
            obs->setPlainText(texto.left(kTamanhoObservacao));
            obs->moveCursor(QTextCursor::End);
        });
    ui->FLGEST->AddItem(u"Em aberta"_s, u"A"_s);
    ui->FLGEST->AddItem(u"Cancelada"_s, u"C"_s);
    ui->FLGEST->AddItem(u"Quitada"_s, u"Q"_s);

    // The header's values in the controls named after them or bound to them.
    for (DBEdit *e : findChildren<DBEdit *>())
        if (e != ui->ed_NomIndicador)
            e->SetDataField(dm.Venda, e->objectName());
    // The names of these controls are not their columns, so the loop above has bound them to the
    // wrong name; this list replaces that binding and must come after it.
    const std::pair<DBEdit *, const char *> ligados[] = {
        {ui->cd_Indicador, "CODGUI"}, {ui->ed_docnfp, "DOCNFP"}, {ui->DBCHAVEA, "CHAVEA"},
        {ui->DBPROAUT, "PROAUT"},     {ui->DBDATAUT, "DATAUT"},  {ui->DBPROCAN, "PROCAN"},
        {ui->DBDATCAN, "DATCAN"},     {ui->DBCHVCAN, "CHVCAN"},  {ui->DBSATCAN, "SATCAN"},
    };
    for (const auto &[edit, campo] : ligados)
        edit->SetDataField(dm.Venda, QLatin1String(campo));
    ui->ed_NomIndicador->SetDataField(dm.qr_Parceiro, u"NOMCLI"_s);
    ui->DBCODCTR->SetDataField(dm.Venda, u"CODCTR"_s);
    ui->FLGEST->SetDataField(dm.Venda, u"FLGEST"_s);
    ui->cb_apeven->SetDataField(dm.Venda, u"USUVEN"_s);
    ui->cb_vdd_principal->SetDataField(dm.Venda, u"USUVENP"_s);
    ui->ed_IndFil->SetDataField(dm.Venda, u"FILGUI"_s);
    ui->DBFLGNFE->SetDataField(dm.Venda, u"FLGNFE"_s);
    ui->CB_IMPRIM->SetDataField(dm.Venda, u"IMPRIM"_s);
    ui->CB_IMPRIM->SetValues(u"T"_s, u"F"_s);

    // The commission percentage follows the header's row.
    auto mostraComissao = [this] {
        Query *v = Dados().Venda;
        // Without the blocker setValue would emit valueChanged, whose slot puts the header into
        // edit, and merely showing a document would count as changing it.
        const QSignalBlocker bloqueio(ui->DBCMSIND);
        // A closed or empty header, or one without the column, shows 0.
        Field *f = v->Active() && !v->IsEmpty() ? v->FindField(u"CMSIND_PER"_s) : nullptr;
        ui->DBCMSIND->setValue(f ? f->AsFloat() : 0);
    };
    for (auto sinal : {&Query::opened, &Query::closed, &Query::scrolled, &Query::stateChanged})
        connect(dm.Venda, sinal, this, mostraComissao);
    connect(dm.Venda, &Query::recordChanged, this, mostraComissao);
    connect(ui->DBCMSIND, &QDoubleSpinBox::valueChanged, this, [this](double valor) {
        Query *v = Dados().Venda;
        if (!v->Active() || v->IsEmpty())
            return;
        // The write may come back through recordChanged to mostraComissao, whose blocker ends the
        // round trip.
        v->Edit();
        v->FieldByName(u"CMSIND_PER"_s).SetAsFloat(valor);
    });

    auto *kit = new QButtonGroup(this);
    kit->setObjectName(u"grupoKit"_s);
    kit->addButton(ui->rgKit_0, 0);
    kit->addButton(ui->rgKit_1, 1);
    kit->addButton(ui->rgKit_2, 2);
    // Changing the kit toggles two buttons, the one let go and the one taken; only the second may
    // load, or the document would be opened twice.
    connect(kit, &QButtonGroup::idToggled, this, [this](int, bool marcado) {
        if (marcado)
            EdnotaExit(nullptr);
    });

    connect(ui->btBusca, &QPushButton::clicked, this, [this] { btBuscaClick(); });
    connect(ui->btDesfaz, &QPushButton::clicked, this, [this] { btDesfazClick(); });
    connect(ui->btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(ui->btCliente, &QToolButton::clicked, this, [this] { AtribuiCliente(QString(), QString()); });
    // activated comes only from a choice of the user, so the indexes set while a document loads do
    // not write addresses back to the header.
    connect(ui->cb_EndEnt, &QComboBox::activated, this,
            [this] { EscolheEndereco(ui->cb_EndEnt, *Dados().qrEndEnt, "FILENT", "ENDENT"); });
    connect(ui->cb_EndCob, &QComboBox::activated, this,
            [this] { EscolheEndereco(ui->cb_EndCob, *Dados().qrEndCob, "FILCOB", "ENDCOB"); });
    connect(ui->cb_EndFat, &QComboBox::activated, this,
            [this] { EscolheEndereco(ui->cb_EndFat, *Dados().qrEndFat, "FILFAT", "ENDFAT"); });

    // Editing: the salespeople, the indicator, the consumer document, the observations.
    connect(ui->cb_apeven, &QComboBox::activated, this, [this] { EscolheVendedor(ui->cb_apeven, "FILVEN", "CODVEN"); });
    connect(ui->cb_vdd_principal, &QComboBox::activated, this,
            [this] { EscolheVendedor(ui->cb_vdd_principal, "FILVDP", "CODVDP"); });
    connect(ui->btIndicador, &QToolButton::clicked, this, [this] { BuscaIndicador(QString(), QString()); });
    connect(ui->btnFinanceiro, &QPushButton::clicked, this, [this] { btnFinanceiroClick(); });
    // clicked is not emitted by setChecked, so ticking the box during a load does not rewrite the
    // document number.
    connect(ui->ck_docnfp, &QCheckBox::clicked, this, [this](bool marcado) {
        Query *v = Dados().Venda;
        if (!v->Active() || v->IsEmpty())
            return;
        v->Edit();
        Field &documento = v->FieldByName(u"DOCNFP"_s);
        if (marcado) {
            documento.SetAsString(kDocumentoNaoExportado);
        } else {
            // OLD_DOCNFP carries the earlier number as text, with a null written as the word NULL;
            // the test turns it back into a real null instead of storing that word.
            const QString antes = v->FieldByName(u"OLD_DOCNFP"_s).AsString();
            if (antes == u"NULL"_s)
                documento.Clear();
            else
                documento.SetAsString(antes);
        }
        Habilita(ui->ed_docnfp, !marcado);
    });
    connect(ui->CB_IMPRIM, &QCheckBox::clicked, this, [this] { AoAlterar(); });
    // Qt calls slots in the order they were connected, so the text reaching AoEditarObservacao has
    // already been cut to the limit by the slot connected earlier.
    for (QPlainTextEdit *obs : {ui->rtObs, ui->rtObsFat})
        connect(obs, &QPlainTextEdit::textChanged, this,
                [this, obs] { AoEditarObservacao(obs, obs == ui->rtObs ? "OBSERV" : "OBSFIS"); });
    // Every change of the document, of any kind, enables "&Desfaz" and the close question.
    for (Query *q : {dm.Venda, dm.qrLanca, dm.qrDin_Itens, dm.qrVendedores})
        connect(q, &Query::recordChanged, this, [this] { AoAlterar(); });
    connect(dm.qrVendedores, &Query::rowsChanged, this, [this] { AoAlterar(); });
    // A change of a posting also keeps "&Busca" from loading another document.
    connect(dm.qrLanca, &Query::recordChanged, this, [this] {
        // Signals raised while Carrega is filling the screen are not changes of the user, hence
        // the test of both flags.
        if (carregado_ && !carregando_ && Dados().qrLanca->UpdatesPending())
            ui->btBusca->setEnabled(false);
    });
    // The plate is noted as the row enters edit, because by the time BeforePost runs the field
    // already holds what was typed.
    dm.qrLanca->AfterEdit = [this](Query &q) {
        const Field &placa = q.FieldByName(u"PLACAS"_s);
        placaAntes_ = placa.AsString();
        placaArmazenada_ = placa.OldValue();
    };
    dm.qrDin_Itens->AfterEdit = [this](Query &q) { cestAntes_ = q.FieldByName(u"CODCES"_s).AsString(); };
    dm.qrLanca->BeforePost = [this](Query &q) { ConfirmaPlaca(q); };
    dm.qrDin_Itens->BeforePost = [this](Query &q) { ConfirmaItem(q); };
    dm.qrVendedores->BeforePost = [this](Query &q) { ConfirmaVendedor(q); };
    // Installed on the application rather than on each control, so that controls the extension
    // adds to the tabs later are covered too.
    qApp->installEventFilter(this);

    // Creation: the tabs' own preparation, then the configuration the screen keeps.
    extensao_->AoCriar(*this);
    QString sisdfe;
    dm.LeConfiguracao(MultiplosVendedores, sisdfe);
    // A setting outside the known values counts as off. Text that is not a number is not caught by
    // toInt, which gives 0, and so is judged by MensageriaParaBoolean like any other value.
    try {
        MensageriaNFe = !sisdfe.isEmpty() && TEnum::MensageriaParaBoolean(sisdfe.toInt());
    } catch (const EEnumeradorInvalido &) {
        MensageriaNFe = false;
    }
    // The branches are there before the first show, for a caller that fills the key first.
    PreencheComboDominio(ui->Edfilial, ListaFilial);
    EstadoVazio();
    // EstadoVazio does not handle these three, so their starting state is set here;
    // CarregaDocumento switches them on.
    Habilita(ui->CB_IMPRIM, false);
    Habilita(ui->rtObs, false);
    Habilita(ui->rtObsFat, false);
}

TFrmConNot::~TFrmConNot()
{
    // Comes first, so that no event sent during the teardown reaches eventFilter, which reads ui.
    qApp->removeEventFilter(this);
    // The data module belongs to the application and normally outlives the screen, so hooks left
    // in place would call into a destroyed object. The connections need no such care: Qt drops
    // them with their receiver. The pointer is null when the module went first.
    if (DmConsultaNota) {
        DmConsultaNota->qrLanca->AfterEdit = nullptr;
        DmConsultaNota->qrDin_Itens->AfterEdit = nullptr;
        DmConsultaNota->qrLanca->BeforePost = nullptr;
        DmConsultaNota->qrDin_Itens->BeforePost = nullptr;
        DmConsultaNota->qrVendedores->BeforePost = nullptr;
    }
    if (FrmConNot == this)
        FrmConNot = nullptr;
    // Frees only the structure of pointers; the widgets are children of the screen and go with it.
    delete ui;
}

// Gives the id assigned in the constructor, 0 to 2, or -1 while no button is ticked.
int TFrmConNot::KitEscolhido() const
{
    return findChild<QButtonGroup *>(u"grupoKit"_s)->checkedId();
}

// Acts as a click of the user, so a change of kit also loads the document again through idToggled.
// Clicking the kit already ticked toggles nothing and loads nothing. The value must be 0, 1 or 2,
// since another id has no button.
void TFrmConNot::DefineKit(int kit)
{
    findChild<QButtonGroup *>(u"grupoKit"_s)->button(kit)->click();
}

bool TFrmConNot::DocumentoAlterado() const
{
    return Dados().DocumentoAlterado();
}

// ---------------------------------------------------------------- show

void TFrmConNot::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show: a screen brought to the front again keeps its document.
    if (mostrado_)
        return;
    mostrado_ = true;
    FormShow();
}

void TFrmConNot::PreencheCombos()
{
    // A caller may have set the key before the first show: the branch and series stay.
    const QString filial = ValorComboDominio(ui->Edfilial);
    PreencheComboDominio(ui->Edfilial, ListaFilial);
    DefineValorComboDominio(ui->Edfilial, filial);
    PreencheComboDominio(ui->ed_IndFil, ListaFilial);
    PreencheComboDominio(ui->cb_apeven, ListaVendedor);
    PreencheComboDominio(ui->cb_vdd_principal, ListaVendedor);
    PreencheComboDominio(ui->DBCODCTR, ListaUnidadeNegocio);
    PreencheComboDominioFiltro(ui->DBFLGNFE, ListaDominioCodigo, u"CODARQ = 'VEN' AND NOMCPO = 'FLGNFE'"_s);
    // The lists were refilled after the combos had been bound, so each one reads its field again
    // to find the value in the new list.
    for (DBComboBox *c : {ui->ed_IndFil, ui->cb_apeven, ui->cb_vdd_principal, ui->DBCODCTR, ui->DBFLGNFE})
        c->Refresh();
    extensao_->AoMostrar(*this);
}

void TFrmConNot::FormShow()
{
    PreencheCombos();
    ui->pgNota->setCurrentIndex(0);
    // clear() empties the edit line as well, so a series set by a caller before the first show is
    // kept aside and put back at the end.
    const QString serie = ui->cb_Serie->currentText();
    ui->cb_Serie->clear();
    ui->cb_Serie->addItems(Dados().Series());
    // Filling an empty combo selects its first item; the index goes back to -1 so that no series
    // appears chosen when none was given.
    ui->cb_Serie->setCurrentIndex(-1);
    ui->cb_Serie->setCurrentText(serie);
    ImprimeAoSalvar = true;
    OrdemAlfabetica = false;
    // A document loaded before the first show (a caller filled the key and loaded it) keeps the
    // panel and the tab its load chose.
    if (!carregado_) {
        ui->pgDetalheParcela->hide();
        ui->splParcelas->hide();
        ui->pgNota->setTabVisible(ui->pgNota->indexOf(ui->tbVendasFaturadas), false);
    }
    // A key left by another screen replaces whatever stands in the fields and is loaded at once;
    // leaving the number field would do the same.
    if (!NotaConsultaFilial().isEmpty()) {
        DefineValorComboDominio(ui->Edfilial, NotaConsultaFilial());
        ui->cb_Serie->setCurrentText(NotaConsultaSerie());
        ui->EdECF->DefineTexto(NotaConsultaECF());
        ui->Ednota->DefineTexto(NotaConsultaNumero());
        EdnotaExit(nullptr);
    }
    // removeTab takes the page out without deleting it, so ui->tbVendedores stays valid. The
    // positions of later tabs shift, which is why tabs are looked up with indexOf instead of by a
    // fixed number.
    if (!MultiplosVendedores)
        ui->pgNota->removeTab(ui->pgNota->indexOf(ui->tbVendedores));
}

// ---------------------------------------------------------------- keys

bool TFrmConNot::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    // The filter sees the events of the whole application. isAncestorOf is true only within the
    // same window, so dialogs opened from this screen keep their own Enter, Esc and function keys.
    if (!w || (w != this && !isAncestorOf(w)))
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        if (!isVisible())
            break;
        auto *tecla = static_cast<QKeyEvent *>(event);
        // Fields of digits: only digits and backspace go in (the consumer document beeps).
        if (w == ui->ed_docnfp || w == ui->DBCHAVEA || w == ui->DBCHVCAN || w == ui->DBSATCAN) {
            // Arrow keys carry no text and backspace carries a control code that is not printable,
            // so both pass; a 7 passes too, while a letter or a hyphen is swallowed.
            const QString texto = tecla->text();
            if (texto.size() == 1 && texto.at(0).isPrint() && !texto.at(0).isDigit()) {
                if (w == ui->ed_docnfp)
                    QApplication::beep();
                return true;
            }
        }
        switch (tecla->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // never reaches the control: no line break is typed into the observations
            focusNextChild();
            return true;
        case Qt::Key_Escape:
            // Unsaved changes are asked about in closeEvent. The deletion on close is deferred to
            // the event loop, so the object still exists when the filter returns.
            close();
            return true;
        case Qt::Key_F12:
            extensao_->Salva(*this);
            return true;
        case Qt::Key_F4:
            btBuscaClick();
            return true;
        default:
            break;
        }
        break;
    }
    case QEvent::FocusIn:
        // The control handles its focus event, and the mouse press that may have caused it, after
        // this filter, and a click would undo the selection; the queued call runs once they are
        // done.
        if (w == ui->Ednota)
            QMetaObject::invokeMethod(ui->Ednota, &QLineEdit::selectAll, Qt::QueuedConnection);
        break;
    case QEvent::FocusOut: {
        // Leaving a field for another control of the screen (not for a dialog or another window).
        QWidget *destino = QApplication::focusWidget();
        // Qt moves the focus before it sends FocusOut, so destino is the control being entered, or
        // null when the focus left the program.
        if (!destino || destino == w || !isAncestorOf(destino))
            break;
        // Customer and indicator codes are looked up right-aligned in six characters: 123 becomes
        // three blanks and 123. Disabling a control can also take its focus away, and the
        // isEnabled tests keep that from starting a lookup.
        if (w == ui->EdECF)
            EdECFExit();
        else if (w == ui->Ednota)
            EdnotaExit(nullptr);
        else if (w == ui->Maskcli && ui->Maskcli->isEnabled())
            AtribuiCliente(ui->Edfilcli->text(), PreencheEsquerda(ui->Maskcli->text(), u' ', 6));
        else if (w == ui->cd_Indicador && ui->cd_Indicador->isEnabled()
                 && !ui->cd_Indicador->text().trimmed().isEmpty())
            BuscaIndicador(ValorComboDominio(ui->ed_IndFil),
                           PreencheEsquerda(ui->cd_Indicador->text().trimmed(), u' ', 6));
        else if (w == ui->DBCMSIND && ui->DBCMSIND->isEnabled())
            DBCMSINDExit();
        else if ((w == ui->cb_apeven || w == ui->cb_vdd_principal) && ValorComboDominio(static_cast<QComboBox *>(w)).isEmpty()) {
            // Erasing the text of a combo does not emit activated, so an emptied salesperson is
            // written to the header when the field is left.
            Query *v = Dados().Venda;
            if (v->Active() && !v->IsEmpty()) {
                v->Edit();
                const bool principal = w == ui->cb_vdd_principal;
                TDmConsultaNota::DefineVendedor(*v, QString(), principal ? "FILVDP" : "FILVEN",
                                                principal ? "CODVDP" : "CODVEN");
            }
        }
        break;
    }
    case QEvent::EnabledChange:
        // btMenuOk copies the state of btOk from here, so code that switches btOk need not know
        // about the second button.
        if (w == ui->btOk)
            ui->btMenuOk->setEnabled(ui->btOk->isEnabled());
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TFrmConNot::EdECFExit()
{
    // 7 becomes 007, while an empty field stays empty instead of turning into a row of zeros.
    const QString ecf = ui->EdECF->Texto().trimmed();
    if (!ecf.isEmpty())
        ui->EdECF->DefineTexto(PreencheEsquerda(ecf, u'0', 3));
}

void TFrmConNot::btBuscaClick()
{
    DefineValorComboDominio(ui->Edfilial, QString());
    // A typed series may leave the index at -1 already, in which case setting it to -1 changes
    // nothing; the text has to be emptied as well.
    ui->cb_Serie->setCurrentIndex(-1);
    ui->cb_Serie->setCurrentText(QString());
    ui->EdECF->clear();
    ui->Ednota->clear();
    EdnotaExit(nullptr);
}

// ---------------------------------------------------------------- loading

void TFrmConNot::EdnotaExit(QObject *)
{
    // Leaving the number, changing the kit, the search and a key left by another screen all come
    // through here, so all of them ask before dropping changes.
    Carrega(true);
}

bool TFrmConNot::PodeAbandonar()
{
    // The question appears only when something changed, and any answer other than yes keeps the
    // changes.
    return !DocumentoAlterado() ||
           ExibeMensagem(kPerguntaAbandono, kTituloAbandono, TipoMensagem::Pergunta) == mb::IDYES;
}

// Used when the user refuses to drop the changes: the key fields and the kit go back to the
// document still on the screen, so that they do not name one that was never loaded.
void TFrmConNot::MostraChaveCarregada()
{
    Query *v = Dados().Venda;
    if (v->Active() && !v->IsEmpty()) {
        DefineValorComboDominio(ui->Edfilial, v->FieldByName(u"CODFIL"_s).AsString());
        ui->cb_Serie->setCurrentText(v->FieldByName(u"CODSER"_s).AsString());
        ui->EdECF->DefineTexto(v->FieldByName(u"NUMECF"_s).AsString());
        ui->Ednota->DefineTexto(v->FieldByName(u"NUMNOT"_s).AsString());
    }
    auto *grupo = findChild<QButtonGroup *>(u"grupoKit"_s);
    // Ticking the button would emit idToggled, whose slot asks for another load.
    const QSignalBlocker bloqueio(grupo);
    grupo->button(kitCarregado_)->setChecked(true);
}

void TFrmConNot::Carrega(bool perguntar)
{
    // The search and the messages move the focus, and leaving a field can ask for a load, so a
    // second call may arrive while the first is still running; it is dropped.
    if (carregando_)
        return;
    carregando_ = true;
    // Resets the flag on every way out, exceptions included; if it stayed set, no later load would
    // run.
    const auto fim = qScopeGuard([this] { carregando_ = false; });

    QString filial = ValorComboDominio(ui->Edfilial);
    // The key is brought to the form used for the lookup: series 1 becomes 1 and a blank, number
    // 123 becomes three blanks and 123.
    QString serie = PreencheDireita(ui->cb_Serie->currentText().toUpper(), u' ', 2);
    QString ecf = ui->EdECF->Texto().trimmed();
    QString numero = PreencheEsquerda(ui->Ednota->Texto().trimmed(), u' ', 6);
    int contador = 0;
    // The key variables are passed to be completed or replaced by the document found, together
    // with its counter. On false nothing has been touched, and the document on the screen stays.
    if (!AbreLocalizaNF(filial, serie, ecf, numero, contador))
        return;
    // Loading again drops what the user changed: only when the user says so.
    if (perguntar && !PodeAbandonar()) {
        MostraChaveCarregada();
        return;
    }
    // Written only after the question was answered, so a refusal never shows the new key over the
    // old document.
    DefineValorComboDominio(ui->Edfilial, filial);
    ui->cb_Serie->setCurrentText(serie);
    ui->EdECF->DefineTexto(ecf);
    ui->Ednota->DefineTexto(numero);

    SemRedesenho redesenho(this);
    try {
        Dados().AbreVenda(filial, ecf, serie, numero, contador);
        if (Dados().Venda->IsEmpty()) {
            // Updates must be back on before the message opens, or the window behind it would not
            // be painted.
            redesenho.Retoma();
            ExibeMensagem(u"Esta nota não existe!"_s, u"Aviso"_s, TipoMensagem::Aviso);
            LimpaTela();
            return;
        }
        CarregaDocumento();
        carregado_ = true;
        kitCarregado_ = KitEscolhido();
        // Has to follow CarregaDocumento: loading itself puts the header into edit and may fill in
        // addresses or the customer's name. Taken earlier, the saved state would make those look
        // like changes of the user.
        Dados().GuardaEstadoCarregado();
    } catch (const std::exception &erro) {
        redesenho.Retoma();
        ExibeMensagem(u"Erro ao abrir nota fiscal."_s + u"\n\r"_s + ExceptionText(erro), u"Erro"_s, TipoMensagem::Erro);
        Dados().Venda->Close();
        Dados().qrDin_Itens->Close();
        LimpaTela();
    }
}

// Expects Venda open on a row, which Carrega has checked. An exception from any step goes up to
// Carrega, which reports it and empties the screen, so carregado_ is never set for a half-filled
// document.
void TFrmConNot::CarregaDocumento()
{
    TDmConsultaNota &dm = Dados();
    Query &venda = *dm.Venda;
    ui->Edfilcli->setText(venda.FieldByName(u"FILCLI"_s).AsString());
    ui->Maskcli->setText(venda.FieldByName(u"CODCLI"_s).AsString());
    MostraObservacoes();

    // The tabs, the address combos (delivery, billing, collection), the cheques and postings.
    extensao_->CarregaItens(*this);
    extensao_->AbreParcelas(*this);
    CarregaEndereco(ui->cb_EndEnt, *dm.qrEndEnt, "FILENT", "ENDENT");
    CarregaEndereco(ui->cb_EndFat, *dm.qrEndFat, "FILFAT", "ENDFAT");
    CarregaEndereco(ui->cb_EndCob, *dm.qrEndCob, "FILCOB", "ENDCOB");
    extensao_->AbrePersonalizados(*this);
    const bool faturamento = venda.FieldByName(u"CODSER"_s).AsString() == u"CC"_s;
    ui->pgNota->setTabVisible(ui->pgNota->indexOf(ui->tbVendasFaturadas), faturamento);
    if (faturamento)
        extensao_->AbreVendasFaturadas(*this);
    extensao_->PreenchePainelPersonalizado(*this);
    dm.AbreCheques();
    dm.AbreLancamentos();
    dm.DefineColunasEditaveisLancamento(false);

    // A posting already processed freezes the customer. The postings stay in browse: a row put
    // into edit would count as changed as soon as the grid or a filter posts it.
    const bool processado = dm.ExisteLancamentoProcessado();
    dm.qrLanca->First();

    const bool trocaCliente = TemPermissao(195) && !processado;
    Habilita(ui->Edfilcli, trocaCliente, CorObrigatorio());
    Habilita(ui->Maskcli, trocaCliente, CorObrigatorio());
    ui->btCliente->setVisible(trocaCliente);
    if (trocaCliente)
        venda.Edit();

    const bool semDetalhe = dm.qrLanca->IsEmpty() && dm.qrCheques->IsEmpty();
    ui->pgDetalheParcela->setVisible(!semDetalhe);
    ui->splParcelas->setVisible(!semDetalhe);
    if (!semDetalhe)
        extensao_->MudancaParcela(*this);

    extensao_->AbreHistorico(*this);
    dm.AbreIndicador(venda.FieldByName(u"FILGUI"_s).AsString(), venda.FieldByName(u"CODGUI"_s).AsString());
    const bool cartas = ExisteFuncionalidade(u"CEE"_s);
    if (cartas)
        extensao_->AbreCartas(*this);
    ui->pgNota->setTabEnabled(ui->pgNota->indexOf(ui->tbCartaCorrecao), cartas);

    HabilitaControlesEditaveis();
    // Called with the document's own customer. Usually nothing differs and what remains is that
    // the address combos are switched on; when the customer's name has changed since, the header
    // takes the new one.
    AtribuiCliente(ui->Edfilcli->text(), PreencheEsquerda(ui->Maskcli->text(), u' ', 6));
    extensao_->HabilitaEdicao(*this);
    ui->pgNota->setCurrentIndex(0);
    ui->CB_IMPRIM->setEnabled(true);
    ui->btOk->setEnabled(true);
    ui->btnFinanceiro->setEnabled(true);
    // a document just loaded has no change of its own yet
    ui->btDesfaz->setEnabled(false);
    ui->btBusca->setEnabled(true);
    Habilita(ui->rtObs, true, CorObrigatorio());
    Habilita(ui->rtObsFat, true, CorObrigatorio());
}

void TFrmConNot::MostraObservacoes()
{
    Query *v = Dados().Venda;
    const bool aberta = v->Active() && !v->IsEmpty();
    auto texto = [&](const char *campo) {
        if (!aberta)
            return QString();
        // Line ends become single line feeds and one trailing break is dropped: A, break, B, break
        // is shown as A, break, B. A second trailing break would stay.
        QString t = ConverteRTFTexto(v->FieldByName(QLatin1String(campo)).AsString()).replace(u"\r\n"_s, u"\n"_s);
        if (t.endsWith(u'\n'))
            t.chop(1);
        return t;
    };
    // Keeps the display from being taken for typing, which would store the text back as a change.
    // A stored text above the limit is therefore shown whole, and is cut only at the first edit.
    const QSignalBlocker obs(ui->rtObs), obsFat(ui->rtObsFat);
    ui->rtObs->setPlainText(texto("OBSERV"));
    ui->rtObsFat->setPlainText(texto("OBSFIS"));
}

// Fills the combo in the order of the query, so index 0 is record 1; CarregaEndereco and
// EscolheEndereco depend on that. The customer is read from the header, which must already hold
// the right one. Ends with nothing chosen and the query past its last row.
void TFrmConNot::ReabreEnderecos(QComboBox *combo, Query &lista)
{
    Query &venda = *Dados().Venda;
    combo->setEnabled(true);
    Dados().AbreEnderecos(lista, venda.FieldByName(u"FILCLI"_s).AsString(), venda.FieldByName(u"CODCLI"_s).AsString());
    combo->clear();
    for (lista.First(); !lista.Eof(); lista.Next())
        combo->addItem(lista.FieldByName(u"ENDERECO"_s).AsString());
    combo->setCurrentIndex(-1);
}

void TFrmConNot::CarregaEndereco(QComboBox *combo, Query &lista, const char *filial, const char *numero)
{
    TDmConsultaNota &dm = Dados();
    Query &venda = *dm.Venda;
    const QSignalBlocker bloqueio(combo);
    ReabreEnderecos(combo, lista);
    Field &colunaFilial = venda.FieldByName(QLatin1String(filial));
    Field &colunaNumero = venda.FieldByName(QLatin1String(numero));
    // A null or empty branch leaves the combo empty; one of blanks gets the first address.
    if (colunaFilial.IsNull() || colunaFilial.AsString().isEmpty())
        return;
    if (lista.IsEmpty()) {
        Habilita(combo, false);
        return;
    }
    // ReabreEnderecos has walked the query to its end, so it is brought back before a row is read.
    lista.First();
    combo->setCurrentIndex(0);
    venda.Edit();
    // Blanks mean that no address was chosen yet: the first one is written to the header. The
    // number is copied as a value rather than as text, so that a null stays null.
    if (colunaFilial.AsString().trimmed().isEmpty()) {
        colunaFilial.SetAsString(lista.FieldByName(u"CODFIL"_s).AsString());
        colunaNumero.SetValue(lista.FieldByName(u"NUMEND"_s).Value());
    }
    if (lista.RecordCount() > 1) {
        // Branch and number must both match, since the same number can occur under two branches.
        // With three addresses and a match on the second, the walk stops at record 2 and the combo
        // gets index 1. Last() keeps RecNo on a real row when the walk ran off the end.
        while (!lista.Eof() && !(MesmoTexto(lista.FieldByName(u"CODFIL"_s), colunaFilial) &&
                                 MesmoTexto(lista.FieldByName(u"NUMEND"_s), colunaNumero)))
            lista.Next();
        if (lista.Eof())
            lista.Last();
        combo->setCurrentIndex(lista.RecNo() - 1);
    }
}

void TFrmConNot::EscolheEndereco(QComboBox *combo, Query &lista, const char *filial, const char *numero)
{
    Query &venda = *Dados().Venda;
    if (!venda.Active() || venda.IsEmpty() || !lista.Active() || lista.IsEmpty() || combo->currentIndex() < 0)
        return;
    // Moves the query to the chosen row: index 2 of the combo is record 3.
    lista.SetRecNo(combo->currentIndex() + 1);
    // A row without a number cannot identify an address, so the header keeps the one it had.
    if (lista.FieldByName(u"NUMEND"_s).IsNull())
        return;
    const QSignalBlocker bloqueio(combo);
    venda.Edit();
    venda.FieldByName(QLatin1String(filial)).SetAsString(lista.FieldByName(u"CODFIL"_s).AsString());
    venda.FieldByName(QLatin1String(numero)).SetValue(lista.FieldByName(u"NUMEND"_s).Value());
    combo->setCurrentIndex(lista.RecNo() - 1);
}

// Only reads the header, which must be open on a row; each decision comes from a permission or
// from a value of the document, so it has to run again for each one loaded.
void TFrmConNot::HabilitaControlesEditaveis()
{
    Query &venda = *Dados().Venda;
    for (DBEdit *e : {ui->DBCHAVEA, ui->DBPROAUT, ui->DBDATAUT, ui->DBPROCAN, ui->DBDATCAN}) {
        Habilita(e, true);
        SomenteLeitura(e, false);
    }
    Habilita(ui->DBCODCTR, true);

    const bool vendedores = TemPermissao(260);
    Habilita(ui->cb_apeven, vendedores, CorObrigatorio());
    Habilita(ui->cb_vdd_principal, vendedores);

    const bool indicador = TemPermissao(331) && venda.FieldByName(u"FINANC"_s).AsString() == u"T"_s;
    for (QWidget *w : {static_cast<QWidget *>(ui->ed_IndFil), static_cast<QWidget *>(ui->cd_Indicador),
                       static_cast<QWidget *>(ui->DBCMSIND)})
        Habilita(w, indicador);
    ui->btIndicador->setEnabled(indicador);

    // Trimmed because the column may be padded with blanks, which would make the comparisons with
    // 1 and 59 fail.
    const QString modelo = venda.FieldByName(u"MODNOT"_s).AsString().trimmed();
    const bool documentoConsumidor = modelo != u"1"_s;
    ui->ck_docnfp->setEnabled(documentoConsumidor);
    Habilita(ui->ed_docnfp, documentoConsumidor);
    const bool naoExporta = venda.FieldByName(u"DOCNFP"_s).AsString().trimmed() == kDocumentoNaoExportado;
    {
        const QSignalBlocker bloqueio(ui->ck_docnfp);
        ui->ck_docnfp->setChecked(naoExporta);
    }
    // Comes after the decision by model, so that a ticked box wins and the number stays closed;
    // unticking it opens the field through the slot of ck_docnfp.
    if (naoExporta)
        Habilita(ui->ed_docnfp, false);

    // Model 59 is the electronic coupon issued through SAT, so these two cancellation fields open
    // for it and are closed and read-only for the other models.
    const bool cancelamentoSat = modelo == u"59"_s;
    for (DBEdit *e : {ui->DBCHVCAN, ui->DBSATCAN}) {
        Habilita(e, cancelamentoSat);
        SomenteLeitura(e, !cancelamentoSat);
    }
}

// ---------------------------------------------------------------- customer

void TFrmConNot::AtribuiCliente(const QString &filial, const QString &codigo)
{
    // Finds the customer, compares it with the header and, only when something differs, copies it
    // and starts the three addresses afresh. It runs at the end of each load as well as when the
    // user changes the code, so an unchanged customer must leave the header untouched.
    TDmConsultaNota &dm = Dados();
    Query &venda = *dm.Venda;
    if (!venda.Active() || venda.IsEmpty())
        return;
    QString filcli = filial, codcli = codigo;
    bool doDialogo = false;
    if (!dm.BuscaCliente(filcli, codcli)) {
        // The dialog hands its choice back through filcli and codcli, and the second lookup puts
        // that customer's row into qrBusca, from which the columns are copied below. If it still
        // finds nobody, the header stays as it was.
        if (frmAchaPar) {
            frmAchaPar->LocalizaParceiro(filcli, codcli);
            frmAchaPar->ObtemPKParceiro(filcli, codcli);
        }
        doDialogo = true;
        if (!dm.BuscaCliente(filcli, codcli))
            return;
    }
    Query &busca = *dm.qrBusca;
    // Picking the document's own customer in the dialog changes nothing, even if the name differs;
    // only a direct lookup goes on to compare the names.
    if (doDialogo && filcli == venda.FieldByName(u"FILCLI"_s).AsString() &&
        codcli == venda.FieldByName(u"CODCLI"_s).AsString())
        return;
    for (QComboBox *c : {ui->cb_EndEnt, ui->cb_EndCob, ui->cb_EndFat})
        Habilita(c, true, CorObrigatorio());
    const char *colunas[] = {"FILCLI", "CODCLI", "NOMCLI", "ULTNOM"};
    bool mesmo = true;
    for (const char *coluna : colunas)
        mesmo = mesmo && MesmoTexto(busca.FieldByName(QLatin1String(coluna)), venda.FieldByName(QLatin1String(coluna)));
    if (mesmo)
        return;

    venda.Edit();
    ui->btDesfaz->setEnabled(true);
    // The header must hold the new customer before the loop over the addresses, because
    // ReabreEnderecos reads the customer's key from it.
    for (const char *coluna : colunas)
        venda.FieldByName(QLatin1String(coluna)).SetValue(busca.FieldByName(QLatin1String(coluna)).Value());
    ui->Edfilcli->setText(venda.FieldByName(u"FILCLI"_s).AsString());
    ui->Maskcli->setText(venda.FieldByName(u"CODCLI"_s).AsString());
    struct Endereco {
        QComboBox *combo;
        Query *lista;
        const char *filial, *numero;
    };
    const Endereco enderecos[] = {{ui->cb_EndEnt, dm.qrEndEnt, "FILENT", "ENDENT"},
                                  {ui->cb_EndCob, dm.qrEndCob, "FILCOB", "ENDCOB"},
                                  {ui->cb_EndFat, dm.qrEndFat, "FILFAT", "ENDFAT"}};
    // The addresses chosen before belong to the former customer, so delivery, collection and
    // billing each take the first address of the new one.
    for (const Endereco &e : enderecos) {
        const QSignalBlocker bloqueio(e.combo);
        ReabreEnderecos(e.combo, *e.lista);
        if (e.lista->IsEmpty()) {
            Habilita(e.combo, false);
            continue;
        }
        e.lista->First();
        e.combo->setCurrentIndex(0);
        venda.FieldByName(QLatin1String(e.filial)).SetAsString(e.lista->FieldByName(u"CODFIL"_s).AsString());
        venda.FieldByName(QLatin1String(e.numero)).SetValue(e.lista->FieldByName(u"NUMEND"_s).Value());
    }
}

// ---------------------------------------------------------------- reset and close

void TFrmConNot::EstadoVazio()
{
    // Changes controls only and leaves the queries alone, which lets the constructor use it before
    // any document was opened.
    ui->btnFinanceiro->setEnabled(false);
    ui->btDesfaz->setEnabled(false);
    ui->btOk->setEnabled(false);
    ui->btBusca->setEnabled(true);
    for (QComboBox *c : {ui->cb_EndEnt, ui->cb_EndCob, ui->cb_EndFat}) {
        c->clear();
        Habilita(c, false);
    }
    const QList<QWidget *> desabilitados = {
        ui->Edfilcli,  ui->Maskcli,  ui->cb_apeven, ui->cb_vdd_principal, ui->DBFLGNFE,     ui->DBCHAVEA,
        ui->DBPROAUT,  ui->DBDATAUT, ui->DBPROCAN,  ui->DBDATCAN,         ui->DBCODCTR,     ui->SATSER,
        ui->SATCFE,    ui->EMAILC,   ui->ck_docnfp, ui->ed_docnfp,        ui->ed_IndFil,    ui->cd_Indicador,
        ui->DBCMSIND,  ui->DBCHVCAN, ui->DBSATCAN,
    };
    for (QWidget *w : desabilitados)
        Habilita(w, false);
    ui->btCliente->setVisible(false);
    ui->btIndicador->setEnabled(false);
    ui->pgNota->setTabEnabled(ui->pgNota->indexOf(ui->tbCartaCorrecao), false);
    ui->pgNota->setTabVisible(ui->pgNota->indexOf(ui->tbVendasFaturadas), false);
}

void TFrmConNot::LimpaTela()
{
    // Cleared before the queries are closed, so that signals sent by the closing are not taken for
    // changes to a loaded document.
    carregado_ = false;
    EstadoVazio();
    TDmConsultaNota &dm = Dados();
    for (Query *q : {dm.Venda, dm.qrLanca, dm.qrEndEnt, dm.qrEndFat, dm.qrEndCob, dm.qr_Parceiro})
        q->Close();
    extensao_->Limpa(*this);
    ui->Edfilcli->clear();
    ui->Maskcli->clear();
    // Venda is closed by now, so both texts come out empty.
    MostraObservacoes();
    ui->Edfilial->setFocus();
}

void TFrmConNot::btDesfazClick()
{
    // Switched off before the question because LimpaTela does not do it: they stay off when the
    // document is dropped, and are switched on again below when it is kept.
    Habilita(ui->rtObs, false);
    Habilita(ui->rtObsFat, false);
    if (PodeAbandonar()) {
        LimpaTela();
        return;
    }
    // the changes are kept, and the observations can still be edited
    Habilita(ui->rtObs, true, CorObrigatorio());
    Habilita(ui->rtObsFat, true, CorObrigatorio());
}

void TFrmConNot::closeEvent(QCloseEvent *event)
{
    if (DocumentoAlterado() &&
        ExibeMensagem(kPerguntaAbandono, kTituloAbandono, TipoMensagem::Pergunta) != mb::IDYES) {
        // Ignoring the event keeps the window open and also prevents its deletion.
        event->ignore();
        return;
    }
    TDmConsultaNota &dm = Dados();
    // The data module stays alive after the screen, so its queries are closed here; otherwise the
    // next screen would start on this document's rows.
    for (Query *q : {dm.Venda, dm.qrDin_Itens, dm.qrCheques, dm.qrLanca, dm.qrBusca})
        q->Close();
    extensao_->Fecha(*this);
    ui->pgNota->setTabVisible(ui->pgNota->indexOf(ui->tbVendasFaturadas), false);
    QWidget::closeEvent(event);
}

// Builds nothing itself: each name is tied to a function that creates the object when called and
// passes on the parent it receives, which then owns it.
void RegistraFormulariosConsultaNota()
{
    RegistraFormulario(u"FrmConNot"_s, [](QWidget *parent) { return new TFrmConNot(parent); });
    RegistraObjeto(u"DmConsultaNota"_s, [](QObject *owner) { return new TDmConsultaNota(owner); });
    RegistraObjeto(u"dmVisualisaLctosFinanceiros"_s,
                   [](QObject *owner) { return new TdmVisualisaLctosFinanceiros(owner); });
    RegistraFormulario(u"frmVisualisaLctosFinanceiros"_s,
                       [](QWidget *parent) { return new TfrmVisualisaLctosFinanceiros(parent); });
}
