// The loads of the load distribution: new loads numbered from SQROM on the shared database,
// plates typed or chosen among the vehicles, drivers from the partner lookup, the state
// drop-down and its refusals, cancelling, the running totals and the loads the items'
// drop-down offers.
#include "logistics/ljflogen.h"
#include "logistics/ljflogen_p.h"
#include "ui_ljflogen.h"

#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "logistics/ljdlogen.h"
#include "logistics/ljflcvei.h"
#include "lookups/ljdlcpar.h"
#include "lookups/ljflcpar.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"

#include <QComboBox>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// The text of a load in the items' load column: plate, "-", branch "/" trimmed number.
QString TextoCarga(const QString &placa, const QString &codfil, const QString &sequen)
{
    // Only the number is trimmed besides the plate; the branch goes in as given. Plate " ABC1D23
    // ", branch "01" and number "      1234" give "ABC1D23-01/1234".
    return placa.trimmed() + u'-' + codfil + u'/' + sequen.trimmed();
}

} // namespace

// ---------------------------------------------------------------- new loads

bool TfrmLogisticaEntrega::IncluiCarga(const QString &placa)
{
    // Fetches the number before any dataset is touched, so a failure returns false with nothing to
    // undo. On success the load row and its totals row are created together, and the new load is
    // left current.
    QString sequen;
    try {
        Query &q = UsoGeral();
        q.Close();
        q.SQL().SetText(SQLProximoValorSequencia(u"SQROM"_s));
        q.Open();
        // The number is padded on the left to ten characters, so "1234" is kept as six blanks and
        // "1234". The Locate calls on SEQUEN and SEQROM need this padded form; only the texts
        // shown to the user trim it.
        sequen = PreencheEsquerda(q.Fields(0).AsString().trimmed(), u' ', 10);
        q.Close();
    } catch (const Exception &e) {
        // no number, no load: a load without key could never be written
        MostraErroBanco(u"Erro ao obter nova sequência de romaneio! Erro: "_s, e);
        return false;
    }
    {
        Reconstrucao reconstrucao(*this);
        Query *cargas = dm_->qr_Cargas;
        // Settles an edit still open on the previous load before the cursor leaves it for the new
        // row.
        logen::Posta(cargas);
        cargas->Append();
        logen::Define(cargas, "CODFIL", FilialTrabalho);
        logen::Define(cargas, "SEQUEN", sequen);
        logen::Define(cargas, "TIPMOT", u"O"_s);
        logen::Define(cargas, "FLGEST", u"A"_s);
        // Empty old values are the mark of a load not yet written: bt_CancelaCargaClick tests
        // OLD_FLGEST and AposPostarCarga tests OLD_CODIGO to decide that such a load may simply be
        // dropped.
        logen::Define(cargas, "OLD_FLGEST", QString());
        logen::Define(cargas, "OLD_CODIGO", QString());
        logen::Define(cargas, "CODIGO", QString(FilialTrabalho + u'/' + sequen.trimmed()));
        if (!logen::Vazio(placa)) {
            logen::Define(cargas, "PLACAS", placa.trimmed());
            logen::Define(cargas, "CARGAS", TextoCarga(placa, FilialTrabalho, sequen));
        }
        for (const char *c : {"TOTPES", "TOTVLR", "TOTVOL"})
            logen::Define(cargas, c, 0.0);
        logen::Define(cargas, "VISIVEL", u"T"_s);
        logen::Define(cargas, "SIGNAT", 0);
        cargas->Post();

        // Each new load needs its own totals row under the same key. TransfereTotais and
        // AjustaTotais only change rows they can locate, so without this one the weight, volume
        // and value of items placed on the load would not be counted.
        Query *totais = dm_->qr_Totais;
        totais->Append();
        logen::Define(totais, "FILROM", FilialTrabalho);
        logen::Define(totais, "SEQROM", sequen);
        for (const char *c : {"PESDOC", "VOLDOC", "VLRDOC"})
            logen::Define(totais, c, 0.0);
        totais->Post();
        // Skipped for a load without plate: AposPostarCarga would take it for an abandoned new
        // load and delete it again whenever no item shows.
        if (!logen::Vazio(placa))
            AposPostarCarga();
        cargas->Locate(u"CODFIL;SEQUEN"_s, {FilialTrabalho, sequen});
    }
    // The new load has an empty OLD_FLGEST, so this lifts the read-only flags a closed load may
    // have left on the fields.
    HabilitaCarga();
    if (!modoSemCarga_)
        SelecionaCarga();
    DefineAlterado(true);
    return true;
}

// Brings qr_CargasCombo in line with the current load, which the caller must have posted and left
// current. An unwritten load without plate may be deleted here, a load already listed is updated,
// and one that now has a plate is added. After the call the caller can't count on the same load
// still being current.
void TfrmLogisticaEntrega::AposPostarCarga()
{
    Query *cargas = dm_->qr_Cargas;
    Query *lista = dm_->qr_CargasCombo;
    if (cargas->IsEmpty())
        return;
    // The key is copied first because the row it comes from may be deleted below.
    const QString codfil = logen::Texto(cargas, "CODFIL"), sequen = logen::Texto(cargas, "SEQUEN");
    Reconstrucao reconstrucao(*this);
    // The list may carry a filter that hides this load; Locate would then miss it and a second
    // entry would be appended. Filter text and flag are both put back at the end, and no return
    // lies in between.
    const QString filtroLista = lista->Filter();
    const bool listaFiltrada = lista->Filtered();
    lista->SetFiltered(false);
    // Both must be empty. A load with an OLD_CODIGO whose plate is cleared is not deleted: it
    // takes the update branch, its list entry gets an empty CARGAS, and CargasAbertas then leaves
    // it out.
    if (logen::Vazio(logen::Texto(cargas, "PLACAS")) && logen::Vazio(logen::Texto(cargas, "OLD_CODIGO"))) {
        // a new load without plate goes, while no item shows (items on it keep it for OK)
        if (dm_->qr_Montagem->IsEmpty()) {
            // The list entry and the totals row go before the load itself, so neither is left
            // behind without its load.
            if (lista->Locate(u"CODFIL;SEQUEN"_s, {codfil, sequen}))
                lista->Delete();
            if (dm_->qr_Totais->Locate(u"FILROM;SEQROM"_s, {codfil, sequen}))
                dm_->qr_Totais->Delete();
            cargas->Delete();
        }
    } else if (lista->Locate(u"CODFIL;SEQUEN"_s, {codfil, sequen})) {
        // the list follows the plate, driver and state of the load in every case
        logen::Edita(lista);
        for (const char *c : {"NOMCLI", "ULTNOM", "PLACAS", "CARGAS", "FILMOT", "CODMOT", "FLGEST"})
            logen::Define(lista, c, cargas->FieldByName(QLatin1String(c)).Value());
        logen::Posta(lista);
    } else if (!logen::Vazio(logen::Texto(cargas, "PLACAS"))) {
        lista->Append();
        // Copies by field name; fields of the load that the list doesn't have are passed over.
        for (const QString &campo : cargas->FieldNames())
            if (Field *f = lista->FindField(campo))
                f->SetValue(cargas->FieldByName(campo).Value());
        lista->Post();
    }
    lista->SetFilter(filtroLista);
    lista->SetFiltered(listaFiltrada);
}

// ---------------------------------------------------------------- plate, driver, state

void TfrmLogisticaEntrega::HabilitaCarga()
{
    // The flags sit on the dataset's fields, not on a row, so they hold for whichever load is
    // current and must be set again when that changes. Only the state in OLD_FLGEST counts: a load
    // just set to F on the screen stays editable and can still be set back to A.
    Query *cargas = dm_->qr_Cargas;
    const bool fechada = cargas->Active() && !cargas->IsEmpty() && logen::Texto(cargas, "OLD_FLGEST") == u"F"_s;
    for (const char *c : {"FLGEST", "PLACAS", "NOMCLI", "ULTNOM"})
        if (Field *f = cargas->FindField(QLatin1String(c)))
            f->SetReadOnly(fechada);
}

// Empty text is accepted and clears the plate; on a load never written, with no item showing, that
// removes the load through AposPostarCarga.
void TfrmLogisticaEntrega::DigitaPlaca(const QString &texto)
{
    Query *cargas = dm_->qr_Cargas;
    if (cargas->IsEmpty() || cargas->FieldByName(u"PLACAS"_s).ReadOnly())
        return;
    // Normalised before the lookup, so "abc1d23 " is both checked and stored as "ABC1D23".
    const QString placa = texto.trimmed().toUpper();
    if (!placa.isEmpty() && !dm_->VeiculoCadastrado(placa)) {
        ExibeMensagem(u"Veículo não cadastrado!"_s, u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    {
        Reconstrucao reconstrucao(*this);
        logen::Edita(cargas);
        // A cleared plate is written as null, and CARGAS is cleared with it, since that text is
        // built from the plate.
        logen::Define(cargas, "PLACAS", placa.isEmpty() ? QVariant() : QVariant(placa));
        logen::Define(cargas, "CARGAS",
               placa.isEmpty() ? QVariant() : QVariant(TextoCarga(placa, logen::Texto(cargas, "CODFIL"), logen::Texto(cargas, "SEQUEN"))));
        cargas->Post();
        AposPostarCarga();
    }
    // Selected anew because AposPostarCarga may have deleted the load that was current.
    SelecionaCarga();
    DefineAlterado(true);
}

void TfrmLogisticaEntrega::BuscaPlacas()
{
    Query *cargas = dm_->qr_Cargas;
    // Stricter than HabilitaCarga: a load set to F but not yet saved is refused as well. An empty
    // dataset passes, because the plates chosen can then create the loads.
    if (!cargas->IsEmpty() && (logen::Texto(cargas, "FLGEST") == u"F"_s || logen::Texto(cargas, "OLD_FLGEST") == u"F"_s))
        return;
    std::optional<QStringList> placas;
    if (frmLocalizaVeiculo) {
        placas = frmLocalizaVeiculo->SelecionaVeiculos();
    } else {
        TfrmLocalizaVeiculo dialogo(this);
        placas = dialogo.SelecionaVeiculos();
    }
    if (!placas || placas->isEmpty())
        return;
    const bool temChave = !cargas->IsEmpty() && !logen::Vazio(logen::Texto(cargas, "CODFIL")) && !logen::Vazio(logen::Texto(cargas, "SEQUEN"));
    // With no load to receive the plate, IncluiCarga does the whole job, including the selection
    // and the change mark.
    if (placas->size() == 1 && !temChave) {
        IncluiCarga(placas->first());
        return;
    }
    {
        Reconstrucao reconstrucao(*this);
        // the first plate to the current load, each further one to a new load
        if (temChave) {
            // The current load has to be handled before the loop, as IncluiCarga moves the cursor
            // to each load it adds.
            const QString codfil = logen::Texto(cargas, "CODFIL"), sequen = logen::Texto(cargas, "SEQUEN");
            logen::Edita(cargas);
            logen::Define(cargas, "PLACAS", placas->first());
            logen::Define(cargas, "CARGAS", TextoCarga(placas->first(), codfil, sequen));
            cargas->Post();
            AposPostarCarga();
        }
        // With a current load and three plates, the first was used above and the loop starts at 1
        // and asks for two new loads; without one it starts at 0 and asks for three.
        for (int i = temChave ? 1 : 0; i < placas->size(); ++i)
            IncluiCarga(placas->at(i));
    }
    SelecionaCarga();
    DefineAlterado(true);
}

// Sets the driver of the current load, unless there is none, its state is F now or was F before,
// or the lookup form doesn't exist or returns no choice.
void TfrmLogisticaEntrega::BuscaMotorista()
{
    Query *cargas = dm_->qr_Cargas;
    if (cargas->IsEmpty() || logen::Texto(cargas, "FLGEST") == u"F"_s || logen::Texto(cargas, "OLD_FLGEST") == u"F"_s)
        return;
    QString filcli, codcli;
    if (!frmAchaPar || !frmAchaPar->LocalizaMotorista(filcli, codcli))
        return;
    {
        Reconstrucao reconstrucao(*this);
        logen::Edita(cargas);
        logen::Define(cargas, "FILMOT", filcli);
        logen::Define(cargas, "CODMOT", codcli);
        // The lookup hands back only the driver's key; the names are read from its partner
        // dataset, if that is open and has a row. NOMCLI matters beyond display: bt_OKClick
        // refuses to save while any load lacks it.
        if (dmAchaPar && dmAchaPar->qrDin_Parceiro().Active() && !dmAchaPar->qrDin_Parceiro().IsEmpty()) {
            logen::Define(cargas, "NOMCLI", dmAchaPar->qrDin_Parceiro().FieldByName(u"NOMCLI"_s).Value());
            logen::Define(cargas, "ULTNOM", dmAchaPar->qrDin_Parceiro().FieldByName(u"ULTNOM"_s).Value());
        }
        cargas->Post();
        AposPostarCarga();
    }
    DefineAlterado(true);
}

// A load marked C is offered C and its former state, so the mark can be taken back: for a load
// that was A, the choices are C and A. Other loads get A and F only, because cancelling has checks
// of its own in bt_CancelaCargaClick.
QList<QPair<QString, QVariant>> TfrmLogisticaEntrega::SituacoesCarga() const
{
    Query *cargas = dm_->qr_Cargas;
    if (!cargas->IsEmpty() && logen::Texto(cargas, "FLGEST") == u"C"_s)
        return logen::ItensDominio(logen::ListaSituacaoCarga, {u"C"_s, logen::Texto(cargas, "OLD_FLGEST")});
    return logen::ItensDominio(logen::ListaSituacaoCarga, {u"A"_s, u"F"_s});
}

void TfrmLogisticaEntrega::EscolheSituacaoCarga(const QString &situacao)
{
    Query *cargas = dm_->qr_Cargas;
    // Relies on the read-only flag that HabilitaCarga set for the current load.
    if (cargas->IsEmpty() || cargas->FieldByName(u"FLGEST"_s).ReadOnly())
        return;
    const QString atual = logen::Texto(cargas, "FLGEST"), guardada = logen::Texto(cargas, "OLD_FLGEST");
    // Closing needs at least one row in qr_Pedidos. The edit the drop-down may have opened is
    // cancelled, so the load keeps the state it had.
    if (atual == u"A"_s && situacao == u"F"_s && dm_->qr_Pedidos->IsEmpty()) {
        ExibeMensagem(u"Não é permitido fechar uma carga sem orçamento vinculado!"_s, u"Aviso"_s, TipoMensagem::Aviso);
        if (cargas->State() != DataSetState::Browse)
            cargas->Cancel();
        return;
    }
    // Compares with the state before any change on the screen, so a load that was F can only be
    // given F.
    if (situacao != guardada && guardada == u"F"_s) {
        ExibeMensagem(u"Não é permitido alterar a situação de uma carga fechada!"_s, u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    // Choosing the state the load already has posts nothing and doesn't mark the screen as
    // changed.
    if (situacao != atual) {
        Reconstrucao reconstrucao(*this);
        logen::Edita(cargas);
        logen::Define(cargas, "FLGEST", situacao);
        cargas->Post();
        AposPostarCarga();
        DefineAlterado(true);
    }
    ui->gd_Cargas->viewport()->update();
}

// ---------------------------------------------------------------- cancelling

void TfrmLogisticaEntrega::bt_CancelaCargaClick()
{
    // The tests run in a fixed order: a load never written is dropped at once, one already marked
    // is reported, then printed invoices and remaining items refuse the request, and only after
    // that is the user asked. Cancelling a stored load just sets FLGEST to C in the dataset; it is
    // written with the next save.
    Query *cargas = dm_->qr_Cargas;
    if (!cargas->Active() || cargas->IsEmpty())
        return;
    const QString codfil = logen::Texto(cargas, "CODFIL"), sequen = logen::Texto(cargas, "SEQUEN");
    if (logen::Vazio(logen::Texto(cargas, "OLD_FLGEST"))) {
        // a load never written: without its plate it goes (see AposPostarCarga)
        {
            Reconstrucao reconstrucao(*this);
            logen::Edita(cargas);
            // Clearing the plate is what makes AposPostarCarga treat the load as abandoned. If
            // items still show, the load stays without plate, and bt_OKClick won't save until it
            // has one.
            logen::Define(cargas, "PLACAS", QVariant());
            logen::Define(cargas, "CARGAS", QVariant());
            cargas->Post();
            AposPostarCarga();
        }
        SelecionaCarga();
        DefineAlterado(true);
    } else if (logen::Texto(cargas, "FLGEST") == u"C"_s) {
        ExibeMensagem(u"Carga já está marcada para ser cancelada!"_s, u"Aviso"_s, TipoMensagem::Aviso);
    } else if (dm_->CargaPossuiNotas(codfil, sequen)) {
        ExibeMensagem(u"Não é permitido cancelar carga que já tenha notas impressas!"_s, u"Aviso"_s, TipoMensagem::Aviso);
    } else {
        // every item of the load counts, shown or not: the cached ones by their current load,
        // the others as the database holds them
        bool vivos = false;
        // Keys of all the cached items, whatever their load. The database may still list an item
        // here that the user has moved elsewhere, and the cache must win. If it returns 01|7 and
        // 01|8 and only 01|7 is cached, 01|7 is ignored and 01|8 blocks the cancelling.
        QSet<QString> noCache;
        {
            Reconstrucao reconstrucao(*this);
            Query *itens = dm_->qr_Montagem;
            // Read while the filter is still on. It is used again only after the filter is back,
            // and only if that many rows remain.
            const int linha = itens->RecNo();
            const bool filtrado = itens->Filtered();
            itens->SetFiltered(false);
            for (itens->First(); !itens->Eof(); itens->Next()) {
                // An item without SEQUEN has no key the database could return, so it is judged by
                // the loop alone.
                if (!logen::Vazio(logen::Texto(itens, "SEQUEN")))
                    noCache.insert(logen::Texto(itens, "FILVOL") + u'|' + logen::Texto(itens, "SEQUEN"));
                const QString retirado = logen::Texto(itens, "RETIRADO_CARGA");
                // Branch and number must both match, each resolved from the new value, the old one
                // and the removal mark. The item's state is taken from OLD_FLGEST, not FLGEST, so
                // setting FLGEST to C alone doesn't free the load.
                if (CargaAtualItem(logen::Texto(itens, "NEW_FILROM"), logen::Texto(itens, "FILROM"), retirado) == codfil
                    && CargaAtualItem(logen::Texto(itens, "NEW_SEQROM"), logen::Texto(itens, "SEQROM"), retirado) == sequen
                    && logen::Texto(itens, "OLD_FLGEST") != u"C"_s)
                    vivos = true;
            }
            itens->SetFiltered(filtrado);
            if (linha > 0 && linha <= itens->RecordCount())
                itens->SetRecNo(linha);
        }
        // The database is asked only when no cached item has already settled the answer.
        if (!vivos)
            for (const QString &chave : dm_->ItensAtivosCarga(codfil, sequen))
                vivos = vivos || !noCache.contains(chave);
        if (vivos) {
            ExibeMensagem(u"Para cancelar uma carga é necessário que todos os seus itens estejam cancelados!"_s,
                          u"Aviso"_s, TipoMensagem::Aviso);
        } else if (ExibeMensagem(u"Deseja cancelar a carga?"_s, u"Confirmar Cancelamento de Carga"_s,
                                 TipoMensagem::Pergunta)
                   == 6) {
            Reconstrucao reconstrucao(*this);
            logen::Edita(cargas);
            logen::Define(cargas, "FLGEST", u"C"_s);
            cargas->Post();
            AposPostarCarga();
            DefineAlterado(true);
        }
    }
    if (dm_->qr_Montagem->Active())
        dm_->qr_Montagem->First();
}

// ---------------------------------------------------------------- running totals

void TfrmLogisticaEntrega::TransfereTotais(const QString &filOrigem, const QString &seqOrigem, const QString &filDestino,
                                           const QString &seqDestino, double peso, double volume, double valor)
{
    // Moves an item's amounts from one load to another. qr_Totais holds the running sums and the
    // load's TOT fields are copies for display. With 100 on the origin, 50 on the destination and
    // a weight of 30, the sums become 70 and 80. A side without a totals row is skipped, so an
    // item coming from no load is only added.
    Query *totais = dm_->qr_Totais;
    Query *cargas = dm_->qr_Cargas;
    {
        Reconstrucao reconstrucao(*this);
        const int linhaCarga = cargas->RecNo();
        const QString filtroCargas = cargas->Filter();
        const bool cargasFiltradas = cargas->Filtered();
        logen::Posta(cargas);
        // Loads hidden by the filter must get their new totals too; Locate wouldn't find them with
        // it on.
        cargas->SetFiltered(false);
        // Copies the current totals row into its load, so it has to be called while qr_Totais
        // still stands on the row just posted. The origin is shown with the full sum, the
        // destination after TruncaValor; the sums themselves are not truncated.
        const auto mostra = [&](const QString &codfil, const QString &sequen, bool trunca) {
            if (logen::Vazio(codfil) || !cargas->Locate(u"CODFIL;SEQUEN"_s, {codfil, sequen}))
                return;
            const auto v = [&](const char *c) {
                const double x = logen::Numero(totais, c);
                return trunca ? TruncaValor(x) : x;
            };
            logen::Edita(cargas);
            logen::Define(cargas, "TOTPES", v("PESDOC"));
            logen::Define(cargas, "TOTVLR", v("VLRDOC"));
            logen::Define(cargas, "TOTVOL", v("VOLDOC"));
            cargas->Post();
        };
        if (totais->Locate(u"FILROM;SEQROM"_s, {filOrigem, seqOrigem})) {
            logen::Edita(totais);
            logen::Define(totais, "PESDOC", logen::Numero(totais, "PESDOC") - peso);
            logen::Define(totais, "VOLDOC", logen::Numero(totais, "VOLDOC") - volume);
            logen::Define(totais, "VLRDOC", logen::Numero(totais, "VLRDOC") - valor);
            totais->Post();
            mostra(filOrigem, seqOrigem, false);
        }
        if (totais->Locate(u"FILROM;SEQROM"_s, {filDestino, seqDestino})) {
            logen::Edita(totais);
            logen::Define(totais, "PESDOC", logen::Numero(totais, "PESDOC") + peso);
            logen::Define(totais, "VOLDOC", logen::Numero(totais, "VOLDOC") + volume);
            logen::Define(totais, "VLRDOC", logen::Numero(totais, "VLRDOC") + valor);
            totais->Post();
            mostra(filDestino, seqDestino, true);
        }
        // Filter first, row last: the row number was read under the filter, so it is set only once
        // the filter is applied again and is checked against the rows then listed.
        cargas->SetFilter(filtroCargas);
        cargas->SetFiltered(cargasFiltradas);
        AplicaFiltroCargas();
        if (linhaCarga > 0 && linhaCarga <= cargas->RecordCount())
            cargas->SetRecNo(linhaCarga);
    }
    ExibeUltimaCarga(filDestino, seqDestino);
}

// Replaces an item's old amounts by its new ones within one load. With a sum of 100, an old weight
// of 30 and a new one of 45, the sum becomes 115.
void TfrmLogisticaEntrega::AjustaTotais(const QString &codfil, const QString &sequen, double pesoAntigo,
                                        double volumeAntigo, double valorAntigo, double pesoNovo, double volumeNovo,
                                        double valorNovo)
{
    Query *totais = dm_->qr_Totais;
    Query *cargas = dm_->qr_Cargas;
    {
        Reconstrucao reconstrucao(*this);
        // Leaves the whole method, so ExibeUltimaCarga isn't called; nothing of the loads has been
        // changed yet that would need restoring.
        if (!totais->Locate(u"FILROM;SEQROM"_s, {codfil, sequen}))
            return;
        logen::Edita(totais);
        logen::Define(totais, "PESDOC", logen::Numero(totais, "PESDOC") + pesoNovo - pesoAntigo);
        logen::Define(totais, "VOLDOC", logen::Numero(totais, "VOLDOC") + volumeNovo - volumeAntigo);
        logen::Define(totais, "VLRDOC", logen::Numero(totais, "VLRDOC") + valorNovo - valorAntigo);
        totais->Post();
        const int linhaCarga = cargas->RecNo();
        const bool cargasFiltradas = cargas->Filtered();
        logen::Posta(cargas);
        cargas->SetFiltered(false);
        if (!logen::Vazio(codfil) && cargas->Locate(u"CODFIL;SEQUEN"_s, {codfil, sequen})) {
            logen::Edita(cargas);
            // The truncated figure goes to the load only. The sum in qr_Totais keeps its decimals,
            // so repeated changes don't add up truncation losses.
            logen::Define(cargas, "TOTPES", TruncaValor(logen::Numero(totais, "PESDOC")));
            logen::Define(cargas, "TOTVLR", TruncaValor(logen::Numero(totais, "VLRDOC")));
            logen::Define(cargas, "TOTVOL", TruncaValor(logen::Numero(totais, "VOLDOC")));
            cargas->Post();
        }
        cargas->SetFiltered(cargasFiltradas);
        AplicaFiltroCargas();
        if (linhaCarga > 0 && linhaCarga <= cargas->RecordCount())
            cargas->SetRecNo(linhaCarga);
    }
    ExibeUltimaCarga(codfil, sequen);
}

// ---------------------------------------------------------------- the items' load list

QList<QPair<QString, QVariant>> TfrmLogisticaEntrega::CargasAbertas()
{
    // Returns pairs of shown text and stored value. It moves and refilters the shared list
    // dataset, which is left unfiltered at the end.
    Query *lista = dm_->qr_CargasCombo;
    const QString filtroCargas = dm_->qr_Cargas->Filtered() ? dm_->qr_Cargas->Filter() : QString();
    // The loads' own filter applies here as well, but only while it is switched on: "CODFIL =
    // '01'" becomes "CODFIL = '01' AND FLGEST = 'A'".
    lista->SetFilter(logen::Vazio(filtroCargas) ? u"FLGEST = 'A'"_s : filtroCargas + u" AND FLGEST = 'A'"_s);
    lista->SetFiltered(true);
    QList<QPair<QString, QVariant>> itens;
    for (lista->First(); !lista->Eof(); lista->Next()) {
        // CARGAS is the value an item would receive, so a load without that text, such as one
        // whose plate was cleared, can't be offered.
        if (logen::Vazio(logen::Texto(lista, "CARGAS")))
            continue;
        // the loads the filter dialog's items leave hidden are not offered either
        if (!dm_->CargaVisivel(logen::Texto(lista, "CODFIL"), logen::Texto(lista, "SEQUEN")) && filtroAtivo_)
            continue;
        // For plate ABC1D23, code 01/1234 and driver ANA the user sees "ABC1D23  01/1234  ANA",
        // while the value behind it is "ABC1D23-01/1234".
        itens.append({logen::Texto(lista, "PLACAS").trimmed() + u"  "_s + logen::Texto(lista, "CODIGO").trimmed() + u"  "_s
                          + logen::Texto(lista, "NOMCLI").trimmed(),
                      logen::Texto(lista, "CARGAS")});
    }
    lista->SetFiltered(false);
    lista->SetFilter(QString());
    return itens;
}
