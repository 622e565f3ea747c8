/*
 * Edits the discount rows of one order item directly in the dataset passed in. That dataset's
 * BeforePost handler is held in conferencia_ for the dialog's lifetime and put back by the
 * destructor; btOkClick calls it by hand, row by row. After that check the rows are renumbered,
 * their percentages gathered and the item's discount computed. reject() and closeEvent() hold the
 * window until a successful btOkClick sets fechando_.
 */
#include "purchasing/ljfdescontos.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/dbgrid.h"
#include "purchasing/ljudescped.h"
#include "shell/ljddomin.h"

#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int ListaTiposDesconto = 51;

const QStringList kColunas = {
    u"NUMDES\t4\tNº\tT"_s,
    u"DESCON\t12\t% de Desconto\tF"_s,
    u"TIPDES\t22\tDescrição\tF"_s,
};

} // namespace

// Both queries are kept by reference and must outlive the dialog, because the destructor still
// writes to descontos_.
TFrmDescontos::TFrmDescontos(Query &descontos, Query &item, QWidget *parent)
    : QDialog(parent), descontos_(descontos), item_(item)
{
    setObjectName(u"FrmDescontos"_s);
    setWindowTitle(u"Descontos"_s);
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
                   & ~(Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint));
    resize(420, 260);

    FormataCampoNumerico(descontos_.FindField(u"DESCON"_s), 7, 2, false, 0);
    grade_ = new DBGrid(this);
    grade_->setObjectName(u"DBGridDescontos"_s);
    grade_->SetDataSet(&descontos_);
    grade_->SetSelected(kColunas);
    grade_->SetColumnColor(u"NUMDES"_s, CorDesabilitado());
    try {
        grade_->SetComboColumn(u"TIPDES"_s, ItensListaDominio(ListaTiposDesconto));
    } catch (const std::exception &) {
        // the codes still show
    }
    grade_->SetReadOnly(false);
    grade_->SetAllowEditing(true);
    // New rows come through btIncluiClick, which stamps them; a row inserted by the grid itself
    // would lack the item's keys and its number.
    grade_->SetAllowInsert(false);
    grade_->SetAllowDelete(true);

    auto *inclui = new QPushButton(u"Inclui"_s, this);
    inclui->setObjectName(u"btInclui"_s);
    inclui->setToolTip(u"Incluir desconto"_s);
    inclui->setAutoDefault(false);
    auto *exclui = new QPushButton(u"Exclui"_s, this);
    exclui->setObjectName(u"btExclui"_s);
    exclui->setToolTip(u"Excluir desconto"_s);
    exclui->setAutoDefault(false);
    auto *ok = new QPushButton(u"O&K"_s, this);
    ok->setObjectName(u"btOk"_s);
    ok->setToolTip(u"Calcular descontos"_s);
    ok->setAutoDefault(false);
    connect(inclui, &QPushButton::clicked, this, [this] { btIncluiClick(); });
    connect(exclui, &QPushButton::clicked, this, [this] { btExcluiClick(); });
    connect(ok, &QPushButton::clicked, this, [this] { btOkClick(); });

    auto *botoes = new QHBoxLayout;
    botoes->addWidget(inclui);
    botoes->addWidget(exclui);
    botoes->addStretch();
    botoes->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grade_);
    layout->addLayout(botoes);

    // the position counter starts after the rows the item has
    posicao_.SetValue(descontos_.Active() ? descontos_.RecordCount() : 0);

    // the grid posts every cell it writes: the rows are checked when the dialog closes
    conferencia_ = std::exchange(descontos_.BeforePost, nullptr);
}

TFrmDescontos::~TFrmDescontos() { descontos_.BeforePost = conferencia_; }

// Fills the keys and the number but does not post; the caller does. Each call takes a number from
// posicao_, so it must run once per row: with two rows present the counter stands at 2 and a new
// row gets 3.
void TFrmDescontos::Inicializa()
{
    if (!descontos_.Editing())
        descontos_.Edit();
    descontos_.FieldByName(u"CODFIL"_s).SetValueOverReadOnly(item_.FieldByName(u"CODFIL"_s).Value());
    descontos_.FieldByName(u"SEQIPE"_s).SetValueOverReadOnly(item_.FieldByName(u"SEQUEN"_s).Value());
    descontos_.FieldByName(u"NUMDES"_s).SetValueOverReadOnly(posicao_.Next());
}

// Closes the gaps left by deletions: rows 1, 3 and 4 become 1, 2 and 3. The counter ends at the
// row count, so a later inclusion goes on from there, and the dataset is left past its last row.
void TFrmDescontos::Renumera()
{
    posicao_.SetValue(0);
    for (descontos_.First(); !descontos_.Eof(); descontos_.Next()) {
        Inicializa();
        descontos_.Post();
    }
}

void TFrmDescontos::btIncluiClick()
{
    try {
        if (descontos_.Editing())
            descontos_.Post();
        descontos_.Append();
        Inicializa();
        // posted at once: a row being inserted has no line of the grid to type into
        descontos_.Post();
        grade_->setFocus();
        const int coluna = grade_->ColumnIndex(u"DESCON"_s);
        if (coluna >= 0)
            grade_->setCurrentIndex(grade_->model()->index(grade_->CurrentLine(), coluna));
    } catch (const EAbort &) {
        // the row being typed is not complete: it stays
    } catch (const std::exception &e) {
        TfrmMsgDBError::TrataExcecaoAplicacao(e);
    }
}

// Deleting leaves the position counter alone, so the numbers may have gaps until btOkClick
// renumbers the rows.
void TFrmDescontos::btExcluiClick()
{
    try {
        if (descontos_.Active() && !descontos_.IsEmpty())
            descontos_.Delete();
        else if (descontos_.State() == DataSetState::Insert)
            descontos_.Cancel();
    } catch (const std::exception &e) {
        TfrmMsgDBError::TrataExcecaoAplicacao(e);
    }
}

void TFrmDescontos::btOkClick()
{
    try {
        percentuais_.clear();
        if (descontos_.Editing())
            descontos_.Post();
        // each row as the rows' own check before posting sees it
        if (conferencia_)
            for (descontos_.First(); !descontos_.Eof(); descontos_.Next()) {
                // The row is put into edit so that the handler meets it in the state it would have
                // just before a post.
                descontos_.Edit();
                try {
                    conferencia_(descontos_);
                } catch (...) {
                    // Cancelling takes the row out of edit before the error reaches the outer
                    // handlers, which keep the dialog open.
                    descontos_.Cancel();
                    throw;
                }
                // BeforePost is empty while the dialog lives, so this does not run the check a
                // second time.
                descontos_.Post();
            }
        if (!descontos_.IsEmpty()) {
            Renumera();
            for (descontos_.First(); !descontos_.Eof(); descontos_.Next())
                percentuais_ << descontos_.FieldByName(u"DESCON"_s).AsFloat();
            descontos_.First();
        }
        valorDesconto_ = descped::DescontoItem(item_.FieldByName(u"VLRBRU"_s).AsFloat(), percentuais_);
    } catch (const EAbort &) {
        return;   // the row's own message was shown; the dialog stays
    } catch (const std::exception &e) {
        TfrmMsgDBError::TrataExcecaoAplicacao(e);
        return;
    }
    // Set before accept() so that the guards in reject() and closeEvent() already let the window
    // go.
    fechando_ = true;
    accept();
}

void TFrmDescontos::reject()
{
    if (fechando_)
        QDialog::reject();
}

// QDialog's own handler would go through reject(); the flag is tested here instead, and an ignored
// event leaves the window open.
void TFrmDescontos::closeEvent(QCloseEvent *event)
{
    if (fechando_)
        event->accept();
    else
        event->ignore();
}
