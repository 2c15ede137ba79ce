// The INI reading of a report design, in memory: trimmed lines, ";"
// comments, section and key names without regard to case, the later of two
// keys (or sections) of one name wins.
#pragma once

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace reports {

class DesignIni {
public:
    explicit DesignIni(const QStringList& lines);

    std::optional<QString> value(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& def = QString()) const;
    // Decimal, or hexadecimal after "$" or "0x"; any other text gives DEF.
    int readInteger(const QString& section, const QString& key, int def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;
    // A colour name ("clWhite") or a number read as $00BBGGRR; DEF when the
    // key is missing. Throws ConversionError for any other text.
    QColor readColor(const QString& section, const QString& key, const QColor& def) const;
    // Comma list entries by position.
    QStringList readList(const QString& section, const QString& key) const;

private:
    QHash<QString, QHash<QString, QString>> sections_;
};

// The integer reading of design values; false when TEXT is none.
bool ParseDesignInteger(const QString& text, int* value);
// A colour name or $00BBGGRR number; throws ConversionError otherwise.
QColor ParseDesignColor(const QString& text);

} // namespace reports
