// A scripted in-memory browser: pages are HTML as the page parser reads it
// (upper-case tags, plain values unquoted), and a router decides which page
// an address or a page script opens.
#pragma once

#include "core/fetch/BrowserPort.h"

#include <QMap>
#include <QRegularExpression>
#include <functional>
#include <optional>

class FakeBrowser : public BrowserPort {
public:
    // html is what both body accessors return. failed is what lastLoadFailed reports while this
    // page is current.
    struct Page {
        QString html;
        bool failed = false;
    };
    // Address or script → page name; nullopt: nothing opens (a script) or
    // the load never finishes (an address).
    std::function<std::optional<QString>(const QString&)> router;
    QMap<QString, Page> pages;
    QStringList opened;         // page names in the order they were opened
    QStringList calls;          // setInnerTextById / setAttributeByTag / setOptionAttribute calls
    // Name of the last page opened. It stays empty until the first page opens, which readyState
    // reports as Uninitialized.
    QString current;
    bool stuck = false;         // a load that never finishes
    // Set through setDocumentCompleteHandler and called synchronously from navigate or runScript
    // each time a page opens.
    std::function<void()> onComplete;
    // Sees the script text before the router does, so a test can change pages, or throw, before
    // the script's page opens.
    std::function<void(const QString&)> beforeScript;

    // Runs `f` too before each script, after what was already set to run.
    void alsoBeforeScript(std::function<void(const QString&)> f)
    {
        // The old hook is moved into the new lambda before the member is reassigned, so hooks run
        // in the order they were added.
        beforeScript = [before = std::move(beforeScript), f = std::move(f)](const QString& code) {
            if (before)
                before(code);
            f(code);
        };
    }

    // Without a router, every navigation leaves the browser stuck.
    void navigate(const QString& url) override { open(router ? router(url) : std::nullopt, true); }
    bool busy() override { return stuck; }
    // Stuck takes priority: after a hung navigation, readyState is Loading even though current
    // still names the earlier page.
    ReadyState readyState() override { return stuck ? Loading : (current.isEmpty() ? Uninitialized : Complete); }
    void setDocumentCompleteHandler(std::function<void()> h) override { onComplete = std::move(h); }
    // QMap::value gives a default Page for an unknown name, so such a page has empty html and does
    // not count as failed.
    bool lastLoadFailed() override { return pages.value(current).failed; }
    void runScript(const QString& code) override
    {
        if (beforeScript)
            beforeScript(code);
        // A script routed to nothing leaves both the current page and the stuck flag as they were.
        open(router ? router(code) : std::nullopt, false);
    }
    QString bodyOuterHtml() override { return pages.value(current).html; }
    QString bodyInnerHtml() override { return pages.value(current).html; }
    void setInnerTextById(const QString& id, const QString& text) override
    {
        // A plain text search for "id=" followed by the id, which fits the unquoted markup the
        // pages use.
        if (!bodyOuterHtml().contains(QStringLiteral("id=") + id))
            throw BrowserError(QStringLiteral("no element ") + id);
        calls << QStringLiteral("text:%1=%2").arg(id, text);
    }
    QList<Element> elementsByTag(const QString& tag) override
    {
        QList<Element> out;
        // Only upper-case INPUT tags are found, and any tag name other than input gives an empty
        // list.
        static const QRegularExpression re(QStringLiteral("<INPUT([^>]*)>"));
        if (tag.compare(QLatin1String("input"), Qt::CaseInsensitive) != 0)
            return out;
        auto attr = [](const QString& attrs, const char* name) {
            // A value is either double-quoted or runs to the next blank or '>', and quotes are
            // stripped: value="a b" gives a b, value=x gives x, and a missing attribute gives an
            // empty string.
            const QRegularExpression a(QStringLiteral("\\b%1=(\"[^\"]*\"|[^ >]*)").arg(QLatin1String(name)));
            const auto m = a.match(attrs);
            QString v = m.hasMatch() ? m.captured(1) : QString();
            if (v.startsWith(QLatin1Char('"')))
                v = v.mid(1, v.size() - 2);
            return v;
        };
        for (auto it = re.globalMatch(bodyOuterHtml()); it.hasNext();) {
            const QString a = it.next().captured(1);
            out.append(Element{QStringLiteral("INPUT"), attr(a, "type").toLower(), attr(a, "name"),
                               attr(a, "value"), attr(a, "id")});
        }
        return out;
    }
    void setAttributeByTag(const QString& tag, int index, const QString& name, const QString& value) override
    {
        const auto els = elementsByTag(tag);
        if (index < 0 || index >= els.size())
            throw BrowserError(QStringLiteral("no element"));
        // Records the element by its name and value rather than its index, for example
        // attr:card[1].checked=true.
        calls << QStringLiteral("attr:%1[%2].%3=%4").arg(els[index].name, els[index].value, name, value);
    }
    QStringList selectOptionValues(const QString& id) override
    {
        const QRegularExpression re(QStringLiteral("<SELECT id=%1[^>]*>(.*?)</SELECT>").arg(id));
        const auto m = re.match(bodyOuterHtml());
        if (!m.hasMatch())
            throw BrowserError(QStringLiteral("no select ") + id);
        QStringList values;
        static const QRegularExpression opt(QStringLiteral("<OPTION value=([^ >]*)"));
        for (auto it = opt.globalMatch(m.captured(1)); it.hasNext();)
            values << it.next().captured(1);
        return values;
    }
    void setOptionAttribute(const QString& id, int index, const QString& name, const QString& value) override
    {
        // An out-of-range index yields an empty value and the call is still recorded, while a
        // missing select throws from selectOptionValues.
        calls << QStringLiteral("option:%1=%2.%3=%4").arg(id, selectOptionValues(id).value(index), name, value);
    }

private:
    // No page marks the browser stuck only for a navigation. Otherwise the stuck flag is cleared,
    // the page is made current and recorded, and the complete handler is fired.
    void open(const std::optional<QString>& page, bool isNavigation)
    {
        if (!page) {
            if (isNavigation)
                stuck = true;
            return;
        }
        stuck = false;
        current = *page;
        opened << current;
        if (onComplete)
            onComplete();
    }
};
