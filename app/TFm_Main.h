// The main window of the program and the owner of its shared run state.
#pragma once

#include "app/ProgramStart.h"
#include "app/RunState.h"

#include <QMainWindow>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class TFm_Main : public QMainWindow {
    Q_OBJECT
public:
    // args: the command-line parameters without the program path.
    TFm_Main(const QStringList& args, const QString& exeFilePath, QWidget* parent = nullptr);
    ~TFm_Main() override;

    RunState& RS() { return state_; }
    const RunState& RS() const { return state_; }

    // Appends a message to the run log of the day.
    void WriteExecLog(const QString& message);

    // Set when a start-up step ended the program; the exit status follows.
    bool EndRequested() const { return endRequested_; }
    int ExitStatus() const { return exitStatus_; }

    // Controls that other windows read.
    QLineEdit* Ed_URL = nullptr;
    QDateEdit* Dt_Date1 = nullptr;
    QDateEdit* Dt_Date2 = nullptr;
    QComboBox* Cb_CAR1 = nullptr; QComboBox* Cb_CAR2 = nullptr;
    QComboBox* Cb_ETC1 = nullptr; QComboBox* Cb_ETC2 = nullptr;
    QComboBox* Cb_GRP1 = nullptr; QComboBox* Cb_GRP2 = nullptr;
    QComboBox* Cb_DRV1 = nullptr; QComboBox* Cb_DRV2 = nullptr;
    QComboBox* Cb_NOT1 = nullptr; QComboBox* Cb_NOT2 = nullptr;
    QComboBox* Cb_UIDOn = nullptr;
    QLineEdit* Ed_CAROn = nullptr;
    QListWidget* Lx_ID = nullptr;
    QListWidget* Lx_ID2 = nullptr;
    QLineEdit* Ed_SaveD = nullptr;
    QLineEdit* Ed_SaveD2 = nullptr;
    QLineEdit* Ed_FLAG1 = nullptr; QLineEdit* Ed_FLAG2 = nullptr; QLineEdit* Ed_FLAG3 = nullptr;
    QRadioButton* Rb_DFlag1 = nullptr; QRadioButton* Rb_DFlag2 = nullptr;
    QRadioButton* Rb_DFlag3 = nullptr; QRadioButton* Rb_DFlagN = nullptr;
    QCheckBox* Ck_UDdrv = nullptr; QCheckBox* Ck_UDflg = nullptr; QCheckBox* Ck_AddRD = nullptr;
    QCheckBox* Ck_OptCAR = nullptr; QCheckBox* Ck_OptETC = nullptr;
    QPushButton* Bt_ReLoadCAR = nullptr; QPushButton* Bt_ReLoadETC = nullptr;
    QLabel* Lb_NOT = nullptr;
    QLineEdit* Ed_MyAdd1 = nullptr; QLineEdit* Ed_MyAdd2 = nullptr; QLineEdit* Ed_MyName = nullptr;
    QRadioButton* Rb_P_v24 = nullptr; QRadioButton* Rb_P_v25 = nullptr;
    QRadioButton* Rb_P_v26 = nullptr; QRadioButton* Rb_P_v27 = nullptr;
    QRadioButton* Rb_P_DUL = nullptr; QRadioButton* Rb_P_DCL = nullptr;
    QListWidget* Lx_Repdesign = nullptr;
    QPushButton* Bt_Exec = nullptr;
    QLabel* Lb_PgmName = nullptr;
    QLabel* Lb_PgmVer = nullptr;

public slots:
    void FormActivate();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormCreate(const QStringList& args, const QString& exeFilePath);
    void FormDestroy();
    void CreateControls();
    // Ends the program once control is back in the event loop.
    void EndProgram(int status);
    // A message box, or the run log in an unattended run.
    void Report(const QString& text, bool error);

    RunState state_;
    InstanceClaim claim_ = InstanceClaim::Claimed;
    bool endRequested_ = false;
    int exitStatus_ = 0;
    bool destroyed_ = false;
};
