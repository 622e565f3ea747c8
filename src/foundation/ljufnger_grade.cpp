/*
 * Turns a data grid's shown columns into export files and gives grids a corner button, a
 * one-record editor, remembered layouts and a column menu. An export first gathers plain texts
 * into one structure, which three independent writers turn into bytes; the file is opened only
 * after that. Layouts and menu states go through the settings file, a layout being rewritten as a
 * whole section under one lock. Buttons, menus and editors are found again by object name, so
 * those names are part of how the functions cooperate. The column menu has to be built before its
 * saved state can be loaded or stored.
 */
#include "foundation/ljufnger_grade.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_ini.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljuversao.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/imagelist.h"

#include <QAbstractButton>
#include <QAction>
#include <QByteArray>
#include <QCursor>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QIODevice>
#include <QIcon>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPair>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QString>
#include <QStringConverter>
#include <QStringEncoder>
#include <QStringList>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

namespace {

// Shared by the whole program and tested at the moment of use in ExportaGradeInterativo, so a
// replacement takes effect from the next export on.
EscolhaArquivo g_escolha;
std::function<void(const QString &)> g_abre;

// The name doubles as the mark that a grid already has its button: InsereBotaoGrids searches for
// it before creating one.
const char *kBotaoGrade = "btEditorGrade";

// Climbs until a widget has no parent, going past dialogs that have a parent window, so the result
// may be a window outside the grid's own dialog. The argument must not be null; a widget without a
// parent is its own answer.
QWidget *formTopo(QWidget *w)
{
    while (w->parentWidget())
        w = w->parentWidget();
    return w;
}

// A grid's layout section of the settings file is rewritten whole, in one write of the file
// (none when the section is as it was).
void gravaSecao(const QString &secao, const QStringList &linhas)
{
    IniFile ini(ArquivoIni());
    // From here the changes go to a copy in memory while the file's lock is held. If a WriteString
    // below throws, EndUpdate is not reached and the file stays untouched.
    ini.BeginUpdate();
    // Erasing first drops keys that are no longer among the lines; with an empty list the section
    // simply disappears.
    ini.EraseSection(secao);
    for (const QString &l : linhas) {
        // Only the first "=" splits, so "A=B=C" gives key "A" and value "B=C". A line without "=",
        // or beginning with it, is skipped because WriteString raises on an empty key.
        const int eq = l.indexOf(QLatin1Char('='));
        if (eq > 0)
            ini.WriteString(secao, l.left(eq), l.mid(eq + 1));
    }
    ini.EndUpdate();
}

// ---- export writers

struct DadosExportacao {
    // The titles, widths, numeric flags, footers and each row hold one entry per shown column in
    // the same order; the writers index them with one common position and check no bounds.
    QStringList titulos;
    QList<int> larguras;        // characters
    QList<bool> numericos;
    QList<QStringList> linhas;
    QStringList rodape;
    // Set when at least one footer text is not empty; otherwise the writers leave out the footer
    // row altogether.
    bool temRodape = false;
    QString titulo;
};

// Walks the columns once to record the shown ones and their properties, then reads the rows
// through the recorded positions, so hidden columns appear nowhere in the result.
DadosExportacao coletaDados(DBGrid *grade)
{
    DadosExportacao d;
    // Maps positions in the result to grid columns: with three columns and the second hidden it
    // holds 0 and 2, and result column 1 reads grid column 2.
    QList<int> colunas;
    for (int c = 0; c < grade->Columns().size(); ++c) {
        if (grade->isColumnHidden(c))
            continue;
        colunas << c;
        const GridColumn &col = grade->Columns().at(c);
        d.titulos << QString(col.title).replace(QLatin1Char('~'), QLatin1Char(' '));
        // The tilde was replaced one for one, so "Valor~Total" counts 11 characters; with a column
        // width of 8 the stored width is 11 and the heading still fits.
        d.larguras << qMax(col.width, int(d.titulos.last().size()));
        // A column without a field is exported as text.
        const Field *f = grade->ColumnField(c);
        d.numericos << (f && f->IsNumeric());
        d.rodape << grade->FooterValue(col.fieldName);
        d.temRodape = d.temRodape || !d.rodape.last().isEmpty();
    }
    const int linhas = grade->model()->rowCount();
    for (int r = 0; r < linhas; ++r) {
        QStringList linha;
        for (int c : colunas)
            linha << grade->CellText(r, c);
        d.linhas << linha;
    }
    QWidget *topo = formTopo(grade);
    d.titulo = topo->windowTitle().isEmpty() ? grade->objectName() : topo->windowTitle();
    return d;
}

// Builds the page as one string. Titles, cells and footers are escaped, so a "<" in the data shows
// as a character and cannot break the table, and the final UTF-8 conversion has to match the
// charset named in the head.
QByteArray html(const DadosExportacao &d)
{
    QString s;
    s += QStringLiteral("<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") + d.titulo.toHtmlEscaped()
         + QStringLiteral("</title>\n</head>\n<body>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n");
    s += QStringLiteral("<caption>") + d.titulo.toHtmlEscaped() + QStringLiteral("</caption>\n");
    s += QStringLiteral("<tr bgcolor=\"#c0c0c0\">");
    for (const QString &t : d.titulos)
        s += QStringLiteral("<th>") + t.toHtmlEscaped() + QStringLiteral("</th>");
    s += QStringLiteral("</tr>\n");
    for (int r = 0; r < d.linhas.size(); ++r) {
        s += r % 2 ? QStringLiteral("<tr bgcolor=\"#f0f0f0\">") : QStringLiteral("<tr bgcolor=\"#ffffff\">");
        for (int c = 0; c < d.linhas.at(r).size(); ++c)
            s += (d.numericos.at(c) ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>"))
                 + d.linhas.at(r).at(c).toHtmlEscaped() + QStringLiteral("</td>");
        s += QStringLiteral("</tr>\n");
    }
    if (d.temRodape) {
        s += QStringLiteral("<tr bgcolor=\"#c0c0c0\">");
        for (const QString &t : d.rodape)
            s += QStringLiteral("<td>") + t.toHtmlEscaped() + QStringLiteral("</td>");
        s += QStringLiteral("</tr>\n");
    }
    s += QStringLiteral("</table>\n</body>\n</html>\n");
    return s.toUtf8();
}

// A value of a SYLK cell: numbers bare (with a decimal point), texts double-quoted with
// their semicolons doubled.
QString celulaSylk(const QString &texto, bool numerico)
{
    // An empty numeric cell goes on to the text branch and comes out as a pair of quotes.
    if (numerico && !texto.isEmpty()) {
        QString n = texto;
        // Expects a dot as thousands mark and a comma as decimal mark: "1.234,56" becomes
        // "1234.56". The dots must go first, or the new decimal point would be removed with them.
        n.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        // Serves only as a test. A text that does not parse as a number, such as "12 %", is
        // written as quoted text instead of being lost.
        n.toDouble(&ok);
        if (ok)
            return n;
    }
    QString t = texto;
    // A semicolon separates the fields of a record, a quote ends a text and a line break ends the
    // record, so none of the three may pass through as it is.
    t.replace(QLatin1Char(';'), QStringLiteral(";;"));
    t.replace(QLatin1Char('"'), QStringLiteral("'"));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// Writes the records in the order identification, bounds, column widths, cells, end. Row 1 holds
// the title, row 2 the headings, and the data starts at row 3 with its record number in column 1.
QByteArray sylk(const DadosExportacao &d)
{
    QStringList s;
    s << QStringLiteral("ID;P") + NomeSistema;
    // Record numbers take the first column; the columns are as wide as their contents.
    const int colunas = int(d.titulos.size()) + 1;
    // The extra 2 stands for the title and heading rows: 10 records with a footer give Y13. X
    // counts the record number column too.
    s << QStringLiteral("B;Y%1;X%2").arg(d.linhas.size() + 2 + (d.temRodape ? 1 : 0)).arg(colunas);
    // The leading 3 is the width of the record number column, which shifts the data columns by
    // one; hence the c + 1 in the loop below.
    QList<int> larguras{3};
    larguras += d.larguras;
    for (const QStringList &l : d.linhas)
        for (int c = 0; c < l.size(); ++c)
            larguras[c + 1] = qMax(larguras[c + 1], int(l.at(c).size()));
    // Column numbers start at 1 and one character is added as margin: a first data column whose
    // longest text has 9 characters gives "F;W2 2 10".
    for (int c = 0; c < larguras.size(); ++c)
        s << QStringLiteral("F;W%1 %1 %2").arg(c + 1).arg(larguras.at(c) + 1);
    int y = 1;
    // The format string supplies the quotes itself, so the pair added by celulaSylk is cut off;
    // the call is still needed for its treatment of semicolons, quotes and line breaks.
    s << QStringLiteral("C;Y%1;X1;K\"%2\"").arg(y).arg(celulaSylk(d.titulo, false).mid(1).chopped(1));
    ++y;
    s << QStringLiteral("C;Y%1;X1;K\"#\"").arg(y);
    for (int c = 0; c < d.titulos.size(); ++c)
        s << QStringLiteral("C;Y%1;X%2;K%3").arg(y).arg(c + 2).arg(celulaSylk(d.titulos.at(c), false));
    for (int r = 0; r < d.linhas.size(); ++r) {
        ++y;
        s << QStringLiteral("C;Y%1;X1;K%2").arg(y).arg(r + 1);
        // Data column 0 goes to X2, because X starts at 1 and X1 holds the record number.
        for (int c = 0; c < d.linhas.at(r).size(); ++c)
            s << QStringLiteral("C;Y%1;X%2;K%3").arg(y).arg(c + 2).arg(celulaSylk(d.linhas.at(r).at(c), d.numericos.at(c)));
    }
    if (d.temRodape) {
        ++y;
        for (int c = 0; c < d.rodape.size(); ++c)
            if (!d.rodape.at(c).isEmpty())
                s << QStringLiteral("C;Y%1;X%2;K%3").arg(y).arg(c + 2).arg(celulaSylk(d.rodape.at(c), d.numericos.at(c)));
    }
    s << QStringLiteral("E");
    // The interchange format is read in the spreadsheet's single-byte code page.
    QStringEncoder latin1(QStringConverter::Latin1);
    return latin1.encode(s.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// Lays the title, headings, rows and footer out with the same line function, so they share column
// widths and alignment.
QByteArray texto(const DadosExportacao &d)
{
    // No delimiter: each column is as wide as its title or its width, whichever is larger.
    auto linha = [&](const QStringList &valores) -> QString {
        QString l;
        for (int c = 0; c < valores.size(); ++c) {
            const int w = d.larguras.at(c);
            // Padding never cuts: "12,50" in a numeric column of width 8 gets three spaces in
            // front, while a value longer than the width is kept whole and pushes the rest of its
            // line to the right.
            l += d.numericos.at(c) ? valores.at(c).rightJustified(w) : valores.at(c).leftJustified(w);
            if (c + 1 < valores.size())
                l += QLatin1Char(' ');
        }
        // Padding after the last filled column is dropped, so lines differ in length and a row of
        // empty cells becomes an empty line.
        while (l.endsWith(QLatin1Char(' ')))
            l.chop(1);
        return l + QLatin1Char('\n');
    };
    QString s = d.titulo + QLatin1Char('\n');
    s += linha(d.titulos);
    for (const QStringList &l : d.linhas)
        s += linha(l);
    if (d.temRodape)
        s += linha(d.rodape);
    return s.toUtf8();
}

// ---- record editor

class EditorRegistro : public QDialog {
public:
    // Builds only the frame: the scroll area and the row of buttons. The input fields come from
    // Prepara, which has to run before the dialog is shown.
    EditorRegistro(DBGrid *grade, QWidget *dono) : QDialog(dono), grade_(grade)
    {
        setObjectName(QStringLiteral("RecView_") + grade->objectName());
        setWindowTitle(TituloSistema + QStringLiteral(" (Editor)"));
        auto *layout = new QVBoxLayout(this);
        auto *area = new QScrollArea(this);
        area->setWidgetResizable(true);
        corpo_ = new QWidget(area);
        form_ = new QFormLayout(corpo_);
        area->setWidget(corpo_);
        layout->addWidget(area);
        auto *navegador = new QHBoxLayout;
        layout->addLayout(navegador);
        auto botao = [&](const QString &nome, const QString &texto, std::function<void(Query &)> acao) {
            auto *b = new QPushButton(texto, this);
            b->setObjectName(nome);
            // Push buttons in a dialog are auto-default, so without this Enter in an input field
            // could press one of them.
            b->setAutoDefault(false);
            navegador->addWidget(b);
            connect(b, &QPushButton::clicked, this, [this, acao] {
                // The dataset is asked for at each click, not kept, so the buttons follow the grid
                // when it gets another one and do nothing when it has none. Errors, for example
                // from a refused post, are reported here because an exception must not travel
                // through Qt's event handling.
                if (Query *q = grade_->DataSet())
                    try {
                        acao(*q);
                    } catch (const std::exception &e) {
                        HandleWidgetError(e);
                    }
            });
            return b;
        };
        botao(QStringLiteral("btPrimeiro"), QStringLiteral("|<"), [](Query &q) { q.First(); });
        botao(QStringLiteral("btAnterior"), QStringLiteral("<"), [](Query &q) { q.Prior(); });
        botao(QStringLiteral("btProximo"), QStringLiteral(">"), [](Query &q) { q.Next(); });
        botao(QStringLiteral("btUltimo"), QStringLiteral(">|"), [](Query &q) { q.Last(); });
        botao(QStringLiteral("btMarca"), QStringLiteral("Marcar"), [this](Query &q) { marca_ = q.RecNo(); });
        // The mark is a record number, not a key: it returns to the position, whichever record is
        // there by then.
        botao(QStringLiteral("btVoltaMarca"), QStringLiteral("Voltar"), [this](Query &q) {
            if (marca_ > 0)
                q.SetRecNo(marca_);
        });
        // Outside an edit or insert the click has no effect, so Post is not called on a dataset
        // that is merely browsing.
        gravar_ = botao(QStringLiteral("btGravar"), QStringLiteral("Gravar"), [](Query &q) {
            if (q.Editing())
                q.Post();
        });
        cancelar_ = botao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"), [](Query &q) {
            if (q.Editing())
                q.Cancel();
        });
        incluir_ = botao(QStringLiteral("btIncluir"), QStringLiteral("Incluir"), [](Query &q) { q.Insert(); });
        excluir_ = botao(QStringLiteral("btExcluir"), QStringLiteral("Excluir"), [](Query &q) { q.Delete(); });
    }

    // The field list: the grid's columns, each "field, width, [group~]title, F"; the whole
    // list read-only ("T") when the grid cannot be edited.
    QStringList Campos() const { return campos_; }

    // Rebuilds the form from the grid's present columns: first the text list, then one input per
    // entry, then the visibility of the buttons. It can be called again on the same dialog.
    void Prepara()
    {
        Query *q = grade_->DataSet();
        // A grid without a dataset counts as read-only; its list of fields stays empty, so no
        // input is created.
        const bool somenteLeitura = !grade_->CanEdit() || !q;
        campos_.clear();
        for (const GridColumn &c : grade_->Columns()) {
            // Columns whose field is missing or invisible get no input.
            Field *f = q ? q->FindField(AjustaNomeBanco(c.fieldName)) : nullptr;
            if (!f || !f->Visible())
                continue;
            const QString titulo = c.group.isEmpty() ? c.title : c.group + QLatin1Char('~') + c.title;
            // A column NOME of width 30 with title "Nome" in group "Cliente" gives NOME, 30,
            // Cliente~Nome and F, parted by tabs. The parts are split at tabs again below, so none
            // of them may contain one.
            campos_ << f->FieldName() + QLatin1Char('\t') + QString::number(c.width) + QLatin1Char('\t') + titulo
                           + QLatin1Char('\t') + (somenteLeitura ? QStringLiteral("T") : QStringLiteral("F"));
        }
        // Removing a row also deletes its label and input, so no pointer to an input may be kept
        // across calls.
        while (form_->rowCount() > 0)
            form_->removeRow(0);
        for (const QString &entrada : campos_) {
            const QStringList partes = entrada.split(QLatin1Char('\t'));
            auto *edit = new DBEdit(corpo_);
            edit->setObjectName(QStringLiteral("ed") + partes.at(0).toUpper());
            edit->setProperty("SomenteLeitura", partes.at(3) == QStringLiteral("T"));
            edit->SetDataField(q, partes.at(0));
            form_->addRow(QString(partes.at(2)).replace(QLatin1Char('~'), QLatin1Char(' ')), edit);
        }
        gravar_->setVisible(!somenteLeitura);
        cancelar_->setVisible(!somenteLeitura);
        incluir_->setVisible(!somenteLeitura && grade_->AllowInsert());
        excluir_->setVisible(!somenteLeitura && grade_->AllowDelete());
    }

private:
    // Not owned, and used at every click and in Prepara, so the grid must still exist whenever the
    // editor is used.
    DBGrid *grade_;
    QWidget *corpo_;
    QFormLayout *form_;
    QStringList campos_;
    QPushButton *gravar_, *cancelar_, *incluir_, *excluir_;
    // Zero means that no record is marked. The dialog is reused, so a mark survives closing and
    // reopening it.
    int marca_ = 0;
};

// Saving and loading the column menu both take their section from here, so they agree: prefix
// "MENU" and grid "grItens" give "MENU_GRITENS".
QString secaoMenu(const QString &prefixo, DBGrid *grade)
{
    return prefixo + QLatin1Char('_') + grade->objectName().toUpper();
}

} // namespace

QString &PrefixoExportacao()
{
    // Returned by reference so a screen can assign its own prefix just before an export.
    static QString prefixo = QStringLiteral("Exporta");
    return prefixo;
}

void DefineEscolhaArquivoExportacao(EscolhaArquivo escolha) { g_escolha = std::move(escolha); }
void DefineAberturaArquivo(std::function<void(const QString &)> abre) { g_abre = std::move(abre); }

// ---------------------------------------------------------------- corner button

void InsereBotaoGrids(QWidget *form)
{
    for (DBGrid *grade : form->findChildren<DBGrid *>()) {
        // A grid without a Tag property reads as 0 and gets a button. The search by name keeps a
        // second call on the same form from stacking buttons.
        if (grade->property("Tag").toInt() < 0 || grade->findChild<QToolButton *>(QLatin1String(kBotaoGrade)))
            continue;
        auto *botao = new QToolButton(grade);
        botao->setObjectName(QLatin1String(kBotaoGrade));
        botao->setIcon(SharedImages::Picture(SharedImages::GridEditor, 16));
        botao->setToolTip(TituloSistema + QStringLiteral(" (Editor)"));
        botao->setAutoRaise(true);
        // The height follows the title lines: 22 pixels for one line, 35 for two. The header sizes
        // set below use the same figures, so the button fills the corner.
        botao->setGeometry(grade->frameWidth(), grade->frameWidth(), 22, 13 * grade->TitleLines() + 9);
        grade->verticalHeader()->setFixedWidth(22);
        grade->horizontalHeader()->setMinimumHeight(13 * grade->TitleLines() + 9);
        botao->raise();
        // A child created after its parent is already visible stays hidden until it is shown
        // explicitly.
        botao->show();
        QObject::connect(botao, &QToolButton::clicked, grade, [grade, botao] {
            AcaoBotaoGrade(grade, botao->mapFromGlobal(QCursor::pos()).x());
        });
    }
}

void AcaoBotaoGrade(DBGrid *grade, int x)
{
    if (!grade || !grade->DataSet() || !grade->DataSet()->Active())
        return;
    // The button is 22 pixels wide, so this splits it in halves: 0 to 11 opens the editor, 12 and
    // beyond the menu.
    if (x > 11) {
        MenuExportacao(grade)->popup(QCursor::pos());
        return;
    }
    QDialog *editor = EditorRegistroGrade(grade);
    ExecModal(*editor);
}

QMenu *MenuExportacao(DBGrid *grade)
{
    // The menu is a child of the grid and is found by name, so it is built once and deleted with
    // the grid.
    if (auto *menu = grade->findChild<QMenu *>(QStringLiteral("mnExportaGrade")))
        return menu;
    auto *menu = new QMenu(grade);
    menu->setObjectName(QStringLiteral("mnExportaGrade"));
    const QPair<QString, TipoExportacao> itens[] = {{QStringLiteral("HTML"), TipoExportacao::Html},
                                                    {QStringLiteral("Excel"), TipoExportacao::Excel},
                                                    {QStringLiteral("Txt"), TipoExportacao::Txt}};
    for (const auto &item : itens) {
        QAction *a = menu->addAction(item.first);
        a->setObjectName(QStringLiteral("mi") + item.first);
        // Copied because the array is gone by the time an action is triggered.
        const TipoExportacao tipo = item.second;
        QObject::connect(a, &QAction::triggered, grade, [grade, tipo] {
            try {
                ExportaGradeInterativo(grade, tipo);
            } catch (const std::exception &e) {
                HandleWidgetError(e);
            }
        });
    }
    return menu;
}

QDialog *EditorRegistroGrade(DBGrid *grade)
{
    QWidget *topo = formTopo(grade);
    const QString nome = QStringLiteral("RecView_") + grade->objectName();
    // EditorRegistro declares no Q_OBJECT, so the search tells it from other dialogs by name
    // alone; no other dialog under the top window may use the "RecView_" name of a grid.
    auto *editor = topo->findChild<EditorRegistro *>(nome);
    if (!editor) {
        editor = new EditorRegistro(grade, topo);
        editor->setWindowFlags(Qt::Dialog);
    }
    // Comes before Prepara, which reads the grid's columns. The present layout is saved first, so
    // reloading does not undo changes the user has just made.
    if (grade->KeepsLayout())
        CarregaLayoutGrid(grade, true);
    editor->Prepara();
    return editor;
}

// ---------------------------------------------------------------- export

void ExportaGradeInterativo(DBGrid *grade, TipoExportacao tipo)
{
    QString filtro, proposto;
    switch (tipo) {
    case TipoExportacao::Html:
        filtro = QStringLiteral("(*.html)|*.html|(*.htm)|*.htm");
        proposto = PrefixoExportacao() + QStringLiteral("Html.html");
        break;
    case TipoExportacao::Excel:
        filtro = QStringLiteral("(*.xls)|*.xls|(*.slk)|*.slk");
        proposto = PrefixoExportacao() + QStringLiteral("Excel.xls");
        break;
    case TipoExportacao::Txt:
        filtro = QStringLiteral("(*.txt)|*.TXT");
        proposto = PrefixoExportacao() + QStringLiteral("TxT.txt");
        break;
    }
    // The destructor resets the prefix on every way out, be it a cancelled dialog, an existing
    // file or an exception. The proposed name was already built above, so it keeps the caller's
    // prefix.
    struct Restaura {
        ~Restaura() { PrefixoExportacao() = QStringLiteral("Exporta"); }
    } restaura;
    QString arquivo;
    if (g_escolha) {
        arquivo = g_escolha(filtro, proposto);
    } else {
        // "(*.html)|*.html|..." in the dialog's own filter form.
        QStringList filtros;
        const QStringList partes = filtro.split(QLatin1Char('|'));
        // Takes the parts in pairs of label and pattern: "(*.htm)|*.htm" becomes "(*.htm)
        // (*.htm)", and the pairs are then joined with ";;" as Qt expects.
        for (int i = 0; i + 1 < partes.size(); i += 2)
            filtros << partes.at(i) + QLatin1Char(' ') + QLatin1Char('(') + partes.at(i + 1) + QLatin1Char(')');
        // The dialog's own overwrite question is turned off because an existing file is refused
        // below whatever the answer.
        arquivo = QFileDialog::getSaveFileName(grade, QString(), proposto, filtros.join(QStringLiteral(";;")), nullptr,
                                               QFileDialog::DontConfirmOverwrite);
    }
    if (arquivo.isEmpty())
        return;
    if (QFile::exists(arquivo)) {
        ExibeMensagem(QStringLiteral("Já existe um arquivo com o mesmo nome."), QStringLiteral("Aviso."), TipoMensagem::Aviso);
        return;
    }
    // Raises when writing fails, so the opening below is reached only with a complete file.
    ExportaGrade(grade, tipo, arquivo);
    if (g_abre)
        g_abre(arquivo);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo));
}

void ExportaGrade(DBGrid *grade, TipoExportacao tipo, const QString &arquivo)
{
    const DadosExportacao d = coletaDados(grade);
    QByteArray conteudo;
    switch (tipo) {
    case TipoExportacao::Html: conteudo = html(d); break;
    case TipoExportacao::Excel: conteudo = sylk(d); break;
    case TipoExportacao::Txt: conteudo = texto(d); break;
    }
    QFile f(arquivo);
    // NewOnly makes the open fail if the file has appeared since the caller checked, so an
    // existing file is not overwritten here either.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) || f.write(conteudo) != conteudo.size())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, f.errorString()));
}

// ---------------------------------------------------------------- layouts

void ConfiguraGridsIni(QWidget *form, const QString &sufixo, EventoColunaGrade larguraAlterada, EventoColunaGrade colunaMovida)
{
    for (DBGrid *grade : form->findChildren<DBGrid *>()) {
        // Tests the text of the number: 1, 10 and 15 are left out, while 21 and -1 are not.
        if (!grade->ColumnResizing() || QString::number(grade->property("Tag").toInt()).startsWith(QLatin1Char('1')))
            continue;
        // The names are joined without a separator: form "fmVendas" and grid "grItens" give
        // "_fmVendasgrItens" plus the suffix. Renaming either one loses the layouts already saved.
        grade->SetKeepsLayout(true, QLatin1Char('_') + form->objectName() + grade->objectName() + sufixo);
        // Each call adds new connections, so configuring the same form twice would run the
        // handlers twice per change.
        if (larguraAlterada)
            QObject::connect(grade, &DBGrid::columnWidthChanged, grade,
                             [grade, larguraAlterada](const QString &campo) { larguraAlterada(grade, campo); });
        if (colunaMovida)
            QObject::connect(grade, &DBGrid::columnMoved, grade,
                             [grade, colunaMovida](const QString &campo) { colunaMovida(grade, campo); });
        // A layout that cannot be loaded is passed over, so the remaining grids are still
        // configured.
        try {
            CarregaLayoutGrid(grade, false);
        } catch (...) {
        }
    }
}

void SalvaLayoutGrid(DBGrid *grade)
{
    if (grade->KeepsLayout())
        gravaSecao(grade->LayoutSection(), grade->SaveLayout());
}

// Works in three steps: remember what the program set, let the file's layout replace the columns,
// then put the remembered visibility, editability and titles back on fields and columns.
void CarregaLayoutGrid(DBGrid *grade, bool salvaAntes)
{
    struct EstadoCampo {
        QString nome;
        bool visivel, somenteLeitura;
        QString rotulo;
    };
    QList<EstadoCampo> campos;
    Query *q = grade->DataSet();
    // With no open dataset the list stays empty, which also keeps the restoring loop below from
    // using a null dataset.
    if (q && q->Active())
        for (int i = 0; i < q->FieldCount(); ++i) {
            const Field &f = q->Fields(i);
            campos << EstadoCampo{f.FieldName(), f.Visible(), f.ReadOnly(), f.DisplayLabel()};
        }
    QHash<QString, QPair<bool, QString>> colunas;
    for (const GridColumn &c : grade->Columns())
        colunas.insert(c.fieldName.toUpper(), {c.readOnly, c.title});

    // Must follow the snapshot and precede the load, which replaces the arrangement that is being
    // saved.
    if (salvaAntes)
        SalvaLayoutGrid(grade);
    if (grade->KeepsLayout())
        grade->LoadLayout(IniFile(ArquivoIni()).ReadSectionValues(grade->LayoutSection()));

    // The arrangement comes from the file; visibility, editability and titles stay the program's.
    for (const EstadoCampo &e : campos) {
        if (Field *f = q->FindField(e.nome)) {
            f->SetVisible(e.visivel);
            f->SetReadOnly(e.somenteLeitura);
            f->SetDisplayLabel(e.rotulo);
        }
    }
    QStringList lista;
    // Each column is a copy: the changes reach the grid only through the text list handed to
    // SetSelected. A column that was not there before the load keeps what the file says.
    for (GridColumn c : grade->Columns()) {
        auto it = colunas.constFind(c.fieldName.toUpper());
        if (it != colunas.constEnd()) {
            c.readOnly = it->first;
            c.title = it->second;
        }
        lista << c.ToText();
    }
    grade->SetSelected(lista);
}

// ---------------------------------------------------------------- columns

void IncluiColunaGrid(DBGrid *grade, const QString &campo, const QString &textoColuna, int posicao)
{
    QStringList lista = grade->Selected();
    for (const QString &entrada : lista)
        if (entrada.contains(campo))
            return;
    // With 4 entries, position 4 inserts at the end, while 5 or -1 appends there as well.
    if (posicao < 0 || posicao > lista.size())
        lista.append(textoColuna);
    else
        lista.insert(posicao, textoColuna);
    grade->SetSelected(lista);
}

void RemoveColunaGrid(DBGrid *grade, const QString &campo)
{
    QStringList lista = grade->Selected();
    // The tab that closes the field name in an entry is part of the search, so "COD" does not
    // match an entry beginning with "CODCLI". Only the first match is removed, and the grid is
    // left alone when there is none.
    const QString procura = campo.trimmed() + QLatin1Char('\t');
    for (int i = 0; i < lista.size(); ++i) {
        if (lista.at(i).contains(procura)) {
            lista.removeAt(i);
            grade->SetSelected(lista);
            return;
        }
    }
}

// ---------------------------------------------------------------- column menu

void MontaMenuColunas(QMenu *menu, DBGrid *grade, const QStringList &excluidos, CliqueMenuColuna clique)
{
    // Clearing comes first, so a closed dataset leaves an empty menu rather than items for old
    // columns.
    menu->clear();
    Query *q = grade->DataSet();
    if (!q || !q->Active())
        return;
    QStringList fora;
    for (const QString &e : excluidos)
        fora << e.trimmed().toUpper();
    for (const GridColumn &c : grade->Columns()) {
        Field *f = q->FindField(c.fieldName);
        if (!f || !f->Visible() || fora.contains(f->FieldName().toUpper()))
            continue;
        QAction *item = menu->addAction(QString(f->DisplayLabel()).replace(QLatin1Char('~'), QLatin1Char(' ')));
        // The name "mi" plus the field in capitals is the link to the other menu functions, which
        // cut off two characters to get the field back.
        item->setObjectName(QStringLiteral("mi") + f->FieldName().toUpper());
        item->setCheckable(true);
        // Only visible fields get an item, so all of them start checked.
        item->setChecked(true);
        if (clique)
            QObject::connect(item, &QAction::triggered, menu, [item, clique] { clique(item); });
    }
}

void AlternaColunaGrid(QAction *item, DBGrid *grade)
{
    Query *q = grade->DataSet();
    if (!q || !q->Active())
        return;
    // The item's check state is taken as the wanted visibility, so it must already be updated when
    // this runs, as it is when the triggered signal arrives.
    if (Field *f = q->FindField(item->objectName().mid(2).toUpper())) {
        f->SetVisible(item->isChecked());
        grade->RefreshColumns();
    }
}

void GravaMenuColunas(QMenu *menu, DBGrid *grade, const QString &prefixo)
{
    IniFile ini(ArquivoIni());
    const QString secao = secaoMenu(prefixo, grade);
    // Writes one key per item, such as "MINOME=1". There is no BeginUpdate here, so each changed
    // value is a file write of its own, while unchanged values write nothing.
    for (QAction *item : menu->actions())
        if (item->objectName().startsWith(QStringLiteral("mi")))
            ini.WriteBool(secao, QStringLiteral("MI") + item->objectName().mid(2).toUpper(), item->isChecked());
}

void CarregaMenuColunas(QMenu *menu, DBGrid *grade, const QStringList &excluidos, const QString &prefixo)
{
    const IniFile ini(ArquivoIni());
    const QString secao = secaoMenu(prefixo, grade);
    QStringList fora;
    for (const QString &e : excluidos)
        fora << e.trimmed().toUpper();
    // Goes through the items already in the menu, so MontaMenuColunas must have run before.
    for (QAction *item : menu->actions()) {
        if (!item->objectName().startsWith(QStringLiteral("mi")))
            continue;
        const QString campo = item->objectName().mid(2).toUpper();
        // A column without a saved value counts as shown. Setting the check by code does not emit
        // triggered, which is why the visibility is applied by the explicit call below.
        item->setChecked(ini.ReadBool(secao, QStringLiteral("MI") + campo, true));
        // An excluded field gets its check state, but its visibility is left to the program.
        if (!fora.contains(campo))
            AlternaColunaGrid(item, grade);
    }
}

// ---------------------------------------------------------------- fields and pictures

QStringList ListaCamposDataSet(const Query &dataSet)
{
    QStringList lista;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const Field &f = dataSet.Fields(i);
        // The values are those of the current record; a writable field CIDADE holding Recife gives
        // "CIDADE;Recife;F;".
        lista << f.FieldName() + QLatin1Char(';') + f.AsString() + QLatin1Char(';')
                     + (f.ReadOnly() ? QStringLiteral("T") : QStringLiteral("F")) + QLatin1Char(';');
    }
    return lista;
}

void CarregaImagemForm(QLabel *imagem, int indice, int tamanho)
{
    // There are just two sizes: 16 is taken as asked, any other value, 32 included, gives 24.
    imagem->setPixmap(SharedImages::Picture(indice, tamanho == 16 ? 16 : 24));
}

void CarregaGlyphBotao(QAbstractButton *botao, int indice, int tamanho)
{
    const QPixmap p = SharedImages::Picture(indice, tamanho == 16 ? 16 : 24);
    botao->setIcon(QIcon(p));
    // Without this the button would draw the icon at the style's default size instead of the
    // picture's own.
    botao->setIconSize(p.size());
}
