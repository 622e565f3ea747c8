/*
 * Lets the user search invoices by filters, mark rows of the result and leave with OK or Cancel.
 * The dialog has two states: filters open with no result, or filters locked while the rows of the
 * data module's qr_DinGrupo are shown. Pesquisar leads into the second state and ResultadoFechado
 * back to the first. Two choices live side by side: the MARCADO marks written in the rows, and the
 * current row kept in codfil_ and sequen_, which Confirmar requires. Key presses pass through one
 * event filter that calls the same methods as the buttons, so those methods test the button's
 * state themselves.
 */
#include "shipping/ljfgrpnf.h"
#include "ui_ljfgrpnf.h"

#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "lookups/ljflcpar.h"
#include "lookups/ljflocalizador.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/waitcursor.h"
#include "shell/ljddomin.h"
#include "shell/ljfabricaformularios.h"
#include "shipping/ljdgrpnf.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QWidget>
#include <functional>

using namespace Qt::StringLiterals;

// Points to the dialog constructed last, and is null again once that one is destroyed.
TfrmGrupoNf *frmGrupoNf = nullptr;

namespace {

// Number of the domain list that fills both branch combos, the filter's own and the customer's.
constexpr int ListaFilial = 31;
// The two values written to MARCADO; the check box column, the bold rows and the toggling compare
// with these same constants.
const QString kMarcado = u"T"_s;
const QString kDesmarcado = u"F"_s;
const QString kAviso = u"Aviso"_s;

// The result's columns: field, width, title; only the mark can be changed.
struct Coluna {
    const char *campo;
    int largura;
    const char *titulo;
};
// Titles are read as UTF-8 because of their accents, field names as Latin-1. SEQUEN is not a
// column, though TomaSelecao reads it from the row.
const Coluna kColunas[] = {
    {"MARCADO", 9, "Selecionar"},   {"CODFIL", 4, "Filial"},      {"CODSER", 4, "Série"},
    {"NUMECF", 4, "ECF"},           {"NUMNOT", 8, "Nº da Nota"}, {"VLRLIQ", 12, "Valor Líquido"},
    {"NOMCLI", 30, "Cliente"},      {"CODCEP", 6, "Cep"},         {"CODLOG", 6, "Logradouro"},
    {"REGIAO", 16, "Região"},       {"NATURE", 24, "Natureza da Operação"},
};

// A list of texts as the items of a combo box, the text shown before kept when it is still there.
void PreencheCombo(QComboBox *combo, Query &lista, const QString &campo)
{
    // Saved before clear(), which would lose it.
    const QString atual = combo->currentText();
    combo->clear();
    // Closed before it is opened, so that the list is read again even if the query was left open.
    lista.Close();
    lista.Open();
    for (lista.First(); !lista.Eof(); lista.Next())
        combo->addItem(lista.FieldByName(campo).AsString(), lista.FieldByName(campo).AsString());
    lista.Close();
    // findText gives -1 for a text no longer in the list, which leaves no item selected; an
    // editable combo still gets its old text back below.
    combo->setCurrentIndex(combo->findText(atual));
    if (combo->isEditable())
        combo->setEditText(atual);
}

}  // namespace

// Builds the dialog in its filter state. The filters are wired before ResultadoFechado runs, and
// the event filter goes in last so that it covers the children made by setupUi.
TfrmGrupoNf::TfrmGrupoNf(QWidget *parent) : QDialog(parent), ui(new Ui::TfrmGrupoNf)
{
    ui->setupUi(this);
    setObjectName(u"frmGrupoNf"_s);
    // An existing shared data module is used as it is; otherwise the dialog creates one with
    // itself as owner.
    dm_ = dmGrupoNf ? dmGrupoNf : new TdmGrupoNf(this);

    for (QDateEdit *d : {ui->dtDe, ui->dtAte})
        PreparaDataEmBranco(d);
    // postal codes, street suffixes and the customer's code take digits only
    for (QLineEdit *e : {ui->edCepDe, ui->edLogDe, ui->edCepAte, ui->edLogAte, ui->edCodCli})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9 ]*"_s), e));

    QStringList colunas;
    for (const Coluna &c : kColunas)
        colunas << GridColumn{QString::fromLatin1(c.campo), c.largura, QString::fromUtf8(c.titulo), true, QString()}
                       .ToText();
    DBGrid *grade = ui->grdNotas;
    grade->SetSelected(colunas);
    grade->SetCheckBoxColumn(u"MARCADO"_s, kMarcado, kDesmarcado);
    // The grid does not edit cells; marks change through AlternaMarca and MarcaLinhas, which write
    // to the dataset.
    grade->SetReadOnly(true);
    grade->SetSortOnTitleClick(false);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->SetOnCellColor([](const GridCellInfo &celula, GridCellColors &cores) {
        cores.bold = celula.Value(u"MARCADO"_s).toString() == kMarcado;
    });
    // The grid stays disabled until a search brings rows. The scrolled handler below tests that,
    // so moves of the dataset while Pesquisar opens it do not count as the user's selection.
    grade->SetDataSet(dm_->qr_DinGrupo);
    grade->setEnabled(false);
    connect(dm_->qr_DinGrupo, &Query::scrolled, this, [this] {
        if (ui->grdNotas->isEnabled())
            TomaSelecao();
    });
    // Only a click in the check box column toggles the mark; a click elsewhere just moves to the
    // row.
    connect(grade, &QAbstractItemView::clicked, this, [this](const QModelIndex &indice) {
        if (ui->grdNotas->ColumnKind(indice.column()) == GridColumnKind::CheckBox)
            AlternaMarca();
    });
    connect(grade, &QAbstractItemView::doubleClicked, this, [this] { Confirmar(); });

    // HabilitaFiltro is also called once directly, since toggled is not emitted for the state a
    // check box starts with.
    for (QCheckBox *filtro : Filtros()) {
        connect(filtro, &QCheckBox::toggled, this, [this, filtro] { HabilitaFiltro(filtro); });
        HabilitaFiltro(filtro);
    }
    connect(ui->btPesquisar, &QPushButton::clicked, this, [this] { Pesquisar(); });
    connect(ui->btOK, &QPushButton::clicked, this, [this] { Confirmar(); });
    connect(ui->btCancelar, &QPushButton::clicked, this, [this] { Cancelar(); });
    connect(ui->btInverter, &QPushButton::clicked, this, [this] { InverteMarcas(); });
    connect(ui->btMarcar, &QPushButton::clicked, this, [this] { MarcaTodos(); });
    connect(ui->btDesmarcar, &QPushButton::clicked, this, [this] { DesmarcaTodos(); });
    connect(ui->btCliente, &QToolButton::clicked, this, [this] { LocalizaCliente(false); });
    connect(ui->edCodCli, &QLineEdit::editingFinished, this, [this] { LocalizaCliente(true); });
    ResultadoFechado();

    // Installed on the dialog and on the children that exist now, so F4, F12 and Esc work wherever
    // the focus is. A widget added later would need its own call.
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    frmGrupoNf = this;
}

TfrmGrupoNf::~TfrmGrupoNf()
{
    // A newer dialog may have taken the pointer over, and then it must stay.
    if (frmGrupoNf == this)
        frmGrupoNf = nullptr;
    delete ui;
}

// The check boxes that are locked together. A new filter must be added here, in CamposDoFiltro if
// it has fields, and in Pesquisar.
QList<QCheckBox *> TfrmGrupoNf::Filtros() const
{
    return {ui->ckPeriodo, ui->ckFilial,        ui->ckRegiao, ui->ckCep,
            ui->ckCliente, ui->ckSemRomaneio,   ui->ckSerie,  ui->ckNatureza};
}

QList<QWidget *> TfrmGrupoNf::CamposDoFiltro(const QCheckBox *filtro) const
{
    if (filtro == ui->ckPeriodo)
        return {ui->dtDe, ui->dtAte};
    if (filtro == ui->ckFilial)
        return {ui->cbFilial};
    if (filtro == ui->ckRegiao)
        return {ui->cbRegiao};
    if (filtro == ui->ckCep)
        return {ui->edCepDe, ui->edLogDe, ui->edCepAte, ui->edLogAte};
    if (filtro == ui->ckCliente)
        return {ui->cbFilCli, ui->edCodCli, ui->btCliente};
    if (filtro == ui->ckSerie)
        return {ui->cbSerie};
    if (filtro == ui->ckNatureza)
        return {ui->cbNatureza};
    // ckSemRomaneio ends here: it is a plain yes or no with no fields to enable.
    return {};
}

void TfrmGrupoNf::HabilitaFiltro(QCheckBox *filtro)
{
    // Both conditions matter: a checked filter locked by a result must have its fields disabled
    // too, and they come back when it is unlocked.
    const bool on = filtro->isChecked() && filtro->isEnabled();
    for (QWidget *campo : CamposDoFiltro(filtro))
        HabilitaCampo(campo, on);
}

void TfrmGrupoNf::TravaFiltros(bool trava)
{
    for (QCheckBox *filtro : Filtros()) {
        // Must come before HabilitaFiltro, which reads the check box's enabled state.
        filtro->setEnabled(!trava);
        HabilitaFiltro(filtro);
    }
}

// ---------------------------------------------------------------- showing

void TfrmGrupoNf::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs at each show event, so the lists are reread when the dialog is reused; PreencheListas
    // therefore puts back what was chosen before.
    PreencheListas();
}

void TfrmGrupoNf::PreencheListas()
{
    for (QComboBox *c : {ui->cbFilial, ui->cbFilCli}) {
        // The chosen value is kept over the refill, which rebuilds the items.
        const QString valor = ValorComboDominio(c);
        PreencheComboDominio(c, ListaFilial);
        DefineValorComboDominio(c, valor);
    }
    PreencheCombo(ui->cbSerie, *dm_->qrSerie, u"CODSER"_s);
    PreencheCombo(ui->cbRegiao, *dm_->qrRegiao, u"REGIAO"_s);
    if (!ValorComboDominio(ui->cbFilCli).trimmed().isEmpty() && !ui->edCodCli->text().trimmed().isEmpty())
        MostraNomeCliente();
    // the natures stay open while the dialog shows: the search finds a nature's code in them
    const QString natureza = ui->cbNatureza->currentText();
    ui->cbNatureza->clear();
    Query &naturezas = *dm_->qrNatureza;
    naturezas.Close();
    naturezas.Open();
    // The code travels as item data beside the description; Pesquisar reads it back from there.
    for (naturezas.First(); !naturezas.Eof(); naturezas.Next())
        ui->cbNatureza->addItem(naturezas.FieldByName(u"NATURE"_s).AsString(),
                                naturezas.FieldByName(u"CODTAB"_s).AsInteger());
    ui->cbNatureza->setCurrentIndex(ui->cbNatureza->findText(natureza));
}

// accept() and reject() both end here, so the natures are closed either way. The result query is
// left alone, which keeps the marked rows readable after OK.
void TfrmGrupoNf::done(int resultado)
{
    dm_->qrNatureza->Close();
    QDialog::done(resultado);
}

bool TfrmGrupoNf::SelecionaNotas()
{
    // Set only while the modal dialog runs. The catch resets it before passing the exception on,
    // so a failed run does not leave the flag behind.
    multiSelecao_ = true;
    int resultado = QDialog::Rejected;
    try {
        resultado = ExecModal(*this);
    } catch (...) {
        multiSelecao_ = false;
        throw;
    }
    multiSelecao_ = false;
    return resultado == QDialog::Accepted;
}

// ---------------------------------------------------------------- search

void TfrmGrupoNf::Pesquisar()
{
    // F4 arrives here through the event filter even while a result is shown and the button is
    // disabled.
    if (!ui->btPesquisar->isEnabled())
        return;
    // Taking the focus away ends the edit in progress: a customer code just typed emits
    // editingFinished, so LocalizaCliente completes it before the fields are read below.
    if (QWidget *foco = QApplication::focusWidget(); foco && isAncestorOf(foco))
        foco->clearFocus();

    // Joins postal code and suffix into one text: "01310" and "100" give "01310100". Two empty
    // fields give "0", which is too short for the length test below.
    const auto limite = [](const QLineEdit *cep, const QLineEdit *logradouro) {
        const QString texto = cep->text().trimmed() + logradouro->text().trimmed();
        return texto.isEmpty() ? u"0"_s : texto;
    };
    const QString cepInicial = limite(ui->edCepDe, ui->edLogDe);
    const QString cepFinal = limite(ui->edCepAte, ui->edLogAte);

    // The problems are gathered and shown in one message instead of stopping at the first.
    QString mensagens;
    const auto erro = [&](const QString &texto) { mensagens += texto + u'\n'; };
    if (ui->ckFilial->isChecked() && ValorComboDominio(ui->cbFilial).trimmed().isEmpty())
        erro(u"Informe a filial!"_s);
    if (ui->ckPeriodo->isChecked()) {
        if (DataEmBranco(ui->dtDe))
            erro(u"Selecione a data inicial!"_s);
        if (DataEmBranco(ui->dtAte))
            erro(u"Selecione a data final!"_s);
        if (!DataEmBranco(ui->dtDe) && !DataEmBranco(ui->dtAte) && ui->dtAte->date() < ui->dtDe->date())
            erro(u"Data inicial não pode ser maior que a final!"_s);
    }
    if (ui->ckRegiao->isChecked() && ui->cbRegiao->currentText().trimmed().isEmpty())
        erro(u"Informe a região!"_s);
    if (ui->ckSerie->isChecked() && ui->cbSerie->currentText().trimmed().isEmpty())
        erro(u"Informe a série!"_s);
    // With "01310100" as start and an empty end, the end is "0": its size 1 fails the length test,
    // and 0 < 1310100 adds the order message as well.
    if (ui->ckCep->isChecked()) {
        if (cepInicial.size() < 8)
            erro(u"Preencha corretamente o cep inicial!"_s);
        if (cepFinal.size() < 8)
            erro(u"Preencha corretamente o cep final!"_s);
        if (cepFinal.toLongLong() < cepInicial.toLongLong())
            erro(u"Cep inicial não pode ser maior que o final!"_s);
    }
    if (ui->ckCliente->isChecked()
        && (ValorComboDominio(ui->cbFilCli).trimmed().isEmpty() || ui->edCodCli->text().trimmed().isEmpty()))
        erro(u"Preencha corretamente os dados do cliente!"_s);
    if (ui->ckNatureza->isChecked() && ui->cbNatureza->currentText().isEmpty())
        erro(u"Selecione a Naturaza da Operação!"_s);
    // Looked up whether or not the filter is checked, but handed to the search only when
    // ckNatureza is.
    std::optional<int> natureza;
    if (!ui->cbNatureza->currentText().isEmpty()) {
        const int indice = ui->cbNatureza->findText(ui->cbNatureza->currentText());
        if (indice >= 0)
            natureza = ui->cbNatureza->itemData(indice).toInt();
    }
    if (!mensagens.isEmpty()) {
        ExibeMensagem(mensagens, u"Erro"_s, TipoMensagem::Erro);
        return;
    }

    // Series and nature are left out on purpose of the test: a search by these alone, such as only
    // ckSerie checked, still asks for confirmation. An answer other than Yes gives up the search.
    const bool restrita = ui->ckFilial->isChecked() || ui->ckPeriodo->isChecked() || ui->ckRegiao->isChecked()
                          || ui->ckCep->isChecked() || ui->ckCliente->isChecked() || ui->ckSemRomaneio->isChecked();
    if (!restrita
        && ExibeMensagem(u"Esta pesquisa poderá fazer uma busca demorada. Confirma mesmo assim?"_s, u"Pesquisar"_s,
                         TipoMensagem::Pergunta)
               != mb::IDYES)
        return;

    // Only checked filters are copied; values left in the fields of unchecked ones do not reach
    // the search.
    FiltrosGrupoNf f;
    if (ui->ckFilial->isChecked())
        f.filial = ValorComboDominio(ui->cbFilial);
    if (ui->ckRegiao->isChecked()) {
        f.regiao = true;
        f.codigoRegiao = dm_->CodigoRegiao(ui->cbRegiao->currentText());
    }
    if (ui->ckCliente->isChecked()) {
        f.filcli = ValorComboDominio(ui->cbFilCli);
        // Same form, width 6 filled with spaces, that LocalizaCliente writes in the field and
        // MostraNomeCliente looks up.
        f.codcli = PreencheEsquerda(ui->edCodCli->text().trimmed(), u' ', 6);
    }
    if (ui->ckSerie->isChecked())
        f.serie = ui->cbSerie->currentText();
    f.semRomaneio = ui->ckSemRomaneio->isChecked();
    if (ui->ckPeriodo->isChecked()) {
        f.inicio = ui->dtDe->date();
        f.fim = ui->dtAte->date();
    }
    if (ui->ckCep->isChecked()) {
        f.cepInicial = cepInicial;
        f.cepFinal = cepFinal;
    }
    if (ui->ckNatureza->isChecked())
        f.natureza = natureza;
    // Must precede Open, which runs the search prepared here.
    dm_->MontaPesquisa(f);

    Query &notas = *dm_->qr_DinGrupo;
    {
        const WaitCursor espera;
        notas.Open();
    }
    // A new result starts with no row selected; the user has to enter the grid, move in it or mark
    // something before Confirmar accepts.
    codfil_.clear();
    sequen_.clear();
    // An empty result is closed at once and the filters stay open, so the user can correct them
    // and search again.
    if (notas.IsEmpty()) {
        notas.Close();
        ResultadoFechado();
        ExibeMensagem(u"Nenhum dado encontrado para a condição."_s, kAviso, TipoMensagem::Informacao);
        return;
    }
    FormataCampoNumerico(notas.FindField(u"VLRLIQ"_s), 14, 2, false, 2);
    // Leaves the mark as the only writable field. The name passes through AjustaNomeBanco first,
    // because it is compared with the field names as the dataset gives them.
    const QString marca = AjustaNomeBanco(u"MARCADO"_s);
    for (int i = 0; i < notas.FieldCount(); ++i)
        notas.Fields(i).SetReadOnly(notas.Fields(i).FieldName() != marca);
    ui->grdNotas->setEnabled(true);
    // The filters stay locked so that they keep describing the rows on screen; Cancelar or
    // Confirmar unlocks them.
    TravaFiltros(true);
    for (QPushButton *b : {ui->btCancelar, ui->btOK, ui->btInverter, ui->btMarcar, ui->btDesmarcar})
        b->setEnabled(true);
    ui->btPesquisar->setEnabled(false);
}

// Sets the controls to the filter state and forgets the selected row. It does not close the
// dataset: Pesquisar and Cancelar do that before calling it.
void TfrmGrupoNf::ResultadoFechado()
{
    ui->grdNotas->setEnabled(false);
    codfil_.clear();
    sequen_.clear();
    for (QPushButton *b : {ui->btCancelar, ui->btOK, ui->btInverter, ui->btMarcar, ui->btDesmarcar})
        b->setEnabled(false);
    ui->btPesquisar->setEnabled(true);
    TravaFiltros(false);
}

// Copies the key of the current row, whatever its mark. With no rows the key is emptied, which
// Confirmar takes as nothing selected.
void TfrmGrupoNf::TomaSelecao()
{
    Query &notas = *dm_->qr_DinGrupo;
    if (!notas.Active() || notas.IsEmpty()) {
        codfil_.clear();
        sequen_.clear();
        return;
    }
    codfil_ = notas.FieldByName(u"CODFIL"_s).AsString();
    sequen_ = notas.FieldByName(u"SEQUEN"_s).AsString();
}

// ---------------------------------------------------------------- marks

void TfrmGrupoNf::MarcaLinhas(const std::function<QString(const QString &)> &novo)
{
    // Rewrites the mark of the whole result: novo receives the row's present mark and returns the
    // new one. Without a result it does nothing.
    Query &notas = *dm_->qr_DinGrupo;
    if (!notas.Active() || notas.IsEmpty())
        return;
    const WaitCursor espera;
    // Painting is held back during the walk, which would otherwise show the grid running through
    // the rows.
    ui->grdNotas->setUpdatesEnabled(false);
    // The walk ends past the last row, so the starting row is remembered and restored afterwards.
    const int linha = notas.RecNo();
    for (notas.First(); !notas.Eof(); notas.Next()) {
        Field &f = notas.FieldByName(u"MARCADO"_s);
        notas.Edit();
        f.SetAsString(novo(f.AsString()));
        notas.Post();
    }
    notas.SetRecNo(linha);
    ui->grdNotas->setUpdatesEnabled(true);
}

void TfrmGrupoNf::InverteMarcas()
{
    // A value other than "T" counts as unmarked and becomes "T"; "T" becomes "F".
    MarcaLinhas([](const QString &atual) { return atual == kMarcado ? kDesmarcado : kMarcado; });
}

void TfrmGrupoNf::MarcaTodos()
{
    MarcaLinhas([](const QString &) { return kMarcado; });
    // the selection is the last row, as after walking the rows
    Query &notas = *dm_->qr_DinGrupo;
    // MarcaLinhas has gone back to the row it started from, so the move to the last row is made
    // explicitly.
    if (notas.Active() && !notas.IsEmpty()) {
        notas.Last();
        TomaSelecao();
    }
}

void TfrmGrupoNf::DesmarcaTodos()
{
    MarcaLinhas([](const QString &) { return kDesmarcado; });
}

void TfrmGrupoNf::AlternaMarca()
{
    Query &notas = *dm_->qr_DinGrupo;
    if (!ui->grdNotas->isEnabled() || !notas.Active() || notas.IsEmpty())
        return;
    Field &f = notas.FieldByName(u"MARCADO"_s);
    const QString novo = f.AsString() == kMarcado ? kDesmarcado : kMarcado;
    notas.Edit();
    f.SetAsString(novo);
    // Posted at once, so a click does not leave the row in edit. TomaSelecao then makes the marked
    // row the selected one too.
    notas.Post();
    TomaSelecao();
    // The whole row changes between bold and normal, not just the clicked cell.
    ui->grdNotas->viewport()->update();
}

// ---------------------------------------------------------------- OK, Cancel

void TfrmGrupoNf::Confirmar()
{
    // F12 and a double click come here without passing through the button, so its state is tested
    // first.
    if (!ui->btOK->isEnabled())
        return;
    Query &notas = *dm_->qr_DinGrupo;
    // The test is on the selected row, not on the marks: rows may all be unmarked and the dialog
    // still accepts.
    if (codfil_.isEmpty() || !notas.Active() || notas.IsEmpty()) {
        ExibeMensagem(u"Nenhuma nota foi selecionada"_s, kAviso, TipoMensagem::Informacao);
        return;
    }
    for (QPushButton *b : {ui->btInverter, ui->btMarcar, ui->btDesmarcar})
        b->setEnabled(false);
    // The filters are unlocked but the dataset stays open, with its marks and the selected key.
    TravaFiltros(false);
    accept();
}

void TfrmGrupoNf::Cancelar()
{
    if (!ui->btCancelar->isEnabled())
        return;
    Query &notas = *dm_->qr_DinGrupo;
    // Read once, because it decides both whether to ask and whether there is an edit to drop
    // before closing.
    const bool editando = notas.Editing();
    if (notas.Active() && (notas.UpdatesPending() || editando)
        && ExibeMensagem(u"Dados alterados. Deseja abandonar alterações?"_s, u"Abandono de Alteração"_s,
                         TipoMensagem::Pergunta)
               != mb::IDYES)
        return;
    if (editando)
        notas.Cancel();
    notas.Close();
    ResultadoFechado();
}

// ---------------------------------------------------------------- customer

void TfrmGrupoNf::LocalizaCliente(bool digitado)
{
    if (!frmAchaPar)
        return;
    QString filcli, codcli;
    if (digitado) {
        // Leaving the code field empty must not bring up the lookup.
        if (ui->edCodCli->text().trimmed().isEmpty())
            return;
        filcli = ValorComboDominio(ui->cbFilCli);
        codcli = PreencheEsquerda(ui->edCodCli->text().trimmed(), u' ', 6);
        // The padded code contains spaces. The field's validator admits them, because QLineEdit
        // emits editingFinished only for acceptable input.
        ui->edCodCli->setText(codcli);
    }
    // On failure the branch, the name and the code as padded above stay as they are.
    if (!frmAchaPar->LocalizaParceiro(filcli, codcli))
        return;
    DefineValorComboDominio(ui->cbFilCli, filcli);
    ui->edCodCli->setText(codcli);
    MostraNomeCliente();
}

void TfrmGrupoNf::MostraNomeCliente()
{
    ui->edNomCli->setText(
        dm_->NomeCliente(ValorComboDominio(ui->cbFilCli), PreencheEsquerda(ui->edCodCli->text().trimmed(), u' ', 6)));
}

// ---------------------------------------------------------------- keys

bool TfrmGrupoNf::eventFilter(QObject *watched, QEvent *event)
{
    // The scrolled signal needs a move, and a result of one row offers none; entering the grid
    // therefore selects the row it already stands on.
    if (event->type() == QEvent::FocusIn && watched == ui->grdNotas && ui->grdNotas->isEnabled())
        TomaSelecao();
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *tecla = static_cast<QKeyEvent *>(event);
    // Returning true consumes the key. F4 thus searches even from a combo box, where Qt would open
    // the list with it.
    switch (tecla->key()) {
    case Qt::Key_F12:
        Confirmar();
        return true;
    case Qt::Key_F4:
        Pesquisar();
        return true;
    case Qt::Key_Escape:
        // with a result Esc drops it; without one it leaves the dialog
        if (ui->btCancelar->isEnabled())
            Cancelar();
        else
            reject();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In the grid Enter keeps its usual handling. Elsewhere it moves to the next field, and so
        // does not press a button of the dialog.
        if (watched == ui->grdNotas || ui->grdNotas->isAncestorOf(qobject_cast<QWidget *>(watched)))
            return QDialog::eventFilter(watched, event);
        focusNextChild();
        return true;
    default:
        break;
    }
    const bool soDigitos = watched == ui->edCepDe || watched == ui->edLogDe || watched == ui->edCepAte
                           || watched == ui->edLogAte || watched == ui->edCodCli;
    // Stricter than the validator: a typed space is printable and not a digit, so it beeps and is
    // dropped. Backspace and control characters such as Ctrl+C pass, and pasted text is left to
    // the validator.
    if (soDigitos && !tecla->text().isEmpty() && tecla->key() != Qt::Key_Backspace) {
        const QChar c = tecla->text().at(0);
        if (c.isPrint() && (c < u'0' || c > u'9')) {
            QApplication::beep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Registers creators, not objects: the data module and the dialog are built when asked for by
// name. A dialog built while dmGrupoNf is set shares that module.
void RegistraFormulariosGrupoNf()
{
    RegistraObjeto(u"dmGrupoNf"_s, [](QObject *owner) { return new TdmGrupoNf(owner); });
    RegistraFormulario(u"frmGrupoNf"_s, [](QWidget *parent) { return new TfrmGrupoNf(parent); });
}
