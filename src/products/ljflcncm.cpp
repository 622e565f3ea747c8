/*
 * Runs the modal NCM picker over the data module's qrNCM query. SelecionaNCM picks a mode from the
 * incoming code, fills the lists, waits for the dialog to end and returns the code held in
 * codigo_. The current row reaches codigo_ and ativo_ through linhaAtual, which runs after a
 * search, after a row is switched on, off or removed, and again on OK. OK first saves through the
 * data module, then checks the code, and termina alone decides between accepting and rejecting. A
 * position has to be searched before rows can be added or switched, because those actions do
 * nothing on a closed query.
 */
#include "products/ljflcncm.h"
#include "ui_ljflcncm.h"

#include "foundation/ljufnger_mensagem.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "products/ljdcdncm.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/ljinicio.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QString>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// The one permission behind three things here: typing in the grid, adding a code, and switching a
// stored code on or off.
constexpr int kPermissaoNCM = 383;
constexpr int kListaGeneros = 95;
constexpr int kListaPosicoes = 120;
constexpr int kImagemAtivo = 50;
constexpr int kImagemDesativado = 9;

const QColor kCorDestaque(255, 255, 225);   // the highlighted drop-down

// Marks a row added but not yet established as a stored code. It opens the code and name cells for
// typing, and makes the activate button remove the row instead of switching it.
bool novo(const GridCellInfo &c) { return c.Value(u"NOVO_NCM"_s).toString() == "T"_L1; }
bool ativo(const GridCellInfo &c) { return c.Value(u"FLGATI"_s).toString() == "T"_L1; }

}  // namespace

TfrmNCM::TfrmNCM(QWidget *parent, TdmNCM *dm) : QDialog(parent), ui(new Ui::TfrmNCM), dm_(dm)
{
    ui->setupUi(this);
    setObjectName(u"frmNCM"_s);
    // The data module is looked for in order: the one passed in, the one the application holds
    // under this name, and last a private one. The private one is a child of the dialog and is
    // destroyed with it.
    if (!dm_)
        dm_ = qobject_cast<TdmNCM *>(LocalizaObjetoAplicacao(u"dmNCM"_s));
    if (!dm_)
        dm_ = new TdmNCM(this);

    DBGrid *g = ui->grNCM;
    g->SetDataSet(dm_->qrNCM);
    g->SetSelected({u"FLGATI\t4\tSit.\tT"_s, u"CODNCM\t10\tNCM\tF"_s, u"NOMNCM\t50\tNome\tF"_s,
                    u"CODEXT\t16\tCódigo Externo\tF"_s});
    // A flag that is neither T nor F gives -1, so it gets neither of the two pictures.
    g->SetPictureColumn(u"FLGATI"_s, [](const QVariant &v) {
        return v.toString() == "T"_L1 ? kImagemAtivo : v.toString() == "F"_L1 ? kImagemDesativado : -1;
    });
    // Code and name can be typed only in a new row, the external code only in an active one, and
    // other columns not at all. Field names are compared without regard to case.
    g->SetOnCellEditable([](const GridCellInfo &c) {
        if (c.fieldName.compare("CODNCM"_L1, Qt::CaseInsensitive) == 0
            || c.fieldName.compare("NOMNCM"_L1, Qt::CaseInsensitive) == 0)
            return novo(c);
        if (c.fieldName.compare("CODEXT"_L1, Qt::CaseInsensitive) == 0)
            return ativo(c);
        return false;
    });
    // Colours follow the editing rules. CODEXT is judged by the active flag alone, while other
    // columns ask the grid whether the cell can be edited. The selected colour is set last because
    // it must replace the black set above.
    g->SetOnCellColor([g](const GridCellInfo &c, GridCellColors &cores) {
        const QPalette &p = g->palette();
        cores.foreground = Qt::black;
        if (c.fieldName.compare("CODEXT"_L1, Qt::CaseInsensitive) == 0)
            cores.background = ativo(c) ? p.color(QPalette::Base) : p.color(QPalette::Button);
        else if (!g->CellEditable(c.row, g->ColumnIndex(c.fieldName)))
            cores.background = p.color(QPalette::Button);
        if (c.selected)
            cores.foreground = p.color(QPalette::HighlightedText);
    });
    connect(g, &QAbstractItemView::doubleClicked, this, [this] { btOkClick(); });

    // One connection serves both radio buttons, since toggled fires when rbGenero goes on and when
    // it goes off.
    connect(ui->rbGenero, &QRadioButton::toggled, this, [this](bool on) { DefineModo(on); });
    // activated fires on a user's choice and not when code changes the list, so filling the combo
    // in Prepara starts no search.
    connect(ui->cbPosicao, &QComboBox::activated, this, [this] { Pesquisa(); });
    connect(ui->cbGenero, &QComboBox::activated, this, [this] { cbGeneroCloseUp(); });
    connect(ui->ckDesativados, &QCheckBox::clicked, this, [this] { Pesquisa(); });
    connect(ui->btInclui, &QToolButton::clicked, this, [this] { btIncluiClick(); });
    connect(ui->btAtivaDesativa, &QToolButton::clicked, this, [this] { btAtivaDesativaClick(); });
    connect(ui->btOk, &QPushButton::clicked, this, [this] { btOkClick(); });

    // The filter goes on the dialog and on its existing children, so F12 and Esc are seen
    // whichever of them has the focus. It has to come after setupUi, which creates them.
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    DefineModo(false);
}

TfrmNCM::~TfrmNCM() { delete ui; }

QRadioButton *TfrmNCM::rbGenero() const { return ui->rbGenero; }
QRadioButton *TfrmNCM::rbCompleto() const { return ui->rbCompleto; }
QComboBox *TfrmNCM::cbGenero() const { return ui->cbGenero; }
QComboBox *TfrmNCM::cbPosicao() const { return ui->cbPosicao; }
QCheckBox *TfrmNCM::ckDesativados() const { return ui->ckDesativados; }
QToolButton *TfrmNCM::btInclui() const { return ui->btInclui; }
QToolButton *TfrmNCM::btAtivaDesativa() const { return ui->btAtivaDesativa; }
QPushButton *TfrmNCM::btOk() const { return ui->btOk; }
DBGrid *TfrmNCM::grNCM() const { return ui->grNCM; }

// Only the length of the code matters here: "84" opens chapter mode, while "84713012" or an empty
// code opens complete mode. A caller named frmCadastroProtocolo sets protocolo_, which lets OK
// accept lengths it otherwise refuses.
QString TfrmNCM::SelecionaNCM(const QString &codigo, QWidget *chamador)
{
    protocolo_ = chamador && chamador->objectName() == "frmCadastroProtocolo"_L1;
    QString atual = codigo;
    if (atual.size() == 8)
        atual = atual.left(4);
    DefineModo(atual.size() == 1 || atual.size() == 2);
    Prepara();
    const int resultado = ExecModal(*this);
    // The choice is copied before the query closes. A rejected dialog returns an empty string even
    // if codigo_ was filled along the way.
    const QString escolhido = resultado == QDialog::Accepted ? codigo_ : QString();
    dm_->qrNCM->Close();
    return escolhido;
}

void TfrmNCM::Prepara()
{
    codigo_.clear();
    nome_.clear();
    // The two lists do not overlap: two-digit codes go to the chapter combo, codes of four digits
    // or more to the position combo.
    PreencheComboDominioFiltro(ui->cbGenero, kListaGeneros, u"LENGTH(CODNCM) = 2"_s);
    PreencheComboDominioFiltro(ui->cbPosicao, kListaPosicoes, u"LENGTH(CODNCM) >= 4"_s);
    ui->grNCM->SetReadOnly(!TemPermissao(kPermissaoNCM));
}

bool TfrmNCM::ModoGenero() const { return ui->rbGenero->isChecked(); }

void TfrmNCM::DefineModo(bool genero)
{
    if (ui->rbGenero->isChecked() != genero) {
        // Without the blocker, changing rbGenero would fire toggled and enter this method again.
        // It has to cover both calls, because in an exclusive pair it is checking rbCompleto that
        // turns rbGenero off.
        QSignalBlocker bloqueio(ui->rbGenero);
        ui->rbGenero->setChecked(genero);
        ui->rbCompleto->setChecked(!genero);
    }
    // This part runs even when the radio buttons already match, as they do after a user's click,
    // and this keeps enabled state and colours in step with the mode.
    ui->cbGenero->setEnabled(genero);
    ui->cbPosicao->setEnabled(!genero);
    ui->grNCM->setEnabled(!genero);
    const QPalette base = palette();
    QPalette destaque = base;
    destaque.setColor(QPalette::Base, kCorDestaque);
    QPalette cinza = base;
    cinza.setColor(QPalette::Base, base.color(QPalette::Button));
    ui->cbGenero->setPalette(genero ? destaque : cinza);
    ui->cbPosicao->setPalette(genero ? cinza : destaque);
    ui->grNCM->setPalette(genero ? cinza : base);
}

void TfrmNCM::Pesquisa()
{
    // With no position chosen the rows of the last search stay as they are.
    if (ui->cbPosicao->currentText().isEmpty())
        return;
    // Only the heading is searched: a position valued "847130" looks for "8471".
    dm_->Pesquisa(ValorComboDominio(ui->cbPosicao).left(4), ui->ckDesativados->isChecked());
    linhaAtual();
}

void TfrmNCM::cbGeneroCloseUp()
{
    // The text is read as two digits, a space and a name in brackets. "84 (Máquinas)" gives the
    // name "Máquinas" and the code "84 (", whose bracket at index 3 is what termina later checks
    // before cutting the code to "84".
    const QString texto = ui->cbGenero->currentText();
    nome_ = texto.mid(4, texto.size() - 5);
    codigo_ = texto.trimmed().left(4);
}

// Copies code and active flag from the query's current row. With no row it leaves an empty code
// and an inactive flag, so nothing from an earlier row can be chosen.
void TfrmNCM::linhaAtual()
{
    Query *q = dm_->qrNCM;
    if (!q->Active() || q->IsEmpty()) {
        codigo_.clear();
        ativo_ = false;
        return;
    }
    codigo_ = q->FieldByName(u"CODNCM"_s).AsString();
    ativo_ = q->FieldByName(u"FLGATI"_s).AsString() == "T"_L1;
}

void TfrmNCM::btIncluiClick()
{
    if (!TemPermissao(kPermissaoNCM)) {
        ExibeMensagem(u"Usuário não tem permissão para Cadastrar NCM!"_s, u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    Query *q = dm_->qrNCM;
    if (!q->Active())
        return;
    q->Append();
    ui->grNCM->setFocus();
    // The current cell is moved to the code column of the appended row, so typing starts there.
    ui->grNCM->setCurrentIndex(ui->grNCM->model()->index(ui->grNCM->CurrentLine(), ui->grNCM->ColumnIndex(u"CODNCM"_s)));
}

void TfrmNCM::btAtivaDesativaClick()
{
    Query *q = dm_->qrNCM;
    // A new row is removed rather than switched off, and this comes before the permission check.
    if (q->Active() && !q->IsEmpty() && q->FieldByName(u"NOVO_NCM"_s).AsString() == "T"_L1) {
        if (q->Editing())
            q->Cancel();
        if (!q->IsEmpty() && q->FieldByName(u"NOVO_NCM"_s).AsString() == "T"_L1)
            q->Delete();
        linhaAtual();
        return;
    }
    if (!TemPermissao(kPermissaoNCM)) {
        ExibeMensagem(u"Usuário não tem permissão para Ativar/Desativar NCM!"_s, u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    if (!q->Active() || q->IsEmpty())
        return;
    // Anything other than T becomes T, so an empty flag is switched on. The value is forced past
    // the field's read-only state, and linhaAtual then refreshes ativo_, which OK relies on.
    Field &flag = q->FieldByName(u"FLGATI"_s);
    q->Edit();
    flag.SetValueOverReadOnly(flag.AsString() == "T"_L1 ? u"F"_s : u"T"_s);
    q->Post();
    linhaAtual();
}

// Saves, then validates, then closes through termina. Each refusal returns early and leaves the
// dialog open.
void TfrmNCM::btOkClick()
{
    Query *q = dm_->qrNCM;
    if (q->Active()) {
        // the row OK was pressed on is the one chosen, also when the search of its heading
        // no longer lists it once saved (a code of another heading typed here)
        if (q->Editing())
            q->Post();
        // Code and flag are put aside before Grava and restored after it, since saving may leave
        // the query on another row.
        linhaAtual();
        const QString escolhido = codigo_;
        const bool escolhidoAtivo = ativo_;
        if (dm_->Grava(ValorComboDominio(ui->cbPosicao).left(4), ui->ckDesativados->isChecked())
            == TdmNCM::Gravacao::Recusado)
            return;
        codigo_ = escolhido;
        ativo_ = escolhidoAtivo;
    }
    // In chapter mode the choice comes from the combo text and replaces the code just read from
    // the grid. With no chapter chosen, OK does nothing more.
    if (ModoGenero()) {
        const QString texto = ui->cbGenero->currentText();
        if (!texto.isEmpty()) {
            codigo_ = texto.left(4);
            termina();
        }
        return;
    }
    // "8471" is refused for an ordinary caller but passes for the protocol form, as only lengths 8
    // and 2 are open to everyone.
    const int tamanho = int(codigo_.trimmed().size());
    if (tamanho != 8 && tamanho != 2 && !protocolo_) {
        ExibeMensagem(u"Código Inválido!"_s, u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    // Reached with an empty code only for the protocol form, because other callers were stopped by
    // the length check.
    if (codigo_.isEmpty())
        return;
    if (!ativo_) {
        ExibeMensagem(u"Este código está desativado!"_s, u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    termina();
}

void TfrmNCM::termina()
{
    if (codigo_.isEmpty())
        return;
    if (ModoGenero()) {
        // The bracket shows that the text had the expected shape. Without it the dialog is
        // rejected and the caller receives an empty code.
        if (codigo_.size() >= 4 && codigo_.at(3) == u'(') {
            const QString texto = ui->cbGenero->currentText();
            nome_ = texto.mid(4, texto.size() - 5);
            codigo_ = codigo_.left(2);
            accept();
        } else {
            reject();
        }
        return;
    }
    // Lengths 4 and 6 are admitted here for the protocol form. Any other length closes the dialog
    // as a rejection, with no message.
    const int tamanho = int(codigo_.trimmed().size());
    if (tamanho == 8 || tamanho == 2 || tamanho == 4 || tamanho == 6) {
        nome_ = dm_->qrNCM->Active() && !dm_->qrNCM->IsEmpty() ? dm_->qrNCM->FieldByName(u"NOMNCM"_s).AsString()
                                                              : QString();
        accept();
    } else {
        reject();
    }
}

bool TfrmNCM::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(event)->key();
        // F12 acts as OK and is consumed even while the button is disabled.
        if (tecla == Qt::Key_F12) {
            if (ui->btOk->isEnabled())
                btOkClick();
            return true;
        }
        // Esc in a cell being edited undoes the edit; anywhere else it closes the dialog.
        if (tecla == Qt::Key_Escape && !ui->grNCM->indexWidget(ui->grNCM->currentIndex())) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
