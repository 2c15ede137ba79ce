// The list import window: the file, whether its first line is a title and
// the columns mapped to the table's; the import itself is the core's
// ListImport.
#pragma once

#include "core/masters/ListImport.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

class MasterTablesBinding;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

class ListImportDialog : public QDialog {
    Q_OBJECT
public:
    explicit ListImportDialog(const QSqlDatabase& db, QWidget* parent = nullptr);
    void SetDatabase(const QSqlDatabase& db);

    // Shows the window modally for TABLE with FILE as the import file;
    // true when it closed with OK. FILE comes back as the window left it.
    bool Execute(const QString& table, QString& file);

    // Makes the window (hidden, kept for the program's run) and plugs it
    // into the masters' import buttons.
    static void InstallInto(MasterTablesBinding& masters, QWidget* parent);

    // The file dialog: (parent, caption, start path, filter) → chosen file
    // or empty. Tests put their own in.
    std::function<QString(QWidget*, const QString&, const QString&, const QString&)> openFileDialog;
    // Runs the window modally and returns its result; tests drive it here.
    std::function<int(QDialog&)> runModal;

    // ---- handlers ---------------------------------------------------------------
    void Bt_OpenClick();
    void Rg_FirstClick();
    void Bt_ExecClick();

    // ---- state -------------------------------------------------------------------
    ListImportMapping Mapping() const;
    // 0 "ﾀｲﾄﾙ", 1 "ﾃﾞｰﾀ".
    int FirstIndex() const;
    void SetFirstIndex(int index);

    // ---- controls ----------------------------------------------------------------
    QLabel* Lb_TypeName = nullptr;
    QPushButton* Bt_Open = nullptr;
    QLabel* Lb_FileName = nullptr;
    QGroupBox* Rg_First = nullptr;
    QButtonGroup* Rg_FirstItems = nullptr; // ids 0 and 1
    QWidget* Pn_ENTLIST = nullptr;
    QComboBox* Cb_LETCCARD = nullptr;
    QComboBox* Cb_LCARNO = nullptr;
    QComboBox* Cb_LGROUPID = nullptr;
    QComboBox* Cb_LDRIVER = nullptr;
    QWidget* Pn_ENTGRUP = nullptr;
    QComboBox* Cb_GGROUPCD = nullptr;
    QComboBox* Cb_GGROUPNM = nullptr;
    QWidget* Pn_ENTDRVE = nullptr;
    QComboBox* Cb_DDRVERCD = nullptr;
    QComboBox* Cb_DDRVERNM = nullptr;
    QPushButton* Bt_Exec = nullptr;
    QPushButton* Bt_Cancel = nullptr;

private:
    QList<QComboBox*> VisibleLists() const;
    void ShowFileName();
    void RunImport();

    QSqlDatabase db_;
    QString table_;
    QString file_;
};
