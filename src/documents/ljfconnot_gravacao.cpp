// The save of "Manutenção de Notas" ("O&K", F12 and the entries of its menu): the checks in
// their order, the one transaction, what a failure keeps, and the second copy printed after a
// save.
#include "documents/ljfconnot.h"
#include "ui_ljfconnot.h"

#include "documents/ljdconnot.h"
#include "documents/ljdconnot_atualizacoes.h"
#include "documents/ljrconnot.h"
#include "foundation/ljufnger_config.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_texto.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/sysutils.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc.h"
#include "shell/ljfrelat.h"
#include "shell/rbpopmen.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// The layout folder of the second copy, below the report folder (TT_CFG.RBPATH).
const QString kEntradaSegundaVia = u"<< RAIZ >>=\\SEGVIA\\"_s;
const QString kAviso = u"Aviso"_s;
// Shared by failures in the checks and in the write itself; the text of the exception is appended
// to it.
const QString kErroGravacao = u"Erro na gravação dos dados. Erro: "_s;

} // namespace

// ---------------------------------------------------------------- the menu of O&K

void TFrmConNot::MontaMenuGravacao()
{
    PopupMenu_ = new TRBPopupMenu(this);
    PopupMenu_->setObjectName(u"PopupConNot"_s);
    PopupMenu_->SetRBIniVar(u"NOTAS"_s);
    PopupMenu_->RBList = {kEntradaSegundaVia};
    // The window can also run without the main form; the menu is then built with no data source.
    if (frmMenu)
        PopupMenu_->SetDataSource(&frmMenu->SrcConfiguracao());
    PopupMenu_->DataField = u"RBPATH"_s;
    MenuItemSalva_ = PopupMenu_->addAction(u"Salva"_s);
    MenuItemSalva_->setObjectName(u"MenuItemSalva"_s);
    MenuItemSalvaImprime_ = PopupMenu_->addAction(u"Salva e Imprime"_s);
    MenuItemSalvaImprime_->setObjectName(u"MenuItemSalvaImprime"_s);
    // The ticks show which way of saving was chosen last; EscolheGravacao and btOkClick keep the
    // two exclusive.
    for (QAction *a : {MenuItemSalva_, MenuItemSalvaImprime_})
        a->setCheckable(true);
    // "Salva e Imprime" opens a submenu, so no action is connected to the entry itself: the choice
    // between the two orders is made by the items below.
    auto *impressoes = new QMenu(MenuItemSalvaImprime_->text(), PopupMenu_);
    impressoes->setObjectName(u"MenuItemSalvaImprime_itens"_s);
    MenuItemSalvaImprime_->setMenu(impressoes);
    QAction *padrao = impressoes->addAction(u"Padrão"_s);
    padrao->setObjectName(u"MenuItemPadrao"_s);
    QAction *alfabetica = impressoes->addAction(u"Alfabética"_s);
    alfabetica->setObjectName(u"MenuItemAlfabetica"_s);
    connect(MenuItemSalva_, &QAction::triggered, this, [this] { btOkClick(); });
    // Both print entries pass an empty layout, which drops a layout file picked earlier. They
    // differ in the order alone.
    connect(padrao, &QAction::triggered, this, [this] { EscolheGravacao(true, false, QString()); });
    connect(alfabetica, &QAction::triggered, this, [this] { EscolheGravacao(true, true, QString()); });
    // a layout file: the print choices stay as they are
    PopupMenu_->OnRBEventItem = [this](TRBMenuItem *) {
        // EscolheGravacao is not used here because it would overwrite the print flag and the
        // order; just the file changes before the save.
        ArquivoLayout = PopupMenu_->ArquivoSelecionado;
        extensao_->Salva(*this);
    };
    ui->btMenuOk->setMenu(PopupMenu_);
}

void TFrmConNot::EscolheGravacao(bool imprime, bool alfabetica, const QString &layout)
{
    // The choices are stored before the save starts because Grava and ImprimeSegundaVia read them
    // from these members, not from arguments.
    ImprimeAoSalvar = imprime;
    OrdemAlfabetica = alfabetica;
    ArquivoLayout = layout;
    MenuItemSalvaImprime_->setChecked(imprime);
    MenuItemSalva_->setChecked(!imprime);
    extensao_->Salva(*this);
}

void TFrmConNot::btOkClick()
{
    // The plain save never prints, even if the last one did. The order and the layout file are
    // left alone.
    ImprimeAoSalvar = false;
    // The ticks are touched only if the menu has been built; the button works without it.
    if (MenuItemSalva_) {
        MenuItemSalvaImprime_->setChecked(false);
        MenuItemSalva_->setChecked(true);
    }
    extensao_->Salva(*this);
}

// The button and the menu entries reach the save through this object rather than calling Grava
// themselves, so this is the one place where they can be given another behaviour.
void TExtensaoConNot::Salva(TFrmConNot &t) { t.Grava(); }

// ---------------------------------------------------------------- the save

bool TFrmConNot::VerificaGravacao()
{
    TDmConsultaNota &dm = Dados();
    Query &venda = *dm.Venda;
    // Shows the reason and yields false, so each check below can refuse in a single return. The
    // first failure ends the checks, and the user sees one message at a time.
    const auto recusa = [](const QString &texto) {
        ExibeMensagem(texto, kAviso, TipoMensagem::Aviso);
        return false;
    };
    if (ui->Edfilcli->text().trimmed().isEmpty() || ui->Maskcli->text().trimmed().isEmpty())
        return recusa(u"Informe os dados do cliente"_s);
    // Addresses are demanded only when the customer code differs from the one loaded; an old
    // document with a blank address can still be saved for its own customer.
    const bool outroCliente = venda.FieldByName(u"CODCLI"_s).AsString() != dm.ValorCarregado(u"CODCLI"_s).toString();
    if (outroCliente && (ui->cb_EndEnt->currentText().isEmpty() || ui->cb_EndCob->currentText().isEmpty()
                         || ui->cb_EndFat->currentText().isEmpty()))
        return recusa(u"Informe os endereços do cliente"_s);
    if (ValorComboDominio(ui->cb_apeven).isEmpty())
        return recusa(u"Informe o vendedor!"_s);
    // A sale may have no indicator at all; what is refused is an indicator branch without a code.
    if (!ValorComboDominio(ui->ed_IndFil).isEmpty() && ui->cd_Indicador->text().trimmed().isEmpty())
        return recusa(u"Informe o código do indicador!"_s);
    // The addresses are compared by the text shown in the combos. When they differ, the fiscal
    // observation must have something other than spaces.
    if (ui->cb_EndEnt->currentText() != ui->cb_EndFat->currentText() && ui->rtObsFat->toPlainText().trimmed().isEmpty())
        return recusa(u"Endereço de entrega diferente do endereço de fatura, Favor preencher o Campo Observação fiscal!"_s);
    if (MultiplosVendedores && dm.qrVendedores->Active()) {
        // the row being edited is posted; a row added without a salesperson is dropped
        Query &vendedores = *dm.qrVendedores;
        vendedores.Post();
        // The cursor moves on only past rows that are kept, because after a deletion the next row
        // takes the current place. With A, blank, B, deleting the blank row leaves the loop on B;
        // calling Next as well would skip it.
        for (vendedores.First(); !vendedores.Eof();) {
            // Limited to rows added in this session: a row that came from the database stays even
            // if its CHAVE is blank.
            if (vendedores.RowUpdateStatus() == UpdateStatus::Inserted
                && vendedores.FieldByName(u"CHAVE"_s).AsString().trimmed().isEmpty())
                vendedores.Delete();
            else
                vendedores.Next();
        }
    }
    // Placed after the clean-up so that it judges the salespeople as they will be saved. Paid
    // commissions are counted only when something about the commission changed.
    if (dm.ComissaoAlterada() && dm.ComissoesPagas() > 0)
        return recusa(u"Não é permitido alterar os vendedores/indicador dessa venda porque existem comissões já pagas "
                      "ou autorizadas.\r\nVerifique em Principal->A Pagar->Comissões"_s);
    // This check and the IPI one return the text to show; an empty text means there is nothing to
    // object to.
    if (const QString falta = dm.LancamentoIncompleto(); !falta.isEmpty())
        return recusa(falta);
    if (const QString ipi = dm.InconsistenciaIPI(); !ipi.trimmed().isEmpty())
        return recusa(ipi);
    return true;
}

bool TFrmConNot::Grava()
{
    TDmConsultaNota &dm = Dados();
    // The button's state doubles as the lock of the save. The menu and the keyboard get here
    // without the button being pressed, so a save that is running or not allowed has to be stopped
    // here.
    if (!ui->btOk->isEnabled() || !dm.Venda->Active() || dm.Venda->IsEmpty())
        return false;
    // the control being edited hands its value over first
    if (QWidget *foco = QApplication::focusWidget(); foco && foco != ui->btOk && isAncestorOf(foco))
        ui->btOk->setFocus();
    // The checks can throw too. Nothing has been disabled yet, so there is nothing to restore on
    // this path.
    try {
        if (!VerificaGravacao())
            return false;
    } catch (const std::exception &erro) {
        ExibeMensagem(kErroGravacao + ExceptionText(erro), u"Erro"_s, TipoMensagem::Erro);
        return false;
    }
    // Taken before the write because the answer is needed twice: by the transaction and by the
    // message after it.
    const bool comissoes = dm.ComissaoAlterada();
    // Remembered so that a failed save can put undo back as it was.
    const bool desfaz = ui->btDesfaz->isEnabled();
    ui->btOk->setEnabled(false);
    ui->btDesfaz->setEnabled(false);
    ui->rtObs->setEnabled(false);
    ui->rtObsFat->setEnabled(false);
    try {
        // Everything is written in this call. A document changed by someone else arrives as
        // ENotaAlterada and gets its own warning; other exceptions show their text.
        dm.Grava(comissoes);
    } catch (const std::exception &erro) {
        // Nothing was written: the document and every change stay for another try.
        if (dynamic_cast<const ENotaAlterada *>(&erro))
            ExibeMensagem(kNotaAlterada, kAviso, TipoMensagem::Aviso);
        else
            ExibeMensagem(kErroGravacao + ExceptionText(erro), u"Erro"_s, TipoMensagem::Erro);
        ui->btOk->setEnabled(true);
        ui->btDesfaz->setEnabled(desfaz || DocumentoAlterado());
        ui->rtObs->setEnabled(true);
        ui->rtObsFat->setEnabled(true);
        return false;
    }
    ui->btnFinanceiro->setEnabled(false);
    if (comissoes)
        ExibeMensagem(u"As comissões relacionadas a esta venda serão reabertas na tela de comissões!"_s,
                      u"Informação"_s, TipoMensagem::Informacao);
    // The copy is printed before the screen is cleared because it reads the current sale and the
    // branch combo.
    if (ImprimeAoSalvar)
        ImprimeSegundaVia();
    LimpaTela();
    return true;
}

// ---------------------------------------------------------------- the second copy

void TFrmConNot::ImprimeSegundaVia()
{
    TDmConsultaNota &dm = Dados();
    const Query &venda = *dm.Venda;
    try {
        // The issuer and the order of the report are prepared before the viewer is created, since
        // the report form takes its data from this same module.
        dm.AbreEmitente(ValorComboDominio(ui->Edfilial));
        dm.ConfigRelatorio(OrdemAlfabetica);
        const double liquido = venda.FieldByName(u"VLRLIQ"_s).AsFloat();
        // QString::number writes a point as decimal sign whatever the locale, so it is exchanged
        // for the configured separator: 1234.5 becomes "1234.50" and, with a comma configured,
        // "1234,50".
        ValorExtenso = ValorPorExtenso(QString::number(liquido, 'f', 2).replace(u'.', FormatSettings().DecimalSeparator),
                                       true, true)
                           .toUpper();
        TFormRelatorio *form = nullptr;
        // The viewer receives a factory instead of a finished report form. The inner function
        // reads ValorExtenso when the report asks for it, so the member must be set before this
        // point.
        TFRMRELATORIOS visualizador(
            nullptr, [this, &dm] { return static_cast<TFormRelatorio *>(new TfrmReportConNot(dm, [this] { return ValorExtenso; })); },
            form, u"rpConNot"_s, u"dsConNot"_s, CaminhoRelatorio(kEntradaSegundaVia, ArquivoLayout), QString(),
            venda.FieldByName(u"FILCLI"_s).AsString(), venda.FieldByName(u"CODCLI"_s).AsString(), QString(), QString(),
            QString(), false, true, QString());
        ExecModal(visualizador);
    } catch (const std::exception &erro) {
        // the document is saved: only its print failed
        ExibeMensagem(ExceptionText(erro), u"Erro"_s, TipoMensagem::Erro);
    }
}
