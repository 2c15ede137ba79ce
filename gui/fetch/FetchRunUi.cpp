/*
 * Connects the core fetch run to the widgets. As the run's host, it maps messages to the notifier,
 * busy state to the override cursor, a conversation to the fetch window and storing to the
 * registration window. Status, problem, new-pair and after-store events go on to the hooks the
 * main window sets. Execute lends the run the database connection and link for one call only.
 */
#include "gui/fetch/FetchRunUi.h"

#include "gui/app/ProgramContext.h"
#include "gui/fetch/StatementFetchWindow.h"
#include "gui/fetch/StoreProgressWindow.h"
#include "platform/Platform.h"

#include <QApplication>

namespace {

// Centres w over main: with main 800 wide and w 253, w's x is main's x plus 273.
void showCentredOver(QWidget* w, const QWidget& main)
{
    w->move(main.x() + (main.width() - w->width()) / 2, main.y() + (main.height() - w->height()) / 2);
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace

FetchRunUi::FetchRunUi(ProgramContext& context, QWidget& over)
    : QObject(&over), Run(context.State(), *this), context_(context), over_(over)
{
    WebGet = new StatementFetchWindow(&over);
    WebGet->setWindowTitle(context.Caption() + QStringLiteral(" = 利用照会"));
    WebGet->hide();
    DtaCnv = new StoreProgressWindow(&over);
    DtaCnv->setWindowTitle(context.Caption() + QStringLiteral(" = ﾃﾞｰﾀ登録"));
    DtaCnv->hide();
}

FetchRunUi::~FetchRunUi() = default;

int FetchRunUi::Execute(const FetchRequest& request)
{
    Run.Db = context_.DbConnection();
    Run.Link = context_.Link();
    const int status = Run.Execute(request);
    // Held only while a fetch runs: the main window closes the connection.
    Run.Db = QSqlDatabase();
    Run.Link = nullptr;
    return status;
}

// The same stop the fetch window's cancel button reaches through AbortRequested.
void FetchRunUi::Cancel()
{
    Run.Conversation.Abort();
}

void FetchRunUi::Message(Kind kind, const QString& text)
{
    auto& n = platform::notifier();
    switch (kind) {
    case Kind::Information: n.info(text); break;
    case Kind::Warning: n.warning(text); break;
    case Kind::Error: n.error(text); break;
    }
}

void FetchRunUi::ProblemShown(const QString& message)
{
    if (ProblemHook)
        ProblemHook(message);
}

void FetchRunUi::Status(const QString& text)
{
    if (StatusHook)
        StatusHook(text);
}

// Each call with true must be matched by one with false, since the override cursor is a stack.
void FetchRunUi::Busy(bool on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

ConversationProgress& FetchRunUi::ConversationStarted(StatementConversation& conversation)
{
    // The conversation is captured by reference, so ConversationEnded clears the handler before
    // the conversation can go away.
    WebGet->AbortRequested = [&conversation] { conversation.Abort(); };
    WebGet->ShowCentred();
    return *WebGet;
}

void FetchRunUi::ConversationEnded()
{
    WebGet->hide();
    WebGet->AbortRequested = nullptr;
}

UsageStore::Progress FetchRunUi::StoringStarted(int rows)
{
    // The window is reset to the row count before it is shown, so no earlier run's progress
    // appears.
    DtaCnv->Reset(rows);
    showCentredOver(DtaCnv, over_);
    return DtaCnv->Progress();
}

void FetchRunUi::StoringEnded()
{
    DtaCnv->hide();
}

void FetchRunUi::NewPairsAdded()
{
    if (NewPairsHook)
        NewPairsHook();
}

void FetchRunUi::Stored(int editAfter)
{
    if (PreviewHook)
        PreviewHook();
    // An editAfter other than 1 or 2 opens no edit window.
    if (MaintenanceHook && (editAfter == 1 || editAfter == 2))
        MaintenanceHook(editAfter);
}
