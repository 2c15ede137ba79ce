// The data registration window: shows how far the storing of a fetch has
// come (the storing itself is UsageStore's).
#pragma once

#include "core/fetch/UsageStore.h"

#include <QWidget>

class QLabel;
class QProgressBar;

class StoreProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit StoreProgressWindow(QWidget* parent = nullptr);
    ~StoreProgressWindow() override;

    QLabel* Lb_MSG1 = nullptr;        // current vehicle and date
    QLabel* Lb_MSG2 = nullptr;        // counter
    QProgressBar* ProgressBar1 = nullptr;

    // Empties the window for a storing of `rows` rows.
    void Reset(int rows);
    // One stored row: the running count, its vehicle text and exit date.
    void ShowProgress(int counter, const QString& vehicleText, int udate);
    // The progress of a storing, for UsageStore::Store.
    UsageStore::Progress Progress();

private:
    void FormCreate();
};
