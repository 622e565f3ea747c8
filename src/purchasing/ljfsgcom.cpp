// The suggestion dialog's frame: creation, the entry, the filter controls and their check
// boxes, the three screen states, the settings, the lookups, the keys, Cancel, clearing the
// filters, OK and closing. The search and the result's views are in ljfsgcom_pesquisa.cpp.
#include "purchasing/ljfsgcom.h"
#include "ui_ljfsgcom.h"

#include "foundation/ljspliter.h"
#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_grade.h"
#include "foundation/ljufnger_ini.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljutravacontroles.h"
#include "lookups/ljflccla.h"
#include "lookups/ljlocalizadores.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/uppercase.h"
#include "platform/widgets/verticalscroll.h"
#include "purchasing/ljdsgcom.h"
#include "purchasing/ljusugcom_sql.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QMouseEvent>
#include <QObject>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVariant>
#include <QWidget>
#include <memory>

using namespace Qt::StringLiterals;

TFrmsugcom *Frmsugcom = nullptr;

namespace {

constexpr int ListaFiliais = 31;
constexpr int ListaDepartamentos = 4;
constexpr int PermissaoSugestao = 285;
constexpr int ComparativoEstoqueMaximo = 6;
// Stands for "no date" in the date pickers. The settings file writes that state as kDataVaziaIni,
// and TextoData and LeData translate between the two.
const QDate kDataVazia(1900, 1, 1);
const QString kDataVaziaIni = u"30/12/1899"_s;

QColor CorBotao() { return QApplication::palette().color(QPalette::Button); }
QColor CorJanela() { return QApplication::palette().color(QPalette::Base); }

// Changes the background of this one widget through a copy of its palette; the other colours stay
// as they were.
void Pinta(QWidget *w, const QColor &cor)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, cor);
    w->setPalette(p);
}

// A date picker that may stay empty: its least date shows as a blank.
void PreparaData(QDateEdit *d)
{
    // Qt shows the special text only while the date equals the minimum, so the minimum and the
    // value must both be kDataVazia. The text is one space because an empty string would turn the
    // feature off.
    d->setMinimumDate(kDataVazia);
    d->setSpecialValueText(u" "_s);
    d->setDate(kDataVazia);
}

} // namespace

namespace sugcom {

// Raised by actions that have no implementation yet. It derives from Exception, so Confirmar
// catches it and shows the message, and Operacao keeps the bare name for code that needs to tell
// which action it was.
EOperacaoPendente::EOperacaoPendente(const QString &operacao)
    : Exception(u"A operação %1 da sugestão de compra ainda não está disponível."_s.arg(operacao)), Operacao(operacao)
{
}

QString TextoAndamento(int segundos)
{
    return u"Pesquisando... %1 s (Esc ou Cancelar interrompe a pesquisa)"_s.arg(segundos);
}

QString TextoTempoEsgotado(int limiteMs)
{
    // Whole seconds are written as seconds, with a singular for one: 1000 gives "1 segundo" and
    // 30000 gives "30 segundos". Values that are not whole seconds, such as 1500 or 500, are given
    // in milliseconds, so nothing is rounded.
    const QString limite = limiteMs >= 1000 && limiteMs % 1000 == 0
                               ? (limiteMs == 1000 ? u"1 segundo"_s : u"%1 segundos"_s.arg(limiteMs / 1000))
                               : u"%1 milissegundos"_s.arg(limiteMs);
    return u"A pesquisa não terminou dentro do tempo limite de "_s + limite
           + u" e foi cancelada.\r\nRestrinja os filtros (filiais, fornecedor, classes, período) e pesquise novamente."_s;
}

QString TextoErroBanco(const QString &sqlState)
{
    return u"O banco de dados não conseguiu executar a pesquisa (código %1). O texto do servidor foi gravado no "
           "registro de mensagens."_s.arg(sqlState);
}

} // namespace sugcom

// These defaults throw so that OK never reports items as added when no real action is plugged in:
// Confirmar shows the error and goes back to the result.
void AcoesSugestao::AtualizaUltimoPreco() { throw sugcom::EOperacaoPendente(u"AtualizaUltimoPreco"_s); }
void AcoesSugestao::InsereItensPedido() { throw sugcom::EOperacaoPendente(u"InsereItensPedido"_s); }
bool AcoesSugestao::ImprimeAoConfirmar() { return TFrmsugcom::Imprime; }
// Printing needs the dialog, which the constructor or SetAcoes puts in Dialogo; without it the
// action counts as pending.
void AcoesSugestao::ImprimeSugestao()
{
    if (!Dialogo)
        throw sugcom::EOperacaoPendente(u"ImprimeSugestao"_s);
    Dialogo->ImprimeSugestao();
}

// ---------------------------------------------------------------- the ticked combos

ComboMarcavel::ComboMarcavel(QComboBox *combo, QObject *parent) : QObject(parent), combo_(combo)
{
    // The combo gets a model of its own because check marks are stored per item in
    // Qt::CheckStateRole. DefineItens casts the model back to this type, so it must not be
    // replaced by another kind.
    combo_->setModel(new QStandardItemModel(combo_));
    // activated comes only from the user's choice, not from setCurrentIndex, so the reset inside
    // AtualizaTexto does not toggle the item again.
    connect(combo_, &QComboBox::activated, this, [this](int i) {
        Marca(i, !Marcado(i));
        AtualizaTexto();
    });
}

void ComboMarcavel::DefineItens(const QStringList &itens)
{
    auto *m = static_cast<QStandardItemModel *>(combo_->model());
    m->clear();
    for (const QString &item : itens) {
        // An item is "text<tab>value": "Centro\t01" shows Centro and keeps 01 as its value.
        // Without a tab the value is empty. Refilling the list drops the earlier ticks, as each
        // new item starts unticked.
        auto *linha = new QStandardItem(item.section(u'\t', 0, 0));
        linha->setData(item.section(u'\t', 1), Qt::UserRole);
        linha->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        linha->setData(Qt::Unchecked, Qt::CheckStateRole);
        m->appendRow(linha);
    }
    AtualizaTexto();
}

int ComboMarcavel::Count() const { return combo_->count(); }

bool ComboMarcavel::Marcado(int i) const
{
    // An index outside the list has no data, which reads as 0 and therefore as not ticked.
    return combo_->itemData(i, Qt::CheckStateRole).toInt() == Qt::Checked;
}

void ComboMarcavel::Marca(int i, bool marcado)
{
    // Indexes outside the list are ignored, so callers need not check them. The summary text is
    // not refreshed here: callers that tick several items call AtualizaTexto once at the end.
    if (i >= 0 && i < Count())
        combo_->setItemData(i, marcado ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

QString ComboMarcavel::Valor(int i) const { return combo_->itemData(i, Qt::UserRole).toString(); }

// Gives the values in list order, whatever the order in which they were ticked; an empty list
// means nothing is ticked.
QStringList ComboMarcavel::ValoresMarcados() const
{
    QStringList v;
    for (int i = 0; i < Count(); ++i)
        if (Marcado(i))
            v << Valor(i);
    return v;
}

void ComboMarcavel::MarcaTodos()
{
    for (int i = 0; i < Count(); ++i)
        Marca(i, true);
    AtualizaTexto();
}

void ComboMarcavel::DesmarcaTodos()
{
    for (int i = 0; i < Count(); ++i)
        Marca(i, false);
    AtualizaTexto();
}

void ComboMarcavel::Inverte()
{
    for (int i = 0; i < Count(); ++i)
        Marca(i, !Marcado(i));
    AtualizaTexto();
}

// The noun comes from the combo's tool tip: with the tool tip "Filial" and three ticks the text is
// "3 Filial(s) selecionada(s)". No ticks give an empty text.
QString ComboMarcavel::Resumo() const
{
    const int n = int(ValoresMarcados().size());
    return n == 0 ? QString() : u"%1 %2(s) selecionada(s)"_s.arg(n).arg(combo_->toolTip());
}

void ComboMarcavel::AtualizaTexto()
{
    // The placeholder is visible only while no item is current, so the selection is cleared before
    // the summary is set.
    combo_->setCurrentIndex(-1);
    combo_->setPlaceholderText(Resumo());
}

// ---------------------------------------------------------------- creation

TFrmsugcom::TFrmsugcom(QWidget *parent, TDmsugcom *dados)
    : QDialog(parent), ui(std::make_unique<Ui::TFrmsugcom>()), configuracao_(std::make_unique<TConfiguracaoSugestao>())
{
    // The data module is the one passed in, else the global Dmsugcom, else one created here. Only
    // that last one is owned, through dmProprio_, and goes away with the dialog; the others must
    // outlive it.
    if (!dados) {
        dados = Dmsugcom;
        if (!dados) {
            dmProprio_ = std::make_unique<TDmsugcom>();
            dados = dmProprio_.get();
        }
    }
    dm_ = dados;
    ui->setupUi(this);
    setObjectName(u"Frmsugcom"_s);
    // the two tallest filter pages scroll: the dialog fits a 1366 x 768 screen
    ScrollVertically(ui->pnSugestao);
    ScrollVertically(ui->pnProdutos);
    // Done before the controls are prepared, so the default actions can print through this dialog
    // even if SetAcoes is not called.
    acoesPadrao_.Dialogo = this;
    preparaControles();
    ligaEventos();
    criaMenuPrincipal();
}

// Null goes back to the default actions. The dialog keeps a plain pointer and does not delete it,
// so the object passed in must live as long as the dialog may use it.
void TFrmsugcom::SetAcoes(AcoesSugestao *acoes)
{
    acoes_ = acoes ? acoes : &acoesPadrao_;
    acoes_->Dialogo = this;
}

TFrmsugcom::~TFrmsugcom()
{
    // The global is cleared only if it points to this dialog, so destroying another instance
    // leaves it alone. ExecutaSugestao creates a new dialog when it finds null.
    if (Frmsugcom == this)
        Frmsugcom = nullptr;
}

void TFrmsugcom::preparaControles()
{
    filiais_ = new ComboMarcavel(ui->ComboFil, this);
    estoques_ = new ComboMarcavel(ui->cb_Estoques, this);
    for (QDateEdit *d : {ui->DtEstoque, ui->dtVenDe, ui->dtVenAte, ui->dtProporcionalIni, ui->dtProporcionalFim,
                         ui->dtDatDesde})
        PreparaData(d);
    // The second text is the code behind the choice: aplicaComparativo6 looks up "PP" by it. The
    // settings store the position instead, with 2 (any balance) as the default, so changing this
    // order would change the meaning of saved settings.
    ui->CmbSaldo->addItem(u"Mínimo (Somente se atingiu o mínimo)"_s, u"AM"_s);
    ui->CmbSaldo->addItem(u"Ponto de Pedido (Somente se atingiu o Ponto do Pedido)"_s, u"PP"_s);
    ui->CmbSaldo->addItem(u"Qualquer saldo"_s, u"QS"_s);
    // Text and data are the same letter because the settings save and look up these combos by
    // their data.
    for (const char *letra : {"A", "B", "C"})
        ui->cb_Abc->addItem(QString::fromLatin1(letra), QString::fromLatin1(letra));
    for (const char *letra : {"X", "Y", "Z"})
        ui->cb_Xyz->addItem(QString::fromLatin1(letra), QString::fromLatin1(letra));
    // the growth and the supplier order limits stay as typed: the search's checks read them as
    // every typed number is read, refusing what is no number there
    for (QLineEdit *e : {ui->edMarIni, ui->edMarCon, ui->edProdutoInicia, ui->edProdutoCom})
        e->setValidator(new UpperCaseValidator(e));
    ui->Gridprodutos->setObjectName(u"Gridprodutos"_s);
    ui->Gridprodutos->SetTitleLines(2);
    ui->Gridprodutos->SetReadOnly(false);
    ui->Gridprodutos->SetAllowEditing(true);
    ui->Gridprodutos->SetAllowInsert(false);
    ui->Gridprodutos->SetAllowDelete(false);
    // The grid is editable while inserting and deleting are off: the buyer can adjust the rows
    // that were found, but not change which rows there are.
    ui->Gridprodutos->SetDataSet(dm_->qrDim_Pesquisa);
    // a last price below zero (as the grid read it through the field) is refused as typed: OK
    // writes the typed prices to the grade items
    ui->Gridprodutos->OnCellWrite = [](const QString &campo, const QVariant &valor) {
        // Returning true refuses the value and false lets it through. Other columns, an emptied
        // cell and text that is not a number pass on from here; for PRECOM, 0 is accepted and
        // -0.01 is refused with the message.
        if (campo.compare(u"PRECOM"_s, Qt::CaseInsensitive) != 0 || valor.isNull())
            return false;
        bool numero = false;
        const double preco = valor.toDouble(&numero);
        if (!numero || preco >= 0)
            return false;
        ExibeMensagem(u"O \"Último Preço\" não pode ser negativo."_s, u"Aviso"_s, TipoMensagem::Aviso);
        return true;
    };
    ui->grdSaldo->SetTitleLines(2);
    ui->grdSaldo->SetReadOnly(true);
    ui->grdSaldo->SetShowFooter(true);
    ui->grdSaldo->SetDataSet(dm_->qrDin_saldo);

    pmGridColumn_ = new QMenu(this);
    pmGridColumn_->setObjectName(u"pmGridColumn"_s);
    ui->btColunas->setMenu(pmGridColumn_);

    // the running search's progress, beside the button that stops it
    searchProgress_ = new QProgressBar(ui->pnlRodape);
    searchProgress_->setObjectName(u"searchProgress"_s);
    // A range of 0 to 0 makes Qt show a busy bar with no percentage, as the length of a search is
    // not known beforehand.
    searchProgress_->setRange(0, 0);
    searchProgress_->setTextVisible(false);
    searchProgress_->setMaximumWidth(160);
    searchProgress_->hide();
    searchElapsed_ = new QLabel(ui->pnlRodape);
    searchElapsed_->setObjectName(u"searchElapsed"_s);
    // the text wraps in the room the footer has: shown, it never widens the dialog past the screen
    searchElapsed_->setWordWrap(true);
    searchElapsed_->hide();
    // Both widgets go in at the same position, so the second pushes the first to the right: the
    // footer reads progress bar, elapsed time, Cancel button.
    const int posicaoCancelar = ui->layRodape->indexOf(ui->btCancelar);
    ui->layRodape->insertWidget(posicaoCancelar, searchElapsed_);
    ui->layRodape->insertWidget(posicaoCancelar, searchProgress_);

    // the two splitters: the filter panel on the left, the tax defaults at the bottom
    splitterFiltros_ = new TljSplitter(this, alLeft);
    splitterFiltros_->setObjectName(u"ljSplitterFiltros"_s);
    // Position 1 puts the bar right after the layout's first item, the panel on the left. The same
    // is done in the result layout for the bottom bar.
    ui->layPrincipal->insertWidget(1, splitterFiltros_);
    // each bar touches the panel it collapses
    ui->layPrincipal->setSpacing(0);
    ui->layResultado->setSpacing(0);
    splitterInferior_ = new TljSplitter(ui->pnlResultado, alBottom);
    splitterInferior_->setObjectName(u"ljSplitterInferior"_s);
    ui->layResultado->insertWidget(1, splitterInferior_);

    // every control's keys pass through the dialog
    installEventFilter(this);
    // findChildren sees only the widgets that exist now, so this runs after the splitters, the
    // progress bar and the label are created. A widget added later would need the filter installed
    // on it.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    // The hand cursor shows that the class names can be clicked; eventFilter passes the click on
    // to their check boxes.
    for (QLabel *l : {ui->DBTextClass1, ui->DBTextClass2, ui->DBTextClass3, ui->DBTextClass4})
        l->setCursor(Qt::PointingHandCursor);
}

void TFrmsugcom::ligaEventos()
{
    // Connects through lambdas, so the buttons and the keyboard shortcuts in eventFilter end up in
    // the same methods.
    connect(ui->btPesquisar, &QPushButton::clicked, this, [this] { Pesquisar(); });
    connect(ui->btLimpar, &QPushButton::clicked, this, [this] { LimparFiltros(); });
    connect(ui->btCancelar, &QPushButton::clicked, this, [this] { Cancelar(); });
    connect(ui->btOK, &QPushButton::clicked, this, [this] { Confirmar(); });
    connect(ui->btMarcarFil, &QPushButton::clicked, this, [this] { filiais_->MarcaTodos(); });
    connect(ui->btDesmarcarFil, &QPushButton::clicked, this, [this] { filiais_->DesmarcaTodos(); });
    connect(ui->btInverterFil, &QPushButton::clicked, this, [this] { filiais_->Inverte(); });
    connect(ui->btMarcarEst, &QPushButton::clicked, this, [this] { estoques_->MarcaTodos(); });
    connect(ui->btDesmarcarEst, &QPushButton::clicked, this, [this] { estoques_->DesmarcaTodos(); });
    connect(ui->btInverterEst, &QPushButton::clicked, this, [this] { estoques_->Inverte(); });
    // clicked, and not toggled, is used because it does not fire on setChecked. CarregaFiltros can
    // therefore tick and untick boxes without caixaMarcada clearing fields.
    for (QCheckBox *c : {ui->CheckBoxFil, ui->CheckBoxDepto, ui->CheckBoxClasse1, ui->CheckBoxClasse2,
                         ui->CheckBoxClasse3, ui->CheckBoxClasse4, ui->CheckBoxFornecedor, ui->CheckBoxMarca,
                         ui->ck_Classe, ui->ck_Abc, ui->ck_Xyz, ui->CBOrdemFornecedor, ui->cb_MultEstoques,
                         ui->CheckBoxGiroEstoque})
        connect(c, &QCheckBox::clicked, this, [this, c] { caixaMarcada(c); });
    // activated fires on the user's choice only; when CarregaFiltros selects the comparison it has
    // to set comparativo_ itself.
    connect(ui->Cmbcomparativo, &QComboBox::activated, this, [this] { comparativoMudou(); });
    connect(ui->btComboDlgFornecedor, &QToolButton::clicked, this, [this] { localizaFornecedor(true); });
    connect(ui->btComboDlgMarca, &QToolButton::clicked, this, [this] { localizaProdutor(true); });
    connect(ui->btcbdSeqcla, &QToolButton::clicked, this, [this] { localizaClassificacao(true); });
    // editingFinished also fires when the user merely leaves the field. isModified limits the
    // lookup to text that was really typed, as setText clears that mark.
    connect(ui->ComboDlgFornecedor, &QLineEdit::editingFinished, this, [this] {
        if (ui->ComboDlgFornecedor->isModified())
            localizaFornecedor(false);
    });
    connect(ui->ComboDlgMarca, &QLineEdit::editingFinished, this, [this] {
        if (ui->ComboDlgMarca->isModified())
            localizaProdutor(false);
    });
    connect(ui->cbdSeqcla, &QLineEdit::editingFinished, this, [this] {
        if (ui->cbdSeqcla->isModified())
            localizaClassificacao(false);
    });
    // toggled fires on setChecked as well, which closeEvent relies on to undo the zoom and the
    // stock view by unticking their buttons.
    connect(ui->btZoom, &QToolButton::toggled, this, [this](bool on) { alternaZoom(on); });
    connect(ui->btHistorico, &QToolButton::clicked, this, [this] { abreHistorico(); });
    connect(ui->btFiltrar, &QToolButton::toggled, this, [this](bool on) { dm_->qrDim_Pesquisa->SetFiltered(on); });
    connect(ui->bt_Tracking, &QToolButton::toggled, this, [this] { ui->Gridprodutos->viewport()->update(); });
    connect(ui->btEstoque, &QToolButton::toggled, this, [this](bool on) { alternaEstoque(on); });
    // Unticking sets both rates to 0 before alternaCadastrado runs, so that method already finds
    // the new values.
    connect(ui->chkCadastrado, &QCheckBox::clicked, this, [this](bool marcado) {
        if (!marcado) {
            ui->spnICM->setValue(0);
            ui->spnIPI->setValue(0);
        }
        alternaCadastrado();
    });
    connect(dm_->qrDim_Pesquisa, &Query::scrolled, this, [this] { linhaMudou(); });
}

// ---------------------------------------------------------------- entry and show

bool TFrmsugcom::ExecutaSugestao(const QString &filfor, const QString &codfor, double icms, double ipi)
{
    // Checked before the dialog is created, so a user without the permission costs no dialog.
    // Executa repeats the check because it can be called directly on an existing dialog.
    if (!TemPermissao(PermissaoSugestao)) {
        ExibeMensagem(u"Usuário sem permissão \"285 - Acesso a sugestão de compra\""_s, u"Aviso"_s,
                      TipoMensagem::Aviso);
        return false;
    }
    // The dialog is created once and kept for later calls; showEvent reloads its lists and filters
    // each time it is shown.
    if (!Frmsugcom)
        Frmsugcom = new TFrmsugcom;
    return Frmsugcom->Executa(filfor, codfor, icms, ipi);
}

bool TFrmsugcom::Executa(const QString &filfor, const QString &codfor, double icms, double ipi)
{
    if (!TemPermissao(PermissaoSugestao)) {
        ExibeMensagem(u"Usuário sem permissão \"285 - Acesso a sugestão de compra\""_s, u"Aviso"_s,
                      TipoMensagem::Aviso);
        return false;
    }
    // Only rates above zero are taken over, cut to whole numbers: 17.5 becomes 17. Zero leaves the
    // field with its current value.
    if (icms > 0)
        ui->spnICM->setValue(int(icms));
    if (ipi > 0)
        ui->spnIPI->setValue(int(ipi));
    try {
        dm_->CFG->Close();
        const QList<bool> configuradas = dm_->ClassesConfiguradas();
        const QList<QCheckBox *> caixas{ui->CheckBoxClasse1, ui->CheckBoxClasse2, ui->CheckBoxClasse3,
                                        ui->CheckBoxClasse4};
        // A class that is not configured has its box disabled. aplicaCaixas looks at that too, so
        // its combo stays disabled even if the saved settings tick the box.
        for (int n = 0; n < 4; ++n)
            caixas.at(n)->setEnabled(configuradas.at(n));
        // A blank branch code means that no supplier was given. Otherwise the code is kept exactly
        // as received, padding included, because presetFornecedor looks it up in the combo's data.
        filforEntrada_ = filfor.trimmed().isEmpty() ? QString() : filfor;
        codforEntrada_ = codfor;
        // Cleared before the dialog opens. If showEvent fails it sets the flag, and Executa then
        // returns false whatever the dialog's result is.
        falhaPreparo_ = false;
        const int resultado = ExecModal(*this);
        return !falhaPreparo_ && resultado == QDialog::Accepted;
    } catch (const std::exception &e) {
        const auto *ex = dynamic_cast<const Exception *>(&e);
        ExibeMensagem(u"Não foi possível preparar os filtros.\r\n"_s
                          + (ex ? ex->Message() : QString::fromLocal8Bit(e.what())),
                      u"Erro"_s, TipoMensagem::Erro);
        return false;
    }
}

void TFrmsugcom::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored. Preparing everything again then would throw away the filters being typed.
    if (event->spontaneous())
        return;
    try {
        dm_->AbreCFG();
        for (Query *q : {dm_->qr_Estoques, dm_->qrTPR1, dm_->qrTPR2}) {
            // Closing before opening makes the lists read again, so stock and price tables changed
            // since the last time appear.
            q->Close();
            q->Open();
        }
        // The order matters: combos are filled first because CarregaFiltros selects among their
        // items, and the panel is unlocked before values go in. presetFornecedor then overrides
        // the saved supplier with the caller's, and the second entraEstado enables the fields
        // according to the boxes and the comparison just loaded.
        preencheCombos();
        montaColunasSaldo();
        entraEstado(Estado::Filtro);
        CarregaFiltros();
        presetFornecedor();
        entraEstado(Estado::Filtro);
        restauraFiltros();
        mostraAba(0, ui->Cmbcomparativo);
    } catch (const std::exception &e) {
        // the filters could not be prepared: said so, and the dialog closes
        falhaPreparo_ = true;
        ExibeMensagem(u"Não foi possível preparar os filtros.\r\n"_s + ExceptionText(e), u"Erro"_s, TipoMensagem::Erro);
        // The dialog is still being shown at this point, so the closing waits for the next turn of
        // the event loop.
        QTimer::singleShot(0, this, [this] { reject(); });
    }
}

void TFrmsugcom::preencheCombos()
{
    {
        // Clearing and filling the combo would otherwise send index changes for choices the user
        // did not make. The position goes in as the item's data and becomes comparativo_ later.
        const QSignalBlocker b(ui->Cmbcomparativo);
        ui->Cmbcomparativo->clear();
        const QStringList textos = TextosComparativo();
        for (int i = 0; i < textos.size(); ++i)
            ui->Cmbcomparativo->addItem(textos.at(i), i);
        ui->Cmbcomparativo->setCurrentIndex(-1);
    }
    // The domain helper fills combo boxes only, so a temporary one receives the branches and its
    // rows are turned into the "text<tab>value" form that DefineItens takes.
    QComboBox filiais;
    PreencheComboDominio(&filiais, ListaFiliais);
    QStringList itens;
    for (int i = 0; i < filiais.count(); ++i)
        itens << filiais.itemText(i) + u'\t' + filiais.itemData(i).toString();
    filiais_->DefineItens(itens);
    for (QComboBox *c : {ui->edMarcaFil, ui->edFornecedorFil, ui->cbFilcla})
        PreencheComboDominio(c, ListaFiliais);
    PreencheComboDominio(ui->ComboDepto, ListaDepartamentos);
    const QList<QComboBox *> classes{ui->ComboClasse1, ui->ComboClasse2, ui->ComboClasse3, ui->ComboClasse4};
    // The four class combos use the domain lists numbered 0 to 3, so the position in this list is
    // also the list's number.
    for (int n = 0; n < 4; ++n)
        PreencheComboDominio(classes.at(n), n);
    tabelasEstoque_ = dm_->Estoques();
    QStringList estoques;
    // Each pair holds number and name; the name goes first as the visible text and the number
    // becomes the value that ValoresMarcados returns.
    for (const auto &e : tabelasEstoque_)
        estoques << e.second + u'\t' + QString::number(e.first);
    estoques_->DefineItens(estoques);
    for (QComboBox *c : {ui->luTPR1, ui->luTPR2}) {
        c->clear();
        Query *q = c == ui->luTPR1 ? dm_->qrTPR1 : dm_->qrTPR2;
        // The query is rewound first because it may have been read to its end before. Nothing
        // stays selected, as CarregaFiltros picks the table afterwards.
        for (q->First(); !q->Eof(); q->Next())
            c->addItem(q->FieldByName(u"DESPRE"_s).AsString());
        c->setCurrentIndex(-1);
    }
    const QStringList nomes = dm_->NomesClasses();
    const QList<QLabel *> rotulos{ui->DBTextClass1, ui->DBTextClass2, ui->DBTextClass3, ui->DBTextClass4};
    QStringList nomesOrdenacao;
    const QList<bool> configuradas = dm_->ClassesConfiguradas();
    for (int n = 0; n < 4; ++n) {
        rotulos.at(n)->setText(nomes.at(n));
        // A class that is not configured contributes an empty name instead of being left out, so
        // the four positions passed to ItensOrdenacao keep their meaning.
        nomesOrdenacao << (configuradas.at(n) ? nomes.at(n) : QString());
    }
    ui->DBComboOrd->clear();
    ui->DBComboOrd->addItems(ItensOrdenacao(nomesOrdenacao));
}

// ---------------------------------------------------------------- states

void TFrmsugcom::entraEstado(Estado estado)
{
    // Everything about which controls can be used is decided here. In Ocupado neither panel is
    // open and the buttons handled below are disabled, because they ask for Filtro or Resultado by
    // name.
    estado_ = estado;
    // Locks or unlocks only when the state changes and remembers it in travado, so lock and unlock
    // calls stay in pairs. showEvent enters Filtro twice, and the second time finds nothing to
    // unlock.
    auto trava = [](QWidget *painel, bool &travado, bool travar) {
        if (travar && !travado)
            TravaControles(painel, TravaModo::Trava);
        else if (!travar && travado)
            TravaControles(painel, TravaModo::Destrava);
        travado = travar;
    };
    trava(ui->pnlFiltros, filtrosTravados_, estado != Estado::Filtro);
    trava(ui->pnlResultado, resultadoTravado_, estado != Estado::Resultado);
    ui->btLimpar->setEnabled(estado == Estado::Filtro);
    ui->btPesquisar->setEnabled(estado == Estado::Filtro);
    for (QWidget *w : std::initializer_list<QWidget *>{ui->btCancelar, ui->btOK, ui->btZoom, ui->btHistorico,
                                                       ui->btFiltrar, ui->bt_Tracking, ui->btEstoque,
                                                       ui->btColunas, ui->chkCadastrado, ui->Gridprodutos})
        w->setEnabled(estado == Estado::Resultado);
    if (estado == Estado::Filtro) {
        // These controls are enabled one by one because comparison 6 may have disabled them on an
        // earlier pass; this gives them back when another comparison is chosen.
        ui->DtEstoque->setEnabled(true);
        ui->CmbSaldo->setEnabled(true);
        ui->CheckBoxConsiderarTransfVenda->setEnabled(true);
        ui->ck_TransferenciasNaSugestao->setEnabled(true);
        for (QWidget *w : std::initializer_list<QWidget *>{ui->dtProporcionalIni, ui->dtProporcionalFim,
                                                           ui->dtVenDe, ui->dtVenAte, ui->edHorDe, ui->edHorAte,
                                                           ui->CheckBoxFil, ui->CheckBoxFornecedor,
                                                           ui->CheckBoxGiroEstoque})
            w->setEnabled(true);
        // From here the order is fixed: the boxes narrow what was just enabled, comparison 6
        // narrows it further, and the colours come last because they are read from the enabled
        // state.
        aplicaCaixas();
    }
    if (estado == Estado::Resultado)
        alternaCadastrado();
    aplicaComparativo6();
    aplicaCores();
}

// Inside the filter panel each field follows its check box.
void TFrmsugcom::aplicaCaixas()
{
    // Outside the filter state the panel is locked, and enabling single fields here would open
    // parts of it.
    if (estado_ != Estado::Filtro)
        return;
    const bool fil = ui->CheckBoxFil->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{ui->ComboFil, ui->btMarcarFil, ui->btDesmarcarFil,
                                                       ui->btInverterFil})
        w->setEnabled(fil);
    // When the caller gave a supplier, its box and fields stay disabled even though the box is
    // ticked, so the search remains tied to the order's supplier.
    const bool fornecedorLivre = filforEntrada_.isEmpty();
    ui->CheckBoxFornecedor->setEnabled(fornecedorLivre);
    const bool forn = ui->CheckBoxFornecedor->isChecked() && fornecedorLivre;
    for (QWidget *w : std::initializer_list<QWidget *>{ui->edFornecedorFil, ui->ComboDlgFornecedor,
                                                       ui->btComboDlgFornecedor})
        w->setEnabled(forn);
    const bool mar = ui->CheckBoxMarca->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{ui->edMarcaFil, ui->ComboDlgMarca, ui->btComboDlgMarca})
        w->setEnabled(mar);
    const bool cla = ui->ck_Classe->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{ui->cbFilcla, ui->cbdSeqcla, ui->btcbdSeqcla})
        w->setEnabled(cla);
    ui->ComboDepto->setEnabled(ui->CheckBoxDepto->isChecked());
    const QList<std::pair<QCheckBox *, QComboBox *>> classes{{ui->CheckBoxClasse1, ui->ComboClasse1},
                                                             {ui->CheckBoxClasse2, ui->ComboClasse2},
                                                             {ui->CheckBoxClasse3, ui->ComboClasse3},
                                                             {ui->CheckBoxClasse4, ui->ComboClasse4}};
    // Both conditions are needed: saved settings can tick the box of a class that is not
    // configured, and then only isEnabled keeps the combo closed.
    for (const auto &[caixa, combo] : classes)
        combo->setEnabled(caixa->isChecked() && caixa->isEnabled());
    const bool ordem = ui->CBOrdemFornecedor->isChecked();
    ui->edOrdFornecedor_de->setEnabled(ordem);
    ui->edOrdFornecedor_ate->setEnabled(ordem);
    const bool est = ui->cb_MultEstoques->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{ui->cb_Estoques, ui->btMarcarEst, ui->btDesmarcarEst,
                                                       ui->btInverterEst})
        w->setEnabled(est);
    ui->seMeses->setEnabled(ui->CheckBoxGiroEstoque->isChecked());
    ui->cb_Abc->setEnabled(ui->ck_Abc->isChecked());
    ui->cb_Xyz->setEnabled(ui->ck_Xyz->isChecked());
}

// Comparison 6 ("Estoque Máximo") in any state: no period, no keep-until date, the balance
// "PP", no sales-made filter, no transfers.
void TFrmsugcom::aplicaComparativo6()
{
    // Other comparisons leave at once. For this one the fields are disabled and also reset, so
    // values from an earlier comparison do not remain in them unseen.
    if (comparativo_ != ComparativoEstoqueMaximo)
        return;
    for (QWidget *w : std::initializer_list<QWidget *>{ui->dtProporcionalIni, ui->dtProporcionalFim, ui->DtEstoque,
                                                       ui->CmbSaldo, ui->CheckBoxFornecedor, ui->dtVenDe,
                                                       ui->dtVenAte, ui->edHorDe, ui->edHorAte,
                                                       ui->CheckBoxConsiderarTransfVenda,
                                                       ui->ck_TransferenciasNaSugestao})
        w->setEnabled(false);
    for (QDateEdit *d : {ui->dtProporcionalIni, ui->dtProporcionalFim, ui->DtEstoque, ui->dtVenDe, ui->dtVenAte})
        d->setDate(kDataVazia);
    ui->CheckBoxConsiderarTransfVenda->setChecked(false);
    ui->ck_TransferenciasNaSugestao->setChecked(false);
    // Selected by its code and not by position, so this line does not depend on the order of the
    // balance list.
    ui->CmbSaldo->setCurrentIndex(ui->CmbSaldo->findData(u"PP"_s));
    ui->edHorDe->setText(u"00:00"_s);
    ui->edHorAte->setText(u"23:59"_s);
}

void TFrmsugcom::aplicaCores()
{
    for (QWidget *w : ui->pnlFiltros->findChildren<QWidget *>()) {
        // Spin boxes and date pickers contain a line edit of their own. It is skipped because the
        // outer control is painted, and it would otherwise be treated as a separate field.
        if (qobject_cast<QLineEdit *>(w) && qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
            continue;
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w))
            Pinta(w, w->isEnabled() ? CorJanela() : CorBotao());
    }
}

void TFrmsugcom::caixaMarcada(QCheckBox *caixa)
{
    // Unticking empties the fields that belong to the box, so a value left behind cannot return
    // when it is ticked again. Ticking clears nothing. The empty value depends on the field: no
    // selection for combos, 0 for the order limits, -1 for the months.
    if (!caixa->isChecked()) {
        if (caixa == ui->CheckBoxFil)
            filiais_->Limpa();
        else if (caixa == ui->CheckBoxDepto)
            ui->ComboDepto->setCurrentIndex(-1);
        else if (caixa == ui->CheckBoxClasse1)
            ui->ComboClasse1->setCurrentIndex(-1);
        else if (caixa == ui->CheckBoxClasse2)
            ui->ComboClasse2->setCurrentIndex(-1);
        else if (caixa == ui->CheckBoxClasse3)
            ui->ComboClasse3->setCurrentIndex(-1);
        else if (caixa == ui->CheckBoxClasse4)
            ui->ComboClasse4->setCurrentIndex(-1);
        else if (caixa == ui->ck_Abc)
            ui->cb_Abc->setCurrentIndex(-1);
        else if (caixa == ui->ck_Xyz)
            ui->cb_Xyz->setCurrentIndex(-1);
        else if (caixa == ui->CheckBoxFornecedor) {
            ui->edFornecedorFil->setCurrentIndex(-1);
            ui->ComboDlgFornecedor->clear();
            ui->DBNOMFOR->clear();
        } else if (caixa == ui->CheckBoxMarca) {
            ui->edMarcaFil->setCurrentIndex(-1);
            ui->ComboDlgMarca->clear();
            ui->DBNOMMAR->clear();
        } else if (caixa == ui->ck_Classe) {
            ui->cbFilcla->setCurrentIndex(-1);
            ui->cbdSeqcla->clear();
            ui->edDescla->clear();
        } else if (caixa == ui->CBOrdemFornecedor) {
            ui->edOrdFornecedor_de->setText(u"0"_s);
            ui->edOrdFornecedor_ate->setText(u"0"_s);
        } else if (caixa == ui->CheckBoxGiroEstoque)
            ui->seMeses->setValue(-1);
        else if (caixa == ui->cb_MultEstoques)
            estoques_->Limpa();
    }
    // Runs after the clearing, in both directions, since the fields must be opened or closed and
    // then repainted to match.
    aplicaCaixas();
    aplicaCores();
}

void TFrmsugcom::comparativoMudou()
{
    // With nothing selected the data is not valid and -1 is stored; a plain toInt would give 0,
    // which is the first comparison.
    comparativo_ = ui->Cmbcomparativo->currentData().isValid() ? ui->Cmbcomparativo->currentData().toInt() : -1;
    if (comparativo_ == ComparativoEstoqueMaximo) {
        // The supplier box is ticked here and then disabled by aplicaComparativo6, which
        // entraEstado calls below, so this comparison keeps its supplier filter on. The supplier
        // fields themselves remain open unless the caller fixed the supplier.
        ui->CheckBoxFornecedor->setChecked(true);
        for (QDateEdit *d : {ui->dtProporcionalIni, ui->dtProporcionalFim, ui->DtEstoque})
            d->setDate(kDataVazia);
    }
    entraEstado(Estado::Filtro);
}

void TFrmsugcom::presetFornecedor()
{
    if (filforEntrada_.isEmpty()) {
        aplicaCaixas();
        return;
    }
    ui->CheckBoxFornecedor->setChecked(true);
    ui->edFornecedorFil->setCurrentIndex(ui->edFornecedorFil->findData(filforEntrada_));
    // Supplier codes are blank-padded on the left to 6 characters, so "123" becomes "   123". The
    // name is looked up with the padded text, so the padding has to come first.
    ui->ComboDlgFornecedor->setText(PreencheEsquerda(codforEntrada_.trimmed(), u' ', 6));
    ui->DBNOMFOR->setText(dm_->NomeFornecedor(filforEntrada_, ui->ComboDlgFornecedor->text()));
    for (QWidget *w : std::initializer_list<QWidget *>{ui->CheckBoxFornecedor, ui->edFornecedorFil,
                                                       ui->ComboDlgFornecedor, ui->btComboDlgFornecedor})
        w->setEnabled(false);
}

void TFrmsugcom::restauraFiltros()
{
    if (splitterFiltros_->Recolhido())
        splitterFiltros_->Restaura();
}

void TFrmsugcom::mostraAba(int aba, QWidget *foco)
{
    ui->PCTipo->setCurrentIndex(aba);
    // A disabled control cannot take the focus, so in that case it stays where it is.
    if (foco && foco->isEnabled())
        foco->setFocus();
}

// ---------------------------------------------------------------- settings

namespace {

// These names are at once object names in the form and keys in the settings file. Renaming a
// control means changing it here as well, and settings saved under the old name are then no longer
// found. These boxes start unticked when there is no saved value.
const QStringList &CaixasFalsas()
{
    static const QStringList c{u"CheckBoxGiroEstoque"_s, u"CheckBoxFil"_s, u"CheckBoxMesAtual"_s,
                               u"CheckBoxConsiderarTransfVenda"_s, u"ck_TransferenciasNaSugestao"_s,
                               u"cb_DiasSemPromocao"_s, u"CheckBoxMarca"_s, u"CheckBoxFornecedor"_s,
                               u"ck_Classe"_s, u"CheckBoxDepto"_s, u"CheckBoxClasse1"_s, u"CheckBoxClasse2"_s,
                               u"CheckBoxClasse3"_s, u"CheckBoxClasse4"_s, u"ck_Abc"_s, u"ck_Xyz"_s,
                               u"CBOrdemFornecedor"_s, u"chkProdDes"_s, u"chkFORLIN"_s, u"chPedAberto"_s};
    return c;
}
const QStringList &CaixasVerdadeiras()
{
    // Kept apart from the other boxes because they start ticked when no value was saved; both
    // groups are written in the same way.
    static const QStringList c{u"chkSemSaldoDeposito"_s, u"chkSemNecessidade"_s};
    return c;
}
const QStringList &Textos()
{
    static const QStringList c{u"edProdutoInicia"_s, u"edProdutoCom"_s, u"edMarIni"_s, u"edMarCon"_s};
    return c;
}
const QStringList &Datas()
{
    static const QStringList c{u"dtVenDe"_s, u"dtVenAte"_s, u"dtProporcionalIni"_s, u"dtProporcionalFim"_s,
                               u"dtDatDesde"_s};
    return c;
}
const QStringList &CombosValor()
{
    // These combos are saved by the code behind the item and not by position, so a choice survives
    // when the list gains or loses entries.
    static const QStringList c{u"edMarcaFil"_s,   u"edFornecedorFil"_s, u"cbFilcla"_s,     u"ComboDepto"_s,
                               u"ComboClasse1"_s, u"ComboClasse2"_s,    u"ComboClasse3"_s, u"ComboClasse4"_s,
                               u"cb_Abc"_s,       u"cb_Xyz"_s};
    return c;
}
const QStringList &Nomes()
{
    // The names found by the lookups are saved beside their codes, so loading the filters shows
    // them without another search.
    static const QStringList c{u"DBNOMMAR"_s, u"DBNOMFOR"_s, u"edDescla"_s};
    return c;
}

QString TextoData(const QDateEdit *d)
{
    return d->date() == kDataVazia ? kDataVaziaIni : d->date().toString(u"dd/MM/yyyy"_s);
}

QDate LeData(const QString &texto)
{
    const QDate d = QDate::fromString(texto.trimmed(), u"dd/MM/yyyy"_s);
    // The text 30/12/1899 is a valid date, so it is compared on its own and turned back into the
    // empty one. Blank or unreadable text gives the empty date too.
    return d.isValid() && texto.trimmed() != kDataVaziaIni ? d : kDataVazia;
}

} // namespace

void TFrmsugcom::GravaFiltros()
{
    IniFile ini(ArquivoIni());
    const QString &s = sugcom::kSecao;
    // The widget is found by its name and cast without a check, so each name in the lists must
    // exist in the form with the type its group expects.
    auto filho = [this](const QString &nome) { return findChild<QWidget *>(nome); };
    for (const QString &k : Textos())
        ini.WriteString(s, k, static_cast<QLineEdit *>(filho(k))->text());
    ini.WriteInteger(s, u"PCTipo"_s, ui->PCTipo->currentIndex());
    ini.WriteInteger(s, u"DBComboOrd"_s, ui->DBComboOrd->currentIndex());
    for (const QString &k : CaixasFalsas() + CaixasVerdadeiras())
        ini.WriteBool(s, k, static_cast<QCheckBox *>(filho(k))->isChecked());
    ini.WriteInteger(s, u"seMeses"_s, ui->seMeses->value());
    ini.WriteInteger(s, u"Cmbcomparativo"_s, ui->Cmbcomparativo->currentIndex());
    ini.WriteString(s, u"DtEstoque"_s, TextoData(ui->DtEstoque));
    ini.WriteString(s, u"edCrescimento"_s, ui->edCrescimento->text());
    ini.WriteInteger(s, u"CmbSaldo"_s, ui->CmbSaldo->currentIndex());
    QString filiais;
    // The ticked branches are written from last to first, each followed by a comma: with 01 and 03
    // ticked the text is "03,01,". No ticks leave the text empty.
    for (int i = filiais_->Count() - 1; i >= 0; --i)
        if (filiais_->Marcado(i))
            filiais += filiais_->Valor(i) + u',';
    ini.WriteString(s, u"ComboFil"_s, filiais);
    for (const QString &k : Datas())
        ini.WriteString(s, k, TextoData(static_cast<QDateEdit *>(filho(k))));
    ini.WriteString(s, u"edHorDe"_s, ui->edHorDe->text());
    ini.WriteString(s, u"edHorDesde"_s, ui->edHorDesde->text());
    ini.WriteString(s, u"edHorAte"_s, ui->edHorAte->text());
    for (const QString &k : CombosValor())
        ini.WriteString(s, k, static_cast<QComboBox *>(filho(k))->currentData().toString());
    ini.WriteString(s, u"ComboDlgMarca"_s, ui->ComboDlgMarca->text());
    ini.WriteString(s, u"ComboDlgFornecedor"_s, ui->ComboDlgFornecedor->text());
    ini.WriteString(s, u"cbdSeqcla"_s, ui->cbdSeqcla->text());
    for (const QString &k : Nomes())
        ini.WriteString(s, k, static_cast<QLineEdit *>(filho(k))->text());
    ini.WriteString(s, u"luTPR1"_s, ui->luTPR1->currentText());
    ini.WriteString(s, u"luTPR2"_s, ui->luTPR2->currentText());
    // The fields hold free text, so they are converted to whole numbers before being written;
    // CarregaFiltros reads them back as integers.
    ini.WriteInteger(s, u"edOrdFornecedor_de"_s, Field::ReadNumber(ui->edOrdFornecedor_de->text(), nullptr).toInt());
    ini.WriteInteger(s, u"edOrdFornecedor_ate"_s, Field::ReadNumber(ui->edOrdFornecedor_ate->text(), nullptr).toInt());
}

void TFrmsugcom::CarregaFiltros()
{
    // Each read has a default for a missing key, so the same method loads saved filters and resets
    // the screen after LimparFiltros has erased the section.
    const IniFile ini(ArquivoIni());
    const QString &s = sugcom::kSecao;
    auto filho = [this](const QString &nome) { return findChild<QWidget *>(nome); };
    for (const QString &k : Textos())
        static_cast<QLineEdit *>(filho(k))->setText(ini.ReadString(s, k, QString()));
    ui->PCTipo->setCurrentIndex(ini.ReadInteger(s, u"PCTipo"_s, 0));
    ui->DBComboOrd->setCurrentIndex(ini.ReadInteger(s, u"DBComboOrd"_s, 0));
    for (const QString &k : CaixasFalsas())
        static_cast<QCheckBox *>(filho(k))->setChecked(ini.ReadBool(s, k, false));
    for (const QString &k : CaixasVerdadeiras())
        static_cast<QCheckBox *>(filho(k))->setChecked(ini.ReadBool(s, k, true));
    ui->seMeses->setValue(ini.ReadInteger(s, u"seMeses"_s, -1));
    ui->Cmbcomparativo->setCurrentIndex(ini.ReadInteger(s, u"Cmbcomparativo"_s, -1));
    // Selecting by code does not fire activated, so comparativoMudou does not run and the value is
    // taken here. The caller must enter the filter state afterwards for it to take effect.
    comparativo_ = ui->Cmbcomparativo->currentData().isValid() ? ui->Cmbcomparativo->currentData().toInt() : -1;
    const QString hoje = DataHoraServidor().date().toString(u"dd/MM/yyyy"_s);
    // The server's date is used only when nothing was saved. A date saved as empty is read as such
    // and stays empty.
    ui->DtEstoque->setDate(LeData(ini.ReadString(s, u"DtEstoque"_s, hoje)));
    ui->edCrescimento->setText(ini.ReadString(s, u"edCrescimento"_s, u"0,00"_s));
    ui->CmbSaldo->setCurrentIndex(ini.ReadInteger(s, u"CmbSaldo"_s, 2));
    const QString filiais = ini.ReadString(s, u"ComboFil"_s, QString());
    for (int i = 0; i < filiais_->Count(); ++i)
        filiais_->Marca(i, !filiais.isEmpty() && filiais.contains(filiais_->Valor(i)));
    filiais_->AtualizaTexto();
    for (const QString &k : Datas())
        static_cast<QDateEdit *>(filho(k))->setDate(LeData(ini.ReadString(s, k, QString())));
    ui->edHorDe->setText(ini.ReadString(s, u"edHorDe"_s, u"00:00"_s));
    ui->edHorDesde->setText(ini.ReadString(s, u"edHorDesde"_s, u"00:00"_s));
    ui->edHorAte->setText(ini.ReadString(s, u"edHorAte"_s, u"23:59"_s));
    for (const QString &k : CombosValor()) {
        auto *c = static_cast<QComboBox *>(filho(k));
        const QString valor = ini.ReadString(s, k, QString());
        // findData compares with a text value. If the item's data is of another type and no match
        // is found, the loop below compares the data as text. A code that is no longer in the list
        // leaves the combo empty.
        c->setCurrentIndex(valor.isEmpty() ? -1 : c->findData(valor));
        if (c->currentIndex() < 0 && !valor.isEmpty())
            for (int i = 0; i < c->count(); ++i)
                if (c->itemData(i).toString() == valor)
                    c->setCurrentIndex(i);
    }
    // Codes are trimmed and padded again to their full width, so "42" with width 6 gets four
    // leading blanks, the form the name lookups are given. Blank stays blank and is not turned
    // into six spaces.
    auto codigo = [&ini](const QString &k, int largura) {
        const QString v = ini.ReadString(sugcom::kSecao, k, QString()).trimmed();
        return v.isEmpty() ? QString() : PreencheEsquerda(v, u' ', largura);
    };
    ui->ComboDlgMarca->setText(codigo(u"ComboDlgMarca"_s, 6));
    ui->ComboDlgFornecedor->setText(codigo(u"ComboDlgFornecedor"_s, 6));
    ui->cbdSeqcla->setText(codigo(u"cbdSeqcla"_s, 10));
    for (const QString &k : Nomes())
        static_cast<QLineEdit *>(filho(k))->setText(ini.ReadString(s, k, QString()));
    const QString padrao = dm_->TabelaPrecoConfigurada();
    // The price table configured for the company is only the default for a missing key. A saved
    // name that is not in the list any more gives -1, which leaves the combo without a selection.
    ui->luTPR1->setCurrentIndex(ui->luTPR1->findText(ini.ReadString(s, u"luTPR1"_s, padrao)));
    ui->luTPR2->setCurrentIndex(ui->luTPR2->findText(ini.ReadString(s, u"luTPR2"_s, padrao)));
    ui->edOrdFornecedor_de->setText(QString::number(ini.ReadInteger(s, u"edOrdFornecedor_de"_s, 0)));
    ui->edOrdFornecedor_ate->setText(QString::number(ini.ReadInteger(s, u"edOrdFornecedor_ate"_s, 0)));
    // The list is split at the commas and compared item by item, so a saved 12 does not tick table
    // 1.
    const QStringList lista = ini.ReadString(s, u"ListaEstoques"_s, QString()).split(u',', Qt::SkipEmptyParts);
    for (int i = 0; i < estoques_->Count(); ++i)
        estoques_->Marca(i, lista.contains(estoques_->Valor(i)));
    estoques_->AtualizaTexto();
    ui->cb_MultEstoques->setChecked(ini.ReadBool(s, u"MultEstoques"_s, false));
}

// ---------------------------------------------------------------- lookups

void TFrmsugcom::localizaFornecedor(bool dialogo)
{
    QString fil = ui->edFornecedorFil->currentData().toString();
    QString cod = ui->ComboDlgFornecedor->text().trimmed();
    // From the button, both keys are emptied so the lookup starts fresh. From typing, the code is
    // used as it stands, and an emptied field only clears the name, without a search.
    if (dialogo) {
        fil.clear();
        cod.clear();
    } else if (cod.isEmpty()) {
        ui->DBNOMFOR->clear();
        return;
    }
    cod = cod.isEmpty() ? QString() : PreencheEsquerda(cod, u' ', 6);
    // Cleared before the lookup opens: its window takes the focus, and the editingFinished that
    // follows would otherwise start the same search again.
    ui->ComboDlgFornecedor->setModified(false);
    // LocalizaFornecedor changes fil and cod to the chosen supplier. If nothing is chosen the
    // fields keep their contents, and the name below is read again from what they now hold.
    if (LocalizaFornecedor(fil, cod)) {
        ui->edFornecedorFil->setCurrentIndex(ui->edFornecedorFil->findData(fil));
        ui->ComboDlgFornecedor->setText(cod);
    }
    ui->DBNOMFOR->setText(dm_->NomeFornecedor(ui->edFornecedorFil->currentData().toString(),
                                              ui->ComboDlgFornecedor->text()));
}

void TFrmsugcom::localizaProdutor(bool dialogo)
{
    // Follows the same steps as localizaFornecedor, for the brand: empty keys from the button, a
    // code padded to 6 from typing, and the name read again at the end in either case.
    QString fil = ui->edMarcaFil->currentData().toString();
    QString cod = ui->ComboDlgMarca->text().trimmed();
    if (dialogo) {
        fil.clear();
        cod.clear();
    } else if (cod.isEmpty()) {
        ui->DBNOMMAR->clear();
        return;
    }
    cod = cod.isEmpty() ? QString() : PreencheEsquerda(cod, u' ', 6);
    ui->ComboDlgMarca->setModified(false);
    if (LocalizaProdutor(fil, cod)) {
        ui->edMarcaFil->setCurrentIndex(ui->edMarcaFil->findData(fil));
        ui->ComboDlgMarca->setText(cod);
    }
    ui->DBNOMMAR->setText(dm_->NomeProdutor(ui->edMarcaFil->currentData().toString(), ui->ComboDlgMarca->text()));
}

void TFrmsugcom::localizaClassificacao(bool dialogo)
{
    QString fil = dialogo ? QString() : ui->cbFilcla->currentData().toString();
    QString seq = dialogo ? QString() : ui->cbdSeqcla->text().trimmed();
    if (!dialogo && seq.isEmpty()) {
        ui->edDescla->clear();
        return;
    }
    // Classification codes are 10 wide, not 6, and the same width is used when the settings are
    // loaded.
    if (!seq.isEmpty())
        seq = PreencheEsquerda(seq, u' ', 10);
    ui->cbdSeqcla->setModified(false);
    // The lookup form may not have been created; then the user gets a message and the fields keep
    // what was typed.
    if (!frmlccla) {
        ExibeMensagem(u"A pesquisa de classificações não está disponível."_s, u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    // The lookup gives back its choice through fil and seq, and both are taken over whatever they
    // hold; an empty result empties the fields.
    frmlccla->LocalizaClassificacao(fil, seq);
    ui->cbFilcla->setCurrentIndex(ui->cbFilcla->findData(fil));
    ui->cbdSeqcla->setText(seq.trimmed().isEmpty() ? QString() : PreencheEsquerda(seq.trimmed(), u' ', 10));
    ui->edDescla->setText(dm_->DescricaoClassificacao(fil, ui->cbdSeqcla->text()));
}

// ---------------------------------------------------------------- Cancel, clear, OK, close

void TFrmsugcom::Cancelar()
{
    // The result is closed before the state changes. The filters are not loaded again, so the user
    // finds them as they were for the search and can adjust them.
    dm_->qrDim_Pesquisa->Close();
    dm_->qrDin_saldo->Close();
    entraEstado(Estado::Filtro);
    // Called after entraEstado, which opens the filter panel again, so that a supplier given by
    // the caller is put back and its fields closed.
    presetFornecedor();
    aplicaCores();
    restauraFiltros();
    ui->Cmbcomparativo->setFocus();
}

void TFrmsugcom::LimparFiltros()
{
    // Only the answer 6 goes on; other answers leave the filters and the saved settings untouched.
    if (ExibeMensagem(u"Esta ação limpará todos seus filtros. Deseja continuar?"_s, u"Sugestão Compras"_s,
                      TipoMensagem::Pergunta)
        != 6)
        return;
    // Erasing the section makes CarregaFiltros fall back to its defaults, so the values of a fresh
    // start are written down in that one method.
    IniFile(ArquivoIni()).EraseSection(sugcom::kSecao);
    entraEstado(Estado::Filtro);
    CarregaFiltros();
    // The caller's supplier survives the clearing: it is not a filter the user chose. The second
    // entraEstado then applies the boxes and the comparison as reset.
    presetFornecedor();
    entraEstado(Estado::Filtro);
    mostraAba(0, ui->Cmbcomparativo);
}

void TFrmsugcom::Confirmar()
{
    if (estado_ != Estado::Resultado)
        return;
    // Taking the focus away makes an open cell editor hand its text to the dataset; only then does
    // the test below see the row in edit mode and post it. In the other order the last typed value
    // could be lost.
    if (QWidget *foco = QApplication::focusWidget())
        foco->clearFocus();
    // Locks both panels and the buttons while the items are written, so OK cannot be started a
    // second time.
    entraEstado(Estado::Ocupado);
    Query *q = dm_->qrDim_Pesquisa;
    if (q->Editing())
        q->Post();
    // painting and the grid's refresh come back however the steps end
    struct Pausa {
        TFrmsugcom *f;
        Query *q;
        Pausa(TFrmsugcom *f, Query *q) : f(f), q(q)
        {
            // While controls are disabled, the grid does not follow the query as the actions walk
            // through its rows. The destructor undoes both settings in reverse order.
            q->DisableControls();
            f->setUpdatesEnabled(false);
        }
        ~Pausa()
        {
            f->setUpdatesEnabled(true);
            q->EnableControls();
        }
    };
    try {
        {
            // The inner braces end the pause before the queries are closed and before an error
            // message is shown, so the dialog is painting again by then.
            Pausa pausa(this, q);
            // The actions run in a fixed order: the last prices, if the user has permission 410,
            // then the order's items, then the print if it was asked for. An exception in one
            // skips those after it.
            if (TemPermissao(410))
                acoes_->AtualizaUltimoPreco();
            acoes_->InsereItensPedido();
            if (acoes_->ImprimeAoConfirmar())
                acoes_->ImprimeSugestao();
        }
        // Reached only when the steps succeeded. If one of them fails the result stays open, and
        // the user returns to it with the rows still there to try again.
        q->Close();
        dm_->qrDin_saldo->Close();
    } catch (const Exception &e) {
        ExibeMensagem(e.Message(), u"Erro"_s, TipoMensagem::Erro);
        entraEstado(Estado::Resultado);
        return;
    }
    if (ExibeMensagem(u"Itens sugeridos foram adicionados ao pedido.\r\nDeseja fazer nova pesquisa?"_s,
                      u"Confirmação"_s, TipoMensagem::Pergunta)
        == 6) {
        // Another search goes back to the filters much as Cancel does, with the caller's supplier
        // set once more. The dialog stays open and Executa has not returned yet.
        entraEstado(Estado::Filtro);
        presetFornecedor();
        restauraFiltros();
        ui->Cmbcomparativo->setFocus();
        return;
    }
    // Accepted is what makes Executa return true, telling the caller that items were added.
    done(QDialog::Accepted);
}

void TFrmsugcom::closeEvent(QCloseEvent *event)
{
    // The column choices are saved only while a result is open.
    if (dm_->qrDim_Pesquisa->Active())
        GravaMenuColunas(pmGridColumn_, ui->Gridprodutos, sugcom::kSecao);
    // Unticking fires the toggled handlers, which undo the stock view and the zoom, so the dialog
    // does not reopen in either. This comes before FechaTudo, while the queries are still there
    // for the handlers.
    ui->btEstoque->setChecked(false);
    ui->btZoom->setChecked(false);
    dm_->FechaTudo();
    event->accept();
    QDialog::closeEvent(event);
}

// ---------------------------------------------------------------- keys

bool TFrmsugcom::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::MouseButtonRelease) {
        const QList<std::pair<QLabel *, QCheckBox *>> rotulos{{ui->DBTextClass1, ui->CheckBoxClasse1},
                                                              {ui->DBTextClass2, ui->CheckBoxClasse2},
                                                              {ui->DBTextClass3, ui->CheckBoxClasse3},
                                                              {ui->DBTextClass4, ui->CheckBoxClasse4}};
        // A click on a class name acts as a click on its box, so caixaMarcada runs too. Disabled
        // or hidden boxes and disabled labels are passed over, and other mouse events take the
        // normal path.
        for (const auto &[rotulo, caixa] : rotulos)
            if (objeto == rotulo && caixa->isEnabled() && caixa->isVisibleTo(this) && rotulo->isEnabled()) {
                caixa->click();
                return true;
            }
        return QDialog::eventFilter(objeto, evento);
    }
    if (evento->type() != QEvent::KeyPress)
        return QDialog::eventFilter(objeto, evento);
    auto *tecla = static_cast<QKeyEvent *>(evento);
    // A cell editor is a child of the grid, so the key may come from it and not from the grid
    // itself; asking for the ancestor covers both.
    const bool naGrade = objeto == ui->Gridprodutos || ui->Gridprodutos->isAncestorOf(qobject_cast<QWidget *>(objeto));
    const bool emGrade = naGrade || objeto == ui->grdSaldo || ui->grdSaldo->isAncestorOf(qobject_cast<QWidget *>(objeto));
    // Ctrl with an arrow moves the two bars: left and down collapse, right and up restore. The key
    // is consumed even if there is nothing to collapse, so it does not also move the text cursor.
    // Other keys with Ctrl go on to the second switch, where Ctrl+F12 acts like F12.
    if (tecla->modifiers() & Qt::ControlModifier) {
        switch (tecla->key()) {
        case Qt::Key_Left:
            if (!splitterFiltros_->Recolhido())
                splitterFiltros_->Recolhe();
            return true;
        case Qt::Key_Right:
            splitterFiltros_->Restaura();
            return true;
        case Qt::Key_Down:
            if (!splitterInferior_->Recolhido())
                splitterInferior_->Recolhe();
            return true;
        case Qt::Key_Up:
            splitterInferior_->Restaura();
            return true;
        default:
            break;
        }
    }
    switch (tecla->key()) {
    case Qt::Key_F12:
        // The shortcuts follow the buttons: with the button disabled nothing runs, but the key is
        // still consumed. This keeps F12 and F4 from acting in the wrong state.
        if (ui->btOK->isEnabled())
            Confirmar();
        return true;
    case Qt::Key_F4:
        if (ui->btPesquisar->isEnabled())
            Pesquisar();
        return true;
    case Qt::Key_Escape:
        // The same key steps back one level at a time: from a result it returns to the filters,
        // and in the filter state, where Cancel is disabled, it closes the dialog.
        if (ui->btCancelar->isEnabled())
            Cancelar();
        else
            close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter inside the result grid belongs to the grid, so it is tested before OK; otherwise
        // finishing a cell would confirm the whole suggestion.
        if (naGrade)
            return QDialog::eventFilter(objeto, evento);
        if (ui->btOK->isEnabled()) {
            Confirmar();
            return true;
        }
        // In the filters Enter moves to the next field, like Tab. Push buttons and the balance
        // grid are left out, so they keep their own handling of the key.
        if (!emGrade && !qobject_cast<QPushButton *>(objeto)) {
            focusNextChild();
            return true;
        }
        return QDialog::eventFilter(objeto, evento);
    default:
        return QDialog::eventFilter(objeto, evento);
    }
}
