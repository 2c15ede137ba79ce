/*
 * Makes the per-run copy of the design lines. It first swaps the product word, case-sensitively,
 * then adds keys after the first line that reads "[CONFIG]" in any case.
 */
#include "core/reports/design/DesignPatches.h"

namespace reports {

QStringList PatchedDesignCopy(const QStringList& designLines, const QString& productCode, bool colouredRows)
{
    const QString word = QLatin1String(kDesignProductWord);
    const bool otherProduct = productCode != word;
    QStringList copy = designLines;
    if (otherProduct)
        for (QString& line : copy)
            line.replace(word, productCode);

    qsizetype config = -1;
    for (qsizetype i = 0; i < copy.size() && config < 0; ++i)
        if (copy[i].compare(QLatin1String("[CONFIG]"), Qt::CaseInsensitive) == 0)
            config = i;
    if (config < 0)
        return copy;

    if (colouredRows) {
        // Each insert goes straight after "[CONFIG]", so the lines end in the order LINE_OFF,
        // COLOR_ODD, COLOR_EVEN.
        copy.insert(config + 1, QStringLiteral("COLOR_EVEN=clWhite"));
        copy.insert(config + 1, QStringLiteral("COLOR_ODD=$00DBDBDB"));
        copy.insert(config + 1, QStringLiteral("LINE_OFF=TB"));
    }
    if (otherProduct) {
        // A later key of the same name wins when the design is read.
        for (qsizetype i = config + 1; i < copy.size(); ++i) {
            if (copy[i].startsWith(QLatin1Char('['))) {
                copy.insert(i, QStringLiteral("FONT_NAME=ＭＳ Ｐゴシック"));
                break;
            }
        }
    }
    return copy;
}

} // namespace reports
