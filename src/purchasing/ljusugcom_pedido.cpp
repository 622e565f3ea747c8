#include "purchasing/ljusugcom_pedido.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"
#include "purchasing/ljdcdped.h"
#include "purchasing/ljdsgcom.h"
#include "purchasing/ljfcdped.h"
#include "purchasing/ljfcdped_comum.h"
#include "shell/ljfprinc_sessao.h"

#include <QCheckBox>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

using namespace Qt::StringLiterals;
using pedcompra::MesmoValor;

namespace {

// A number as the decimal text a NUMERIC column keeps, to the decimals given.
QString decimal(double valor, int casas)
{
    QString texto = QString::number(ArredondaDecimais(valor, casas), 'f', casas);
    bool ok = false;
    if (texto.toDouble(&ok) == 0 && ok)
        texto.remove(u'-');
    return texto;
}

// A numeric field's value as exact decimal text (NULL stays NULL).
QVariant valorDecimal(const Field &f)
{
    const QVariant v = f.Value();
    if (v.isNull())
        return QVariant();
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

void poe(Query &q, const QString &campo, const QVariant &valor)
{
    if (Field *f = q.FindField(campo))
        f->SetValueOverReadOnly(valor);
}

double num(const Query &q, const QString &campo)
{
    const Field *f = q.FindField(campo);
    return f && !f->IsNull() ? f->AsFloat() : 0;
}

// The rows of the result as they stand, each visited by the action; the current row and the
// controls come back afterwards, also on failure.
template <typename F> void percorre(Query &q, F acao)
{
    struct Volta {
        Query &q;
        int linha;
        ~Volta()
        {
            try {
                if (linha > 0 && q.Active() && !q.IsEmpty())
                    q.SetRecNo(qMin(linha, q.RecordCount()));
            } catch (...) {
            }
        }
    } volta{q, q.RecNo()};
    for (q.First(); !q.Eof(); q.Next())
        acao();
}

} // namespace

void AcoesSugestaoPedido::Liga(TfrmPedCompra *tela, TFrmsugcom *dialogo)
{
    tela_ = tela;
    dialogo_ = dialogo;
}

// ---------------------------------------------------------------- the last prices

void AcoesSugestaoPedido::AtualizaUltimoPreco()
{
    precosMantidos_.clear();
    if (!dialogo_)
        return;
    TDmsugcom &dm = dialogo_->Dados();
    Query &r = *dm.qrDim_Pesquisa;
    if (!r.Active())
        return;
    if (r.Editing())
        r.Post();
    Connection &c = dm.Conexao();
    Query upd(&c);
    upd.SQL().SetText(u"UPDATE TT_GRA SET PRECOM = CAST(:PRECOM AS NUMERIC) "
                      "WHERE FILMAT = CAST(:FILMAT AS VARCHAR) AND CODMAT = CAST(:CODMAT AS VARCHAR) "
                      "AND CODCOR = CAST(:CODCOR AS INTEGER) AND CODTAM = CAST(:CODTAM AS INTEGER) "
                      "AND PRECOM IS NOT DISTINCT FROM CAST(:OLD_PRECOM AS NUMERIC)"_s);
    // The prices are written together: a failure leaves every one as stored, so the next OK
    // compares each with what the grade item holds. Once written, a row's price is the one the
    // grade item holds, and a later OK finds nothing to write there.
    QList<int> gravadas;
    try {
        UnitOfWork unidade(c);
        percorre(r, [&] {
            const Field &novo = r.FieldByName(u"PRECOM"_s);
            const Field &antigo = r.FieldByName(u"OLD_PRECOM"_s);
            if (MesmoValor(novo, antigo.Value()))
                return;
            upd.ParamByName(u"PRECOM"_s).SetValue(valorDecimal(novo));
            upd.ParamByName(u"OLD_PRECOM"_s).SetValue(valorDecimal(antigo));
            upd.ParamByName(u"FILMAT"_s).SetAsString(r.FieldByName(u"FILMAT"_s).AsString());
            upd.ParamByName(u"CODMAT"_s).SetAsString(r.FieldByName(u"CODMAT"_s).AsString());
            upd.ParamByName(u"CODCOR"_s).SetAsInteger(r.FieldByName(u"CODCOR"_s).AsInteger());
            upd.ParamByName(u"CODTAM"_s).SetAsInteger(r.FieldByName(u"CODTAM"_s).AsInteger());
            upd.ExecSQL();
            if (upd.RowsAffected() == 0)
                precosMantidos_ << r.FieldByName(u"REFPRO"_s).AsString().trimmed() + u" - "_s
                                       + r.FieldByName(u"DESMAT"_s).AsString().trimmed();
            else
                gravadas << r.RecNo();
        });
        unidade.Commit();
    } catch (const EDatabaseError &erro) {
        precosMantidos_.clear();
        throw Exception(sugcom::kErroUltimoPreco + sugcom::TextoErroBanco(erro));
    }
    percorre(r, [&] {
        if (!gravadas.contains(r.RecNo()))
            return;
        r.Edit();
        r.FieldByName(u"OLD_PRECOM"_s).SetValueOverReadOnly(r.FieldByName(u"PRECOM"_s).Value());
        r.Post();
    });
    if (!precosMantidos_.isEmpty())
        ExibeMensagem(sugcom::kPrecoAlterado + u"\r\n"_s + precosMantidos_.join(u"\r\n"_s), u"Aviso"_s,
                      TipoMensagem::Aviso);
}

// ---------------------------------------------------------------- the rows into the order

namespace {

// The first open item of the grade reference that no receipt took (a delivered, cancelled or
// received item is kept): true with it current.
bool localizaSubstituivel(Query &item, const QString &refpro)
{
    for (item.First(); !item.Eof(); item.Next()) {
        if (item.FieldByName(u"REFPRO"_s).AsString() != refpro)
            continue;
        if (item.FieldByName(u"FLGEST"_s).AsString() == u"A"_s
            && item.FieldByName(u"SEQICO"_s).AsString().trimmed().isEmpty())
            return true;
    }
    return false;
}

} // namespace

void AcoesSugestaoPedido::InsereItensPedido()
{
    if (!tela_ || !dialogo_)
        return;
    TfrmPedCompra &t = *tela_;
    TdmPedCompra &d = t.Dados();
    Query &item = *d.Item;
    const Query &p = *d.Pedido;
    Query &r = *dialogo_->Dados().qrDim_Pesquisa;
    if (!r.Active())
        return;
    if (r.Editing())
        r.Post();
    const auto *cadastrado = dialogo_->findChild<QCheckBox *>(u"chkCadastrado"_s);
    const auto *spnICM = dialogo_->findChild<QSpinBox *>(u"spnICM"_s);
    const auto *spnIPI = dialogo_->findChild<QSpinBox *>(u"spnIPI"_s);
    const bool taxasCadastradas = cadastrado && cadastrado->isChecked();
    const int icms = spnICM ? spnICM->value() : 0, ipi = spnIPI ? spnIPI->value() : 0;

    // 1. the counters: item numbers go on from the highest the order holds, pending deletions
    // included (the cache is never reopened); only the positions restart
    if (item.Editing())
        item.Post();
    if (item.IsEmpty()) {
        FormataCamposItem(item);
        t.SequenciaOrdem.SetValue(0);
    } else {
        t.SequenciaOrdem.SetValue(item.RecordCount());
    }
    // 2. + 3.
    const bool protegidos = t.ItensProtegidos();
    if (protegidos)
        t.ProtegeCamposItem(false);
    struct Retoma {
        TfrmPedCompra &t;
        Query &item;
        bool protegidos;
        ~Retoma()
        {
            item.EnableControls();
            if (protegidos)
                t.ProtegeCamposItem(true);
        }
    };
    item.DisableControls();
    Retoma retoma{t, item, protegidos};
    const QDateTime agora = DataHoraServidor();

    // 4.
    percorre(r, [&] {
        const Field &sugcom = r.FieldByName(u"SUGCOM"_s);
        if (sugcom.IsNull() || sugcom.AsFloat() == 0)
            return;
        if (num(r, u"SIGNAT"_s) < 0
            && ExibeMensagem(u"Produto "_s + r.FieldByName(u"DESMAT"_s).AsString() + u" "_s
                                 + r.FieldByName(u"ESPMAT"_s).AsString() + u" está desativado."_s + u"\r\n"_s
                                 + u"\r\n"_s + u"Deseja adicioná-lo mesmo assim?"_s,
                             u"Confirmação"_s, TipoMensagem::Pergunta)
                   != mb::IDYES)
            return;
        const QString refpro = r.FieldByName(u"REFPRO"_s).AsString();
        if (localizaSubstituivel(item, refpro)) {
            // the single delete: its item discounts go with it
            t.btExcluiItemClick();
            t.ProtegeCamposItem(false);
        }
        item.Append();
        t.CompletaLinha(0);
        const auto copia = [&](const QString &destino, const QString &origem) {
            if (const Field *f = r.FindField(origem))
                poe(item, destino, f->Value());
        };
        poe(item, u"CODFIL"_s, p.FieldByName(u"CODFIL"_s).Value());
        poe(item, u"NUMPED"_s, p.FieldByName(u"NUMPED"_s).Value());
        poe(item, u"FILENT"_s, p.FieldByName(u"CODFIL"_s).Value());
        poe(item, u"FILMAT"_s, r.FieldByName(u"FILMAT"_s).AsString());
        poe(item, u"CODMAT"_s, r.FieldByName(u"CODMAT"_s).AsString());
        poe(item, u"CODCOR"_s, r.FieldByName(u"CODCOR"_s).AsInteger());
        poe(item, u"CODTAM"_s, r.FieldByName(u"CODTAM"_s).AsInteger());
        for (const QString &campo : {u"DESMAT"_s, u"ESPMAT"_s, u"NOMDIV"_s, u"NOMSUB"_s, u"REFPRO"_s})
            copia(campo, campo);
        copia(u"NOMITDIV"_s, u"ITEDIV"_s);
        copia(u"NOMITSUB"_s, u"ITESUB"_s);
        poe(item, u"FLGEST"_s, u"A"_s);
        poe(item, u"NOVO_ITEM"_s, u"T"_s);
        poe(item, u"ATU_EM"_s, agora);
        for (const QString &campo : {u"CODMOE"_s, u"VLRVEN"_s, u"QTDENT"_s, u"QTDCAN"_s, u"CODMUL"_s})
            poe(item, campo, 0);
        copia(u"UNICOM"_s, u"UNIFOR"_s);
        copia(u"DESMEDCOM"_s, u"UNICOM"_s);
        copia(u"VALCON"_s, u"VALCON"_s);
        if (num(item, u"VALCON"_s) <= 0)
            poe(item, u"VALCON"_s, u"1"_s);
        copia(u"UNIVEN"_s, u"UNIDAD"_s);
        copia(u"DESMEDVEN"_s, u"UNIVEN"_s);
        poe(item, u"QTDPED"_s, valorDecimal(sugcom));
        poe(item, u"CODBUS"_s, refpro);
        copia(u"DATCOM"_s, u"DATCOM"_s);
        poe(item, u"VLRITE"_s,
            taxasCadastradas ? u"0.00"_s : decimal(num(r, u"PRECOM"_s) * sugcom.AsFloat(), 2));
        for (const QString &campo : {u"PRECOM"_s, u"QTDMIN"_s, u"QTDMAX"_s, u"PTOPED"_s, u"QTDREP"_s, u"GIREST"_s,
                                     u"TOTVEN"_s, u"MEDVEN"_s})
            copia(campo, campo);
        for (int mes = 1; mes <= 6; ++mes)
            copia(u"VENDA%1"_s.arg(mes), u"VENDA%1"_s.arg(mes, 2, 10, QChar(u'0')));
        // 5. the screen's arithmetic, called directly (no freight, no second calculation)
        t.CalculaQtdIte();
        t.CalculaVlrUni();
        t.CalculaVlrBru(2);
        t.CalculaVlrDes();
        t.CalculaVlrUsd();
        // 6. the taxes
        if (taxasCadastradas) {
            poe(item, u"ICMITE"_s, u"0.00"_s);
            poe(item, u"IPIITE"_s, u"0.00"_s);
            poe(item, u"ICMIPI_SUG"_s, u"F"_s);
        } else {
            poe(item, u"ICMITE"_s, decimal(icms, 2));
            poe(item, u"IPIITE"_s, decimal(ipi, 2));
            poe(item, u"ICMIPI_SUG"_s, u"T"_s);
        }
        const double basicm = num(item, u"VLRBRU"_s);
        poe(item, u"BASICM"_s, decimal(basicm, 2));
        poe(item, u"VLRICM"_s, decimal(num(item, u"ICMITE"_s) / 100 * basicm, 2));
        item.Post();
    });
    // 5. positions from 1 in the grid's order
    t.RenumeraLinhas(0);
    if (item.Editing())
        item.Post();
    item.First();
}

// ---------------------------------------------------------------- the order's "&Sugestão"

void AcoesPedCompra::Sugestao()
{
    if (!Tela)
        return;
    TfrmPedCompra &t = *Tela;
    TdmPedCompra &d = t.Dados();
    Query &item = *d.Item;
    // the item filter cleared
    if (auto *filtro = t.findChild<QCheckBox *>(u"ckFiltroFilial"_s); filtro && filtro->isChecked()) {
        filtro->setChecked(false);
        t.AplicaFiltroFilial();
    }
    if (item.Editing())
        item.Post();
    if (!Frmsugcom)
        Frmsugcom = new TFrmsugcom;
    // one set of steps for the program's run: the print chosen on OK lasts as long
    static AcoesSugestaoPedido acoes;
    acoes.Liga(&t, Frmsugcom);
    Frmsugcom->SetAcoes(&acoes);
    const Query &p = *d.Pedido;
    TFrmsugcom::ExecutaSugestao(p.FieldByName(u"FILFOR"_s).AsString(), p.FieldByName(u"CODFOR"_s).AsString(),
                                d.UltimoICMS, d.UltimoIPI);
    AtualizaTotaisPedido();

    // every item reloaded from its grade reference, the code it was entered by kept as the
    // search text; an item the branch may not buy goes, and the walk goes on with the next.
    // The items' keys, details and purchase rule are read at once before the walk.
    if (!item.Active())
        return;
    const QDateTime agora = DataHoraServidor();
    item.DisableControls();
    QStringList referencias;
    for (item.First(); !item.Eof(); item.Next())
        referencias << item.FieldByName(u"REFPRO"_s).AsString();
    struct Retoma {
        Query &item;
        TfrmPedCompra &t;
        ~Retoma()
        {
            t.EsqueceDetalhesItens();
            item.EnableControls();
        }
    } retoma{item, t};
    t.LeDetalhesItens(referencias, agora);
    for (int linha = 1; linha <= item.RecordCount();) {
        item.SetRecNo(linha);
        if (!item.Editing())
            item.Edit();
        PreencheItem(item.FieldByName(u"REFPRO"_s).AsString(), item.FieldByName(u"CODBUS"_s).AsString(), agora);
        t.ProtegeCamposItem(false);
        if (!item.Editing())
            item.Edit();
        t.CalculaVlrIte(1);
        t.CalculaVlrBru(1);
        t.CalculaVlrDes();
        t.CalculaVlrUsd();
        if (item.Editing())
            item.Post();
        t.ProtegeCamposItem(true);
        if (!t.ItemPodeSerComprado(item.FieldByName(u"FILMAT"_s).AsString(), item.FieldByName(u"CODMAT"_s).AsString(),
                                   item.FieldByName(u"CODCOR"_s).AsInteger(),
                                   item.FieldByName(u"CODTAM"_s).AsInteger(), FilialTrabalho, 0)) {
            ExibeMensagem(u"Esse Produto não pode ser comprado nessa Filial!"_s, u"Aviso"_s, TipoMensagem::Informacao);
            const int antes = item.RecordCount();
            t.btExcluiItemClick();
            if (item.RecordCount() < antes)
                continue;   // the next item took this position
        }
        ++linha;
    }
    item.First();
    t.CalculaFooter();
}
