// The first activation of the main window, run in the test process.
#include "gui/main/MainWindow.h"
#include "core/reports/design/BuiltInDesigns.h"
#include "core/text/Sjis.h"
#include "core/settings/Ini.h"
#include "platform/Fakes.h"

#include "support/StartFolders.h"
#include "support/TestUtil.h"
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets fresh fake platform services and a temporary folder, and SetUp asserts that
// StartFolders reports ready before copying its data and bin paths. A test therefore never runs
// with those paths unset.
class StartupSequence : public ::testing::Test {
protected:
    platform::ScopedFakes fakes;
    QTemporaryDir tmp;
    QString data, bin;

    void SetUp() override
    {
        // Ini helpers resolve the program's settings file from this base name. TearDown clears it
        // again so later tests in the same process don't inherit it.
        SetProgramIniBaseName(U("tolvex"));
        const StartFolders folders(fakes, tmp.path());
        ASSERT_TRUE(folders.ready);
        data = folders.data;
        bin = folders.bin;
    }
    void TearDown() override { SetProgramIniBaseName(QString()); }
};

} // namespace

TEST_F(StartupSequence, AFailingCustomerLinkLeavesTheWindowUsable)
{
    // The ID and a database path that cannot exist make the link opened during activation fail.
    IniWriteString(U("Original"), U("ID"), U("CGL"), data);
    IniWriteString(U("Original"), U("DataBase"), tmp.path() + U("/no/such/cargo.fdb"), data);
    // The single queued Yes answers the one question asked. That question is the first of the two
    // texts checked below, and the connection error is the second.
    fakes.notifier->answers = {platform::Notifier::Answer::Yes}; // refresh the lists now
    MainWindow w({}, bin + U("/tolvex"));
    w.show();
    w.FormActivate();
    ASSERT_FALSE(w.EndRequested());
    QStringList texts = fakes.notifier->texts();
    ASSERT_EQ(texts.size(), 2) << texts.join(U(" | ")).toStdString();
    EXPECT_TRUE(texts[1].startsWith(U("【CargoLine】ﾃﾞｰﾀﾍﾞｰｽへの接続が正しく行われませんでした。\r")));
    EXPECT_TRUE(w.Bt_Exec->isEnabled());
    EXPECT_TRUE(w.Bt_Output->isEnabled());
    // The failed link leaves the window's own database connection open and both buttons enabled.
    EXPECT_TRUE(w.DbConnection().isOpen());
}

TEST_F(StartupSequence, NoPrinterEndsTheProgramBeforeTheDatabase)
{
    // With no printers the run ends at activation. The absent TOLVEXDT.FDB shows that the printer
    // check comes before the data file is created.
    fakes.printers->list.clear();
    MainWindow w({}, bin + U("/tolvex"));
    w.show();
    w.FormActivate();
    EXPECT_TRUE(w.EndRequested());
    EXPECT_EQ(fakes.notifier->texts(),
              QStringList{U("ｴﾗｰが発生しました。ﾌﾟﾛｸﾞﾗﾑは中断されます。\r\rﾌﾟﾘﾝﾀｰが見つかりません。")});
    EXPECT_FALSE(QFileInfo::exists(data + U("/TOLVEXDT.FDB")));
}

// Without the converter nothing is claimed and no file is touched: the
// settings would be read and written back with "?" for every character.
TEST_F(StartupSequence, MissingTextCodecEndsTheProgramBeforeAnyFile)
{
    // The settings file, holding non-ASCII text, is read byte for byte before any window exists.
    // Any rewrite would then show as a difference at the end.
    const QString ini = ProgramIniPath(data);
    IniWriteString(U("CONFIG"), U("NOTE"), U("①～№ｱ"), data);
    IniWriteString(U("DEBUG"), U("KEEP"), U("1"), data);
    QFile before(ini);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();

    // TextCodecName is static, so the real name is kept here and put back after the loop.
    const QByteArray real = MainWindow::TextCodecName;
    MainWindow::TextCodecName = "no-such-codec";
    // The same failure is checked twice, once with /D for a user and once with /R and /DS for an
    // unattended run. Each round clears the notifier.
    for (const bool unattended : {false, true}) {
        fakes.notifier->shown.clear();
        {
            MainWindow w(unattended ? QStringList{U("/R"), U("/DS=1,1")} : QStringList{U("/D")}, bin + U("/tolvex"));
            // The window must claim no instance and create no marker in its constructor, before
            // the codec failure is even reported.
            EXPECT_FALSE(w.State().InstanceClaimed);
            EXPECT_FALSE(fakes.marker->exists(U("TOL-VEX!")));
            w.show();
            w.FormActivate();
            EXPECT_TRUE(w.EndRequested());
            EXPECT_EQ(w.ExitStatus(), 1);
        }
        // Shown to a user; an unattended run says it on standard error.
        const QStringList texts = fakes.notifier->texts();
        if (unattended) {
            EXPECT_TRUE(texts.isEmpty()) << texts.join(U(" | ")).toStdString();
        } else {
            ASSERT_EQ(texts.size(), 1);
            EXPECT_EQ(texts[0], U("ｴﾗｰが発生しました。ﾌﾟﾛｸﾞﾗﾑは中断されます。\r\r") + TextCodecFault("no-such-codec"));
        }
    }
    MainWindow::TextCodecName = real;

    QFile after(ini);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
    EXPECT_FALSE(QFileInfo::exists(data + U("/TOLVEXDT.FDB")));
    EXPECT_TRUE(QDir(data).entryList({U("Exec*.log")}, QDir::Files).isEmpty());
}

TEST_F(StartupSequence, DesignsAreListedAndDumpedOnceInDebugMode)
{
    // The window is started twice over the same bin folder.
    const QStringList designs = reports::BuiltInDesignLines();
    for (int start = 0; start < 2; ++start) {
        MainWindow w({U("/D")}, bin + U("/tolvex"));
        // The design list is filled at construction, before show. Item 7 is checked as a fixed
        // point in it.
        ASSERT_EQ(w.Lx_Repdesign->count(), designs.size());
        EXPECT_EQ(w.Lx_Repdesign->item(7)->text(), U("[REP_TOLVEX-C]"));
        w.show();
        w.FormActivate();
        ASSERT_FALSE(w.EndRequested()) << fakes.notifier->texts().join(U(" | ")).toStdString();
        const QStringList found = QDir(bin).entryList({U("設計_REPDESIGN.INI_*")}, QDir::Files);
        ASSERT_EQ(found.size(), 1);
        QFile dump(bin + U("/") + found.first());
        ASSERT_TRUE(dump.open(QIODevice::ReadWrite));
        // The second start finds the file and leaves it alone.
        EXPECT_TRUE(dump.readAll() == (start == 0 ? SjisLinesToFile(designs) : QByteArray("kept")));
        // The first dump is replaced with "kept". The second start must read "kept" back, which
        // proves the file was found and not rewritten.
        if (start == 0) {
            dump.resize(0);
            dump.write("kept");
        }
    }
}
