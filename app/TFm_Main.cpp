#include "app/TFm_Main.h"
#include "app/Version.h"

TFm_Main::TFm_Main(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("TOL-VEX!(%1)").arg(QLatin1String(kProgramVersion)));
    resize(800, 600);
}

TFm_Main::~TFm_Main() = default;
