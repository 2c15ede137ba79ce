#include "gui/edit/HistoryPurgeDialog.h"

#include "gui/widgets/WindowLayout.h"

#include "core/files/AtomicFile.h"

#include "core/database/Database.h"
#include "core/base/Clock.h"
#include "core/text/CsvUtil.h"
#include "core/text/DateUtil.h"
#include "core/base/Errors.h"
#include "core/text/Sjis.h"
#include "platform/Platform.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace {

const QString kCountSql = QStringLiteral("select count(*) from USEHIST where UDATE<=:UDATE");
const QString kSelectSql = QStringLiteral("select * from USEHIST where UDATE<=:UDATE");
const QString kDeleteSql = QStringLiteral("delete from USEHIST where UDATE<=:UDATE");
const QString kCr = QStringLiteral("\r");

// "　対象 yyyy年 m月以前" (with its leading full-width space).
QString targetText(int year, int month)
{
    return QStringLiteral("　対象 %1年 %2月以前").arg(year, 4, 10, QLatin1Char('0')).arg(month);
}

QDate firstOfMonth(const QDate& d)
{
    return QDate(d.year(), d.month(), 1);
}

// First day of the month that today moved back by the years and months lies in.
QDate monthsBack(int years, int months)
{
    return firstOfMonth(DateOf(DateAddYmd(-years, -months, 0, ToDateTime(Clock::Today()))));
}

bool askYes(const QString& text)
{
    return platform::notifier().show(platform::Notifier::Kind::Warning, text,
                                     platform::Notifier::Buttons::YesNo,
                                     platform::Notifier::Answer::No)
        == platform::Notifier::Answer::Yes;
}

} // namespace

int PurgeBoundary(int year, int month)
{
    return YmdMonthEnd(year * 10000 + month * 100 + 1, QStringLiteral("yyyymmdd"));
}

QString PurgeAgeWarning(int year, int month)
{
    const QDate c(year, month, 1);
    if (c == firstOfMonth(Clock::Today()))
        return QStringLiteral("当月ﾃﾞｰﾀを指定しています。");
    if (c >= monthsBack(0, 3))
        return QStringLiteral("3ヶ月以内のﾃﾞｰﾀを指定しています。");
    if (c >= monthsBack(0, 6))
        return QStringLiteral("6ヶ月以内のﾃﾞｰﾀを指定しています。");
    if (c >= monthsBack(1, 0))
        return QStringLiteral("1年以内のﾃﾞｰﾀを指定しています。");
    return QStringLiteral("1年以上前のﾃﾞｰﾀを指定しています。");
}

QString PurgeBackupFileName(int year, int month, const QDateTime& now)
{
    return QStringLiteral("%1%2以前ﾃﾞｰﾀ").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'))
        + now.toString(QStringLiteral("_yyMMdd_HHmm")) + QStringLiteral("処理分.CSV");
}

void AppendBackupLines(const QString& path, const QStringList& lines)
{
    // The file is replaced whole: a full disk leaves it as it was, never
    // with half a line at its end.
    AppendFileAtomically(path, SjisLinesToFile(lines), QStringLiteral("ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙに書き込めません。") + kCr + path);
}

HistoryPurgeDialog::HistoryPurgeDialog(DbGetter db, FolderGetter saveFolder, QString fallbackFolder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      db_(std::move(db)), saveFolder_(std::move(saveFolder)), fallbackFolder_(std::move(fallbackFolder))
{
    buildUi();
    FormCreate();
}

HistoryPurgeDialog::HistoryPurgeDialog(QSqlDatabase db, FolderGetter saveFolder, QString fallbackFolder, QWidget* parent)
    : HistoryPurgeDialog(DbGetter([db] { return db; }), std::move(saveFolder), std::move(fallbackFolder), parent)
{
}

void HistoryPurgeDialog::buildUi()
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
    for (QPushButton* b : {Bt_REF, Bt_DEL, Bt_CLS}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, b] { Bt_DELClick(b); });
    }
    top->addLayout(buttons);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void HistoryPurgeDialog::FormCreate()
{
    const QDate d = DateOf(DateAddYmd(-1, 0, 0, ToDateTime(firstOfMonth(Clock::Today()))));
    Ed_Year->setValue(d.year());
    Ed_Month->setValue(d.month());
    Ck_BakupCSV->setChecked(true);
}

int HistoryPurgeDialog::Execute()
{
    adjustSize();
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    return exec();
}

void HistoryPurgeDialog::Bt_DELClick(QObject* sender)
{
    if (sender == Bt_CLS) {
        close();
        return;
    }
    try {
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
    if (mode == QLatin1String("REF"))
        refer(year, month);
    else if (mode == QLatin1String("DEL"))
        purge(year, month);
}

void HistoryPurgeDialog::refer(int year, int month)
{
    const QVariant n = DbScalar(db_(), kCountSql, {{QStringLiteral("UDATE"), PurgeBoundary(year, month)}});
    platform::notifier().info(QStringLiteral("対象 %1年 %2月以前 対象件数 %3件あります。")
                                  .arg(year, 4, 10, QLatin1Char('0'))
                                  .arg(month)
                                  .arg(n.isValid() ? n.toInt() : 0));
}

QString HistoryPurgeDialog::backupFolder() const
{
    const QString candidate = saveFolder_ ? saveFolder_() : QString();
    if (!candidate.isEmpty() && QFileInfo(candidate).isDir())
        return candidate;
    return fallbackFolder_;
}

QString HistoryPurgeDialog::BackupPath() const
{
    return QDir(backupFolder())
        .filePath(PurgeBackupFileName(Ed_Year->value(), Ed_Month->value(), Clock::Now()));
}

void HistoryPurgeDialog::purge(int year, int month)
{
    const QString target = targetText(year, month);
    if (!askYes(PurgeAgeWarning(year, month) + kCr + QStringLiteral("削除してもよろしいですか？") + kCr + kCr
                + target)
        || !askYes(QStringLiteral("【最終確認】ﾃﾞｰﾀ削除を開始します。") + kCr + kCr + target + kCr + kCr
                   + QStringLiteral("削除してもよろしいですか？"))) {
        platform::notifier().info(QStringLiteral("削除処理は取消されました。"));
        return;
    }

    const QSqlDatabase db = db_();
    const QVariantMap params{{QStringLiteral("UDATE"), PurgeBoundary(year, month)}};
    const bool backup = Ck_BakupCSV->isChecked();
    const QString path = backup ? BackupPath() : QString();
    int written = 0;
    {
        // The backup is read in the same transaction as the delete, so it
        // holds exactly the rows that go.
        DbTransaction tx(db);
        if (backup) {
            QStringList lines;
            {
                QSqlQuery q = DbExec(db, kSelectSql, params);
                const QSqlRecord rec = q.record();
                QList<int> columns;
                for (int i = 0; i < rec.count(); ++i)
                    if (rec.fieldName(i).compare(QLatin1String("GDATTIM"), Qt::CaseInsensitive) != 0)
                        columns << i;
                while (q.next()) {
                    QString line;
                    for (int i : columns)
                        line += CsvQuote(q.value(i).toString()) + QLatin1Char(',');
                    lines << line;
                }
            }
            if (!lines.isEmpty()) {
                AppendBackupLines(path, lines);
                written = int(lines.size());
                lastBackupPath_ = path;
            }
        }
        DbExec(db, kDeleteSql, params);
        tx.commit();
    }

    QString text = QStringLiteral("対象 %1年 %2月以前のﾃﾞｰﾀ削除が完了しました。")
                       .arg(year, 4, 10, QLatin1Char('0'))
                       .arg(month);
    if (written > 0 && QFileInfo::exists(path))
        text += kCr + kCr + QStringLiteral("%1件が %2 に保存されました。").arg(written).arg(path);
    platform::notifier().info(text);
}
