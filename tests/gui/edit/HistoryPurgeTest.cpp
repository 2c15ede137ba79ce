/*
 * Tests the history purge dialog against a real usage database, a fake notifier and a clock fixed
 * at 2024-03-15 14:32:40. RunAction("DEL") asks its questions through the notifier, which answers
 * from a queue. When the backup box is ticked and there are rows, it writes them to a Shift-JIS
 * CSV, then deletes every record up to the chosen month. RunAction("REF") only reports how many
 * records would go. The backup goes to the folder the dialog's callback returns, or to the data
 * folder when that folder is empty or missing.
 */
#include "gui/edit/HistoryPurgeDialog.h"

#include "support/UsageDb.h"
#include "core/base/Clock.h"
#include "core/base/Errors.h"
#include "core/text/Sjis.h"
#include "platform/Fakes.h"
#include "support/TestUtil.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Answer = platform::Notifier::Answer;
using Kind = platform::Notifier::Kind;

// The backup name takes 240315_1432 from this time, and the dialog's default month is one year
// earlier, March 2023.
const QDateTime kNow(QDate(2024, 3, 15), QTime(14, 32, 40));
// Holds the purged month 202306 and the minute of the purge, so it is the file every June 2023
// purge at 14:32 writes.
const QString kBackupName = U("202306以前ﾃﾞｰﾀ_240315_1432処理分.CSV");

// Returns an empty array when the file cannot be opened.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ---------------------------------------------------------------------------
// The window on a real database

class DeleteTest : public ::testing::Test {
protected:
    UsageDb d;
    platform::ScopedFakes fakes;
    Clock::Fixed clock{kNow};
    QTemporaryDir saveDir, dataDir;
    QString saveFolder = saveDir.path();
    std::unique_ptr<HistoryPurgeDialog> form;

    void SetUp() override
    {
        // The folder is handed over as a callback that reads saveFolder, so a test can change the
        // folder between purges.
        form = std::make_unique<HistoryPurgeDialog>(d.db, [this] { return saveFolder; }, dataDir.path());
    }

    void row(int udate, const char* card = "1111")
    {
        // Each row has CARNO 12 and card "1111" unless another card is given.
        d.exec("insert into USEHIST (CARNO,ETCCARD,UDATE,UTIME,ICIN,ICOUT,PRICE,GDATTIM) "
               "values (12,:E,:U,'10:00','A','B',500,'2024-01-01 08:00:00')",
               {{"E", U(card)}, {"U", udate}});
    }
    // Lists the UDATE values left in the table, in ascending order.
    QStringList remaining() { return d.rows("select UDATE from USEHIST order by UDATE"); }
    void choose(int year, int month)
    {
        form->Ed_Year->setValue(year);
        form->Ed_Month->setValue(month);
    }
    // Two Yes answers cover the first warning and the final confirmation.
    void answerYes() { fakes.notifier->answers = {Answer::Yes, Answer::Yes}; }
    QString lastText() const { return fakes.notifier->shown.isEmpty() ? QString() : fakes.notifier->shown.last().text; }
    QStringList filesIn(const QString& dir) const { return QDir(dir).entryList(QDir::Files); }
};

TEST_F(DeleteTest, StartsOneYearBackWithBackupTicked)
{
    EXPECT_EQ(form->Ed_Year->value(), 2023);
    EXPECT_EQ(form->Ed_Month->value(), 3);
    EXPECT_TRUE(form->Ck_BakupCSV->isChecked());
    EXPECT_EQ(form->Ed_Year->minimum(), 2005);
    EXPECT_EQ(form->Ed_Year->maximum(), 2099);
    EXPECT_EQ(form->Ed_Month->minimum(), 1);
    EXPECT_EQ(form->Ed_Month->maximum(), 12);

    // The default month draws the one-year warning.
    form->RunAction("DEL");
    ASSERT_FALSE(fakes.notifier->shown.isEmpty());
    EXPECT_TRUE(fakes.notifier->shown[0].text.startsWith(U("1年以内のﾃﾞｰﾀを指定しています。\r")));
}

TEST_F(DeleteTest, QuestionsAndResultTexts)
{
    row(20230615);
    // November 2023 is within six months of March 2024, so the six-month warning is expected
    // instead of the one-year one.
    choose(2023, 11); // four months back
    form->Ck_BakupCSV->setChecked(false);
    answerYes();
    form->RunAction("DEL");

    const auto& shown = fakes.notifier->shown;
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].kind, Kind::Warning);
    EXPECT_EQ(shown[0].buttons, platform::Notifier::Buttons::YesNo);
    EXPECT_EQ(shown[0].text, U("6ヶ月以内のﾃﾞｰﾀを指定しています。\r削除してもよろしいですか？\r\r　対象 2023年 11月以前"));
    EXPECT_EQ(shown[1].kind, Kind::Warning);
    EXPECT_EQ(shown[1].buttons, platform::Notifier::Buttons::YesNo);
    EXPECT_EQ(shown[1].text, U("【最終確認】ﾃﾞｰﾀ削除を開始します。\r\r　対象 2023年 11月以前\r\r削除してもよろしいですか？"));
    EXPECT_EQ(shown[2].kind, Kind::Information);
    EXPECT_EQ(shown[2].text, U("対象 2023年 11月以前のﾃﾞｰﾀ削除が完了しました。"));
    EXPECT_TRUE(remaining().isEmpty());
    // With the backup unticked, no file is written anywhere.
    EXPECT_TRUE(filesIn(saveFolder).isEmpty());
    EXPECT_TRUE(filesIn(dataDir.path()).isEmpty());
}

TEST_F(DeleteTest, AnythingButYesCancels)
{
    // Each case lists the answers given and how many questions come before the cancel message.
    const struct { std::deque<Answer> answers; int questions; } cases[] = {
        {{Answer::No}, 1},
        {{Answer::Cancel}, 1}, // the box closed without an answer
        {{Answer::Yes, Answer::No}, 2},
        {{Answer::Yes, Answer::Cancel}, 2},
    };
    row(20230101);
    for (const auto& c : cases) {
        fakes.notifier->shown.clear();
        fakes.notifier->answers = c.answers;
        form->RunAction("DEL");
        // The questions asked, plus the one cancellation message.
        ASSERT_EQ(fakes.notifier->shown.size(), c.questions + 1);
        EXPECT_EQ(fakes.notifier->shown.last().kind, Kind::Information);
        EXPECT_EQ(lastText(), U("削除処理は取消されました。"));
        EXPECT_EQ(remaining(), QStringList{"20230101"});
        EXPECT_TRUE(filesIn(saveFolder).isEmpty());
    }
}

TEST_F(DeleteTest, CountFollowsTheMonthShown)
{
    for (int u : {20230131, 20230228, 20230301, 20230415})
        row(u);
    const struct { int year, month; const char* text; } cases[] = {
        {2022, 12, "対象 2022年 12月以前 対象件数 0件あります。"},
        {2023, 2, "対象 2023年 2月以前 対象件数 2件あります。"},
        {2023, 3, "対象 2023年 3月以前 対象件数 3件あります。"},
    };
    // Counts the records dated up to the end of the month. February 2023 counts 0131 and 0228 (2),
    // March adds 0301 (3), and 0415 is never counted.
    for (const auto& c : cases) {
        choose(c.year, c.month);
        form->RunAction("REF");
        EXPECT_EQ(fakes.notifier->shown.last().kind, Kind::Information);
        EXPECT_EQ(lastText(), U(c.text));
    }
    // A later delete takes the month shown then, not the one counted.
    choose(2023, 1);
    form->Ck_BakupCSV->setChecked(false);
    answerYes();
    form->RunAction("DEL");
    EXPECT_EQ(remaining(), (QStringList{"20230228", "20230301", "20230415"}));
}

TEST_F(DeleteTest, NoRowsMeansNoFileAndNoSavedLine)
{
    // The only record is dated after June 2023, so the purge finds nothing to save or delete.
    row(20230701);
    choose(2023, 6);
    answerYes();
    form->RunAction("DEL");
    EXPECT_TRUE(filesIn(saveFolder).isEmpty());
    EXPECT_TRUE(filesIn(dataDir.path()).isEmpty());
    EXPECT_EQ(lastText(), U("対象 2023年 6月以前のﾃﾞｰﾀ削除が完了しました。"));
    EXPECT_EQ(remaining(), QStringList{"20230701"});
}

TEST_F(DeleteTest, SameMinutePurgesAppendToOneFile)
{
    row(20230501, "A");
    choose(2023, 6);
    answerYes();
    form->RunAction("DEL");
    row(20230502, "B");
    row(20230503, "C");
    // Fifteen seconds later is still minute 14:32, so the second purge gets the same file name and
    // appends to it.
    Clock::Fixed later(kNow.addSecs(15)); // still 14:32
    answerYes();
    form->RunAction("DEL");

    const QString path = saveFolder + "/" + kBackupName;
    EXPECT_EQ(filesIn(saveFolder), QStringList{kBackupName});
    const QStringList lines = SjisFileToLines(ReadAll(path));
    // The first purge wrote row A. The second wrote B and C, in no fixed order.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(U("\"12\",\"A\",\"20230501\",")));
    EXPECT_TRUE(lines[1].startsWith(U("\"12\",\"B\",")) || lines[1].startsWith(U("\"12\",\"C\",")));
    EXPECT_TRUE(ReadAll(path).endsWith("\r\n"));
    // The completion message counts only the second purge's two rows.
    EXPECT_EQ(lastText(), U("対象 2023年 6月以前のﾃﾞｰﾀ削除が完了しました。\r\r2件が ") + path + U(" に保存されました。"));
    EXPECT_EQ(form->LastBackupPath(), path);
}

TEST_F(DeleteTest, BackupFallsBackToTheDataFolder)
{
    // An empty folder and a folder that does not exist both send the backup to the data folder.
    for (const QString& candidate : {QString(), saveDir.path() + "/missing"}) {
        saveFolder = candidate;
        d.exec("delete from USEHIST");
        row(20230501);
        choose(2023, 6);
        answerYes();
        form->RunAction("DEL");
        EXPECT_EQ(filesIn(dataDir.path()), QStringList{kBackupName}) << candidate.toStdString();
        // Removes the backup so the next pass starts with an empty data folder.
        QFile::remove(dataDir.path() + "/" + kBackupName);
    }
    EXPECT_FALSE(QFileInfo::exists(saveDir.path() + "/missing"));
}

TEST_F(DeleteTest, UnwritableBackupStopsBeforeDeleting)
{
    // A folder in the way of the file: it cannot be opened, whoever runs.
    ASSERT_TRUE(QDir(saveFolder).mkdir(kBackupName));
    row(20230501);
    choose(2023, 6);

    answerYes();
    // RunAction throws before deleting, so the record stays.
    EXPECT_THROW(form->RunAction("DEL"), TvError);
    EXPECT_EQ(remaining(), QStringList{"20230501"});

    // Through the button the error is shown and no completion follows.
    fakes.notifier->shown.clear();
    answerYes();
    form->Bt_DEL->click();
    // Two questions, then the error as the third message, with no completion message after it.
    ASSERT_EQ(fakes.notifier->shown.size(), 3);
    EXPECT_EQ(fakes.notifier->shown[2].kind, Kind::Error);
    EXPECT_TRUE(lastText().contains(saveFolder + "/" + kBackupName));
    EXPECT_EQ(remaining(), QStringList{"20230501"});
}

} // namespace
