/*
 * Runs a modal dialog that counts or deletes usage history up to a chosen year and month; the work
 * itself is done by CountPurgeRows and PurgeHistory. Every button goes through Bt_DELClick, which
 * either closes the dialog or calls RunAction with "REF" or "DEL" and shows any TvError. The
 * connection is fetched through db_ on each action, so a getter can follow the current connection.
 * FormCreate preselects the current month one year back and ticks the backup box.
 */
#include "gui/edit/HistoryPurgeDialog.h"

#include "gui/widgets/WindowLayout.h"

#include "core/base/Clock.h"
#include "core/base/Errors.h"
#include "core/edit/HistoryPurge.h"
#include "core/text/DateUtil.h"
#include "platform/Platform.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString kCr = QStringLiteral("\r");

// "　対象 yyyy年 m月以前" (with its leading full-width space).
QString targetText(int year, int month)
{
    return QStringLiteral("　対象 %1年 %2月以前").arg(year, 4, 10, QLatin1Char('0')).arg(month);
}

bool askYes(const QString& text)
{
    return platform::notifier().show(platform::Notifier::Kind::Warning, text,
                                     platform::Notifier::Buttons::YesNo,
                                     platform::Notifier::Answer::No)
        == platform::Notifier::Answer::Yes;
}

} // namespace

HistoryPurgeDialog::HistoryPurgeDialog(DbGetter db, FolderGetter saveFolder, QString fallbackFolder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      db_(std::move(db)), saveFolder_(std::move(saveFolder)), fallbackFolder_(std::move(fallbackFolder))
{
    BuildUi();
    FormCreate();
}

// Wraps the fixed connection in a getter that returns it on every call.
HistoryPurgeDialog::HistoryPurgeDialog(QSqlDatabase db, FolderGetter saveFolder, QString fallbackFolder, QWidget* parent)
    : HistoryPurgeDialog(DbGetter([db] { return db; }), std::move(saveFolder), std::move(fallbackFolder), parent)
{
}

void HistoryPurgeDialog::BuildUi()
{
    setObjectName(QStringLiteral("TFm_Delete"));
    setModal(true);

    auto* top = new QVBoxLayout(this);
    WindowLayout::Outer(top);
    top->addWidget(new QLabel(QStringLiteral("利用履歴ﾃﾞｰﾀを削除します。"), this));

    auto* grid = new QGridLayout;
    WindowLayout::Nested(grid);
    const WindowLayout::MonthRow period = WindowLayout::MakeMonthRow(this, QStringLiteral("月以前"));
    Ed_Year = period.year;
    Ed_Month = period.month;
    grid->addWidget(new QLabel(QStringLiteral("削除期間"), this), 0, 0);
    grid->addLayout(period.row, 0, 1);

    Ck_BakupCSV = new QCheckBox(QStringLiteral("CSV形式のﾌｧｲﾙに削除対象ﾃﾞｰﾀを書き出します。"), this);
    Ck_BakupCSV->setObjectName(QStringLiteral("Ck_BakupCSV"));
    grid->addWidget(new QLabel(QStringLiteral("ﾊﾞｯｸｱｯﾌﾟ"), this), 1, 0);
    grid->addWidget(Ck_BakupCSV, 1, 1);
    top->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    WindowLayout::Nested(buttons);
    Bt_REF = new QPushButton(QStringLiteral("件数照会"), this);
    Bt_REF->setObjectName(QStringLiteral("Bt_REF"));
    Bt_DEL = new QPushButton(QStringLiteral("削除"), this);
    Bt_DEL->setObjectName(QStringLiteral("Bt_DEL"));
    Bt_CLS = new QPushButton(QStringLiteral("閉じる"), this);
    Bt_CLS->setObjectName(QStringLiteral("Bt_CLS"));
    buttons->addStretch();
    // All three buttons share one handler, which tells them apart by sender. With autoDefault off,
    // pressing Enter does not press Delete or any other button.
    for (QPushButton* b : {Bt_REF, Bt_DEL, Bt_CLS}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, b] { Bt_DELClick(b); });
    }
    top->addLayout(buttons);
    // The dialog size follows the layout and cannot be changed by the user.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void HistoryPurgeDialog::FormCreate()
{
    const QDate today = Clock::Today();
    // Takes the first day of the current month and moves it back one year, so month M of year Y
    // preselects month M of year Y−1.
    const QDate d = DateOf(DateAddYmd(-1, 0, 0, ToDateTime(QDate(today.year(), today.month(), 1))));
    Ed_Year->setValue(d.year());
    Ed_Month->setValue(d.month());
    Ck_BakupCSV->setChecked(true);
}

int HistoryPurgeDialog::Execute()
{
    // Sized and centred before the modal loop starts.
    adjustSize();
    WindowLayout::CentreOnScreen(this);
    return exec();
}

void HistoryPurgeDialog::Bt_DELClick(QObject* sender)
{
    if (sender == Bt_CLS) {
        close();
        return;
    }
    try {
        // Only the delete button reaches the "DEL" branch, since close has returned already and
        // the reference button maps to "REF".
        RunAction(sender == Bt_REF ? QStringLiteral("REF") : QStringLiteral("DEL"));
    } catch (const TvError& e) {
        // Errors must not travel through Qt's event loop; show them here.
        platform::notifier().error(e.message());
    }
}

void HistoryPurgeDialog::RunAction(const QString& mode)
{
    const int year = Ed_Year->value();
    const int month = Ed_Month->value();
    // Any other mode does nothing.
    if (mode == QLatin1String("REF"))
        Refer(year, month);
    else if (mode == QLatin1String("DEL"))
        Purge(year, month);
}

void HistoryPurgeDialog::Refer(int year, int month)
{
    const int n = CountPurgeRows(db_(), year, month);
    platform::notifier().info(QStringLiteral("対象 %1年 %2月以前 対象件数 %3件あります。")
                                  .arg(year, 4, 10, QLatin1Char('0'))
                                  .arg(month)
                                  .arg(n));
}

QString HistoryPurgeDialog::BackupPath() const
{
    // With no folder getter an empty folder is passed, and PurgeBackupPath chooses between it and
    // fallbackFolder_. The current time goes in, so the path depends on when it is asked for.
    return PurgeBackupPath(saveFolder_ ? saveFolder_() : QString(), fallbackFolder_, Ed_Year->value(),
                           Ed_Month->value(), Clock::Now());
}

void HistoryPurgeDialog::Purge(int year, int month)
{
    const QString target = targetText(year, month);
    // Two confirmations, both defaulting to No. A No to the first skips the second, and either No
    // cancels with a notice.
    if (!askYes(PurgeAgeWarning(year, month) + kCr + QStringLiteral("削除してもよろしいですか？") + kCr + kCr
                + target)
        || !askYes(QStringLiteral("【最終確認】ﾃﾞｰﾀ削除を開始します。") + kCr + kCr + target + kCr + kCr
                   + QStringLiteral("削除してもよろしいですか？"))) {
        platform::notifier().info(QStringLiteral("削除処理は取消されました。"));
        return;
    }

    // When the box is unticked, an empty path is passed.
    const QString path = Ck_BakupCSV->isChecked() ? BackupPath() : QString();
    const HistoryPurgeResult result = PurgeHistory(db_(), {year, month, path});
    const int written = result.backedUp;
    // Updated only when rows were actually written, so LastBackupPath keeps the earlier path after
    // a purge without backup.
    if (written > 0)
        lastBackupPath_ = path;

    QString text = QStringLiteral("対象 %1年 %2月以前のﾃﾞｰﾀ削除が完了しました。")
                       .arg(year, 4, 10, QLatin1Char('0'))
                       .arg(month);
    // The saved count and path are reported only when the file exists.
    if (written > 0 && QFileInfo::exists(path))
        text += kCr + kCr + QStringLiteral("%1件が %2 に保存されました。").arg(written).arg(path);
    platform::notifier().info(text);
}
