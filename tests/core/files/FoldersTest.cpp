/*
 * Exercises three helpers against a fresh temporary folder per test. SelectDataFolder picks a data
 * folder from up to three candidates, falling back to the home folder. ListFilesRecursive, with
 * NormaliseFileMask, lists matching files breadth first into the caller's list and reports
 * unreadable folders through an optional flag. BrowserColorToColor turns comma-separated text into
 * a packed number or raises ConversionError. The fixture's p, touch and mkdir build paths and
 * files below the temporary root.
 */
#include "core/files/Folders.h"

#include "core/base/Errors.h"

#include "support/TestUtil.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class FoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path();
    }
    QString p(const QString& rel) const { return root_ + QLatin1Char('/') + rel; }
    void touch(const QString& rel)
    {
        const QString path = p(rel);
        // Parents are created first, so a nested path like 's2/.h/g.txt' takes one call; the file
        // is left empty.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    }
    void mkdir(const QString& rel) { ASSERT_TRUE(QDir().mkpath(p(rel))); }

    QTemporaryDir dir_;
    QString root_;
};

} // namespace

// ---- SelectDataFolder ----

TEST_F(FoldersTest, SelectsAnExistingFirstFolder)
{
    mkdir("one");
    mkdir("two");
    EXPECT_EQ(SelectDataFolder(p("one"), p("two"), p("two")), p("one"));
}

TEST_F(FoldersTest, CreatesMissingLevels)
{
    const QString deep = p("a/b/c");
    // Missing levels of the first candidate are created, so the second is never needed and stays
    // absent.
    EXPECT_EQ(SelectDataFolder(deep, p("two"), root_), deep);
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_FALSE(QFileInfo::exists(p("two")));
}

TEST_F(FoldersTest, EmptyFirstFolderEndsTheChain)
{
    // The third, root_, exists yet is passed over as well: an empty first candidate goes straight
    // to the home folder.
    EXPECT_EQ(SelectDataFolder(QString(), p("two"), root_), QDir::homePath());
    EXPECT_FALSE(QFileInfo::exists(p("two"))); // not looked at, not created
}

TEST_F(FoldersTest, UncreatableFirstAndEmptySecondGiveHomeEvenWhenThirdExists)
{
    touch("file");
    const QString bad = p("file/sub"); // the parent is a regular file
    // An empty second ends the chain just as an empty first does, so the existing third is not
    // reached.
    EXPECT_EQ(SelectDataFolder(bad, QString(), root_), QDir::homePath());
    EXPECT_NE(QDir::homePath(), QStringLiteral("/")) << "never the file-system root";
}

TEST_F(FoldersTest, SecondFolderIsCreatedLikeTheFirst)
{
    touch("file");
    // A first candidate that cannot be created hands over to the second, which is made with all
    // its levels.
    EXPECT_EQ(SelectDataFolder(p("file/sub"), p("x/y"), root_), p("x/y"));
    EXPECT_TRUE(QFileInfo(p("x/y")).isDir());
    // A regular file is no folder.
    EXPECT_EQ(SelectDataFolder(p("file"), p("x/y"), root_), p("x/y"));
}

TEST_F(FoldersTest, ThirdFolderIsTakenOnlyWhenItExistsAndNeverCreated)
{
    touch("file");
    mkdir("three");
    // Neither first nor second can exist under a regular file, leaving the choice to the third.
    EXPECT_EQ(SelectDataFolder(p("file/a"), p("file/b"), p("three")), p("three"));
    EXPECT_EQ(SelectDataFolder(p("file/a"), p("file/b"), p("missing")), QDir::homePath());
    EXPECT_FALSE(QFileInfo::exists(p("missing")));
    EXPECT_EQ(SelectDataFolder(p("file/a"), p("file/b"), QString()), QDir::homePath());
}

// ---- ListFilesRecursive ----

TEST_F(FoldersTest, MissingFolderGivesMinusOneAndAnEmptyList)
{
    QStringList list{QStringLiteral("stale")};
    bool error = true;
    // -1 marks a path that is not a folder; the stale entry is cleared and the flag is set false,
    // so a missing folder does not count as a read error.
    EXPECT_EQ(ListFilesRecursive(p("missing"), QString(), list, &error), -1);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_FALSE(error);
    touch("file");
    EXPECT_EQ(ListFilesRecursive(p("file"), QString(), list), -1);
}

TEST_F(FoldersTest, OnlyEmptySubFoldersGiveZero)
{
    mkdir("a/b");
    mkdir("c");
    QStringList list{QStringLiteral("stale")};
    bool error = true;
    // 0 rather than -1: the folder exists, and empty subfolders add nothing.
    EXPECT_EQ(ListFilesRecursive(root_, QString(), list, &error), 0);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_FALSE(error);
}

TEST_F(FoldersTest, ListsBreadthFirstWithHiddenFiles)
{
    touch("a.txt");
    touch("b.TXT");
    touch("c.csv");
    touch("noext");
    touch(".hidden");
    touch("s1/d.txt");
    touch("s1/deeper/e.txt");
    touch("s2/f.txt");
    touch("s2/.h/g.txt");
    QStringList list;
    // 9 = the 5 top-level files including the dot file, plus d, e, f and g below.
    EXPECT_EQ(ListFilesRecursive(root_, QString(), list), 9);
    // Folder order: root, s1, s2, s1/deeper, s2/.h; each folder by name.
    const QStringList expected{
        p(".hidden"), p("a.txt"), p("b.TXT"), p("c.csv"), p("noext"),
        p("s1/d.txt"), p("s2/f.txt"), p("s1/deeper/e.txt"), p("s2/.h/g.txt")};
    EXPECT_EQ(list, expected);
}

TEST_F(FoldersTest, MasksAreNormalised)
{
    touch("a.txt");
    touch("b.TXT");
    touch("c.csv");
    touch("noext");
    touch("x.txt.bak");
    touch("sub/d.txt");
    const QStringList txt{p("a.txt"), p("b.TXT"), p("sub/d.txt")};
    // Matching ignores case ('*.TxT' finds b.TXT), '*.*' also takes the dotless 'noext', and
    // 'x.txt.bak' stays out of the txt cases; 6 is every file touched above.
    struct Case { const char* mask; int count; } cases[] = {
        {"txt", 3}, {".txt", 3}, {"*.txt", 3}, {"*.TxT", 3},
        {"", 6}, {"*", 6}, {"*.*", 6},
        {"csv", 1}, {"a.*", 1}, {"noext.*", 1}, {"?.txt", 3}, {"*.bak", 1},
        {"zzz", 0},
    };
    for (const auto& c : cases) {
        QStringList list;
        EXPECT_EQ(ListFilesRecursive(root_, QString::fromLatin1(c.mask), list), c.count) << c.mask;
        EXPECT_EQ(list.size(), c.count) << c.mask;
    }
    QStringList list;
    // The same list is passed again, so each call must replace its content, not add to it.
    ListFilesRecursive(root_, QStringLiteral("txt"), list);
    EXPECT_EQ(list, txt);
    ListFilesRecursive(root_, QStringLiteral(".txt"), list);
    EXPECT_EQ(list, txt);

    // Empty becomes '*.*', text starting with a dot gets '*' in front, text without a dot gets
    // '*.' in front, and text with a dot is kept; so '*x' becomes '*.*x'.
    EXPECT_EQ(NormaliseFileMask(QString()), QStringLiteral("*.*"));
    EXPECT_EQ(NormaliseFileMask(QStringLiteral("*.txt")), QStringLiteral("*.txt"));
    EXPECT_EQ(NormaliseFileMask(QStringLiteral(".txt")), QStringLiteral("*.txt"));
    EXPECT_EQ(NormaliseFileMask(QStringLiteral("txt")), QStringLiteral("*.txt"));
    EXPECT_EQ(NormaliseFileMask(QStringLiteral("a.b")), QStringLiteral("a.b"));
    EXPECT_EQ(NormaliseFileMask(QStringLiteral("*x")), QStringLiteral("*.*x"));
}

TEST_F(FoldersTest, TrailingSlashIsNotDoubled)
{
    touch("a.txt");
    QStringList list;
    EXPECT_EQ(ListFilesRecursive(root_ + QLatin1Char('/'), QString(), list), 1);
    EXPECT_EQ(list, QStringList{p("a.txt")});
}

TEST_F(FoldersTest, SymbolicLinksAreFilesAndNeverFollowed)
{
    touch("real/in.txt");
    ASSERT_TRUE(QFile::link(p("real"), p("linkdir")));
    ASSERT_TRUE(QFile::link(root_, p("real/loop")));        // a cycle
    ASSERT_TRUE(QFile::link(p("missing"), p("broken")));    // dangling
    ASSERT_TRUE(QFile::link(p("real/in.txt"), p("filelink")));
    QStringList list;
    bool error = true;
    // 5 = linkdir, broken, filelink, real/in.txt and real/loop: each link counts as one file, so
    // neither the cycle back to root_ nor linkdir's content is walked, and the dangling link sets
    // no error.
    EXPECT_EQ(ListFilesRecursive(root_, QString(), list, &error), 5);
    EXPECT_FALSE(error);
    EXPECT_TRUE(list.contains(p("linkdir")));
    EXPECT_TRUE(list.contains(p("broken")));
    EXPECT_TRUE(list.contains(p("filelink")));
    EXPECT_TRUE(list.contains(p("real/in.txt")));
    EXPECT_TRUE(list.contains(p("real/loop")));
    EXPECT_FALSE(list.contains(p("linkdir/in.txt")));
}

TEST_F(FoldersTest, UnreadableFolderIsReported)
{
    touch("a.txt");
    touch("locked/b.txt");
    // Clearing every permission bit hides the folder's content unless the process ignores
    // permissions, which is detected and skipped.
    ASSERT_TRUE(QFile::setPermissions(p("locked"), QFileDevice::Permissions()));
    if (QFileInfo(p("locked")).isReadable()) {
        QFile::setPermissions(p("locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                               | QFileDevice::ExeOwner);
        GTEST_SKIP() << "running with rights that ignore permissions (root)";
    }
    QStringList list;
    bool error = false;
    const int n = ListFilesRecursive(root_, QString(), list, &error);
    // Permissions go back before the checks so the temporary folder can be deleted whatever the
    // outcome.
    QFile::setPermissions(p("locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                           | QFileDevice::ExeOwner);
    // The readable part is still counted, 1 for a.txt and not -1, while the flag reports the
    // folder that could not be read.
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(error);
}

// ---- BrowserColorToColor ----

TEST(FoldersColor, BrowserColorToColorTable)
{
    // The expected values equal 0x02000000 + first + second * 256 + third * 65536 with no masking:
    // '-1,0,0' gives 0x01FFFFFF and '256,0,0' carries into the second byte as 0x02000100. The last
    // rows give the base value alone without raising.
    struct Case { const char* text; quint32 expected; } cases[] = {
        {"255,0,0", 0x020000FFu},
        {"0,0,255", 0x02FF0000u},
        {"0,255,0", 0x0200FF00u},
        {"1,2,3", 0x02030201u},
        {" 16, 32, 48", 0x02302010u}, // leading blanks are allowed
        {"+1,0,0", 0x02000001u},
        {"-1,0,0", 0x01FFFFFFu},
        {"256,0,0", 0x02000100u},
        {"", 0x02000000u}, // the flag alone
        {"no", 0x02000000u},
        {"1,2", 0x02000000u},
        {"a,b,c", 0x02000000u},
        {"0x1,0,0", 0x02000000u},
        {"clRed", 0x02000000u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BrowserColorToColor(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(FoldersColor, BrowserColorToColorRaisesOnAPartThatIsNoNumber)
{
    // Each case names the part the message quotes: trailing blanks, an empty part, a fourth part
    // joined to the third, a fraction, a value past int range and a full-width digit.
    struct Case { const char* text; const char* part; } cases[] = {
        {"255 ,0,0", "255 "},
        {"0,0,255 ", "255 "},
        {"1,2,3,4", "3,4"},
        {",0,0", ""},
        {"1,,3", ""},
        {"1.5,0,0", "1.5"},
        {"99999999999,0,0", "99999999999"},
        {"1,2,３", "３"},
    };
    for (const auto& c : cases) {
        try {
            BrowserColorToColor(U(c.text));
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.message(), IntErrorText(U(c.part))) << c.text;
            // The shared formatter and the literal template are both compared, tying the message
            // to the quoted part.
            EXPECT_EQ(e.message(), U("'") + U(c.part) + U("' は整数ではありません"));
        }
    }
}
