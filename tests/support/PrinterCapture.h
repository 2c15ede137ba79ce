// A recording canvas for a page's printer. The page frees its printer canvas
// when the job ends, so the drawing calls are handed to the test's list then.
#pragma once

#include "core/reports/engine/RecordingCanvas.h"

class PrinterCapture : public reports::RecordingCanvas {
public:
    explicit PrinterCapture(QList<Op>* out, int dpiX = 96, int dpiY = 96)
        : RecordingCanvas(dpiX, dpiY), out_(out)
    {
    }
    ~PrinterCapture() override { *out_ += ops; }

private:
    QList<Op>* out_;
};
