/*
 * Shows a report run one page at a time. Each navigation step asks the frame's runner to draw into
 * a fresh canvas of the page's size. After every step, the runner's previewButtons decide which
 * buttons are enabled. Both the public slots and the keyboard check those buttons first, so a
 * disabled action does nothing. Printing and CSV end the preview on the runner and hand the work
 * back to the frame.
 */
#include "gui/reports/ReportPreview.h"

#include "core/reports/engine/ReportCanvas.h"
#include "gui/reports/PreviewKeys.h"
#include "gui/reports/ReportRunnerFrame.h"
#include "platform/Platform.h"

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using reports::ImageCanvas;
using reports::ReportRunner;

ReportPreview::ReportPreview(ReportRunnerFrame& frame, QWidget* parent) : QDialog(parent), frame_(frame)
{
    setObjectName(QStringLiteral("Fm_Preview"));
    const ReportRunner& r = frame_.runner();
    setWindowTitle(QStringLiteral("プレビュー : %1  [%2]").arg(r.design().title, r.design().id));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    const QSize screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->size() : QSize(1024, 768);
    // Each side takes the large size only when the screen reaches it. A 1280×720 screen gives 1024
    // by 600.
    resize(screen.width() > 1023 ? 1024 : 800, screen.height() > 767 ? 768 : 600);
    if (QWidget* top = parent ? parent->window() : nullptr)
        setFont(top->font());
    setFocusPolicy(Qt::StrongFocus);

    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("Pn_Buttons"));
    strip->setFixedHeight(30);
    // SP_CustomBase means no icon. Only buttons given a standard pixmap get one, drawn beside the
    // text.
    const auto button = [strip](const char* name, const QString& text, int left, QStyle::StandardPixmap icon = QStyle::SP_CustomBase) {
        auto* b = new QToolButton(strip);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setAutoRaise(true);
        // Buttons never take focus, so the keys reach the dialog's keyPressEvent.
        b->setFocusPolicy(Qt::NoFocus);
        // Buttons sit at fixed 80-pixel steps. The empty slots at 321 and 561 separate navigation,
        // deletion and output.
        b->setGeometry(left, 1, 80, 28);
        if (icon != QStyle::SP_CustomBase) {
            b->setIcon(strip->style()->standardIcon(icon));
            b->setIconSize(QSize(16, 16));
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
        return b;
    };
    Bt_First = button("Bt_First", QStringLiteral("<< 先頭"), 1);
    Bt_Prev = button("Bt_Prev", QStringLiteral("< 戻る"), 81);
    Bt_Next = button("Bt_Next", QStringLiteral("進む >"), 161);
    Bt_Last = button("Bt_Last", QStringLiteral("末尾 >>"), 241);
    Bt_Delete = button("Bt_Delete", QStringLiteral("ﾍﾟｰｼﾞ削除"), 401, QStyle::SP_TrashIcon);
    Bt_Undelete = button("Bt_Undelete", QStringLiteral("削除解除"), 481, QStyle::SP_ArrowBack);
    Bt_Print = button("Bt_Print", QStringLiteral("印刷"), 641, QStyle::SP_FileDialogDetailedView);
    Bt_Csv = button("Bt_Csv", QStringLiteral("CSV"), 721, QStyle::SP_DialogSaveButton);
    Bt_Close = button("Bt_Close", QStringLiteral("閉じる"), 801, QStyle::SP_DialogCloseButton);
    Bt_Print->setToolTip(QStringLiteral("右ｸﾘｯｸでﾌﾟﾘﾝﾀｰ変更が可能です。"));
    Bt_Print->setContextMenuPolicy(Qt::CustomContextMenu);

    Sb_Page = new QScrollArea(this);
    Sb_Page->setObjectName(QStringLiteral("Sb_Page"));
    Sb_Page->setFocusPolicy(Qt::NoFocus);
    Sb_Page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Sb_Page->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Im_Page = new QLabel;
    Im_Page->setObjectName(QStringLiteral("Im_Page"));
    Sb_Page->setWidget(Im_Page);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(strip);
    layout->addWidget(Sb_Page, 1);

    buildPrinterMenu();
    connect(Bt_First, &QToolButton::clicked, this, &ReportPreview::first);
    connect(Bt_Prev, &QToolButton::clicked, this, &ReportPreview::previous);
    connect(Bt_Next, &QToolButton::clicked, this, &ReportPreview::next);
    connect(Bt_Last, &QToolButton::clicked, this, &ReportPreview::last);
    connect(Bt_Delete, &QToolButton::clicked, this, &ReportPreview::deletePage);
    connect(Bt_Undelete, &QToolButton::clicked, this, &ReportPreview::undeletePage);
    connect(Bt_Print, &QToolButton::clicked, this, &ReportPreview::print);
    connect(Bt_Csv, &QToolButton::clicked, this, &ReportPreview::saveCsv);
    connect(Bt_Close, &QToolButton::clicked, this, &QDialog::reject);
    connect(Bt_Print, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { Pm_Printers->popup(Bt_Print->mapToGlobal(p)); });

    // Page 1.
    move([](ReportRunner& r, reports::ReportCanvas& c) { return r.goFirst(c); });
}

void ReportPreview::buildPrinterMenu()
{
    Pm_Printers = new QMenu(this);
    Pm_Printers->setObjectName(QStringLiteral("Pm_Printers"));
    auto* group = new QActionGroup(Pm_Printers);
    group->setExclusive(true);
    platform::Printers& printers = platform::printers();
    const QStringList names = printers.names();
    const int current = printers.currentIndex();
    for (int i = 0; i < names.size(); ++i) {
        // "&" would be read as a mnemonic: shown doubled, the real name kept.
        QAction* a = Pm_Printers->addAction(QString(names[i]).replace(QLatin1Char('&'), QLatin1String("&&")));
        a->setObjectName(QStringLiteral("Prt%1").arg(i));
        a->setData(names[i]);
        a->setCheckable(true);
        a->setChecked(i == current);
        group->addAction(a);
    }
}

QString ReportPreview::tickedPrinter() const
{
    // With no printers nothing is ticked, and the result is empty.
    for (QAction* a : Pm_Printers->actions())
        if (a->isChecked())
            return a->data().toString();
    return QString();
}

template <typename Move> void ReportPreview::move(Move m)
{
    ReportRunner& r = frame_.runner();
    // The runner's move reports whether it drew. The shown image changes only then, but the
    // buttons are refreshed either way.
    ImageCanvas canvas(r.page().width(), r.page().height());
    if (m(r, canvas))
        show(canvas.image());
    updateButtons();
}

void ReportPreview::show(const QImage& image)
{
    image_ = image;
    // The cross goes onto image_, so pageImage returns the marked page.
    if (frame_.runner().currentPageDeleted()) {
        QPainter p(&image_);
        p.setPen(QPen(Qt::red, 2));
        p.drawLine(0, 0, image_.width() - 1, image_.height() - 1);
        p.drawLine(image_.width() - 1, 0, 0, image_.height() - 1);
    }
    Im_Page->setPixmap(QPixmap::fromImage(image_));
    // Sizing the label to the image lets the scroll area cover the whole page.
    Im_Page->resize(image_.size());
}

void ReportPreview::updateButtons()
{
    const reports::PreviewButtons b = frame_.runner().previewButtons();
    Bt_First->setEnabled(b.first);
    Bt_Prev->setEnabled(b.previous);
    Bt_Next->setEnabled(b.next);
    Bt_Last->setEnabled(b.last);
    Bt_Delete->setEnabled(b.deletePage);
    Bt_Undelete->setEnabled(b.undeletePage);
}

void ReportPreview::first()
{
    if (Bt_First->isEnabled())
        move([](ReportRunner& r, reports::ReportCanvas& c) { return r.goFirst(c); });
}

void ReportPreview::previous()
{
    if (Bt_Prev->isEnabled())
        move([](ReportRunner& r, reports::ReportCanvas& c) { return r.goPrevious(c); });
}

void ReportPreview::next()
{
    if (Bt_Next->isEnabled())
        move([](ReportRunner& r, reports::ReportCanvas& c) { return r.goNext(c); });
}

void ReportPreview::last()
{
    if (Bt_Last->isEnabled())
        move([](ReportRunner& r, reports::ReportCanvas& c) { return r.goLast(c); });
}

void ReportPreview::deletePage()
{
    if (!Bt_Delete->isEnabled() || !frame_.runner().deleteCurrentPage())
        return;
    updateButtons();
    // The runner only marks the page, so the held image is shown again to add the cross without
    // redrawing.
    show(image_);
}

void ReportPreview::undeletePage()
{
    // Undeleting redraws through move, and the new image has no cross.
    if (Bt_Undelete->isEnabled())
        move([](ReportRunner& r, reports::ReportCanvas& c) { return r.undeleteCurrentPage(c); });
}

void ReportPreview::print()
{
    ReportRunner& r = frame_.runner();
    // The ticked printer is current only for this print. Afterwards the combo's printer is
    // restored, whether or not printing worked.
    r.endPreview();
    r.showProgress(r.design().title);
    const QString ticked = tickedPrinter();
    if (!ticked.isEmpty())
        frame_.selectPrinter(ticked);
    bool printed = false;
    try {
        r.printReport();
        printed = true;
    } catch (const std::exception& e) {
        // The preview stays open, so the user can print again or close it.
        r.hideProgress();
        platform::notifier().error(ReportRunnerFrame::messageOf(e));
    }
    r.hideProgress();
    frame_.selectPrinter(frame_.Cb_Printers->currentText());
    if (printed)
        accept();
}

void ReportPreview::saveCsv()
{
    // The dialog closes whatever saveCsv returns, even if the file dialog was cancelled.
    frame_.runner().endPreview();
    frame_.saveCsv();
    accept();
}

void ReportPreview::keyPressEvent(QKeyEvent* e)
{
    // Escape closes. PageUp, Left or Up go back, and PageDown, Right or Down go forward. Home and
    // End jump. Delete deletes when allowed and undeletes otherwise.
    switch (KeyToIndex(e->key())) {
    case 50: reject(); return;
    case 51: case 71: case 72: previous(); return;
    case 52: case 73: case 74: next(); return;
    case 53: first(); return;
    case 54: last(); return;
    case 92:
        if (Bt_Delete->isEnabled())
            deletePage();
        else
            undeletePage();
        return;
    default:
        e->ignore();
    }
}

void ReportPreview::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only the first show takes focus and runs previewShown. The zero-delay timer runs it after
    // showEvent returns.
    if (opened_)
        return;
    opened_ = true;
    setFocus();
    if (frame_.previewShown)
        QTimer::singleShot(0, this, [this] { frame_.previewShown(*this); });
}
