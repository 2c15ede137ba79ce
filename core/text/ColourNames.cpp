/*
 * Turns a colour name or number from a setting into a $00BBGGRR value. A fixed table of named
 * colours is tried first, without regard to case. After that the text is parsed as a number:
 * hexadecimal after "$" or "0x", else decimal. CheckColorName runs the same test only to choose
 * between keeping the text and falling back to a default.
 */
#include "core/text/ColourNames.h"

#include "core/text/Strings.h"

#include <QHash>

#include <limits>

namespace {

// Colour names a setting may hold, as $00BBGGRR values. The system
// colours take the values of a standard light desktop.
const QHash<QString, unsigned>& colourTable()
{
    // Built once on first use as a function-local static. Its keys are lower case because lookups
    // lower the name first.
    static const QHash<QString, unsigned> t = {
        {QStringLiteral("clblack"), 0x000000}, {QStringLiteral("clmaroon"), 0x000080},
        {QStringLiteral("clgreen"), 0x008000}, {QStringLiteral("clolive"), 0x008080},
        {QStringLiteral("clnavy"), 0x800000}, {QStringLiteral("clpurple"), 0x800080},
        {QStringLiteral("clteal"), 0x808000}, {QStringLiteral("clgray"), 0x808080},
        {QStringLiteral("clsilver"), 0xC0C0C0}, {QStringLiteral("clred"), 0x0000FF},
        {QStringLiteral("cllime"), 0x00FF00}, {QStringLiteral("clyellow"), 0x00FFFF},
        {QStringLiteral("clblue"), 0xFF0000}, {QStringLiteral("clfuchsia"), 0xFF00FF},
        {QStringLiteral("claqua"), 0xFFFF00}, {QStringLiteral("clltgray"), 0xC0C0C0},
        {QStringLiteral("cldkgray"), 0x808080}, {QStringLiteral("clwhite"), 0xFFFFFF},
        {QStringLiteral("clmoneygreen"), 0xC0DCC0}, {QStringLiteral("clskyblue"), 0xF0CAA6},
        {QStringLiteral("clcream"), 0xF0FBFF}, {QStringLiteral("clmedgray"), 0xA4A0A0},
        {QStringLiteral("clnone"), 0x1FFFFFFF}, {QStringLiteral("cldefault"), 0x20000000},
        {QStringLiteral("clscrollbar"), 0xC8C8C8}, {QStringLiteral("clbackground"), 0x000000},
        {QStringLiteral("clactivecaption"), 0xD1B499}, {QStringLiteral("clinactivecaption"), 0xDBCDBF},
        {QStringLiteral("clmenu"), 0xF0F0F0}, {QStringLiteral("clwindow"), 0xFFFFFF},
        {QStringLiteral("clwindowframe"), 0x646464}, {QStringLiteral("clmenutext"), 0x000000},
        {QStringLiteral("clwindowtext"), 0x000000}, {QStringLiteral("clcaptiontext"), 0x000000},
        {QStringLiteral("clactiveborder"), 0xB4B4B4}, {QStringLiteral("clinactiveborder"), 0xFCF7F4},
        {QStringLiteral("clappworkspace"), 0xABABAB}, {QStringLiteral("clhighlight"), 0xFF9933},
        {QStringLiteral("clhighlighttext"), 0xFFFFFF}, {QStringLiteral("clbtnface"), 0xF0F0F0},
        {QStringLiteral("clbtnshadow"), 0xA0A0A0}, {QStringLiteral("clgraytext"), 0x6D6D6D},
        {QStringLiteral("clbtntext"), 0x000000}, {QStringLiteral("clinactivecaptiontext"), 0x000000},
        {QStringLiteral("clbtnhighlight"), 0xFFFFFF}, {QStringLiteral("cl3ddkshadow"), 0x696969},
        {QStringLiteral("cl3dlight"), 0xE3E3E3}, {QStringLiteral("clinfotext"), 0x000000},
        {QStringLiteral("clinfobk"), 0xE1FFFF}, {QStringLiteral("clhotlight"), 0xCC6600},
        {QStringLiteral("clgradientactivecaption"), 0xEAD1B9},
        {QStringLiteral("clgradientinactivecaption"), 0xF2E4D7},
        {QStringLiteral("clmenuhighlight"), 0xFF9933}, {QStringLiteral("clmenubar"), 0xF0F0F0},
    };
    return t;
}

} // namespace

bool ParseColorName(const QString& name, unsigned* rgb)
{
    // The name passes through TrimBoth before both the lookup and the number parse; an empty
    // result is no colour.
    const QString n = TrimBoth(name);
    if (n.isEmpty())
        return false;
    // Lowering lets "clWindow" and "CLWINDOW" both find "clwindow".
    const auto it = colourTable().constFind(n.toLower());
    if (it != colourTable().cend()) {
        // rgb may be null when only validity is wanted, as in CheckColorName.
        if (rgb)
            *rgb = it.value();
        return true;
    }
    bool ok = false;
    // Parsed into 64 bits so that values above the 32-bit signed maximum, such as $FFFFFFFF, still
    // fit.
    qint64 v;
    if (n.startsWith(QLatin1Char('$')))
        v = n.mid(1).toLongLong(&ok, 16);
    else if (n.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = n.mid(2).toLongLong(&ok, 16);
    else
        v = n.toLongLong(&ok, 10);
    // The range runs from -2147483648 to 0xFFFFFFFF. A negative number such as -1 is cast to
    // unsigned and gives 0xFFFFFFFF, while 0x100000000 is refused.
    if (!ok || v < std::numeric_limits<qint32>::min() || v > 0xFFFFFFFFLL)
        return false;
    if (rgb)
        *rgb = static_cast<unsigned>(v);
    return true;
}

QString CheckColorName(const QString& name, const QString& def)
{
    // The text is returned as given, not trimmed. Anything that is not a colour, the empty text
    // included, gives def.
    return ParseColorName(name, nullptr) ? name : def;
}
