// TfrmProduto: the fields of the "Complementos" tab (document kind, decimals with the grade
// items' sale multiples, freight subsidy, lots, stock accounts) and the save that goes on to
// the price formation by simulation for the product just saved.
#include "products/ljfcdpro.h"
#include "ui_ljfcdpro.h"

#include "foundation/ljufnger_mensagem.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "pricing/ljffmcpr.h"
#include "products/ljdcdpro.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfprinc.h"
#include "shell/ljfprinc_sessao.h"

#include <QComboBox>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QString>
#include <QWidget>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// No product row: closed, or empty and not being inserted (a new product's row is in insert).
bool SemLinha(const Query &q) { return !q.Active() || (q.IsEmpty() && !q.Editing()); }

const QString kAviso = u"Aviso"_s;

// The warning of a database without price formation by simulation (five lines).
const QString kSimulacaoDesligada =
    u"Formação por Preço Simulado não está ativada na base.\r\n"
    u"Para ativá-la é necessário ir em: \r\n"
    u"LJConfig >>> Outros >>> Ambiente >>> Guia \"Produto\" >>> Guia \"Formação de Preço de Venda\"\r\n"
    u"e habilitar opção \"Habilitar Formação por Preço Simulado\""_s;

} // namespace

void TfrmProduto::DBTIPDOCExit()
{
    Query &p = *dm_->Produto;
    if (SemLinha(p))
        return;
    Field &tipdoc = p.FieldByName(u"TIPDOC"_s);
    if (!tipdoc.IsNull() && !tipdoc.AsString().trimmed().isEmpty())
        return;
    if (!p.Editing())
        p.Edit();
    tipdoc.SetAsString(u"N"_s);
    ui->DBTIPDOC->Refresh();
}

void TfrmProduto::chDECIMAClick()
{
    try {
        AjustaMultiplosDecimais();
    } catch (...) {
        MostraFalha(std::current_exception());
    }
}

void TfrmProduto::AjustaMultiplosDecimais()
{
    Query &g = *dm_->Grade;
    if (!g.Active())
        return;
    // the box writes its new state into the row before this pass reads it
    const bool decimais = dm_->Produto->Active() && dm_->Produto->FieldByName(u"DECIMA"_s).AsString() == u"T"_s;
    const int atual = g.RecNo();
    g.DisableControls();
    const auto volta = qScopeGuard([&g, atual] {
        if (atual > 0)
            g.SetRecNo(atual);
        g.EnableControls();
    });
    if (!decimais)
        return;
    for (g.First(); !g.Eof(); g.Next()) {
        Field &multiplo = g.FieldByName(u"QTDMUL"_s);
        const double valor = multiplo.AsFloat();
        if (multiplo.IsNull() || valor == std::trunc(valor))
            continue;
        if (!g.Editing())
            g.Edit();
        multiplo.SetValue(0);
        g.Post();
    }
}

void TfrmProduto::db_SUBFREExit()
{
    Query &p = *dm_->Produto;
    if (SemLinha(p))
        return;
    Field &subfre = p.FieldByName(u"SUBFRE"_s);
    const auto limpa = [&p, &subfre] {
        if (!p.Editing())
            p.Edit();
        subfre.Clear();
    };
    if (subfre.IsNull())
        return;
    if (subfre.AsFloat() < 0) {
        ExibeMensagem(u"Subsídio do Frete para Orçamento (%) não pode ser negativo"_s, kAviso, TipoMensagem::Aviso);
        limpa();
    } else if (subfre.AsFloat() > 100) {
        ExibeMensagem(u"Subsídio do Frete para Orçamento (%) não pode ser maior que 100 %"_s, kAviso,
                      TipoMensagem::Aviso);
        limpa();
    }
}

void TfrmProduto::DBUSALOTClick()
{
    auto *lotonl = findChild<DBCheckBox *>(u"DBLOTONL"_s);
    const bool usaLote = ui->DBUSALOT->isChecked();
    const bool estavaMarcado = lotonl->isChecked();
    lotonl->setEnabled(usaLote);
    Query &p = *dm_->Produto;
    if (!usaLote && estavaMarcado && p.Active() && p.Editing()) {
        p.FieldByName(u"LOTONL"_s).SetAsString(u"F"_s);
        lotonl->Refresh();
    }
}

void TfrmProduto::contaDeEstoque(QComboBox *combo, Query &contas, const QString &sufixo)
{
    Query &p = *dm_->Produto;
    if (!p.Active() || !p.Editing())
        return;
    const QString titulo = combo->currentText().trimmed();
    QStringList campos{u"FILCTA_"_s + sufixo, u"SEQCTA_"_s + sufixo, u"TIPCTA_"_s + sufixo};
    if (titulo.isEmpty()) {
        for (const QString &c : campos)
            if (!p.FieldByName(c).IsNull())
                p.FieldByName(c).Clear();
        return;
    }
    if (!contas.Active())
        contas.Open();
    if (!contas.Locate(u"TITULO"_s, titulo))
        return;
    p.FieldByName(campos.at(0)).SetValue(contas.FieldByName(u"CODFIL"_s).Value());
    p.FieldByName(campos.at(1)).SetValue(contas.FieldByName(u"SEQUEN"_s).Value());
    p.FieldByName(campos.at(2)).SetValue(contas.FieldByName(u"TIPCTA"_s).Value());
}

void TfrmProduto::DBVENESTChange() { contaDeEstoque(ui->DBVENEST, *dm_->qr_CTA_VENEST, u"VENEST"_s); }

void TfrmProduto::DBCOMESTChange() { contaDeEstoque(ui->DBCOMEST, *dm_->qr_CTA_COMEST, u"COMEST"_s); }

// ---------------------------------------------------------------- save and form the price

void TfrmProduto::SalvareFormarPrecoSimClick()
{
    {
        Query &cfg = UsoGeral();
        cfg.Close();
        const auto fecha = qScopeGuard([&cfg] { cfg.Close(); });
        cfg.SQL().SetText(u"select FPV_PRECO_SIMULADO from TT_CFG"_s);
        cfg.Open();
        if (cfg.IsEmpty() || cfg.Fields(0).AsString().trimmed() != u"T"_s) {
            ExibeMensagem(kSimulacaoDesligada, kAviso, TipoMensagem::Aviso);
            return;
        }
    }
    tiraFoco();
    const QString filial = ui->EditFilial->currentText().trimmed();
    const QString codigo = ui->EditCodigo->text().trimmed().rightJustified(5, u' ');
    // a refused save leaves the user on the product with its messages
    if (!btOkClick())
        return;

    if (frmFmcPre) {
        QWidget *aberta = frmFmcPre;
        if (auto *janela = qobject_cast<QMdiSubWindow *>(aberta->parentWidget()))
            aberta = janela;
        QPointer<QWidget> antiga = aberta;
        if (!aberta->close())
            return;
        delete antiga.data();
    }
    // In the main window the price formation opens in the work area, as the product screen
    // does: it closes with the other screens when the user logs off or the program ends, so it
    // never programs prices under the next user nor keeps the program running alone.
    TfrmFmcPre *formacao = nullptr;
    if (frmMenu) {
        frmMenu->AbreTela(u"frmFmcPre"_s);
        formacao = frmFmcPre;
    } else {
        formacao = qobject_cast<TfrmFmcPre *>(CriaFormulario(u"frmFmcPre"_s));
    }
    if (!formacao)
        return;
    formacao->setAttribute(Qt::WA_DeleteOnClose);
    formacao->DefineProdutoSimulacao(filial, codigo);
    formacao->FormadoPeloCadastro = true;
    formacao->btPesquisarClick();
    formacao->show();
}
