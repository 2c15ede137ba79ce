/*
 * Registers font substitutions that map the face names used by reports to installed families, with
 * the sans family as a second fallback. A face already substituted by its target is left alone, so
 * repeated calls add nothing.
 */
#include "core/reports/engine/ReportFonts.h"

#include <QFont>
#include <QStringList>

namespace reports {

void InstallReportFontSubstitutes()
{
    const QString serif = QStringLiteral("Noto Serif CJK JP");
    const QString sans = QStringLiteral("Noto Sans CJK JP");
    const QString mono = QStringLiteral("Noto Sans Mono CJK JP");
    const struct { const char16_t* face; const QString* to; } map[] = {
        {u"ＭＳ Ｐ明朝", &serif},
        {u"ＭＳ Ｐゴシック", &sans},
        {u"ＭＳ 明朝", &mono},
        {u"ＭＳ ゴシック", &mono},
    };
    for (const auto& m : map) {
        const QString face = QString::fromUtf16(m.face);
        if (!QFont::substitutes(face).contains(*m.to))
            QFont::insertSubstitutions(face, {*m.to, sans});
    }
}

} // namespace reports
