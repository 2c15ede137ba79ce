// Typing dates with the keyboard and the mouse, with real key and mouse
// events on the real windows: the date pickers of the main window, the
// output, totals-table and both edit windows, and the year and month of the
// billing and purge windows. An office clicks into a date and types it.
#include "gui/main/MainWindow.h"
#include "gui/widgets/DatePicker.h"

#include "support/StartedMainWindow.h"
#include "support/TestUtil.h"
#include <QApplication>
#include <QDateEdit>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The line edit inside a spin box, which receives the clicks.
QLineEdit* EditOf(QAbstractSpinBox* box)
{
    return box->findChild<QLineEdit*>();
}

// A mouse click (or two) on character INDEX of the box's text.
void ClickAt(QAbstractSpinBox* box, int index, bool twice = false)
{
    QLineEdit* e = EditOf(box);
    const QString text = e->text();
    const QFontMetrics fm(e->font());
    // A line edit draws its text 2 pixels inside its contents and margins.
    const int x = e->contentsRect().left() + e->textMargins().left() + 2 + fm.horizontalAdvance(text.left(index))
        + fm.horizontalAdvance(text.mid(index, 1)) / 2;
    const QPoint at(x, e->height() / 2);
    if (twice)
        QTest::mouseDClick(e, Qt::LeftButton, Qt::NoModifier, at);
    else
        QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, at);
}

// Every entry starts from this date, shown as 2023/03/15: characters 0-3 are the year, 5-6 the
// month and 8-9 the day.
const QDate kStart(2023, 3, 15);

// How the user gets into the picker before typing, what is typed and the
// date it gives, starting from 2023/03/15.
struct DateEntry {
    const char* how;
    // Puts the cursor or selection in place; keys is then typed with keyClicks.
    std::function<void(QDateEdit*)> before;
    const char* keys;
    QDate expected;
};

std::function<void(QDateEdit*)> Click(int index, bool twice = false)
{
    return [=](QDateEdit* d) { ClickAt(d, index, twice); };
}

std::function<void(QDateEdit*)> Keys(std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys)
{
    // The initializer list is copied into a vector because its array would not outlive this call,
    // while the lambda runs later.
    const std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> list(keys);
    return [list](QDateEdit* d) {
        for (const auto& [key, mods] : list)
            QTest::keyClick(d, key, mods);
    };
}

const QDate kTyped(2024, 10, 1);

// A click at 0 to 3 lands in the year, so typing the whole date, with or without slashes, fills it
// from the year on. A click at 6 or 9 lands in the month or day, and only that part changes. Home
// and four Rights put the cursor after the year, where Backspace drops its last digit and 4
// completes 2024. Up and Down step the section under the cursor, and Ctrl+Right moves to the next
// section.
const DateEntry kDateEntries[] = {
    {"click into the year, eight digits", Click(1), "20241001", kTyped},
    {"click into the year, with slashes", Click(2), "2024/10/01", kTyped},
    {"click at the end of the year, with slashes", Click(3), "2024/10/01", kTyped},
    {"click into the year, one-digit month and day", Click(0), "2024/1/5", QDate(2024, 1, 5)},
    {"click into the month", Click(6), "10", QDate(2023, 10, 15)},
    {"click into the day", Click(9), "01", QDate(2023, 3, 1)},
    {"double click on the year", Click(1, true), "2024/10/01", kTyped},
    {"double click on the day", Click(8, true), "01", QDate(2023, 3, 1)},
    {"Ctrl+A", Keys({{Qt::Key_A, Qt::ControlModifier}}), "20241001", kTyped},
    {"Ctrl+A, with slashes", Keys({{Qt::Key_A, Qt::ControlModifier}}), "2024/10/01", kTyped},
    {"Home", Keys({{Qt::Key_Home, Qt::NoModifier}}), "2024/10/01", kTyped},
    {"End", Keys({{Qt::Key_End, Qt::NoModifier}}), "01", QDate(2023, 3, 1)},
    {"Home and Right into the month",
     Keys({{Qt::Key_Home, Qt::NoModifier}, {Qt::Key_Right, Qt::NoModifier}, {Qt::Key_Right, Qt::NoModifier},
           {Qt::Key_Right, Qt::NoModifier}, {Qt::Key_Right, Qt::NoModifier}, {Qt::Key_Right, Qt::NoModifier},
           {Qt::Key_Right, Qt::NoModifier}}),
     "10", QDate(2023, 10, 15)},
    {"Backspace at the end of the year",
     Keys({{Qt::Key_Home, Qt::NoModifier}, {Qt::Key_Right, Qt::NoModifier}, {Qt::Key_Right, Qt::NoModifier},
           {Qt::Key_Right, Qt::NoModifier}, {Qt::Key_Right, Qt::NoModifier}, {Qt::Key_Backspace, Qt::NoModifier}}),
     "4", QDate(2024, 3, 15)},
    {"Up on the year", Keys({{Qt::Key_Home, Qt::NoModifier}, {Qt::Key_Up, Qt::NoModifier}}), "", QDate(2024, 3, 15)},
    {"Up, then typing", Keys({{Qt::Key_Home, Qt::NoModifier}, {Qt::Key_Up, Qt::NoModifier}}), "2025",
     QDate(2025, 3, 15)},
    {"Ctrl+Right and Down on the month",
     Keys({{Qt::Key_Home, Qt::NoModifier}, {Qt::Key_Right, Qt::ControlModifier}, {Qt::Key_Down, Qt::NoModifier}}), "",
     QDate(2023, 2, 15)},
    {"a click after a half-typed year",
     [](QDateEdit* d) {
         // Typing 20 leaves the year half-typed. The click at 4 must land in the month of the
         // shortened text, and the year falls back to 2023.
         ClickAt(d, 1);
         QTest::keyClicks(d, "20");
         ClickAt(d, 4); // "20/03/15": into the month
     },
     "10", QDate(2023, 10, 15)},
};

// Every way of typing into picker D; D keeps its object name and format.
void ExpectDateTyping(QDateEdit* d, const char* name)
{
    SCOPED_TRACE(name);
    ASSERT_NE(d, nullptr);
    EXPECT_NE(dynamic_cast<DatePicker*>(d), nullptr);
    EXPECT_EQ(d->objectName(), U(name));
    EXPECT_EQ(d->displayFormat(), U("yyyy/MM/dd"));
    EXPECT_TRUE(d->calendarPopup());
    for (const DateEntry& e : kDateEntries) {
        SCOPED_TRACE(e.how);
        d->setFocus();
        // Each entry starts from the same date with focus on the picker.
        d->setDate(kStart);
        int changes = 0;
        // The counter lives only for this entry, so each entry on its own must emit dateChanged.
        const auto counter = QObject::connect(d, &QDateEdit::dateChanged, [&] { ++changes; });
        e.before(d);
        QTest::keyClicks(d, e.keys);
        QObject::disconnect(counter);
        EXPECT_EQ(d->date(), e.expected) << d->date().toString(U("yyyy/MM/dd")).toStdString();
        // The text must show the full date too, so partial input left in the editor fails even if
        // date() is right.
        EXPECT_EQ(d->text(), e.expected.toString(U("yyyy/MM/dd")));
        EXPECT_GT(changes, 0) << "no dateChanged signal";
    }
    // Leaves the picker at the starting date for later checks.
    d->setDate(kStart);
}

// Typing right after a window opened goes to its first date picker.
void ExpectTypingAtOpening(QWidget* window, QDateEdit* first)
{
    // No click comes first: the window must be active with its first picker already focused, and
    // the keys go to the focus widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ASSERT_EQ(QApplication::focusWidget(), first);
    first->setDate(kStart);
    QTest::keyClicks(QApplication::focusWidget(), "2024/10/01");
    EXPECT_EQ(first->date(), kTyped);
}

// The year or month of a month row: how the user gets into it, what is
// typed and the number it gives.
struct NumberEntry {
    const char* how;
    std::function<void(QSpinBox*)> before;
    const char* keys;
    int expectedYear;  // typed into the year, which shows 2023
    int expectedMonth; // typed into the month, which shows 3
};

// An expected value of 0 skips that box: Home then 11 is tried only on the month, and End then
// 2024 only on the year. Up and Down step 2023 to 2024 or 2022, and 3 to 4 or 2.
const NumberEntry kNumberEntries[] = {
    {"click at the start", [](QSpinBox* s) { ClickAt(s, 0); }, "2024", 2024, 0},
    {"click at the end", [](QSpinBox* s) { ClickAt(s, int(EditOf(s)->text().size()) - 1); }, "2024", 2024, 0},
    {"click, two digits", [](QSpinBox* s) { ClickAt(s, 0); }, "10", 0, 10},
    {"click, one digit", [](QSpinBox* s) { ClickAt(s, 0); }, "7", 0, 7},
    {"double click", [](QSpinBox* s) { ClickAt(s, 0, true); }, "2024", 2024, 0},
    {"Ctrl+A", [](QSpinBox* s) { QTest::keyClick(s, Qt::Key_A, Qt::ControlModifier); }, "2024", 2024, 0},
    {"Home", [](QSpinBox* s) { QTest::keyClick(s, Qt::Key_Home); }, "11", 0, 11},
    {"End", [](QSpinBox* s) { QTest::keyClick(s, Qt::Key_End); }, "2024", 2024, 0},
    {"Up", [](QSpinBox* s) { QTest::keyClick(s, Qt::Key_Up); }, "", 2024, 4},
    {"Down", [](QSpinBox* s) { QTest::keyClick(s, Qt::Key_Down); }, "", 2022, 2},
    {"a second number after the first",
     [](QSpinBox* s) {
         ClickAt(s, 0);
         // A first value in range for the box is typed; then 2024 must replace it rather than
         // append, which applies to the year only.
         QTest::keyClicks(s, s->maximum() > 12 ? "2030" : "12");
     },
     "2024", 2024, 0},
};

void ExpectMonthRowTyping(QWidget* window)
{
    auto* year = window->findChild<QSpinBox*>(U("Ed_Year"));
    auto* month = window->findChild<QSpinBox*>(U("Ed_Month"));
    ASSERT_NE(year, nullptr);
    ASSERT_NE(month, nullptr);
    for (QSpinBox* box : {year, month}) {
        // Both boxes must be DatePartSpinBox, not plain spin boxes.
        EXPECT_NE(dynamic_cast<DatePartSpinBox*>(box), nullptr);
        SCOPED_TRACE(box->objectName().toStdString());
        const bool isYear = box == year;
        for (const NumberEntry& e : kNumberEntries) {
            const int expected = isYear ? e.expectedYear : e.expectedMonth;
            if (expected == 0)
                continue;
            SCOPED_TRACE(e.how);
            box->setFocus();
            box->setValue(isYear ? 2023 : 3);
            e.before(box);
            QTest::keyClicks(box, e.keys);
            EXPECT_EQ(box->value(), expected);
        }
    }
}

class DateTyping : public StartedMainWindow {
protected:
    // Opens a window with BUTTON, hands it to USE and closes it.
    void whileOpen(QPushButton* button, const char* window, const std::function<void(QWidget*)>& use)
    {
        // OpenModal's result must name WINDOW, so a button that opens the wrong window fails.
        const QString opened = OpenModal(button, "Bt_CLS", use);
        EXPECT_EQ(opened, U(window));
    }
};

} // namespace

TEST_F(DateTyping, MainWindowPeriod)
{
    ExpectDateTyping(w->Dt_Date1, "Dt_Date1");
    ExpectDateTyping(w->Dt_Date2, "Dt_Date2");
}

TEST_F(DateTyping, ReportWindowsTakeTypingFromTheirOpening)
{
    // Both report windows must focus Dt_Date1 on opening, then accept every way of typing in both
    // pickers.
    for (const auto& [button, window] : {std::pair{w->Bt_Output, "TFm_Output"}, {w->Bt_Outpu2, "TFm_Output2"}}) {
        SCOPED_TRACE(window);
        whileOpen(button, window, [&](QWidget* modal) {
            auto* first = modal->findChild<QDateEdit*>(U("Dt_Date1"));
            ExpectTypingAtOpening(modal, first);
            ExpectDateTyping(first, "Dt_Date1");
            ExpectDateTyping(modal->findChild<QDateEdit*>(U("Dt_Date2")), "Dt_Date2");
        });
    }
}

TEST_F(DateTyping, EditWindows)
{
    for (const auto& [button, window] : {std::pair{w->Bt_Maint, "TFm_MaintTrn"}, {w->Bt_Mant2, "TFm_MaintTr2"}}) {
        SCOPED_TRACE(window);
        whileOpen(button, window, [&](QWidget* modal) {
            // The edit windows are checked for typing only, not for focus at opening.
            for (const char* name : {"Dt_Date1", "Dt_Date2"})
                ExpectDateTyping(modal->findChild<QDateEdit*>(U(name)), name);
        });
    }
}

TEST_F(DateTyping, MonthRowsOfTheBillingAndPurgeWindows)
{
    for (const auto& [button, window] : {std::pair{w->Bt_Waribiki, "TFm_Waribiki"}, {w->Bt_Delete, "TFm_Delete"}}) {
        SCOPED_TRACE(window);
        // These windows have year and month spin boxes instead of date pickers.
        whileOpen(button, window, [&](QWidget* modal) { ExpectMonthRowTyping(modal); });
    }
}
