// The preview of a report run: one 96-dpi page image at a time, drawn when
// it is shown, with page navigation, page deletion, printing, CSV and the
// printer menu.
#pragma once

#include <QDialog>
#include <QImage>

class QLabel;
class QMenu;
class QScrollArea;
class QToolButton;
class ReportRunnerFrame;

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreview(ReportRunnerFrame& frame, QWidget* parent = nullptr);

    QToolButton* Bt_First = nullptr;
    QToolButton* Bt_Prev = nullptr;
    QToolButton* Bt_Next = nullptr;
    QToolButton* Bt_Last = nullptr;
    QToolButton* Bt_Delete = nullptr;
    QToolButton* Bt_Undelete = nullptr;
    QToolButton* Bt_Print = nullptr;
    QToolButton* Bt_Csv = nullptr;
    QToolButton* Bt_Close = nullptr;
    QMenu* Pm_Printers = nullptr;
    QScrollArea* Sb_Page = nullptr;
    QLabel* Im_Page = nullptr;

    // The page as shown, with the red cross when it is deleted.
    const QImage& pageImage() const { return image_; }
    // The printer ticked in the menu (its real name), empty when none.
    QString tickedPrinter() const;

    void first();
    void previous();
    void next();
    void last();
    void deletePage();
    void undeletePage();
    void print();
    void saveCsv();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    template <typename Move> void move(Move m);
    void show(const QImage& image);
    void updateButtons();
    void buildPrinterMenu();

    ReportRunnerFrame& frame_;
    QImage image_;
    bool opened_ = false;
};
