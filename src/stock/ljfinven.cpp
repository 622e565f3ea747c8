/*
 * Runs the inventory screen: it finds or creates an inventory, takes the counts, and saves, prints
 * or applies them. The screen is idle or editing, as emEdicao_ tells; CarregaInventario goes from
 * idle to editing, and Ocioso goes back after a save or an undo. Header and items live in two
 * datasets of the data module, and changes wait there until SalvaInventario calls Grava. Applying
 * runs first and then takes the same save path. Work done by other screens goes through an
 * AcoesInventario object, whose default version reaches back to this window through frmInventario.
 */
#include "stock/ljfinven.h"
#include "ui_ljfinven.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "lookups/ljlocalizadores.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/waitcursor.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/rbpopmen.h"
#include "stock/ljdinven.h"
#include "stock/ljfacpro.h"
#include "stock/ljfcoletor.h"
#include "stock/ljflcinv.h"
#include "stock/ljfrinve.h"
#include "stock/ljucoletor.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMargins>
#include <QMenu>
#include <QMetaType>
#include <QObject>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpression>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QVariant>
#include <QWidget>
#include <memory>

using namespace Qt::StringLiterals;

// The first screen created takes this pointer and clears it when destroyed. The default actions
// below read it, so they must cope with null.
TfrmInventario *frmInventario = nullptr;

const QString TfrmInventario::kCodigoNaoExiste = u"Código não existe!"_s;

namespace {

constexpr int ListaFiliais = 31;
constexpr int ListaSubEstoques = 68;
const QString kAviso = u"Aviso"_s;
const QString kErro = u"Erro"_s;
// Is 0 for a plain save, 1 for the count sheet and 2 for the check sheet. Adding 2 gives the index
// of the entry in the OK menu: 1 leads to entradas_[3], "Salva e Imprime Contagem".
int escolhaImpressao = 0;   // kept for the whole session, across inventories

// Each entry is field name, width, title and a flag, parted by tabs. PreparaCamposItens splits the
// same strings for the field labels, so the order of the parts matters there too. The flag is F on
// REFPRO and CONULT, the two columns that CelulaEscrita accepts.
const QStringList kColunas = {
    u"NUMITE\t4\tN°\tT"_s,
    u"REFPRO\t20\tReferência\tF"_s,
    u"REFBAS\t20\tReferência~Básica\tT"_s,
    u"LOCALI\t20\tLocalização\tT"_s,
    u"DESMAT\t30\tDescrição\tT"_s,
    u"ESPMAT\t30\tEspecificação\tT"_s,
    u"ITEDIV\t10\tDivisão\tT"_s,
    u"ITESUB\t10\tSub Divisão\tT"_s,
    u"UNIMED\t2\tUnidade\tT"_s,
    u"QTDEST\t10\tEstoque\tT"_s,
    u"RESERV\t10\tReserva\tT"_s,
    u"CONPRI\t10\tPrimeira~Contagem\tT"_s,
    u"CONSEG\t10\tSegunda~Contagem\tT"_s,
    u"CONTER\t10\tTerceira~Contagem\tT"_s,
    u"CONQUA\t10\tQuarta~Contagem\tT"_s,
    u"CONULT\t10\tÚltima~Contagem\tF"_s,
    u"CLASS1\t15\tClasse 1\tT"_s,
    u"CLASS2\t15\tClasse 2\tT"_s,
    u"CLASS3\t15\tClasse 3\tT"_s,
    u"CLASS4\t15\tClasse 4\tT"_s,
    u"DESDEP\t40\tDepartamento\tT"_s,
    u"DESMAR\t30\tMarca\tT"_s,
    u"EM_TRANSITO\t10\tEm Trânsito\tT"_s,
};
// These columns leave the grid when the detail panel is on. Each name is also the end of a line
// edit's object name, as in edDetDESMAT, so a column added here needs an edit named that way to be
// shown in the panel.
const QStringList kColunasDetalhe = {u"DESMAT"_s, u"ESPMAT"_s, u"ITEDIV"_s, u"ITESUB"_s, u"UNIMED"_s};

// The text is more than display: ConfiguraGrade compares the shown situation with "Aberto" to
// colour the cells, so a change of wording must be made in both places.
QString situacao(const QString &flgest)
{
    if (flgest == u"A"_s)
        return u"Aberto"_s;
    if (flgest == u"E"_s)
        return u"Encerrado"_s;
    if (flgest == u"C"_s)
        return u"Cancelado"_s;
    // An unknown or empty code shows as blank.
    return {};
}

// Zero is not blank: a count of 0 turns into the text "0" and stays a count, while null or spaces
// mean that nothing was counted.
bool vazio(const QVariant &v) { return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty(); }

// The constructor sizes the date edits with a sample text of this same shape, so a longer format
// needs a longer sample.
const QString kFormatoDataHora = u"dd/MM/yyyy HH:mm:ss"_s;

// A date and time of the header as shown: nothing when there is none (null or the empty date).
QString dataHora(const Field &f)
{
    return f.IsNull() || IsZeroDate(f.Value()) ? QString() : f.AsDateTime().toString(kFormatoDataHora);
}

// The width an edit needs to show the text whole: the text, the edit's own margins and its frame.
int larguraPara(const QLineEdit *e, const QString &texto)
{
    constexpr int kMargemDaEdicao = 2;   // the line edit's own space on each side of its text
    const QMargins m = e->textMargins();
    // With a text of 120 pixels and no text margins the content is 120 + 4 + 1 = 125 pixels wide;
    // the style then adds its frame to that.
    const QSize conteudo(e->fontMetrics().horizontalAdvance(texto) + 2 * kMargemDaEdicao + m.left() + m.right() + 1,
                         e->fontMetrics().height());
    QStyleOptionFrame opcao;
    opcao.initFrom(e);
    opcao.rect = e->rect();
    // An edit without a frame must pass a zero line width, or the style would count a border that
    // is not drawn.
    opcao.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opcao, e) : 0;
    return e->style()->sizeFromContents(QStyle::CT_LineEdit, &opcao, conteudo, e).width();
}

} // namespace

// ---- what lives in other units
bool AcoesInventario::Novo(QString &codfil, QString &sequen)
{
    // On false the two output strings are left as they came, so the caller must look at the result
    // before using them.
    TfrmAcaoPro janela(QApplication::activeWindow());
    if (!janela.DefineAcao(1) || janela.Numero().isEmpty())
        return false;
    // the items of deactivated products hide unless they were asked for
    if (frmInventario)
        frmInventario->SomenteAtivosNaProximaCarga = !janela.ckDesativados->isChecked();
    codfil = FilialTrabalho;
    sequen = janela.Numero();
    return true;
}
void AcoesInventario::Importa(const QString &, const QString &)
{
    // The import writes into the open screen, so without one there is nothing to do.
    if (frmInventario)
        ImportaColetor(*frmInventario);
}
void AcoesInventario::Exporta(const QString &, const QString &)
{
    // the reference list does not depend on the inventory loaded
    ExportaReferenciasColetor(SharedDatabase());
}
void AcoesInventario::ImprimeFolha(int tipo, const QString &, const QString &, const QString &pasta,
                                   const QString &layout)
{
    // what the screen has loaded, in its order and filter
    if (frmInventario)
        TfrmReportInventario::Imprime(frmInventario->Dados(), tipo, pasta, layout, frmInventario);
}
bool AcoesInventario::Busca(QString &codfil, QString &sequen)
{
    // the search dialog created at start-up, or one for this search only
    std::unique_ptr<TfrmAchaInv> propria;
    // The temporary dialog is held by propria until the function returns, while busca merely
    // points at whichever dialog is used.
    TfrmAchaInv *busca = frmAchaInv;
    if (!busca) {
        propria = std::make_unique<TfrmAchaInv>();
        busca = propria.get();
    }
    // Cleared first so that a cancelled search cannot hand back values from before the call.
    codfil.clear();
    sequen.clear();
    return busca->LocalizaInventario(codfil, sequen);
}

int TfrmInventario::EscolhaImpressao() { return escolhaImpressao; }
void TfrmInventario::DefineEscolhaImpressao(int escolha) { escolhaImpressao = escolha; }

TfrmInventario::TfrmInventario(QWidget *parent, TdmInventario *dados)
    : QWidget(parent), ui(new Ui::TfrmInventario)
{
    ui->setupUi(this);
    setObjectName(u"frmInventario"_s);
    // Closing destroys the window, so it must be created with new and no pointer to it may be used
    // after close.
    setAttribute(Qt::WA_DeleteOnClose);
    // A data module passed in or shared is not owned by the screen. One created here is a child of
    // the window and goes away with it.
    dm_ = dados ? dados : (dmInventario ? dmInventario : new TdmInventario(this));
    acoes_ = &semAcoes_;

    try {
        PreencheComboDominio(ui->cbFilial, ListaFiliais);
        PreencheComboDominio(ui->cbSubEstoque, ListaSubEstoques);
    } catch (const std::exception &) {
        // the lists stay empty; the codes are still shown through the header
    }
    // The work branch is preselected because an inventory of another branch can be looked at but
    // not edited here.
    DefineValorComboDominio(ui->cbFilial, FilialTrabalho);
    ui->cbOrdem->addItems(TdmInventario::kOrdens);
    ui->cbOrdem->setCurrentIndex(0);
    ui->btFiltra->setToolTip(u"Liga/desliga visualização de produtos sem diferenças"_s);
    // the header's dates shown whole at any width of the window
    for (QLineEdit *e : {ui->edDataCriacao, ui->edDataEncerramento})
        e->setMinimumWidth(larguraPara(e, u"00/00/0000 00:00:00"_s));

    // the OK button's menu: its entry becomes what OK does; the two print entries list
    // "Padrao"/"Padrão" and the layout files of their folders below the configured base folder
    auto *menu = new TRBPopupMenu(this);
    menuOK_ = menu;
    menu->setObjectName(u"mnOK"_s);
    menu->SetRBIniVar(u"Inventario"_s);
    menu->RBList = {u"MenuItemContagem=\\INVCONTA"_s, u"MenuItemConferencia=\\INVCONFE"_s};
    if (frmMenu)
        menu->SetDataSource(&frmMenu->SrcConfiguracao());
    menu->DataField = u"RBPATH"_s;
    // The order of these texts is a contract: 0 and 1 apply, 2 saves, 3 and 4 save and print.
    // EscolheEntrada, btOKClick, Aplica and AplicaEstado address the entries by these positions.
    const QStringList textos = {u"Aplica (Atualiza Saldo utilizando data atual)"_s,
                                u"Aplica (Atualiza Saldo utilizando data do inventário)"_s, u"Salva"_s,
                                u"Salva e Imprime Contagem"_s, u"Salva e Imprime Conferência"_s};
    for (int i = 0; i < textos.size(); ++i) {
        QAction *a = menuOK_->addAction(textos[i]);
        a->setCheckable(true);
        entradas_ << a;
        // triggered comes from a user's choice and not from setChecked, so the code can move the
        // check marks without starting a save or an apply.
        connect(a, &QAction::triggered, this, [this, i] { EscolheEntrada(i); });
    }
    entradas_[3]->setObjectName(u"MenuItemContagem"_s);
    entradas_[4]->setObjectName(u"MenuItemConferencia"_s);
    // The folder is kept on the action so that SalvaInventario can hand it to the print-out
    // without knowing which sheet was chosen.
    entradas_[3]->setProperty("Pasta", u"\\INVCONTA"_s);
    entradas_[4]->setProperty("Pasta", u"\\INVCONFE"_s);
    for (int i : {3, 4}) {
        auto *layouts = new QMenu(entradas_[i]->text(), menu);
        // The name has to begin with the entry's own name: the handler for layout files below
        // tells the two submenus apart by that prefix.
        layouts->setObjectName(entradas_[i]->objectName() + u"_itens"_s);
        entradas_[i]->setMenu(layouts);
        QAction *padrao = layouts->addAction(i == 3 ? u"Padrao"_s : u"Padrão"_s);
        padrao->setObjectName(entradas_[i]->objectName() + u"Padrao"_s);
        connect(padrao, &QAction::triggered, this, [this, i] {
            // An empty layout stands for the default entry. It must be cleared before
            // EscolheEntrada, which saves and prints at once.
            LayoutEscolhido.clear();
            EscolheEntrada(i);
        });
    }
    menu->OnRBEventItem = [this, menu](TRBMenuItem *item) {
        const QObject *lista = item ? item->parent() : nullptr;
        // The submenu that holds the chosen file decides the sheet: a parent named
        // MenuItemConferencia_itens gives 4, anything else gives 3.
        const int i = lista && lista->objectName().startsWith(u"MenuItemConferencia"_s) ? 4 : 3;
        LayoutEscolhido = menu->ArquivoSelecionado;
        EscolheEntrada(i);
    };
    ui->btOK->setMenu(menuOK_);
    // A new window starts with the choice kept from the last one; with 0 that is entry 2, "Salva".
    entradas_[2 + escolhaImpressao]->setChecked(true);

    ConfiguraGrade();
    // "Filtra": the rows with a difference, and a row being added until its item is known
    dm_->quDin_ItensInventario->OnFilterRecord = [](Query &q) {
        const QVariant d = q.FieldByName(u"DIFERE"_s).Value();
        return vazio(q.FieldByName(u"FILMAT"_s).Value()) || (!vazio(d) && d.toDouble() != 0);
    };

    connect(ui->edNumero, &QLineEdit::editingFinished, this, [this] { edNumeroExit(); });
    // textEdited fires for typing but not for setText, so showing a loaded header does not mark it
    // as changed.
    connect(ui->edTitulo, &QLineEdit::textEdited, this, [this](const QString &t) {
        Query &h = *dm_->quInventario;
        if (!emEdicao_ || !h.Active())
            return;
        if (!h.Editing())
            h.Edit();
        h.FieldByName(u"TITINV"_s).SetValue(t);
    });
    connect(ui->btBusca, &QPushButton::clicked, this, [this] { btBuscaClick(); });
    connect(ui->btNovo, &QPushButton::clicked, this, [this] { btNovoClick(); });
    connect(ui->btFiltra, &QPushButton::clicked, this, [this] { btFiltraClick(); });
    connect(ui->btDesfaz, &QPushButton::clicked, this, [this] { btDesfazClick(); });
    connect(ui->btCancela, &QPushButton::clicked, this, [this] { btCancelaClick(); });
    connect(ui->btImporta, &QPushButton::clicked, this, [this] {
        acoes_->Importa(dm_->quInventario->FieldByName(u"CODFIL"_s).AsString(), numero_);
    });
    connect(ui->btExporta, &QPushButton::clicked, this, [this] {
        acoes_->Exporta(dm_->quInventario->FieldByName(u"CODFIL"_s).AsString(), numero_);
    });
    connect(ui->btOK, &QToolButton::clicked, this, [this] { btOKClick(); });
    connect(ui->btDetalhe, &QPushButton::clicked, this, [this] { btDetalheClick(); });
    connect(ui->btIncluiItem, &QToolButton::clicked, this, [this] { btIncluiItemClick(); });
    connect(ui->btExcluiItem, &QToolButton::clicked, this, [this] { btExcluiItemClick(); });
    // The detail panel follows the current row, whether the user or the code moves it.
    connect(dm_->quDin_ItensInventario, &Query::scrolled, this, [this] { MostraDetalhe(); });

    // The filter goes on the window and on the widgets that exist now, so that the function keys
    // work wherever the focus is. A child created later does not get it by itself.
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    // Needs the menu entries to exist, since it ends in AplicaEstado, which enables and disables
    // them by index.
    Ocioso();
    if (!frmInventario)
        frmInventario = this;
}

TfrmInventario::~TfrmInventario()
{
    // A second window must not clear the pointer held by the first.
    if (frmInventario == this)
        frmInventario = nullptr;
    delete ui;
}

// Null goes back to the built-in actions, so acoes_ can be called without a check. The object
// passed in stays with the caller and must live as long as the screen uses it.
void TfrmInventario::SetAcoes(AcoesInventario *acoes) { acoes_ = acoes ? acoes : &semAcoes_; }

// An index out of range gives null.
QAction *TfrmInventario::AcaoMenu(int indice) const { return entradas_.value(indice); }

void TfrmInventario::ConfiguraGrade()
{
    DBGrid *g = ui->gdItens;
    g->SetTitleLines(2);
    g->SetSelected(kColunas);
    g->horizontalHeader()->setProperty("FixedColumns", 1);
    // Runs for each cell painted. The open state is read from the situation text on screen, which
    // is why AplicaEstado repaints the grid after setting that text.
    g->SetOnCellColor([this](const GridCellInfo &c, GridCellColors &cores) {
        const QPalette p = palette();
        const bool aberto = ui->edSituacao->text() == u"Aberto"_s;
        if (aberto && c.fieldName.compare(u"CONULT"_s, Qt::CaseInsensitive) == 0)
            cores.background = p.color(QPalette::Base);
        else if (aberto && c.fieldName.compare(u"REFPRO"_s, Qt::CaseInsensitive) == 0)
            cores.background = p.color(QPalette::ToolTipBase);
        else
            cores.background = p.color(QPalette::Button);
    });
    // the reference is typed only on a row being added
    g->SetOnCellEditable([this](const GridCellInfo &c) {
        if (c.fieldName.compare(u"REFPRO"_s, Qt::CaseInsensitive) != 0)
            return true;
        Query &q = *dm_->quDin_ItensInventario;
        return q.RowUpdateStatus() == UpdateStatus::Inserted || q.State() == DataSetState::Insert;
    });
    // A value typed in the grid goes through CelulaEscrita, which posts the row itself.
    g->OnCellWrite = [this](const QString &campo, const QVariant &valor) { return CelulaEscrita(campo, valor); };
    g->SetEditButton(u"REFPRO"_s, [this] {
        // the lookup starts from an empty reference and adds a further row for the choice
        btIncluiItemClick();
        IncluiItem(QString());
    });
}

// Returns true for the two columns it takes over, even when the value is refused, and false for
// the others.
bool TfrmInventario::CelulaEscrita(const QString &campo, const QVariant &valor)
{
    Query &q = *dm_->quDin_ItensInventario;
    if (campo.compare(u"CONULT"_s, Qt::CaseInsensitive) == 0) {
        if (!q.Editing())
            q.Edit();
        // a typed count as the grid read it through the field (text that is no number never
        // gets here); a count below zero is this screen's own refusal
        QVariant v = valor;
        if (!vazio(v)) {
            bool ok = false;
            const double d2 = v.toDouble(&ok);
            // A count of -3 is wiped rather than put back to the earlier one: the field is
            // cleared, the difference worked out again and the row posted before the message
            // appears.
            if (!ok || d2 < 0) {
                q.FieldByName(u"CONULT"_s).Clear();
                dm_->RecalculaDiferenca();
                q.Post();
                ExibeMensagem(u"Valor inválido!"_s, kErro, TipoMensagem::Erro);
                return true;
            }
            v = d2;
        } else {
            // An emptied cell is stored as null, meaning not counted, and not as zero. The
            // question about uncounted products in Aplica rests on that distinction.
            v = QVariant();
        }
        q.FieldByName(u"CONULT"_s).SetValue(v);
        // The difference is worked out while the row is still being edited, so the count and its
        // difference are posted together.
        dm_->RecalculaDiferenca();
        q.Post();
        return true;
    }
    if (campo.compare(u"REFPRO"_s, Qt::CaseInsensitive) == 0) {
        IncluiItem(valor.toString());
        return true;
    }
    return false;
}

// Drops whatever is pending without asking, so callers must have saved, or had the user's consent,
// before they come here.
void TfrmInventario::Ocioso()
{
    Query &q = *dm_->quDin_ItensInventario;
    q.Close();
    Query &h = *dm_->quInventario;
    // The header's held changes are thrown away before the close.
    if (h.Active())
        h.CancelUpdates();
    h.Close();
    numero_.clear();
    ui->edNumero->clear();
    ui->edTitulo->clear();
    ui->edCriador->clear();
    ui->edDataCriacao->clear();
    ui->edEncerrador->clear();
    ui->edDataEncerramento->clear();
    ui->edSituacao->clear();
    ui->cbSubEstoque->setCurrentIndex(-1);
    ui->btFiltra->setChecked(false);
    // Must come before the setFocus below: the branch list is disabled while editing, and a
    // disabled widget cannot take the focus.
    DefineEdicao(false);
    ui->cbFilial->setFocus();
}

// Header, actions and OK go one way, the fields that choose an inventory go the other, so that
// another one cannot be picked while changes are open. AplicaEstado runs last because it narrows
// what was just enabled according to the inventory's state.
void TfrmInventario::DefineEdicao(bool edicao)
{
    emEdicao_ = edicao;
    for (QWidget *w : {static_cast<QWidget *>(ui->gbCabecalho), static_cast<QWidget *>(ui->btFiltra),
                       static_cast<QWidget *>(ui->btDesfaz), static_cast<QWidget *>(ui->btImporta),
                       static_cast<QWidget *>(ui->btCancela), static_cast<QWidget *>(ui->btOK),
                       static_cast<QWidget *>(ui->btExporta), static_cast<QWidget *>(ui->btDetalhe)})
        w->setEnabled(edicao);
    for (QWidget *w : {static_cast<QWidget *>(ui->cbFilial), static_cast<QWidget *>(ui->edNumero),
                       static_cast<QWidget *>(ui->btBusca), static_cast<QWidget *>(ui->btNovo)})
        w->setEnabled(!edicao);
    AplicaEstado();
}

// The controls that follow the inventory's state.
void TfrmInventario::AplicaEstado()
{
    // With no header loaded the code is empty, which gives a blank situation and a read-only grid.
    const QString flgest = dm_->quInventario->Active() && !dm_->quInventario->IsEmpty()
                               ? dm_->quInventario->FieldByName(u"FLGEST"_s).AsString()
                               : QString();
    ui->edSituacao->setText(situacao(flgest));
    // Rows and counts can be changed in an open inventory alone; a cancelled one has to be
    // activated again first.
    const bool aberto = emEdicao_ && flgest == u"A"_s;
    ui->btIncluiItem->setEnabled(aberto);
    ui->btExcluiItem->setEnabled(aberto);
    ui->cbOrdem->setEnabled(emEdicao_ && flgest != u"E"_s);
    ui->gdItens->SetReadOnly(!aberto);
    // The button works both ways, and btCancelaClick makes the change this caption announces.
    ui->btCancela->setText(flgest == u"C"_s ? u"&Ativa"_s : u"&Cancela"_s);
    // an applied inventory takes no counts, typed or imported
    ui->btImporta->setEnabled(emEdicao_ && flgest != u"E"_s);
    entradas_[0]->setEnabled(emEdicao_ && flgest != u"E"_s);
    entradas_[1]->setEnabled(emEdicao_ && flgest != u"E"_s);
    // DefineEdicao has just enabled these two, so for an applied inventory they are turned off
    // again here.
    if (flgest == u"E"_s) {
        ui->btFiltra->setEnabled(false);
        ui->gbCabecalho->setEnabled(false);
    }
    ui->gdItens->viewport()->update();
}

void TfrmInventario::MostraCabecalho()
{
    Query &h = *dm_->quInventario;
    ui->edTitulo->setText(h.FieldByName(u"TITINV"_s).AsString());
    ui->edCriador->setText(h.FieldByName(u"CRIADOR"_s).AsString());
    ui->edDataCriacao->setText(dataHora(h.FieldByName(u"DATCRI"_s)));
    ui->edEncerrador->setText(h.FieldByName(u"ENCERRADOR"_s).AsString());
    ui->edDataEncerramento->setText(dataHora(h.FieldByName(u"DATENC"_s)));
    DefineValorComboDominio(ui->cbSubEstoque, h.FieldByName(u"CODMUL"_s).AsString());
    DefineValorComboDominio(ui->cbFilial, h.FieldByName(u"CODFIL"_s).AsString());
}

void TfrmInventario::CarregaInventario(const QString &codfil, const QString &numero)
{
    // A load while editing would replace the datasets under the user's changes. btFiltraClick
    // resets emEdicao_ for this reason before it loads again.
    if (emEdicao_)
        return;
    const QString sequen = TdmInventario::NumeroPreenchido(numero);
    try {
        if (sequen.isEmpty() || !dm_->AbreCabecalho(codfil, sequen)) {
            dm_->quInventario->Close();
            ExibeMensagem(kCodigoNaoExiste, kAviso, TipoMensagem::Aviso);
            ui->edNumero->clear();
            ui->cbFilial->setFocus();
            return;
        }
        // The edit and numero_ get the same completed number, so that edNumeroExit sees them as
        // equal and does not load the inventory again when the focus leaves.
        ui->edNumero->setText(sequen);
        numero_ = sequen;
        MostraCabecalho();
        Query &h = *dm_->quInventario;
        // For another branch the header is shown and the items are not opened. emEdicao_ stays
        // false, so the user can go straight on to another number.
        if (codfil != FilialTrabalho) {
            ExibeMensagem(u"Para editar esse inventário é preciso estar logado na respectiva filial"_s, kAviso,
                          TipoMensagem::Aviso);
            ui->edSituacao->setText(situacao(h.FieldByName(u"FLGEST"_s).AsString()));
            ui->gbCabecalho->setEnabled(false);
            ui->btFiltra->setEnabled(false);
            entradas_[0]->setEnabled(false);
            entradas_[1]->setEnabled(false);
            ui->gdItens->SetReadOnly(true);
            return;
        }
        h.Edit();
        const QVariant codmul = h.FieldByName(u"CODMUL"_s).Value();
        // The items are opened with the order chosen at this moment. A header without CODMUL
        // passes 0 here, whereas IncluiItem passes -1 to its own query.
        dm_->AbreItens(FilialTrabalho, sequen, vazio(codmul) ? 0 : codmul.toInt(), ui->cbOrdem->currentIndex(),
                       SomenteAtivosNaProximaCarga);
        // The flag set by AcoesInventario::Novo holds for one load; later loads include the
        // deactivated products again.
        SomenteAtivosNaProximaCarga = false;
        Query &q = *dm_->quDin_ItensInventario;
        PreparaCamposItens();
        ui->gdItens->SetDataSet(&q);
        ui->gdItens->SetSelected(kColunas);
        // SetSelected has just set the columns anew, so the ones shown in the detail panel are
        // hidden again.
        if (detalhado_)
            for (const QString &c : kColunasDetalhe)
                ui->gdItens->setColumnHidden(ui->gdItens->ColumnIndex(c), true);
        q.SetFiltered(ui->btFiltra->isChecked());
        // Editing starts once the items are open, so an error in the steps above does not leave
        // the screen in edit mode.
        DefineEdicao(true);
        MostraDetalhe();
    } catch (const std::exception &e) {
        TrataErro(e, u"Erro ao carregar inventário:\r\n"_s);
    }
}

void TfrmInventario::PreparaCamposItens()
{
    Query &q = *dm_->quDin_ItensInventario;
    for (const QString &c : {u"QTDEST"_s, u"RESERV"_s, u"CONPRI"_s, u"CONSEG"_s, u"CONTER"_s, u"CONQUA"_s,
                             u"CONULT"_s, u"DIFERE"_s})
        FormataCampoNumerico(q.FindField(c), 12, 2, true, 4);
    FormataCampoNumerico(q.FindField(u"EM_TRANSITO"_s), 12, 4, true, 4);
    // a message about a field names it as the grid titles it
    for (const QString &coluna : kColunas) {
        // "CONPRI\t10\tPrimeira~Contagem\tT" gives the field CONPRI the label "Primeira Contagem".
        // A column whose field is not in the dataset is passed over.
        const QStringList partes = coluna.split(u'\t');
        if (Field *f = q.FindField(partes.value(0)))
            f->SetDisplayLabel(QString(partes.value(2)).replace(u'~', u' '));
    }
}

void TfrmInventario::edNumeroExit()
{
    // Leaving the edit without a new number does nothing. The test for an empty numero_ keeps an
    // idle screen from taking a blank edit for the loaded inventory.
    if (emEdicao_ || (ui->edNumero->text() == numero_ && !numero_.isEmpty()))
        return;
    if (ui->edNumero->text().trimmed().isEmpty())
        return;
    // The branch comes from the list, so it has to be chosen before the number is left.
    CarregaInventario(ValorComboDominio(ui->cbFilial), ui->edNumero->text());
}

int TfrmInventario::ProximoNumeroItem() { return dm_->ProximoNumeroItem(); }

bool TfrmInventario::PossuiControleEmbalagem(const QString &filmat, const QString &codmat, int codcor, int codtam)
{
    return dm_->PossuiControleEmbalagem(filmat, codmat, codcor, codtam);
}

void TfrmInventario::btIncluiItemClick()
{
    if (!emEdicao_ || !ui->btIncluiItem->isEnabled())
        return;
    Query &q = *dm_->quDin_ItensInventario;
    // The number is taken before the blank row is added and kept for IncluiItem, which uses it
    // once the reference is known.
    proximoItem_ = ProximoNumeroItem();
    // A row still being edited is posted first, so that its values are settled before the list
    // moves on.
    if (q.Editing())
        q.Post();
    // the empty row stays in the list until its reference is typed (or it is removed)
    q.Append();
    q.Post();
    ui->gdItens->setFocus();
    const int coluna = ui->gdItens->ColumnIndex(u"REFPRO"_s);
    // The cursor goes to the reference of the new row, ready for typing.
    ui->gdItens->setCurrentIndex(ui->gdItens->model()->index(ui->gdItens->CurrentLine(), coluna));
}

// Turns a reference into a full item on the current row: look up the product, get its key, ask
// RecusaItem, read its data and copy it over. Any step that fails takes the blank row away through
// descarta.
void TfrmInventario::IncluiItem(const QString &referencia)
{
    Query &q = *dm_->quDin_ItensInventario;
    QString ref = referencia.trimmed();
    // Covers both forms of a blank row: one still in insert is cancelled, one already posted but
    // without FILMAT is deleted. A row that has its item is left alone, so a failed lookup cannot
    // remove a counted product.
    const auto descarta = [&] {
        if (q.State() == DataSetState::Insert)
            q.Cancel();
        else if (q.RowUpdateStatus() == UpdateStatus::Inserted && vazio(q.FieldByName(u"FILMAT"_s).Value()))
            q.Delete();
    };
    // The reference is tested after the lookup as well, because it may start empty and be filled
    // by the user's choice there.
    if (!LocalizaGrade(ref, false) || ref.isEmpty()) {
        descarta();
        return;
    }
    QString filmat, codmat;
    int codcor = 0, codtam = 0;
    if (!dm_->ObtemChaveGrade(ref, filmat, codmat, codcor, codtam)) {
        descarta();
        return;
    }
    try {
        // the row being added is left out of the repeated-item check
        if (q.State() == DataSetState::Insert)
            q.FieldByName(u"FILMAT"_s).SetValueOverReadOnly(QVariant());
        const QString recusa = dm_->RecusaItem(filmat, codmat, codcor, codtam, ref);
        if (!recusa.isEmpty()) {
            descarta();
            // Title and kind of message are chosen from the wording of the refusal: "KIT" gives an
            // information, the opening words about an inventory give an error titled "Atenção",
            // the rest a warning. Changing those texts in the data module changes what is shown
            // here.
            const bool kit = recusa.contains(u"KIT"_s);
            const bool aberto = recusa.startsWith(u"Este produto está no inventário"_s);
            ExibeMensagem(recusa, aberto ? u"Atenção"_s : kAviso,
                          kit ? TipoMensagem::Informacao : (aberto ? TipoMensagem::Erro : TipoMensagem::Aviso));
            return;
        }
        Query &h = *dm_->quInventario;
        const QVariant codmul = h.FieldByName(u"CODMUL"_s).Value();
        dm_->AbreDadosItem(FilialTrabalho, vazio(codmul) ? -1 : codmul.toInt(), filmat, codmat, codcor, codtam);
        Query &d = *dm_->qr_AddItensInventario;
        if (d.IsEmpty()) {
            descarta();
            return;
        }
        if (!q.Editing())
            q.Edit();
        // Fields are matched by name, so a column added to both queries is copied with no change
        // here. The item fields may be read-only for the user, hence the write that passes over
        // it.
        for (int i = 0; i < d.FieldCount(); ++i)
            if (Field *f = q.FindField(d.Fields(i).FieldName()))
                f->SetValueOverReadOnly(d.Fields(i).Value());
        q.FieldByName(u"SEQUEN"_s).SetValueOverReadOnly(numero_);
        // The number reserved by btIncluiItemClick is used when there is one; 0 means none was
        // reserved, and the next is worked out now.
        q.FieldByName(u"NUMITE"_s).SetValueOverReadOnly(proximoItem_ > 0 ? proximoItem_ : ProximoNumeroItem());
        // A new item has no count yet, so it starts without a difference.
        q.FieldByName(u"DIFERE"_s).SetValue(0);
        q.Post();
        proximoItem_ = 0;
    } catch (const std::exception &e) {
        descarta();
        TrataErro(e, u"Erro ao incluir item:\r\n"_s);
    }
}

void TfrmInventario::btExcluiItemClick()
{
    Query &q = *dm_->quDin_ItensInventario;
    if (!q.Active() || q.IsEmpty())
        return;
    // A row still in insert was not posted, so cancelling it is enough and there is nothing to
    // delete.
    if (q.State() == DataSetState::Insert) {
        q.Cancel();
        return;
    }
    q.Delete();
}

void TfrmInventario::btCancelaClick()
{
    Query &h = *dm_->quInventario;
    if (!emEdicao_)
        return;
    const QString flgest = h.FieldByName(u"FLGEST"_s).AsString();
    if (flgest == u"E"_s)
        return;
    if (!h.Editing())
        h.Edit();
    // "A" becomes "C" and any other state that gets here becomes "A"; "E" has already returned
    // above. The change waits in the header until the inventory is saved, and undoing drops it.
    h.FieldByName(u"FLGEST"_s).SetValue(flgest == u"A"_s ? u"C"_s : u"A"_s);
    AplicaEstado();
}

// Returns false when the user chooses to keep the changes, and true when the screen is or becomes
// idle.
bool TfrmInventario::btDesfazClick()
{
    if (!emEdicao_)
        return true;
    Query &h = *dm_->quInventario;
    Query &q = *dm_->quDin_ItensInventario;
    const bool alterado = h.Editing() || h.UpdatesPending() || q.Editing() || q.UpdatesPending();
    if (alterado && ExibeMensagem(u"Foram alterados dados de Inventário. Deseja abandonar as alterações?"_s,
                                  u"Abandono de alteração"_s, TipoMensagem::Pergunta) != mb::IDYES)
        return false;
    // An open edit is cancelled before the held updates are dropped, first for the items and then
    // for the header; Ocioso then closes both.
    if (q.Active()) {
        if (q.Editing())
            q.Cancel();
        q.CancelUpdates();
    }
    if (h.Editing())
        h.Cancel();
    Ocioso();
    return true;
}

void TfrmInventario::btFiltraClick()
{
    // loaded again from the database: pending changes are lost
    const bool ligado = ui->btFiltra->isChecked();
    const QString codfil = dm_->quInventario->FieldByName(u"CODFIL"_s).AsString();
    const QString numero = numero_;
    Query &q = *dm_->quDin_ItensInventario;
    if (q.Active())
        q.CancelUpdates();
    if (dm_->quInventario->Editing())
        dm_->quInventario->Cancel();
    dm_->quInventario->CancelUpdates();
    // Without this CarregaInventario would return at once.
    emEdicao_ = false;
    CarregaInventario(codfil, numero);
    // The load may end early, for example on an error, so the button and the filter are set again
    // to what the user asked for.
    ui->btFiltra->setChecked(ligado);
    if (q.Active())
        q.SetFiltered(ligado);
}

void TfrmInventario::btBuscaClick()
{
    if (emEdicao_)
        return;
    QString codfil, sequen;
    if (acoes_->Busca(codfil, sequen))
        CarregaInventario(codfil, sequen);
}

void TfrmInventario::btNovoClick()
{
    if (emEdicao_)
        return;
    QString codfil, sequen;
    // The new inventory is loaded like any other, so what was created is read back from the
    // database before it is edited.
    if (acoes_->Novo(codfil, sequen))
        CarregaInventario(codfil, sequen);
}

void TfrmInventario::btDetalheClick()
{
    // The state outlives the inventory: CarregaInventario looks at it to hide the same columns on
    // the next load.
    detalhado_ = !detalhado_;
    for (const QString &c : kColunasDetalhe) {
        const int i = ui->gdItens->ColumnIndex(c);
        if (i >= 0)
            ui->gdItens->setColumnHidden(i, detalhado_);
    }
    ui->pnDetalhe->setVisible(detalhado_);
    ui->btDetalhe->setToolTip(detalhado_ ? u"Desativa exibição detalhada"_s : u"Ativa exibição detalhada"_s);
    MostraDetalhe();
}

void TfrmInventario::MostraDetalhe()
{
    Query &q = *dm_->quDin_ItensInventario;
    // The row's scroll signal calls this for each move, so it stops early while the panel is off.
    if (!detalhado_)
        return;
    const bool ativo = q.Active() && !q.IsEmpty();
    for (const QString &c : kColunasDetalhe)
        if (auto *e = findChild<QLineEdit *>(u"edDet"_s + c))
            e->setText(ativo ? q.FieldByName(c).AsString() : QString());
    if (ativo) {
        ui->lbDetITEDIV->setText(q.FieldByName(u"NOMDIV"_s).AsString());
        ui->lbDetITESUB->setText(q.FieldByName(u"NOMSUB"_s).AsString());
    }
}

// Marks the chosen entry and carries it out at once. The two apply entries are marked together,
// and btOKClick reads that pair as "apply". Choosing 4 marks entry 4 alone, sets escolhaImpressao
// to 2 and goes on to save and print; choosing 1 calls Aplica(2).
void TfrmInventario::EscolheEntrada(int escolha)
{
    for (int i = 0; i < entradas_.size(); ++i)
        entradas_[i]->setChecked(i == escolha || (escolha < 2 && i < 2));
    switch (escolha) {
    case 0:
    case 1:
        Aplica(escolha + 1);
        break;
    default:
        escolhaImpressao = escolha - 2;
        btOKClick();
        break;
    }
}

bool TfrmInventario::btOKClick()
{
    if (!emEdicao_)
        return false;
    // The apply pair being marked makes OK apply in mode 1, which uses the current date. Every
    // other combination saves, and SalvaInventario prints if a sheet is chosen.
    if (entradas_[0]->isChecked() && entradas_[1]->isChecked() && escolhaImpressao == 0 && !entradas_[2]->isChecked())
        return Aplica(1);
    return SalvaInventario();
}

// Returns false in every case, so that a caller can report the error and fail in one statement. A
// refusal by the inventory's own rules is shown as a plain warning without the context text.
bool TfrmInventario::TrataErro(const std::exception &e, const QString &contexto)
{
    if (const auto *r = dynamic_cast<const EInventarioRecusado *>(&e)) {
        ExibeMensagem(r->Message(), kAviso, TipoMensagem::Aviso);
        return false;
    }
    if (dynamic_cast<const EDatabaseError *>(&e)) {
        // When no database error window is available, control falls through to the general message
        // below.
        if (TfrmMsgDBError *f = TfrmMsgDBError::Instancia()) {
            f->TrataExcecao(this, e, contexto);
            return false;
        }
    }
    ExibeMensagem(contexto + ExceptionText(e), kErro, TipoMensagem::Erro);
    return false;
}

bool TfrmInventario::SalvaInventario()
{
    if (!emEdicao_)
        return false;
    // the cell being edited gives its value first
    if (QWidget *f = QApplication::focusWidget(); f && ui->gdItens->isAncestorOf(f))
        ui->gdItens->setFocus();
    ui->gdItens->setCurrentIndex(ui->gdItens->currentIndex());
    Query &q = *dm_->quDin_ItensInventario;
    Query &h = *dm_->quInventario;
    // Both datasets are posted before Valida and Grava, so that these work on finished rows and
    // not on a half-typed one.
    if (q.Active() && q.Editing())
        q.Post();
    if (h.Editing())
        h.Post();
    const QStringList erros = dm_->Valida();
    if (!erros.isEmpty()) {
        // The post above ended the header's edit. It is opened again so that the user can correct
        // the data and try once more.
        h.Edit();
        ExibeMensagem(erros.join(u"\n"_s), kErro, TipoMensagem::Erro);
        return false;
    }
    const QString codfil = h.FieldByName(u"CODFIL"_s).AsString();
    try {
        // The cursor object lives inside the try block, so it is gone before the handler shows its
        // message.
        WaitCursor espera;
        dm_->Grava();
    } catch (const std::exception &e) {
        h.Edit();
        return TrataErro(e, u"Erro ao gravar inventário:\r\n"_s);
    }
    // Printing comes after a successful Grava and before Ocioso, which clears numero_ and closes
    // the datasets that the sheet is made from.
    if (escolhaImpressao == 1 || escolhaImpressao == 2) {
        QAction *a = entradas_[2 + escolhaImpressao];
        acoes_->ImprimeFolha(escolhaImpressao, codfil, numero_, a->property("Pasta").toString(), LayoutEscolhido);
    }
    Ocioso();
    return true;
}

// modo 1 updates the balances with the current date and 2 with the inventory's date, as the menu
// texts say. Returns true when the inventory was both applied and saved.
bool TfrmInventario::Aplica(int modo)
{
    if (!emEdicao_)
        return false;
    Query &h = *dm_->quInventario;
    if (h.FieldByName(u"FLGEST"_s).AsString() == u"C"_s) {
        ExibeMensagem(u"Não é permitido aplicar inventário cancelado."_s, u"Inventário Cancelado"_s,
                      TipoMensagem::Aviso);
        return false;
    }
    if (ExibeMensagem(u"Deseja aplicar este Inventário?"_s, u"Aplicar Inventário"_s, TipoMensagem::Pergunta)
        != mb::IDYES)
        return false;
    // From this confirmation on, OK stands for applying. The print choice is set to 0 as well, so
    // the save at the end prints no sheet and btOKClick finds the pair it looks for.
    entradas_[0]->setChecked(true);
    entradas_[1]->setChecked(true);
    entradas_[2]->setChecked(false);
    entradas_[3]->setChecked(false);
    entradas_[4]->setChecked(false);
    escolhaImpressao = 0;
    const int resposta = ExibeMensagem(u"Considerar os produtos não contados como zero?"_s, u"ATENÇÃO!!!"_s,
                                       TipoMensagem::PerguntaCancelar);
    // Three answers count: yes takes uncounted products as zero, no leaves them out of that rule,
    // and anything else stops before a balance is touched.
    if (resposta != mb::IDYES && resposta != mb::IDNO) {
        ExibeMensagem(u"Algum problema ocorreu. Tente novamente!"_s, kAviso, TipoMensagem::Aviso);
        return false;
    }
    if (!AplicaInventario(modo, resposta == mb::IDYES))
        return false;
    ExibeMensagem(u"Operação realizada com sucesso."_s, kAviso, TipoMensagem::Aviso);
    // Applying alone is not the end: the normal save then validates and writes the datasets and
    // returns the screen to idle.
    return SalvaInventario();
}

bool TfrmInventario::AplicaInventario(int modo, bool todos)
{
    Query &h = *dm_->quInventario;
    try {
        WaitCursor espera;
        // The data module takes a flag for the inventory's date, so modo 2 becomes true and 1
        // becomes false. The user's branch and code go along with it.
        dm_->Aplica(modo == 2, todos, UsuarioFilial, UsuarioCodigo);
    } catch (const std::exception &e) {
        if (!h.Editing())
            h.Edit();
        return TrataErro(e, u"Erro ao aplicar inventário:\r\n"_s);
    }
    // Success and failure both leave the header in edit, the state that the screen expects while
    // emEdicao_ is true.
    h.Edit();
    return true;
}

bool TfrmInventario::eventFilter(QObject *objeto, QEvent *evento)
{
    // Returning true stops the key here, so the focused widget does not act on it as well.
    if (evento->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(evento);
        switch (k->key()) {
        case Qt::Key_F4:
            btBuscaClick();
            return true;
        case Qt::Key_F10:
            btNovoClick();
            return true;
        case Qt::Key_F12:
            btOKClick();
            return true;
        case Qt::Key_Escape:
            if (ui->gdItens->isAncestorOf(qobject_cast<QWidget *>(objeto)) && qobject_cast<QWidget *>(objeto) != ui->gdItens)
                return false;   // the cell editor takes its own Esc
            // The first Esc gives up the inventory, and a further one on the idle screen closes
            // the window.
            if (ui->btDesfaz->isEnabled())
                btDesfazClick();
            else
                close();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter moves on like Tab in these four fields. Leaving the number this way makes the
            // edit report that it is finished, and that loads the inventory.
            if (objeto == ui->edNumero || objeto == ui->edTitulo || objeto == ui->cbFilial || objeto == ui->cbOrdem) {
                focusNextChild();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

void TfrmInventario::closeEvent(QCloseEvent *event)
{
    Query &h = *dm_->quInventario;
    Query &q = *dm_->quDin_ItensInventario;
    // as "Desfaz" sees it: a change being typed, or changes held in either dataset
    const bool alterado = emEdicao_
                          && ((h.Editing() && h.Modified()) || (h.Active() && h.UpdatesPending())
                              || (q.Active() && ((q.Editing() && q.Modified()) || q.UpdatesPending())));
    if (alterado) {
        const int r = ExibeMensagem(
            u"Foram alterados dados do Inventário. Deseja gravar as alterações antes de sair da tela?"_s, kAviso,
            TipoMensagem::PerguntaCancelar);
        if (r == mb::IDYES) {
            // A save that fails or is refused keeps the window open, so the changes are not lost.
            if (!SalvaInventario()) {
                event->ignore();
                return;
            }
        } else if (r != mb::IDNO) {
            // Cancel, or closing the question, keeps the window open; "no" goes on and lets the
            // changes go.
            event->ignore();
            return;
        }
    }
    // The data module may be shared and live on after this window, so its datasets are closed here
    // and not left to the destructor.
    q.Close();
    h.Close();
    QWidget::closeEvent(event);
}
