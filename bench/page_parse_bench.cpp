// Parsing a statement result page of 100 rows, beside the floor of one
// tokenising pass over the same page: every character looked at once, tags
// and texts told apart and counted, nothing kept.
//
// The page is the result-page fixture of the fetch tests with 100
// rows of a month in place of its own (two cards, their days in order, a
// handful of toll gates and tolls, as a statement has them), handed over as
// the browser does (a QString); the card map is the one the search form of
// the fixtures gives.
#include "core/fetch/PageParser.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 100;

QString fixture(const char* name)
{
    QFile f(QStringLiteral(TV_PAGE_FIXTURES "/") + QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// One statement row in the service's layout.
QString rowHtml(int n)
{
    static const char* const gates[] = {"東京", "横浜町田", "名古屋第２", "大井南", "浦安",
                                        "練馬", "新座料金所", "足立入口", "川口", "浦和"};
    const bool second = n / 10 % 2 == 1;
    const int day = 1 + n * 28 / kRows;
    const int before = 300 + n * 37 % 40 * 50;
    const int discount = -(n % 4) * 100;
    const auto cell = [](const QString& text) { return QStringLiteral("<TD class=meisaiValue>") + text + QStringLiteral("</TD>\n"); };
    const auto yen = [](int v) { return QString::number(v).replace(QRegularExpression(QStringLiteral("(\\d)(?=(\\d{3})+$)")), QStringLiteral("\\1,")) + QStringLiteral("円"); };
    const QString date = QStringLiteral("2024/03/%1").arg(day, 2, 10, QLatin1Char('0'));
    QString h = QStringLiteral("<TR>\n");
    h += cell(date + QStringLiteral("<BR>%1:%2").arg(6 + n % 14).arg(n * 7 % 60, 2, 10, QLatin1Char('0')));
    h += cell(QString::fromUtf8(gates[n % 10]));
    h += cell(date + QStringLiteral("<BR>%1:%2").arg(7 + n % 14).arg(n * 11 % 60, 2, 10, QLatin1Char('0')));
    h += cell(QString::fromUtf8(gates[(n * 3 + 1) % 10]));
    h += cell(yen(before));
    h += cell(yen(discount));
    h += cell(yen(before + discount));
    h += cell(QStringLiteral("0円<BR>0円<BR>0円"));
    h += cell(second ? QStringLiteral("2") : QStringLiteral("1"));
    h += cell(second ? QStringLiteral("練馬 500 さ 99-01") : QStringLiteral("品川 100 あ 12-34"));
    h += cell(second ? QStringLiteral("9876********4321") : QStringLiteral("1234********5678"));
    h += QStringLiteral("<TD class=meisaiValue_biko>") + (n % 7 == 0 ? QStringLiteral("深夜割引") : QString())
       + QStringLiteral("<BR>") + (n % 5 == 0 ? QStringLiteral("ＥＴＣ２．０") : QString()) + QStringLiteral("</TD>\n</TR>\n");
    return h;
}

QString hundredRowPage()
{
    const QString page = fixture("result_p1.html");
    const qsizetype from = page.indexOf(QStringLiteral("<TR>\n<TD class=meisaiValue>"));
    const qsizetype to = page.indexOf(QStringLiteral("</TBODY>"));
    if (from < 0 || to < from)
        return {};
    QString rows;
    for (int n = 0; n < kRows; ++n)
        rows += rowHtml(n);
    return page.left(from) + rows + page.mid(to);
}

const QString& thePage()
{
    static const QString page = hundredRowPage();
    return page;
}

// The state after the search form: its card map.
const PageParseState& afterSearchForm()
{
    static const PageParseState st = [] {
        PageParseState s;
        s.PageHtml = fixture("search_form.html");
        ParsePage(s);
        return s;
    }();
    return st;
}

// The floor: one pass, character by character, telling tags from texts.
// Its loop is short and its time hangs on where it starts against the
// processor's fetch blocks: a function of its own on a fixed boundary, so
// that code added elsewhere does not make the floor slower or faster.
[[gnu::noinline, gnu::aligned(64)]] qsizetype tokenise(const QString& page)
{
    qsizetype tags = 0, texts = 0;
    bool inTag = false, inText = false;
    for (QChar c : page) {
        if (inTag) {
            inTag = c != u'>';
        } else if (c == u'<') {
            inTag = true;
            inText = false;
            ++tags;
        } else if (!inText) {
            inText = true;
            ++texts;
        }
    }
    return tags + texts;
}

void BM_ParseResultPage(benchmark::State& state)
{
    const QString& page = thePage();
    const PageParseState& start = afterSearchForm();
    if (page.isEmpty() || start.CardMap.isEmpty()) {
        state.SkipWithError("fixtures missing");
        return;
    }
    qsizetype rows = 0, tokens = 0;
    QString firstCard;
    TimeAgainstFloor(
        state,
        [&] {
            const auto t0 = std::chrono::steady_clock::now();
            tokens = tokenise(page);
            benchmark::DoNotOptimize(tokens);
            return SecondsSince(t0);
        },
        [&] {
            PageParseState st;
            st.CardMap = start.CardMap;
            st.LinkMap = start.LinkMap;
            st.PageHtml = page;
            const auto t0 = std::chrono::steady_clock::now();
            ParsePage(st);
            const double seconds = SecondsSince(t0);
            rows = st.PageRows.size();
            if (rows > 0)
                firstCard = st.PageRows[0].cardNo;
            return seconds;
        });
    if (rows != kRows || firstCard != QLatin1String("1234567890125678"))
        state.SkipWithError("the page did not give its 100 rows");
    state.counters["rows"] = double(rows);
    state.counters["page_chars"] = double(page.size());
    state.counters["tokens"] = double(tokens);
}

} // namespace

BENCHMARK(BM_ParseResultPage)->Apply(AgainstFloor)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return RunBenchmarks(argc, argv, {{"BM_ParseResultPage", "page parse (100 rows) against one tokenising pass", 3.0}});
}
