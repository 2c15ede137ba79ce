// The output window over a usage database: its controls and opening, the
// stored layout, a report CSV run, a range that is no number, and the
// preview of the last fetch's rows.
#include "gui/fetch/FetchRunUi.h"
#include "program/ProgramAssembly.h"
#include "core/reports/engine/ReportFonts.h"
#include "gui/reports/OutputWindow.h"
#include "gui/reports/ReportPreview.h"
#include "gui/reports/ReportRunnerFrame.h"

#include "support/EditWindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using reports::OutputFormat;

namespace {

class OutputWindowTest : public EditWindowFixture {
protected:
    QString data;

    void SetUp() override
    {
        EditWindowFixture::SetUp();
        data = tmp.path() + U("/data");
        QDir().mkpath(data);
        main->State().DataFolder = data;
        for (const char* sql : {"insert into ENTLIST (ETCCARD,CARNO,GROUPID) values ('1111',7,1)",
                                "insert into ENTLIST (ETCCARD,CARNO,GROUPID) values ('2222',1234,1)",
                                "insert into ENTGRUP (GROUPCD,GROUPNM) values (1,'営業部')"})
            udb.exec(U(sql));
        const struct {
            int car, date;
            const char* card;
            bool fetched;
        } rows[] = {{7, 20240501, "1111", true}, {7, 20240502, "1111", false}, {1234, 20240503, "2222", true}};
        for (const auto& r : rows)
            udb.exec(U("insert into USEHIST (CARNO,ETCCARD,UDATE,UTIME,ICIN,ICOUT,PRICE,PRICEB,UMONTH,FLAG1,FLAG2,"
                       "FLAG3,GDATTIM) values (:C,:K,:D,'10:00','東京','横浜',1000,1300,202405,'','','',:G)"),
                     {{U("C"), r.car}, {U("K"), U(r.card)}, {U("D"), r.date},
                      {U("G"), r.fetched ? fetchTime : fetchTime.addDays(-3)}});
    }

    QString setting(const char* key) const { return IniReadString(U("CONFIG"), U(key), U("<none>"), data); }
};

} // namespace

TEST_F(OutputWindowTest, ControlsAndOpening)
{
    AssembleProgram(*main);
    auto* w = main->findChild<OutputWindow*>(U("TFm_Output"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), main->windowTitle() + U(" = ﾃﾞｰﾀ抽出"));
    for (const char* name : {"Fr_UPR21", "Dt_Date1", "Dt_Date2", "Cb_CAR1", "Cb_ROD2", "Lb_NOT", "Rb_FuriAll",
                             "Rb_FuriSel", "Ck_FLAG1", "Ck_FLAGm", "Rb_P_v24", "Rb_P_v27", "Rb_P_v25", "Rb_P_v26",
                             "Rb_FmtTicket1", "Rb_FmtCalc", "Rb_FmtCar", "Rb_FmtDRVF", "Rb_FmtGrpMS", "Rb_FmtCorpRS",
                             "Cb_K2_Sel", "Cb_K2_Val", "Ck_Page", "Ck_Last", "Bt_PRN", "Bt_PRV", "Bt_CSV", "Bt_CLS",
                             "Pn_FmtD", "Pn_FmtC", "Pn_Furi", "Pn_P_Fmt", "Gb_Print"})
        EXPECT_NE(w->findChild<QWidget*>(U(name)), nullptr) << name;

    IniWriteString(U("CONFIG"), U("PRT_FMT"), U("2"), data);
    main->Ed_FLAG1->setText(U(" 営業 "));
    main->Ed_FLAG2->clear();
    main->Ed_FLAG3->clear();
    ASSERT_TRUE(w->Open());
    EXPECT_TRUE(w->Rb_P_v26->isChecked());
    EXPECT_TRUE(w->FormatRadio(OutputFormat::CarFlag)->isHidden()); // only with the extended layout
    EXPECT_EQ(w->Ck_FLAG1->text(), U("営業"));
    EXPECT_FALSE(w->Ck_FLAG1->isHidden());
    EXPECT_TRUE(w->Ck_FLAG2->isHidden());
    EXPECT_FALSE(w->Ck_FLAGm->isHidden());
    EXPECT_TRUE(w->Rb_FuriSel->isEnabled());
    EXPECT_FALSE(w->Ck_FLAG1->isEnabled()); // 全て chosen
    QStringList cars;
    for (int i = 0; i < w->Cb_CAR1->count(); ++i)
        cars << w->Cb_CAR1->itemText(i);
    EXPECT_EQ(cars, (QStringList{QString(), U("   7"), U("1234")}));
    // The second key's choices are the extended-2 car design's columns.
    EXPECT_GE(w->Cb_K2_Val->findText(U("道路名=RDNAME")), 1);
    EXPECT_EQ(w->Cb_K2_Sel->itemText(0), U("---"));

    w->Rb_P_v25->click();
    EXPECT_FALSE(w->FormatRadio(OutputFormat::CarFlag)->isHidden());
    w->Rb_FmtCalc->click();
    EXPECT_TRUE(w->FormatRadio(OutputFormat::CarSum)->isChecked());
    EXPECT_FALSE(w->Ck_Page->isChecked());
    EXPECT_TRUE(w->Pn_FmtD->isHidden());
    w->done(0);
    EXPECT_EQ(setting("PRT_FMT"), QString()); // the summary is not kept
    ASSERT_TRUE(w->Open());
    EXPECT_TRUE(w->Rb_P_v24->isChecked());

    // An unknown stored layout leaves none of the four checked.
    IniWriteString(U("CONFIG"), U("PRT_FMT"), U("9"), data);
    ASSERT_TRUE(w->Open());
    for (QRadioButton* r : {w->Rb_P_v24, w->Rb_P_v27, w->Rb_P_v25, w->Rb_P_v26})
        EXPECT_FALSE(r->isChecked()) << r->objectName().toStdString();
}

TEST_F(OutputWindowTest, CsvRunAndARangeThatIsNoNumber)
{
    OutputWindow w(*main);
    ASSERT_TRUE(w.Open());
    w.Dt_Date1->setDate(QDate(2024, 5, 1));
    w.Dt_Date2->setDate(QDate(2024, 5, 31));
    const QString file = tmp.path() + U("/out.csv");
    w.Fr_UPR21->chooseCsvFile = [&](const QString&, const QString&) { return file; };
    w.Bt_CSV->click();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().count("\r\n"), 4); // the headings and three records
    EXPECT_EQ(setting("CSV-SAVE"), tmp.path());
    EXPECT_EQ(setting("PRINTER"), U("PDF"));

    fakes.notifier->shown.clear();
    w.Cb_CAR1->setEditText(U("1-2"));
    w.Bt_PRV->click();
    ASSERT_EQ(fakes.notifier->texts().size(), 1);
    EXPECT_TRUE(fakes.notifier->texts()[0].startsWith(U("車両番号"))) << fakes.notifier->texts()[0].toStdString();
    EXPECT_TRUE(w.Bt_PRV->isEnabled());
}

TEST_F(OutputWindowTest, FetchedListPreviewBeforeTheWindowWasOpened)
{
    IniWriteString(U("CONFIG"), U("PRINTER"), U("Laser 9"), data);
    IniWriteString(U("CONFIG"), U("CSV-SAVE"), U("/srv/csv"), data);
    main->Rb_P_v26->setChecked(true);
    OutputWindow w(*main);
    ASSERT_TRUE(w.Rb_P_v27->isChecked());

    QString design, title;
    int details = 0;
    w.Fr_UPR21->previewShown = [&](ReportPreview& p) {
        design = w.Fr_UPR21->runner().design().id;
        title = w.Fr_UPR21->runner().title;
        for (const QString& row : w.Fr_UPR21->runner().rows)
            details += reports::RowKind(row) == U("D");
        p.reject();
    };
    w.RunReport(U("PRV-GETLIST"));
    EXPECT_EQ(design, U("TOLVEX-CX2"));
    EXPECT_EQ(title, U("ETC利用履歴一覧表(取得ﾘｽﾄ)"));
    EXPECT_EQ(details, 2);
    EXPECT_EQ(setting("PRINTER"), U("Laser 9"));
    EXPECT_EQ(setting("CSV-SAVE"), U("/srv/csv"));
    EXPECT_TRUE(w.Rb_P_v27->isChecked()); // the window's own choice is back

    // A run that fails still gives the choice back.
    w.Rb_FmtCalc->click();
    main->SetDbConnection(QSqlDatabase());
    fakes.notifier->shown.clear();
    w.RunReport(U("PRV-GETLIST"));
    EXPECT_EQ(fakes.notifier->shown.size(), 1);
    EXPECT_TRUE(w.Rb_FmtCalc->isChecked());
    EXPECT_TRUE(w.FormatRadio(OutputFormat::CarSum)->isChecked());
}

TEST_F(OutputWindowTest, NoPrinterAtAllEndsTheProgram)
{
    IniWriteString(U("CONFIG"), U("PRINTER"), U("@@NONE@@"), data);
    OutputWindow w(*main);
    int ended = 0;
    w.endProgram = [&] { ++ended; };
    EXPECT_FALSE(w.Open());
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(fakes.notifier->texts(), QStringList{U("ﾌﾟﾘﾝﾀｰが存在しません。ﾌﾟﾛｸﾞﾗﾑを終了します。")});
}

TEST_F(OutputWindowTest, AStoredFetchPreviewsItsRowsUnlessUnattended)
{
    AssembleProgram(*main);
    auto* run = main->findChild<FetchRunUi*>();
    auto* w = main->findChild<OutputWindow*>(U("TFm_Output"));
    ASSERT_NE(run, nullptr);
    ASSERT_NE(w, nullptr);
    QStringList titles;
    w->Fr_UPR21->previewShown = [&](ReportPreview& p) {
        titles << w->Fr_UPR21->runner().title;
        p.reject();
    };
    run->Stored(0);
    EXPECT_EQ(titles, QStringList{U("ETC利用履歴一覧表(取得ﾘｽﾄ)")});
    main->State().UnattendedRun = true;
    run->Stored(0);
    EXPECT_EQ(titles.size(), 1);
}

// The ticket radio prints the records as tickets: nine cells a page, the
// user's address and name from the main window.
TEST_F(OutputWindowTest, TicketRadioLaysTheRecordsOutAsTickets)
{
    main->Ed_MyName->setText(U("東京運送株式会社"));
    OutputWindow w(*main);
    ASSERT_TRUE(w.Open());
    w.Dt_Date1->setDate(QDate(2024, 5, 1));
    w.Dt_Date2->setDate(QDate(2024, 5, 31));
    w.Rb_FmtTicket1->click();
    QString design;
    int details = 0, rows = 0, cells = 0;
    w.Fr_UPR21->previewShown = [&](ReportPreview& p) {
        design = w.Fr_UPR21->runner().design().id;
        cells = w.Fr_UPR21->runner().cells();
        rows = int(w.Fr_UPR21->runner().rows.size());
        for (const QString& row : w.Fr_UPR21->runner().rows)
            details += reports::RowKind(row) == U("D");
        p.reject();
    };
    w.Bt_PRV->click();
    EXPECT_EQ(design, U("TOLVEX-TC1"));
    EXPECT_EQ(cells, 9);
    EXPECT_EQ(details, 3);
    // Padded to whole pages of nine cells (a page per car when the window
    // breaks pages by car).
    EXPECT_GE(rows, 9);
    EXPECT_EQ(rows % 9, 0);
}

// The preview of a month's detail list as the user sees it; the picture goes
// to screenshots/ for the README.
TEST_F(OutputWindowTest, PreviewPictureOfADetailList)
{
    reports::InstallReportFontSubstitutes();
    const char* gates[][2] = {{"東京", "横浜青葉"}, {"浦和本線", "川口"}, {"大井松田", "御殿場"}, {"練馬", "所沢"}};
    for (int i = 0; i < 30; ++i)
        udb.exec(U("insert into USEHIST (CARNO,ETCCARD,UDATE,UTIME,ICIN,ICOUT,PRICE,PRICEB,UMONTH,FLAG1,FLAG2,"
                   "FLAG3,GDATTIM) values (:C,:K,:D,:T,:I,:O,:P,:P,202405,'','','',:G)"),
                 {{U("C"), i % 3 ? 7 : 1234}, {U("K"), i % 3 ? U("1111") : U("2222")}, {U("D"), 20240504 + i % 20},
                  {U("T"), QStringLiteral("%1:%2").arg(7 + i % 12, 2, 10, QLatin1Char('0')).arg(i * 7 % 60, 2, 10, QLatin1Char('0'))},
                  {U("I"), U(gates[i % 4][0])}, {U("O"), U(gates[i % 4][1])}, {U("P"), 620 + 110 * (i % 9)},
                  {U("G"), fetchTime.addDays(-3)}});
    OutputWindow w(*main);
    ASSERT_TRUE(w.Open());
    w.Dt_Date1->setDate(QDate(2024, 5, 1));
    w.Dt_Date2->setDate(QDate(2024, 5, 31));
    bool shown = false;
    w.Fr_UPR21->previewShown = [&](ReportPreview& p) {
        shown = true;
        p.showNormal();
        p.resize(1100, 820);
        const QString folder = QDir::currentPath() + U("/screenshots");
        QDir().mkpath(folder);
        EXPECT_TRUE(p.grab().save(folder + U("/report-preview.png")));
        p.reject();
    };
    w.Bt_PRV->click();
    EXPECT_TRUE(shown);
}

// The format panels come and go with the layout chosen, and nothing else
// moves: every control that stays keeps its place under the mouse, the
// window gives up the panels' height for the ticket and takes it back for a
// list or a summary, and the button row keeps to the window's bottom.
TEST_F(OutputWindowTest, ALayoutChoiceMovesNothingThatStays)
{
    OutputWindow w(*main);
    ASSERT_TRUE(w.Open());
    w.show();
    SettleLayouts();
    const QList<QWidget*> buttons{w.Bt_PRN, w.Bt_PRV, w.Bt_CSV, w.Bt_CLS};
    // Where each shown control stands: buttons from the bottom edge, the
    // rest from the top.
    const auto places = [&] {
        QMap<QWidget*, QPoint> at;
        for (QWidget* c : w.findChildren<QWidget*>()) {
            if (!c->isVisible())
                continue;
            const QPoint p = c->mapTo(&w, QPoint(0, 0));
            at[c] = buttons.contains(c) ? QPoint(p.x(), w.height() - p.y()) : p;
        }
        return at;
    };
    const auto choose = [&](QRadioButton* r) {
        QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(8, r->height() / 2));
        SettleLayouts();
        EXPECT_TRUE(r->isChecked()) << r->objectName().toStdString();
    };
    // Every control shown both before and now stands where it stood.
    const auto expectStill = [&](const QMap<QWidget*, QPoint>& before) {
        const QMap<QWidget*, QPoint> now = places();
        for (auto it = now.begin(); it != now.end(); ++it) {
            if (before.contains(it.key())) {
                EXPECT_EQ(it.value(), before.value(it.key())) << it.key()->objectName().toStdString();
            }
        }
        return now;
    };

    ASSERT_TRUE(w.Rb_P_v24->isChecked());
    ASSERT_TRUE(w.Pn_FmtD->isVisible());
    const QMap<QWidget*, QPoint> list = places();
    const int listHeight = w.height();

    choose(w.Rb_FmtTicket1);
    EXPECT_FALSE(w.Pn_FmtD->isVisible());
    EXPECT_FALSE(w.Pn_FmtC->isVisible());
    EXPECT_LE(w.height(), listHeight - w.Pn_FmtD->height());
    const QMap<QWidget*, QPoint> ticket = expectStill(list);
    // Only what the panels hold went.
    for (QWidget* c : list.keys())
        EXPECT_TRUE(ticket.contains(c) || w.Pn_FmtD->isAncestorOf(c) || c == w.Pn_FmtD)
            << c->objectName().toStdString();

    // The summary's panel, the extended list's with its three allocation
    // formats more, the normal list's: the window as tall as with the list.
    for (QRadioButton* r : {w.Rb_FmtCalc, w.Rb_P_v25, w.Rb_P_v24}) {
        SCOPED_TRACE(r->objectName().toStdString());
        choose(r);
        EXPECT_EQ(w.height(), listHeight);
        expectStill(list);
    }
    EXPECT_EQ(places().size(), list.size());
}
