// The built-in designs at start-up: in the hidden design list, and in debug
// mode dumped beside the program once.
#include "core/reports/design/BuiltInDesigns.h"
#include "core/settings/Ini.h"
#include "core/text/Sjis.h"
#include "gui/main/MainWindow.h"
#include "platform/Fakes.h"

#include "support/TestUtil.h"
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as an empty array, so a missing dump fails the comparison
// instead of stopping the test.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(StartupDesigns, DumpedOnceInDebugMode)
{
    platform::ScopedFakes fakes;
    QTemporaryDir tmp;
    SetProgramIniBaseName(U("tolvex"));
    fakes.folders->home = tmp.path();
    fakes.folders->documents = tmp.path() + U("/Documents");
    const QString data = fakes.folders->documents + U("/TOLVEX");
    const QString bin = tmp.path() + U("/bin");
    QDir().mkpath(data);
    QDir().mkpath(bin);
    // The bin folder is made to look like an installed program, with a blank database and an
    // engine library file beside it.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TV_BLANK_DB), bin + U("/TOLVEXDT_BLANK.FDB")));
    fakes.engine->systemEngine = bin + U("/libEngine12.so");
    QFile engine(fakes.engine->systemEngine);
    ASSERT_TRUE(engine.open(QIODevice::WriteOnly));
    IniWriteBool(U("CONFIG"), U("ANSWER"), true, data);

    const QStringList designs = reports::BuiltInDesignLines();
    QString dump;
    // Two starts share one bin folder. After the first, the dump holds the designs as Shift-JIS
    // lines, and the test then overwrites it with "kept". The second start must still find exactly
    // one dump that still reads "kept", which shows the dump is written only once.
    for (int start = 0; start < 2; ++start) {
        // The /D switch turns on the debug mode in which the dump is written.
        MainWindow w({U("/D")}, bin + U("/tolvex"));
        ASSERT_EQ(w.Lx_Repdesign->count(), designs.size());
        EXPECT_EQ(w.Lx_Repdesign->item(6)->text(), QString());
        EXPECT_EQ(w.Lx_Repdesign->item(7)->text(), U("[REP_TOLVEX-C]"));
        w.show();
        w.FormActivate();
        ASSERT_FALSE(w.EndRequested()) << fakes.notifier->texts().join(U(" | ")).toStdString();
        // The dump's name ends in a varying suffix, so it is found by pattern and must be the only
        // match.
        const QStringList found = QDir(bin).entryList({U("設計_REPDESIGN.INI_*")}, QDir::Files);
        ASSERT_EQ(found.size(), 1);
        dump = bin + U("/") + found.first();
        EXPECT_TRUE(ReadAll(dump) == (start == 0 ? SjisLinesToFile(designs) : QByteArray("kept")));
        if (start == 0) {
            QFile f(dump); // a second start leaves the file alone
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("kept");
        }
    }
    // The base name is cleared so that later tests do not inherit it.
    SetProgramIniBaseName(QString());
}
