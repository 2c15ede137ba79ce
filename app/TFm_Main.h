// The main window of the program.
#pragma once

#include <QMainWindow>

class TFm_Main : public QMainWindow {
    Q_OBJECT
public:
    explicit TFm_Main(QWidget* parent = nullptr);
    ~TFm_Main() override;
};
