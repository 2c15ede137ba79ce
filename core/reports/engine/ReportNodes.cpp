/*
 * Builds and prints the report tree: the node base with its kind rules and edge-aligned layout,
 * the panels (plain bands, grid bands with their single cell, and cell templates) and the text
 * items. Printing starts at a panel's print with a rectangle in page pixels: a band calls
 * beforePrint, prints each enabled child at its bounds shifted by that rectangle, then calls
 * afterPrint; a grid band repeats this for each cell, printing either its cell or the template
 * held in printPanel_. Handlers set the PrintStatus to EndNow to skip a band or cell, or to
 * LineOnly to keep item text from being drawn. Items convert to device pixels only when they draw.
 */
#include "core/reports/engine/ReportNodes.h"

#include "core/reports/engine/ReportError.h"
#include "core/text/Mask.h"

#include <algorithm>
#include <cmath>

namespace reports {
namespace {

// Error texts thrown by the kind and count checks.
const QString kPageOrBand = QStringLiteral("TLightRep上かTLRLayoutPanelにのみ配置できます．");
const QString kNotOnPage = QStringLiteral("TLightRep上には配置できません．");
const QString kOnPanelOnly = QStringLiteral("パネル上にのみ配置できます．");

// Truncates toward zero, so -1.5 gives -1, not -2.
int Trunc(double v) { return int(std::trunc(v)); }

bool IsPanelKind(ReportNode::Kind k)
{
    using K = ReportNode::Kind;
    return k == K::Band || k == K::Grid || k == K::Cell || k == K::CellTemplate;
}

} // namespace

// ---- node ----

ReportNode::ReportNode(Kind kind) : kind_(kind) {}

// Children are deleted last-first; each one erases itself from children_, which ends the loop, and
// asks this node to re-lay out, which from this destructor runs the base alignChildren.
ReportNode::~ReportNode()
{
    while (!children_.empty())
        delete children_.back();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        parent_->requestAlign();
    }
}

// Checks the new parent by kind before any change; a band or item sent to a grid band is
// redirected to the band's cell through adoptingNode, and a null target passes.
void ReportNode::checkParent(ReportNode*& target) const
{
    if (!target)
        return;
    using K = Kind;
    const K to = target->kind_;
    switch (kind_) {
    case K::Band:
        if (to == K::Grid)
            target = target->adoptingNode(kind_);
        else if (to != K::Page && to != K::Band && to != K::Cell && to != K::CellTemplate)
            throw ReportError(kPageOrBand);
        break;
    case K::Grid:
        if (to != K::Page && to != K::Band)
            throw ReportError(kPageOrBand);
        break;
    case K::CellTemplate:
        if (to == K::Page || IsPanelKind(to))
            throw ReportError(kNotOnPage);
        break;
    case K::Item:
        if (to == K::Grid)
            target = target->adoptingNode(kind_);
        else if (!IsPanelKind(to))
            throw ReportError(kOnPanelOnly);
        break;
    case K::Cell:
        break; // made and placed by its grid band only
    case K::Page:
    case K::Frame:
        throw ReportError(kOnPanelOnly);
    }
}

void ReportNode::setParent(ReportNode* newParent)
{
    // A throw here or in the cycle check leaves the node under its old parent.
    checkParent(newParent);
    if (newParent == parent_)
        return;
    // Rejects moving a node under itself or any of its descendants.
    for (ReportNode* p = newParent; p; p = p->parent_)
        if (p == this)
            throw ReportError(kOnPanelOnly);
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        parent_->requestAlign();
    }
    parent_ = newParent;
    if (parent_) {
        // Appended last, so it takes its aligned edge after all existing siblings.
        parent_->children_.push_back(this);
        parent_->requestAlign();
    }
}

// First match in depth-first order: a child, then its whole subtree, then the next child.
ReportNode* ReportNode::findChild(const QString& name) const
{
    for (ReportNode* c : children_) {
        if (c->name_ == name)
            return c;
        if (ReportNode* d = c->findChild(name))
            return d;
    }
    return nullptr;
}

void ReportNode::setBounds(int left, int top, int width, int height)
{
    // Sizes clamp at zero; equal bounds return early, which is what ends layout passes.
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (left == left_ && top == top_ && width == width_ && height == height_)
        return;
    const bool resized = width != width_ || height != height_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (resized)
        requestAlign();
    // During the parent's own layout the parent's aligning_ flag turns this into a no-op.
    if (parent_ && align_ != BandAlign::None)
        parent_->requestAlign();
}

void ReportNode::requestAlign()
{
    // Stops alignChildren from re-entering itself through its children's setBounds calls.
    if (aligning_)
        return;
    aligning_ = true;
    try {
        alignChildren();
    } catch (...) {
        aligning_ = false;
        throw;
    }
    aligning_ = false;
}

void ReportNode::setAlignValue(BandAlign a)
{
    if (a == align_)
        return;
    align_ = a;
    if (parent_)
        parent_->requestAlign();
}

void ReportNode::alignChildren()
{
    // Example: client 185 by 100, a Left band 40 wide gets left 0 and moves r.left to 40; a Right
    // band 30 wide gets left 155; a Client band spans 40 to 155.
    PageRect r = clientArea();
    // Top, bottom, left and right bands take their edge in child order; a
    // client band fills what is left.
    for (BandAlign pass : {BandAlign::Top, BandAlign::Bottom, BandAlign::Left, BandAlign::Right,
                           BandAlign::Client}) {
        for (ReportNode* c : children_) {
            if (c->align_ != pass)
                continue;
            switch (pass) {
            case BandAlign::Top:
                c->setBounds(r.left, r.top, r.width(), c->height_);
                r.top += c->height_;
                break;
            case BandAlign::Bottom:
                c->setBounds(r.left, r.bottom - c->height_, r.width(), c->height_);
                r.bottom -= c->height_;
                break;
            case BandAlign::Left:
                c->setBounds(r.left, r.top, c->width_, r.height());
                r.left += c->width_;
                break;
            case BandAlign::Right:
                c->setBounds(r.right - c->width_, r.top, c->width_, r.height());
                r.right -= c->width_;
                break;
            case BandAlign::Client:
                c->setBounds(r.left, r.top, r.width(), r.height());
                break;
            case BandAlign::None:
                break;
            }
        }
    }
}

QFont ReportNode::font() const
{
    // Inherits from the nearest ancestor whose parentFont_ is off, or the root.
    if (parentFont_ && parent_)
        return parent_->font();
    return font_;
}

QColor ReportNode::fontColor() const
{
    if (parentFont_ && parent_)
        return parent_->fontColor();
    return fontColor_;
}

void ReportNode::setFont(const QFont& font)
{
    // Reads the inherited colour before parentFont_ goes off, so the colour seen stays the same.
    fontColor_ = fontColor();
    font_ = font;
    parentFont_ = false;
}

void ReportNode::setFontColor(const QColor& color)
{
    // Reads the inherited font before parentFont_ goes off, so only the colour changes.
    font_ = font();
    fontColor_ = color;
    parentFont_ = false;
}

// ---- panels ----

ReportPanel::ReportPanel(Kind kind) : ReportNode(kind)
{
    // Default panel size of 185 by 100 page pixels, set before any parent is attached.
    setBounds(0, 0, 185, 100);
}

void ReportPanel::print(ReportCanvas&, const PageRect&, const Scale&) {}

ReportBand::ReportBand(ReportNode* parent) : ReportPanel(Kind::Band)
{
    // Top alignment is set while parentless, so the layout setParent asks of the new parent stacks
    // this band after earlier top bands.
    setAlignValue(BandAlign::Top);
    setParent(parent);
}

void ReportBand::print(ReportCanvas& canvas, const PageRect& rect, const Scale& scale)
{
    PrintStatus status = PrintStatus::Normal;
    // The handler gets status by reference; EndNow skips the children and afterPrint.
    if (beforePrint)
        beforePrint(*this, rect, status);
    if (status == PrintStatus::EndNow)
        return;
    // A handler may add or remove children: walk a copy.
    const std::vector<ReportNode*> kids = children();
    for (ReportNode* c : kids) {
        if (!c->enabled())
            continue;
        // Child bounds are relative to the band and are shifted by the band's page rectangle;
        // scaling waits for the items.
        const PageRect r = c->bounds().translated(rect.left, rect.top);
        // Items receive the status the handler left; nested panels print with their own handlers
        // and no status.
        if (c->kind() == Kind::Item)
            static_cast<ReportElement*>(c)->print(canvas, r, status, scale);
        else if (c->isPanel())
            static_cast<ReportPanel*>(c)->print(canvas, r, scale);
    }
    if (afterPrint)
        afterPrint(*this);
}

CellPanel::CellPanel(Kind kind, GridBand* grid) : ReportPanel(kind), grid_(grid) {}

CellTemplate::CellTemplate(ReportNode* parent) : CellPanel(Kind::CellTemplate, nullptr)
{
    setEnabled(true);
    setParent(parent);
}

CellTemplate::~CellTemplate()
{
    // Unlinks so the grid band keeps no pointer to a destroyed template.
    setGridBand(nullptr);
}

void CellTemplate::setGridBand(GridBand* grid)
{
    if (grid == linked_)
        return;
    // Leaving a grid band drops this template from its list and, if the band was printing it in
    // place of the cell, clears that choice.
    if (linked_) {
        auto& l = linked_->templates_;
        l.erase(std::remove(l.begin(), l.end(), this), l.end());
        if (linked_->printPanel_ == this)
            linked_->printPanel_ = nullptr;
    }
    linked_ = grid;
    if (grid) {
        // Linking twice does not list the template twice; on linking it takes the cell's current
        // size and keeps its position.
        if (std::find(grid->templates_.begin(), grid->templates_.end(), this) == grid->templates_.end())
            grid->templates_.push_back(this);
        setBounds(left(), top(), grid->cell_->width(), grid->cell_->height());
    }
}

GridBand::GridBand(ReportNode* parent) : ReportPanel(Kind::Grid)
{
    // cell_ is assigned before setParent, so the layout that setParent triggers on this band can
    // already size the cell.
    cell_ = new CellPanel(Kind::Cell, this);
    cell_->setParent(this);
    setAlignValue(BandAlign::Top);
    // Sizes the cell once more with top alignment set, before the band is attached anywhere.
    alignChildren();
    setParent(parent);
}

GridBand::~GridBand()
{
    // setGridBand(nullptr) erases the template from templates_, so the loop ends; templates are
    // unlinked here, not deleted.
    while (!templates_.empty())
        templates_.back()->setGridBand(nullptr);
}

ReportNode* GridBand::adoptingNode(Kind)
{
    // Every band or item placed on a grid band goes to its cell.
    return cell_;
}

void GridBand::alignChildren()
{
    // Nothing to lay out until the constructor has made the cell.
    if (!cell_)
        return;
    PageRect r = clientArea();
    // The cell spans one column and one row: a 185-wide band with 3 columns gives a cell 61 wide;
    // with one column or row the cell keeps the client extent.
    if (colCount_ > 1)
        r.right = r.left + width() / colCount_;
    if (rowCount_ > 1)
        r.bottom = r.top + height() / rowCount_;
    cell_->setBounds(r.left, r.top, r.width(), r.height());
    // Linked templates follow the cell's size but keep their own position.
    for (CellTemplate* t : templates_)
        if (t->width() != cell_->width() || t->height() != cell_->height())
            t->setBounds(t->left(), t->top(), cell_->width(), cell_->height());
}

void GridBand::setColCount(int n)
{
    if (n == colCount_)
        return;
    // Each column must get at least 10 page pixels: at width 185, 18 columns pass (185/18 = 10)
    // and 19 throw. n <= 0 is tested first, so no division by zero; on a throw the old count
    // stays.
    if (n <= 0 || width() / n < 10)
        throw ReportError(QStringLiteral("列数が有効範囲を超えています．"));
    colCount_ = n;
    alignChildren();
}

void GridBand::setRowCount(int n)
{
    if (n == rowCount_)
        return;
    // Same rule for rows: a height of 100 allows at most 10.
    if (n <= 0 || height() / n < 10)
        throw ReportError(QStringLiteral("行数が有効範囲を超えています．"));
    rowCount_ = n;
    alignChildren();
}

void GridBand::print(ReportCanvas& canvas, const PageRect& rect, const Scale& scale)
{
    PrintStatus status = PrintStatus::Normal;
    if (beforePrint)
        beforePrint(*this, rect, status);
    if (status == PrintStatus::EndNow)
        return;
    // Vertical walks down each column first, the other directions across each row: with 3 columns
    // and 2 rows, k = 4 is column 1, row 1 across but column 2, row 0 down.
    const int cells = colCount_ * rowCount_;
    for (int k = 0; k < cells; ++k) {
        const bool byColumn = printDirection == PrintDirection::Vertical;
        const int col = byColumn ? k / rowCount_ : k % colCount_;
        const int row = byColumn ? k % rowCount_ : k / colCount_;
        // Cell origins divide the full band size, in 64 bits so col times width cannot overflow
        // int: column 2 of 3 in a 185-wide band starts 370/3 = 123 pixels in.
        const int l = rect.left + int(qint64(col) * width() / colCount_);
        const int t = rect.top + int(qint64(row) * height() / rowCount_);
        const PageRect cellRect{l, t, l + cell_->width(), t + cell_->height()};
        // Reset per cell, so EndNow from a cell handler skips only that cell.
        status = PrintStatus::Normal;
        if (onPrintCell)
            onPrintCell(*this, col, row, cellRect, status);
        if (status == PrintStatus::EndNow)
            continue;
        // A template chosen in printPanel_ prints in place of the cell, with its own handlers and
        // children.
        CellPanel* p = printPanel_ ? static_cast<CellPanel*>(printPanel_) : cell_;
        if (p->beforePrint)
            p->beforePrint(*p, cellRect, status);
        if (status == PrintStatus::EndNow)
            continue;
        const std::vector<ReportNode*> kids = p->children();
        for (ReportNode* c : kids) {
            if (!c->enabled())
                continue;
            const PageRect r = c->bounds().translated(cellRect.left, cellRect.top);
            // Inside a cell only items and plain bands are printed.
            if (c->kind() == Kind::Item)
                static_cast<ReportElement*>(c)->print(canvas, r, status, scale);
            else if (c->kind() == Kind::Band)
                static_cast<ReportPanel*>(c)->print(canvas, r, scale);
        }
        if (p->afterPrint)
            p->afterPrint(*p);
    }
    // Runs once after all cells, and not at all when beforePrint ended the grid.
    if (afterPrint)
        afterPrint(*this);
}

// ---- items ----

ReportElement::ReportElement(ReportNode* parent) : ReportNode(Kind::Item)
{
    // Sized before setParent, whose kind check may throw out of this constructor.
    setBounds(0, 0, 65, 17);
    setParent(parent);
}

void ReportElement::print(ReportCanvas&, const PageRect&, PrintStatus, const Scale&) {}

ReportItem::ReportItem(ReportNode* parent) : ReportElement(parent) {}

void ReportItem::setHMargin(int v)
{
    if (v >= -255 && v <= 255)
        hMargin_ = v;
}

void ReportItem::setVMargin(int v)
{
    if (v >= -255 && v <= 255)
        vMargin_ = v;
}

// At scale 1 Single gives 1, Half 0 and Double 2; at scale 6.25 they become 7, 3 and 12 after
// truncation.
int LineWidth(LineStyle style, double scale)
{
    switch (style) {
    case LineStyle::Single: return Trunc(1.2 * scale);
    case LineStyle::Half: return Trunc(scale / 2);
    case LineStyle::Double: return Trunc(2 * scale);
    case LineStyle::None: break;
    }
    return 0;
}

QString ApplyEditMask(const QString& mask, const QString& text)
{
    // Only the picture counts: the parts after ";" say how the text is kept.
    const QString picture = mask.section(QLatin1Char(';'), 0, 0);
    QString out;
    qsizetype ti = 0;
    int caseMode = 0; // 1 upper, -1 lower
    // Trace: picture "<LL\-0" with text "XY9" gives "xy-9"; '<' lowers the letters, the escaped
    // '-' is literal and '0' takes the '9'.
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar m = picture[i];
        switch (m.unicode()) {
        case '!':
            continue;
        case '>':
            caseMode = 1;
            continue;
        case '<':
            // "<>" cancels case conversion and skips both characters; a lone '<' lowers.
            caseMode = (i + 1 < picture.size() && picture[i + 1] == QLatin1Char('>')) ? 0 : -1;
            if (caseMode == 0)
                ++i;
            continue;
        case '\\':
            // Writes the next picture character literally; a trailing backslash writes nothing.
            if (i + 1 < picture.size())
                out += picture[++i];
            continue;
        case 'L': case 'l': case 'A': case 'a': case 'C': case 'c': case '0': case '9': case '#': {
            // Missing text gives spaces; surplus text is dropped.
            QChar c = ti < text.size() ? text[ti++] : QLatin1Char(' ');
            if (caseMode > 0)
                c = c.toUpper();
            else if (caseMode < 0)
                c = c.toLower();
            out += c;
            continue;
        }
        default:
            out += m;
        }
    }
    return out;
}

QString ReportItem::displayText() const
{
    // An empty mask or empty text comes back unchanged.
    if (displayMask.isEmpty() || text.isEmpty())
        return text;
    bool numeric = true;
    for (QChar c : text)
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('+') && c != QLatin1Char('-')
            && c != QLatin1Char('.'))
            numeric = false;
    if (numeric) {
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (ok)
            return FormatNumberPicture(displayMask, v);
    }
    return ApplyEditMask(displayMask, text);
}

void ReportItem::print(ReportCanvas& canvas, const PageRect& rect, PrintStatus status, const Scale& scale)
{
    // Right and bottom are taken one pixel in before scaling: rect (0,0,65,17) at scale 1 gives R
    // = (0,0,64,16).
    const PageRect R{Trunc(rect.left * scale.x), Trunc(rect.top * scale.y),
                     Trunc((rect.right - 1) * scale.x), Trunc((rect.bottom - 1) * scale.y)};
    if (!transparent)
        canvas.fillRect(R, color);

    // LineOnly and EndNow draw no text; the fill above is drawn for every status.
    if (status == PrintStatus::Normal) {
        const QString shown = displayText();
        if (!shown.isEmpty()) {
            const QFont f = font();
            const int H = canvas.lineHeight(f);
            int flags = wordWrap ? int(Qt::TextWordWrap) : int(Qt::TextSingleLine);
            flags |= alignment == TextAlign::Right ? Qt::AlignRight
                   : alignment == TextAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft;
            flags |= Qt::AlignTop;
            const int hm = Trunc(hMargin_ * scale.x);
            const int vm = Trunc(vMargin_ * scale.y);
            // Wrapped text is measured over R's width less the margin; single-line text counts as
            // one line height.
            const int measured = wordWrap ? canvas.textHeight(f, R.width() - hm, flags, shown) : H;
            PageRect T = R;
            // The margin is taken only from the side the text aligns to.
            if (alignment == TextAlign::Left)
                T.left += hm;
            else if (alignment == TextAlign::Right)
                T.right -= hm;
            switch (layout) {
            case TextLayout::Top: T.top += vm; break;
            // Bottom places the block vm above R.bottom; Center ignores vm.
            case TextLayout::Bottom: T.top = R.bottom - vm - measured; break;
            case TextLayout::Center: T.top += (R.bottom - R.top - measured) / 2; break;
            }
            canvas.drawText(T, flags, shown, f, fontColor());
        }
    }

    if (status == PrintStatus::EndNow)
        return;
    // Borders are offset one scaled pixel left and up, so at scale 2 the left line sits at R.left
    // - 2.
    const int ox = Trunc(scale.x);
    const int oy = Trunc(scale.y);
    auto line = [&](LineStyle style, double s, QPoint a, QPoint b) {
        if (style != LineStyle::None)
            canvas.drawLine(a, b, lineColor, LineWidth(style, s));
    };
    line(lineTop, scale.y, {R.left - ox, R.top - oy}, {R.right, R.top - oy});
    line(lineLeft, scale.x, {R.left - ox, R.top - oy}, {R.left - ox, R.bottom});
    line(lineRight, scale.x, {R.right, R.top - oy}, {R.right, R.bottom});
    line(lineBottom, scale.y, {R.left - ox, R.bottom}, {R.right, R.bottom});
    line(lineDown, scale.y, {R.left - ox, R.top}, {R.right, R.bottom});
    line(lineUp, scale.y, {R.right - ox, R.top}, {R.left, R.bottom});
}

} // namespace reports
