/*
 * Builds the ticket cell once and lets a report run print it in each cell of its detail grid. The
 * constructor creates a disabled frame that holds one cell, and one item per kItems entry inside
 * that cell; each item is indexed by its upper-cased name. readSettings lays stored geometry and
 * fonts over those defaults and writes back the values that took effect. setUp must follow the
 * runner's prepareReport: it sizes the cell to one grid cell and installs printCell as the grid's
 * handler. printCell takes one row per cell from runner.rows at runner.currentRow and advances the
 * cursor, so cells use up rows in the order the grid asks for them.
 */
#include "core/reports/ticket/TicketLayout.h"

#include "core/reports/runner/ReportRunner.h"
#include "core/settings/Ini.h"
#include "core/settings/SettingsKeys.h"
#include "core/text/CsvUtil.h"

namespace reports {

namespace {

// The item that setUp stretches over the whole cell to draw its border; it is also the one item
// that keeps its own face when setUp applies the design's face.
const QString kFrameItem = QStringLiteral("Lr_S_Frame");

// The starting state of one item: its position and size within the cell, its alignment, its point
// size and its text.
struct ItemLayout {
    const char* name;
    int left, top, width, height;
    TextAlign align;
    int points;
    const char* text; // a label's caption, or a value's placeholder
};

// In component order: the order the settings are read and written.
const ItemLayout kItems[] = {
    {"Lt_S_Title", 8, 16, 201, 25, TextAlign::Center, 9, "御利用書"},
    {"Lt_S_ICPay", 16, 40, 49, 22, TextAlign::Right, 8, "料金所"},
    {"Lt_S_ICIN_T", 16, 64, 49, 22, TextAlign::Right, 8, "入口"},
    {"Lt_S_ICIN", 80, 64, 137, 22, TextAlign::Left, 9, "入口料金所"},
    {"Lt_S_ICOUT_T", 16, 88, 49, 22, TextAlign::Right, 8, "出口"},
    {"Lt_S_ICOUT", 80, 88, 137, 22, TextAlign::Left, 9, "出口料金所"},
    {"Lt_S_CPNAME", 8, 112, 201, 22, TextAlign::Center, 9, "道路会社"},
    {"Lt_S_RDNAME", 8, 136, 201, 22, TextAlign::Center, 9, "道路名"},
    {"Lt_S_UDATE", 16, 168, 113, 22, TextAlign::Left, 9, "YYYY年 M月 D日"},
    {"Lt_S_CARTYPE_T", 128, 168, 41, 22, TextAlign::Left, 8, "車種"},
    {"Lt_S_CARTYPE", 168, 168, 41, 22, TextAlign::Left, 9, "001"},
    {"Lt_S_PRICE_T", 16, 192, 64, 22, TextAlign::Left, 8, "通行料金"},
    {"Lt_S_PRICE", 80, 192, 81, 22, TextAlign::Left, 9, "9999"},
    {"Lt_S_CARNO_T", 16, 216, 64, 22, TextAlign::Left, 8, "車両番号"},
    {"Lt_S_CARNO", 80, 216, 81, 22, TextAlign::Left, 9, "9999"},
    {"Lt_S_MyAdd1", 16, 256, 201, 17, TextAlign::Left, 9, "住所1"},
    {"Lt_S_MyAdd2", 16, 272, 201, 17, TextAlign::Left, 9, "住所2"},
    {"Lt_S_MyName", 16, 296, 201, 17, TextAlign::Center, 9, "氏名"},
    {"Lr_S_Frame", 120, 40, 89, 17, TextAlign::Left, 9, "Lr_S_Frame"},
};

// Printed only in a cell that holds a record.
const char* const kLabels[] = {"Lt_S_Title",     "Lt_S_ICPay",   "Lt_S_ICIN_T",  "Lt_S_ICOUT_T", "Lt_S_CARTYPE_T",
                               "Lt_S_PRICE_T",   "Lt_S_CARNO_T", "Lt_S_MyAdd1",  "Lt_S_MyAdd2",  "Lt_S_MyName"};
// Emptied before every cell.
const char* const kValues[] = {"Lt_S_ICIN",  "Lt_S_ICOUT",   "Lt_S_CPNAME", "Lt_S_RDNAME",
                               "Lt_S_UDATE", "Lt_S_CARTYPE", "Lt_S_PRICE",  "Lt_S_CARNO"};

// The face every item is created with. readSettings may replace it from the settings, and setUp
// replaces it with the design's face on every item except the frame.
const QString kFace = QStringLiteral("ＭＳ Ｐゴシック");

} // namespace

TicketLayout::TicketLayout()
{
    frame_.setObjectName(QStringLiteral("tolvex_outout_ft1"));
    frame_.setEnabled(false);
    cell_ = new CellTemplate(&frame_);
    cell_->setObjectName(QStringLiteral("LRSubPanel1"));
    // 220 x 330 is only the starting size; setUp resizes the cell to one cell of the runner's
    // grid.
    cell_->setBounds(0, 0, 220, 330);
    for (const ItemLayout& s : kItems) {
        auto* item = new ReportItem(cell_);
        const QString name = QString::fromUtf8(s.name);
        item->setObjectName(name);
        item->setBounds(s.left, s.top, s.width, s.height);
        item->alignment = s.align;
        item->text = QString::fromUtf8(s.text);
        QFont f(kFace);
        f.setPointSize(s.points);
        item->setFont(f);
        // names_ keeps kItems order for reading and writing the settings; byName_ is keyed
        // upper-case so that item() matches any case.
        names_ << name;
        byName_.insert(name.toUpper(), item);
    }
}

// The handler is cleared only while this cell is still the grid's print panel, so a grid that a
// later prepareReport has given back its own panel keeps its own handler.
TicketLayout::~TicketLayout()
{
    // The grid must not call into a layout that is gone.
    if (GridBand* grid = cell_->gridBand(); grid && grid->printPanel() == cell_)
        grid->onPrintCell = nullptr;
}

// Gives null for an unknown name. setUp and enableLabels dereference the result unchecked and rely
// on their names being in kItems; printCell checks the result.
ReportItem* TicketLayout::item(const QString& name) const
{
    return byName_.value(name.toUpper());
}

// Example: with no "Lt_S_ICPay.Top" key, the item keeps the top of 40 from kItems, and that 40 is
// what gets written back.
void TicketLayout::readSettings(const QString& folder)
{
    // Six pairs per item in names_ order, 114 pairs for the nineteen items.
    QList<QPair<QString, QString>> inEffect;
    for (const QString& name : names_) {
        ReportItem* it = item(name);
        const auto key = [&name](const char* suffix) { return name + QLatin1String(suffix); };
        // Each value takes effect before the next is read, as the defaults
        // of the later keys are the item's current values.
        it->setTop(IniReadInteger(settings::kTicket, key(".Top"), it->top(), folder));
        it->setLeft(IniReadInteger(settings::kTicket, key(".Left"), it->left(), folder));
        it->setHeight(IniReadInteger(settings::kTicket, key(".Height"), it->height(), folder));
        it->setWidth(IniReadInteger(settings::kTicket, key(".Width"), it->width(), folder));
        QFont f = it->font();
        const int size = IniReadInteger(settings::kTicket, key(".Font.Size"), f.pointSize(), folder);
        // A stored size of zero or less leaves the current point size in place.
        if (size > 0)
            f.setPointSize(size);
        f.setFamily(IniReadString(settings::kTicket, key(".Font.Name"), f.family(), folder));
        it->setFont(f);

        // The values are read back from the item after the setters, so the file records what the
        // item actually holds.
        inEffect << qMakePair(key(".Top"), QString::number(it->top()))
                 << qMakePair(key(".Left"), QString::number(it->left()))
                 << qMakePair(key(".Height"), QString::number(it->height()))
                 << qMakePair(key(".Width"), QString::number(it->width()))
                 << qMakePair(key(".Font.Size"), QString::number(it->font().pointSize()))
                 << qMakePair(key(".Font.Name"), it->font().family());
    }
    // The values in use, in one replacement of the file.
    IniWriteStrings(settings::kTicketInEffect, inEffect, folder);
}

// Example: a grid 660 wide and 990 high with 3 x 3 cells gives a cell of 220 x 330, and the frame
// item then covers 0,0 to 220,330.
void TicketLayout::setUp(ReportRunner& runner, const TicketSender& sender)
{
    runner.setOrientation(platform::PaperOrientation::Portrait);
    // A band the page doesn't have is skipped; height 0 keeps the band from taking space.
    for (const char* band : {"Lp_Header", "Lp_FieldName"})
        if (ReportNode* b = runner.page().findChild(QString::fromLatin1(band)))
            b->setHeight(0);
    runner.setRowsPerPage(kRows);
    GridBand& grid = runner.detailGrid();
    grid.setColCount(kColumns);
    cell_->setGridBand(&grid);
    grid.setPrintPanel(cell_);
    // The grid's cell arguments are ignored: printCell works only from runner.currentRow, and the
    // lambda holds this layout and the runner by reference.
    grid.onPrintCell = [this, &runner](GridBand&, int, int, const PageRect&, PrintStatus&) { printCell(runner); };
    cell_->setBounds(cell_->left(), cell_->top(), grid.width() / kColumns, grid.height() / kRows);

    ReportItem* frameItem = item(kFrameItem);
    frameItem->setBounds(0, 0, cell_->width(), cell_->height());
    // Single lines on all four sides draw the cell border, and clearing the text stops the
    // placeholder "Lr_S_Frame" from printing.
    frameItem->lineTop = frameItem->lineLeft = frameItem->lineRight = frameItem->lineBottom = LineStyle::Single;
    frameItem->text.clear();
    // Centred lines centre in the whole cell.
    for (const char* name : {"Lt_S_Title", "Lt_S_CPNAME", "Lt_S_RDNAME"}) {
        ReportItem* it = item(QString::fromLatin1(name));
        it->setLeft(0);
        it->setWidth(frameItem->width());
    }
    // The design's face wins over the one in the settings.
    for (const QString& name : names_) {
        if (name == kFrameItem)
            continue;
        ReportItem* it = item(name);
        QFont f = it->font();
        f.setFamily(runner.design().fontName);
        it->setFont(f);
    }
    // The sender lines are in kLabels, so they appear only in cells that hold a record.
    item(QStringLiteral("Lt_S_MyAdd1"))->text = sender.address1;
    item(QStringLiteral("Lt_S_MyAdd2"))->text = sender.address2;
    item(QStringLiteral("Lt_S_MyName"))->text = sender.name;
}

// kLabels covers the fixed captions and the sender lines; the value items and the frame are not
// affected.
void TicketLayout::enableLabels(bool enabled)
{
    for (const char* name : kLabels)
        item(QString::fromLatin1(name))->setEnabled(enabled);
}

// The labels are hidden and the values cleared first, so a cell past the last row, or one holding
// a row that isn't "D", shows only the frame.
void TicketLayout::printCell(ReportRunner& runner)
{
    enableLabels(false);
    for (const char* name : kValues)
        item(QString::fromLatin1(name))->text.clear();
    // An out-of-range cursor returns without advancing, so every later cell stays blank too.
    if (runner.currentRow < 0 || runner.currentRow >= runner.rows.size())
        return;
    QString& row = runner.rows[runner.currentRow];
    // A bare or quoted "B" row is rewritten to "N" in runner.rows itself, so it prints as a blank
    // cell.
    if (row == QLatin1String("B") || row == QLatin1String("\"B\""))
        row = QStringLiteral("N");
    // Appending 128 commas makes the missing trailing fields of a short row come out empty.
    const QStringList f = CommaTextSplit(row + QString(128, QLatin1Char(',')));
    if (f.value(0) == QLatin1String("D")) {
        enableLabels(true);
        const QStringList& fields = runner.design().fieldNames;
        // Design field i is shown by the item "Lt_S_" plus its name, taking row field i+1 because
        // field 0 is the kind. Example: fields {CARNO, PRICE} with the row "D,A1,500" put "A1" in
        // Lt_S_CARNO and "500" in Lt_S_PRICE. Fields without an item, such as ETCCARD, are
        // skipped.
        for (int i = 0; i < fields.size(); ++i)
            if (ReportItem* it = item(QStringLiteral("Lt_S_") + fields[i]))
                it->text = f.value(i + 1).trimmed();
    }
    // Every row takes one cell, whatever its kind.
    ++runner.currentRow;
}

} // namespace reports
