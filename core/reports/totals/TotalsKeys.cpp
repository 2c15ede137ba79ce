/*
 * Defines the thirteen grouping choices and converts between them and what the settings keep. Each
 * of the three keys is stored in "OUTPUT2" as a combo caption and a page-break flag under a
 * numbered name. TotalsKeysFromSettings turns captions into choice indexes, and CompactTotalsKeys
 * then shifts the chosen keys forward so that a table always has a first key.
 */
#include "core/reports/totals/TotalsKeys.h"

#include "core/settings/Ini.h"
#include "core/settings/SettingsKeys.h"

namespace reports {

namespace {

// Key 0 gets the stem plus "1", so keys 0 to 2 are stored as 1 to 3.
QString KeyName(QLatin1String stem, int key)
{
    return stem + QString::number(key + 1);
}

} // namespace

QList<TotalsKeyChoice> TotalsKeyChoices(const QString& noteCaption)
{
    return {
        {QStringLiteral("--指定なし--"), QString(), QString()},
        {QStringLiteral("月度"), QStringLiteral("H.UMONTH"), QStringLiteral("####/##")},
        {QStringLiteral("日付"), QStringLiteral("H.UDATE"), QStringLiteral("####/##/##")},
        {QStringLiteral("車両番号"), QStringLiteral("H.CARNO"), QString()},
        {QStringLiteral("ETC番号"), QStringLiteral("H.ETCCARD"), QString()},
        {QStringLiteral("ﾄﾞﾗｲﾊﾞｰ"), QStringLiteral("H.DRIVER,R.DRVERNM"), QString()},
        {QStringLiteral("ｸﾞﾙｰﾌﾟ"), QStringLiteral("L.GROUPID,G.GROUPNM"), QString()},
        {noteCaption, QStringLiteral("L.NOTE"), QString()},
        {QStringLiteral("車種"), QStringLiteral("H.CARTYPE,TYPENAME"), QString()},
        {QStringLiteral("自I.C."), QStringLiteral("H.ICIN"), QString()},
        {QStringLiteral("至I.C."), QStringLiteral("H.ICOUT"), QString()},
        {QStringLiteral("道路会社"), QStringLiteral("H.CORPCD,CP.CPNAME"), QString()},
        {QStringLiteral("道路名"), QStringLiteral("H.ROADCD,RD.RDNAME"), QString()},
    };
}

// The caption must match exactly, case and spaces included, and the first match wins. The note
// choice matches only the caption that was passed to TotalsKeyChoices.
int TotalsKeyIndex(const QList<TotalsKeyChoice>& choices, const QString& text)
{
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i].caption == text)
            return i;
    return kUnmatchedChoice;
}

// Only indexes above kNoKeyChoice count, so an unmatched -1 does not.
int TotalsKeys::chosenCount() const
{
    int n = 0;
    for (int k = 0; k < kTotalsKeyCount; ++k)
        n += chosen(k) ? 1 : 0;
    return n;
}

// Examples: {0,5,0} becomes {5,0,0}; {0,2,4} becomes {2,0,4} and then {2,4,0}; {3,0,4} becomes
// {3,4,0}; {0,0,0} becomes {1,0,0}, grouping by month. pageBreak stays at its position and does
// not move with the choice.
TotalsKeys CompactTotalsKeys(TotalsKeys keys)
{
    auto& c = keys.choice;
    if (!keys.chosen(0)) {
        if (keys.chosen(1)) {
            c[0] = c[1];
            c[1] = kNoKeyChoice;
        } else if (keys.chosen(2)) {
            c[0] = c[2];
            c[2] = kNoKeyChoice;
        } else {
            c[0] = kMonthChoice;
        }
    }
    if (!keys.chosen(1) && keys.chosen(2)) {
        c[1] = c[2];
        c[2] = kNoKeyChoice;
    }
    return keys;
}

TotalsKeySettings ReadTotalsKeySettings(const QString& dataFolder)
{
    TotalsKeySettings s;
    // A missing key reads as the "none" caption, which maps back to kNoKeyChoice.
    const QString none = TotalsKeyChoices().value(kNoKeyChoice).caption;
    for (int k = 0; k < kTotalsKeyCount; ++k) {
        s.texts[size_t(k)] = IniReadString(settings::kOutput2, KeyName(settings::kTotalsKeyPrefix, k), none, dataFolder);
        s.pageBreaks[size_t(k)] = IniReadBool(settings::kOutput2, KeyName(settings::kTotalsPageBreakPrefix, k), false, dataFolder);
    }
    return s;
}

void WriteTotalsKeySettings(const TotalsKeySettings& s, const QString& dataFolder)
{
    for (int k = 0; k < kTotalsKeyCount; ++k)
        IniWriteString(settings::kOutput2, KeyName(settings::kTotalsKeyPrefix, k), s.texts[size_t(k)], dataFolder);
    for (int k = 0; k < kTotalsKeyCount; ++k)
        IniWriteBool(settings::kOutput2, KeyName(settings::kTotalsPageBreakPrefix, k), s.pageBreaks[size_t(k)], dataFolder);
}

TotalsKeys TotalsKeysFromSettings(const TotalsKeySettings& s, const QList<TotalsKeyChoice>& choices)
{
    TotalsKeys keys;
    for (size_t k = 0; k < size_t(kTotalsKeyCount); ++k) {
        // A caption that names no choice becomes -1, which chosen() treats as unchosen.
        keys.choice[k] = TotalsKeyIndex(choices, s.texts[k]);
        keys.pageBreak[k] = s.pageBreaks[k];
    }
    return keys;
}

} // namespace reports
