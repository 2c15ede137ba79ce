// One report run: the row buffer, key breaks, page padding, the
// accumulators, the runner's page with its four bands, printing and the
// preview's page state. Each report window owns one runner; the window
// builds the query and writes the rows, the runner keeps the rest.
//
// Row buffer: each row is comma text of quoted fields (CsvLine), field 0
// the kind ("D" detail, "S" subtotal, "T" total, "N" blank, "B" blank that
// becomes "N" when printed), field n the text of design column n.
#pragma once

#include "core/reports/design/ColumnItems.h"
#include "core/reports/design/ColumnValues.h"
#include "core/reports/design/ReportDesign.h"
#include "core/reports/engine/ReportPage.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace reports {

inline constexpr int kMaxKeyLevels = 20;  // sort keys; level 0 is the whole report
inline constexpr int kMaxColumns = 128;

// The window that tells the user a run is under way.
class ReportProgress {
public:
    virtual ~ReportProgress() = default;
    virtual void showProgress(const QString& title) = 0;
    virtual void hideProgress() = 0;
};

// The preview's buttons as the page on screen allows them.
struct PreviewButtons {
    bool first = false, previous = false, next = false, last = false;
    bool deletePage = true, undeletePage = false;
    bool operator==(const PreviewButtons&) const = default;
};

// How a design column makes its value: a plain field (upper-cased) is read
// directly, anything else goes through the expression.
struct ColumnPlan {
    QString field;      // the single field, or empty
    QString expression;
    QString format;
    SubtotalWord word = SubtotalWord::None;
    // The last value and its text: sorted reports repeat cars and dates
    // row after row, and a format is the same for the same value.
    mutable QString lastValue = {}, lastText = {};
    mutable bool lastSet = false;
    // The texts of the values met so far (amounts and the like repeat
    // without following one another), up to a bound.
    mutable QHash<QString, QString> texts = {};
};

class ReportRunner {
public:
    enum class KeyMode { Previous, Current, Move };

    ReportRunner();
    ~ReportRunner();
    ReportRunner(const ReportRunner&) = delete;
    ReportRunner& operator=(const ReportRunner&) = delete;

    void setProgress(ReportProgress* progress) { progress_ = progress; }

    // Starts a run: resets the state, loads design DESIGNID from
    // DESIGNLINES and deletes the work files of FOLDER (none when FOLDER is
    // empty). Throws ReportError for a design beyond the limits.
    void prepareReport(const QString& designId, const QString& folder, const QStringList& designLines,
                       bool spoolDump);
    bool running() const { return running_; }

    // Sorts sortKeys and returns "Order By ..." (or ""); sets the key
    // columns and the subtotal and page-break flags of each level.
    QString makeOrderBy();
    // Fits the columns to the real band and makes their items.
    void buildColumns();

    // Key values of the record FIELD looks at (Previous, Current) or
    // current to previous (Move).
    void loadKeyValues(KeyMode mode, const FieldLookup& field);
    void detectKeyBreak();
    void padToPageEnd(const QString& suffix = QString());
    void countRecord();
    void finalBreaks();
    void clearLevelTotals(int level);

    // The accumulator of LEVEL (0..key field count) and column (0..column
    // count); throws ReportError outside the table.
    double& accumulator(int level, int column);

    void showProgress(const QString& text = QString());
    void hideProgress();
    // What the window warns of when the run wrote no rows; empty while the
    // buffer holds rows.
    QString noDataMessage() const;

    // Prints the buffer on the current printer; throws ReportError or
    // platform::PrintError.
    void printReport();
    QString jobTitle() const;
    void dropDeletedPages();

    // The preview's state: PREPAREPREVIEW sets the page lists and page 1;
    // the others move and return false when the move is not allowed.
    void preparePreview();
    int pageCount() const;
    int cells() const;
    // Draws the page that starts at the current row and moves past it.
    void drawPage(ReportCanvas& canvas);
    bool goFirst(ReportCanvas& canvas);
    bool goPrevious(ReportCanvas& canvas);
    bool goNext(ReportCanvas& canvas);
    bool goLast(ReportCanvas& canvas);
    PreviewButtons previewButtons() const;
    bool currentPageDeleted() const;
    bool deleteCurrentPage();
    bool undeleteCurrentPage(ReportCanvas& canvas);
    void endPreview() { page_.resetPages(); }

    // Ends the run: the spool dump when asked, then everything of the run
    // is released.
    void finishReport();

    // Run state the callers read and write.
    QStringList rows;
    QStringList pageHeaders, pageFlags, pageListA, pageListB, pageListC;
    QStringList keyFields;
    QStringList sortKeys;
    QString queryText, whereText, orderText;
    QString title, comment1, comment2, footerNote;
    QString csvFolder; // lasts from run to run
    int rowsPerPage = 35;
    int currentRow = 0;
    int currentPage = 0;
    std::array<QString, kMaxKeyLevels + 1> previousKey, currentKey;
    std::array<int, kMaxKeyLevels + 1> keyColumn{}, levelCount{};
    std::array<bool, kMaxKeyLevels + 1> subtotalFlag{}, pageBreakFlag{}, subtotalDue{}, pageBreakDue{};

    const ReportDesign& design() const { return design_; }
    // The design's value columns (up to the first empty field entry).
    const std::vector<ColumnPlan>& columnPlans() const { return plans_; }
    const QString& folder() const { return folder_; }
    ReportPage& page() { return page_; }
    GridBand& detailGrid() { return *detail_; }
    // Overrides of the design made by the caller before buildColumns.
    void setOrientation(platform::PaperOrientation o);
    void setRowsPerPage(int n);

private:
    void buildPage();
    void fitHeader();
    void beforeHeader();
    void printCell();
    void installCellHandler();
    void padPageLists();
    void numberUnshownPages();
    void releaseRun();
    int keyLevelCount() const { return int(sortKeys.size()); }

    ReportProgress* progress_ = nullptr;
    bool running_ = false;
    bool spoolDump_ = false;
    QString folder_;
    QStringList designLines_;
    ReportDesign design_;
    ColumnItems items_;
    std::vector<ColumnPlan> plans_;
    QStringList keySource_, keyNames_; // keyFields upper-cased, made once per list
    std::vector<std::array<double, kMaxColumns + 1>> accumulators_;
    QString dateText_;

    ReportPage page_;
    ReportBand* header_ = nullptr;
    ReportBand* fieldNames_ = nullptr;
    ReportBand* footer_ = nullptr;
    GridBand* detail_ = nullptr;
    ReportItem *frame_ = nullptr, *titleItem_ = nullptr, *cmt1_ = nullptr, *cmt2_ = nullptr,
               *pageCaption_ = nullptr, *pageItem_ = nullptr, *dateCaption_ = nullptr, *dateItem_ = nullptr,
               *breakItem_ = nullptr, *footerItem_ = nullptr;
    int bandWidth_ = 1061;
};

// The kind of a row (field 0 without its quotes).
QString RowKind(const QString& row);

} // namespace reports
