// An ordered list of "name=value" entries, looked up by name without regard
// to letter case: the link and card maps of the statement fetch, discount
// names, flag lists.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class NameValueList {
public:
    NameValueList() = default;
    // Entries taken as they stand (duplicates and all).
    explicit NameValueList(const QStringList& entries) : entries_(entries) {}

    // The name is the text before the first "="; an entry without "=" is
    // all name and has the empty value.
    static QString nameOf(const QString& entry);
    static QString valueOf(const QString& entry);

    // Index of the first entry with that name (letter case ignored), or -1.
    int indexOfName(const QString& name) const;
    bool contains(const QString& name) const { return indexOfName(name) >= 0; }
    // The value of the first entry with that name; empty when there is none.
    QString value(const QString& name) const;
    // Replaces the first entry with that name in place, else appends one.
    // An empty value is kept as an entry.
    void setValue(const QString& name, const QString& value);
    // Removes every entry with that name; true when one was removed.
    bool remove(const QString& name);
    // Removes every entry for which pred(name, value) holds; the number removed.
    int removeIf(const std::function<bool(const QString& name, const QString& value)>& pred);

    QString valueAt(int i) const { return valueOf(entries_.at(i)); }
    QStringList names() const;
    // The "name=value" texts in list order.
    const QStringList& entries() const { return entries_; }
    void clear() { entries_.clear(); }
    int size() const { return int(entries_.size()); }
    bool isEmpty() const { return entries_.isEmpty(); }

    // Ascending by the entry texts, locale-aware, letter case ignored;
    // equal entries keep their order.
    void sortLocaleAware();

    bool operator==(const NameValueList& o) const { return entries_ == o.entries_; }

private:
    QStringList entries_;
};
