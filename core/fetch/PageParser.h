// The statement service's pages turned into what the fetch conversation
// needs: the link map (page scripts and link addresses by key), the card map
// (card label = card number) and the page rows (one FetchedUsageRow text per
// toll passage). Pure text work: no browser, no network.
#pragma once

#include "core/fetch/FetchedUsageRow.h"
#include "core/text/NameValueList.h"

#include <QString>
#include <QStringList>

// The parser's fields of the fetch window.
struct PageParseState {
    QString PageHtml;        // body HTML in; its normalised form after ParsePage
    bool ErrorPage = false;  // the page is a service error page
    bool PageParsed = false; // false while a parse runs, true after it
    NameValueList LinkMap;
    NameValueList CardMap;   // card label = card number
    FetchedUsageRows PageRows; // the rows of the last statement page
    // The last statement page arrived whole: its statement table is followed
    // by the rest of the page, or it shows the service's no-data notice.
    // A page cut off or garbled on the way leaves this false.
    bool StatementComplete = false;
    QString SearchMode;      // "" or "C" (short row layout)
    bool DebugMode = false;  // write the parse dumps into DataFolder
    QString DataFolder;
};

// Vehicle class name of a class code read as an integer ("1" 普通車 ... "5"
// 軽自動車); empty for any other value.
QString VehicleClassName(const QString& code);
QString VehicleClassName(int code);

// Every occurrence of oldText replaced once, left to right; the replacement
// text is never searched again. Linear in the length of s.
QString ReplaceOnePass(const QString& s, const QString& oldText, const QString& newText);

// Normalises state.PageHtml and parses it into the link map and, unless it
// is an error page, the card map and the page rows.
void ParsePage(PageParseState& state);

// Updates the link map in place from the (normalised) page text.
void ParseLinks(const QString& html, NameValueList& linkMap, bool debugMode = false,
                const QString& dataFolder = QString());

// Replaces the card map when the page shows card check boxes.
void ParseCards(const QString& html, NameValueList& cardMap, bool debugMode = false,
                const QString& dataFolder = QString());

// Replaces state.PageRows by the page's statement rows and sets
// state.StatementComplete; reads state.SearchMode and state.CardMap.
void ParseStatementRows(const QString& html, PageParseState& state);

// One cell's HTML as plain text; a line-break tag becomes a comma (a value
// separator of the raw record), commas of the text are dropped.
QString CleanCellText(const QString& cellHtml);
