// The hidden browser as the statement-service conversation sees it: a small
// synchronous surface over a real browser engine (or a scripted fake in unit
// tests). Setting "checked", "value" or "selected" also sets the live
// property, so that the page's own scripts see the choice, and the body HTML
// comes in the one serialisation the page parser reads.
#pragma once

#include "core/base/Errors.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

// A failed call into the page (a script error, a missing element, no page).
class BrowserError : public TvError {
public:
    using TvError::TvError;
};

class BrowserPort {
public:
    // How far the current document has loaded.
    enum ReadyState { Uninitialized = 0, Loading = 1, Loaded = 2, Interactive = 3, Complete = 4 };

    // One element as the conversation reads it.
    struct Element {
        QString tag;    // upper case
        QString type;   // lower case, inputs only
        QString name;
        QString value;
        QString id;
    };

    virtual ~BrowserPort() = default;

    // Opens an address without a history entry and without the cache.
    virtual void navigate(const QString& url) = 0;
    virtual bool busy() = 0;
    virtual ReadyState readyState() = 0;
    // Called once for every document that finished loading. The engine may
    // call it from inside its own work, where the page cannot be asked
    // anything: a handler only takes note and reads the page later.
    virtual void setDocumentCompleteHandler(std::function<void()> handler) = 0;
    // True when the last navigation could not load its page.
    virtual bool lastLoadFailed() = 0;

    // Runs a page script in the page's own window. Throws BrowserError.
    virtual void runScript(const QString& code) = 0;

    // The body's HTML, outer and inner, in the page parser's serialisation.
    virtual QString bodyOuterHtml() = 0;
    virtual QString bodyInnerHtml() = 0;

    // Sets the inner text of the element with that id (an input's value
    // with it). Throws BrowserError when there is no such element.
    virtual void setInnerTextById(const QString& id, const QString& text) = 0;
    // The elements with that tag, in document order.
    virtual QList<Element> elementsByTag(const QString& tag) = 0;
    // Sets an attribute (and its live property) of the index-th element of
    // that tag. Throws BrowserError.
    virtual void setAttributeByTag(const QString& tag, int index, const QString& name,
                                   const QString& value) = 0;
    // The option values of the select element with that id. Throws
    // BrowserError when there is none or it is no select element.
    virtual QStringList selectOptionValues(const QString& id) = 0;
    // Sets an attribute (and its live property) of one option.
    virtual void setOptionAttribute(const QString& selectId, int optionIndex,
                                    const QString& name, const QString& value) = 0;
};
