// The delivery items of the load distribution: editability, the state drop-down and its
// refusals, the separated quantity and its multiple, the load of an item, splitting,
// replicating a state or a load, the marks, the order of a missing item and the windows
// opened for the current row.
#include "logistics/ljflogen.h"
#include "logistics/ljflogen_p.h"
#include "ui_ljflogen.h"

#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "logistics/ljdlogen.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc.h"

#include <QAction>
#include <QByteArray>
#include <QComboBox>
#include <QHash>
#include <QList>
#include <QMenu>
#include <QMetaType>
#include <QModelIndex>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A number as a message shows it: no trailing zeros, the decimal comma.
QString TextoNumero(double valor) { return QString::number(valor, 'g', 15).replace(u'.', u','); }

// Shared by bt_DividirClick and Replica, which both refuse a row whose FILIMP is filled.
const QString kImpressa = u"Não é permitido alterar um item que já tenha nota impressa!"_s;

} // namespace

// Resolves one half of an item's load key, so callers run it twice, once for the branch and once
// for the number. Removal wins over everything, then the pending value, then the stored one:
// pending blank and stored "01" give "01", but the same pair with retirado "T" gives an empty
// string.
QString TfrmLogisticaEntrega::CargaAtualItem(const QString &pendente, const QString &guardada, const QString &retirado)
{
    if (retirado == u"T"_s)
        return QString();
    return logen::Vazio(pendente) ? guardada : pendente;
}

// ---------------------------------------------------------------- editability

void TfrmLogisticaEntrega::HabilitaItem()
{
    Query *itens = dm_->qr_Montagem;
    if (!itens->Active() || itens->IsEmpty())
        return;
    Query *cargas = dm_->qr_Cargas;
    // Compares the stored load of the item, not the pending NEW_ pair, with the load being shown;
    // only on a match does the state of the load row say anything about this item.
    const bool naCargaAtual = !modoSemCarga_ && !cargaAtualFilial_.isEmpty()
                              && logen::Texto(itens, "FILROM") == cargaAtualFilial_ && logen::Texto(itens, "SEQROM") == cargaAtualNumero_;
    // Either the state on screen or the OLD_ one being "F" is enough to lock the item, so changing
    // FLGEST alone does not unlock it.
    const bool cargaFechada = naCargaAtual && !cargas->IsEmpty()
                              && (logen::Texto(cargas, "FLGEST") == u"F"_s || logen::Texto(cargas, "OLD_FLGEST") == u"F"_s);
    const bool bloqueado = cargaFechada || !logen::Vazio(logen::Texto(itens, "FILIMP"));
    const bool separado = logen::Texto(itens, "FLGEST") == u"P"_s;
    itens->FieldByName(u"FLGEST"_s).SetReadOnly(bloqueado);
    itens->FieldByName(u"VIRTUAL"_s).SetReadOnly(bloqueado);
    // A load and a separated quantity make sense only for an item in "P"; the other states clear
    // the quantity in AplicaSituacao.
    itens->FieldByName(u"CARGAS"_s).SetReadOnly(bloqueado || !separado);
    itens->FieldByName(u"CONTEM"_s).SetReadOnly(bloqueado || !separado);
    // TIPENT "5" and items that use lots do not disable the button: bt_EncomendarClick answers
    // those with a message that gives the reason.
    ui->bt_Encomendar->setEnabled(logen::Texto(itens, "FLGEST") == u"F"_s && logen::Texto(itens, "TIPENT") != u"7"_s
                                  && !itens->FieldByName(u"FILIVE"_s).IsNull());
    AtualizaReplicar();
}

// ---------------------------------------------------------------- state

QList<QPair<QString, QVariant>> TfrmLogisticaEntrega::SituacoesItem() const
{
    Query *itens = dm_->qr_Montagem;
    if (!itens->IsEmpty() && logen::Texto(itens, "OLD_FLGEST") == u"D"_s)
        return logen::ItensDominio(logen::ListaSituacaoItem, {u"D"_s, u"C"_s});
    return logen::ItensDominio(logen::ListaSituacaoItem, {u"A"_s, u"F"_s, u"N"_s, u"P"_s, u"O"_s});
}

// Entry point for a state picked by hand. Both refusals look at the OLD_ state and return before
// anything is written. Picking the state the row already has changes no data and does not mark the
// form as altered.
void TfrmLogisticaEntrega::EscolheSituacaoItem(const QString &situacao)
{
    Query *itens = dm_->qr_Montagem;
    if (itens->IsEmpty() || itens->FieldByName(u"FLGEST"_s).ReadOnly())
        return;
    const QString guardada = logen::Texto(itens, "OLD_FLGEST");
    // "O" is reached through bt_EncomendarClick, which registers the order before it writes the
    // state; accepting it here would show an ordered item with no order behind it.
    if (situacao == u"O"_s && guardada != u"O"_s) {
        ExibeMensagem(u"A situação não pode ser alterada para \"Encomendado\", caso deseje encomendar altere para "
                      u"\"Em Falta\" e clique no botão de encomenda ao lado."_s,
                      u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    if (situacao != u"O"_s && guardada == u"O"_s) {
        ExibeMensagem(u"Um produto encomendado não pode ser alterado."_s, u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    if (situacao != logen::Texto(itens, "FLGEST")) {
        // the row stays in view while it changes, whatever the filter dialog's state conditions
        const QString filtro = itens->Filter();
        const bool filtrado = itens->Filtered();
        // AplicaSituacao posts several times and each step works on the current row. With the
        // filter active, the first post could drop the row from view and the remaining steps would
        // land on another item.
        itens->SetFiltered(false);
        AplicaSituacao(situacao, false);
        itens->SetFilter(filtro);
        itens->SetFiltered(filtrado);
        DefineAlterado(true);
    }
    // The new state changes which fields are open, for example CARGAS and CONTEM become editable
    // on entering "P".
    HabilitaItem();
    ui->gd_Montagem->viewport()->update();
}

// Writes a state together with all that follows from it: quantity, missing quantity and load. With
// replicando set, the "P" branch leaves the load alone because Replica settles it afterwards, and
// leaving "P" takes the item off its load whatever the new state is.
void TfrmLogisticaEntrega::AplicaSituacao(const QString &situacao, bool replicando)
{
    Query *itens = dm_->qr_Montagem;
    logen::Edita(itens);
    logen::Define(itens, "FLGEST", situacao);
    itens->Post();
    if (situacao != u"P"_s) {
        // Zeroing comes before TiraDaCarga while the item still belongs to its load, so
        // AjustaTotais takes the weight, volume and value out of that load here. TiraDaCarga then
        // has only zeros to transfer and nothing is subtracted twice.
        AplicaQuantidade(0);
        logen::Edita(itens);
        // A missing item counts its whole quantity as missing: QTDSEP 10 set to "F" by hand gives
        // QTDFAL 10. During replication this applies only to rows whose OLD_ state was not already
        // "F"; other states get 0.
        const bool falta = situacao == u"F"_s && (!replicando || situacao != logen::Texto(itens, "OLD_FLGEST"));
        logen::Define(itens, "QTDFAL", falta ? logen::Numero(itens, "QTDSEP") : 0.0);
        itens->Post();
        // Cancelled and returned items picked by hand keep their link to the load, though with
        // nothing separated on it.
        if (replicando || (situacao != u"C"_s && situacao != u"D"_s))
            TiraDaCarga();
    } else {
        // The full quantity is filled in only when nothing is separated yet. With QTDSEP 10, a
        // CONTEM of 0 becomes 10, while a partial CONTEM of 4 stays 4.
        if (!(logen::Numero(itens, "CONTEM") > 0))
            AplicaQuantidade(logen::Numero(itens, "QTDSEP"));
        logen::Edita(itens);
        logen::Define(itens, "QTDFAL", 0.0);
        itens->Post();
        Query *cargas = dm_->qr_Cargas;
        // An item whose stored load is the one selected in the grid goes back onto it, which
        // undoes the removal made when it left "P" earlier.
        if (!replicando && !cargas->IsEmpty() && !logen::Vazio(logen::Texto(itens, "FILROM"))
            && logen::Texto(itens, "FILROM") == logen::Texto(cargas, "CODFIL") && logen::Texto(itens, "SEQROM") == logen::Texto(cargas, "SEQUEN"))
            EscolheCargaItem(logen::Texto(cargas, "CARGAS"));
    }
}

// ---------------------------------------------------------------- separated quantity

void TfrmLogisticaEntrega::DefineQuantidadeSeparada(const QVariant &quantidade)
{
    Query *itens = dm_->qr_Montagem;
    if (itens->IsEmpty())
        return;
    const double contem = quantidade.isNull() || quantidade.toString().trimmed().isEmpty()
                              ? 0
                              : quantidade.toString().trimmed().replace(u',', u'.').toDouble();
    const double multiplo = logen::Numero(itens, "QTDMUL");
    if (multiplo > 0) {
        // The remainder is taken on whole hundredths, because a floating-point remainder would
        // reject valid quantities. With a multiple of 2.5, 7.5 gives 750 % 250 = 0 and passes,
        // while 7 gives 700 % 250 = 200 and is refused. Rounding before the truncation matters:
        // 0.29 * 100 is slightly under 29 in binary and would otherwise be cut to 28.
        const qint64 q = qint64(std::trunc(ArredondaDecimais(contem * 100, 2)));
        const qint64 m = qint64(std::trunc(ArredondaDecimais(multiplo * 100, 2)));
        // A multiple below one hundredth truncates to 0; testing m first avoids a division by zero
        // and lets the quantity through unchecked.
        if (m > 0 && q % m > 0) {
            ExibeMensagem(u"A quantidade separada deve ser múltipla de: "_s + TextoNumero(multiplo) + u"."_s, u"Aviso"_s,
                          TipoMensagem::Aviso);
            // The zero goes through AplicaQuantidade so that the load totals drop the old quantity
            // as well; only then is CONTEM blanked, which leaves the cell empty instead of showing
            // 0.
            AplicaQuantidade(0);
            logen::Edita(itens);
            logen::Define(itens, "CONTEM", QVariant());
            itens->Post();
            DefineAlterado(true);
            return;
        }
    }
    AplicaQuantidade(contem);
    DefineAlterado(true);
}

// Single place where a separated quantity turns into weight, volume and value, from the unit
// figures of the row. It keeps two records in step: the item and the totals of the load it is on.
void TfrmLogisticaEntrega::AplicaQuantidade(double contem)
{
    Query *itens = dm_->qr_Montagem;
    const double peso = TruncaValor(logen::Numero(itens, "PESBRU") * contem);
    const double volume = TruncaValor(logen::Numero(itens, "VOLUME") * contem);
    const double valor = TruncaValor(logen::Numero(itens, "VLRITE") * contem);
    // the totals of the item's current load: the one it is on now, none once taken out
    const QString retirado = logen::Texto(itens, "RETIRADO_CARGA");
    // Has to run before the row is rewritten, because PESSEP, VOLSEP and VLRSEP still hold the old
    // amounts. With a PESBRU of 2.5, going from 4 to 6 units passes an old weight of 10 and a new
    // one of 15.
    AjustaTotais(CargaAtualItem(logen::Texto(itens, "NEW_FILROM"), logen::Texto(itens, "FILROM"), retirado),
                 CargaAtualItem(logen::Texto(itens, "NEW_SEQROM"), logen::Texto(itens, "SEQROM"), retirado), logen::Numero(itens, "PESSEP"),
                 logen::Numero(itens, "VOLSEP"), logen::Numero(itens, "VLRSEP"), peso, volume, valor);
    logen::Edita(itens);
    logen::Define(itens, "CONTEM", contem);
    logen::Define(itens, "PESSEP", peso);
    logen::Define(itens, "VOLSEP", volume);
    logen::Define(itens, "VLRSEP", valor);
    itens->Post();
}

// ---------------------------------------------------------------- load of an item

void TfrmLogisticaEntrega::VoltaCarga(const QString &codfil, const QString &sequen)
{
    Query *cargas = dm_->qr_Cargas;
    if (!logen::Vazio(codfil) && cargas->Locate(u"CODFIL;SEQUEN"_s, {codfil, sequen}))
        return;
    if (!modoSemCarga_ && !cargas->IsEmpty()) {
        cargas->First();
        SelecionaCarga();
    }
}

// Takes the current item off its load. The totals are transferred first, since the source load is
// worked out from the very fields cleared below; the empty destination means no load receives the
// amounts.
void TfrmLogisticaEntrega::TiraDaCarga()
{
    Query *itens = dm_->qr_Montagem;
    const QString retirado = logen::Texto(itens, "RETIRADO_CARGA");
    TransfereTotais(CargaAtualItem(logen::Texto(itens, "NEW_FILROM"), logen::Texto(itens, "FILROM"), retirado),
                    CargaAtualItem(logen::Texto(itens, "NEW_SEQROM"), logen::Texto(itens, "SEQROM"), retirado), QString(), QString(),
                    logen::Numero(itens, "PESSEP"), logen::Numero(itens, "VOLSEP"), logen::Numero(itens, "VLRSEP"));
    logen::Edita(itens);
    logen::Define(itens, "NEW_FILROM", QVariant());
    logen::Define(itens, "NEW_SEQROM", QVariant());
    logen::Define(itens, "CARGAS", QVariant());
    // FILROM and SEQROM keep the stored load, so clearing the NEW_ pair alone would make
    // CargaAtualItem fall back to it. This flag is what makes the removal count.
    logen::Define(itens, "RETIRADO_CARGA", u"T"_s);
    itens->Post();
}

// Moves the current item onto a load as a pending change; the stored FILROM and SEQROM are not
// touched. As in TiraDaCarga, the totals move before the fields do, otherwise the source would
// already read as the destination. An item with a PESSEP of 12 takes 12 from the old load and adds
// 12 to the new one.
void TfrmLogisticaEntrega::PoeNaCarga(const QString &codfil, const QString &sequen, const QString &cargas)
{
    Query *itens = dm_->qr_Montagem;
    const QString retirado = logen::Texto(itens, "RETIRADO_CARGA");
    TransfereTotais(CargaAtualItem(logen::Texto(itens, "NEW_FILROM"), logen::Texto(itens, "FILROM"), retirado),
                    CargaAtualItem(logen::Texto(itens, "NEW_SEQROM"), logen::Texto(itens, "SEQROM"), retirado), codfil, sequen,
                    logen::Numero(itens, "PESSEP"), logen::Numero(itens, "VOLSEP"), logen::Numero(itens, "VLRSEP"));
    logen::Edita(itens);
    logen::Define(itens, "NEW_FILROM", codfil);
    logen::Define(itens, "NEW_SEQROM", sequen);
    logen::Define(itens, "CARGAS", cargas.trimmed());
    // Cancels an earlier removal; if it stayed "T", CargaAtualItem would ignore the pair just
    // written.
    logen::Define(itens, "RETIRADO_CARGA", u"F"_s);
    itens->Post();
}

// Applies a load chosen by its text; blank means no load. A text that is not in the list leaves
// the item and the altered mark as they were.
void TfrmLogisticaEntrega::EscolheCargaItem(const QString &cargas)
{
    Query *itens = dm_->qr_Montagem;
    if (itens->IsEmpty())
        return;
    Query *grade = dm_->qr_Cargas;
    // Read up front, because VoltaCarga needs the key of the load selected before any totals were
    // moved.
    const QString filialGrade = grade->IsEmpty() ? QString() : logen::Texto(grade, "CODFIL");
    const QString numeroGrade = grade->IsEmpty() ? QString() : logen::Texto(grade, "SEQUEN");
    if (logen::Vazio(cargas)) {
        TiraDaCarga();
    } else {
        Query *lista = dm_->qr_CargasCombo;
        if (!LocalizaCargaLista(lista, cargas))
            return;
        const QString codfil = logen::Texto(lista, "CODFIL"), sequen = logen::Texto(lista, "SEQUEN");
        // Only the pending pair is compared, so an item that is on the chosen load just by its
        // stored key still gets that load written as pending. When the pair already matches, at
        // most the displayed text is brought up to date.
        if (codfil != logen::Texto(itens, "NEW_FILROM") || sequen != logen::Texto(itens, "NEW_SEQROM")
            || logen::Texto(itens, "RETIRADO_CARGA") == u"T"_s)
            PoeNaCarga(codfil, sequen, logen::Texto(lista, "CARGAS"));
        else if (logen::Texto(itens, "CARGAS") != logen::Texto(lista, "CARGAS").trimmed()) {
            logen::Edita(itens);
            logen::Define(itens, "CARGAS", logen::Texto(lista, "CARGAS").trimmed());
            itens->Post();
        }
        lista->SetFilter(QString());
    }
    VoltaCarga(filialGrade, numeroGrade);
    DefineAlterado(true);
}

// ---------------------------------------------------------------- split

QVariant TfrmLogisticaEntrega::FormataValorCopia(const QString &campo, const QVariant &valor, bool linhaNova)
{
    const QString nome = campo.toUpper();
    QString texto = valor.isNull() ? QString() : valor.toString();
    if (nome == u"SEQROM"_s || nome == u"NEW_SEQROM"_s || nome == u"SEQIVE"_s)
        texto = logen::Vazio(texto) ? QString() : PreencheEsquerda(texto.trimmed(), u' ', 10);
    else if (nome == u"SEQUEN"_s)
        texto.clear();
    else if (nome == u"SIGNAT"_s && linhaNova)
        texto = u"0"_s;
    else if (nome == u"CODCLI"_s)
        texto = logen::Vazio(texto) ? QString() : PreencheEsquerda(texto.trimmed(), u' ', 6);
    else if (!texto.isEmpty())
        return valor;
    if (texto.isEmpty()) {
        // Blank load keys become null. Elsewhere an empty string stays an empty string, and values
        // that were null or not text become null.
        if (nome == u"SEQROM"_s || nome == u"NEW_SEQROM"_s || nome == u"FILROM"_s || nome == u"NEW_FILROM"_s)
            return QVariant();
        return valor.isNull() || valor.typeId() != QMetaType::QString ? QVariant() : QVariant(QString());
    }
    return texto;
}

// Splits the separated quantity of the current item over several rows. The current row becomes the
// first part and the others are appended as copies. All refusals and the question to the user come
// before the first edit, so backing out changes nothing.
void TfrmLogisticaEntrega::bt_DividirClick()
{
    Query *itens = dm_->qr_Montagem;
    Query *cargas = dm_->qr_Cargas;
    if (!itens->Active() || itens->IsEmpty())
        return;
    if (!modoSemCarga_ && !cargas->IsEmpty()
        && (logen::Texto(cargas, "FLGEST") == u"F"_s || logen::Texto(cargas, "OLD_FLGEST") == u"F"_s)) {
        ExibeMensagem(u"Não é permitido alterar um item em uma carga fechada!"_s, u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    if (!logen::Vazio(logen::Texto(itens, "FILIMP"))) {
        ExibeMensagem(kImpressa, u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    // Each part is written with DIVISIVEL "F", so a part cannot be split again.
    if (logen::Texto(itens, "DIVISIVEL") == u"F"_s) {
        ExibeMensagem(u"Não é permitido dividir itens que já foram dividos!"_s, u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    const double contem = logen::Numero(itens, "CONTEM");
    double multiplo = logen::Numero(itens, "QTDMUL");
    qint64 n = qint64(std::llround(contem));
    // Two parts must be possible: without a multiple the rounded quantity must reach 2, with one
    // there must be at least two whole multiples.
    if ((multiplo == 0 && n < 2) || (multiplo > 0 && contem < 2 * multiplo)) {
        ExibeMensagem(u"Somente é permitido dividir um orçamento/NF que possua mais que 2 itens separados!"_s, u"Aviso"_s,
                      TipoMensagem::Aviso);
        return;
    }
    // n is the largest number of parts. With 10 separated and a multiple of 2.5 it is 1000 / 250 =
    // 4. Without a multiple n stays the rounded quantity, and a multiple of 1 lets the formula for
    // parte serve both cases.
    if (multiplo > 0)
        n = qint64(std::trunc(ArredondaDecimais(contem * 100, 0))) / qint64(std::trunc(ArredondaDecimais(multiplo * 100, 0)));
    else
        multiplo = 1;
    QString resposta;
    if (!InputQuery(u"Particionamento de itens"_s, u"Digite o número de divisões (2 - "_s + QString::number(n) + u")"_s,
                    resposta))
        return;
    bool ok = false;
    const qint64 partes = resposta.trimmed().toLongLong(&ok);
    if (!ok) {
        ExibeMensagem(u"Número inválido"_s, u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    if (partes < 2 || partes > n) {
        ExibeMensagem(u"A quantidade informada deve estar entre 2 e "_s + QString::number(n), u"Aviso"_s,
                      TipoMensagem::Aviso);
        return;
    }

    // the row as it stands, then its parts: each but the last takes whole multiples, the last
    // the rest, so the parts add up to what was separated and to what was to separate
    const QStringList campos = itens->FieldNames();
    // Copied before the loop, because the first pass overwrites the source row and Append then
    // moves away from it.
    QVariantList valores;
    for (const QString &c : campos)
        valores << itens->FieldByName(c).Value();
    const double qtdsep = logen::Numero(itens, "QTDSEP");
    const bool dav = !logen::Vazio(logen::Texto(itens, "FILPED"));
    // The integer division keeps each part on a whole multiple. With 10 separated, a multiple of 2
    // and 3 parts, n is 5, 5 / 3 is 1 and parte is 2, so the parts come out as 2, 2 and 6.
    const double parte = double(n / partes) * multiplo;
    {
        Reconstrucao reconstrucao(*this);
        try {
            double soma = 0;
            for (qint64 i = 1; i <= partes; ++i) {
                const bool ultima = i == partes;
                const double quantidade = ultima ? ArredondaDecimais(contem - soma, 4) : parte;
                if (i == 1) {
                    logen::Edita(itens);
                } else {
                    itens->Append();
                    for (int c = 0; c < campos.size(); ++c) {
                        const QString nome = campos.at(c).toUpper();
                        // These fields differ from part to part and are filled in after the copy.
                        if (nome == u"CONTEM"_s || nome == u"QTDSEP"_s || nome == u"PESSEP"_s || nome == u"VOLSEP"_s
                            || nome == u"VLRSEP"_s || nome == u"DIVISIVEL"_s)
                            continue;
                        const QByteArray campo = campos.at(c).toLatin1();
                        // An appended row keeps only one origin: FILPED when the source has it,
                        // otherwise FILIVE. Without FILIVE the copy cannot be ordered, since
                        // HabilitaItem and bt_EncomendarClick both require it.
                        if ((nome == u"FILPED"_s && !dav) || (nome == u"FILIVE"_s && dav)) {
                            logen::Define(itens, campo.constData(), QVariant());
                            continue;
                        }
                        logen::Define(itens, campo.constData(), FormataValorCopia(nome, valores.at(c), true));
                    }
                }
                logen::Define(itens, "CONTEM", quantidade);
                // soma adds up the separated parts, so the last row also absorbs what was not
                // separated. With QTDSEP 12 in the example of 2, 2 and 6, QTDSEP becomes 2, 2 and
                // 8.
                logen::Define(itens, "QTDSEP", ultima ? ArredondaDecimais(qtdsep - soma, 4) : quantidade);
                logen::Define(itens, "DIVISIVEL", u"F"_s);
                // PESBRU, VOLUME and VLRITE are read from the row being written, so on an appended
                // row they must have been copied already.
                logen::Define(itens, "PESSEP", TruncaValor(quantidade * logen::Numero(itens, "PESBRU")));
                logen::Define(itens, "VOLSEP", TruncaValor(quantidade * logen::Numero(itens, "VOLUME")));
                logen::Define(itens, "VLRSEP", TruncaValor(quantidade * logen::Numero(itens, "VLRITE")));
                itens->Post();
                soma += quantidade;
            }
        } catch (const Exception &e) {
            // Drops only the row still being edited; parts posted before the error remain, and the
            // form is marked as altered in either case.
            if (itens->State() != DataSetState::Browse)
                itens->Cancel();
            ExibeMensagem(e.Message(), u"Erro"_s, TipoMensagem::Erro);
        }
    }
    DefineAlterado(true);
}

// ---------------------------------------------------------------- replicate and marks

void TfrmLogisticaEntrega::AtualizaReplicar()
{
    const QModelIndex atual = ui->gd_Montagem->currentIndex();
    Field *campo = atual.isValid() ? ui->gd_Montagem->ColumnField(atual.column()) : nullptr;
    colunaAtual_ = campo ? campo->FieldName().toUpper() : QString();
    const int coluna = campo ? ui->gd_Montagem->ColumnIndex(colunaAtual_) : -1;
    const bool pode = (colunaAtual_ == u"FLGEST"_s || colunaAtual_ == u"CARGAS"_s) && coluna >= 0
                      && !ui->gd_Montagem->Columns().value(coluna).readOnly && !dm_->qr_Montagem->IsEmpty();
    ui->bt_Replicar->setEnabled(pode);
    if (!menuReplicar_)
        return;
    const QString titulo = coluna >= 0 ? ui->gd_Montagem->Columns().value(coluna).title.replace(u'~', u' ') : QString();
    const QList<QAction *> acoes = menuReplicar_->actions();
    // Relies on the menu order: the first action is for all rows, the second for the marked ones.
    acoes.at(0)->setText(u"Replicar '"_s + titulo + u"' para todos"_s);
    acoes.at(1)->setText(u"Replicar '"_s + titulo + u"' para marcados"_s);
    for (QAction *a : acoes)
        a->setEnabled(pode);
}

// Copies the state or the load text of the current row to all rows or to the marked ones, then
// brings the load of each row into line. The source row must be editable and have no printed
// invoice.
void TfrmLogisticaEntrega::Replica(bool paraTodos)
{
    Query *itens = dm_->qr_Montagem;
    if (!itens->Active() || itens->IsEmpty() || colunaAtual_.isEmpty())
        return;
    if (!logen::Vazio(logen::Texto(itens, "FILIMP"))) {
        ExibeMensagem(kImpressa, u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    Field &campo = itens->FieldByName(colunaAtual_);
    if (campo.ReadOnly())
        return;
    const QString situacao = logen::Texto(itens, "FLGEST");
    if (colunaAtual_ == u"FLGEST"_s) {
        // These states can be a source only when the load column is replicated; in the state
        // column they stop the operation before any row is touched.
        static const QHash<QString, QString> recusas = {
            {u"O"_s, u"Não é possível replicar um item Encomendado!"_s},
            {u"C"_s, u"Não é possível replicar um item Cancelado!"_s},
            {u"D"_s, u"Não é possível replicar um item Devolvido!"_s},
            {u"E"_s, u"Não é possível replicar um item Entregue!"_s},
        };
        if (recusas.contains(situacao)) {
            ExibeMensagem(recusas.value(situacao), u"Aviso"_s, TipoMensagem::Aviso);
            return;
        }
    }
    const FieldType tipo = campo.DataType();
    if (tipo != FieldType::String && tipo != FieldType::FixedChar && tipo != FieldType::Memo && tipo != FieldType::Boolean
        && tipo != FieldType::Float && tipo != FieldType::BCD && tipo != FieldType::DateTime) {
        ExibeMensagem(u"Este tipo de dado não pode ser replicado!"_s, u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    // Value, row number and grid load are taken now because the loop moves the item cursor.
    const QVariant valor = campo.Value();
    const int linha = itens->RecNo();
    Query *cargas = dm_->qr_Cargas;
    const QString filialGrade = cargas->IsEmpty() ? QString() : logen::Texto(cargas, "CODFIL");
    const QString numeroGrade = cargas->IsEmpty() ? QString() : logen::Texto(cargas, "SEQUEN");
    {
        Reconstrucao reconstrucao(*this);
        for (int r = 1; r <= itens->RecordCount(); ++r) {
            itens->SetRecNo(r);
            if (!logen::Vazio(logen::Texto(itens, "FILIMP")) || (!paraTodos && logen::Texto(itens, "VIRTUAL") != u"T"_s))
                continue;
            const QString guardada = logen::Texto(itens, "OLD_FLGEST");
            if (colunaAtual_ == u"FLGEST"_s) {
                // a stored state that cannot change keeps the row as it is
                const QString nova = valor.toString();
                const bool cd = guardada == u"C"_s || guardada == u"D"_s;
                const bool novaCd = nova == u"C"_s || nova == u"D"_s;
                // As "O", "C" and "D" were refused as a source, rows whose OLD_ state is one of
                // them are passed over here, and the skip covers their load too.
                if ((nova != guardada && guardada == u"O"_s) || (cd && !novaCd) || (!cd && novaCd))
                    continue;
                if (logen::Texto(itens, "FLGEST") != nova)
                    AplicaSituacao(nova, true);
                else if (nova == u"P"_s && !(logen::Numero(itens, "CONTEM") > 0))
                    AplicaSituacao(nova, true);
            } else if (logen::Texto(itens, "CARGAS") != valor.toString()) {
                logen::Edita(itens);
                logen::Define(itens, "CARGAS", valor);
                itens->Post();
            }
            // the row's load follows its CARGAS while in 'P'; any other state has none
            const QString texto = logen::Texto(itens, "CARGAS");
            if (!logen::Vazio(texto) && logen::Texto(itens, "FLGEST") == u"P"_s) {
                Query *lista = dm_->qr_CargasCombo;
                const QString retirado = logen::Texto(itens, "RETIRADO_CARGA");
                // Compares the effective load, so a row already on the target is not rewritten. A
                // text that is not found in the list leaves the load of the row alone.
                if (LocalizaCargaLista(lista, texto)
                    && (retirado == u"T"_s
                        || CargaAtualItem(logen::Texto(itens, "NEW_FILROM"), logen::Texto(itens, "FILROM"), retirado) != logen::Texto(lista, "CODFIL")
                        || CargaAtualItem(logen::Texto(itens, "NEW_SEQROM"), logen::Texto(itens, "SEQROM"), retirado)
                               != logen::Texto(lista, "SEQUEN")))
                    PoeNaCarga(logen::Texto(lista, "CODFIL"), logen::Texto(lista, "SEQUEN"), logen::Texto(lista, "CARGAS"));
            } else if (!logen::Vazio(CargaAtualItem(logen::Texto(itens, "NEW_FILROM"), logen::Texto(itens, "FILROM"),
                                             logen::Texto(itens, "RETIRADO_CARGA")))
                       || !logen::Vazio(texto)) {
                TiraDaCarga();
            }
        }
        // The row number may be 0 or exceed the rows now in view, so the return is conditional.
        if (linha > 0 && linha <= itens->RecordCount())
            itens->SetRecNo(linha);
    }
    ui->gd_Montagem->viewport()->update();
    DefineAlterado(true);
    VoltaCarga(filialGrade, numeroGrade);
    ui->gd_Montagem->setFocus();
}

// Runs marca over the VIRTUAL value of each row and writes only those that change, then returns to
// the starting row. The form is not marked as altered, since marks merely select rows for Replica.
void TfrmLogisticaEntrega::MarcaItens(const std::function<QString(const QString &)> &marca)
{
    Query *itens = dm_->qr_Montagem;
    Reconstrucao reconstrucao(*this);
    const int linha = itens->RecNo();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        const QString nova = marca(logen::Texto(itens, "VIRTUAL"));
        if (nova == logen::Texto(itens, "VIRTUAL"))
            continue;
        itens->Edit();
        logen::Define(itens, "VIRTUAL", nova);
        itens->Post();
    }
    if (linha > 0)
        itens->SetRecNo(linha);
}

void TfrmLogisticaEntrega::bt_InverteMarcasClick()
{
    // Any value other than "T", blank included, counts as unmarked and becomes marked.
    MarcaItens([](const QString &v) { return v == u"T"_s ? u"F"_s : u"T"_s; });
}

void TfrmLogisticaEntrega::bt_MarcaTodosClick()
{
    MarcaItens([](const QString &) { return u"T"_s; });
}

void TfrmLogisticaEntrega::bt_DesmarcaTodosClick()
{
    MarcaItens([](const QString &) { return u"F"_s; });
}

// ---------------------------------------------------------------- order

void TfrmLogisticaEntrega::bt_EncomendarClick()
{
    Query *itens = dm_->qr_Montagem;
    if (!itens->Active() || itens->IsEmpty())
        return;
    if (logen::Texto(itens, "TIPENT") == u"5"_s) {
        ExibeMensagem(u"Não é possível encomendar um item do tipo entrega futura."_s, u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    if (logen::Texto(itens, "USALOT") == u"T"_s) {
        ExibeMensagem(u"Não é possível encomendar um item que usa lote."_s, u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    if (logen::Texto(itens, "FLGEST") != u"F"_s || itens->FieldByName(u"FILIVE"_s).IsNull())
        return;
    try {
        dm_->RegistraEncomenda();
    } catch (const EDatabaseError &e) {
        // 55P03 is the PostgreSQL code for a lock that could not be obtained, so it gets a message
        // asking the user to retry instead of the general database error.
        if (e.SqlState() == u"55P03"_s)
            ExibeMensagem(u"Erro ao registrar encomenda!\r\nErro: O item está sendo alterado em outra estação. Tente "
                          u"novamente em instantes."_s,
                          u"Erro"_s, TipoMensagem::Erro);
        else
            MostraErroBanco(u"Erro ao registrar encomenda!\r\nErro: "_s, e);
        return;
    }
    logen::Edita(itens);
    // Written directly because EscolheSituacaoItem refuses a change to "O".
    logen::Define(itens, "FLGEST", u"O"_s);
    itens->Post();
    DefineAlterado(true);
    // The state is no longer "F", so this disables the order button and keeps the same item from
    // being ordered twice.
    HabilitaItem();
}

// ---------------------------------------------------------------- other windows

namespace {
// Opens a window of the product reference of the row, handed over while it opens.
void AbreTelaReferencia(Query *itens, const QString &tela)
{
    if (itens->IsEmpty())
        return;
    DefineReferenciaHistorico(logen::Texto(itens, "REFPRO"));
    if (frmMenu)
        frmMenu->AbreTela(tela);
    DefineReferenciaHistorico(QString());
}
} // namespace

void TfrmLogisticaEntrega::bt_EstoqueClick() { AbreTelaReferencia(dm_->qr_Montagem, u"frmSalEst"_s); }

void TfrmLogisticaEntrega::bt_HistoricoClick() { AbreTelaReferencia(dm_->qr_Montagem, u"frmHisPro"_s); }

// Opens the invoice of the current order in qr_Pedidos, not of the current item. A blank CODFIL
// means there is no invoice to show. The four-part key is handed over like the product reference
// and cleared once the window has opened.
void TfrmLogisticaEntrega::bt_DetalheNFClick()
{
    Query *pedidos = dm_->qr_Pedidos;
    if (!pedidos->Active() || pedidos->IsEmpty())
        return;
    if (logen::Vazio(logen::Texto(pedidos, "CODFIL"))) {
        ExibeMensagem(u"Pedido não possui vínculo com nenhuma Nota Fiscal!"_s, u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    DefineNotaConsulta(logen::Texto(pedidos, "CODFIL"), logen::Texto(pedidos, "CODSER"), logen::Texto(pedidos, "NUMECF"),
                       logen::Texto(pedidos, "NUMNOT"));
    if (frmMenu)
        frmMenu->AbreTela(u"frmConNot"_s);
    DefineNotaConsulta(QString(), QString(), QString(), QString());
}
