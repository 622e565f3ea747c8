// The data grid offscreen over a real query: display, order, cursor, check boxes, edits,
// the line of a row being inserted, pictures, combo texts, footer and the saved arrangement.
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/report/pipeline.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/imagelist.h"
#include "support/answerer_script.h"
#include "support/celula_grade.h"
#include "support/testdb.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPainter>
#include <QPair>
#include <QPixmap>
#include <QPoint>
#include <QProxyStyle>
#include <QRect>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QStyleOption>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTest>
#include <QVariant>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

class DBGridTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(QStringLiteral("dbgrid"));
        suite->Exec(QStringLiteral(
            "CREATE TABLE tw_xgd (codigo char(3) PRIMARY KEY, nome varchar(30), ativo char(1), valor numeric(10,2),"
            " signat integer, tipo char(1), data pg_catalog.date);"
            "INSERT INTO tw_xgd VALUES ('001','Caneta','T',10.50,2,'A','2024-01-05'),"
            " ('002','Borracha','F',3.25,-3,'B','2024-02-10'), ('003','Apontador','T',1234.5,4,'A',NULL)"));
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        q = std::make_unique<Query>(&suite->Geral());
        q->SQL().Add(QStringLiteral("SELECT codigo, nome, ativo, valor, signat, tipo, data FROM tw_xgd ORDER BY codigo"));
        grid = std::make_unique<DBGrid>();
        grid->setObjectName(QStringLiteral("grdItens"));
        grid->resize(600, 300);
        grid->SetDataSet(q.get());
        grid->SetSelected({QStringLiteral("CODIGO\t5\tCódigo\tT"), QStringLiteral("NOME\t20\tNome\tF"),
                           QStringLiteral("ATIVO\t3\tAtivo\tF"), QStringLiteral("VALOR\t10\tValor\tF\tTotais")});
        q->Open();
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    }
    int col(const char *name) const { return grid->ColumnIndex(QString::fromLatin1(name)); }
    void clickTitle(int section)
    {
        QHeaderView *h = grid->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(section) + 5, h->height() / 2));
    }

    static DatabaseSuite *suite;
    std::unique_ptr<Query> q;
    std::unique_ptr<DBGrid> grid;
    ScriptedAnswerer answers;
};
DatabaseSuite *DBGridTest::suite = nullptr;

TEST_F(DBGridTest, ShowsRowsSortsByTitleAndFollowsTheCursor)
{
    ASSERT_EQ(grid->model()->rowCount(), 3);
    ASSERT_EQ(grid->model()->columnCount(), 4);
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
    EXPECT_EQ(grid->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Totais\nValor"));
    EXPECT_EQ(grid->CellText(0, col("NOME")), QStringLiteral("Caneta"));
    EXPECT_EQ(grid->CellText(0, col("VALOR")), QStringLiteral("10,50"));
    q->FieldByName(QStringLiteral("valor")).SetDisplayFormat(QStringLiteral("#,##0.00"));
    EXPECT_EQ(grid->CellText(2, col("VALOR")), QStringLiteral("1.234,50"));
    EXPECT_EQ(grid->ColumnWidthChars(QStringLiteral("nome")), 20);
    EXPECT_EQ(grid->columnWidth(col("NOME")), 20 * grid->CharWidth() + 8);

    clickTitle(col("NOME"));
    EXPECT_EQ(grid->CellText(0, col("NOME")), QStringLiteral("Apontador"));
    EXPECT_EQ(grid->CellText(2, col("NOME")), QStringLiteral("Caneta"));
    clickTitle(col("NOME"));
    EXPECT_EQ(grid->CellText(0, col("NOME")), QStringLiteral("Caneta"));
    EXPECT_EQ(q->IndexFieldNames(), QStringLiteral("NOME DESC"));

    // The grid's row is the query's row, both ways.
    grid->setCurrentIndex(grid->model()->index(2, col("NOME")));
    EXPECT_EQ(q->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Apontador"));
    q->First();
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(grid->currentIndex().column(), col("NOME"));
}

// While its query's controls are disabled the grid neither redraws nor follows the cursor,
// whatever rows and moves come; the last EnableControls shows the rows and the cursor of that
// moment at once.
TEST_F(DBGridTest, DisabledControlsCatchUpOnceWhenEnabled)
{
    Query memoria;
    memoria.AddFieldDef(QStringLiteral("CODIGO"), FieldType::Integer);
    memoria.AddFieldDef(QStringLiteral("NOME"), FieldType::String, 20);
    memoria.CreateDataSet();
    DBGrid lista;
    lista.SetDataSet(&memoria);
    lista.SetSelected({QStringLiteral("CODIGO\t5\tCódigo\tF"), QStringLiteral("NOME\t20\tNome\tF")});
    int redesenhos = 0;
    QObject::connect(lista.model(), &QAbstractItemModel::modelReset, [&] { ++redesenhos; });
    QObject::connect(lista.model(), &QAbstractItemModel::layoutChanged, [&] { ++redesenhos; });

    memoria.DisableControls();
    memoria.DisableControls();   // nested, as a rebuild inside a rebuild
    for (int i = 1; i <= 5; ++i) {
        memoria.Append();
        memoria.FieldByName(QStringLiteral("codigo")).SetValue(i);
        memoria.FieldByName(QStringLiteral("nome")).SetValue(QStringLiteral("Linha %1").arg(i));
        memoria.Post();
    }
    memoria.First();
    memoria.Next();
    EXPECT_EQ(redesenhos, 0);
    EXPECT_FALSE(lista.currentIndex().isValid());
    memoria.EnableControls();
    EXPECT_EQ(redesenhos, 0);   // still inside the outer call
    EXPECT_FALSE(lista.currentIndex().isValid());
    memoria.EnableControls();
    EXPECT_EQ(redesenhos, 1);
    ASSERT_EQ(lista.model()->rowCount(), 5);
    EXPECT_EQ(lista.CellText(4, 1), QStringLiteral("Linha 5"));
    EXPECT_EQ(lista.currentIndex().row(), 1);
    // enabled again, the grid follows each move
    memoria.Last();
    EXPECT_EQ(lista.currentIndex().row(), 4);
}

TEST_F(DBGridTest, CheckBoxColumnTicksWithTheSpaceKey)
{
    grid->SetCheckBoxColumn(QStringLiteral("ativo"));
    const QModelIndex borracha = grid->model()->index(1, col("ATIVO"));
    EXPECT_EQ(borracha.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(grid->model()->index(0, col("ATIVO")).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_TRUE(borracha.data(Qt::DisplayRole).toString().isEmpty());

    grid->setFocus();
    grid->setCurrentIndex(borracha);
    QTest::keyClick(grid.get(), Qt::Key_Space);
    EXPECT_EQ(q->RecNo(), 2);
    EXPECT_EQ(q->FieldByName(QStringLiteral("ativo")).AsString(), QStringLiteral("T"));
    EXPECT_EQ(q->State(), DataSetState::Browse);
    grid->ToggleCheck(QStringLiteral("ATIVO"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("ativo")).AsString(), QStringLiteral("F"));

    // A read-only grid or a read-only column leaves the value alone.
    grid->SetReadOnly(true);
    grid->setCurrentIndex(borracha);
    QTest::keyClick(grid.get(), Qt::Key_Space);
    EXPECT_EQ(q->FieldByName(QStringLiteral("ativo")).AsString(), QStringLiteral("F"));
    EXPECT_FALSE(grid->model()->flags(borracha) & Qt::ItemIsUserCheckable);
    grid->SetReadOnly(false);
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, col("CODIGO"))) & Qt::ItemIsEditable);
    EXPECT_TRUE(grid->model()->flags(grid->model()->index(0, col("NOME"))) & Qt::ItemIsEditable);
}

TEST_F(DBGridTest, TypedTextIsWrittenToTheRow)
{
    const QModelIndex nome = grid->model()->index(1, col("NOME"));
    grid->setCurrentIndex(nome);
    grid->edit(nome);
    auto *editor = grid->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "Borrach");
    QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QStringLiteral("ã"), Qt::NoModifier);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();   // the delegate commits on a queued call
    EXPECT_EQ(q->RecNo(), 2);
    EXPECT_EQ(q->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Borrachã"));
    EXPECT_EQ(grid->CellText(1, col("NOME")), QStringLiteral("Borrachã"));

    // A value typed with the decimal comma is stored as a number.
    const QModelIndex valor = grid->model()->index(1, col("VALOR"));
    EXPECT_EQ(valor.data(Qt::EditRole).toString(), QStringLiteral("3,25"));
    ASSERT_TRUE(grid->model()->setData(valor, QStringLiteral("1.234,75"), Qt::EditRole));
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("valor")).AsFloat(), 1234.75);
}

// A row being inserted has a line of its own at once, where it goes (Insert: at the current
// row's place; Append: after the last), with the cursor on it; its cells are typed into as a
// user does and go into the new row; posting keeps the line as that row's, cancelling drops it.
TEST_F(DBGridTest, ARowBeingInsertedHasItsLineUntilPostedOrCancelled)
{
    enum class Como { Append, Insert };
    enum class Fim { Post, Cancel, Escape, MudaLinha };   // how the new row ends
    const struct {
        const char *caso;
        bool vazia;      // the query shows no row
        int linhaAtual;  // the current row before (1-based)
        Como como;
        int linhaNova;   // where the new line shows
        Fim fim;
        QStringList nomes;   // the names on the lines at the end
        int cursor;          // the grid's line at the end (-1: none)
    } casos[] = {
        {"appended to an empty grid and posted", true, 0, Como::Append, 0, Fim::Post, {u"Lapis"_s}, 0},
        {"appended to an empty grid and dropped by Escape", true, 0, Como::Append, 0, Fim::Escape, {}, -1},
        {"inserted into an empty grid and cancelled", true, 0, Como::Insert, 0, Fim::Cancel, {}, -1},
        {"appended after the last row, posted by moving up", false, 1, Como::Append, 3, Fim::MudaLinha,
         {u"Caneta"_s, u"Borracha"_s, u"Apontador"_s, u"Lapis"_s}, 2},
        {"appended after the last row and cancelled", false, 1, Como::Append, 3, Fim::Cancel,
         {u"Caneta"_s, u"Borracha"_s, u"Apontador"_s}, 0},
        {"inserted in the middle and posted", false, 2, Como::Insert, 1, Fim::Post,
         {u"Caneta"_s, u"Lapis"_s, u"Borracha"_s, u"Apontador"_s}, 1},
        {"inserted in the middle and dropped by Escape", false, 2, Como::Insert, 1, Fim::Escape,
         {u"Caneta"_s, u"Borracha"_s, u"Apontador"_s}, 1},
        {"inserted at the first row, posted by moving down", false, 1, Como::Insert, 0, Fim::MudaLinha,
         {u"Lapis"_s, u"Caneta"_s, u"Borracha"_s, u"Apontador"_s}, 1},
    };
    const auto nomes = [&] {
        QStringList n;
        for (int linha = 0; linha < grid->model()->rowCount(); ++linha)
            n << grid->CellText(linha, col("NOME"));
        return n;
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        q->Close();
        q->SQL().Clear();
        q->SQL().Add(u"SELECT codigo, nome, ativo, valor, signat, tipo, data FROM tw_xgd"_s
                     + (c.vazia ? u" WHERE codigo IS NULL"_s : QString()) + u" ORDER BY codigo"_s);
        q->Open();
        const int registros = q->RecordCount();
        if (!c.vazia)
            q->SetRecNo(c.linhaAtual);
        const QStringList antes = nomes();

        c.como == Como::Append ? q->Append() : q->Insert();
        ASSERT_EQ(grid->model()->rowCount(), registros + 1);
        EXPECT_EQ(grid->currentIndex().row(), c.linhaNova);
        EXPECT_EQ(grid->CellText(c.linhaNova, col("NOME")), QString());
        QStringList comNova = antes;
        comNova.insert(c.linhaNova, QString());
        EXPECT_EQ(nomes(), comNova);

        // typed into as the other lines are, the number with its decimal comma
        ASSERT_TRUE(DigitaCelulaGrade(grid.get(), c.linhaNova, u"NOME"_s, u"Lapis"_s));
        ASSERT_TRUE(DigitaCelulaGrade(grid.get(), c.linhaNova, u"VALOR"_s, u"2.75"_s));
        EXPECT_EQ(q->State(), DataSetState::Insert);
        EXPECT_EQ(q->FieldByName(u"nome"_s).AsString(), u"Lapis"_s);
        EXPECT_DOUBLE_EQ(q->FieldByName(u"valor"_s).AsFloat(), 2.75);
        EXPECT_EQ(grid->CellText(c.linhaNova, col("NOME")), u"Lapis"_s);
        EXPECT_EQ(grid->CellText(c.linhaNova, col("VALOR")), u"2,75"_s);
        EXPECT_EQ(grid->LineValue(c.linhaNova, u"NOME"_s).toString(), u"Lapis"_s);
        comNova[c.linhaNova] = u"Lapis"_s;
        EXPECT_EQ(nomes(), comNova);
        EXPECT_EQ(grid->currentIndex().row(), c.linhaNova);

        switch (c.fim) {
        case Fim::Post: q->Post(); break;
        case Fim::Cancel: q->Cancel(); break;
        case Fim::Escape: QTest::keyClick(grid.get(), Qt::Key_Escape); break;
        case Fim::MudaLinha:
            grid->setFocus();
            QTest::keyClick(grid.get(), c.linhaNova > 0 ? Qt::Key_Up : Qt::Key_Down);
            break;
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(q->State(), DataSetState::Browse);
        EXPECT_EQ(nomes(), c.nomes);
        EXPECT_EQ(grid->model()->rowCount(), q->RecordCount());
        EXPECT_EQ(grid->currentIndex().isValid() ? grid->currentIndex().row() : -1, c.cursor);
        if (c.cursor >= 0) {
            EXPECT_EQ(q->RecNo(), c.cursor + 1);
            EXPECT_EQ(q->FieldByName(u"nome"_s).AsString(), c.nomes.at(c.cursor));
        }
        EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join(u'\n').toStdString();
    }
}

// Escape in an open editor of the new line only leaves the editor; a new row that cannot be
// posted keeps its line and the cursor when the user moves away, the refusal shown.
TEST_F(DBGridTest, TheNewLineStaysWhileItsRowIsNotPostedOrDropped)
{
    q->FieldByName(u"codigo"_s).SetRequired(true);
    q->SetRecNo(2);
    q->Insert();
    const QModelIndex nome = grid->model()->index(1, col("NOME"));
    grid->setFocus();
    grid->setCurrentIndex(nome);
    QTest::keyClicks(grid.get(), "G");
    auto *editor = grid->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(grid->findChild<QLineEdit *>(), nullptr);
    EXPECT_EQ(q->State(), DataSetState::Insert);
    EXPECT_EQ(grid->model()->rowCount(), 4);

    ASSERT_TRUE(DigitaCelulaGrade(grid.get(), 1, u"NOME"_s, u"Goma"_s));
    grid->setFocus();
    QTest::keyClick(grid.get(), Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(q->State(), DataSetState::Insert);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(grid->CellText(1, col("NOME")), u"Goma"_s);
    EXPECT_EQ(grid->CellText(2, col("NOME")), u"Borracha"_s);
    ASSERT_EQ(answers.Texts().size(), 1);
    EXPECT_TRUE(answers.Texts().at(0).contains(u"precisa ter um valor"_s)) << answers.Texts().at(0).toStdString();

    // a stored row typed into meanwhile is written as before, the new row posted first
    q->FieldByName(u"codigo"_s).SetValue(u"004"_s);
    ASSERT_TRUE(DigitaCelulaGrade(grid.get(), 3, u"NOME"_s, u"Apontadora"_s));
    EXPECT_EQ(q->State(), DataSetState::Browse);
    EXPECT_EQ(q->RecNo(), 4);
    EXPECT_EQ(grid->CellText(1, col("NOME")), u"Goma"_s);
    EXPECT_EQ(grid->CellText(3, col("NOME")), u"Apontadora"_s);
    EXPECT_EQ(grid->model()->rowCount(), 4);
}

TEST_F(DBGridTest, PicturesComboTextsAndFooter)
{
    grid->SetSelected({QStringLiteral("CODIGO\t5\tCódigo\tT"), QStringLiteral("SIGNAT\t2\tSit.\tT"),
                       QStringLiteral("TIPO\t10\tTipo\tF"), QStringLiteral("DATA\t10\tData\tF")});
    grid->SetPictureColumn(QStringLiteral("SIGNAT"), [](const QVariant &v) {
        return v.toInt() > 0 ? SharedImages::Active : SharedImages::Inactive;
    });
    grid->SetComboColumn(QStringLiteral("TIPO"), {{QStringLiteral("Acabado"), QStringLiteral("A")}, {QStringLiteral("Bruto"), QStringLiteral("B")}});
    grid->SetDateColumn(QStringLiteral("DATA"));
    const QPixmap ativo = grid->model()->index(0, 1).data(Qt::DecorationRole).value<QPixmap>();
    const QPixmap inativo = grid->model()->index(1, 1).data(Qt::DecorationRole).value<QPixmap>();
    EXPECT_EQ(ativo.toImage(), SharedImages::Picture(SharedImages::Active, 16).toImage());
    EXPECT_EQ(inativo.toImage(), SharedImages::Picture(SharedImages::Inactive, 16).toImage());
    EXPECT_NE(ativo.toImage(), inativo.toImage());
    EXPECT_EQ(grid->CellText(1, 2), QStringLiteral("Bruto"));
    EXPECT_EQ(grid->CellText(0, 3), QStringLiteral("05/01/2024"));

    // Choosing an item stores its value.
    const QModelIndex tipo = grid->model()->index(0, 2);
    grid->setCurrentIndex(tipo);
    grid->edit(tipo);
    auto *combo = grid->findChild<QComboBox *>();
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(1);
    QTest::keyClick(combo, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(q->FieldByName(QStringLiteral("tipo")).AsString(), QStringLiteral("B"));

    grid->SetShowFooter(true);
    grid->SetFooterValue(QStringLiteral("codigo"), QStringLiteral("3 itens"));
    EXPECT_EQ(grid->FooterValue(QStringLiteral("CODIGO")), QStringLiteral("3 itens"));
    auto *footer = grid->findChild<QWidget *>(QStringLiteral("Footer"));
    ASSERT_NE(footer, nullptr);
    EXPECT_TRUE(footer->isVisible());
    EXPECT_GT(footer->height(), 0);
    EXPECT_LE(grid->viewport()->geometry().bottom(), footer->geometry().top());
}

// The cell event may draw a row's text in bold: the cell then paints differently, the others
// as before.
TEST_F(DBGridTest, CellEventDrawsChosenRowsInBold)
{
    const auto celula = [&](int linha) {
        const QRect r = grid->visualRect(grid->model()->index(linha, col("NOME")));
        return grid->viewport()->grab(r).toImage();
    };
    grid->clearSelection();
    grid->setCurrentIndex(QModelIndex());
    const QImage antes0 = celula(0), antes1 = celula(1);
    grid->SetOnCellColor([](const GridCellInfo &info, GridCellColors &cores) {
        cores.bold = info.Value(QStringLiteral("CODIGO")).toString() == QStringLiteral("001");
    });
    EXPECT_TRUE(grid->CellColors(0, col("NOME"), false).bold);
    EXPECT_FALSE(grid->CellColors(1, col("NOME"), false).bold);
    EXPECT_NE(celula(0), antes0);
    EXPECT_EQ(celula(1), antes1);
}

// A screen may keep single cells read-only by their row, and offer a combo cell's editor the
// items that fit its row while every row keeps showing its value's text.
TEST_F(DBGridTest, CellsKeptReadOnlyByTheirRowAndRowItemsOfAComboEditor)
{
    grid->SetSelected({QStringLiteral("CODIGO\t5\tCódigo\tT"), QStringLiteral("NOME\t20\tNome\tF"),
                       QStringLiteral("TIPO\t10\tTipo\tF")});
    grid->SetOnCellEditable([](const GridCellInfo &info) {
        return info.fieldName != QStringLiteral("NOME") || info.Value(QStringLiteral("ATIVO")).toString() == QStringLiteral("T");
    });
    const auto editavel = [&](int linha, const char *campo) {
        return bool(grid->model()->flags(grid->model()->index(linha, col(campo))) & Qt::ItemIsEditable);
    };
    EXPECT_TRUE(editavel(0, "NOME"));
    EXPECT_FALSE(editavel(1, "NOME"));   // inactive row
    EXPECT_TRUE(editavel(1, "TIPO"));    // another column of that row
    EXPECT_FALSE(editavel(0, "CODIGO"));  // the column's own read-only mark still holds
    EXPECT_FALSE(grid->model()->setData(grid->model()->index(1, col("NOME")), QStringLiteral("Goma"), Qt::EditRole));
    EXPECT_EQ(q->State(), DataSetState::Browse);
    q->SetRecNo(2);
    EXPECT_EQ(q->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Borracha"));

    const QList<QPair<QString, QVariant>> todos = {{QStringLiteral("Acabado"), QStringLiteral("A")},
                                                   {QStringLiteral("Bruto"), QStringLiteral("B")},
                                                   {QStringLiteral("Cru"), QStringLiteral("C")}};
    grid->SetComboColumn(QStringLiteral("TIPO"), todos);
    QList<int> pedidos;
    grid->SetComboEditorItems(QStringLiteral("tipo"), [&](int linha) {
        pedidos << linha;
        return linha == 2 ? todos.mid(1) : todos;
    });
    EXPECT_TRUE(pedidos.isEmpty());
    EXPECT_EQ(grid->CellText(0, col("TIPO")), QStringLiteral("Acabado"));
    const QModelIndex tipo = grid->model()->index(2, col("TIPO"));
    grid->setCurrentIndex(tipo);
    grid->edit(tipo);
    auto *combo = grid->findChild<QComboBox *>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(pedidos, QList<int>{2});
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Bruto"));
    combo->setCurrentIndex(1);
    QTest::keyClick(combo, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(q->FieldByName(QStringLiteral("tipo")).AsString(), QStringLiteral("C"));
    EXPECT_EQ(grid->CellText(2, col("TIPO")), QStringLiteral("Cru"));
}

// A record view lays its labelled controls out one under the other (as wide as the panel or
// each as wide as its field) or side by side, and keeps showing the current row in each.
TEST_F(DBGridTest, RecordViewArrangements)
{
    RecordViewPanel painel;
    painel.resize(900, 400);
    painel.SetDataSet(q.get());
    painel.SetSelected({QStringLiteral("CODIGO\t3\tCódigo\tT"), QStringLiteral("NOME\t30\tNome\tT"),
                        QStringLiteral("VALOR\t10\tValor\tT"), QStringLiteral("TIPO\t1\tTipo\tT")});
    painel.Apply();
    painel.show();
    const auto posicao = [&](const char *campo) {
        QWidget *c = painel.Control(QString::fromLatin1(campo));
        EXPECT_NE(c, nullptr) << campo;
        return c ? c->mapTo(&painel, QPoint(0, 0)) : QPoint();
    };
    const auto largura = [&](const char *campo) { return painel.Control(QString::fromLatin1(campo))->width(); };
    QCoreApplication::processEvents();
    EXPECT_LT(posicao("CODIGO").y(), posicao("NOME").y());
    EXPECT_EQ(largura("CODIGO"), largura("NOME"));

    painel.SetArrangement(RecordViewPanel::Arrangement::VerticalFitted);
    QCoreApplication::processEvents();
    EXPECT_LT(posicao("CODIGO").y(), posicao("NOME").y());
    EXPECT_LT(largura("CODIGO"), largura("NOME"));
    EXPECT_EQ(qobject_cast<QLineEdit *>(painel.Control(QStringLiteral("NOME")))->text(), QStringLiteral("Caneta"));

    painel.SetArrangement(RecordViewPanel::Arrangement::Horizontal);
    QCoreApplication::processEvents();
    EXPECT_EQ(posicao("CODIGO").y(), posicao("NOME").y());
    EXPECT_LT(posicao("CODIGO").x(), posicao("NOME").x());
    EXPECT_LT(posicao("NOME").x(), posicao("VALOR").x());
    EXPECT_GT(posicao("TIPO").y(), posicao("CODIGO").y());   // the fourth starts a new row
    q->Next();
    EXPECT_EQ(qobject_cast<QLineEdit *>(painel.Control(QStringLiteral("NOME")))->text(), QStringLiteral("Borracha"));
    EXPECT_EQ(painel.Title(QStringLiteral("valor")), QStringLiteral("Valor"));
}

TEST_F(DBGridTest, TheScreenOffersTheDropDownTakesTheChoiceAndRunsTheSearchButton)
{
    grid->SetSelected({QStringLiteral("CODIGO\t5\tCódigo\tT"), QStringLiteral("NOME\t20\tNome\tF"),
                       QStringLiteral("TIPO\t10\tTipo\tF")});
    grid->SetComboColumn(QStringLiteral("TIPO"), {{QStringLiteral("Acabado"), QStringLiteral("A")}, {QStringLiteral("Bruto"), QStringLiteral("B")}});
    // the drop-down offers what the screen gives for the row; the shown text keeps the fixed items
    grid->OnComboDropDown = [](const QString &campo) {
        return campo.compare(QStringLiteral("tipo"), Qt::CaseInsensitive) == 0
                   ? QList<QPair<QString, QVariant>>{{QStringLiteral("Bruto"), QStringLiteral("B")}}
                   : QList<QPair<QString, QVariant>>{};
    };
    QStringList escritas;
    bool recusa = true;
    grid->OnCellWrite = [&](const QString &campo, const QVariant &valor) {
        escritas << campo.toUpper() + QLatin1Char('=') + valor.toString() + QLatin1Char('@') + q->FieldByName(QStringLiteral("codigo")).AsString();
        return recusa;
    };
    const QModelIndex tipo = grid->model()->index(1, 2);
    grid->setCurrentIndex(tipo);
    grid->edit(tipo);
    auto *combo = grid->findChild<QComboBox *>();
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->itemData(0).toString(), QStringLiteral("B"));
    QTest::keyClick(combo, Qt::Key_Return);
    QCoreApplication::processEvents();
    // the screen took the choice on the row written to: the grid wrote nothing
    EXPECT_EQ(escritas, QStringList{QStringLiteral("TIPO=B@002")});
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(q->State(), DataSetState::Browse);
    // a choice the screen leaves to the grid is written
    recusa = false;
    EXPECT_TRUE(grid->model()->setData(grid->model()->index(0, 1), QStringLiteral("Lapis"), Qt::EditRole));
    EXPECT_EQ(q->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Lapis"));

    // the search button: a read-only editor with the action, which the screen can also run
    int buscas = 0;
    grid->SetEditButton(QStringLiteral("nome"), [&] { ++buscas; }, false);
    bool digita = true;
    EXPECT_TRUE(grid->HasEditButton(col("NOME"), &digita));
    EXPECT_FALSE(digita);
    EXPECT_FALSE(grid->HasEditButton(col("CODIGO")));
    const QModelIndex nome = grid->model()->index(0, col("NOME"));
    grid->setCurrentIndex(nome);
    grid->edit(nome);
    auto *editor = grid->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isReadOnly());
    ASSERT_EQ(editor->actions().size(), 1);
    editor->actions().first()->trigger();
    EXPECT_EQ(buscas, 1);
    EXPECT_TRUE(grid->ClickEditButton(QStringLiteral("NOME")));
    EXPECT_FALSE(grid->ClickEditButton(QStringLiteral("TIPO")));
    EXPECT_EQ(buscas, 2);
}

// The grid sizes its title row as Qt would for the titles shown: the title with the most lines
// sets it, whichever lines the columns have from one list to the next and with the sort arrow.
TEST_F(DBGridTest, TheTitleRowFitsTheTitleWithTheMostLines)
{
    QHeaderView qt(Qt::Horizontal);
    qt.setModel(grid->model());
    qt.setFont(grid->horizontalHeader()->font());
    const auto alturas = [&] {
        QCoreApplication::processEvents();
        return std::make_pair(grid->horizontalHeader()->sizeHint().height(), qt.sizeHint().height());
    };
    const auto [duasLinhas, qtDuas] = alturas();
    EXPECT_EQ(duasLinhas, qtDuas);
    EXPECT_EQ(grid->horizontalHeader()->height(), duasLinhas);
    EXPECT_EQ(grid->verticalHeader()->width(), 12);

    grid->SetSelected({QStringLiteral("CODIGO\t5\tCódigo\tT"), QStringLiteral("NOME\t20\tQuantidade~a Entregar\tF\tItem")});
    const auto [tresLinhas, qtTres] = alturas();
    EXPECT_EQ(tresLinhas, qtTres);
    EXPECT_GT(tresLinhas, duasLinhas);
    EXPECT_EQ(grid->horizontalHeader()->height(), tresLinhas);

    grid->SetSelected({QStringLiteral("CODIGO\t5\tCódigo\tT"), QStringLiteral("NOME\t20\tNome\tF")});
    const auto [umaLinha, qtUma] = alturas();
    EXPECT_EQ(umaLinha, qtUma);
    EXPECT_LT(umaLinha, duasLinhas);

    clickTitle(col("NOME"));
    qt.setSortIndicatorShown(true);
    const auto [comSeta, qtSeta] = alturas();
    EXPECT_EQ(comSeta, qtSeta);
}

// The titles as the header paints them: the text and the place of every title drawn.
class TitleRecorder : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_Header)
            if (const auto *h = qstyleoption_cast<const QStyleOptionHeader *>(option))
                drawn.append({h->text, h->rect});
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    mutable QList<std::pair<QString, QRect>> drawn;
};

// A group's title is drawn once across its neighbouring columns, above their own titles,
// never repeated and cut within each column's width; columns of another group or of none
// keep their title alone.
TEST_F(DBGridTest, AGroupTitleSpansItsColumnsOnce)
{
    grid->SetSelected({QStringLiteral("CODIGO\t5\tCódigo\tT"), QStringLiteral("NOME\t20\tPreço\tF\tSugestão"),
                       QStringLiteral("ATIVO\t3\t% Lucro\tF\tSugestão"), QStringLiteral("VALOR\t10\tValor\tF\tTotais")});
    QHeaderView *h = grid->horizontalHeader();
    TitleRecorder style;
    h->setStyle(&style);
    h->grab();
    h->setStyle(nullptr);

    const int left = h->sectionViewportPosition(col("NOME"));
    const int width = h->sectionSize(col("NOME")) + h->sectionSize(col("ATIVO"));
    QStringList texts;
    for (const auto &[text, rect] : std::as_const(style.drawn)) {
        texts << text;
        if (text == QStringLiteral("Sugestão")) {
            EXPECT_EQ(rect.left(), left);
            EXPECT_EQ(rect.width(), width);
        }
    }
    EXPECT_FALSE(texts.filter(QStringLiteral("Sugestão\n")).size()) << texts.join(u'|').toStdString();
    for (const char *title : {"Código", "Preço", "% Lucro", "Valor", "Totais", "Sugestão"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(title))) << title << ": " << texts.join(u'|').toStdString();
}

TEST_F(DBGridTest, ArrangementIsSavedAndRestored)
{
    grid->horizontalHeader()->moveSection(col("VALOR"), 0);
    grid->horizontalHeader()->resizeSection(col("NOME"), 30 * grid->CharWidth() + 8);
    EXPECT_EQ(grid->Columns().first().fieldName, QStringLiteral("VALOR"));
    EXPECT_EQ(grid->ColumnWidthChars(QStringLiteral("NOME")), 30);
    const QStringList layout = grid->SaveLayout();

    DBGrid other;
    other.SetDataSet(q.get());
    other.SetSelected({QStringLiteral("CODIGO\t5\tCódigo\tT"), QStringLiteral("NOME\t20\tNome\tF"),
                       QStringLiteral("ATIVO\t3\tAtivo\tF"), QStringLiteral("VALOR\t10\tValor\tF\tTotais")});
    other.LoadLayout(layout);
    QStringList order;
    for (const GridColumn &c : other.Columns())
        order << c.fieldName;
    EXPECT_EQ(order, (QStringList{QStringLiteral("VALOR"), QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("ATIVO")}));
    EXPECT_EQ(other.ColumnWidthChars(QStringLiteral("NOME")), 30);
    EXPECT_EQ(other.Columns().first().group, QStringLiteral("Totais"));
    // A field the layout does not know keeps its place; an unknown saved field is ignored.
    other.LoadLayout({QStringLiteral("Coluna1=NAOEXISTE;4"), QStringLiteral("Coluna2=ATIVO;6")});
    EXPECT_EQ(other.Columns().first().fieldName, QStringLiteral("ATIVO"));
    EXPECT_EQ(other.Columns().size(), 4);
}

// The cursor keeps its cell, and the view how far it is scrolled, while rows are written and the
// arrangement is loaded again (as the main window does after a width changes): a hidden column
// keeps its width and tells no change of it, whatever the header does with it as rows change.
TEST_F(DBGridTest, TheCursorKeepsItsCellAndTheViewItsScrollAsRowsAreWrittenAndTheArrangementReloaded)
{
    grid->SetSelected({QStringLiteral("CODIGO\t5\tCódigo\tT"), QStringLiteral("NOME\t20\tNome\tF"),
                       QStringLiteral("TIPO\t6\tTipo\tF"), QStringLiteral("ATIVO\t3\tAtivo\tF"),
                       QStringLiteral("VALOR\t10\tValor\tF"), QStringLiteral("SIGNAT\t30\tAssinatura\tF")});
    q->FieldByName(QStringLiteral("TIPO")).SetVisible(false);
    grid->RefreshColumns();
    ASSERT_TRUE(grid->isColumnHidden(col("TIPO")));
    grid->resize(260, 200);
    QStringList mudadas;
    QObject::connect(grid.get(), &DBGrid::columnWidthChanged, grid.get(), [&](const QString &campo) {
        mudadas << campo;
        grid->LoadLayout(grid->SaveLayout());
    });
    q->SetRecNo(2);
    const QModelIndex valor = grid->model()->index(1, col("VALOR"));
    grid->setCurrentIndex(valor);
    grid->scrollTo(valor);
    QCoreApplication::processEvents();
    const int rolagem = grid->horizontalScrollBar()->value();
    ASSERT_GT(rolagem, 0);

    const struct {
        const char *nome;
        std::function<void()> passo;
    } passos[] = {
        {"a row written", [&] {
             q->Edit();
             q->FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Borracha branca"));
             q->Post();
         }},
        {"a cell typed", [&] { ASSERT_TRUE(grid->model()->setData(valor, QStringLiteral("4,5"), Qt::EditRole)); }},
        {"the arrangement loaded again", [&] { grid->LoadLayout(grid->SaveLayout()); }},
        {"read-only and back", [&] {
             grid->SetReadOnly(true);
             grid->SetReadOnly(false);
         }},
    };
    for (const auto &p : passos) {
        SCOPED_TRACE(p.nome);
        p.passo();
        QCoreApplication::processEvents();
        EXPECT_EQ(mudadas, QStringList());
        EXPECT_EQ(grid->ColumnWidthChars(QStringLiteral("TIPO")), 6);
        EXPECT_EQ(grid->currentIndex(), valor);
        EXPECT_EQ(q->RecNo(), 2);
        EXPECT_EQ(grid->horizontalScrollBar()->value(), rolagem);
    }
    // a dataset opened again starts at its first column
    q->Close();
    q->Open();
    EXPECT_EQ(grid->currentIndex().column(), 0);
}

TEST_F(DBGridTest, BoundEditsShowAndWriteTheCurrentRow)
{
    DBEdit nome;
    nome.SetDataField(q.get(), QStringLiteral("NOME"));
    DBComboBox tipo;
    tipo.AddItem(QStringLiteral("Acabado"), QStringLiteral("A"));
    tipo.AddItem(QStringLiteral("Bruto"), QStringLiteral("B"));
    tipo.SetDataField(q.get(), QStringLiteral("TIPO"));
    DBDateEdit data;
    data.SetDataField(q.get(), QStringLiteral("DATA"));
    EXPECT_EQ(nome.text(), QStringLiteral("Caneta"));
    EXPECT_EQ(tipo.currentText(), QStringLiteral("Acabado"));
    EXPECT_EQ(data.date(), QDate(2024, 1, 5));
    q->Next();
    EXPECT_EQ(nome.text(), QStringLiteral("Borracha"));
    EXPECT_EQ(tipo.currentText(), QStringLiteral("Bruto"));

    nome.selectAll();
    QTest::keyClicks(&nome, "Goma");
    EXPECT_EQ(q->State(), DataSetState::Edit);
    tipo.SetValue(QStringLiteral("A"));
    data.setDate(QDate(2024, 3, 9));
    q->Post();
    EXPECT_EQ(q->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Goma"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("tipo")).AsString(), QStringLiteral("A"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("data")).AsDate(), QDate(2024, 3, 9));
    EXPECT_EQ(grid->CellText(1, col("NOME")), QStringLiteral("Goma"));
}

// The empty date (30/12/1899, a date or a date and time at midnight, as other programs store "no
// date") shows as nothing wherever a date shows, as a null does: in the grid, in the bound edits
// (the date picker no longer keeps the date of the row before) and in a print, with and without
// its display format. A day after it, or a time on it, is a real value. Nothing is written by
// showing it.
TEST_F(DBGridTest, AnEmptyDateShowsAsNothingInTheGridTheBoundEditsThePrintAndTheFieldsText)
{
    struct Linha {
        const char *nota;
        QString dia, momento;   // as shown
    };
    const Linha linhas[] = {
        {"a date", u"05/01/2024"_s, u"05/01/2024 14:25:36"_s},
        {"the empty date", QString(), QString()},
        {"null", QString(), QString()},
        {"the day after it, a time on it", u"31/12/1899"_s, u"30/12/1899 10:30:00"_s},
    };
    Query datas(&suite->Geral());
    datas.SQL().Add(u"SELECT n, CAST(d AS pg_catalog.date) AS dia, CAST(m AS timestamp) AS momento FROM (VALUES"
                    " (1, '2024-01-05', '2024-01-05 14:25:36'), (2, '1899-12-30', '1899-12-30 00:00:00'),"
                    " (3, NULL, NULL), (4, '1899-12-31', '1899-12-30 10:30:00')) v (n, d, m) ORDER BY n"_s);
    datas.Open();
    DBGrid grade;
    grade.SetDataSet(&datas);
    grade.SetSelected({u"DIA\t10\tDia\tF"_s, u"MOMENTO\t18\tMomento\tF"_s});
    DBEdit dia, momento;
    dia.SetDataField(&datas, u"DIA"_s);
    momento.SetDataField(&datas, u"MOMENTO"_s);
    DBDateEdit escolhido;
    escolhido.SetDataField(&datas, u"DIA"_s);
    const report::QueryPipeline impressao(u"datas"_s, &datas);
    int linha = 0;
    for (datas.First(); !datas.Eof(); datas.Next(), ++linha) {
        const Linha &l = linhas[linha];
        SCOPED_TRACE(l.nota);
        EXPECT_EQ(grade.CellText(linha, 0), l.dia);
        EXPECT_EQ(grade.CellText(linha, 1), l.momento);
        EXPECT_EQ(dia.text(), l.dia);
        EXPECT_EQ(momento.text(), l.momento);
        EXPECT_EQ(escolhido.text().trimmed(), l.dia);
        EXPECT_EQ(impressao.DisplayText(u"DIA"_s, QString()), l.dia);
        EXPECT_EQ(impressao.DisplayText(u"DIA"_s, u"dd/mm/yyyy"_s), l.dia);
        EXPECT_EQ(impressao.DisplayText(u"MOMENTO"_s, u"dd/mm/yyyy hh:nn:ss"_s), l.momento);
        EXPECT_EQ(report::FormatValue(datas.FieldByName(u"DIA"_s).Value(), QString()), l.dia);
        EXPECT_EQ(datas.FieldByName(u"DIA"_s).DisplayText(), l.dia);
        EXPECT_EQ(datas.FieldByName(u"MOMENTO"_s).DisplayText(), l.momento);
    }
    EXPECT_EQ(datas.State(), DataSetState::Browse);
    EXPECT_FALSE(datas.UpdatesPending());
}

// Frozen columns stay at the left, showing their rows, while the other columns scroll sideways
// under them; the cursor brings a scrolling cell out from under them, a frozen cell is never
// edited, and a click there moves the cursor to its row.
TEST_F(DBGridTest, FrozenColumnsStayInSightWhenTheOthersScrollSideways)
{
    grid->SetColumnWidthChars(QStringLiteral("ATIVO"), 12);
    grid->SetColumnWidthChars(QStringLiteral("VALOR"), 18);
    grid->SetFrozenColumns(2);
    // room right of the frozen columns for the wider of the two others, not for both
    const int room = qMax(grid->columnWidth(col("ATIVO")), grid->columnWidth(col("VALOR"))) + 10;
    grid->resize(grid->FrozenWidth() + room + grid->verticalHeader()->width() + 2 * grid->frameWidth(), 200);
    QCoreApplication::processEvents();
    ASSERT_EQ(grid->viewport()->width(), grid->FrozenWidth() + room);
    auto *frozen = grid->findChild<QTableView *>(QStringLiteral("FrozenColumns"));
    ASSERT_NE(frozen, nullptr);
    ASSERT_TRUE(frozen->isVisible());
    // the first two columns, as wide as in the grid, and nothing else
    EXPECT_EQ(grid->FrozenWidth(), grid->columnWidth(col("CODIGO")) + grid->columnWidth(col("NOME")));
    EXPECT_EQ(frozen->width(), grid->FrozenWidth());
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(frozen->isColumnHidden(c), c >= 2) << c;
    const QRect cells = grid->viewport()->geometry();
    EXPECT_EQ(frozen->viewport()->mapTo(grid.get(), QPoint(0, 0)), cells.topLeft());

    // scrolled to the far right: the grid's own first columns have gone left, yet the user
    // still reads them at the left of the cells
    QScrollBar *sideways = grid->horizontalScrollBar();
    ASSERT_GT(sideways->maximum(), grid->columnWidth(col("CODIGO")));
    sideways->setValue(sideways->maximum());
    QCoreApplication::processEvents();
    EXPECT_LT(grid->visualRect(grid->model()->index(0, col("CODIGO"))).right(), 0);
    const QPoint firstCell = cells.topLeft() + QPoint(4, grid->rowHeight(0) / 2);
    EXPECT_EQ(grid->childAt(firstCell), frozen->viewport());
    EXPECT_EQ(frozen->indexAt(frozen->viewport()->mapFrom(grid.get(), firstCell)).data().toString(), QStringLiteral("001"));
    const QPoint secondRowName = cells.topLeft() + QPoint(grid->columnWidth(col("CODIGO")) + 4, grid->rowHeight(0) * 3 / 2);
    EXPECT_EQ(frozen->indexAt(frozen->viewport()->mapFrom(grid.get(), secondRowName)).data().toString(),
              QStringLiteral("Borracha"));
    EXPECT_GE(grid->visualRect(grid->model()->index(0, col("VALOR"))).left(), grid->FrozenWidth());

    // the cursor walking left: a scrolling cell comes out from under the frozen ones; a
    // frozen cell is in sight where it is, nothing scrolls
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, col("VALOR")));
    QTest::keyClick(grid.get(), Qt::Key_Left);
    ASSERT_EQ(grid->currentIndex().column(), col("ATIVO"));
    EXPECT_GE(grid->visualRect(grid->currentIndex()).left(), grid->FrozenWidth());
    const int before = sideways->value();
    QTest::keyClick(grid.get(), Qt::Key_Left);
    ASSERT_EQ(grid->currentIndex().column(), col("NOME"));
    EXPECT_EQ(sideways->value(), before);

    // typing on a frozen cell changes nothing; on a scrolling one it opens the editor
    QTest::keyClicks(grid.get(), "Z");
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->viewport()->findChild<QLineEdit *>(), nullptr);
    EXPECT_EQ(q->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Caneta"));
    EXPECT_FALSE(q->Editing());
    grid->setCurrentIndex(grid->model()->index(0, col("ATIVO")));
    QTest::keyClicks(grid.get(), "F");
    QCoreApplication::processEvents();
    EXPECT_NE(grid->viewport()->findChild<QLineEdit *>(), nullptr);
    QTest::keyClick(grid->viewport()->findChild<QLineEdit *>(), Qt::Key_Escape);

    // a click on a frozen cell moves the query to its row
    QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, frozen->visualRect(frozen->model()->index(2, 0)).center());
    EXPECT_EQ(q->RecNo(), 3);
    EXPECT_EQ(grid->currentIndex().row(), 2);

    // a frozen column made wider widens the frozen part; none frozen: the view goes away
    grid->SetColumnWidthChars(QStringLiteral("CODIGO"), 9);
    EXPECT_EQ(frozen->columnWidth(col("CODIGO")), grid->columnWidth(col("CODIGO")));
    EXPECT_EQ(frozen->width(), grid->FrozenWidth());
    grid->SetFrozenColumns(0);
    EXPECT_FALSE(frozen->isVisible());
    EXPECT_EQ(grid->FrozenWidth(), 0);
}

} // namespace
