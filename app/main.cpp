/*
 * Creates the application, shows the main window and runs the event loop.
 */
#include "app/TFm_Main.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TFm_Main w;
    w.show();
    return app.exec();
}
