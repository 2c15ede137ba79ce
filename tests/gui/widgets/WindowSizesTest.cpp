// Every window the program opens fits a client area of 1024 x 700 pixels (a
// 1024 x 768 or 1366 x 768 screen less its panel and the title bar) with
// every control inside it, in the fonts the set-up installs; and each window
// has the frame its kind of window is given.
#include "core/database/Database.h"
#include "gui/main/MainWindow.h"
#include "gui/reports/OutputWindow.h"
#include "gui/reports/ReportRunnerFrame.h"

#include "support/ModalWindow.h"
#include "support/StartedMainWindow.h"
#include "support/TestUtil.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontDatabase>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

const QSize kClientArea(1024, 700);

// Whether W is drawn inside a scrolled viewport (a grid's cells, a scroll
// area's contents): those are reached by scrolling, not by the window's size.
bool Scrolled(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget()); area && area->viewport() == p)
            return true;
    return false;
}

// The visible controls of WINDOW that do not lie wholly inside the window
// and inside every panel around them, by name (or class).
QStringList CutOff(QWidget* window)
{
    QStringList out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisibleTo(window) || Scrolled(w, window))
            continue;
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
            const QRect around = p == window ? window->rect() : QRect(p->mapTo(window, QPoint(0, 0)), p->size());
            if (!around.contains(r)) {
                out << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName())
                           + QStringLiteral(" %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
                break;
            }
            if (p == window)
                break;
        }
    }
    return out;
}

// WINDOW as shown fits the client area, and so does every control in it.
void ExpectFits(QWidget* window, const QString& what)
{
    SCOPED_TRACE(what.toStdString());
    ASSERT_NE(window, nullptr);
    SettleLayouts();
    const QSize size = window->size();
    EXPECT_LE(size.width(), kClientArea.width()) << size.width() << "x" << size.height();
    EXPECT_LE(size.height(), kClientArea.height()) << size.width() << "x" << size.height();
    EXPECT_EQ(CutOff(window), QStringList());
}

class WindowSizes : public StartedMainWindow {
protected:
    void SetUp() override
    {
        StartedMainWindow::SetUp();
        // Lists with long entries, which must not widen the windows.
        for (const char* sql :
             {"insert into ROADMAS (RDCODE,RDNAME,RDCORP) values ('9999999999',"
              "'東京外環自動車道大泉ジャンクションから三郷南インターチェンジまでの区間の全線','1')",
              "insert into CORPMAS (CPCODE,CPNAME) values ('1','東日本高速道路株式会社関東支社管内全線の料金所')",
              "insert into ENTDRVE (DRVERCD,DRVERNM) values (123456,'長谷川左衛門三郎兵衛之助右衛門')"})
            DbExec(w->DbConnection(), U(sql));
    }
};

} // namespace

TEST_F(WindowSizes, SetUpFontsDrawTheJapaneseTexts)
{
    // The sizes below are those of the fonts the set-up installs.
    EXPECT_TRUE(QFontDatabase::families().contains(U("Noto Sans CJK JP"))) << "fonts-noto-cjk is not installed";
}

TEST_F(WindowSizes, MainWindow)
{
    ExpectFits(w.get(), U("TFm_Main"));
}

TEST_F(WindowSizes, EveryWindowOpenedByAButton)
{
    const struct {
        QAbstractButton* button;
        const char* close;
    } cases[] = {
        {w->Bt_DispKitei, "Bt_OK"},   {w->Bt_AbKitei, "Bt_OK"},     {w->Bt_InportL, "Bt_Cancel"},
        {w->Bt_InportD, "Bt_Cancel"}, {w->Bt_InportG, "Bt_Cancel"}, {w->Bt_Delete, "Bt_CLS"},
        {w->Bt_Waribiki, "Bt_CLS"},   {w->Bt_Outpu2, "Bt_CLS"},     {w->Bt_Output, "Bt_CLS"},
        {w->Bt_Maint, "Bt_CLS"},      {w->Bt_Mant2, "Bt_CLS"},
    };
    for (const auto& c : cases) {
        const QString opened = OpenModal(c.button, c.close, [&](QWidget* modal) {
            ExpectFits(modal, c.button->objectName() + QLatin1String(" -> ") + modal->objectName());
        });
        EXPECT_FALSE(opened.isEmpty()) << c.button->objectName().toStdString();
    }
}

TEST_F(WindowSizes, OutputWindowInEveryLayout)
{
    const QString opened = OpenModal(w->Bt_Output, "Bt_CLS", [&](QWidget* modal) {
        auto* output = qobject_cast<OutputWindow*>(modal);
        ASSERT_NE(output, nullptr);
        for (QRadioButton* r : output->LayoutRadios()) {
            r->click();
            ExpectFits(output, r->objectName());
        }
    });
    EXPECT_EQ(opened, U("TFm_Output"));
}

TEST_F(WindowSizes, WindowsShownWhileAFetchOrAReportRuns)
{
    auto* output = w->findChild<OutputWindow*>(U("TFm_Output"));
    ASSERT_NE(output, nullptr);
    const QList<QWidget*> windows{w->findChild<QWidget*>(U("TFm_WebGet"), Qt::FindDirectChildrenOnly),
                                  w->findChild<QWidget*>(U("TFm_DtaCnv"), Qt::FindDirectChildrenOnly),
                                  output->Fr_UPR21->progressWindow()};
    for (QWidget* window : windows) {
        ASSERT_NE(window, nullptr);
        window->show();
        ExpectFits(window, window->objectName());
        window->hide();
    }
}

namespace {

// The title-bar buttons a window asks the window manager for, as its flags
// give them: "s" system menu, "n" minimise, "x" maximise, "c" close, "?"
// help.
QString Buttons(const QWidget* window)
{
    const Qt::WindowFlags f = window->windowFlags();
    QString out;
    const std::pair<Qt::WindowType, char> hints[] = {
        {Qt::WindowSystemMenuHint, 's'},    {Qt::WindowMinimizeButtonHint, 'n'},
        {Qt::WindowMaximizeButtonHint, 'x'}, {Qt::WindowCloseButtonHint, 'c'},
        {Qt::WindowContextHelpButtonHint, '?'}};
    for (const auto& [hint, letter] : hints)
        if (f.testFlag(hint))
            out += QLatin1Char(letter);
    return out;
}

struct Frame {
    const char* window;
    const char* buttons;
    bool fixed;
};

void ExpectFrame(QWidget* window, const Frame& want)
{
    ASSERT_NE(window, nullptr) << want.window;
    SCOPED_TRACE(want.window);
    EXPECT_EQ(window->objectName(), U(want.window));
    EXPECT_TRUE(window->isWindow());
    // Without the customising hint the platform adds buttons of its own.
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::CustomizeWindowHint)
                || window->windowType() == Qt::Dialog);
    EXPECT_EQ(Buttons(window), U(want.buttons));
    if (want.fixed) {
        EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "the window can be resized";
    }
}

class WindowFrames : public StartedMainWindow {};

} // namespace

TEST_F(WindowFrames, MainWindowIsFixedWithTheSystemMenuOnly)
{
    ExpectFrame(w.get(), {"TFm_Main", "sc", true});
}

TEST_F(WindowFrames, WindowsOpenedByButtons)
{
    const struct {
        QAbstractButton* button;
        const char* close;
        Frame frame;
    } cases[] = {
        {w->Bt_DispKitei, "Bt_OK", {"TFm_Kitei", "", true}},
        {w->Bt_InportL, "Bt_Cancel", {"TFm_Inport", "", false}},
        {w->Bt_Delete, "Bt_CLS", {"TFm_Delete", "sc", true}},
    };
    for (const auto& c : cases) {
        const QString opened = OpenModal(c.button, c.close, [&](QWidget* modal) { ExpectFrame(modal, c.frame); });
        EXPECT_EQ(opened, U(c.frame.window));
    }
}

TEST_F(WindowFrames, WindowsOfTheFetch)
{
    const Frame frames[] = {{"TFm_WebGet", "", true}, {"TFm_DtaCnv", "", true}};
    for (const Frame& f : frames)
        ExpectFrame(w->findChild<QWidget*>(U(f.window), Qt::FindDirectChildrenOnly), f);
}
