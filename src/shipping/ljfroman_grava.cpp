// The save of the manifest screen ("O&K", F12, and the entries of its drop-down menu) and the
// printout of the saved manifest.
#include "shipping/ljfroman.h"
#include "ui_ljfroman.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_config.h"
#include "foundation/ljufnger_geral.h"
#include "lookups/ljflcpar.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljddomin.h"
#include "shell/ljfckaut.h"
#include "shell/ljfprinc.h"
#include "shell/ljfrelat.h"
#include "shell/rbpopmen.h"
#include "shipping/ljdroman.h"
#include "shipping/ljfroman_comum.h"
#include "shipping/ljrroman.h"

#include <QAction>
#include <QApplication>
#include <QList>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// The same string goes into the menu's RBList and into CaminhoRelatorio when the sheet is printed.
// Keep both uses on this constant, so that a layout file picked in the menu is resolved against
// the entry it was listed under.
const QString kEntradaRomaneios = u"MenuItemSalvaImprime=\\Romaneios"_s;

// A stored line un-delivered (delivered as read, no longer) or cancelled (active as read,
// cancelled now).
bool PedeSupervisor(const Query *q)
{
    // OldValue is the value as read, so the test spans several edits before one save: "E" changed
    // to blank asks for a supervisor, as does "N" changed to "C", while "C" changed to "N" does
    // not. A new line whose old values are null compares as an empty string and does not ask.
    const Field &entrega = q->FieldByName(u"ENTREG"_s);
    const Field &estado = q->FieldByName(u"FLGEST"_s);
    return (entrega.OldValue().toString() == u"E"_s && entrega.AsString() != u"E"_s)
           || (estado.OldValue().toString() == u"N"_s && estado.AsString() == u"C"_s);
}

// The end of the text of a save refused because another station changed the manifest.
const QString kAbraNovamente = u" Nada foi gravado; abra o romaneio novamente para refazer as alterações."_s;

}  // namespace

// ---------------------------------------------------------------- the menu of O&K

void TfrmRomaneio::MontaMenuGravacao()
{
    PopupMenu_ = new TRBPopupMenu(this);
    PopupMenu_->setObjectName(u"PopupRomaneio"_s);
    PopupMenu_->SetRBIniVar(u"Pedidos"_s);
    PopupMenu_->RBList = {kEntradaRomaneios};
    if (frmMenu)
        PopupMenu_->SetDataSource(&frmMenu->SrcConfiguracao());
    PopupMenu_->DataField = u"RBPATH"_s;
    MenuItemSalva_ = PopupMenu_->addAction(u"Salva"_s);
    MenuItemSalva_->setObjectName(u"MenuItemSalva"_s);
    MenuItemSalvaImprime_ = PopupMenu_->addAction(u"Salva e Imprime"_s);
    MenuItemSalvaImprime_->setObjectName(u"MenuItemSalvaImprime"_s);
    for (QAction *a : {MenuItemSalva_, MenuItemSalvaImprime_})
        a->setCheckable(true);
    // Matches imprimir_, which starts as false.
    MenuItemSalva_->setChecked(true);
    // "Salva e Imprime" has no handler of its own here. It opens this submenu, and the choice of
    // an entry there starts the save with printing.
    auto *layouts = new QMenu(MenuItemSalvaImprime_->text(), PopupMenu_);
    layouts->setObjectName(u"MenuItemSalvaImprime_itens"_s);
    MenuItemSalvaImprime_->setMenu(layouts);
    MenuItemPadrao_ = layouts->addAction(u"Padrão"_s);
    MenuItemPadrao_->setObjectName(u"MenuItemPadrao"_s);
    connect(MenuItemSalva_, &QAction::triggered, this, [this] { EscolheGravacao(false, QString()); });
    connect(MenuItemPadrao_, &QAction::triggered, this, [this] { EscolheGravacao(true, QString()); });
    PopupMenu_->OnRBEventItem = [this](TRBMenuItem *) { EscolheGravacao(true, PopupMenu_->ArquivoSelecionado); };
    ui->OkBtn->setMenu(PopupMenu_);
}

// Records the choice and saves at once. Both check marks are set by hand because Qt toggles a
// checkable action when it is triggered: choosing "Salva" while it is already checked would
// otherwise leave it unchecked.
void TfrmRomaneio::EscolheGravacao(bool imprime, const QString &layout)
{
    imprimir_ = imprime;
    layout_ = layout;
    MenuItemSalvaImprime_->setChecked(imprime);
    MenuItemSalva_->setChecked(!imprime);
    OkBtnClick();
}

// ---------------------------------------------------------------- the save

void TfrmRomaneio::OkBtnClick()
{
    // The menu entries reach this method through EscolheGravacao without passing through the
    // button, so its enabled state has to be tested here.
    if (!ui->OkBtn->isEnabled())
        return;
    // a cell or box being typed into ends first
    focusNextChild();
    // Has to run before the lines are counted: a new line left blank is dropped here and so is not
    // reported below as incomplete.
    TerminaEdicaoItens();
    Query *itens = dm_->qrItem;
    if (itens->Active()) {
        // Record numbers start at 1. The loop stops at the first incomplete line and leaves it
        // current, so the user stands on the line the message is about.
        for (int linha = 1; linha <= itens->RecordCount(); ++linha) {
            itens->SetRecNo(linha);
            if (VerificaCamposItem())
                return;
        }
    }
    ui->PageControl->setEnabled(true);
    // A refused or failed save stays in the editing state, with the changes still there for
    // another attempt.
    if (GravaRom())
        VoltaEscolha();
}

QString TfrmRomaneio::MensagemVinculada(const QString &romaneio) const
{
    const Query *itens = dm_->qrItem;
    return u"A Nota Fiscal da Venda "_s + romaneio::Texto(itens, u"CODFIL"_s) + u'-' + romaneio::Texto(itens, u"CODSER"_s).trimmed() + u'-'
           + romaneio::Texto(itens, u"NUMECF"_s) + u'/' + romaneio::Texto(itens, u"NUMNOT"_s).trimmed() + u" está registrada para o romaneio "_s
           + romaneio;
}

// Reads the current line, so callers position the dataset first. FILVEN "01", CODSER "1 ", NUMECF
// "001" and NUMNOT " 4567" give "01-1-001/4567".
QString TfrmRomaneio::NotaDaLinha() const
{
    const Query *itens = dm_->qrItem;
    return romaneio::Texto(itens, u"FILVEN"_s) + u'-' + romaneio::Texto(itens, u"CODSER"_s).trimmed() + u'-' + romaneio::Texto(itens, u"NUMECF"_s)
           + u'/' + romaneio::Texto(itens, u"NUMNOT"_s).trimmed();
}

QString TfrmRomaneio::MensagemNotaRepetida(const QString &nota)
{
    return u"A Nota Fiscal da Venda "_s + nota + u" já está registrada neste romaneio."_s;
}

// The active lines of a sale that has an active line above them in this manifest, with the
// save's text: the table's key allows the sale once. A stored line counts once, by its stored
// key, however many rows of the grid show it.
QStringList TfrmRomaneio::NotasRepetidas()
{
    QStringList mensagens;
    Query *itens = dm_->qrItem;
    const int linha = itens->RecNo();
    QSet<QString> vistas, guardadas;
    for (itens->First(); !itens->Eof(); itens->Next()) {
        const QString seqven = romaneio::Texto(itens, u"SEQVEN"_s);
        // Cancelled lines may repeat a sale. Lines without a sale number are skipped too, since
        // GravaRom has already reported them as incomplete.
        if (romaneio::Texto(itens, u"FLGEST"_s) == u"C"_s || seqven.trimmed().isEmpty())
            continue;
        // A null old ATU_EM marks a line not yet stored. For a stored line the key is built from
        // old values, because what was edited on the screen does not change which table row it is.
        if (!itens->FieldByName(u"ATU_EM"_s).OldValue().isNull()) {
            QString chave;
            for (const char *campo : {"CODFIL", "SEQUEN", "FILVEN", "SEQVEN", "SEQCAN"})
                chave += itens->FieldByName(QLatin1String(campo)).OldValue().toString() + u'|';
            if (guardadas.contains(chave))
                continue;
            guardadas.insert(chave);
        }
        const QString venda = romaneio::Texto(itens, u"FILVEN"_s) + u'|' + seqven;
        if (vistas.contains(venda))
            mensagens << MensagemNotaRepetida(NotaDaLinha());
        vistas.insert(venda);
    }
    // Puts the user back on the line that was current before the walk.
    itens->SetRecNo(linha);
    return mensagens;
}

// The active lines whose sale another manifest now holds, with the save's text.
QStringList TfrmRomaneio::NotasEmOutroRomaneio()
{
    QStringList mensagens;
    Query *itens = dm_->qrItem;
    const int linha = itens->RecNo();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        if (romaneio::Texto(itens, u"FLGEST"_s) == u"C"_s || romaneio::Texto(itens, u"FILVEN"_s).trimmed().isEmpty()
            || romaneio::Texto(itens, u"SEQVEN"_s).trimmed().isEmpty())
            continue;
        // Declared inside the loop, so the manifest found for one line cannot be carried over to
        // the next.
        QString outro;
        VerificaJaVinculado(romaneio::Texto(itens, u"FILVEN"_s), romaneio::Texto(itens, u"SEQVEN"_s), outro);
        if (!outro.isEmpty())
            mensagens << MensagemVinculada(outro);
    }
    itens->SetRecNo(linha);
    return mensagens;
}

// Used after a duplicate key error, when no other manifest explains it. The sale is then looked up
// under this manifest's own key.
QStringList TfrmRomaneio::NotasGravadasEmOutraEstacao()
{
    QStringList mensagens;
    Query *itens = dm_->qrItem;
    const Query *cab = dm_->qrRomaneio;
    const QString codfil = romaneio::Texto(cab, u"CODFIL"_s), sequen = romaneio::Texto(cab, u"SEQUEN"_s);
    const int linha = itens->RecNo();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        // A stored line is skipped because the lookup would find its own row and report it as
        // another station's.
        if (!itens->FieldByName(u"ATU_EM"_s).OldValue().isNull() || romaneio::Texto(itens, u"FLGEST"_s) == u"C"_s)
            continue;
        if (dm_->VendaGuardadaNoRomaneio(codfil, sequen, romaneio::Texto(itens, u"FILVEN"_s), romaneio::Texto(itens, u"SEQVEN"_s)))
            mensagens << u"O romaneio "_s + codfil + u'/' + sequen.trimmed() + u" foi alterado em outra estação: a Nota "
                             u"Fiscal da Venda "_s + NotaDaLinha() + u" já foi registrada nele."_s + kAbraNovamente;
    }
    itens->SetRecNo(linha);
    return mensagens;
}

// Checks first, writes last. Most refusals are gathered in mensagens and shown together, while an
// unknown vehicle or a refused authorization ends the save at once. The checks already post values
// into the lines in memory, but nothing reaches the database before ApplyUpdates.
bool TfrmRomaneio::GravaRom()
{
    Query *cab = dm_->qrRomaneio;
    Query *itens = dm_->qrItem;
    if (!romaneio::TemLinha(cab))
        return false;
    TerminaEdicaoItens();
    QStringList mensagens;

    // driver and carrier: at least one, each an existing partner of its kind
    const QString filmot = ValorComboDominio(ui->DBFILMOT).trimmed();
    const QString codmot = ui->DBCODMOT->text().trimmed();
    const QString filtra = ValorComboDominio(ui->DBFILTRA).trimmed();
    const QString codtra = ui->DBCODTRA->text().trimmed();
    // A partner counts only with both branch and code: branch "01" with an empty code is the same
    // as no driver.
    const bool motorista = !filmot.isEmpty() && !codmot.isEmpty();
    const bool transportadora = !filtra.isEmpty() && !codtra.isEmpty();
    if (!motorista && !transportadora)
        mensagens << u"Informe o Motorista e/ou Transportadora!"_s;
    // The code is padded on the left to 6 before the lookup, so "123" is searched as three blanks
    // and "123". Without the lookup form the driver counts as not existing.
    if (motorista && !(frmAchaPar && frmAchaPar->ExisteMotorista(filmot, PreencheEsquerda(codmot, u' ', 6))))
        mensagens << u"Motorista não existe!"_s;
    if (transportadora
        && !(frmAchaPar && frmAchaPar->ExisteTransportadora(filtra, PreencheEsquerda(codtra, u' ', 6))))
        mensagens << u"Transportadora não existe!"_s;

    // the vehicle, when a carrier is set
    const QString placa = romaneio::Texto(cab, u"PLACAS"_s).trimmed();
    // A plate without a complete carrier is not checked, since the vehicle is looked up under the
    // carrier.
    if (!placa.isEmpty() && !romaneio::Texto(cab, u"FILTRA"_s).trimmed().isEmpty()
        && !romaneio::Texto(cab, u"CODTRA"_s).trimmed().isEmpty() && !VerificaVeiculo(placa)) {
        romaneio::Aviso(u"Veículo não cadastrado na Transportadora"_s);
        return false;
    }

    QList<int> exigemSupervisor;
    // The demand for at least one line applies only while Novo() gives "T". Other manifests go to
    // the loop below, which does nothing when there are no lines.
    if (Novo() == u"T"_s && itens->IsEmpty()) {
        mensagens << u"Inclua no mínimo um item no Romaneio!"_s;
    } else {
        // the save writes the lines itself: moving through them leaves their cells as they are
        const QScopedValueRollback guarda(verificando_, true);
        const int atual = itens->RecNo();
        // Puts the line into edit only when there is something to write, so a line that needs no
        // change is not posted. The read-only setting of the columns is bypassed for these writes.
        const auto escreve = [itens](const QString &campo, const QVariant &valor) {
            if (!itens->Editing())
                itens->Edit();
            itens->FieldByName(campo).SetValueOverReadOnly(valor);
        };
        for (itens->First(); !itens->Eof(); itens->Next()) {
            // a new line takes the manifest's key, the active state and the manifest's creator
            if (itens->FieldByName(u"ATU_EM"_s).IsNull()) {
                // Comparing first means that a new attempt after a refused save finds these values
                // in place and leaves the line alone.
                for (const char *campo : {"CODFIL", "SEQUEN", "FILUSU", "CODUSU"}) {
                    const QString nome = QString::fromLatin1(campo);
                    if (romaneio::Texto(itens, nome) != romaneio::Texto(cab, nome))
                        escreve(nome, cab->FieldByName(nome).Value());
                }
                if (romaneio::Texto(itens, u"FLGEST"_s) != u"N"_s)
                    escreve(u"FLGEST"_s, u"N"_s);
            }
            // a line active again (or new) is the sale's active line
            const Field &estado = itens->FieldByName(u"FLGEST"_s);
            // Covers a reactivated line (old "C", now "N") and a new one (old null, now "N"). A
            // line that was read as "N" and still is keeps its SEQCAN.
            if (estado.AsString() == u"N"_s && estado.OldValue().toString() != u"N"_s
                && romaneio::Texto(itens, u"SEQCAN"_s) != romaneio::kSeqcanAtivo)
                escreve(u"SEQCAN"_s, romaneio::kSeqcanAtivo);
            // Posted before the checks, so that moving to the next line finds no edit pending.
            if (itens->Editing())
                itens->Post();
            const QString filven = romaneio::Texto(itens, u"FILVEN"_s).trimmed();
            const QString seqven = romaneio::Texto(itens, u"SEQVEN"_s).trimmed();
            if (filven.isEmpty() || seqven.isEmpty()) {
                mensagens << u"Não foi informado a filial e/ou alguma informação referente a Venda (Filial, Série, ECF e "
                             u"Nota Fiscal)"_s;
            } else if (estado.AsString() != u"C"_s) {
                // a cancelled line may stay beside the sale's active line on another manifest
                QString outro;
                VerificaJaVinculado(romaneio::Texto(itens, u"FILVEN"_s), romaneio::Texto(itens, u"SEQVEN"_s), outro);
                if (!outro.isEmpty())
                    mensagens << MensagemVinculada(outro);
            }
            // Only the record number is kept, so the supervisor is asked once for all these lines
            // after the loop.
            if (PedeSupervisor(itens))
                exigemSupervisor << itens->RecNo();
        }
        itens->SetRecNo(atual);
        // Runs while verificando_ is still set, because it walks the lines again, and after the
        // loop has given new lines their "N" state.
        mensagens << NotasRepetidas();
    }

    // un-delivering or cancelling a stored line: the user's permission, else a supervisor's
    if (!VerificaPermissao163() && !exigemSupervisor.isEmpty()) {
        QString filusu, codusu, permissoes;
        // Without the authorization form the answer counts as abandoned, which refuses the save.
        const quint8 resposta =
            frmAutoriza ? frmAutoriza->AutorizaComPermissoes(filusu, codusu, permissoes, 163, true)
                        : TfrmAutoriza::Abandonado;
        if (resposta != TfrmAutoriza::Autorizado) {
            romaneio::Aviso(u"Alteração não autorizada!"_s);
            return false;
        }
        const int atual = itens->RecNo();
        // The record numbers were taken in the loop above and stay usable because no line is added
        // or removed in between. Each of these lines records who authorized it.
        for (int linha : std::as_const(exigemSupervisor)) {
            itens->SetRecNo(linha);
            DefineCampoItem(u"FILALT"_s, filusu);
            DefineCampoItem(u"CODALT"_s, codusu);
            itens->Post();
        }
        itens->SetRecNo(atual);
    }

    if (!mensagens.isEmpty()) {
        romaneio::Aviso(mensagens.join(u'\n'));
        return false;
    }

    // header then lines, in one transaction; a failure leaves every change on the screen
    if (!cab->Editing())
        cab->Edit();
    // The server's clock is used rather than the station's. A save that changed only lines still
    // gives the header a new time.
    cab->FieldByName(u"ATU_EM"_s).SetAsDateTime(DataHoraServidor());
    cab->Post();
    try {
        // The check against other stations runs inside the same unit of work as the write. Leaving
        // the block by return or exception skips Commit.
        UnitOfWork gravacao(dm_->Conexao());
        // The lambda limits verificando_ to the check itself, so the flag is back to its former
        // value before a warning is shown.
        const TdmRomaneio::Conflito conflito = [&] {
            const QScopedValueRollback guarda(verificando_, true);
            return dm_->ConfereOutrasEstacoes();
        }();
        if (conflito.Existe()) {
            const QString romaneio = romaneio::Texto(cab, u"CODFIL"_s) + u'/' + romaneio::Texto(cab, u"SEQUEN"_s).trimmed();
            // A header conflict is named first. Otherwise the text names the current line, so it
            // depends on ConfereOutrasEstacoes leaving the conflicting line current; do not move
            // the dataset between the two.
            const QString oQue = conflito.cabecalho
                                     ? u" depois que foi aberto."_s
                                     : QString(u": a Nota Fiscal da Venda "_s + NotaDaLinha()
                                               + u" mudou depois que o romaneio foi aberto."_s);
            romaneio::Aviso(u"O romaneio "_s + romaneio + u" foi alterado em outra estação"_s + oQue + kAbraNovamente);
            return false;
        }
        // Both datasets go in one call with the header first, as the lines carry its key.
        dm_->Conexao().ApplyUpdates({cab, itens});
        gravacao.Commit();
    } catch (const EDatabaseError &erro) {
        // another station put one of the sales on its manifest, or on this one, meanwhile: said
        // as the check before the write says it
        if (erro.SqlState() == u"23505"_s) {
            // 23505 is the SQLSTATE for a unique violation. The earlier checks had passed, so the
            // lines are looked up again: first on other manifests, then on this one. The
            // UnitOfWork is already destroyed when this handler runs, so the lookups are outside
            // it.
            QStringList vinculadas = NotasEmOutroRomaneio();
            if (vinculadas.isEmpty())
                vinculadas = NotasGravadasEmOutraEstacao();
            // When neither lookup explains the duplicate, the database error itself is shown
            // below.
            if (!vinculadas.isEmpty()) {
                romaneio::Aviso(vinculadas.join(u'\n'));
                return false;
            }
        }
        HandleWidgetError(erro);
        return false;
    } catch (const std::exception &erro) {
        HandleWidgetError(erro);
        return false;
    }

    ui->PageControl->setCurrentIndex(ui->PageControl->indexOf(ui->tsDadosGerais));
    // Has to come before the lines are closed and the screen goes back to choosing, as the
    // printout takes its key from the open header.
    if (imprimir_)
        ImprimeRomaneio();
    // The choice to print holds for one successful save. After a refused or failed one it stays
    // set, so the next attempt still prints.
    imprimir_ = false;
    MenuItemSalva_->setChecked(true);
    MenuItemSalvaImprime_->setChecked(false);
    itens->Close();
    return true;
}

// ---------------------------------------------------------------- the printout

void TfrmRomaneio::ImprimeRomaneio()
{
    const Query *cab = dm_->qrRomaneio;
    // The order chosen in cbOrdem is passed on before the report is opened for this manifest's
    // key.
    dm_->MontaRelatorio(ui->cbOrdem->currentIndex());
    dm_->AbreRelatorio(romaneio::Texto(cab, u"CODFIL"_s), romaneio::Texto(cab, u"SEQUEN"_s));
    if (dm_->qrRelatorio->IsEmpty()) {
        dm_->qrRelatorio->Close();
        romaneio::Aviso(u"Não há dados para esse relatório."_s);
        return;
    }
    AbreNomes();
    // Painting of the screen is off while the viewer runs, so both ways out have to turn it on
    // again. The handler does so before showing the error.
    setUpdatesEnabled(false);
    try {
        // The viewer gets a factory that builds the report over this screen's data module, and the
        // path of the chosen layout. An empty layout_ stands for "Padrão".
        TFormRelatorio *form = nullptr;
        TFRMRELATORIOS visualizador(
            nullptr, [this] { return static_cast<TFormRelatorio *>(new TfrmReportRomaneio(*dm_)); }, form,
            u"rpRomaneio"_s, u"dsRomaneio"_s, CaminhoRelatorio(kEntradaRomaneios, layout_), QString(), QString(),
            QString(), QString(), QString(), QString(), false, true, QString());
        ExecModal(visualizador);
    } catch (const std::exception &erro) {
        // the manifest is saved: only the printout failed
        setUpdatesEnabled(true);
        HandleWidgetError(erro);
        return;
    }
    setUpdatesEnabled(true);
}
