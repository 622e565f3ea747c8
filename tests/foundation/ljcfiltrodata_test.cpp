/*
 * Checks a date filter from the widgets the user works with down to the rows its SQL conditions
 * select. A small form helper adds rows of two bounds, sets them directly or leaves them to
 * simulated keys and clicks, and MontaCondicoes then appends the conditions to a list. Some tests
 * compare only these texts and the summaries; others also run the conditions on a database of
 * their own, with rows placed just inside and just outside each limit. The forms must be shown
 * before keys or clicks are sent, and the conditions are read only after the bounds are set.
 */
#include "foundation/ljcfiltrodata.h"
#include "foundation/ljcitemfiltrodata.h"

#include "platform/data/query.h"
#include "platform/exception.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDate>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTest>
#include <QTime>
#include <QTreeWidgetItem>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// GoogleTest finds this printer by argument-dependent lookup, which searches the namespace of
// QDateTime. It therefore stands in the global namespace, outside the unnamed one below.
static void PrintTo(const QDateTime &d, std::ostream *os)
{
    *os << (d.isValid() ? d.toString(u"dd/MM/yyyy HH:mm:ss"_s).toStdString() : std::string("(empty)"));
}

namespace {

// A bound written as {} is unticked and empty, while {true, {}} is ticked without a date, which is
// how the filter is asked for null.
struct Bound {
    bool ticked = false;
    QDateTime date;   // null: the picker is empty
};

// A filter with one row per date column, as the search screens build it.
struct FilterForm {
    TljFiltroData filtro;
    // Both bounds get the same SQL expression. The name "Criacao" gives the items ifdCriacaoIni
    // and ifdCriacaoFim, and the child widgets are looked up later by these names.
    QTreeWidgetItem *AddColumn(const QString &caption, const QString &expressao, const QString &name)
    {
        auto *ini = new TljItemFiltroData(nullptr, u"ifd"_s + name + u"Ini"_s);
        auto *fim = new TljItemFiltroData(nullptr, u"ifd"_s + name + u"Fim"_s);
        ini->SetExpressao(expressao);
        fim->SetExpressao(expressao);
        return filtro.AddRow(caption, ini, fim);
    }
    // Sets both bounds of a row without the user interface. The default Bound unticks its side and
    // empties its picker, so nothing remains from earlier values.
    void Set(int row, const Bound &s, const Bound &e)
    {
        filtro.StartItem(row)->SetDateTime(s.date);
        filtro.StartItem(row)->SetChecked(s.ticked);
        filtro.EndItem(row)->SetDateTime(e.date);
        filtro.EndItem(row)->SetChecked(e.ticked);
    }
};

// The arguments run day, month, year, and a time left out means midnight, which the filter treats
// as a date without a time.
QDateTime At(int d, int m, int y, int hh = 0, int mm = 0, int ss = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hh, mm, ss));
}

QString Dmy(const QDate &d)
{
    return d.toString(u"dd/MM/yyyy"_s);
}

// The check box and the picker of a bound, by their names.
struct BoundWidgets {
    QCheckBox *ck;
    QDateTimeEdit *dt;
};

// The widgets are named after the item with "ck" or "dt" in front, as in ckifdCriacaoIni. A
// pointer is null when no such child exists, so callers check before use.
BoundWidgets Widgets(const TljFiltroData &filtro, const QString &item)
{
    return {filtro.findChild<QCheckBox *>(u"ck"_s + item), filtro.findChild<QDateTimeEdit *>(u"dt"_s + item)};
}

// Ticks a bound with the space bar, as a user does; the picker takes the focus.
void Tick(const BoundWidgets &w)
{
    QTest::keyClick(w.ck, Qt::Key_Space);
}

// Clicks the picker's drop-down button and returns the calendar it opened (null when none).
QCalendarWidget *OpenCalendar(QDateTimeEdit *dt)
{
    // The drop-down button is not a widget of its own. Its place is asked from the style with the
    // option of an editable combo box, the form in which Qt draws a date edit with a calendar, so
    // the click lands right under any style.
    QStyleOptionComboBox opt;
    opt.initFrom(dt);
    opt.editable = true;
    opt.subControls = QStyle::SC_All;
    const QRect arrow = dt->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, dt);
    QTest::mouseClick(dt, Qt::LeftButton, {}, arrow.center());
    // The calendar is a child of the popup window that the click opened, not of the filter, so it
    // is looked up through the application.
    QWidget *popup = QApplication::activePopupWidget();
    return popup ? popup->findChild<QCalendarWidget *>() : nullptr;
}

// The days are shown by an inner table that Qt gives this name. Keys and clicks must go to that
// table and not to the calendar around it.
QTableView *CalendarDays(QCalendarWidget *calendar)
{
    return calendar->findChild<QTableView *>(u"qt_calendar_calendarview"_s);
}

// Clicks a day of the month the calendar shows; days 14 to 22 appear once on every page.
void ClickDay(QCalendarWidget *calendar, int day)
{
    // A failed ASSERT or FAIL here leaves only this function and the calling test goes on, so
    // callers check the effect of the click themselves.
    QTableView *view = CalendarDays(calendar);
    ASSERT_NE(view, nullptr);
    // The cells are searched row by row and the first with the wanted text is clicked. A page also
    // shows days of the neighbouring months, so a low or high number could hit the wrong month.
    const QAbstractItemModel *m = view->model();
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->index(r, c).data().toString() == QString::number(day)) {
                // Mouse events of an item view belong to its viewport, and visualRect gives the
                // cell's place in the viewport's coordinates.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(m->index(r, c)).center());
                return;
            }
    FAIL() << "day " << day << " not shown";
}

// A table of creation dates on the suite's database; returns the codes the conditions select.
struct DatedRows {
    // Only a reference is kept, so the suite must outlive this object. The constructor creates the
    // table, which allows one such object for each database.
    DatabaseSuite &db;
    DatedRows(DatabaseSuite &suite, const QList<QPair<int, QDateTime>> &rows) : db(suite)
    {
        db.Exec(u"CREATE TABLE tt_inv_datas (codinv integer, datcri timestamp)"_s);
        // An invalid date is written as NULL without quotes; the others go in as text down to the
        // second.
        for (const auto &[code, when] : rows)
            db.Exec(u"INSERT INTO tt_inv_datas VALUES (%1, %2)"_s.arg(code).arg(
                when.isValid() ? u"'"_s + when.toString(u"yyyy-MM-dd HH:mm:ss"_s) + u"'"_s : u"NULL"_s));
    }
    // The table has the alias INV because the filter's expressions are written as INV.DATCRI. At
    // least one condition is needed, since an empty list would leave WHERE with nothing after it.
    QList<int> Select(const QStringList &conditions) const
    {
        Query q(&db.Geral());
        q.SQL().Add(u"SELECT INV.CODINV FROM tt_inv_datas INV WHERE "_s + conditions.join(u" AND "_s));
        q.SQL().Add(u"ORDER BY INV.CODINV"_s);
        q.Open();
        QList<int> codes;
        for (q.First(); !q.Eof(); q.Next())
            codes << q.FieldByName(u"codinv"_s).AsInteger();
        return codes;
    }
};

} // namespace

TEST(TljFiltroData, ConditionsAndSummariesOfTheTickedBounds)
{
    // A bound at midnight is written without a time. The end bound then counts to the last second
    // of its day, so 05/02/2024 becomes 05/02/2024 23:59:59, while the summary goes on showing
    // 00:00:00.
    const QString startOnly = u"INV.DATCRI >= TO_DATE('01/02/2024','DD/MM/YYYY')"_s;
    const QString endOnly = u"INV.DATCRI <= TO_DATE('05/02/2024 23:59:59','DD/MM/YYYY HH24:MI:SS')"_s;
    // A range gives one text with both halves joined by AND, not two entries. A start at 10:00
    // with an end at midnight of the same day is accepted, because that end reaches to 23:59:59.
    const struct {
        Bound s, e;
        bool aceitaNulo;
        QString condition;   // empty: nothing appended
        QString summary;
    } cases[] = {
        {{}, {}, true, {}, u"<Sem Filtro>"_s},
        {{false, At(1, 2, 2024)}, {false, At(5, 2, 2024)}, true, {}, u"<Sem Filtro>"_s},
        {{true, At(1, 2, 2024)}, {}, true, startOnly, u"Desde 01/02/2024 00:00:00 "_s},
        {{}, {true, At(5, 2, 2024)}, true, endOnly, u"Até 05/02/2024 00:00:00"_s},
        {{true, At(1, 2, 2024)}, {true, At(5, 2, 2024)}, true, startOnly + u" AND "_s + endOnly,
         u"Desde 01/02/2024 00:00:00 Até 05/02/2024 00:00:00"_s},
        {{true, At(1, 2, 2024, 8, 30)}, {true, At(5, 2, 2024, 18, 0, 15)}, true,
         u"INV.DATCRI >= TO_DATE('01/02/2024 08:30:00','DD/MM/YYYY HH24:MI:SS') AND "
          "INV.DATCRI <= TO_DATE('05/02/2024 18:00:15','DD/MM/YYYY HH24:MI:SS')"_s,
         u"Desde 01/02/2024 08:30:00 Até 05/02/2024 18:00:15"_s},
        // the same day on both sides is in order
        {{true, At(5, 2, 2024, 10)}, {true, At(5, 2, 2024)}, true,
         u"INV.DATCRI >= TO_DATE('05/02/2024 10:00:00','DD/MM/YYYY HH24:MI:SS') AND "
          "INV.DATCRI <= TO_DATE('05/02/2024 23:59:59','DD/MM/YYYY HH24:MI:SS')"_s,
         u"Desde 05/02/2024 10:00:00 Até 05/02/2024 00:00:00"_s},
        // a ticked bound without a date asks for null; the other bound no longer counts
        {{true, {}}, {true, At(5, 2, 2024)}, true, u"INV.DATCRI IS NULL "_s, u"Igual a Nulo"_s},
        {{true, At(1, 2, 2024)}, {true, {}}, true, u"INV.DATCRI IS NULL "_s, u"Igual a Nulo"_s},
        // AceitaNulo changes only the summary
        {{true, {}}, {}, false, u"INV.DATCRI IS NULL "_s, u"<Sem Filtro>"_s},
        {{true, At(1, 2, 2024)}, {true, {}}, false, u"INV.DATCRI IS NULL "_s,
         u"Desde 01/02/2024 00:00:00 "_s},
    };
    int n = 0;
    for (const auto &c : cases) {
        FilterForm f;
        f.AddColumn(u"Criação"_s, u"INV.DATCRI"_s, u"Criacao"_s);
        // Both bounds get the same setting, so either one can be the empty one in a case.
        f.filtro.StartItem(0)->SetAceitaNulo(c.aceitaNulo);
        f.filtro.EndItem(0)->SetAceitaNulo(c.aceitaNulo);
        f.Set(0, c.s, c.e);
        QStringList conditions;
        f.filtro.MontaCondicoes(conditions);
        // An unticked row must add no entry at all; an empty text in the list would spoil the
        // joined WHERE.
        EXPECT_EQ(conditions, c.condition.isEmpty() ? QStringList() : QStringList{c.condition}) << "case " << n;
        EXPECT_EQ(f.filtro.Summary(0), c.summary) << "case " << n;
        ++n;
    }
}

TEST(TljFiltroData, DatesOutOfOrderNameTheRowAndKeepEarlierConditions)
{
    FilterForm f;
    f.AddColumn(u"Encerramento"_s, u"INV.DATENC"_s, u"Encerramento"_s);
    f.AddColumn(u"Criação"_s, u"INV.DATCRI"_s, u"Criacao"_s);
    f.Set(0, {true, At(1, 3, 2024)}, {});
    // The end is one minute before the start, 04/02 23:59 against 05/02 00:00. It carries a time,
    // so it is not stretched to the end of its day.
    f.Set(1, {true, At(5, 2, 2024)}, {true, At(4, 2, 2024, 23, 59)});
    QStringList conditions{u"INV.CODFIL = '001'"_s};
    try {
        f.filtro.MontaCondicoes(conditions);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        // The message ends with the caption of the offending row, here the second one.
        EXPECT_EQ(e.Message(), u"As datas devem estar em ordem cronológica em Criação"_s);
    }
    // The rows are handled in order and each condition is appended at once. When the second row
    // throws, the entry that was there before and the one of the first row remain in the list.
    EXPECT_EQ(conditions, (QStringList{u"INV.CODFIL = '001'"_s,
                                       u"INV.DATENC >= TO_DATE('01/03/2024','DD/MM/YYYY')"_s}));
}

TEST(TljFiltroData, TickingABoundEnablesItsPickerAndUpdatesTheSummary)
{
    FilterForm f;
    f.AddColumn(u"Criação"_s, u"INV.DATCRI"_s, u"Criacao"_s);
    f.filtro.show();
    TljItemFiltroData *ini = f.filtro.StartItem(0);
    EXPECT_EQ(ini->objectName(), u"ifdCriacaoIni"_s);
    auto *ck = f.filtro.findChild<QCheckBox *>(u"ckifdCriacaoIni"_s);
    auto *dt = f.filtro.findChild<QDateTimeEdit *>(u"dtifdCriacaoIni"_s);
    ASSERT_NE(ck, nullptr);
    ASSERT_NE(dt, nullptr);
    // An unticked bound has its picker disabled, so no date can be entered that would not count.
    EXPECT_FALSE(dt->isEnabled());
    EXPECT_EQ(f.filtro.Summary(0), u"<Sem Filtro>"_s);

    // A check box reacts only over its box and label, so the click is aimed near the upper left
    // corner instead of the centre of the widget.
    QTest::mouseClick(ck, Qt::LeftButton, {}, QPoint(7, 7));
    EXPECT_TRUE(ini->Checked());
    EXPECT_TRUE(dt->isEnabled());
    EXPECT_EQ(f.filtro.Summary(0), u"Igual a Nulo"_s);   // ticked, still no date

    // The date is set on the picker itself, as if entered there, and the summary must follow
    // without a further call.
    dt->setDateTime(At(1, 2, 2024, 7, 5, 9));
    EXPECT_EQ(f.filtro.Summary(0), u"Desde 01/02/2024 07:05:09 "_s);
    // The display format also governs the summary: with a two-digit year and no time part, 2
    // February 2024 is shown as 02/02/24.
    ini->SetDisplayFormat(u"DD/MM/YY"_s);
    dt->setDateTime(At(2, 2, 2024));
    EXPECT_EQ(f.filtro.Summary(0), u"Desde 02/02/24 "_s);

    // two-digit years typed in the picker are read from 1950 on
    for (const auto &[typed, year] : {std::pair{"49", 2049}, std::pair{"50", 1950}}) {
        // Each pass starts again from 3 April 2024, so the year typed before has no influence, and
        // day and month must come through unchanged.
        dt->setDateTime(At(3, 4, 2024));
        dt->setFocus();
        // Only the year section is selected, so the two digits replace the year and nothing else.
        dt->setSelectedSection(QDateTimeEdit::YearSection);
        QTest::keyClicks(dt, typed);
        QTest::keyClick(dt, Qt::Key_Return);
        EXPECT_EQ(ini->DateTime().date(), QDate(year, 4, 3)) << typed;
    }

    // The picker still holds a date at this point, yet an unticked bound no longer counts in the
    // summary.
    QTest::mouseClick(ck, Qt::LeftButton, {}, QPoint(7, 7));
    EXPECT_FALSE(dt->isEnabled());
    EXPECT_EQ(f.filtro.Summary(0), u"<Sem Filtro>"_s);
}

TEST(TljFiltroData, EnterMovesToTheNextBound)
{
    FilterForm f;
    f.AddColumn(u"Criação"_s, u"INV.DATCRI"_s, u"Criacao"_s);
    f.AddColumn(u"Encerramento"_s, u"INV.DATENC"_s, u"Encerramento"_s);
    f.filtro.show();
    // Enter goes from the start to the end bound and then to the next row. No bound is ticked, so
    // the disabled pickers cannot take the focus and the path runs over the check boxes alone.
    const char *order[] = {"ckifdCriacaoIni", "ckifdCriacaoFim", "ckifdEncerramentoIni", "ckifdEncerramentoFim"};
    // Four check boxes make three steps, so the last one is only a destination.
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
    // The database has its own name, so its table does not meet those of the other tests.
    DatabaseSuite db(u"filtrodata"_s);
    db.Exec(u"CREATE TABLE tt_inv_teste (codinv integer, datcri timestamp)"_s);
    // Rows 1 and 5 lie just outside the range from 1 to 5 February: one is a second too early, the
    // other falls on the first second after it. Row 6 has no date.
    db.Exec(u"INSERT INTO tt_inv_teste VALUES (1, '2024-01-31 23:59:59'), (2, '2024-02-01 00:00:00'),"
            " (3, '2024-02-05 18:30:00'), (4, '2024-02-05 23:59:59'), (5, '2024-02-06 00:00:00'),"
            " (6, NULL)"_s);
    // Starting at 12:00 drops row 2, which lies at midnight, and ending at 18:30 still includes
    // row 3, which has exactly that time. Row 6 appears only when null is asked for, as a
    // comparison with NULL is never true. These results need a TO_DATE in the database that keeps
    // the time of day.
    const struct { Bound s, e; QList<int> rows; } cases[] = {
        {{true, At(1, 2, 2024)}, {true, At(5, 2, 2024)}, {2, 3, 4}},
        {{true, At(1, 2, 2024, 12)}, {}, {3, 4, 5}},
        {{}, {true, At(5, 2, 2024, 18, 30)}, {1, 2, 3}},
        {{true, {}}, {}, {6}},
    };
    for (const auto &c : cases) {
        FilterForm f;
        f.AddColumn(u"Criação"_s, u"INV.DATCRI"_s, u"Criacao"_s);
        f.Set(0, c.s, c.e);
        QStringList conditions;
        f.filtro.MontaCondicoes(conditions);
        // The list must hold exactly one entry, because first() below may not be called on an
        // empty list.
        ASSERT_EQ(conditions.size(), 1);
        Query q(&db.Geral());
        q.SQL().Add(u"SELECT INV.CODINV FROM tt_inv_teste INV WHERE "_s + conditions.first());
        q.SQL().Add(u"ORDER BY INV.CODINV"_s);
        q.Open();
        QList<int> rows;
        for (q.First(); !q.Eof(); q.Next())
            rows << q.FieldByName(u"codinv"_s).AsInteger();
        EXPECT_EQ(rows, c.rows) << conditions.first().toStdString();
    }
}

// A user ticks an empty bound and types the date, with or without separators, then presses
// Enter to go on to the next bound.
TEST(TljFiltroData, EmptyPickerTakesATypedDate)
{
    // The rows are the same for all cases; only the form is built anew.
    DatabaseSuite db(u"filtrodata_digitada"_s);
    // Rows 1 and 2 lie one second apart around the new year, and rows 3 and 4 one second apart
    // around 08:30, so a date misread by a second or more changes the rows selected.
    const DatedRows rows(db, {{1, At(31, 12, 2023, 23, 59, 59)}, {2, At(1, 1, 2024)}, {3, At(31, 1, 2024, 8, 29, 59)},
                              {4, At(31, 1, 2024, 8, 30)}, {5, {}}});
    // An empty displayFormat keeps the format the item starts with. In the last case "50" must
    // mean 1950, which selects all four dated rows; read as 2050 it would select none.
    const struct {
        const char *typed;
        QString displayFormat;
        QDateTime date;
        QString condition;
        QList<int> rows;
    } cases[] = {
        {"01/01/2024", {}, At(1, 1, 2024), u"INV.DATCRI >= TO_DATE('01/01/2024','DD/MM/YYYY')"_s, {2, 3, 4}},
        {"01012024", {}, At(1, 1, 2024), u"INV.DATCRI >= TO_DATE('01/01/2024','DD/MM/YYYY')"_s, {2, 3, 4}},
        // any day can be typed first, also one this month does not have
        {"31/01/2024 08:30", {}, At(31, 1, 2024, 8, 30),
         u"INV.DATCRI >= TO_DATE('31/01/2024 08:30:00','DD/MM/YYYY HH24:MI:SS')"_s, {4}},
        {"1/1/2024", {}, At(1, 1, 2024), u"INV.DATCRI >= TO_DATE('01/01/2024','DD/MM/YYYY')"_s, {2, 3, 4}},
        // two-digit years are read from 1950 on
        {"31/12/23", u"DD/MM/YY"_s, At(31, 12, 2023), u"INV.DATCRI >= TO_DATE('31/12/2023','DD/MM/YYYY')"_s,
         {1, 2, 3, 4}},
        {"01/01/50", u"DD/MM/YY"_s, At(1, 1, 1950), u"INV.DATCRI >= TO_DATE('01/01/1950','DD/MM/YYYY')"_s,
         {1, 2, 3, 4}},
    };
    for (const auto &c : cases) {
        // A new form for each case gives an empty picker, so no text from the case before mixes
        // with the typing.
        FilterForm f;
        f.AddColumn(u"Criação"_s, u"INV.DATCRI"_s, u"Criacao"_s);
        if (!c.displayFormat.isEmpty())
            f.filtro.StartItem(0)->SetDisplayFormat(c.displayFormat);
        f.filtro.show();
        const BoundWidgets w = Widgets(f.filtro, u"ifdCriacaoIni"_s);
        ASSERT_TRUE(w.ck && w.dt);
        Tick(w);
        // Ticking moves the focus into the picker, so the user can type at once without another
        // click or key.
        ASSERT_EQ(f.filtro.focusWidget(), w.dt) << c.typed;
        QTest::keyClicks(w.dt, c.typed);
        // Enter finishes the typed text and also leaves the picker.
        QTest::keyClick(w.dt, Qt::Key_Return);
        EXPECT_NE(f.filtro.focusWidget(), w.dt) << c.typed;   // on to the end bound

        EXPECT_EQ(f.filtro.StartItem(0)->DateTime(), c.date) << c.typed;
        QStringList conditions;
        f.filtro.MontaCondicoes(conditions);
        // The other bound stays unticked, so the condition holds the start alone.
        EXPECT_EQ(conditions, QStringList{c.condition}) << c.typed;
        EXPECT_EQ(rows.Select(conditions), c.rows) << c.typed;
    }

    // The arrow keys start an empty picker on today.
    FilterForm f;
    f.AddColumn(u"Criação"_s, u"INV.DATCRI"_s, u"Criacao"_s);
    f.filtro.show();
    const BoundWidgets w = Widgets(f.filtro, u"ifdCriacaoFim"_s);
    Tick(w);
    // The first press gives today at midnight and not yesterday: on an empty picker the key sets a
    // starting date instead of stepping from one.
    QTest::keyClick(w.dt, Qt::Key_Down);
    EXPECT_EQ(f.filtro.EndItem(0)->DateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    EXPECT_EQ(f.filtro.Summary(0), u"Até "_s + Dmy(QDate::currentDate()) + u" 00:00:00"_s);
}

// The calendar of an empty bound opens on today's month; a click on a day or Enter on the
// day selected (today) fills the picker, Escape leaves it empty.
TEST(TljFiltroData, EmptyPickerTakesADayPickedInTheCalendar)
{
    // The date is read once, and the rows, the expected texts and the calendar checks are all
    // built from it.
    const QDate today = QDate::currentDate();
    // The 15th exists in every month and appears once on each calendar page, so ClickDay cannot
    // hit a neighbouring month.
    const QDate day15(today.year(), today.month(), 15);
    DatabaseSuite db(u"filtrodata_calendario"_s);
    // Rows 3 and 4 are the last seconds of the 14th and the 15th, and row 5 is the first second of
    // the 16th. Picking the 15th as the end must therefore take in row 4 and leave out row 5.
    const DatedRows rows(db, {{1, At(31, 12, 2023, 23, 59, 59)}, {2, At(1, 1, 2024)},
                              {3, day15.startOfDay().addSecs(-1)}, {4, QDateTime(day15, QTime(23, 59, 59))},
                              {5, day15.addDays(1).startOfDay()}, {6, {}}});

    FilterForm f;
    f.AddColumn(u"Criação"_s, u"INV.DATCRI"_s, u"Criacao"_s);
    f.filtro.show();
    const BoundWidgets ini = Widgets(f.filtro, u"ifdCriacaoIni"_s);
    const BoundWidgets fim = Widgets(f.filtro, u"ifdCriacaoFim"_s);
    ASSERT_TRUE(ini.ck && ini.dt && fim.ck && fim.dt);

    // the start is typed
    Tick(ini);
    QTest::keyClicks(ini.dt, "01/01/2024");
    QTest::keyClick(ini.dt, Qt::Key_Return);

    // the end is picked: Escape first closes the calendar without a date
    Tick(fim);
    QCalendarWidget *calendar = OpenCalendar(fim.dt);
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->yearShown(), today.year());
    EXPECT_EQ(calendar->monthShown(), today.month());
    // The key goes to the table of days, which holds the focus while the calendar is open.
    QTest::keyClick(CalendarDays(calendar), Qt::Key_Escape);
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_FALSE(f.filtro.EndItem(0)->HasDate());
    // The start has a date, but the end is ticked and empty, and that alone makes the whole row
    // ask for null.
    EXPECT_EQ(f.filtro.Summary(0), u"Igual a Nulo"_s);

    // The calendar is opened and looked up again. It must come up on today's month as before,
    // since Escape left no date behind.
    calendar = OpenCalendar(fim.dt);
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->monthShown(), today.month());
    ClickDay(calendar, 15);
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(f.filtro.EndItem(0)->DateTime(), day15.startOfDay());
    EXPECT_EQ(f.filtro.Summary(0), u"Desde 01/01/2024 00:00:00 Até "_s + Dmy(day15) + u" 00:00:00"_s);

    QStringList conditions;
    f.filtro.MontaCondicoes(conditions);
    // The picked day is held as midnight and reaches 23:59:59 only in the condition; the summary
    // above keeps 00:00:00.
    EXPECT_EQ(conditions, QStringList{u"INV.DATCRI >= TO_DATE('01/01/2024','DD/MM/YYYY') AND "
                                      "INV.DATCRI <= TO_DATE('"_s + Dmy(day15) + u" 23:59:59','DD/MM/YYYY HH24:MI:SS')"_s});
    EXPECT_EQ(rows.Select(conditions), (QList<int>{2, 3, 4}));
    // A fixed width keeps the saved picture the same size across, whatever width the form had on
    // the screen.
    f.filtro.resize(430, f.filtro.height());
    SalvaTela(&f.filtro, u"ljcfiltrodata"_s);

    // Enter in the calendar of an empty bound takes today.
    FilterForm g;
    g.AddColumn(u"Criação"_s, u"INV.DATCRI"_s, u"Criacao"_s);
    g.filtro.show();
    const BoundWidgets other = Widgets(g.filtro, u"ifdCriacaoIni"_s);
    Tick(other);
    calendar = OpenCalendar(other.dt);
    ASSERT_NE(calendar, nullptr);
    // Today is already selected when the calendar of an empty bound opens, which is why Enter
    // alone is enough to take it.
    EXPECT_EQ(calendar->selectedDate(), today);
    QTest::keyClick(CalendarDays(calendar), Qt::Key_Return);
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(g.filtro.StartItem(0)->DateTime(), today.startOfDay());
    // MontaCondicoes appends to the list it is given, so the conditions of the first form have to
    // be removed first.
    conditions.clear();
    g.filtro.MontaCondicoes(conditions);
    // As a start bound, today at midnight is written without a time.
    EXPECT_EQ(conditions, QStringList{u"INV.DATCRI >= TO_DATE('"_s + Dmy(today) + u"','DD/MM/YYYY')"_s});
}

// A chosen date is cleared back to empty by Delete, or by Backspace over the whole text; the
// ticked empty bound then asks for the rows without a date.
TEST(TljFiltroData, ChosenDateClearedBackToEmptyAsksForNull)
{
    DatabaseSuite db(u"filtrodata_limpa"_s);
    // Rows 2 and 4 have no date and are the only ones a null condition may return.
    const DatedRows rows(db, {{1, At(1, 1, 2024)}, {2, {}}, {3, At(2, 1, 2024)}, {4, {}}});
    const struct {
        const char *how;
        // The keys are pressed in this order. Ctrl+A must come before Backspace, so that one press
        // removes the whole text and not just a part of it.
        QList<QPair<Qt::Key, Qt::KeyboardModifiers>> keys;
    } cases[] = {
        {"Delete", {{Qt::Key_Delete, Qt::NoModifier}}},
        {"Ctrl+A, Backspace", {{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_Backspace, Qt::NoModifier}}},
    };
    for (const auto &c : cases) {
        FilterForm f;
        f.AddColumn(u"Criação"_s, u"INV.DATCRI"_s, u"Criacao"_s);
        f.filtro.show();
        const BoundWidgets w = Widgets(f.filtro, u"ifdCriacaoIni"_s);
        Tick(w);
        QCalendarWidget *calendar = OpenCalendar(w.dt);
        ASSERT_NE(calendar, nullptr) << c.how;
        ClickDay(calendar, 15);
        // This stops the test if the click missed, for a failure inside ClickDay does not end it.
        ASSERT_TRUE(f.filtro.StartItem(0)->HasDate()) << c.how;
        // The summary must differ before the clearing, so that the same check afterwards proves a
        // change.
        EXPECT_NE(f.filtro.Summary(0), u"Igual a Nulo"_s) << c.how;

        for (const auto &[key, modifiers] : c.keys)
            QTest::keyClick(w.dt, key, modifiers);
        EXPECT_FALSE(f.filtro.StartItem(0)->HasDate()) << c.how;
        // The text is trimmed because only visible characters matter here; an empty picker may
        // still hold blanks.
        EXPECT_EQ(w.dt->text().trimmed(), QString()) << c.how;
        EXPECT_EQ(f.filtro.Summary(0), u"Igual a Nulo"_s) << c.how;
        QStringList conditions;
        f.filtro.MontaCondicoes(conditions);
        EXPECT_EQ(conditions, QStringList{u"INV.DATCRI IS NULL "_s}) << c.how;
        // The condition is run as well, to show that the cleared bound really finds the rows
        // without a date.
        EXPECT_EQ(rows.Select(conditions), (QList<int>{2, 4})) << c.how;

        // and takes a new date afterwards
        QTest::keyClicks(w.dt, "02/01/2024");
        // The date counts as soon as the last digit is typed, without Enter, and no remains of the
        // cleared date may mix with it.
        EXPECT_EQ(f.filtro.StartItem(0)->DateTime(), At(2, 1, 2024)) << c.how;
    }
}
