// Qt's own texts are Japanese.
#include "platform/DesktopServices.h"
#include "platform/Platform.h"

#include "support/TestUtil.h"
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Counts a string as Japanese when any of its characters is at 0x3000 or above, so labels in ASCII
// or Latin-1 letters, such as the English ones, never pass.
bool hasJapanese(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x3000)
            return true;
    return false;
}

// Shows a question through the program's notifier and reads the box that
// appears, then answers it.
struct SeenBox {
    QString title;
    QStringList buttons;
};

SeenBox showAndRead(platform::Notifier& n)
{
    SeenBox seen;
    // While the notifier's modal loop runs, this timer checks every 5 ms for the active modal
    // QMessageBox, records its title and button texts, stops itself and rejects the box, which
    // ends the loop.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.title = box->windowTitle();
        for (QAbstractButton* b : box->buttons())
            seen.buttons << b->text();
        poll.stop();
        box->reject();
    });
    poll.start();
    // Blocks until the timer closes the box, so seen is already filled when it is returned.
    n.show(platform::Notifier::Kind::Question, U("よろしいですか?"), platform::Notifier::Buttons::YesNoCancel,
           platform::Notifier::Answer::No);
    return seen;
}

} // namespace

TEST(JapaneseTexts, MessageBoxButtonsAndCaption)
{
    platform::UseDesktopServices();
    auto& n = platform::notifier();
    // The caption is put back afterwards so that later uses of the same notifier keep their own
    // caption.
    const QString saved = n.defaultCaption();
    n.setDefaultCaption(U("TOL-VEX!"));
    const SeenBox seen = showAndRead(n);
    n.setDefaultCaption(saved);
    EXPECT_EQ(seen.title, U("TOL-VEX!"));
    // YesNoCancel asks for three buttons, and each of their texts must be in Japanese.
    ASSERT_EQ(seen.buttons.size(), 3);
    for (const QString& b : seen.buttons)
        EXPECT_TRUE(hasJapanese(b)) << b.toStdString();
}

TEST(JapaneseTexts, FileDialogOfQtItself)
{
    platform::UseDesktopServices();
    QTemporaryDir dir;
    QFileDialog d(nullptr, U("保存"), dir.path());
    // Qt's own widget dialog is forced here, because only that dialog has labels and a button box
    // that this test can read.
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.show();
    EXPECT_TRUE(hasJapanese(d.labelText(QFileDialog::LookIn))) << d.labelText(QFileDialog::LookIn).toStdString();
    EXPECT_TRUE(hasJapanese(d.labelText(QFileDialog::FileName))) << d.labelText(QFileDialog::FileName).toStdString();
    auto* box = d.findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* b : box->buttons())
        EXPECT_TRUE(hasJapanese(b->text())) << b->text().toStdString();
}
