/*
 * Holds one reusable page with a header, a field-name band, a footer and a grid detail band, built
 * once in the constructor. prepareReport loads a design per run and resets the key-break state.
 * Callers then set the query texts, call makeOrderBy and buildColumns, and fill rows, a buffer of
 * comma texts whose first field is the row kind. Printing and preview both go through printCell,
 * which reads rows[currentRow] for each grid cell and advances currentRow. Page flags mark pages
 * deleted in the preview, and those pages are dropped before printing; finishReport may dump the
 * buffers and then releases the run.
 */
#include "core/reports/runner/ReportRunner.h"

#include "core/base/Clock.h"
#include "core/files/AtomicFile.h"
#include "core/reports/engine/ReportError.h"
#include "core/text/CsvUtil.h"
#include "core/text/Mask.h"
#include "core/text/Numbers.h"
#include "core/text/Sjis.h"
#include "core/text/Strings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace reports {

namespace {

const QString kDeleted = QStringLiteral("D");

QFont PixelFont(const QString& face, int pixels, bool boldItalic = false)
{
    QFont f(face);
    // Pixels become points at 96 per inch, so 20 pixels give 15 points. Bold and italic are always
    // set together.
    f.setPointSizeF(pixels * 72.0 / 96.0);
    f.setBold(boldItalic);
    f.setItalic(boldItalic);
    return f;
}

ReportItem* HeaderItem(ReportNode* band, const QString& name, int l, int t, int w, int h, TextAlign a,
                       TextLayout layout)
{
    auto* item = new ReportItem(band);
    item->setObjectName(name);
    item->setBounds(l, t, w, h);
    item->alignment = a;
    item->layout = layout;
    return item;
}

// Both the header and numberUnshownPages use this, so renumbered sheets look like printed ones.
QString PageText(int page) { return FormatByMask(QStringLiteral("##,###"), page); }

// Field N of a comma text, padded with empty fields.
QStringList Fields(const QString& text, int count)
{
    QStringList f = CommaTextSplit(text);
    while (f.size() < count)
        f.append(QString());
    return f;
}

void RemoveLines(ReportItem& item, const QString& lineOff)
{
    // Each of T, B, L and R anywhere in LINEOFF clears that side; the letters are matched
    // case-sensitively.
    if (lineOff.contains(QLatin1Char('T'))) item.lineTop = LineStyle::None;
    if (lineOff.contains(QLatin1Char('B'))) item.lineBottom = LineStyle::None;
    if (lineOff.contains(QLatin1Char('L'))) item.lineLeft = LineStyle::None;
    if (lineOff.contains(QLatin1Char('R'))) item.lineRight = LineStyle::None;
}

} // namespace

QString RowKind(const QString& row)
{
    // An empty text gives an empty kind through value(0).
    return CommaTextSplit(row).value(0);
}

ReportRunner::ReportRunner()
{
    buildPage();
}

ReportRunner::~ReportRunner() = default;

void ReportRunner::buildPage()
{
    // The bands below are children of page_ and the items are children of their bands; they are
    // made once and reused by every run.
    page_.setObjectName(QStringLiteral("LightRep1"));
    page_.setMarginLeft(65);
    page_.setMarginTop(65);
    page_.setMarginRight(40);
    page_.setMarginBottom(45);
    page_.setPaperSize(PaperKind::A4);

    header_ = new ReportBand(&page_);
    header_->setObjectName(QStringLiteral("Lp_Header"));
    header_->setAlign(BandAlign::Top);
    header_->setHeight(40);
    fieldNames_ = new ReportBand(&page_);
    fieldNames_->setObjectName(QStringLiteral("Lp_FieldName"));
    fieldNames_->setAlign(BandAlign::Top);
    fieldNames_->setHeight(18);
    footer_ = new ReportBand(&page_);
    footer_->setObjectName(QStringLiteral("Lp_Footer"));
    footer_->setAlign(BandAlign::Bottom);
    footer_->setHeight(5);
    detail_ = new GridBand(&page_);
    detail_->setObjectName(QStringLiteral("Lg_Detail"));
    detail_->setAlign(BandAlign::Client);
    detail_->printDirection = PrintDirection::Horizontal;

    const int w = header_->width();
    // Only widths and lefts that fitHeader recomputes are placeholders here; the date and page
    // blocks are moved to the right edge there.
    frame_ = HeaderItem(header_, QStringLiteral("Lr_Frame"), 0, 0, w, 34, TextAlign::Left, TextLayout::Top);
    frame_->lineTop = frame_->lineBottom = frame_->lineLeft = frame_->lineRight = LineStyle::Single;
    titleItem_ = HeaderItem(header_, QStringLiteral("Lt_RepTitle"), 4, 7, 300, 20, TextAlign::Left, TextLayout::Center);
    cmt1_ = HeaderItem(header_, QStringLiteral("Lt_RepCmt1"), 26, 5, 300, 12, TextAlign::Right, TextLayout::Center);
    cmt2_ = HeaderItem(header_, QStringLiteral("Lt_RepCmt2"), 26, 19, 300, 12, TextAlign::Right, TextLayout::Center);
    pageCaption_ = HeaderItem(header_, QStringLiteral("Lr_T_RepPage"), 0, 0, 33, 16, TextAlign::Center, TextLayout::Center);
    pageCaption_->text = QStringLiteral("ページ");
    pageCaption_->lineTop = pageCaption_->lineLeft = LineStyle::Single;
    pageCaption_->lineRight = pageCaption_->lineBottom = LineStyle::Half;
    pageCaption_->transparent = false;
    pageItem_ = HeaderItem(header_, QStringLiteral("Lt_RepPage"), 0, 16, 33, 18, TextAlign::Center, TextLayout::Center);
    pageItem_->lineLeft = LineStyle::Single;
    pageItem_->lineRight = LineStyle::Half;
    dateCaption_ = HeaderItem(header_, QStringLiteral("Lr_T_RepDate"), 0, 0, 77, 16, TextAlign::Center, TextLayout::Center);
    dateCaption_->text = QStringLiteral("発行日付");
    dateCaption_->lineTop = dateCaption_->lineRight = LineStyle::Single;
    dateCaption_->lineBottom = LineStyle::Half;
    dateCaption_->transparent = false;
    dateItem_ = HeaderItem(header_, QStringLiteral("Lt_RepDate"), 0, 16, 77, 18, TextAlign::Center, TextLayout::Center);
    breakItem_ = HeaderItem(header_, QStringLiteral("Lt_RepBreak"), 0, 40, w, 20, TextAlign::Left, TextLayout::Center);
    breakItem_->lineTop = breakItem_->lineBottom = breakItem_->lineLeft = breakItem_->lineRight = LineStyle::Single;
    footerItem_ = HeaderItem(footer_, QStringLiteral("Lt_RepCmtF"), 0, 4, footer_->width(), 17, TextAlign::Right,
                             TextLayout::Bottom);

    // Each header print refreshes its texts through beforeHeader, which also works out the page
    // number.
    header_->beforePrint = [this](ReportPanel&, const PageRect&, PrintStatus&) { beforeHeader(); };
    installCellHandler();
}

void ReportRunner::installCellHandler()
{
    detail_->onPrintCell = [this](GridBand&, int, int, const PageRect&, PrintStatus&) { printCell(); };
}

void ReportRunner::prepareReport(const QString& designId, const QString& folder, const QStringList& designLines,
                                 bool spoolDump)
{
    // releaseRun runs before the new design lines are copied, since it clears designLines_.
    folder_ = folder;
    spoolDump_ = spoolDump;
    page_.resetPages();
    releaseRun();
    designLines_ = designLines;
    previousKey.fill(QString());
    currentKey.fill(QString());
    keyColumn.fill(0);
    levelCount.fill(0);
    subtotalFlag.fill(false);
    pageBreakFlag.fill(false);
    subtotalDue.fill(false);
    pageBreakDue.fill(false);
    accumulators_.clear();

    page_.setPaperSize(PaperKind::A4);
    page_.setOrientation(platform::PaperOrientation::Portrait);
    // A default of A4 landscape is applied here; the design's paper and orientation replace it
    // below.
    page_.setOrientation(platform::PaperOrientation::Landscape);
    rowsPerPage = 35;
    detail_->setColCount(1);
    detail_->setRowCount(35);
    // A run that printed through a cell layout of its own (the tickets)
    // gives the grid back.
    if (detail_->printPanel() || !detail_->onPrintCell)
        installCellHandler();
    detail_->setPrintPanel(nullptr);
    currentRow = 0;
    currentPage = 0;
    bandWidth_ = 1061;
    queryText.clear();
    whereText.clear();
    orderText.clear();
    comment1.clear();
    comment2.clear();
    footerNote.clear();

    design_ = LoadReportDesign(designLines_, designId, 35);
    // The check comes before the column plans and accumulators, whose column arrays hold
    // kMaxColumns + 1 entries.
    if (design_.columnCount > kMaxColumns)
        throw ReportError(QStringLiteral("帳票設計の列数が多すぎます。(%1 列、最大 %2 列)")
                              .arg(design_.columnCount).arg(kMaxColumns));
    plans_.clear();
    static const QRegularExpression operators(QStringLiteral("[-+*/!?]"));
    // Plans stop at the first column with an empty field name. A field holding any of - + * / ! ?
    // gets an empty simple name and is kept only as text. A plain one is trimmed and upper-cased,
    // so " price " becomes "PRICE", the form OutputRun compares against.
    for (int i = 0; i < design_.columnCount && !design_.fieldNames.value(i).isEmpty(); ++i) {
        const QString expr = design_.fieldNames[i];
        const QString simple = expr.contains(operators) ? QString() : expr.trimmed().toUpper();
        plans_.push_back({simple, expr, design_.formats.value(i), ParseSubtotalWord(design_.calcWords.value(i))});
    }
    page_.setPaperSize(design_.paper);
    // The opposite orientation is set first, so the last call always changes the orientation to
    // the design's.
    const auto other = design_.orientation == platform::PaperOrientation::Portrait
        ? platform::PaperOrientation::Landscape : platform::PaperOrientation::Portrait;
    page_.setOrientation(other);
    page_.setOrientation(design_.orientation);
    if (design_.rowsPerPage <= 0)
        throw ReportError(QStringLiteral("行数が有効範囲を超えています．"));
    setRowsPerPage(design_.rowsPerPage);
    // One row per level 0..kMaxKeyLevels, level 0 being the grand total, each with column slots
    // 0..kMaxColumns.
    accumulators_.assign(kMaxKeyLevels + 1, std::array<double, kMaxColumns + 1>{});

    title = design_.title;
    // Taken once per run, so every page header shows the same issue time.
    dateText_ = Clock::Now().toString(QStringLiteral("yy-MM-dd hh:mm"));
    for (ReportItem* i : {frame_, titleItem_, cmt1_, cmt2_, pageCaption_, pageItem_, dateCaption_, dateItem_,
                          breakItem_, footerItem_})
        i->setEnabled(true);
    titleItem_->setFont(PixelFont(design_.fontName, 20, true));
    cmt1_->setFont(PixelFont(design_.fontName, 12));
    cmt2_->setFont(PixelFont(design_.fontName, 12));
    for (ReportItem* i : {pageCaption_, pageItem_, dateCaption_, dateItem_})
        i->setFont(PixelFont(design_.fontName, 9));
    breakItem_->setFont(PixelFont(design_.fontName, 15));
    footerItem_->setFont(PixelFont(design_.fontName, 12));
    header_->setHeight(40);
    footer_->setHeight(5);
    fieldNames_->setHeight(18);
    // The break line starts hidden and empty; a page header line can still give it text through
    // its field 7.
    breakItem_->setEnabled(false);
    breakItem_->text.clear();
    pageItem_->text.clear();

    // The work files of a run live in the data folder only: with no folder
    // there is nothing of ours to delete.
    if (!folder_.isEmpty()) {
        const QDir dir(folder_);
        // Twenty names, WK0PF..WK9PF with DB and VAL; a file that cannot be removed is left and
        // the run goes on.
        for (int k = 0; k <= 9; ++k)
            for (const char* ext : {"DB", "VAL"}) {
                const QString path = dir.filePath(QStringLiteral("WK%1PF.%2").arg(k).arg(QLatin1String(ext)));
                if (QFile::exists(path))
                    QFile::remove(path);
            }
    }
    running_ = true;
}

void ReportRunner::setOrientation(platform::PaperOrientation o)
{
    page_.setOrientation(o);
}

void ReportRunner::setRowsPerPage(int n)
{
    // The throw happens before the grid is touched, so rowsPerPage and the grid's row count stay
    // equal.
    if (n <= 0)
        throw ReportError(QStringLiteral("行数が有効範囲を超えています．"));
    detail_->setRowCount(n);
    rowsPerPage = n;
}

QString ReportRunner::makeOrderBy()
{
    if (sortKeys.size() > kMaxKeyLevels)
        throw ReportError(QStringLiteral("並び順の指定が多すぎます。(最大 %1)").arg(kMaxKeyLevels));
    // Keys are ordered by their whole text, case-insensitively, so the leading fields decide which
    // key becomes level 1.
    std::sort(sortKeys.begin(), sortKeys.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QStringList fields;
    for (int i = 0; i < sortKeys.size(); ++i) {
        const QStringList f = CommaTextSplit(sortKeys[i]);
        // A key needs at least five fields: [1] the 1-based key-field column, [2] subtotal, [3]
        // page break, [4] the order-by field. Shorter keys still use up a level number. With
        // "1,2,1,0,X" as the only key, level 1 reads key field 2, subtotals, does not break the
        // page, and the result is "Order By X".
        if (f.size() <= 4)
            continue;
        int col = 0;
        // A column that does not read as a number stays 0, and loadKeyValues then skips that
        // level.
        ReadInt32(f[1], &col);
        keyColumn[i + 1] = col;
        // An empty flag or "0" is off; any other text is on.
        subtotalFlag[i + 1] = !f[2].isEmpty() && f[2] != QLatin1String("0");
        pageBreakFlag[i + 1] = !f[3].isEmpty() && f[3] != QLatin1String("0");
        fields << f[4];
    }
    return fields.isEmpty() ? QString() : QLatin1String("Order By ") + fields.join(QLatin1Char(','));
}

void ReportRunner::loadKeyValues(KeyMode mode, const FieldLookup& field)
{
    if (keyFields.size() > kMaxKeyLevels)
        throw ReportError(QStringLiteral("集計キーの指定が多すぎます。(最大 %1)").arg(kMaxKeyLevels));
    const int k = std::min(keyLevelCount(), kMaxKeyLevels);
    // Move copies levels 0..k, so the current keys become the previous ones before the next record
    // is read.
    if (mode == KeyMode::Move) {
        for (int l = 0; l <= k; ++l)
            previousKey[l] = currentKey[l];
        return;
    }
    // The upper-cased names are rebuilt only when keyFields has changed since the last call.
    if (keySource_ != keyFields) {
        keySource_ = keyFields;
        keyNames_.clear();
        for (const QString& f : keyFields)
            keyNames_ << f.trimmed().toUpper();
    }
    auto& target = mode == KeyMode::Previous ? previousKey : currentKey;
    for (int l = 1; l <= k; ++l) {
        const int c = keyColumn[l];
        // A column outside 1..keyFields size leaves the level's old value in place.
        if (c >= 1 && c <= keyNames_.size())
            target[l] = field(keyNames_[c - 1]).text;
    }
}

void ReportRunner::detectKeyBreak()
{
    subtotalDue.fill(false);
    const int k = std::min(keyLevelCount(), kMaxKeyLevels);
    // Only the first changed level matters: it and every deeper level become due, each only if it
    // subtotals. With 3 levels and level 2 changed, levels 2 and 3 can be due, level 1 not.
    for (int j = 1; j <= k; ++j) {
        if (previousKey[j] != currentKey[j]) {
            for (int m = j; m <= k; ++m)
                subtotalDue[m] = subtotalFlag[m];
            return;
        }
    }
}

void ReportRunner::padToPageEnd(const QString& suffix)
{
    pageBreakDue.fill(false);
    const int k = std::min(keyLevelCount(), kMaxKeyLevels);
    for (int l = 1; l <= k; ++l)
        if (previousKey[l] != currentKey[l] && pageBreakFlag[l]) {
            pageBreakDue[0] = true;
            break;
        }
    const int c = cells();
    if (!pageBreakDue[0] || c <= 0)
        return;
    // Rows are padded to the next multiple of the cell count: with 35 cells and 40 rows, 30 blank
    // rows follow.
    const int r = int(rows.size() % c);
    if (r == 0)
        return;
    const QString blank = QLatin1Char('"') + QLatin1String("N") + suffix + QLatin1Char('"');
    for (int i = r; i < c; ++i)
        rows.append(blank);
}

void ReportRunner::countRecord()
{
    const int k = std::min(keyLevelCount(), kMaxKeyLevels);
    for (int l = 1; l <= k; ++l)
        ++levelCount[l];
    // Level 0 counts every record, whatever the key depth.
    ++levelCount[0];
}

void ReportRunner::finalBreaks()
{
    subtotalDue.fill(false);
    const int k = std::min(keyLevelCount(), kMaxKeyLevels);
    // At the end of the walk every level that subtotals is due, with no key comparison.
    for (int l = 1; l <= k; ++l)
        subtotalDue[l] = subtotalFlag[l];
}

void ReportRunner::clearLevelTotals(int level)
{
    if (level < 0 || level >= int(accumulators_.size()))
        return;
    accumulators_[level].fill(0.0);
}

double& ReportRunner::accumulator(int level, int column)
{
    // The column may equal columnCount, so slots 0..columnCount are allowed and anything else
    // throws.
    if (level < 0 || level >= int(accumulators_.size()) || column < 0 || column > design_.columnCount)
        throw ReportError(QStringLiteral("集計の段階(%1)または列(%2)が範囲外です。").arg(level).arg(column));
    return accumulators_[level][column];
}

void ReportRunner::fitHeader()
{
    // With a hidden or zero-height header its items are disabled and the field-name band
    // collapses.
    if (header_->height() == 0 || !header_->enabled()) {
        for (ReportItem* i : {frame_, dateCaption_, dateItem_, pageCaption_, pageItem_, titleItem_, cmt1_, cmt2_})
            i->setEnabled(false);
        fieldNames_->setHeight(0);
    }
    frame_->setWidth(header_->width());
    breakItem_->setWidth(header_->width());
    bandWidth_ = header_->width();
    // With a width of 1061 the date block starts at 984 and the page block at 952. Title and
    // comments end 9 short of 951, so the title, at left 4, gets width 938; a width below 0
    // becomes 0.
    int d = bandWidth_ - dateCaption_->width();
    dateCaption_->setLeft(d);
    dateItem_->setLeft(d);
    d -= pageCaption_->width();
    pageCaption_->setLeft(d + 1);
    pageItem_->setLeft(d + 1);
    for (ReportItem* i : {titleItem_, cmt1_, cmt2_})
        i->setWidth(std::max(0, d - i->left() - 9));
    footerItem_->setWidth(footer_->width());
}

void ReportRunner::buildColumns()
{
    bandWidth_ = detail_->width();
    fitHeader();
    const ColumnFit fit = FitColumns(design_.widths, design_.columnCount, design_.repExpans, bandWidth_);
    for (ReportItem* i : {titleItem_, dateItem_, pageItem_, breakItem_}) {
        i->color = design_.headingColor;
        i->setFontColor(design_.headingFontColor);
        i->setParentFont(false);
    }
    // The row count is set again because a ticket setup may have changed the grid after
    // prepareReport; old column items are freed before new ones are built.
    detail_->setRowCount(rowsPerPage);
    FreeColumnItems(*fieldNames_, *detail_);
    QFont footerFont(design_.fontName, ColumnFontSize(design_.fontSizeDetail));
    footer_->setFont(footerFont);
    const bool headerShown = header_->height() > 0 && header_->enabled();
    items_ = BuildColumnItems(design_, fit, bandWidth_, *fieldNames_, *detail_, headerShown);
}

void ReportRunner::showProgress(const QString& text)
{
    if (progress_)
        progress_->showProgress(text.isEmpty() ? title : text);
}

void ReportRunner::hideProgress()
{
    if (progress_)
        progress_->hideProgress();
}

QString ReportRunner::noDataMessage() const
{
    return rows.isEmpty() ? QStringLiteral("印刷対象データがありません。") : QString();
}

int ReportRunner::cells() const
{
    return detail_->rowCount() * detail_->colCount();
}

int ReportRunner::pageCount() const
{
    const int c = cells();
    if (c <= 0)
        return 0;
    // A part page counts: 71 rows in 35 cells make 3 pages.
    return int(rows.size() / c + (rows.size() % c ? 1 : 0));
}

void ReportRunner::beforeHeader()
{
    const int c = std::max(cells(), 1);
    // The header prints before the page's cells, so currentRow is at the page start: rows 0 and 35
    // with 35 cells give pages 1 and 2.
    currentPage = (c + currentRow) / c;
    titleItem_->text = title;
    cmt1_->text = comment1;
    cmt2_->text = comment2;
    footerItem_->text = footerNote;
    pageItem_->text = PageText(currentPage);
    dateItem_->text = dateText_;
    QString f0, f4;
    if (currentPage >= 1 && pageHeaders.size() >= currentPage) {
        // A page header line has eight fields. Fields 0 and 4 are carried over, and any non-empty
        // one of 1-3 and 5-7 replaces the computed text. The line is then rewritten with what was
        // printed, so later renumbering and dumps see those texts.
        const QStringList f = Fields(pageHeaders[currentPage - 1], 8);
        f0 = f[0];
        f4 = f[4];
        const std::pair<int, ReportItem*> replace[] = {{1, titleItem_}, {2, cmt1_}, {3, cmt2_},
                                                       {5, pageItem_}, {6, dateItem_}, {7, breakItem_}};
        for (const auto& [n, item] : replace)
            if (!f[n].isEmpty())
                item->text = f[n];
        pageHeaders[currentPage - 1] = CsvLine({f0, titleItem_->text, cmt1_->text, cmt2_->text, f4, pageItem_->text,
                                                dateItem_->text, breakItem_->text});
    }
}

void ReportRunner::printCell()
{
    const int c = std::max(cells(), 1);
    const int n = design_.columnCount;
    QStringList f;
    if (currentRow < rows.size()) {
        QString& row = rows[currentRow];
        // A "B" row is changed to a quoted "N" in the buffer itself, not only for this print.
        if (row == QLatin1String("B") || row == QLatin1String("\"B\""))
            row = CsvQuote(QStringLiteral("N"));
        // Kind plus one field per column; missing fields and rows past the end print empty.
        f = Fields(row, n + 1);
    } else {
        f = Fields(QString(), n + 1);
    }
    const int p = currentRow % c;
    // This compares against rowsPerPage, so with more than one grid column only the cell at that
    // position gets the closing bottom line.
    const bool lastOnPage = p + 1 == rowsPerPage;
    QString kind = f[0];
    // The design's frame line is added to every kind that does not already carry "@F".
    if (!design_.frameLine.isEmpty() && !kind.contains(QLatin1String("@F")))
        kind += design_.frameLine;
    const bool framed = kind.contains(QLatin1String("@F"));
    const QColor background = p % 2 ? design_.oddColor : design_.evenColor;

    // Letters after the kind: a total row "T" never takes a top line from its
    // own first character.
    const auto side = [&kind](char letter) { return LineCodeStyle(kind, QLatin1Char(letter), 1); };
    const bool noted[4] = {kind.indexOf(QLatin1Char('T')) >= 1, kind.indexOf(QLatin1Char('B')) >= 1,
                           kind.indexOf(QLatin1Char('L')) >= 1, kind.indexOf(QLatin1Char('R')) >= 1};
    const LineStyle rowLines[4] = {side('T'), side('B'), side('L'), side('R')};

    // A framed row takes its four sides from the kind letters; an unframed one takes none. LINEOFF
    // is applied after that, but left and right are always set back to single, as is the bottom on
    // a page's last row.
    if (ReportItem* rowItem = items_.values.value(0)) {
        rowItem->text.clear();
        rowItem->lineTop = framed ? rowLines[0] : LineStyle::None;
        rowItem->lineBottom = framed ? rowLines[1] : LineStyle::None;
        rowItem->lineLeft = framed ? rowLines[2] : LineStyle::None;
        rowItem->lineRight = framed ? rowLines[3] : LineStyle::None;
        rowItem->color = background;
        rowItem->transparent = false;
        RemoveLines(*rowItem, design_.lineOff);
        rowItem->lineLeft = rowItem->lineRight = LineStyle::Single;
        if (lastOnPage)
            rowItem->lineBottom = LineStyle::Single;
    }
    for (int col = 1; col <= n && col < items_.values.size(); ++col) {
        ReportItem* item = items_.values[col];
        if (!item)
            continue;
        item->text = f[col];
        const CellLines lines = ParseLineCode(design_.lines.value(col - 1));
        item->lineTop = lines.top;
        item->lineBottom = lines.bottom;
        item->lineLeft = lines.left;
        item->lineRight = lines.right;
        // Only unframed rows let kind letters override a column's own sides, and only the sides
        // named in the kind.
        if (!framed) {
            if (noted[0]) item->lineTop = rowLines[0];
            if (noted[1]) item->lineBottom = rowLines[1];
            if (noted[2]) item->lineLeft = rowLines[2];
            if (noted[3]) item->lineRight = rowLines[3];
        }
        item->color = background;
        RemoveLines(*item, design_.lineOff);
        if (lastOnPage)
            item->lineBottom = LineStyle::Single;
    }
    ++currentRow;
}

void ReportRunner::padPageLists()
{
    const int pages = pageCount();
    // pageFlags is extended to the page count. The other lists are filled only when empty, so a
    // partly filled list keeps its length.
    while (pageFlags.size() < pages)
        pageFlags.append(QString());
    for (QStringList* l : {&pageHeaders, &pageListA, &pageListB, &pageListC})
        if (l->isEmpty())
            for (int i = 0; i < pages; ++i)
                l->append(QString());
}

void ReportRunner::numberUnshownPages()
{
    // Each remaining sheet keeps the number its page had in the preview, so
    // no two sheets carry the same number.
    if (!pageFlags.contains(kDeleted))
        return;
    // A header line with an empty page field gets its preview page number: with page 2 of 3
    // deleted, the sheets printed show 1 and 3.
    for (int i = 0; i < pageHeaders.size(); ++i) {
        QStringList f = Fields(pageHeaders[i], 8);
        if (!f[5].isEmpty())
            continue;
        f[5] = PageText(i + 1);
        pageHeaders[i] = CsvLine(f.mid(0, 8));
    }
}

void ReportRunner::dropDeletedPages()
{
    if (rows.isEmpty() || pageFlags.isEmpty())
        return;
    const int c = cells();
    if (c <= 0)
        return;
    // Pages are removed from the last one back, so the indices of the pages still to check stay
    // valid.
    for (int n = int(pageFlags.size()) - 1; n >= 0; --n) {
        if (pageFlags[n] != kDeleted)
            continue;
        const qsizetype from = qsizetype(n) * c;
        // Page n owns rows n*c to n*c+c-1, fewer on a short last page.
        if (from < rows.size())
            rows.remove(from, std::min<qsizetype>(c, rows.size() - from));
        for (QStringList* l : {&pageHeaders, &pageListA, &pageListB, &pageListC})
            if (n < l->size())
                l->removeAt(n);
    }
    // The deletion is final: the flags now describe the remaining pages.
    pageFlags = QStringList(pageCount(), QString());
}

QString ReportRunner::jobTitle() const
{
    QString t = design_.title;
    // With a design id, comment2 loses its brackets and comment1 its spaces and "期間". Title "T",
    // comment2 "(A)", comment1 "期間X～Y" and id "R1" give "T=A X～Y (R1)".
    if (!design_.id.isEmpty()) {
        QString c2 = comment2;
        c2.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
        QString c1 = RemoveAllSpaces(comment1);
        c1.remove(QStringLiteral("期間"));
        t = design_.title + QLatin1Char('=') + c2 + QLatin1Char(' ') + c1 + QLatin1String(" (") + design_.id
            + QLatin1Char(')');
    }
    return t.trimmed();
}

void ReportRunner::printReport()
{
    if (!rows.isEmpty())
        padPageLists();
    numberUnshownPages();
    dropDeletedPages();
    if (rows.isEmpty())
        return;
    currentRow = 0;
    page_.title = jobTitle();
    page_.beginDoc();
    while (currentRow < rows.size()) {
        // Printing a page advances currentRow through printCell, and a new page is started only
        // while rows remain.
        page_.printPage();
        if (currentRow < rows.size())
            page_.newPage();
    }
    page_.endDoc();
}

void ReportRunner::preparePreview()
{
    hideProgress();
    // Every page starts undeleted when the preview opens.
    pageFlags = QStringList(pageCount(), QString());
    padPageLists();
    currentRow = 0;
    currentPage = 0;
    page_.beginPreview();
}

void ReportRunner::drawPage(ReportCanvas& canvas)
{
    page_.previewPage(canvas);
}

bool ReportRunner::goFirst(ReportCanvas& canvas)
{
    currentRow = 0;
    drawPage(canvas);
    return true;
}

bool ReportRunner::goPrevious(ReportCanvas& canvas)
{
    const int c = cells();
    // After a page is drawn currentRow is at the next page, so it steps back two: showing page 3
    // of 35-cell pages, 105 becomes 35 and page 2 is drawn.
    if (currentRow - 2 * c < 0)
        return false;
    currentRow -= 2 * c;
    drawPage(canvas);
    return true;
}

bool ReportRunner::goNext(ReportCanvas& canvas)
{
    // Drawing continues from currentRow, which already points at the next page.
    if (currentRow >= rows.size())
        return false;
    drawPage(canvas);
    return true;
}

bool ReportRunner::goLast(ReportCanvas& canvas)
{
    const int c = std::max(cells(), 1);
    const int n = int(rows.size());
    // The start of the last page: 71 rows in 35 cells give 70, 70 rows give 35, and no rows give
    // 0.
    currentRow = n % c ? c * (n / c) : c * std::max(n / c - 1, 0);
    drawPage(canvas);
    return true;
}

bool ReportRunner::currentPageDeleted() const
{
    return currentPage >= 1 && pageFlags.value(currentPage - 1) == kDeleted;
}

PreviewButtons ReportRunner::previewButtons() const
{
    PreviewButtons b{true, true, true, true, true, false};
    // When every row fits on one page all navigation is off; deletion and undeletion always toggle
    // against the current page's flag.
    if (cells() >= rows.size()) {
        b.first = b.previous = b.next = b.last = false;
    } else if (currentPage == 1) {
        b.first = b.previous = false;
    } else if (currentPage == pageCount()) {
        b.next = b.last = false;
    }
    b.deletePage = !currentPageDeleted();
    b.undeletePage = !b.deletePage;
    return b;
}

bool ReportRunner::deleteCurrentPage()
{
    // Page 0, before any header has printed, and pages past the flag list are refused.
    if (currentPage == 0 || currentPage > pageFlags.size())
        return false;
    pageFlags[currentPage - 1] = kDeleted;
    return true;
}

bool ReportRunner::undeleteCurrentPage(ReportCanvas& canvas)
{
    if (currentPage == 0 || currentPage > pageFlags.size())
        return false;
    pageFlags[currentPage - 1].clear();
    // Steps back one page so that the redraw shows the same page again.
    if (currentRow - cells() >= 0)
        currentRow -= cells();
    drawPage(canvas);
    return true;
}

void ReportRunner::finishReport()
{
    page_.resetPages();
    // Dumps are written only with spoolDump and a data folder; each list is cleared after its
    // write, and releaseRun clears the rest in any case.
    if (spoolDump_ && !folder_.isEmpty()) {
        const QDir dir(folder_);
        const std::pair<const char*, QStringList*> dumps[] = {
            {"prtdata_.csv", &rows},      {"prtdataH.csv", &pageHeaders}, {"prtdataA.csv", &pageListA},
            {"prtdataB.csv", &pageListB}, {"prtdataC.csv", &pageListC},   {"prtdataL.csv", &pageFlags}};
        for (const auto& [name, list] : dumps) {
            // A debug aid: a dump that cannot be written does not fail the run.
            TryWriteFileAtomically(dir.filePath(QLatin1String(name)), SjisLinesToFile(*list));
            list->clear();
        }
    }
    releaseRun();
}

void ReportRunner::releaseRun()
{
    rows.clear();
    pageHeaders.clear();
    pageFlags.clear();
    pageListA.clear();
    pageListB.clear();
    pageListC.clear();
    sortKeys.clear();
    keyFields.clear();
    designLines_.clear();
    // Column items are freed here too, so no items from this run's design stay on the bands.
    FreeColumnItems(*fieldNames_, *detail_);
    items_ = {};
    running_ = false;
}

} // namespace reports
