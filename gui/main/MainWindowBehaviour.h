// The main window's own behaviour: the checks when a tab is left, the proxy
// and PDF switches, the settings tree, the flag and note captions, folder
// choosers, link labels, the tab colours, the hidden editing of the
// configuration file, the terms of use and the buttons that open the other
// windows. Owned by the main window and made after its controls.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>

#include <functional>

class MasterTables;
class QLabel;
class QPainter;
class QRect;
class QTabBar;
class QWidget;
class TermsOfUseDialog;
class MainWindow;

// A colour value $00BBGGRR (any flag in the top byte is ignored).
QColor ColorFromBgr(quint32 value);

// Fill and text colour ($BBGGRR) of the active tab of one page control.
struct TabColors {
    quint32 fill = 0;
    quint32 text = 0;
};
enum class PageControl { Main, Entry, RoadM };
TabColors TabColorsFor(const QString& productCode, PageControl pages);

// What is wrong with the proxy settings (host already trimmed, the port as
// typed), or the empty text.
QString ProxySettingProblem(const QString& host, const QString& portText);
// What is wrong with the usage-certificate folder as typed, or the empty text.
QString PdfFolderProblem(const QString& folderText);

class MainWindowBehaviour : public QObject {
    Q_OBJECT
public:
    explicit MainWindowBehaviour(MainWindow& window);
    ~MainWindowBehaviour() override;
    MainWindowBehaviour(const MainWindowBehaviour&) = delete;
    MainWindowBehaviour& operator=(const MainWindowBehaviour&) = delete;

    // The master tables once they exist; leaving the settings tab applies
    // their pending edits and the note caption titles the card grid.
    void SetMasters(MasterTables* masters) { masters_ = masters; }

    // ---- windows opened by the buttons (the program's assembly gives them) ----
    std::function<void()> openOutput = [] {};
    std::function<void()> openOutput2 = [] {};
    std::function<void()> openWaribiki = [] {};
    std::function<void()> openDelete = [] {};
    std::function<void(const QString& mode)> openMaintTrn = [](const QString&) {};
    std::function<void(const QString& mode)> openMaintTr2 = [](const QString&) {};
    // The note caption for the windows that show it too.
    std::function<void(const QString& caption)> noteCaptionChanged = [](const QString&) {};

    // ---- seams -----------------------------------------------------------------------
    // The folder browser: the chosen folder, empty when cancelled.
    std::function<QString(QWidget* parent, const QString& prompt, const QString& start)> chooseFolder;
    // Shows the terms window modally and gives its result (QDialog::Accepted
    // or Rejected).
    std::function<int(TermsOfUseDialog& dialog)> runTermsDialog;
    // Ends the program once control is back in the event loop.
    std::function<void(int status)> endProgram;

    // ---- handlers ---------------------------------------------------------------------
    // Bt_Output, Bt_Outpu2, Bt_Maint, Bt_Mant2 and Bt_Waribiki.
    void Bt_OutputClick(QObject* sender);
    void Bt_WaribikiClick();
    void Bt_DeleteClick();
    void Bt_CloseClick();

    // The checks for leaving the current tab of Pg_Main; false refuses the
    // change. Runs before every change the user makes with mouse or keys.
    bool Pg_MainChanging();
    // A change of Pg_Main as the user would make it: checked first.
    bool SelectMainTab(int index);

    // Draws one tab of Pg_Main, Pg_Entry or Pg_RoadM.
    void Pg_MainDrawTab(QTabBar* control, QPainter& painter, int index, const QRect& rect, bool active);

    // Shows the terms; true when accepted (stored as "ANSWER"). Declining
    // ends the program.
    bool ShowTermsOfUse();
    void Bt_DispKiteiClick() { ShowTermsOfUse(); }
    void Bt_AbKiteiClick() { ShowTermsOfUse(); }

    void Cb_NoteNmExit();
    // Ed_FLAG1..3, Ed_MyAdd1, Ed_MyAdd2, Ed_MyName.
    void Ed_FLAG1Change(QObject* sender);
    void Tv_ConfigClick();
    void Bt_IniEditClick();
    // Bt_SaveD2, Bt_PDFSaveD and their edits.
    void Bt_F_SaveDClick(QObject* sender);
    void Bt_PDF_OpenDirClick();
    void Lb_PgmSiteClick(QLabel* label);
    void Ck_ProxyClick();
    void Ck_PDFGetClick();
    void Ed_CAROnExit();

    // The seven link labels in the link colour of the run state.
    void ApplyLinkColors();
    QList<QLabel*> LinkLabels() const;
    // The configuration file beside the executable (hidden editing).
    QString ConfigurationFile() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool TabBarEvent(QTabBar* bar, QEvent* event);
    bool OtherTabReachable(int step, bool wrap) const;
    void PaintTabs(QTabBar* bar, const QRect& area);
    PageControl PagesOf(const QTabBar* bar) const;
    void LeaveSettingsTab();

    MainWindow& main_;
    MasterTables* masters_ = nullptr;
};
