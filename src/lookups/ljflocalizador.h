// The frame every lookup dialog is built on: a filter side on the left, a toolbar (search,
// OK, mark/unmark/invert) and the result grid on the right. The frame handles the keys (F12
// OK, F4 search, Esc cancel, Enter, Space), the chosen row, the tick column VIRTUAL of the
// multi-select mode, the status picture of SIGNAT, the saved state of the filter boxes and the
// modal show that a lookup must never re-enter. Each dialog gives its search, its key and its
// texts.
#pragma once
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPushButton>
#include <QShowEvent>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <utility>

class Connection;
class DBGrid;
class Query;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class QWidget;

// Gives a widget of a dialog its name (the saved filters and the tests find it by it).
template <typename W>
W *Nomeado(W *w, const QString &nome)
{
    w->setObjectName(nome);
    return w;
}

// Gives a widget its name and, when not 0, the Tag that ties a filter's fields to its box.
template <typename W>
W *ComTag(W *w, const QString &nome, int tag)
{
    w->setObjectName(nome);
    if (tag)
        w->setProperty("Tag", tag);
    return w;
}

// How a line edit turns its text upper case: never, what the user types or pastes, or all
// that goes in (the text the program sets too).
enum class Maiusculas { Nao, AoDigitar, Sempre };

// The widgets the filter side of a dialog is made of, each named (and tagged when a tag is given):
// a tick box with its text;
QCheckBox *CaixaMarcacao(const QString &nome, const QString &texto, QWidget *pai, int tag = 0);
// a line edit of at most tamanho characters (no limit when 0);
QLineEdit *CaixaTexto(const QString &nome, int tamanho, Maiusculas maiusculas, QWidget *pai, int tag = 0);
// a line edit that only shows (read-only, never focused);
QLineEdit *CaixaLeitura(const QString &nome, QWidget *pai);
// a date box "dd/MM/yyyy" with its calendar, blank to start with (DataEmBranco);
QDateEdit *CaixaData(const QString &nome, QWidget *pai, int tag = 0);
// a group box added to the page's layout, with a grid layout whose first cell is the filter's
// tick box (made here, tagged like the fields it governs).
QGroupBox *GrupoFiltro(QWidget *pagina, const QString &nome, const QString &titulo, QCheckBox *&caixa,
                       const QString &nomeCaixa, const QString &textoCaixa, int tag);

// The text of a search built line by line, with the values typed by the user bound apart from
// it. Given to a query, the text replaces the query's only when it differs: a search of the
// same shape with other values keeps the statement the server prepared and planned for it.
class TextoComValores {
public:
    void Add(const QString &linha) { linhas_ << linha; }
    void AddIf(const QString &linha, bool condicao)
    {
        if (condicao)
            linhas_ << linha;
    }
    // The placeholder ":nome" of a value (to write into a line); the value is bound when the
    // text is given to the query, provided a line kept holds the placeholder.
    QString Valor(const QString &nome, const QString &valor);
    const QStringList &Linhas() const { return linhas_; }
    // Gives the query the text (unless it holds it already) and the values.
    void Aplica(Query &consulta) const;

private:
    QStringList linhas_;
    QList<std::pair<QString, QString>> valores_;
};

// The order of a search read page by page, and where each further page starts: after the last
// row read, by the values of the order's columns in that row. Each column is an expression of
// the statement, the result field that shows its value and, for a column that may be null, the
// blank that stands for a null (a literal of its type: '' or 0). A nullable column sorts as
// "(x IS NULL), COALESCE(x, blank)": its own order with the nulls last, and no null for the
// comparison of two rows to meet. The key columns come last, so that no two rows tie.
class OrdemPaginada {
public:
    OrdemPaginada &Por(const QString &expressaoOrdem, const QString &campoOrdem, const QString &vazioOrdem = QString());
    // The first n columns are those an index of the table the search walks serves: each page
    // also compares them on their own, a condition that index answers by starting where the
    // last page ended.
    OrdemPaginada &Indexadas(int n);
    // The expressions of the order, for "ORDER BY".
    QString Expressoes() const;
    // The condition of a page (for the WHERE of the statement): none on the first page, the
    // rows after the last row read on each further one.
    QString Apos() const;

private:
    friend class TfrmLocalizador;
    struct ColunaOrdenada {
        QString expressaoOrdem, campoOrdem, vazioOrdem;
    };
    // The expressions the rows are compared by (two for a nullable column).
    QStringList Comparadas(int quantas) const;
    QList<ColunaOrdenada> colunas_;
    int indexadas_ = 0;
};

class TfrmLocalizador : public QDialog {
    Q_OBJECT
public:
    TfrmLocalizador(const QString &nome, const QString &titulo, QWidget *parent = nullptr);

    QPushButton *btPesquisar() const { return btPesquisar_; }
    QPushButton *btOK() const { return btOK_; }
    QPushButton *bt_MarcaTodos() const { return btMarcaTodos_; }
    QPushButton *bt_DesmarcaTodos() const { return btDesmarcaTodos_; }
    QPushButton *bt_InvSelecao() const { return btInvSelecao_; }
    DBGrid *Grade() const { return grade_; }

    // Search button (F4): takes the focus off the filters, then runs the dialog's search.
    void Pesquisar();
    // OK button (F12, double click, Enter on the grid): single choice with a chosen key, or the
    // ticked rows in multi-select mode.
    void Confirmar();
    // Ticks: every row, no row, every row inverted; the grid's current row stays.
    void MarcaTodos();
    void DesmarcaTodos();
    void InverteSelecao();
    // Toggles the tick of the current row (Space, a click on the tick column).
    void AlternaMarca();
    // The keys of the ticked rows in grid order (after a multi-select OK).
    const QStringList &Marcados() const { return marcados_; }
    // True while the dialog is shown modally.
    bool Exibindo() const { return exibindo_; }

    // Saved state of a group of filters in the settings file, section secao: each direct child
    // check box ticked writes "True" under its name, each date picker with a date writes it as
    // "DD/MM/YYYY" (the section is erased first). Loading ticks the boxes saved "True" and sets
    // the saved dates; it never unticks a box.
    static void SalvaEstado(QWidget *grupo, const QString &secao);
    static void CarregaEstado(QWidget *grupo, const QString &secao);

protected:
    // The dialog's search: validate, compose, open. Runs after the focus left the filters.
    virtual void ExecutaPesquisa() = 0;
    // The result query shown by the grid.
    virtual Query *Resultado() const = 0;
    // The chosen key from the current row of the result (called on every row change, cell
    // change and grid entry); cleared when the result is empty.
    virtual void TomaEscolha() = 0;
    virtual void LimpaEscolha() = 0;
    virtual bool TemEscolha() const = 0;
    // The error shown when OK finds nothing chosen.
    virtual QString TextoNadaSelecionado() const = 0;
    // The key of the current row in multi-select mode (one text per row).
    virtual QString ChaveLinha() const { return QString(); }

    // Shows the dialog modally (never re-entered: a call while it shows returns Rejected).
    int MostraModal();
    // After a search opened its result: enable the grid and OK, show the tick buttons in
    // multi-select mode, focus the grid (which takes the first row as the choice).
    void ResultadoAberto();
    // The last step of a search: opens the result under the wait cursor and clears the choice;
    // an empty result is closed and textoSemResultado shown as an error, else ResultadoAberto.
    void AbreResultado(Query &resultado, const QString &textoSemResultado);
    // A search read page by page: its statement holds ordem.Apos() among its conditions, then
    // "ORDER BY" ordem.Expressoes() and LimitePagina(). The first page is read at once, each
    // further page when the grid reaches the last row read (scrolling or moving down), starting
    // after that row. Each page is planned with its values and the user may stop it with Esc.
    // As AbreResultado otherwise; false when nothing was opened (the user stopped it, or no row
    // came).
    bool AbreResultadoPaginado(Query &resultado, const OrdemPaginada &ordem, const QString &textoSemResultado);
    // Opens the first page of such a search (the caller shows the result): false when the
    // user stopped it, the query closed.
    bool AbrePaginas(Query &resultado, const OrdemPaginada &ordem);
    // Reads every row not read yet in one statement, under the wait cursor (before every row
    // is marked or inverted); they come ticked when the statement's tick column is
    // MarcaPagina(). False when the user stopped it (Esc), the rows as they were.
    bool LeTodasAsPaginas();
    // The rows of one page; the line that limits the statement to a page (no limit when every
    // row left is read); the condition that holds while every row left is read (a statement
    // may choose its way to the rows by it); the tick column of the rows as they are read.
    static constexpr int kLinhasPorPagina = 300;
    static QString LimitePagina();
    static QString LendoTudo();
    static QString MarcaPagina();
    // Before a search or when the result is closed: grid disabled, choice cleared.
    void ResultadoFechado();
    // The tick column and the status picture column of the grid.
    void ConfiguraColunas();
    // Shows the result query in the grid; each move of its cursor while the grid is enabled
    // takes the row as the choice.
    void LigaResultado(Query *resultado);

    // A "&Cancelar" button put in the toolbar before OK, named and with its hint; never the
    // default button. The dialog connects it.
    QPushButton *BotaoCancelar(const QString &nome, const QString &dica);
    // Puts painel below the result grid (the grid three parts of the height, painel one) and
    // keeps the filter side at least larguraFiltros wide.
    void PainelSobGrade(QWidget *painel, int larguraFiltros);
    // Whose grid layout the signed-in user sees: the apelido of the user it was copied from
    // (TT_USU.FILINI/CODINI), else the user's own; the user's own too when the read fails.
    static QString DonoLayout(Connection &conexao);

    void DefineMultiSelecao(bool multi) { multiSelecao_ = multi; }
    // Whether Enter on the result grid chooses the row (true by default).
    void DefineEnterEscolhe(bool escolhe) { enterEscolhe_ = escolhe; }
    // Left and Right on the result grid scroll it sideways by one column (off by default:
    // they move the current cell).
    void DefineSetasRolam(bool rolam);
    bool MultiSelecao() const { return multiSelecao_; }

    // The filter side (a page control the dialog fills) and its layout.
    QTabWidget *Paginas() const { return paginas_; }
    QVBoxLayout *LadoFiltros() const { return ladoFiltros_; }

    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void showEvent(QShowEvent *evento) override;

    // Routes the keys of every child (created so far) to the form's handler.
    void LigaTeclas();

private:
    // Walks the rows of the result writing the tick of each (from its position and its tick);
    // the ticks they had.
    QStringList MarcaLinhas(const std::function<QString(int, const QString &)> &novo);
    // Marks or inverts every row of the search: walks the rows read, then reads the rows left,
    // ticked.
    void MarcaTodasAsLinhas(const std::function<QString(const QString &)> &novo);
    // The values of a page's parameters: the first page, a further page after the last row
    // read, or every row left after it.
    enum class Pagina { Primeira, Seguinte, Resto };
    void ParametrosPagina(Query &consulta, Pagina pagina) const;
    // The next page of a search read page by page, when there is one; false when the user
    // stopped it.
    bool LePaginaSeguinte();
    // Asks for the next page once the events of the grid's move are done.
    void PedePaginaSeguinte();
    bool TrataTecla(QObject *objeto, int tecla);

    QPushButton *btPesquisar_;
    QPushButton *btOK_;
    QPushButton *btMarcaTodos_;
    QPushButton *btDesmarcaTodos_;
    QPushButton *btInvSelecao_;
    DBGrid *grade_;
    QHBoxLayout *barra_;
    QTabWidget *paginas_;
    QVBoxLayout *ladoFiltros_;
    bool multiSelecao_ = false;
    bool exibindo_ = false;
    bool enterEscolhe_ = true;
    bool setasRolam_ = false;
    QStringList marcados_;
    // The search read page by page: its query, its order, whether more may come.
    Query *paginada_ = nullptr;
    OrdemPaginada ordem_;
    bool maisPaginas_ = false;
    bool lendoPagina_ = false;
    bool paginaPedida_ = false;
};
