/*
 * Checks how BindGrid ties a dataset to a DataGrid and a RecordNavigator. Leaving a row posts it,
 * engine errors are shown once, cell editors are byte-limited, and navigator buttons drive the
 * dataset and enable themselves by its state. Column widths come from field display widths, and
 * passwords are masked. GridEnv fills three NAME/QTY rows ordered by NAME, binds them and shows
 * the page. stored() is compared as name/quantity strings, and the fake notifier records each
 * message and answers prompts in turn.
 */
#include "gui/widgets/DatasetBinding.h"
#include "gui/main/MainWindowUi.h"
#include "gui/widgets/DataGrid.h"
#include "platform/Fakes.h"

#include "support/ItemsDataset.h"
#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <QValidator>
#include <gtest/gtest.h>

namespace {

using Answer = platform::Notifier::Answer;
using Kind = platform::Notifier::Kind;

// Three rows, shown in a grid with a navigator.
struct GridEnv : ItemsDataset {
    QWidget page;
    DataGrid* grid = new DataGrid(&page);
    RecordNavigator* nav = new RecordNavigator(&page);

    GridEnv()
    {
        add(U("a"), 1);
        add(U("b"), 2);
        add(U("c"), 3);
        // Rows are ordered by NAME, which is why a renamed row moves.
        ds.setIndexFieldNames(U("NAME"));
        ds.open();
        BindGrid(&ds, grid, nav);
        page.resize(600, 300);
        grid->resize(600, 250);
        page.show();
    }

    void click(RecordNavigator::Button b) { nav->button(b)->click(); }
};

} // namespace

TEST(DatasetBinding, PasswordsShowOneStarPerByte)
{
    struct Case { const char* value; const char* shown; };
    // Stars count bytes, not characters: ASCII and half-width katakana one each, kanji two, so 漢字
    // gives four and a漢 three.
    const Case cases[] = {
        {"", ""}, {"abc", "***"}, {"ﾊﾟｽ", "***"}, {"漢字", "****"}, {"a漢", "***"},
    };
    PasswordDelegate d(nullptr, nullptr);
    for (const Case& c : cases)
        EXPECT_EQ(d.displayText(U(c.value), QLocale()), U(c.shown)) << c.value;
}

TEST(DatasetBinding, GridRowChangePostsTheRowBeingLeft)
{
    GridEnv e;
    ASSERT_EQ(e.grid->currentIndex().row(), 0);
    // setData changes the dataset only; nothing is stored until the grid leaves the row.
    ASSERT_TRUE(e.ds.setData(e.ds.index(0, 1), U("10")));
    EXPECT_EQ(e.stored(), (QStringList{U("a/1"), U("b/2"), U("c/3")}));
    e.grid->setCurrentIndex(e.ds.index(2, 1));
    EXPECT_EQ(e.stored(), (QStringList{U("a/10"), U("b/2"), U("c/3")}));
    EXPECT_EQ(e.ds.currentRow(), 2);

    // A row the engine refuses keeps the grid on it.
    ASSERT_TRUE(e.ds.setData(e.ds.index(2, 0), U("far too long")));
    // Posting fails with a truncation error, so the move is undone: grid and dataset stay on row
    // 2, still in Edit.
    e.grid->setCurrentIndex(e.ds.index(0, 0));
    EXPECT_EQ(e.grid->currentIndex().row(), 2);
    EXPECT_EQ(e.ds.currentRow(), 2);
    EXPECT_EQ(e.ds.state(), DbDataset::State::Edit);
    ASSERT_EQ(e.fakes.notifier->shown.size(), 1);
    EXPECT_EQ(e.fakes.notifier->shown[0].kind, Kind::Error);
    EXPECT_TRUE(e.fakes.notifier->shown[0].text.contains(U("truncation")));
    // A second grid on the same dataset shows each error once.
    DataGrid other(&e.page);
    // A second grid without a navigator now watches the same dataset.
    BindGrid(&e.ds, &other);
    e.fakes.notifier->shown.clear();
    EXPECT_FALSE(e.ds.setFieldValue(U("QTY"), U("x")));
    // A value that is not an integer is refused, and the message appears once despite two bound
    // grids.
    EXPECT_EQ(e.fakes.notifier->texts(), QStringList{U("'x' は整数ではありません")});

    // Typing into another row's cell moves the cursor there first.
    e.ds.cancel();
    // Editing row 1 while on row 2 makes row 1 current in both the dataset and the grid.
    ASSERT_TRUE(e.ds.setData(e.ds.index(1, 1), U("20")));
    EXPECT_EQ(e.ds.currentRow(), 1);
    EXPECT_EQ(e.grid->currentIndex().row(), 1);
    // First leaves row 1, which posts QTY 20.
    e.click(RecordNavigator::First);
    EXPECT_EQ(e.grid->currentIndex().row(), 0);
    EXPECT_EQ(e.stored(), (QStringList{U("a/10"), U("b/20"), U("c/3")}));
}

TEST(DatasetBinding, OpenCellEditorBelongsToTheRowItWasOpenedIn)
{
    GridEnv e;
    const QModelIndex cell = e.ds.index(0, 0);
    e.grid->setCurrentIndex(cell);
    e.grid->edit(cell);
    auto* editor = e.grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // The editor takes no more bytes than the field's size.
    ASSERT_NE(editor->validator(), nullptr);
    QString longer = U("abcdef");
    int pos = 0;
    // abcdef is refused as over the field's byte size, while 漢字, two characters and four bytes, is
    // accepted.
    EXPECT_EQ(editor->validator()->validate(longer, pos), QValidator::Invalid);
    QString kanji = U("漢字");
    EXPECT_EQ(editor->validator()->validate(kanji, pos), QValidator::Acceptable);
    editor->setText(U("z"));

    // Leaving the row commits the editor to row 0, where it was opened, not to row 1. The renamed
    // row is posted and sorts last.
    e.grid->setCurrentIndex(e.ds.index(1, 0));
    EXPECT_EQ(e.ds.currentRow(), 1);
    EXPECT_EQ(e.stored(), (QStringList{U("b/2"), U("c/3"), U("z/1")}));
}

TEST(DatasetBinding, InsertFromTheNavigatorLeavesTheKeyboardInTheNewRow)
{
    GridEnv e;
    e.page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e.page));
    QToolButton* insert = e.nav->button(RecordNavigator::Insert);
    insert->setFocus();
    ASSERT_TRUE(insert->hasFocus());
    // Space activates the focused button as a click would, putting the dataset into Insert.
    QTest::keyClick(insert, Qt::Key_Space);
    ASSERT_EQ(e.ds.state(), DbDataset::State::Insert);
    EXPECT_EQ(QApplication::focusWidget(), e.grid);
    EXPECT_EQ(e.grid->currentIndex().row(), e.ds.currentRow());
}

TEST(DatasetBinding, NavigatorButtonsDriveTheDataset)
{
    GridEnv e;
    // On the first row in Browse there is nothing to post and no prior row.
    EXPECT_FALSE(e.nav->button(RecordNavigator::Post)->isEnabled());
    EXPECT_FALSE(e.nav->button(RecordNavigator::Prior)->isEnabled());
    e.click(RecordNavigator::Last);
    EXPECT_EQ(e.ds.currentRow(), 2);
    EXPECT_FALSE(e.nav->button(RecordNavigator::Next)->isEnabled());
    e.click(RecordNavigator::Prior);
    EXPECT_EQ(e.grid->currentIndex().row(), 1);

    e.click(RecordNavigator::Insert);
    EXPECT_EQ(e.ds.state(), DbDataset::State::Insert);
    // The new row is inserted at the current position, row 1.
    EXPECT_EQ(e.grid->currentIndex().row(), 1);
    EXPECT_TRUE(e.nav->button(RecordNavigator::Post)->isEnabled());
    ASSERT_TRUE(e.ds.setData(e.ds.index(1, 0), U("new")));
    ASSERT_TRUE(e.ds.setData(e.ds.index(1, 1), U("8")));
    e.click(RecordNavigator::Post);
    EXPECT_EQ(e.stored(), (QStringList{U("a/1"), U("b/2"), U("c/3"), U("new/8")}));

    e.click(RecordNavigator::Insert);
    e.click(RecordNavigator::Cancel);
    // Cancelling the insert leaves four rows.
    EXPECT_EQ(e.ds.recordCount(), 4);
    // Escape in the grid drops the row's changes too.
    const int row = e.ds.currentRow();
    ASSERT_EQ(e.ds.value(row, U("NAME")).toString(), U("new"));
    ASSERT_TRUE(e.ds.setData(e.ds.index(row, 1), U("99")));
    // Escape cancels the edit: QTY returns to 8 and the dataset to Browse.
    QTest::keyClick(e.grid, Qt::Key_Escape);
    EXPECT_EQ(e.ds.state(), DbDataset::State::Browse);
    EXPECT_EQ(e.ds.value(row, U("QTY")).toInt(), 8);

    // Delete asks first; No keeps the row.
    e.fakes.notifier->answers = {Answer::No, Answer::Yes};
    e.click(RecordNavigator::Delete);
    EXPECT_EQ(e.stored().size(), 4);
    e.click(RecordNavigator::Delete);
    EXPECT_EQ(e.stored(), (QStringList{U("a/1"), U("b/2"), U("c/3")}));
    EXPECT_EQ(e.fakes.notifier->shown.size(), 2);
    EXPECT_EQ(e.fakes.notifier->shown[0].buttons, platform::Notifier::Buttons::YesNo);
}

TEST(DatasetBinding, ColumnWidthsFollowTheDisplayWidths)
{
    GridEnv e;
    const QFontMetrics fm(e.grid->font());
    // Column 0 takes the pixel width for NAME's display width of 8, and more characters give more
    // pixels.
    EXPECT_EQ(e.grid->columnWidth(0), ColumnPixelWidth(8, fm));
    EXPECT_LT(ColumnPixelWidth(8, fm), ColumnPixelWidth(10, fm));
    // Kept after a refresh, which rebuilds the grid's columns.
    e.ds.refresh();
    EXPECT_EQ(e.grid->columnWidth(0), ColumnPixelWidth(8, fm));
    EXPECT_EQ(e.grid->columnWidth(1), ColumnPixelWidth(10, fm));

    // A width the columns were given (by the window or by dragging) stays
    // while the rows are read again.
    e.grid->setColumnWidth(1, 140);
    e.ds.refresh();
    EXPECT_EQ(e.grid->columnWidth(1), 140);
    // Other fields take their own widths.
    e.ds.close();
    // QTY's display width goes from 10 to 12, and reopening applies it although column 1 was set
    // to 140.
    e.ds.setFields({DbField::column(U("NAME"), U("名前"), 8), DbField::column(U("QTY"), U("数量"), 12)});
    e.ds.open();
    EXPECT_EQ(e.grid->columnWidth(1), ColumnPixelWidth(12, fm));
}

// Typing in a cell lights the post and cancel buttons at once; a posted row
// goes to its place in the grid's order, the cursor with it.
TEST(DatasetBinding, TypingEnablesPostAndAPostedRowTakesItsPlaceInTheOrder)
{
    GridEnv e;
    QToolButton* post = e.nav->button(RecordNavigator::Post);
    ASSERT_FALSE(post->isEnabled());
    const QModelIndex cell = e.ds.index(0, 0);
    e.grid->setCurrentIndex(cell);
    e.grid->edit(cell);
    auto* editor = e.grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // Selecting all, then typing d replaces a; Post and Cancel light up before the editor commits.
    editor->selectAll();
    QTest::keyClicks(editor, U("d"));
    EXPECT_TRUE(post->isEnabled());
    EXPECT_TRUE(e.nav->button(RecordNavigator::Cancel)->isEnabled());

    post->click();
    // Renamed to d, the row sorts last, and the current row follows it to row 2 in the grid too.
    EXPECT_EQ(e.stored(), (QStringList{U("b/2"), U("c/3"), U("d/1")}));
    EXPECT_EQ(e.ds.value(0, U("NAME")).toString(), U("b"));
    EXPECT_EQ(e.ds.currentRow(), 2);
    EXPECT_EQ(e.ds.value(2, U("NAME")).toString(), U("d"));
    EXPECT_EQ(e.grid->currentIndex().row(), 2);
    EXPECT_FALSE(post->isEnabled());
}
