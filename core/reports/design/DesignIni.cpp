/*
 * Parses design INI lines once into a two-level hash keyed by lower-cased section and key names,
 * then reads typed values from it. Every read goes through value, which tells a missing key from
 * an empty one. Integers are decimal or "$"/"0x" hexadecimal. Colours are a name from a fixed
 * table or such a number, read in BGR byte order.
 */
#include "core/reports/design/DesignIni.h"

#include "core/base/Errors.h"
#include "core/text/CsvUtil.h"

namespace reports {

DesignIni::DesignIni(const QStringList& lines)
{
    QHash<QString, QString>* current = nullptr;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed().toLower();
            current = &sections_[name];
            current->clear(); // a later section of the same name replaces the earlier one
            continue;
        }
        // Lines before the first section are ignored.
        if (!current)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line without "=" is a key with an empty value, and a repeated key overwrites the
        // earlier one. A line starting with "[" but not ending with "]" is read as a key.
        const QString key = (eq < 0 ? line : line.left(eq)).trimmed().toLower();
        const QString val = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
        current->insert(key, val);
    }
}

std::optional<QString> DesignIni::value(const QString& section, const QString& key) const
{
    const auto s = sections_.constFind(section.trimmed().toLower());
    if (s == sections_.cend())
        return std::nullopt;
    const auto k = s->constFind(key.trimmed().toLower());
    if (k == s->cend())
        return std::nullopt;
    return *k;
}

QString DesignIni::readString(const QString& section, const QString& key, const QString& def) const
{
    return value(section, key).value_or(def);
}

bool ParseDesignInteger(const QString& text, int* value)
{
    QString t = text;
    bool negative = false;
    // Only one leading sign is taken, before the hex prefix, so "-$10" gives -16 and "$-10" fails.
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t = t.mid(1);
    }
    int base = 10;
    if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t = t.mid(1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(2);
    }
    if (t.isEmpty())
        return false;
    // A blank, an inner sign or any other character fails, and VALUE is left unchanged on every
    // failure.
    for (QChar c : t)
        if (!(base == 16 ? isxdigit(c.unicode()) && c.unicode() < 128 : (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
            return false;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok, base);
    // Hex goes up to 0xFFFFFFFF, which wraps through quint32 into a negative int, so "$FFFFFFFF"
    // gives -1. Decimal stops at 2147483647, and a digit string too long for toLongLong fails.
    if (!ok || v > (base == 16 ? 0xFFFFFFFFLL : 2147483647LL))
        return false;
    *value = negative ? -int(quint32(v)) : int(quint32(v));
    return true;
}

int DesignIni::readInteger(const QString& section, const QString& key, int def) const
{
    int v = 0;
    const auto s = value(section, key);
    return s && ParseDesignInteger(*s, &v) ? v : def;
}

bool DesignIni::readBool(const QString& section, const QString& key, bool def) const
{
    // Any non-zero integer is true; text that is no integer gives DEF.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

QColor ParseDesignColor(const QString& text)
{
    static const struct { const char* name; quint32 bgr; } names[] = {
        {"clBlack", 0x000000}, {"clMaroon", 0x000080}, {"clGreen", 0x008000}, {"clOlive", 0x008080},
        {"clNavy", 0x800000}, {"clPurple", 0x800080}, {"clTeal", 0x808000}, {"clGray", 0x808080},
        {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF}, {"clLime", 0x00FF00}, {"clYellow", 0x00FFFF},
        {"clBlue", 0xFF0000}, {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00}, {"clWhite", 0xFFFFFF},
        {"clLtGray", 0xC0C0C0}, {"clDkGray", 0x808080}, {"clMoneyGreen", 0xC0DCC0},
        {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
        // System colours, as a standard desktop shows them.
        {"clWindow", 0xFFFFFF}, {"clWindowText", 0x000000}, {"clBtnFace", 0xF0F0F0},
        {"clBtnText", 0x000000}, {"clBtnShadow", 0xA0A0A0}, {"clBtnHighlight", 0xFFFFFF},
        {"clHighlight", 0xD77800}, {"clHighlightText", 0xFFFFFF}, {"clGrayText", 0x6D6D6D},
        {"clInfoBk", 0xE1FFFF}, {"clInfoText", 0x000000}, {"clMenu", 0xF0F0F0},
        {"clMenuText", 0x000000}, {"clScrollBar", 0xC8C8C8}, {"clWindowFrame", 0x646464},
        {"clActiveCaption", 0xD1B499}, {"clInactiveCaption", 0xDBCDBF}, {"clCaptionText", 0x000000},
        {"clAppWorkSpace", 0xABABAB}, {"clBackground", 0x000000}, {"cl3DDkShadow", 0x696969},
        {"cl3DLight", 0xE3E3E3}, {"clNone", 0x1FFFFFFF}, {"clDefault", 0x20000000},
    };
    const QString t = text.trimmed();
    for (const auto& n : names) {
        // Table values are $00BBGGRR with red in the low byte, so clMaroon 0x000080 gives
        // RGB(128,0,0).
        if (t.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            return QColor(n.bgr & 0xFF, (n.bgr >> 8) & 0xFF, (n.bgr >> 16) & 0xFF);
    }
    int v = 0;
    if (!ParseDesignInteger(t, &v))
        throw ConversionError(IntErrorText(text));
    const quint32 bgr = quint32(v);
    // Only the low 24 bits count: "-1" reads as 0xFFFFFFFF and gives white.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

QColor DesignIni::readColor(const QString& section, const QString& key, const QColor& def) const
{
    const auto s = value(section, key);
    // A key that is present with an empty or unreadable value throws rather than falling back to
    // DEF.
    return s ? ParseDesignColor(*s) : def;
}

QStringList DesignIni::readList(const QString& section, const QString& key) const
{
    const auto s = value(section, key);
    // A missing or empty value gives an empty list.
    return s && !s->isEmpty() ? CommaTextSplit(*s) : QStringList();
}

} // namespace reports
