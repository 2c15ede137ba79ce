// The production browser: Qt WebEngine (Chromium), off the record, no cache,
// no dialogs, never shown.
#pragma once

#include "core/fetch/BrowserPort.h"

#include <QObject>
#include <QVariant>

class QWebEnginePage;
class QWebEngineProfile;

class WebEngineBrowser : public QObject, public BrowserPort {
    Q_OBJECT
public:
    explicit WebEngineBrowser(QObject* parent = nullptr);
    ~WebEngineBrowser() override;

    void navigate(const QString& url) override;
    bool busy() override;
    ReadyState readyState() override;
    void setDocumentCompleteHandler(std::function<void()> handler) override;
    bool lastLoadFailed() override { return loadFailed_; }
    void runScript(const QString& code) override;
    QString bodyOuterHtml() override;
    QString bodyInnerHtml() override;
    void setInnerTextById(const QString& id, const QString& text) override;
    QList<Element> elementsByTag(const QString& tag) override;
    void setAttributeByTag(const QString& tag, int index, const QString& name,
                           const QString& value) override;
    QStringList selectOptionValues(const QString& id) override;
    void setOptionAttribute(const QString& selectId, int optionIndex, const QString& name,
                            const QString& value) override;

private:
    // Longest wait for one call into the page.
    static constexpr int kCallTimeoutMs = 30000;

    // Evaluates JavaScript and waits for its value. The DOM helpers run in
    // an isolated world, page scripts in the page's own.
    QVariant evaluate(const QString& js, bool pageWorld, int resendMs = 0);
    // Runs one of the DOM helpers; a result "!..." is an error.
    QString dom(const QString& call);

    QWebEngineProfile* profile_ = nullptr;
    QWebEnginePage* page_ = nullptr;
    std::function<void()> onComplete_;
    bool loading_ = false;
    bool everLoaded_ = false;
    bool loadFailed_ = false;
};
