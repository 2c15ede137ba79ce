/*
 * Drives a page through the loop of a print job or a preview, and keeps its size tied to the
 * chosen paper. beginDoc applies the paper set-up, starts a platform print job and builds the
 * printer canvas. printPage then numbers each page and draws the enabled panels, either on that
 * canvas or, for pages outside firstPage..lastPage, on a NullCanvas so the bands' events still
 * run. newPage moves the job on only inside the range, and endDoc finishes the job. A preview
 * draws on the caller's canvas at scale 1 with no job, and a failure during a job goes through
 * abortJob so the state never stays Printing.
 */
#include "core/reports/engine/ReportPage.h"

#include "core/reports/engine/ReportError.h"

#include <cmath>

namespace reports {
namespace {

// Truncates toward zero, so a negative value moves up: -2.5 gives -2.
int Trunc(double v) { return int(std::trunc(v)); }

// Device dots per page pixel: 300 dpi gives 3.125; a dpi of 0 or below falls back to 1.
double DeviceScale(int dpi) { return dpi > 0 ? dpi / 96.0 : 1.0; }

// A4 and None both map to the platform's A4.
platform::PaperSize PlatformPaper(PaperKind k)
{
    switch (k) {
    case PaperKind::B4: return platform::PaperSize::B4;
    case PaperKind::B5: return platform::PaperSize::B5;
    case PaperKind::A3: return platform::PaperSize::A3;
    case PaperKind::A5: return platform::PaperSize::A5;
    case PaperKind::A4:
    case PaperKind::None: break;
    }
    return platform::PaperSize::A4;
}

} // namespace

// Portrait sizes in 96-dpi pixels; None gives an all-zero entry.
PaperInfo PaperTable(PaperKind kind)
{
    switch (kind) {
    case PaperKind::A4: return {794, 1123, 9};
    case PaperKind::B4: return {971, 1376, 12};
    case PaperKind::B5: return {688, 971, 13};
    case PaperKind::A3: return {1123, 1587, 8};
    case PaperKind::A5: return {559, 794, 11};
    case PaperKind::None: break;
    }
    return {};
}

ReportPage::ReportPage() : ReportNode(Kind::Page)
{
    // paper_ starts as A4, so the page begins at A4 portrait size. The printer remembered here is
    // what applyPrinterSettings compares against before it resets the paper set-up.
    setFont(QFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    updatePaperBounds();
    rememberedPrinter_ = platform::printers().currentName();
}

ReportPage::~ReportPage()
{
    // A page destroyed during a job aborts the job instead of leaving it open.
    abortJob();
}

PageRect ReportPage::clientArea() const
{
    // Inside the margins and the page's 1-pixel bevel.
    return {margins_.left + 1, margins_.top + 1, width() - margins_.right - 1,
            height() - margins_.bottom - 1};
}

// Width 794 accepts 396 (792 < 794) and refuses 397. Top and bottom are checked against the width
// too. A margin that is taken re-aligns the bands.
void ReportPage::setMargin(int& margin, int v)
{
    if (v == margin || v <= 0 || v * 2 >= width())
        return;
    margin = v;
    requestAlign();
}

void ReportPage::setPaperSize(PaperKind p)
{
    if (p == paper_)
        return;
    paper_ = p;
    updatePaperBounds();
}

void ReportPage::setOrientation(platform::PaperOrientation o)
{
    if (o == orientation_)
        return;
    orientation_ = o;
    updatePaperBounds();
}

void ReportPage::updatePaperBounds()
{
    // The zero size is replaced by the paper's size in setBounds; with None the page keeps its
    // last size.
    if (paper_ != PaperKind::None)
        setBounds(left(), top(), 0, 0);
}

void ReportPage::setBounds(int left, int top, int width, int height)
{
    // With a paper size, the sheet's size after orientation.
    if (paper_ != PaperKind::None) {
        // The width and height passed in are ignored: A4 landscape always gives 1123 x 794.
        const PaperInfo info = PaperTable(paper_);
        const bool landscape = orientation_ == platform::PaperOrientation::Landscape;
        width = landscape ? info.height : info.width;
        height = landscape ? info.width : info.height;
    }
    ReportNode::setBounds(left, top, width, height);
}

void ReportPage::applyPrinterSettings()
{
    // The paper set-up is reset only when the current printer differs from the one seen last. A
    // failed set-up throws, and paper None hands the set-up to onSetPrinter.
    platform::Printers& printers = platform::printers();
    const QString current = printers.currentName();
    if (current.isEmpty())
        return; // starting the job reports the missing printer
    if (current != rememberedPrinter_) {
        printers.resetPaperSetup(current);
        rememberedPrinter_ = current;
    }
    if (paper_ != PaperKind::None) {
        if (!printers.setPaperSetup(current, {PlatformPaper(paper_), orientation_}))
            throw ReportError(QStringLiteral("用紙設定時にエラーが発生しました．"));
    } else if (onSetPrinter) {
        onSetPrinter(*this);
    }
}

void ReportPage::beginDoc()
{
    if (state_ == State::Printing)
        throw ReportError(QStringLiteral("プリンタは印刷中です．"));
    if (state_ == State::Previewing)
        resetPages();
    // The bad range is corrected before the throw: firstPage 5 with lastPage 3 leaves lastPage at
    // 5.
    if (lastPage != 0 && lastPage < firstPage) {
        lastPage = firstPage;
        throw ReportError(QStringLiteral("印刷ページ範囲が正しくありません．"));
    }
    applyPrinterSettings();
    // A job that cannot start throws here; the page stays idle.
    std::unique_ptr<platform::PrintJob> job = platform::printers().startJob(title);
    // If the canvas cannot be built, the job is aborted before the rethrow, so no job stays open
    // while the state is still idle.
    try {
        printerCanvas_ = canvasFactory_ ? canvasFactory_(*job)
                                        : std::make_unique<PainterCanvas>(job->painter(), job->dpiX(),
                                                                          job->dpiY());
    } catch (...) {
        job->abort();
        throw;
    }
    job_ = std::move(job);
    state_ = State::Printing;
    counter_ = 0;
    // firstPage 0 or 1 with lastPage 0 prints every page, so no null canvas is needed.
    if ((firstPage > 1 || lastPage > 0) && !skip_)
        skip_ = std::make_unique<NullCanvas>();
}

void ReportPage::printPage()
{
    // Only a running job prints; a preview is refused like the idle state.
    if (state_ != State::Printing)
        throw ReportError(QStringLiteral("BeginDocが呼び出されていません．"));
    ++counter_;
    // With firstPage 2 and lastPage 3, pages 1 and 4 onward are outside the range.
    const bool outside = counter_ < firstPage || (lastPage != 0 && counter_ > lastPage);
    try {
        if (outside) {
            if (!skip_) // the range was changed after the job began
                skip_ = std::make_unique<NullCanvas>();
            skip_->pageStarted(counter_);
            // Skipped pages are laid out at scale 1 with no offset, so the print events still
            // consume their data.
            printPanels(*skip_, Scale{}, {});
        } else {
            const Scale scale{DeviceScale(job_->dpiX()), DeviceScale(job_->dpiY())};
            printerCanvas_->pageStarted(counter_);
            printPanels(*printerCanvas_, scale, job_->printableOffset());
        }
    } catch (...) {
        // A page that failed half way must not leave the job open: every
        // later job would be refused as already printing.
        abortJob();
        throw;
    }
}

void ReportPage::newPage()
{
    if (state_ != State::Printing)
        return;
    // With firstPage 2 and lastPage 3, the job gets a new page only after page 2. Page 1 was never
    // sent, and page 3 is the last one.
    if (counter_ >= firstPage && (lastPage == 0 || counter_ < lastPage)) {
        try {
            job_->newPage();
        } catch (...) {
            abortJob();
            throw;
        }
    }
}

void ReportPage::endDoc()
{
    if (state_ == State::Printing) {
        // The job is taken out and the state set to Idle before finish, so a throwing finish still
        // leaves the page idle.
        std::unique_ptr<platform::PrintJob> job = std::move(job_);
        printerCanvas_.reset();
        state_ = State::Idle;
        skip_.reset();
        try {
            job->finish();
        } catch (...) {
            job->abort();
            throw;
        }
    }
    skip_.reset();
}

void ReportPage::abortJob()
{
    // The canvas goes first, because it was built on the job's painter. A preview state is left as
    // it is.
    printerCanvas_.reset();
    if (job_) {
        job_->abort();
        job_.reset();
    }
    skip_.reset();
    if (state_ == State::Printing)
        state_ = State::Idle;
}

void ReportPage::beginPreview()
{
    if (state_ == State::Printing)
        throw ReportError(QStringLiteral("プリンタが印刷中のため、プレビューを開始できません．"));
    state_ = State::Previewing;
    counter_ = 0;
}

void ReportPage::previewPage(ReportCanvas& canvas)
{
    if (state_ != State::Previewing)
        beginPreview();
    // A preview page is cleared to white over the whole sheet, margins included.
    canvas.fillRect({0, 0, width(), height()}, Qt::white);
    ++counter_;
    canvas.pageStarted(counter_);
    printPanels(canvas, Scale{}, {});
}

void ReportPage::resetPages()
{
    if (state_ == State::Printing)
        abortJob();
    state_ = State::Idle;
    counter_ = 0;
}

void ReportPage::printPanels(ReportCanvas& canvas, const Scale& scale, QPoint deviceOffset)
{
    // Distances stay measured from the paper's edge, not from the printable area.
    const int dx = Trunc(deviceOffset.x() / scale.x);
    const int dy = Trunc(deviceOffset.y() / scale.y);
    // The loop works on a copy of the children, so a print event that changes them cannot disturb
    // it. Items placed directly on the page are skipped.
    const std::vector<ReportNode*> kids = children();
    for (ReportNode* c : kids) {
        if (!c->isPanel() || !c->enabled())
            continue;
        static_cast<ReportPanel*>(c)->print(canvas, c->bounds().translated(-dx, -dy), scale);
    }
}

} // namespace reports
