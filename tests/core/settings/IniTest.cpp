/*
 * Tests the INI helpers in Ini.h on files in a temporary folder. ProgramIniPath picks "<base>.ini"
 * in the given folder, or in the executable's folder when the given one is missing or not a
 * folder. Reads give defaults for a missing file, section or key, and retry the other hyphen or
 * underscore form of a key when the value equals the default. Writes keep every untouched byte,
 * add new keys after their section's last key, and replace the whole file only when a value
 * changes. The base name is program-wide state, so each test sets it before its first call and
 * resets it afterwards.
 */
#include "core/settings/Ini.h"

#include "core/base/Errors.h"
#include "core/text/Sjis.h"

#include "support/TestUtil.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace {

// Each test gets its own temporary folder; path_ is the file that ProgramIniPath(folder_) must
// resolve to.
class IniTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        SetProgramIniBaseName(QStringLiteral("initest"));
        folder_ = dir_.path();
        path_ = folder_ + QStringLiteral("/initest.ini");
    }
    // Resetting the base name keeps later tests in the same binary from seeing the name "initest".
    void TearDown() override { SetProgramIniBaseName(QString()); }

    // Writes the bytes as given, with no encoding or line-end change, so tests can set up exact
    // file contents.
    void put(const QByteArray& bytes)
    {
        QFile f(path_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Text as a Windows-31J file: "\n" in the source stands for CR LF.
    void putText(const char* utf8)
    {
        put(SjisEncode(U(utf8)).replace("\n", "\r\n"));
    }
    // A missing file reads as "<missing>", so it never matches an expected empty file.
    QByteArray bytes() const
    {
        QFile f(path_);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray("<missing>");
        return f.readAll();
    }
    // Builds expected file contents with the same encoding and CR LF rule as putText.
    static QByteArray crlf(const char* utf8) { return SjisEncode(U(utf8)).replace("\n", "\r\n"); }

    QTemporaryDir dir_;
    QString folder_;
    QString path_;
};

} // namespace

// A trailing slash is accepted. An empty, missing or regular-file folder falls back to the
// executable's folder. With no base name set, the executable's complete base name is used.
TEST_F(IniTest, PathIsBaseNameDotIniInTheFolder)
{
    EXPECT_EQ(ProgramIniPath(folder_), path_);
    EXPECT_EQ(ProgramIniPath(folder_ + QLatin1Char('/')), path_);
    const QString exeDir = QCoreApplication::applicationDirPath();
    EXPECT_EQ(ProgramIniPath(QString()), exeDir + QStringLiteral("/initest.ini"));
    EXPECT_EQ(ProgramIniPath(folder_ + QStringLiteral("/no/such")),
              exeDir + QStringLiteral("/initest.ini"));
    // A regular file is no folder.
    putText("x\n");
    EXPECT_EQ(ProgramIniPath(path_), exeDir + QStringLiteral("/initest.ini"));

    SetProgramIniBaseName(QString());
    EXPECT_EQ(ProgramIniPath(folder_), folder_ + QStringLiteral("/") +
              QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() +
              QStringLiteral(".ini"));
}

TEST_F(IniTest, MissingFolderFallsBackToTheExecutablesFolder)
{
    // The process id makes the name unique, so no real settings file in the executable's folder is
    // touched and parallel runs do not collide.
    SetProgramIniBaseName(QStringLiteral("initest_fallback_%1").arg(QCoreApplication::applicationPid()));
    const QString exeIni = ProgramIniPath(QString());
    ASSERT_TRUE(exeIni.startsWith(QCoreApplication::applicationDirPath()));
    ASSERT_FALSE(QFile::exists(exeIni));
    if (!QFileInfo(QCoreApplication::applicationDirPath()).isWritable())
        GTEST_SKIP() << "the executable's folder cannot be written";
    IniWriteString(QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("v"),
                   folder_ + QStringLiteral("/missing"));
    const bool written = QFile::exists(exeIni);
    const QString back = IniReadString(QStringLiteral("A"), QStringLiteral("K"), QString(), QString());
    // The file is removed before the expectations are checked, so even a failing run leaves the
    // executable's folder clean.
    QFile::remove(exeIni);
    EXPECT_TRUE(written);
    EXPECT_EQ(back, QStringLiteral("v"));
    // Falling back never creates the missing folder.
    EXPECT_FALSE(QFile::exists(folder_ + QStringLiteral("/missing")));
}

TEST_F(IniTest, MissingFileOrSectionReadsDefaults)
{
    EXPECT_EQ(IniReadString("CONFIG", "X", "def", folder_), QStringLiteral("def"));
    EXPECT_EQ(IniReadInteger("CONFIG", "X", 7, folder_), 7);
    EXPECT_TRUE(IniReadBool("CONFIG", "X", true, folder_));
    putText("[OTHER]\nX=1\n");
    EXPECT_EQ(IniReadString("CONFIG", "X", "def", folder_), QStringLiteral("def"));
    EXPECT_EQ(IniReadInteger("CONFIG", "X", 7, folder_), 7);
    // Keys before the first section header belong to no section.
    putText("X=1\n[CONFIG]\nY=2\n");
    EXPECT_EQ(IniReadString("CONFIG", "X", "def", folder_), QStringLiteral("def"));
}

// When the value read equals the default, the key is read again with hyphens and underscores
// swapped, and that second result is returned. Strings compare exactly, with case counting, while
// integers and Booleans compare as parsed values.
TEST_F(IniTest, KeyRetryUnderTheOtherForm)
{
    putText("[CONFIG]\nPROXY_HOST=abc\n");
    EXPECT_EQ(IniReadString("CONFIG", "PROXY-HOST", "", folder_), QStringLiteral("abc"));
    putText("[CONFIG]\nPROXY-HOST=abc\n");
    EXPECT_EQ(IniReadString("CONFIG", "PROXY_HOST", "", folder_), QStringLiteral("abc"));

    // An existing key that holds exactly the default is retried too.
    putText("[CONFIG]\nPROXY-HOST=\nPROXY_HOST=abc\n");
    EXPECT_EQ(IniReadString("CONFIG", "PROXY-HOST", "", folder_), QStringLiteral("abc"));
    putText("[CONFIG]\nPROXY-HOST=x\nPROXY_HOST=abc\n");
    EXPECT_EQ(IniReadString("CONFIG", "PROXY-HOST", "x", folder_), QStringLiteral("abc"));
    EXPECT_EQ(IniReadString("CONFIG", "PROXY-HOST", "X", folder_), QStringLiteral("x"));

    // The comparison is case-sensitive.
    putText("[CONFIG]\nA-B=Abc\nA_B=zzz\n");
    EXPECT_EQ(IniReadString("CONFIG", "A-B", "abc", folder_), QStringLiteral("Abc"));

    // Integers and Booleans compare by value.
    putText("[CONFIG]\nPORT-NO=8080\n");
    EXPECT_EQ(IniReadInteger("CONFIG", "PORT_NO", 0, folder_), 8080);
    putText("[CONFIG]\nPORT-NO=0x10\nPORT_NO=99\n");
    // PORT-NO=0x10 parses to 16. This equals the default 16, so PORT_NO=99 is read instead. With
    // default 0 there is no match, so 16 comes back.
    EXPECT_EQ(IniReadInteger("CONFIG", "PORT-NO", 16, folder_), 99);
    EXPECT_EQ(IniReadInteger("CONFIG", "PORT-NO", 0, folder_), 16);
    putText("[CONFIG]\nUSE-X=0\nUSE_X=1\n");
    // USE-X=0 matches the default false, so USE_X=1 gives true. With default true, 0 does not
    // match, so the result is false.
    EXPECT_TRUE(IniReadBool("CONFIG", "USE-X", false, folder_));
    EXPECT_FALSE(IniReadBool("CONFIG", "USE-X", true, folder_)); // 0 != default
    putText("[CONFIG]\nUSE_X=yes\n");
    // USE-X is missing, so the default comes back and triggers a retry. USE_X=yes is not a number,
    // so it yields the default again.
    EXPECT_TRUE(IniReadBool("CONFIG", "USE-X", true, folder_));
    EXPECT_FALSE(IniReadBool("CONFIG", "USE-X", false, folder_));

    // The second value is the result whatever it is: a missing other form
    // gives the default again.
    putText("[CONFIG]\nPROXY-HOST=def\n");
    EXPECT_EQ(IniReadString("CONFIG", "PROXY-HOST", "def", folder_), QStringLiteral("def"));
}

TEST_F(IniTest, KeyWithBothCharactersOnlyHasItsHyphensReplaced)
{
    // A key holding both characters only has its hyphens turned into underscores for the retry,
    // never the reverse.
    putText("[S]\nA_B_C=under\nA-B-C=hyphen\n");
    // "A-B_C" -> "A_B_C"
    EXPECT_EQ(IniReadString("S", "A-B_C", "", folder_), QStringLiteral("under"));
    putText("[S]\nA-B-C=hyphen\n");
    // "A_B-C" -> "A_B_C" (not "A-B-C"), which is missing.
    EXPECT_EQ(IniReadString("S", "A_B-C", "", folder_), QString());
}

TEST_F(IniTest, KeyWithoutHyphenOrUnderscoreIsReadOnce)
{
    putText("[S]\nABC=\n");
    EXPECT_EQ(IniReadString("S", "ABC", "", folder_), QString());
    // A key that exists with an empty value returns that empty value, not the default "d".
    EXPECT_EQ(IniReadString("S", "ABC", "d", folder_), QString());
    EXPECT_EQ(IniReadString("S", "NOPE", "d", folder_), QStringLiteral("d"));
}

TEST_F(IniTest, NamesAreCaseInsensitiveAndTrimmed)
{
    // Section and key names match without regard to case after trimming. Values are trimmed too.
    putText("[Config]\n  Proxy-Host  =  abc  \n[ other ]\nk=v\n");
    EXPECT_EQ(IniReadString("CONFIG", "PROXY-HOST", "", folder_), QStringLiteral("abc"));
    EXPECT_EQ(IniReadString("config", "proxy-host", "", folder_), QStringLiteral("abc"));
    EXPECT_EQ(IniReadString("OTHER", "K", "", folder_), QStringLiteral("v"));

    // Writing keeps the stored case of the names.
    IniWriteString("CONFIG", "PROXY-HOST", "xyz", folder_);
    EXPECT_EQ(bytes(), crlf("[Config]\n  Proxy-Host  =  xyz\n[ other ]\nk=v\n"));
    // A new key is written exactly as the caller spelled it.
    IniWriteString("OTHER", "NEW", "1", folder_);
    EXPECT_EQ(bytes(), crlf("[Config]\n  Proxy-Host  =  xyz\n[ other ]\nk=v\nNEW=1\n"));
}

TEST_F(IniTest, ValueConventions)
{
    // A value starts after the first '='. Matching quotes at both ends are removed and the blanks
    // inside them kept. A mismatched or lone quote stays. Tabs and spaces around a value are
    // trimmed. The first duplicate key wins. Lines starting with ';' and lines without '=' are no
    // keys.
    putText("[S]\n"
            "A=a=b\n"
            "B=\"quoted \"\n"
            "C='single'\n"
            "D=\"mismatch'\n"
            "E=\"\n"
            "F=\t tabs\t \n"
            "G=漢字ｶﾅ\n"
            "H=first\n"
            "H=second\n"
            ";I=comment\n"
            "J\n");
    EXPECT_EQ(IniReadString("S", "A", "", folder_), QStringLiteral("a=b"));
    EXPECT_EQ(IniReadString("S", "B", "", folder_), QStringLiteral("quoted "));
    EXPECT_EQ(IniReadString("S", "C", "", folder_), QStringLiteral("single"));
    EXPECT_EQ(IniReadString("S", "D", "", folder_), QStringLiteral("\"mismatch'"));
    EXPECT_EQ(IniReadString("S", "E", "", folder_), QStringLiteral("\""));
    EXPECT_EQ(IniReadString("S", "F", "", folder_), QStringLiteral("tabs"));
    EXPECT_EQ(IniReadString("S", "G", "", folder_), U("漢字ｶﾅ"));
    EXPECT_EQ(IniReadString("S", "H", "", folder_), QStringLiteral("first"));
    EXPECT_EQ(IniReadString("S", ";I", "d", folder_), QStringLiteral("d"));
    EXPECT_EQ(IniReadString("S", "J", "d", folder_), QStringLiteral("d"));
}

// The limit is counted in Windows-31J bytes and a character is never split.
TEST_F(IniTest, ValuesAreCutAt2047BytesOnACharacterBoundary)
{
    const QString ascii(3000, QLatin1Char('a'));
    IniWriteString("S", "K", ascii, folder_);
    EXPECT_EQ(IniReadString("S", "K", "", folder_), ascii.left(2047));
    // 1 + 1023 double-byte characters = 2047 bytes exactly.
    const QString kanji = QStringLiteral("a") + QString(1500, QChar(0x6F22));
    IniWriteString("S", "K", kanji, folder_);
    EXPECT_EQ(IniReadString("S", "K", "", folder_), kanji.left(1024));
    // 1024 double-byte characters: the last one would straddle byte 2047.
    const QString kanji2(1500, QChar(0x6F22));
    IniWriteString("S", "K", kanji2, folder_);
    // 1023 characters take 2046 bytes. The 1024th would need bytes 2047 and 2048, so it is
    // dropped.
    EXPECT_EQ(IniReadString("S", "K", "", folder_), kanji2.left(1023));
}

TEST_F(IniTest, IntegerAndBoolParsing)
{
    // "number" says whether the text parses as an int. Hexadecimal up to 0xFFFFFFFF is read as 32
    // bits, so 0xFFFFFFFF gives -1. Wider hex values, decimals outside the int range, partial
    // numbers, blanks and signs alone give the default. Quotes are removed before parsing.
    struct Case { const char* text; int def; int expected; bool number; } cases[] = {
        {"0", 5, 0, true},
        {"42", 5, 42, true},
        {"-42", 5, -42, true},
        {"+7", 5, 7, true},
        {"  13  ", 5, 13, true},
        {"0x10", 5, 16, true},
        {"0X1f", 5, 31, true},
        {"0xFFFFFFFF", 5, -1, true},
        {"0x100000000", 5, 5, false},
        {"0x", 5, 5, false},
        {"0xG", 5, 5, false},
        {"2147483647", 5, 2147483647, true},
        {"-2147483648", 5, int(-2147483647 - 1), true},
        {"2147483648", 5, 5, false},
        {"12abc", 5, 5, false},
        {"1.5", 5, 5, false},
        {"yes", 5, 5, false},
        {"", 5, 5, false},
        {"-", 5, 5, false},
        {"$10", 5, 5, false},
        {"\"12\"", 5, 12, true},
        {"2", 5, 2, true},
    };
    for (const auto& c : cases) {
        // Every case text is ASCII, so it is written as raw bytes without encoding.
        put(QByteArray("[S]\r\nK=") + c.text + "\r\n");
        EXPECT_EQ(IniReadInteger("S", "K", c.def, folder_), c.expected) << c.text;
        // Bool: non-zero integers are true, other text the default.
        EXPECT_EQ(IniReadBool("S", "K", false, folder_), c.number && c.expected != 0) << c.text;
        // The expected Booleans follow from the integer table. A number is true when it is
        // non-zero, and text that does not parse gives the default.
        EXPECT_EQ(IniReadBool("S", "K", true, folder_), !c.number || c.expected != 0) << c.text;
    }
    // Bool defaults come back for text that is no number.
    put("[S]\r\nK=yes\r\n");
    EXPECT_TRUE(IniReadBool("S", "K", true, folder_));
    EXPECT_FALSE(IniReadBool("S", "K", false, folder_));
    put("[S]\r\nK=2\r\n");
    EXPECT_TRUE(IniReadBool("S", "K", false, folder_));
    put("[S]\r\nK=0\r\n");
    EXPECT_FALSE(IniReadBool("S", "K", true, folder_));
}

TEST_F(IniTest, WritesIntegerAndBool)
{
    // Integers are written in decimal and Booleans as 1 or 0. A missing file is created with
    // sections in the order of first write, using CR LF line ends.
    IniWriteInteger("S", "I", -12, folder_);
    IniWriteBool("S", "T", true, folder_);
    IniWriteBool("S", "F", false, folder_);
    EXPECT_EQ(bytes(), QByteArray("[S]\r\nI=-12\r\nT=1\r\nF=0\r\n"));
    EXPECT_EQ(IniReadInteger("S", "I", 0, folder_), -12);
    EXPECT_TRUE(IniReadBool("S", "T", false, folder_));
    EXPECT_FALSE(IniReadBool("S", "F", true, folder_));
}

TEST_F(IniTest, WriteCreatesTheFileAndSections)
{
    IniWriteString("CONFIG", "NAME", U("東京都"), folder_);
    EXPECT_EQ(bytes(), crlf("[CONFIG]\nNAME=東京都\n"));
    IniWriteString("OTHER", "A", "1", folder_);
    EXPECT_EQ(bytes(), crlf("[CONFIG]\nNAME=東京都\n[OTHER]\nA=1\n"));
    // The section name matches the existing [CONFIG] regardless of case. The new key keeps the
    // caller's spelling and goes after NAME, not into a new section.
    IniWriteString("config", "name2", "x", folder_);
    EXPECT_EQ(bytes(), crlf("[CONFIG]\nNAME=東京都\nname2=x\n[OTHER]\nA=1\n"));
    // A value is seen by the very next read.
    EXPECT_EQ(IniReadString("CONFIG", "NAME", "", folder_), U("東京都"));
}

TEST_F(IniTest, WriteKeepsEveryUntouchedLineByteForByte)
{
    // Comments, blank lines, odd lines, a bare LF line end, a line that is no
    // valid Windows-31J, lines before any section, case of names.
    QByteArray before;
    before += "; top comment\r\n";
    before += "loose=1\r\n";
    before += "\r\n";
    before += SjisEncode(U("[設定]")) + "\r\n";
    before += SjisEncode(U("名前=ＡＢＣ")) + "\r\n";
    before += "[Config]\r\n";
    before += "Alpha = one\r\n";
    before += "odd line without equals\n";
    before += "; comment = not a key\r\n";
    before += "Beta=\x81\r\n";               // a lone lead byte
    before += SjisEncode(U("Kanji=表示")) + "\r\n";
    before += "\r\n";
    before += "\r\n";
    before += "[Tail]\r\n";
    before += "Z=26";                         // no final line end
    put(before);

    // Change one key.
    IniWriteString("CONFIG", "ALPHA", U("二"), folder_);
    QByteArray expected = before;
    // Only the bytes after "Alpha = " change. The blanks around '=' and every other line,
    // including the lone lead byte, are kept as they were.
    expected.replace("Alpha = one\r\n", "Alpha = " + SjisEncode(U("二")) + "\r\n");
    EXPECT_EQ(bytes(), expected);

    // A new key goes after the last key line of its section, before the
    // trailing blank lines.
    IniWriteString("config", "gamma", U("ガンマ①"), folder_);
    const QByteArray kanjiLine = SjisEncode(U("Kanji=表示")) + "\r\n";
    // The new key follows Kanji, the section's last key line. The two blank lines after it stay
    // where they are.
    expected.replace(kanjiLine, kanjiLine + "gamma=" + SjisEncode(U("ガンマ①")) + "\r\n");
    EXPECT_EQ(bytes(), expected);

    // A new key in the last section, whose last line has no line end.
    IniWriteString("Tail", "Y", "25", folder_);
    // The unterminated last line gets a CR LF before the new key is added.
    expected += "\r\nY=25\r\n";
    EXPECT_EQ(bytes(), expected);

    // Reading the kanji section.
    EXPECT_EQ(IniReadString(U("設定"), U("名前"), "", folder_), U("ＡＢＣ"));
    EXPECT_EQ(IniReadString("CONFIG", "Kanji", "", folder_), U("表示"));
}

TEST_F(IniTest, NewSectionAfterALastLineWithoutLineEnd)
{
    put("[A]\r\nk=v");
    IniWriteString("B", "x", "1", folder_);
    // The missing line end is added before the new section header.
    EXPECT_EQ(bytes(), QByteArray("[A]\r\nk=v\r\n[B]\r\nx=1\r\n"));
}

TEST_F(IniTest, NewKeyInASectionWithoutKeysGoesAfterTheHeader)
{
    // A section without keys gets its first key right after the header, ahead of its comments and
    // blank lines.
    put("[A]\r\n; note\r\n\r\n[B]\r\n");
    IniWriteString("A", "k", "v", folder_);
    EXPECT_EQ(bytes(), QByteArray("[A]\r\nk=v\r\n; note\r\n\r\n[B]\r\n"));
    IniWriteString("B", "k", "w", folder_);
    EXPECT_EQ(bytes(), QByteArray("[A]\r\nk=v\r\n; note\r\n\r\n[B]\r\nk=w\r\n"));
}

TEST_F(IniTest, WrittenValueStopsAtALineBreak)
{
    // The value is cut at the first line break, so a value can never add lines or sections.
    IniWriteString("A", "k", "one\r\n[Evil]\r\nx=1", folder_);
    EXPECT_EQ(bytes(), QByteArray("[A]\r\nk=one\r\n"));
}

TEST_F(IniTest, EraseSection)
{
    // Erasing removes every section whose name matches regardless of case, both [b] and [B] here.
    // Each is removed with all its lines, comments and blank lines included, up to the next
    // header.
    put("; head\r\n[A]\r\nk=1\r\n\r\n[b]\r\nk=2\r\n; c\r\n\r\n[C]\r\nk=3\r\n[B]\r\nk=4\r\n");
    IniEraseSection("B", folder_);
    EXPECT_EQ(bytes(), QByteArray("; head\r\n[A]\r\nk=1\r\n\r\n[C]\r\nk=3\r\n"));
    EXPECT_EQ(IniReadString("B", "k", "d", folder_), QStringLiteral("d"));
    EXPECT_EQ(IniReadString("C", "k", "d", folder_), QStringLiteral("3"));

    // Nothing to erase: the file stays as it is, a missing one is not made.
    IniEraseSection("Nope", folder_);
    EXPECT_EQ(bytes(), QByteArray("; head\r\n[A]\r\nk=1\r\n\r\n[C]\r\nk=3\r\n"));
    QFile::remove(path_);
    // When the file is missing, erasing does not create it.
    IniEraseSection("A", folder_);
    EXPECT_FALSE(QFile::exists(path_));
}

TEST_F(IniTest, DeleteKey)
{
    // Every key line in the section that matches regardless of case is removed, both "k=1" and "K
    // = 2". Keys in other sections stay.
    put("[A]\r\nk=1\r\nK = 2\r\nother=3\r\n[B]\r\nk=4\r\n");
    IniDeleteKey("a", "K", folder_);
    EXPECT_EQ(bytes(), QByteArray("[A]\r\nother=3\r\n[B]\r\nk=4\r\n"));
    EXPECT_EQ(IniReadString("A", "k", "d", folder_), QStringLiteral("d"));
    EXPECT_EQ(IniReadString("B", "k", "d", folder_), QStringLiteral("4"));
    // The delete does not retry the other form.
    put("[A]\r\nk_x=1\r\n");
    IniDeleteKey("A", "k-x", folder_);
    EXPECT_EQ(bytes(), QByteArray("[A]\r\nk_x=1\r\n"));
    QFile::remove(path_);
    IniDeleteKey("A", "k", folder_);
    EXPECT_FALSE(QFile::exists(path_));
}

TEST_F(IniTest, UnwritableFileRaisesTheMessage)
{
    // The target path is a folder.
    ASSERT_TRUE(QDir(folder_).mkdir(QStringLiteral("initest.ini")));
    try {
        IniWriteString("A", "k", "v", folder_);
        FAIL() << "no error";
    } catch (const TvError& e) {
        // The message is the path plus a fixed Japanese phrase and CR, followed by the system's
        // text for the error.
        EXPECT_EQ(e.message(), path_ + U(" に書き込めません\r") + SystemErrorText(EISDIR));
    }
    // Reading it gives the defaults.
    EXPECT_EQ(IniReadString("A", "k", "d", folder_), QStringLiteral("d"));
}

TEST_F(IniTest, WriteReplacesTheFileAndLeavesNoTemporaryFile)
{
    put("[A]\r\nk=old\r\n");
    IniWriteString("A", "k", "new", folder_);
    EXPECT_EQ(bytes(), QByteArray("[A]\r\nk=new\r\n"));
    // Hidden entries are listed too, so a leftover temporary file from the replacement would show
    // up.
    const QStringList entries = QDir(folder_).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(entries, QStringList{QStringLiteral("initest.ini")});
}

// Several keys go in one replacement; a value already there writes nothing
// (every write is a whole, flushed file, so unchanged settings cost nothing).
TEST_F(IniTest, SeveralKeysInOneWriteAndUnchangedValuesWriteNothing)
{
    putText("[_TICKET]\nA.Top=1\n");
    IniWriteStrings(U("_TICKET"), {{U("A.Top"), U("5")}, {U("A.Left"), U("6")}, {U("B.Top"), U("名前")}}, folder_);
    EXPECT_EQ(bytes(), crlf("[_TICKET]\nA.Top=5\nA.Left=6\nB.Top=名前\n"));

    // A replaced file is a new file; an untouched one keeps its identity.
    const auto identity = [this] {
        struct stat st{};
        ::stat(QFile::encodeName(path_).constData(), &st);
        return st.st_ino;
    };
    const auto first = identity();
    IniWriteStrings(U("_TICKET"), {{U("A.Top"), U("5")}, {U("A.Left"), U("6")}}, folder_);
    // Writing the integer 5 over the stored "5" counts as unchanged, so no file is written.
    IniWriteInteger(U("_TICKET"), U("A.Top"), 5, folder_);
    EXPECT_EQ(identity(), first);
    IniWriteInteger(U("_TICKET"), U("A.Top"), 7, folder_);
    EXPECT_NE(identity(), first);
    EXPECT_EQ(bytes(), crlf("[_TICKET]\nA.Top=7\nA.Left=6\nB.Top=名前\n"));
}
