/*
 * Imports a list file into one of three tables, chosen by name. Execute shows the table's panel
 * and runs the dialog modally. Bt_OpenClick picks the file, and Rg_FirstClick reads its first line
 * into the column choices of the panel's combos. Bt_ExecClick checks the mapping, asks for
 * confirmation and calls RunImport, which hands table, file, title flag and mapping to ListImport.
 * table_ and file_ are the state all handlers read. openFileDialog and runModal can be replaced so
 * tests drive the window, and InstallInto keeps one hidden instance behind the masters' import
 * hook.
 */
#include "gui/main/ListImportDialog.h"

#include "gui/widgets/WindowLayout.h"

#include "core/database/DbDataset.h"
#include "gui/main/MasterTablesBinding.h"
#include "platform/Platform.h"
#include "core/text/Utf8Text.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Compared against the trimmed, upper-cased name given to Execute.
const QString kEntList = QStringLiteral("ENTLIST");
const QString kEntGrup = QStringLiteral("ENTGRUP");
const QString kEntDrve = QStringLiteral("ENTDRVE");
// Line break used inside the message texts.
const QString CR = QStringLiteral("\r");

} // namespace

ListImportDialog::ListImportDialog(const QSqlDatabase& db, QWidget* parent)
    : QDialog(parent), db_(db)
{
    // CustomizeWindowHint with only WindowTitleHint gives a title bar without close, minimise or
    // maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setObjectName(QStringLiteral("TFm_Inport"));
    setWindowTitle(T("ﾘｽﾄ取込み"));

    Lb_TypeName = new QLabel(this);
    Lb_TypeName->setObjectName(QStringLiteral("Lb_TypeName"));
    Bt_Open = new QPushButton(T("ﾌｧｲﾙ選択"), this);
    Bt_Open->setObjectName(QStringLiteral("Bt_Open"));
    Lb_FileName = new QLabel(this);
    Lb_FileName->setObjectName(QStringLiteral("Lb_FileName"));
    Lb_FileName->setFixedWidth(380);
    Lb_FileName->setFrameShape(QFrame::StyledPanel);

    Rg_First = new QGroupBox(T("1行目は？"), this);
    Rg_First->setObjectName(QStringLiteral("Rg_First"));
    Rg_FirstItems = new QButtonGroup(this);
    auto* firstLayout = new QHBoxLayout(Rg_First);
    WindowLayout::Inner(firstLayout);
    const char* const firstItems[] = {"ﾀｲﾄﾙ", "ﾃﾞｰﾀ"};
    for (int id = 0; id < 2; ++id) {
        auto* rb = new QRadioButton(T(firstItems[id]), Rg_First);
        Rg_FirstItems->addButton(rb, id);
        firstLayout->addWidget(rb);
    }
    // Id 0 is checked first, so the first line counts as a title until the user says otherwise.
    Rg_FirstItems->button(0)->setChecked(true);

    // Each combo pointer is written through the address in its pair, so the member fields are set.
    // The combos are not editable, so a choice can only be one of the file's columns or none.
    auto makePanel = [this](QWidget*& panel, const QList<std::pair<QComboBox**, const char*>>& lists) {
        panel = new QWidget(this);
        auto* form = new QFormLayout(panel);
        WindowLayout::Nested(form); // no bevel
        for (const auto& [combo, caption] : lists) {
            *combo = new QComboBox(panel);
            (*combo)->setEditable(false);
            (*combo)->setMinimumWidth(200);
            form->addRow(T(caption), *combo);
        }
    };
    makePanel(Pn_ENTLIST, {{&Cb_LETCCARD, "ETCｶｰﾄﾞ№"}, {&Cb_LCARNO, "車両番号"},
                           {&Cb_LGROUPID, "ｸﾞﾙｰﾌﾟ識別№"}, {&Cb_LDRIVER, "ﾄﾞﾗｲﾊﾞｰ№"}});
    makePanel(Pn_ENTGRUP, {{&Cb_GGROUPCD, "ｸﾞﾙｰﾌﾟ識別№"}, {&Cb_GGROUPNM, "名称"}});
    makePanel(Pn_ENTDRVE, {{&Cb_DDRVERCD, "ﾄﾞﾗｲﾊﾞｰ№"}, {&Cb_DDRVERNM, "名称"}});
    Pn_ENTLIST->setObjectName(QStringLiteral("Pn_ENTLIST"));
    Cb_LETCCARD->setObjectName(QStringLiteral("Cb_LETCCARD"));
    Cb_LCARNO->setObjectName(QStringLiteral("Cb_LCARNO"));
    Cb_LGROUPID->setObjectName(QStringLiteral("Cb_LGROUPID"));
    Cb_LDRIVER->setObjectName(QStringLiteral("Cb_LDRIVER"));
    Pn_ENTGRUP->setObjectName(QStringLiteral("Pn_ENTGRUP"));
    Cb_GGROUPCD->setObjectName(QStringLiteral("Cb_GGROUPCD"));
    Cb_GGROUPNM->setObjectName(QStringLiteral("Cb_GGROUPNM"));
    Pn_ENTDRVE->setObjectName(QStringLiteral("Pn_ENTDRVE"));
    Cb_DDRVERCD->setObjectName(QStringLiteral("Cb_DDRVERCD"));
    Cb_DDRVERNM->setObjectName(QStringLiteral("Cb_DDRVERNM"));
    // The three panels share one place; only the table's panel is shown.
    auto* panels = new QGridLayout;
    WindowLayout::Nested(panels);
    panels->addWidget(Pn_ENTLIST, 0, 0, Qt::AlignTop);
    panels->addWidget(Pn_ENTGRUP, 0, 0, Qt::AlignTop);
    panels->addWidget(Pn_ENTDRVE, 0, 0, Qt::AlignTop);
    Pn_ENTGRUP->hide();
    Pn_ENTDRVE->hide();

    Bt_Exec = new QPushButton(T("登録"), this);
    Bt_Exec->setObjectName(QStringLiteral("Bt_Exec"));
    Bt_Cancel = new QPushButton(T("ｷｬﾝｾﾙ"), this);
    Bt_Cancel->setObjectName(QStringLiteral("Bt_Cancel"));

    auto* fileRow = new QHBoxLayout;
    WindowLayout::Nested(fileRow);
    fileRow->addWidget(Bt_Open);
    fileRow->addWidget(Lb_FileName, 1);
    auto* buttons = new QHBoxLayout;
    WindowLayout::Nested(buttons);
    buttons->addStretch(1);
    buttons->addWidget(Bt_Exec);
    buttons->addWidget(Bt_Cancel);
    auto* root = new QVBoxLayout(this);
    WindowLayout::Outer(root);
    root->addWidget(Lb_TypeName);
    root->addLayout(fileRow);
    root->addWidget(Rg_First);
    root->addLayout(panels);
    root->addLayout(buttons);
    // The window always fits the one panel shown, whichever was shown before.
    root->setSizeConstraint(QLayout::SetFixedSize);

    // The default chooser is the standard open dialog; tests replace this function.
    openFileDialog = [](QWidget* p, const QString& caption, const QString& start, const QString& filter) {
        return QFileDialog::getOpenFileName(p, caption, start, filter);
    };

    connect(Bt_Open, &QPushButton::clicked, this, [this] { Bt_OpenClick(); });
    // Switching the first-line choice rereads the file, because the column choices depend on
    // whether line one is data.
    connect(Rg_FirstItems, &QButtonGroup::idClicked, this, [this](int) { Rg_FirstClick(); });
    connect(Bt_Exec, &QPushButton::clicked, this, [this] { Bt_ExecClick(); });
    connect(Bt_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ListImportDialog::SetDatabase(const QSqlDatabase& db)
{
    db_ = db;
}

bool ListImportDialog::Execute(const QString& table, QString& file)
{
    // Trimmed and upper-cased, so "entlist " matches. Any other name returns false without showing
    // the window and leaves file untouched.
    const QString name = table.trimmed().toUpper();
    const char* heading = nullptr;
    QWidget* panel = nullptr;
    if (name == kEntList) {
        heading = "【取得ﾘｽﾄ】へ取込みを行います。";
        panel = Pn_ENTLIST;
    } else if (name == kEntGrup) {
        heading = "【ｸﾞﾙｰﾌﾟﾘｽﾄ】へ取込みを行います。";
        panel = Pn_ENTGRUP;
    } else if (name == kEntDrve) {
        heading = "【ﾄﾞﾗｲﾊﾞｰﾘｽﾄ】へ取込みを行います。";
        panel = Pn_ENTDRVE;
    } else {
        return false;
    }
    table_ = name;
    file_ = file;
    // Import is only enabled when the given file already exists.
    Bt_Exec->setEnabled(!file_.isEmpty() && QFileInfo::exists(file_));
    ShowFileName();
    Lb_TypeName->setText(T(heading));
    // Only the chosen table's panel is visible; with the fixed size constraint, adjustSize fits
    // the window to it.
    for (QWidget* p : {Pn_ENTLIST, Pn_ENTGRUP, Pn_ENTDRVE})
        p->setVisible(p == panel);

    adjustSize();
    WindowLayout::CentreOnScreen(this);
    // When runModal is set it replaces exec, so a test can give the result without a live modal
    // loop.
    const int result = runModal ? runModal(*this) : exec();
    // File is written back whatever the result, so the caller keeps a file chosen in the window
    // even after cancel.
    file = file_;
    return result == QDialog::Accepted;
}

void ListImportDialog::InstallInto(MasterTablesBinding& masters, QWidget* parent)
{
    // One window is made and reused for every import. The QPointer lets the hook see whether it
    // has already been deleted.
    QPointer<ListImportDialog> window = new ListImportDialog(QSqlDatabase(), parent);
    window->hide();
    if (parent)
        window->setWindowTitle(parent->window()->windowTitle() + T(" = ｲﾝﾎﾟｰﾄ"));
    // With a parent, Qt deletes the window along with it; without one, it is deleted when the
    // binding object is destroyed.
    if (!parent)
        QObject::connect(&masters, &QObject::destroyed, window, [window] { delete window.data(); });
    MasterTables* m = &masters.Masters();
    // Returns false once the window is gone. Before each run, the window takes the database of the
    // table's dataset when there is one, so the import uses that connection.
    masters.importHook = [window, m](const QString& table, QString& file) {
        if (!window)
            return false;
        if (DbDataset* ds = m->DatasetOf(table))
            window->SetDatabase(ds->database());
        return window->Execute(table, file);
    };
}

ListImportMapping ListImportDialog::Mapping() const
{
    // An unselected combo reports index -1, which is mapped to 0.
    auto at = [](const QComboBox* c) { return std::max(0, c->currentIndex()); };
    ListImportMapping m;
    if (table_ == kEntList) {
        m.card = at(Cb_LETCCARD);
        m.car = at(Cb_LCARNO);
        m.group = at(Cb_LGROUPID);
        m.driver = at(Cb_LDRIVER);
    } else if (table_ == kEntGrup) {
        m.code = at(Cb_GGROUPCD);
        m.name = at(Cb_GGROUPNM);
    } else if (table_ == kEntDrve) {
        m.code = at(Cb_DDRVERCD);
        m.name = at(Cb_DDRVERNM);
    }
    return m;
}

int ListImportDialog::FirstIndex() const
{
    // checkedId is -1 when no button is checked; that is clamped to 0.
    return std::max(0, Rg_FirstItems->checkedId());
}

void ListImportDialog::SetFirstIndex(int index)
{
    // Only ids 0 and 1 have buttons; any other index is ignored.
    if (QAbstractButton* b = Rg_FirstItems->button(index))
        b->setChecked(true);
}

QList<QComboBox*> ListImportDialog::VisibleLists() const
{
    if (table_ == kEntList)
        return {Cb_LETCCARD, Cb_LCARNO, Cb_LGROUPID, Cb_LDRIVER};
    if (table_ == kEntGrup)
        return {Cb_GGROUPCD, Cb_GGROUPNM};
    if (table_ == kEntDrve)
        return {Cb_DDRVERCD, Cb_DDRVERNM};
    // An unknown table has no combos, so Rg_FirstClick fills and disables nothing.
    return {};
}

void ListImportDialog::ShowFileName()
{
    // The path is shortened in the middle to fit the label's fixed 380-pixel width, and the
    // tooltip holds it whole. The messages in Bt_ExecClick and RunImport quote this shortened
    // text.
    Lb_FileName->setText(Lb_FileName->fontMetrics().elidedText(file_, Qt::ElideMiddle, Lb_FileName->width()));
    Lb_FileName->setToolTip(file_);
}

void ListImportDialog::Bt_OpenClick()
{
    // Import is disabled first, and only a chosen file enables it again, so cancelling the file
    // dialog leaves it off.
    Bt_Exec->setEnabled(false);
    const bool exists = !file_.isEmpty() && QFileInfo::exists(file_);
    // Starts at the current file when it exists, otherwise in the user's documents folder.
    const QString start = exists ? file_ : platform::userFolders().documentsFolder();
    const QString filter = T("CSVﾌｧｲﾙ (*.CSV *.csv);;ﾃｷｽﾄﾌｧｲﾙ (*.TXT *.txt);;全てのﾌｧｲﾙ (*)");
    // With openFileDialog unset the choice is empty, and nothing changes besides the disabled
    // button.
    const QString chosen = openFileDialog ? openFileDialog(this, QString(), start, filter) : QString();
    if (chosen.isEmpty())
        return;
    file_ = chosen;
    ShowFileName();
    Bt_Exec->setEnabled(true);
    // The column choices are refreshed for the new file at once.
    if (QFileInfo::exists(file_))
        Rg_FirstClick();
}

void ListImportDialog::Rg_FirstClick()
{
    const QList<QComboBox*> lists = VisibleLists();
    // The combos are enabled and emptied before the file is checked, so a missing or unreadable
    // file leaves them empty instead of showing the previous file's columns.
    for (QComboBox* c : lists) {
        c->setEnabled(true);
        c->clear();
    }
    if (file_.isEmpty() || !QFileInfo::exists(file_))
        return;
    QString first;
    try {
        // A TvError from reading is shown and ends the refresh, with the combos left empty.
        first = ListImport::firstLine(file_);
    } catch (const TvError& e) {
        platform::notifier().error(e.message());
        return;
    }
    // An empty first line gives an error naming the file as the label shows it.
    if (first.isEmpty()) {
        platform::notifier().error(T("指定ﾌｧｲﾙのﾃﾞｰﾀが読込みませんでした。") + CR + T("　") + Lb_FileName->text()
                                   + CR + CR + T("※ 1行目にﾃﾞｰﾀが無いと思われます。"));
        return;
    }
    int n = 0;
    // The flag tells mappingChoices whether line one is data (id 1); n comes back and decides
    // below which combos are disabled.
    const QStringList choices = ListImport::mappingChoices(first, FirstIndex() == 1, &n);
    for (QComboBox* c : lists) {
        c->addItems(choices);
        // No column is preselected, so the user picks each one.
        c->setCurrentIndex(-1);
    }
    QList<QComboBox*> off;
    // For ENTLIST, n=1 leaves only the card combo enabled, n=2 card and car, n=3 card, car and
    // driver; any other n leaves all four. For the two-column tables, n=1 disables the name combo.
    if (table_ == kEntList) {
        if (n == 1)
            off = {Cb_LCARNO, Cb_LDRIVER, Cb_LGROUPID};
        else if (n == 2)
            off = {Cb_LDRIVER, Cb_LGROUPID};
        else if (n == 3)
            off = {Cb_LGROUPID};
    } else if (n == 1) {
        off = {table_ == kEntGrup ? Cb_GGROUPNM : Cb_DDRVERNM};
    }
    for (QComboBox* c : off)
        c->setEnabled(false);
}

void ListImportDialog::Bt_ExecClick()
{
    const ListImportMapping m = Mapping();
    // An incomplete mapping shows an error and still closes the dialog with accept, so Execute
    // returns true without any import.
    if (!ListImport::mappingComplete(table_, m)) {
        platform::notifier().error(T("項目の変換位置を指定して下さい。"));
        accept();
        return;
    }
    // Each confirmation line pairs a caption with the chosen column's text; for ENTLIST the order
    // is card, car, driver, group.
    QList<std::pair<const char*, QComboBox*>> rows;
    if (table_ == kEntList)
        rows = {{"・ECTｶｰﾄﾞ№ 　　", Cb_LETCCARD}, {"・車両番号　　　", Cb_LCARNO},
                {"・ﾄﾞﾗｲﾊﾞｰ 　　　", Cb_LDRIVER}, {"・ｸﾞﾙｰﾌﾟ識別№　", Cb_LGROUPID}};
    else if (table_ == kEntGrup)
        rows = {{"・ｸﾞﾙｰﾌﾟ識別№　", Cb_GGROUPCD}, {"・ｸﾞﾙｰﾌﾟ名称　　", Cb_GGROUPNM}};
    else
        rows = {{"・ﾄﾞﾗｲﾊﾞｰ№　　", Cb_DDRVERCD}, {"・ﾄﾞﾗｲﾊﾞｰ名称　", Cb_DDRVERNM}};
    QString text = T("次のﾌｧｲﾙ【") + Lb_FileName->text() + T("】のﾃﾞｰﾀを取込みます。") + CR;
    for (const auto& [caption, combo] : rows)
        text += T(caption) + combo->currentText() + CR;
    text += CR + T("宜しいですか？");
    using N = platform::Notifier;
    // Only an Ok answer runs the import; either way the dialog is then accepted.
    if (platform::notifier().show(N::Kind::Question, text, N::Buttons::OkCancel, N::Answer::Ok) == N::Answer::Ok)
        RunImport();
    accept();
}

void ListImportDialog::RunImport()
{
    // The label's shortened path is kept for the result and error messages.
    const QString shown = Lb_FileName->text();
    ListImportCounts counts;
    setCursor(Qt::WaitCursor);
    try {
        // Here the flag is true when line one is a title (id 0), the reverse of the flag given to
        // mappingChoices.
        counts = ListImport(db_).run({table_, file_, FirstIndex() == 0, Mapping()});
    } catch (const std::exception& e) {
        unsetCursor();
        const auto* tv = dynamic_cast<const TvError*>(&e);
        const QString why = tv ? tv->message() : QString::fromLocal8Bit(e.what());
        platform::notifier().error(T("次のﾌｧｲﾙ【") + shown + T("】の取込みを中止しました。") + CR + why
                                   + CR + CR + T("※ ﾃﾞｰﾀは登録されていません。"));
        return;
    }
    unsetCursor();
    // A result message, with added, updated and total counts, appears only when the total is above
    // zero.
    if (counts.total > 0)
        platform::notifier().info(T("次のﾌｧｲﾙ【") + shown + T("】からﾃﾞｰﾀを取込みました。") + CR
                                  + T("　新規 %1件、更新 %2件、合計 %3件").arg(counts.added).arg(counts.updated).arg(counts.total));
}
