// The limits an order is held to (the branch's purchase limit, the user's payment-term window
// and purchase limit, each passable with a supervisor's authorisation), the branch purchase
// check of an item, the company of two branches, and the configuration the screen reads: the
// default price table, the purchase value's kind, the two order settings and the payment-
// condition controls.
#include "purchasing/ljfcdped.h"
#include "ui_ljfcdped.h"

#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "purchasing/ljfcdped_comum.h"
#include "shell/ljfckaut.h"
#include "shell/ljfprinc_sessao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPair>
#include <QSignalBlocker>
#include <QString>
#include <QWidget>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Both the branch limit and the user's purchase limit ask for this permission; the payment-term
// window asks for the other one.
constexpr int PermissaoLimiteCompra = 73;
constexpr int PermissaoPrazoMedio = 425;

// A money amount as the questions write it: "10.000,00".
QString dinheiro(double valor) { return FormatFloat(u"#,##0.00"_s, ArredondaDecimais(valor, 2)); }

// A row still being inserted into an empty dataset counts as a row, so an order not yet posted is
// measured too.
bool temLinha(const Query &q) { return q.Active() && (!q.IsEmpty() || q.Editing()); }
QString texto(const Query &q, const char *campo) { return q.FieldByName(QString::fromLatin1(campo)).AsString(); }

} // namespace

// ---------------------------------------------------------------- limits

void TfrmPedCompra::CarregaLimitesUsuario()
{
    // ValidaLimitesUsuario judges by these three stored values and does not read them again, so
    // this has to run after the user's branch and code are set, and once more if they change.
    const LimitesUsuario limites = dm_->LeLimitesUsuario(UsuarioFilial, UsuarioCodigo);
    PrazoMinimoUsuario = limites.prazoMinimo;
    PrazoMaximoUsuario = limites.prazoMaximo;
    LimiteCompraUsuario = limites.limiteCompra;
}

// The authorisation dialog, its name field captioned "Usuário": 0 when authorised.
quint8 TfrmPedCompra::autoriza(int permissao)
{
    // Both go in empty and are not looked at afterwards: the result code alone decides.
    QString filusu, codusu;
    if (frmAutoriza)
        return frmAutoriza->Autoriza(filusu, codusu, permissao, false);
    // With no shared dialog at hand, a local one serves for this single question.
    TfrmAutoriza dialogo(this);
    return dialogo.Autoriza(filusu, codusu, permissao, false);
}

// True means the order must be held, the opposite sense of ValidaLimitesUsuario. An exceeded limit
// still gives false once the user confirms and the authorisation is granted.
bool TfrmPedCompra::LimiteFilialExcedido()
{
    const Query &p = *dm_->Pedido;
    const QString codfil = temLinha(p) ? texto(p, "CODFIL") : QString();
    const QString numped = temLinha(p) ? texto(p, "NUMPED") : QString();
    // the order on screen counts as it stands now, not also as it was stored
    const LimiteFilial limite = dm_->LeLimiteFilial(FilialTrabalho, codfil, numped);
    // Having no limit is a separate flag, not a limit of 0: with the flag set and a limit of 0,
    // any total of a cent or more is over.
    if (!limite.temLimite)
        return false;
    const double total = (temLinha(p) ? p.FieldByName(u"VLRTOT"_s).AsFloat() : 0) + limite.aberto;
    // Both sides are rounded to cents, so floating-point residue can't raise the question, and a
    // total equal to the limit passes. With 9.500,00 open, an order of 700,00 and a limit of
    // 10.000,00, the total is 10.200,00 and the question quotes an excess of 200,00.
    if (ArredondaDecimais(total, 2) <= ArredondaDecimais(limite.limite, 2))
        return false;
    const QString pergunta = u"Os pedidos de compras e o contas a pagar abertos e autorizados, ultrapassaram em R$"_s
                             + dinheiro(total - limite.limite) + u" do limite estipulado para a filial (R$"_s
                             + dinheiro(limite.limite) + u")."_s + u"\r\n"_s + u"Deseja confirmar o pedido?"_s;
    // Any answer but Yes holds the order without opening the authorisation dialog.
    if (ExibeMensagem(pergunta, pedcompra::kAviso, TipoMensagem::Pergunta) != mb::IDYES)
        return true;
    return autoriza(PermissaoLimiteCompra) != TfrmAutoriza::Autorizado;
}

// True lets the order go on. The term window is checked before the purchase limit, and a refusal
// there ends the check, so the second question is not asked.
bool TfrmPedCompra::ValidaLimitesUsuario()
{
    // a user without a term window or a purchase limit has nothing to check: the commitments
    // (every open order and payable the user registered) are not read
    if (PrazoMinimoUsuario == 0 && PrazoMaximoUsuario == 0 && ArredondaDecimais(LimiteCompraUsuario, 2) == 0)
        return true;
    const Query &p = *dm_->Pedido;
    // Read once and handed to both checks, so they judge the same figures. The key is empty when
    // there is no order row.
    const CompromissosUsuario compromissos =
        dm_->LeCompromissosUsuario(UsuarioFilial, UsuarioCodigo, temLinha(p) ? texto(p, "CODFIL") : QString(),
                                   temLinha(p) ? texto(p, "NUMPED") : QString());
    if (!ValidaPrazoMedio(compromissos))
        return false;
    return ValidaLimiteUsuario(compromissos);
}

// Compares the average term, weighted by value, of the user's commitments together with this
// order's instalments. Commitments of 1.000,00 at 30 days and one instalment of 500,00 at 60 days
// give (30000 + 30000) / 1500 = 40 days.
bool TfrmPedCompra::ValidaPrazoMedio(const CompromissosUsuario &compromissos)
{
    // Reached when the user has only a purchase limit, which lets the caller's own test through.
    if (PrazoMinimoUsuario == 0 && PrazoMaximoUsuario == 0)
        return true;
    double diasXValor = compromissos.diasXValor;
    double valor = compromissos.valor;
    Query &parcelas = *dm_->Condicoes;
    if (parcelas.Active()) {
        // The walk moves the cursor of the dataset the grid shows, so the position is kept and the
        // controls stay off until it is restored.
        const int linha = parcelas.RecNo();
        parcelas.DisableControls();
        for (parcelas.First(); !parcelas.Eof(); parcelas.Next()) {
            const double parcela = parcelas.FieldByName(u"VLRPAR"_s).AsFloat();
            const int aPartirEntrega = parcelas.FieldByName(u"DIASAPARTENT"_s).AsInteger();
            // Days counted from delivery win when positive; otherwise the days from the order date
            // are used. An instalment with 20 from delivery and 30 from the order weighs as 20.
            const int dias = aPartirEntrega > 0 ? aPartirEntrega : parcelas.FieldByName(u"DIASAPARTPED"_s).AsInteger();
            diasXValor += parcela * dias;
            valor += parcela;
        }
        if (linha > 0)
            parcelas.SetRecNo(linha);
        parcelas.EnableControls();
    }
    // The fraction is dropped, so 45.9 becomes 45 and still meets a maximum of 45. A sum of zero
    // skips the division.
    const long long media = valor > 0 ? static_cast<long long>(std::trunc(diasXValor / valor)) : 0;
    // An average of 0 days passes even when the user has a minimum.
    if (media <= 0)
        return true;
    // each bound on its own: an empty (0) minimum or maximum is no bound on that side
    const bool dentro = (PrazoMinimoUsuario == 0 || media >= PrazoMinimoUsuario)
                        && (PrazoMaximoUsuario == 0 || media <= PrazoMaximoUsuario);
    if (dentro)
        return true;
    const QString pergunta =
        u"O prazo médio de pagamento está fora dos limites estipulados para o usuário.\r\n\r\nMínimo: "_s
        + QString::number(PrazoMinimoUsuario) + u" / "_s + u"Máximo: "_s + QString::number(PrazoMaximoUsuario)
        + u" / "_s + u"Calculado: "_s + QString::number(media) + u"\r\n\r\n"_s + u"Deseja confirmar o pedido?"_s;
    if (ExibeMensagem(pergunta, pedcompra::kAviso, TipoMensagem::Pergunta) != mb::IDYES)
        return false;
    return autoriza(PermissaoPrazoMedio) == TfrmAutoriza::Autorizado;
}

bool TfrmPedCompra::ValidaLimiteUsuario(const CompromissosUsuario &compromissos)
{
    // Rounded as in ValidaLimitesUsuario, so an amount that rounds to 0,00 means no limit in both
    // places.
    const double limite = ArredondaDecimais(LimiteCompraUsuario, 2);
    if (limite == 0)
        return true;
    const Query &p = *dm_->Pedido;
    // The order on screen is added at its current total, even if not yet posted; without a row
    // only the open commitments count.
    const double total = compromissos.valorAberto + (temLinha(p) ? p.FieldByName(u"VLRTOT"_s).AsFloat() : 0);
    if (ArredondaDecimais(total, 2) <= limite)
        return true;
    const QString pergunta = u"Os pedidos de compras e o contas a pagar abertos e autorizados ultrapassaram em R$"_s
                             + dinheiro(total - LimiteCompraUsuario) + u" do limite estipulado para o usuário (R$"_s
                             + dinheiro(LimiteCompraUsuario) + u")."_s + u"\r\n\r\n"_s
                             + u"Deseja confirmar o pedido?"_s;
    if (ExibeMensagem(pergunta, pedcompra::kAviso, TipoMensagem::Pergunta) != mb::IDYES)
        return false;
    return autoriza(PermissaoLimiteCompra) == TfrmAutoriza::Autorizado;
}

bool TfrmPedCompra::ItemPodeSerComprado(const QString &filmat, const QString &codmat, int codcor, int codtam,
                                        const QString &codfil, int codmul)
{
    return dm_->ItemCompravel(filmat, codmat, codcor, codtam, codfil, codmul);
}

bool TfrmPedCompra::MesmaEmpresa(const QString &filialA, const QString &filialB)
{
    // Both roots come from one call, and only their equality decides; the branch codes themselves
    // are not compared.
    const QPair<QString, QString> raizes = dm_->RaizesDocumento(filialA, filialB);
    return raizes.first == raizes.second;
}

// ---------------------------------------------------------------- configuration

void TfrmPedCompra::CarregaTabelaPrecoPadrao()
{
    const ConfiguracaoPedido configuracao = dm_->LeConfiguracao();
    // The combo holds descriptions only, so the configured key is turned into its description
    // before it can be looked up.
    const QString nome = DescricaoTabelaPreco(configuracao.filpre, configuracao.codpre);
    Query &tabelas = *dm_->qr_TabPre;
    // Keeps clearing, filling and selecting from firing the combo's signals as if the user had
    // chosen a table.
    const QSignalBlocker bloqueio(ui->cb_TabPre);
    ui->cb_TabPre->clear();
    if (tabelas.Active())
        for (tabelas.First(); !tabelas.Eof(); tabelas.Next())
            ui->cb_TabPre->addItem(texto(tabelas, "DESPRE"));
    // Nothing stays selected when no default is configured or its description is not in the list.
    ui->cb_TabPre->setCurrentIndex(-1);
    if (nome.isEmpty() || !tabelas.Active() || !tabelas.Locate(u"DESPRE"_s, nome))
        return;
    // Relies on the items having been added in dataset order, one per row: record 3 is combo index
    // 2. Locate also leaves the dataset on the chosen row.
    ui->cb_TabPre->setCurrentIndex(tabelas.RecNo() - 1);
}

QString TfrmPedCompra::DescricaoTabelaPreco(const QString &codfil, const QString &codpre)
{
    return dm_->DescricaoTabelaPreco(codfil, codpre);
}

void TfrmPedCompra::CarregaValorAquisicao()
{
    const ConfiguracaoPedido configuracao = dm_->LeConfiguracao();
    // luEndCloseUp offers to recalculate the items after a change of state only when this value is
    // "S".
    ValorAquisicao = configuracao.valorAquisicao;
    FilialCompra = configuracao.filialCompra;
}

void TfrmPedCompra::CarregaOpcoesPedido()
{
    // Cleared before the read, so if it throws, neither requirement remains from an earlier load.
    ExigeDataEntrega = false;
    ExigeParcelamento = false;
    const ConfiguracaoPedido configuracao = dm_->LeConfiguracao();
    ExigeDataEntrega = configuracao.exigeDataEntrega;
    ExigeParcelamento = configuracao.exigeParcelamento;
}

// The condition fields show for an electronic order, except when its supplier is the one named in
// the configuration. That exception needs the order row, so call this again when the supplier
// changes.
void TfrmPedCompra::AjustaPainelCondicao(bool pedidoEletronico)
{
    bool mostra = pedidoEletronico;
    if (mostra) {
        const ConfiguracaoPedido configuracao = dm_->LeConfiguracao();
        const Query &p = *dm_->Pedido;
        // Branch and code must both match, since the code is only half of the supplier's key.
        if (temLinha(p) && texto(p, "FILFOR") == configuracao.filBasf && texto(p, "CODFOR") == configuracao.codBasf)
            mostra = false;
    }
    for (QWidget *w : {static_cast<QWidget *>(ui->ED_CONVEN), static_cast<QWidget *>(ui->lbCONVEN),
                       static_cast<QWidget *>(ui->lbNegociacao), static_cast<QWidget *>(ui->cbCondicao)})
        w->setVisible(mostra);
    // The tick is cleared only when the fields are shown; hiding them leaves it as it was.
    if (mostra)
        ui->ckDescarteManual->setChecked(false);
    // The fixed height follows the visibility, so hidden fields leave no empty band in the panel.
    ui->pnlCondicao->setFixedHeight(mostra ? 96 : 54);
}
