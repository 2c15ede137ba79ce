// A file that cannot be written, in every window that writes one through
// its own button: the report CSV, the CSV of both edit windows and the
// purge's backup. The box names the file in the program's words with the
// system's reason after them, and an earlier file stays byte for byte. A
// full disk comes from the write routine's fault; a folder that cannot
// hold files is a path through a regular file, which refuses root as well.
#include "core/base/Clock.h"
#include "core/files/AtomicFile.h"
#include "gui/edit/DriverFlagEditor.h"
#include "gui/edit/HistoryPurgeDialog.h"
#include "gui/edit/RoadCodeEditor.h"
#include "gui/reports/OutputWindow.h"
#include "gui/reports/ReportRunnerFrame.h"

#include "support/EditWindowFixture.h"
#include "support/FileBytes.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QSpinBox>

#include <cerrno>
#include <functional>

namespace {

using Answer = platform::Notifier::Answer;

const QByteArray kOld = "\"earlier\",\r\n";

// The box of a window that writes the file itself.
QString Told(const QString& path, const QString& reason)
{
    return U("ﾌｧｲﾙ %1 に書き込めませんでした。\r").arg(path) + reason;
}

struct FaultGuard {
    FaultGuard(int err, const QString& path) { InjectWriteFaultForTesting(InjectedWriteFault{0, err}, path); }
    ~FaultGuard() { InjectWriteFaultForTesting(std::nullopt); }
};

class WriteFailures : public EditWindowFixture {
protected:
    Clock::Fixed clock{QDateTime(QDate(2024, 5, 12), QTime(8, 0))};
    QString folder;

    void SetUp() override
    {
        EditWindowFixture::SetUp();
        folder = tmp.path() + U("/out");
        QDir().mkpath(folder);
        main->State().DataFolder = tmp.path();
        udb.exec(U("insert into USEHIST (CARNO,ETCCARD,UDATE,UTIME,ICIN,ICOUT,PRICE,UMONTH,FLAG1,FLAG2,FLAG3) "
                   "values (12,'1111',20240502,'08:00','東京','厚木',100,202405,'','','')"));
    }

    QString lastText() const { return fakes.notifier->shown.isEmpty() ? QString() : fakes.notifier->shown.last().text; }

    // SAVE writes TARGET through a window: with the disk full, an earlier
    // file stays and the box says so; through a regular file, nothing is
    // made.
    void expectFailuresTold(const std::function<void(const QString& target)>& save)
    {
        {
            SCOPED_TRACE("full disk");
            const QString target = folder + U("/full.csv");
            PutFileBytes(target, kOld);
            fakes.notifier->shown.clear();
            {
                FaultGuard full(ENOSPC, target);
                save(target);
            }
            EXPECT_EQ(lastText(), Told(target, SystemErrorText(ENOSPC)));
            EXPECT_EQ(FileBytes(target), kOld);
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{U("full.csv")});
        }
        {
            SCOPED_TRACE("path through a file");
            const QString plain = tmp.path() + U("/plain");
            PutFileBytes(plain, kOld);
            const QString target = plain + U("/x.csv");
            fakes.notifier->shown.clear();
            save(target);
            EXPECT_EQ(lastText(), Told(target, SystemErrorText(ENOTDIR)));
            EXPECT_EQ(FileBytes(plain), kOld);
        }
    }
};

} // namespace

TEST_F(WriteFailures, ReportCsv)
{
    OutputWindow w(*main);
    ASSERT_TRUE(w.Open());
    w.Dt_Date1->setDate(QDate(2024, 5, 1));
    w.Dt_Date2->setDate(QDate(2024, 5, 31));
    expectFailuresTold(
        [&](const QString& target) {
            w.Fr_UPR21->chooseCsvFile = [&](const QString&, const QString&) { return target; };
            fakes.notifier->answers = {Answer::Yes}; // replace the earlier file
            w.Bt_CSV->click();
            EXPECT_TRUE(w.Bt_CSV->isEnabled());
        });
}

TEST_F(WriteFailures, EditWindowsCsv)
{
    const auto check = [&](UsageEditWindow& w) {
        SCOPED_TRACE(w.objectName().toStdString());
        w.Open(QString());
        w.Dt_Date1->setDate(QDate(2024, 5, 1));
        w.Dt_Date2->setDate(QDate(2024, 5, 31));
        w.LoadRows();
        expectFailuresTold(
            [&](const QString& target) {
                w.saveFileDialog = [&](QWidget*, const QString&, const QString&) { return target; };
                w.Bt_CSV->click();
            });
    };
    RoadCodeEditor road(*main);
    check(road);
    DriverFlagEditor driver(*main);
    check(driver);
}

// The purge's backup goes to a folder the window picks; a full disk there
// deletes nothing.
TEST_F(WriteFailures, PurgeBackup)
{
    HistoryPurgeDialog form(udb.db, [this] { return folder; }, tmp.path());
    form.Ed_Year->setValue(2024);
    form.Ed_Month->setValue(5);
    ASSERT_TRUE(form.Ck_BakupCSV->isChecked());
    const QString target = folder + U("/202405以前ﾃﾞｰﾀ_240512_0800処理分.CSV");
    PutFileBytes(target, kOld);
    fakes.notifier->answers = {Answer::Yes, Answer::Yes};
    {
        FaultGuard full(ENOSPC, target);
        form.Bt_DEL->click();
    }
    EXPECT_EQ(lastText(), U("ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙに書き込めません。\r") + target + U("\r") + SystemErrorText(ENOSPC));
    EXPECT_EQ(FileBytes(target), kOld);
    EXPECT_EQ(udb.rows(U("select UDATE from USEHIST")), QStringList{U("20240502")});
}
