// A scripted user for the program itself (linked with program/main.cpp):
// once the start-up is done it opens the usage-history purge, chooses the
// month of TOLVEX_PURGE_MONTH (yyyymm) with the backup ticked and answers
// every question with Yes. The purge's result stays on screen until
// "CLOSE" comes on standard input; then the user answers OK and closes the
// windows. It reports on standard output, one line each: "BOX <text>" when
// a message box shows, "YES" or "OK" when it is answered. Nothing else of
// the program changes, its signal handling included, and it reads the
// program's own settings file.
#include "core/settings/Ini.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSocketNotifier>
#include <QSpinBox>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

void Say(QString line)
{
    line.replace(QLatin1Char('\r'), QStringLiteral(" / ")).replace(QLatin1Char('\n'), QStringLiteral(" / "));
    std::fputs(line.toUtf8().append('\n').constData(), stdout);
    std::fflush(stdout);
}

class ScriptedUser : public QObject {
public:
    explicit ScriptedUser(QObject* parent) : QObject(parent) { listen(); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Show || !o->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(o);
        if (auto* box = qobject_cast<QMessageBox*>(w))
            answer(box);
        else if (w->objectName() == QLatin1String("TFm_Main") && !main_)
            startWhenReady(main_ = w, 0);
        else if (w->objectName() == QLatin1String("TFm_Delete"))
            QTimer::singleShot(0, w, [w] { purge(w); });
        return false;
    }

private:
    // The start-up runs from a call queued when the window shows; the
    // purge button is pressed once it has run and given the controls back.
    void startWhenReady(QWidget* main, int tries)
    {
        QTimer::singleShot(tries == 0 ? 0 : 20, main, [this, main, tries] {
            auto* button = main->findChild<QPushButton*>(QStringLiteral("Bt_Delete"));
            if (tries > 0 && button && button->isEnabled()) {
                button->click();
                return;
            }
            if (tries > 1000) {
                Say(QStringLiteral("NOT STARTED"));
                QCoreApplication::exit(3);
                return;
            }
            startWhenReady(main, tries + 1);
        });
    }

    static void purge(QWidget* window)
    {
        const int month = qEnvironmentVariableIntValue("TOLVEX_PURGE_MONTH");
        window->findChild<QSpinBox*>(QStringLiteral("Ed_Year"))->setValue(month / 100);
        window->findChild<QSpinBox*>(QStringLiteral("Ed_Month"))->setValue(month % 100);
        window->findChild<QCheckBox*>(QStringLiteral("Ck_BakupCSV"))->setChecked(true);
        window->findChild<QPushButton*>(QStringLiteral("Bt_DEL"))->click();
    }

    void answer(QMessageBox* box)
    {
        Say(QStringLiteral("BOX ") + box->text());
        QPointer<QMessageBox> b = box;
        if (!box->button(QMessageBox::Yes)) {
            // A message after the questions is the purge's result: it stays
            // on screen until the test says "CLOSE".
            result_ = b;
            return;
        }
        QTimer::singleShot(0, box, [b] {
            if (!b)
                return;
            Say(QStringLiteral("YES"));
            b->button(QMessageBox::Yes)->click();
        });
    }

    // The test's word on standard input: the user reads the result, then
    // closes the purge window and the program.
    void listen()
    {
        auto* input = new QSocketNotifier(0, QSocketNotifier::Read, this);
        connect(input, &QSocketNotifier::activated, this, [this, input] {
            char c[64];
            const auto n = ::read(0, c, sizeof c);
            if (n <= 0) {
                input->setEnabled(false);
                return;
            }
            if (!QByteArray(c, int(n)).contains("CLOSE"))
                return;
            if (result_) {
                Say(QStringLiteral("OK"));
                result_->button(QMessageBox::Ok)->click();
            }
            QTimer::singleShot(0, this, [this] {
                if (!main_)
                    return;
                if (QWidget* purge = main_->findChild<QWidget*>(QStringLiteral("TFm_Delete")))
                    purge->close();
                main_->close();
            });
        });
    }

    QPointer<QMessageBox> result_;
    QPointer<QWidget> main_;
};

void InstallScriptedUser()
{
    // The settings file is named after the program, not after this copy.
    SetProgramIniBaseName(QStringLiteral("tolvex"));
    qApp->installEventFilter(new ScriptedUser(qApp));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallScriptedUser)
