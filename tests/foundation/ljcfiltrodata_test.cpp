#include "foundation/ljcfiltrodata.h"
#include "foundation/ljcitemfiltrodata.h"

#include "platform/data/query.h"
#include "platform/exception.h"
#include "support/testdb.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Bound {
    bool ticked = false;
    QDateTime date;   // null: the picker is empty
};

// A filter with one row per date column, as the search screens build it.
struct FilterForm {
    TljFiltroData filtro;
    QTreeWidgetItem *AddColumn(const QString &caption, const QString &expressao, const QString &name)
    {
        auto *ini = new TljItemFiltroData(nullptr, QStringLiteral("ifd") + name + QStringLiteral("Ini"));
        auto *fim = new TljItemFiltroData(nullptr, QStringLiteral("ifd") + name + QStringLiteral("Fim"));
        ini->SetExpressao(expressao);
        fim->SetExpressao(expressao);
        return filtro.AddRow(caption, ini, fim);
    }
    void Set(int row, const Bound &s, const Bound &e)
    {
        filtro.StartItem(row)->SetDateTime(s.date);
        filtro.StartItem(row)->SetChecked(s.ticked);
        filtro.EndItem(row)->SetDateTime(e.date);
        filtro.EndItem(row)->SetChecked(e.ticked);
    }
};

QDateTime At(int d, int m, int y, int hh = 0, int mm = 0, int ss = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hh, mm, ss));
}

} // namespace

TEST(TljFiltroData, ConditionsAndSummariesOfTheTickedBounds)
{
    const QString startOnly = QStringLiteral("INV.DATCRI >= TO_DATE('01/02/2024','DD/MM/YYYY')");
    const QString endOnly = QStringLiteral("INV.DATCRI <= TO_DATE('05/02/2024 23:59:59','DD/MM/YYYY HH24:MI:SS')");
    const struct {
        Bound s, e;
        bool aceitaNulo;
        QString condition;   // empty: nothing appended
        QString summary;
    } cases[] = {
        {{}, {}, true, {}, QStringLiteral("<Sem Filtro>")},
        {{false, At(1, 2, 2024)}, {false, At(5, 2, 2024)}, true, {}, QStringLiteral("<Sem Filtro>")},
        {{true, At(1, 2, 2024)}, {}, true, startOnly, QStringLiteral("Desde 01/02/2024 00:00:00 ")},
        {{}, {true, At(5, 2, 2024)}, true, endOnly, QStringLiteral("Até 05/02/2024 00:00:00")},
        {{true, At(1, 2, 2024)}, {true, At(5, 2, 2024)}, true, startOnly + QStringLiteral(" AND ") + endOnly,
         QStringLiteral("Desde 01/02/2024 00:00:00 Até 05/02/2024 00:00:00")},
        {{true, At(1, 2, 2024, 8, 30)}, {true, At(5, 2, 2024, 18, 0, 15)}, true,
         QStringLiteral("INV.DATCRI >= TO_DATE('01/02/2024 08:30:00','DD/MM/YYYY HH24:MI:SS') AND "
                        "INV.DATCRI <= TO_DATE('05/02/2024 18:00:15','DD/MM/YYYY HH24:MI:SS')"),
         QStringLiteral("Desde 01/02/2024 08:30:00 Até 05/02/2024 18:00:15")},
        // the same day on both sides is in order
        {{true, At(5, 2, 2024, 10)}, {true, At(5, 2, 2024)}, true,
         QStringLiteral("INV.DATCRI >= TO_DATE('05/02/2024 10:00:00','DD/MM/YYYY HH24:MI:SS') AND "
                        "INV.DATCRI <= TO_DATE('05/02/2024 23:59:59','DD/MM/YYYY HH24:MI:SS')"),
         QStringLiteral("Desde 05/02/2024 10:00:00 Até 05/02/2024 00:00:00")},
        // a ticked bound without a date asks for null; the other bound no longer counts
        {{true, {}}, {true, At(5, 2, 2024)}, true, QStringLiteral("INV.DATCRI IS NULL "), QStringLiteral("Igual a Nulo")},
        {{true, At(1, 2, 2024)}, {true, {}}, true, QStringLiteral("INV.DATCRI IS NULL "), QStringLiteral("Igual a Nulo")},
        // AceitaNulo changes only the summary
        {{true, {}}, {}, false, QStringLiteral("INV.DATCRI IS NULL "), QStringLiteral("<Sem Filtro>")},
        {{true, At(1, 2, 2024)}, {true, {}}, false, QStringLiteral("INV.DATCRI IS NULL "),
         QStringLiteral("Desde 01/02/2024 00:00:00 ")},
    };
    int n = 0;
    for (const auto &c : cases) {
        FilterForm f;
        f.AddColumn(QStringLiteral("Criação"), QStringLiteral("INV.DATCRI"), QStringLiteral("Criacao"));
        f.filtro.StartItem(0)->SetAceitaNulo(c.aceitaNulo);
        f.filtro.EndItem(0)->SetAceitaNulo(c.aceitaNulo);
        f.Set(0, c.s, c.e);
        QStringList conditions;
        f.filtro.MontaCondicoes(conditions);
        EXPECT_EQ(conditions, c.condition.isEmpty() ? QStringList() : QStringList{c.condition}) << "case " << n;
        EXPECT_EQ(f.filtro.Summary(0), c.summary) << "case " << n;
        ++n;
    }
}

TEST(TljFiltroData, DatesOutOfOrderNameTheRowAndKeepEarlierConditions)
{
    FilterForm f;
    f.AddColumn(QStringLiteral("Encerramento"), QStringLiteral("INV.DATENC"), QStringLiteral("Encerramento"));
    f.AddColumn(QStringLiteral("Criação"), QStringLiteral("INV.DATCRI"), QStringLiteral("Criacao"));
    f.Set(0, {true, At(1, 3, 2024)}, {});
    f.Set(1, {true, At(5, 2, 2024)}, {true, At(4, 2, 2024, 23, 59)});
    QStringList conditions{QStringLiteral("INV.CODFIL = '001'")};
    try {
        f.filtro.MontaCondicoes(conditions);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("As datas devem estar em ordem cronológica em Criação"));
    }
    EXPECT_EQ(conditions, (QStringList{QStringLiteral("INV.CODFIL = '001'"),
                                       QStringLiteral("INV.DATENC >= TO_DATE('01/03/2024','DD/MM/YYYY')")}));
}

TEST(TljFiltroData, TickingABoundEnablesItsPickerAndUpdatesTheSummary)
{
    FilterForm f;
    f.AddColumn(QStringLiteral("Criação"), QStringLiteral("INV.DATCRI"), QStringLiteral("Criacao"));
    f.filtro.show();
    TljItemFiltroData *ini = f.filtro.StartItem(0);
    EXPECT_EQ(ini->objectName(), QStringLiteral("ifdCriacaoIni"));
    auto *ck = f.filtro.findChild<QCheckBox *>(QStringLiteral("ckifdCriacaoIni"));
    auto *dt = f.filtro.findChild<QDateTimeEdit *>(QStringLiteral("dtifdCriacaoIni"));
    ASSERT_NE(ck, nullptr);
    ASSERT_NE(dt, nullptr);
    EXPECT_FALSE(dt->isEnabled());
    EXPECT_EQ(f.filtro.Summary(0), QStringLiteral("<Sem Filtro>"));

    QTest::mouseClick(ck, Qt::LeftButton, {}, QPoint(7, 7));
    EXPECT_TRUE(ini->Checked());
    EXPECT_TRUE(dt->isEnabled());
    EXPECT_EQ(f.filtro.Summary(0), QStringLiteral("Igual a Nulo"));   // ticked, still no date

    dt->setDateTime(At(1, 2, 2024, 7, 5, 9));
    EXPECT_EQ(f.filtro.Summary(0), QStringLiteral("Desde 01/02/2024 07:05:09 "));
    ini->SetDisplayFormat(QStringLiteral("DD/MM/YY"));
    dt->setDateTime(At(2, 2, 2024));
    EXPECT_EQ(f.filtro.Summary(0), QStringLiteral("Desde 02/02/24 "));

    // two-digit years typed in the picker are read from 1950 on
    for (const auto &[typed, year] : {std::pair{"49", 2049}, std::pair{"50", 1950}}) {
        dt->setDateTime(At(3, 4, 2024));
        dt->setFocus();
        dt->setSelectedSection(QDateTimeEdit::YearSection);
        QTest::keyClicks(dt, typed);
        QTest::keyClick(dt, Qt::Key_Return);
        EXPECT_EQ(ini->DateTime().date(), QDate(year, 4, 3)) << typed;
    }

    QTest::mouseClick(ck, Qt::LeftButton, {}, QPoint(7, 7));
    EXPECT_FALSE(dt->isEnabled());
    EXPECT_EQ(f.filtro.Summary(0), QStringLiteral("<Sem Filtro>"));
}

TEST(TljFiltroData, EnterMovesToTheNextBound)
{
    FilterForm f;
    f.AddColumn(QStringLiteral("Criação"), QStringLiteral("INV.DATCRI"), QStringLiteral("Criacao"));
    f.AddColumn(QStringLiteral("Encerramento"), QStringLiteral("INV.DATENC"), QStringLiteral("Encerramento"));
    f.filtro.show();
    const char *order[] = {"ckifdCriacaoIni", "ckifdCriacaoFim", "ckifdEncerramentoIni", "ckifdEncerramentoFim"};
    for (int i = 0; i + 1 < 4; ++i) {
        auto *from = f.filtro.findChild<QCheckBox *>(QString::fromLatin1(order[i]));
        ASSERT_NE(from, nullptr);
        QTest::keyClick(from, Qt::Key_Return);
        ASSERT_NE(f.filtro.focusWidget(), nullptr) << order[i];
        EXPECT_EQ(f.filtro.focusWidget()->objectName(), QString::fromLatin1(order[i + 1]));
    }
}

// The end day's last second belongs to the range on the server too (a date-only TO_DATE
// would drop every row of the end day after midnight).
TEST(TljFiltroData, ConditionsSelectTheRightRowsOnTheServer)
{
    DatabaseSuite db(QStringLiteral("filtrodata"));
    db.Exec(QStringLiteral("CREATE TABLE tt_inv_teste (codinv integer, datcri timestamp)"));
    db.Exec(QStringLiteral("INSERT INTO tt_inv_teste VALUES (1, '2024-01-31 23:59:59'), (2, '2024-02-01 00:00:00'),"
                           " (3, '2024-02-05 18:30:00'), (4, '2024-02-05 23:59:59'), (5, '2024-02-06 00:00:00'),"
                           " (6, NULL)"));
    const struct { Bound s, e; QList<int> rows; } cases[] = {
        {{true, At(1, 2, 2024)}, {true, At(5, 2, 2024)}, {2, 3, 4}},
        {{true, At(1, 2, 2024, 12)}, {}, {3, 4, 5}},
        {{}, {true, At(5, 2, 2024, 18, 30)}, {1, 2, 3}},
        {{true, {}}, {}, {6}},
    };
    for (const auto &c : cases) {
        FilterForm f;
        f.AddColumn(QStringLiteral("Criação"), QStringLiteral("INV.DATCRI"), QStringLiteral("Criacao"));
        f.Set(0, c.s, c.e);
        QStringList conditions;
        f.filtro.MontaCondicoes(conditions);
        ASSERT_EQ(conditions.size(), 1);
        Query q(&db.Geral());
        q.SQL().Add(QStringLiteral("SELECT INV.CODINV FROM tt_inv_teste INV WHERE ") + conditions.first());
        q.SQL().Add(QStringLiteral("ORDER BY INV.CODINV"));
        q.Open();
        QList<int> rows;
        for (q.First(); !q.Eof(); q.Next())
            rows << q.FieldByName(QStringLiteral("codinv")).AsInteger();
        EXPECT_EQ(rows, c.rows) << conditions.first().toStdString();
    }
}
