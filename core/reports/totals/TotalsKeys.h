// The keys a totals table groups the usage history by: the fixed list of
// choices with their grouping columns and value formats, the compaction that
// moves the chosen keys to the front, and the choices kept in the settings.
#pragma once

#include <QList>
#include <QString>

#include <array>

namespace reports {

inline constexpr int kTotalsKeyCount = 3;
inline constexpr int kNoKeyChoice = 0;     // "--指定なし--"
inline constexpr int kMonthChoice = 1;     // "月度", the key of a table with none chosen
inline constexpr int kNoteKeyChoice = 7;   // captioned like the main window's note field
inline constexpr int kUnmatchedChoice = -1; // a text that names no choice

struct TotalsKeyChoice {
    QString caption;
    QString columns; // one column (the value) or "code,name"
    QString format;  // value mask, empty for the plain value
};

// The thirteen choices in list order; the note field's item carries NOTECAPTION.
QList<TotalsKeyChoice> TotalsKeyChoices(const QString& noteCaption = QStringLiteral("(汎用項目)"));
// The position of the choice captioned TEXT, or kUnmatchedChoice.
int TotalsKeyIndex(const QList<TotalsKeyChoice>& choices, const QString& text);

// The choice of each key (an index into the choices, kNoKeyChoice or
// kUnmatchedChoice) and its page-break box.
struct TotalsKeys {
    std::array<int, kTotalsKeyCount> choice{kNoKeyChoice, kNoKeyChoice, kNoKeyChoice};
    std::array<bool, kTotalsKeyCount> pageBreak{};

    bool chosen(int key) const { return choice[size_t(key)] > kNoKeyChoice; }
    int chosenCount() const;
    bool operator==(const TotalsKeys&) const = default;
};

// The chosen keys moved to the front; with none chosen the table goes by month.
TotalsKeys CompactTotalsKeys(TotalsKeys keys);

// The combo texts and page-break boxes as kept in the section "OUTPUT2".
struct TotalsKeySettings {
    std::array<QString, kTotalsKeyCount> texts;
    std::array<bool, kTotalsKeyCount> pageBreaks{};
};
TotalsKeySettings ReadTotalsKeySettings(const QString& dataFolder);
void WriteTotalsKeySettings(const TotalsKeySettings& s, const QString& dataFolder);
// The keys the stored texts name; a text that names no choice leaves its key unchosen.
TotalsKeys TotalsKeysFromSettings(const TotalsKeySettings& s, const QList<TotalsKeyChoice>& choices);

} // namespace reports
