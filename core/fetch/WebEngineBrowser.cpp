/*
 * Drives a hidden Qt WebEngine page for the fetch code through the BrowserPort interface. Loads
 * are started by navigate; the page's load signals keep the loading, ever-loaded and failed flags
 * that busy, readyState and lastLoadFailed report, and then call the document-complete handler.
 * Every DOM read or change goes through dom, which puts the helper script in front of a call on
 * window.__tv and runs it in the isolated world, while runScript runs page code in the page's own
 * world. Both block in evaluate, which spins a local event loop until the answer comes or
 * kCallTimeoutMs passes, and turn answers beginning with "!" into BrowserError.
 */
#include "core/fetch/WebEngineBrowser.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>

namespace {

// A page that never shows a dialog and never opens a window.
class SilentPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;
protected:
    // Alerts are dropped, confirms are answered as accepted, and prompts get back their default
    // text, so page scripts run on without waiting for a user.
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return true; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString& def, QString* result) override
    {
        *result = def;
        return true;
    }
    // Console output is dropped.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override {}
    // Returning null refuses every new window, so window.open and target links open nothing.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

// Wraps S in a one-element JSON array and strips the brackets, giving a quoted, escaped literal
// that can be pasted into script source.
QString jsString(const QString& s)
{
    // A JSON string is a valid JavaScript string literal.
    const QByteArray j = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    // The compact array text starts with '[' and ends with ']'; for example ["x"] has 5 bytes, and
    // mid(1, 3) keeps "x" with its quotes.
    return QString::fromUtf8(j.mid(1, j.size() - 2));
}

// DOM helpers, installed into the isolated world on every call (cheap) so
// that the page's own scripts can neither see nor replace them.
const char* kDomHelpers = R"JS(
(function(){
 if (window.__tv) return;
 var VOID = {AREA:1,BASE:1,BR:1,COL:1,EMBED:1,HR:1,IMG:1,INPUT:1,LINK:1,META:1,PARAM:1,SOURCE:1,TRACK:1,WBR:1};
 function text(t){ return t.replace(/&/g,'&amp;').replace(/</g,'&lt;').replace(/>/g,'&gt;').replace(/\u00a0/g,'&nbsp;'); }
 function attr(v){
   if (/^[A-Za-z0-9_.\-]+$/.test(v)) return v;
   return '"' + v.replace(/&/g,'&amp;').replace(/"/g,'&quot;') + '"';
 }
 // The page parser's form: upper-case tags, lower-case attribute names,
 // plain values unquoted, the page's own line breaks kept.
 function ser(n){
   if (n.nodeType === 3) return text(n.data);
   if (n.nodeType === 8) return '<!--' + n.data + '-->';
   if (n.nodeType !== 1) return '';
   var tag = n.tagName.toUpperCase(), s = '<' + tag;
   for (var i = 0; i < n.attributes.length; i++) {
     var a = n.attributes[i];
     s += ' ' + a.name.toLowerCase() + (a.value === '' ? '' : '=' + attr(a.value));
   }
   s += '>';
   if (VOID[tag]) return s;
   return s + inner(n) + '</' + tag + '>';
 }
 function inner(n){
   var tag = n.tagName ? n.tagName.toUpperCase() : '';
   if (tag === 'SCRIPT' || tag === 'STYLE') return n.textContent;
   var s = '';
   for (var c = n.firstChild; c; c = c.nextSibling) s += ser(c);
   return s;
 }
 function setLive(el, name, value){
   el.setAttribute(name, value);
   var n = name.toLowerCase();
   if (n === 'checked') el.checked = true;
   else if (n === 'selected') el.selected = true;
   else if (n === 'value') el.value = value;
 }
 window.__tv = {
   outer: function(){ return document.body ? ser(document.body) : '!no document'; },
   inner: function(){ return document.body ? inner(document.body) : '!no document'; },
   setText: function(id, t){
     var el = document.getElementById(id);
     if (!el) return '!no element ' + id;
     el.innerText = t;
     if ('value' in el && (el.tagName === 'INPUT' || el.tagName === 'TEXTAREA')) el.value = t;
     return 'ok';
   },
   byTag: function(tag){
     var els = document.getElementsByTagName(tag), r = [];
     for (var i = 0; i < els.length; i++) {
       var e = els[i];
       r.push({tag: e.tagName.toUpperCase(), type: (e.type || '').toLowerCase(),
               name: e.getAttribute('name') || '', value: (e.value !== undefined ? String(e.value) : (e.getAttribute('value') || '')),
               id: e.id || ''});
     }
     return JSON.stringify(r);
   },
   setByTag: function(tag, i, name, value){
     var e = document.getElementsByTagName(tag)[i];
     if (!e) return '!no element ' + tag + '[' + i + ']';
     setLive(e, name, value);
     return 'ok';
   },
   options: function(id){
     var e = document.getElementById(id);
     if (!e || !e.options) return '!no select ' + id;
     var r = [];
     for (var i = 0; i < e.options.length; i++) r.push(e.options[i].value);
     return JSON.stringify(r);
   },
   setOption: function(id, i, name, value){
     var e = document.getElementById(id);
     if (!e || !e.options || !e.options[i]) return '!no option ' + id + '[' + i + ']';
     setLive(e.options[i], name, value);
     return 'ok';
   }
 };
})();
)JS";

} // namespace

WebEngineBrowser::WebEngineBrowser(QObject* parent)
    : QObject(parent)
{
    // No storage name: an off-the-record profile.
    profile_ = new QWebEngineProfile(this);
    // Cookies are kept only in memory for this profile's lifetime, so each browser object starts
    // without a stored session.
    profile_->setHttpCacheType(QWebEngineProfile::NoCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    // Page and profile are both children of this object, and the profile was created first, so it
    // would be destroyed first; that is why the destructor deletes the page by hand.
    page_ = new SilentPage(profile_, this);
    auto* s = page_->settings();
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::AutoLoadImages, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    // This also fires for loads the page starts itself (links, form submits, scripts), so busy()
    // covers those as well.
    connect(page_, &QWebEnginePage::loadStarted, this, [this] {
        loading_ = true;
        loadFailed_ = false;
    });
    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        loading_ = false;
        everLoaded_ = true;
        loadFailed_ = !ok;
        // No back or forward entries are kept between loads.
        page_->history()->clear();
        // The flags are set before the handler runs, so a handler that asks readyState or
        // lastLoadFailed sees the finished load.
        if (onComplete_)
            onComplete_();
    });
}

WebEngineBrowser::~WebEngineBrowser()
{
    // The page must go before its profile.
    delete page_;
    page_ = nullptr;
}

void WebEngineBrowser::navigate(const QString& url)
{
    // The flags are set here rather than left to loadStarted, which arrives later through the
    // event loop; a busy() call right after navigate already reports true.
    loading_ = true;
    loadFailed_ = false;
    page_->setUrl(QUrl(url));
}

bool WebEngineBrowser::busy()
{
    return loading_;
}

BrowserPort::ReadyState WebEngineBrowser::readyState()
{
    // Complete follows any finished load, a failed one too; Uninitialized holds only before the
    // first load ends.
    if (loading_)
        return Loading;
    return everLoaded_ ? Complete : Uninitialized;
}

void WebEngineBrowser::setDocumentCompleteHandler(std::function<void()> handler)
{
    // One handler at a time; a new one replaces the old. It runs after every finished load, failed
    // or not.
    onComplete_ = std::move(handler);
}

QVariant WebEngineBrowser::evaluate(const QString& js, bool pageWorld, int resendMs)
{
    // A request made while the engine settles a freshly loaded page can be
    // dropped without an answer; a request that changes nothing may be sent
    // again (resendMs > 0), a page script never is.
    QEventLoop loop;
    QVariant result;
    bool done = false;
    // Shared with the callbacks, which can arrive after this function has returned; once it is
    // false they leave the dead locals result, done and loop alone.
    auto alive = std::make_shared<bool>(true);
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer resend;
    // Each send issues a fresh request; the first answer sets done and every later answer is
    // ignored.
    auto send = [&, alive] {
        page_->runJavaScript(js, pageWorld ? QWebEngineScript::MainWorld : QWebEngineScript::ApplicationWorld,
                             [&, alive](const QVariant& v) {
                                 if (!*alive || done)
                                     return;
                                 result = v;
                                 done = true;
                                 loop.quit();
                             });
    };
    if (resendMs > 0) {
        // While no answer has come, the request is sent again every resendMs until the limit timer
        // ends the wait.
        connect(&resend, &QTimer::timeout, &loop, send);
        resend.start(resendMs);
    }
    send();
    limit.start(kCallTimeoutMs);
    // A quit() issued before exec() would not end the loop, so the loop is skipped when the answer
    // is already in.
    if (!done)
        loop.exec();
    *alive = false;
    // Only a timeout gets here; an answer that is itself an empty value still counts as done.
    if (!done)
        throw BrowserError(QStringLiteral("ページの応答がありません"));
    return result;
}

QString WebEngineBrowser::dom(const QString& call)
{
    // An empty page has no script context to ask, and none would answer.
    const QUrl url = page_->url();
    // With no document loaded, reads answer as for an empty body (outer gives "<BODY></BODY>",
    // inner "" and byTag "[]"), and every other call fails.
    if (url.isEmpty() || url.toString() == QLatin1String("about:blank")) {
        if (call.startsWith(QLatin1String("outer(")))
            return QStringLiteral("<BODY></BODY>");
        if (call.startsWith(QLatin1String("inner(")))
            return QString();
        if (call.startsWith(QLatin1String("byTag(")))
            return QStringLiteral("[]");
        throw BrowserError(QStringLiteral("ページがありません"));
    }
    // For the call "outer()" this runs the helper source and then "window.__tv.outer();", whose
    // value becomes the script's result; the __tv guard means the helpers are installed only once
    // per document.
    const QString js = QString::fromUtf8(kDomHelpers) + QStringLiteral("\nwindow.__tv.") + call + QLatin1Char(';');
    // Helper calls are resent every 250 ms until one is answered.
    const QVariant v = evaluate(js, false, 250);
    if (!v.isValid() || v.isNull())
        throw BrowserError(QStringLiteral("ページがありません"));
    const QString s = v.toString();
    // Helpers report errors as text starting with "!"; "!no element x" becomes a BrowserError
    // reading "no element x".
    if (s.startsWith(QLatin1Char('!')))
        throw BrowserError(s.mid(1));
    return s;
}

void WebEngineBrowser::runScript(const QString& code)
{
    // The code goes in as a string literal run by indirect eval, which executes it in the page's
    // global scope; any exception is caught and returned as "!" plus its text.
    const QString js = QStringLiteral("(function(){try{(0,eval)(%1);return 'ok';}catch(e){return '!'+e;}})()")
                           .arg(jsString(code));
    // No resend: the code runs in the page's world and may change it, so it is sent exactly once.
    const QVariant v = evaluate(js, true);
    const QString s = v.toString();
    if (s.startsWith(QLatin1Char('!')))
        throw BrowserError(s.mid(1));
    // Any answer other than "ok" or "!..." fails as well.
    if (s != QLatin1String("ok"))
        throw BrowserError(QStringLiteral("スクリプトを実行できません"));
}

QString WebEngineBrowser::bodyOuterHtml()
{
    return dom(QStringLiteral("outer()"));
}

QString WebEngineBrowser::bodyInnerHtml()
{
    return dom(QStringLiteral("inner()"));
}

void WebEngineBrowser::setInnerTextById(const QString& id, const QString& text)
{
    dom(QStringLiteral("setText(%1,%2)").arg(jsString(id), jsString(text)));
}

QList<BrowserPort::Element> WebEngineBrowser::elementsByTag(const QString& tag)
{
    const QString json = dom(QStringLiteral("byTag(%1)").arg(jsString(tag)));
    QList<Element> out;
    // Text that is not a JSON array parses to an empty array and gives an empty list.
    for (const QJsonValue& v : QJsonDocument::fromJson(json.toUtf8()).array()) {
        const QJsonObject o = v.toObject();
        out.append(Element{o.value(QLatin1String("tag")).toString(), o.value(QLatin1String("type")).toString(),
                           o.value(QLatin1String("name")).toString(), o.value(QLatin1String("value")).toString(),
                           o.value(QLatin1String("id")).toString()});
    }
    return out;
}

void WebEngineBrowser::setAttributeByTag(const QString& tag, int index, const QString& name,
                                         const QString& value)
{
    // Each arg fills the lowest remaining marker in turn; tag "INPUT", index 3, name "value" and
    // value "x" give setByTag("INPUT",3,"value","x").
    dom(QStringLiteral("setByTag(%1,%2,%3,%4)").arg(jsString(tag)).arg(index).arg(jsString(name), jsString(value)));
}

QStringList WebEngineBrowser::selectOptionValues(const QString& id)
{
    const QString json = dom(QStringLiteral("options(%1)").arg(jsString(id)));
    QStringList out;
    // Option values in document order, so their positions are the indices that setOptionAttribute
    // takes.
    for (const QJsonValue& v : QJsonDocument::fromJson(json.toUtf8()).array())
        out << v.toString();
    return out;
}

void WebEngineBrowser::setOptionAttribute(const QString& selectId, int optionIndex, const QString& name,
                                          const QString& value)
{
    dom(QStringLiteral("setOption(%1,%2,%3,%4)").arg(jsString(selectId)).arg(optionIndex).arg(jsString(name), jsString(value)));
}
