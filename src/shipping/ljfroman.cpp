/*
 * Runs the window in which one delivery manifest is chosen, created and edited: its header,
 * observation and lines, held in the queries of dm_. The window is either choosing a manifest or
 * editing one, and editando_ tells which. LeRomaneio goes from choosing to editing, and
 * VoltaEscolha goes back. Bound boxes and the Confirma methods write to the header query, which
 * code must first put in edit through PoeEmEdicao. Undoing and closing consult TemAlteracoes
 * before they drop anything.
 */
#include "shipping/ljfroman.h"
#include "ui_ljfroman.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_texto.h"
#include "lookups/ljflcpar.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/uppercase.h"
#include "shell/ljddomin.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/rbpopmen.h"
#include "shipping/ljdroman.h"
#include "shipping/ljflcrom.h"
#include "shipping/ljfroman_comum.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QString>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>
#include <functional>

using namespace Qt::StringLiterals;

TfrmRomaneio *frmRomaneio = nullptr;


namespace {

// Number of the domain list that fills the three branch boxes and the FILVEN column of the grid.
constexpr int ListaFilial = 31;

}  // namespace

TfrmRomaneio::TfrmRomaneio(QWidget *parent) : QWidget(parent), ui(new Ui::TfrmRomaneio)
{
    ui->setupUi(this);
    setObjectName(u"frmRomaneio"_s);
    // An accepted close destroys the window, so a pointer to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // A data module that already exists is shared; otherwise the window creates one and owns it.
    dm_ = dmRomaneio ? dmRomaneio : new TdmRomaneio(this);

    // The header and the lines are opened once, so their fields exist before anything binds
    // to them.
    try {
        dm_->AbreRomaneio(QString(), QString());
        dm_->AbreItens(QString(), QString());
        FormataValores();
    } catch (const std::exception &erro) {
        ExibeErroOriginal(u"Falha na abertura da tabela."_s, ExceptionText(erro));
        dm_->FechaTudo();
        // The destructor does not run when the constructor throws, so ui is released here. Neither
        // frmRomaneio nor the event filter has been set at this point, which leaves nothing else
        // to undo.
        delete ui;
        ui = nullptr;
        throw EAbort();
    }

    // At most 8 characters can be typed; LeRomaneio pads them on the left to the 10 of the key.
    ui->EditCodigo->setValidator(new QRegularExpressionValidator(QRegularExpression(u".{0,8}"_s), this));
    ui->DBVeiculo->setValidator(new UpperCaseValidator(this));
    // the delivery date starts blank
    PreparaDataEmBranco(ui->dtEntrega);
    ui->DBFILMOT->SetDataField(dm_->qrRomaneio, u"FILMOT"_s);
    ui->DBCODMOT->SetDataField(dm_->qrRomaneio, u"CODMOT"_s);
    ui->DBFILTRA->SetDataField(dm_->qrRomaneio, u"FILTRA"_s);
    ui->DBCODTRA->SetDataField(dm_->qrRomaneio, u"CODTRA"_s);
    ui->DBVLRFRE->SetDataField(dm_->qrRomaneio, u"VLRFRE"_s);
    ui->DBVeiculo->SetDataField(dm_->qrRomaneio, u"PLACAS"_s);
    ui->DBDATOPE->SetDataField(dm_->qrRomaneio, u"DATOPE"_s);
    ui->DBATU_EM->SetDataField(dm_->qrRomaneio, u"ATU_EM"_s);
    ui->DBNOMMOT->SetDataField(dm_->qrMotorista, u"NOMCLI"_s);
    ui->DBULTMOT->SetDataField(dm_->qrMotorista, u"ULTNOM"_s);
    ui->DBNOMTRA->SetDataField(dm_->qrMotorista, u"NOMTRA"_s);
    ui->DBNOMTRANSP->SetDataField(dm_->qrTransporte, u"NOMCLI"_s);
    ui->DBULTTRANSP->SetDataField(dm_->qrTransporte, u"ULTNOM"_s);
    ui->DBAPEUSU->SetDataField(dm_->qrUsuario, u"APEUSU"_s);
    // These boxes only show looked-up names and stamped dates. They keep the inactive colour in
    // both states, which is why AlteraCores does not touch them.
    for (QWidget *w : {static_cast<QWidget *>(ui->DBNOMMOT), static_cast<QWidget *>(ui->DBULTMOT),
                       static_cast<QWidget *>(ui->DBNOMTRA), static_cast<QWidget *>(ui->DBNOMTRANSP),
                       static_cast<QWidget *>(ui->DBULTTRANSP), static_cast<QWidget *>(ui->DBAPEUSU),
                       static_cast<QWidget *>(ui->DBDATOPE), static_cast<QWidget *>(ui->DBATU_EM)})
        PintaCampo(w, false);

    // The observation is rich text: the box shows its lines and writes what is typed back as
    // rich text.
    for (auto sinal : {&Query::opened, &Query::closed, &Query::scrolled, &Query::rowsChanged})
        connect(dm_->qrRomaneio, sinal, this, [this] { MostraObservacao(); });
    connect(ui->DBOBSERV, &QPlainTextEdit::textChanged, this, [this] { GravaObservacao(); });

    ConfiguraGradeItens();

    connect(ui->EditCodigo, &QLineEdit::editingFinished, this, [this] { LeRomaneio(false); });
    connect(ui->DBCODMOT, &QLineEdit::editingFinished, this, [this] { DBCODMOTExit(); });
    connect(ui->DBCODTRA, &QLineEdit::editingFinished, this, [this] { DBCODTRAExit(); });
    connect(ui->DBVeiculo, &QLineEdit::editingFinished, this, [this] { DBVeiculoExit(); });
    connect(ui->DBVLRFRE, &QLineEdit::editingFinished, this, [this] { DBVLRFREExit(); });
    connect(ui->btMotorista, &QToolButton::clicked, this, [this] { ConfirmaMot(QString(), QString()); });
    connect(ui->btTransportadora, &QToolButton::clicked, this, [this] { ConfirmaTra(QString(), QString()); });
    connect(ui->BtnBusca, &QPushButton::clicked, this, [this] { BtnBuscaClick(); });
    connect(ui->BtnNovo, &QPushButton::clicked, this, [this] { BtnNovoClick(); });
    connect(ui->BtnReabrir, &QPushButton::clicked, this, [this] { BtnReabrirClick(); });
    connect(ui->BtnDesfaz, &QPushButton::clicked, this, [this] { BtnDesfazClick(); });
    connect(ui->OkBtn, &QToolButton::clicked, this, [this] { OkBtnClick(); });
    connect(ui->BtnGrupo, &QPushButton::clicked, this, [this] { BtnGrupoClick(); });
    connect(ui->BtnInclui, &QPushButton::clicked, this, [this] { BtnIncluiClick(); });
    connect(ui->BtnExclui, &QPushButton::clicked, this, [this] { BtnExcluiClick(); });
    connect(ui->BtnAtiva, &QPushButton::clicked, this, [this] { BtnAtivaClick(); });
    connect(ui->BtnInverte, &QPushButton::clicked, this, [this] { BtnInverteClick(); });
    connect(ui->BtnMarca, &QPushButton::clicked, this, [this] { BtnMarcaClick(); });
    connect(ui->BtnDesmarca, &QPushButton::clicked, this, [this] { BtnDesmarcaClick(); });
    connect(ui->BtnAplicar, &QPushButton::clicked, this, [this] { BtnAplicarClick(); });
    connect(ui->PageControl, &QTabWidget::currentChanged, this, [this](int pagina) {
        if (pagina == ui->PageControl->indexOf(ui->tsNotasFiscais))
            MostraPaginaNotas();
    });
    MontaMenuGravacao();

    AlteraCores(true);
    frmRomaneio = this;
    // Keys are seen wherever the focus is.
    qApp->installEventFilter(this);
}

TfrmRomaneio::~TfrmRomaneio()
{
    // Comes before ui is deleted, because eventFilter reads ui for the keys it handles.
    qApp->removeEventFilter(this);
    // the configuration query belongs to the main window: the menu leaves it as it is
    if (PopupMenu_)
        PopupMenu_->SetDataSource(nullptr);
    // Another window may have taken over the global since, and its pointer must survive this one.
    if (frmRomaneio == this)
        frmRomaneio = nullptr;
    delete ui;
}

// The formats are set on the field objects, so the openings in the constructor and in LeRomaneio
// are followed by a call to this. A set without the field is passed over.
void TfrmRomaneio::FormataValores()
{
    if (Field *f = dm_->qrRomaneio->FindField(u"VLRFRE"_s))
        FormataCampoNumerico(f, 14, 2, false, 2);
    if (Field *f = dm_->qrItem->FindField(u"VLRLIQ"_s))
        FormataCampoNumerico(f, 14, 2, false, 2);
}

void TfrmRomaneio::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends this event again whenever a hidden window is shown. FormShow closes the queries and
    // returns to choosing, so running it a second time would drop a manifest being edited.
    if (!mostrado_) {
        mostrado_ = true;
        FormShow();
    }
}

void TfrmRomaneio::FormShow()
{
    // The sets opened by the constructor served only to bind the fields; the user starts with none
    // open.
    dm_->FechaTudo();
    for (QComboBox *c : {static_cast<QComboBox *>(ui->DBFILMOT), static_cast<QComboBox *>(ui->DBFILTRA),
                         ui->EditFilial})
        PreencheComboDominio(c, ListaFilial);
    // The list has to be filled before a value can be selected in it.
    DefineValorComboDominio(ui->EditFilial, FilialTrabalho);
    // the branch of a line is chosen from the same list
    ui->gdItens->SetComboColumn(u"FILVEN"_s, ItensListaDominio(ListaFilial));
    VoltaEscolha();
}

// ---------------------------------------------------------------- states

void TfrmRomaneio::HabilitaCodigo(bool editando)
{
    // Set before the boxes are disabled. Disabling EditCodigo while it has the focus can fire
    // editingFinished, and LeRomaneio must then find the flag already set and return.
    editando_ = editando;
    for (QWidget *w : {static_cast<QWidget *>(ui->EditFilial), static_cast<QWidget *>(ui->EditCodigo),
                       static_cast<QWidget *>(ui->cbOrdem), static_cast<QWidget *>(ui->BtnBusca),
                       static_cast<QWidget *>(ui->BtnNovo)})
        w->setEnabled(!editando);
    if (!editando)
        ui->PageControl->setCurrentIndex(0);
    ui->PageControl->setEnabled(editando);
    // Switches these on whatever the state of the manifest is. When a manifest opens,
    // HabilitaEdicao has to run afterwards to take back those that its state forbids.
    for (QWidget *w : {static_cast<QWidget *>(ui->BtnDesfaz), static_cast<QWidget *>(ui->OkBtn),
                       static_cast<QWidget *>(ui->BtnReabrir), static_cast<QWidget *>(ui->BtnInclui),
                       static_cast<QWidget *>(ui->BtnExclui), static_cast<QWidget *>(ui->BtnAtiva)})
        w->setEnabled(editando);
}

// Changes colours only; enabling is done elsewhere. The choice boxes and the header boxes are
// opposites, so one group is painted active while the other is not.
void TfrmRomaneio::AlteraCores(bool ocioso)
{
    for (QWidget *w : {static_cast<QWidget *>(ui->EditFilial), static_cast<QWidget *>(ui->EditCodigo),
                       static_cast<QWidget *>(ui->cbOrdem)})
        PintaCampo(w, ocioso);
    for (QWidget *w : {static_cast<QWidget *>(ui->DBFILMOT), static_cast<QWidget *>(ui->DBCODMOT),
                       static_cast<QWidget *>(ui->DBFILTRA), static_cast<QWidget *>(ui->DBCODTRA),
                       static_cast<QWidget *>(ui->DBVLRFRE), static_cast<QWidget *>(ui->DBVeiculo),
                       static_cast<QWidget *>(ui->DBOBSERV)})
        PintaCampo(w, !ocioso);
}

// Locks or frees everything that changes the manifest. BtnDesfaz is left out on purpose of the
// list's effect: a locked manifest can still be left through it.
void TfrmRomaneio::HabilitaEdicao(bool editavel)
{
    for (QWidget *w : {static_cast<QWidget *>(ui->BtnGrupo), static_cast<QWidget *>(ui->OkBtn),
                       static_cast<QWidget *>(ui->DBFILMOT), static_cast<QWidget *>(ui->DBCODMOT),
                       static_cast<QWidget *>(ui->btMotorista), static_cast<QWidget *>(ui->DBFILTRA),
                       static_cast<QWidget *>(ui->DBCODTRA), static_cast<QWidget *>(ui->btTransportadora),
                       static_cast<QWidget *>(ui->DBVLRFRE), static_cast<QWidget *>(ui->DBVeiculo),
                       static_cast<QWidget *>(ui->DBOBSERV), static_cast<QWidget *>(ui->BtnInclui),
                       static_cast<QWidget *>(ui->BtnExclui), static_cast<QWidget *>(ui->BtnAtiva),
                       static_cast<QWidget *>(ui->BtnInverte), static_cast<QWidget *>(ui->BtnMarca),
                       static_cast<QWidget *>(ui->BtnDesmarca), static_cast<QWidget *>(ui->dtEntrega),
                       static_cast<QWidget *>(ui->BtnAplicar)})
        HabilitaCampo(w, editavel);
    const QString estado = Estado();
    // Reopening is offered only for a state other than "A" and "C". The empty state of a missing
    // header passes this test too, so VoltaEscolha depends on HabilitaCodigo(false) to switch the
    // button off.
    ui->BtnReabrir->setEnabled(editavel && estado != u"A"_s && estado != u"C"_s);
}

// The manifest's state; a manifest not stored yet is open.
QString TfrmRomaneio::Estado() const
{
    Query *q = dm_->qrRomaneio;
    if (!romaneio::TemLinha(q))
        return QString();
    const QString estado = q->FieldByName(u"FLGEST"_s).AsString().trimmed();
    return estado.isEmpty() ? u"A"_s : estado;
}

// The order matters: HabilitaEdicao(true) frees the boxes for the next manifest but also switches
// on the editing buttons, and HabilitaCodigo(false) then switches those off. BtnGrupo is not among
// the buttons of HabilitaCodigo and needs its own line.
void TfrmRomaneio::VoltaEscolha()
{
    HabilitaEdicao(true);
    AlteraCores(true);
    HabilitaCodigo(false);
    ui->BtnGrupo->setEnabled(false);
}

// ---------------------------------------------------------------- opening and creating

void TfrmRomaneio::LeRomaneio(bool novo)
{
    // A manifest is already open, so a late editingFinished or another call must not replace it.
    if (editando_)
        return;
    for (Query *q : {dm_->qrUsuario, dm_->qrMotorista, dm_->qrTransporte})
        q->Close();
    QString numero = ui->EditCodigo->text().trimmed();
    if (numero.isEmpty())
        return;
    // The key is right-aligned: "123" becomes seven spaces followed by 123. AbreRomaneio,
    // AbreItens and SEQUEN all get this padded form.
    numero = PreencheEsquerda(numero, u' ', 10);
    const QString filial = ValorComboDominio(ui->EditFilial);
    // Runs before AbreItens below. HabilitaCodigo locks cbOrdem during editing, so the choice
    // taken here holds for as long as the manifest is open.
    dm_->MontaItens(ui->cbOrdem->currentIndex());

    Query *cab = dm_->qrRomaneio;
    if (novo) {
        // the new header is the only row of the set
        dm_->AbreRomaneio(QString(), QString());
        cab->Insert();
        cab->FieldByName(u"CODFIL"_s).SetAsString(filial);
        cab->FieldByName(u"SEQUEN"_s).SetAsString(numero);
        cab->FieldByName(u"FILUSU"_s).SetAsString(UsuarioFilial);
        cab->FieldByName(u"CODUSU"_s).SetAsString(UsuarioCodigo);
        cab->FieldByName(u"DATOPE"_s).SetAsDateTime(DataHoraServidor());
        cab->FieldByName(u"NOVO"_s).SetAsString(u"T"_s);
        FormataValores();
        // Follows the filling of FILUSU and CODUSU, from which the user's name is looked up.
        AbreNomes();
    } else {
        dm_->AbreRomaneio(filial, numero);
        FormataValores();
        AbreNomes();
        // Returns before HabilitaCodigo(true), so the window stays in the choice. The emptied box
        // also keeps the next editingFinished from repeating the message, as a blank number ends
        // the method early.
        if (cab->IsEmpty()) {
            romaneio::Aviso(u"Código não existe!"_s);
            ui->EditCodigo->clear();
            ui->EditCodigo->setFocus();
            return;
        }
    }
    dm_->AbreItens(filial, numero);
    FormataValores();
    HabilitaCampos(false);
    MostraObservacao();

    HabilitaCodigo(true);
    AlteraCores(false);
    // Must follow HabilitaCodigo(true), which has just enabled the buttons. A manifest in state
    // "C" is shown with its boxes locked.
    HabilitaEdicao(Estado() != u"C"_s);
    if (novo) {
        // the grid takes the first line of the new manifest
        ui->gdItens->SetReadOnly(false);
        NovaLinha();
    } else {
        ui->gdItens->SetReadOnly(true);
    }
    // In state "C" the box is disabled and cannot take the focus.
    if (ui->DBFILMOT->isEnabled())
        ui->DBFILMOT->setFocus();
}

// Brings the user, driver and carrier names in line with the keys now in the header. Without a
// header row the three queries are closed, so no name of an earlier manifest stays on the screen.
void TfrmRomaneio::AbreNomes()
{
    Query *cab = dm_->qrRomaneio;
    if (!romaneio::TemLinha(cab)) {
        for (Query *q : {dm_->qrUsuario, dm_->qrMotorista, dm_->qrTransporte})
            q->Close();
        return;
    }
    const auto valor = [cab](const char *campo) { return cab->FieldByName(QString::fromLatin1(campo)).AsString(); };
    dm_->AbreUsuario(valor("FILUSU"), valor("CODUSU"));
    dm_->AbreMotorista(valor("FILMOT"), valor("CODMOT"));
    dm_->AbreTransporte(valor("FILTRA"), valor("CODTRA"));
}

void TfrmRomaneio::BtnNovoClick()
{
    if (!ui->BtnNovo->isEnabled())
        return;
    // LeRomaneio takes branch and number from the boxes, not from parameters, so both are filled
    // before the call.
    const QString numero = TdmRomaneio::ProximoNumero();
    DefineValorComboDominio(ui->EditFilial, FilialTrabalho);
    ui->EditCodigo->setText(numero);
    LeRomaneio(true);
}

void TfrmRomaneio::BtnBuscaClick()
{
    if (!ui->BtnBusca->isEnabled() || !frmAchaRomaneio)
        return;
    QString codfil, sequen;
    // A cancelled search leaves the boxes as they were, since only the local strings were passed.
    if (!frmAchaRomaneio->LocalizaRomaneio(codfil, sequen))
        return;
    // the chosen manifest opens as a typed one does
    DefineValorComboDominio(ui->EditFilial, codfil);
    ui->EditCodigo->setText(sequen);
    LeRomaneio(false);
}

// ---------------------------------------------------------------- header

void TfrmRomaneio::PoeEmEdicao()
{
    // Edit is called from Browse alone: a header being inserted or already in edit keeps its state
    // and its values. A closed query is left closed.
    Query *cab = dm_->qrRomaneio;
    if (cab->State() == DataSetState::Browse)
        cab->Edit();
}

// Serves both the search button, with empty keys, and the leaving of the code box, with the typed
// ones. The header changes only after the search has confirmed a driver; on false nothing is
// written.
bool TfrmRomaneio::ConfirmaMot(const QString &filcli, const QString &codcli)
{
    // The copies carry the starting keys into the search and the chosen partner out of it.
    QString f = filcli, c = codcli;
    if (!frmAchaPar || !dm_->qrRomaneio->Active() || !frmAchaPar->LocalizaMotorista(f, c))
        return false;
    PoeEmEdicao();
    Query *cab = dm_->qrRomaneio;
    cab->FieldByName(u"FILMOT"_s).SetAsString(f);
    cab->FieldByName(u"CODMOT"_s).SetAsString(c);
    dm_->AbreMotorista(f, c);
    cab->FieldByName(u"TIPMOT"_s).SetAsString(u"O"_s);
    return true;
}

// Works as ConfirmaMot does, for the carrier. The FILTRA and CODTRA written here are also the
// carrier that VerificaVeiculo checks the plate against.
bool TfrmRomaneio::ConfirmaTra(const QString &filcli, const QString &codcli)
{
    QString f = filcli, c = codcli;
    if (!frmAchaPar || !dm_->qrRomaneio->Active() || !frmAchaPar->LocalizaTransportadora(f, c))
        return false;
    PoeEmEdicao();
    Query *cab = dm_->qrRomaneio;
    cab->FieldByName(u"FILTRA"_s).SetAsString(f);
    cab->FieldByName(u"CODTRA"_s).SetAsString(c);
    dm_->AbreTransporte(f, c);
    cab->FieldByName(u"TIPTRA"_s).SetAsString(u"T"_s);
    return true;
}

void TfrmRomaneio::DBCODMOTExit()
{
    // Merely passing through the box with the header not in edit must not start a search.
    if (!dm_->qrRomaneio->Editing())
        return;
    const QString filcli = ValorComboDominio(ui->DBFILMOT);
    // Codes are right-aligned to 6: "42" becomes four spaces and 42. The test below trims again so
    // that padding alone counts as blank.
    const QString codcli = PreencheEsquerda(ui->DBCODMOT->text().trimmed(), u' ', 6);
    if (!filcli.trimmed().isEmpty() && !codcli.trimmed().isEmpty())
        ConfirmaMot(filcli, codcli);
}

void TfrmRomaneio::DBCODTRAExit()
{
    if (!dm_->qrRomaneio->Editing())
        return;
    const QString filcli = ValorComboDominio(ui->DBFILTRA);
    const QString codcli = PreencheEsquerda(ui->DBCODTRA->text().trimmed(), u' ', 6);
    if (!filcli.trimmed().isEmpty() && !codcli.trimmed().isEmpty())
        ConfirmaTra(filcli, codcli);
}

// Takes the carrier from the header's fields, not from the boxes on the screen.
bool TfrmRomaneio::VerificaVeiculo(const QString &placa) const
{
    Query *cab = dm_->qrRomaneio;
    return dm_->VeiculoDaTransportadora(placa, cab->FieldByName(u"FILTRA"_s).AsString(),
                                        cab->FieldByName(u"CODTRA"_s).AsString());
}

// Checks in order that a carrier is given, that the plate is well formed and that the carrier has
// the vehicle. The first failure ends the checks. A malformed plate is erased, while an
// unregistered one stays for the user to correct; a blank plate passes.
void TfrmRomaneio::DBVeiculoExit()
{
    Query *cab = dm_->qrRomaneio;
    if (!editando_ || !romaneio::TemLinha(cab))
        return;
    if (ValorComboDominio(ui->DBFILTRA).trimmed().isEmpty() || ui->DBCODTRA->text().trimmed().isEmpty()) {
        romaneio::Aviso(u"Os dados da transportadora deve ser informado"_s);
        return;
    }
    const QString placa = cab->FieldByName(u"PLACAS"_s).AsString().trimmed();
    if (!placa.isEmpty() && !PlacaValida(placa)) {
        romaneio::Aviso(u"Placa Inválida."_s);
        PoeEmEdicao();
        cab->FieldByName(u"PLACAS"_s).Clear();
        ui->DBVeiculo->setFocus();
        return;
    }
    const bool comTransportadora = !cab->FieldByName(u"FILTRA"_s).AsString().trimmed().isEmpty()
                                   && !cab->FieldByName(u"CODTRA"_s).AsString().trimmed().isEmpty();
    if (!placa.isEmpty() && comTransportadora && !VerificaVeiculo(placa)) {
        romaneio::Aviso(u"Veículo não cadastrado na Transportadora."_s);
        ui->DBVeiculo->setFocus();
    }
}

void TfrmRomaneio::DBVLRFREExit()
{
    Query *cab = dm_->qrRomaneio;
    if (!romaneio::TemLinha(cab))
        return;
    Field &frete = cab->FieldByName(u"VLRFRE"_s);
    // Zero and blank are accepted. A negative value is cleared to null, not set to zero.
    if (!frete.IsNull() && frete.AsFloat() < 0) {
        romaneio::Aviso(u"Valor do Frete não pode ser negativo."_s);
        PoeEmEdicao();
        frete.Clear();
    }
}

void TfrmRomaneio::MostraObservacao()
{
    Query *cab = dm_->qrRomaneio;
    const QString texto = romaneio::TemLinha(cab) ? RTFParaTextoEdicao(cab->FieldByName(u"OBSERV"_s).AsString())
                              : QString();
    // The query's signals can call this while the user types, after GravaObservacao has stored the
    // text. Setting the same text again would move the cursor to the start and lose the box's undo
    // history.
    if (texto == ui->DBOBSERV->toPlainText())
        return;
    // setPlainText fires textChanged; the flag keeps GravaObservacao from taking a text just
    // loaded for a change by the user and putting the header in edit.
    mostrandoObservacao_ = true;
    ui->DBOBSERV->setPlainText(texto);
    mostrandoObservacao_ = false;
}

void TfrmRomaneio::GravaObservacao()
{
    Query *cab = dm_->qrRomaneio;
    if (mostrandoObservacao_ || !editando_ || !romaneio::TemLinha(cab))
        return;
    const QString texto = ui->DBOBSERV->toPlainText();
    PoeEmEdicao();
    Field &obs = cab->FieldByName(u"OBSERV"_s);
    // An emptied box is stored as null, not as a rich text document without content.
    if (texto.isEmpty())
        obs.Clear();
    else
        obs.SetAsString(TextoParaRTF(texto));
}

bool TfrmRomaneio::VerificaPermissao163() const { return TemPermissao(163); }

void TfrmRomaneio::VerificaJaVinculado(const QString &filven, const QString &seqven, QString &romaneio) const
{
    Query *cab = dm_->qrRomaneio;
    romaneio = dm_->RomaneioDaVenda(filven, seqven, cab->FieldByName(u"CODFIL"_s).AsString(),
                                    cab->FieldByName(u"SEQUEN"_s).AsString());
}

// ---------------------------------------------------------------- reopening, undo, save

void TfrmRomaneio::BtnReabrirClick()
{
    if (!ui->BtnReabrir->isEnabled())
        return;
    Query *cab = dm_->qrRomaneio;
    const QDateTime fechamento = cab->FieldByName(u"DATFEC"_s).AsDateTime();
    // Measured on the server's clock. Closed on Monday at 10:00, the manifest is refused on
    // Wednesday at 10:01, since 48 hours earlier is 10:01 on Monday; at exactly 48 hours it still
    // passes.
    if (DataHoraServidor().addSecs(-48 * 3600) > fechamento) {
        romaneio::Aviso(u"Não é permitido reabrir um romaneio fechado há mais de 48 horas!"_s);
        return;
    }
    if (ExibeMensagem(u"Deseja reabrir o romaneio?"_s, u"Reabertura de Romaneio"_s, TipoMensagem::Pergunta)
        != mb::IDYES)
        return;
    PoeEmEdicao();
    // Only the field changes here, so undoing can still revert it. HabilitaEdicao reads the state
    // afterwards, finds "A" and switches BtnReabrir off.
    cab->FieldByName(u"FLGEST"_s).SetAsString(u"A"_s);
    HabilitaEdicao(true);
}

// The two sets are judged differently: a header counts as changed as soon as it is in edit, while
// a line in edit counts only once modified. Updates still pending count for both.
bool TfrmRomaneio::TemAlteracoes() const
{
    const Query *cab = dm_->qrRomaneio;
    const Query *itens = dm_->qrItem;
    const bool cabecalho = cab->Active() && (cab->Editing() || cab->UpdatesPending());
    const bool linhas = itens->Active() && (itens->UpdatesPending() || (itens->Editing() && itens->Modified()));
    return cabecalho || linhas;
}

void TfrmRomaneio::BtnDesfazClick()
{
    if (!ui->BtnDesfaz->isEnabled())
        return;
    if (TemAlteracoes()
        && ExibeMensagem(u"Foram alterados dados do romaneio. Deseja abandonar as alterações?"_s,
                         u"Abandono de alteração"_s, TipoMensagem::Pergunta) != mb::IDYES)
        return;
    // Cancel drops the row still in edit, then CancelUpdates drops the changes already posted but
    // pending. Both are needed to get back to the rows as they were read.
    for (Query *q : {dm_->qrItem, dm_->qrRomaneio}) {
        if (!q->Active())
            continue;
        if (q->Editing())
            q->Cancel();
        q->CancelUpdates();
    }
    // The header may hold other keys again, or have no row left, so the names and the observation
    // are refreshed before returning to the choice.
    AbreNomes();
    MostraObservacao();
    VoltaEscolha();
}

void TfrmRomaneio::closeEvent(QCloseEvent *event)
{
    // Changes still in the boxes (a header in edit) count as much as posted ones: leaving
    // without the question would drop them.
    if (ui->OkBtn->isEnabled() && TemAlteracoes()) {
        // Yes closes only if GravaRom succeeds, No closes without saving, and any other answer
        // keeps the window open. With OkBtn disabled, as in the choice or in state "C", the
        // question is not asked.
        const int resposta =
            ExibeMensagem(u"Foram alterados dados do romaneio. Deseja gravar as alterações antes de sair da tela?"_s,
                          romaneio::kTituloAviso, TipoMensagem::PerguntaCancelar);
        if (resposta == mb::IDYES) {
            if (!GravaRom()) {
                event->ignore();
                return;
            }
        } else if (resposta != mb::IDNO) {
            event->ignore();
            return;
        }
    }
    // Reached after a save, after No, or when there was nothing to ask; a row still in edit is
    // dropped before the queries close.
    for (Query *q : {dm_->qrItem, dm_->qrRomaneio})
        if (q->Editing())
            q->Cancel();
    dm_->FechaTudo();
    QWidget::closeEvent(event);
}

// ---------------------------------------------------------------- keys

bool TfrmRomaneio::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !isVisible())
        return QWidget::eventFilter(watched, event);
    // Being installed on the application, the filter also sees keys sent to objects that are not
    // widgets and to other windows. isAncestorOf holds only within one window, so dialogs opened
    // from here keep their own keys.
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || (w != this && !isAncestorOf(w)))
        return QWidget::eventFilter(watched, event);
    const auto *tecla = static_cast<QKeyEvent *>(event);
    // The key is consumed even when the button is disabled, so it never reaches the focused
    // widget. F4, for example, would otherwise open the list of a combo box.
    const auto aperta = [](QAbstractButton *b, const std::function<void()> &acao) {
        if (b->isEnabled())
            acao();
        return true;
    };
    switch (tecla->key()) {
    case Qt::Key_F4: return aperta(ui->BtnBusca, [this] { BtnBuscaClick(); });
    case Qt::Key_F6: return aperta(ui->BtnGrupo, [this] { BtnGrupoClick(); });
    case Qt::Key_F7: return aperta(ui->BtnReabrir, [this] { BtnReabrirClick(); });
    case Qt::Key_F10: return aperta(ui->BtnNovo, [this] { BtnNovoClick(); });
    case Qt::Key_F12: return aperta(ui->OkBtn, [this] { OkBtnClick(); });
    // Works in two steps: while a manifest is open it undoes and returns to the choice, and only
    // from there does it close the window.
    case Qt::Key_Escape:
        if (ui->BtnDesfaz->isEnabled())
            BtnDesfazClick();
        else
            close();
        return true;
    case Qt::Key_Insert:
    case Qt::Key_Delete:
        // in the grid itself; a cell being typed into keeps its keys
        if (w != ui->gdItens)
            break;
        if (tecla->key() == Qt::Key_Insert)
            return aperta(ui->BtnInclui, [this] { BtnIncluiClick(); });
        return aperta(ui->BtnExclui, [this] { BtnExcluiClick(); });
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter keeps its own meaning in the two grids and in the observation, where it starts a
        // new line.
        const bool naGrade = w == ui->gdItens || ui->gdItens->isAncestorOf(w) || w == ui->gdLog
                             || ui->gdLog->isAncestorOf(w);
        if (naGrade || w == ui->DBOBSERV || ui->DBOBSERV->isAncestorOf(w))
            break;
        // Elsewhere Enter moves on like Tab and is consumed. A line edit therefore reports
        // editingFinished because it loses the focus, which is what runs the checks on leaving a
        // box.
        focusNextChild();
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Registers factories under the two names and creates nothing yet, so it has to run before either
// is requested by name. The owner or parent is supplied at the time of creation.
void RegistraFormulariosRomaneio()
{
    RegistraObjeto(u"dmRomaneio"_s, [](QObject *owner) { return new TdmRomaneio(owner); });
    RegistraFormulario(u"frmRomaneio"_s, [](QWidget *parent) { return new TfrmRomaneio(parent); });
}
