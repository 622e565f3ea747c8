// TfrmProduto, the similar items of the current grade item (TT_SIM): items a seller may offer in
// its place, each named by its grade reference, typed or looked up, and shown with its names,
// unit and retail price from the grade items' view. The rows stay in dmProduto.Similares until
// the save.
#include "products/ljfcdpro.h"
#include "ui_ljfcdpro.h"

#include "foundation/ljufnger_formularios.h"
#include "lookups/ljlocalizadores.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/dbgrid.h"
#include "products/ljdcdpro.h"

#include <QBoxLayout>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>
#include <QVariant>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

Field &F(Query &q, const char *campo) { return q.FieldByName(QString::fromLatin1(campo)); }

// The similar item's values shown beside its reference, from the view's columns.
const std::pair<const char *, const char *> kDaVisao[] = {
    {"SIMESPMAT", "ESPMAT"}, {"SIMDESMAT", "DESMAT"}, {"SIMITEDIV", "ITEDIV"}, {"SIMITESUB", "ITESUB"},
    {"SIMREFPRO", "REFPRO"}, {"SIMUNIDAD", "UNIDAD"}, {"SIMPRECOV", "PRECOV"}};

} // namespace

// Each handler set up here runs through mostrando, so a failure in a lookup or a post ends as a
// message and does not leave the Qt slot. Typed text enters by OnCellWrite, chosen items by the
// edit button, and both end in LocalizaItemSimilar.
void TfrmProduto::criaSimilares()
{
    DBGrid *s = ui->gdSimilares;
    // SIMREFPRO is the one column without the closing T, and it is also the one field OnCellWrite
    // accepts.
    s->SetSelected({u"SIMREFPRO\t20\tReferência"_s, u"SIMDESMAT\t30\tDescrição\tT"_s,
                    u"SIMESPMAT\t20\tEspecificação\tT"_s, u"SIMITEDIV\t10\tDivisão\tT"_s,
                    u"SIMITESUB\t10\tSubDivisão\tT"_s, u"SIMUNIDAD\t16\tUnidade de Venda\tT"_s,
                    u"SIMPRECOV\t15\tPreço de Varejo\tT"_s});
    // EAbort is swallowed in silence, as it stands for an action given up and not for an error.
    // The action runs before this returns, so callers may capture locals by reference.
    const auto mostrando = [](const std::function<void()> &acao) {
        try {
            acao();
        } catch (const EAbort &) {
        } catch (...) {
            MostraFalha(std::current_exception());
        }
    };
    // cdRefProSim: the reference typed, or the grade search of its button
    s->SetEditButton(u"SIMREFPRO"_s, [this, mostrando] { mostrando([this] { cdRefProSimCustomDlg(); }); });
    // The answer is false for the other columns and true for SIMREFPRO whatever the outcome, even
    // when the text is blank or the lookup finds nothing.
    s->OnCellWrite = [this, mostrando](const QString &campo, const QVariant &valor) {
        if (campo.toUpper() != u"SIMREFPRO"_s)
            return false;
        mostrando([this, valor] {
            Query &sim = *dm_->Similares;
            const QString texto = valor.toString().trimmed();
            // Blank text is dropped before the row enters edit, so emptying the cell does not
            // remove the item already chosen.
            if (texto.isEmpty())
                return;
            if (!sim.Editing())
                sim.Edit();
            Field &ref = F(sim, "SIMREFPRO");
            // Kept before the typed text goes in, because cdRefProSimExit reads the reference from
            // the field itself and the old value would otherwise be lost.
            const QVariant antes = ref.Value();
            ref.SetValueOverReadOnly(texto);
            // a reference nothing answers to leaves the row as it was
            if (!cdRefProSimExit()) {
                // The lookup may have ended the edit, so the state is tested again before the old
                // reference is put back.
                if (!sim.Editing())
                    sim.Edit();
                F(sim, "SIMREFPRO").SetValueOverReadOnly(antes);
                // The edit is closed only when it holds no change. A row being inserted, or one
                // with other changes pending, stays open for the user to post or cancel.
                if (sim.State() == DataSetState::Edit && !sim.Modified())
                    sim.Cancel();
            }
        });
        return true;
    };
    // This sets the background only: grey for the view's columns, and for the whole row when the
    // current grade item has GRAATI equal to F.
    s->SetOnCellColor([this](const GridCellInfo &c, GridCellColors &cores) {
        Query &g = *dm_->Grade;
        const bool inativo = g.Active() && !g.IsEmpty() && F(g, "GRAATI").AsString() == u"F"_s;
        const bool leitura = c.fieldName.compare(u"SIMREFPRO"_s, Qt::CaseInsensitive) != 0;
        if (leitura || inativo)
            cores.background = CorDesabilitado();
    });
    // nvSimilares: insert, delete, post and cancel
    auto *barra = new QToolBar(ui->tsSimilares);
    barra->setObjectName(u"nvSimilares"_s);
    const auto botao = [this, barra, mostrando](const char *nome, const QString &texto, const QString &dica,
                                                std::function<void(Query &)> acao) {
        auto *b = new QToolButton(barra);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(texto);
        b->setToolTip(dica);
        barra->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, acao = std::move(acao), mostrando] {
            mostrando([this, &acao] {
                Query &sim = *dm_->Similares;
                if (sim.Active())
                    acao(sim);
            });
        });
    };
    // the grid shows posted rows only: the new row is posted at once, and cancelling it removes it
    botao("nvSimilaresInsert", u"+"_s, u"Inserir registro"_s, [](Query &q) {
        q.Append();
        q.Post();
    });
    botao("nvSimilaresDelete", u"-"_s, u"Apagar registro"_s, [](Query &q) {
        // A list with no posted rows can still have one being inserted, which is why the edit
        // state also allows the delete.
        if (!q.IsEmpty() || q.Editing())
            q.Delete();
    });
    botao("nvSimilaresPost", u"✓"_s, u"Marcar o corrente registro"_s, [](Query &q) {
        if (q.Editing())
            q.Post();
    });
    botao("nvSimilaresCancel", u"✗"_s, u"Cancelar alterações"_s, [](Query &q) {
        if (q.Editing())
            q.Cancel();
        // Cancel alone would leave the blank row that the insert button posted. It is removed
        // while FILSIM is null; an inserted row that already has its item stays.
        if (!q.IsEmpty() && q.RowUpdateStatus() == UpdateStatus::Inserted && F(q, "FILSIM").IsNull())
            q.Delete();
    });
    if (auto *layout = qobject_cast<QBoxLayout *>(ui->tsSimilares->layout()))
        layout->insertWidget(0, barra);
}

// Run this when the current grade item changes. Colour 3 and size 12 give "CODCOR = 3 AND CODTAM =
// 12"; with no item, or one lacking either code, both are compared with -1 so that other items'
// rows are not listed.
void TfrmProduto::FiltraSimilaresItemGrade()
{
    Query &g = *dm_->Grade;
    Query &sim = *dm_->Similares;
    const bool item = g.Active() && !g.IsEmpty() && !F(g, "CODCOR").IsNull() && !F(g, "CODTAM").IsNull();
    sim.SetFiltered(false);
    sim.SetFilter(item ? u"CODCOR = "_s + QString::number(F(g, "CODCOR").AsInteger()) + u" AND CODTAM = "_s +
                             QString::number(F(g, "CODTAM").AsInteger())
                       : u"CODCOR = -1 AND CODTAM = -1"_s);
    sim.SetFiltered(true);
    // the view's columns are shown, not typed
    for (const auto &[campo, _] : kDaVisao)
        if (Field *f = sim.FindField(QString::fromLatin1(campo)))
            f->SetReadOnly(QByteArray(campo) != "SIMREFPRO");
}

// True means an item was found and written to the row. The caller must have put the typed text in
// SIMREFPRO first.
bool TfrmProduto::cdRefProSimExit()
{
    Query &sim = *dm_->Similares;
    if (F(sim, "SIMREFPRO").AsString().trimmed().isEmpty())
        return false;
    if (!sim.Editing())
        sim.Edit();
    return LocalizaItemSimilar(F(sim, "SIMREFPRO").AsString());
}

void TfrmProduto::cdRefProSimCustomDlg()
{
    Query &sim = *dm_->Similares;
    if (!sim.Active())
        return;
    // With no row to receive the choice, one is started here; otherwise the current row is the one
    // changed.
    if (sim.IsEmpty() && !sim.Editing())
        sim.Append();
    LocalizaItemSimilar(QString());
}

// A false answer comes before any write to Similares, which lets the caller restore the old
// reference. On success the row is posted twice: first with its key, then with the values shown.
bool TfrmProduto::LocalizaItemSimilar(const QString &referencia)
{
    Query &sim = *dm_->Similares;
    // 1. the grade item of the reference, typed or chosen
    QString escolhida = referencia.trimmed();
    if (!::LocalizaGrade(escolhida, false) || escolhida.trimmed().isEmpty())
        return false;
    // 2. its key
    Query &ref = *dm_->ReferenciaPro;
    ref.Close();
    ref.ParamByName(u"REFPRO"_s).SetAsString(escolhida);
    ref.Open();
    if (ref.IsEmpty())
        return false;
    const QVariant filmat = F(ref, "FILMAT").Value(), codmat = F(ref, "CODMAT").Value(),
                   codcor = F(ref, "CODCOR").Value(), codtam = F(ref, "CODTAM").Value();
    // 3. the row points to it
    sim.DisableControls();
    {
        // The guard turns the controls on again even when the post throws, so the grid cannot stay
        // frozen.
        const auto volta = qScopeGuard([&sim] { sim.EnableControls(); });
        if (!sim.Editing())
            sim.Edit();
        F(sim, "FILSIM").SetValue(filmat);
        F(sim, "CODSIM").SetValue(codmat);
        F(sim, "CORSIM").SetValue(codcor);
        F(sim, "TAMSIM").SetValue(codtam);
        sim.Post();
    }
    // 4. its names, unit and price
    Query &busca = *dm_->BuscaRef;
    busca.Close();
    busca.ParamByName(u"FILMAT"_s).SetValue(filmat);
    busca.ParamByName(u"CODMAT"_s).SetValue(codmat);
    busca.ParamByName(u"CODCOR"_s).SetValue(codcor);
    busca.ParamByName(u"CODTAM"_s).SetValue(codtam);
    busca.Open();
    // The post above closed the edit, so the row is opened again for the values shown.
    sim.Edit();
    // FiltraSimilaresItemGrade made most of these fields read-only, hence the write over it.
    // SIMREFPRO takes the view's own text in place of the typed one, and an empty result clears
    // all seven so no names of an earlier item remain.
    for (const auto &[campo, coluna] : kDaVisao)
        F(sim, campo).SetValueOverReadOnly(busca.IsEmpty() ? QVariant() : F(busca, coluna).Value());
    sim.Post();
    busca.Close();
    return true;
}
