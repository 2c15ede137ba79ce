// A printer that writes its jobs to one PDF file, through Qt's own PDF
// output (no Widgets): for tests and for saving a report as PDF.
#pragma once

#include "platform/Platform.h"

namespace reports {

class PdfFilePrinter : public platform::Printers {
public:
    explicit PdfFilePrinter(QString path, int dpi = 1200) : path_(std::move(path)), dpi_(dpi) {}
    QStringList names() override { return {QStringLiteral("PDF file")}; }
    QString defaultName() override { return QStringLiteral("PDF file"); }
    // The job throws PrintError when the file cannot be written.
    std::unique_ptr<platform::PrintJob> startJob(const QString& title) override;

private:
    QString path_;
    int dpi_;
};

} // namespace reports
