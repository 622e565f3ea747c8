/*
 * Collects stock entries as grid rows and hands them to TLancamentoEstoque to be written. A cell
 * edit arrives through CelulaEscrita, which stores it and fills what depends on it: the reason
 * gives sign and price rule, the reference gives product and price, the quantity gives the total,
 * the batch number gives the batch key. New rows, whether typed, split or imported, come from
 * NovaLinha. The OK choices all pass through Posta, which closes the editor and drops empty rows
 * before writing. Define puts the shared Lancamento row in edit mode as needed, and removendo_
 * silences the clean-up while code adds or removes rows itself.
 */
#include "stock/ljflcto.h"
#include "ui_ljflcto.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_config.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_saldos.h"
#include "foundation/ljufnger_usuarios.h"
#include "lookups/ljflccom.h"
#include "lookups/ljlocalizadores.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/imagelist.h"
#include "shell/ljddomin.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfprinc.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/ljfrelat.h"
#include "stock/ljflotes.h"
#include "stock/ljfsalest.h"
#include "stock/ljrimplan.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QChildEvent>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHash>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMetaType>
#include <QModelIndex>
#include <QObject>
#include <QPair>
#include <QPalette>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <cmath>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// Points to the screen built last; the destructor clears it only when it still points to the one
// being destroyed.
TFrmLcto *FrmLcto = nullptr;

namespace {

const QString kAviso = u"Aviso"_s;
const QString kErro = u"Erro"_s;
const QString kInformacao = u"Informação"_s;

// Numbers of the domain lists FormShow loads into the combos: branches, reasons, users and
// sub-stocks, in this order.
constexpr int ListaFiliais = 31;
constexpr int ListaMotivos = 32;
constexpr int ListaUsuarios = 39;
constexpr int ListaSubEstoques = 68;

// The grid's columns: field, width, title, read-only, group.
const QStringList kColunas = {
    u"SINAL\t2\t\tT"_s,
    u"CODFIL\t12\tFilial\tF"_s,
    u"TIPLAN\t25\tMotivo\tF"_s,
    u"REFERENCIA\t20\tReferência\tF"_s,
    u"VLRUNT\t10\tValor~Unitário\tF"_s,
    u"QTDDIG\t10\tQuantidade\tF"_s,
    u"DOCUME\t17\tDocumento\tF"_s,
    u"VLRDIG\t11\tValor Total do~Lançamento\tF"_s,
    u"OBSERV\t10\tComplemento\tF"_s,
    u"NUMEXT\t20\tNúmero~Externo\tF"_s,
    u"DESMAT\t30\tDescrição\tF"_s,
    u"ESPMAT\t30\tEspecificação\tF"_s,
    u"ITEDIV\t20\tDivisão\tF"_s,
    u"ITESUB\t20\tSubdivisão\tF"_s,
    u"NUMLOT\t15\tNúmero do Lote\tF"_s,
    u"LOT_NOMFOR\t15\tNome do Fornecedor\tF"_s,
    u"LOT_ULTNOM\t15\tÚltimo Nome do Fornecedor\tF"_s,
    u"CODMUL\t20\tDe\tF\tMovimentar"_s,
    u"CODMULPARA\t18\tPara\tF\tMovimentar"_s,
    u"USUDES\t15\tResponsável~Destino\tF"_s,
    u"USUORI\t15\tResponsável~Origem\tF"_s,
};

// The mandatory columns, on the info-tip colour.
const QStringList kObrigatorias = {u"TIPLAN"_s, u"REFERENCIA"_s, u"QTDDIG"_s, u"DOCUME"_s, u"CODFIL"_s, u"CODMUL"_s};
// Product texts that ReferenciaExit copies from the database. TravaDescricoes locks them against
// typing, and the grid paints them in the colour of cells that are not filled in by hand.
const QStringList kDescricoes = {u"DESMAT"_s, u"ESPMAT"_s, u"ITEDIV"_s, u"ITESUB"_s};
// The columns whose emptiness makes a row empty (dropped after it is posted).
const QStringList kDeUmaLinha = {u"REFERENCIA"_s, u"CODFIL"_s, u"QTDDIG"_s,  u"VLRDIG"_s,
                                 u"CODMUL"_s,     u"CODMULPARA"_s, u"USUDES"_s, u"USUORI"_s};
// The columns a split keeps.
const QStringList kParticao = {u"CODFIL"_s, u"TIPLAN"_s, u"REFERENCIA"_s, u"DOCUME"_s, u"VLRUNT"_s,
                               u"QTDDIG"_s, u"VLRDIG"_s, u"OBSERV"_s,     u"NUMEXT"_s, u"CODMUL"_s,
                               u"CODMULPARA"_s, u"USUDES"_s, u"USUORI"_s};

// Null, invalid and blank values all count as empty. A zero does not, since its text is "0";
// RemoveLinhasVazias depends on this to keep a row whose quantity is 0.
bool vazio(const QVariant &v) { return v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty(); }

// Copies the entries as pairs of shown text and stored code, the form in which the grid takes a
// column's list. It is a copy, so the combo has to be filled before this is called.
QList<QPair<QString, QVariant>> Itens(const QComboBox *c)
{
    QList<QPair<QString, QVariant>> itens;
    for (int i = 0; i < c->count(); ++i)
        itens.append({c->itemText(i), c->itemData(i)});
    return itens;
}

// The number typed in a numeric cell, as the grid read it through the field (exact text with a
// decimal point); null when empty.
QVariant Numero(const QVariant &valor)
{
    // An empty cell becomes null rather than 0, so that the calculations can tell a value not yet
    // typed from a typed zero. Text that is not a number throws, and CelulaEscrita reports it.
    if (vazio(valor))
        return QVariant();
    bool ok = false;
    const double v = valor.toDouble(&ok);
    if (!ok)
        throw EConvertError(u"'"_s + valor.toString() + u"' não é um número válido"_s);
    return v;
}

// The share i (0-based) of n of a value, rounded to the decimals the entry stores (4 for a
// quantity, 2 for a value); the last share takes
// what the others left, so the shares add up exactly to the value.
double Parte(double total, int n, int i, int decimais)
{
    // The division is done in whole units of the last decimal. For 10 in 3 shares with 2 decimals,
    // 1000 / 3 gives 333, so the first two shares are 3.33 and the last is 1000 - 666 = 334, that
    // is 3.34.
    const double fator = std::pow(10.0, decimais);
    const qint64 inteiro = qRound64(total * fator);
    const qint64 parte = inteiro / n;
    return double(i == n - 1 ? inteiro - parte * (n - 1) : parte) / fator;
}

}  // namespace

// Connections passed in take the place of the shared and session ones. The constructor builds and
// wires the screen; the domain lists are loaded later, by FormShow, when the screen is first
// shown.
TFrmLcto::TFrmLcto(QWidget *parent, Connection *geral, Connection *sessao)
    : QWidget(parent), ui(new Ui::TFrmLcto), geral_(geral ? *geral : SharedDatabase()),
      sessao_(sessao ? *sessao : SessionConnection()),
      postagem_(std::make_unique<TLancamentoEstoque>(geral_, sessao_))
{
    ui->setupUi(this);
    setObjectName(u"FrmLcto"_s);
    setWindowTitle(Caption);
    FrmLcto = this;
    // The lists of the grid's editors, kept as the screen's components.
    const auto lista = [this](const char *nome) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(nome));
        // The combos stay hidden because their entries are what matters: the grid takes copies of
        // them for its columns, and the code looks up names and codes in them.
        c->hide();
        return c;
    };
    ed_Filial = lista("ed_Filial");
    Motivo = lista("Motivo");
    cbEstoque = lista("cbEstoque");
    cbEstoquePara = lista("cbEstoquePara");
    cbUsuOri = lista("cbUsuOri");
    cbUsuDes = lista("cbUsuDes");

    // Uses the purchase search already open when there is one, otherwise a temporary one that
    // lasts for this call. As a function object it can be replaced, and btBuscaComClick tests that
    // it is set before calling it.
    LocalizaCompra = [](QString &codfil, QString &sequen) {
        if (frmAchaCom)
            return frmAchaCom->LocalizaCompra(codfil, sequen);
        TfrmAchaCom busca;
        return busca.LocalizaCompra(codfil, sequen);
    };
    ObtemDocumentoCompra = [](const QString &codfil, const QString &sequen, QString &filfor, QString &codfor,
                              QString &codser, QString &subser, QString &numnot) {
        if (frmAchaCom)
            return frmAchaCom->ObtemDocumentoCompra(codfil, sequen, filfor, codfor, codser, subser, numnot);
        TfrmAchaCom busca;
        return busca.ObtemDocumentoCompra(codfil, sequen, filfor, codfor, codser, subser, numnot);
    };

    TLancamentoEstoque &p = *postagem_;
    // Through these hooks the posting code closes the open cell editor and moves to the cell it
    // wants corrected without knowing the grid, and this screen becomes the one that prints,
    // through Imprime.
    p.FechaEditor = [this] { FechaEditor(); };
    p.FocaGrade = [this](int linha, const QString &coluna) { FocaCelula(linha, coluna); };
    p.Impressao = this;

    Query &l = Lancamento();
    // A posted row left without any of its data is dropped once the post is over.
    l.AfterPost = [this](Query &) {
        // The call is queued so that rows are deleted after the dataset has left its Post, not
        // from inside it. With this screen as the context object, Qt drops a call still waiting
        // when the screen is destroyed.
        if (!removendo_)
            QMetaObject::invokeMethod(this, [this] { RemoveLinhasVazias(); AtualizaBotoes(); }, Qt::QueuedConnection);
    };
    l.AfterScroll = [this](Query &) { AtualizaDescricao(); };

    ConfiguraGrade();
    MontaMenuOk();
    const int larguras[] = {260, 260, 140, 140, 60, 80};
    for (int i = 0; i < 6; ++i)
        ui->TvDados->setColumnWidth(i, larguras[i]);

    connect(ui->btInclui, &QToolButton::clicked, this, [this] { btIncluiClick(); });
    connect(ui->btExclui, &QToolButton::clicked, this, [this] { btExcluiClick(); });
    connect(ui->btDesfaz, &QToolButton::clicked, this, [this] { btDesfazClick(); });
    connect(ui->btOk, &QToolButton::clicked, this, [this] { btOkClick(); });
    connect(ui->btParticionar, &QToolButton::clicked, this, [this] { btParticionarClick(); });
    connect(ui->btBuscaVen, &QToolButton::clicked, this, [this] { btBuscaVenClick(); });
    connect(ui->btBuscaCom, &QToolButton::clicked, this, [this] { btBuscaComClick(); });
    connect(ui->btSaldo, &QToolButton::clicked, this, [this] { btSaldoClick(); });
    // The activated signal comes from a choice made by the user, so the defaults that FormShow
    // clears from code do not run the handler.
    connect(ui->cbMotDef, qOverload<int>(&QComboBox::activated), this, [this](int) { cbMotDefCloseUp(); });

    // Every key goes through the form first (F4, F5, F12, Esc).
    installEventFilter(this);
    // This reaches the widgets that exist now. Cell editors are created later, and eventFilter
    // adds itself to each of them when the grid's viewport reports a new child.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

TFrmLcto::~TFrmLcto()
{
    // Both handlers capture this screen, so they are detached first; otherwise a dataset event
    // during destruction would run code on widgets already gone.
    Lancamento().AfterPost = nullptr;
    Lancamento().AfterScroll = nullptr;
    if (FrmLcto == this)
        FrmLcto = nullptr;
    delete ui;
}

// ---------------------------------------------------------------- layout

void TFrmLcto::ConfiguraGrade()
{
    DBGrid *g = ui->Grade;
    g->SetDataSet(&Lancamento());
    g->SetSelected(kColunas);
    g->SetTitleLines(2);
    g->SetSortOnTitleClick(false);
    g->SetPictureColumn(u"SINAL"_s, [](const QVariant &v) {
        const QString s = v.toString().trimmed();
        return s == u"+"_s ? 84 : s == u"-"_s ? 85 : -1;
    });
    // These fields are closed to typing but still filled by code, because Define writes over the
    // read-only mark.
    for (const QString &c : {u"DESMAT"_s, u"ESPMAT"_s, u"ITEDIV"_s, u"ITESUB"_s, u"LOT_NOMFOR"_s, u"LOT_ULTNOM"_s})
        Lancamento().FieldByName(c).SetReadOnly(true);
    g->SetEditButton(u"REFERENCIA"_s, [this] {
        // The editor is closed first, so that the text still in it is stored now and cannot later
        // replace the reference chosen in the dialog.
        FechaEditor();
        if (Lancamento().IsEmpty())
            return;
        QString texto;
        if (LocalizaGrade(texto, true) && !texto.trimmed().isEmpty())
            ReferenciaExit(texto);
    });
    g->SetEditButton(u"NUMLOT"_s, [this] {
        if (Texto(u"USALOT"_s) != u"F"_s)
            ResolveLote(true);
    });
    g->SetEditButton(u"OBSERV"_s, [this] { EditaComplemento(); }, false);
    // Price and total can be typed when the reason set LANEDI to T, and the batch unless USALOT is
    // F. An empty LANEDI therefore blocks its cells, while an empty USALOT leaves the batch open.
    // The colours below follow the same two rules and must change together with them.
    g->SetOnCellEditable([](const GridCellInfo &c) {
        const QString campo = c.fieldName.toUpper();
        if (campo == u"VLRUNT"_s || campo == u"VLRDIG"_s)
            return c.Value(u"LANEDI"_s).toString() == u"T"_s;
        if (campo == u"NUMLOT"_s)
            return c.Value(u"USALOT"_s).toString() != u"F"_s;
        return true;
    });
    g->SetOnCellColor([g](const GridCellInfo &c, GridCellColors &cores) {
        const QPalette &p = g->palette();
        const QColor dica = p.color(QPalette::ToolTipBase), face = p.color(QPalette::Button);
        const QString campo = c.fieldName.toUpper();
        cores.foreground = Qt::black;
        if (kObrigatorias.contains(campo))
            cores.background = dica;
        else if (campo == u"VLRUNT"_s || campo == u"VLRDIG"_s)
            cores.background = c.Value(u"LANEDI"_s).toString() == u"T"_s ? dica : face;
        else if (campo == u"NUMLOT"_s)
            cores.background = c.Value(u"USALOT"_s).toString() == u"F"_s ? face : dica;
        else if (campo == u"LOT_NOMFOR"_s || campo == u"LOT_ULTNOM"_s || kDescricoes.contains(campo))
            cores.background = face;
    });
    g->OnCellWrite = [this](const QString &campo, const QVariant &valor) { return CelulaEscrita(campo, valor); };
    // Cell editors are children of the viewport, so watching it is how eventFilter learns that a
    // new one was created.
    g->viewport()->installEventFilter(this);
    connect(g->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint dica) {
                // Enter leaves the cell for the next one.
                if (dica != QAbstractItemDelegate::SubmitModelCache)
                    return;
                // On the last column there is no next cell, and the cursor stays where it is.
                const QModelIndex i = ui->Grade->currentIndex();
                if (i.isValid() && i.column() + 1 < ui->Grade->model()->columnCount())
                    ui->Grade->setCurrentIndex(i.sibling(i.row(), i.column() + 1));
            });
    connect(g->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { AtualizaDescricao(); });
}

// Salva posts the rows; the entries under the print submenu post and then print, with the standard
// layout or with one found in the folder. The ticks on the two top entries show the current
// choice, which Posta copies from the posting object after every attempt.
void TFrmLcto::MontaMenuOk()
{
    menuOk_ = new QMenu(this);
    menuOk_->setObjectName(u"mnOk"_s);
    mnSalva_ = menuOk_->addAction(u"Salva"_s);
    mnSalva_->setObjectName(u"Salva"_s);
    mnSalva_->setCheckable(true);
    mnSalva_->setChecked(true);
    QMenu *imprime = menuOk_->addMenu(u"Salva e Imprime"_s);
    imprime->setObjectName(u"SalvaImprime"_s);
    mnSalvaImprime_ = imprime->menuAction();
    mnSalvaImprime_->setCheckable(true);
    QAction *padrao = imprime->addAction(u"Padrão"_s);
    padrao->setObjectName(u"Padrao"_s);
    connect(mnSalva_, &QAction::triggered, this, [this] { SalvaClick(); });
    connect(padrao, &QAction::triggered, this, [this] { PadraoClick(); });
    // The layouts kept in the report folder's LANEST.
    const QDir pasta(DiretorioRelatorios() + u"/LANEST"_s);
    for (const QString &arquivo : pasta.entryList({u"*.RTM"_s, u"*.rtm"_s}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        // The menu shows the bare name while the click passes the full path: for Resumo.RTM the
        // entry reads Resumo.
        QAction *a = imprime->addAction(QFileInfo(arquivo).completeBaseName());
        const QString caminho = pasta.filePath(arquivo);
        connect(a, &QAction::triggered, this, [this, caminho] { LayoutClick(caminho); });
    }
    ui->btOk->setMenu(menuOk_);
}

// ---------------------------------------------------------------- life

void TFrmLcto::showEvent(QShowEvent *event)
{
    // A window can be shown again many times, for instance after being hidden, so mostrado_ limits
    // the loading to the first time and keeps the rows and defaults typed since.
    QWidget::showEvent(event);
    if (!mostrado_) {
        mostrado_ = true;
        FormShow();
        FormActivate();
    }
}

// The order matters here: the combos are filled first, then their entries are copied to the grid
// columns, and last the branch is locked if the user is tied to one. Any exception is reported and
// closes the screen, because without its lists it cannot be used.
void TFrmLcto::FormShow()
{
    try {
        InicializaTela();
        PreencheComboDominio(ed_Filial, ListaFiliais);
        PreencheComboDominio(ui->cbFilDef, ListaFiliais);
        // The editor's list holds the reasons of the work branch and those without a branch, while
        // cbMotDef gets the unfiltered list. TextoMotivo searches both, so a reason outside the
        // first list still finds its text.
        PreencheComboDominioFiltro(Motivo, ListaMotivos,
                                   u"FILLAN = "_s + QuotedStr(FilialTrabalho) + u" OR FILLAN IS NULL"_s);
        PreencheComboDominio(ui->cbMotDef, ListaMotivos);
        PreencheComboDominio(cbEstoque, ListaSubEstoques);
        PreencheComboDominio(ui->cbMdeDef, ListaSubEstoques);
        // Destinations are limited to sub-stocks with MULATI = 'T'; the source lists are loaded
        // without that filter.
        PreencheComboDominioFiltro(cbEstoquePara, ListaSubEstoques, u" MULATI='T' "_s);
        PreencheComboDominioFiltro(ui->cbMpaDef, ListaSubEstoques, u" MULATI='T' "_s);
        for (QComboBox *c : {ui->cbResOriDef, ui->cbResDesDef, cbUsuOri, cbUsuDes})
            PreencheComboDominio(c, ListaUsuarios);
        // A combo can select its first entry by itself when filled. No default may be chosen yet
        // at this point, since Padroes copies the chosen ones into every new row.
        for (QComboBox *c : {ui->cbFilDef, ui->cbMotDef, ui->cbMdeDef, ui->cbMpaDef, ui->cbResOriDef, ui->cbResDesDef})
            c->setCurrentIndex(-1);
        DBGrid *g = ui->Grade;
        g->SetComboColumn(u"CODFIL"_s, Itens(ed_Filial));
        // Every reason shows its name; the editor offers those of the work branch.
        g->SetComboColumn(u"TIPLAN"_s, Itens(ui->cbMotDef));
        g->SetComboEditorItems(u"TIPLAN"_s, [this](int) { return Itens(Motivo); });
        g->SetComboColumn(u"CODMUL"_s, Itens(cbEstoque));
        g->SetComboColumn(u"CODMULPARA"_s, Itens(cbEstoquePara));
        g->SetComboColumn(u"USUORI"_s, Itens(cbUsuOri));
        g->SetComboColumn(u"USUDES"_s, Itens(cbUsuDes));
        // When UsuarioFilialAtiva is set the branch is fixed: the combo is disabled and the CODFIL
        // column is declared again with its read-only mark at T. NovaLinha then fills the branch
        // that the user cannot type.
        ed_Filial->setEnabled(UsuarioFilialAtiva.trimmed().isEmpty());
        if (!ed_Filial->isEnabled()) {
            QStringList colunas = g->Selected();
            for (QString &t : colunas)
                if (t.startsWith(u"CODFIL\t"_s))
                    t = u"CODFIL\t12\tFilial\tT"_s;
            g->SetSelected(colunas);
        }
        if (ui->cbFilDef->count() == 1) {
            DefineValorComboDominio(ui->cbFilDef, UsuarioFilial);
            ui->cbFilDef->setFocus();
        }
    } catch (const std::exception &e) {
        ExibeMensagem(u"Erro na abertura do arquivo:\r\r\n"_s + ExceptionText(e), kErro, TipoMensagem::Erro);
        // The close is queued because the window is still inside its show event at this point.
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    }
}

void TFrmLcto::FormActivate()
{
    // Takes the date from DataHoraServidor with the time at midnight. changeEvent calls this again
    // whenever the window becomes active, so a date changed by hand lasts until the next
    // activation.
    ui->DataLcto->setDateTime(QDateTime(DataHoraServidor().date(), QTime(0, 0, 0)));
}

void TFrmLcto::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && mostrado_ && isActiveWindow())
        FormActivate();
}

// Puts the buttons, number formats and cursor in the state of a screen with nothing to save. It
// removes no rows; btDesfazClick deletes them before calling it.
void TFrmLcto::InicializaTela()
{
    ui->btDesfaz->setEnabled(false);
    ui->btOk->setEnabled(false);
    Query &l = Lancamento();
    for (const QString &c : {u"VLRUNT"_s, u"VLRDIG"_s, u"QTDDIG"_s})
        FormataCampoNumerico(&l.FieldByName(c), 12, 4, false, 4);
    TravaDescricoes(true);
    const int coluna = ui->Grade->ColumnIndex(u"CODFIL"_s);
    if (!l.IsEmpty())
        ui->Grade->setCurrentIndex(ui->Grade->model()->index(ui->Grade->CurrentLine(), coluna));
    ui->Grade->setFocus();
    AtualizaDescricao();
}

void TFrmLcto::TravaDescricoes(bool trava)
{
    for (const QString &c : kDescricoes)
        Lancamento().FieldByName(c).SetReadOnly(trava);
}

// A row counts as pending from the moment it exists, filled or not, because what is in the list
// has not been written yet. The Editing test adds a row still being typed.
bool TFrmLcto::Pendente() const
{
    Query &l = const_cast<TFrmLcto *>(this)->Lancamento();
    return !l.IsEmpty() || l.Editing();
}

void TFrmLcto::AtualizaBotoes()
{
    const bool pendente = Pendente();
    ui->btDesfaz->setEnabled(pendente);
    ui->btOk->setEnabled(pendente);
}

// Shows the product of the current row. The headers of columns 2 and 3 take the division names of
// that product and fall back to the general ones, so they have to be set again at each change of
// row, even when the list is empty.
void TFrmLcto::AtualizaDescricao()
{
    QTreeWidget *tv = ui->TvDados;
    tv->clear();
    Query &l = Lancamento();
    const bool linha = !l.IsEmpty();
    const QString nomdiv = linha ? Texto(u"NOMDIV"_s).trimmed() : QString();
    const QString nomsub = linha ? Texto(u"NOMSUB"_s).trimmed() : QString();
    tv->headerItem()->setText(2, nomdiv.isEmpty() ? u"Divisão"_s : nomdiv);
    tv->headerItem()->setText(3, nomsub.isEmpty() ? u"Subdivisão"_s : nomsub);
    if (!linha)
        return;
    auto *item = new QTreeWidgetItem(tv);
    int i = 0;
    for (const QString &c : {u"DESMAT"_s, u"ESPMAT"_s, u"ITEDIV"_s, u"ITESUB"_s, u"FILMAT"_s, u"CODMAT"_s})
        item->setText(i++, Texto(c));
}

// Returning true consumes the key. Insert and Down are handled when the grid itself receives them,
// so inside a cell editor or a combo they keep their usual meaning. F12 is consumed even with the
// OK button disabled, and then does nothing.
bool TFrmLcto::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == ui->Grade->viewport() && evento->type() == QEvent::ChildAdded) {
        // the grid's cell editors answer the form's keys too
        if (auto *w = qobject_cast<QWidget *>(static_cast<QChildEvent *>(evento)->child()))
            w->installEventFilter(this);
        return false;
    }
    if (evento->type() != QEvent::KeyPress)
        return QWidget::eventFilter(objeto, evento);
    auto *k = static_cast<QKeyEvent *>(evento);
    switch (k->key()) {
    case Qt::Key_F4:
        btBuscaVenClick();
        return true;
    case Qt::Key_F5:
        btBuscaComClick();
        return true;
    case Qt::Key_F12:
        if (ui->btOk->isEnabled())
            btOkClick();
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Insert:
        if (objeto == ui->Grade) {
            btIncluiClick();
            return true;
        }
        break;
    case Qt::Key_Down:
        // below the last row the grid takes a new one
        if (objeto == ui->Grade
            && (Lancamento().IsEmpty() || ui->Grade->currentIndex().row() >= Lancamento().RecordCount() - 1)) {
            // Rows count from 0 here: with 3 rows the last is row 2, and 2 >= 3 - 1 starts a new
            // one. In an empty grid Down does the same as Insert.
            btIncluiClick();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(objeto, evento);
}

void TFrmLcto::closeEvent(QCloseEvent *event)
{
    FechaEditor();
    if (Pendente()) {
        // The answers are 6 for yes, 7 for no and 2 for cancel. No falls through both tests, and
        // the window closes without the rows being written.
        const int r = ExibeMensagem(u"Dados alterados. Salvar alterações antes de fechar?"_s, kAviso,
                                    TipoMensagem::PerguntaCancelar);
        if (r == 2) {
            event->ignore();
            return;
        }
        // A refused or failed posting keeps the screen and every row typed.
        if (r == 6 && !btOkClick()) {
            event->ignore();
            return;
        }
    }
    event->accept();
    QWidget::closeEvent(event);
}

// ---------------------------------------------------------------- cells

QString TFrmLcto::Texto(const QString &campo) const
{
    return const_cast<TFrmLcto *>(this)->Lancamento().FieldByName(campo).AsString();
}

bool TFrmLcto::Vazio(const QString &campo) const
{
    return vazio(const_cast<TFrmLcto *>(this)->Lancamento().FieldByName(campo).Value());
}

// Common way to write a field: it puts the current row in edit mode when needed and writes even to
// fields locked for typing. It does not post and runs no validation, so the caller triggers
// whatever depends on the value.
void TFrmLcto::Define(const QString &campo, const QVariant &valor)
{
    Query &l = Lancamento();
    if (!l.Editing())
        l.Edit();
    l.FieldByName(campo).SetValueOverReadOnly(valor);
}

void TFrmLcto::FechaEditor()
{
    // The focus may be on an inner part of the editor, so the search climbs to the direct child of
    // the viewport. With the focus elsewhere f ends null and there is nothing to close.
    QWidget *f = QApplication::focusWidget();
    while (f && f->parentWidget() != ui->Grade->viewport())
        f = f->parentWidget();
    if (!f)
        return;
    // The data is committed before the editor closes, or the text being typed would be lost. Both
    // are protected slots of Qt's item view, hence the calls by name, made direct so that the row
    // is up to date when this method returns.
    QMetaObject::invokeMethod(ui->Grade, "commitData", Qt::DirectConnection, Q_ARG(QWidget *, f));
    QMetaObject::invokeMethod(ui->Grade, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget *, f),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

// The row counts from 1, as RecNo does, and one out of range leaves the current row. An empty
// column name keeps the current column, or the first when there is none; a column index below 0
// leaves the cursor where it was.
void TFrmLcto::FocaCelula(int linha, const QString &coluna)
{
    Query &l = Lancamento();
    if (linha > 0 && linha <= l.RecordCount())
        l.SetRecNo(linha);
    ui->Grade->setFocus();
    const int c = coluna.isEmpty() ? qMax(0, ui->Grade->currentIndex().column()) : ui->Grade->ColumnIndex(coluna);
    if (c >= 0 && l.RecNo() > 0)
        ui->Grade->setCurrentIndex(ui->Grade->model()->index(ui->Grade->CurrentLine(), c));
}

void TFrmLcto::PostaLinha()
{
    Query &l = Lancamento();
    if (l.Editing())
        l.Post();
}

// Rows are checked from the last to the first, so a deletion does not shift those still to be
// checked. Nothing is done while a row is in edit, since moving between rows would disturb it, and
// removendo_ keeps the method from running inside itself.
void TFrmLcto::RemoveLinhasVazias()
{
    Query &l = Lancamento();
    if (l.Editing() || removendo_)
        return;
    removendo_ = true;
    const int atual = l.RecNo();
    int removidas = 0;
    for (int i = l.RecordCount(); i >= 1; --i) {
        l.SetRecNo(i);
        // The reason and the document number are not among the columns tested, so a row holding
        // just those still counts as empty.
        bool vazia = true;
        for (const QString &c : kDeUmaLinha)
            vazia = vazia && Vazio(c);
        if (vazia) {
            l.Delete();
            if (i < atual)
                ++removidas;
        }
    }
    // The cursor goes back to the same row, less the rows deleted above it. Of 5 rows with 2 and 4
    // empty and the cursor on 5, both deletions count and it lands on 5 - 2 = 3, the same entry as
    // before. The bounds cover the case where the current row itself was deleted at the end.
    if (!l.IsEmpty())
        l.SetRecNo(qBound(1, atual - removidas, l.RecordCount()));
    removendo_ = false;
}

// Receives the grid's writes and runs what each column implies. Exceptions are reported here, so
// they do not escape into Qt's event handling, and the result is true even then. Apart from an
// invalid number, which returns early, every write ends by refreshing the buttons, the product
// line and the cells.
bool TFrmLcto::CelulaEscrita(const QString &nome, const QVariant &valor)
{
    const QString campo = nome.toUpper();
    Query &l = Lancamento();
    try {
        if (campo == u"TIPLAN"_s) {
            // A user without permission 170 may only use transfer reasons: the reason chosen
            // is undone, and the rest of the row stays as typed.
            QVariantList antes;
            // The whole row is saved, not just the reason, because MotivoCloseUp also rewrites the
            // sign, the price rule, the unit price and the transfer fields.
            for (int i = 0; i < l.FieldCount(); ++i)
                antes << l.Fields(i).Value();
            Define(campo, vazio(valor) ? QVariant() : QVariant(valor.toInt()));
            MotivoCloseUp();
            if (!TemPermissao(170) && !Vazio(u"SINAL"_s) && Texto(u"SINAL"_s) != u"*"_s) {
                ExibeMensagem(u"Usuário sem permissão para fazer lançamentos"_s, kAviso, TipoMensagem::Aviso);
                for (int i = 0; i < l.FieldCount(); ++i)
                    l.Fields(i).SetValueOverReadOnly(antes.at(i));
            }
        } else if (campo == u"REFERENCIA"_s) {
            if (vazio(valor)) {
                Define(campo, QVariant());
            } else {
                ReferenciaExit(valor.toString());
            }
        } else if (campo == u"VLRUNT"_s || campo == u"QTDDIG"_s || campo == u"VLRDIG"_s) {
            QVariant numero;
            try {
                numero = Numero(valor);
            } catch (const std::exception &e) {
                ExibeMensagem(u"Erro ao atualizar valores:\r\r\n"_s + ExceptionText(e), kErro, TipoMensagem::Erro);
                // Leaving before Define keeps the number the cell had before the invalid text.
                return true;
            }
            Define(campo, numero);
            LancamentoQTDDIGValidate(campo);
        } else if (campo == u"DOCUME"_s) {
            Define(campo, valor);
            // Remembered so that NovaLinha can repeat the document number on the next row.
            ultimoDocumento_ = valor.toString();
        } else if (campo == u"NUMLOT"_s) {
            Define(campo, valor);
            ResolveLote(false);
        } else if (campo == u"CODMUL"_s || campo == u"CODMULPARA"_s) {
            DefineSubEstoque(campo == u"CODMULPARA"_s, valor.toString());
        } else if (campo == u"USUORI"_s || campo == u"USUDES"_s) {
            DefineUsuario(campo == u"USUORI"_s, valor.toString());
        } else if (campo == u"CODFIL"_s) {
            Define(campo, valor);
        } else {
            Define(campo, valor);
        }
    } catch (const std::exception &e) {
        TrataErro(e, QString());
    }
    AtualizaBotoes();
    AtualizaDescricao();
    ui->Grade->viewport()->update();
    return true;
}

// Stores a sub-stock code with its name. A source not found in the list is kept with an empty
// name, and a blank one clears the code. A blank or unknown destination is ignored and the row
// keeps the one it had; clearing a destination is left to MotivoCloseUp.
void TFrmLcto::DefineSubEstoque(bool destino, const QString &codigo)
{
    QComboBox *c = destino ? cbEstoquePara : cbEstoque;
    const int i = c->findData(codigo);
    if (destino && (codigo.trimmed().isEmpty() || i < 0))
        return;
    Define(destino ? u"CODMULPARA"_s : u"CODMUL"_s, codigo.trimmed().isEmpty() ? QVariant() : QVariant(codigo.toInt()));
    Define(destino ? u"MULDES"_s : u"MULORI"_s, i >= 0 ? c->itemText(i) : QString());
}

// Stores the nickname together with the branch and code that identify the user. When the lookup
// yields no key both become null, so the key of the previous user does not stay beside the new
// nickname.
void TFrmLcto::DefineUsuario(bool origem, const QString &apelido)
{
    QString filusu, codusu;
    if (!apelido.trimmed().isEmpty())
        LocalizaUsuario(apelido, filusu, codusu);
    Define(origem ? u"USUORI"_s : u"USUDES"_s, apelido);
    Define(origem ? u"FILORI"_s : u"FILDES"_s, filusu.isEmpty() ? QVariant() : QVariant(filusu));
    Define(origem ? u"CODORI"_s : u"CODDES"_s, codusu.isEmpty() ? QVariant() : QVariant(codusu));
}

// Opens the note in a multi-line editor and writes it back on OK. The buttons are refreshed here
// because this path does not pass through CelulaEscrita.
void TFrmLcto::EditaComplemento()
{
    Query &l = Lancamento();
    if (l.IsEmpty())
        return;
    QDialog d(this);
    d.setObjectName(u"frmComplemento"_s);
    d.setWindowTitle(u"Complemento"_s);
    auto *texto = new QPlainTextEdit(&d);
    texto->setObjectName(u"edComplemento"_s);
    texto->setPlainText(Texto(u"OBSERV"_s));
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    auto *ly = new QVBoxLayout(&d);
    ly->addWidget(texto);
    ly->addWidget(botoes);
    connect(botoes, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    if (ExecModal(d) == QDialog::Accepted) {
        Define(u"OBSERV"_s, texto->toPlainText());
        AtualizaBotoes();
    }
}

// ---------------------------------------------------------------- rows

void TFrmLcto::btIncluiClick()
{
    FechaEditor();
    NovaLinha();
    ui->Grade->setFocus();
    const int c = ui->Grade->ColumnIndex(u"CODFIL"_s);
    ui->Grade->setCurrentIndex(ui->Grade->model()->index(ui->Grade->CurrentLine(), c));
}

// Posts the row in progress, appends another with the defaults and leaves it in edit mode, so
// callers can go straight on with Define. Importing and splitting use it too, which is why their
// rows also start from the defaults and then overwrite them.
void TFrmLcto::NovaLinha()
{
    Query &l = Lancamento();
    PostaLinha();
    l.Append();
    Padroes();
    // after the insert
    if (!Vazio(u"TIPLAN"_s)) {
        MotivoCloseUp();
        // The last document number typed is repeated when the row starts with a default reason;
        // without one the field is left for the user.
        Define(u"DOCUME"_s, ultimoDocumento_.isEmpty() ? QVariant() : QVariant(ultimoDocumento_));
    }
    if (!UsuarioFilialAtiva.trimmed().isEmpty() && Vazio(u"CODFIL"_s))
        Define(u"CODFIL"_s, UsuarioFilialAtiva);
    // The row joins the list at once, and stays in edit while the user is on it; left
    // without any data it is dropped after its post.
    removendo_ = true;
    // With removendo_ set, the AfterPost handler does not queue a search for empty rows while this
    // one is still blank.
    l.Post();
    removendo_ = false;
    l.Edit();
    AtualizaBotoes();
    AtualizaDescricao();
}

void TFrmLcto::Padroes()
{
    const QString motivo = ValorComboDominio(ui->cbMotDef);
    if (!motivo.isEmpty()) {
        Define(u"TIPLAN"_s, motivo.toInt());
        Define(u"SINAL"_s, LetraSinal(ui->cbMotDef->currentText()));
    } else {
        // Without a default reason the row starts with the sale price rule, V, and with price and
        // total closed to typing, until a reason brings its own settings.
        Define(u"LANVLR"_s, u"V"_s);
        Define(u"LANEDI"_s, u"F"_s);
    }
    // This has to come before the destination and the responsible users are filled, because for a
    // reason that is not a transfer it clears those fields. The isEnabled tests below follow the
    // same rule, as cbMotDefCloseUp disables those combos for such reasons.
    MotivoCloseUp();
    const QString de = ValorComboDominio(ui->cbMdeDef);
    if (!de.isEmpty()) {
        Define(u"CODMUL"_s, de.toInt());
        Define(u"MULORI"_s, ui->cbMdeDef->currentText());
    }
    const QString para = ValorComboDominio(ui->cbMpaDef);
    if (!para.isEmpty() && ui->cbMpaDef->isEnabled()) {
        Define(u"MULDES"_s, ui->cbMpaDef->currentText());
        Define(u"CODMULPARA"_s, para.toInt());
    }
    const QString filial = ValorComboDominio(ui->cbFilDef);
    if (!filial.isEmpty())
        Define(u"CODFIL"_s, filial);
    if (ui->cbResOriDef->currentIndex() >= 0 && ui->cbResOriDef->isEnabled())
        DefineUsuario(true, ValorComboDominio(ui->cbResOriDef));
    if (ui->cbResDesDef->currentIndex() >= 0 && ui->cbResDesDef->isEnabled())
        DefineUsuario(false, ValorComboDominio(ui->cbResDesDef));
    // Until a product is chosen the batch column stays closed; ReferenciaExit replaces this with
    // the product's own setting.
    Define(u"USALOT"_s, u"F"_s);
}

void TFrmLcto::btExcluiClick()
{
    FechaEditor();
    Query &l = Lancamento();
    if (l.IsEmpty()) {
        ExibeMensagem(u"Não há nenhum registro a ser excluído!"_s, kErro, TipoMensagem::Informacao);
        return;
    }
    if (l.State() == DataSetState::Insert) {
        l.Cancel();   // a row not yet posted is simply dropped
    } else {
        // An edit in progress is cancelled first, so the changes typed in the row are not posted
        // on the way to deleting it.
        if (l.Editing())
            l.Cancel();
        l.Delete();
    }
    AtualizaBotoes();
    AtualizaDescricao();
}

// True means the rows were posted or discarded. Yes (6) returns the result of the posting, no (7)
// deletes every row and resets the screen, and cancel returns false with the rows untouched.
bool TFrmLcto::btDesfazClick()
{
    FechaEditor();
    if (!Pendente())
        return false;
    const int r = ExibeMensagem(u"Dados alterados. Salvar alterações?"_s, kAviso, TipoMensagem::PerguntaCancelar);
    if (r == 6)
        return btOkClick();
    if (r == 7) {
        Query &l = Lancamento();
        if (l.Editing())
            l.Cancel();
        removendo_ = true;
        while (!l.IsEmpty()) {
            l.First();
            l.Delete();
        }
        removendo_ = false;
        InicializaTela();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- reasons

QString TFrmLcto::LetraSinal(const QString &item)
{
    // The sign is the text between the last brackets at the end of the reason's name. "Entrada (+)
    // --> Desativado" is first cut to "Entrada (+)", 11 characters with the bracket at 8, and
    // mid(9, 1) gives "+". Without a closing bracket at the end the result is empty.
    QString t = item;
    const int desativado = t.indexOf(u" --> Desativado"_s);
    if (desativado >= 0)
        t = t.left(desativado);
    t = t.trimmed();
    if (!t.endsWith(u')'))
        return QString();
    const int abre = t.lastIndexOf(u'(');
    return abre < 0 ? QString() : t.mid(abre + 1, t.size() - abre - 2);
}

// The list limited to the work branch is tried first and the full one next. A code in neither
// gives an empty text, and from it LetraSinal gives an empty sign.
QString TFrmLcto::TextoMotivo(const QString &codigo) const
{
    for (const QComboBox *c : {static_cast<const QComboBox *>(Motivo), static_cast<const QComboBox *>(ui->cbMotDef)}) {
        const int i = c->findData(codigo);
        if (i >= 0)
            return c->itemText(i);
    }
    return QString();
}

// Destination and responsible users belong to transfers, whose sign is "*". For other reasons the
// three defaults are cleared as well as disabled, so that an earlier choice does not reach the new
// rows.
void TFrmLcto::cbMotDefCloseUp()
{
    if (ui->cbMotDef->currentIndex() < 0)
        return;
    const bool transferencia = LetraSinal(ui->cbMotDef->currentText()) == u"*"_s;
    for (QComboBox *c : {ui->cbMpaDef, ui->cbResOriDef, ui->cbResDesDef}) {
        if (!transferencia)
            c->setCurrentIndex(-1);
        c->setEnabled(transferencia);
    }
}

// Works out from the row's reason everything that follows from it. The sign comes from the
// reason's text, and a reason that is not a transfer loses its destination and users.
// CarregaMotivo has to run before BuscaValorUnitario, which prices the product by the LANVLR just
// loaded. Until the reason lists are loaded nothing is done.
void TFrmLcto::MotivoCloseUp()
{
    if (Motivo->count() == 0 && ui->cbMotDef->count() == 0)
        return;
    if (Vazio(u"TIPLAN"_s)) {
        Define(u"SINAL"_s, QVariant());
        return;
    }
    const QString codigo = Texto(u"TIPLAN"_s).trimmed();
    const QString sinal = LetraSinal(TextoMotivo(codigo));
    Define(u"SINAL"_s, sinal);
    if (sinal != u"*"_s)
        for (const QString &c : {u"USUORI"_s, u"FILORI"_s, u"CODORI"_s, u"USUDES"_s, u"FILDES"_s, u"CODDES"_s,
                                 u"CODMULPARA"_s, u"MULDES"_s})
            Define(c, QVariant());
    CarregaMotivo();
    BuscaValorUnitario();
}

void TFrmLcto::CarregaMotivo()
{
    if (Vazio(u"TIPLAN"_s))
        return;
    Query q(&sessao_);
    q.SQL().SetText(u"SELECT LANVLR, LANEDI, DESLAN FROM TD_LAN WHERE CODTAB = CAST(:CODTAB AS INTEGER)"_s);
    q.ParamByName(u"CODTAB"_s).SetAsInteger(Lancamento().FieldByName(u"TIPLAN"_s).AsInteger());
    q.Open();
    // An unknown reason leaves the price settings as they were. The test for edit mode keeps this
    // method from opening an edit on its own, as Define would.
    if (q.IsEmpty() || !Lancamento().Editing())
        return;
    for (const QString &c : {u"LANVLR"_s, u"LANEDI"_s, u"DESLAN"_s})
        Define(c, q.FieldByName(c).Value());
}

// ---------------------------------------------------------------- references and values

void TFrmLcto::ReferenciaExit(const QString &digitado)
{
    // The text is offered to LocalizaGrade first, which may return a different reference. When it
    // finds nothing, the typed text goes on to the query below unchanged, where it can still match
    // a bar code or a base reference.
    QString texto = digitado.trimmed();
    if (LocalizaGrade(texto, true) && !texto.trimmed().isEmpty())
        texto = texto.trimmed();
    else
        texto = digitado.trimmed();
    Define(u"REFERENCIA"_s, texto);
    // The source sub-stock is one of the mandatory columns, so a row without one gets 0 as soon as
    // it has a product.
    if (Vazio(u"CODMUL"_s))
        Define(u"CODMUL"_s, 0);
    Query q(&sessao_);
    // One text is looked up in three ways: as a bar code, as a product reference and as a base
    // reference. ORDEM is column 15 and ranks them in that order, and the fields are read from the
    // first row alone, so a bar code match wins over the others. Columns 1 to 4 settle ties, for
    // instance when a base reference covers several colours and sizes.
    q.SQL().SetText(
        u"SELECT IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM, IPR.DESMAT, IPR.ESPMAT, IPR.NOMDIV, IPR.NOMSUB,"
        "       IPR.CUSREP, IPR.ITEDIV, IPR.ITESUB, IPR.USALOT, IPR.VALEST, IPR.QTDMUL, 1 AS ORDEM"
        "  FROM TT_EAN EAN JOIN TV_IPR_FAST IPR ON IPR.FILMAT = EAN.FILMAT AND IPR.CODMAT = EAN.CODMAT"
        "                                     AND IPR.CODCOR = EAN.CODCOR AND IPR.CODTAM = EAN.CODTAM"
        " WHERE EAN.CODEAN = CAST(:TEXTO AS VARCHAR)"
        " UNION"
        " SELECT IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM, IPR.DESMAT, IPR.ESPMAT, IPR.NOMDIV, IPR.NOMSUB,"
        "       IPR.CUSREP, IPR.ITEDIV, IPR.ITESUB, IPR.USALOT, IPR.VALEST, IPR.QTDMUL, 2 AS ORDEM"
        "  FROM TV_IPR_FAST IPR WHERE IPR.REFPRO = CAST(:TEXTO AS VARCHAR)"
        " UNION"
        " SELECT IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM, IPR.DESMAT, IPR.ESPMAT, IPR.NOMDIV, IPR.NOMSUB,"
        "       IPR.CUSREP, IPR.ITEDIV, IPR.ITESUB, IPR.USALOT, IPR.VALEST, IPR.QTDMUL, 3 AS ORDEM"
        "  FROM TV_IPR_FAST IPR WHERE IPR.REFBAS = CAST(:TEXTO AS VARCHAR)"
        " ORDER BY 15, 1, 2, 3, 4"_s);
    q.ParamByName(u"TEXTO"_s).SetAsString(texto);
    q.Open();
    if (q.IsEmpty()) {
        Define(u"REFERENCIA"_s, QVariant());
        ExibeMensagem(u"Nenhum registro encontrado"_s, kAviso, TipoMensagem::Aviso);
        return;
    }
    // Kits are refused before any product field is copied, and the cursor goes back to the
    // reference for another try.
    if (ReferenciaEhKit(texto)) {
        ExibeMensagem(u"Não é possível fazer lançamentos no estoque para um kit de produtos."_s, kAviso,
                      TipoMensagem::Aviso);
        Define(u"REFERENCIA"_s, QVariant());
        FocaCelula(Lancamento().RecNo(), u"REFERENCIA"_s);
        return;
    }
    TravaDescricoes(false);
    for (const QString &c : {u"FILMAT"_s, u"CODMAT"_s, u"CODCOR"_s, u"CODTAM"_s, u"DESMAT"_s, u"ESPMAT"_s,
                             u"ITEDIV"_s, u"ITESUB"_s, u"NOMDIV"_s, u"NOMSUB"_s, u"CUSREP"_s, u"USALOT"_s,
                             u"VALEST"_s, u"QTDMUL"_s})
        Define(c, q.FieldByName(c).Value());
    TravaDescricoes(true);
    // The product key is stored a second time in the LOT_ fields, which are the ones ResolveLote
    // reads to count and find batches.
    Define(u"LOT_FILMAT"_s, q.FieldByName(u"FILMAT"_s).Value());
    Define(u"LOT_CODMAT"_s, q.FieldByName(u"CODMAT"_s).Value());
    Define(u"LOT_CODCOR"_s, q.FieldByName(u"CODCOR"_s).Value());
    Define(u"LOT_CODTAM"_s, q.FieldByName(u"CODTAM"_s).Value());
    if (Vazio(u"USALOT"_s))
        Define(u"USALOT"_s, u"F"_s);
    // The product's key must already be in the row, since the price query reads it from there. If
    // a quantity was typed before the reference, the total is then worked out again with the new
    // price.
    BuscaValorUnitario();
    if (!Vazio(u"QTDDIG"_s))
        LancamentoQTDDIGValidate(u"QTDDIG"_s);
}

// Asks the database function for the price kind that LANVLR selects, for this product and branch.
// No price is stored as null. A price of zero or less is stored as it came, but it brings the same
// warning, which names the kind of price that is not defined.
void TFrmLcto::BuscaValorUnitario()
{
    if (Vazio(u"FILMAT"_s))
        return;
    Query &l = Lancamento();
    Query q(&sessao_);
    q.SQL().SetText(u"SELECT ValoresProduto(CAST(:LANVLR AS TEXT), CAST(:FILMAT AS TEXT), CAST(:CODMAT AS TEXT),"
                    " CAST(:CODCOR AS NUMERIC), CAST(:CODTAM AS NUMERIC), CAST(:CODFIL AS TEXT)) AS VALOR FROM DUAL"_s);
    q.ParamByName(u"LANVLR"_s).SetAsString(Texto(u"LANVLR"_s));
    q.ParamByName(u"FILMAT"_s).SetAsString(Texto(u"FILMAT"_s));
    q.ParamByName(u"CODMAT"_s).SetAsString(Texto(u"CODMAT"_s));
    q.ParamByName(u"CODCOR"_s).SetAsInteger(l.FieldByName(u"CODCOR"_s).AsInteger());
    q.ParamByName(u"CODTAM"_s).SetAsInteger(l.FieldByName(u"CODTAM"_s).AsInteger());
    q.ParamByName(u"CODFIL"_s).SetAsString(Texto(u"CODFIL"_s));
    q.Open();
    const QVariant valor = q.FieldByName(u"VALOR"_s).Value();
    Define(u"VLRUNT"_s, vazio(valor) ? QVariant() : QVariant(q.FieldByName(u"VALOR"_s).AsFloat()));
    if (vazio(valor) || q.FieldByName(u"VALOR"_s).AsFloat() <= 0) {
        static const QHash<QChar, QString> tipos = {{u'C', u"Preço de Compra"_s},
                                                    {u'G', u"Custo Médio Gerencial"_s},
                                                    {u'M', u"Custo Médio Fiscal"_s},
                                                    {u'R', u"Custo de Reposição"_s},
                                                    {u'V', u"Preço de Venda"_s}};
        const QString lanvlr = Texto(u"LANVLR"_s).trimmed();
        const QString tipo = lanvlr.isEmpty() ? QString() : tipos.value(lanvlr.at(0).toUpper());
        ExibeMensagem(u"Não há "_s + tipo + u" definido para este produto"_s, kErro, TipoMensagem::Erro);
    }
}

// Keeps quantity, price and total consistent after campo has changed. With LANEDI other than T the
// total is derived: 3 at 2.50 gives 7.50, and without a quantity or a positive price it becomes
// null. With T, typing price or quantity gives the total in the same way, while typing the total
// gives the price: 10 for 4 units stores 2.50. Errors are reported here.
void TFrmLcto::LancamentoQTDDIGValidate(const QString &campo)
{
    Query &l = Lancamento();
    try {
        auto num = [&](const char *c) { return l.FieldByName(QString::fromLatin1(c)).AsFloat(); };
        const bool editavel = Texto(u"LANEDI"_s) == u"T"_s;
        if (!editavel) {
            if (num("VLRUNT") > 0 && !Vazio(u"QTDDIG"_s))
                Define(u"VLRDIG"_s, ArredondaDecimais(num("QTDDIG") * num("VLRUNT"), 4));
            else
                Define(u"VLRDIG"_s, QVariant());
        } else if (campo == u"VLRUNT"_s || campo == u"QTDDIG"_s) {
            const double multiplo = num("QTDMUL");
            if (multiplo > 0 && !Vazio(u"QTDDIG"_s)) {
                // both scaled to thousandths and rounded, so 0.3 or 1.15 is not lost to binary fractions
                const qint64 m = qRound64(multiplo * 1000), q = qRound64(num("QTDDIG") * 1000);
                // With a multiple of 0.3, a quantity of 1 leaves 1000 % 300 = 100 and is refused,
                // while 0.9 leaves 0 and passes. A multiple below 0.0005 rounds to m = 0, and the
                // first test then avoids a division by zero. The refused quantity is cleared, so
                // the total below becomes null too.
                if (m > 0 && q % m > 0) {
                    ExibeMensagem(u"Deve ser digitada uma quantida múltipla de "_s + FormatFloat(u"0.####"_s, multiplo)
                                      + u" para este item."_s,
                                  kInformacao, TipoMensagem::Informacao);
                    Define(u"QTDDIG"_s, QVariant());
                }
            }
            if (num("VLRUNT") > 0 && !Vazio(u"QTDDIG"_s))
                Define(u"VLRDIG"_s, ArredondaDecimais(num("QTDDIG") * num("VLRUNT"), 4));
            else
                Define(u"VLRDIG"_s, QVariant());
        } else if (campo == u"VLRDIG"_s) {
            // Without a positive quantity there is nothing to divide by, and the price stays as it
            // was.
            if (num("VLRDIG") > 0 && num("QTDDIG") > 0)
                Define(u"VLRUNT"_s, num("VLRDIG") / num("QTDDIG"));
        }
    } catch (const std::exception &e) {
        ExibeMensagem(u"Erro ao atualizar valores:\r\r\n"_s + ExceptionText(e), kErro, TipoMensagem::Erro);
    }
}

// ---------------------------------------------------------------- batches

int TFrmLcto::ContaLotes(const QString &numlot, const QString &filmat, const QString &codmat, int codcor, int codtam)
{
    // Counts the active batches with this number for the product. The size matches as itself or
    // through the CODSAL that TD_SUB links to it, so a batch recorded under that other size is
    // found as well. The count decides the course ResolveLote takes: none, exactly one or several.
    if (numlot.trimmed().isEmpty())
        return 0;
    Query q(&sessao_);
    q.SQL().SetText(
        u"SELECT COUNT(*) AS N FROM (SELECT LOT.CODFIL, LOT.SEQUEN FROM TT_LOT LOT"
        " WHERE LOT.FILMAT = CAST(:FILMAT AS TEXT) AND LOT.CODMAT = CAST(:CODMAT AS TEXT)"
        "   AND LOT.CODCOR = CAST(:CODCOR AS INTEGER) AND LOT.NUMLOT = CAST(:NUMLOT AS TEXT) AND LOT.LOTATI = 'T'"
        "   AND LOT.CODTAM IN (SELECT SUB.CODITE FROM TT_SUB SUB WHERE SUB.CODITE = CAST(:CODTAM AS INTEGER)"
        "                      UNION"
        "                      SELECT DSUB.CODSAL FROM TD_SUB DSUB"
        "                        JOIN TT_SUB S1 ON S1.CODSUB = DSUB.CODTAB"
        "                       WHERE DSUB.CODSAL IS NOT NULL AND S1.CODITE = CAST(:CODTAM AS INTEGER))) L"_s);
    q.ParamByName(u"FILMAT"_s).SetAsString(filmat);
    q.ParamByName(u"CODMAT"_s).SetAsString(codmat);
    q.ParamByName(u"CODCOR"_s).SetAsInteger(codcor);
    q.ParamByName(u"CODTAM"_s).SetAsInteger(codtam);
    q.ParamByName(u"NUMLOT"_s).SetAsString(numlot);
    q.Open();
    return q.FieldByName(u"N"_s).AsInteger();
}

// Number, key and supplier names are cleared together, so that the row does not show a number
// without the key it stands for.
void TFrmLcto::LimpaLoteLancamento()
{
    for (const QString &c : {u"FILLOT"_s, u"SEQLOT"_s, u"LOT_NOMFOR"_s, u"LOT_ULTNOM"_s, u"NUMLOT"_s})
        Define(c, QVariant());
}

void TFrmLcto::DefineFornecedorLote(const QString &nome, const QString &ultimo)
{
    Define(u"LOT_NOMFOR"_s, nome);
    Define(u"LOT_ULTNOM"_s, ultimo);
}

// Finds the batch behind the number typed, or lets the user choose one when called from the
// button. One match is taken without a dialog, several open it, and none leads to the offer to
// register the batch. A number that ends without a batch is cleared from the row.
void TFrmLcto::ResolveLote(bool peloBotao)
{
    Query &l = Lancamento();
    const QString n = Texto(u"NUMLOT"_s).trimmed();
    // Emptying the number by hand also removes the key and supplier left from the batch chosen
    // before.
    if (n.isEmpty() && !peloBotao) {
        if (!Vazio(u"FILLOT"_s) || !Vazio(u"LOT_NOMFOR"_s))
            LimpaLoteLancamento();
        return;
    }
    const QString filmat = Texto(u"LOT_FILMAT"_s), codmat = Texto(u"LOT_CODMAT"_s);
    const int codcor = l.FieldByName(u"LOT_CODCOR"_s).AsInteger(), codtam = l.FieldByName(u"LOT_CODTAM"_s).AsInteger();
    // The button skips the count: -1 differs from both 0 and 1, so it goes into the branch below
    // and opens the dialog.
    const int c = peloBotao ? -1 : ContaLotes(n, filmat, codmat, codcor, codtam);
    const auto localiza = [&](const QString &numero, bool dialogo, QString &codfil, QString &sequen, QString &nomfor,
                              QString &ultnom, QString &numlot) {
        // The product values are passed as copies, since the originals are needed again for the
        // calls that follow. numlot goes in as the number sought and comes out empty when no batch
        // was located, which is what the callers test.
        QString filfor, codfor, fm = filmat, cm = codmat, cc = QString::number(codcor), ct = QString::number(codtam);
        numlot = numero;
        if (!LocalizaLote(codfil, sequen, filfor, codfor, nomfor, ultnom, fm, cm, numlot, cc, ct, dialogo))
            numlot.clear();
    };
    if (c != 0) {
        QString codfil, sequen, nomfor, ultnom, numlot;
        localiza(c == 1 ? n : QString(), c != 1, codfil, sequen, nomfor, ultnom, numlot);
        if (numlot.trimmed().isEmpty()) {
            LimpaLoteLancamento();
            return;
        }
        // With several matches the user may pick a batch with another number; it is accepted, but
        // with a notice.
        if (c > 1 && numlot.trimmed() != n)
            ExibeMensagem(u"Lote Selecionado difere do digitado inicialmente."_s, kAviso, TipoMensagem::Aviso);
        Define(u"NUMLOT"_s, numlot);
        Define(u"FILLOT"_s, codfil);
        Define(u"SEQLOT"_s, sequen);
        DefineFornecedorLote(nomfor, ultnom);
        return;
    }
    Define(u"LOT_NOMFOR"_s, QVariant());
    Define(u"LOT_ULTNOM"_s, QVariant());
    const QString sinal = Texto(u"SINAL"_s).trimmed();
    // From here on the number is unknown, and the sign decides whether the batch may be created.
    // An outgoing entry cannot take stock from a batch that is not registered; the other signs go
    // on to the permission check and the question.
    if (sinal.isEmpty()) {
        ExibeMensagem(u"É necessário informar o motivo para preencher o número do lote."_s, kAviso, TipoMensagem::Aviso);
        LimpaLoteLancamento();
        return;
    }
    if (sinal == u"-"_s) {
        ExibeMensagem(u"Lote não cadastrado."_s, kAviso, TipoMensagem::Aviso);
        LimpaLoteLancamento();
        return;
    }
    if (!TemPermissao(367)) {
        ExibeMensagem(u"Lote não cadastrado. Usuário não possui permissão para cadastrar novos lotes.\r\n"
                      "367 - Acessar manutenção de lotes."_s,
                      kAviso, TipoMensagem::Aviso);
        LimpaLoteLancamento();
        return;
    }
    if (ExibeMensagem(u"Lote não cadastrado, Deseja Cadastrar este lote?"_s, kAviso, TipoMensagem::PerguntaCancelar)
        != 6) {
        LimpaLoteLancamento();
        return;
    }
    {
        TfrmLotes cadastro(nullptr, this);
        cadastro.hide();
        cadastro.PreparaCadastro(this, FilialTrabalho, QString(), QString(), n, filmat, codmat, codcor, codtam);
        ExecModal(cadastro);
    }
    // The batch is counted again because the registration window may have been closed without
    // saving. Only exactly one match is taken, and without a dialog; anything else clears the
    // number.
    if (ContaLotes(n, filmat, codmat, codcor, codtam) == 1) {
        QString codfil, sequen, nomfor, ultnom, numlot;
        localiza(n, false, codfil, sequen, nomfor, ultnom, numlot);
        if (!numlot.trimmed().isEmpty()) {
            Define(u"FILLOT"_s, codfil);
            Define(u"SEQLOT"_s, sequen);
            DefineFornecedorLote(nomfor, ultnom);
            return;
        }
    }
    LimpaLoteLancamento();
}

// ---------------------------------------------------------------- posting

void TFrmLcto::TrataErro(const std::exception &e, const QString &contexto)
{
    // Database errors go to their own message window when there is one. The rest, and database
    // errors without that window, are shown as a plain message with the context in front.
    if (dynamic_cast<const EDatabaseError *>(&e)) {
        if (TfrmMsgDBError *f = TfrmMsgDBError::Instancia()) {
            f->TrataExcecao(this, e, contexto);
            return;
        }
    }
    ExibeMensagem(contexto + ExceptionText(e), kErro, TipoMensagem::Erro);
}

// Common frame of the OK choices, which differ only in the step passed as postagem. Before it
// runs, the open cell is committed, the row posted, empty rows dropped and the entry date handed
// over. False, whether from a refusal or an exception, tells closeEvent to keep the window open.
bool TFrmLcto::Posta(const std::function<bool()> &postagem)
{
    FechaEditor();
    Query &l = Lancamento();
    if (l.Editing())
        l.Post();
    // Called directly because the removal that the Post above triggers is queued, and would run
    // only after the rows had been sent.
    RemoveLinhasVazias();
    postagem_->DataLancamento = ui->DataLcto->dateTime();
    bool gravou = false;
    try {
        gravou = postagem();
    } catch (const std::exception &e) {
        // nothing was written: the rows stay as typed
        TrataErro(e, u"Erro ao gravar os lançamentos!\r\nErro: "_s);
        gravou = false;
    }
    // A checkable menu entry toggles by itself when clicked, so both ticks are set again from the
    // choice the posting object holds, also after a failure.
    mnSalva_->setChecked(postagem_->SalvaMarcado);
    mnSalvaImprime_->setChecked(postagem_->SalvaImprimeMarcado);
    if (gravou)
        InicializaTela();
    AtualizaBotoes();
    AtualizaDescricao();
    return gravou;
}

bool TFrmLcto::btOkClick()
{
    return Posta([this] { return postagem_->btOkClick(); });
}

bool TFrmLcto::SalvaClick()
{
    return Posta([this] { return postagem_->SalvaClick(); });
}

bool TFrmLcto::PadraoClick()
{
    return Posta([this] { return postagem_->PadraoClick(); });
}

bool TFrmLcto::LayoutClick(const QString &layout)
{
    return Posta([this, layout] { return postagem_->mnLanEstRBEventItem(layout); });
}

void TFrmLcto::Imprime(Query &lancamentos, Query &, const QString &layout)
{
    // The rows are written by now: a print that fails is reported and the posting ends as a
    // success, so the rows are not left on screen to be written a second time.
    try {
        TFormRelatorio *form = nullptr;
        Query *l = &lancamentos;
        TFRMRELATORIOS visualizador(
            this, [l] { return static_cast<TFormRelatorio *>(new TfrmImpLan(l)); }, form, u"rpLanEst"_s,
            u"dsLanEst"_s, layout, QString(), QString(), QString(), QString(), QString(), QString(), false, true,
            u"-"_s);
        ExecModal(visualizador);
    } catch (const std::exception &e) {
        TrataErro(e, u"Erro ao imprimir os lançamentos:\r\r\n"_s);
    }
}

// ---------------------------------------------------------------- split

void TFrmLcto::btParticionarClick()
{
    // Replaces the current row with up to 10 rows that share its quantity and total. The editor is
    // closed and the row posted first, so that the values copied are the ones on screen.
    FechaEditor();
    Query &l = Lancamento();
    if (l.IsEmpty())
        return;
    if (l.Editing())
        l.Post();
    RemoveLinhasVazias();
    // The list is tested a second time because its last row may have been an empty one that was
    // just dropped.
    if (l.IsEmpty())
        return;
    QString texto = u"1"_s;
    if (!InputQuery(u"Particionamento de itens"_s, u"Digite o número de divisões"_s, texto))
        return;
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok) {
        ExibeMensagem(u"Número inválido"_s, kErro, TipoMensagem::Erro);
        return;
    }
    if (n > 10 || n <= 0) {
        ExibeMensagem(u"A quantidade de divisões deve estar entre 1 e 10"_s, kErro, TipoMensagem::Erro);
        return;
    }
    // The row is copied before it is deleted, since the new rows use the same dataset. Product
    // data and prices by rule are not kept here, because ReferenciaExit loads them again for each
    // new row.
    QVariantMap guardado;
    for (const QString &c : kParticao)
        guardado[c] = l.FieldByName(c).Value();
    removendo_ = true;
    l.Delete();
    removendo_ = false;
    const double total = guardado[u"VLRDIG"_s].toDouble(), quantidade = guardado[u"QTDDIG"_s].toDouble();
    try {
        for (int i = 0; i < n; ++i) {
            NovaLinha();
            Define(u"CODFIL"_s, guardado[u"CODFIL"_s]);
            Define(u"TIPLAN"_s, guardado[u"TIPLAN"_s]);
            if (!vazio(guardado[u"TIPLAN"_s]))
                MotivoCloseUp();
            if (!vazio(guardado[u"REFERENCIA"_s]))
                ReferenciaExit(guardado[u"REFERENCIA"_s].toString());
            else
                Define(u"REFERENCIA"_s, guardado[u"REFERENCIA"_s]);
            // These come after ReferenciaExit on purpose: it sets the price by rule and would
            // overwrite them. Define runs no validation, so the shares stay exactly as computed. A
            // quantity of 10 in 3 rows gives 3.3333, 3.3333 and 3.3334, and an empty quantity or
            // total stays empty in every row.
            Define(u"VLRUNT"_s, guardado[u"VLRUNT"_s]);
            Define(u"VLRDIG"_s, vazio(guardado[u"VLRDIG"_s]) ? QVariant() : QVariant(Parte(total, n, i, 2)));
            Define(u"QTDDIG"_s, vazio(guardado[u"QTDDIG"_s]) ? QVariant() : QVariant(Parte(quantidade, n, i, 4)));
            for (const QString &c : {u"DOCUME"_s, u"OBSERV"_s, u"NUMEXT"_s})
                Define(c, guardado[c]);
            if (!vazio(guardado[u"CODMUL"_s]))
                DefineSubEstoque(false, guardado[u"CODMUL"_s].toString());
            if (!vazio(guardado[u"CODMULPARA"_s]))
                DefineSubEstoque(true, guardado[u"CODMULPARA"_s].toString());
            for (const QString &c : {u"USUDES"_s, u"USUORI"_s})
                if (!vazio(guardado[c]))
                    Define(c, guardado[c]);
            l.Post();
        }
    } catch (const std::exception &e) {
        TrataErro(e, QString());
    }
    AtualizaBotoes();
    AtualizaDescricao();
}

// ---------------------------------------------------------------- imports

void TFrmLcto::ImportaItens(Query &itens)
{
    // Expects the quantity, total, reference, batch flag and product key under the names read
    // below, which both import queries provide through their aliases. Each item becomes a row that
    // starts from the screen's defaults, so the default reason and branch apply to imported items
    // too.
    Query &l = Lancamento();
    for (itens.First(); !itens.Eof(); itens.Next()) {
        NovaLinha();
        MotivoCloseUp();
        Define(u"VLRDIG"_s, itens.FieldByName(u"VLRDIG"_s).AsFloat());
        Define(u"QTDDIG"_s, itens.FieldByName(u"QTDDIG"_s).AsFloat());
        Define(u"REFERENCIA"_s, itens.FieldByName(u"REFPRO"_s).Value());
        Define(u"USALOT"_s, itens.FieldByName(u"USALOT"_s).Value());
        Define(u"REFPRO"_s, itens.FieldByName(u"REFPRO"_s).Value());
        Define(u"LOT_FILMAT"_s, itens.FieldByName(u"FILMAT"_s).Value());
        Define(u"LOT_CODMAT"_s, itens.FieldByName(u"CODMAT"_s).Value());
        Define(u"LOT_CODCOR"_s, itens.FieldByName(u"CODCOR"_s).Value());
        Define(u"LOT_CODTAM"_s, itens.FieldByName(u"CODTAM"_s).Value());
        // Runs once the quantity is in place, because it works out the total only for a row that
        // has one.
        ReferenciaExit(itens.FieldByName(u"REFPRO"_s).AsString());
        l.Post();
    }
    AtualizaBotoes();
    AtualizaDescricao();
}

void TFrmLcto::btBuscaVenClick()
{
    FechaEditor();
    QString codfil, codser, numecf, numnot;
    int cnt_ro = 0;
    if (!AbreLocalizaNF(codfil, codser, numecf, numnot, cnt_ro))
        return;
    try {
        Query q(&sessao_);
        // A series, printer number or document number may be null in the table and empty in the
        // key found, or the other way round. COALESCE on both sides makes the two compare equal,
        // where a plain comparison with null would find nothing.
        q.SQL().SetText(
            u"SELECT IVE.QTDMOV AS QTDDIG, IVE.VLRMOV AS VLRDIG, IPR.REFPRO, IPR.USALOT,"
            "       IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM"
            "  FROM TT_IVE IVE"
            "  JOIN TT_VEN VEN ON VEN.SEQUEN = IVE.SEQUEN AND VEN.CODFIL = IVE.CODFIL"
            "  JOIN TV_IPR IPR ON IPR.FILMAT = IVE.FILMAT AND IPR.CODMAT = IVE.CODMAT"
            "                 AND IPR.CODCOR = IVE.CODCOR AND IPR.CODTAM = IVE.CODTAM"
            " WHERE VEN.CODFIL = CAST(:CODFIL AS CHAR(3))"
            "   AND COALESCE(VEN.CODSER, '') = COALESCE(CAST(:CODSER AS CHAR(2)), '')"
            "   AND COALESCE(VEN.NUMECF, '') = COALESCE(CAST(:NUMECF AS CHAR(3)), '')"
            "   AND COALESCE(VEN.NUMNOT, '') = COALESCE(CAST(:NUMNOT AS CHAR(6)), '')"
            "   AND VEN.CNT_RO = CAST(:CNT_RO AS INTEGER)"
            " ORDER BY IVE.NUMITE"_s);
        q.ParamByName(u"CODFIL"_s).SetAsString(codfil);
        q.ParamByName(u"CODSER"_s).SetAsString(codser);
        q.ParamByName(u"NUMECF"_s).SetAsString(numecf);
        q.ParamByName(u"NUMNOT"_s).SetAsString(numnot);
        q.ParamByName(u"CNT_RO"_s).SetAsInteger(cnt_ro);
        q.Open();
        ImportaItens(q);
    } catch (const std::exception &e) {
        TrataErro(e, QString());
    }
}

// First finds the purchase, then reads the supplier and document that complete its key. A cancel
// in either step ends without a message and without adding rows.
void TFrmLcto::btBuscaComClick()
{
    FechaEditor();
    QString codfil, sequen, filfor, codfor, codser, subser, numnot;
    if (!LocalizaCompra || !LocalizaCompra(codfil, sequen))
        return;
    if (!ObtemDocumentoCompra || !ObtemDocumentoCompra(codfil, sequen, filfor, codfor, codser, subser, numnot))
        return;
    try {
        Query q(&sessao_);
        QString sql =
            u"SELECT ICO.QTDMOV AS QTDDIG, ICO.VLRMOV AS VLRDIG, IPR.REFPRO, IPR.USALOT,"
            "       IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM, COALESCE(COM.FINNFE,'0') AS FINNFE"
            "  FROM TT_ICO ICO"
            "  JOIN TT_COM COM ON COM.SEQUEN = ICO.SEQUEN AND COM.CODFIL = ICO.CODFIL"
            "  JOIN TV_IPR IPR ON IPR.FILMAT = ICO.FILMAT AND IPR.CODMAT = ICO.CODMAT"
            "                 AND IPR.CODCOR = ICO.CODCOR AND IPR.CODTAM = ICO.CODTAM"
            " WHERE COM.CODFIL = CAST(:CODFIL AS CHAR(3)) AND COM.SEQUEN = CAST(:SEQUEN AS CHAR(10))"
            "   AND COM.FILFOR = CAST(:FILFOR AS CHAR(3)) AND COM.CODFOR = CAST(:CODFOR AS CHAR(6))"
            "   AND COALESCE(COM.CODSER, '') = COALESCE(CAST(:CODSER AS CHAR(2)), '')"
            "   AND COM.NUMNOT = CAST(:NUMNOT AS CHAR(9))"_s;
        // The subseries is compared only when the document has one. Its parameter exists in the
        // text under that same condition, so the binding further down repeats the test.
        if (!subser.trimmed().isEmpty())
            sql += u" AND COM.SUBSER = CAST(:SUBSER AS CHAR(3))"_s;
        sql += u" ORDER BY ICO.NUMITE"_s;
        q.SQL().SetText(sql);
        q.ParamByName(u"CODFIL"_s).SetAsString(codfil);
        q.ParamByName(u"SEQUEN"_s).SetAsString(sequen);
        q.ParamByName(u"FILFOR"_s).SetAsString(filfor);
        q.ParamByName(u"CODFOR"_s).SetAsString(codfor);
        q.ParamByName(u"CODSER"_s).SetAsString(codser);
        q.ParamByName(u"NUMNOT"_s).SetAsString(numnot);
        if (!subser.trimmed().isEmpty())
            q.ParamByName(u"SUBSER"_s).SetAsString(subser);
        q.Open();
        // The purpose code belongs to the purchase, not to its items, so the first row is enough.
        // The refusal comes before the import, and no row is added.
        if (!q.IsEmpty() && q.FieldByName(u"FINNFE"_s).AsString().trimmed() == u"2"_s) {
            ExibeMensagem(u"Não é possível fazer lançamentos com base em Nota Complementar."_s, kAviso,
                          TipoMensagem::Aviso);
            return;
        }
        ImportaItens(q);
    } catch (const std::exception &e) {
        TrataErro(e, QString());
    }
}

// ---------------------------------------------------------------- balance

void TFrmLcto::btSaldoClick()
{
    FechaEditor();
    Query &l = Lancamento();
    if (l.IsEmpty() || Vazio(u"REFERENCIA"_s)) {
        ExibeMensagem(u"Primeiro selecione um produto "_s, kInformacao, TipoMensagem::Informacao);
        return;
    }
    const QString referencia = Texto(u"REFERENCIA"_s).trimmed();
    // opened as the menu opens it, in the main window's work area (an open one comes forward);
    // without a main window, in a window of its own
    if (frmMenu)
        frmMenu->AbreTela(u"frmSalEst"_s);
    // The pointer is read after AbreTela, since that call may be what creates the screen. One
    // built here is shown on its own and deletes itself when closed.
    TfrmSalEst *saldo = frmSalEst;
    if (!saldo) {
        saldo = new TfrmSalEst(nullptr);
        saldo->setAttribute(Qt::WA_DeleteOnClose);
        saldo->show();
    }
    // the row's item replaces whatever the screen showed
    saldo->ComboDlgProduto()->setText(referencia);
    // Setting the text from code does not make the user leave the field, so its exit step is
    // called by hand before the search, which then works on the product just set.
    saldo->ComboDlgProdutoExit();
    saldo->btPesquisarClick();
    if (!frmMenu) {
        saldo->show();
        saldo->raise();
    }
}

// ---------------------------------------------------------------- factory

void RegistraFormularioLancamento()
{
    // Each name is tied to a function that builds its object on request, so nothing is created
    // here. The print form is built without rows, unlike in Imprime, where it receives the entries
    // to print.
    RegistraFormulario(u"frmLcto"_s, [](QWidget *parent) { return new TFrmLcto(parent); });
    RegistraObjeto(u"frmImpLan"_s, [](QObject *owner) { return new TfrmImpLan(nullptr, owner); });
}
