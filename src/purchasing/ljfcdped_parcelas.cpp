// The order screen's instalments: the grid's buttons and typing (due date and the two day
// columns following each other), the days worked out by the database, the order of the due
// dates, and the instalments suggested from the supplier's terms through "Parcelamento".
#include "purchasing/ljfcdped.h"
#include "ui_ljfcdped.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_geral.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "purchasing/ljdcdped.h"
#include "purchasing/ljfclpar.h"
#include "purchasing/ljfcdped_comum.h"

#include <QDate>
#include <QDateTime>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QToolButton>
#include <QVariant>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// In PostgreSQL one date minus another is a whole number of days. The casts drop the time first,
// so an order created late in the day doesn't lose one: 09/04 minus 10/03 at 17:00 is 30.
const QString kDias = u"SELECT CAST(:DATAINICIAL AS pg_catalog.date) - CAST(:DATAFINAL AS pg_catalog.date) AS DIAS"_s;

bool temLinha(const Query &q) { return q.Active() && (!q.IsEmpty() || q.Editing()); }

} // namespace

// Meant to run once per form: a second call would connect the lambdas again, and one click would
// then append or delete twice.
void TfrmPedCompra::ligaParcelas()
{
    connect(ui->btIncluiCondicao, &QToolButton::clicked, this, [this] {
        Acao acao(*this);
        try {
            if (dm_->Condicoes->Active())
                dm_->Condicoes->Append();
        } catch (const std::exception &e) {
            tratarErro(e);
        }
    });
    connect(ui->btExcluiCondicao, &QToolButton::clicked, this, [this] {
        Acao acao(*this);
        try {
            Query &q = *dm_->Condicoes;
            if (!q.Active() || q.IsEmpty())
                return;
            q.Delete();
            // Runs straight after the delete, so the remaining rows are numbered again from 1.
            RenumeraLinhas(1);
        } catch (const std::exception &e) {
            tratarErro(e);
        }
    });
    connect(ui->btSugereCondicao, &QToolButton::clicked, this, [this] { btSugereCondicaoClick(); });
    // CondicaoCampoEscrito does the writing and reports its own errors, so true is returned even
    // when the typed value was refused.
    ui->DBGridCondicoes->OnCellWrite = [this](const QString &campo, const QVariant &valor) {
        CondicaoCampoEscrito(campo, valor);
        return true;
    };
}

// True when no due date comes before an earlier row's. Equal dates pass, and a blank one is
// skipped without resetting the comparison: 10/03, blank, 05/03 gives false.
bool TfrmPedCompra::DataCrescente()
{
    Query &q = *dm_->Condicoes;
    if (!q.Active() || q.RecordCount() < 2)
        return true;
    // Posted first so the row being typed takes part in the comparison and the walk starts with no
    // edit pending.
    if (q.Editing())
        q.Post();
    const int linha = q.RecNo();
    q.DisableControls();
    bool crescente = true;
    QDate anterior;
    for (q.First(); !q.Eof() && crescente; q.Next()) {
        const QDate data = q.FieldByName(u"DATVEN"_s).AsDate();
        crescente = !anterior.isValid() || !data.isValid() || data >= anterior;
        if (data.isValid())
            anterior = data;
    }
    q.SetRecNo(linha);
    q.EnableControls();
    return crescente;
}

// Fills one day column on all rows with the days from the given date to each due date, which
// itself stays put. If the order date moves from 10/03 to 15/03, an instalment due on 09/04 goes
// from 30 days to 25. A blank due date or an invalid starting date empties the cell.
void TfrmPedCompra::CalculaDiasVencimento(const QString &coluna, const QDateTime &data)
{
    Query &q = *dm_->Condicoes;
    if (!q.Active() || q.IsEmpty())
        return;
    if (q.Editing())
        q.Post();
    Query dias(&dm_->Conexao());
    dias.SQL().SetText(kDias);
    const int linha = q.RecNo();
    // Lives to the end of the method, so the cursor is back on the user's row before this is
    // released.
    pedcompra::Suspensos quieto(q);
    for (q.First(); !q.Eof(); q.Next()) {
        const Field &vencimento = q.FieldByName(u"DATVEN"_s);
        QVariant valor;
        if (!vencimento.IsNull() && data.isValid()) {
            // The one query serves all rows, so it is closed before it gets the next row's
            // parameters.
            dias.Close();
            dias.ParamByName(u"DATAINICIAL"_s).SetAsDateTime(vencimento.AsDateTime());
            dias.ParamByName(u"DATAFINAL"_s).SetAsDateTime(data);
            dias.Open();
            valor = dias.FieldByName(u"DIAS"_s).AsInteger();
        }
        // A row that already holds the right value is not edited, so a recalculation that alters
        // nothing posts nothing.
        if (pedcompra::MesmoValor(q.FieldByName(coluna), valor))
            continue;
        q.Edit();
        q.FieldByName(coluna).SetValueOverReadOnly(valor);
        q.Post();
    }
    q.SetRecNo(linha);
}

// Empties the column instead of writing 0, because 0 would say the instalment falls due on the
// reference date itself.
void TfrmPedCompra::LimpaDiasVencimento(const QString &coluna)
{
    Query &q = *dm_->Condicoes;
    if (!q.Active() || q.IsEmpty())
        return;
    if (q.Editing())
        q.Post();
    const int linha = q.RecNo();
    pedcompra::Suspensos quieto(q);
    for (q.First(); !q.Eof(); q.Next()) {
        if (q.FieldByName(coluna).IsNull())
            continue;
        q.Edit();
        q.FieldByName(coluna).SetValueOverReadOnly(QVariant());
        q.Post();
    }
    q.SetRecNo(linha);
}

// Whatever was typed is first turned into a due date, and both day columns are then worked out
// from that date, so the three stay in step. With the order on 10/03 and delivery on 20/03, typing
// 30 days from the order sets the due date to 09/04 and the days from delivery to 20.
void TfrmPedCompra::CondicaoCampoEscrito(const QString &campo, const QVariant &valor)
{
    Acao acao(*this);
    Query &q = *dm_->Condicoes;
    const Query &p = *dm_->Pedido;
    try {
        if (!q.Active() || !temLinha(p))
            return;
        const QString nome = campo.toUpper();
        const QDateTime datped = p.FieldByName(u"DATPED"_s).AsDateTime();
        const bool temEntrega = !p.FieldByName(u"DATENT"_s).IsNull();
        const QDateTime datent = temEntrega ? p.FieldByName(u"DATENT"_s).AsDateTime() : QDateTime();
        // days that would put the due date outside the calendar are refused before anything
        // is written, the row keeping what it had
        if ((nome == u"DIASAPARTPED"_s || (nome == u"DIASAPARTENT"_s && temEntrega)) && !pedcompra::Vazio(valor))
            VencimentoNoCalendario(nome, (nome == u"DIASAPARTPED"_s ? datped : datent).date(), valor);
        // Typing in an empty grid creates the first instalment.
        if (!q.Editing()) {
            if (q.IsEmpty())
                q.Append();
            else
                q.Edit();
        }
        Field &f = q.FieldByName(campo);
        // a typed text as the grid read it through the field: a number of days or a value, a date
        f.SetValueOverReadOnly(valor);
        // Emptying a day cell leaves the due date alone, so the recalculation below fills the days
        // in again from it.
        if (nome == u"DIASAPARTPED"_s && !f.IsNull()) {
            q.FieldByName(u"DATVEN"_s).SetValue(QDateTime(datped.date().addDays(f.AsInteger()), QTime(0, 0)));
        } else if (nome == u"DIASAPARTENT"_s && !f.IsNull()) {
            if (temEntrega)
                q.FieldByName(u"DATVEN"_s).SetValue(QDateTime(datent.date().addDays(f.AsInteger()), QTime(0, 0)));
            else
                f.SetValueOverReadOnly(QVariant());   // no delivery date: the due date stays
        }
        // Posted before the renumbering and the two walks, which move through the rows and read
        // the due date just set.
        q.Post();
        RenumeraLinhas(1);
        // Typing a due date has no branch of its own above: these calls are what bring its day
        // columns up to date.
        CalculaDiasVencimento(u"DIASAPARTPED"_s, datped);
        if (temEntrega)
            CalculaDiasVencimento(u"DIASAPARTENT"_s, datent);
        else
            LimpaDiasVencimento(u"DIASAPARTENT"_s);
    } catch (const std::exception &e) {
        tratarErro(e);
    }
}

// The days typed into a day column (as its field read them) counted from the date: refused, in
// Portuguese naming the column with the days it takes, when the due date they make would fall
// outside the calendar the program and the server take.
void TfrmPedCompra::VencimentoNoCalendario(const QString &coluna, const QDate &data, const QVariant &dias)
{
    // Without a starting date there is nothing to count from, so no limit is applied.
    if (!data.isValid())
        return;
    bool lido = false;
    // Text that isn't a whole number, or one too long for 64 bits, leaves lido false and is
    // refused in the same way.
    const qint64 n = dias.toString().trimmed().toLongLong(&lido);
    if (lido && Field::InCalendar(data.addDays(n)))
        return;
    // The range reported is relative to the starting date: the days back to the calendar's first
    // day, negative for a later date, and the days forward to its last.
    throw EFieldValueError(EFieldValueError::Rule::OutOfRange, coluna, ui->DBGridCondicoes->TitleOfField(coluna),
                           dias.toString().trimmed(), double(data.daysTo(Field::FirstCalendarDay())),
                           double(data.daysTo(Field::LastCalendarDay())));
}

// The order date or the delivery date changed on the header: the instalments' days from it
// follow, or are emptied with the date.
void TfrmPedCompra::datasCabecalhoMudaram(const QString &campo)
{
    // A change to any other header field gives an empty column name and is ignored.
    const QString coluna = campo == u"DATPED"_s ? u"DIASAPARTPED"_s : campo == u"DATENT"_s ? u"DIASAPARTENT"_s : QString();
    if (coluna.isEmpty())
        return;
    const Field &f = dm_->Pedido->FieldByName(campo);
    if (f.IsNull())
        LimpaDiasVencimento(coluna);
    else
        CalculaDiasVencimento(coluna, f.AsDateTime());
}

// Leaving "Criação": a creation later than the server's date and time becomes that.
void TfrmPedCompra::saiCriacao()
{
    try {
        Query &p = *dm_->Pedido;
        if (!temLinha(p))
            return;
        const Field &f = p.FieldByName(u"DATPED"_s);
        // The server's clock is the reference, so a workstation running ahead can't keep a future
        // creation date.
        const QDateTime agora = DataHoraServidor();
        if (f.IsNull() || f.AsDateTime() <= agora)
            return;
        if (!p.Editing())
            p.Edit();
        p.FieldByName(u"DATPED"_s).SetValue(agora);
        {
            // The editor is set by hand with its signals blocked, so the change is not handled as
            // if typed; the instalments are then updated by the explicit call below.
            const QSignalBlocker bloqueio(ui->DBDATPED);
            ui->DBDATPED->setDate(agora.date());
        }
        datasCabecalhoMudaram(u"DATPED"_s);
    } catch (const std::exception &e) {
        tratarErro(e);
    }
}

// Replaces the order's instalments with those the dialog generates from the supplier's terms and
// the order's net value. Only due dates and values are written per row; day columns and numbering
// are worked out afterwards.
void TfrmPedCompra::btSugereCondicaoClick()
{
    Acao acao(*this);
    try {
        Query &p = *dm_->Pedido;
        const Query &f = *dm_->Fornecedor;
        Query &q = *dm_->Condicoes;
        if (!temLinha(p) || !q.Active())
            return;
        // With no supplier loaded each term is an empty string, and the dialog opens all the same.
        const auto termo = [&f](const char *campo) {
            return f.Active() && !f.IsEmpty() ? f.FieldByName(QString::fromLatin1(campo)).AsString() : QString();
        };
        // Blank or non-numeric text converts to 0, which counts the terms from the order date.
        const bool daEntrega = termo("PREENT").trimmed().toInt() != 0;
        const QDateTime datped = p.FieldByName(u"DATPED"_s).AsDateTime();
        const bool temEntrega = !p.FieldByName(u"DATENT"_s).IsNull();
        const QDateTime datent = temEntrega ? p.FieldByName(u"DATENT"_s).AsDateTime() : QDateTime();
        const QDate inicio = (daEntrega ? datent : datped).date();

        std::unique_ptr<TfrmParcela> proprio;
        // The shared dialog is used if there is one; otherwise proprio owns a temporary one until
        // the method returns.
        TfrmParcela *dialogo = frmParcela;
        if (!dialogo) {
            proprio = std::make_unique<TfrmParcela>(this);
            dialogo = proprio.get();
        }
        const std::optional<QStringList> linhas =
            dialogo->GeraParcelas(termo("PARPED"), termo("PRIPAR"), termo("PERIOD"),
                                  p.FieldByName(u"VLRLIQ"_s).AsFloat(), inicio);
        // No list leaves the existing instalments untouched, whereas an empty list still goes on
        // and clears them.
        if (!linhas)
            return;
        {
            pedcompra::Suspensos quieto(q);
            // A row still being inserted is dropped first, so the loop below deletes stored rows
            // only.
            if (q.State() == DataSetState::Insert)
                q.Cancel();
            q.First();
            while (!q.IsEmpty())
                q.Delete();
            FormataCampoNumerico(q.FindField(u"VLRPAR"_s), 10, 2, false, 0);
            for (const QString &linha : *linhas) {
                // Each line holds a ten-character date, one separating character and the value in
                // Brazilian notation. From "09/04/2030 1.234,56" the date is taken, the thousands
                // point removed and the comma turned into a point, giving "1234.56".
                const QDate data = QDate::fromString(linha.left(10), u"dd/MM/yyyy"_s);
                QString valor = linha.mid(11);
                valor.remove(u'.').replace(u',', u'.');
                q.Append();
                q.FieldByName(u"DATVEN"_s).SetValue(QDateTime(data, QTime(0, 0)));
                q.FieldByName(u"VLRPAR"_s).SetValue(valor);
                q.Post();
            }
        }
        CalculaDiasVencimento(u"DIASAPARTPED"_s, datped);
        // Without a delivery date nothing needs emptying, as the loop above wrote no days from
        // delivery to the new rows.
        if (temEntrega)
            CalculaDiasVencimento(u"DIASAPARTENT"_s, datent);
        RenumeraLinhas(1);
        q.First();
        DBGrid *grade = ui->DBGridCondicoes;
        const int coluna = grade->ColumnIndex(u"VLRPAR"_s);
        // Leaves the user on the first instalment's value, provided the grid has that column and a
        // row was generated.
        if (coluna >= 0 && !q.IsEmpty())
            grade->setCurrentIndex(grade->model()->index(0, coluna));
        grade->setFocus();
    } catch (const std::exception &e) {
        tratarErro(e);
    }
}
