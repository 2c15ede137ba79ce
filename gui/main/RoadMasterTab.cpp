/*
 * Runs the road-master page of the main window. It refreshes the company, road, toll-gate and
 * original-name datasets as their tabs are shown, and filters roads by the chosen company and
 * gates by the chosen road. It also exports, deletes and collects the masters from a road site.
 * Each handler catches TvError and shows it, so no error leaves through the event loop. After SQL
 * changes, the affected datasets are refreshed with their labels kept. Collection waits for its
 * requests with progress in the status bar, and the page's buttons stay disabled meanwhile.
 */
#include "gui/main/RoadMasterTab.h"

#include "core/base/Errors.h"
#include "core/files/Shell.h"
#include "core/masters/MasterTables.h"
#include "core/masters/RoadMasterExport.h"
#include "core/roadsite/RoadSiteCollector.h"
#include "gui/main/MainWindow.h"
#include "platform/Platform.h"

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

// The timeout starts at kRoadSiteTimeoutMs, and each collection passes it on.
RoadMasterTab::RoadMasterTab(MainWindow& window)
    : QObject(&window), main_(window), roadSiteTimeoutMs_(kRoadSiteTimeoutMs)
{
    connect(main_.Pg_RoadM, &QTabWidget::currentChanged, this, [this] { Pg_RoadMChange(); });
    connect(main_.Cb_CORPMAS, &QComboBox::currentTextChanged, this, [this] { Cb_CORPMASChange(); });
    connect(main_.Cb_ROADMAS, &QComboBox::currentTextChanged, this, [this] { Cb_ROADMASChange(); });
    connect(main_.Bt_MakeCSV_RD, &QPushButton::clicked, this, [this] { Bt_MakeCSV_RDClick(); });
    connect(main_.Bt_DeleteRD, &QPushButton::clicked, this, [this] { Bt_DeleteRDClick(); });
    connect(main_.Bt_GetRdInfo, &QPushButton::clicked, this, [this] { Bt_GetRdInfoClick(); });
    // A label has no clicked signal, so releases on it are caught in eventFilter.
    main_.Lb_DoraPura->installEventFilter(this);
}

void RoadMasterTab::Pg_RoadMChange()
{
    MasterTables& m = main_.Masters();
    QWidget* page = main_.Pg_RoadM->currentWidget();
    // Pages other than these four map to null.
    DbDataset* ds = page == main_.Tb_RDM_Corp ? m.Tbl_CORPMAS
                  : page == main_.Tb_RDM_Road ? m.Tbl_ROADMAS
                  : page == main_.Tb_RDM_IC   ? m.Tbl_ICMAS
                  : page == main_.Tb_RDM_ORIC ? m.Tbl_ORICMAS
                                           : nullptr;
    try {
        MasterTables::RefreshKeepLabels(ds);
    } catch (const TvError& e) {
        // Errors must not travel through Qt's event loop; show them here.
        platform::notifier().error(e.message());
    }
}

void RoadMasterTab::Filter(DbDataset* dataset, const QString& table, const QString& text, const QString& column)
{
    if (!dataset)
        return;
    QString code;
    // RoadFilterCondition turns the chosen text into a condition on COLUMN and returns the code it
    // found through the pointer. ApplyRoadFilter then applies both to the dataset.
    const QString condition = RoadFilterCondition(text, column, &code);
    try {
        ApplyRoadFilter(dataset, table, condition, code);
    } catch (const TvError& e) {
        platform::notifier().error(e.message());
    }
}

void RoadMasterTab::Cb_CORPMASChange()
{
    // Choosing a company filters ROADMAS by RDCORP, just as choosing a road filters ICMAS by
    // ICROAD.
    Filter(main_.Masters().Tbl_ROADMAS, QStringLiteral("ROADMAS"), main_.Cb_CORPMAS->currentText(),
           QStringLiteral("RDCORP"));
}

void RoadMasterTab::Cb_ROADMASChange()
{
    Filter(main_.Masters().Tbl_ICMAS, QStringLiteral("ICMAS"), main_.Cb_ROADMAS->currentText(), QStringLiteral("ICROAD"));
}

void RoadMasterTab::Done(const QPushButton* button)
{
    // The completion notice names the button by its caption.
    platform::notifier().info(QStringLiteral("【") + button->text() + QStringLiteral("】処理を完了しました。"));
}

void RoadMasterTab::Bt_MakeCSV_RDClick()
{
    try {
        ExportRoadMasters(main_.DbConnection(), main_.State().DataFolder, main_.State().ExeFolder);
    } catch (const TvError& e) {
        platform::notifier().error(e.message());
        // On failure the error is shown and the completion notice is skipped.
        return;
    }
    Done(main_.Bt_MakeCSV_RD);
}

void RoadMasterTab::Bt_DeleteRDClick()
{
    MasterTables& m = main_.Masters();
    try {
        DeleteRoadMasters(main_.DbConnection());
        // Companies, roads and gates are refreshed after the delete. A failure in any of them
        // stops the rest and skips the notice.
        for (DbDataset* ds : {m.Tbl_CORPMAS, m.Tbl_ROADMAS, m.Tbl_ICMAS})
            MasterTables::RefreshKeepLabels(ds);
    } catch (const TvError& e) {
        platform::notifier().error(e.message());
        return;
    }
    Done(main_.Bt_DeleteRD);
}

void RoadMasterTab::Bt_GetRdInfoClick()
{
    // The requests wait in local event loops: the page's buttons stay off
    // meanwhile so that nothing starts twice or empties the tables midway.
    if (collecting_)
        return;
    collecting_ = true;
    const QList<QPushButton*> buttons{main_.Bt_MakeCSV_RD, main_.Bt_DeleteRD, main_.Bt_GetRdInfo};
    for (QPushButton* b : buttons)
        b->setEnabled(false);

    const RunState& rs = main_.State();
    RoadSiteOptions options;
    options.siteUrl = rs.RoadSiteUrl;
    options.timeoutMs = roadSiteTimeoutMs_;
    if (rs.DebugMode)
        options.debugFolder = rs.DataFolder;
    // The window may go while a request waits; nothing of it is touched
    // after that.
    QPointer<RoadMasterTab> alive(this);
    // The status bar is tracked separately, so progress stops writing to it once it is gone.
    QPointer<QStatusBar> status = main_.StatusBar1;
    auto progress = [status](int done, int total, const QString& what) {
        if (status)
            status->showMessage(QStringLiteral("(%1/%2) %3").arg(done).arg(total).arg(what));
    };

    bool finished = false;
    const QSqlDatabase db = main_.DbConnection();
    try {
        // When no list came back, nothing is refreshed and no notice is shown, but the buttons are
        // still enabled again below.
        const bool gotList = CollectRoadSite(db, options, progress).gotList;
        // If the tab was destroyed during the wait, return at once without touching the buttons or
        // the flag.
        if (!alive)
            return;
        if (gotList) {
            MasterTables& m = main_.Masters();
            for (DbDataset* ds : {m.Tbl_CORPMAS, m.Tbl_ROADMAS, m.Tbl_ICMAS})
                MasterTables::RefreshKeepLabels(ds);
            finished = true;
        }
    } catch (const TvError& e) {
        platform::notifier().error(e.message());
    }
    if (!alive)
        return;
    status->clearMessage();
    for (QPushButton* b : buttons)
        b->setEnabled(true);
    // Cleared only after the buttons are back on, so a new collection can start.
    collecting_ = false;
    if (finished)
        Done(main_.Bt_GetRdInfo);
}

void RoadMasterTab::Lb_DoraPuraClick()
{
    QLabel* label = main_.Lb_DoraPura;
    // Opens the label's text through the shell, then recolors it with the visited link color,
    // converted from BGR by ColorFromBgr.
    ShellOpen(label->text());
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, ColorFromBgr(main_.State().LinkColors.visited));
    label->setPalette(p);
}

bool RoadMasterTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == main_.Lb_DoraPura && event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        // Only a left-button release inside the label counts, so pressing and then dragging off it
        // cancels the click.
        if (me->button() == Qt::LeftButton && main_.Lb_DoraPura->rect().contains(me->position().toPoint()))
            Lb_DoraPuraClick();
    }
    // The event is always passed on, never consumed.
    return QObject::eventFilter(watched, event);
}
