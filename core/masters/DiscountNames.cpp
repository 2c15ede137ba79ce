/*
 * Maps a discount code to its name through a name=value list that is filled on first use.
 * GetDiscountName loads the list when it is empty, and LoadDiscountNames reads the named file from
 * exeFolder_ when one is found and opens. When that gives no entries, it falls back to the fixed
 * built-in lines. The built-in lines are built once into a function-local static that every
 * instance shares.
 */
#include "core/masters/DiscountNames.h"

#include "core/files/FileLookup.h"
#include "core/text/Sjis.h"
#include "core/text/Strings.h"

#include <QFile>

namespace {

// "063" follows "098" on purpose: the order is the one users have always had.
const char16_t* const kBuiltIn[] = {
    u"001=ｱｸｱﾗｲﾝETC割引",
    u"002=深夜割引",
    u"003=早朝夜間割引",
    u"004=通勤割引",
    u"005=休日昼間割引",
    u"006=深夜割引(50%)",
    u"009=平日夜間割引(22-24時)",
    u"010=深夜割引(40%)",
    u"011=特別割引",
    u"012=生活対策(平日夜間割引)",
    u"018=生活対策(休日特別割引)",
    u"019=生活対策(休日特別割引)",
    u"022=社会実験割引(休日渋滞対策)",
    u"023=社会実験割引(特別区間)",
    u"024=社会実験割引(深夜拡充30%)",
    u"025=社会実験割引(深夜拡充20%)",
    u"026=社会実験割引(平日特定)",
    u"030=社会実験割引(特別区間)",
    u"033=生活対策(平日昼間割引)",
    u"042=終日最大50%割引",
    u"051=成田ｽﾏｰﾄIC試行割引",
    u"052=社会実験割引(ｱｸｱﾗｲﾝ)",
    u"061=伊勢湾岸道(みえ川越～飛島)割引",
    u"098=特別区間割引",
    u"063=休日昼間割引",
    u"074=第二京阪道路連続利用神吹田IC調整",
    u"410=阪神高速平日割引又は土曜休日割引",
    u"411=阪神高速環境ﾛｰﾄﾞﾌﾟﾗｲｼﾝｸﾞ",
    u"412=阪神高速湾岸線連続利用割引",
    u"413=阪神高速新神戸ﾄﾝﾈﾙ連続利用割引",
    u"419=阪神高速複数割引重複",
    u"620=愛知県道路公社夜間割引",
    u"621=愛知県道路公社早朝割引",
    u"622=愛知県道路公社実験(休日)",
    u"623=愛知県道路公社実験(空港連絡道)",
    u"624=愛知県道路公社実験(夜間/他)",
    u"625=愛知県道路公社実験(早朝/他)",
    u"626=愛知県道路公社実験(特定日割引)",
    u"627=愛知県道路公社実験(特定日割引)",
    u"640=福岡北九州高速(日祝/土/夜間早朝)",
    u"641=福岡北九州高速(1区間/東田/半額)",
    u"642=福岡北九州高速(1区間../日祝..)",
    u"680=神戸市道路公社(早朝夜間割引)",
    u"681=神戸市道路公社(深夜割引)",
    u"682=神戸市道路公社(路線ﾊﾞｽ割引)",
    u"更新あり=通行料金の調整/修正等が発生",
};

} // namespace

DiscountNameList::DiscountNameList(QString exeFolder)
    : exeFolder_(std::move(exeFolder))
{
}

const QStringList& DiscountNameList::BuiltInLines()
{
    // The lambda runs only on the first call; the language makes this static initialisation
    // thread-safe, and later calls return the same list.
    static const QStringList lines = [] {
        QStringList l;
        for (const char16_t* s : kBuiltIn)
            l << QString::fromUtf16(s);
        return l;
    }();
    return lines;
}

void DiscountNameList::LoadDiscountNames()
{
    // Cleared first so that a reload never mixes old entries with new ones.
    entries_.clear();
    // The file name is matched ignoring letter case inside exeFolder_; an empty path means no such
    // file was found.
    const QString path = FindFileIgnoringCase(exeFolder_, FileName());
    if (!path.isEmpty()) {
        QFile f(path);
        // An unreadable file counts as missing: the built-in names serve.
        if (f.open(QIODevice::ReadOnly))
            entries_ = NameValueList(SjisFileToLines(f.readAll()));
    }
    // This also covers a file that opens but yields no lines, so an empty file behaves like a
    // missing one.
    if (entries_.isEmpty())
        entries_ = NameValueList(BuiltInLines());
}

QString DiscountNameList::GetDiscountName(const QString& code)
{
    // A blank code returns at once and does not trigger a load.
    if (TrimBoth(code).isEmpty())
        return QString();
    // Loads only while the list is empty, so the first real lookup reads the file and later
    // lookups reuse the entries.
    if (entries_.isEmpty())
        LoadDiscountNames();
    return entries_.value(code);
}
