// One whole fetch on a FetchRequest: refreshes the customer links' lists,
// checks the request, picks the logins and the card filter, lets the
// statement conversation collect the rows, completes them, writes the fetch
// CSV, stores them, counts the run and reports. It shows nothing itself:
// the windows follow it through FetchRunHost.
#pragma once

#include "core/fetch/FetchRequest.h"
#include "core/fetch/StatementConversation.h"
#include "core/fetch/UsageStore.h"

#include <QSqlDatabase>

class RunState;
class CustomerLink;

class FetchRunHost {
public:
    enum class Kind { Information, Warning, Error };
    virtual ~FetchRunHost() = default;

    // A message for the user or the run log.
    virtual void Message(Kind kind, const QString& text) = 0;
    // After a problem of the request was told (interactive runs only).
    virtual void ProblemShown(const QString& /*message*/) {}
    // The result of the run for the status bar.
    virtual void Status(const QString& text) = 0;
    // The long part of the run begins and ends.
    virtual void Busy(bool /*on*/) {}
    // The conversation begins (its progress) and ends, also by a failure.
    virtual ConversationProgress& ConversationStarted(StatementConversation& conversation) = 0;
    virtual void ConversationEnded() {}
    // The storing of `rows` rows begins (its progress) and ends, also by a failure.
    virtual UsageStore::Progress StoringStarted(int rows) = 0;
    virtual void StoringEnded() {}
    // The storing added vehicle and card pairs to the card table.
    virtual void NewPairsAdded() {}
    // The rows are stored (interactive runs only): the preview and the edit
    // window chosen (0 none, 1 drivers and allocation, 2 roads).
    virtual void Stored(int /*editAfter*/) {}
};

class FetchRun {
public:
    FetchRun(RunState& state, FetchRunHost& host);

    // The database and the customer links of the run.
    QSqlDatabase Db;
    CustomerLink* Link = nullptr; // the customer link, when the settings name one
    StatementConversation Conversation;

    // One whole run; returns 0 when everything was fetched and stored, 2
    // when some logins failed, platform::kTerminatedStatus when the program
    // is being ended by a signal, else 1. Throws nothing: a failure is told
    // through the host.
    int Execute(const FetchRequest& request);

private:
    int Run(const FetchRequest& request);
    QString RefreshCustomerLinks();
    // The program is being ended by a signal.
    bool Ending();
    void Tell(FetchRunHost::Kind kind, const QString& text) { host_.Message(kind, text); }

    RunState& state_;
    FetchRunHost& host_;
};
