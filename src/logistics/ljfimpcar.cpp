/*
 * Finds loads by the ticked criteria, lists them with a print mark and prints the marked ones as a
 * conference or a load closing. The screen is in one of two modes, kept in modoPesquisa_: either
 * the criteria are open, or they are locked and the list's buttons work; DefineModoPesquisa is the
 * one place that switches. A search gathers the widgets into a FiltrosCarga, checks it and hands
 * it to the data module dm_, which also serves the marks and the report. Printing takes its layout
 * from the popup menu of the chosen report kind.
 */
#include "logistics/ljfimpcar.h"
#include "ui_ljfimpcar.h"

#include "foundation/ljucaminhos.h"
#include "foundation/ljufnger_config.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_grade.h"
#include "foundation/ljufnger_mensagem.h"
#include "logistics/ljdfilog.h"
#include "logistics/ljdimpcar.h"
#include "logistics/ljffilog_comum.h"
#include "logistics/ljrimpcar.h"
#include "lookups/ljflcpar.h"
#include "lookups/ljlocalizadores.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/verticalscroll.h"
#include "platform/widgets/waitcursor.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc.h"
#include "shell/ljfrelat.h"
#include "shell/rbpopmen.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPalette>
#include <QPushButton>
#include <QShowEvent>
#include <QString>
#include <QToolButton>
#include <QWidget>

using namespace Qt::StringLiterals;

// Set by the constructor while no other screen holds it and cleared by that same screen's
// destructor.
TfrmIMPCAR *frmIMPCAR = nullptr;

namespace {

const QString kAviso = u"Aviso"_s;
// The two report kinds as stored in the item data of cb_tiprel; they select the layout menu and
// are passed to the data module's AbreRelatorio.
const QString kConferencia = u"S"_s;
const QString kFechamento = u"F"_s;
const QString kPadrao = u"Padrão"_s;
// A blank date box still holds a date of its own, so it is turned into a null QDate before it goes
// into the filters.
QDate Data(const QDateEdit *data) { return DataEmBranco(data) ? QDate() : data->date(); }

} // namespace

// The order matters towards the end: the menus and the document kinds must exist before
// DefineModoPesquisa, which uses both.
TfrmIMPCAR::TfrmIMPCAR(QWidget *parent) : QWidget(parent), ui(new Ui::TfrmIMPCAR)
{
    ui->setupUi(this);
    setObjectName(u"frmIMPCAR"_s);
    // Closing the screen also deletes it, so nothing may keep using a pointer to it after close().
    setAttribute(Qt::WA_DeleteOnClose);
    // the filter pages scroll where the work area is shorter than they are; "Pesquisar" stays
    ScrollVertically(ui->pc_Filtros);
    // An existing data module is shared; otherwise the screen creates one with itself as parent.
    dm_ = dmIMPCAR ? dmIMPCAR : new TdmIMPCAR(this);

    ui->cb_tiprel->addItem(u"Simples Conferência"_s, kConferencia);
    ui->cb_tiprel->addItem(u"Fechamento de Carga "_s, kFechamento);
    // No kind is chosen at the start, so TipoRelatorio is empty and ValidaFiltros refuses to
    // search until the user picks one.
    ui->cb_tiprel->setCurrentIndex(-1);
    PintaFundo(ui->cb_tiprel, CorObrigatorio());
    filtro_logistica::PreparaCriterios(*ui);
    ui->sp_Filtros->SetAlign(alLeft);

    // the load list: the print mark toggles with a single click; every cell in the button face
    DBGrid *grade = ui->gd_carga;
    grade->SetDataSet(dm_->qr_carga);
    grade->SetSelected({u"VIRTUAL\t6\tImprimir\tT"_s, u"NUMCAR\t14\tNº Carga\tT"_s, u"PLACAS\t7\tPlaca\tT"_s,
                        u"MOTORA\t64\tMotorista\tT"_s});
    grade->SetCheckBoxColumn(AjustaNomeBanco(u"VIRTUAL"_s));
    grade->SetOnCellColor([](const GridCellInfo &, GridCellColors &cores) {
        cores.background = QApplication::palette().color(QPalette::Button);
        cores.foreground = QApplication::palette().color(QPalette::ButtonText);
    });
    connect(grade, &QAbstractItemView::clicked, this, [this, grade](const QModelIndex &indice) {
        if (grade->ColumnKind(indice.column()) != GridColumnKind::CheckBox || !dm_->qr_carga->Active())
            return;
        // View rows count from 0 and records from 1, so a click on the first row goes to record 1.
        // The record has to be current before its mark is read.
        dm_->qr_carga->SetRecNo(indice.row() + 1);
        Field &marca = dm_->qr_carga->FieldByName(u"VIRTUAL"_s);
        // Anything other than "T", a blank mark included, counts as unmarked and becomes "T".
        const QString novo = marca.AsString() == u"T"_s ? u"F"_s : u"T"_s;
        dm_->qr_carga->Edit();
        marca.SetAsString(novo);
        dm_->qr_carga->Post();
    });

    CarregaGlyphBotao(ui->bt_Pesquisar, 10, 16);
    CarregaGlyphBotao(ui->bt_Cancelar, 12, 16);
    CarregaGlyphBotao(ui->bt_Imprimir, 33, 16);
    CarregaGlyphBotao(ui->bt_InverteSelecao, 37, 16);
    CarregaGlyphBotao(ui->bt_DesmarcaTodos, 17, 16);
    CarregaGlyphBotao(ui->bt_MarcaTodos, 44, 16);
    pp_conf_ = CriaMenu(u"pp_conf"_s, u"CONCAR"_s);
    pp_fec_ = CriaMenu(u"pp_fec"_s, u"FECCAR"_s);

    for (QCheckBox *caixa : Caixas()) {
        Marcacao(caixa);
        // toggled also fires when code changes the tick, so a box unticked by AplicaTipoDocumento
        // has its inputs disabled and emptied as if the user had done it.
        connect(caixa, &QCheckBox::toggled, this, [this, caixa] { Marcacao(caixa); });
    }
    // The handler is wired to activated, which only a user's choice emits, so the kind preselected
    // in code has to be applied by hand.
    cb_TipChange();
    filtro_logistica::LigaCriterios(this, *ui,
                  {ui->ed_ValDocIni, ui->ed_ValDocFim, ui->ed_ValCarIni, ui->ed_ValCarFim, ui->ed_PesCarIni,
                   ui->ed_PesCarFim, ui->ed_VolCarIni, ui->ed_VolCarFim});
    connect(ui->cb_CodCar, &QLineEdit::editingFinished, this, [this] { cb_CodCarExit(); });
    connect(ui->bt_CodCar, &QToolButton::clicked, this, [this] { bt_CodCarClick(); });
    connect(ui->bt_Pesquisar, &QPushButton::clicked, this, [this] { bt_PesquisarClick(); });
    connect(ui->bt_Cancelar, &QPushButton::clicked, this, [this] { bt_CancelarClick(); });
    connect(ui->bt_Imprimir, &QToolButton::clicked, this, [this] { bt_ImprimirClick(); });
    connect(ui->bt_InverteSelecao, &QToolButton::clicked, this, [this] { dm_->InverteSelecao(); });
    connect(ui->bt_DesmarcaTodos, &QToolButton::clicked, this, [this] { dm_->DesmarcaTodos(); });
    connect(ui->bt_MarcaTodos, &QToolButton::clicked, this, [this] { dm_->MarcaTodos(); });
    // Key events go to the focused widget, so the filter sits on every descendant that exists now;
    // a widget added later needs it installed separately.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    // Comes last because it sets the mode and then runs Marcacao again for each box, replacing the
    // states set earlier.
    DefineModoPesquisa(true);
    if (!frmIMPCAR)
        frmIMPCAR = this;
}

TfrmIMPCAR::~TfrmIMPCAR()
{
    // With a second screen open, the pointer may belong to the other one and must then stay as it
    // is.
    if (frmIMPCAR == this)
        frmIMPCAR = nullptr;
    delete ui;
}

// A layout menu of one kind: "Padrão" (the built-in layout) and the layout files of its
// folder below the configured report folder.
TRBPopupMenu *TfrmIMPCAR::CriaMenu(const QString &nome, const QString &pasta)
{
    auto *menu = new TRBPopupMenu(this);
    menu->setObjectName(nome);
    menu->SetRBIniVar(pasta);
    // Imprime reads this first entry back to locate the kind's layout folder.
    menu->RBList = {TRBPopupMenu::Raiz + u'=' + pasta};
    if (frmMenu)
        menu->SetDataSource(&frmMenu->SrcConfiguracao());
    menu->DataField = u"RBPATH"_s;
    QAction *padrao = menu->addAction(kPadrao);
    padrao->setObjectName(u"mi_Padrao"_s);
    padrao->setCheckable(true);
    connect(padrao, &QAction::triggered, this, [this, menu, padrao] {
        // the built-in layout, whatever file was chosen before
        for (QAction *a : menu->actions())
            if (a != padrao)
                a->setChecked(false);
        // Clicking a checkable action that is already checked unchecks it, so the mark is set
        // again here. The emptied file name is what makes Imprime use the built-in layout.
        padrao->setChecked(true);
        menu->ArquivoSelecionado.clear();
        if (ui->bt_Imprimir->isEnabled())
            bt_ImprimirClick();
    });
    // Choosing a layout prints straight away when the list is open; with the button disabled, only
    // the choice remains.
    menu->OnRBEventItem = [this, padrao](TRBMenuItem *) {
        padrao->setChecked(false);
        if (ui->bt_Imprimir->isEnabled())
            bt_ImprimirClick();
    };
    return menu;
}

// The tick boxes that are wired, locked and reopened together. A new criterion has to be added
// here as well as in Filtros; otherwise its box neither governs its inputs nor follows the mode.
QList<QCheckBox *> TfrmIMPCAR::Caixas() const
{
    return {ui->ck_Orc,    ui->ck_Doc,    ui->ck_Nat,    ui->ck_Par,    ui->ck_Ven,    ui->ck_ValDoc,
            ui->ck_Per,    ui->ck_CodCar, ui->ck_FlgCar, ui->ck_ValCar, ui->ck_PesCar, ui->ck_VolCar,
            ui->ck_Cidini, ui->ck_CidCon, ui->ck_BaiIni, ui->ck_BaiCon, ui->ck_Regiao, ui->ck_DatCri,
            ui->ck_Placa,  ui->ck_Mot};
}

// The inputs a tick box governs: those of its group, or of its own row where two boxes share
// a group; enabled in the window colour when ticked, else disabled, in the button face and
// cleared. The names beside the partner codes are never typed in.
void TfrmIMPCAR::Marcacao(QCheckBox *caixa)
{
    // Left empty, the list means the whole group. The city and district boxes name their own
    // input, since otherwise unticking "starts with" would also empty the "contains" box beside
    // it.
    QList<QWidget *> entradas;
    if (caixa == ui->ck_Cidini)
        entradas = {ui->ed_CidIni};
    else if (caixa == ui->ck_CidCon)
        entradas = {ui->ed_CidCon};
    else if (caixa == ui->ck_BaiIni)
        entradas = {ui->ed_BaiIni};
    else if (caixa == ui->ck_BaiCon)
        entradas = {ui->ed_BaiCon};
    filtro_logistica::AplicaMarcacao(caixa, entradas, modoPesquisa_, ui->ed_Nompar, ui->ed_NomMot);
}

void TfrmIMPCAR::cb_TipChange() { filtro_logistica::AplicaTipoDocumento(*ui); }

void TfrmIMPCAR::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events come again, for instance when a minimised window is restored; the flag limits
    // the filling of the lists to the first one.
    if (!mostrada_) {
        mostrada_ = true;
        FormShow();
    }
}

void TfrmIMPCAR::FormShow()
{
    for (QComboBox *c : {ui->cb_FilOrc, ui->cb_FilDoc, ui->cb_FilPar, ui->cb_FilVen, ui->cb_FilCar, ui->cb_FilMot})
        PreencheComboDominio(c, filtro_logistica::ListaFiliais);
    PreencheComboDominio(ui->cb_ApeVen, filtro_logistica::ListaUsuarios);
    PreencheComboDominio(ui->cb_Nat, filtro_logistica::ListaNaturezas);
    // Of the item situations, only the five codes named in the condition are offered for a load.
    PreencheComboDominioFiltro(ui->cb_FlgCar, filtro_logistica::ListaSituacoesItem, u" CODCHR IN ('A','D','F','N','P') "_s);
    PreencheComboDominio(ui->cb_Regiao, filtro_logistica::ListaRegioes);
    // Runs after the filling so that the lists under unticked boxes end with no item chosen.
    for (QCheckBox *caixa : Caixas())
        if (!caixa->isChecked())
            Marcacao(caixa);
    ui->pc_Filtros->setCurrentIndex(0);
}

void TfrmIMPCAR::closeEvent(QCloseEvent *event)
{
    // The data module may be shared and outlive this screen, so its queries are closed here and
    // not left to its destruction.
    dm_->qr_carga->Close();
    dm_->qr_fil->Close();
    dm_->qr_con->Close();
    dm_->qr_Par->Close();
    dm_->qr_Mot->Close();
    QWidget::closeEvent(event);
}

// ---------------------------------------------------------------- modes

void TfrmIMPCAR::DefineModoPesquisa(bool pesquisa)
{
    // Set before the loop, because Marcacao passes it on as the "open" state. Locking the criteria
    // keeps the ticked values, so they can be changed and searched again after a cancel.
    modoPesquisa_ = pesquisa;
    // The report kind is locked while the list is shown, so the layout menu attached below keeps
    // matching it until the next change of mode.
    ui->cb_tiprel->setEnabled(pesquisa);
    ui->cb_Tip->setEnabled(pesquisa);
    ui->bt_Pesquisar->setEnabled(pesquisa);
    for (QCheckBox *caixa : Caixas()) {
        caixa->setEnabled(pesquisa);
        Marcacao(caixa);
    }
    // The loop enables the boxes without regard to the document kind, so the groups it rules out
    // are settled again here.
    if (pesquisa)
        cb_TipChange();
    for (QWidget *w : {static_cast<QWidget *>(ui->bt_InverteSelecao), static_cast<QWidget *>(ui->bt_DesmarcaTodos),
                       static_cast<QWidget *>(ui->bt_MarcaTodos), static_cast<QWidget *>(ui->bt_Cancelar),
                       static_cast<QWidget *>(ui->bt_Imprimir)})
        w->setEnabled(!pesquisa);
    // the print button's drop-down is the layout menu of the chosen kind
    TRBPopupMenu *menu = MenuDoTipo();
    // The other menu lets go of the button before the chosen one takes it. With no kind chosen
    // both are released and the button has no drop-down.
    for (TRBPopupMenu *m : {pp_conf_, pp_fec_})
        if (m != menu)
            m->SetRBToolButton(nullptr);
    ui->bt_Imprimir->setMenu(menu);
    if (menu)
        menu->SetRBToolButton(ui->bt_Imprimir);
}

QString TfrmIMPCAR::TipoRelatorio() const { return ui->cb_tiprel->currentData().toString(); }

TRBPopupMenu *TfrmIMPCAR::MenuDoTipo() const
{
    const QString tipo = TipoRelatorio();
    // No kind chosen gives nullptr, which callers have to expect.
    return tipo == kConferencia ? pp_conf_ : tipo == kFechamento ? pp_fec_ : nullptr;
}

// ---------------------------------------------------------------- normalising

void TfrmIMPCAR::cb_CodOrcExit() { filtro_logistica::NormalizaOrcamento(ui->cb_FilOrc, ui->cb_CodOrc); }
void TfrmIMPCAR::ed_NumDocExit() { filtro_logistica::NormalizaNota(ui->ed_NumDoc); }

void TfrmIMPCAR::LocalizaParceiro(bool motorista, bool comChave)
{
    // Customer and driver names come from separate queries, chosen by the same flag that selects
    // the boxes.
    filtro_logistica::LocalizaParceiro(*ui, motorista ? *dm_->qr_Mot : *dm_->qr_Par, motorista, comChave);
}

void TfrmIMPCAR::cb_CodParExit() { LocalizaParceiro(false, true); }
void TfrmIMPCAR::cb_CodMotExit() { LocalizaParceiro(true, true); }
void TfrmIMPCAR::bt_CodParClick() { LocalizaParceiro(false, false); }
void TfrmIMPCAR::bt_CodMotClick() { LocalizaParceiro(true, false); }

// The load counterpart of the partner lookup. On leaving the field the typed key is used, padded
// to 10; from the button the lookup starts with an empty key. When nothing is found or chosen, the
// boxes keep what they show.
void TfrmIMPCAR::LocalizaCarga(bool comChave)
{
    QString fil, seq;
    if (comChave) {
        seq = PreencheEsquerda(ui->cb_CodCar->text().trimmed(), u' ', 10);
        ui->cb_CodCar->setText(seq);
        fil = filtro_logistica::Valor(ui->cb_FilCar);
        // A code of blanks only, as padding an empty box gives, stops here, so leaving the field
        // empty opens no lookup.
        if (filtro_logistica::Vazio(fil) || filtro_logistica::Vazio(seq))
            return;
    }
    if (!::LocalizaRomaneio(fil, seq))
        return;
    DefineValorComboDominio(ui->cb_FilCar, fil);
    ui->cb_CodCar->setText(seq);
}

void TfrmIMPCAR::cb_CodCarExit() { LocalizaCarga(true); }
void TfrmIMPCAR::bt_CodCarClick() { LocalizaCarga(false); }

void TfrmIMPCAR::bt_CodOrcClick() { filtro_logistica::EscolheOrcamento(ui->cb_FilOrc, ui->cb_CodOrc); }

void TfrmIMPCAR::DecimalExit(QLineEdit *campo) { filtro_logistica::CompletaDecimal(campo); }

// ---------------------------------------------------------------- search

FiltrosCarga TfrmIMPCAR::Filtros() const
{
    // A snapshot of the criteria: each entry carries its tick beside its values, so unticked
    // criteria travel too, marked as off. Numbers stay as text, as typed or normalised, and blank
    // dates arrive as null.
    FiltrosCarga f;
    f.tipoRelatorio = TipoRelatorio();
    auto chave = [](QCheckBox *caixa, QComboBox *filial, QLineEdit *codigo) {
        return FiltrosCarga::Chave{caixa->isChecked(), filtro_logistica::Valor(filial), codigo->text()};
    };
    auto texto = [](QCheckBox *caixa, const QString &valor) { return FiltrosCarga::Texto{caixa->isChecked(), valor}; };
    auto faixa = [](QCheckBox *caixa, QLineEdit *ini, QLineEdit *fim) {
        return FiltrosCarga::Faixa{caixa->isChecked(), ini->text(), fim->text()};
    };
    auto periodo = [](QCheckBox *caixa, QDateEdit *ini, QDateEdit *fim) {
        return FiltrosCarga::Periodo{caixa->isChecked(), Data(ini), Data(fim)};
    };
    f.orcamento = chave(ui->ck_Orc, ui->cb_FilOrc, ui->cb_CodOrc);
    // Filled by position: tick, branch, series, ECF, number. The last four are all strings, so a
    // swapped pair would compile and search the wrong field.
    f.nota = {ui->ck_Doc->isChecked(), filtro_logistica::Valor(ui->cb_FilDoc), ui->ed_SerDoc->text(), ui->ed_EcfDoc->text(),
              ui->ed_NumDoc->text()};
    f.natureza = texto(ui->ck_Nat, filtro_logistica::Valor(ui->cb_Nat));
    f.cliente = chave(ui->ck_Par, ui->cb_FilPar, ui->cb_CodPar);
    // The seller is chosen from a list and not typed, so the chave helper, which reads a line
    // edit, does not fit here.
    f.vendedor = {ui->ck_Ven->isChecked(), filtro_logistica::Valor(ui->cb_FilVen), filtro_logistica::Valor(ui->cb_ApeVen)};
    f.valorDocumento = faixa(ui->ck_ValDoc, ui->ed_ValDocIni, ui->ed_ValDocFim);
    f.periodo = periodo(ui->ck_Per, ui->ed_PerIni, ui->ed_PerFim);
    f.carga = chave(ui->ck_CodCar, ui->cb_FilCar, ui->cb_CodCar);
    f.situacao = texto(ui->ck_FlgCar, filtro_logistica::Valor(ui->cb_FlgCar));
    f.valorCarga = faixa(ui->ck_ValCar, ui->ed_ValCarIni, ui->ed_ValCarFim);
    f.pesoCarga = faixa(ui->ck_PesCar, ui->ed_PesCarIni, ui->ed_PesCarFim);
    f.volumeCarga = faixa(ui->ck_VolCar, ui->ed_VolCarIni, ui->ed_VolCarFim);
    f.cidadeInicio = texto(ui->ck_Cidini, ui->ed_CidIni->text());
    f.cidadeContem = texto(ui->ck_CidCon, ui->ed_CidCon->text());
    f.bairroInicio = texto(ui->ck_BaiIni, ui->ed_BaiIni->text());
    f.bairroContem = texto(ui->ck_BaiCon, ui->ed_BaiCon->text());
    f.regiao = texto(ui->ck_Regiao, filtro_logistica::Valor(ui->cb_Regiao));
    f.criacao = periodo(ui->ck_DatCri, ui->cb_DatCriIni, ui->cb_DatCriFim);
    f.placa = texto(ui->ck_Placa, ui->ed_Placa->text());
    f.motorista = chave(ui->ck_Mot, ui->cb_FilMot, ui->cb_CodMot);
    return f;
}

// F4 starts a search without moving the focus, so the focus is cleared to make editingFinished run
// the field's exit handler: a "5" just typed in a value box is then read as "5,00". The checks go
// from kind to any tick to the criteria themselves, and the first that fails shows its message and
// ends the search.
bool TfrmIMPCAR::ValidaFiltros()
{
    // the field being left is normalised first
    if (QWidget *foco = QApplication::focusWidget(); foco && isAncestorOf(foco))
        foco->clearFocus();
    if (TipoRelatorio().isEmpty()) {
        ExibeMensagem(u"Deve-se selecionar o tipo de relatório!"_s, kAviso, TipoMensagem::Aviso);
        return false;
    }
    // Read only after the focus was cleared, so the normalised texts are the ones checked.
    const FiltrosCarga filtros = Filtros();
    if (!filtros.AlgumMarcado()) {
        ExibeMensagem(u"Deve-se selecionar ao menos um filtro!"_s, kAviso, TipoMensagem::Aviso);
        return false;
    }
    const QString erros = TdmIMPCAR::Validacao(filtros);
    if (!erros.isEmpty()) {
        ExibeMensagem(erros, kAviso, TipoMensagem::Aviso);
        return false;
    }
    return true;
}

void TfrmIMPCAR::bt_PesquisarClick()
{
    if (!ui->bt_Pesquisar->isEnabled() || !ValidaFiltros())
        return;
    dm_->VinculaRomaneio();
    bool achou = false;
    {
        // The inner block ends the wait cursor before a message can appear.
        const WaitCursor espera;
        achou = dm_->Pesquisa(Filtros());
    }
    if (!achou) {
        ExibeMensagem(u"Não existem dados para esta busca!"_s, kAviso, TipoMensagem::Aviso);
        // Nothing found: the empty result is closed and the criteria stay open with their entries,
        // ready to be changed.
        dm_->qr_carga->Close();
        DefineModoPesquisa(true);
        return;
    }
    DefineModoPesquisa(false);
    ui->gd_carga->setFocus();
}

void TfrmIMPCAR::bt_CancelarClick()
{
    if (!ui->bt_Cancelar->isEnabled())
        return;
    // The result is closed before the criteria reopen; ticks and values remain for the next
    // search.
    dm_->FechaPesquisa();
    DefineModoPesquisa(true);
}

// ---------------------------------------------------------------- printing

void TfrmIMPCAR::bt_ImprimirClick()
{
    if (!ui->bt_Imprimir->isEnabled())
        return;
    // The search requires a kind and the list mode locks it, so the other branch is reached with
    // the conference kind.
    if (TipoRelatorio() == kFechamento)
        ImprimeFechamentoCarga();
    else
        ImprimeConferencia();
}

void TfrmIMPCAR::ImprimeConferencia() { Imprime(kConferencia); }
void TfrmIMPCAR::ImprimeFechamentoCarga() { Imprime(kFechamento); }

void TfrmIMPCAR::Imprime(const QString &tipo)
{
    // The marks in the list decide what is printed, so with none set no report is opened.
    if (dm_->QuantidadeMarcadas() == 0) {
        ExibeMensagem(u"Selecione pelo menos um item"_s, kAviso, TipoMensagem::Aviso);
        return;
    }
    // The report data are opened before the viewer exists, because the report it creates is built
    // on this same module.
    dm_->AbreRelatorio(tipo);
    // the layout file chosen in the kind's menu, else the kind's folder (the built-in layout)
    TRBPopupMenu *menu = tipo == kFechamento ? pp_fec_ : pp_conf_;
    const QString modelo = MapStoredPath(CaminhoRelatorio(menu->RBList.value(0), menu->ArquivoSelecionado));
    // The factory captures a copy of the module pointer and so does not depend on this screen's
    // members.
    TdmIMPCAR *dados = dm_;
    TFRMRELATORIOS visualizador(nullptr, [dados] { return static_cast<TFormRelatorio *>(new TfrmRIMPCAR(*dados)); },
                                frmRIMPCAR, u"rp_conf"_s, u"ds_conf"_s, modelo, QString(), QString(), QString(),
                                QString(), QString(), QString(), false, true, QString());
    // The viewer is a local object, so it has to run modally: it is destroyed when this method
    // returns.
    ExecModal(visualizador);
}

// ---------------------------------------------------------------- keys

bool TfrmIMPCAR::eventFilter(QObject *objeto, QEvent *evento)
{
    // Handles the screen's keys before the focused widget sees them. F4 and F8 are consumed even
    // while their button is disabled, so F4 does not drop down a focused combo box.
    if (evento->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(evento)->key()) {
        case Qt::Key_F4:
            if (ui->bt_Pesquisar->isEnabled())
                bt_PesquisarClick();
            return true;
        case Qt::Key_F8:
            if (ui->bt_Imprimir->isEnabled())
                bt_ImprimirClick();
            return true;
        case Qt::Key_Escape:
            // Escape steps back one stage: from the list to the criteria, and from the criteria it
            // closes the screen.
            if (ui->bt_Cancelar->isEnabled())
                bt_CancelarClick();
            else
                close();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter moves on like Tab. The line edit never sees the key, so its exit handler runs
            // through the loss of focus, and Enter does not press a focused button.
            focusNextChild();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}
