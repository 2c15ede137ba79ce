// Neither usage-record edit window adds or deletes a record: not by a key in
// its grid, not by its navigator, not by a call on its dataset.
#include "gui/edit/DriverFlagEditor.h"
#include "gui/edit/RoadCodeEditor.h"
#include "gui/main/MainWindowUi.h" // RecordNavigator
#include "gui/widgets/DataGrid.h"

#include "support/EditWindowFixture.h"

#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Fixture that adds usage records which differ only in CARNO.
class EditWindowRows : public EditWindowFixture {
protected:
    void insert(int carno)
    {
        // Every record is dated 2024-05-05, inside the May range the windows read below.
        udb.exec(U("insert into USEHIST (CARNO,ETCCARD,UDATE,UTIME,ICIN,ICOUT,PRICE,TYPENAME,FLAG1,FLAG2,FLAG3) "
                   "values (:C,'1111',20240505,'0800','東京','大阪',1000,'普通','','','')"),
                 {{U("C"), carno}});
    }
};

} // namespace

TEST_F(EditWindowRows, NoRecordIsAddedOrDeleted)
{
    insert(12);
    insert(13);
    // Both window kinds are built through one factory list, so the same checks run on each.
    const struct {
        const char* name;
        std::function<std::unique_ptr<UsageEditWindow>(MainWindow&)> make;
    } windows[] = {
        {"road", [](MainWindow& m) { return std::make_unique<RoadCodeEditor>(m); }},
        {"driver", [](MainWindow& m) { return std::make_unique<DriverFlagEditor>(m); }},
    };
    using Answer = platform::Notifier::Answer;
    for (const auto& c : windows) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<UsageEditWindow> w = c.make(*main);
        w->Open(QString());
        w->Dt_Date1->setDate(QDate(2024, 5, 1));
        w->Dt_Date2->setDate(QDate(2024, 5, 31));
        // Loading must succeed and find both May records before anything is tried on them.
        ASSERT_TRUE(w->LoadRows());
        auto* ds = qobject_cast<DbDataset*>(w->Dg_USEHIST->model());
        ASSERT_TRUE(ds);
        ASSERT_EQ(ds->recordCount(), 2);
        // Were a delete asked about, it would be allowed.
        fakes.notifier->answers = {Answer::Yes, Answer::Yes, Answer::Yes};

        // Both records are still in the dataset and it is still browsing, not inserting or
        // editing. The table still holds both rows.
        auto unchanged = [&](const char* after) {
            SCOPED_TRACE(after);
            EXPECT_EQ(ds->recordCount(), 2);
            EXPECT_EQ(ds->state(), DbDataset::State::Browse);
            EXPECT_EQ(udb.count(U("select count(*) from USEHIST")), 2);
        };
        // Selects the second and last row, so a delete has a current record.
        w->Dg_USEHIST->setCurrentIndex(ds->index(1, 0));
        // Sends Insert, Ctrl+Delete, Delete, and then Down on the last row, where a grid may
        // append a record.
        for (const auto& [key, mods] : {std::pair{Qt::Key_Insert, Qt::KeyboardModifiers()},
                                        std::pair{Qt::Key_Delete, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                        std::pair{Qt::Key_Delete, Qt::KeyboardModifiers()},
                                        std::pair{Qt::Key_Down, Qt::KeyboardModifiers()}}) {
            QKeyEvent press(QEvent::KeyPress, key, mods);
            QApplication::sendEvent(w->Dg_USEHIST, &press);
        }
        unchanged("keys");
        w->Nv_USEHIST->button(RecordNavigator::Insert)->click();
        unchanged("navigator insert");
        w->Nv_USEHIST->button(RecordNavigator::Delete)->click();
        unchanged("navigator delete");
        // Direct calls on the dataset refuse and return false.
        EXPECT_FALSE(ds->insertRecord());
        EXPECT_FALSE(ds->deleteRecord());
        unchanged("calls");
        // No question was ever shown, so no key, button or call got as far as asking about a
        // delete.
        EXPECT_TRUE(fakes.notifier->shown.isEmpty());
        // Clears the unused answers so they do not carry over into the next window.
        fakes.notifier->answers.clear();
    }
}
