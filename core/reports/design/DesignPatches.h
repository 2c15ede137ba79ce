// The design list a report run loads: a copy of the program's design list
// fitted to the product and to the main window's line option. The three
// report windows make their copy here, so the designs read alike in each.
#pragma once

#include <QString>
#include <QStringList>

namespace reports {

// The product word the built-in designs carry in their ids and texts.
inline constexpr char kDesignProductWord[] = "TOLVEX";

// A copy of DESIGNLINES for one run:
// - under a product code other than "TOLVEX", every "TOLVEX" in every line
//   reads as that code, so design ids and sections carry the product code;
// - with COLOUREDROWS (the main window's option of detail rows in
//   alternating colours rather than underlined), "LINE_OFF=TB",
//   "COLOR_ODD=$00DBDBDB" and "COLOR_EVEN=clWhite" follow "[CONFIG]";
// - under another product code, "FONT_NAME=ＭＳ Ｐゴシック" becomes the
//   last line of the [CONFIG] section, where it overrides the section's
//   own font (nothing when no section follows [CONFIG]).
// Without a "[CONFIG]" line only the product code is put in.
QStringList PatchedDesignCopy(const QStringList& designLines, const QString& productCode, bool colouredRows);

} // namespace reports
