/*
 * Searches the stock movements of one product by branch, stock and period, and shows them in a
 * grid that can be printed. Looking up the reference loads the product into the module's
 * LocalizaGrade, and Pesquisa takes the product's key from that query rather than from the typed
 * text. A search that succeeds locks the criteria until btCancelarClick closes the result and
 * frees them. A change in the branch, reference, stock or period closes an open result, and the
 * opening and closing of that result switch the print button.
 */
#include "stock/ljfhismov.h"
#include "ui_ljfhismov.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "lookups/ljlocalizadores.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljddomin.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfprinc_sessao.h"
#include "stock/ljdhismov.h"
#include "stock/ljrhismov.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QString>
#include <QToolButton>
#include <QWidget>

using namespace Qt::StringLiterals;

// The window created last; its destructor clears the pointer only if no newer window has taken it
// over.
TFrmhismov *Frmhismov = nullptr;

namespace {

constexpr int ListaFiliais = 31;
constexpr int ListaEstoques = 68;
constexpr int DiasSemPergunta = 90;

// A plain message, as the screen's checks show them.
void Mensagem(const QString &texto) { ShowMessageBox(texto, TFrmhismov::Caption, mb::OK); }

// Each entry is a field name with two numbers, the second of which is passed on twice: {10, 4}
// gives 10, 4 and again 4. A field the open query lacks is skipped.
void Campos(Query *q, std::initializer_list<std::pair<const char *, std::pair<int, int>>> formatos)
{
    for (const auto &[nome, f] : formatos)
        if (Field *campo = q->FindField(QString::fromLatin1(nome)))
            FormataCampoNumerico(campo, quint8(f.first), quint8(f.second), true, quint8(f.second));
}

} // namespace

TFrmhismov::TFrmhismov(QWidget *parent) : QWidget(parent), ui(new Ui::TFrmhismov)
{
    ui->setupUi(this);
    setObjectName(u"Frmhismov"_s);
    setWindowTitle(Caption);
    // Closing also deletes the window, so closeEvent is where the period has to be kept.
    setAttribute(Qt::WA_DeleteOnClose);
    Frmhismov = this;
    // Uses the registered module when there is one; otherwise the window makes its own and owns it
    // as its child.
    dm_ = DmHisMov ? DmHisMov : new TDmHisMov(this);
    ui->Splitter1->setSizes({269, 600});
    ui->pnlCriterios->setMinimumWidth(269);

    ui->cbOrdenacao->addItems({u"Data"_s, u"Natureza e Data"_s, u"Quantidade e Data"_s});
    ui->GrdEstoque->SetDataSet(dm_->qrDin_Estoque);
    ui->GrdEstoque->SetSelected({u"SALANT\t12\tSaldo~Anterior\tF"_s, u"QTDMOV\t10\tQtd.\tF"_s,
                                 u"SALATU\t12\tSaldo~Atual\tF"_s, u"VLRMOV\t12\tValor~Movimento\tF"_s,
                                 u"DATMOV\t18\tData\tF"_s, u"DOCUME\t16\tDocumento\tF"_s,
                                 u"NATURE\t22\tNatureza\tF"_s, u"APEUSU\t10\tUsuário\tF"_s,
                                 u"SITUACAO\t10\tSituação\tF"_s, u"NOMCLI\t25\tNome/Razão Social\tF"_s,
                                 u"ULTNOM\t20\tSobrenome/Fantasia\tF"_s, u"MOVIMENTA_ESTOQUE\t9\tMovimenta\tF"_s});
    ui->GrdEstoque->SetReadOnly(true);
    ui->GrdEstoque->SetTitleLines(2);
    // cancelled rows, and rows that move no stock, on the button face
    ui->GrdEstoque->SetOnCellColor([](const GridCellInfo &celula, GridCellColors &cores) {
        if (celula.Value(u"SITMOV"_s).toString() == u"C"_s)
            cores.background = CorDesabilitado();
    });
    // These two hooks hold this window and its controls, while a shared module outlives both; the
    // destructor has to remove them.
    dm_->qrDin_Estoque->AfterOpen = [this](Query &) { ui->Btimprimir->setEnabled(true); };
    dm_->qrDin_Estoque->AfterClose = [this](Query &) { ui->Btimprimir->setEnabled(false); };

    connect(ui->btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(ui->btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(ui->Btimprimir, &QPushButton::clicked, this, [this] { BtimprimirClick(); });
    connect(ui->btRefpro, &QToolButton::clicked, this, [this] { EdrefproCustomDlg(); });
    connect(ui->Edrefpro, &QLineEdit::editingFinished, this, [this] { EdrefproExit(); });
    // textChanged also fires when the program sets the text, so clearing the box or filling it
    // from the locator closes the result too.
    connect(ui->Edrefpro, &QLineEdit::textChanged, this, [this] { FechaResultado(); });
    connect(ui->Edfilial, &QComboBox::currentIndexChanged, this, [this] { EdfilialChange(); });
    connect(ui->cbEstoque, &QComboBox::currentIndexChanged, this, [this] { FechaResultado(); });
    connect(ui->Edperiodo1, &QDateEdit::dateChanged, this, [this] { FechaResultado(); });
    connect(ui->Edperiodo2, &QDateEdit::dateChanged, this, [this] { FechaResultado(); });

    // The search button waits for a reference that exists, the print button for an open result,
    // and the cancel button for a finished search.
    for (QPushButton *b : {ui->btPesquisar, ui->Btimprimir, ui->btCancelar})
        b->setEnabled(false);
    TravaCriterios(false);
    // Installed on every child as well, so that the function keys work wherever the focus is.
    // Controls added after this loop would not be covered.
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

TFrmhismov::~TFrmhismov()
{
    // Removed before anything is closed or deleted, since a later open or close of the query would
    // call into a window that is gone.
    dm_->qrDin_Estoque->AfterOpen = nullptr;
    dm_->qrDin_Estoque->AfterClose = nullptr;
    // A shared module stays alive and must not keep this window's data open; the window's own
    // module is deleted with it.
    if (dm_ == DmHisMov)
        dm_->Fecha();
    if (Frmhismov == this)
        Frmhismov = nullptr;
    delete ui;
}

void TFrmhismov::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The lists and defaults are set on the first showing alone, so hiding and showing the window
    // again keeps what the user chose.
    if (mostrada_)
        return;
    mostrada_ = true;
    // Filling the boxes would otherwise run their change handlers.
    const QSignalBlocker b1(ui->Edfilial), b2(ui->cbEstoque), b3(ui->Edperiodo1), b4(ui->Edperiodo2);
    PreencheComboDominio(ui->Edfilial, ListaFiliais);
    PreencheComboDominio(ui->cbEstoque, ListaEstoques);
    // With a single stock there is nothing to choose; with more, the choice is checked by
    // Pesquisa.
    if (ui->cbEstoque->count() == 1)
        ui->cbEstoque->setCurrentIndex(0);
    // The period comes from the last window closed, through the two session dates written by
    // closeEvent; until they are valid, today stands for both ends.
    ui->Edperiodo1->setDate(DataInicialPeriodo.isValid() ? DataInicialPeriodo : QDate::currentDate());
    ui->Edperiodo2->setDate(DataFinalPeriodo.isValid() ? DataFinalPeriodo : QDate::currentDate());
    ui->cbOrdenacao->setCurrentIndex(0);
    ui->Edfilial->setFocus();
}

void TFrmhismov::closeEvent(QCloseEvent *event)
{
    DataInicialPeriodo = ui->Edperiodo1->date();
    DataFinalPeriodo = ui->Edperiodo2->date();
    dm_->Fecha();
    dm_->LocalizaGrade->Close();
    QWidget::closeEvent(event);
}

// Shared by the change handlers of the criteria and by the failed search; does nothing when no
// result is open. The order box is not connected to it and counts from the next search on.
void TFrmhismov::FechaResultado()
{
    if (dm_->qrDin_Estoque->Active())
        dm_->qrDin_Estoque->Close();
}

void TFrmhismov::EdfilialChange() { FechaResultado(); }

void TFrmhismov::LimpaProduto()
{
    ui->Lblnomdiv->clear();
    ui->lblnomsub->clear();
    for (QLineEdit *e : {ui->edDesmat, ui->edEspmat, ui->edItediv, ui->edItesub, ui->edUnimed})
        e->clear();
}

// Needs LocalizaGrade open on the product's row. The two names become captions for their boxes:
// trailing blanks are cut and a colon added, so "Cor   " shows as "Cor:".
void TFrmhismov::MostraProduto()
{
    Query *g = dm_->LocalizaGrade;
    ui->edDesmat->setText(g->FieldByName(u"DESMAT"_s).AsString());
    ui->edEspmat->setText(g->FieldByName(u"ESPMAT"_s).AsString());
    ui->edItediv->setText(g->FieldByName(u"ITEDIV"_s).AsString());
    ui->edItesub->setText(g->FieldByName(u"ITESUB"_s).AsString());
    ui->edUnimed->setText(g->FieldByName(u"UNIMED"_s).AsString());
    ui->Lblnomdiv->setText(g->FieldByName(u"NOMDIV"_s).AsString().trimmed() + u":"_s);
    ui->lblnomsub->setText(g->FieldByName(u"NOMSUB"_s).AsString().trimmed() + u":"_s);
}

// Looks the typed reference up and shows its product. It runs on leaving the box, on Enter, after
// the locator, and from Pesquisa when the product query is closed. A blank box is accepted
// silently here, so that the user can move through it; Pesquisa is what demands a reference.
void TFrmhismov::EdrefproExit()
{
    const QString referencia = ui->Edrefpro->text();
    if (referencia.trimmed().isEmpty())
        return;
    bool achou = false;
    try {
        achou = dm_->AbreGrade(referencia);
    } catch (const EDatabaseError &erro) {
        TfrmMsgDBError::TrataExcecaoAplicacao(erro);
        return;
    }
    if (!achou) {
        Mensagem(u"A Referência não existe!..."_s);
        // While the criteria are locked the box is disabled and cannot take the focus.
        if (ui->Edrefpro->isEnabled())
            ui->Edrefpro->setFocus();
        LimpaProduto();
        return;
    }
    ui->btPesquisar->setEnabled(true);
    if (ui->Edperiodo1->isEnabled())
        ui->Edperiodo1->setFocus();
    MostraProduto();
}

// The :: picks the global locator and not the module's query of the same name. The locator hands
// the choice back through its argument; without a choice the box stays as it was.
void TFrmhismov::LocalizaProduto(const QString &texto)
{
    QString referencia = texto;
    if (::LocalizaGrade(referencia, false))
        ui->Edrefpro->setText(referencia.trimmed());
}

void TFrmhismov::EdrefproCustomDlg()
{
    // Emptied first, so that a box still blank after the locator means nothing was chosen.
    ui->Edrefpro->clear();
    LocalizaProduto(QString());
    if (ui->Edrefpro->text().trimmed().isEmpty()) {
        Mensagem(u"Nenhum registro encontrado!..."_s);
        dm_->LocalizaGrade->Close();
        LimpaProduto();
        return;
    }
    // Setting the text from code does not emit editingFinished, so the lookup has to be called
    // here.
    EdrefproExit();
}

void TFrmhismov::TravaCriterios(bool trava)
{
    // The first list is everything that is locked. The second holds the criteria Pesquisa insists
    // on, which get the colour of required fields when free; the order always has a default and
    // gets the plain one.
    for (QWidget *c : std::initializer_list<QWidget *>{ui->Edfilial, ui->Edrefpro, ui->btRefpro, ui->edDesmat,
                                                        ui->edEspmat, ui->edItediv, ui->edItesub, ui->edUnimed,
                                                        ui->cbEstoque, ui->Edperiodo1, ui->Edperiodo2,
                                                        ui->cbOrdenacao})
        c->setEnabled(!trava);
    for (QWidget *c : std::initializer_list<QWidget *>{ui->Edfilial, ui->Edrefpro, ui->cbEstoque, ui->Edperiodo1,
                                                        ui->Edperiodo2})
        PintaFundo(c, trava ? CorDesabilitado() : CorObrigatorio());
    PintaFundo(ui->cbOrdenacao, trava ? CorDesabilitado() : CorHabilitado());
}

void TFrmhismov::btPesquisarClick()
{
    if (!ui->btPesquisar->isEnabled())
        return;
    try {
        Pesquisa();
    } catch (const EDatabaseError &erro) {
        // A search that fails partway leaves no result behind. The criteria are still free at this
        // point, because Pesquisa locks them as its last step.
        FechaResultado();
        TfrmMsgDBError::TrataExcecaoAplicacao(erro);
    }
}

// Checks the criteria one by one, then opens the result. False means a check failed or the user
// declined, and no new result was opened; database errors pass through to btPesquisarClick.
bool TFrmhismov::Pesquisa()
{
    auto para = [](const QString &texto, QWidget *foco) {
        Mensagem(texto);
        if (foco->isEnabled())
            foco->setFocus();
        return false;
    };
    if (ui->Edfilial->currentText().isEmpty())
        return para(u"Informe a Filial!..."_s, ui->Edfilial);
    // After a cancel the reference is still in its box but its query is closed, so the product is
    // looked up again before its key is needed.
    if (!dm_->LocalizaGrade->Active())
        EdrefproExit();
    if (ui->Edrefpro->text().trimmed().isEmpty())
        return para(u"Informe a Referência!..."_s, ui->Edrefpro);
    // No message here, as the failed lookup has already shown its own.
    if (!dm_->LocalizaGrade->Active() || dm_->LocalizaGrade->IsEmpty())
        return false;
    if (ui->cbEstoque->currentText().isEmpty())
        return para(u"Informe o Estoque!..."_s, ui->cbEstoque);
    const QDate inicio = ui->Edperiodo1->date();
    const QDate fim = ui->Edperiodo2->date();
    if (DataEmBranco(ui->Edperiodo1))
        return para(u"Informe o Período Inicial!..."_s, ui->Edperiodo1);
    if (DataEmBranco(ui->Edperiodo2))
        return para(u"Informe o Período Final!..."_s, ui->Edperiodo2);
    // Equal dates pass and give a period of one day.
    if (fim < inicio)
        return para(u"O Período Inicial deve ser menor do que o Período Final!..."_s, ui->Edperiodo1);
    if (dm_->EhKit(ui->Edrefpro->text()))
        return para(u"O produto informado é um Kit! Movimentação apenas dos produtos que compõem este Kit!"_s,
                    ui->Edrefpro);
    // Counts the days between the two dates: 1 January to 1 April of a common year is 90 and
    // starts at once, while 2 April makes 91 and asks first.
    if (inicio.daysTo(fim) > DiasSemPergunta
        && ExibeMensagem(u"Esta pesquisa fará uma busca demorada. Confirma mesmo assim?"_s, Caption,
                         TipoMensagem::Pergunta) != mb::IDYES)
        return false;

    Query *g = dm_->LocalizaGrade;
    CriteriosHistorico c;
    c.filmat = g->FieldByName(u"FILMAT"_s).AsString();
    c.codmat = g->FieldByName(u"CODMAT"_s).AsString();
    c.codcor = g->FieldByName(u"CODCOR"_s).AsInteger();
    c.codtam = g->FieldByName(u"CODTAM"_s).AsInteger();
    c.codfil = ValorComboDominio(ui->Edfilial);
    c.codmul = ValorComboDominio(ui->cbEstoque);
    c.inicio = inicio;
    c.fim = fim;
    // The index is cast directly, so the entries of cbOrdenacao must stay in the order of
    // OrdemHistorico. No selection gives -1, which is raised to 0.
    c.ordem = OrdemHistorico(qMax(0, ui->cbOrdenacao->currentIndex()));

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard gives the cursor back on an exception as well; without it a failed search would
    // leave the wait cursor on the whole application.
    const auto volta = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    {
        // the result opens without the criteria's change handlers closing it again
        const QSignalBlocker bloqueio(ui->Edrefpro);
        dm_->Pesquisa(c);
    }
    Query *q = dm_->qrDin_Estoque;
    // In the other orders neighbouring rows need not be consecutive movements, so the previous
    // balance is hidden.
    if (Field *f = q->FindField(u"SALANT"_s))
        f->SetVisible(c.ordem == OrdemHistorico::Data);
    Campos(q, {{"QTDMOV", {10, 4}}, {"VLRMOV", {10, 2}}, {"SALANT", {12, 4}}, {"SALATU", {12, 4}},
               {"CUSREP", {10, 4}}});
    // Comes after the visibility and the formats are set, so that the grid picks both up.
    ui->GrdEstoque->RefreshColumns();
    ui->btCancelar->setEnabled(true);
    ui->btPesquisar->setEnabled(false);
    // The focus leaves the criteria before they are disabled; Qt would otherwise move it to
    // another control by itself.
    ui->GrdEstoque->setFocus();
    TravaCriterios(true);
    return true;
}

// Closes the result and the product but leaves the typed criteria, so they can be adjusted and
// searched again.
void TFrmhismov::btCancelarClick()
{
    dm_->Fecha();
    dm_->LocalizaGrade->Close();
    ui->btCancelar->setEnabled(false);
    ui->btPesquisar->setEnabled(true);
    TravaCriterios(false);
}

void TFrmhismov::BtimprimirClick()
{
    if (!ui->Btimprimir->isEnabled())
        return;
    // Printing needs an open result, and the criteria are locked while one is shown, so these
    // dates are the ones searched with.
    TrelHisMov::Imprime(*dm_, ui->Edperiodo1->date(), ui->Edperiodo2->date(), this);
}

// True means the key is used up. F4 and F8 are consumed even when their button is disabled, which
// also keeps F4 from dropping down the list of a focused combo box.
bool TFrmhismov::TrataTecla(int tecla)
{
    switch (tecla) {
    case Qt::Key_F4:
        if (ui->btPesquisar->isEnabled())
            btPesquisarClick();
        return true;
    case Qt::Key_F8:
        if (ui->Btimprimir->isEnabled())
            BtimprimirClick();
        return true;
    case Qt::Key_Escape:
        // Works in two stages: the first Escape closes a shown result, the next one closes the
        // window.
        if (ui->btCancelar->isEnabled())
            btCancelarClick();
        else
            close();
        return true;
    default:
        return false;
    }
}

bool TFrmhismov::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() != QEvent::KeyPress)
        return QWidget::eventFilter(objeto, evento);
    auto *tecla = static_cast<QKeyEvent *>(evento);
    // A key held down acts once, so a held F4 does not start a second search; Return is the
    // exception.
    if (tecla->isAutoRepeat() && tecla->key() != Qt::Key_Return)
        return true;
    if (TrataTecla(tecla->key()))
        return true;
    // Enter moves on through the controls as Tab does, but the grid and its inner widgets keep it
    // for themselves.
    if ((tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) && objeto != ui->GrdEstoque
        && !ui->GrdEstoque->isAncestorOf(qobject_cast<QWidget *>(objeto))) {
        if (objeto == ui->Edrefpro && !ui->Edrefpro->text().trimmed().isEmpty()) {
            // the leave step moves the focus itself; the box leaving does not run it twice
            const QSignalBlocker bloqueio(ui->Edrefpro);
            EdrefproExit();
            return true;
        }
        focusNextChild();
        return true;
    }
    return QWidget::eventFilter(objeto, evento);
}

void RegistraFormularioHistoricoMovimentacao()
{
    RegistraFormulario(u"frmHisMov"_s, [](QWidget *parent) { return new TFrmhismov(parent); });
    // A module created this way is the one later windows share.
    RegistraObjeto(u"DmHisMov"_s, [](QObject *owner) {
        auto *dm = new TDmHisMov(owner);
        DmHisMov = dm;
        // The pointer is only compared, never followed, as the object is already being destroyed;
        // a newer module that took its place is left alone.
        QObject::connect(dm, &QObject::destroyed, [dm] {
            if (DmHisMov == dm)
                DmHisMov = nullptr;
        });
        return dm;
    });
}
