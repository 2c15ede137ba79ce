/*
 * Writes report pages into a PDF file. startJob opens a PdfJob on the configured path, using the
 * paper setup looked up for the current printer name. The job's painter is active from
 * construction until finish, abort or destruction. Failing to open the file, add a page or end
 * painting raises PrintError.
 */
#include "core/reports/engine/PdfPrinter.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace reports {
namespace {

class PdfJob : public platform::PrintJob {
public:
    PdfJob(const QString& path, const platform::PaperSetup& setup, const QString& title, int dpi)
        : writer_(path)
    {
        writer_.setTitle(title);
        writer_.setResolution(dpi);
        // Zero margins make the page layout cover the whole sheet.
        writer_.setPageLayout(QPageLayout(QPageSize(platform::PageSizeId(setup.size)),
                                          setup.orientation == platform::PaperOrientation::Landscape
                                              ? QPageLayout::Landscape : QPageLayout::Portrait,
                                          QMarginsF(0, 0, 0, 0)));
        // Painting begins in the constructor, so a job whose file cannot be opened is never
        // returned.
        if (!painter_.begin(&writer_))
            throw platform::PrintError(QStringLiteral("%1 へ書き込めません。").arg(path));
    }
    // Ending an active painter here ends painting even for a job dropped without finish or abort.
    ~PdfJob() override
    {
        if (painter_.isActive())
            painter_.end();
    }
    QPainter& painter() override { return painter_; }
    int dpiX() const override { return writer_.logicalDpiX(); }
    int dpiY() const override { return writer_.logicalDpiY(); }
    void newPage() override
    {
        if (!writer_.newPage())
            throw platform::PrintError(QStringLiteral("PDF のページを追加できません。"));
    }
    void finish() override
    {
        if (!painter_.end())
            throw platform::PrintError(QStringLiteral("PDF を書き終えられません。"));
    }
    void abort() override
    {
        if (painter_.isActive())
            painter_.end();
    }

private:
    QPdfWriter writer_;
    QPainter painter_;
};

} // namespace

std::unique_ptr<platform::PrintJob> PdfFilePrinter::startJob(const QString& title)
{
    const QString name = currentName();
    return std::make_unique<PdfJob>(path_, paperSetup(name), title, dpi_);
}

} // namespace reports
