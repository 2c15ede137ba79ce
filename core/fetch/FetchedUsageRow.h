// One toll passage read from a statement page: what the page parser makes,
// the completion completes, the fetch CSV writes and the usage history
// stores.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The values are texts as the page gave them after the parser's
// normalisation: dates "yyyy/mm/dd", times "hh:mm" with a blank for the
// hour's leading zero, amounts in decimal. A double quote of the page reads
// as "~", as in the program's CSV form, so a value never holds one.
struct FetchedUsageRow {
    QString vehicleNo;
    QString cardNo;
    QString exitDate;
    QString exitTime;
    QString entryGate;
    QString exitGate;
    QString tollPaid;
    QString classCode;
    QString className;
    QString note;
    QString entryDate;
    QString entryTime;
    QString tollBeforeDiscount;
    QString etcDiscount;
    QString noteExplanation;
    QString remark;

    // The row in the program's CSV form: the sixteen values in the order
    // above, each quoted and followed by a comma. The fetch sorts its rows
    // by it and the debug dumps write it.
    QString text() const;

    bool operator==(const FetchedUsageRow&) const = default;
};

// Every value of a row, in the order of its text.
inline constexpr QString FetchedUsageRow::*kFetchedUsageValues[] = {
    &FetchedUsageRow::vehicleNo,  &FetchedUsageRow::cardNo,       &FetchedUsageRow::exitDate,
    &FetchedUsageRow::exitTime,   &FetchedUsageRow::entryGate,    &FetchedUsageRow::exitGate,
    &FetchedUsageRow::tollPaid,   &FetchedUsageRow::classCode,    &FetchedUsageRow::className,
    &FetchedUsageRow::note,       &FetchedUsageRow::entryDate,    &FetchedUsageRow::entryTime,
    &FetchedUsageRow::tollBeforeDiscount, &FetchedUsageRow::etcDiscount, &FetchedUsageRow::noteExplanation,
    &FetchedUsageRow::remark,
};

using FetchedUsageRows = QList<FetchedUsageRow>;

// The texts of the rows, in order.
QStringList FetchedUsageTexts(const FetchedUsageRows& rows);
