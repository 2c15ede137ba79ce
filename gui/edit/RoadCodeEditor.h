// The road-code edit window RoadCodeEditor: lists usage records (a chosen
// period and ranges, or the rows of the last fetch), lets the user correct
// their road code or pick a road name, re-runs the road inference over the
// listed rows and saves them as CSV.
#pragma once

#include "gui/edit/UsageEditWindow.h"

#include <QString>
#include <QStringList>

class QCheckBox;
class QLineEdit;
class RoadEditDataset;

class RoadCodeEditor : public UsageEditWindow {
    Q_OBJECT
public:
    explicit RoadCodeEditor(ProgramContext& main, QWidget* parent = nullptr);
    ~RoadCodeEditor() override;

    // The column lines of this window.
    static const QStringList& EditColumnLines();

    // ---- actions ----------------------------------------------------------------
    void Bt_ReadSetClick() override;
    void Ck_RDCXClick();
    bool LoadRows() override;
    // Also "ROADCD", the roads of this window's own road list.
    void LoadRangeCombo(const QString& kind) override;
    // Re-runs the road inference over the listed rows after a confirmation.
    void Bt_RDCXClick();
    // Puts the current row in edit with this road code; the company follows
    // from ROADMAS. False when the row cannot be edited.
    bool SetRoadCode(const QString& code);

    DbDataset* Records() const;
    QColor OddColour() const { return colours_.odd; }
    QColor EvenColour() const { return colours_.even; }

    // ---- controls ---------------------------------------------------------------
    QComboBox* Cb_RDC1 = nullptr; QComboBox* Cb_RDC2 = nullptr;
    QCheckBox* Ck_RDCX = nullptr;
    QLineEdit* Ed_ICIN = nullptr;
    QLineEdit* Ed_ICOT = nullptr;
    QPushButton* Bt_RDCX = nullptr;

protected:
    void PrepareOpening() override;

private:
    void BuildRoadControls();

    RoadEditDataset* records_ = nullptr;
    DbDataset* roads_ = nullptr;
};
