// The usage records an edit window lists: the period and ranges chosen (in
// the window or, right after a fetch, in the main window) as one value, the
// where text and statement made from it, and the CSV text of a value.
#pragma once

#include "core/edit/EditColumns.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

struct UsageSelection {
    QDate from, to;
    QString car1, car2;        // car numbers as typed
    QString card1, card2;      // ETC card numbers as typed
    QString driver1, driver2;  // driver codes
    QString group1, group2;    // group codes
    QString note1, note2;      // NOTE values as they stand
    QString road;              // one road code; empty: any road
    QString entryGate;         // part of the entry IC name; empty: any
    QString exitGate;          // part of the exit IC name; empty: any
    bool unknownRoadOnly = false;  // only records without a road code
    QDateTime fetchTime;       // valid: only the records stored by the fetch that started then
};

// The where text ("where (...) and (...) " or empty) and its parameters.
struct UsageFilter {
    QString where;
    QVariantMap params;
};

// Throws ConversionError for a range value that must be a number and is not.
UsageFilter UsageSelectionFilter(const UsageSelection& selection);

// The tables the records are read from, aliased H (USEHIST), L and G.
QString UsageRecordJoins();
// The record statement: the column list's stored fields, EXTRA columns and
// the row keys of H, read with the joins under WHERE in car, card, date and
// time order.
QString UsageRecordSql(const QList<EditColumn>& columns, const QStringList& extra, const QString& where);

// A field's value in a CSV line: dates as yyyy/mm/dd, anything else trimmed
// and unmasked.
QString UsageCsvText(const QString& field, const QVariant& value);
