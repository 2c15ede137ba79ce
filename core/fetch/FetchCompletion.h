// The fetched rows between the fetch and the storing: masked card numbers
// replaced by the registered card, masked rows outside the card filter
// dropped, missing vehicle numbers supplied from the same card's use; then
// the fetch CSV file in the normal or the extended layout.
#pragma once

#include "core/fetch/FetchedUsageRow.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// What one completion did (for the log and the tests).
struct FetchCompletionResult {
    int cardSearches = 0;      // ENTLIST searches: one per vehicle and masked card
    int cardsResolved = 0;     // rows whose masked card became the registered one
    int rowsDropped = 0;       // masked rows outside the card filter
    int vehiclesSupplied = 0;  // rows that got a vehicle number
    int historySearches = 0;   // USEHIST searches for missing vehicle numbers
};

// The mark added to the note explanation of a row whose vehicle number was
// supplied.
QString SuppliedVehicleMark();

// Completes the fetched rows in place. `cardFilter` is the card filter of
// the fetch run (card numbers, "dummy", or empty for none). Rows with an
// unmasked card are never tested against the filter. Throws DbError.
FetchCompletionResult CompleteFetchedRows(FetchedUsageRows& rows, const QStringList& cardFilter,
                                          QSqlDatabase db);

// LIKE pattern (for "escape '\'") of the registered cards that a masked card
// number can stand for: any start, then the visible characters in place and
// one character for each "*".
QString MaskedCardPattern(const QString& maskedCard);

// Note explanation with the supplied-vehicle mark, at most 32 bytes.
QString NoteWithVehicleMark(const QString& note);

// The fetch CSV forms of a vehicle number ("123" → "1-23", "1234" → "12-34",
// other lengths unchanged) and of a card number (hyphens before its 7th,
// 11th and 16th character as far as it reaches).
QString HyphenateVehicle(const QString& car);
QString HyphenateCard(const QString& card);

// The lines of the fetch CSV file: the title line of the layout and one
// line per row, every value in CsvQuote form followed by a comma.
QStringList FetchCsvLines(const FetchedUsageRows& rows, bool extendedLayout, bool hyphenCar,
                          bool hyphenCard);

// The message of a fetch CSV file that cannot be written.
QString FetchCsvFailedText(const QString& path);

// Writes the fetch CSV file (Windows-31J, CR LF after every line), replacing
// an existing one as a whole. No rows: nothing is written and the result is
// false. Throws TvError when the file cannot be written.
bool WriteFetchCsv(const QString& path, const FetchedUsageRows& rows, bool extendedLayout,
                   bool hyphenCar, bool hyphenCard);
