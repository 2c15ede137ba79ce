// A two-page report printed through the printing system's "PDF" queue
// arrives as a two-page PDF in the queue's output folder, with its text
// still searchable (an office files its statements as these PDFs).
#include "core/reports/engine/ReportFonts.h"
#include "platform/Platform.h"
#include "support/GridReport.h"
#include "support/PdfText.h"

#include "support/TestUtil.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Where the PDF queue puts its files: the "Out" folder of its settings,
// with the user's home folder for ${HOME}.
QString PdfQueueFolder()
{
    QString out = QStringLiteral("${HOME}/PDF");
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (conf.open(QIODevice::ReadOnly)) {
        for (const QByteArray& raw : conf.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.startsWith(QLatin1String("Out ")))
                out = line.mid(4).trimmed();
        }
    }
    out.replace(QLatin1String("${HOME}"), QDir::homePath());
    return out;
}

QString FindPrinted(const QString& folder, const QString& tag)
{
    const QStringList files = QDir(folder).entryList({QStringLiteral("*%1*.pdf").arg(tag)}, QDir::Files);
    return files.isEmpty() ? QString() : QDir(folder).filePath(files.first());
}

} // namespace

TEST(ReportCups, TwoPagesThroughThePdfQueue)
{
    platform::Printers& printers = platform::printers();
    if (!printers.names().contains(QStringLiteral("PDF")))
        GTEST_SKIP() << "no printing-system queue named PDF";
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    reports::InstallReportFontSubstitutes();
    const QString before = printers.currentName();
    ASSERT_TRUE(printers.setCurrent(QStringLiteral("PDF")));

    const QString tag = QStringLiteral("tolvex_%1_%2").arg(QCoreApplication::applicationPid())
                            .arg(QDateTime::currentMSecsSinceEpoch());
    GridReport report(reports::PaperKind::A4, platform::PaperOrientation::Portrait);
    report.print(2, tag);
    printers.setCurrent(before);

    const QString folder = PdfQueueFolder();
    QString file;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(file = FindPrinted(folder, tag)).isEmpty(); }, 60000))
        << "nothing arrived in " << folder.toStdString();
    // The queue writes the file under its final name only when done, but a
    // reader may still race the last bytes: wait until pdfinfo reads it.
    QString info;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {file});
        p.waitForFinished(30000);
        info = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitCode() == 0;
    }, 30000)) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b")))) << info.toStdString();
    const QString text = Nfkc(RunTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}));
    for (const QString& word : {QStringLiteral("履歴一覧表"), QStringLiteral("名古屋")})
        EXPECT_TRUE(text.contains(Nfkc(word))) << word.toStdString() << " not found in:\n" << text.left(400).toStdString();
    QFile::remove(file);
}
