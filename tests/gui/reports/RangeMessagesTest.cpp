// Range texts that cannot select anything, typed into the real windows: a
// text longer than its column and a number that is none. Each window
// names the range in one message of its own words and runs nothing: no
// preview, no file, no engine error.
#include "gui/main/MainWindow.h"
#include "gui/reports/ReportRunnerFrame.h"

#include "support/StartedMainWindow.h"
#include "support/TestUtil.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kLongNote = QString(20000, QChar(0x3042)); // 20,000 of "あ"

struct RangeCase {
    const char* control; // a range combo box or edit of the window
    QString text;
    const char* message;
};

// The ranges both report windows and both edit windows have.
QList<RangeCase> SharedRanges()
{
    return {
        {"Cb_NOT1", kLongNote, "汎用項目の指定が正しくありません。\n32文字以内で指定して下さい。"},
        {"Cb_NOT2", QString(33, QLatin1Char('n')), "汎用項目の指定が正しくありません。\n32文字以内で指定して下さい。"},
        {"Cb_CAR1", U("1.2.3"), "車両番号の指定が正しくありません。\n'1.2.3' は浮動小数点数ではありません"},
        {"Cb_CAR2", QString(20000, QLatin1Char('9')), "車両番号の指定が正しくありません。\n18桁以内の数値で指定して下さい。"},
        {"Cb_ETC1", QString(40, QLatin1Char('1')), "ETC番号の指定が正しくありません。\n32文字以内で指定して下さい。"},
        {"Cb_GRP2", U("1.2.3 営業"), "ｸﾞﾙｰﾌﾟの指定が正しくありません。\n'1.2.3' は浮動小数点数ではありません"},
    };
}

void SetText(QWidget* window, const RangeCase& c)
{
    QWidget* control = window->findChild<QWidget*>(U(c.control));
    ASSERT_NE(control, nullptr) << c.control;
    if (auto* combo = qobject_cast<QComboBox*>(control))
        combo->setEditText(c.text);
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(c.text);
}

void Clear(QWidget* window, const RangeCase& c)
{
    SetText(window, {c.control, QString(), ""});
}

class RangeMessages : public StartedMainWindow {
protected:
    // Opens a window with BUTTON; for each case, the text goes into its
    // control, RUN presses what would select with it, and exactly the
    // case's message is shown.
    void expectMessages(QPushButton* button, const char* window, const QList<RangeCase>& cases,
                        const std::function<void(QWidget*)>& run)
    {
        const QString opened = OpenModal(button, "Bt_CLS", [&](QWidget* modal) {
            for (const RangeCase& c : cases) {
                SCOPED_TRACE(c.control);
                SetText(modal, c);
                fakes.notifier->shown.clear();
                run(modal);
                EXPECT_EQ(fakes.notifier->texts(), QStringList{U(c.message)});
                Clear(modal, c);
            }
        });
        EXPECT_EQ(opened, U(window));
    }
};

} // namespace

TEST_F(RangeMessages, ReportWindows)
{
    QList<RangeCase> cases = SharedRanges();
    cases << RangeCase{"Cb_ROD1", QString(11, QLatin1Char('r')), "道路名の指定が正しくありません。\n10文字以内で指定して下さい。"}
          << RangeCase{"Cb_COP2", QString(20000, QLatin1Char('c')), "道路会社の指定が正しくありません。\n10文字以内で指定して下さい。"}
          << RangeCase{"Cb_DRV1", U("1-2-3 山田"), "ﾄﾞﾗｲﾊﾞｰの指定が正しくありません。\n'1-2.3' は浮動小数点数ではありません"};
    for (const auto& [button, window] : {std::pair{w->Bt_Output, "TFm_Output"}, {w->Bt_Outpu2, "TFm_Output2"}}) {
        SCOPED_TRACE(window);
        expectMessages(button, window, cases, [](QWidget* modal) {
            auto* frame = modal->findChild<ReportRunnerFrame*>(U("Fr_UPR21"));
            bool asked = false;
            frame->chooseCsvFile = [&](const QString&, const QString&) {
                asked = true;
                return QString();
            };
            auto* csv = modal->findChild<QPushButton*>(U("Bt_CSV"));
            csv->click();
            EXPECT_FALSE(asked) << "the CSV file was asked for";
            EXPECT_TRUE(csv->isEnabled());
        });
    }
}

TEST_F(RangeMessages, EditWindows)
{
    QList<RangeCase> road = SharedRanges();
    road << RangeCase{"Cb_RDC1", kLongNote, "道路名の指定が正しくありません。\n10文字以内で指定して下さい。"};
    const auto load = [](QWidget* modal) { modal->findChild<QPushButton*>(U("Bt_ReadSet"))->click(); };
    expectMessages(w->Bt_Mant2, "TFm_MaintTr2", road, load);
    expectMessages(w->Bt_Maint, "TFm_MaintTrn", SharedRanges(), load);
}
