// The order screen's discounts: the item discount dialog opened from the item grid, the order
// discount grid's typing, the blank last line dropped on leaving it, and the net value worked
// out again when the header's values are left.
#include "purchasing/ljfcdped.h"
#include "ui_ljfcdped.h"

#include "foundation/ljfmsger.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "purchasing/ljdcdped.h"
#include "purchasing/ljfcdped_comum.h"
#include "purchasing/ljfdescontos.h"
#include "purchasing/ljudescped.h"

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QString>
#include <QTabWidget>
#include <QVariant>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// The supplier's standing discounts of one grade item; the statement is the same for every
// item, its values bound.
const QString kDescontosFornecedor = uR"SQL(
SELECT DXG.NUMDES, DXG.DESCON, DXG.TIPDES
  FROM TT_DXG DXG
 WHERE DXG.CODFIL = CAST(:CODFIL AS BPCHAR)
   AND DXG.FILMAT = CAST(:FILMAT AS BPCHAR) AND DXG.CODMAT = CAST(:CODMAT AS BPCHAR)
   AND DXG.CODCOR = CAST(:CODCOR AS INTEGER) AND DXG.CODTAM = CAST(:CODTAM AS INTEGER)
   AND DXG.FILFOR = CAST(:FILFOR AS BPCHAR) AND DXG.CODFOR = CAST(:CODFOR AS BPCHAR)
 ORDER BY DXG.NUMDES
)SQL"_s;

// Active() is asked first, so the editing state is read only from an open query.
bool emEdicao(const Query &q) { return q.Active() && q.Editing(); }

} // namespace

void AcoesPedCompra::AbrirDescontos()
{
    // Without a screen the request is dropped silently.
    if (Tela)
        Tela->AbrirDescontos();
}

void TfrmPedCompra::ligaDescontos()
{
    // The hook answers true even when the write failed, because DescontoCampoEscrito reports its
    // own errors and the grid gets no second answer.
    ui->DBGridDescontos->OnCellWrite = [this](const QString &campo, const QVariant &valor) {
        DescontoCampoEscrito(campo, valor);
        return true;
    };
    // currentChanged brings only the new index, so the tab being left has to be remembered here.
    // Going from tab 1 to tab 2 gives anterior 1, and the discount grid is tidied only if tab 1 is
    // tsDesconto. The new index is stored before SaiGradeDescontos runs, so the memory is right
    // whatever that call does.
    connect(ui->pcCondicoes, &QTabWidget::currentChanged, this, [this](int indice) {
        const int anterior = abaCondicoesAnterior_;
        abaCondicoesAnterior_ = indice;
        if (ui->pcCondicoes->widget(anterior) == ui->tsDesconto)
            SaiGradeDescontos();
    });
}

// Turns application focus changes into "field left" events for the order date, three header values
// and the discount grid. Composite widgets are tested with isAncestorOf, since the focus may sit
// in an inner editor.
void TfrmPedCompra::focoMudou(QWidget *antes, QWidget *agora)
{
    if (!antes || antes == agora || !ui)
        return;
    if (antes == ui->DBDATPED || ui->DBDATPED->isAncestorOf(antes)) {
        // A null agora counts as leaving the date, unlike the grid below; moving between the
        // date's own inner widgets does not.
        if (!(agora && (agora == ui->DBDATPED || ui->DBDATPED->isAncestorOf(agora))))
            saiCriacao();
        return;
    }
    if (antes == ui->DBDESCON || antes == ui->DBOUTTAX || antes == ui->DBVLRBON) {
        SaiValorCabecalho();
        return;
    }
    DBGrid *grade = ui->DBGridDescontos;
    // The grid counts as left only when the focus lands on another widget of this same window. A
    // dialog opening, or the focus going nowhere, must not drop a line the user is still filling
    // in.
    const bool saiu = (antes == grade || grade->isAncestorOf(antes)) && agora
                      && !(agora == grade || grade->isAncestorOf(agora)) && agora->window() == window();
    if (saiu)
        SaiGradeDescontos();
}

// Works out VLRLIQ from the header alone, without walking the items or recalculating the order
// discounts as AtualizaTotaisPedido does.
void TfrmPedCompra::SaiValorCabecalho()
{
    try {
        Query &p = *dm_->Pedido;
        // Merely passing through the fields must not put the header into editing.
        if (!emEdicao(p))
            return;
        const auto valor = [&p](const QString &campo) { return p.FieldByName(campo).AsFloat(); };
        // The five values are passed by position, so their order here must follow the one
        // ValorLiquido expects.
        const double vlrliq = descped::ValorLiquido({valor(u"VLRTOT"_s), valor(u"OUTTAX"_s), valor(u"VLRFRE"_s),
                                                     valor(u"VLRBON"_s), valor(u"DESCON"_s)});
        p.FieldByName(u"VLRLIQ"_s).SetAsString(descped::TextoValorLiquido(vlrliq));
    } catch (const std::exception &e) {
        tratarErro(e);
    }
}

// Both the tab change and the focus change lead here, so one departure may run it twice; the
// second run stops at a last line that holds a value.
void TfrmPedCompra::SaiGradeDescontos()
{
    Acao acao(*this);
    try {
        Query &linhas = *dm_->qr_DescPed;
        if (!linhas.Active())
            return;
        // Both fields must be blank. A line with only one of them filled is kept, and validaPedido
        // then asks for the missing one. A line still being inserted is cancelled, as there is no
        // posted row to delete.
        if (linhas.State() == DataSetState::Insert && pedcompra::Vazio(linhas.FieldByName(u"DESCON"_s).Value())
            && pedcompra::Vazio(linhas.FieldByName(u"TIPDES"_s).Value())) {
            linhas.Cancel();
        } else {
            // Pending edits are posted before the cursor moves to the last line, the only one
            // examined: a blank line in the middle stays.
            if (linhas.Editing())
                linhas.Post();
            if (linhas.IsEmpty())
                return;
            linhas.Last();
            if (!pedcompra::Vazio(linhas.FieldByName(u"DESCON"_s).Value()) || !pedcompra::Vazio(linhas.FieldByName(u"TIPDES"_s).Value()))
                return;
            linhas.Delete();
        }
        // Reached only when a line was dropped; 2 selects the order's discount lines, as 0 does
        // the items and 1 the instalments.
        RenumeraLinhas(2);
        acoes_->CalculaDescontoPedido();
    } catch (const std::exception &e) {
        tratarErro(e);
    }
}

// Each cell is posted as soon as it is written, into the cached rows that gravaPedido later sends
// to the database. DIGITAVEL and TIPO also drive DESCON; other columns are stored as they come.
void TfrmPedCompra::DescontoCampoEscrito(const QString &campo, const QVariant &valor)
{
    Acao acao(*this);
    Query &linhas = *dm_->qr_DescPed;
    try {
        if (!linhas.Active())
            return;
        // An empty grid has no row to edit, so the first value typed creates one.
        if (!linhas.Editing()) {
            if (linhas.IsEmpty())
                linhas.Append();
            else
                linhas.Edit();
        }
        const QString nome = campo.toUpper();
        // The three fields are written together so that the typed percentage, the stored discount
        // and its type agree.
        const auto poeLinha = [&linhas](const descped::LinhaDesconto &l) {
            linhas.FieldByName(u"DIGITAVEL"_s).SetValueOverReadOnly(l.digitavel);
            linhas.FieldByName(u"DESCON"_s).SetValueOverReadOnly(l.descon);
            linhas.FieldByName(u"TIPO"_s).SetValueOverReadOnly(l.tipo);
        };
        if (nome == u"DIGITAVEL"_s) {
            // the percentage as the grid read it through the field; null when nothing was typed
            const QVariant &numero = valor;
            // Clearing the cell leaves null, not zero, so SaiGradeDescontos can see DESCON as
            // blank; a typed 0 is a value and goes through PercentualDigitado.
            if (numero.isNull() || numero.toString().isEmpty()) {
                for (const QString &f : {u"DIGITAVEL"_s, u"DESCON"_s})
                    linhas.FieldByName(f).SetValueOverReadOnly(QVariant());
                linhas.FieldByName(u"TIPO"_s).SetValueOverReadOnly(descped::kTipoDesconto);
            } else {
                poeLinha(descped::PercentualDigitado(numero.toDouble()));
            }
        } else if (nome == u"TIPO"_s) {
            const Field &digitavel = linhas.FieldByName(u"DIGITAVEL"_s);
            const descped::LinhaDesconto l = descped::TipoEscolhido(valor.toString(), digitavel.AsFloat());
            linhas.FieldByName(u"TIPO"_s).SetValueOverReadOnly(l.tipo);
            // Choosing a type before any percentage leaves DESCON as it was, instead of storing a
            // discount computed from an empty value.
            if (!digitavel.IsNull())
                linhas.FieldByName(u"DESCON"_s).SetValueOverReadOnly(l.descon);
        } else {
            linhas.FieldByName(campo).SetValue(valor);
        }
        linhas.Post();
        RenumeraLinhas(2);
        acoes_->CalculaDescontoPedido();
    } catch (const std::exception &e) {
        tratarErro(e);
    }
}

// The current item's discount rows filtered to it; the supplier's standing discounts for the
// grade item copied in when the item has none of its own; the dialog; then VLRDES and the rules
// that follow it.
void TfrmPedCompra::AbrirDescontos()
{
    TdmPedCompra &d = *dm_;
    Query &item = *d.Item;
    Query &descontos = *d.quDescon;
    try {
        // An item being inserted into an empty grid is accepted through Editing(), but it needs a
        // nonzero NUMITE.
        if (ui->DBGridItens->ReadOnly() || !item.Active() || (item.IsEmpty() && !item.Editing())
            || item.FieldByName(u"NUMITE"_s).AsInteger() == 0 || !descontos.Active())
            return;
        const QString codfil = item.FieldByName(u"CODFIL"_s).AsString();
        const QString sequen = item.FieldByName(u"SEQUEN"_s).AsString();
        descontos.SetFiltered(false);
        // Discounts belong to an item by its SEQUEN, not its NUMITE: branch 01 and SEQUEN 15 give
        // CODFIL = '01' and SEQIPE = '15'.
        descontos.SetFilter(u"CODFIL = "_s + QuotedStr(codfil) + u" and SEQIPE = "_s + QuotedStr(sequen));
        descontos.SetFiltered(true);
        descontos.Last();
        descontos.First();

        const Query &f = *d.Fornecedor;
        // Copied only when the item has no rows, so discounts already entered are not mixed with
        // the supplier's.
        if (descontos.IsEmpty() && f.Active() && !f.IsEmpty()) {
            Query fornecedor(&d.Conexao());
            fornecedor.SQL().SetText(kDescontosFornecedor);
            fornecedor.ParamByName(u"CODFIL"_s).SetAsString(codfil);
            fornecedor.ParamByName(u"FILMAT"_s).SetAsString(item.FieldByName(u"FILMAT"_s).AsString());
            fornecedor.ParamByName(u"CODMAT"_s).SetAsString(item.FieldByName(u"CODMAT"_s).AsString());
            fornecedor.ParamByName(u"CODCOR"_s).SetAsInteger(item.FieldByName(u"CODCOR"_s).AsInteger());
            fornecedor.ParamByName(u"CODTAM"_s).SetAsInteger(item.FieldByName(u"CODTAM"_s).AsInteger());
            fornecedor.ParamByName(u"FILFOR"_s).SetAsString(f.FieldByName(u"FILPAR"_s).AsString());
            fornecedor.ParamByName(u"CODFOR"_s).SetAsString(f.FieldByName(u"CODPAR"_s).AsString());
            fornecedor.Open();
            for (fornecedor.First(); !fornecedor.Eof(); fornecedor.Next()) {
                descontos.Append();
                // CODFIL and SEQIPE come from the item, which keeps the new rows inside the active
                // filter.
                descontos.FieldByName(u"CODFIL"_s).SetValueOverReadOnly(codfil);
                descontos.FieldByName(u"SEQIPE"_s).SetValueOverReadOnly(sequen);
                descontos.FieldByName(u"DESCON"_s).SetValueOverReadOnly(fornecedor.FieldByName(u"DESCON"_s).Value());
                descontos.FieldByName(u"TIPDES"_s).SetValueOverReadOnly(fornecedor.FieldByName(u"TIPDES"_s).Value());
                descontos.FieldByName(u"NUMDES"_s).SetValueOverReadOnly(fornecedor.FieldByName(u"NUMDES"_s).Value());
                descontos.Post();
            }
            descontos.First();
        }

        // the save reads every item's rows: the filter lasts while the dialog is open
        struct TiraFiltro {
            Query &q;
            ~TiraFiltro()
            {
                // An exception leaving a destructor would end the program, so it is swallowed.
                try {
                    q.SetFiltered(false);
                } catch (...) {
                }
            }
        } tiraFiltro{descontos};
        TFrmDescontos dialogo(descontos, item, this);
        if (ExecModal(dialogo) != QDialog::Accepted)
            return;
        // Editing starts only after the dialog is accepted; cancelling does not touch the item.
        if (!item.Editing())
            item.Edit();
        Field &vlrdes = item.FieldByName(u"VLRDES"_s);
        // Taken before the write, because ItemCampoAlterado is given the previous value.
        const QVariant anterior = vlrdes.Value();
        vlrdes.SetValueOverReadOnly(dialogo.ValorDesconto());
        // gravaPedido reads this mark to decide whether salvaDescontos replaces the supplier's
        // discounts for the grade item.
        item.FieldByName(u"TRODES"_s).SetValueOverReadOnly(u"T"_s);
        ItemCampoAlterado(u"VLRDES"_s, anterior);
    } catch (const std::exception &e) {
        tratarErro(e);
    }
}
