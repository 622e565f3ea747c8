// The order screen's search and copy: the purchase-order lookup opened for "&Busca" and
// "Có&pia", and the copy of an earlier order's header, order discounts and still-open items
// into the order being entered. Each item is loaded through the search code as if typed, so
// the product, the supplier's taxes and the branch's rules are today's; the quantities, units
// and values come from the source; the instalments are not copied and the freight is worked
// out anew.
#include "purchasing/ljfcdped.h"

#include "foundation/ljufnger_mensagem.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "purchasing/ljdcdped.h"
#include "purchasing/ljfcdped_comum.h"
#include "purchasing/ljflcped.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The source's items still to buy: not cancelled, with a quantity; the units' codes and names,
// the lot's number, the gross value and the unit value without discount.
const QString kSqlItensOrigem = uR"SQL(
SELECT IPE.FILMAT, IPE.CODMAT, IPE.CODCOR, IPE.CODTAM, IPE.CODMOE, IPE.FILENT, IPE.VALCON, IPE.VLRITE,
       IPE.VLRVEN, IPE.QTDITE, IPE.ICMITE, IPE.VLRDES, IPE.CODBUS, IPE.CODMUL, IPE.IPIITE, IPE.BASICM,
       IPE.VLRICM, IPE.OUTICM, IPE.ISEICM, IPE.FILLOT, IPE.SEQLOT, IPE.QTDCAN, IPE.QTDPED, IPE.VLRUNI,
       IPE.UNICOM, IPE.UNIVEN, IPE.FLGEST, IPE.NUMITE, GRA.REFPRO,
       MCOM.UNIMED AS UNIMEDCOM, COALESCE(NULLIF(MCOM.DESMED, ''), MCOM.UNIMED) AS DESMEDCOM,
       MVEN.UNIMED AS UNIMEDVEN, COALESCE(NULLIF(MVEN.DESMED, ''), MVEN.UNIMED) AS DESMEDVEN,
       LOT.NUMLOT,
       COALESCE(IPE.VLRITE, 0) - COALESCE(IPE.VLRDES, 0) AS VLRBRU,
       (COALESCE(IPE.VLRITE, 0) - COALESCE(IPE.VLRDES, 0)) / NVLZ(IPE.QTDPED, 1) AS VLRUSD
  FROM TT_IPE IPE
  LEFT OUTER JOIN TT_GRA GRA ON GRA.FILMAT = IPE.FILMAT AND GRA.CODMAT = IPE.CODMAT
                            AND GRA.CODCOR = IPE.CODCOR AND GRA.CODTAM = IPE.CODTAM
  LEFT OUTER JOIN TD_MED MCOM ON MCOM.CODTAB = IPE.UNICOM
  LEFT OUTER JOIN TD_MED MVEN ON MVEN.CODTAB = IPE.UNIVEN
  LEFT OUTER JOIN TT_LOT LOT ON LOT.CODFIL = IPE.FILLOT AND LOT.SEQUEN = IPE.SEQLOT
 WHERE IPE.CODFIL = :CODFIL
   AND IPE.NUMPED = :NUMPED
   AND IPE.QTDPED > 0
   AND COALESCE(IPE.FLGEST, ' ') <> 'C'
 ORDER BY IPE.NUMITE)SQL"_s;

const QString kSqlCabecalhoOrigem = uR"SQL(
SELECT FILFOR, CODFOR, TIPFOR, FLGEST, CODMOE, ATUPED, DATENT, FREORI, CONPGT, OBSERV, DESESP, PEDEXT,
       FILEND, NUMEND, CONVEN
  FROM TT_PED
 WHERE CODFIL = :CODFIL
   AND NUMPED = :NUMPED)SQL"_s;

// A percentage below 0 is an increase, any other a discount.
const QString kSqlDescontosOrigem = uR"SQL(
SELECT TIPDES, DESCON, ABS(DESCON) AS DIGITAVEL,
       CASE WHEN DESCON < 0 THEN 'Acréscimo' ELSE 'Desconto' END AS TIPO
  FROM TT_PEDXDDES
 WHERE CODFIL = :CODFIL
   AND NUMPED = :NUMPED
 ORDER BY NUMDES)SQL"_s;

const QString kApenasCancelados = u"O Pedido possui apenas itens cancelados, não poderá ser copiado."_s;
const QString kPedidoCancelado = u"Não é possível copiar uma Pedido Cancelado."_s;

std::unique_ptr<Query> abre(Connection &conexao, const QString &sql, const QString &codfil, const QString &numped)
{
    auto q = std::make_unique<Query>(&conexao);
    q->SQL().SetText(sql);
    q->ParamByName(u"CODFIL"_s).SetAsString(codfil);
    q->ParamByName(u"NUMPED"_s).SetAsString(numped);
    q->Open();
    return q;
}

bool vazio(const Query &q, const QString &campo)
{
    const Field &f = q.FieldByName(campo);
    return f.IsNull() || f.AsString().trimmed().isEmpty();
}

// A write the screen's rules must not see: the field may be read-only on screen.
void poe(Query &q, const QString &campo, const QVariant &valor)
{
    q.FieldByName(campo).SetValueOverReadOnly(valor);
}

// A number as a NUMERIC column keeps it, without the binary tail of a double.
QString decimal(double valor)
{
    const QString texto = QString::number(valor, 'g', 15);
    return texto == u"-0"_s ? u"0"_s : texto;
}

} // namespace

bool AcoesPedCompra::LocalizaPedido(QString &codfil, QString &numped)
{
    TfrmAchaPed *dialogo = frmAchaPed;
    std::unique_ptr<TfrmAchaPed> proprio;
    if (!dialogo) {
        proprio = std::make_unique<TfrmAchaPed>(Tela);
        dialogo = proprio.get();
    }
    return dialogo->LocalizaPedido(codfil, numped);
}

void AcoesPedCompra::CopiaPedido()
{
    if (!Tela || !Tela->EmEdicao)
        return;
    QString codfil, numped;
    if (LocalizaPedido(codfil, numped))
        Tela->CopiaPedido(codfil, numped);
}

void TfrmPedCompra::CopiaPedido(const QString &codfil, const QString &numped)
{
    TdmPedCompra &d = *dm_;
    Query &p = *d.Pedido;
    Query &itens = *d.Item;
    Connection &conexao = d.Conexao();
    // the three reads are freed on leaving, whatever way
    std::unique_ptr<Query> origemItens, origem, origemDescontos;
    try {
        // 1.
        origemItens = abre(conexao, kSqlItensOrigem, codfil, numped);
        if (origemItens->IsEmpty()) {
            ExibeMensagem(kApenasCancelados, pedcompra::kAviso, TipoMensagem::Aviso);
            acoes_->AtualizaTotaisPedido();
            return;
        }
        // 2.
        origem = abre(conexao, kSqlCabecalhoOrigem, codfil, numped);
        if (origem->IsEmpty() || origem->FieldByName(u"FLGEST"_s).AsString() == u"C"_s) {
            ExibeMensagem(kPedidoCancelado, pedcompra::kAviso, TipoMensagem::Aviso);
            acoes_->AtualizaTotaisPedido();
            return;
        }
        // 3.
        origemDescontos = abre(conexao, kSqlDescontosOrigem, codfil, numped);

        // 4. the header; the supplier as if typed, which reloads its data
        const Query &o = *origem;
        const auto de = [&o](const char *campo) { return o.FieldByName(QString::fromLatin1(campo)).Value(); };
        if (!p.Editing())
            p.Edit();
        DBCODFOREnter();
        pedcompra::PoeValor(p.FieldByName(u"FILFOR"_s), de("FILFOR"), true);
        pedcompra::PoeValor(p.FieldByName(u"CODFOR"_s), de("CODFOR"), true);
        pedcompra::PoeValor(p.FieldByName(u"TIPFOR"_s), de("TIPFOR"), true);
        selecionaFornecedor(o.FieldByName(u"FILFOR"_s).AsString(), o.FieldByName(u"CODFOR"_s).AsString());
        if (!p.Editing())
            p.Edit();
        luEndBeforeDropDown();
        pedcompra::PoeValor(p.FieldByName(u"FILEND"_s), de("FILEND"), true);
        pedcompra::PoeValor(p.FieldByName(u"NUMEND"_s), de("NUMEND"), true);
        posicionaEndereco();
        luEndCloseUp();
        if (!p.Editing())
            p.Edit();
        pedcompra::PoeValor(p.FieldByName(u"FREORI"_s), de("FREORI"), true);
        pedcompra::PoeValor(p.FieldByName(u"CODMOE"_s), de("CODMOE"), true);
        pedcompra::PoeValor(p.FieldByName(u"ATUPED"_s), de("ATUPED"), true);
        if (!o.FieldByName(u"DATENT"_s).IsNull())
            pedcompra::PoeValor(p.FieldByName(u"DATENT"_s), de("DATENT"), true);
        pedcompra::PoeValor(p.FieldByName(u"CONPGT"_s), de("CONPGT"), true);
        pedcompra::PoeValor(p.FieldByName(u"OBSERV"_s), de("OBSERV"), true);
        if (o.FieldByName(u"DESESP"_s).AsFloat() > 0)
            pedcompra::PoeValor(p.FieldByName(u"DESESP"_s), de("DESESP"), true);
        pedcompra::PoeValor(p.FieldByName(u"PEDEXT"_s), de("PEDEXT"), true);
        pedcompra::PoeValor(p.FieldByName(u"CONVEN"_s), de("CONVEN"), true);
        mostraDatas();
        mostraObservacao();

        // 5. the source's discount lines; the supplier's standing discount that taking the
        // supplier wrote is among them when the source had it, so the list becomes the source's
        Query &linhas = *d.qr_DescPed;
        Query &od = *origemDescontos;
        if (!od.IsEmpty() && linhas.Active()) {
            if (linhas.Editing())
                linhas.Cancel();
            linhas.First();
            while (!linhas.IsEmpty())
                linhas.Delete();
        }
        for (od.First(); !od.Eof() && linhas.Active(); od.Next()) {
            linhas.Append();
            linhas.FieldByName(u"TIPDES"_s).SetValue(od.FieldByName(u"TIPDES"_s).Value());
            linhas.FieldByName(u"TIPO"_s).SetValue(od.FieldByName(u"TIPO"_s).Value());
            linhas.FieldByName(u"DESCON"_s).SetValue(od.FieldByName(u"DESCON"_s).Value());
            linhas.FieldByName(u"DIGITAVEL"_s).SetValue(od.FieldByName(u"DIGITAVEL"_s).Value());
            linhas.Post();
        }
        if (linhas.Active())
            RenumeraLinhas(2);

        // 6. the items, each through the search code's exit
        Query &oi = *origemItens;
        for (oi.First(); !oi.Eof(); oi.Next()) {
            if (itens.Editing())
                itens.Post();
            const int antes = itens.RecordCount();
            itens.Append();
            QString codigo = oi.FieldByName(u"CODBUS"_s).AsString();
            if (codigo.trimmed().isEmpty())
                codigo = oi.FieldByName(u"REFPRO"_s).AsString();
            poe(itens, u"CODBUS"_s, codigo);
            CODBUSExit();
            if (itens.Editing())
                itens.Post();
            // the code found nothing, or the branch does not buy the product: no row came
            if (itens.RecordCount() <= antes)
                continue;
            itens.Last();
            ProtegeCamposItem(false);
            itens.Edit();
            for (const QString &campo : {u"UNICOM"_s, u"UNIMEDCOM"_s, u"DESMEDCOM"_s, u"UNIVEN"_s, u"UNIMEDVEN"_s,
                                         u"DESMEDVEN"_s})
                poe(itens, campo, oi.FieldByName(campo).Value());
            // the quantity still open, in purchase units: the cancelled units are stock units
            const double valcon = oi.FieldByName(u"VALCON"_s).AsFloat();
            const double fator = valcon > 0 ? valcon : 1;
            const double quantidade = oi.FieldByName(u"QTDPED"_s).AsFloat() - oi.FieldByName(u"QTDCAN"_s).AsFloat() / fator;
            const QVariant anterior = itens.FieldByName(u"QTDPED"_s).Value();
            poe(itens, u"QTDPED"_s, decimal(quantidade));
            // a factor not above 0 counts as 1: stored so, the item's values follow the quantity
            poe(itens, u"VALCON"_s, decimal(fator));
            CalculaQtdIte();
            for (const QString &campo : {u"VLRUNI"_s, u"VLRUSD"_s, u"VLRBRU"_s, u"VLRITE"_s, u"VLRDES"_s, u"IPIITE"_s,
                                         u"ICMITE"_s})
                poe(itens, campo, oi.FieldByName(campo).Value());
            ItemCampoAlterado(u"QTDPED"_s, anterior);
            if (!vazio(oi, u"NUMLOT"_s)) {
                if (!itens.Editing())
                    itens.Edit();
                poe(itens, u"NUMLOT"_s, oi.FieldByName(u"NUMLOT"_s).AsString().trimmed());
                db_NUMLOTCustomDlg(true);
            }
            if (itens.Editing())
                itens.Post();
        }

        // 7.
        ProtegeCamposItem(false);
        RenumeraLinhas(0);
        if (itens.Editing())
            itens.Post();
        ProtegeCamposItem(true);
        SaiGradeDescontos();
        // the calculator reads the order's quantity and value: the totals of the copied items
        // first, or a new order's freight could never be worked out
        acoes_->AtualizaTotaisPedido();
        acoes_->CarregaPoliticasFreteFornecedor();
        acoes_->CalculaFretePedido(true, true);
    } catch (...) {
        // 8. the totals also after an error
        try {
            acoes_->AtualizaTotaisPedido();
        } catch (...) {
        }
        throw;
    }
    // 8.
    acoes_->AtualizaTotaisPedido();
}
