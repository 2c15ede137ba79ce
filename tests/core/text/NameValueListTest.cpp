// Name=value lists: case-blind lookup, replace in place, removal, sorting.
#include "core/text/NameValueList.h"

#include "support/TestUtil.h"
#include <gtest/gtest.h>

// setValue finds an existing name in any letter case and overwrites that entry in its place,
// taking the new spelling ("KENSAKU=b" becomes "kensaku=d", still second). A name not yet present
// is appended at the end.
TEST(NameValueList, SetValueReplacesInPlaceIgnoringCaseElseAppends)
{
    NameValueList m;
    m.setValue("NEXT", "a");
    m.setValue("KENSAKU", "b");
    m.setValue("YM202403", "c");
    m.setValue("kensaku", "d");
    EXPECT_EQ(m.entries(), QStringList({"NEXT=a", "kensaku=d", "YM202403=c"}));
    EXPECT_EQ(m.size(), 3);
    EXPECT_EQ(m.value("Kensaku"), "d");
    EXPECT_TRUE(m.contains("next"));
    // Lookup matches whole names only, so the prefix "NEX" does not find "NEXT".
    EXPECT_FALSE(m.contains("NEX"));
    // A missing name reads as the empty text, the same as an entry stored with an empty value;
    // contains tells the two apart.
    EXPECT_EQ(m.value("absent"), "");
    EXPECT_EQ(m.names(), QStringList({"NEXT", "kensaku", "YM202403"}));
}

TEST(NameValueList, NameIsTextBeforeTheFirstEquals)
{
    NameValueList m;
    m.setValue("LINK_Registeredbtn", "https://h/etc/R?funccode=1013000000&nextfunc=1013000000");
    EXPECT_EQ(m.value("link_registeredbtn"), "https://h/etc/R?funccode=1013000000&nextfunc=1013000000");
    m.setValue("E", "");
    EXPECT_TRUE(m.contains("e"));
    EXPECT_EQ(m.entries().last(), "E=");

    // In raw entries only the first "=" splits: "a=b=c" gives value "b=c", "plain" is a name with
    // an empty value, and "=v" has the empty name.
    const NameValueList raw(QStringList{"a=b=c", "plain", "=v"});
    EXPECT_EQ(raw.value("a"), "b=c");
    EXPECT_TRUE(raw.contains("plain"));
    EXPECT_EQ(raw.value("plain"), "");
    EXPECT_EQ(raw.value(""), "v");
}

TEST(NameValueList, RemoveAndRemoveIf)
{
    NameValueList m(QStringList{"NEXT=1", "YM202402=2", "ym202403=3", "YM202404=4", "next=5", "X=6"});
    // remove drops every entry of the name in any case, here "NEXT=1" and "next=5", and reports
    // whether one went.
    EXPECT_TRUE(m.remove("Next"));   // every entry of that name
    EXPECT_FALSE(m.remove("Next"));
    // removeIf returns the count removed. The name reaches the predicate as stored, so the
    // case-sensitive "YM" test spares "ym202403".
    EXPECT_EQ(m.removeIf([](const QString& n, const QString&) { return n.startsWith("YM"); }), 2);
    EXPECT_EQ(m.entries(), QStringList({"ym202403=3", "X=6"}));
    EXPECT_EQ(m.removeIf([](const QString&, const QString& v) { return v == "6"; }), 1);
    m.clear();
    EXPECT_TRUE(m.isEmpty());
}

TEST(NameValueList, SortIgnoresLetterCase)
{
    NameValueList m(QStringList{"kensaku=1", "ALLCARD=2", "Next=3", "aofcard=4", "LOGIN=5"});
    m.sortLocaleAware();
    EXPECT_EQ(m.entries(), QStringList({"ALLCARD=2", "aofcard=4", "kensaku=1", "LOGIN=5", "Next=3"}));
}
