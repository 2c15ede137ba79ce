/*
 * Drives the list import dialog, which reads a text file's columns into the ENTLIST, ENTGRUP or
 * ENTDRVE table. Env gives a database of the current layout plus fakes whose notifier records each
 * message box and plays queued answers. Win replaces the dialog's file dialog and modal loop with
 * lambdas, so Execute runs a test body in place of the user and then returns. Each test then
 * checks what reached the tables through the ListsDb helpers and which boxes were shown.
 */
#include "gui/main/ListImportDialog.h"

#include "core/masters/DiscountNames.h"
#include "gui/main/MasterTablesBinding.h"
#include "core/database/SchemaUpgrader.h"
#include "core/text/Sjis.h"
#include "platform/Fakes.h"

#include "support/ListsDb.h"
#include "support/TestUtil.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMap>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using Kind = platform::Notifier::Kind;
using Answer = platform::Notifier::Answer;

// The message boxes separate their lines with a lone carriage return.
const QString CR = QStringLiteral("\r");

// A database of the current layout, with the message boxes kept.
struct Env : ListsDb {
    // The fakes stay in force for Env's lifetime; notifier->shown keeps every box in the order
    // shown.
    platform::ScopedFakes fakes;

    QList<platform::FakeNotifier::Shown> shown() const { return fakes.notifier->shown; }
};

// ---- the window --------------------------------------------------------------------

struct Win : Env {
    ListImportDialog w{t.db};
    QStringList dialogStarts;
    // An empty value acts as a cancelled file dialog.
    QString choose; // what the file dialog returns

    Win()
    {
        // Records the folder or file each dialog opening starts from, so tests can check where
        // browsing began.
        w.openFileDialog = [this](QWidget*, const QString&, const QString& start, const QString&) {
            dialogStarts << start;
            return choose;
        };
    }
    static QStringList items(const QComboBox* c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    // Runs the window with BODY as the user.
    bool run(const QString& table, QString& file, const std::function<void(ListImportDialog&)>& body)
    {
        w.runModal = [&](QDialog& d) {
            body(w);
            return d.result();
        };
        w.setResult(QDialog::Rejected);
        return w.Execute(table, file);
    }
};

// With no file given, the file dialog starts in Documents, here "/docs". The line has three
// columns, so each list offers "(未選択)" plus three columns, and the group list stays disabled.
// Mapping card to column 1 and vehicle to column 2 stores the card without its hyphens, with "-"
// for the unmapped driver and group.
TEST(ListImportWindow, CardFileChosenMappedAndImported)
{
    Win e;
    e.fakes.folders->documents = U("/docs");
    e.choose = e.file({U("1234-5678-9012-3456,12,3")});
    QString file;
    const bool ok = e.run(U("entlist"), file, [&](ListImportDialog& w) {
        EXPECT_EQ(w.Lb_TypeName->text(), U("【取得ﾘｽﾄ】へ取込みを行います。"));
        EXPECT_FALSE(w.Pn_ENTLIST->isHidden());
        EXPECT_TRUE(w.Pn_ENTGRUP->isHidden());
        EXPECT_TRUE(w.Pn_ENTDRVE->isHidden());
        EXPECT_FALSE(w.Bt_Exec->isEnabled());
        w.SetFirstIndex(1);
        w.Bt_Open->click();
        EXPECT_TRUE(w.Bt_Exec->isEnabled());
        const QStringList choices{U("(未選択)"), U("1列目"), U("2列目"), U("3列目")};
        for (QComboBox* c : {w.Cb_LETCCARD, w.Cb_LCARNO, w.Cb_LGROUPID, w.Cb_LDRIVER}) {
            EXPECT_EQ(Win::items(c), choices);
            EXPECT_EQ(c->currentIndex(), -1);
        }
        EXPECT_FALSE(w.Cb_LGROUPID->isEnabled());
        EXPECT_TRUE(w.Cb_LDRIVER->isEnabled());
        w.Cb_LETCCARD->setCurrentIndex(1);
        w.Cb_LCARNO->setCurrentIndex(2);
        w.Bt_Exec->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(file, e.choose);
    EXPECT_EQ(e.dialogStarts, QStringList{U("/docs")});
    EXPECT_EQ(e.cards(), QStringList{U("1234567890123456|12|-|-")});
    const QString shown = e.w.Lb_FileName->text();
    EXPECT_EQ(e.w.Lb_FileName->toolTip(), e.choose);
    // Two boxes: the confirmation listing each mapping, with the unmapped ones blank, then the
    // result with its counts. Both quote the file name label's text; the tool tip holds the full
    // chosen path.
    ASSERT_EQ(e.shown().size(), 2);
    EXPECT_EQ(e.shown()[0].kind, Kind::Question);
    EXPECT_EQ(e.shown()[0].text, U("次のﾌｧｲﾙ【") + shown + U("】のﾃﾞｰﾀを取込みます。") + CR
                                     + U("・ECTｶｰﾄﾞ№ 　　1列目") + CR + U("・車両番号　　　2列目") + CR
                                     + U("・ﾄﾞﾗｲﾊﾞｰ 　　　") + CR + U("・ｸﾞﾙｰﾌﾟ識別№　") + CR + CR
                                     + U("宜しいですか？"));
    EXPECT_EQ(e.shown()[1].kind, Kind::Information);
    EXPECT_EQ(e.shown()[1].text, U("次のﾌｧｲﾙ【") + shown + U("】からﾃﾞｰﾀを取込みました。") + CR
                                     + U("　新規 1件、更新 0件、合計 1件"));
}

// Closing with 登録 is OK whatever happened inside; only the boxes differ.
TEST(ListImportWindow, ExecOutcomes)
{
    struct Case {
        const char* what;
        QStringList lines;
        int first; // 0 title, 1 data
        int card, car;
        std::deque<Answer> answers;
        QStringList rows;
        QList<Kind> kinds;
        const char* lastText; // part of the last box
    };
    const Case cases[] = {
        {"same column for card and vehicle", {U("A1,7")}, 1, 1, 1, {}, {}, {Kind::Error}, "項目の変換位置を指定して下さい。"},
        {"nothing mapped", {U("A1,7")}, 1, 0, 0, {}, {}, {Kind::Error}, "項目の変換位置を指定して下さい。"},
        {"confirmation cancelled", {U("A1,7")}, 1, 1, 2, {Answer::Cancel}, {}, {Kind::Question}, "宜しいですか？"},
        {"only a title line: no closing box", {U("card,car")}, 0, 1, 2, {}, {}, {Kind::Question}, "宜しいですか？"},
        {"malformed line: error, no success", {U("A1,7"), U("\"A2,8")}, 1, 1, 2, {}, {},
         {Kind::Question, Kind::Error}, "2行目"},
    };
    for (const Case& c : cases) {
        Win e;
        QString file = e.file(c.lines);
        e.fakes.notifier->answers = c.answers;
        const bool ok = e.run(U("ENTLIST"), file, [&](ListImportDialog& w) {
            EXPECT_TRUE(w.Bt_Exec->isEnabled()) << c.what;
            w.SetFirstIndex(c.first);
            // Rereads the first line as title or data so that the column lists match the choice
            // just made.
            w.Rg_FirstClick();
            w.Cb_LETCCARD->setCurrentIndex(c.card);
            w.Cb_LCARNO->setCurrentIndex(c.car);
            w.Bt_Exec->click();
        });
        EXPECT_TRUE(ok) << c.what;
        EXPECT_EQ(e.cards(), c.rows) << c.what;
        QList<Kind> kinds;
        for (const auto& s : e.shown())
            kinds << s.kind;
        EXPECT_EQ(kinds, c.kinds) << c.what;
        ASSERT_FALSE(e.shown().isEmpty()) << c.what;
        EXPECT_TRUE(e.shown().last().text.contains(U(c.lastText))) << c.what;
    }
}

// The trigger refuses driver code 3, so the third data line fails. The table keeps only 1|OLD:
// neither the update of code 1 nor the new code 2 survives. The second box is an error ending with
// the note that no data was registered.
TEST(ListImportWindow, DatabaseFailureShowsErrorAndKeepsTable)
{
    Win e;
    e.exec(U("create exception E_INPORT_TEST 'refused'"));
    e.exec(U("create trigger TR_INPORT_TEST for ENTDRVE before insert as begin "
             "if (new.DRVERCD = 3) then exception E_INPORT_TEST; end"));
    e.exec(U("insert into ENTDRVE values (1,'OLD')"));
    QString file = e.file({U("No,Name"), U("1,new"), U("2,B"), U("3,C")});
    e.run(U("ENTDRVE"), file, [](ListImportDialog& w) {
        EXPECT_EQ(w.Lb_TypeName->text(), U("【ﾄﾞﾗｲﾊﾞｰﾘｽﾄ】へ取込みを行います。"));
        w.SetFirstIndex(0);
        w.Rg_FirstClick();
        EXPECT_EQ(Win::items(w.Cb_DDRVERNM), (QStringList{U("(未選択)"), U("No"), U("Name")}));
        w.Cb_DDRVERCD->setCurrentIndex(1);
        w.Cb_DDRVERNM->setCurrentIndex(2);
        w.Bt_Exec->click();
    });
    EXPECT_EQ(e.drivers(), QStringList{U("1|OLD")});
    ASSERT_EQ(e.shown().size(), 2);
    EXPECT_EQ(e.shown()[1].kind, Kind::Error);
    EXPECT_TRUE(e.shown()[1].text.startsWith(U("次のﾌｧｲﾙ【") + e.w.Lb_FileName->text() + U("】の取込みを中止しました。")));
    EXPECT_TRUE(e.shown()[1].text.endsWith(U("※ ﾃﾞｰﾀは登録されていません。")));
}

// On the ENTLIST panel the lists are card, vehicle, group and driver, enabled by the first line's
// column count: 1 column enables card only, 2 add vehicle, 3 add driver, 4 add group. "a b,c"
// counts as two columns, so a space does not split. The first list's items must equal
// mappingChoices for the same line.
TEST(ListImportWindow, ListsFollowTheFirstLineChoiceAndWidth)
{
    struct Case {
        const char* table;
        const char* line;
        QList<bool> enabled; // the panel's lists in order
    };
    const Case cases[] = {
        {"ENTLIST", "a", {true, false, false, false}},
        {"ENTLIST", "a,b", {true, true, false, false}},
        {"ENTLIST", "a,b,c", {true, true, false, true}},
        {"ENTLIST", "a,b,c,d", {true, true, true, true}},
        {"ENTGRUP", "a", {true, false}},
        {"ENTGRUP", "a b,c", {true, true}},
        {"ENTDRVE", "a", {true, false}},
    };
    for (const Case& c : cases) {
        Win e;
        QString file = e.file({U(c.line)});
        e.run(U(c.table), file, [&](ListImportDialog& w) {
            w.SetFirstIndex(0);
            w.Rg_FirstClick();
            QList<QComboBox*> lists = U(c.table) == U("ENTLIST")
                ? QList<QComboBox*>{w.Cb_LETCCARD, w.Cb_LCARNO, w.Cb_LGROUPID, w.Cb_LDRIVER}
                : U(c.table) == U("ENTGRUP") ? QList<QComboBox*>{w.Cb_GGROUPCD, w.Cb_GGROUPNM}
                                             : QList<QComboBox*>{w.Cb_DDRVERCD, w.Cb_DDRVERNM};
            QList<bool> enabled;
            for (QComboBox* l : lists)
                enabled << l->isEnabled();
            EXPECT_EQ(enabled, c.enabled) << c.table << " " << c.line;
            EXPECT_EQ(Win::items(lists[0]), ListImport::mappingChoices(U(c.line), false)) << c.line;
            w.Bt_Cancel->click();
        });
    }
}

TEST(ListImportWindow, EmptyFirstLineAndCancelledFileChoice)
{
    Win e;
    QString file = e.file({QString(), U("1,a")});
    e.choose.clear();
    const bool ok = e.run(U("ENTGRUP"), file, [&](ListImportDialog& w) {
        w.Rg_FirstClick();
        EXPECT_EQ(w.Cb_GGROUPCD->count(), 0);
        w.Bt_Open->click(); // cancelled
        EXPECT_FALSE(w.Bt_Exec->isEnabled());
        w.Bt_Cancel->click();
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(e.dialogStarts, QStringList{file}); // starts at the existing file
    ASSERT_EQ(e.shown().size(), 1);
    EXPECT_EQ(e.shown()[0].text, U("指定ﾌｧｲﾙのﾃﾞｰﾀが読込みませんでした。\r　") + e.w.Lb_FileName->text()
                                     + U("\r\r※ 1行目にﾃﾞｰﾀが無いと思われます。"));
}

// InstallInto makes the dialog a child of PARENT and sets the binding's importHook. Calling the
// hook runs the dialog for the table, imports the group 7 with its name, and returns the chosen
// path in FILE. The tables are closed at the end.
TEST(ListImportWindow, InstalledHookImportsAndKeepsTheFile)
{
    Env e;
    QWidget parent;
    MasterTables m;
    m.Open(e.t.db);
    MasterTablesBinding binding(m);
    ListImportDialog::InstallInto(binding, &parent);
    auto* w = parent.findChild<ListImportDialog*>();
    ASSERT_NE(w, nullptr);
    const QString path = e.file({U("7,七")});
    w->openFileDialog = [&](QWidget*, const QString&, const QString&, const QString&) { return path; };
    w->runModal = [](QDialog& d) {
        auto& win = static_cast<ListImportDialog&>(d);
        win.SetFirstIndex(1);
        win.Bt_Open->click();
        win.Cb_GGROUPCD->setCurrentIndex(1);
        win.Cb_GGROUPNM->setCurrentIndex(2);
        win.Bt_Exec->click();
        return d.result();
    };
    QString file;
    EXPECT_TRUE(binding.importHook(U("ENTGRUP"), file));
    EXPECT_EQ(file, path);
    EXPECT_EQ(e.groups(), QStringList{U("7|七")});
    m.Close();
}

} // namespace

// One dialog is reused. ENTLIST and ENTDRVE are opened a second time after other tables, and each
// must come back to the height it had the first time.
TEST(ListImportWindow, EachTableGetsACompactWindow)
{
    // Opened for one table after another, the window fits the shown panel:
    // no room is kept for a taller panel of an earlier opening.
    Win e;
    const struct { const char* table; QWidget* ListImportDialog::*panel; } order[] = {
        {"ENTLIST", &ListImportDialog::Pn_ENTLIST}, {"ENTGRUP", &ListImportDialog::Pn_ENTGRUP},
        {"ENTDRVE", &ListImportDialog::Pn_ENTDRVE}, {"ENTLIST", &ListImportDialog::Pn_ENTLIST},
        {"ENTDRVE", &ListImportDialog::Pn_ENTDRVE},
    };
    QMap<QString, int> heights;
    for (const auto& o : order) {
        SCOPED_TRACE(o.table);
        QString file;
        e.run(U(o.table), file, [&](ListImportDialog& w) {
            w.show();
            QCoreApplication::processEvents();
            QWidget* panel = w.*o.panel;
            ASSERT_TRUE(panel->isVisible());
            EXPECT_LE(panel->height(), panel->sizeHint().height());
            // Nothing but the layout's own spacing between the panel and the buttons.
            EXPECT_LE(w.Bt_Exec->geometry().top() - panel->geometry().bottom(), 3 * w.layout()->spacing() + 4);
            if (heights.contains(U(o.table))) {
                EXPECT_EQ(w.height(), heights[U(o.table)]);
            }
            heights[U(o.table)] = w.height();
            w.hide();
        });
    }
    // ENTLIST's four lists need more height than ENTDRVE's two, while ENTGRUP and ENTDRVE both
    // have two lists and the same height.
    EXPECT_GT(heights[U("ENTLIST")], heights[U("ENTDRVE")]);
    EXPECT_EQ(heights[U("ENTGRUP")], heights[U("ENTDRVE")]);
}
