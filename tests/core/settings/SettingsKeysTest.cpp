// The named settings keys against the keys, types and defaults the program
// has always used: each key's default without a file, and what a write puts
// into the file, byte for byte, and reads back.
#include "core/settings/SettingsKeys.h"

#include "core/settings/Ini.h"
#include "core/text/Sjis.h"

#include "support/TestUtil.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test uses keys.ini in its own temporary folder. put, bytes and clear all work on that
// single file.
class SettingsKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The base name decides the file name, so it is set before any key is read or written.
        SetProgramIniBaseName(QStringLiteral("keys"));
    }
    void TearDown() override { SetProgramIniBaseName(QString()); }

    QByteArray bytes() const
    {
        QFile f(dir.filePath(U("keys.ini")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void put(const char* utf8)
    {
        QFile f(dir.filePath(U("keys.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(SjisEncode(U(utf8)).replace("\n", "\r\n"));
    }
    void clear() { QFile::remove(dir.filePath(U("keys.ini"))); }
    // The file holding one key line.
    static QByteArray file(const char* section, const char* line)
    {
        return SjisEncode(U("[%1]\r\n%2\r\n").arg(U(section), U(line)));
    }

    QTemporaryDir dir;
    QString folder() const { return dir.path(); }
};

} // namespace

// Each text key is checked the same way. There is the key's own default without a file, a
// caller-supplied default that takes over, a write that creates a file holding one line, a read of
// the written value and a remove.
TEST_F(SettingsKeys, TextKeys)
{
    using namespace settings;
    struct Case {
        const TextKey& key;
        const char* section;
        const char* name;
        const char* def;
    };
    const Case cases[] = {
        {kAnser, "CONFIG", "ANSER", ""},
        {kServiceUrl, "CONFIG", "URL", ""},
        {kSaveFolder, "CONFIG", "SAVE", ""},
        {kFetchPrintFormat, "CONFIG", "GET_PRT_FMT", "1"},
        {kDetailLines, "CONFIG", "PRT_DLINE", "UL"},
        {kFlagName1, "CONFIG", "FLAG1", ""},
        {kFlagName2, "CONFIG", "FLAG2", ""},
        {kFlagName3, "CONFIG", "FLAG3", ""},
        {kNoteName, "CONFIG", "NOTE_NAME", "\xC3\xBF"},
        {kProxyHost, "CONFIG", "PROXY-HOST", ""},
        {kProxyUser, "CONFIG", "PROXY-USER", ""},
        {kProxyPassword, "CONFIG", "PROXY-PASS", ""},
        {kPdfFolder, "CONFIG", "PDF_SAVE", ""},
        {kPdfSaveLevel, "CONFIG", "PDF_SAVE_LEVEL", ""},
        {kPdfFileName, "CONFIG", "PDF_FILE_NAME", ""},
        {kPdfClear, "CONFIG", "PDF_CLEAR", ""},
        {kPdfPrint, "CONFIG", "PDF_PRINT", ""},
        {kMyAddress1, "CONFIG", "MyAdd1", ""},
        {kMyAddress2, "CONFIG", "MyAdd2", ""},
        {kMyName, "CONFIG", "MyName", ""},
        {kOldServerDatabase, "CONFIG", ":DBS", ""},
        {kServerDatabase, "CONFIG", "DBS", ""},
        {kLogFolder, "CONFIG", "LOG", ""},
        {kRoadSiteUrl, "CONFIG", "driveplaza", ""},
        {kEngineNoCheck, "CONFIG", "GDS32_NOCHECK", ""},
        {kLoginUrl, "CONFIG", "LINK_X", ""},
        {kPrinter, "CONFIG", "PRINTER", ""},
        {kReportCsvFolder, "CONFIG", "CSV-SAVE", ""},
        {kPrintFormat, "CONFIG", "PRT_FMT", "1"},
        {kOptionId, "Original", "ID", ""},
        {kLinkDatabase, "Original", "DataBase", ""},
        {kLinkUserId, "Original", "UserID", ""},
        {kLinkPassword, "Original", "Password", ""},
        {kLinkRdbms, "Original", "RDBMS", ""},
        {kLinkRunDate, "Original", "EXEC-DATE", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        EXPECT_EQ(c.key.read(folder()), U(c.def));
        // A default passed by the caller replaces the key's built-in default.
        EXPECT_EQ(c.key.read(folder(), U("caller's")), U("caller's"));
        c.key.write(folder(), U("値 1"));
        EXPECT_EQ(bytes(), file(c.section, (std::string(c.name) + "=値 1").c_str()));
        EXPECT_EQ(c.key.read(folder()), U("値 1"));
        c.key.remove(folder());
        // Removing the key deletes its line but leaves the section header in the file.
        EXPECT_EQ(bytes(), SjisEncode(U("[%1]\r\n").arg(U(c.section))));
    }
}

// All Boolean keys live in CONFIG. Each one is written as the opposite of its default, so the file
// shows 0 or 1 and the read-back cannot be mistaken for the default.
TEST_F(SettingsKeys, BooleanAndIntegerKeys)
{
    using namespace settings;
    struct Case {
        const BoolKey& key;
        const char* name;
        bool def;
    };
    const Case cases[] = {
        {kTermsAccepted, "ANSWER", false}, {kHyphenCar, "OPT_CAR", true},        {kHyphenCard, "OPT_ETC", true},
        {kNormalCsvLayout, "CSV_FMT", true}, {kDriversAfresh, "REGET_DEL_DRV", false},
        {kFlagsAfresh, "REGET_DEL_FLAG", false}, {kProxy, "PROXY", false},       {kPdfGet, "PDF_GET", false},
        {kPdfIcName, "PDF_IC_NAME", true},  {kInferRoads, "OP_ROAD", true},     {kDiscountEtcFormat, "WARIBIKI-ETC", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        EXPECT_EQ(c.key.read(folder()), c.def);
        c.key.write(folder(), !c.def);
        EXPECT_EQ(bytes(), file("CONFIG", (std::string(c.name) + (c.def ? "=0" : "=1")).c_str()));
        EXPECT_EQ(c.key.read(folder()), !c.def);
    }

    clear();
    EXPECT_EQ(kProxyPort.read(folder()), 0);
    kProxyPort.write(folder(), 8080);
    EXPECT_EQ(bytes(), file("CONFIG", "PROXY-PORT=8080"));
    EXPECT_EQ(kProxyPort.read(folder()), 8080);
    kProxyPort.remove(folder());
    // After the remove only "[CONFIG]" and its CR LF remain. chopped(2) strips the CR LF of the
    // empty key line that file() adds.
    EXPECT_EQ(bytes(), file("CONFIG", "").chopped(2));
}

// These keys use their own formats. DEFAULT_FLAG writes 0 as "N" and other flags as digits, while
// GET_Maintenance and COUNT are written as plain numbers.
TEST_F(SettingsKeys, KeysWithAFormOfTheirOwn)
{
    using namespace settings;
    // Written as written before, read back the same.
    for (int flag : {0, 1, 2, 3}) {
        clear();
        WriteDefaultFlag(folder(), flag);
        EXPECT_EQ(bytes(), file("CONFIG", flag ? qPrintable(U("DEFAULT_FLAG=%1").arg(flag)) : "DEFAULT_FLAG=N"));
        EXPECT_EQ(ReadDefaultFlag(folder()), flag);
    }
    for (int window : {0, 1, 2}) {
        clear();
        WriteEditAfterFetch(folder(), window);
        EXPECT_EQ(bytes(), file("CONFIG", qPrintable(U("GET_Maintenance=%1").arg(window))));
        EXPECT_EQ(ReadEditAfterFetch(folder()), window);
    }
    clear();
    WriteRunCount(folder(), 42);
    EXPECT_EQ(bytes(), file("CONFIG", "COUNT=42"));
    EXPECT_EQ(ReadRunCount(folder()), 42);

    // Values typed by hand: trimmed; anything else is the default.
    struct Typed {
        const char* line;
        int count, flag, window;
    };
    // Each row gives the file's lines followed by the expected count, flag and window. Hexadecimal
    // is not accepted for COUNT, 4 is not a valid flag, and "N" is no valid window, so each reads
    // as 0. The hyphen forms in the last row are still found.
    const Typed typed[] = {
        {"", 0, 0, 0},
        {"COUNT= 7 \nDEFAULT_FLAG= 3 \nGET_Maintenance= 2 ", 7, 3, 2},
        {"COUNT=0x10\nDEFAULT_FLAG=4\nGET_Maintenance=N", 0, 0, 0},
        // The other form of a key is found.
        {"DEFAULT-FLAG=2\nGET-Maintenance=1", 0, 2, 1},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.line);
        // The lines are joined with LF in the source and stored with CR LF. The empty row leaves a
        // CONFIG section with one blank line.
        put((std::string("[CONFIG]\n") + t.line + "\n").c_str());
        EXPECT_EQ(ReadRunCount(folder()), t.count);
        EXPECT_EQ(ReadDefaultFlag(folder()), t.flag);
        EXPECT_EQ(ReadEditAfterFetch(folder()), t.window);
    }
}
