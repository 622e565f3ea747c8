// TfrmProduto: the production indexes of a product made in-house: for each grade item, the
// inputs (other grade items) and how much of each one unit takes (TT_ITP, qr_Itp filtered to
// the current item). The save checks every item's rows through ValidaITP before it writes.
#include "products/ljfcdpro.h"
#include "ui_ljfcdpro.h"

#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_mensagem.h"
#include "lookups/ljlocalizadores.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "products/ljdcdpro.h"

#include <QAbstractButton>
#include <QColor>
#include <QEvent>
#include <QItemSelectionModel>
#include <QPalette>
#include <QScopeGuard>
#include <QSet>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

const QString kSemIndices = u"Não há Índices Técnicos de Produção para este item de grade."_s;

// Qt event filter that runs a callback before the watched widget sees the event. The callback
// cannot consume the event, because the result comes from the base QObject::eventFilter, which
// lets it through. dono becomes the QObject parent, so the filter is deleted with it.
class EventosDoControle : public QObject {
public:
    EventosDoControle(QObject *dono, std::function<void(QEvent *)> acao) : QObject(dono), acao_(std::move(acao)) {}

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        acao_(evento);
        return QObject::eventFilter(objeto, evento);
    }

private:
    std::function<void(QEvent *)> acao_;
};

QString Texto(Query &q, const char *campo) { return q.FieldByName(QString::fromLatin1(campo)).AsString(); }

// Builds the filter from the current grade row, so it must be rebuilt when that row changes.
// Colour 3 and size 12 give "CODCOR = 3 AND CODTAM = 12"; the codes go in unquoted.
QString FiltroDoItem(Query &g)
{
    return u"CODCOR = "_s + Texto(g, "CODCOR").trimmed() + u" AND CODTAM = "_s + Texto(g, "CODTAM").trimmed();
}

} // namespace

bool TfrmProduto::itemGradeEditavel() const
{
    Query &g = *dm_->Grade;
    // Only the exact value "F" in GRAATI blocks editing. A closed or empty grade counts as active,
    // so the answer then depends on the permission or on the product being new.
    const bool ativo = !g.Active() || g.IsEmpty() || g.FieldByName(u"GRAATI"_s).AsString() != u"F"_s;
    return ativo && (podeAlterar_ || ProdutoNovo);
}

void TfrmProduto::ligaIndicesProducao()
{
    DBGrid *gd = ui->gd_Itp;
    gd->SetSelected({u"REFPRO\t20\tReferência"_s, u"DESMAT\t40\tDescrição"_s, u"NOMITDIV\t15\tDivisão"_s,
                     u"NOMITSUB\t15\tSub-Divisão"_s, u"QTDINS\t12\tQtde."_s});
    gd->SetEditButton(u"REFPRO"_s, [this] { cd_RefproItpCustomDlg(); });
    // the typed reference chooses the input
    gd->OnCellWrite = [this](const QString &campo, const QVariant &valor) {
        if (campo.compare(u"REFPRO"_s, Qt::CaseInsensitive) != 0)
            return false;
        // The outcome of the lookup is not passed on: true is returned for REFPRO even when no
        // input was chosen.
        cd_RefproItpExit(valor.toString());
        return true;
    };
    gd->SetOnCellColor([this](const GridCellInfo &celula, GridCellColors &cores) {
        const QString campo = celula.fieldName.toUpper();
        const bool descricao = campo != u"REFPRO"_s && campo != u"QTDINS"_s;
        const bool somenteLeitura = ui->gd_Itp->ReadOnly() || !ui->gd_Itp->isEnabled();
        // Evaluated for each cell asked about, so a change of state shows only after a repaint;
        // that is why other methods call viewport()->update(). On an editable item only REFPRO and
        // QTDINS get the enabled colour.
        cores.background = descricao || somenteLeitura || !itemGradeEditavel() ? CorDesabilitado() : CorHabilitado();
        cores.foreground = Qt::black;
    });
    // Exceptions are caught here because they must not travel through Qt's event dispatch. The
    // same holds for the button slots below.
    gd->installEventFilter(new EventosDoControle(gd, [this](QEvent *e) {
        if (e->type() == QEvent::FocusIn)
            try {
                gd_ItpEnter();
            } catch (...) {
                MostraFalha(std::current_exception());
            }
    }));
    // The connection belongs to the selection model the grid has now. Setting another model on the
    // view would replace it, and this would have to be connected again.
    connect(gd->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { gd_ItpRowChanged(); });
    const auto clique = [this](QAbstractButton *b, void (TfrmProduto::*acao)()) {
        connect(b, &QAbstractButton::clicked, this, [this, acao] {
            try {
                (this->*acao)();
            } catch (...) {
                MostraFalha(std::current_exception());
            }
        });
    };
    clique(ui->tb_IncluiItp, &TfrmProduto::tb_IncluiItpClick);
    clique(ui->tb_ExcluiItp, &TfrmProduto::tb_ExcluiItpClick);
}

void TfrmProduto::PreparaIndicesProducao()
{
    Query &itp = *dm_->qr_Itp;
    Query &g = *dm_->Grade;
    if (!itp.Active() || !g.Active() || g.IsEmpty())
        return;
    const QString filtro = FiltroDoItem(g);
    // The filter is reapplied only when its text changed or it was off, so repeated calls for the
    // same grade item leave the row set alone.
    if (itp.Filter() != filtro || !itp.Filtered()) {
        itp.SetFiltered(false);
        itp.SetFilter(filtro);
        itp.SetFiltered(true);
    }
    // Without both colour and size there is no complete key to copy into a new row, so nothing is
    // inserted.
    if (Texto(g, "CODCOR").trimmed().isEmpty() || Texto(g, "CODTAM").trimmed().isEmpty())
        return;
    if (podeAlterar_ || ProdutoNovo) {
        // An existing row with its key filled goes into edit. Otherwise a row is inserted with the
        // grade item's four key codes, which also makes it match the filter above. A row already
        // being edited is kept, so calling this twice does not insert twice.
        if (!itp.IsEmpty() && !Texto(itp, "CODCOR").isEmpty() && !Texto(itp, "CODTAM").isEmpty()) {
            itp.Edit();
        } else if (!itp.Editing()) {
            itp.Insert();
            for (const char *c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
                itp.FieldByName(QString::fromLatin1(c)).SetValue(g.FieldByName(QString::fromLatin1(c)).Value());
        }
    }
    // These columns describe the input and are filled by SelecionaInsumo, which writes past the
    // read-only flag set here.
    for (const char *c : {"DESMAT", "NOMITDIV", "NOMITSUB"})
        if (Field *f = itp.FindField(QString::fromLatin1(c)))
            f->SetReadOnly(true);
    const bool habilita = itemGradeEditavel();
    for (QWidget *w : std::initializer_list<QWidget *>{ui->gd_Itp, ui->tb_IncluiItp, ui->tb_ExcluiItp})
        w->setEnabled(habilita);
    ui->gd_Itp->viewport()->update();
}

void TfrmProduto::gd_ItpEnter()
{
    Query &itp = *dm_->qr_Itp;
    if (itp.Active() && itp.IsEmpty() && !itp.Editing())
        itp.Append();
}

void TfrmProduto::tb_IncluiItpClick()
{
    Query &itp = *dm_->qr_Itp;
    // The pending row is posted first, so its typed values are stored before the cursor moves to
    // the new one.
    if (itp.Editing())
        itp.Post();
    itp.Append();
    ui->gd_Itp->setFocus();
}

void TfrmProduto::tb_ExcluiItpClick()
{
    Query &g = *dm_->Grade;
    if (g.Active() && !g.IsEmpty() && g.FieldByName(u"GRAATI"_s).AsString() == u"F"_s)
        return;
    Query &itp = *dm_->qr_Itp;
    if (!itp.Active() || itp.IsEmpty()) {
        ExibeMensagem(kSemIndices, u"Aviso"_s, TipoMensagem::Informacao);
        return;
    }
    itp.Delete();
}

void TfrmProduto::gd_ItpRowChanged()
{
    ui->gd_Itp->SetReadOnly(!itemGradeEditavel());
    ui->gd_Itp->viewport()->update();
}

void TfrmProduto::cd_RefproItpExit(const QString &texto)
{
    // Leaving the cell blank keeps the row as it was. An empty reference reaches SelecionaInsumo
    // only through the edit button.
    if (texto.trimmed().isEmpty())
        return;
    Query &itp = *dm_->qr_Itp;
    itp.Edit();
    SelecionaInsumo(texto.trimmed());
}

void TfrmProduto::cd_RefproItpCustomDlg() { SelecionaInsumo(QString()); }

// Returns false with the row's fields untouched when the search gives no reference or the
// reference is not found. On success it fills the input's codes and description and posts the row.
bool TfrmProduto::SelecionaInsumo(const QString &referencia)
{
    QString ref = referencia;
    if (!::LocalizaGrade(ref, false) || ref.trimmed().isEmpty())
        return false;
    Query &busca = *dm_->ReferenciaPro;
    busca.Close();
    busca.ParamByName(u"REFPRO"_s).SetAsString(ref);
    busca.Open();
    if (busca.IsEmpty())
        return false;
    Query &itp = *dm_->qr_Itp;
    itp.DisableControls();
    {
        // The guard turns the controls back on even if a field write or the Post throws.
        const auto volta = qScopeGuard([&itp] { itp.EnableControls(); });
        itp.Edit();
        itp.FieldByName(u"REFPRO"_s).SetValueOverReadOnly(Texto(busca, "REFPRO"));
        itp.FieldByName(u"FILINS"_s).SetValue(busca.FieldByName(u"FILMAT"_s).Value());
        itp.FieldByName(u"CODINS"_s).SetValue(busca.FieldByName(u"CODMAT"_s).Value());
        itp.FieldByName(u"CORINS"_s).SetValue(busca.FieldByName(u"CODCOR"_s).Value());
        itp.FieldByName(u"TAMINS"_s).SetValue(busca.FieldByName(u"CODTAM"_s).Value());
        Field &qtd = itp.FieldByName(u"QTDINS"_s);
        // A quantity of 0 becomes 1, while one already entered, such as 2.5, survives a change of
        // input.
        if (qtd.AsFloat() == 0)
            qtd.SetValue(1);
        // the input's description, division and subdivision
        itp.FieldByName(u"DESMAT"_s).SetValueOverReadOnly(busca.FieldByName(u"DESMAT"_s).Value());
        for (const char *c : {"NOMITDIV", "NOMITSUB"})
            itp.FieldByName(QString::fromLatin1(c)).SetValueOverReadOnly(busca.FieldByName(QString::fromLatin1(c)).Value());
        itp.Post();
    }
    busca.Close();
    ui->gd_Itp->viewport()->update();
    return true;
}

// Returns the messages of all failed checks joined together, or an empty string when there are
// none. A pending edit is posted first so that its row is checked too.
QString TfrmProduto::ValidaITP()
{
    Query &itp = *dm_->qr_Itp;
    Query &g = *dm_->Grade;
    QString texto;
    if (!itp.Active())
        return texto;
    if (itp.Editing())
        itp.Post();
    const QString filtro = itp.Filter();
    const bool filtrado = itp.Filtered();
    itp.DisableControls();
    const int linhaGrade = g.Active() ? g.RecNo() : 0;
    g.DisableControls();
    // Runs on every exit. The filter goes back before the controls are enabled, and the grade
    // returns to its earlier row, since referencia moves it with Locate. The qMin keeps the row
    // number within the current count. The index rows restart at the first one.
    const auto volta = qScopeGuard([&] {
        itp.SetFiltered(false);
        itp.SetFilter(filtro);
        itp.SetFiltered(filtrado);
        itp.First();
        itp.EnableControls();
        if (linhaGrade > 0)
            g.SetRecNo(qMin(linhaGrade, g.RecordCount()));
        g.EnableControls();
    });
    // With the filter off, the loop covers the rows of every grade item, not just the current one.
    itp.SetFiltered(false);
    // the produced item's reference, read from the grade rows (the cache: also a new item)
    const auto referencia = [&]() -> QString {
        // A grade filter could hide the item being looked for, so it is lifted for the Locate and
        // put back on either return. If nothing matches, the message shows a blank reference.
        const bool gradeFiltrada = g.Filtered();
        if (gradeFiltrada)
            g.SetFiltered(false);
        const auto refiltra = qScopeGuard([&] {
            if (gradeFiltrada)
                g.SetFiltered(true);
        });
        if (g.Active()
            && g.Locate(u"FILMAT;CODMAT;CODCOR;CODTAM"_s,
                        {itp.FieldByName(u"FILMAT"_s).Value(), itp.FieldByName(u"CODMAT"_s).Value(),
                         itp.FieldByName(u"CODCOR"_s).Value(), itp.FieldByName(u"CODTAM"_s).Value()}))
            return Texto(g, "REFPRO");
        return QString();
    };
    QSet<QString> vistos;
    for (itp.First(); !itp.Eof(); itp.Next()) {
        QString combinacao;
        // The key joins the produced item's four codes with the input's four, so the same input
        // may serve different items. The separator keeps codes apart: 1 and 23 give "1|23|", 12
        // and 3 give "12|3|".
        for (const char *c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "FILINS", "CODINS", "CORINS", "TAMINS"})
            combinacao += Texto(itp, c) + u'|';
        const QString produto = u"\r\n- Produto Próprio: "_s + referencia();
        const QString insumo = u"\r\n- Insumo: "_s + Texto(itp, "REFPRO");
        // The first occurrence passes and each later one is reported. The checks are independent,
        // so one row can add several messages.
        if (vistos.contains(combinacao))
            texto += u"\r\nUm índice técnico de produção não pode ter insumos repetidos."_s + produto + insumo;
        else
            vistos.insert(combinacao);
        if (Texto(itp, "REFPRO").trimmed().isEmpty())
            texto += u"\r\nInforme a referência para o índice técnico de produção."_s + produto;
        if (!(itp.FieldByName(u"QTDINS"_s).AsFloat() > 0))
            texto += u"\r\nInforme quantidade para o índice técnico de produção."_s + produto + insumo;
        // All four codes must match. Another colour or size of the same product is accepted as an
        // input: item 1/50/3/12 may take 1/50/4/12.
        if (Texto(itp, "FILMAT") == Texto(itp, "FILINS") && Texto(itp, "CODMAT") == Texto(itp, "CODINS")
            && Texto(itp, "CODCOR") == Texto(itp, "CORINS") && Texto(itp, "CODTAM") == Texto(itp, "TAMINS"))
            texto += u"\r\nProduto próprio não pode ser insumo dele mesmo."_s + produto + insumo;
    }
    return texto;
}
