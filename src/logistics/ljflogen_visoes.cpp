// The load distribution's two views, the document list derived from the items on view, the
// filters (the logistics filter and the loads' last N days), the last-load panel and the
// colours of the three grids.
#include "logistics/ljflogen.h"
#include "logistics/ljflogen_p.h"
#include "ui_ljflogen.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_texto.h"
#include "foundation/ulvariant.h"
#include "logistics/ljdlogen.h"
#include "logistics/ljffilog.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"

#include <QApplication>
#include <QColor>
#include <QDate>
#include <QHash>
#include <QPalette>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QTableWidgetItem>
#include <QVariant>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

const QString kSemCarga = u"Produtos Sem Carga Definida"_s;
const QString kNenhum = u"Nenhum"_s;
// The items without load. It is the base filter of that view and also the filter under which
// TotalizaSemCarga sums, so both cover the same items. It tests for null, which is why
// ConsolidaCargasItens clears the load columns of an item taken off its load.
const QString kBaseSemCarga = u" FILROM IS NULL AND SEQROM IS NULL "_s;

// A number as the totals show it: thousands separated, the decimals given.
QString Formata(double valor, int decimais)
{
    // One zero per decimal is appended to the pattern: 2 gives "#,##0.00" and 4 gives
    // "#,##0.0000", so the decimals are shown even when they are zero.
    return FormatFloat(u"#,##0."_s + QString(decimais, u'0'), valor);
}

QColor Cor(QPalette::ColorRole papel) { return QApplication::palette().color(papel); }

// The item-state colours of the item grid's text.
QColor CorSituacao(const QString &situacao)
{
    // The letters are compared exactly, so a blank, padded or unlisted state falls through to
    // black.
    if (situacao == u"D"_s)
        return QColor(0, 0, 128);
    if (situacao == u"F"_s)
        return QColor(128, 128, 0);
    if (situacao == u"N"_s)
        return QColor(255, 0, 0);
    if (situacao == u"P"_s)
        return QColor(0, 128, 0);
    return QColor(Qt::black);
}

} // namespace

// ---------------------------------------------------------------- item filter and enabling

QString TfrmLogisticaEntrega::FiltroItensVisao() const
{
    // The view's condition comes first and the logistics filter's item condition is added to it.
    // filtroBase_ must already be set, as the text would otherwise start with AND; AlternaVisao
    // and SelecionaCarga set it.
    return logen::Vazio(filtroItens_) ? filtroBase_ : filtroBase_ + u" AND "_s + filtroItens_;
}

void TfrmLogisticaEntrega::AplicaFiltroItens(const QString &filtro)
{
    Query *q = dm_->qr_Montagem;
    q->SetFilter(filtro);
    // A blank condition switches filtering off, which puts every item on view.
    q->SetFiltered(!logen::Vazio(filtro));
}

// Judges by the items the current filter leaves, so it has to run after AplicaFiltroItens. It also
// moves to the first item, so a caller that needs the old row must keep it.
void TfrmLogisticaEntrega::HabilitaItens()
{
    const bool itens = !dm_->qr_Montagem->IsEmpty();
    for (QWidget *w : std::initializer_list<QWidget *>{ui->gd_Montagem, ui->gd_Pedidos, ui->bt_Dividir, ui->bt_Estoque,
                                                        ui->bt_Historico, ui->bt_DetalheNF, ui->bt_Replicar,
                                                        ui->bt_InverteMarcas, ui->bt_MarcaTodos, ui->bt_DesmarcaTodos})
        w->setEnabled(itens);
    QPalette p = ui->gd_Montagem->palette();
    // With no items the grid's background takes the button colour, so that it looks as disabled as
    // it is.
    p.setColor(QPalette::Base, Cor(itens ? QPalette::Base : QPalette::Button));
    ui->gd_Montagem->setPalette(p);
    if (itens)
        dm_->qr_Montagem->First();
}

void TfrmLogisticaEntrega::AtualizaMemo()
{
    ui->mm_Filtros->setPlainText(logen::Vazio(resumo_) ? legenda_ : legenda_ + u" - "_s + resumo_);
}

// ---------------------------------------------------------------- the two views

void TfrmLogisticaEntrega::AlternaVisao(bool doBotao)
{
    Reconstrucao reconstrucao(*this);
    Query *cargas = dm_->qr_Cargas;
    // The current load is noted before the calls below, which walk or refilter the datasets; the
    // end of the method looks it up by this key.
    const QString filialCarga = cargas->IsEmpty() ? QString() : logen::Texto(cargas, "CODFIL");
    const QString numeroCarga = cargas->IsEmpty() ? QString() : logen::Texto(cargas, "SEQUEN");

    // Pending loads are written to FILROM and SEQROM before any filter is built, because the
    // filters of both views test those stored columns and not the NEW_ ones.
    ConsolidaCargasItens();
    MarcaCargasVisiveis();
    filtroBase_ = kBaseSemCarga;
    QPalette paleta = ui->gd_Cargas->palette();
    // The flag still tells the view being left: false here means the screen goes to the items
    // without load. bt_FiltrosClick relies on this, flipping the flag beforehand to rebuild the
    // view already on screen.
    if (!modoSemCarga_) {
        legenda_ = kSemCarga;
        cargaAtualFilial_.clear();
        cargaAtualNumero_.clear();
        ExibeUltimaCarga(QString(), QString());
        AplicaFiltroItens(FiltroItensVisao());
        HabilitaItens();
        MontaDocumentos();
        ui->bt_SemCarga->setChecked(true);
        modoSemCarga_ = true;
        paleta.setColor(QPalette::Base, Cor(QPalette::Button));
        ui->gd_Cargas->setPalette(paleta);
        ui->gd_Cargas->setEnabled(false);
        ui->bt_IncluiCarga->setEnabled(false);
        ui->bt_CancelaCarga->setEnabled(false);
        AtualizaMemo();
        if (doBotao)
            ui->gd_Montagem->setFocus();
    } else {
        legenda_ = kNenhum;
        AplicaFiltroItens(FiltroItensVisao());
        HabilitaItens();
        // From the button, SelecionaCarga below builds the documents of the current load, so
        // building them here for the items without load would be wasted work.
        if (!doBotao)
            MontaDocumentos();
        ui->bt_SemCarga->setChecked(false);
        // Must be false before SelecionaCarga is called, since that method returns at once in the
        // view without load.
        modoSemCarga_ = false;
        paleta.setColor(QPalette::Base, Cor(QPalette::Base));
        ui->gd_Cargas->setPalette(paleta);
        ui->gd_Cargas->setEnabled(true);
        ui->bt_IncluiCarga->setEnabled(true);
        ui->bt_CancelaCarga->setEnabled(true);
        AtualizaMemo();
        if (doBotao) {
            ui->gd_Cargas->setFocus();
            SelecionaCarga();
            // no load at all: a new one is added for the user
            if (cargas->IsEmpty())
                ui->bt_IncluiCarga->click();
        }
    }
    // the load grid back on its row when it still shows it, else on its first row
    if (!(logen::Vazio(filialCarga) && logen::Vazio(numeroCarga)) && cargas->Locate(u"CODFIL;SEQUEN"_s, {filialCarga, numeroCarga})) {
    } else if (cargas->State() == DataSetState::Browse && !modoSemCarga_) {
        // Only in browse state, so that a load being added or edited is not left by moving off its
        // row. When the load was found, Locate has already placed the grid.
        cargas->First();
    }
    // Comes last, because it narrows the items to the current document and needs the view's base
    // filter and the document list in place.
    FiltraItensDocumento();
}

void TfrmLogisticaEntrega::SelecionaCarga()
{
    Query *cargas = dm_->qr_Cargas;
    // Without a current load there is no key to filter by, and in the view without load the base
    // filter must stay as it is.
    if (modoSemCarga_ || !cargas->Active() || cargas->IsEmpty())
        return;
    Reconstrucao reconstrucao(*this);
    const QString codfil = logen::Texto(cargas, "CODFIL");
    const QString sequen = logen::Texto(cargas, "SEQUEN");
    // For branch 01 and number 5 this gives FILROM = '01' AND SEQROM = '5' AND FILROM IS NOT NULL.
    // The number is used as stored here and trimmed only in the caption.
    filtroBase_ = u"FILROM = "_s + QuotedStr(codfil) + u" AND SEQROM = "_s + QuotedStr(sequen)
                  + u" AND FILROM IS NOT NULL"_s;
    cargaAtualFilial_ = codfil;
    cargaAtualNumero_ = sequen;
    ExibeUltimaCarga(codfil, sequen);
    // The text is compared with the filter in force, which matches only when the same load is
    // shown with neither a document clause nor a logistics condition added. With the document
    // panel on view, FiltraItensDocumento has added its DOCUME clause, so the documents are built
    // again.
    if (dm_->qr_Montagem->Filter() != filtroBase_) {
        legenda_ = u"Carga "_s + codfil + u'/' + sequen.trimmed();
        AplicaFiltroItens(FiltroItensVisao());
        HabilitaItens();
        MontaDocumentos();
        AtualizaMemo();
    }
    dm_->qr_Montagem->First();
    FiltraItensDocumento();
}

// ---------------------------------------------------------------- documents

void TfrmLogisticaEntrega::MontaDocumentos()
{
    // Groups the items on view by DOCUME into one row per document, adding up quantities and
    // values. The item filter in force decides which documents appear, so it must be applied
    // before the call.
    Reconstrucao reconstrucao(*this);
    Query *pedidos = dm_->qr_Pedidos;
    Query *itens = dm_->qr_Montagem;
    const QString filtroPedidos = pedidos->Filter();
    // The list is built unfiltered: a row just added cannot be hidden by the document filter, and
    // the row numbers kept in linhas go on pointing to the same rows. The filter is put back at
    // the end.
    pedidos->SetFiltered(false);
    pedidos->SetFilter(QString());
    pedidos->CreateDataSet();
    // Runs before the item row is noted and the walk begins, as it may walk the same dataset
    // itself.
    TotalizaSemCarga();
    const int linhaItem = itens->RecNo();
    // each document's row and each observation's text found once, not searched for every item
    QHash<QString, int> linhas;
    // Keyed by the raw text, so that items sharing an observation cost a single conversion from
    // RTF.
    QHash<QString, QString> observacoes;
    try {
        for (itens->First(); !itens->Eof(); itens->Next()) {
            const QString docume = logen::Texto(itens, "DOCUME");
            const auto linha = linhas.constFind(docume);
            const bool novo = linha == linhas.constEnd();
            if (novo) {
                pedidos->Append();
            } else {
                // Rows are only appended during this walk, so the number noted at the first item
                // of the document still leads to its row.
                pedidos->SetRecNo(*linha);
                pedidos->Edit();
            }
            const auto copia = [&](const char *destino, const char *origem) {
                pedidos->FieldByName(QLatin1String(destino)).SetValue(itens->FieldByName(QLatin1String(origem)).Value());
            };
            // These are copied for every item and not only for the first, so where the items of a
            // document differ, the last one read prevails.
            for (const char *c : {"VLRMIN", "VLRMAX", "APEPGT", "DOCUME", "CODSER", "NUMECF", "NUMNOT", "FILCLI",
                                  "CODCLI", "FILENT", "NUMENT", "NOMCLI", "ULTNOM", "REGIAO", "BAIRRO", "SIGEST", "CEP",
                                  "ENDERE", "NOMCID", "APEUSU"})
                copia(c, c);
            copia("CODFIL", "FILIVE");
            copia("DATHOR", "DATDOC");
            const QString obsorc = logen::Texto(itens, "OBSORC");
            auto observacao = observacoes.constFind(obsorc);
            if (observacao == observacoes.constEnd())
                observacao = observacoes.insert(obsorc, ConverteRTFTexto(obsorc));
            pedidos->FieldByName(u"OBSORC"_s).SetAsString(*observacao);
            // Adds to what the document's row already holds, which is why a known document is
            // edited and not appended again.
            const auto soma = [&](const char *destino, double valor) {
                Field &f = pedidos->FieldByName(QLatin1String(destino));
                f.SetAsFloat(f.AsFloat() + valor);
            };
            soma("CONTEM", logen::Numero(itens, "CONTEM"));
            soma("VLRNOT", logen::Numero(itens, "VLRSEP"));
            // VLRLIQ is multiplied by the quantity while VLRSEP above is added as it stands: an
            // item with CONTEM 3 and VLRLIQ 10.50 adds 31.50 here.
            soma("VLRLIQ", logen::Numero(itens, "CONTEM") * logen::Numero(itens, "VLRLIQ"));
            soma("QTDITE", logen::Numero(itens, "QTDITE"));
            soma("VOLUME", logen::Numero(itens, "VOLSEP"));
            soma("PESBRU", logen::Numero(itens, "PESSEP"));
            pedidos->Post();
            // The row number is read after the post, when the new row has its place in the list.
            if (novo)
                linhas.insert(docume, pedidos->RecNo());
        }
    } catch (const std::exception &) {
        // the document list is an aid: a failure leaves what was built
        if (pedidos->State() != DataSetState::Browse)
            pedidos->Post();
    }
    pedidos->First();
    if (linhaItem > 0)
        itens->SetRecNo(linhaItem);
    // The document filter returns only now, over the finished list; a blank one leaves filtering
    // off.
    pedidos->SetFilter(filtroPedidos);
    pedidos->SetFiltered(!logen::Vazio(filtroPedidos));
}

void TfrmLogisticaEntrega::TotalizaSemCarga()
{
    Query *itens = dm_->qr_Montagem;
    Query *totais = dm_->qr_Totais;
    // Leaves when there is nothing to sum, when the current item is on a load, or when the totals
    // row with blank keys already exists. That row is therefore the mark that the sum was done.
    if (itens->IsEmpty() || !logen::Vazio(logen::Texto(itens, "FILROM")) || totais->Locate(u"FILROM;SEQROM"_s, {QString(), QString()}))
        return;
    // over every item without load, once per loading
    const QString filtro = itens->Filter();
    const bool filtrado = itens->Filtered();
    const int linha = itens->RecNo();
    // Replaces the whole filter, so the logistics and document conditions do not reduce these
    // totals.
    AplicaFiltroItens(kBaseSemCarga);
    double peso = 0, volume = 0, valor = 0;
    for (itens->First(); !itens->Eof(); itens->Next()) {
        peso += logen::Numero(itens, "PESSEP");
        volume += logen::Numero(itens, "VOLSEP");
        valor += logen::Numero(itens, "VLRSEP");
    }
    // The filter goes back before the row, because the row number was taken under that filter.
    itens->SetFilter(filtro);
    itens->SetFiltered(filtrado);
    if (linha > 0)
        itens->SetRecNo(linha);
    // The blank keys are the ones ExibeUltimaCarga looks for when it shows the totals of the items
    // without load.
    totais->Append();
    totais->FieldByName(u"FILROM"_s).SetAsString(QString());
    totais->FieldByName(u"SEQROM"_s).SetAsString(QString());
    totais->FieldByName(u"PESDOC"_s).SetAsFloat(peso);
    totais->FieldByName(u"VOLDOC"_s).SetAsFloat(volume);
    totais->FieldByName(u"VLRDOC"_s).SetAsFloat(valor);
    totais->Post();
}

void TfrmLogisticaEntrega::FiltraItensDocumento()
{
    // The state of this button serves as the switch: while it is disabled the items are not
    // filtered by document.
    if (!ui->bt_SemCarga->isEnabled())
        return;
    Reconstrucao reconstrucao(*this);
    Query *pedidos = dm_->qr_Pedidos;
    // Set only when it differs from the filter in force, so that a mere change of document does
    // not refilter the list.
    if (!logen::Vazio(filtroDocumentos_) && pedidos->Filter() != filtroDocumentos_) {
        pedidos->SetFilter(filtroDocumentos_);
        pedidos->SetFiltered(true);
    }
    // Read after the document filter is applied, since the filter may change which document is
    // current.
    const QString docume = pedidos->IsEmpty() ? QString() : logen::Texto(pedidos, "DOCUME");
    QString filtro = FiltroItensVisao();
    // With the panel hidden the items of all the view's documents are shown. With the panel on
    // view and no document in it, the clause becomes DOCUME = '', which leaves out items that have
    // a document.
    if (!documentosOcultos_)
        filtro += u" AND DOCUME = "_s + QuotedStr(docume);
    AplicaFiltroItens(filtro);
    dm_->qr_Montagem->First();
    TotalizaDocumentos();
    if (!documentosOcultos_ && !docume.isEmpty())
        pedidos->Locate(u"DOCUME"_s, docume);
    AtualizaObservacao();
}

void TfrmLogisticaEntrega::TotalizaDocumentos()
{
    Query *pedidos = dm_->qr_Pedidos;
    // The order fixes the index in somas_ and the decimals below: index 4, PESBRU, is shown with
    // four decimals and the others with two. A field added or moved means changing the two loops,
    // the size of somas_ and that index together.
    const char *campos[] = {"VLRNOT", "VLRLIQ", "QTDITE", "VOLUME", "PESBRU", "CONTEM"};
    for (double &s : somas_)
        s = 0;
    const int linha = pedidos->RecNo();
    // The walk obeys the document filter, so the footer adds up only the documents on view.
    for (pedidos->First(); !pedidos->Eof(); pedidos->Next())
        for (int i = 0; i < 6; ++i)
            somas_[i] += logen::Numero(pedidos, campos[i]);
    if (linha > 0)
        pedidos->SetRecNo(linha);
    for (int i = 0; i < 6; ++i)
        ui->gd_Pedidos->SetFooterValue(QLatin1String(campos[i]), Formata(somas_[i], i == 4 ? 4 : 2));
}

void TfrmLogisticaEntrega::AtualizaObservacao()
{
    Query *pedidos = dm_->qr_Pedidos;
    ui->re_Observacao->setPlainText(pedidos->Active() && !pedidos->IsEmpty() ? logen::Texto(pedidos, "OBSORC") : QString());
}

// ---------------------------------------------------------------- filters

bool TfrmLogisticaEntrega::MarcaCargasVisiveis()
{
    // With no filter active the marks are left alone and the answer is true. Otherwise it is false
    // when at least one item passing the filter has no load, which tells bt_FiltrosClick to
    // rebuild the view.
    if (!filtroAtivo_)
        return true;
    Reconstrucao reconstrucao(*this);
    Query *itens = dm_->qr_Montagem;
    Query *cargas = dm_->qr_Cargas;
    const QString filtro = itens->Filter();
    const bool filtrado = itens->Filtered();
    const int linhaItem = itens->RecNo();
    const int linhaCarga = cargas->RecNo();
    // The logistics condition is used alone, without the view's base, so that loads are found
    // whichever view is on screen. If it is blank, every item is walked.
    AplicaFiltroItens(filtroItens_);
    cargasFiltradas_.clear();
    bool todosComCarga = true;
    for (itens->First(); !itens->Eof(); itens->Next()) {
        const QString carga = logen::Texto(itens, "CARGAS").trimmed();
        if (carga.isEmpty())
            todosComCarga = false;
        else if (!cargasFiltradas_.contains(carga))
            cargasFiltradas_ << carga;
    }
    // the marks are kept beside the load rows, on every load whatever the grid's filter
    const QString filtroCargas = cargas->Filter();
    const bool cargasFiltradas = cargas->Filtered();
    cargas->SetFiltered(false);
    for (cargas->First(); !cargas->Eof(); cargas->Next()) {
        const QString codfil = logen::Texto(cargas, "CODFIL"), sequen = logen::Texto(cargas, "SEQUEN");
        // Both sides are trimmed before comparing. A load that is no longer in the list is
        // unmarked only if it was marked, which spares a needless write.
        if (cargasFiltradas_.contains(logen::Texto(cargas, "CARGAS").trimmed()))
            dm_->DefineCargaVisivel(codfil, sequen, true);
        else if (dm_->CargaVisivel(codfil, sequen))
            dm_->DefineCargaVisivel(codfil, sequen, false);
    }
    cargas->SetFilter(filtroCargas);
    cargas->SetFiltered(cargasFiltradas);
    itens->SetFilter(filtro);
    itens->SetFiltered(filtrado);
    if (linhaItem > 0)
        itens->SetRecNo(linhaItem);
    // The saved row is used only if the restored filter still shows that many loads.
    if (linhaCarga > 0 && linhaCarga <= cargas->RecordCount())
        cargas->SetRecNo(linhaCarga);
    return todosComCarga;
}

void TfrmLogisticaEntrega::AplicaFiltroCargas()
{
    QString condicao;
    if (ui->ck_DiasCarga->isChecked()) {
        // the box's value: what is typed becomes it once read as a whole number
        const int dias = ui->ed_DiasCarga->text().trimmed().isEmpty() ? 0 : ui->ed_DiasCarga->value();
        // the loads' creation time is the server's clock: the day counts from it too
        const QDate desde = DataHoraServidor().date().addDays(-dias);
        // With 3 days and the server's day being the 20th, the condition is DATOPE after the 17th.
        // Loads without a date are kept, and the parentheses hold the OR together when this is
        // joined to the logistics filter with AND.
        condicao = u"(DATOPE > '"_s + desde.toString(u"dd/MM/yyyy"_s) + u"' OR DATOPE IS NULL)"_s;
    }
    QString filtro = filtroCargas_;
    // With no day limit the logistics filter stands alone, with no logistics filter the day limit
    // does, and with both they are joined. If neither exists an empty filter is passed on.
    if (!condicao.isEmpty())
        filtro = logen::Vazio(filtroCargas_) ? condicao : filtroCargas_ + u" AND "_s + condicao;
    Reconstrucao reconstrucao(*this);
    dm_->DefineFiltroCargas(filtro);
}

void TfrmLogisticaEntrega::bt_FiltrosClick()
{
    Query *cargas = dm_->qr_Cargas;
    // Pending moves are stored first, so the filters and marks that follow work on the loads the
    // items really have now.
    ConsolidaCargasItens();
    const QString filialCarga = cargas->IsEmpty() ? QString() : logen::Texto(cargas, "CODFIL");
    const QString numeroCarga = cargas->IsEmpty() ? QString() : logen::Texto(cargas, "SEQUEN");
    if (!filtroAtivo_) {
        QString texto;
        if (frmFiltroLogistica)
            frmFiltroLogistica->SelecionaFiltros(texto);
        // An empty text means no filter was chosen, or that the filter window does not exist. The
        // button is released, since the click itself may have pressed it, and nothing else
        // changes.
        if (texto.isEmpty()) {
            ui->bt_Filtros->setChecked(false);
            return;
        }
        QVariant partes;
        // The text holds up to four parts separated by semicolons: the item, load and document
        // conditions and the summary for the memo. A missing part is read as blank.
        TextoParaArrayVariant(texto, u';', partes);
        const QVariantList linhas = partes.toList();
        const auto parte = [&](int i) {
            return i < linhas.size() ? linhas.at(i).toList().value(0).toString() : QString();
        };
        filtroItens_ = parte(0);
        filtroCargas_ = parte(1);
        filtroDocumentos_ = parte(2);
        resumo_ = parte(3);
        filtroAtivo_ = true;
        ui->bt_Filtros->setChecked(true);
        Reconstrucao reconstrucao(*this);
        if (!logen::Vazio(filtroItens_)) {
            AplicaFiltroItens(FiltroItensVisao());
            MontaDocumentos();
        }
        if (!modoSemCarga_ && !logen::Vazio(filtroCargas_))
            AplicaFiltroCargas();
        FiltraItensDocumento();
        const bool todosComCarga = MarcaCargasVisiveis();
        // Applied after the marks and before the test below, which has to see the load list as the
        // complete filter leaves it.
        AplicaFiltroCargas();
        // the view is rebuilt in place when it cannot show every filtered item as it stands
        if (!todosComCarga || cargas->IsEmpty()) {
            // AlternaVisao goes to the view opposite to the flag, so flipping it first rebuilds
            // the one on screen. In the view without load it turns from true to false, that view's
            // branch runs and the flag ends true again.
            modoSemCarga_ = !modoSemCarga_;
            AlternaVisao(false);
        }
        AplicaFiltroCargas();
    } else {
        filtroItens_.clear();
        filtroCargas_.clear();
        filtroDocumentos_.clear();
        resumo_.clear();
        // Must be off before AlternaVisao runs: MarcaCargasVisiveis then returns at once and does
        // not mark loads again after the marks are cleared.
        filtroAtivo_ = false;
        ui->bt_Filtros->setChecked(false);
        Reconstrucao reconstrucao(*this);
        AplicaFiltroItens(filtroBase_);
        dm_->LimpaMarcasCargas();
        AplicaFiltroCargas();
        dm_->qr_Pedidos->SetFiltered(false);
        dm_->qr_Pedidos->SetFilter(QString());
        AlternaVisao(false);
    }
    AtualizaMemo();
    // When the filter was just removed, the load noted at the start is looked up again; under a
    // new filter it may not be listed, so the first one is taken. SelecionaCarga then brings the
    // items in line with the load.
    if (!modoSemCarga_) {
        if (!filtroAtivo_ && !logen::Vazio(filialCarga))
            cargas->Locate(u"CODFIL;SEQUEN"_s, {filialCarga, numeroCarga});
        else
            cargas->First();
        SelecionaCarga();
    }
}

// ---------------------------------------------------------------- panels

void TfrmLogisticaEntrega::bt_OcultarClick()
{
    documentosOcultos_ = !documentosOcultos_;
    ui->bt_Ocultar->setChecked(documentosOcultos_);
    ui->pn_Pedidos->setVisible(!documentosOcultos_);
    if (documentosOcultos_) {
        ui->sp_Documentos->SetAlign(alTop);
        // The fixed height set in the other branch limits both minimum and maximum, so both must
        // be released for the items to take the space of the hidden documents.
        ui->pn_Montagem->setMaximumHeight(QWIDGETSIZE_MAX);
        ui->pn_Montagem->setMinimumHeight(0);
    } else {
        ui->sp_Documentos->SetAlign(alBottom);
        ui->pn_Montagem->setFixedHeight(226);
    }
    // The DOCUME clause depends on whether the panel is hidden, so the item filter is built again
    // after each switch.
    FiltraItensDocumento();
    if (!documentosOcultos_)
        dm_->qr_Pedidos->First();
}

void TfrmLogisticaEntrega::bt_ObservacaoClick()
{
    const bool exibe = !ui->re_Observacao->isVisible();
    ui->re_Observacao->setVisible(exibe);
    ui->bt_Observacao->setChecked(exibe);
    ui->bt_Observacao->setToolTip(exibe ? u"Ocultar Observação"_s : u"Exibir Observação"_s);
    AtualizaObservacao();
}

void TfrmLogisticaEntrega::bt_UltimaCargaClick()
{
    const bool exibe = !ui->lv_UltimaCarga->isVisible();
    ui->lv_UltimaCarga->setVisible(exibe);
    ui->bt_UltimaCarga->setChecked(exibe);
    ui->bt_UltimaCarga->setToolTip(exibe ? u"Desativa exibição da última carga"_s : u"Ativa exibição da última carga"_s);
    // Filled on showing, because ExibeUltimaCarga does nothing while the panel is hidden and the
    // loads visited meanwhile were not shown.
    if (exibe)
        ExibeUltimaCarga(cargaAtualFilial_, cargaAtualNumero_);
}

void TfrmLogisticaEntrega::ExibeUltimaCarga(const QString &codfil, const QString &sequen)
{
    if (!ui->lv_UltimaCarga->isVisible())
        return;
    QStringList linha;
    if (!logen::Vazio(codfil) || !logen::Vazio(sequen)) {
        Query *cargas = dm_->qr_Cargas;
        // Reads whatever load row is current when it is called, so it serves both the row already
        // in place and the one found by the search.
        const auto daLinha = [&] {
            return QStringList{logen::Texto(cargas, "CODIGO").trimmed(), Formata(logen::Numero(cargas, "TOTPES"), 2),
                               Formata(logen::Numero(cargas, "TOTVOL"), 2), Formata(logen::Numero(cargas, "TOTVLR"), 2)};
        };
        if (!cargas->IsEmpty() && logen::Texto(cargas, "CODFIL") == codfil && logen::Texto(cargas, "SEQUEN") == sequen) {
            linha = daLinha();
        } else if (cargas->Active()) {
            // The search moves the load grid's row, so the screen's events are held back meanwhile
            // and the row is put back afterwards.
            Reconstrucao reconstrucao(*this);
            const int atual = cargas->RecNo();
            if (cargas->Locate(u"CODFIL;SEQUEN"_s, {codfil, sequen}))
                linha = daLinha();
            if (atual > 0)
                cargas->SetRecNo(atual);
        }
        // A load that could not be read still gets its line, made from the key and zeros: branch
        // 01 and number 5 show as 01/5. This also ensures the four texts the loop below reads.
        if (linha.isEmpty())
            linha = QStringList{codfil + u'/' + sequen.trimmed(), Formata(0, 2), Formata(0, 2), Formata(0, 2)};
    } else {
        Query *totais = dm_->qr_Totais;
        if (totais->Active() && totais->Locate(u"FILROM;SEQROM"_s, {QString(), QString()}))
            linha = QStringList{u"Não definida"_s, Formata(logen::Numero(totais, "PESDOC"), 2),
                                Formata(logen::Numero(totais, "VOLDOC"), 2), Formata(logen::Numero(totais, "VLRDOC"), 2)};
        else
            linha = QStringList{u"Não definida"_s, u"0,00"_s, u"0,00"_s, u"0,00"_s};
    }
    // The table takes ownership of each new cell and deletes the one it replaces, so nothing is to
    // be freed here.
    for (int i = 0; i < 4; ++i)
        ui->lv_UltimaCarga->setItem(0, i, new QTableWidgetItem(linha.at(i)));
}

void TfrmLogisticaEntrega::MoveItem()
{
    Query *itens = dm_->qr_Montagem;
    if (!itens->Active() || itens->IsEmpty())
        return;
    // the item's load: the one it was moved to, else the one it is on
    const bool pendente = !logen::Vazio(logen::Texto(itens, "NEW_FILROM"));
    ExibeUltimaCarga(logen::Texto(itens, pendente ? "NEW_FILROM" : "FILROM"), logen::Texto(itens, pendente ? "NEW_SEQROM" : "SEQROM"));
    HabilitaItem();
    ui->gd_Cargas->viewport()->update();
    ui->gd_Pedidos->viewport()->update();
}

// Turns the pending load of each item (NEW_FILROM, NEW_SEQROM) into its stored one (FILROM,
// SEQROM). It leaves the dataset on the first item, so callers must not count on the item row
// being kept.
void TfrmLogisticaEntrega::ConsolidaCargasItens()
{
    Query *itens = dm_->qr_Montagem;
    if (!itens->Active())
        return;
    Reconstrucao reconstrucao(*this);
    const QString filtro = itens->Filter();
    const bool filtrado = itens->Filtered();
    // Every item is visited, whatever the view shows, and an item whose load changes cannot drop
    // out of the walk.
    itens->SetFiltered(false);
    for (itens->First(); !itens->Eof(); itens->Next()) {
        const QString novaFilial = logen::Texto(itens, "NEW_FILROM"), novoNumero = logen::Texto(itens, "NEW_SEQROM");
        if (novaFilial == logen::Texto(itens, "FILROM") && novoNumero == logen::Texto(itens, "SEQROM"))
            continue;
        const bool semCarga = logen::Vazio(novaFilial) && logen::Vazio(novoNumero);
        Query *lista = dm_->qr_CargasCombo;
        // Unfiltered, so that a load merely hidden by a filter is not taken for a removed one.
        lista->SetFiltered(false);
        if (!semCarga && !lista->Locate(u"CODFIL;SEQUEN"_s, {novaFilial, novoNumero})) {
            // the load chosen was removed meanwhile: the item goes back to its stored load
            const QString filial = logen::Texto(itens, "FILROM"), numero = logen::Texto(itens, "SEQROM");
            // The item's weight, volume and value go from the load chosen back to the stored one,
            // so that the totals follow the item.
            TransfereTotais(novaFilial, novoNumero, filial, numero, logen::Numero(itens, "PESSEP"), logen::Numero(itens, "VOLSEP"),
                            logen::Numero(itens, "VLRSEP"));
            itens->Edit();
            DefineCampo(itens, "RETIRADO_CARGA", u"F"_s);
            DefineCampo(itens, "NEW_FILROM", itens->FieldByName(u"FILROM"_s).Value());
            DefineCampo(itens, "NEW_SEQROM", itens->FieldByName(u"SEQROM"_s).Value());
            if (!logen::Vazio(filial) && lista->Locate(u"CODFIL;SEQUEN"_s, {filial, numero}))
                DefineCampo(itens, "CARGAS", lista->FieldByName(u"CARGAS"_s).AsString().trimmed());
            else
                DefineCampo(itens, "CARGAS", QVariant());
            itens->Post();
            continue;
        }
        itens->Edit();
        itens->FieldByName(u"RETIRADO_CARGA"_s).SetAsString(u"F"_s);
        for (const auto &[guardada, pendente] : {std::pair("FILROM", "NEW_FILROM"), std::pair("SEQROM", "NEW_SEQROM")}) {
            Field &f = itens->FieldByName(QLatin1String(guardada));
            Field &n = itens->FieldByName(QLatin1String(pendente));
            // Both pairs are cleared to null, not set to blank text, because the filter of the
            // items without load tests for null. Otherwise the pending key is copied: stored 01/5
            // with pending 01/7 becomes 01/7.
            if (semCarga) {
                f.Clear();
                n.Clear();
            } else {
                f.SetValue(n.Value());
            }
        }
        itens->Post();
    }
    itens->SetFilter(filtro);
    itens->SetFiltered(filtrado);
    // The first row and not the former one: the stored loads have changed, so the same filter may
    // now show other items.
    itens->First();
}

// ---------------------------------------------------------------- colours

void TfrmLogisticaEntrega::ConfiguraCores()
{
    // A field that has no column in the grid counts as read-only too.
    const auto somenteLeitura = [](const GridCellInfo &c) {
        const int coluna = c.grid->ColumnIndex(c.fieldName);
        return coluna < 0 || c.grid->Columns().value(coluna).readOnly;
    };
    // a highlighted cell keeps the highlight
    ui->gd_Cargas->SetOnCellColor([somenteLeitura](const GridCellInfo &c, GridCellColors &cores) {
        if (c.selected)
            return;
        static const QStringList fechadas = {u"PLACAS"_s, u"NOMCLI"_s, u"ULTNOM"_s, u"FLGEST"_s};
        // Goes by OLD_FLGEST and not by FLGEST, so changing the state in the row does not alter
        // these colours by itself.
        const bool fechada = c.Value(u"OLD_FLGEST"_s).toString() == u"F"_s;
        if (fechada && fechadas.contains(c.fieldName.toUpper())) {
            cores.background = Cor(QPalette::Button);
            cores.foreground = QColor(Qt::black);
        } else if (somenteLeitura(c)) {
            cores.background = Cor(QPalette::Button);
        }
    });
    ui->gd_Pedidos->SetOnCellColor([](const GridCellInfo &c, GridCellColors &cores) {
        if (!c.selected)
            cores.background = Cor(QPalette::Button);
    });
    // The rules run from general to particular and later ones overwrite earlier ones, so their
    // order matters. The current load and its state are read at each painting, and a change shows
    // once the grid is repainted.
    ui->gd_Montagem->SetOnCellColor([this, somenteLeitura](const GridCellInfo &c, GridCellColors &cores) {
        const QString situacao = c.Value(u"FLGEST"_s).toString();
        const bool impressa = !logen::Vazio(c.Value(u"FILIMP"_s).toString());
        const QString campo = c.fieldName.toUpper();
        if (c.selected)
            return;
        cores.foreground = CorSituacao(situacao);
        if (somenteLeitura(c) || impressa)
            cores.background = Cor(QPalette::Button);
        // the items of the current load while that load is closed
        bool cargaFechada = false;
        const bool naCargaAtual = !modoSemCarga_ && !cargaAtualFilial_.isEmpty()
                                  && c.Value(u"FILROM"_s).toString() == cargaAtualFilial_
                                  && c.Value(u"SEQROM"_s).toString() == cargaAtualNumero_;
        // The state comes from the load grid's current row, which is expected to be the load the
        // items are filtered by. Either the old or the current state being F counts as closed.
        if (naCargaAtual && !dm_->qr_Cargas->IsEmpty())
            cargaFechada = logen::Texto(dm_->qr_Cargas, "OLD_FLGEST") == u"F"_s || logen::Texto(dm_->qr_Cargas, "FLGEST") == u"F"_s;
        if (!cargaFechada && (campo == u"CONTEM"_s || campo == u"CARGAS"_s)) {
            // An item in state P and not printed gets green text on the tooltip colour in these
            // two columns; one in state N keeps its red text on the button colour.
            if (situacao == u"P"_s && !impressa) {
                cores.foreground = QColor(0, 128, 0);
                cores.background = Cor(QPalette::ToolTipBase);
            } else {
                cores.background = Cor(QPalette::Button);
            }
        }
        // Last of all, so it overrides the button colour given above to read-only cells: these two
        // columns look open while the item is not printed and its load is not closed.
        if ((campo == u"VIRTUAL"_s || campo == u"FLGEST"_s) && !impressa && !cargaFechada)
            cores.background = Cor(QPalette::Base);
    });
}
