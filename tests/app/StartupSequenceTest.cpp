// The first activation of the main window, run in the test process.
#include "gui/main/MainWindow.h"
#include "core/reports/design/BuiltInDesigns.h"
#include "core/text/Sjis.h"
#include "core/settings/Ini.h"
#include "platform/Fakes.h"

#include "support/TestUtil.h"
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets fake platform services and a temporary tree: home is the temporary dir, the data
// folder sits under Documents, and bin holds the blank database and an empty engine file.
class StartupSequence : public ::testing::Test {
protected:
    platform::ScopedFakes fakes;
    QTemporaryDir tmp;
    QString data, bin;

    void SetUp() override
    {
        // The ini base name is set before any ini writes, so CONFIG and each test's entries go to
        // the file the window reads. TearDown clears it again.
        SetProgramIniBaseName(U("tolvex"));
        fakes.folders->home = tmp.path();
        fakes.folders->documents = tmp.path() + U("/Documents");
        data = fakes.folders->documents + U("/TOLVEX");
        bin = tmp.path() + U("/bin");
        QDir().mkpath(data);
        QDir().mkpath(bin);
        ASSERT_TRUE(QFile::copy(QStringLiteral(TV_BLANK_DB), bin + U("/TOLVEXDT_BLANK.FDB")));
        fakes.engine->systemEngine = bin + U("/libEngine12.so");
        // Opening for writing creates the empty file at the path the fake engine reports; the
        // QFile closes when SetUp returns.
        QFile engine(fakes.engine->systemEngine);
        ASSERT_TRUE(engine.open(QIODevice::WriteOnly));
        IniWriteBool(U("CONFIG"), U("ANSWER"), true, data);
    }
    void TearDown() override { SetProgramIniBaseName(QString()); }
};

} // namespace

TEST_F(StartupSequence, AFailingCustomerLinkLeavesTheWindowUsable)
{
    IniWriteString(U("Original"), U("ID"), U("CGL"), data);
    // The customer database path points at a file that does not exist, so the link fails during
    // activation.
    IniWriteString(U("Original"), U("DataBase"), tmp.path() + U("/no/such/cargo.fdb"), data);
    fakes.notifier->answers = {platform::Notifier::Answer::Yes}; // refresh the lists now
    MainWindow w({}, bin + U("/tolvex"));
    w.show();
    w.FormActivate();
    ASSERT_FALSE(w.EndRequested());
    QStringList texts = fakes.notifier->texts();
    // Two notices are expected, and on a mismatch the joined texts are printed. The second must be
    // the CargoLine connect failure, after which the window still has its main connection and
    // working buttons.
    ASSERT_EQ(texts.size(), 2) << texts.join(U(" | ")).toStdString();
    EXPECT_TRUE(texts[1].startsWith(U("【CargoLine】ﾃﾞｰﾀﾍﾞｰｽへの接続が正しく行われませんでした。\r")));
    EXPECT_TRUE(w.Bt_Exec->isEnabled());
    EXPECT_TRUE(w.Bt_Output->isEnabled());
    EXPECT_TRUE(w.DbConnection.isOpen());
}

TEST_F(StartupSequence, NoPrinterEndsTheProgramBeforeTheDatabase)
{
    fakes.printers->list.clear();
    MainWindow w({}, bin + U("/tolvex"));
    w.show();
    w.FormActivate();
    EXPECT_TRUE(w.EndRequested());
    EXPECT_EQ(fakes.notifier->texts(),
              QStringList{U("ｴﾗｰが発生しました。ﾌﾟﾛｸﾞﾗﾑは中断されます。\r\rﾌﾟﾘﾝﾀｰが見つかりません。")});
    // The printer check ends the start first, so the data folder never gets its TOLVEXDT.FDB.
    EXPECT_FALSE(QFileInfo::exists(data + U("/TOLVEXDT.FDB")));
}

TEST_F(StartupSequence, DesignsAreListedAndDumpedOnceInDebugMode)
{
    const QStringList designs = reports::BuiltInDesignLines();
    // Two starts share one temporary tree. The first writes the design dump, the test then
    // replaces its content with "kept", and the second start must find that file and leave it as
    // it is.
    for (int start = 0; start < 2; ++start) {
        MainWindow w({U("/D")}, bin + U("/tolvex"));
        ASSERT_EQ(w.Lx_Repdesign->count(), designs.size());
        EXPECT_EQ(w.Lx_Repdesign->item(7)->text(), U("[REP_TOLVEX-C]"));
        w.show();
        w.FormActivate();
        ASSERT_FALSE(w.EndRequested()) << fakes.notifier->texts().join(U(" | ")).toStdString();
        // The dump is found by name pattern, and exactly one must exist after each start.
        const QStringList found = QDir(bin).entryList({U("設計_REPDESIGN.INI_*")}, QDir::Files);
        ASSERT_EQ(found.size(), 1);
        QFile dump(bin + U("/") + found.first());
        ASSERT_TRUE(dump.open(QIODevice::ReadWrite));
        // The second start finds the file and leaves it alone.
        EXPECT_TRUE(dump.readAll() == (start == 0 ? SjisLinesToFile(designs) : QByteArray("kept")));
        if (start == 0) {
            dump.resize(0);
            dump.write("kept");
        }
    }
}
