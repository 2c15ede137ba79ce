/*
 * Reads floats and 32-bit integers from text and turns floats into integers or decimal digits of
 * pi. StrToFloatDefEx tries the strict TryReadFloat on the raw text first and only then on the
 * trimmed KeepNumeric form, so text that already reads is never altered.
 */
#include "core/text/Numbers.h"

#include "core/base/Errors.h"
#include "core/text/Strings.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

bool TryReadFloat(const QString& s, double* out)
{
    // Built once; only capture 1 is converted, so blanks and control codes 0 to 0x20 may surround
    // the number: "  1.5e3\t" reads 1500, while "1.5.2" fails.
    static const QRegularExpression re(
        QStringLiteral("^[\\x00-\\x20]*([+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?)[\\x00-\\x20]*$"));
    const auto m = re.match(s);
    if (!m.hasMatch())
        return false;
    bool ok = false;
    const double v = m.captured(1).toDouble(&ok);
    // Overflow such as "1e999" is refused here, so *out only ever receives a finite value.
    if (!ok || !std::isfinite(v))
        return false;
    if (out)
        *out = v;
    return true;
}

double StrToFloatDefEx(const QString& s, double def)
{
    if (TrimBoth(s).isEmpty())
        return def;
    double v;
    if (TryReadFloat(s, &v))
        return v;
    if (TryReadFloat(TrimBoth(KeepNumeric(s)), &v))
        return v;
    return def;
}

bool ReadInt32(const QString& s, int* out, bool skipBlanks)
{
    qsizetype i = 0;
    if (skipBlanks)
        while (i < s.size() && s[i] == u' ')
            ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        neg = s[i++] == u'-';
    if (i >= s.size())
        return false;
    qint64 v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < u'0' || s[i] > u'9')
            return false;
        v = v * 10 + (s[i].unicode() - u'0');
        if (v > std::numeric_limits<int>::max())
            return false;
    }
    *out = int(neg ? -v : v);
    return true;
}

int FloatToIntText(double x)
{
    const double t = std::trunc(x);
    if (!std::isfinite(t) || t < double(std::numeric_limits<qint32>::min())
        || t > double(std::numeric_limits<qint32>::max()))
        throw ConversionError(IntErrorText(QString::number(x, 'g', 17)));
    return static_cast<int>(t);
}

double PiValue(int n)
{
    static const QString digits = QStringLiteral("14159265358979323846");
    if (n <= 0)
        return 3.0;
    // Example: n = 2 gives 3 + "0.14" read as 0.14, that is 3.14; more than 20 decimals are capped
    // at 20.
    return 3.0 + (QStringLiteral("0.") + digits.left(qMin(n, 20))).toDouble();
}
