// The order screen's operations that other units build, until they do: each says it is not
// available and does nothing.
#include "purchasing/ljfcdped.h"

#include "foundation/ljufnger_mensagem.h"
#include "purchasing/ljfcdped_comum.h"

#include <QDateTime>
#include <QString>

using namespace Qt::StringLiterals;

void AcoesPedCompra::Indisponivel(const QString &descricao)
{
    if (Tela)
        Tela->AvisaIndisponivel(descricao);
    else
        ExibeMensagem(pedcompra::TextoIndisponivel({descricao}), pedcompra::kAviso, TipoMensagem::Aviso);
}

TRetorno AcoesPedCompra::PreencheItem(const QString &, const QString &, const QDateTime &)
{
    Indisponivel(u"o preenchimento dos itens pelo produto"_s);
    TRetorno r;
    r.Sucesso = false;
    return r;
}

void AcoesPedCompra::ProtegeCamposItem(bool) { Indisponivel(u"a proteção das colunas calculadas dos itens"_s); }

void AcoesPedCompra::CalculaFooter() { Indisponivel(u"o total de volume dos itens"_s); }

bool AcoesPedCompra::SalvaPedido()
{
    Indisponivel(u"a gravação do pedido"_s);
    return false;
}

bool AcoesPedCompra::LocalizaPedido(QString &, QString &)
{
    Indisponivel(u"a pesquisa de pedidos de compra"_s);
    return false;
}

void AcoesPedCompra::CopiaPedido() { Indisponivel(u"a cópia de pedidos"_s); }

void AcoesPedCompra::CalculaDescontoPedido() { Indisponivel(u"o cálculo dos descontos e acréscimos do pedido"_s); }

void AcoesPedCompra::ZeraFretePedido() { Indisponivel(u"o frete do pedido"_s); }

void AcoesPedCompra::CarregaPoliticasFreteFornecedor() { Indisponivel(u"as políticas de frete do fornecedor"_s); }

void AcoesPedCompra::RecalculaItensUF() { Indisponivel(u"o recálculo dos itens pelos dados do fornecedor"_s); }

void AcoesPedCompra::Sugestao() { Indisponivel(u"a sugestão de compras"_s); }
