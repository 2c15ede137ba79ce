// Statement service pages into link map, card map and statement rows.
// Fixtures are body HTML in the serialisation the browser port delivers.
#include "core/fetch/PageParser.h"

#include "core/base/Clock.h"
#include "core/text/CsvUtil.h"
#include "core/text/Sjis.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Reads a fixture from the TV_FIXTURES folder as UTF-8. A missing file records a non-fatal failure
// and returns an empty string, so the test goes on and its later expectations fail against an
// empty page rather than aborting.
QString Fixture(const char* name)
{
    QFile f(QStringLiteral(TV_FIXTURES "/") + QString::fromLatin1(name));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing fixture " << name;
        return QString();
    }
    return QString::fromUtf8(f.readAll());
}

// ParsePage works on the whole state: maps, search mode and debug settings carry over between
// calls. Calling Parse repeatedly on one state therefore models the pages of one session. After
// the call, PageHtml holds the normalised text, which several tests read back.
void Parse(PageParseState& st, const QString& html)
{
    st.PageHtml = html;
    ParsePage(st);
}

// Takes the list by value, so the caller's list keeps its order; used wherever map entries are
// compared as sets.
QStringList Sorted(QStringList l)
{
    std::sort(l.begin(), l.end());
    return l;
}

// The values of a row's text (16 plus the empty 17th).
QStringList Fields(const FetchedUsageRow& row)
{
    // A row's text ends in a comma after its sixteenth quoted value, so CommaTextSplit yields one
    // more, empty, value.
    return CommaTextSplit(row.text());
}

// One statement row of the normal layout; cells[i] replaces default cell i.
const char* const kDefaultCells[] = {
    "2024/03/14<BR>22:10", // entry date, time
    "東京",                // entry gate
    "2024/03/15<BR>01:05", // exit date, time
    "名古屋",              // exit gate
    "1,000円",             // before discount
    "0円",                 // discount
    "1,000円",             // paid
    "0円<BR>0円<BR>0円",   // further amounts
    "1",                   // class code
    "品川100あ1234",       // vehicle
    "1234********5678",    // card label
    "<BR>",                // remark, note explanation (closes the row)
};
// The enumerators follow kDefaultCells in order, so a Cell value is both an index into the
// defaults and an override key for RowHtml.
enum Cell { EntryDT, EntryGate, ExitDT, ExitGate, Before, Discount, Paid, Further, Class, Vehicle, Card, Biko };

// Builds one TR with each cell on its own line: eleven cells of class meisaiValue, then the
// closing cell of class meisaiValue_biko. Overrides are applied in list order, so a later pair
// with the same index wins.
QString RowHtml(std::initializer_list<std::pair<int, const char*>> overrides = {})
{
    QString cells[12];
    for (int i = 0; i < 12; ++i)
        cells[i] = U(kDefaultCells[i]);
    for (const auto& [i, text] : overrides)
        cells[i] = U(text);
    QString h = QStringLiteral("<TR>\n");
    // Stops at 11 because the twelfth cell carries the other class and is written after the loop.
    for (int i = 0; i < 11; ++i)
        h += QStringLiteral("<TD class=meisaiValue>") + cells[i] + QStringLiteral("</TD>\n");
    h += QStringLiteral("<TD class=meisaiValue_biko>") + cells[11] + QStringLiteral("</TD>\n</TR>\n");
    return h;
}

// Wraps rows in BODY, a TABLE of class meisai and TBODY, each tag on its own line so every tag
// starts a line of the page.
QString PageOf(const QString& rows)
{
    return QStringLiteral("<BODY>\n<TABLE class=meisai>\n<TBODY>\n") + rows
         + QStringLiteral("</TBODY>\n</TABLE>\n</BODY>\n");
}

// The rows of a page holding the given rows.
FetchedUsageRows RowsOf(const QString& rows, const QString& mode = QString())
{
    // A fresh state has an empty card map, so every card label in these rows stays as on the page.
    // An empty mode reads the normal layout; "C" reads the short one.
    PageParseState st;
    st.SearchMode = mode;
    Parse(st, PageOf(rows));
    return st.PageRows;
}

// An anchor whose onclick carries function code 1021000000, which the link map files under that
// code and under LOGOUT. It gives a page a link line without any statement table.
QString LogoutLink()
{
    return U("<A href=\"#\" onclick=\"submitPage('frm','/etc/R?funccode=1021000000&amp;nextfunc=1021000000');return false;\">"
             "ログアウト</A>\n");
}

// Each TEST_F gets a new fixture object, and with it its own Clock::Fixed member for the length of
// that test.
class PageParserTest : public ::testing::Test {
protected:
    Clock::Fixed clock{QDate(2024, 4, 1)};
};

} // namespace

// ------------------------------------------------------------- normalisation

TEST_F(PageParserTest, NormalisesEntitiesAndBreaksLinesAtTags)
{
    // Each case runs on a fresh state. "a&amp;amp;b" becoming "a&amp;b" shows that entities are
    // decoded a single level. "&lt;" and "&gt;" turn into square brackets, while "&nbsp;" and tabs
    // vanish. Closing tags written wholly in upper or wholly in lower case get CRLF after them;
    // INPUT tags and onclick attributes get CRLF before them. Mixed-case tags such as "</Td>" or
    // "<Input" are left alone.
    struct Case { const char* in; const char* out; } cases[] = {
        {"a&amp;amp;b", "a&amp;b"},               // one level of decoding
        {"x&amp;y", "x&y"},
        {"&lt;注意&gt;", "[注意]"},
        {"a&nbsp;b\tc", "abc"},
        {"<TD>1</TD><td>2</td><Td>3</Td>", "<TD>1</TD>\r\n<td>2</td>\r\n<Td>3</Td>"},
        {"<SPAN>a</SPAN><A>b</A></LI></DIV></TR></TBODY></TABLE>",
         "<SPAN>a</SPAN>\r\n<A>b</A>\r\n</LI>\r\n</DIV>\r\n</TR>\r\n</TBODY>\r\n</TABLE>\r\n"},
        {"<span>a</span><a>b</a></li></div></tr></tbody></table>",
         "<span>a</span>\r\n<a>b</a>\r\n</li>\r\n</div>\r\n</tr>\r\n</tbody>\r\n</table>\r\n"},
        {"x<INPUT a><input b>", "x\r\n<INPUT a>\r\n<input b>"},
        {"<A href=\"#\" onclick=\"f();\">", "<A href=\"#\" \r\nonclick=\"f();\">"},
        {"<Input x><Span>y</Span>", "<Input x><Span>y</Span>"},
        // The steps in their order, each on the whole result of the one
        // before: "&nbsp;" goes until none is left, then the tabs, then the
        // line breaks.
        {"&nb&nbsp;sp;x", "x"},
        {"&amp;nbsp;x", "x"},
        {"&l&gt;t;", "&l]t;"},
        {"&nb\tsp;", "&nbsp;"},
        {"x<in\tput>", "x\r\n<input>"},
        {"on&nbsp;click=", "\r\nonclick="},
        {"</T\tD>y", "</TD>\r\ny"},
        {"a\r&nbsp;\nb", "a\r\nb"},
    };
    // Every plain page must also come out parsed and not marked as an error page.
    for (const auto& c : cases) {
        PageParseState st;
        Parse(st, U(c.in));
        EXPECT_EQ(st.PageHtml, U(c.out)) << c.in;
        EXPECT_TRUE(st.PageParsed);
        EXPECT_FALSE(st.ErrorPage);
    }
    // After a NUL only "&amp;" and the line breaks apply.
    PageParseState st;
    // Built with QChar(0) because a narrow literal would end at the NUL.
    Parse(st, QString("a") + QChar(0) + "&nbsp;\t&lt;&amp;</TD>");
    EXPECT_EQ(st.PageHtml, QString("a") + QChar(0) + "&nbsp;\t&lt;&</TD>\r\n");
}

// The x padding, from 0 to 139 characters, moves each case across 140 offsets, so a tag is hit at
// every place relative to the blocks' bounds. A non-BMP emoji, a surrogate pair, turns into a
// single "?", as does "é". "</Td>" is mixed case, so no break follows it.
TEST_F(PageParserTest, LineBreaksWhereverTheTagsFallOnThePage)
{
    // The page is read a block at a time: each case stands at every place
    // against the blocks' bounds.
    struct Case { const char* in; const char* out; } cases[] = {
        {"</TD>y", "</TD>\r\ny"},
        {"</td>\ny", "</td>\r\n\ny"},
        {"</T\tD>y", "</TD>\r\ny"},       // what was dropped no longer parts the tag
        {"</T&nbsp;D>y", "</TD>\r\ny"},
        {"<\t/TD>y", "</TD>\r\ny"},
        {"&amp;</TABLE>y", "&</TABLE>\r\ny"},
        {"😀</A>\r\ny", "?</A>\r\n\r\ny"},
        {"é</SPAN>y", "?</SPAN>\r\ny"},
        {"</TBODY></tr>z", "</TBODY>\r\n</tr>\r\nz"},
        {"</Td>y<BR>", "</Td>y<BR>"},
        {"a<input b>", "a\r\n<input b>"},
    };
    for (const auto& c : cases) {
        // ASSERT_EQ ends the whole test at the first mismatch, so one broken case cannot flood the
        // output with 140 failures.
        for (int pad = 0; pad < 140; ++pad) {
            PageParseState st;
            Parse(st, QString(pad, u'x') + U(c.in));
            ASSERT_EQ(st.PageHtml, QString(pad, u'x') + U(c.out)) << c.in << " after " << pad;
        }
    }
}

// The input grows by four characters per tag, the output by six. For n = 5000 that is 20008
// characters in and 30010 out: the tags gain 10000, and the break before "<input>" adds two more.
TEST_F(PageParserTest, ManyLineBreaksGrowThePage)
{
    // Every closing tag gets two characters more: the text outgrows the
    // page it came from many times over.
    for (int n : {1, 7, 100, 5000}) {
        PageParseState st;
        Parse(st, QStringLiteral("</A>").repeated(n) + QStringLiteral("x<input>"));
        EXPECT_EQ(st.PageHtml, QStringLiteral("</A>\r\n").repeated(n) + QStringLiteral("x\r\n<input>")) << n;
    }
}

// Each character the Shift_JIS round trip cannot hold collapses to one "?", even the two-unit
// emoji.
TEST_F(PageParserTest, CharactersWithoutShiftJisFormBecomeQuestionMarks)
{
    PageParseState st;
    Parse(st, U("<P>a😀b\u00e9c</P>"));
    EXPECT_EQ(st.PageHtml, U("<P>a?b?c</P>"));
}

// The string is scanned once, left to right, and inserted text is never searched again. So "aXa"
// gives "aaXaa" instead of growing without end, and "&amp;amp;" loses only its first "&amp;". An
// empty pattern returns the input unchanged.
TEST_F(PageParserTest, ReplaceOnePassNeverRescansItsOutput)
{
    EXPECT_EQ(ReplaceOnePass("aXa", "a", "aa"), "aaXaa");
    EXPECT_EQ(ReplaceOnePass("&amp;amp;", "&amp;", "&"), "&amp;");
    EXPECT_EQ(ReplaceOnePass("abc", "", "x"), "abc");
    EXPECT_EQ(ReplaceOnePass("</TD></TD>", "</TD>", "</TD>\r\n"), "</TD>\r\n</TD>\r\n");
}

TEST_F(PageParserTest, ErrorPageIsTheErrorClass)
{
    // Only a class value that begins with lower-case "error" marks an error page: bare, first word
    // of a quoted list, or prefix of a longer name. A different case, a later word, a near
    // spelling or the text "error" outside the attribute do not count.
    struct Case { const char* html; bool error; } cases[] = {
        {"<DIV class=error>x</DIV>", true},
        {"<P class=\"error message\">x</P>", true},
        {"<P class=\"errorBox\">x</P>", true},
        {"<DIV class=Error>x</DIV>", false},   // letter case counts
        {"<DIV class=\"box error\">x</DIV>", false},
        {"<DIV class=errata>x</DIV>", false},
        {"<DIV class=ok>error</DIV>", false},
    };
    for (const auto& c : cases) {
        PageParseState st;
        Parse(st, U(c.html));
        EXPECT_EQ(st.ErrorPage, c.error) << c.html;
    }
}

// ------------------------------------------------------------------- cells

TEST_F(PageParserTest, CleanCellTextKeepsTextAndSeparatesLineBreaks)
{
    // Tags are dropped, each BR becomes a comma, and the page's own commas are removed. The commas
    // in a result are therefore exactly the line breaks: "a<br>b<br>" gives "a,b,". A "<" swallows
    // everything up to the next ">", even "<b</TD>", but stays when no ">" follows.
    struct Case { const char* in; const char* out; } cases[] = {
        {"<TD class=meisaiValue>2024/03/15<BR>10:23</TD>", "2024/03/15,10:23"},
        {"<td class=meisaiValue>a<br>b<br></td>", "a,b,"},
        {"<TD>1,234円</TD>", "1234円"},
        {"<TD><SPAN class=x>東京</SPAN><IMG src=\"a.gif\"></TD>", "東京"},
        {"<TD>a<b</TD>", "a"},          // "<" up to the next ">" is a tag
        {"a < b", "a < b"},              // no closing ">": nothing removed
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanCellText(U(c.in)), U(c.out)) << c.in;
    // The separator stand-in cannot come from the page.
    EXPECT_EQ(CleanCellText(QStringLiteral("a") + QChar(0xFFFF) + QStringLiteral("b")), "a?b");
}

// -------------------------------------------------------------------- links

TEST_F(PageParserTest, LinkLinesGiveTheirKeys)
{
    // Anchors with both class and href give LINK_<class>. nextfunc= followed by ten digits gives a
    // key of those digits, with 1013000000, 1014000000 and 1021000000 also filed under LOGIN,
    // CRITERIA and LOGOUT. In each value single quotes become double, "&amp;" becomes "&", and
    // "return false;" is dropped. "NextFunc" and an empty nextfunc give nothing.
    struct Case { const char* html; std::vector<const char*> entries; } cases[] = {
        // anchors with a class and an address
        {"<A class=Registeredbtn href=\"https://etc.example.jp/etc/R?funccode=1013000000&amp;nextfunc=1013000000\">ログイン</A>",
         {"LINK_Registeredbtn=https://etc.example.jp/etc/R?funccode=1013000000&nextfunc=1013000000"}},
        {"<A class=dl href=\"/etc/R?k=1,2\">x</A>", {"LINK_dl=/etc/R?k=1,2"}},
        {"<A href=\"https://etc.example.jp/help.html\">ヘルプ</A>", {}},
        {"<SCRIPT>init();</SCRIPT><A class=x href=\"/a\">a</A>", {"LINK_x=/a"}},
        // function codes
        {"<A href=\"#\" onclick=\"submitPage('frm','/etc/R?funccode=1013000000&amp;nextfunc=1013000000');return false;\">ログイン</A>",
         {"1013000000=submitPage(\"frm\",\"/etc/R?funccode=1013000000&nextfunc=1013000000\");",
          "LOGIN=submitPage(\"frm\",\"/etc/R?funccode=1013000000&nextfunc=1013000000\");"}},
        {"<A href=\"#\" onclick=\"submitPage('frm','/etc/R?funccode=1014000000&amp;nextfunc=1014000000');\">x</A>",
         {"1014000000=submitPage(\"frm\",\"/etc/R?funccode=1014000000&nextfunc=1014000000\");",
          "CRITERIA=submitPage(\"frm\",\"/etc/R?funccode=1014000000&nextfunc=1014000000\");"}},
        {"<A href=\"#\" onclick=\"submitPage('frm','/etc/R?funccode=1021000000&amp;nextfunc=1021000000');\">x</A>",
         {"1021000000=submitPage(\"frm\",\"/etc/R?funccode=1021000000&nextfunc=1021000000\");",
          "LOGOUT=submitPage(\"frm\",\"/etc/R?funccode=1021000000&nextfunc=1021000000\");"}},
        {"<A href=\"#\" onclick=\"submitPage('frm','/etc/R?NextFunc=1033000000');\">x</A>", {}},
        {"<A href=\"#\" onclick=\"submitPage('frm','/etc/R?funccode=1&amp;nextfunc=1033000000');\">x</A>",
         {"1033000000=submitPage(\"frm\",\"/etc/R?funccode=1&nextfunc=1033000000\");"}},
        {"<A href=\"#\" onclick=\"submitPage('frm','/etc/R?nextfunc=');\">x</A>", {}},
        // step scripts
        {"<A href=\"javascript:submitKensaku('frm');\">検索</A>", {"KENSAKU=javascript:submitKensaku(\"frm\");"}},
        {"<IMG src=\"img/b.gif\"><A href=\"javascript:submitKensaku('frm');\">検索</A>",
         {"KENSAKU=javascript:submitKensaku(\"frm\");"}},
        {"<A onclick=\"submitSave(1)\">保存</A>", {"JSAVE=submitSave(1);"}},
        {"<A href=\"#\" onclick=\"chgSyaryo();return false;\">x</A>", {"CSYARYO=chgSyaryo();"}},
        {"<INPUT type=button value=\"全て選択\" onclick=\"allSelected('hyojiCard');\">",
         {"ALLCARD=allSelected(\"hyojiCard\");"}},
        {"<INPUT type=button value=\"全て解除\" onclick=\"allUnSelected('hyojiCard');\">",
         {"AOFCARD=allUnSelected(\"hyojiCard\");"}},
        {"<A onclick=\"sel('selectKbn=ALLON');\">x</A>", {"ALLON=sel(\"selectKbn=ALLON\");"}},
        {"<A onclick=\"sel('selectKbn=ALLOFF');\">x</A>", {"ALLOFF=sel(\"selectKbn=ALLOFF\");"}},
        {"<A onclick=\"sel('selectKbn=ALLON&amp;nextfunc=1040000000');\">x</A>",
         {"1040000000=sel(\"selectKbn=ALLON&nextfunc=1040000000\");"}},
        // paging and months
        {"<A href=\"#\" onclick=\"submitPage('frm','/etc/R?nextfunc=1032000000&amp;pageNo=2');\">次頁</A>",
         {"NEXT=submitPage(\"frm\",\"/etc/R?nextfunc=1032000000&pageNo=2\");"}},
        {"<A onclick=\"submitPage('frm','/etc/R?nextfunc=1032000000&amp;pageNo=1');\">前頁</A>", {}},
        {"<A href=\"javascript:goPage('pageNo=1');\">前頁</A>", {"NEXT=javascript:goPage(\"pageNo=1\");"}},
        {"<A href=\"#\" onclick=\"submitPage('frm','/etc/R?nextfunc=1032000000&amp;taisyoYM=202403');\">3月</A>",
         {"YM202403=submitPage(\"frm\",\"/etc/R?nextfunc=1032000000&taisyoYM=202403\");"}},
        {"<A onclick=\"m('taisyoYM=202403&amp;x=1');\">a</A>\n<A onclick=\"m('taisyoYM=202403&amp;x=2');\">b</A>",
         {"YM202403=m(\"taisyoYM=202403&x=2\");"}},
        // in a statement row's remark cell: its class names no link
        {"<TD class=meisaiValue_biko>深夜割引<BR></TD>", {}},
        {"<TD class=meisaiValue_biko><A class=x href=\"/a\">a</A></TD>", {"LINK_x=/a"}},
        {"<TD class=meisaiValue_biko><A href=\"#\" onclick=\"submitPage('frm','/etc/R?nextfunc=1032000000&amp;pageNo=2');\">次頁</A></TD>",
         {"LINK_meisaiValue_biko=#", "NEXT=submitPage(\"frm\",\"/etc/R?nextfunc=1032000000&pageNo=2\");"}},
        {"<TD class=meisaiValue_biko onclick=\"chgSyaryo();\">x</TD>", {"CSYARYO=chgSyaryo();"}},
        // no link
        {"<P>javascript を有効にしてください</P>", {}},
        {"<A onclick=\"goLINK_top();\">x</A>", {"="}},
    };
    // A fresh state per case means every entry comes from that one line; sorting leaves the order
    // to LinkMapIsSortedIgnoringCase.
    for (const auto& c : cases) {
        PageParseState st;
        Parse(st, U(c.html));
        QStringList want;
        for (const char* e : c.entries)
            want.append(U(e));
        EXPECT_EQ(Sorted(st.LinkMap.entries()), Sorted(want)) << c.html;
    }
}

// The starting map mixes the login entries with step, paging and month keys. "ym000000" is lower
// case and survives the month clean-up with its value, so month keys are matched by letter case.
TEST_F(PageParserTest, LinkMapKeepsLoginEntriesAndReplacesThePageKeys)
{
    const QStringList before{"LINK_Registeredbtn=https://h/login", "1013000000=login();", "NEXT=next();",
                             "YM202401=m();", "ym000000=keep", "KENSAKU=k();", "AOFCARD=a();", "CRITERIA=c();"};

    // A page without a kept link line changes nothing but the order.
    PageParseState st;
    st.LinkMap = NameValueList(before);
    // The only anchor here has href "#" and neither class nor script, so the page has no link
    // line.
    Parse(st, U("<BODY>\n<P>しばらくお待ちください</P>\n<A href=\"#\">戻る</A>\n</BODY>"));
    EXPECT_EQ(Sorted(st.LinkMap.entries()), Sorted(before));

    // A page with a link line loses the step keys, the month keys and NEXT.
    st.LinkMap = NameValueList(before);
    Parse(st, Fixture("result_last.html"));
    QStringList names = st.LinkMap.names();
    EXPECT_EQ(Sorted(names), Sorted({"1013000000", "1021000000", "CRITERIA", "LINK_Registeredbtn",
                                     "LOGOUT", "YM202402", "YM202403", "ym000000"}));
    EXPECT_EQ(st.LinkMap.value("ym000000"), "keep");
    // The month page of this run replaces the stored script.
    EXPECT_EQ(st.LinkMap.value("YM202403"),
              "submitPage(\"frm\",\"/etc/R?funccode=1032000000&nextfunc=1032000000&taisyoYM=202403\");");
}

// Case-insensitive order puts "Alpha" before "LINK_b" before "next". Using strict less-than on
// menu.html also proves that no two entries are equal ignoring case.
TEST_F(PageParserTest, LinkMapIsSortedIgnoringCase)
{
    PageParseState st;
    st.LinkMap = NameValueList(QStringList{"next=3", "LINK_b=2", "Alpha=1"});
    Parse(st, U("<P>x</P>"));
    EXPECT_EQ(st.LinkMap.entries(), QStringList({"Alpha=1", "LINK_b=2", "next=3"}));
    Parse(st, Fixture("menu.html"));
    QStringList e = st.LinkMap.entries();
    for (int i = 1; i < e.size(); ++i)
        EXPECT_LT(e[i - 1].compare(e[i], Qt::CaseInsensitive), 0) << e[i - 1].toStdString() << " / " << e[i].toStdString();
}

// -------------------------------------------------------------------- cards

TEST_F(PageParserTest, CardBoxesGiveLabelAndCardNumber)
{
    // The number is the right-hand end of the box value, as many characters as the label has
    // Shift_JIS bytes. For "1234********5678", 16 bytes, the 20-digit value "01001234567890125678"
    // gives "1234567890125678". For "ＥＴＣ１", four full-width characters or 8 bytes,
    // "0000000012345678" gives "12345678". A card line replaces the map: "old=1" survives only
    // where no line qualifies.
    struct Case { const char* html; std::vector<const char*> entries; } cases[] = {
        // the right-hand part of the box value, as many bytes as the label
        {"<LI><INPUT class=ckb type=checkbox name=hyojiCard value=01001234567890125678><SPAN class=normal2>1234********5678</SPAN></LI>",
         {"1234********5678=1234567890125678"}},
        {"<INPUT class=ckb type=checkbox name=hyojiCard value=0000000012345678><SPAN class=normal2>ＥＴＣ１</SPAN>",
         {"ＥＴＣ１=12345678"}},
        // a value of at most 10 bytes: the label is the number
        {"<INPUT class=ckb type=checkbox name=hyojiCard value=1234567890><SPAN class=normal2>社用車１号</SPAN>",
         {"社用車１号=社用車１号"}},
        // not a card line: the map stays
        {"<INPUT class=ckb type=checkbox name=hyojiCard value=01001234567890125678><SPAN class=normal>1234********5678</SPAN>",
         {"old=1"}},
        {"<INPUT class=ckb type=checkbox name=hyojiCard value=01001234567890125678><SPAN class=normal2></SPAN>",
         {"old=1"}},
        {"<INPUT class=ckb type=radio name=hyojiCard value=01001234567890125678><SPAN class=normal2>1234********5678</SPAN>",
         {"old=1"}},
    };
    for (const auto& c : cases) {
        PageParseState st;
        st.CardMap = NameValueList(QStringList{"old=1"});
        Parse(st, U(c.html));
        QStringList want;
        for (const char* e : c.entries)
            want.append(U(e));
        EXPECT_EQ(Sorted(st.CardMap.entries()), Sorted(want)) << c.html;
    }
}

// The stored card is gone afterwards, so the form's boxes replace the card map rather than adding
// to it. The form holds no statement, so no rows are made.
TEST_F(PageParserTest, SearchFormGivesCardMapAndFormScripts)
{
    PageParseState st;
    st.CardMap = NameValueList(QStringList{"1111********2222=1111000000002222"});
    Parse(st, Fixture("search_form.html"));
    EXPECT_EQ(Sorted(st.CardMap.entries()),
              Sorted({"1234********5678=1234567890125678", "9876********4321=9876543210984321",
                      U("社用車１号=社用車１号")}));
    EXPECT_EQ(st.LinkMap.value("AOFCARD"), "allUnSelected(\"hyojiCard\");");
    EXPECT_EQ(st.LinkMap.value("ALLCARD"), "allSelected(\"hyojiCard\");");
    EXPECT_EQ(st.LinkMap.value("KENSAKU"), "submitKensaku(\"frm\");");
    EXPECT_EQ(st.LinkMap.value("CSYARYO"), "chgSyaryo();");
    EXPECT_TRUE(st.LinkMap.contains("1021000000"));
    EXPECT_TRUE(st.PageRows.isEmpty());
}

// --------------------------------------------------------------------- rows

TEST_F(PageParserTest, ResultPageGivesRowsInPageOrder)
{
    // The search form comes first so that the card map knows the labels of result_p1. The fixture
    // has four records, and the one with an impossible exit date is dropped.
    PageParseState st;
    Parse(st, Fixture("search_form.html"));
    Parse(st, Fixture("result_p1.html"));
    ASSERT_EQ(st.PageRows.size(), 3);   // the row of 2024/02/30 is dropped

    // Known card label: the number behind it; ZenToHan and TrimRightZen on
    // gates and texts; amounts without separators and yen signs.
    EXPECT_EQ(st.PageRows[1].text(),
              U("\"品川100あ12-34\",\"1234567890125678\",\"2024/03/15\",\" 1:05\",\"東京\",\"名古屋第2\","
                "\"5720\",\"2\",\"大型車\",\"\",\"2024/03/14\",\"22:10\",\"7150\",\"-1430\",\"ETC2.0\",\"深夜割引\","));
    // Sixteen quoted values plus the empty value after the last comma.
    EXPECT_EQ(Fields(st.PageRows[1]).size(), 17);

    const FetchedUsageRow& r0 = st.PageRows[0];
    EXPECT_EQ(r0.vehicleNo, U("練馬500さ99-01"));
    EXPECT_EQ(r0.cardNo, "9876543210984321");
    // An hour of one digit is padded with a space to five characters: "7:40" becomes " 7:40".
    EXPECT_EQ(r0.entryTime, " 7:40");
    EXPECT_EQ(r0.className, U("普通車"));

    // Unknown masked label stays as on the page; empty entry values stay
    // empty; a hyphen amount is 0.
    const FetchedUsageRow& r2 = st.PageRows[2];
    EXPECT_EQ(r2.cardNo, "5555********0000");
    EXPECT_EQ(r2.entryDate, "");
    EXPECT_EQ(r2.entryTime, "");
    EXPECT_EQ(r2.entryGate, "");
    EXPECT_EQ(r2.tollBeforeDiscount, "0");
    EXPECT_EQ(r2.etcDiscount, "0");
    EXPECT_EQ(r2.tollPaid, "310");
    EXPECT_EQ(r2.className, U("軽自動車"));
    EXPECT_EQ(r2.remark, U("料金所で精算"));
    EXPECT_EQ(r2.noteExplanation, "");

    EXPECT_EQ(st.LinkMap.value("NEXT"),
              "submitPage(\"frm\",\"/etc/R?funccode=1032000000&nextfunc=1032000000&pageNo=2\");");
    EXPECT_TRUE(st.LinkMap.contains("YM202402"));
    EXPECT_FALSE(st.LinkMap.contains("KENSAKU"));
    // result_p1 has no card boxes, so the three cards from the search form remain.
    EXPECT_EQ(st.CardMap.size(), 3);   // a page without card boxes keeps them
}

TEST_F(PageParserTest, AmountsAreWholeNumbers)
{
    // Separators, yen signs and "&nbsp;" are stripped. "-" and empty give 0, and so does anything
    // that is not a plain integer ("12.5", "1-2"). Leading zeros go. 2147483647, the largest
    // 32-bit int, is kept, while 3000000000 exceeds it and gives 0.
    struct Case { const char* cell; const char* out; } cases[] = {
        {"1,234円", "1234"},
        {"-500円", "-500"},
        {"-", "0"},
        {"", "0"},
        {"&nbsp;980&nbsp;円", "980"},
        {"12.5", "0"},
        {"1-2", "0"},
        {"007", "7"},
        {"2147483647", "2147483647"},
        {"3000000000", "0"},
    };
    for (const auto& c : cases) {
        // Paid and before-discount get the same cell, so one case checks that both columns share
        // the rule.
        const FetchedUsageRows rows = RowsOf(RowHtml({{Paid, c.cell}, {Before, c.cell}}));
        ASSERT_EQ(rows.size(), 1) << c.cell;
        EXPECT_EQ(rows[0].tollPaid, U(c.out)) << c.cell;
        EXPECT_EQ(rows[0].tollBeforeDiscount, U(c.out)) << c.cell;
    }
}

TEST_F(PageParserTest, DatesAndTimes)
{
    // Entry date and time: normalised when readable, else as on the page.
    struct Entry { const char* cell; const char* date; const char* time; } entries[] = {
        {"2024/03/14<BR>22:10", "2024/03/14", "22:10"},
        {"24/03/14<BR>9:05", "2024/03/14", " 9:05"},
        {"2024/13/01<BR>25:00", "2024/13/01", "25:00"},
        {"不明<BR>--:--", "不明", "--:--"},
        {"<BR>", "", ""},
    };
    for (const auto& c : entries) {
        const FetchedUsageRows rows = RowsOf(RowHtml({{EntryDT, c.cell}}));
        ASSERT_EQ(rows.size(), 1) << c.cell;
        EXPECT_EQ(rows[0].entryDate, U(c.date)) << c.cell;
        EXPECT_EQ(rows[0].entryTime, U(c.time)) << c.cell;
    }
    // Exit date: a row only for a valid date.
    struct Exit { const char* cell; const char* date; const char* time; } exits[] = {
        {"2024/03/15<BR>01:05", "2024/03/15", " 1:05"},
        {"20240315<BR>0105", "2024/03/15", " 1:05"},
        {"2024/03/15<BR>", "2024/03/15", ""},
        {"<BR>01:05", nullptr, nullptr},
        {"2024/02/30<BR>01:05", nullptr, nullptr},
        {"明日<BR>01:05", nullptr, nullptr},
        {"1900/01/01<BR>01:05", nullptr, nullptr},
    };
    for (const auto& c : exits) {
        // The neighbours of a dropped row are unaffected.
        const FetchedUsageRows rows = RowsOf(RowHtml({{Vehicle, "a"}}) + RowHtml({{ExitDT, c.cell}, {Vehicle, "b"}})
                                        + RowHtml({{Vehicle, "c"}}));
        QStringList vehicles;
        for (const FetchedUsageRow& r : rows)
            vehicles.append(r.vehicleNo);
        if (!c.date) {
            EXPECT_EQ(vehicles, QStringList({"a", "c"})) << c.cell;
            continue;
        }
        ASSERT_EQ(vehicles, QStringList({"a", "b", "c"})) << c.cell;
        EXPECT_EQ(rows[1].exitDate, U(c.date)) << c.cell;
        EXPECT_EQ(rows[1].exitTime, U(c.time)) << c.cell;
    }
}

TEST_F(PageParserTest, ShortLayoutFillsTheMissingAmountsAndRemark)
{
    PageParseState st;
    // Mode "C" reads the short layout. In the expected text the discount, -120, equals paid 500
    // minus before-discount 620.
    st.SearchMode = "C";
    st.CardMap = NameValueList(QStringList{"1234********5678=1234567890125678"});
    Parse(st, Fixture("result_short.html"));
    ASSERT_EQ(st.PageRows.size(), 1);
    EXPECT_EQ(st.PageRows[0].text(),
              U("\"大宮800か55-55\",\"1234567890125678\",\"2024/03/05\",\"10:30\",\"川口\",\"浦和\",\"500\",\"4\","
                "\"中型車\",\"\",\"2024/03/05\",\"10:00\",\"620\",\"-120\",\"ETC　割引\",\"\","));

    // The same page read in the normal layout puts the values elsewhere.
    st.SearchMode.clear();
    Parse(st, Fixture("result_short.html"));
    ASSERT_EQ(st.PageRows.size(), 1);
    const FetchedUsageRow& normal = st.PageRows[0];
    EXPECT_EQ(normal.classCode, U("ＥＴＣ　割引　"));
    EXPECT_EQ(normal.vehicleNo, "");
}

TEST_F(PageParserTest, OddCellsGiveTheirValues)
{
    // "</Td>" gets no line break in normalisation, yet the cell still ends there. Blanks and
    // commas are removed inside the text, but full-width letters stay full width in a vehicle
    // number.
    struct Case { const char* line; const char* vehicle; } cases[] = {
        {"<TD class=meisaiValue>a<b</TD>", "a"},   // a "<" left open takes the closing tag along
        {"<td class=meisaiValue>a<b</td>", "a"},
        {"<TD class=meisaiValue>a<b</Td>", "a"},   // no tag that ends the line
        {"<TD class=meisaiValue>a<b>c</b>d</TD>", "acd"},
        {"<TD class=meisaiValue>a<</TD>", "a"},
        {"<TD class=meisaiValue>品川 100 あ 12-34 ＡＢＣ,DEF</TD>", "品川100あ12-34ＡＢＣDEF"},
        {"<TD class=meisaiValue>a&lt;b&gt;c</TD>", "a[b]c"},
        {"<TD class=meisaiValue>&nbsp;</TD>", ""},
        {"<TD class=\"meisaiValue\">x</TD>", "x"},
    };
    // A line of text right before a cell is no cell, wherever the two fall.
    for (int pad = 0; pad < 40; ++pad) {
        const QString row = RowHtml().replace(U("<TR>\n"), U("<TR>\nNote\n"));
        const FetchedUsageRows rows = RowsOf(QString(pad, u'x') + u'\n' + row);
        ASSERT_EQ(rows.size(), 1) << pad;
        EXPECT_EQ(rows[0].vehicleNo, U("品川100あ1234")) << pad;
    }
    for (const auto& c : cases) {
        // "@" marks the vehicle cell so that the whole line can be replaced by an odd one. The
        // card check after it proves that the cells past the odd line are still counted in the
        // right places.
        QString row = RowHtml({{Vehicle, "@"}});
        row.replace(U("<TD class=meisaiValue>@</TD>"), U(c.line));
        const FetchedUsageRows rows = RowsOf(row);
        ASSERT_EQ(rows.size(), 1) << c.line;
        EXPECT_EQ(rows[0].vehicleNo, U(c.vehicle)) << c.line;
        EXPECT_EQ(rows[0].cardNo, "1234********5678") << c.line;
    }
}

TEST_F(PageParserTest, CardLabelsComingBackKeepTheirCards)
{
    // Each label of a page is looked up once; a label that comes back after
    // another reads the same card, one the card map lacks stays as it is.
    PageParseState st;
    st.CardMap = NameValueList(QStringList{"1234********5678=1234567890125678", "9876********4321=9876543210984321"});
    // The six rows give the two known labels, then an unknown one, then all three again in the
    // same order. The unknown label must still pass through unchanged the second time.
    Parse(st, PageOf(RowHtml({{Card, "1234********5678"}}) + RowHtml({{Card, "9876********4321"}})
                     + RowHtml({{Card, "5555********0000"}}) + RowHtml({{Card, "1234********5678"}})
                     + RowHtml({{Card, "9876********4321"}}) + RowHtml({{Card, "5555********0000"}})));
    QStringList cards;
    for (const FetchedUsageRow& r : st.PageRows)
        cards.append(r.cardNo);
    EXPECT_EQ(cards, QStringList({"1234567890125678", "9876543210984321", "5555********0000", "1234567890125678",
                                  "9876543210984321", "5555********0000"}));
}

TEST_F(PageParserTest, RowsRepeatingValuesKeepTheirOwn)
{
    // Rows share the values they repeat; a double quote of a row reads as
    // "~" in that row's values only.
    const FetchedUsageRows rows = RowsOf(
        RowHtml({{Vehicle, "a"}}) + RowHtml({{Vehicle, "a"}}) + RowHtml({{Vehicle, "b\"c"}, {Paid, "500円"}})
        + RowHtml({{Vehicle, "a"}, {EntryGate, "名古屋"}}) + RowHtml({{Vehicle, "1"}})
        + RowHtml({{Vehicle, "b\"c"}, {EntryGate, "東京　"}, {Paid, "500円"}}));
    QStringList vehicles, gates, paid, classes;
    for (const FetchedUsageRow& r : rows) {
        vehicles.append(r.vehicleNo);
        gates.append(r.entryGate);
        paid.append(r.tollPaid);
        classes.append(r.classCode);
    }
    EXPECT_EQ(vehicles, QStringList({"a", "a", "b~c", "a", "1", "b~c"}));
    EXPECT_EQ(gates, QStringList({U("東京"), U("東京"), U("東京"), U("名古屋"), U("東京"), U("東京")}));
    EXPECT_EQ(paid, QStringList({"1000", "1000", "500", "1000", "1000", "500"}));
    EXPECT_EQ(classes, QStringList({"1", "1", "1", "1", "1", "1"}));
}

TEST_F(PageParserTest, RowShapes)
{
    // Only the exit date: sixteen quoted values, amounts 0.
    EXPECT_EQ(FetchedUsageTexts(RowsOf(U("<TR><TD class=meisaiValue_biko><BR><BR><BR>2024/03/15</TD></TR>\n"))),
              QStringList({"\"\",\"\",\"2024/03/15\",\"\",\"\",\"\",\"0\",\"\",\"\",\"\",\"\",\"\",\"0\",\"0\",\"\",\"\","}));
    // Cells after the last closing cell are dropped; so are the heading and
    // caption lines.
    const QString trailing = U("<TR>\n<TD class=meisaiValue>2024/03/20<BR>9:05</TD>\n</TR>\n");
    EXPECT_EQ(RowsOf(trailing).size(), 0);
    EXPECT_EQ(RowsOf(RowHtml() + trailing).size(), 1);
    // The H2 and TH carry the cell class but are not TD lines, so the first row's entry date is
    // still the default.
    const QString heading = U("<H2 class=meisaiValue>明細</H2>\n<TH class=\"meisaiValue meisaiCaption\">日付</TH>\n");
    EXPECT_EQ(RowsOf(heading + RowHtml())[0].entryDate, "2024/03/14");
    // Blanks go from every cell; full-width ones stay and trail off texts.
    const FetchedUsageRow r = RowsOf(RowHtml({{Vehicle, "品川 100 あ 12-34"}, {Class, " 2 "},
                                              {EntryGate, "東京　第１　"}, {Biko, "割引 Ａ<BR>"}}))[0];
    EXPECT_EQ(r.vehicleNo, U("品川100あ12-34"));
    EXPECT_EQ(r.classCode, "2");
    EXPECT_EQ(r.className, U("大型車"));
    EXPECT_EQ(r.entryGate, U("東京　第1"));
    EXPECT_EQ(r.remark, U("割引A"));
    // Double quotes in a value become "~", in a card number of the card
    // map too.
    EXPECT_EQ(RowsOf(RowHtml({{Vehicle, "a\"b"}}))[0].vehicleNo, "a~b");
    PageParseState st;
    // The stored card number itself holds a quote, and it is converted as it goes into the row,
    // not as it goes into the map.
    st.CardMap = NameValueList(QStringList{"1234********5678=12\"34"});
    Parse(st, PageOf(RowHtml()));
    ASSERT_EQ(st.PageRows.size(), 1);
    EXPECT_EQ(st.PageRows[0].cardNo, "12~34");
}

TEST_F(PageParserTest, VehicleClassNames)
{
    // Codes 1 to 5 have names. "01" reads as 1. Zero, six, negative, empty, non-digit and
    // full-width digit codes give an empty name.
    struct Case { const char* code; const char* name; } cases[] = {
        {"1", "普通車"}, {"2", "大型車"}, {"3", "特大車"}, {"4", "中型車"}, {"5", "軽自動車"},
        {"01", "普通車"}, {"0", ""}, {"6", ""}, {"-1", ""}, {"", ""}, {"x", ""}, {"１", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VehicleClassName(U(c.code)), U(c.name)) << c.code;
}

// ------------------------------------------------------ pages of one login

TEST_F(PageParserTest, PagesOfOneLogin)
{
    // One state is carried through a login in page order. LinkMap.clear() drops the top page's
    // entries so that the login page's own entries can be checked.
    PageParseState st;
    Parse(st, Fixture("top.html"));
    EXPECT_EQ(st.LinkMap.value("LINK_Registeredbtn"),
              "https://etc.example.jp/etc/R?funccode=1013000000&nextfunc=1013000000");
    EXPECT_EQ(st.LinkMap.value("LINK_logo"), "https://etc.example.jp/");

    st.LinkMap.clear();
    Parse(st, Fixture("login.html"));
    EXPECT_EQ(st.LinkMap.value("1013000000"),
              "submitPage(\"frm\",\"/etc/R?funccode=1013000000&nextfunc=1013000000\");");
    Parse(st, Fixture("menu.html"));
    EXPECT_TRUE(st.LinkMap.contains("1014000000"));
    EXPECT_TRUE(st.LinkMap.contains("1033000000"));
    // Menu pages keep the login code, but a step key such as JSAVE from the criteria page is gone
    // once the search form is parsed.
    EXPECT_TRUE(st.LinkMap.contains("1013000000"));   // kept for the login
    Parse(st, Fixture("criteria.html"));
    EXPECT_EQ(st.LinkMap.value("JSAVE"), "submitSave(\"frm\");");
    Parse(st, Fixture("search_form.html"));
    EXPECT_FALSE(st.LinkMap.contains("JSAVE"));
    EXPECT_TRUE(st.LinkMap.contains("KENSAKU"));
    Parse(st, Fixture("result_p1.html"));
    EXPECT_EQ(st.PageRows.size(), 3);
    EXPECT_TRUE(st.LinkMap.contains("NEXT"));
    Parse(st, Fixture("result_last.html"));
    EXPECT_FALSE(st.LinkMap.contains("NEXT"));
    ASSERT_EQ(st.PageRows.size(), 1);
    const FetchedUsageRows rowsBefore = st.PageRows;
    const NameValueList cardsBefore = st.CardMap;

    // An error page changes only the link map.
    st.LinkMap.remove("1021000000");
    Parse(st, Fixture("error.html"));
    EXPECT_TRUE(st.ErrorPage);
    EXPECT_TRUE(st.PageParsed);
    EXPECT_EQ(st.PageRows, rowsBefore);
    EXPECT_EQ(st.CardMap, cardsBefore);
    EXPECT_TRUE(st.LinkMap.contains("1021000000"));

    // The next page that is no error page is parsed in full again.
    Parse(st, U("<P>ok</P>"));
    EXPECT_FALSE(st.ErrorPage);
    EXPECT_TRUE(st.PageRows.isEmpty());
}

// ------------------------------------------------------------- whole pages

namespace {

// A page cut off at `at` as a browser engine serialises it: a tag cut in
// two is dropped and every element still open is closed.
QString ClosedByEngine(QString html)
{
    // lastIndexOf returns -1 when the character is absent. A text with a "<" but no ">" is
    // therefore cut at that "<", and a text with neither is left whole.
    const qsizetype lt = html.lastIndexOf(u'<');
    if (lt > html.lastIndexOf(u'>'))
        html.truncate(lt);
    // The pattern needs a letter after "<" or "</", so comments and declarations starting "<!" are
    // not taken as elements. The objects are static, so they are compiled once.
    static const QRegularExpression tag(QStringLiteral("<(/?)([A-Za-z][A-Za-z0-9]*)[^>]*>"));
    static const QStringList kVoid{"BR", "INPUT", "IMG", "META", "HR"};
    QStringList open;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const QString name = m.captured(2).toUpper();
        if (kVoid.contains(name))
            continue;
        // Names are upper-cased first, so "</td>" closes an open "<TD>" and the closing tags added
        // later are written in upper case.
        if (m.captured(1).isEmpty())
            open.append(name);
        else if (const qsizetype i = open.lastIndexOf(name); i >= 0)
            open.resize(i);
    }
    while (!open.isEmpty())
        html += QStringLiteral("</") + open.takeLast() + u'>';
    return html;
}

// Uses a fresh state, so the answer depends on this page alone. Rows are copied out only when a
// pointer is given.
bool Complete(const QString& html, FetchedUsageRows* rows = nullptr)
{
    PageParseState st;
    Parse(st, html);
    if (rows)
        *rows = st.PageRows;
    return st.StatementComplete;
}

} // namespace

TEST_F(PageParserTest, WholeResultPagesAreComplete)
{
    for (const char* f : {"result_p1.html", "result_last.html", "result_short.html"})
        EXPECT_TRUE(Complete(Fixture(f))) << f;
    // The service's notice of an empty search: a whole page without rows.
    FetchedUsageRows rows;
    // A notice without any table still counts as a whole page.
    EXPECT_TRUE(Complete(U("<BODY>\n<H2>ご利用明細</H2>\n<DIV class=message>該当するご利用明細はありません。</DIV>\n"
                           "<DIV class=pager><SPAN class=pageCount>1/1</SPAN></DIV>\n</BODY>"),
                         &rows));
    EXPECT_TRUE(rows.isEmpty());
    // What follows the table need not be a link: any element or text of the
    // page's own shows that the page ended where the service ended it.
    const QString page = Fixture("result_last.html");
    // Everything up to the first "</TABLE>" is kept, and then a tail that is not a link is put in
    // place of what followed.
    const qsizetype end = page.indexOf(U("</TABLE>"));
    ASSERT_GT(end, 0);
    for (const char* tail : {"<P>ご利用ありがとうございました。</P>", "お問い合わせは窓口まで", "<HR>"}) {
        EXPECT_TRUE(Complete(page.left(end) + U("</TABLE>\n") + U(tail) + U("\n</BODY>"), &rows)) << tail;
        EXPECT_FALSE(rows.isEmpty());
    }
}

TEST_F(PageParserTest, ACutResultPageIsNotComplete)
{
    const QString page = Fixture("result_p1.html");
    // Where the transfer stopped: before the table, in its caption, inside
    // and between rows, before its end, and right after it (the next-page
    // link lost).
    for (const char* at : {"<TABLE", "<TD class=meisaiCaption>利用年月日（至）", "<TD class=meisaiValue>2024/03/01",
                           "名古屋第２", "<TR>\n<TD class=meisaiValue><BR></TD>", "料金所で精算", "</TBODY>",
                           "</TABLE>", "ABLE>", "<DIV class=pager>"}) {
        const qsizetype cut = page.indexOf(U(at));
        ASSERT_GT(cut, 0) << at;
        const QString part = page.left(cut);
        EXPECT_FALSE(Complete(part)) << "raw, before " << at;
        FetchedUsageRows rows;
        EXPECT_FALSE(Complete(ClosedByEngine(part), &rows)) << "closed, before " << at;
        EXPECT_LE(rows.size(), 3) << at;
    }
}

TEST_F(PageParserTest, PagesWithoutAStatementAreNotComplete)
{
    const QString page = Fixture("result_p1.html");
    // Bytes garbled on the way: text without markup, or markup without sense.
    QString scrambled = page;
    // XOR with 0x55 leaves whitespace and control characters alone but changes every other
    // character. "<" (0x3C) becomes "i" (0x69) and ">" (0x3E) becomes "k" (0x6B), so no tag
    // survives.
    for (QChar& c : scrambled)
        if (c.unicode() > 0x20)
            c = QChar(c.unicode() ^ 0x55);
    QString reversed = page;
    std::reverse(reversed.begin(), reversed.end());
    struct Case { const char* name; QString html; } cases[] = {
        {"scrambled", scrambled},
        {"reversed", reversed},
        {"replacement characters", QString(400, QChar(0xFFFD))},
        {"empty body", U("<BODY></BODY>")},
        {"no table, no notice", U("<BODY>\n<H2>ご利用明細</H2>\n") + LogoutLink() + U("</BODY>")},
        {"error page", Fixture("error.html")},
        {"notice of another kind", U("<BODY>\n<DIV class=message>ただいま混雑しております。</DIV>\n</BODY>")},
        {"a record left open", U("<BODY>\n<TABLE>\n<TR>\n<TD class=meisaiValue>2024/03/01<BR>9:00</TD>\n</TR>\n</TABLE>\n")
                                   + LogoutLink() + U("</BODY>")},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(Complete(c.html)) << c.name;
}

TEST_F(PageParserTest, EachParseDecidesCompletenessAfresh)
{
    PageParseState st;
    Parse(st, Fixture("result_p1.html"));
    EXPECT_TRUE(st.StatementComplete);
    // The first 2000 characters of the same page, parsed on the same state, must clear the flag
    // set by the previous parse.
    Parse(st, Fixture("result_p1.html").left(2000));
    EXPECT_FALSE(st.StatementComplete);
    Parse(st, Fixture("result_last.html"));
    EXPECT_TRUE(st.StatementComplete);
    Parse(st, Fixture("error.html"));
    EXPECT_FALSE(st.StatementComplete);
}

// -------------------------------------------------------------- debug dumps

TEST_F(PageParserTest, DebugModeWritesTheDumps)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A missing dump reads as "<missing>", so a comparison against it fails and the difference
    // shows in the output.
    const auto read = [&](const char* name) {
        QFile f(QDir(dir.path()).filePath(QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    {
        // A 100000-byte file already sits under the row dump's name, so the expected shorter
        // content proves the dump overwrites it.
        QFile old(QDir(dir.path()).filePath("HTML_Text_2.txt"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'x'));
    }

    PageParseState st;
    st.DebugMode = true;
    st.DataFolder = dir.path();
    Parse(st, Fixture("search_form.html"));
    const QString page = Fixture("result_p1.html");
    Parse(st, page);

    // The expected dump drops the text after the last newline: "a\nb\n" splits into "a", "b" and
    // "", and a count of 2 keeps only "a" and "b".
    EXPECT_EQ(read("HTML_source(1befor).txt"), SjisLinesToFile(page.split('\n').mid(0, page.count('\n'))));
    // QString::replace changes st.PageHtml in place, turning CRLF and lone CR into LF before the
    // split; the next Parse sets PageHtml again.
    EXPECT_EQ(read("HTML_source(2after).txt"),
              SjisLinesToFile(st.PageHtml.replace("\r\n", "\n").replace('\r', '\n').split('\n')
                                  .mid(0, st.PageHtml.count('\n'))));
    EXPECT_EQ(read("HTML_Func(use).txt"), SjisLinesToFile(st.LinkMap.entries()));
    EXPECT_TRUE(read("HTML_Func(ALL).txt").contains("pageNo=2"));
    EXPECT_EQ(read("HTML_ETCCARD.txt"), SjisLinesToFile(st.CardMap.entries()));
    const QByteArray text1 = read("HTML_Text_1.txt");
    EXPECT_EQ(text1.count("\r\n"), 4);   // four raw records, the dropped one too
    EXPECT_TRUE(text1.contains(SjisEncode(U("2024/02/30"))));
    EXPECT_EQ(read("HTML_Text_2.txt"), SjisLinesToFile(FetchedUsageTexts(st.PageRows)));   // overwritten
    EXPECT_TRUE(read("HTML_Text_2.txt").contains(SjisEncode(U("名古屋第2"))));

    // An error page writes only the page and link dumps.
    QTemporaryDir dir2;
    // The second folder is empty, so the error page's file list shows exactly the dumps it writes.
    st.DataFolder = dir2.path();
    Parse(st, Fixture("error.html"));
    QStringList files = QDir(dir2.path()).entryList(QDir::Files);
    EXPECT_EQ(Sorted(files), Sorted({"HTML_Func(ALL).txt", "HTML_Func(use).txt", "HTML_source(1befor).txt",
                                     "HTML_source(2after).txt"}));
}

TEST_F(PageParserTest, NoDumpsOutsideDebugMode)
{
    QTemporaryDir dir;
    PageParseState st;
    // DebugMode is left as a new state has it, so a data folder alone must not produce dumps.
    st.DataFolder = dir.path();
    Parse(st, Fixture("result_p1.html"));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// ------------------------------------------------------------ malformed input

TEST_F(PageParserTest, MalformedPagesEndWithWellFormedRows)
{
    // Fragments of markup and keywords the parser looks for, together with U+FFFF, NUL, lone
    // surrogates and a tab, are glued at random with slices of real pages.
    const QStringList pieces{
        "<", ">", "=\"", "\"", "'", ");", ")\"", ",", " ", "\r", "\n", "\r\n", "<BR>", "<br>", "</TD>", "</Td>",
        "<TD class=meisaiValue>", "<TD class=meisaiValue_biko>", "meisaiValue_biko", "<H2", "&amp;", "&lt;",
        "&nbsp;", "&", "href=", "onclick=", "nextfunc=", "taisyoYM=", "pageNo=", "次頁", "LINK_", "class=",
        "hyojiCard", "checkbox", "ckb", "normal2", "=normal2>", "value=", "2024/03/15", "12:00", "1,234円",
        "-", "漢字", "１２", "ｱ", QString(QChar(0xFFFF)), QString(QChar(0xD800)), QString(QChar(0xDC00)),
        QString(QChar(0)), "<INPUT", "src=\"", "class=error", "selectKbn=ALLON", "\t",
    };
    QStringList fixtures;
    for (const char* f : {"top.html", "login.html", "search_form.html", "result_p1.html", "result_short.html"})
        fixtures.append(Fixture(f));

    // A fixed seed makes every run build the same 400 pages, so a failure can be reproduced.
    QRandomGenerator rng(20240401);
    int rowsSeen = 0;
    for (int round = 0; round < 400; ++round) {
        QString page;
        // bounded excludes its upper limit: 1 to 199 pieces per page. About one piece in four is a
        // slice of 1 to 399 characters of a fixture; mid stops at the fixture's end.
        const int n = rng.bounded(1, 200);
        for (int i = 0; i < n; ++i) {
            if (rng.bounded(4) == 0) {
                const QString& f = fixtures[rng.bounded(int(fixtures.size()))];
                const int a = rng.bounded(int(f.size()));
                page += f.mid(a, rng.bounded(1, 400));
            } else {
                page += pieces[rng.bounded(int(pieces.size()))];
            }
        }
        PageParseState st;
        // Odd rounds use the short layout and even rounds the normal one.
        st.SearchMode = round % 2 ? "C" : "";
        Parse(st, page);
        ASSERT_TRUE(st.PageParsed);
        rowsSeen += int(st.PageRows.size());
        // Whatever the input, each row must keep the 17-value shape and a real exit date.
        for (const FetchedUsageRow& row : st.PageRows) {
            const QStringList f = Fields(row);
            ASSERT_EQ(f.size(), 17) << row.text().toStdString();
            ASSERT_TRUE(QDate::fromString(row.exitDate, "yyyy/MM/dd").isValid()) << row.text().toStdString();
        }
    }
    // Without at least one row, the checks on row shape would pass without having run.
    EXPECT_GT(rowsSeen, 0);   // the row path was reached
}

TEST_F(PageParserTest, LargePageParsesInLinearTime)
{
    QString rows;
    // 4000 rows and 2000 identical anchors, all filed under LINK_x. A parser doing quadratic work
    // on a page this size would exceed the 20-second limit.
    for (int i = 0; i < 4000; ++i)
        rows += RowHtml();
    const QString page = PageOf(rows) + QStringLiteral("<A class=x href=\"/a\">a</A>").repeated(2000);
    QElapsedTimer t;
    t.start();
    PageParseState st;
    Parse(st, page);
    EXPECT_EQ(st.PageRows.size(), 4000);
    EXPECT_LT(t.elapsed(), 20000);
}
