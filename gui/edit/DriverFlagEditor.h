// The driver and allocation edit window DriverFlagEditor: lists usage records,
// lets the user change a record's driver, allocate a record to one of the
// three allocation flags by double click, shows how many records (and what
// amount) each flag holds, and saves the listed records as CSV.
#pragma once

#include "gui/edit/UsageEditWindow.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QAction;

// The caption of an allocation flag from its edit text: trimmed, padded and
// cut to 8 bytes, blank pairs made full-width blanks.
QString MaintFlagCaption(const QString& editText);

class DriverFlagEditor : public UsageEditWindow {
    Q_OBJECT
public:
    explicit DriverFlagEditor(ProgramContext& main, QWidget* parent = nullptr);
    ~DriverFlagEditor() override;

    DataGrid* Dg_SumHIST = nullptr;
    QAction* Mn_FRelease = nullptr;

    DbDataset* Qr_USEHIST = nullptr;
    DbDataset* Qr_SumHIST = nullptr;
    DbDataset* Tb_ENTDRVE = nullptr;

    QColor OddColour(bool summary) const { return summary ? sumColours_.odd : colours_.odd; }
    QColor EvenColour(bool summary) const { return summary ? sumColours_.even : colours_.even; }

    // Builds and opens the record query from the criteria, then the summary.
    // A criterion that cannot be read or a database error is reported and
    // leaves the grid empty.
    bool LoadRows() override;
    // Re-runs the summary; a non-empty W (where text) builds a new statement.
    void LoadSummary(const QString& w);
    // Display text of a record-grid field (masks) and of a summary field.
    QString FieldGetText(const QString& field, const QVariant& value) const;
    QString SummaryFieldGetText(const QString& field, const QVariant& value) const;

    // The field of the record-grid column last clicked.
    void Dg_USEHISTCellClick(const QString& field);
    // SENDER Mn_FRelease releases; otherwise allocates to the clicked flag.
    void Dg_USEHISTDblClick(QObject* sender);
    void Mn_FReleaseClick();

protected:
    void PrepareOpening() override;
    QString ColumnTitle(const EditColumn& column) const override;
    QString CsvText(const QString& field, const QVariant& value) const override;

private:
    void BuildSummary();
    void ReadColours();

    EditGridColours sumColours_;
    QStringList flagCaptions_{QString(), QString(), QString()};
    QString clickedField_;
    QString summarySql_;
    QVariantMap params_;
};
