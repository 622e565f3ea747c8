#include "logistics/ljflogen.h"
#include "logistics/ljflogen_p.h"
#include "ui_ljflogen.h"

#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_ini.h"
#include "foundation/ljufnger_mensagem.h"
#include "logistics/ljdlogen.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <cmath>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QItemSelectionModel>
#include <QList>
#include <QObject>
#include <QPair>
#include <QShowEvent>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

const QString kSecao = u"LJFLOGEN"_s;
constexpr int ListaPeriodoEntrega = 160;

// The grids' columns: field, width, title, read-only mark and group title. The user changes
// the state, plate and driver of a load; the mark, state, load and separated quantity of an
// item (CONTEM: each row opens it only in state 'P', HabilitaItem).
const QStringList kColunasCargas = {
    u"CODIGO\t8\tCódigo\tT"_s, u"FLGEST\t9\tSituação\tF"_s, u"PLACAS\t8\tVeículo\tF"_s,
    u"NOMCLI\t18\tMotorista\tF"_s, u"TOTPES\t10\tPeso (Kg)\tT"_s, u"TOTVOL\t10\tVolume (m³)\tT"_s,
    u"TOTVLR\t11\tValor\tT"_s,
};
const QStringList kColunasPedidos = {
    u"DOCUME\t20\tOrçamento/NF/CF\tT"_s, u"NOMCLI\t20\tNome/Razão Social\tT\tCliente"_s,
    u"ULTNOM\t20\tSobrenome/Nome fantasia\tT\tCliente"_s, u"REGIAO\t12\tRegião\tT"_s,
    u"BAIRRO\t15\tBairro\tT"_s, u"SIGEST\t4\tEstado\tT"_s, u"CEP\t11\tCEP\tT"_s, u"ENDERE\t30\tEndereço\tT"_s,
    u"NOMCID\t15\tCidade\tT"_s, u"VLRNOT\t12\tValor Bruto\tT"_s, u"VOLUME\t10\tVolume (m³)\tT"_s,
    u"PESBRU\t10\tPeso (Kg)\tT"_s, u"QTDITE\t9\tPedido\tT"_s, u"CONTEM\t9\tCarga\tT"_s,
    u"VLRLIQ\t12\tValor Líquido\tT"_s, u"APEPGT\t10\tPlano\tT"_s, u"CODSER\t4\tSérie\tT"_s,
    u"OBSORC\t20\tObservação\tT"_s, u"DATHOR\t16\tData/Hora da Venda\tT"_s, u"APEUSU\t12\tVendedor\tT"_s,
};
const QStringList kColunasMontagem = {
    u"VIRTUAL\t6\tReplicar\tF"_s, u"FLGEST\t10\tSituação\tF"_s, u"CARGAS\t18\tCarga\tF"_s,
    u"DOCUME\t18\tOrçamento/NF/CF\tT"_s, u"DOCITE\t4\tItem\tT"_s, u"REFPRO\t10\tRef.\tT"_s,
    u"DESMAT\t20\tDescrição\tT"_s, u"ESPMAT\t15\tEspecificação\tT"_s, u"NOMDIV\t8\tDivisão\tT"_s,
    u"NOMSUB\t8\tSub-Divisão\tT"_s, u"NOMSUBORI\t9\tEmbalagem~Original\tT"_s,
    u"CONTEM\t8\tSeparado\tF\tQuantidade"_s, u"QTDFAL\t8\tEm Falta\tT\tQuantidade"_s,
    u"QTDMUL\t8\tQtd. Múltipla\tT\tQuantidade"_s, u"QTDSEP\t8\tA Separar\tT\tQuantidade"_s,
    u"QTDITE\t8\tPedido\tT\tQuantidade"_s, u"QTDEST\t8\tEstoque\tT\tQuantidade"_s,
    u"RESERV\t8\tReservado\tT\tQuantidade"_s, u"PESBRU\t8\tPeso\tT"_s, u"VOLUME\t8\tVolume (m³)\tT"_s,
    u"VLRITE\t10\tValor Unit.~Bruto\tT"_s, u"VLRLIQ\t10\tValor Unit.~Líquido\tT"_s,
    u"DATSEP\t12\tData da~Separação\tT"_s, u"ENTREG\t12\tPrevisão de~Entrega\tT"_s,
    u"PERENT\t8\tPeríodo de~Entrega\tT"_s, u"DOCIMP\t16\tDocumento\tT\tNF de Romaneio"_s,
    u"NUMIMP\t5\tItem\tT\tNF de Romaneio"_s, u"DESDEP\t12\tDepartamento\tT"_s, u"MARCA\t12\tMarca\tT"_s,
};

} // namespace

namespace logen {
QString Texto(const Query *q, const char *campo) { return q->FieldByName(QLatin1String(campo)).AsString(); }
double Numero(const Query *q, const char *campo) { return q->FieldByName(QLatin1String(campo)).AsFloat(); }
void Edita(Query *q)
{
    if (q->State() == DataSetState::Browse)
        q->Edit();
}
void Posta(Query *q)
{
    if (q->Editing())
        q->Post();
}
QList<QPair<QString, QVariant>> ItensDominio(int lista, const QStringList &letras)
{
    QList<QPair<QString, QVariant>> itens = ItensListaDominio(lista);
    itens.removeIf([&](const QPair<QString, QVariant> &item) { return !letras.contains(item.second.toString()); });
    return itens;
}
} // namespace logen

double TruncaValor(double valor) { return std::trunc(ArredondaDecimais(valor * 100, 6)) / 100; }

bool LocalizaCargaLista(Query *lista, const QString &cargas)
{
    lista->SetFiltered(false);
    const QString procurada = cargas.trimmed();
    for (lista->First(); !lista->Eof(); lista->Next())
        if (lista->FieldByName(u"CARGAS"_s).AsString().trimmed() == procurada)
            return true;
    return false;
}

// ---------------------------------------------------------------- rebuilds

TfrmLogisticaEntrega::Reconstrucao::Reconstrucao(TfrmLogisticaEntrega &tela) : tela_(tela)
{
    if (tela_.reconstruindo_++ == 0) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        tela_.setUpdatesEnabled(false);
        // the grids catch up once at the end instead of following every row the rebuild moves
        for (Query *q : {tela_.dm_->qr_Cargas, tela_.dm_->qr_Pedidos, tela_.dm_->qr_Montagem})
            q->DisableControls();
    }
}

TfrmLogisticaEntrega::Reconstrucao::~Reconstrucao()
{
    if (--tela_.reconstruindo_ == 0) {
        for (Query *q : {tela_.dm_->qr_Cargas, tela_.dm_->qr_Pedidos, tela_.dm_->qr_Montagem})
            q->EnableControls();
        tela_.setUpdatesEnabled(true);
        QApplication::restoreOverrideCursor();
    }
}

// ---------------------------------------------------------------- opening

TfrmLogisticaEntrega::TfrmLogisticaEntrega(QWidget *parent) : QWidget(parent), ui(new Ui::TfrmLogisticaEntrega)
{
    ui->setupUi(this);
    setObjectName(u"frmLogisticaEntrega"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    // the module made at start-up serves the first screen; a second screen has its own
    dm_ = dmLogisticaEntrega && !dmLogisticaEntrega->Conectado() ? dmLogisticaEntrega : new TdmLogisticaEntrega(this);
    ui->sp_Documentos->SetAlign(alBottom);
    ui->sp_Cargas->SetAlign(alLeft);
    ui->lv_UltimaCarga->setColumnCount(4);
    ui->lv_UltimaCarga->setRowCount(1);
    ui->lv_UltimaCarga->setHorizontalHeaderLabels({u"Carga"_s, u"Peso (Kg)"_s, u"Volume (m³)"_s, u"Valor"_s});
    ui->lv_UltimaCarga->verticalHeader()->hide();
    ui->lv_UltimaCarga->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->lv_UltimaCarga->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui->lv_UltimaCarga->hide();
    ui->re_Observacao->hide();

    // FormCreate
    filtroItens_.clear();
    filtroCargas_.clear();
    filtroDocumentos_.clear();
    resumo_.clear();
    ConfiguraGrades();
    dm_->Conecta();
    LigaEventos();
    LeOpcoesCargas();
    modoSemCarga_ = false;
    CriaSeparacao(false, u'F');
    CarregaDados();
}

TfrmLogisticaEntrega::~TfrmLogisticaEntrega()
{
    if (dm_ && dm_->parent() != this)
        dm_->Desconecta();
    delete ui;
}

TdmLogisticaEntrega &TfrmLogisticaEntrega::Dados() const { return *dm_; }

void TfrmLogisticaEntrega::ConfiguraGrades()
{
    ui->gd_Cargas->SetDataSet(dm_->qr_Cargas);
    ui->gd_Pedidos->SetDataSet(dm_->qr_Pedidos);
    ui->gd_Montagem->SetDataSet(dm_->qr_Montagem);
    for (DBGrid *g : {ui->gd_Cargas, ui->gd_Pedidos, ui->gd_Montagem}) {
        g->SetTitleLines(2);
        g->SetSortOnTitleClick(false);
        g->SetAllowInsert(false);
        g->SetAllowDelete(false);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    ui->gd_Pedidos->SetReadOnly(true);
    ui->gd_Pedidos->SetShowFooter(true);
    ui->gd_Cargas->SetSelected(kColunasCargas);
    ui->gd_Pedidos->SetSelected(kColunasPedidos);
    ui->gd_Montagem->SetSelected(kColunasMontagem);
    // the state drop-downs: loads (list 83), items (list 84), delivery periods (list 160)
    ui->gd_Cargas->SetComboColumn(u"FLGEST"_s, ItensListaDominio(logen::ListaSituacaoCarga));
    ui->gd_Montagem->SetComboColumn(u"FLGEST"_s, ItensListaDominio(logen::ListaSituacaoItem));
    ui->gd_Montagem->SetComboColumn(u"PERENT"_s, ItensListaDominio(ListaPeriodoEntrega));
    ui->gd_Montagem->SetCheckBoxColumn(u"VIRTUAL"_s);
    // the load column shows the load's text; its drop-down offers the open loads
    ui->gd_Montagem->SetComboColumn(u"CARGAS"_s, {});
    ConfiguraCores();
}

void TfrmLogisticaEntrega::LigaEventos()
{
    // a move in the load grid shows that load's items (in the load view); a move in the
    // documents shows that document's items; a move in the items follows the item's load
    connect(dm_->qr_Cargas, &Query::scrolled, this, [this] {
        if (reconstruindo_)
            return;
        HabilitaCarga();
        if (!modoSemCarga_)
            SelecionaCarga();
    });
    connect(dm_->qr_Pedidos, &Query::scrolled, this, [this] {
        if (!reconstruindo_)
            FiltraItensDocumento();
        AtualizaObservacao();
    });
    connect(dm_->qr_Montagem, &Query::scrolled, this, [this] {
        if (!reconstruindo_)
            MoveItem();
    });
    connect(ui->bt_Atualizar, &QAbstractButton::clicked, this, [this] { bt_AtualizarClick(); });
    connect(ui->bt_Desfaz, &QAbstractButton::clicked, this, [this] { bt_DesfazClick(); });
    connect(ui->bt_Filtros, &QAbstractButton::clicked, this, [this] { bt_FiltrosClick(); });
    connect(ui->bt_Ocultar, &QAbstractButton::clicked, this, [this] { bt_OcultarClick(); });
    connect(ui->bt_Observacao, &QAbstractButton::clicked, this, [this] { bt_ObservacaoClick(); });
    connect(ui->bt_UltimaCarga, &QAbstractButton::clicked, this, [this] { bt_UltimaCargaClick(); });
    connect(ui->bt_SemCarga, &QAbstractButton::clicked, this, [this] { AlternaVisao(true); });
    connect(ui->ck_DiasCarga, &QCheckBox::toggled, this, [this] {
        AplicaFiltroCargas();
        if (!modoSemCarga_)
            SelecionaCarga();
    });
    LigaEventosEdicao();
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    installEventFilter(this);
}

void TfrmLogisticaEntrega::LigaEventosEdicao()
{
    connect(ui->bt_OK, &QAbstractButton::clicked, this, [this] { bt_OKClick(); });
    connect(ui->bt_IncluiCarga, &QAbstractButton::clicked, this, [this] { IncluiCarga(); });
    connect(ui->bt_CancelaCarga, &QAbstractButton::clicked, this, [this] { bt_CancelaCargaClick(); });
    connect(ui->bt_Dividir, &QAbstractButton::clicked, this, [this] { bt_DividirClick(); });
    connect(ui->bt_Estoque, &QAbstractButton::clicked, this, [this] { bt_EstoqueClick(); });
    connect(ui->bt_Historico, &QAbstractButton::clicked, this, [this] { bt_HistoricoClick(); });
    connect(ui->bt_DetalheNF, &QAbstractButton::clicked, this, [this] { bt_DetalheNFClick(); });
    connect(ui->bt_Encomendar, &QAbstractButton::clicked, this, [this] { bt_EncomendarClick(); });
    connect(ui->bt_InverteMarcas, &QAbstractButton::clicked, this, [this] { bt_InverteMarcasClick(); });
    connect(ui->bt_MarcaTodos, &QAbstractButton::clicked, this, [this] { bt_MarcaTodosClick(); });
    connect(ui->bt_DesmarcaTodos, &QAbstractButton::clicked, this, [this] { bt_DesmarcaTodosClick(); });
    // "Replicar valores": the button copies to the marked rows, its menu to all or the marked
    menuReplicar_ = new QMenu(ui->bt_Replicar);
    menuReplicar_->setObjectName(u"pm_Replicar"_s);
    menuReplicar_->addAction(u"Replicar para todos"_s, this, [this] { Replica(true); });
    menuReplicar_->addAction(u"Replicar para marcados"_s, this, [this] { Replica(false); });
    ui->bt_Replicar->setMenu(menuReplicar_);
    ui->bt_Replicar->setPopupMode(QToolButton::MenuButtonPopup);
    connect(ui->bt_Replicar, &QAbstractButton::clicked, this, [this] { Replica(false); });
    connect(ui->gd_Montagem->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { AtualizaReplicar(); });

    // the grids hand the user's choices to the rules of the loads and the items
    ui->gd_Cargas->OnComboDropDown = [this](const QString &) { return SituacoesCarga(); };
    ui->gd_Cargas->OnCellWrite = [this](const QString &campo, const QVariant &valor) {
        const QString nome = campo.toUpper();
        if (nome == u"FLGEST"_s)
            EscolheSituacaoCarga(valor.toString());
        else if (nome == u"PLACAS"_s)
            DigitaPlaca(valor.toString());
        return nome == u"FLGEST"_s || nome == u"PLACAS"_s || nome == u"NOMCLI"_s || nome == u"ULTNOM"_s;
    };
    ui->gd_Cargas->SetEditButton(u"PLACAS"_s, [this] { BuscaPlacas(); });
    ui->gd_Cargas->SetEditButton(u"NOMCLI"_s, [this] { BuscaMotorista(); }, false);
    ui->gd_Montagem->OnComboDropDown = [this](const QString &campo) {
        return campo.toUpper() == u"CARGAS"_s ? CargasAbertas() : SituacoesItem();
    };
    ui->gd_Montagem->OnCellWrite = [this](const QString &campo, const QVariant &valor) {
        const QString nome = campo.toUpper();
        if (nome == u"FLGEST"_s)
            EscolheSituacaoItem(valor.toString());
        else if (nome == u"CARGAS"_s)
            EscolheCargaItem(valor.toString());
        else if (nome == u"CONTEM"_s)
            DefineQuantidadeSeparada(valor);
        else
            return false;
        return true;
    };
    connect(dm_->qr_Montagem, &Query::recordChanged, this, [this] {
        // a mark ticked in the grid is a change too
        if (!reconstruindo_ && dm_->qr_Montagem->UpdatesPending())
            DefineAlterado(true);
    });
}

void TfrmLogisticaEntrega::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ui->gd_Montagem->setFocus();
}

void TfrmLogisticaEntrega::LeOpcoesCargas()
{
    IniFile ini(ArquivoIni());
    ui->ck_DiasCarga->blockSignals(true);
    ui->ck_DiasCarga->setChecked(ini.ReadBool(kSecao, u"ck_DiasCarga"_s, false));
    ui->ck_DiasCarga->blockSignals(false);
    bool ok = false;
    const int dias = ini.ReadString(kSecao, u"ed_DiasCarga"_s, u"0"_s).trimmed().toInt(&ok);
    ui->ed_DiasCarga->setValue(ok ? dias : 0);
    AplicaFiltroCargas();
}

void TfrmLogisticaEntrega::GravaOpcoesCargas()
{
    IniFile ini(ArquivoIni());
    ini.WriteBool(kSecao, u"ck_DiasCarga"_s, ui->ck_DiasCarga->isChecked());
    ini.WriteString(kSecao, u"ed_DiasCarga"_s, QString::number(ui->ed_DiasCarga->value()));
}

void TfrmLogisticaEntrega::CriaSeparacao(bool completa, QChar letra)
{
    try {
        dm_->CriaSeparacao(completa, letra);
    } catch (const Exception &) {
        ExibeMensagem(u"Erro ao chamar procedimento para criar separação!"_s, u"Erro"_s, TipoMensagem::Erro);
    }
}

void TfrmLogisticaEntrega::VinculaRomaneio()
{
    try {
        dm_->VinculaRomaneio();
    } catch (const Exception &) {
        ExibeMensagem(u"Erro ao chamar procedimento para vincular romaneio!"_s, u"Erro"_s, TipoMensagem::Erro);
    }
}

void TfrmLogisticaEntrega::FormataCampos()
{
    const auto formata = [](Query *q, const char *campo, int digitos, int decimais) {
        if (Field *f = q->FindField(QLatin1String(campo)))
            FormataCampoNumerico(f, quint8(digitos), quint8(decimais), true, quint8(decimais));
    };
    for (const char *c : {"TOTPES", "TOTVOL", "TOTVLR"})
        formata(dm_->qr_Cargas, c, 16, 2);
    formata(dm_->qr_Pedidos, "VLRNOT", 12, 2);
    formata(dm_->qr_Pedidos, "VLRLIQ", 12, 2);
    formata(dm_->qr_Pedidos, "VOLUME", 14, 2);
    formata(dm_->qr_Pedidos, "PESBRU", 14, 4);
    formata(dm_->qr_Pedidos, "QTDITE", 12, 4);
    formata(dm_->qr_Pedidos, "CONTEM", 12, 4);
    formata(dm_->qr_Montagem, "VLRITE", 12, 2);
    formata(dm_->qr_Montagem, "VLRLIQ", 12, 2);
    formata(dm_->qr_Montagem, "CONTEM", 12, 4);
    formata(dm_->qr_Montagem, "QTDSEP", 12, 4);
}

void TfrmLogisticaEntrega::LeDados(bool mantemEncomendas)
{
    if (mantemEncomendas)
        dm_->ReabreDados(FilialTrabalho);
    else
        dm_->AbreDados(FilialTrabalho);
    FormataCampos();
    // every column read-only but the ones the user works on (set by the grids' column lists)
    ui->gd_Cargas->SetSelected(kColunasCargas);
    ui->gd_Montagem->SetSelected(kColunasMontagem);
    dm_->IniciaTotaisCargas();
}

void TfrmLogisticaEntrega::CarregaDados()
{
    Reconstrucao reconstrucao(*this);
    VinculaRomaneio();
    LeDados(false);
    dm_->qr_Cargas->First();
    dm_->qr_CargasCombo->First();
    dm_->qr_Montagem->First();
    AlternaVisao(false);
    DefineAlterado(false);
    ui->bt_Replicar->setEnabled(false);
    AplicaFiltroCargas();
}

void TfrmLogisticaEntrega::DefineAlterado(bool alterado)
{
    ui->bt_Desfaz->setEnabled(alterado);
    ui->bt_OK->setEnabled(alterado);
    ui->bt_Atualizar->setEnabled(!alterado);
}

bool TfrmLogisticaEntrega::AlteracoesPendentes() const
{
    for (Query *q : {dm_->qr_Cargas, dm_->qr_Montagem})
        if (q->Active() && (q->UpdatesPending() || q->Editing()))
            return true;
    return false;
}

void TfrmLogisticaEntrega::bt_AtualizarClick()
{
    if (!ui->bt_Atualizar->isEnabled())
        return;
    if (AlteracoesPendentes()) {
        ExibeMensagem(u"Antes de atualizar, confirme ou desfaça as alterações."_s, u"Informação"_s,
                      TipoMensagem::Informacao);
        return;
    }
    ConsolidaCargasItens();
    modoSemCarga_ = false;
    CriaSeparacao(true, u'T');
    CarregaDados();
}

void TfrmLogisticaEntrega::bt_DesfazClick()
{
    if (AlteracoesPendentes()
        && ExibeMensagem(u"Foram alterados dados na montagem. Deseja abandonar as alterações?"_s,
                         u"Abandono de alteração"_s, TipoMensagem::Pergunta)
               != 6)
        return;
    // an order placed since the last save is undone with the cached changes
    dm_->DesfazTransacao();
    modoSemCarga_ = false;
    CriaSeparacao(false, u'F');
    CarregaDados();
}

void TfrmLogisticaEntrega::closeEvent(QCloseEvent *event)
{
    // changes or an open order are never lost without asking
    if (dm_->Conectado() && TemAlteracoes()) {
        const int resposta = ExibeMensagem(u"Foram alterados dados na montagem. Deseja gravar as alterações?"_s,
                                           u"Confirmar"_s, TipoMensagem::PerguntaCancelar);
        if (resposta == 6)
            bt_OKClick();
        if (resposta == 2 || (resposta == 6 && TemAlteracoes())) {
            event->ignore();
            return;
        }
        dm_->DesfazTransacao();
    }
    GravaOpcoesCargas();
    dm_->Desconecta();
    // a closed screen no longer follows the module, which may serve the next screen
    for (Query *q : {dm_->qr_Cargas, dm_->qr_Pedidos, dm_->qr_Montagem})
        disconnect(q, nullptr, this, nullptr);
    for (DBGrid *g : {ui->gd_Cargas, ui->gd_Pedidos, ui->gd_Montagem})
        g->SetDataSet(nullptr);
    QWidget::closeEvent(event);
}

// ---------------------------------------------------------------- keys

bool TfrmLogisticaEntrega::TrataTecla(QObject *objeto, int tecla)
{
    // a function key runs its button only while the button is enabled
    const auto aperta = [](QAbstractButton *botao) {
        if (botao->isEnabled())
            botao->click();
        return true;
    };
    switch (tecla) {
    case Qt::Key_F12: return aperta(ui->bt_OK);
    case Qt::Key_F2: return aperta(ui->bt_SemCarga);
    case Qt::Key_F3: return aperta(ui->bt_Dividir);
    case Qt::Key_F4: return aperta(ui->bt_Estoque);
    case Qt::Key_F5: return aperta(ui->bt_Historico);
    case Qt::Key_F6: return aperta(ui->bt_Filtros);
    case Qt::Key_F7: return aperta(ui->bt_DetalheNF);
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter in the day number applies the day filter; anywhere else it moves on
        if (objeto == ui->ed_DiasCarga || (objeto && objeto->parent() == ui->ed_DiasCarga)) {
            AplicaFiltroCargas();
            if (!modoSemCarga_)
                SelecionaCarga();
            return true;
        }
        if (qobject_cast<QWidget *>(objeto) && qobject_cast<QAbstractItemView *>(objeto->parent()))
            return false;   // a cell editor finishes its edit first
        focusNextChild();
        return true;
    default:
        return false;
    }
}

bool TfrmLogisticaEntrega::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress && TrataTecla(objeto, static_cast<QKeyEvent *>(evento)->key()))
        return true;
    return QWidget::eventFilter(objeto, evento);
}
