// The real browser engine behind the browser port.
#include "core/fetch/WebEngineBrowser.h"

#include "support/TestUtil.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The page holds one instance of each thing the test drives: detail cells with a line break and an
// escaped ampersand, a link whose query carries an escaped ampersand, an onclick link, three
// inputs, a two-option select and a span for scripts to write into. The go, fail and submitPage
// functions give a script that works, one that throws and one that navigates.
const char* kPage = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>t</title>
<script>
function go(v){ document.getElementById('out').innerText = 'ran:' + v; }
function fail(){ throw new Error('boom'); }
function submitPage(u){ location.href = u; }
</script></head>
<body>
<table class="meisai">
<tr><td class="meisaiValue">2024/01/05<br>10:20</td>
<td class="meisaiValue">東京&amp;ＩＣ</td>
</tr></table>
<a class="Registeredbtn" href="https://host/etc/R?funccode=1&amp;nextfunc=1013000000">login</a>
<a href="javascript:void(0)" onclick="go('x');">run</a>
<input type="text" id="risLoginId" name="loginId">
<input type="radio" name="sokoKbn" value="0">
<input type="checkbox" name="hyojiCard" value="1234">
<select id="fromMM"><option value="01">1</option><option value="02">2</option></select>
<span id="out"></span>
</body></html>
)HTML";

// Pumps the Qt event loop in 20 ms slices until the browser stops reporting busy or the deadline
// passes, then returns whether it became idle, so a hung load fails the ASSERT instead of blocking
// the test.
bool waitIdle(BrowserPort& b, int ms = 20000)
{
    QDeadlineTimer deadline(ms);
    while (b.busy() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !b.busy();
}

} // namespace

// The page is written to a temporary file and loaded through a file URL, so no network is
// involved; completes counts the document-complete callbacks so the test can check that exactly
// one fires per load.
TEST(WebEngineBrowser, DrivesARealPage)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + QStringLiteral("/page.html");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kPage);
    f.close();

    WebEngineBrowser b;
    int completes = 0;
    b.setDocumentCompleteHandler([&] { ++completes; });
    EXPECT_EQ(b.readyState(), BrowserPort::Uninitialized);
    b.navigate(QUrl::fromLocalFile(path).toString());
    ASSERT_TRUE(waitIdle(b));
    EXPECT_FALSE(b.lastLoadFailed());
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(b.readyState(), BrowserPort::Complete);

    // The serialisation the page parser reads: upper-case tags, plain values
    // unquoted.
    const QString html = b.bodyOuterHtml();
    // The expected text pins the serialisation: upper-case tags, attribute values unquoted when
    // plain (class=meisaiValue), quoted when they hold characters such as ?, & or a quote, and
    // entities such as &amp; kept escaped.
    EXPECT_TRUE(html.startsWith(U("<BODY>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(U("<TD class=meisaiValue>2024/01/05<BR>10:20</TD>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(U("東京&amp;ＩＣ")));
    EXPECT_TRUE(html.contains(U("<A class=Registeredbtn href=\"https://host/etc/R?funccode=1&amp;nextfunc=1013000000\">")));
    EXPECT_TRUE(html.contains(U("onclick=\"go('x');\"")));
    EXPECT_TRUE(html.contains(U("<INPUT type=checkbox name=hyojiCard value=1234>")));
    EXPECT_TRUE(html.contains(U("</TR>")));
    // The inner form leaves out the BODY element that the outer form starts with.
    EXPECT_FALSE(b.bodyInnerHtml().startsWith(U("<BODY")));

    // Page scripts run in the page's own window; errors come back.
    b.runScript(U("go(\"y\");"));
    EXPECT_TRUE(b.bodyInnerHtml().contains(U("<SPAN id=out>ran:y</SPAN>")));
    // A thrown error and a call to an undefined function both come back as BrowserError.
    EXPECT_THROW(b.runScript(U("fail();")), BrowserError);
    EXPECT_THROW(b.runScript(U("noSuchFunction();")), BrowserError);

    // Elements and the live properties behind their attributes.
    b.setInnerTextById(U("risLoginId"), U("user01"));
    EXPECT_THROW(b.setInnerTextById(U("risPassword"), U("x")), BrowserError);
    const auto inputs = b.elementsByTag(U("input"));
    // Inputs come back in document order (text, radio, checkbox), and the indexes given to
    // setAttributeByTag below rely on that order; index 9 is past the three, so it throws.
    ASSERT_EQ(inputs.size(), 3);
    EXPECT_EQ(inputs[0].type, U("text"));
    EXPECT_EQ(inputs[0].value, U("user01"));
    EXPECT_EQ(inputs[1].name, U("sokoKbn"));
    EXPECT_EQ(inputs[2].type, U("checkbox"));
    b.setAttributeByTag(U("input"), 2, U("checked"), U("True"));
    b.setAttributeByTag(U("input"), 0, U("value"), U("ABC"));
    EXPECT_THROW(b.setAttributeByTag(U("input"), 9, U("checked"), U("True")), BrowserError);
    EXPECT_EQ(b.selectOptionValues(U("fromMM")), (QStringList{U("01"), U("02")}));
    EXPECT_THROW(b.selectOptionValues(U("toMM")), BrowserError);
    b.setOptionAttribute(U("fromMM"), 1, U("selected"), U("selected"));
    // Reads the select value, checkbox state and input value through the page's own script, so the
    // expected 02,true,ABC shows that the setters changed the live properties and not only the
    // markup.
    b.runScript(U("document.getElementById('out').innerText = document.getElementById('fromMM').value + ',' "
                  "+ document.getElementsByName('hyojiCard')[0].checked + ',' + document.getElementById('risLoginId').value;"));
    EXPECT_TRUE(b.bodyInnerHtml().contains(U("<SPAN id=out>02,true,ABC</SPAN>"))) << b.bodyInnerHtml().toStdString();

    // A script that opens a page: one more document completes.
    b.runScript(U("submitPage(\"") + QUrl::fromLocalFile(path).toString() + U("?p=2\");"));
    // A navigation started from a script completes asynchronously, so events are pumped until the
    // second completion or 20 s.
    QDeadlineTimer deadline(20000);
    while (completes < 2 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(completes, 2);
}

// Nothing answers on port 1 of the loopback address, so the load fails; the complete handler still
// fires once and lastLoadFailed reports the failure.
TEST(WebEngineBrowser, AnUnreachablePageIsAFailedLoad)
{
    WebEngineBrowser b;
    int completes = 0;
    b.setDocumentCompleteHandler([&] { ++completes; });
    b.navigate(U("http://127.0.0.1:1/"));
    ASSERT_TRUE(waitIdle(b));
    EXPECT_TRUE(b.lastLoadFailed());
    EXPECT_EQ(completes, 1);
}
