// One sheet of a report in 96-dpi page pixels: its paper, margins and bands,
// and the page loop of a print job or a preview. The page knows nothing about
// data; the caller fills each page in the bands' print events.
#pragma once

#include "core/reports/engine/ReportBands.h"
#include "core/reports/engine/ReportItem.h"
#include "platform/Platform.h"

#include <functional>
#include <memory>

namespace reports {

enum class PaperKind { None, A4, B4, B5, A3, A5 };

struct PaperInfo {
    int width = 0, height = 0; // portrait, 96-dpi pixels
    int deviceCode = 0;        // the printing system's paper code
};
PaperInfo PaperTable(PaperKind kind);

class ReportPage : public ReportNode {
public:
    enum class State { Idle, Printing, Previewing };
    using CanvasFactory = std::function<std::unique_ptr<ReportCanvas>(platform::PrintJob&)>;

    ReportPage();
    ~ReportPage() override;

    int marginTop() const { return margins_.top; }
    int marginBottom() const { return margins_.bottom; }
    // A margin is taken only when it is above 0 and below half the page's
    // width (for top and bottom too); any other value is ignored.
    void setMarginTop(int v) { setMargin(margins_.top, v); }
    void setMarginLeft(int v) { setMargin(margins_.left, v); }
    void setMarginRight(int v) { setMargin(margins_.right, v); }
    void setMarginBottom(int v) { setMargin(margins_.bottom, v); }

    void setPaperSize(PaperKind p);
    platform::PaperOrientation orientation() const { return orientation_; }
    void setOrientation(platform::PaperOrientation o);
    // With a paper size the page keeps the paper's size.
    void setBounds(int left, int top, int width, int height) override;

    QString title;
    // Pages before firstPage and after lastPage are laid out but not printed;
    // lastPage 0 means no upper limit.
    int firstPage = 0;
    int lastPage = 0;
    // Called instead of the paper set-up when the paper size is None.
    std::function<void(ReportPage&)> onSetPrinter;

    State state() const { return state_; }
    int pageNumber() const { return counter_; }

    void beginDoc();
    void printPage();
    void newPage();
    void endDoc();
    void beginPreview();
    void previewPage(ReportCanvas& canvas);
    // Back to idle, page counter 0; a running print job is dropped.
    void resetPages();
    void applyPrinterSettings();

    // Tests draw the printed pages on a canvas of their own.
    void setPrinterCanvasFactory(CanvasFactory f) { canvasFactory_ = std::move(f); }

protected:
    PageRect clientArea() const override;

private:
    void setMargin(int& margin, int v);
    void updatePaperBounds();
    void printPanels(ReportCanvas& canvas, const Scale& scale, QPoint deviceOffset);
    void abortJob();

    struct { int top = 36, left = 36, right = 36, bottom = 36; } margins_;
    PaperKind paper_ = PaperKind::A4;
    platform::PaperOrientation orientation_ = platform::PaperOrientation::Portrait;
    State state_ = State::Idle;
    int counter_ = 0;
    QString rememberedPrinter_;
    std::unique_ptr<platform::PrintJob> job_;
    std::unique_ptr<ReportCanvas> printerCanvas_;
    std::unique_ptr<NullCanvas> skip_;
    CanvasFactory canvasFactory_;
};

} // namespace reports
