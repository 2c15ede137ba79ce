// The terms-of-use window: the terms text, a request to read it, and the
// two answers. Made for one showing and freed afterwards.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TermsOfUseDialog : public QDialog {
    Q_OBJECT
public:
    // OWNER is the main window; the window itself is centred on the screen.
    explicit TermsOfUseDialog(QWidget* owner = nullptr);

    // The terms text as stored, and the maker's name and contact address
    // written in it, which stand for the running product's own.
    static QString storedTermsText();
    static QString storedMakerName();
    static QString storedContactAddress();

    // Puts the product's maker and contact address in place of the stored
    // ones, line by line. An empty replacement leaves the stored name.
    void replaceNames(const QString& makerName, const QString& contactAddress);

    QLabel* Lb_Title = nullptr;
    QPlainTextEdit* Mm_Kyodaku = nullptr;
    QLabel* Lb_Guide = nullptr;
    QPushButton* Bt_OK = nullptr;      // "同意する": accepted
    QPushButton* Bt_Cancel = nullptr;  // "同意しない": rejected

protected:
    void keyPressEvent(QKeyEvent* e) override;
};
