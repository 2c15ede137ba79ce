// Names of the discount codes that the statement service puts into a usage
// record's note. They come from "ETCBIK.dat" beside the program (Windows-31J,
// one name=value line per code) or, when that file is missing or empty, from
// the built-in list.
#pragma once

#include "core/text/NameValueList.h"

#include <QString>
#include <QStringList>

class DiscountNameList {
public:
    explicit DiscountNameList(QString exeFolder = QString());

    void SetExeFolder(const QString& exeFolder) { exeFolder_ = exeFolder; }

    // Refills the list: the lines of "ETCBIK.dat" when it has any, else the
    // built-in lines.
    void LoadDiscountNames();

    // The name of `code`: the value of the first line whose name equals
    // `code` ignoring letter case, untrimmed; the empty text when `code`
    // trims to empty or has no line. Loads the list on first use.
    QString GetDiscountName(const QString& code);

    bool IsEmpty() const { return entries_.isEmpty(); }
    // The name=value lines as loaded.
    const NameValueList& Entries() const { return entries_; }

    // The built-in name=value lines, in their fixed order.
    static const QStringList& BuiltInLines();
    static QString FileName() { return QStringLiteral("ETCBIK.dat"); }

private:
    QString exeFolder_;
    NameValueList entries_;
};
