/*
 * Shows the history of one grade item over a period: movement and stock-turn charts, prices,
 * branch balances, logged changes, purchases, competitors' prices and average cost. A search opens
 * the product, clears the loaded flags, loads the visible page and then locks the criteria, so
 * pages opened later read the same product and dates. Page changes go through CarregaDados, which
 * runs a numbered loader once per search; the loaders open queries in the data module and format
 * the grids. Undoing the search closes the queries and frees the criteria. Window state, page and
 * branch are kept per user in the ini file.
 */
#include "stock/ljfhispro.h"
#include "ui_ljfhispro.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_grade.h"
#include "foundation/ljufnger_ini.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufuncoesimpressora.h"
#include "foundation/ljuversao.h"
#include "lookups/ljlocalizadores.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/waitcursor.h"
#include "shell/ljddomin.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfprinc_sessao.h"
#include "stock/ljdhispro.h"
#include "stock/ljfimpbar.h"
#include "stock/ljfimplin.h"
#include "stock/ljfreorigemreservas.h"
#include "stock/ljfresaldonatureza.h"

#include <QAbstractSeries>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QLineSeries>
#include <QList>
#include <QMdiSubWindow>
#include <QObject>
#include <QPainter>
#include <QPair>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointF>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTextEdit>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QWidget>

using namespace Qt::StringLiterals;

// The constructor points this at the newest screen; the destructor clears it only while it still
// points at the screen being destroyed, so closing an older one does not lose a newer one.
TFrmhispro *Frmhispro = nullptr;

namespace {

// List numbers for PreencheComboDominio: the first fills both branch combos, the second the
// sub-stock combo.
constexpr int ListaFiliais = 31;
constexpr int ListaEstoques = 68;
const QString kFormatoRodape = u"#,##0.0000"_s;

// Pages of PageControl1.
enum Pagina { PgGrafico, PgPrecos, PgSaldo, PgAlteracoes, PgCompras, PgConcor, PgCustoMedio };

// A function and not a constant, so the nickname is read at each call and every user gets a
// section of their own.
QString Secao() { return u"_frmHisPro"_s + UsuarioApelido; }

// A colour given as a BGR number (the cost grid's rows and its legend).
QColor CorBGR(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// One row ties a chart series to its data. The name is the object name given in CriaGraficos and
// the key DefineSeries searches by, so a renamed entry stays consistent only because both read
// this table. The two column names are the alternatives between which the "Quantidades" button
// chooses.
struct Serie {
    const char *nome;
    const char *titulo;
    Qt::GlobalColor cor;
    const char *valores;      // column for "Valores"
    const char *quantidades;  // column for "Quantidades"
};

// The four bars (or lines) of the movement charts, in the order they are drawn.
const Serie kSeriesBarras[] = {
    {"BarCompras", "Compras", Qt::red, "VLRCOM", "QTDCOM"},
    {"BarVendas", "Vendas", Qt::blue, "VLRVEN", "QTDVEN"},
    {"BarOutros_Pos", "Tot. Outros Lançtos se positivos", Qt::yellow, "VLROUT_POS", "QTDOUT_POS"},
    {"BarOutros_Neg", "Tot. Outros Lançtos se negativos", Qt::white, "VLROUT_NEG", "QTDOUT_NEG"},
};
// The same columns as the bars, but with sales before purchases, since series are added and listed
// in table order. Object names differ from those of the bars because the two charts are searched
// separately by name.
const Serie kSeriesLinhas[] = {
    {"LinesVendas", "Vendas", Qt::blue, "VLRVEN", "QTDVEN"},
    {"LinesCompras", "Compras", Qt::red, "VLRCOM", "QTDCOM"},
    {"LinesOutros_Pos", "Tot. Outros Lançtos se Positivos", Qt::yellow, "VLROUT_POS", "QTDOUT_POS"},
    {"LinesOutros_Neg", "Tot. Outros Lançtos se Negativos", Qt::white, "VLROUT_NEG", "QTDOUT_NEG"},
};

// The chart is made without a parent; the QChartView it is handed to in NovaVista takes ownership
// of it.
QChart *NovoGrafico(const QString &titulo)
{
    auto *c = new QChart;
    c->setTitle(titulo);
    c->legend()->setAlignment(Qt::AlignBottom);
    c->setAnimationOptions(QChart::NoAnimation);
    return c;
}

// The object name is what Grafico() looks for later, so it must match the names used in
// DefineSeries.
QChartView *NovaVista(const QString &nome, QChart *grafico, QWidget *pai)
{
    auto *v = new QChartView(grafico, pai);
    v->setObjectName(nome);
    v->setRenderHint(QPainter::Antialiasing);
    return v;
}

// Values of a column and the labels of TITULO over every row of the query.
void LeColuna(Query *q, const QString &coluna, QList<double> &valores, QStringList *titulos)
{
    // Cleared before the test for an open query, so a closed query gives empty lists and therefore
    // an empty chart instead of the figures of the previous search.
    valores.clear();
    if (titulos)
        titulos->clear();
    if (!q->Active())
        return;
    // The pass moves the query's own cursor, which other users of the query share; the record
    // number is kept and put back at the end. On an empty query there is no record to return to,
    // hence the test for a number above zero.
    const int rec = q->RecNo();
    for (q->First(); !q->Eof(); q->Next()) {
        valores << q->FieldByName(coluna).AsFloat();
        if (titulos)
            *titulos << q->FieldByName(u"TITULO"_s).AsString();
    }
    if (rec > 0)
        q->SetRecNo(rec);
}

// One category per row, as the print has one place per row: a title that repeats (the week
// across the year's end, the turn of branches whose days differ) is told apart by zero-width
// marks, which show nothing, so every bar, point and label stays on its row.
QStringList CategoriasPorLinha(const QStringList &titulos)
{
    // QBarCategoryAxis drops a category it already has, which would shift the later ones. With
    // titles "52", "1", "52" the counters give 0, 0 and 1 marks, so the third label looks the same
    // but is a different string and three categories remain.
    QStringList categorias;
    QHash<QString, int> vistos;
    for (const QString &t : titulos)
        categorias << t + QString(vistos[t]++, QChar(0x200B));
    return categorias;
}

// The period labels below, the values on the left; the axes are made once per chart and
// every series stays attached to them.
void EixosGrafico(QChart *c, const QStringList &titulos, bool giro)
{
    // On a chart's first call there are no axes, so value(0) yields null and the block below
    // creates them; later calls reuse them and only change labels and range.
    auto *x = qobject_cast<QBarCategoryAxis *>(c->axes(Qt::Horizontal).value(0));
    auto *y = qobject_cast<QValueAxis *>(c->axes(Qt::Vertical).value(0));
    if (!x || !y) {
        x = new QBarCategoryAxis;
        x->setLabelsAngle(-90);
        y = new QValueAxis;
        // every label whole: the axes take the room their labels need
        x->setTruncateLabels(false);
        y->setTruncateLabels(false);
        // The turn charts put a tick at each multiple of 0.05 counted from zero (0.00, 0.05,
        // 0.10), which is why their labels need two decimals; the movement charts keep the default
        // ticks.
        if (giro) {
            y->setTickType(QValueAxis::TicksDynamic);
            y->setTickAnchor(0);
            y->setTickInterval(0.05);
            y->setLabelFormat(u"%.2f"_s);
        }
        c->addAxis(x, Qt::AlignBottom);
        c->addAxis(y, Qt::AlignLeft);
        // Series can be attached only after both axes belong to the chart, and only those already
        // added are reached, so CriaGraficos must have put in all its series before the first
        // call.
        for (QAbstractSeries *s : c->series()) {
            s->attachAxis(x);
            s->attachAxis(y);
        }
    }
    // The old categories go first, because append would otherwise add the new periods after those
    // of the previous search.
    x->clear();
    x->append(CategoriasPorLinha(titulos));
    // Both limits start at zero, so the zero line stays in view. Values from -40 to 200 give a
    // range of -40 to 210, the 5% being headroom at the top only. If everything is zero or there
    // are no rows, the limits are equal and the range becomes 0 to 1, as an axis of no height
    // could not be drawn.
    double maximo = 0, minimo = 0;
    for (QAbstractSeries *s : c->series()) {
        if (auto *b = qobject_cast<QBarSeries *>(s))
            for (QBarSet *set : b->barSets())
                for (int i = 0; i < set->count(); ++i) {
                    maximo = qMax(maximo, set->at(i));
                    minimo = qMin(minimo, set->at(i));
                }
        // A hidden line is left out of the scale, so the quantity balance does not stretch the
        // axis while values are shown. Callers must therefore set the visibility before calling
        // this function.
        if (auto *l = qobject_cast<QLineSeries *>(s); l && l->isVisible())
            for (const QPointF &p : l->points()) {
                maximo = qMax(maximo, p.y());
                minimo = qMin(minimo, p.y());
            }
    }
    y->setRange(minimo, maximo > minimo ? maximo * 1.05 : minimo + 1);
}

} // namespace

// Builds everything that exists once per screen: data module, frames, grid columns, charts and
// connections. Filling the combos, reading the saved settings and taking a reference from the
// caller wait for the first showEvent.
TFrmhispro::TFrmhispro(QWidget *parent) : QWidget(parent), ui(new Ui::TFrmhispro)
{
    ui->setupUi(this);
    setObjectName(u"Frmhispro"_s);
    setWindowTitle(Caption);
    setAttribute(Qt::WA_DeleteOnClose);
    Frmhispro = this;
    // A data module already registered is shared; otherwise the screen makes its own as a child,
    // which Qt destroys along with it. The destructor relies on this difference.
    dm_ = Dmhispro ? Dmhispro : new TDmhispro(this);
    ui->pnlEsquerda->setFixedWidth(231);
    ui->Splitter1->setSizes({231, 640});
    const QDate hoje = QDate::currentDate();
    ui->DtInicial->setDate(hoje);
    ui->DtFinal->setDate(hoje);
    // The period ends at the last millisecond of the final day, so a movement at 18:30 on that day
    // still falls inside it. It is set here by hand because the dates above were set before the
    // connection below existed; from then on each change of the date box renews it.
    fimPeriodo_ = QDateTime(hoje, QTime(23, 59, 59, 999));
    connect(ui->DtFinal, &QDateEdit::dateChanged, this,
            [this](const QDate &d) { fimPeriodo_ = QDateTime(d, QTime(23, 59, 59, 999)); });

    freSaldoNatureza1 = new TfreSaldoNatureza(ui->tsPorNatureza);
    freSaldoNatureza1->setObjectName(u"freSaldoNatureza1"_s);
    ui->layPorNatureza->addWidget(freSaldoNatureza1);
    freOrigemReservas1 = new TfreOrigemReservas(ui->tsOrigemReservas);
    freOrigemReservas1->setObjectName(u"freOrigemReservas1"_s);
    ui->layOrigemReservas->addWidget(freOrigemReservas1);

    ui->GrdVenda->SetDataSet(dm_->Venda);
    ui->GrdVenda->SetSelected({u"TABELA\t30\tTabela\tF"_s, u"PRECO\t14\tPreço\tF"_s, u"MOEDA\t15\tMoeda\tF"_s});
    // A price table whose TABATV is "D" gets the dark background; the text is black in both cases.
    ui->GrdVenda->SetOnCellColor([this](const GridCellInfo &celula, GridCellColors &cores) {
        const bool desativada = celula.Value(u"TABATV"_s).toString() == u"D"_s;
        cores.background = palette().color(desativada ? QPalette::Dark : QPalette::Button);
        cores.foreground = Qt::black;
    });
    ui->GrdTLPre->SetDataSet(dm_->TLPre);
    ui->GrdTLPre->SetSelected(
        {u"APEUSU\t15\tQuem fez\tF"_s, u"DATOPE\t18\tQuando\tF"_s, u"MSGLOG\t60\tO que foi feito...\tF"_s});
    ui->GrdTLProTLGra->SetDataSet(dm_->TLProTLGra);
    ui->GrdTLProTLGra->SetSelected({u"APEUSU\t15\tQuem fez\tF"_s, u"DATOPE\t18\tQuando\tF"_s});
    ui->GrdCompras->SetDataSet(dm_->Compras);
    ui->GrdCompras->SetTitleLines(2);
    ui->GrdCompras->SetSelected({u"DATA\t18\tData\tF"_s, u"VALOR\t12\tValor\tF"_s,
                                 u"VLRUNI_CM\t12\tCusto Médio~Fiscal\tF"_s, u"VLRUNI_CMG\t12\tCusto Médio~Gerencial\tF"_s,
                                 u"CUSTO\t12\tCusto~Reposição\tF"_s, u"FREFIS\t12\tCusto Frete~Fiscal\tF"_s,
                                 u"CUSFRE\t12\tCusto Frete~Gerencial\tF"_s, u"QTDE\t10\tQtdade\tF"_s});
    ui->GrdConcor->SetDataSet(dm_->Concor);
    ui->GrdConcor->SetTitleLines(2);
    ui->GrdConcor->SetSelected({u"NOME\t25\tNome\tF"_s, u"PRECOANTERIOR\t12\tPreço ~Anterior\tF"_s,
                                u"DATAANTERIOR\t18\tColeta ~Anterior\tF"_s, u"PRECOATUAL\t12\tPreço ~Atual\tF"_s,
                                u"DATAATUAL\t18\tColetado ~Em\tF"_s, u"DIFCOLETA\t12\t% Diferença ~Anterior\tF"_s,
                                u"DIFNOSSOS\t12\t% Diferença ~Nosso Preço\tF"_s, u"TABELA\t20\tTabela ~Preço\tF"_s});
    ui->grdSaldo->SetDataSet(dm_->qrDin_Saldo);
    ui->grdSaldo->SetTitleLines(4);
    ui->grdSaldo->SetShowFooter(true);
    ui->GrdCusMed->SetDataSet(dm_->qrDin_CusMed);
    ui->GrdCusMed->SetTitleLines(2);
    ui->GrdCusMed->SetSelected(
        {u"DATA\t12\tData\tF"_s, u"NATURE\t20\tNatureza\tF"_s, u"DOCUME\t15\tDocumento\tF"_s, u"QTDMOV\t10\tQtd.\tF"_s,
         u"SALDO\t10\tSaldo\tF"_s, u"VLRMOV\t12\tValor~Nominal\tF"_s, u"GER_CUSTO\t12\tCusto\tF\tGerencial"_s,
         u"GER_FINANC\t12\tFinanceiro\tF\tGerencial"_s, u"GER_MEDIO\t12\tMédio\tF\tGerencial"_s,
         u"FIS_CUSTO\t12\tCusto\tF\tFiscal"_s, u"FIS_FINANC\t12\tFinanceiro\tF\tFiscal"_s,
         u"FIS_MEDIO\t12\tMédio\tF\tFiscal"_s});
    // The negative ORD_CM test comes first, so red wins over the colour of the movement type. For
    // other rows TIPMOV chooses the number: "C", "I" and "N" share one, "S" and "A" have their
    // own, and the rest keep the initial one. These numbers are repeated in CriaLegenda and must
    // be changed in both places.
    ui->GrdCusMed->SetOnCellColor([](const GridCellInfo &celula, GridCellColors &cores) {
        if (celula.Value(u"ORD_CM"_s).toDouble() < 0) {
            cores.background = Qt::red;
        } else {
            const QString tipo = celula.Value(u"TIPMOV"_s).toString();
            int cor = 15526869;
            if (tipo == u"C"_s || tipo == u"I"_s || tipo == u"N"_s)
                cor = 14085098;
            else if (tipo == u"S"_s)
                cor = 13631229;
            else if (tipo == u"A"_s)
                cor = 10935728;
            // The number holds blue in the high byte: 14085098 splits into blue 214, green 235 and
            // red 234.
            cores.background = CorBGR(cor);
        }
        if (celula.selected)
            cores.foreground = QApplication::palette().color(QPalette::WindowText);
    });
    // Runs after the two frames are created, so a grid inside them is reached as well, since
    // findChildren descends through all levels.
    for (DBGrid *g : findChildren<DBGrid *>())
        g->SetReadOnly(true);
    CriaLegenda();
    CriaGraficos();

    // The ids follow the results of TipoValores. idClicked answers only to the user's click, so
    // checking a button from code does not redraw the charts.
    auto *grupo = new QButtonGroup(ui->TipoValores);
    grupo->addButton(ui->rbValores, 0);
    grupo->addButton(ui->rbQuantidades, 1);
    grupo->addButton(ui->rbGiros, 2);
    ui->rbValores->setChecked(true);
    connect(grupo, &QButtonGroup::idClicked, this, [this] { TipoGraficoChange(); });
    connect(ui->TipoGrafico, &QComboBox::currentIndexChanged, this, [this] { TipoGraficoChange(); });

    connect(ui->btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(ui->btDesfaz, &QPushButton::clicked, this, [this] { btDesfazClick(); });
    connect(ui->btimprime, &QPushButton::clicked, this, [this] { btimprimeClick(); });
    connect(ui->btComboCodRef, &QToolButton::clicked, this, [this] { LocalizaProduto(QString()); });
    // editingFinished also fires when focus is lost, for instance to a message box or when the
    // criteria are locked. The tests keep such an event from opening the product again during a
    // search or while a result is on display.
    connect(ui->ComboCodRef, &QLineEdit::editingFinished, this, [this] {
        if (ui->ComboCodRef->isEnabled() && !pesquisando_ && ui->gbProduto->isEnabled())
            ComboCodRefExit();
    });
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    connect(ui->pc_SalEst, &QTabWidget::currentChanged, this, [this] { pc_SalEstChange(); });
    connect(ui->CheckFil, &QCheckBox::clicked, this, [this] { CriterioCombo(ui->CheckFil, ui->ComboFil); });
    connect(ui->chkEstoque, &QCheckBox::clicked, this, [this] { CriterioCombo(ui->chkEstoque, ui->ComboEstoque); });
    // The product boxes follow the query itself, so whichever method opens or closes Produto, they
    // are filled or blanked without a call of their own.
    connect(dm_->Produto, &Query::opened, this, [this] { MostraProduto(); });
    connect(dm_->Produto, &Query::closed, this, [this] { MostraProduto(); });
    connect(dm_->TLProTLGra, &Query::scrolled, this, [this] {
        Query *q = dm_->TLProTLGra;
        ui->reMsgLog->setPlainText(q->Active() && !q->IsEmpty() ? q->FieldByName(u"MSGLOG"_s).AsString() : QString());
    });

    // The filter goes on each child that exists at this moment, so this must remain after the
    // frames, legend and charts are made; a widget created later would not get the Esc, F8 and
    // Enter handling.
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

// The shared data module outlives the screen, so its queries are closed here. This comes before
// the ui is deleted because a closing product query calls MostraProduto, which writes to the
// boxes.
TFrmhispro::~TFrmhispro()
{
    if (dm_ == Dmhispro)
        dm_->FechaConsultas();
    if (Frmhispro == this)
        Frmhispro = nullptr;
    delete ui;
}

QWidget *TFrmhispro::Grafico(const QString &nome) const { return findChild<QChartView *>(nome); }

// Inside an MDI area the maximised or minimised state belongs to the sub-window wrapped around
// this widget, so state is read and set there; otherwise the widget is its own window.
QWidget *TFrmhispro::Janela() const
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        return sub;
    return const_cast<TFrmhispro *>(this);
}

void TFrmhispro::CriaLegenda()
{
    auto *lay = new QHBoxLayout(ui->pnlLegenda);
    lay->setContentsMargins(0, 0, 0, 0);
    // The colour numbers are the ones used by the cost grid's cell colouring, so the legend holds
    // true only while both lists agree.
    const std::pair<QColor, QString> itens[] = {
        {CorBGR(13631229), u"Saldo Inicial"_s}, {CorBGR(14085098), u"Compras"_s},
        {CorBGR(15526869), u"Vendas"_s}, {CorBGR(10935728), u"Ajuste"_s},
        {QColor(Qt::red), u"Estoque inválido por ter ficado negativo em data anterior"_s}};
    for (const auto &[cor, texto] : itens) {
        auto *amostra = new QLabel(ui->pnlLegenda);
        amostra->setFixedSize(14, 14);
        amostra->setAutoFillBackground(true);
        QPalette p = amostra->palette();
        p.setColor(QPalette::Window, cor);
        amostra->setPalette(p);
        lay->addWidget(amostra);
        lay->addWidget(new QLabel(texto, ui->pnlLegenda));
    }
    lay->addStretch();
}

// Creates the four chart pages with their series still empty; DefineSeries fills them. Pages,
// views and series are later found by object name, so the names here act as keys.
void TFrmhispro::CriaGraficos()
{
    // Wraps a view in a named page of the notebook; TipoGraficoChange picks the page by that name.
    auto pagina = [this](const QString &nome, QChartView *vista) {
        auto *p = new QWidget(ui->NotebookGra);
        p->setObjectName(nome);
        auto *l = new QVBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(vista);
        ui->NotebookGra->addWidget(p);
    };
    // "Barras": four bar series and the balance line
    {
        QChart *c = NovoGrafico(u"Valores"_s);
        auto *barras = new QBarSeries(c);
        for (const Serie &s : kSeriesBarras) {
            auto *set = new QBarSet(QString::fromUtf8(s.titulo), barras);
            set->setObjectName(QString::fromLatin1(s.nome));
            set->setColor(s.cor);
            set->setBorderColor(Qt::black);
            barras->append(set);
        }
        c->addSeries(barras);
        auto *saldo = new QLineSeries(c);
        saldo->setObjectName(u"LinesSaldo"_s);
        saldo->setName(u"Saldo"_s);
        saldo->setColor(Qt::green);
        c->addSeries(saldo);
        pagina(u"Barras"_s, NovaVista(u"DBChartBar"_s, c, this));
    }
    // "Linhas": five lines
    {
        QChart *c = NovoGrafico(u"Valores"_s);
        for (const Serie &s : kSeriesLinhas) {
            auto *l = new QLineSeries(c);
            l->setObjectName(QString::fromLatin1(s.nome));
            l->setName(QString::fromUtf8(s.titulo));
            l->setColor(s.cor);
            c->addSeries(l);
        }
        auto *saldo = new QLineSeries(c);
        saldo->setObjectName(u"LinesSaldo2"_s);
        saldo->setName(u"Saldo"_s);
        saldo->setColor(Qt::green);
        c->addSeries(saldo);
        pagina(u"Linhas"_s, NovaVista(u"DBChartLin"_s, c, this));
    }
    // the stock turn, as bars and as a line
    {
        QChart *c = NovoGrafico(QString());
        auto *barras = new QBarSeries(c);
        auto *set = new QBarSet(u"Giro de Estoque"_s, barras);
        set->setObjectName(u"BarGiro"_s);
        set->setColor(Qt::blue);
        barras->append(set);
        c->addSeries(barras);
        pagina(u"GiroBar"_s, NovaVista(u"DBChartGiroBar"_s, c, this));
    }
    {
        QChart *c = NovoGrafico(QString());
        auto *l = new QLineSeries(c);
        l->setObjectName(u"LinesGiro"_s);
        l->setName(u"Giro de Estoque"_s);
        l->setColor(Qt::blue);
        c->addSeries(l);
        pagina(u"GiroLin"_s, NovaVista(u"DBChartGiroLin"_s, c, this));
    }
}

// Returns 0 for values, 1 for quantities and 2 for stock turn, the ids given to the button group;
// values is also the result when no button is checked.
int TFrmhispro::TipoValores() const
{
    if (ui->rbQuantidades->isChecked())
        return 1;
    if (ui->rbGiros->isChecked())
        return 2;
    return 0;
}

// Two choices select one of four pages: index 1 of the combo means lines and any other index bars,
// then the turn button swaps in the turn version. Lines with turn chosen give "GiroLin". The data
// is redrawn afterwards, since values and quantities share the same page.
void TFrmhispro::TipoGraficoChange()
{
    const bool barras = ui->TipoGrafico->currentIndex() != 1;
    const bool giros = TipoValores() == 2;
    const QString pagina = barras ? (giros ? u"GiroBar"_s : u"Barras"_s) : (giros ? u"GiroLin"_s : u"Linhas"_s);
    if (QWidget *p = ui->NotebookGra->findChild<QWidget *>(pagina, Qt::FindDirectChildrenOnly))
        ui->NotebookGra->setCurrentWidget(p);
    DefineSeries();
}

// Refills all four charts, not only the visible one, from rows already in the two queries.
// Changing the kind of chart or value therefore needs no new query.
void TFrmhispro::DefineSeries()
{
    Query *g = dm_->qrDin_Grafico;
    Query *giro = dm_->qrDin_Giro;
    const bool quantidades = TipoValores() == 1;
    QStringList titulos;
    QList<double> valores;
    // the movement charts: bars and lines of the kind of values chosen
    auto *barChart = static_cast<QChartView *>(Grafico(u"DBChartBar"_s))->chart();
    auto *linChart = static_cast<QChartView *>(Grafico(u"DBChartLin"_s))->chart();
    LeColuna(g, u"SALDO"_s, valores, &titulos);
    // Copied because valores is reused for each column below, while the balance is needed again
    // for the lines at the end.
    const QList<double> saldo = valores;
    for (const Serie &s : kSeriesBarras) {
        auto *set = barChart->findChild<QBarSet *>(QString::fromLatin1(s.nome));
        LeColuna(g, QString::fromLatin1(quantidades ? s.quantidades : s.valores), valores, nullptr);
        set->remove(0, set->count());
        set->append(valores);
    }
    for (const Serie &s : kSeriesLinhas) {
        auto *l = linChart->findChild<QLineSeries *>(QString::fromLatin1(s.nome));
        LeColuna(g, QString::fromLatin1(quantidades ? s.quantidades : s.valores), valores, nullptr);
        QList<QPointF> pontos;
        // The x of a point is its row number, which is also the position of that row's category,
        // so row 0 sits over the first label.
        for (int i = 0; i < valores.size(); ++i)
            pontos << QPointF(i, valores.at(i));
        l->replace(pontos);
    }
    // The balance exists only as a quantity, so its line is hidden when values are shown.
    // Visibility is set before EixosGrafico because the scale skips hidden lines.
    for (auto [c, nome] : {std::pair{barChart, u"LinesSaldo"_s}, std::pair{linChart, u"LinesSaldo2"_s}}) {
        auto *l = c->findChild<QLineSeries *>(nome);
        QList<QPointF> pontos;
        for (int i = 0; i < saldo.size(); ++i)
            pontos << QPointF(i, saldo.at(i));
        l->replace(pontos);
        l->setVisible(quantidades);
        c->setTitle(quantidades ? u"Quantidades"_s : u"Valores"_s);
        EixosGrafico(c, titulos, false);
    }
    // the stock turn
    LeColuna(giro, u"VLRGIR"_s, valores, &titulos);
    // From here titulos holds the periods of the turn query, which need not be those of the
    // movement query.
    auto *giroBar = static_cast<QChartView *>(Grafico(u"DBChartGiroBar"_s))->chart();
    auto *setGiro = giroBar->findChild<QBarSet *>(u"BarGiro"_s);
    setGiro->remove(0, setGiro->count());
    setGiro->append(valores);
    EixosGrafico(giroBar, titulos, true);
    auto *giroLin = static_cast<QChartView *>(Grafico(u"DBChartGiroLin"_s))->chart();
    QList<QPointF> pontos;
    for (int i = 0; i < valores.size(); ++i)
        pontos << QPointF(i, valores.at(i));
    giroLin->findChild<QLineSeries *>(u"LinesGiro"_s)->replace(pontos);
    EixosGrafico(giroLin, titulos, true);
}

// Gathers the criteria from the screen, has the data module open the chart queries and redraws. It
// is part of loader 6, so the charts are rebuilt when that loader runs.
void TFrmhispro::MontaGrafico()
{
    CriteriosGrafico c;
    c.inicio = ui->DtInicial->date();
    c.fim = fimPeriodo_;
    // A combo with nothing chosen gives an empty branch instead of whatever its value would be;
    // CriterioCombo produces this state when the branch box is unchecked.
    c.filial = ui->ComboFil->currentIndex() >= 0 && !ui->ComboFil->currentText().trimmed().isEmpty()
                   ? ValorComboDominio(ui->ComboFil)
                   : QString();
    c.porEstoque = ui->chkEstoque->isChecked();
    c.estoque = ValorComboDominio(ui->ComboEstoque).toInt();
    // An unselected combo has index -1, which is raised to 0, the first presentation.
    c.apresentacao = qMax(0, ui->cbApresentacao->currentIndex());
    dm_->MontaGrafico(dm_->Item(), c);
    DefineSeries();
}

void TFrmhispro::btimprimeClick()
{
    // Tested before the report is built, so without a default printer the user gets a message and
    // nothing is created. F8 arrives here too.
    if (!TFuncoesImpressora::ExisteImpressoraPadrao()) {
        ExibeMensagem(u"Não é possível utilizar esta opção de impressão sem uma impressora padrão configurada no Windows."_s,
                      u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    ImprimeGraficos();
}

void TFrmhispro::ImprimeGraficos()
{
    TDmhispro *dados = dm_;
    const QString referencia = ui->ComboCodRef->text();
    // The report is created inside the function passed to Imprime, so its class can be chosen here
    // by the same rule as on screen: index 1 prints lines, anything else bars. The reference is
    // captured by value, the data module by pointer, so the module must live as long as the report
    // uses it.
    ClasseFormRelatorio classe;
    if (ui->TipoGrafico->currentIndex() == 1)
        classe = [dados, referencia] { return static_cast<TFormRelatorio *>(new TFrmimpLin(*dados, referencia)); };
    else
        classe = [dados, referencia] { return static_cast<TFormRelatorio *>(new TFrmimpBar(*dados, referencia)); };
    TFrmimpGrafico::Imprime(classe, this);
}

// Brings a combo into line with its check box. Unchecking also sets the index to -1, so an old
// choice cannot remain behind the disabled combo and reach the chart criteria.
void TFrmhispro::CriterioCombo(QCheckBox *check, QComboBox *combo)
{
    combo->setEnabled(check->isChecked());
    PintaFundo(combo, check->isChecked() ? CorHabilitado() : CorDesabilitado());
    if (!check->isChecked())
        combo->setCurrentIndex(-1);
}

void TFrmhispro::LimpaRotulos()
{
    ui->lblnomdiv->clear();
    ui->lblnomsub->clear();
}

// Serves both the opening and the closing of the product query: without a current row each text is
// empty, which blanks the boxes.
void TFrmhispro::MostraProduto()
{
    Query *p = dm_->Produto;
    const bool linha = p->Active() && !p->IsEmpty();
    auto texto = [p, linha](const char *c) {
        return linha ? p->FieldByName(QString::fromLatin1(c)).AsString() : QString();
    };
    ui->edDesmat->setText(texto("DESMAT"));
    ui->edEspmat->setText(texto("ESPMAT"));
    ui->edItediv->setText(texto("ITEDIV"));
    ui->edItesub->setText(texto("ITESUB"));
    ui->edProdutor->setText(texto("PRODUTOR"));
    ui->edMarca->setText(texto("MARCA"));
}

// Qt sends a show event each time the window reappears, but the preparation below is wanted once
// only.
void TFrmhispro::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (mostrada_)
        return;
    // Set before the work starts, because LeConfiguracao changes the window state and may bring
    // another show event while this one is running.
    mostrada_ = true;
    try {
        // 1.
        if (ui->ComboCodRef->isEnabled())
            ui->ComboCodRef->setFocus();
        ui->rbValores->setChecked(true);
        ui->TipoGrafico->setCurrentIndex(0);
        // Called by hand, since setting the combo to an index it already has sends no signal.
        TipoGraficoChange();
        LimpaRotulos();
        // 2.
        PreencheComboDominio(ui->ComboFil, ListaFiliais);
        PreencheComboDominio(ui->ComboFilCusMed, ListaFiliais);
        PreencheComboDominio(ui->ComboEstoque, ListaEstoques);
        DefineValorComboDominio(ui->ComboFilCusMed, FilialTrabalho);
        ui->cbApresentacao->setCurrentIndex(0);
        // Comes after the combos are filled, so that a criterion left unchecked ends with no item
        // selected.
        CriterioCombo(ui->CheckFil, ui->ComboFil);
        CriterioCombo(ui->chkEstoque, ui->ComboEstoque);
        // 3.
        dm_->Estoques();
        // 4.
        if (QFile::exists(ArquivoIni()))
            LeConfiguracao();
        // 5. a reference handed over by the caller
        const QString referencia = ReferenciaHistorico();
        // A reference from the caller goes through the same search as the button, so the screen
        // opens with the result loaded and the criteria locked.
        if (!referencia.isEmpty()) {
            ui->ComboCodRef->setText(referencia);
            btPesquisarClick();
            MarcaCarregadas(false);
            PageControl1Change();
        }
        // 6.
        ui->PageControl1->setEnabled(!ui->ComboCodRef->text().trimmed().isEmpty());
    } catch (const EDatabaseError &erro) {
        TfrmMsgDBError::TrataExcecaoAplicacao(erro);
    }
}

// The settings are saved while the window still has its final size, state and page. The sub-stock
// query is closed separately from the others; an undo does not close it.
void TFrmhispro::closeEvent(QCloseEvent *event)
{
    dm_->qr_Estoques->Close();
    GravaConfiguracao();
    FechaConsultas();
    QWidget::closeEvent(event);
}

// Restores page and window for this user. Without a saved state it falls back to the first page
// and 557 by 455, or the minimum size where that is larger.
void TFrmhispro::LeConfiguracao()
{
    IniFile ini(ArquivoIni());
    const QString secao = Secao();
    QString estado;
    if (ini.SectionExists(secao)) {
        estado = ini.ReadString(secao, u"WState"_s, QString());
        filialSelecionada_ = ini.ReadString(secao, u"Filial"_s, FilialInstalacao);
    }
    QWidget *janela = Janela();
    if (estado.isEmpty()) {
        ui->PageControl1->setCurrentIndex(0);
        janela->showNormal();
        resize(QSize(557, 455).expandedTo(minimumSize()));
        return;
    }
    {
        // Signals are blocked so that restoring the page does not start its loaders before a
        // product has been searched.
        const QSignalBlocker bloqueio(ui->PageControl1);
        ui->PageControl1->setCurrentIndex(ini.ReadInteger(secao, u"Pagina"_s, 0));
    }
    // "0" is maximised and "1" is normal with the saved size, never below the minimum; another
    // value leaves the window as it is.
    if (estado == u"0"_s) {
        janela->showMaximized();
    } else if (estado == u"1"_s) {
        janela->showNormal();
        resize(QSize(ini.ReadInteger(secao, u"Largura"_s, width()), ini.ReadInteger(secao, u"Altura"_s, height()))
                   .expandedTo(minimumSize()));
    }
}

void TFrmhispro::GravaConfiguracao()
{
    IniFile ini(ArquivoIni());
    const QString secao = Secao();
    // The section is emptied first, which matters when the window is minimised: no WState is then
    // written, so the next opening finds it blank and uses the default page and size instead of
    // starting minimised.
    ini.EraseSection(secao);
    QWidget *janela = Janela();
    if (janela->isMaximized())
        ini.WriteString(secao, u"WState"_s, u"0"_s);
    else if (!janela->isMinimized())
        ini.WriteString(secao, u"WState"_s, u"1"_s);
    ini.WriteInteger(secao, u"Largura"_s, width());
    ini.WriteInteger(secao, u"Altura"_s, height());
    ini.WriteInteger(secao, u"Pagina"_s, ui->PageControl1->currentIndex());
    ini.WriteString(secao, u"Filial"_s, filialSelecionada_);
}

// Opens the typed product. Blank text does nothing and leaves an earlier product open; an unknown
// reference closes the queries, disables the pages and returns the focus to the box.
void TFrmhispro::ComboCodRefExit()
{
    const QString texto = ui->ComboCodRef->text().trimmed();
    if (texto.isEmpty())
        return;
    try {
        if (!dm_->AbreProduto(texto)) {
            ShowMessageBox(u"Produto não existe!"_s, TituloSistema, mb::OK);
            FechaConsultas();
            ui->PageControl1->setEnabled(false);
            ui->ComboCodRef->setFocus();
            LimpaRotulos();
            return;
        }
        // The text becomes the product's own REFPRO, because later steps, such as the balance and
        // the print, read the reference from this box.
        ui->ComboCodRef->setText(dm_->Produto->FieldByName(u"REFPRO"_s).AsString());
        // The label takes at most ten characters of the name plus a colon: "Departamento" becomes
        // "Departamen:".
        ui->lblnomdiv->setText(dm_->Produto->FieldByName(u"NOMDIV"_s).AsString().left(10) + u":"_s);
        ui->lblnomsub->setText(dm_->Produto->FieldByName(u"NOMSUB"_s).AsString().left(10) + u":"_s);
    } catch (const EDatabaseError &erro) {
        TfrmMsgDBError::TrataExcecaoAplicacao(erro);
    }
}

void TFrmhispro::LocalizaProduto(const QString &referencia)
{
    QString escolhida = referencia;
    // The lookup receives the text and returns the choice in the same variable; cancelling or
    // choosing nothing leaves the box untouched.
    if (!::LocalizaGrade(escolhida, false) || escolhida.trimmed().isEmpty())
        return;
    ui->ComboCodRef->setText(escolhida);
    // Setting the text from code does not fire editingFinished, so the leave step has to be called
    // here.
    ComboCodRefExit();
}

// Order matters: open the product, clear the loaded flags, load the visible page, and only then
// lock the criteria.
void TFrmhispro::btPesquisarClick()
{
    if (pesquisando_)
        return;
    // While this is set, a second click and the leave step of the reference box are ignored, even
    // if a message box takes the focus. The scope guard resets it on every way out, the early
    // return and exceptions included.
    pesquisando_ = true;
    const auto fim = qScopeGuard([this] { pesquisando_ = false; });
    ComboCodRefExit();
    // The text is tested too, because with a blank box the leave step returns early and the
    // product of an earlier search may still be open.
    if (!dm_->Produto->Active() || dm_->Produto->IsEmpty() || ui->ComboCodRef->text().trimmed().isEmpty()) {
        ShowMessageBox(u"Selecione o Produto!"_s, TituloSistema, mb::OK);
        return;
    }
    ui->PageControl1->setEnabled(true);
    MarcaCarregadas(false);
    PageControl1Change();
    HalilitaGrid(true);
}

// Switches between two states: with a result the pages and the undo button work and the criteria
// are locked; without one it is the reverse. The lock keeps pages loaded later consistent with
// those loaded first.
void TFrmhispro::HalilitaGrid(bool ativa)
{
    ui->PageControl1->setEnabled(ativa);
    ui->btDesfaz->setEnabled(ativa);
    ui->btPesquisar->setEnabled(!ativa);
    for (QWidget *g : {static_cast<QWidget *>(ui->gbProduto), static_cast<QWidget *>(ui->gbPeriodo),
                       static_cast<QWidget *>(ui->gbGrafico), static_cast<QWidget *>(ui->gbCustoMedio)})
        g->setEnabled(!ativa);
}

void TFrmhispro::btDesfazClick()
{
    FechaConsultas();
    MarcaCarregadas(false);
    HalilitaGrid(false);
}

// The balance-by-nature frame is closed apart, as the data module's call does not go through it.
void TFrmhispro::FechaConsultas()
{
    dm_->FechaConsultas();
    freSaldoNatureza1->Fecha();
}

// Indexed by loader number from 1 to 9, so position 0 is unused. Clearing the flags only makes the
// loaders run again; it closes nothing.
void TFrmhispro::MarcaCarregadas(bool valor) { carregado_.fill(valor); }

// Loads what the visible page needs. While the pages are disabled it acts only during a search,
// and it reopens the product from the box if the query is closed. An EAbort ends the load without
// a message; database errors go to the common handler.
void TFrmhispro::PageControl1Change()
{
    if (!ui->PageControl1->isEnabled() && !pesquisando_)
        return;
    try {
        if (!dm_->Produto->Active()) {
            const QString texto = ui->ComboCodRef->text().trimmed();
            if (texto.isEmpty() || !dm_->AbreProduto(texto))
                return;
        }
        // Some loaders serve two pages: 5 for prices and changes, 6 for the charts and changes.
        // After the chart page has run 6, opening the changes page runs only 5, because the flag
        // of 6 is already set.
        switch (ui->PageControl1->currentIndex()) {
        case PgGrafico: CarregaDados(6); break;
        case PgPrecos: CarregaDados(1); CarregaDados(5); break;
        case PgSaldo: pc_SalEstChange(); break;
        case PgAlteracoes: CarregaDados(5); CarregaDados(6); break;
        case PgCompras: CarregaDados(2); break;
        case PgConcor: CarregaDados(4); break;
        case PgCustoMedio: CarregaDados(9); break;
        default: break;
        }
    } catch (const EAbort &) {
    } catch (const EDatabaseError &erro) {
        TfrmMsgDBError::TrataExcecaoAplicacao(erro);
    }
}

// Maps the inner tabs to loaders: 0 to 3, 1 to 8 and 2 to 7. It is reached from its own tabs and
// from the outer page, and does nothing while another outer page is showing.
void TFrmhispro::pc_SalEstChange()
{
    if (ui->PageControl1->currentIndex() != PgSaldo)
        return;
    try {
        switch (ui->pc_SalEst->currentIndex()) {
        case 0: CarregaDados(3); break;
        case 1: CarregaDados(8); break;
        case 2: CarregaDados(7); break;
        default: break;
        }
        Query *s = dm_->qrDin_Saldo;
        // Puts the balance grid on the branch read from the settings, or on the first row if there
        // is none or it is not in the result.
        if (s->Active() && (filialSelecionada_.isEmpty() || !s->Locate(u"CODFIL"_s, filialSelecionada_)))
            s->First();
    } catch (const EAbort &) {
    } catch (const EDatabaseError &erro) {
        TfrmMsgDBError::TrataExcecaoAplicacao(erro);
    }
}

// Runs a loader at most once until the flags are cleared; numbers outside 1 to 9 are ignored.
void TFrmhispro::CarregaDados(int loader)
{
    if (loader < 1 || loader > 9 || carregado_.at(loader))
        return;
    const WaitCursor espera;
    ExecutaLoader(loader);
    // Set only after the loader has returned, so one that throws stays unmarked and is tried again
    // at the next visit to the page.
    carregado_[loader] = true;
}

// Item and dates are taken afresh from the data module and the screen at each call. Formats are
// applied after the query is opened, and the columns refreshed after that so the grid shows them.
void TFrmhispro::ExecutaLoader(int loader)
{
    const ItemHistorico item = dm_->Item();
    const QDate inicio = ui->DtInicial->date();
    switch (loader) {
    case 1:
        dm_->AbreVenda(item);
        FormataCampoNumerico(&dm_->Venda->FieldByName(u"PRECO"_s), 9, 4, true, 4);
        ui->GrdVenda->RefreshColumns();
        break;
    case 2:
        dm_->AbreCompras(item, inicio, fimPeriodo_);
        for (auto [campo, digitos] : {std::pair{"QTDE", 7}, std::pair{"VALOR", 9}, std::pair{"CUSTO", 9}})
            FormataCampoNumerico(&dm_->Compras->FieldByName(QString::fromLatin1(campo)), quint8(digitos), 4, true, 4);
        ui->GrdCompras->RefreshColumns();
        break;
    case 3:
        // Loaders 3 and 9 both need the average cost recalculated, and whichever comes first does
        // it. If the balance page was opened first, loader 9 finds flag 3 set and skips the
        // recalculation, and the other way round.
        if (!carregado_.at(9))
            RecalculaCustoMedio();
        MontaSaldo();
        break;
    case 4:
        dm_->AbreConcor(item);
        for (const char *campo : {"PRECOATUAL", "PRECOANTERIOR", "DIFCOLETA", "DIFNOSSOS"})
            FormataCampoNumerico(&dm_->Concor->FieldByName(QString::fromLatin1(campo)), 9, 4, true, 4);
        ui->GrdConcor->RefreshColumns();
        break;
    case 5:
        dm_->AbreTLPre(item, inicio, fimPeriodo_);
        break;
    case 6:
        dm_->AbreTLProTLGra(item, inicio, fimPeriodo_);
        // The text of the current row is written here directly, so the first message shows without
        // waiting for the user to move through the grid.
        ui->reMsgLog->setPlainText(dm_->TLProTLGra->IsEmpty()
                                       ? QString()
                                       : dm_->TLProTLGra->FieldByName(u"MSGLOG"_s).AsString());
        MontaGrafico();
        break;
    case 7:
        freOrigemReservas1->CarregaOrigemReservas(item.filmat, item.codmat, QString::number(item.codcor),
                                                  QString::number(item.codtam));
        break;
    case 8:
        freSaldoNatureza1->Fecha();
        freSaldoNatureza1->CarregaSaldoNatureza(item.refpro);
        break;
    case 9: {
        if (!carregado_.at(3))
            RecalculaCustoMedio();
        // No branch selected is passed on as an empty string.
        const QString filial = ui->ComboFilCusMed->currentIndex() >= 0 ? ValorComboDominio(ui->ComboFilCusMed) : QString();
        dm_->AbreCustoMedio(filial, item, inicio, fimPeriodo_.date(), ui->ckConsolidado->isChecked());
        Query *q = dm_->qrDin_CusMed;
        // Fields are looked up with FindField, so a column absent from the result is skipped
        // instead of stopping the load.
        for (auto [campo, digitos] : {std::pair{"QTDMOV", 12}, std::pair{"SALDO", 12}, std::pair{"VLRMOV", 14},
                                      std::pair{"GER_CUSTO", 16}, std::pair{"FIS_CUSTO", 16},
                                      std::pair{"GER_FINANC", 16}, std::pair{"FIS_FINANC", 16},
                                      std::pair{"GER_MEDIO", 16}, std::pair{"FIS_MEDIO", 16}})
            if (Field *f = q->FindField(QString::fromLatin1(campo)))
                FormataCampoNumerico(f, quint8(digitos), 4, true, 4);
        ui->GrdCusMed->RefreshColumns();
        break;
    }
    default:
        break;
    }
}

void TFrmhispro::RecalculaCustoMedio()
{
    const WaitCursor espera;
    dm_->RecalculaCustoMedio(dm_->Item());
}

// Rebuilds the balance grid, whose columns depend on the sub-stocks: three for each, between the
// branch and the fixed cost and order columns.
void TFrmhispro::MontaSaldo()
{
    DBGrid *grade = ui->grdSaldo;
    // 1. the user's layout, kept across the rebuild
    grade->SetKeepsLayout(true, u"_"_s + objectName() + grade->objectName() + UsuarioApelido);
    // Saved before the columns are replaced and loaded back at the end; in any other order the
    // user's widths and positions would be lost in the rebuild.
    SalvaLayoutGrid(grade);
    // 2.
    const QString referencia = ui->ComboCodRef->text();
    const bool kit = dm_->EhKit(referencia);
    // 3.
    dm_->qrDin_Saldo->Close();
    ui->laDiaSaldo->setText(fimPeriodo_.date().toString(u"dd/MM/yyyy"_s));
    // 4. every sub-stock, active or not
    const QList<QPair<int, QString>> estoques = dm_->Estoques();
    QList<int> codigos;
    for (const auto &e : estoques)
        codigos << e.first;
    // Kept as a member because SomaSaldos sizes its totals by it, so it must be set before that
    // call.
    numeroEstoques_ = int(codigos.size());
    // 5.
    dm_->AbreSaldo(referencia, codigos, kit, ui->DtFinal->date(), fimPeriodo_.date());
    // 6. the columns
    QStringList colunas{u"CODFIL\t3\t Filial \t\t"_s};
    for (int n = 1; n <= numeroEstoques_; ++n) {
        // The number in QTD, RES and SLD is the place in the list, not the sub-stock's code: with
        // codes 4 and 9, QTD2 belongs to code 9. The codes go to AbreSaldo in the same order. The
        // title is joined after arg(), so a percent sign in it is not taken for a placeholder.
        const QString titulo = estoques.at(n - 1).second;
        colunas << u"QTD%1\t10\tSaldo\tF\t"_s.arg(n) + titulo << u"RES%1\t10\tReserva~Atual\tF\t"_s.arg(n) + titulo
                << u"SLD%1\t10\tSaldo~Real\tF\t"_s.arg(n) + titulo;
    }
    colunas << u"VLRUNI\t10\tCusto~Unitário\tF\tCompra"_s << u"TOTCOM\t10\tCusto~Total\tF\tCompra"_s
            << u"VLRFRE\t10\tCusto~Unitário\tF\tFrete"_s << u"TOTFRE\t10\tCusto~Total\tF\tFrete"_s
            << u"VLRREP\t10\tCusto~Unitário\tF\tReposição"_s << u"TOTREP\t10\tCusto~Total\tF\tReposição"_s
            << u"CUSTOMEDIO1\t10\tSaldo\tF\tCusto Médio"_s << u"CUSTOMEDIO2\t10\tTotal\tF\tCusto Médio~Legal"_s
            << u"CUSTOMEDIO3\t10\tUnitário\tF\tCusto Médio~Legal"_s
            << u"CUSTOMEDIO4\t10\tTotal\tF\tCusto Médio~Gerencial"_s
            << u"CUSTOMEDIO5\t10\tUnitário\tF\tCusto Médio~Gerencial"_s << u"QTDPED\t10\tPedido~Pendente\t\t"_s
            << u"EM_TRANSITO\t10\tEm Trânsito\t\t"_s << u"NF_PENDENTE\t10\tNF Pendentes\t\t"_s;
    grade->SetSelected(colunas);
    // 7. formats
    Query *s = dm_->qrDin_Saldo;
    // The money, average cost and sub-stock columns take the wider format; the order, transit and
    // pending columns further down take a narrower one.
    QStringList largas{u"VLRUNI"_s, u"VLRREP"_s, u"VLRFRE"_s, u"TOTCOM"_s, u"TOTFRE"_s, u"TOTREP"_s};
    for (int n = 1; n <= 5; ++n)
        largas << u"CUSTOMEDIO%1"_s.arg(n);
    for (int n = 1; n <= numeroEstoques_; ++n)
        largas << u"QTD%1"_s.arg(n) << u"RES%1"_s.arg(n) << u"SLD%1"_s.arg(n);
    for (const QString &c : largas)
        if (Field *f = s->FindField(c))
            FormataCampoNumerico(f, 14, 4, true, 4);
    for (const char *c : {"QTDPED", "EM_TRANSITO", "NF_PENDENTE"})
        if (Field *f = s->FindField(QString::fromLatin1(c)))
            FormataCampoNumerico(f, 7, 4, true, 4);
    // 8.-9. the footers
    SomaSaldos();
    for (int n = 1; n <= numeroEstoques_; ++n) {
        grade->SetFooterValue(u"QTD%1"_s.arg(n), FormatFloat(kFormatoRodape, somaQuantidade_.at(n - 1)));
        grade->SetFooterValue(u"RES%1"_s.arg(n), FormatFloat(kFormatoRodape, somaReserva_.at(n - 1)));
        grade->SetFooterValue(u"SLD%1"_s.arg(n), FormatFloat(kFormatoRodape, somaSaldoReal_.at(n - 1)));
    }
    // Only the total columns get a footer, not the unit costs, as a sum of unit prices would mean
    // nothing.
    grade->SetFooterValue(u"TOTCOM"_s, FormatFloat(kFormatoRodape, totalCompra_));
    grade->SetFooterValue(u"TOTREP"_s, FormatFloat(kFormatoRodape, totalReposicao_));
    grade->SetFooterValue(u"TOTFRE"_s, FormatFloat(kFormatoRodape, totalFrete_));
    grade->SetFooterValue(u"QTDPED"_s, FormatFloat(kFormatoRodape, totalPedido_));
    grade->RefreshColumns();
    // 10.
    CarregaLayoutGrid(grade, false);
}

// Adds up the balance rows for the footers. The lists are sized and zeroed before the test for an
// open query, so MontaSaldo can read one total per sub-stock even when there are no rows.
void TFrmhispro::SomaSaldos()
{
    totalCompra_ = totalReposicao_ = totalFrete_ = totalPedido_ = 0;
    somaQuantidade_ = QList<double>(numeroEstoques_, 0.0);
    somaReserva_ = QList<double>(numeroEstoques_, 0.0);
    somaSaldoReal_ = QList<double>(numeroEstoques_, 0.0);
    Query *s = dm_->qrDin_Saldo;
    if (!s->Active())
        return;
    // The query's signals are silenced so that what is connected to it does not follow the pass.
    // The position is restored before the block ends, so the listeners never notice the move.
    const QSignalBlocker bloqueio(s);
    const int rec = s->RecNo();
    auto valor = [s](const QString &c) { return s->FieldByName(c).AsFloat(); };
    for (s->First(); !s->Eof(); s->Next()) {
        for (int n = 1; n <= numeroEstoques_; ++n) {
            // Columns count from 1 and the lists from 0. Two branches with 5 and 7 in QTD1 leave
            // 12 in position 0.
            somaQuantidade_[n - 1] += valor(u"QTD%1"_s.arg(n));
            somaReserva_[n - 1] += valor(u"RES%1"_s.arg(n));
            somaSaldoReal_[n - 1] += valor(u"SLD%1"_s.arg(n));
        }
        totalCompra_ += valor(u"TOTCOM"_s);
        totalFrete_ += valor(u"TOTFRE"_s);
        totalReposicao_ += valor(u"TOTREP"_s);
        totalPedido_ += valor(u"QTDPED"_s);
    }
    if (rec > 0)
        s->SetRecNo(rec);
}

// Gives the whole screen its keys, as it is installed on the form and its children. Returning true
// swallows the key; everything else goes on to the widget.
bool TFrmhispro::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::FocusOut) {
        // leaving a criterion with its combo blank switches that criterion off
        auto desliga = [this](QCheckBox *check, QComboBox *combo) {
            if (combo->currentText().trimmed().isEmpty() && check->isChecked()) {
                // setChecked does not fire clicked, so the combo has to be disabled by the
                // explicit call that follows.
                check->setChecked(false);
                CriterioCombo(check, combo);
            }
        };
        if (objeto == ui->ComboFil || objeto == ui->ComboFilCusMed)
            desliga(ui->CheckFil, ui->ComboFil);
        else if (objeto == ui->ComboEstoque || objeto == ui->cbApresentacao)
            desliga(ui->chkEstoque, ui->ComboEstoque);
    }
    if (evento->type() != QEvent::KeyPress)
        return QWidget::eventFilter(objeto, evento);
    auto *tecla = static_cast<QKeyEvent *>(evento);
    switch (tecla->key()) {
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_F8:
        // Holding F8 down prints once: the repeats are swallowed without acting.
        if (!tecla->isAutoRepeat())
            btimprimeClick();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter keeps its own meaning in text boxes and grids; the parent is tested as well
        // because a grid's inner viewport may be the object receiving the key.
        if (qobject_cast<QPlainTextEdit *>(objeto) || qobject_cast<QTextEdit *>(objeto)
            || qobject_cast<DBGrid *>(objeto) || qobject_cast<DBGrid *>(objeto ? objeto->parent() : nullptr))
            return QWidget::eventFilter(objeto, evento);
        // Elsewhere Enter moves on like Tab. The key itself never reaches the widget, so the
        // reference box runs its leave step through the loss of focus.
        focusNextChild();
        return true;
    }
    default:
        return QWidget::eventFilter(objeto, evento);
    }
}

// Registers the creators by name. Once the data module has been created this way, a screen opened
// later shares it instead of making its own.
void RegistraFormularioHistoricoProduto()
{
    RegistraFormulario(u"frmHisPro"_s, [](QWidget *parent) { return new TFrmhispro(parent); });
    RegistraObjeto(u"Dmhispro"_s, [](QObject *owner) {
        auto *dm = new TDmhispro(owner);
        Dmhispro = dm;
        // The global is cleared when the module dies, unless another has replaced it; the captured
        // pointer is only compared, never followed.
        QObject::connect(dm, &QObject::destroyed, [dm] {
            if (Dmhispro == dm)
                Dmhispro = nullptr;
        });
        return dm;
    });
}
