/*
 * Reads an edit grid's column layout from comma-separated lines and turns it into select lists,
 * cell alignment, cell text and row colours. ParseEditColumns turns each line into an EditColumn
 * by position. FindEditColumn and EditSelectList then work on that list, and EditFieldText and
 * EditColumnAlignment serve display. Grid colours come from the settings in the data folder, with
 * a default that depends on the product code.
 */
#include "core/edit/EditColumns.h"

#include "core/settings/Ini.h"
#include "core/settings/SettingsKeys.h"
#include "core/text/ColourNames.h"
#include "core/text/CsvUtil.h"
#include "core/text/Mask.h"

EditColumn ParseEditColumn(const QString& line)
{
    // Fields by position are field, editable, title, width, type, mask and align, and missing ones
    // read as empty; "CARNO,0,No,6,I,###0,R" gives CARNO, read-only, width 6, type I, mask ###0,
    // right-aligned.
    const QStringList p = CommaTextSplit(line);
    auto part = [&](int i) { return i < p.size() ? p[i] : QString(); };
    EditColumn c;
    c.field = part(0).trimmed();
    // Anything but exactly "0", an absent field included, makes the column editable.
    c.editable = part(1) != QLatin1String("0");
    c.title = part(2);
    bool ok = false;
    const int w = part(3).trimmed().toInt(&ok);
    // A width that is empty or not a number falls back to 10.
    c.width = ok ? w : 10;
    c.type = part(4).trimmed();
    c.mask = part(5);
    c.align = part(6).trimmed();
    return c;
}

QList<EditColumn> ParseEditColumns(const QStringList& lines)
{
    QList<EditColumn> out;
    for (const QString& l : lines)
        out << ParseEditColumn(l);
    return out;
}

const EditColumn* FindEditColumn(const QList<EditColumn>& columns, const QString& field)
{
    // The first match with exact case; the pointer points into columns and stays valid only while
    // that list is unchanged.
    for (const EditColumn& c : columns)
        if (c.field == field)
            return &c;
    return nullptr;
}

Qt::Alignment EditColumnAlignment(const QString& align)
{
    if (align == QLatin1String("R"))
        return Qt::AlignRight | Qt::AlignVCenter;
    if (align == QLatin1String("C"))
        return Qt::AlignHCenter | Qt::AlignVCenter;
    if (align == QLatin1String("L"))
        return Qt::AlignLeft | Qt::AlignVCenter;
    // Any other code, the empty one included, gives no alignment flags.
    return {};
}

QString EditSelectList(const QList<EditColumn>& columns, const QString& alias)
{
    QStringList names;
    // Lookup columns are left out and the rest are prefixed by the alias: alias H with CARNO and
    // UDATE gives "H.CARNO,H.UDATE".
    for (const EditColumn& c : columns)
        if (!c.isLookup())
            names << alias + QLatin1Char('.') + c.field;
    return names.join(QLatin1Char(','));
}

QString EditFieldText(const EditColumn& column, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (column.mask.isEmpty())
        return value.toString();
    if (column.type == QLatin1String("I") || column.type == QLatin1String("F")) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        return ok ? FormatNumberPicture(column.mask, d) : value.toString();
    }
    // For other types the mask itself stands in for any non-empty value, so the stored text is not
    // shown.
    return value.toString().isEmpty() ? QString() : column.mask;
}

QColor ColourOfName(const QString& name)
{
    unsigned v = 0;
    if (!ParseColorName(name, &v))
        return QColor();
    // The parsed value holds red in its low byte, then green, then blue: 0x00123456 gives red
    // 0x56, green 0x34, blue 0x12.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

EditGridColours ReadEditGridColours(const QString& section, const QString& dataFolder,
                                    const QString& productCode)
{
    // The design colour: red FF, green E1, blue E1.
    return ReadEditGridColoursWithDefault(
        section, dataFolder, productCode == QLatin1String("TOLVEX") ? QStringLiteral("$00E1E1FF") : QString());
}

EditGridColours ReadEditGridColoursWithDefault(const QString& section, const QString& dataFolder,
                                               const QString& evenDefault)
{
    const QString window = QStringLiteral("clWindow");
    QString odd = IniReadString(section, settings::kColourOdd, window, dataFolder);
    // The second key overrides the first, since the first one's result is its default;
    // CheckColorName falls back to the window colour.
    odd = IniReadString(section, settings::kOddColour, odd, dataFolder);
    odd = CheckColorName(odd, window);

    // Even rows copy the odd colour unless a product default is given.
    QString even = IniReadString(section, settings::kColourEven, evenDefault.isEmpty() ? odd : evenDefault,
                                 dataFolder);
    even = IniReadString(section, settings::kEvenColour, even, dataFolder);
    even = CheckColorName(even, window);
    return {ColourOfName(odd), ColourOfName(even)};
}
