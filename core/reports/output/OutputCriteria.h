// What the usage-history output window asks for, read once from its
// controls (or, for the preview after a fetch, from the main window), and
// the report query, titles and sort keys made from it.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <optional>
#include <utility>

namespace reports {

// The print-format radios: four detail layouts, the ticket and the summary.
enum class OutputLayout { Normal, Normal2, Extended, Extended2, Ticket, Summary };

// The detail formats (first nine) and the summary formats, in the order a
// window lists them.
enum class OutputFormat {
    Car, Etc, Driver, CarFlag, EtcFlag, DriverFlag, DateCar, DateEtc, DateDriver,
    CarSum, EtcSum, DriverSum, DateSum, CorpSum, CorpRoadSum, CorpEtcSum, EtcCorpSum, MonthSum,
    CarEtcSum, EtcCarSum, DriverCarSum, GroupCarEtcSum, GroupEtcCarSum, GroupDateSum, GroupMonthSum,
};
inline constexpr int kOutputFormatCount = int(OutputFormat::GroupMonthSum) + 1;

struct OutputFormatInfo {
    const char* radio;    // object name of the window's radio
    const char* caption;
    const char* suffix;   // appended to the product code for the design id
    const char* comment;  // the report's second comment
    const char* keys;     // key fields, comma separated
    const char* groups;   // a summary's select and group columns
    const char* groupBy;  // a summary's group-by columns when they differ
};
const OutputFormatInfo& FormatInfo(OutputFormat format);
bool IsSummaryFormat(OutputFormat format);
bool IsFlagFormat(OutputFormat format);

// A range "from ～ to" as the combo boxes hold it.
struct OutputRange {
    QString from, to;
    bool operator==(const OutputRange&) const = default;
};

struct OutputCriteria {
    QDate date1, date2;
    OutputRange car, etc, driver, group, note, corp, road;
    // The allocation filter: SELECTFLAGS when "選択" is chosen; the boxes
    // flag 1..3 and "未処理", each counted only while shown (a flag whose
    // name is empty is never shown, "未処理" only beside a shown flag).
    bool selectFlags = false;
    std::array<bool, 4> flagChecked{};
    std::array<QString, 3> flagNames; // the main window's flag names as typed
    OutputLayout layout = OutputLayout::Normal2;
    OutputFormat detailFormat = OutputFormat::Car;
    OutputFormat summaryFormat = OutputFormat::CarSum;
    QString secondKey; // a field name, or empty
    bool pageBreak = true, grandTotal = true;
    // The preview of the rows of the fetch that started at FETCHSTART: the
    // car format of LAYOUT, none of the ranges, filter or second key.
    bool fetchedList = false;
    QDateTime fetchStart;

    bool isDetail() const;
    // The detail or summary format in use; the ticket counts as the car.
    OutputFormat format() const;
    bool flagTotals() const { return isDetail() && !fetchedList && IsFlagFormat(format()); }
    // Whether flag box N (0..3) is shown.
    bool flagShown(int n) const;
};

// The period a window opens with: this month from the 16th on, the
// previous month before; always to the last day of that month.
std::pair<QDate, QDate> DefaultOutputPeriod(const QDate& today);

// "PRT_FMT" of the settings: "1" normal, "0" extended, "2" extended 2,
// "3" normal 2, empty for the ticket and the summary. Reading gives no
// layout for an unknown text (the choice then stays as it is); an empty
// text reads as the normal layout.
QString PrintFormatSetting(OutputLayout layout);
std::optional<OutputLayout> LayoutFromPrintFormatSetting(const QString& text);
void SaveOutputLayout(const QString& dataFolder, OutputLayout layout);
std::optional<OutputLayout> LoadOutputLayout(const QString& dataFolder);

// The design lines a run uses: the built-in designs with the product code,
// line options and font patched in (the shared design copy).
QStringList OutputDesignCopy(const QStringList& designLines, const QString& productCode, bool colouredRows);
// The design id of the criteria: the format's id, or its "X" / "X2"
// variant when the design lines hold that design.
QString OutputDesignId(const OutputCriteria& c, const QString& productCode, const QStringList& designLines);

// The columns a second subtotal key can be: titles and field names of the
// design's columns without a calc word.
QList<std::pair<QString, QString>> SecondKeyChoices(const QStringList& designLines, const QString& designId);

// Sort keys for KEYFIELDS with an optional second subtotal key, and the
// key fields in the order of the keys. The first key always subtotals and
// breaks the page when PAGEBREAK.
struct OutputSortKeys {
    QStringList sortKeys, keyFields;
};
OutputSortKeys MakeOutputSortKeys(const QStringList& keyFields, const QString& secondKey, bool pageBreak);

// What a run of the criteria prints and selects.
struct OutputQuery {
    QString title, comment1, comment2, footerNote;
    QStringList keyFields, sortKeys;
    QString whereText, queryText;
    QVariantMap params;
    bool ticket = false;  // the ticket layout is to be set up
    bool summary = false; // QUERYTEXT carries its own order
};
// Throws ConversionError naming the range when a range value that must be
// a number is none, or is longer than its column holds (SqlValue).
OutputQuery BuildReportQuery(const OutputCriteria& c);
// The design's own texts changed for the run: the flag names in the
// headings of a flag format and, for the normal-2 layout, PRICEB printed
// where a column shows PRICE.
QStringList PatchOutputDesign(const QStringList& designLines, const QString& designId, const OutputCriteria& c);

// The range lists of the report windows, in the order they are filled:
// each begins with an empty item and lists every row; car, group and driver
// codes are right-aligned to the widest.
struct OutputRangeLists {
    QStringList cars, cards, groups, drivers, notes, corps, roads;
};
OutputRangeLists LoadOutputRangeLists(const QSqlDatabase& db);

} // namespace reports
