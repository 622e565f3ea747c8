// The order screen's operations that other units build, until they do: each says it is not
// available and does nothing. The item services are the screen's own.
#include "purchasing/ljfcdped.h"

#include "foundation/ljufnger_mensagem.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "purchasing/ljdcdped.h"
#include "purchasing/ljfcdped_comum.h"
#include "purchasing/ljudescped.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

void AcoesPedCompra::Indisponivel(const QString &descricao)
{
    if (Tela)
        Tela->AvisaIndisponivel(descricao);
    else
        ExibeMensagem(pedcompra::TextoIndisponivel({descricao}), pedcompra::kAviso, TipoMensagem::Aviso);
}

TRetorno AcoesPedCompra::PreencheItem(const QString &refpro, const QString &textoBusca, const QDateTime &dataHora)
{
    if (Tela)
        return Tela->PreencheItem(refpro, textoBusca, dataHora);
    return {};
}

void AcoesPedCompra::ProtegeCamposItem(bool travar)
{
    if (Tela)
        Tela->ProtegeCamposItem(travar);
}

void AcoesPedCompra::CalculaFooter()
{
    if (Tela)
        Tela->CalculaFooter();
}

// The order's discount lines applied one after the other to VLRTOT + OUTTAX - VLRBON: DESCON
// the result less that base, VLRLIQ the net value with the freight. An empty list, or a base
// and a result both 0, leave the order as it is (a value typed in "Valor" stays).
void AcoesPedCompra::CalculaDescontoPedido()
{
    if (!Tela)
        return;
    TdmPedCompra &d = Tela->Dados();
    Query &linhas = *d.qr_DescPed;
    if (!linhas.Active() || linhas.IsEmpty())
        return;
    if (linhas.Editing())
        linhas.Post();
    const int atual = linhas.RecNo();
    QList<double> percentuais;
    linhas.DisableControls();
    for (linhas.First(); !linhas.Eof(); linhas.Next())
        percentuais << linhas.FieldByName(u"DESCON"_s).AsFloat();
    linhas.SetRecNo(atual);
    linhas.EnableControls();

    Query &p = *d.Pedido;
    const auto valor = [&p](const QString &campo) { return p.FieldByName(campo).AsFloat(); };
    const descped::TotaisPedido totais{valor(u"VLRTOT"_s), valor(u"OUTTAX"_s), valor(u"VLRFRE"_s),
                                       valor(u"VLRBON"_s), valor(u"DESCON"_s)};
    const descped::ResultadoDescontoPedido r = descped::DescontoPedido(totais, percentuais);
    if (!r.calculado)
        return;
    if (!p.Editing())
        p.Edit();
    p.FieldByName(u"DESCON"_s).SetValue(r.descon);
    p.FieldByName(u"VLRLIQ"_s).SetAsString(descped::TextoValorLiquido(r.vlrliq));
}
