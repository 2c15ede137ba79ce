// The usage-history output window TFm_Output: period, ranges, allocation
// filter, print format and options, then print, preview or report CSV. It
// also previews the rows of the last fetch for the fetch run.
#pragma once

#include "gui/reports/ReportCriteriaPanel.h"

#include "core/reports/output/OutputCriteria.h"
#include "core/reports/ticket/TicketLayout.h"

#include <QDialog>
#include <memory>

#include <array>
#include <functional>

class ProgramContext;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class ReportRunnerFrame;

class OutputWindow : public QDialog, public ReportCriteriaControls {
    Q_OBJECT
public:
    explicit OutputWindow(ProgramContext& main, QWidget* parent = nullptr);
    ~OutputWindow() override;

    // Opens the window modally; returns when it is closed.
    void Execute();
    // Everything Execute does before the window is shown; false when the
    // window must not open (no printer at all: the program ends).
    bool Open();

    // One run: "PRN", "PRV", "CSV"; a mode with "GETLIST" previews the rows
    // of the last fetch in the main window's layout. Errors are shown.
    void RunReport(const QString& mode);

    // The controls read once into the report's criteria.
    reports::OutputCriteria Criteria() const;

    // ---- handlers ---------------------------------------------------------------
    void Rb_P_v24Click();
    void Rb_FuriAllClick();
    void Bt_PRNClick(QObject* sender);

    // ---- controls (the criteria are the shared panel's) --------------------------
    QRadioButton *Rb_P_v24 = nullptr, *Rb_P_v27 = nullptr, *Rb_P_v25 = nullptr, *Rb_P_v26 = nullptr;
    QRadioButton *Rb_FmtTicket1 = nullptr, *Rb_FmtCalc = nullptr;
    // The detail and summary format radios in the order of reports::OutputFormat.
    std::array<QRadioButton*, reports::kOutputFormatCount> Rb_Fmt{};
    QComboBox* Cb_K2_Sel = nullptr;
    QComboBox* Cb_K2_Val = nullptr;
    QCheckBox* Ck_Page = nullptr;
    QCheckBox* Ck_Last = nullptr;
    QPushButton *Bt_PRN = nullptr, *Bt_PRV = nullptr, *Bt_CSV = nullptr, *Bt_CLS = nullptr;
    QWidget *Pn_P_Fmt = nullptr, *Pn_FmtD = nullptr, *Pn_FmtC = nullptr;

    QRadioButton* FormatRadio(reports::OutputFormat f) const { return Rb_Fmt[size_t(f)]; }
    QList<QRadioButton*> LayoutRadios() const; // v24, v27, v25, v26, ticket, summary
    // Ends the program once control is back in the event loop (a seam for tests).
    std::function<void()> endProgram;

    // FormClose: the layout kept for the next opening.
    void done(int result) override;

private:
    void Build();
    // The first showing: the format panels take the room they keep whatever
    // they show.
    void ArrangeFormatPanels();
    void SetLayoutRadio(QRadioButton* radio);
    QRadioButton* CheckedLayoutRadio() const;
    // Leaves the four detail layouts unchecked (a ticket or summary choice stays).
    void UncheckDetailLayouts();

    ProgramContext& main_;
    bool opened_ = false;
    QButtonGroup* layoutGroup_ = nullptr;
    // The ticket's template cell, its geometry read from the settings once.
    std::unique_ptr<reports::TicketLayout> ticket_;
};
