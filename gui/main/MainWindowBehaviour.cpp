/*
 * Implements the main window's own handlers: folder and proxy checks, coloured tab drawing,
 * tab-change guards, the terms-of-use step, the settings panels and the link labels. The
 * constructor connects the buttons and installs this object as event filter on the three tab bars,
 * the main page control, the link labels and a few edits, so eventFilter routes paint, mouse, key
 * and focus events to the handlers. Before the main page control switches tabs, Pg_MainChanging
 * checks the tab being left and can refuse. endProgram, chooseFolder and runTermsDialog are
 * replaceable hooks, and the constructor sets their defaults.
 */
#include "gui/main/MainWindowBehaviour.h"

#include "core/base/Errors.h"
#include "core/files/Shell.h"
#include "core/masters/MasterTables.h"
#include "core/settings/Ini.h"
#include "core/settings/SettingsKeys.h"
#include "core/text/Strings.h"
#include "core/text/Utf8Text.h"
#include "gui/main/MainWindow.h"
#include "gui/main/TermsOfUseDialog.h"
#include "platform/Platform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

namespace {

const QString kUnnamedNote = QStringLiteral("(汎用項目)");

} // namespace

QColor ColorFromBgr(quint32 value)
{
    // The value holds blue in the high byte and red in the low byte: 0x800000 gives red 0, green
    // 0, blue 0x80, and 0x0000FF gives pure red.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

TabColors TabColorsFor(const QString& productCode, PageControl pages)
{
    // The page controls take turns in the colours, so that a second product
    // is told apart at a glance.
    constexpr TabColors blue{0xFFFFDF, 0x800000};   // navy text
    constexpr TabColors green{0xDDFFDD, 0x008000};
    constexpr TabColors pink{0xE1E1FF, 0x0000FF};   // red text
    // With the product code equal to this literal, Main, Entry and RoadM get blue, green and pink;
    // with any other code they get green, pink and blue.
    const bool own = productCode == QLatin1String("TOLVEX");
    switch (pages) {
    case PageControl::Main: return own ? blue : green;
    case PageControl::Entry: return own ? green : pink;
    case PageControl::RoadM: return own ? pink : blue;
    }
    // Only reached for a value outside the three enumerators.
    return blue;
}

QString ProxySettingProblem(const QString& host, const QString& portText)
{
    // The host is checked before the port, so with both empty only the host message comes back.
    if (host.isEmpty())
        return T("ProxyｻｰﾊﾞｰのIPｱﾄﾞﾚｽ(ﾎｽﾄ名)が未設定です。");
    const QString p = portText.trimmed();
    if (p.isEmpty())
        return T("Proxyｻｰﾊﾞｰのﾎﾟｰﾄ番号が未設定です。");
    // Text that is no number counts as 0, as a spin edit's value does.
    bool ok = false;
    // Examples: "abc" fails to parse, becomes 0 and gets the 'not correct' message; "-5" and
    // "70000" get the range message; "8080" returns empty.
    qlonglong port = p.toLongLong(&ok);
    if (!ok)
        port = 0;
    if (port == 0)
        return T("Proxyｻｰﾊﾞｰのﾎﾟｰﾄ番号が正しくありません。");
    if (port < 0 || port > 65535)
        return T("Proxyｻｰﾊﾞｰのﾎﾟｰﾄ番号が 0～65535の範囲外です。");
    return QString();
}

QString PdfFolderProblem(const QString& folderText)
{
    // Surrounding blanks are trimmed before the empty and existence tests; the caller's text is
    // left as it was.
    const QString folder = TrimBoth(folderText);
    if (folder.isEmpty())
        return T("保存ﾌｫﾙﾀﾞが指定されていません。");
    if (!QFileInfo(folder).isDir())
        return T("保存ﾌｫﾙﾀﾞが見つかりません。");
    return QString();
}

MainWindowBehaviour::MainWindowBehaviour(MainWindow& window) : main_(window)
{
    // Default hooks; a test can replace them to skip the modal dialogs and the exit.
    chooseFolder = [](QWidget* parent, const QString& prompt, const QString& start) {
        return QFileDialog::getExistingDirectory(parent, prompt, start);
    };
    runTermsDialog = [](TermsOfUseDialog& dialog) { return dialog.exec(); };
    endProgram = [this](int status) {
        // Queued with zero delay, so the caller's handler returns before the window closes and the
        // event loop exits with the status.
        QTimer::singleShot(0, &main_, [w = &main_, status] {
            w->close();
            QCoreApplication::exit(status);
        });
    };

    MainWindow& w = main_;
    // Bt_Waribiki is left out here: its own handler passes it to Bt_OutputClick.
    for (QPushButton* b : {w.Bt_Output, w.Bt_Outpu2, w.Bt_Maint, w.Bt_Mant2})
        connect(b, &QPushButton::clicked, this, [this, b] { Bt_OutputClick(b); });
    connect(w.Bt_Waribiki, &QPushButton::clicked, this, [this] { Bt_WaribikiClick(); });
    connect(w.Bt_Delete, &QPushButton::clicked, this, [this] { Bt_DeleteClick(); });
    connect(w.Bt_Close, &QPushButton::clicked, this, [this] { Bt_CloseClick(); });
    connect(w.Bt_DispKitei, &QPushButton::clicked, this, [this] { Bt_DispKiteiClick(); });
    connect(w.Bt_AbKitei, &QPushButton::clicked, this, [this] { Bt_AbKiteiClick(); });
    connect(w.Bt_IniEdit, &QPushButton::clicked, this, [this] { Bt_IniEditClick(); });
    for (QPushButton* b : {w.Bt_SaveD2, w.Bt_PDFSaveD})
        connect(b, &QPushButton::clicked, this, [this, b] { Bt_F_SaveDClick(b); });
    connect(w.Bt_PDF_OpenDir, &QPushButton::clicked, this, [this] { Bt_PDF_OpenDirClick(); });
    // Toggled also when the program sets the boxes, which keeps the controls
    // in step with every load of the settings.
    connect(w.Ck_Proxy, &QCheckBox::toggled, this, [this] { Ck_ProxyClick(); });
    connect(w.Ck_PDFGet, &QCheckBox::toggled, this, [this] { Ck_PDFGetClick(); });
    connect(w.Tv_Config, &QTreeWidget::itemClicked, this, [this] { Tv_ConfigClick(); });
    // The sender is passed along; only the three flag edits match an entry in Ed_FLAG1Change, and
    // the address and name edits only rerun its final 'none enabled' check.
    for (QLineEdit* e : {w.Ed_FLAG1, w.Ed_FLAG2, w.Ed_FLAG3, w.Ed_MyAdd1, w.Ed_MyAdd2, w.Ed_MyName})
        connect(e, &QLineEdit::textChanged, this, [this, e] { Ed_FLAG1Change(e); });

    // The filters on the tab bars take over their painting and vet clicks, wheel and arrow keys
    // before the tab changes.
    for (QTabWidget* pages : {w.Pg_Main, w.Pg_Entry, w.Pg_RoadM})
        pages->tabBar()->installEventFilter(this);
    w.Pg_Main->installEventFilter(this);
    for (QLabel* l : LinkLabels())
        l->installEventFilter(this);
    // Double clicks on the two folder edits and focus loss on the number and note controls are
    // caught here; the combo's inner line edit is added separately because it gets the focus
    // events.
    for (QObject* o : {static_cast<QObject*>(w.Ed_SaveD2), static_cast<QObject*>(w.Ed_PDFSaveD),
                       static_cast<QObject*>(w.Ed_CAROn), static_cast<QObject*>(w.Cb_NoteNm),
                       static_cast<QObject*>(w.Tb_Other)})
        o->installEventFilter(this);
    if (QLineEdit* e = w.Cb_NoteNm->lineEdit())
        e->installEventFilter(this);

    // The controls follow what was set before this existed.
    ApplyLinkColors();
    // Called directly because the toggled signal fires only on later changes.
    Ck_ProxyClick();
    Ck_PDFGetClick();
    for (QLineEdit* e : {w.Ed_FLAG1, w.Ed_FLAG2, w.Ed_FLAG3})
        Ed_FLAG1Change(e);
    Cb_NoteNmExit();
    for (QTabWidget* pages : {w.Pg_Main, w.Pg_Entry, w.Pg_RoadM})
        pages->tabBar()->update();
}

MainWindowBehaviour::~MainWindowBehaviour() = default;

QList<QLabel*> MainWindowBehaviour::LinkLabels() const
{
    return {main_.Lb_Link1, main_.Lb_Link2, main_.Lb_Link3, main_.Lb_LinkFB, main_.Lb_LinkAdobe, main_.Lb_PgmSite,
            main_.Lb_PgmMail};
}

// ---- other windows ------------------------------------------------------------------

void MainWindowBehaviour::Bt_OutputClick(QObject* sender)
{
    if (sender == main_.Bt_Output)
        openOutput();
    else if (sender == main_.Bt_Outpu2)
        openOutput2();
    else if (sender == main_.Bt_Waribiki)
        openWaribiki();
    else if (sender == main_.Bt_Maint)
        openMaintTrn(QString());
    else if (sender == main_.Bt_Mant2)
        openMaintTr2(QString());
}

void MainWindowBehaviour::Bt_WaribikiClick()
{
    Bt_OutputClick(main_.Bt_Waribiki);
}

void MainWindowBehaviour::Bt_DeleteClick()
{
    openDelete();
}

void MainWindowBehaviour::Bt_CloseClick()
{
    main_.close();
}

// ---- leaving a tab ------------------------------------------------------------------

bool MainWindowBehaviour::Pg_MainChanging()
{
    MainWindow& w = main_;
    // The tab still shown is the one being left; the target tab does not matter to the checks.
    QWidget* const leaving = w.Pg_Main->currentWidget();
    auto& n = platform::notifier();

    if (leaving == w.Tb_Proxy) {
        // With the proxy off, nothing on the page is checked, so invalid leftovers do not block
        // leaving.
        if (!w.Ck_Proxy->isChecked())
            return true;
        // Host, user and password are trimmed in the edits themselves, so the saved settings get
        // the trimmed text as well.
        for (QLineEdit* e : {w.Ed_P_Host, w.Ed_P_User, w.Ed_P_Pass})
            e->setText(TrimBoth(e->text()));
        const QString problem = ProxySettingProblem(w.Ed_P_Host->text(), w.Ed_P_Port->cleanText());
        if (!problem.isEmpty()) {
            n.error(problem);
            // Returning false keeps the user on this tab until the setting is corrected.
            return false;
        }
        return true;
    }
    if (leaving == w.Tb_PDF) {
        // The folder is checked only while the PDF tab is shown and PDF fetching is on.
        if (!w.IsTabShown(w.Tb_PDF) || !w.Ck_PDFGet->isChecked())
            return true;
        const QString problem = PdfFolderProblem(w.Ed_PDFSaveD->text());
        if (!problem.isEmpty()) {
            n.error(problem);
            return false;
        }
        return true;
    }
    if (leaving == w.Tb_Entry)
        LeaveSettingsTab();
    return true;
}

void MainWindowBehaviour::LeaveSettingsTab()
{
    if (masters_) {
        MasterTables& m = *masters_;
        // A refused edit stops here; the user sees the grid's own message.
        for (DbDataset* ds : {m.Tbl_EIDLIST, m.Tbl_ENTLIST, m.Tbl_ENTGRUP, m.Tbl_ENTDRVE, m.Tbl_CORPMAS,
                              m.Tbl_ROADMAS, m.Tbl_ICMAS, m.Tbl_ORICMAS}) {
            // Tables not yet opened are skipped.
            if (!ds)
                continue;
            bool applied = false;
            try {
                // A throw counts as a refused edit; the tables after it keep their pending edits.
                applied = ds->applyPending();
            } catch (const TvError&) {
            }
            if (!applied)
                break;
        }
    }
    // The range lists may name what was just edited.
    for (QPushButton* b : {main_.Bt_ReLoadUID, main_.Bt_ReLoadCAR, main_.Bt_ReLoadETC, main_.Bt_ReLoadGRP,
                           main_.Bt_ReLoadDRV, main_.Bt_ReLoadNOT})
        b->click();
}

bool MainWindowBehaviour::SelectMainTab(int index)
{
    // Selecting the tab already shown skips the leave checks.
    if (index == main_.Pg_Main->currentIndex())
        return true;
    // A refused leave leaves the index unchanged and reports false.
    if (!Pg_MainChanging())
        return false;
    main_.Pg_Main->setCurrentIndex(index);
    return true;
}

bool MainWindowBehaviour::OtherTabReachable(int step, bool wrap) const
{
    const QTabBar* bar = main_.Pg_Main->tabBar();
    const int n = bar->count();
    const int current = bar->currentIndex();
    // Walks at most n-1 tabs in the step's direction. Without wrap, current 3 of 4 with step +1
    // gives index 4 and stops with false. With wrap, current 0 with step -1 gives ((-1 % 4) + 4) %
    // 4 = 3.
    for (int k = 1; k < n; ++k) {
        int i = current + step * k;
        if (wrap)
            i = ((i % n) + n) % n;
        else if (i < 0 || i >= n)
            return false;
        if (i == current)
            return false;
        // Hidden or disabled tabs are passed over; the first usable one ends the walk with true.
        if (bar->isTabEnabled(i) && bar->isTabVisible(i))
            return true;
    }
    return false;
}

// ---- tab drawing ------------------------------------------------------------------

PageControl MainWindowBehaviour::PagesOf(const QTabBar* bar) const
{
    if (bar == main_.Pg_Entry->tabBar())
        return PageControl::Entry;
    if (bar == main_.Pg_RoadM->tabBar())
        return PageControl::RoadM;
    // Any other bar gets the main control's colours.
    return PageControl::Main;
}

void MainWindowBehaviour::Pg_MainDrawTab(QTabBar* control, QPainter& painter, int index, const QRect& rect,
                                         bool active)
{
    const TabColors colors = TabColorsFor(main_.State().ProductCode, PagesOf(control));
    const QPalette& pal = control->palette();
    QRect fill = rect;
    QFont font = control->font();
    QColor brush, pen;
    if (active) {
        brush = ColorFromBgr(colors.fill);
        pen = ColorFromBgr(colors.text);
        font.setBold(true);
        // The active tab is filled one pixel inside its shape; inactive ones move down two pixels
        // so they look set back.
        fill.adjust(1, 1, -1, -1);
    } else {
        brush = pal.color(QPalette::Button);
        pen = pal.color(QPalette::WindowText);
        font.setBold(false);
        fill.translate(0, 2);
    }
    painter.save();
    painter.fillRect(fill, brush);
    painter.setFont(font);
    painter.setPen(pen);
    // One baseline for every caption, centred on the bar's own face: laid
    // out by line, a caption without Japanese letters (drawn from another
    // face with a smaller ascent) would sit higher than the others.
    const QFontMetrics fm(font);
    // Example: a 20-pixel rect at top 0 with font height 14 and ascent 11 gives baseline 0 + 3 +
    // 11 = 14.
    const int baseline = rect.top() + (rect.height() - fm.height()) / 2 + fm.ascent();
    painter.drawText(QPoint(rect.left() + 4, baseline), control->tabText(index));
    painter.restore();
}

void MainWindowBehaviour::PaintTabs(QTabBar* bar, const QRect& area)
{
    QList<int> shown;
    // Only visible tabs take part, so the position flags below are counted among shown tabs, not
    // raw indices.
    for (int i = 0; i < bar->count(); ++i)
        if (bar->isTabVisible(i))
            shown << i;
    const int current = bar->currentIndex();
    QList<int> order;
    for (int i : shown)
        if (i != current)
            order << i;
    // The active tab last, over its neighbours.
    if (shown.contains(current))
        order << current;

    QPainter p(bar);
    for (int i : order) {
        const QRect r = bar->tabRect(i);
        if (r.isEmpty() || !r.intersects(area))
            continue;
        QStyleOptionTab opt;
        opt.initFrom(bar);
        // Focus and hover states are cleared so the style draws no highlight that the overdrawn
        // fill would clash with.
        opt.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        opt.rect = r;
        opt.shape = bar->shape();
        opt.documentMode = bar->documentMode();
        opt.text = bar->tabText(i);
        if (i == current)
            opt.state |= QStyle::State_Selected;
        if (!bar->isTabEnabled(i))
            opt.state &= ~QStyle::State_Enabled;
        const qsizetype at = shown.indexOf(i);
        if (shown.size() == 1)
            opt.position = QStyleOptionTab::OnlyOneTab;
        else if (at == 0)
            opt.position = QStyleOptionTab::Beginning;
        else if (at == shown.size() - 1)
            opt.position = QStyleOptionTab::End;
        else
            opt.position = QStyleOptionTab::Middle;
        const qsizetype sel = shown.indexOf(current);
        // Neighbours are judged in the shown list, so a hidden tab between two does not break the
        // adjacency.
        opt.selectedPosition = sel >= 0 && sel == at - 1 ? QStyleOptionTab::PreviousIsSelected
                               : sel >= 0 && sel == at + 1 ? QStyleOptionTab::NextIsSelected
                                                           : QStyleOptionTab::NotAdjacent;
        // The style draws the tab's outline first; Pg_MainDrawTab then paints the fill and caption
        // over it.
        bar->style()->drawControl(QStyle::CE_TabBarTabShape, &opt, &p, bar);
        Pg_MainDrawTab(bar, p, i, r, i == current);
    }
}

// ---- terms of use -------------------------------------------------------------------

bool MainWindowBehaviour::ShowTermsOfUse()
{
    // The dialog lives in its own block, so it is destroyed before endProgram can be queued.
    const RunState& s = main_.State();
    bool accepted = false;
    {
        TermsOfUseDialog dialog(&main_);
        dialog.setWindowTitle(main_.windowTitle() + T(" = 利用規定"));
        dialog.replaceNames(s.MakerName, s.ContactAddress);
        accepted = runTermsDialog(dialog) == QDialog::Accepted;
    }
    if (!accepted) {
        // Declining ends the program with status 1; the caller gets false and should stop its
        // start-up steps.
        endProgram(1);
        return false;
    }
    try {
        // A failed write is only reported; the terms still count as accepted for this run.
        settings::kTermsAccepted.write(s.DataFolder, true);
    } catch (const TvError& e) {
        platform::notifier().error(e.message());
    }
    return true;
}

// ---- settings panels ----------------------------------------------------------------

void MainWindowBehaviour::Cb_NoteNmExit()
{
    QString caption = TrimBoth(main_.Cb_NoteNm->currentText());
    if (caption.isEmpty())
        caption = kUnnamedNote;
    main_.Lb_NOT->setText(caption);
    if (masters_ && masters_->Tbl_ENTLIST)
        masters_->Tbl_ENTLIST->setFieldLabel(QStringLiteral("NOTE"), caption);
    noteCaptionChanged(caption);
}

void MainWindowBehaviour::Ed_FLAG1Change(QObject* sender)
{
    QLineEdit* const edits[] = {main_.Ed_FLAG1, main_.Ed_FLAG2, main_.Ed_FLAG3};
    QRadioButton* const radios[] = {main_.Rb_DFlag1, main_.Rb_DFlag2, main_.Rb_DFlag3};
    for (int i = 0; i < 3; ++i) {
        if (sender != edits[i])
            continue;
        const QString name = edits[i]->text();
        radios[i]->setText(name);
        // An empty flag name disables its radio button and leaves it with no caption.
        radios[i]->setEnabled(!name.isEmpty());
    }
    // When all three are disabled, the 'none' choice is checked, so no disabled radio stays
    // selected.
    if (!radios[0]->isEnabled() && !radios[1]->isEnabled() && !radios[2]->isEnabled())
        main_.Rb_DFlagN->setChecked(true);
}

void MainWindowBehaviour::Tv_ConfigClick()
{
    // Each tree item carries the number of its panel in its UserRole data; with no current item
    // nothing changes.
    if (QTreeWidgetItem* item = main_.Tv_Config->currentItem())
        main_.ShowConfigPanel(item->data(0, Qt::UserRole).toInt());
}

void MainWindowBehaviour::Ck_ProxyClick()
{
    const bool on = main_.Ck_Proxy->isChecked();
    for (QWidget* c : std::initializer_list<QWidget*>{
             main_.Lb_P_Host, main_.Ed_P_Host, main_.Lb_P_HostTx, main_.Lb_P_Port, main_.Ed_P_Port, main_.Lb_P_User,
             main_.Ed_P_User, main_.Lb_P_Pass, main_.Ed_P_Pass, main_.Lb_P_AuthTx})
        c->setVisible(on);
}

void MainWindowBehaviour::Ck_PDFGetClick()
{
    const bool on = main_.Ck_PDFGet->isChecked();
    for (QWidget* c : std::initializer_list<QWidget*>{
             main_.Lb_PDFSaveD, main_.Ed_PDFSaveD, main_.Bt_PDFSaveD, main_.Lb_PDFSvLvl, main_.Rb_PDFSvLvlN,
             main_.Rb_PDFSvLvlD, main_.Rb_PDFSvLvlC, main_.Rb_PDFSvLvlE, main_.Lb_PDFFn, main_.Rb_PDFFnDC,
             main_.Rb_PDFFnDE, main_.Rb_PDFFnCD, main_.Rb_PDFFnED, main_.Ck_PDFFnIC, main_.Bt_PDF_OpenDir})
        c->setVisible(on);
}

void MainWindowBehaviour::Bt_F_SaveDClick(QObject* sender)
{
    // The sender is a button or, from a double click, the edit itself; anything other than the CSV
    // pair targets the PDF folder.
    const bool csv = sender == main_.Bt_SaveD2 || sender == main_.Ed_SaveD2;
    QLineEdit* edit = csv ? main_.Ed_SaveD2 : main_.Ed_PDFSaveD;
    const QString prompt = csv ? T("CSVﾌｧｲﾙの保存ﾌｫﾙﾀﾞを指定して下さい。")
                               : T("PDFﾌｧｲﾙの保存ﾌｫﾙﾀﾞを指定して下さい。");
    QString start = edit->text();
    // A start folder that is empty or does not exist is replaced by the documents folder.
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = DocumentsFolder();
    const QString chosen = chooseFolder(&main_, prompt, start);
    // A cancelled dialog returns empty and leaves the edit as it was.
    if (!chosen.isEmpty())
        edit->setText(chosen);
}

void MainWindowBehaviour::Bt_PDF_OpenDirClick()
{
    const QString folder = main_.Ed_PDFSaveD->text();
    // Nothing opens for an empty or missing folder; no message is given.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        ShellOpen(folder, QStringLiteral("explorer.exe"));
}

void MainWindowBehaviour::Ed_CAROnExit()
{
    const QString text = main_.Ed_CAROn->text();
    // Runs on focus loss; an empty field is left empty.
    if (!text.isEmpty())
        main_.Ed_CAROn->setText(KeepNumeric(KeepNumeric(text, QStringLiteral(".")), QStringLiteral("-")));
}

// ---- links and the configuration file ------------------------------------------------

void MainWindowBehaviour::ApplyLinkColors()
{
    const QColor link = ColorFromBgr(main_.State().LinkColors.link);
    // Each link label gets the unvisited colour, including labels already shown in the visited
    // colour.
    for (QLabel* l : LinkLabels()) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, link);
        l->setPalette(p);
    }
}

void MainWindowBehaviour::Lb_PgmSiteClick(QLabel* label)
{
    const QString caption = label->text();
    // Only the mail label with an '@' after its first character gets the mailto prefix; any other
    // caption is opened as it stands.
    if (label == main_.Lb_PgmMail && caption.indexOf(QLatin1Char('@')) > 0)
        ShellOpen(QStringLiteral("mailto:") + caption);
    else
        ShellOpen(caption);
    QPalette p = label->palette();
    // Recoloured after the open call whatever it did; ApplyLinkColors resets it.
    p.setColor(QPalette::WindowText, ColorFromBgr(main_.State().LinkColors.visited));
    label->setPalette(p);
}

QString MainWindowBehaviour::ConfigurationFile() const
{
    // The file the program reads its settings from: the data folder's.
    return ProgramIniPath(main_.State().DataFolder);
}

void MainWindowBehaviour::Bt_IniEditClick()
{
    using N = platform::Notifier;
    const QString text = T("設定ﾌｧｲﾙを開きます。\r"
                           "直接編集/保存を行う場合は、ｱﾌﾟﾘｹｰｼｮﾝ動作保障外ですのでご了承願います。\r"
                           "同意されますか？\r\r"
                           "※ｱﾌﾟﾘｹｰｼｮﾝは終了されます、設定ﾌｧｲﾙ編集後再度起動して下さい。");
    // The default answer is No, so pressing Enter cancels.
    if (platform::notifier().show(N::Kind::Warning, text, N::Buttons::YesNo, N::Answer::No) != N::Answer::Yes)
        return;
    ShellOpen(ConfigurationFile());
    // The program ends with status 0 right after the file is opened.
    endProgram(0);
}

// ---- events -------------------------------------------------------------------------

bool MainWindowBehaviour::TabBarEvent(QTabBar* bar, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Paint:
        // Returning true suppresses the bar's own painting; PaintTabs draws every tab.
        PaintTabs(bar, static_cast<QPaintEvent*>(event)->rect());
        return true;
    case QEvent::MouseButtonPress: {
        if (bar != main_.Pg_Main->tabBar())
            return false;
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton)
            return false;
        const int i = bar->tabAt(me->position().toPoint());
        // Clicks on empty space, on the current tab or on a disabled tab are passed through
        // unchecked.
        if (i < 0 || i == bar->currentIndex() || !bar->isTabEnabled(i))
            return false;
        // True swallows the press, so a refused leave keeps the tab; false lets the bar switch.
        return !Pg_MainChanging();
    }
    case QEvent::Wheel:
        // Tabs are changed by click and keys only, where the checks run.
        return bar == main_.Pg_Main->tabBar();
    case QEvent::KeyPress: {
        if (bar != main_.Pg_Main->tabBar())
            return false;
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() != Qt::Key_Left && ke->key() != Qt::Key_Right)
            return false;
        // In a right-to-left layout the Left key moves forward, so the comparison flips the
        // direction.
        const bool back = (ke->key() == Qt::Key_Left) != bar->isRightToLeft();
        // With no usable tab in that direction the key passes through, and no check runs for a
        // move that cannot happen.
        if (!OtherTabReachable(back ? -1 : 1, false))
            return false;
        return !Pg_MainChanging();
    }
    default:
        return false;
    }
}

bool MainWindowBehaviour::eventFilter(QObject* watched, QEvent* event)
{
    MainWindow& w = main_;
    if (auto* bar = qobject_cast<QTabBar*>(watched)) {
        // Only the three page controls' bars are handled; other tab bars pass through.
        if (bar == w.Pg_Main->tabBar() || bar == w.Pg_Entry->tabBar() || bar == w.Pg_RoadM->tabBar())
            return TabBarEvent(bar, event);
        return false;
    }
    const QEvent::Type type = event->type();

    // Ctrl+Tab reaches the page control from the control with the focus.
    if (watched == w.Pg_Main && type == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if ((ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) && (ke->modifiers() & Qt::ControlModifier)) {
            const bool back = ke->key() == Qt::Key_Backtab || (ke->modifiers() & Qt::ShiftModifier);
            // The walk wraps here, as Ctrl+Tab does. A refused leave swallows the key; an allowed
            // one passes it on, so the page control switches.
            if (OtherTabReachable(back ? -1 : 1, true) && !Pg_MainChanging())
                return true;
        }
        return false;
    }

    if (type == QEvent::MouseButtonRelease) {
        if (auto* label = qobject_cast<QLabel*>(watched); label && LinkLabels().contains(label)) {
            auto* me = static_cast<QMouseEvent*>(event);
            // Releasing outside the label cancels the click, so dragging off a link opens nothing.
            if (me->button() == Qt::LeftButton && label->rect().contains(me->position().toPoint()))
                Lb_PgmSiteClick(label);
            return false;
        }
    }

    if (type == QEvent::MouseButtonDblClick && (watched == w.Ed_SaveD2 || watched == w.Ed_PDFSaveD)) {
        Bt_F_SaveDClick(watched);
        return true;
    }

    if (type == QEvent::FocusOut) {
        // Focus that only goes to a popup, such as the combo's list, is not treated as leaving the
        // control.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
            return false;
        if (watched == w.Ed_CAROn)
            Ed_CAROnExit();
        else if (watched == w.Cb_NoteNm || watched == w.Cb_NoteNm->lineEdit())
            Cb_NoteNmExit();
        return false;
    }

    if (type == QEvent::MouseButtonPress && watched == w.Tb_Other) {
        auto* me = static_cast<QMouseEvent*>(event);
        const Qt::KeyboardModifiers mods = me->modifiers();
        // Only a right click with both Ctrl and Alt held on this page opens the configuration file
        // prompt.
        if (me->button() == Qt::RightButton && (mods & Qt::ControlModifier) && (mods & Qt::AltModifier)) {
            Bt_IniEditClick();
            return true;
        }
    }
    return false;
}
