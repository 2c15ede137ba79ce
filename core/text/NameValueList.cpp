/*
 * Keeps "name=value" entries as raw strings and splits them on each use, so duplicates and entries
 * without "=" survive unchanged. Lookups compare names case-insensitively and stop at the first
 * match, while removal drops every match.
 */
#include "core/text/NameValueList.h"

#include <QCollator>
#include <algorithm>

QString NameValueList::nameOf(const QString& entry)
{
    const qsizetype eq = entry.indexOf(u'=');
    return eq < 0 ? entry : entry.left(eq);
}

QString NameValueList::valueOf(const QString& entry)
{
    const qsizetype eq = entry.indexOf(u'=');
    return eq < 0 ? QString() : entry.mid(eq + 1);
}

int NameValueList::indexOfName(const QString& name) const
{
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        const QString& e = entries_.at(i);
        const qsizetype eq = e.indexOf(u'=');
        // Compares through a view so no name string is built for each entry.
        const QStringView n = eq < 0 ? QStringView(e) : QStringView(e).left(eq);
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QString NameValueList::value(const QString& name) const
{
    const int i = indexOfName(name);
    return i < 0 ? QString() : valueOf(entries_.at(i));
}

void NameValueList::setValue(const QString& name, const QString& value)
{
    // A replaced entry takes the name's spelling given here, not the old one.
    const QString entry = name + u'=' + value;
    const int i = indexOfName(name);
    if (i < 0)
        entries_.append(entry);
    else
        entries_[i] = entry;
}

bool NameValueList::remove(const QString& name)
{
    return removeIf([&](const QString& n, const QString&) {
               return n.compare(name, Qt::CaseInsensitive) == 0;
           }) > 0;
}

int NameValueList::removeIf(const std::function<bool(const QString&, const QString&)>& pred)
{
    const qsizetype before = entries_.size();
    // The predicate sees each entry split into name and value.
    entries_.removeIf([&](const QString& e) { return pred(nameOf(e), valueOf(e)); });
    return int(before - entries_.size());
}

QStringList NameValueList::names() const
{
    QStringList out;
    out.reserve(entries_.size());
    for (const QString& e : entries_)
        out.append(nameOf(e));
    return out;
}

void NameValueList::sortLocaleAware()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Whole entry texts are compared, values included, so entries with the same name order by
    // their values.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
}
