/*
 * Builds the common frame of the search dialogs (filter pages, button bar, result grid) and leaves
 * the query, the choice and its messages to virtual methods of the derived class. Opening a result
 * enables the grid and OK, each row move calls TomaEscolha, and Confirmar ends with the single
 * choice or with the keys of the ticked rows. Long searches are read in pages: the query and its
 * order are remembered, and each further page is asked for from the values of the last row read.
 * That paging state serves one query at a time. Free functions at the end build the filter
 * controls.
 */
#include "lookups/ljflocalizador.h"

#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_ini.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljusqlad.h"
#include "platform/answerer.h"
#include "platform/data/stoppable.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/imagelist.h"
#include "platform/widgets/uppercase.h"
#include "platform/widgets/waitcursor.h"
#include "shell/ljfprinc_sessao.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QModelIndex>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSplitter>
#include <QString>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString kMarcado = u"T"_s;
const QString kDesmarcado = u"F"_s;

// Auto default is off so that QDialog does not give Enter to a button. With tab focus only, a
// mouse click leaves the focus in the filter or grid, which is why Pesquisar clears the focus
// itself.
QPushButton *Botao(const QString &nome, const QString &texto, QWidget *pai)
{
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

}  // namespace

TfrmLocalizador::TfrmLocalizador(const QString &nome, const QString &titulo, QWidget *parent) : QDialog(parent)
{
    setObjectName(nome);
    setWindowTitle(titulo);
    resize(900, 520);

    auto *raiz = new QVBoxLayout(this);
    auto *barra = barra_ = new QHBoxLayout;
    btPesquisar_ = Botao(u"btPesquisar"_s, u"&Pesquisar"_s, this);
    btOK_ = Botao(u"btOK"_s, u"O&K"_s, this);
    btMarcaTodos_ = Botao(u"bt_MarcaTodos"_s, u"Marcar todos"_s, this);
    btDesmarcaTodos_ = Botao(u"bt_DesmarcaTodos"_s, u"Desmarcar todos"_s, this);
    btInvSelecao_ = Botao(u"bt_InvSelecao"_s, u"Inverter seleção"_s, this);
    btPesquisar_->setToolTip(u"Via teclado use F4."_s);
    btOK_->setToolTip(u"Via teclado use F12"_s);
    for (QPushButton *b : {btPesquisar_, btOK_, btMarcaTodos_, btDesmarcaTodos_, btInvSelecao_})
        barra->addWidget(b);
    barra->addStretch();
    raiz->addLayout(barra);

    auto *divisor = new QSplitter(Qt::Horizontal, this);
    auto *filtros = new QWidget(divisor);
    filtros->setObjectName(u"pnFiltros"_s);
    filtros->setMinimumWidth(260);
    ladoFiltros_ = new QVBoxLayout(filtros);
    ladoFiltros_->setContentsMargins(0, 0, 0, 0);
    paginas_ = new QTabWidget(filtros);
    ladoFiltros_->addWidget(paginas_);
    grade_ = new DBGrid(divisor);
    grade_->setObjectName(u"Grade"_s);
    grade_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade_->SetReadOnly(true);
    grade_->SetSortOnTitleClick(false);
    // Disabled until ResultadoAberto; the row-move handler in LigaResultado also reads this state
    // to know whether a result is on show.
    grade_->setEnabled(false);
    divisor->addWidget(filtros);
    divisor->addWidget(grade_);
    divisor->setStretchFactor(1, 1);
    raiz->addWidget(divisor, 1);

    for (QPushButton *b : {btMarcaTodos_, btDesmarcaTodos_, btInvSelecao_})
        b->setVisible(false);
    btOK_->setEnabled(false);

    connect(btPesquisar_, &QPushButton::clicked, this, [this] { Pesquisar(); });
    connect(btOK_, &QPushButton::clicked, this, [this] { Confirmar(); });
    connect(btMarcaTodos_, &QPushButton::clicked, this, [this] { MarcaTodos(); });
    connect(btDesmarcaTodos_, &QPushButton::clicked, this, [this] { DesmarcaTodos(); });
    connect(btInvSelecao_, &QPushButton::clicked, this, [this] { InverteSelecao(); });
    connect(grade_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &indice) {
        // In multi-selection a double click toggles the row before confirming, so an unticked row
        // joins the selection and a ticked one leaves it.
        if (multiSelecao_) {
            // a click on the tick column already toggled it
            if (grade_->ColumnKind(indice.column()) != GridColumnKind::CheckBox)
                AlternaMarca();
        }
        Confirmar();
    });
    connect(grade_, &QAbstractItemView::clicked, this, [this](const QModelIndex &indice) {
        if (multiSelecao_ && grade_->ColumnKind(indice.column()) == GridColumnKind::CheckBox)
            AlternaMarca();
    });
    grade_->installEventFilter(this);
    // a search read page by page reads its next page when the grid reaches its last row
    connect(grade_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int valor) {
        // When all rows fit, the bar does not move and this does not fire; the row-move handler in
        // LigaResultado then asks for the page.
        if (maisPaginas_ && valor >= grade_->verticalScrollBar()->maximum())
            PedePaginaSeguinte();
    });
}

// Call it once the derived class has created its controls, since widgets added later are not
// found. The grid already has the filter from the constructor, but Qt does not install the same
// filter twice.
void TfrmLocalizador::LigaTeclas()
{
    for (QWidget *filho : findChildren<QWidget *>())
        filho->installEventFilter(this);
}

void TfrmLocalizador::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // the filters' side, given a least width, is never narrower than its controls need (the
    // grid beside it takes the rest)
    if (auto *filtros = findChild<QWidget *>(u"pnFiltros"_s)) {
        // Measured at show time, when the derived class has filled the side. For example, a least
        // width of 260 with controls needing 310 becomes 310, while a least width of 0 is left
        // alone.
        const int precisa = filtros->minimumSizeHint().width();
        if (filtros->minimumWidth() > 0 && filtros->minimumWidth() < precisa)
            filtros->setMinimumWidth(precisa);
    }
}

// Refuses a nested call by answering Rejected, which callers treat as a cancel. The flag is also
// cleared when the loop throws, otherwise the dialog could not be shown again.
int TfrmLocalizador::MostraModal()
{
    if (exibindo_)
        return QDialog::Rejected;
    exibindo_ = true;
    int resultado = QDialog::Rejected;
    try {
        resultado = ExecModal(*this);
    } catch (...) {
        exibindo_ = false;
        throw;
    }
    exibindo_ = false;
    return resultado;
}

void TfrmLocalizador::Pesquisar()
{
    // Taking the focus away makes the field being edited finish its input, so that ExecutaPesquisa
    // reads the final value also when the search came from F4.
    if (QWidget *foco = QApplication::focusWidget(); foco && isAncestorOf(foco))
        foco->clearFocus();
    ExecutaPesquisa();
}

void TfrmLocalizador::AbreResultado(Query &resultado, const QString &textoSemResultado)
{
    {
        // The inner block ends the wait cursor before the message box can appear.
        const WaitCursor espera;
        resultado.Open();
    }
    LimpaEscolha();
    if (resultado.IsEmpty()) {
        resultado.Close();
        ExibeMensagem(textoSemResultado, QStringLiteral("Erro"), TipoMensagem::Erro);
        return;
    }
    ResultadoAberto();
}

// Pagina::Resto binds null here, which lifts the limit and brings all the remaining rows.
QString TfrmLocalizador::LimitePagina() { return u"LIMIT CAST(:LINHAS_PAGINA AS INTEGER)"_s; }

// True only under Pagina::Resto, the one case where ParametrosPagina leaves the limit null.
QString TfrmLocalizador::LendoTudo() { return u"CAST(:LINHAS_PAGINA AS INTEGER) IS NULL"_s; }

// The tick each row arrives with: F for ordinary pages, T when the rest is read at once.
QString TfrmLocalizador::MarcaPagina() { return u"CAST(:MARCA_PAGINA AS CHAR(1)) AS VIRTUAL"_s; }

// Call order is sort order. A non-empty vazioOrdem is the SQL literal that stands in for null in
// comparisons; leave it empty only for a column that is not null, since comparing with null would
// lose rows.
OrdemPaginada &OrdemPaginada::Por(const QString &expressaoOrdem, const QString &campoOrdem, const QString &vazioOrdem)
{
    colunas_.append({expressaoOrdem, campoOrdem, vazioOrdem});
    return *this;
}

// Counts columns, not compared expressions: a column with a blank literal yields two expressions.
OrdemPaginada &OrdemPaginada::Indexadas(int n)
{
    indexadas_ = n;
    return *this;
}

// Expands the first columns into the expressions compared. A plain column A and a column B with
// blank '' give A, (B IS NULL), COALESCE(B, ''), so null rows sort after the others and still
// compare as values. ParametrosPagina must number its values by this same expansion.
QStringList OrdemPaginada::Comparadas(int quantas) const
{
    QStringList r;
    for (int i = 0; i < quantas && i < colunas_.size(); ++i) {
        const ColunaOrdenada &c = colunas_[i];
        if (c.vazioOrdem.isEmpty())
            r << c.expressaoOrdem;
        else
            r << u"(%1 IS NULL)"_s.arg(c.expressaoOrdem) << u"COALESCE(%1, %2)"_s.arg(c.expressaoOrdem, c.vazioOrdem);
    }
    return r;
}

// Apos compares these same expressions in this order, so a query sorted differently would skip or
// repeat rows between pages.
QString OrdemPaginada::Expressoes() const { return Comparadas(int(colunas_.size())).join(u", "_s); }

QString OrdemPaginada::Apos() const
{
    // The values of the last row read are the parameters APOS_1, APOS_2... in the order of the
    // compared expressions; APOS_PAGINA is null on the first page. A row comes after the last
    // one when, at the first expression where they differ, its value is greater: written out
    // expression by expression (the server estimates each comparison by its own column), and
    // the leading indexed ones compared also as one row, which their index answers.
    const QStringList todas = Comparadas(int(colunas_.size()));
    QString depois;
    // Built from the last expression inwards. With A and B it starts as B > :APOS_2 and ends as A
    // > :APOS_1 OR A = :APOS_1 AND (B > :APOS_2). The comparison is strict, so the columns
    // together must identify a row; rows equal to the last one read would be skipped.
    for (qsizetype i = todas.size() - 1; i >= 0; --i) {
        const QString valor = u":APOS_%1"_s.arg(i + 1);
        depois = depois.isEmpty() ? u"%1 > %2"_s.arg(todas[i], valor)
                                  : u"%1 > %2 OR %1 = %2 AND (%3)"_s.arg(todas[i], valor, depois);
    }
    const QStringList indexadas = Comparadas(indexadas_);
    QString inicio;
    if (!indexadas.isEmpty()) {
        QStringList valores;
        for (int i = 1; i <= indexadas.size(); ++i)
            valores << u":APOS_%1"_s.arg(i);
        // Uses >= because the leading columns may tie with the last row and leave the decision to
        // the later ones. It only narrows the range; the exact test is still the one in depois.
        inicio = u"ROW(%1) >= ROW(%2) AND "_s.arg(indexadas.join(u", "_s), valores.join(u", "_s));
    }
    return u"(CAST(:APOS_PAGINA AS INTEGER) IS NULL OR %1(%2))"_s.arg(inicio, depois);
}

// Binds the limit, the tick and the starting point of the next read. It must run while the rows
// read so far are still open, because the starting point comes from the last of them. Parameters
// the query does not have are passed over.
void TfrmLocalizador::ParametrosPagina(Query &consulta, Pagina pagina) const
{
    auto define = [&consulta](const QString &nome, const QVariant &valor) {
        if (Param *p = consulta.FindParam(nome)) {
            if (valor.isValid())
                p->SetValue(valor);
            else
                p->Clear();
        }
    };
    define(u"LINHAS_PAGINA"_s, pagina == Pagina::Resto ? QVariant() : QVariant(kLinhasPorPagina));
    define(u"MARCA_PAGINA"_s, pagina == Pagina::Resto ? kMarcado : kDesmarcado);
    // With no row read there is nothing to continue from, so the read starts at the beginning
    // whatever page was asked for.
    const bool primeira = pagina == Pagina::Primeira || !consulta.Active() || consulta.IsEmpty();
    define(u"APOS_PAGINA"_s, primeira ? QVariant() : QVariant(1));
    // the values of the order's columns in the last row read
    const int ultima = consulta.RecordCount() - 1;
    // Advances by one for a plain column and by two for one with a blank literal, as Comparadas
    // does. If the last row has A = X and B null with blank '', then APOS_1 is X, APOS_2 is true
    // and APOS_3 is empty text.
    int n = 0;
    for (const OrdemPaginada::ColunaOrdenada &c : ordem_.colunas_) {
        QVariant valor;
        if (!primeira) {
            const Field *f = consulta.FindField(c.campoOrdem);
            if (!f)
                throw EDatabaseError(u"A pesquisa não mostra a coluna %1 da sua ordem"_s.arg(c.campoOrdem));
            valor = consulta.ValueAt(ultima, f->Index());
        }
        const bool nulo = valor.isNull();
        if (!c.vazioOrdem.isEmpty()) {
            define(u"APOS_%1"_s.arg(++n), primeira ? QVariant() : QVariant(nulo));
            if (nulo && !primeira) {
                // the blank's literal as a value ('' quoted, a number as it is)
                QString vazio = c.vazioOrdem;
                // Drops the outer quotes and undoubles the inner ones, because a bound value is
                // not SQL text: 'a''b' becomes a'b.
                if (vazio.size() >= 2 && vazio.startsWith(u'\'') && vazio.endsWith(u'\''))
                    vazio = vazio.mid(1, vazio.size() - 2).replace(u"''"_s, u"'"_s);
                valor = vazio;
            }
        }
        define(u"APOS_%1"_s.arg(++n), primeira ? QVariant() : valor);
    }
}

// Opens the first page and remembers the query and order for the later ones. Returns false, with
// the query closed, when the run was stopped; other errors go to the caller.
bool TfrmLocalizador::AbrePaginas(Query &resultado, const OrdemPaginada &ordem)
{
    paginada_ = &resultado;
    ordem_ = ordem;
    // Cleared before opening, so that row moves during the open do not ask for a page of the
    // previous search.
    maisPaginas_ = false;
    ParametrosPagina(resultado, Pagina::Primeira);
    try {
        const WaitCursor espera;
        const StoppableRuns paravel(resultado);
        resultado.Open();
    } catch (const EStatementStopped &) {
        resultado.Close();
        return false;
    }
    // A full page means there may be more. A result that ends exactly on a page boundary costs one
    // further read that brings nothing.
    maisPaginas_ = resultado.RecordCount() >= kLinhasPorPagina;
    return true;
}

bool TfrmLocalizador::AbreResultadoPaginado(Query &resultado, const OrdemPaginada &ordem, const QString &textoSemResultado)
{
    const bool aberta = AbrePaginas(resultado, ordem);
    // Cleared even after a stopped search, because the row the old choice came from is no longer
    // open.
    LimpaEscolha();
    if (!aberta)
        return false;
    if (resultado.IsEmpty()) {
        resultado.Close();
        ExibeMensagem(textoSemResultado, QStringLiteral("Erro"), TipoMensagem::Erro);
        return false;
    }
    ResultadoAberto();
    return true;
}

// Appends one page to the open result. Returns true also when there was nothing to read, and false
// when stopped or failed. A stop keeps maisPaginas_ so the page can be asked for again; a failure
// turns it off, so that scrolling does not repeat the error message.
bool TfrmLocalizador::LePaginaSeguinte()
{
    Query *q = paginada_;
    if (!maisPaginas_ || lendoPagina_ || !q || q != Resultado() || !q->Active())
        return true;
    lendoPagina_ = true;
    // the grid stays where the user scrolled it
    const int rolagem = grade_->verticalScrollBar()->value();
    bool continua = true;
    try {
        ParametrosPagina(*q, Pagina::Seguinte);
        int novas = 0;
        {
            const WaitCursor espera;
            const StoppableRuns paravel(*q);
            novas = OpenMore(*q);
        }
        maisPaginas_ = novas >= kLinhasPorPagina;
    } catch (const EStatementStopped &) {
        continua = false;   // the next move to the end asks again
    } catch (const Exception &erro) {
        maisPaginas_ = false;
        // Reset here because this branch returns before the common end, and before the message,
        // which waits for the user.
        lendoPagina_ = false;
        ExibeMensagem(erro.Message(), u"Erro"_s, TipoMensagem::Erro);
        return false;
    }
    grade_->verticalScrollBar()->setValue(rolagem);
    lendoPagina_ = false;
    return continua;
}

// Scrolling and moving the current row can both ask for the same page, so the flag merges the
// requests into one. The read is queued to run after the grid has finished its own handling, and
// is dropped if the dialog was closed meanwhile.
void TfrmLocalizador::PedePaginaSeguinte()
{
    if (paginaPedida_)
        return;
    paginaPedida_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            paginaPedida_ = false;
            if (isVisible())
                LePaginaSeguinte();
        },
        Qt::QueuedConnection);
}

// Returns true only when no row is left to read. A read already running, a stop or a failure gives
// false, and maisPaginas_ then stays set, so the rest can be asked for again.
bool TfrmLocalizador::LeTodasAsPaginas()
{
    Query *q = paginada_;
    if (!maisPaginas_ || !q || q != Resultado() || !q->Active())
        return true;
    if (lendoPagina_)
        return false;
    lendoPagina_ = true;
    const int rolagem = grade_->verticalScrollBar()->value();
    bool lidas = true;
    try {
        ParametrosPagina(*q, Pagina::Resto);
        const WaitCursor espera;
        const StoppableRuns paravel(*q);
        OpenMore(*q);
        maisPaginas_ = false;
    } catch (const EStatementStopped &) {
        lidas = false;
    } catch (const Exception &erro) {
        lidas = false;
        ExibeMensagem(erro.Message(), u"Erro"_s, TipoMensagem::Erro);
    }
    // the next page, if one is asked for, comes unticked as before
    ParametrosPagina(*q, Pagina::Seguinte);
    grade_->verticalScrollBar()->setValue(rolagem);
    lendoPagina_ = false;
    return lidas;
}

void TfrmLocalizador::ResultadoAberto()
{
    Query *q = Resultado();
    // Enabled before setFocus, since a disabled widget cannot take the focus.
    grade_->setEnabled(true);
    btOK_->setEnabled(true);
    for (QPushButton *b : {btMarcaTodos_, btDesmarcaTodos_, btInvSelecao_})
        b->setVisible(multiSelecao_);
    grade_->setFocus();
    // Taken explicitly because a grid that already has the focus gets no FocusIn event. An empty
    // result leaves OK enabled with no choice, and Confirmar then shows the nothing-selected text.
    if (q && q->Active() && !q->IsEmpty())
        TomaEscolha();
    else
        LimpaEscolha();
}

// Disables the grid first, so that later row moves no longer set the choice cleared here.
void TfrmLocalizador::ResultadoFechado()
{
    grade_->setEnabled(false);
    LimpaEscolha();
}

void TfrmLocalizador::ConfiguraColunas()
{
    grade_->SetCheckBoxColumn(AjustaNomeBanco(u"VIRTUAL"_s), kMarcado, kDesmarcado);
    grade_->SetPictureColumn(AjustaNomeBanco(u"SIGNAT"_s), [](const QVariant &valor) {
        // Only negative values show the inactive image; zero and null count as active.
        return valor.toInt() < 0 ? SharedImages::Inactive : SharedImages::Active;
    });
}

// Each call adds another connection, so call it once per query.
void TfrmLocalizador::LigaResultado(Query *resultado)
{
    grade_->SetDataSet(resultado);
    connect(resultado, &Query::scrolled, this, [this, resultado] {
        if (grade_->isEnabled() && resultado->Active() && !resultado->IsEmpty())
            TomaEscolha();
        // moved down to the last row read: the next page of the search
        if (maisPaginas_ && resultado == paginada_ && resultado->Active() && resultado->RecNo() == resultado->RecordCount())
            PedePaginaSeguinte();
    });
}

// In multi-selection it collects ChaveLinha of the ticked rows in grid order and accepts even when
// there are none. Rows not read yet are unticked, so walking the rows read is enough. In single
// selection it closes only with a choice.
void TfrmLocalizador::Confirmar()
{
    if (!btOK_->isEnabled())
        return;
    Query *q = Resultado();
    if (multiSelecao_) {
        marcados_.clear();
        if (q && q->Active()) {
            grade_->setUpdatesEnabled(false);
            q->First();
            while (!q->Eof()) {
                if (q->FieldByName(u"VIRTUAL"_s).AsString() == kMarcado)
                    marcados_ << ChaveLinha();
                q->Next();
            }
            q->First();
            grade_->setUpdatesEnabled(true);
        }
        done(QDialog::Accepted);
        return;
    }
    if (TemEscolha())
        done(QDialog::Accepted);
    else
        ExibeMensagem(TextoNadaSelecionado(), u"Erro"_s, TipoMensagem::Erro);
}

// Writes a new tick in each row read; novo receives the row's position from 0 and its present
// tick. Returns the former ticks in the same order, so the caller can restore them, or an empty
// list without rows. The current row is put back at the end.
QStringList TfrmLocalizador::MarcaLinhas(const std::function<QString(int, const QString &)> &novo)
{
    Query *q = Resultado();
    QStringList antes;
    if (!q || !q->Active() || q->IsEmpty())
        return antes;
    grade_->setUpdatesEnabled(false);
    const int marca = q->RecNo();
    q->First();
    for (int n = 0; !q->Eof(); ++n) {
        Field &f = q->FieldByName(u"VIRTUAL"_s);
        antes << f.AsString();
        q->Edit();
        f.SetAsString(novo(n, antes.last()));
        q->Post();
        q->Next();
    }
    q->SetRecNo(marca);
    grade_->setUpdatesEnabled(true);
    return antes;
}

void TfrmLocalizador::MarcaTodasAsLinhas(const std::function<QString(const QString &)> &novo)
{
    Query *q = Resultado();
    if (!q || !q->Active())
        return;
    const auto marca = [&novo](int, const QString &atual) { return novo(atual); };
    // Without MARCA_PAGINA the server cannot send rows ticked, so everything is read first, and
    // nothing is marked if that read is stopped or fails.
    if (!maisPaginas_ || q != paginada_ || !q->FindParam(u"MARCA_PAGINA"_s)) {
        if (LeTodasAsPaginas())
            MarcaLinhas(marca);
        return;
    }
    // The rows read are marked or inverted first, while they are few (each row written goes
    // through the whole result); the rows not read yet then come from the server ticked (an
    // unread row is unticked: marked or inverted, it is ticked). Stopped or failed, the rows
    // read get their ticks back.
    const QStringList antes = MarcaLinhas(marca);
    if (!LeTodasAsPaginas())
        MarcaLinhas([&antes](int n, const QString &atual) { return n < antes.size() ? antes[n] : atual; });
}

void TfrmLocalizador::MarcaTodos()
{
    // every row of the search, those not read yet too
    MarcaTodasAsLinhas([](const QString &) { return kMarcado; });
}

void TfrmLocalizador::DesmarcaTodos()
{
    // The rows read are enough here, since later pages arrive unticked.
    MarcaLinhas([](int, const QString &) { return kDesmarcado; });
}

void TfrmLocalizador::InverteSelecao()
{
    MarcaTodasAsLinhas([](const QString &atual) { return atual == kMarcado ? kDesmarcado : kMarcado; });
}

void TfrmLocalizador::AlternaMarca()
{
    Query *q = Resultado();
    if (!q || !q->Active() || q->IsEmpty())
        return;
    Field &f = q->FieldByName(u"VIRTUAL"_s);
    // Anything other than T, a null included, counts as unticked and becomes T.
    const QString novo = f.AsString() == kMarcado ? kDesmarcado : kMarcado;
    q->Edit();
    f.SetAsString(novo);
    q->Post();
}

// Keeps the value and returns its placeholder for the SQL text, so what the user typed is bound
// later instead of being written into the statement. A name used twice keeps the last value.
QString TextoComValores::Valor(const QString &nome, const QString &valor)
{
    valores_.append({nome, valor});
    return u":"_s + nome;
}

void TextoComValores::Aplica(Query &consulta) const
{
    consulta.Close();
    // The text goes in before the values, because the parameters are looked up in it. It is
    // replaced only when it differs, so repeating a search with other values leaves the statement
    // as it is.
    if (consulta.SQL().Lines() != linhas_)
        consulta.SQL().Assign(linhas_);
    for (const auto &[nome, valor] : valores_)
        if (Param *p = consulta.FindParam(nome))
            p->SetAsString(valor);
}

// Turning it off gives the arrows back to the grid, but the scroll mode stays as set.
void TfrmLocalizador::DefineSetasRolam(bool rolam)
{
    setasRolam_ = rolam;
    if (rolam)
        grade_->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);   // one step, one column
}

// Returns true when the key was consumed. F12 and F4 are consumed even while their button is
// disabled, so they do not reach the focused control.
bool TfrmLocalizador::TrataTecla(QObject *objeto, int tecla)
{
    switch (tecla) {
    case Qt::Key_F12:
        if (btOK_->isEnabled())
            Confirmar();
        return true;
    case Qt::Key_F4:
        if (btPesquisar_->isEnabled())
            Pesquisar();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (objeto == grade_) {
            // With enterEscolhe_ off, the grid handles Enter itself.
            if (!enterEscolhe_)
                return false;
            if (btOK_->isEnabled())
                Confirmar();
            return true;
        }
        // Multi-line editors need Enter for a new line, and buttons handle it themselves; in the
        // other fields it moves on like Tab.
        if (qobject_cast<QPlainTextEdit *>(objeto) || qobject_cast<QTextEdit *>(objeto))
            return false;
        if (qobject_cast<QAbstractButton *>(objeto))
            return false;
        focusNextChild();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (objeto == grade_ && setasRolam_) {
            grade_->horizontalScrollBar()->triggerAction(tecla == Qt::Key_Right ? QAbstractSlider::SliderSingleStepAdd
                                                                                : QAbstractSlider::SliderSingleStepSub);
            return true;
        }
        return false;
    case Qt::Key_Space:
        if (objeto == grade_ && multiSelecao_) {
            AlternaMarca();
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool TfrmLocalizador::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto *tecla = static_cast<QKeyEvent *>(evento);
        if (TrataTecla(objeto, tecla->key()))
            return true;
    } else if (objeto == grade_ && evento->type() == QEvent::FocusIn) {
        // The choice may have been cleared while the focus was elsewhere, so coming back to the
        // grid takes the current row again.
        if (Query *q = Resultado(); q && q->Active() && !q->IsEmpty())
            TomaEscolha();
    }
    return QDialog::eventFilter(objeto, evento);
}

// Stores only ticked boxes and filled dates; erasing the section first is what makes a missing
// entry mean unticked or blank. Only direct children of the group are looked at, and those without
// an object name are left out.
void TfrmLocalizador::SalvaEstado(QWidget *grupo, const QString &secao)
{
    if (!grupo)
        return;
    IniFile ini(ArquivoIni());
    if (ini.SectionExists(secao))
        ini.EraseSection(secao);
    for (QObject *filho : grupo->children()) {
        if (auto *caixa = qobject_cast<QCheckBox *>(filho)) {
            if (caixa->isChecked() && !caixa->objectName().isEmpty())
                ini.WriteString(secao, caixa->objectName(), u"True"_s);
        } else if (auto *data = qobject_cast<QDateEdit *>(filho)) {
            const QDate d = data->date();
            if (d.isValid() && d != DiaEmBranco() && d != data->minimumDate() && !data->objectName().isEmpty())
                ini.WriteString(secao, data->objectName(), d.toString(u"dd/MM/yyyy"_s));
        }
    }
}

// Applies only what is stored and does not untick or blank anything, so the controls should be in
// their blank state beforehand. The date format must stay the one SalvaEstado writes.
void TfrmLocalizador::CarregaEstado(QWidget *grupo, const QString &secao)
{
    if (!grupo)
        return;
    IniFile ini(ArquivoIni());
    for (QObject *filho : grupo->children()) {
        const QString nome = filho->objectName();
        if (nome.isEmpty())
            continue;
        const QString valor = ini.ReadString(secao, nome, QString());
        if (valor.isEmpty())
            continue;
        if (auto *caixa = qobject_cast<QCheckBox *>(filho)) {
            if (valor == u"True"_s)
                caixa->setChecked(true);
        } else if (auto *data = qobject_cast<QDateEdit *>(filho)) {
            const QDate d = QDate::fromString(valor, u"dd/MM/yyyy"_s);
            if (d.isValid())
                data->setDate(d);
        }
    }
}

// Returns the APEUSU of the user that the current one points to through FILINI and CODINI. Without
// such a user the inner join gives no row, and then, as with a blank name or a caught error, the
// current user's own name is returned.
QString TfrmLocalizador::DonoLayout(Connection &conexao)
{
    try {
        Query q(&conexao);
        TSqlAdd sql(q);
        sql.Add(u"SELECT INT.APEUSU"_s);
        sql.Add(u"FROM TT_USU USU LEFT OUTER JOIN TT_INI INI ON USU.FILUSU = INI.FILUSU AND USU.CODUSU = INI.CODUSU"_s);
        sql.Add(u"INNER JOIN TT_USU INT ON USU.FILINI = INT.FILUSU AND USU.CODINI = INT.CODUSU"_s);
        sql.Add(u"WHERE USU.APEUSU = "_s + QuotedStr(UsuarioApelido));
        sql.Add(u"AND USU.FILUSU = "_s + QuotedStr(UsuarioFilial));
        sql.Add(u"AND USU.CODUSU = "_s + QuotedStr(UsuarioCodigo));
        q.Open();
        if (!q.IsEmpty() && !q.Fields(0).AsString().trimmed().isEmpty())
            return q.Fields(0).AsString();
    } catch (const std::exception &) {
    }
    return UsuarioApelido;
}

// Puts the button just before OK. Its click is not connected here, so the caller connects the
// returned button.
QPushButton *TfrmLocalizador::BotaoCancelar(const QString &nome, const QString &dica)
{
    auto *botao = new QPushButton(u"&Cancelar"_s, this);
    botao->setObjectName(nome);
    botao->setToolTip(dica);
    botao->setAutoDefault(false);
    barra_->insertWidget(barra_->indexOf(btOK_), botao);
    return botao;
}

// Puts a vertical splitter in the grid's place, with the grid above the panel at a stretch of 3 to
// 1. The grid's position has to be looked up before it moves to the new splitter. A larguraFiltros
// of 0 also keeps showEvent from widening the filters' side.
void TfrmLocalizador::PainelSobGrade(QWidget *painel, int larguraFiltros)
{
    auto *vertical = new QSplitter(Qt::Vertical);
    if (auto *divisor = qobject_cast<QSplitter *>(Grade()->parentWidget())) {
        divisor->replaceWidget(divisor->indexOf(Grade()), vertical);
        divisor->setStretchFactor(1, 1);
        if (QWidget *filtros = divisor->widget(0))
            filtros->setMinimumWidth(larguraFiltros);
    }
    vertical->addWidget(Grade());
    vertical->addWidget(painel);
    vertical->setStretchFactor(0, 3);
    vertical->setStretchFactor(1, 1);
}

QCheckBox *CaixaMarcacao(const QString &nome, const QString &texto, QWidget *pai, int tag)
{
    return ComTag(new QCheckBox(texto, pai), nome, tag);
}

QLineEdit *CaixaTexto(const QString &nome, int tamanho, Maiusculas maiusculas, QWidget *pai, int tag)
{
    auto *e = ComTag(new QLineEdit(pai), nome, tag);
    // Zero or less keeps Qt's default length.
    if (tamanho > 0)
        e->setMaxLength(tamanho);
    if (maiusculas == Maiusculas::AoDigitar)
        UpperCaseOnTyping(e);
    else if (maiusculas == Maiusculas::Sempre)
        e->setValidator(new UpperCaseValidator(e));
    return e;
}

QLineEdit *CaixaLeitura(const QString &nome, QWidget *pai)
{
    auto *e = Nomeado(new QLineEdit(pai), nome);
    e->setReadOnly(true);
    // Without focus it is passed over when Enter moves to the next field.
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

QDateEdit *CaixaData(const QString &nome, QWidget *pai, int tag)
{
    auto *d = ComTag(new QDateEdit(pai), nome, tag);
    d->setDisplayFormat(u"dd/MM/yyyy"_s);
    d->setCalendarPopup(true);
    PreparaDataEmBranco(d);
    return d;
}

// The page must already have a layout, since the group is added to it. The box is a direct child
// of the group, so SalvaEstado and CarregaEstado find it there. It takes cell 0, 0 of the grid
// layout, and the caller places the other controls around it.
QGroupBox *GrupoFiltro(QWidget *pagina, const QString &nome, const QString &titulo, QCheckBox *&caixa,
                       const QString &nomeCaixa, const QString &textoCaixa, int tag)
{
    auto *grupo = Nomeado(new QGroupBox(titulo, pagina), nome);
    auto *l = new QGridLayout(grupo);
    l->setContentsMargins(6, 4, 6, 4);
    caixa = CaixaMarcacao(nomeCaixa, textoCaixa, grupo, tag);
    l->addWidget(caixa, 0, 0);
    pagina->layout()->addWidget(grupo);
    return grupo;
}
