/*
 * Keeps the report node tree: each node owns its children through raw pointers, checks by kind
 * where it may be attached, and lays out the children whose align value is set. Layout goes
 * through requestAlign, which runs the virtual alignChildren under a re-entry guard; setBounds,
 * setParent, setAlignValue and destruction all ask for it, so moving or resizing an aligned child
 * re-lays out its parent. A node's font and font colour come from up the parent chain until the
 * node sets its own.
 */
#include "core/reports/engine/ReportNode.h"

#include "core/reports/engine/ReportError.h"

#include <algorithm>

namespace reports {
namespace {

// Error texts thrown by checkParent and setParent.
const QString kPageOrBand = QStringLiteral("TLightRep上かTLRLayoutPanelにのみ配置できます．");
const QString kNotOnPage = QStringLiteral("TLightRep上には配置できません．");
const QString kOnPanelOnly = QStringLiteral("パネル上にのみ配置できます．");

bool IsPanelKind(ReportNode::Kind k)
{
    using K = ReportNode::Kind;
    return k == K::Band || k == K::Grid || k == K::Cell || k == K::CellTemplate;
}

} // namespace

ReportNode::ReportNode(Kind kind) : kind_(kind) {}

ReportNode::~ReportNode()
{
    // Each child's destructor erases itself from children_, so taking back() repeatedly empties
    // the list; each removal asks this node to re-lay out, and from this destructor that runs the
    // base alignChildren.
    while (!children_.empty())
        delete children_.back();
    // Detaching lets the parent drop its pointer to this node and re-lay out its remaining
    // children.
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        parent_->requestAlign();
    }
}

// Applies the kind rules before anything changes and may rewrite TARGET: a band or item put on a
// grid band is sent to whatever that band's adoptingNode returns. A null target, meaning detach,
// passes.
void ReportNode::checkParent(ReportNode*& target) const
{
    if (!target)
        return;
    using K = Kind;
    const K to = target->kind_;
    // Band: onto a page, band, cell or cell template. Grid: onto a page or band. Cell template:
    // onto no page and no panel. Item: onto any panel. Page and frame take no parent.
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
    // Runs first, so a throw leaves the node under its old parent.
    checkParent(newParent);
    // Compared after redirection: putting an item again on the grid band whose cell already holds
    // it does nothing.
    if (newParent == parent_)
        return;
    // Walking up from the new parent and meeting this node means the move would make a cycle,
    // which is rejected.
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
        // Appended last, so among aligned siblings it takes its edge after all existing ones.
        parent_->children_.push_back(this);
        parent_->requestAlign();
    }
}

// Depth-first: each child is tested before its own subtree, so the first match in child order wins
// even over a shallower node in a later sibling.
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
    // Negative sizes clamp to zero; an unchanged rectangle returns at once, which ends layout when
    // alignChildren hands back the same bounds.
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (left == left_ && top == top_ && width == width_ && height == height_)
        return;
    const bool resized = width != width_ || height != height_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    // A size change re-lays out this node's own children; a move alone does not.
    if (resized)
        requestAlign();
    // An aligned node tells its parent; during the parent's own alignChildren this returns at once
    // because the parent's aligning_ is set.
    if (parent_ && align_ != BandAlign::None)
        parent_->requestAlign();
}

void ReportNode::requestAlign()
{
    // Re-entry guard: the setBounds calls made inside alignChildren would otherwise start the same
    // layout again.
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
    // Example in a 185 by 100 client area: a Top band of height 20 gets top 0 and moves r.top to
    // 20; a Bottom band of height 30 gets top 70 and moves r.bottom to 70; a Client band then
    // spans 20 to 70.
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
    // Walks up while parentFont_ is on; a node without a parent uses its own font_.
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
    // The inherited colour is frozen before parentFont_ goes off, so only the font changes in
    // effect; reversing these lines would drop the colour back to fontColor_.
    fontColor_ = fontColor();
    font_ = font;
    parentFont_ = false;
}

void ReportNode::setFontColor(const QColor& color)
{
    // Same ordering for the font: the inherited one is kept so that only the colour changes.
    font_ = font();
    fontColor_ = color;
    parentFont_ = false;
}

} // namespace reports
