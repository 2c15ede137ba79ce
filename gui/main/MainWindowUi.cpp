/*
 * Builds every control of the main window into the members of MainWindowUi and lays them out, with
 * nothing connected to data. BuildControls makes the fixed-size Pg_Main and the status bar,
 * creates the eight top tabs and then calls one builder per tab; the builders read the tab
 * pointers it has just set, and Pg_Entry and Pg_RoadM add tab sets of their own. MAKE and Named
 * give each control the object name of its member, so controls can be looked up by those names.
 * The tab and panel helpers at the end work only after the builders have run. OwnerOf finds which
 * of the three page controls holds a tab, for showing and hiding it.
 */
#include "gui/main/MainWindowUi.h"
#include "gui/widgets/ByteLimit.h"

#include "gui/widgets/DataGrid.h"
#include "gui/widgets/DatePicker.h"
#include "gui/widgets/Named.h"
#include "gui/widgets/WindowLayout.h"
#include "core/text/Utf8Text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <type_traits>

namespace {

// Size of the page control; the window is this plus the status bar.
constexpr int kPagesWidth = 680;
// Height of Pg_Main; BuildControls adds the status bar's hinted height to get the window height.
constexpr int kPagesHeight = 470;
// Fixed width of every Pg_Main tab, applied through a style sheet on its tab bar.
constexpr int kTabWidth = 90;
// Width of the captions in front of the main tab's inputs.
constexpr int kCaptionWidth = 100;
// Width of each range combo box; Cb_UIDOn uses 2 × 160 + 20 = 340 so it spans a from, "～" and to
// group.
constexpr int kRangeWidth = 160;

// Addresses behind the link labels; the window may replace them.
const char* const kServiceTop = "https://www.etc-meisai.jp/";
// Shown in Lb_Link2 next to the terms caption on the About tab.
const char* const kServiceRules = "https://www.etc-meisai.jp/rules.html";
// Shown in Lb_Link3 next to the caption on how to read the statement.
const char* const kServiceExplain = "https://www.etc-meisai.jp/soukou_meisai_exp.html";
// Shown in Lb_LinkFB next to the database caption.
const char* const kEngineSite = "https://firebirdsql.org/";
// Shown in Lb_LinkAdobe below the note on the PDF tab that a PDF viewer is needed.
const char* const kPdfReaderSite = "https://get.adobe.com/reader/";

// Creates the control held by MEMBER, named after the member.
#define MAKE(member, parent) \
    (member = Named(new std::remove_pointer_t<decltype(member)>(parent), #member))

// A plain label; a width of 0 or less leaves its width to the layout.
QLabel* Caption(QWidget* parent, const QString& text, int width = 0)
{
    auto* l = new QLabel(text, parent);
    if (width > 0)
        l->setFixedWidth(width);
    return l;
}

// Installs the layout on w, with the same margin on all four sides.
QVBoxLayout* VBox(QWidget* w, int margin = 0, int spacing = WindowLayout::Spacing)
{
    auto* b = new QVBoxLayout(w);
    b->setContentsMargins(margin, margin, margin, margin);
    b->setSpacing(spacing);
    return b;
}

// Made without a parent widget; the caller nests it in another layout, which then owns it.
QHBoxLayout* HBox(int spacing = WindowLayout::Spacing)
{
    auto* b = new QHBoxLayout;
    b->setContentsMargins(0, 0, 0, 0);
    b->setSpacing(spacing);
    return b;
}

// The raised shadow is set in both cases, but it only shows when bevel gives the frame a shape.
void Panel(QFrame* f, bool bevel)
{
    f->setFrameShape(bevel ? QFrame::StyledPanel : QFrame::NoFrame);
    f->setFrameShadow(QFrame::Raised);
}

// Link labels show their address in the link colour under a hand cursor;
// opening them is the window's business.
void LinkLabel(QLabel* l, const QString& address)
{
    // An empty address gives an empty label. Lb_DoraPura, Lb_PgmSite and Lb_PgmMail start out this
    // way until the window sets their text.
    l->setText(address);
    l->setCursor(Qt::PointingHandCursor);
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    QPalette p = l->palette();
    // Copying the palette's Link colour into WindowText makes the plain label draw in the link
    // colour.
    p.setColor(QPalette::WindowText, p.color(QPalette::Link));
    l->setPalette(p);
}

// Returns the same pointer, so the call can wrap a Named(...) expression and still be assigned to
// the member.
QComboBox* RangeCombo(QComboBox* c)
{
    c->setEditable(true);
    c->setFixedWidth(kRangeWidth);
    return c;
}

// Icon-only button with a fixed 26×24 size; the tooltip gives its meaning.
void ReloadButton(QPushButton* b)
{
    b->setIcon(b->style()->standardIcon(QStyle::SP_BrowserReload));
    b->setFixedSize(26, 24);
    b->setToolTip(T("一覧の再読込"));
}

// Button ids follow the order of the list from 0. For Gp_P_Fmt the ids are v24 0, v25 1, v26 2 and
// v27 3, although the buttons appear as v24, v27, v25, v26.
QButtonGroup* Group(QObject* owner, std::initializer_list<QRadioButton*> buttons)
{
    auto* g = new QButtonGroup(owner);
    g->setExclusive(true);
    int id = 0;
    for (QRadioButton* b : buttons)
        g->addButton(b, id++);
    return g;
}

// A grid at 4, 4 of its tab filling it less the button panels below it.
QVBoxLayout* GridPage(QWidget* tab, DataGrid* grid)
{
    // The tab's own layout has no margin or spacing; the grid sits in an inner layout with stretch
    // 1. Panels the caller adds to the returned layout therefore take only their own height under
    // the grid.
    auto* page = VBox(tab, 0, 0);
    auto* around = new QVBoxLayout;
    WindowLayout::Inner(around);
    around->addWidget(grid);
    page->addLayout(around, 1);
    return page;
}

// The panel gets no frame. Its row keeps PanelMargin on the left, right and bottom but only 2 at
// the top, so it sits close under the grid above.
QHBoxLayout* ButtonPanel(QFrame* panel)
{
    Panel(panel, false);
    auto* row = new QHBoxLayout(panel);
    WindowLayout::Inner(row);
    row->setContentsMargins(WindowLayout::PanelMargin, 2, WindowLayout::PanelMargin, WindowLayout::PanelMargin);
    return row;
}

} // namespace

void MainWindowUi::BuildControls(QMainWindow* window)
{
    // The object name the window's controls and settings go by.
    window->setObjectName(QStringLiteral("TFm_Main"));
    // Single border, system menu only.
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    // Pg_Main never resizes; the window is fixed around it.
    MAKE(Pg_Main, window);
    Pg_Main->setFixedSize(kPagesWidth, kPagesHeight);
    Pg_Main->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { width: %1px; }").arg(kTabWidth));
    window->setCentralWidget(Pg_Main);

    // QMainWindow::statusBar creates the bar on first call; the one text panel stretches over its
    // whole width.
    StatusBar1 = window->statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    statusPanel_ = new QLabel(StatusBar1);
    StatusBar1->addWidget(statusPanel_, 1);

    // The order of this table sets the tab indexes of Pg_Main: Tb_ShareMain is 0 and Tb_FreeMain
    // is 7.
    struct Page { QWidget** tab; const char* name; const char* caption; };
    const Page pages[] = {
        {&Tb_ShareMain, "Tb_ShareMain", "メイン"},
        {&Tb_Entry, "Tb_Entry", "設定"},
        {&Tb_RoadM, "Tb_RoadM", "設定(道路)"},
        {&Tb_PDF, "Tb_PDF", "利用証明書"},
        {&Tb_Proxy, "Tb_Proxy", "Proxy"},
        {&Tb_Abort, "Tb_Abort", "About"},
        {&Tb_Abort2, "Tb_Abort2", "(About)"},
        {&Tb_FreeMain, "Tb_FreeMain", "(Free)"},
    };
    for (const Page& p : pages) {
        *p.tab = Named(new QWidget(Pg_Main), p.name);
        Pg_Main->addTab(*p.tab, T(p.caption));
    }

    // The builders need the tab pointers set above. They also create Tb_RDM_ORIC and Tb_RDM_Main,
    // so the hiding below must follow them.
    BuildMainTab();
    BuildEntryTab();
    BuildRoadTab();
    BuildPdfTab();
    BuildProxyTab();
    BuildAboutTabs();

    // Shown later only by switch or debug mode.
    SetTabShown(Tb_PDF, false);
    SetTabShown(Tb_Abort2, false);
    SetTabShown(Tb_FreeMain, false);
    // Tb_RDM_ORIC and Tb_RDM_Main belong to Pg_RoadM; SetTabShown finds their owner through
    // OwnerOf.
    SetTabShown(Tb_RDM_ORIC, false);
    SetTabShown(Tb_RDM_Main, false);
    Pg_Main->setCurrentWidget(Tb_ShareMain);

    // Width equals the page control; the height adds the status bar's size hint, so both parts fit
    // exactly.
    window->setFixedSize(kPagesWidth, kPagesHeight + StatusBar1->sizeHint().height());
    WindowLayout::CentreOnScreen(window);
}

void MainWindowUi::BuildMainTab()
{
    QWidget* tab = Tb_ShareMain;
    // Margin 10 and spacing 4 between the sections of the main tab.
    auto* page = VBox(tab, 10, 4);

    // Period.
    MAKE(Lb_Date, tab);
    Lb_Date->setText(T("取得する期間を指定してください。"));
    page->addWidget(Lb_Date);
    {
        auto* row = HBox();
        // Skips the caption width so the date pickers line up with the inputs of the captioned
        // rows below.
        row->addSpacing(kCaptionWidth);
        MAKE(Dt_Date1, tab);
        MAKE(Lb_DateFr, tab);
        MAKE(Dt_Date2, tab);
        MAKE(Lb_DateTx, tab);
        Dt_Date1->setFixedWidth(120);
        Dt_Date2->setFixedWidth(120);
        Lb_DateFr->setText(T("～"));
        Lb_DateTx->setText(T("※過去62日間が取得可能。"));
        row->addWidget(Dt_Date1);
        row->addWidget(Lb_DateFr);
        row->addWidget(Dt_Date2);
        row->addSpacing(12);
        row->addWidget(Lb_DateTx);
        row->addStretch();
        page->addLayout(row);
    }
    page->addSpacing(10);

    // Service login and vehicle number.
    {
        auto* row = HBox();
        row->addWidget(Caption(tab, T("登録型ｻｰﾋﾞｽ ID"), kCaptionWidth));
        MAKE(Cb_UIDOn, tab);
        Cb_UIDOn->setEditable(true);
        Cb_UIDOn->setFixedWidth(2 * kRangeWidth + 20);
        MAKE(Bt_ReLoadUID, tab);
        ReloadButton(Bt_ReLoadUID);
        row->addWidget(Cb_UIDOn);
        row->addWidget(Bt_ReLoadUID);
        row->addStretch();
        page->addLayout(row);
    }
    {
        auto* row = HBox();
        row->addWidget(Caption(tab, T("車両番号"), kCaptionWidth));
        MAKE(Ed_CAROn, tab);
        // LimitSjisBytes caps the vehicle number at 4 in that measure.
        LimitSjisBytes(Ed_CAROn, 4);
        Ed_CAROn->setFixedWidth(60);
        row->addWidget(Ed_CAROn);
        row->addWidget(Caption(tab, T("(ETC無線走行のみ)")));
        row->addSpacing(12);
        row->addWidget(Caption(tab, T("例：「・1-23」の場合「123」（頭に0をつけないでください）")));
        row->addStretch();
        page->addLayout(row);
    }
    page->addSpacing(10);

    // Ranges.
    MAKE(Lb_SMain1, tab);
    Lb_SMain1->setText(T("以下、範囲限定を行う場合に指定してください。"));
    page->addWidget(Lb_SMain1);
    {
        // Each entry holds the member addresses and object names for the five controls of one
        // range row.
        struct Range {
            QLabel** caption; const char* captionName; const char* text;
            QComboBox** from; const char* fromName;
            QLabel** fr; const char* frName;
            QComboBox** to; const char* toName;
            QPushButton** reload; const char* reloadName;
        };
// RANGE(CAR, ...) expands to Lb_CAR, Cb_CAR1, Lb_CARFr, Cb_CAR2 and Bt_ReLoadCAR, each paired with
// its name as a string.
#define RANGE(k, text) {&Lb_##k, "Lb_" #k, text, &Cb_##k##1, "Cb_" #k "1", &Lb_##k##Fr, "Lb_" #k "Fr", \
                        &Cb_##k##2, "Cb_" #k "2", &Bt_ReLoad##k, "Bt_ReLoad" #k}
        const Range ranges[] = {
            RANGE(CAR, "車両番号"),
            RANGE(ETC, "ETC番号"),
            RANGE(GRP, "ｸﾞﾙｰﾌﾟ"),
            RANGE(DRV, "ﾄﾞﾗｲﾊﾞｰ"),
            RANGE(NOT, "(汎用項目)"),
        };
#undef RANGE
        // Range rows on the left and the wrapped Lb_SMain2 note on the right, which takes the
        // space left over.
        auto* block = HBox(12);
        auto* rows = new QVBoxLayout;
        rows->setSpacing(4);
        for (const Range& r : ranges) {
            auto* row = HBox();
            *r.caption = Named(new QLabel(tab), r.captionName);
            (*r.caption)->setText(T(r.text));
            (*r.caption)->setFixedWidth(kCaptionWidth);
            *r.from = RangeCombo(Named(new QComboBox(tab), r.fromName));
            *r.fr = Named(new QLabel(tab), r.frName);
            (*r.fr)->setText(T("～"));
            *r.to = RangeCombo(Named(new QComboBox(tab), r.toName));
            *r.reload = Named(new QPushButton(tab), r.reloadName);
            ReloadButton(*r.reload);
            row->addWidget(*r.caption);
            row->addWidget(*r.from);
            row->addWidget(*r.fr);
            row->addWidget(*r.to);
            row->addWidget(*r.reload);
            rows->addLayout(row);
        }
        block->addLayout(rows);
        MAKE(Lb_SMain2, tab);
        Lb_SMain2->setText(T("以下、設定[ｶｰﾄﾞ/車番]より、ETCｶｰﾄﾞ番号を抽出し、これを選択対象とします。"));
        Lb_SMain2->setWordWrap(true);
        Lb_SMain2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        block->addWidget(Lb_SMain2, 1);
        page->addLayout(block);
    }
    // Pushes the deletion note and the button bar to the bottom of the tab.
    page->addStretch();

    // Button bar.
    MAKE(Lb_DeleteTx, tab);
    Lb_DeleteTx->setText(T("※蓄積された利用ﾃﾞｰﾀの整理は[ﾃﾞｰﾀ削除]で行います。"));
    Lb_DeleteTx->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    page->addWidget(Lb_DeleteTx);
    {
        // A null hint leaves that button without a tooltip.
        struct Btn { QPushButton** button; const char* name; const char* caption; const char* hint; };
        const Btn buttons[] = {
            {&Bt_Exec, "Bt_Exec", "取得", "※過去62日間が取得可能。"},
            {&Bt_Maint, "Bt_Maint", "ﾃﾞｰﾀ編集\n(ﾄﾞﾗ/振分)", nullptr},
            {&Bt_Mant2, "Bt_Mant2", "ﾃﾞｰﾀ編集\n(道路)", nullptr},
            {&Bt_Output, "Bt_Output", "ﾃﾞｰﾀ抽出\n", "ﾌﾟﾘﾝﾀｰへの印刷や、CSV形式のﾌｧｲﾙ書出しを行います。"},
            {&Bt_Outpu2, "Bt_Outpu2", "ﾃﾞｰﾀ抽出\n(集計表)", "ﾌﾟﾘﾝﾀｰへの印刷や、CSV形式のﾌｧｲﾙ書出しを行います。"},
            {&Bt_Waribiki, "Bt_Waribiki", "請求集計", "大口･多頻度割引での集計を行い、印刷等を行います。"},
            {&Bt_Delete, "Bt_Delete", "ﾃﾞｰﾀ削除", "蓄積されている利用ﾃﾞｰﾀを削除します。"},
            {&Bt_Close, "Bt_Close", "閉じる", nullptr},
        };
        auto* bar = HBox(4);
        for (const Btn& b : buttons) {
            // The stretch goes in just before Bt_Close, so the other buttons stay on the left and
            // Close sits alone at the right.
            if (b.button == &Bt_Close)
                bar->addStretch();
            *b.button = Named(new QPushButton(tab), b.name);
            (*b.button)->setText(T(b.caption));
            if (b.hint)
                (*b.button)->setToolTip(T(b.hint));
            (*b.button)->setFixedSize(76, 46);
            bar->addWidget(*b.button);
        }
        page->addLayout(bar);
    }

    // Never shown: service address and built-in report designs.
    MAKE(Pn_SrvInfo, tab);
    // Built but hidden. LoadSettings puts the fetch's top address into Ed_URL here.
    Panel(Pn_SrvInfo, true);
    MAKE(Ed_URL, Pn_SrvInfo);
    MAKE(Lx_Repdesign, Pn_SrvInfo);
    Pn_SrvInfo->hide();

    // Never shown: the fetch run's carriers.
    MAKE(Pn_FetchCarry, tab);
    // Hidden copies of the CSV settings that a fetch reads. SaveSettings copies the visible
    // Ed_SaveD2, Ck_OptCAR2 and Ck_OptETC2 into them before writing.
    Panel(Pn_FetchCarry, true);
    MAKE(Ed_SaveD, Pn_FetchCarry);
    MAKE(Ck_OptCAR, Pn_FetchCarry);
    MAKE(Ck_OptETC, Pn_FetchCarry);
    MAKE(Lx_ID, Pn_FetchCarry);
    MAKE(Lx_ID2, Pn_FetchCarry);
    // Checked by default to match the visible Ck_OptCAR2 and Ck_OptETC2.
    Ck_OptCAR->setChecked(true);
    Ck_OptETC->setChecked(true);
    Pn_FetchCarry->hide();
    // The lists are also hidden one by one, on top of their hidden panel.
    for (QListWidget* l : {Lx_Repdesign, Lx_ID, Lx_ID2})
        l->hide();
}

void MainWindowUi::BuildEntryTab()
{
    // Pg_Entry fills the settings tab with a 4-pixel margin.
    auto* outer = VBox(Tb_Entry, 4);
    MAKE(Pg_Entry, Tb_Entry);
    outer->addWidget(Pg_Entry);

    struct Page { QWidget** tab; const char* name; const char* caption; };
    // Tab order of Pg_Entry; its tab bar is drawn by the behaviour through PageControl::Entry.
    const Page pages[] = {
        {&Tb_EIDList, "Tb_EIDList", "IDﾘｽﾄ"},
        {&Tb_EntryL, "Tb_EntryL", "ｶｰﾄﾞ番号/車番"},
        {&Tb_EntryD, "Tb_EntryD", "ﾄﾞﾗｲﾊﾞｰ"},
        {&Tb_EntryG, "Tb_EntryG", "ｸﾞﾙｰﾌﾟﾘｽﾄ"},
        {&Tb_Other, "Tb_Other", "その他"},
    };
    for (const Page& p : pages) {
        *p.tab = Named(new QWidget(Pg_Entry), p.name);
        Pg_Entry->addTab(*p.tab, T(p.caption));
    }

    // Service logins, with the notice on shortened card numbers.
    {
        // The grid must exist before GridPage places it.
        MAKE(Dg_EIDLIST, Tb_EIDList);
        auto* page = GridPage(Tb_EIDList, Dg_EIDLIST);
        MAKE(Pn_EIDListM, Tb_EIDList);
        Panel(Pn_EIDListM, true);
        // The notice panel sits between the login grid and its button panel.
        auto* notice = VBox(Pn_EIDListM, 6, 2);
        auto* title = Caption(Pn_EIDListM, T("注意書き"));
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        auto* text = Caption(Pn_EIDListM,
            T("ETCｶｰﾄﾞが1枚だけ登録されているIDでは、ETCｶｰﾄﾞ番号が全桁ではなく一部が伏せられた状態で取得されます。\n"
              "[ｶｰﾄﾞ番号/車番]にそのETCｶｰﾄﾞ番号を登録しておくと全桁に補完されます。"
              "登録されていない場合は、伏せられた番号のままとなります。"));
        text->setWordWrap(true);
        notice->addWidget(title);
        notice->addWidget(text);
        page->addWidget(Pn_EIDListM);

        MAKE(Pn_EIDListB, Tb_EIDList);
        // Navigator on the left, and the sort-order caption and combo pushed to the right.
        auto* row = ButtonPanel(Pn_EIDListB);
        MAKE(Nv_EIDLIST, Pn_EIDListB);
        MAKE(Cb_EIDLIST, Pn_EIDListB);
        Cb_EIDLIST->setMinimumWidth(200);
        row->addWidget(Nv_EIDLIST);
        row->addStretch();
        row->addWidget(Caption(Pn_EIDListB, T("並び順")));
        row->addWidget(Cb_EIDLIST);
        page->addWidget(Pn_EIDListB);
    }

    // Cards and vehicles.
    {
        MAKE(Dg_ENTLIST, Tb_EntryL);
        auto* page = GridPage(Tb_EntryL, Dg_ENTLIST);
        MAKE(Pn_EntryLB, Tb_EntryL);
        auto* row = ButtonPanel(Pn_EntryLB);
        MAKE(Nv_ENTLIST, Pn_EntryLB);
        MAKE(Bt_InportL, Pn_EntryLB);
        MAKE(Bt_AllDelL, Pn_EntryLB);
        MAKE(Cb_EntCAR, Pn_EntryLB);
        Cb_EntCAR->setMinimumWidth(160);
        row->addWidget(Nv_ENTLIST);
        row->addWidget(Bt_InportL);
        row->addWidget(Bt_AllDelL);
        row->addStretch();
        row->addWidget(Caption(Pn_EntryLB, T("並び順")));
        row->addWidget(Cb_EntCAR);
        page->addWidget(Pn_EntryLB);
    }

    // Drivers and groups.
    struct Simple {
        QWidget* tab; DataGrid** grid; const char* gridName;
        QFrame** panel; const char* panelName; RecordNavigator** nav; const char* navName;
        QPushButton** importBt; const char* importName; QPushButton** delAll; const char* delAllName;
    };
    const Simple simple[] = {
        {Tb_EntryD, &Dg_ENTDRVE, "Dg_ENTDRVE", &Pn_EntryDB, "Pn_EntryDB", &Nv_ENTDRVE, "Nv_ENTDRVE",
         &Bt_InportD, "Bt_InportD", &Bt_AllDelD, "Bt_AllDelD"},
        {Tb_EntryG, &Dg_ENTGRUP, "Dg_ENTGRUP", &Pn_EntryGB, "Pn_EntryGB", &Nv_ENTGRUP, "Nv_ENTGRUP",
         &Bt_InportG, "Bt_InportG", &Bt_AllDelG, "Bt_AllDelG"},
    };
    // Builds the drivers and groups tabs the same way: grid, panel, navigator, import and
    // delete-all, left-aligned.
    for (const Simple& s : simple) {
        *s.grid = Named(new DataGrid(s.tab), s.gridName);
        auto* page = GridPage(s.tab, *s.grid);
        *s.panel = Named(new QFrame(s.tab), s.panelName);
        auto* row = ButtonPanel(*s.panel);
        *s.nav = Named(new RecordNavigator(*s.panel), s.navName);
        *s.importBt = Named(new QPushButton(*s.panel), s.importName);
        *s.delAll = Named(new QPushButton(*s.panel), s.delAllName);
        row->addWidget(*s.nav);
        row->addWidget(*s.importBt);
        row->addWidget(*s.delAll);
        row->addStretch();
        page->addWidget(*s.panel);
    }
    // Captions set after the loop because the card tab's buttons are made outside it.
    for (QPushButton* b : {Bt_InportL, Bt_InportD, Bt_InportG})
        b->setText(T("ｲﾝﾎﾟｰﾄ"));
    for (QPushButton* b : {Bt_AllDelL, Bt_AllDelD, Bt_AllDelG})
        b->setText(T("全ﾃﾞｰﾀ削除"));

    // The fifth Pg_Entry tab, Tb_Other, is filled by its own builder.
    BuildConfigPanels();
}

void MainWindowUi::BuildConfigPanels()
{
    QWidget* tab = Tb_Other;
    // Tree on the left, the panel stack filling the rest.
    auto* row = new QHBoxLayout(tab);
    WindowLayout::Inner(row);

    MAKE(Tv_Config, tab);
    Tv_Config->setHeaderHidden(true);
    Tv_Config->setRootIsDecorated(false);
    // Read-only, flat list used only to pick a panel.
    Tv_Config->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tv_Config->setFixedWidth(120);
    // Each node stores its panel number in Qt::UserRole; ShowConfigPanel maps number n to the
    // (n-1)th frame.
    const struct { const char* caption; int panel; } nodes[] = {
        {"CSVﾌｧｲﾙ", 1}, {"印刷関連", 2}, {"振分区分", 3}, {"その他", 4},
    };
    for (const auto& n : nodes) {
        auto* item = new QTreeWidgetItem(Tv_Config, QStringList{T(n.caption)});
        item->setData(0, Qt::UserRole, n.panel);
    }
    row->addWidget(Tv_Config);

    auto* stack = new QGridLayout;
    stack->setContentsMargins(0, 0, 0, 0);
    // All four frames sit in the same grid cell 0,0, so showing one and hiding the rest swaps them
    // in place.
    for (QFrame** p : {&Pn_Cfg_Save, &Pn_Cfg_Print, &Pn_Cfg_FLAG, &Pn_Cfg_Other}) {
        *p = new QFrame(tab);
        Panel(*p, false);
        stack->addWidget(*p, 0, 0);
    }
    // These frames are made in a loop rather than with MAKE, so their names are set by hand.
    Pn_Cfg_Save->setObjectName(QStringLiteral("Pn_Cfg_Save"));
    Pn_Cfg_Print->setObjectName(QStringLiteral("Pn_Cfg_Print"));
    Pn_Cfg_FLAG->setObjectName(QStringLiteral("Pn_Cfg_FLAG"));
    Pn_Cfg_Other->setObjectName(QStringLiteral("Pn_Cfg_Other"));
    row->addLayout(stack, 1);

    // Kept hidden; the header says it serves the hidden editing of the configuration file.
    MAKE(Bt_IniEdit, tab);
    Bt_IniEdit->setText(T("(非表示)"));
    Bt_IniEdit->hide();

    // CSV file.
    {
        QFrame* p = Pn_Cfg_Save;
        auto* box = VBox(p, 0, 8);
        auto* folder = new QGroupBox(T("CSVﾌｧｲﾙの保存ﾌｫﾙﾀﾞ"), p);
        auto* fr = new QHBoxLayout(folder);
        MAKE(Ed_SaveD2, folder);
        MAKE(Bt_SaveD2, folder);
        Bt_SaveD2->setText(T("･･･"));
        Bt_SaveD2->setFixedWidth(32);
        fr->addWidget(Ed_SaveD2);
        fr->addWidget(Bt_SaveD2);
        box->addWidget(folder);

        auto* hyphen = new QGroupBox(T("ﾊｲﾌﾝ区切り"), p);
        auto* hr = new QHBoxLayout(hyphen);
        MAKE(Ck_OptCAR2, hyphen);
        MAKE(Ck_OptETC2, hyphen);
        Ck_OptCAR2->setText(T("車両№"));
        Ck_OptETC2->setText(T("ETCｶｰﾄﾞ№"));
        // Default checked until LoadSettings reads the stored values.
        Ck_OptCAR2->setChecked(true);
        Ck_OptETC2->setChecked(true);
        hr->addWidget(Ck_OptCAR2);
        hr->addWidget(Ck_OptETC2);
        hr->addStretch();
        box->addWidget(hyphen);

        auto* layout = new QGroupBox(T("CSVﾌｧｲﾙの形式"), p);
        auto* lr = new QHBoxLayout(layout);
        MAKE(Rb_S_v24, layout);
        MAKE(Rb_S_v25, layout);
        Rb_S_v24->setText(T("通常版"));
        Rb_S_v25->setText(T("拡張版"));
        // Ids: Rb_S_v24 0, Rb_S_v25 1.
        Gp_S_Fmt = Group(layout, {Rb_S_v24, Rb_S_v25});
        Rb_S_v24->setChecked(true);
        lr->addWidget(Rb_S_v24);
        lr->addWidget(Rb_S_v25);
        lr->addStretch();
        box->addWidget(layout);
        box->addStretch();
    }

    // Printing.
    {
        QFrame* p = Pn_Cfg_Print;
        auto* box = VBox(p, 0, 8);
        auto* format = new QGroupBox(T("取得後の印刷書式"), p);
        auto* fr = new QVBoxLayout(format);
        MAKE(Rb_P_v24, format);
        // Created in display order v24, v27, v25, v26; the group below uses another order for its
        // ids.
        MAKE(Rb_P_v27, format);
        MAKE(Rb_P_v25, format);
        MAKE(Rb_P_v26, format);
        Rb_P_v24->setText(T("明細表/通常版(縦) ･･･ 利用日時、利用IC(自/至)、利用金額..."));
        Rb_P_v27->setText(T("明細表/通常版②   ･･･ ↑利用金額＝割引前金額"));
        Rb_P_v25->setText(T("明細表/拡張版(横) ･･･ 自IC(日時/名)、至IC(日時/名)、金額各種..."));
        Rb_P_v26->setText(T("明細表/拡張版②   ･･･ ↑＋道路名、道路会社"));
        Gp_P_Fmt = Group(format, {Rb_P_v24, Rb_P_v25, Rb_P_v26, Rb_P_v27});
        Rb_P_v24->setChecked(true);
        for (QRadioButton* r : {Rb_P_v24, Rb_P_v27, Rb_P_v25, Rb_P_v26})
            fr->addWidget(r);
        box->addWidget(format);

        auto* line = new QGroupBox(T("明細行の区切り"), p);
        auto* lr = new QVBoxLayout(line);
        MAKE(Rb_P_DCL, line);
        MAKE(Rb_P_DUL, line);
        Rb_P_DCL->setText(T("偶数行網掛け(薄灰色)"));
        Rb_P_DUL->setText(T("下線(ｱﾝﾀﾞｰﾗｲﾝ)"));
        Gp_P_Line = Group(line, {Rb_P_DCL, Rb_P_DUL});
        Rb_P_DUL->setChecked(true);
        lr->addWidget(Rb_P_DCL);
        lr->addWidget(Rb_P_DUL);
        box->addWidget(line);
        box->addStretch();
    }

    // Allocation flags.
    {
        QFrame* p = Pn_Cfg_FLAG;
        auto* box = VBox(p, 0, 8);
        auto* names = new QGroupBox(T("振分区分の名称"), p);
        auto* nr = new QGridLayout(names);
        QLineEdit** edits[] = {&Ed_FLAG1, &Ed_FLAG2, &Ed_FLAG3};
        const char* editNames[] = {"Ed_FLAG1", "Ed_FLAG2", "Ed_FLAG3"};
        // Three flag-name edits, each capped at 8 by LimitSjisBytes, captioned 区分1 to 区分3 through
        // arg(i + 1).
        for (int i = 0; i < 3; ++i) {
            *edits[i] = Named(new QLineEdit(names), editNames[i]);
            LimitSjisBytes(*edits[i], 8);
            (*edits[i])->setFixedWidth(120);
            nr->addWidget(Caption(names, T("区分%1").arg(i + 1)), i, 0);
            nr->addWidget(*edits[i], i, 1);
        }
        // An empty stretching column 2 keeps the fixed-width edits on the left.
        nr->setColumnStretch(2, 1);
        box->addWidget(names);

        auto* initial = new QGroupBox(T("取込み時の振分区分(初期値)"), p);
        auto* ir = new QHBoxLayout(initial);
        MAKE(Rb_DFlag1, initial);
        MAKE(Rb_DFlag2, initial);
        MAKE(Rb_DFlag3, initial);
        MAKE(Rb_DFlagN, initial);
        // Only the "no flag" button gets a caption here; Rb_DFlag1 to Rb_DFlag3 start without
        // text.
        Rb_DFlagN->setText(T("振分しない"));
        Gp_DFlag = Group(initial, {Rb_DFlag1, Rb_DFlag2, Rb_DFlag3, Rb_DFlagN});
        Rb_DFlagN->setChecked(true);
        for (QRadioButton* r : {Rb_DFlag1, Rb_DFlag2, Rb_DFlag3, Rb_DFlagN})
            ir->addWidget(r);
        ir->addStretch();
        box->addWidget(initial);
        box->addStretch();
    }

    // Other settings.
    {
        QFrame* p = Pn_Cfg_Other;
        auto* box = VBox(p, 0, 6);
        auto* edit = new QGroupBox(T("取得後のﾃﾞｰﾀ編集"), p);
        auto* er = new QHBoxLayout(edit);
        MAKE(Rb_GetAMnt0, edit);
        MAKE(Rb_GetAMnt1, edit);
        MAKE(Rb_GetAMnt2, edit);
        Rb_GetAMnt0->setText(T("しない"));
        Rb_GetAMnt1->setText(T("する(ﾄﾞﾗｲﾊﾞｰ/振分)"));
        Rb_GetAMnt2->setText(T("する(道路)"));
        Gp_GetAMnt = Group(edit, {Rb_GetAMnt0, Rb_GetAMnt1, Rb_GetAMnt2});
        Rb_GetAMnt0->setChecked(true);
        for (QRadioButton* r : {Rb_GetAMnt0, Rb_GetAMnt1, Rb_GetAMnt2})
            er->addWidget(r);
        er->addStretch();
        box->addWidget(edit);

        auto* reget = new QGroupBox(T("再取得時に初期化する項目"), p);
        auto* rr = new QHBoxLayout(reget);
        MAKE(Ck_UDdrv, reget);
        MAKE(Ck_UDflg, reget);
        Ck_UDdrv->setText(T("ﾄﾞﾗｲﾊﾞｰ(取得ﾘｽﾄ)"));
        Ck_UDflg->setText(T("振分区分(初期振分)"));
        rr->addWidget(Ck_UDdrv);
        rr->addWidget(Ck_UDflg);
        rr->addStretch();
        box->addWidget(reget);

        auto* note = new QGroupBox(T("汎用項目の名称"), p);
        auto* nr = new QHBoxLayout(note);
        MAKE(Cb_NoteNm, note);
        // Editable so a caption outside the list can be typed; LoadSettings fills the list from
        // NoteCaptionChoices.
        Cb_NoteNm->setEditable(true);
        Cb_NoteNm->setFixedWidth(200);
        nr->addWidget(Cb_NoteNm);
        nr->addStretch();
        box->addWidget(note);

        auto* user = new QGroupBox(T("利用者(住所/名称)"), p);
        auto* ur = new QGridLayout(user);
        ur->setVerticalSpacing(2);
        QLineEdit** edits[] = {&Ed_MyAdd1, &Ed_MyAdd2, &Ed_MyName};
        const char* editNames[] = {"Ed_MyAdd1", "Ed_MyAdd2", "Ed_MyName"};
        const char* captions[] = {"住所1", "住所2", "名称"};
        for (int i = 0; i < 3; ++i) {
            *edits[i] = Named(new QLineEdit(user), editNames[i]);
            // The address and name edits are capped at 30 by LimitSjisBytes.
            LimitSjisBytes(*edits[i], 30);
            ur->addWidget(Caption(user, T(captions[i])), i, 0);
            ur->addWidget(*edits[i], i, 1);
        }
        box->addWidget(user);

        MAKE(Ck_AddRD, p);
        Ck_AddRD->setText(T("取得ﾃﾞｰﾀに道路名･道路会社名を付加する"));
        // Checked by default; LoadSettings overwrites it from the stored value.
        Ck_AddRD->setChecked(true);
        box->addWidget(Ck_AddRD);
        box->addStretch();
    }

    // Tv_Config is the context, so the connection ends with the tree. A null item, when the
    // current item is cleared, changes nothing.
    QObject::connect(Tv_Config, &QTreeWidget::currentItemChanged, Tv_Config,
                     [this](QTreeWidgetItem* item) {
                         if (item)
                             ShowConfigPanel(item->data(0, Qt::UserRole).toInt());
                     });
    Tv_Config->setCurrentItem(Tv_Config->topLevelItem(0));
    // Shows panel 1 even if selecting the first item emitted no change, so exactly one panel is
    // visible from the start.
    ShowConfigPanel(1);
}

void MainWindowUi::BuildRoadTab()
{
    // Pg_RoadM fills the road tab with a 4-pixel margin.
    auto* outer = VBox(Tb_RoadM, 4);
    MAKE(Pg_RoadM, Tb_RoadM);
    outer->addWidget(Pg_RoadM);

    struct Page {
        QWidget** tab; const char* tabName; const char* caption;
        DataGrid** grid; const char* gridName;
        QFrame** panel; const char* panelName;
        RecordNavigator** nav; const char* navName;
    };
    // Four grid tabs: companies, roads, toll gates and unregistered toll gates.
    const Page pages[] = {
        {&Tb_RDM_Corp, "Tb_RDM_Corp", "道路会社", &Dg_RDM_Corp, "Dg_RDM_Corp", &Pn_RDM_CorpB, "Pn_RDM_CorpB",
         &Nv_CORPMAS, "Nv_CORPMAS"},
        {&Tb_RDM_Road, "Tb_RDM_Road", "道路", &Dg_RDM_Road, "Dg_RDM_Road", &Pn_RDM_RoadB, "Pn_RDM_RoadB",
         &Nv_ROADMAS, "Nv_ROADMAS"},
        {&Tb_RDM_IC, "Tb_RDM_IC", "料金所(I.C.)", &Dg_RDM_IC, "Dg_RDM_IC", &Pn_RDM_ICB, "Pn_RDM_ICB",
         &Nv_ICMAS, "Nv_ICMAS"},
        {&Tb_RDM_ORIC, "Tb_RDM_ORIC", "料金所(未登録)", &Dg_RDM_ORIC, "Dg_RDM_ORIC", &Pn_RDM_ORICB,
         "Pn_RDM_ORICB", &Nv_ORICMAS, "Nv_ORICMAS"},
    };
    // Each button row is kept so the filter combos can be appended to the road and toll-gate rows
    // after the loop.
    QHBoxLayout* rows[4] = {};
    int i = 0;
    for (const Page& p : pages) {
        *p.tab = Named(new QWidget(Pg_RoadM), p.tabName);
        Pg_RoadM->addTab(*p.tab, T(p.caption));
        *p.grid = Named(new DataGrid(*p.tab), p.gridName);
        auto* page = GridPage(*p.tab, *p.grid);
        *p.panel = Named(new QFrame(*p.tab), p.panelName);
        rows[i] = ButtonPanel(*p.panel);
        *p.nav = Named(new RecordNavigator(*p.panel), p.navName);
        rows[i]->addWidget(*p.nav);
        rows[i]->addStretch();
        page->addWidget(*p.panel);
        ++i;
    }
    // Filters: roads by company, toll gates by road.
    MAKE(Cb_CORPMAS, Pn_RDM_RoadB);
    MAKE(Cb_ROADMAS, Pn_RDM_ICB);
    for (QComboBox* c : {Cb_CORPMAS, Cb_ROADMAS})
        c->setMinimumWidth(220);
    rows[1]->addWidget(Caption(Pn_RDM_RoadB, T("道路会社")));
    rows[1]->addWidget(Cb_CORPMAS);
    rows[2]->addWidget(Caption(Pn_RDM_ICB, T("道路")));
    rows[2]->addWidget(Cb_ROADMAS);

    // Maintenance page of the debug mode.
    MAKE(Tb_RDM_Main, Pg_RoadM);
    Pg_RoadM->addTab(Tb_RDM_Main, T("ﾃﾞｰﾀ取得"));
    auto* box = VBox(Tb_RDM_Main, 8, 8);
    box->addWidget(Caption(Tb_RDM_Main, T("この表示は、ﾃﾞﾊﾞｯｸﾓｰﾄﾞで実行している場合に表示されます。")));
    MAKE(Bt_MakeCSV_RD, Tb_RDM_Main);
    MAKE(Bt_DeleteRD, Tb_RDM_Main);
    MAKE(Bt_GetRdInfo, Tb_RDM_Main);
    Bt_MakeCSV_RD->setText(T("道路ﾃﾞｰﾀCSV(配布用[.org])の生成"));
    Bt_DeleteRD->setText(T("配布用[.org]取込みﾃｽﾄように道路ﾃﾞｰﾀ削除"));
    Bt_GetRdInfo->setText(T("『web(HTML)』から、I.C.取得->取込み"));
    for (QPushButton* b : {Bt_MakeCSV_RD, Bt_DeleteRD, Bt_GetRdInfo}) {
        b->setMinimumWidth(320);
        auto* row = HBox();
        row->addWidget(b);
        row->addStretch();
        box->addLayout(row);
    }
    MAKE(Lb_DoraPura, Tb_RDM_Main);
    // The address is set later; the label starts empty.
    LinkLabel(Lb_DoraPura, QString());
    box->addWidget(Lb_DoraPura);
    box->addStretch();

    // The companies page is current on first show.
    Pg_RoadM->setCurrentWidget(Tb_RDM_Corp);
}

void MainWindowUi::BuildPdfTab()
{
    QWidget* tab = Tb_PDF;
    auto* box = VBox(tab, 12, 8);
    MAKE(Ck_PDFGet, tab);
    Ck_PDFGet->setText(T("PDFﾌｧｲﾙの作成"));
    box->addWidget(Ck_PDFGet);

    // Indented 20 pixels so the PDF options sit under the checkbox.
    auto* grid = new QGridLayout;
    grid->setContentsMargins(20, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);

    MAKE(Lb_PDFSaveD, tab);
    Lb_PDFSaveD->setText(T("保存ﾌｫﾙﾀﾞ"));
    MAKE(Ed_PDFSaveD, tab);
    MAKE(Bt_PDFSaveD, tab);
    MAKE(Bt_PDF_OpenDir, tab);
    Bt_PDFSaveD->setText(T("･･･"));
    Bt_PDFSaveD->setFixedWidth(32);
    Bt_PDF_OpenDir->setText(T("開く"));
    {
        auto* row = HBox();
        row->addWidget(Ed_PDFSaveD, 1);
        row->addWidget(Bt_PDFSaveD);
        row->addWidget(Bt_PDF_OpenDir);
        grid->addWidget(Lb_PDFSaveD, 0, 0);
        grid->addLayout(row, 0, 1);
    }

    MAKE(Lb_PDFSvLvl, tab);
    Lb_PDFSvLvl->setText(T("ﾌｫﾙﾀﾞ階層"));
    MAKE(Rb_PDFSvLvlN, tab);
    MAKE(Rb_PDFSvLvlD, tab);
    MAKE(Rb_PDFSvLvlC, tab);
    MAKE(Rb_PDFSvLvlE, tab);
    Rb_PDFSvLvlN->setText(T("無し"));
    Rb_PDFSvLvlD->setText(T("日付"));
    Rb_PDFSvLvlC->setText(T("車両№"));
    Rb_PDFSvLvlE->setText(T("ETCｶｰﾄﾞ№"));
    // Ids: none 0, date 1, vehicle 2, card 3; none is the default.
    Gp_PDFSvLvl = Group(tab, {Rb_PDFSvLvlN, Rb_PDFSvLvlD, Rb_PDFSvLvlC, Rb_PDFSvLvlE});
    Rb_PDFSvLvlN->setChecked(true);
    {
        auto* row = HBox(12);
        for (QRadioButton* r : {Rb_PDFSvLvlN, Rb_PDFSvLvlD, Rb_PDFSvLvlC, Rb_PDFSvLvlE})
            row->addWidget(r);
        row->addStretch();
        grid->addWidget(Lb_PDFSvLvl, 1, 0);
        grid->addLayout(row, 1, 1);
    }

    MAKE(Lb_PDFFn, tab);
    Lb_PDFFn->setText(T("ﾌｧｲﾙ名"));
    MAKE(Rb_PDFFnDC, tab);
    MAKE(Rb_PDFFnDE, tab);
    MAKE(Rb_PDFFnCD, tab);
    MAKE(Rb_PDFFnED, tab);
    Rb_PDFFnDC->setText(T("日付+車両№"));
    Rb_PDFFnDE->setText(T("日付+ETCｶｰﾄﾞ№"));
    Rb_PDFFnCD->setText(T("車両№+日付"));
    Rb_PDFFnED->setText(T("ETCｶｰﾄﾞ№+日付"));
    // Ids follow DC, DE, CD, ED; DC is the default, which is also the fallback of LoadSettings.
    Gp_PDFFn = Group(tab, {Rb_PDFFnDC, Rb_PDFFnDE, Rb_PDFFnCD, Rb_PDFFnED});
    Rb_PDFFnDC->setChecked(true);
    {
        auto* names = new QGridLayout;
        names->setHorizontalSpacing(12);
        names->addWidget(Rb_PDFFnDC, 0, 0);
        names->addWidget(Rb_PDFFnDE, 0, 1);
        names->addWidget(Rb_PDFFnCD, 1, 0);
        names->addWidget(Rb_PDFFnED, 1, 1);
        names->setColumnStretch(2, 1);
        // Aligned to the top because the name choices take two grid rows.
        grid->addWidget(Lb_PDFFn, 2, 0, Qt::AlignTop);
        grid->addLayout(names, 2, 1);
    }

    MAKE(Ck_PDFFnIC, tab);
    Ck_PDFFnIC->setText(T("ｲﾝﾀｰﾁｪﾝｼﾞ名を付加する"));
    Ck_PDFFnIC->setChecked(true);
    // Column 1 puts the checkbox under the choices rather than the captions.
    grid->addWidget(Ck_PDFFnIC, 3, 1);
    box->addLayout(grid);
    box->addStretch();

    MAKE(Lb_LinkAdobe, tab);
    LinkLabel(Lb_LinkAdobe, QString::fromLatin1(kPdfReaderSite));
    box->addWidget(Caption(tab, T("PDFﾌｧｲﾙの表示には、PDF閲覧ｿﾌﾄが必要です。")));
    box->addWidget(Lb_LinkAdobe);
}

void MainWindowUi::BuildProxyTab()
{
    QWidget* tab = Tb_Proxy;
    auto* box = VBox(tab, 12, 8);
    MAKE(Ck_Proxy, tab);
    Ck_Proxy->setText(T("使用する"));
    box->addWidget(Ck_Proxy);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(20, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);

    MAKE(Lb_P_Host, tab);
    MAKE(Ed_P_Host, tab);
    MAKE(Lb_P_HostTx, tab);
    Lb_P_Host->setText(T("IPｱﾄﾞﾚｽ"));
    Ed_P_Host->setToolTip(T("IPｱﾄﾞﾚｽ または ﾎｽﾄ名"));
    Ed_P_Host->setFixedWidth(240);
    Lb_P_HostTx->setText(T("IPｱﾄﾞﾚｽ または ﾎｽﾄ名"));

    MAKE(Lb_P_Port, tab);
    MAKE(Ed_P_Port, tab);
    Lb_P_Port->setText(T("ﾎﾟｰﾄ番号"));
    // The full TCP port range; 0 stands until LoadSettings reads a stored port, which it does only
    // with the proxy on.
    Ed_P_Port->setRange(0, 65535);
    Ed_P_Port->setValue(0);
    Ed_P_Port->setFixedWidth(90);

    MAKE(Lb_P_User, tab);
    MAKE(Ed_P_User, tab);
    MAKE(Lb_P_Pass, tab);
    MAKE(Ed_P_Pass, tab);
    MAKE(Lb_P_AuthTx, tab);
    Lb_P_User->setText(T("ﾕｰｻﾞｰ名"));
    Lb_P_Pass->setText(T("ﾊﾟｽﾜｰﾄﾞ"));
    Ed_P_User->setFixedWidth(160);
    Ed_P_Pass->setFixedWidth(160);
    // Password hidden while typed.
    Ed_P_Pass->setEchoMode(QLineEdit::Password);
    Lb_P_AuthTx->setText(T("※認証が必要な場合のみ"));

    grid->addWidget(Lb_P_Host, 0, 0);
    grid->addWidget(Ed_P_Host, 0, 1);
    grid->addWidget(Lb_P_HostTx, 0, 2);
    grid->addWidget(Lb_P_Port, 1, 0);
    grid->addWidget(Ed_P_Port, 1, 1);
    grid->addWidget(Lb_P_User, 2, 0);
    grid->addWidget(Ed_P_User, 2, 1);
    // The authentication note spans the user and password rows, centred between them.
    grid->addWidget(Lb_P_AuthTx, 2, 2, 2, 1, Qt::AlignVCenter);
    grid->addWidget(Lb_P_Pass, 3, 0);
    grid->addWidget(Ed_P_Pass, 3, 1);
    // An empty stretching column 3 keeps the fields at their fixed widths on the left.
    grid->setColumnStretch(3, 1);
    box->addLayout(grid);
    box->addStretch();
}

void MainWindowUi::BuildAboutTabs()
{
    // About.
    {
        QWidget* tab = Tb_Abort;
        auto* box = VBox(tab, 16, 10);

        MAKE(Pn_AbTitle, tab);
        Panel(Pn_AbTitle, true);
        auto* title = new QHBoxLayout(Pn_AbTitle);
        title->setContentsMargins(8, 6, 8, 6);
        title->setSpacing(15);
        MAKE(Im_Icon, Pn_AbTitle);
        Im_Icon->setFixedSize(32, 32);
        Im_Icon->setScaledContents(true);
        MAKE(Lb_PgmName, Pn_AbTitle);
        MAKE(Lb_PgmVer, Pn_AbTitle);
        QFont big = Lb_PgmName->font();
        // The program name is shown 1.8 times larger than the default font, in bold.
        big.setPointSizeF(big.pointSizeF() * 1.8);
        big.setBold(true);
        Lb_PgmName->setFont(big);
        title->addWidget(Im_Icon);
        title->addWidget(Lb_PgmName);
        // The version sits on the bottom line of the larger name.
        title->addWidget(Lb_PgmVer, 0, Qt::AlignBottom);
        title->addStretch();
        // The title panel takes its own width and is centred.
        box->addWidget(Pn_AbTitle, 0, Qt::AlignHCenter);

        MAKE(Lb_CopyR, tab);
        MAKE(Lb_DBServer, tab);
        Lb_CopyR->setAlignment(Qt::AlignHCenter);
        Lb_DBServer->setAlignment(Qt::AlignHCenter);
        box->addWidget(Lb_CopyR);
        box->addWidget(Lb_DBServer);

        MAKE(Panel3, tab);
        Panel(Panel3, true);
        auto* inner = VBox(Panel3, 10, 10);

        MAKE(Pn_AbLink, Panel3);
        Panel(Pn_AbLink, true);
        auto* links = new QGridLayout(Pn_AbLink);
        links->setHorizontalSpacing(12);
        MAKE(Lb_Link1, Pn_AbLink);
        MAKE(Lb_Link2, Pn_AbLink);
        MAKE(Lb_Link3, Pn_AbLink);
        MAKE(Lb_LinkFB, Pn_AbLink);
        LinkLabel(Lb_Link1, QString::fromLatin1(kServiceTop));
        LinkLabel(Lb_Link2, QString::fromLatin1(kServiceRules));
        LinkLabel(Lb_Link3, QString::fromLatin1(kServiceExplain));
        LinkLabel(Lb_LinkFB, QString::fromLatin1(kEngineSite));
        // Caption and link pairs for the link grid, one per row.
        const struct { const char* what; QLabel* link; } rows[] = {
            {"ETC利用照会ｻｰﾋﾞｽ", Lb_Link1},
            {"利用規約", Lb_Link2},
            {"利用明細の見方", Lb_Link3},
            {"ﾃﾞｰﾀﾍﾞｰｽ(Firebird)", Lb_LinkFB},
        };
        int r = 0;
        for (const auto& row : rows) {
            links->addWidget(Caption(Pn_AbLink, T(row.what)), r, 0);
            links->addWidget(row.link, r, 1);
            ++r;
        }
        links->setColumnStretch(1, 1);
        inner->addWidget(Pn_AbLink);

        MAKE(Pn_AbMySite, Panel3);
        Panel(Pn_AbMySite, true);
        auto* site = new QGridLayout(Pn_AbMySite);
        site->setHorizontalSpacing(12);
        MAKE(Lb_PgmSite, Pn_AbMySite);
        MAKE(Lb_PgmMail, Pn_AbMySite);
        // The home page and contact labels start empty; the window sets their text.
        LinkLabel(Lb_PgmSite, QString());
        LinkLabel(Lb_PgmMail, QString());
        MAKE(Bt_DispKitei, Pn_AbMySite);
        Bt_DispKitei->setText(T("利用規定(表示)"));
        site->addWidget(Caption(Pn_AbMySite, T("ﾎｰﾑﾍﾟｰｼﾞ")), 0, 0);
        site->addWidget(Lb_PgmSite, 0, 1);
        site->addWidget(Caption(Pn_AbMySite, T("お問合せ")), 1, 0);
        site->addWidget(Lb_PgmMail, 1, 1);
        // The terms button spans both rows at the right.
        site->addWidget(Bt_DispKitei, 0, 2, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
        site->setColumnStretch(1, 1);
        inner->addWidget(Pn_AbMySite);

        box->addWidget(Panel3);
        box->addStretch();
    }

    // Second About layout, for the debug mode.
    {
        // The debug About layout: a top panel across two columns, a left and a right panel, and a
        // bottom panel holding the terms button at the right.
        QWidget* tab = Tb_Abort2;
        auto* grid = new QGridLayout(tab);
        grid->setContentsMargins(8, 8, 8, 8);
        MAKE(Pn_AboutT, tab);
        MAKE(Pn_AboutL, tab);
        MAKE(Pn_AboutR, tab);
        MAKE(Pn_AboutB, tab);
        for (QFrame* f : {Pn_AboutT, Pn_AboutL, Pn_AboutR, Pn_AboutB})
            Panel(f, true);
        MAKE(Pn_AboutBR, Pn_AboutB);
        Panel(Pn_AboutBR, true);
        MAKE(Bt_AbKitei, Pn_AboutBR);
        Bt_AbKitei->setText(T("利用規定"));
        auto* br = new QHBoxLayout(Pn_AboutBR);
        br->addWidget(Bt_AbKitei);
        auto* bottom = new QHBoxLayout(Pn_AboutB);
        bottom->addStretch();
        bottom->addWidget(Pn_AboutBR);
        Pn_AboutT->setMinimumHeight(60);
        grid->addWidget(Pn_AboutT, 0, 0, 1, 2);
        grid->addWidget(Pn_AboutL, 1, 0);
        grid->addWidget(Pn_AboutR, 1, 1);
        grid->addWidget(Pn_AboutB, 2, 0, 1, 2);
        // Row 1 takes the spare height, so the top and bottom panels keep their natural height.
        grid->setRowStretch(1, 1);
    }
}

void MainWindowUi::ShowConfigPanel(int n)
{
    QFrame* const panels[] = {Pn_Cfg_Save, Pn_Cfg_Print, Pn_Cfg_FLAG, Pn_Cfg_Other};
    // A number outside 1 to 4 changes nothing, and the panel already shown stays visible.
    if (n < 1 || n > 4)
        return;
    // For n = 3, only Pn_Cfg_FLAG stays visible.
    for (int i = 0; i < 4; ++i)
        panels[i]->setVisible(i == n - 1);
}

QTabWidget* MainWindowUi::OwnerOf(QWidget* tab) const
{
    // Checks Pg_Main, Pg_Entry and Pg_RoadM in that order. A page control not yet built, or a null
    // tab, is skipped, and null comes back when no control holds the tab.
    for (QTabWidget* pages : {Pg_Main, Pg_Entry, Pg_RoadM})
        if (pages && tab && pages->indexOf(tab) >= 0)
            return pages;
    return nullptr;
}

void MainWindowUi::SetTabShown(QWidget* tab, bool shown)
{
    // A tab held by none of the three page controls is ignored.
    if (QTabWidget* pages = OwnerOf(tab))
        pages->setTabVisible(pages->indexOf(tab), shown);
}

bool MainWindowUi::IsTabShown(QWidget* tab) const
{
    QTabWidget* pages = OwnerOf(tab);
    // False for a tab not found. LoadSettings and SaveSettings rely on this for Tb_PDF.
    return pages && pages->isTabVisible(pages->indexOf(tab));
}

void MainWindowUi::StatusText(const QString& text)
{
    // The status panel exists only after BuildControls; before that, setting the text does
    // nothing.
    if (statusPanel_)
        statusPanel_->setText(text);
}

QString MainWindowUi::StatusText() const
{
    // Empty text until BuildControls has made the panel.
    return statusPanel_ ? statusPanel_->text() : QString();
}

void MainWindowUi::UncheckAll(QButtonGroup* group)
{
    // An exclusive group will not uncheck its checked button, so exclusivity is switched off while
    // clearing and then restored.
    const bool exclusive = group->exclusive();
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(exclusive);
}
