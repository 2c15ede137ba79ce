/*
 * Connects the master tables' datasets to a window built from MainWindowUi and runs the controls
 * around them. The constructor sends the tables' check signals and each dataset's errors to
 * message boxes. Attach then binds the eight grids with their navigators, and wires the
 * index-order combos and the reload, import and delete-all buttons to shared handlers that find
 * out which button sent the click. Range lists are filled from the database with each entry's code
 * kept in Qt::UserRole. RangeCode and RangeCodeOfText read that code back, or fall back to the
 * first comma field of the text. The click and change handlers return early until Attach has set
 * ui_.
 */
#include "gui/main/MasterTablesBinding.h"

#include "core/base/Errors.h"
#include "core/files/AtomicFile.h"
#include "core/files/Shell.h"
#include "core/text/Sjis.h"
#include "gui/main/MainWindowUi.h"
#include "gui/widgets/DataGrid.h"
#include "gui/widgets/DatasetBinding.h"
#include "platform/Platform.h"
#include "core/text/Utf8Text.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// Separator placed between the parts of the saved-count message.
const QString CR = QStringLiteral("\r");

} // namespace

MasterTablesBinding::MasterTablesBinding(MasterTables& masters, QObject* parent)
    : QObject(parent), masters_(masters)
{
    // The connections use this object as context, so they end when the binding is destroyed;
    // warnings and failures of the after-post checks become warning and error boxes.
    connect(&masters, &MasterTables::CheckWarning, this,
            [](const QString& text) { platform::notifier().warning(text); });
    connect(&masters, &MasterTables::CheckFailed, this,
            [](const QString& text) { platform::notifier().error(text); });
    // Each dataset listed by Datasets() gets its error display once, here at construction.
    for (DbDataset* ds : masters.Datasets())
        ShowDatasetErrors(ds);
}

// ---- range lists ---------------------------------------------------------------------

QString MasterTablesBinding::RangeCode(const QComboBox* combo)
{
    // A null combo gives an empty code.
    if (!combo)
        return QString();
    const QString text = combo->currentText();
    int i = combo->currentIndex();
    // In an editable combo, currentIndex can still point at an entry whose text no longer matches
    // what was typed. In that case the entry of exactly the typed text is searched for,
    // case-sensitively.
    if (i < 0 || combo->itemText(i) != text)
        i = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0) {
        const QVariant code = combo->itemData(i, Qt::UserRole);
        // An item without UserRole data has an invalid variant, so it falls through to reading the
        // text itself.
        if (code.isValid())
            return code.toString();
    }
    // Fallback: the first comma field of the text's code form. For example, text whose code form
    // is "B02,Bar" gives "B02".
    return MasterTables::ComboTextToCode(text).section(QLatin1Char(','), 0, 0);
}


void MasterTablesBinding::FillRangeList(QComboBox* combo, const QList<RangeEntry>& entries)
{
    if (!combo)
        return;
    // Blocked so that clearing and refilling the combo does not run change handlers for each
    // intermediate index.
    const QSignalBlocker block(combo);
    combo->clear();
    for (const RangeEntry& e : entries)
        combo->addItem(e.text, e.code);
    // No bound until one is chosen.
    combo->setCurrentIndex(-1);
    // The edit line is cleared too, so RangeCode reads empty text and not a bound typed earlier.
    if (combo->isEditable())
        combo->clearEditText();
}

// Without an attached window there are no combos, so every reload does nothing. Most kinds have
// two combos that share one entry list.
QList<QComboBox*> MasterTablesBinding::RangeCombos(RangeList which) const
{
    if (!ui_)
        return {};
    switch (which) {
    case RangeList::UID: return {ui_->Cb_UIDOn};
    case RangeList::CAR: return {ui_->Cb_CAR1, ui_->Cb_CAR2};
    case RangeList::ETC: return {ui_->Cb_ETC1, ui_->Cb_ETC2};
    case RangeList::GRP: return {ui_->Cb_GRP1, ui_->Cb_GRP2};
    case RangeList::DRV: return {ui_->Cb_DRV1, ui_->Cb_DRV2};
    case RangeList::NOT: return {ui_->Cb_NOT1, ui_->Cb_NOT2};
    case RangeList::COP: // the main tab has no road lists
    case RangeList::ROD: return {};
    }
    // Reached only for a value outside the enumerators.
    return {};
}

void MasterTablesBinding::ReloadRangeLists(RangeList which)
{
    const QList<QComboBox*> combos = RangeCombos(which);
    // The combos are emptied before the query runs, so a failed query leaves them empty rather
    // than holding stale entries.
    for (QComboBox* c : combos) {
        const QSignalBlocker block(c);
        c->clear();
        c->clearEditText();
    }
    try {
        // The entries are read once and then given to every combo of that kind.
        const QList<RangeEntry> entries = RangeListEntries(masters_.Database(), which, kSelectionRanges);
        for (QComboBox* c : combos)
            FillRangeList(c, entries);
    } catch (const TvError& e) {
        // Errors are shown, not rethrown, because this runs from button clicks and at start-up.
        platform::notifier().error(e.message());
    }
}

void MasterTablesBinding::Bt_ReLoadGRPClick(QPushButton* sender)
{
    if (!ui_ || !sender)
        return;
    // One handler serves all six reload buttons: the sender is matched against this table to find
    // its list kind, and an unknown sender reloads nothing.
    const std::pair<QPushButton*, RangeList> buttons[] = {
        {ui_->Bt_ReLoadUID, RangeList::UID}, {ui_->Bt_ReLoadCAR, RangeList::CAR},
        {ui_->Bt_ReLoadETC, RangeList::ETC}, {ui_->Bt_ReLoadGRP, RangeList::GRP},
        {ui_->Bt_ReLoadDRV, RangeList::DRV}, {ui_->Bt_ReLoadNOT, RangeList::NOT},
    };
    for (const auto& [button, which] : buttons)
        if (button == sender)
            ReloadRangeLists(which);
}

void MasterTablesBinding::ReloadAllRangeLists()
{
    for (RangeList r : {RangeList::UID, RangeList::CAR, RangeList::ETC, RangeList::GRP, RangeList::DRV,
                        RangeList::NOT})
        ReloadRangeLists(r);
}

void MasterTablesBinding::FillIndexChoice(QComboBox* combo, DbDataset* dataset, const QString& table)
{
    if (!combo || !dataset)
        return;
    {
        // The block stops clear and addItem from firing currentIndexChanged, which Attach connects
        // to IndexChoiceChanged. The order is applied once, after the block ends.
        const QSignalBlocker block(combo);
        combo->clear();
        combo->setToolTip(QString());
        // May throw DbError; FillIndexChoices catches it.
        const QStringList entries = MasterTables::IndexEntries(masters_.Database(), table);
        if (entries.isEmpty()) {
            // A table with no indexes hides its combo and applies no order.
            combo->setVisible(false);
            return;
        }
        // The plain entry stays with each item: the order is taken from the
        // chosen position, never from the text shown.
        for (const QString& e : entries)
            combo->addItem(MasterTables::IndexEntryText(table, e), e);
        combo->setCurrentIndex(0);
    }
    // Called outside the block because the blocked change to index 0 produced no call of its own.
    IndexChoiceChanged(combo, dataset);
}

void MasterTablesBinding::IndexChoiceChanged(QComboBox* combo, DbDataset* dataset)
{
    if (!combo || !dataset)
        return;
    const int i = combo->currentIndex();
    if (i < 0)
        return;
    // The stored entry has the form "n=col1,col2", so the field list is everything after the first
    // '='. For example, "1=A,B" orders by "A,B". An entry without '=' changes nothing.
    const QString entry = combo->itemData(i, Qt::UserRole).toString();
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    if (eq < 0)
        return;
    try {
        dataset->setIndexFieldNames(entry.mid(eq + 1));
    } catch (const TvError&) {
        // The order stays as it was.
    }
}

void MasterTablesBinding::FillIndexChoices(bool withLogins)
{
    if (!ui_)
        return;
    try {
        // The card combo is filled first; if it throws, the login combo is left unfilled and a
        // single error is shown.
        FillIndexChoice(ui_->Cb_EntCAR, masters_.Tbl_ENTLIST, QStringLiteral("ENTLIST"));
        if (withLogins)
            FillIndexChoice(ui_->Cb_EIDLIST, masters_.Tbl_EIDLIST, QStringLiteral("EIDLIST"));
    } catch (const TvError& e) {
        platform::notifier().error(e.message());
    }
}

void MasterTablesBinding::Cb_EIDLISTChange()
{
    if (ui_)
        IndexChoiceChanged(ui_->Cb_EIDLIST, masters_.Tbl_EIDLIST);
}

void MasterTablesBinding::Cb_EntCARChange()
{
    if (ui_)
        IndexChoiceChanged(ui_->Cb_EntCAR, masters_.Tbl_ENTLIST);
}

bool MasterTablesBinding::Import(const QString& table)
{
    // The slot indexes the three remembered import files, in the order ENTLIST, ENTGRUP, ENTDRVE.
    // A negative slot means the table has no import.
    const int slot = MasterTables::ListSlot(table);
    DbDataset* ds = masters_.DatasetOf(table);
    if (slot < 0 || !ds || !importHook)
        return false;
    // Whatever is being typed is stored before the import changes the table.
    if (!ds->applyPending())
        return false;
    // Without an attached file array, the binding keeps the paths itself.
    QString* files = importFiles_ ? importFiles_ : ownImportFiles_;
    // The hook gets a copy of the path and may change it. The new path is stored only when the
    // hook reports an import, so a cancelled import keeps the last file.
    QString file = files[slot];
    if (!importHook(table.trimmed().toUpper(), file))
        return false;
    files[slot] = file;
    // A refresh failure is shown, but the import still counts and the range lists are still
    // reloaded.
    try {
        MasterTables::RefreshKeepLabels(ds);
    } catch (const TvError& e) {
        platform::notifier().error(e.message());
    }
    // Slot 0's rows feed both the CAR and ETC lists, slot 1 feeds GRP, and any other slot feeds
    // DRV.
    switch (slot) {
    case 0:
        ReloadRangeLists(RangeList::CAR);
        ReloadRangeLists(RangeList::ETC);
        break;
    case 1:
        ReloadRangeLists(RangeList::GRP);
        break;
    default:
        ReloadRangeLists(RangeList::DRV);
        break;
    }
    return true;
}

void MasterTablesBinding::Bt_InportLClick(QPushButton* sender)
{
    if (!ui_ || !sender)
        return;
    if (sender == ui_->Bt_InportL)
        Import(QStringLiteral("ENTLIST"));
    else if (sender == ui_->Bt_InportG)
        Import(QStringLiteral("ENTGRUP"));
    else if (sender == ui_->Bt_InportD)
        Import(QStringLiteral("ENTDRVE"));
}

// Writes the backup of a list about to be emptied. False when it could not
// be written (the list must then stay as it is). Throws DbError.
bool MasterTablesBinding::WriteBackup(const QString& table)
{
    const QStringList lines = MasterTables::BackupLines(masters_.Database(), table);
    // Nothing to back up counts as success, so delete-all goes on.
    if (lines.isEmpty())
        return true;

    const QString typed = ui_ ? ui_->Ed_SaveD->text() : QString();
    // A typed folder is used only if it exists; otherwise Documents is tried, then the home
    // folder.
    QString folder = !typed.isEmpty() && QDir(typed).exists() ? typed : DocumentsFolder();
    if (folder.isEmpty())
        folder = platform::userFolders().homeFolder();
    const QString path = MasterTables::BackupFileName(folder, table);
    QString error;
    // An empty folder or a failed atomic write shows an error and returns false, which stops
    // delete-all before any row is removed. With an empty folder the message shows the built path;
    // otherwise it shows the writer's error text.
    if (folder.isEmpty() || !TryWriteFileAtomically(path, SjisLinesToFile(lines), &error)) {
        platform::notifier().error(folder.isEmpty() ? T("CSVﾌｧｲﾙに保存できませんでした。\r\r") + QDir::toNativeSeparators(path)
                                                    : error);
        return false;
    }
    // The path is measured in the window's font while the window still exists, and elided in the
    // middle to fit 400 pixels.
    const QFontMetrics fm(window_ ? window_->font() : QApplication::font());
    // The count shown is one less than the number of lines written; for example, 11 lines report
    // 10.
    platform::notifier().info(QString::number(lines.size() - 1) + T("件のﾃﾞｰﾀが保存されました。") + CR + CR
                              + fm.elidedText(QDir::toNativeSeparators(path), Qt::ElideMiddle, 400));
    return true;
}

bool MasterTablesBinding::DeleteAll(const QString& table)
{
    // The name is normalized before the lookups, so "entlist " finds ENTLIST.
    const QString t = table.trimmed().toUpper();
    DbDataset* ds = masters_.DatasetOf(t);
    if (!ds || MasterTables::ListSlot(t) < 0)
        return false;
    using N = platform::Notifier;
    auto& n = platform::notifier();
    const char* what = t == QLatin1String("ENTDRVE") ? "現在登録されている【ﾄﾞﾗｲﾊﾞｰ】全ﾃﾞｰﾀを消去します。"
        : t == QLatin1String("ENTGRUP")              ? "現在登録されている【ｸﾞﾙｰﾌﾟﾘｽﾄ】全ﾃﾞｰﾀを消去します。"
                                                     : "現在登録されている【取得ﾘｽﾄ】全ﾃﾞｰﾀを消去します。";
    const QString text = T(what) + CR + T("本当に宜しいですか？");
    // Two Yes/No warnings, both defaulting to No, must each be answered Yes. The second repeats
    // the text behind an extra prefix.
    if (n.show(N::Kind::Warning, text, N::Buttons::YesNo, N::Answer::No) != N::Answer::Yes)
        return false;
    if (n.show(N::Kind::Warning, T("※最終確認です！\r\r") + text, N::Buttons::YesNo, N::Answer::No) != N::Answer::Yes)
        return false;
    // A row being typed is stored first, so the backup holds it too.
    if (!ds->applyPending())
        return false;
    try {
        // Declining the backup skips it. Accepting it but failing to write returns before
        // DeleteAllRows, so the rows stay.
        if (n.confirm(T("CSVﾌｧｲﾙに保存を行いますか？"), true) && !WriteBackup(t))
            return false;
        masters_.DeleteAllRows(t);
    } catch (const TvError& e) {
        n.error(e.message());
        return false;
    }
    return true;
}

void MasterTablesBinding::Bt_AllDelLClick(QPushButton* sender)
{
    if (!ui_ || !sender)
        return;
    if (sender == ui_->Bt_AllDelL)
        DeleteAll(QStringLiteral("ENTLIST"));
    else if (sender == ui_->Bt_AllDelD)
        DeleteAll(QStringLiteral("ENTDRVE"));
    else if (sender == ui_->Bt_AllDelG)
        DeleteAll(QStringLiteral("ENTGRUP"));
}

// ---- the main window ---------------------------------------------------------------

void MasterTablesBinding::Attach(MainWindowUi& ui, QString* importFiles, QWidget* window)
{
    // Calling Attach again rebinds to another window; a null window keeps the previous one for
    // measuring fonts.
    ui_ = &ui;
    importFiles_ = importFiles;
    if (window)
        window_ = window;

    const MasterTables& m = masters_;
    const std::pair<DbDataset*, std::pair<DataGrid*, RecordNavigator*>> grids[] = {
        {m.Tbl_EIDLIST, {ui.Dg_EIDLIST, ui.Nv_EIDLIST}}, {m.Tbl_ENTLIST, {ui.Dg_ENTLIST, ui.Nv_ENTLIST}},
        {m.Tbl_ENTDRVE, {ui.Dg_ENTDRVE, ui.Nv_ENTDRVE}}, {m.Tbl_ENTGRUP, {ui.Dg_ENTGRUP, ui.Nv_ENTGRUP}},
        {m.Tbl_CORPMAS, {ui.Dg_RDM_Corp, ui.Nv_CORPMAS}}, {m.Tbl_ROADMAS, {ui.Dg_RDM_Road, ui.Nv_ROADMAS}},
        {m.Tbl_ICMAS, {ui.Dg_RDM_IC, ui.Nv_ICMAS}},       {m.Tbl_ORICMAS, {ui.Dg_RDM_ORIC, ui.Nv_ORICMAS}},
    };
    // Each dataset is bound to its own grid and navigator, as paired in the table above.
    for (const auto& [ds, gn] : grids)
        BindGrid(ds, gn.first, gn.second);
    // Passwords never show in the grid; its editor shows the real value.
    const int pw = m.Tbl_EIDLIST->fieldColumn(QStringLiteral("IDUPW"));
    // Tables whose dataset has no IDUPW column get no password delegate.
    if (pw >= 0)
        ui.Dg_EIDLIST->setItemDelegateForColumn(pw, new PasswordDelegate(m.Tbl_EIDLIST, ui.Dg_EIDLIST));

    // During the index fills these signals are blocked, so the handlers run only on the user's own
    // choice.
    connect(ui.Cb_EIDLIST, &QComboBox::currentIndexChanged, this, [this] { Cb_EIDLISTChange(); });
    connect(ui.Cb_EntCAR, &QComboBox::currentIndexChanged, this, [this] { Cb_EntCARChange(); });
    // Each lambda captures its button so the shared handler can tell which one fired.
    for (QPushButton* b : {ui.Bt_ReLoadUID, ui.Bt_ReLoadCAR, ui.Bt_ReLoadETC, ui.Bt_ReLoadGRP, ui.Bt_ReLoadDRV,
                           ui.Bt_ReLoadNOT})
        connect(b, &QPushButton::clicked, this, [this, b] { Bt_ReLoadGRPClick(b); });
    for (QPushButton* b : {ui.Bt_InportL, ui.Bt_InportG, ui.Bt_InportD})
        connect(b, &QPushButton::clicked, this, [this, b] { Bt_InportLClick(b); });
    for (QPushButton* b : {ui.Bt_AllDelL, ui.Bt_AllDelD, ui.Bt_AllDelG})
        connect(b, &QPushButton::clicked, this, [this, b] { Bt_AllDelLClick(b); });
}

QString MasterTablesBinding::RangeCodeOfText(const QComboBox* list, const QString& text)
{
    // Unlike RangeCode, this ignores the current entry and looks only for an item with exactly
    // TEXT, case-sensitively. A null list goes straight to the text's own code.
    const int i = list ? list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) : -1;
    if (i >= 0) {
        const QVariant code = list->itemData(i, Qt::UserRole);
        if (code.isValid())
            return code.toString();
    }
    return MasterTables::ComboTextToCode(text).section(QLatin1Char(','), 0, 0);
}

RangeCodeOf MasterTablesBinding::RangeCodesOf(const MainWindowUi& w)
{
    // The function holds a reference to W, so the window must outlive it. Login texts are looked
    // up in Cb_UIDOn, group texts in Cb_GRP1, and every other kind in Cb_DRV1; the second combos
    // of each pair hold the same entries.
    return [&w](FetchRangeList list, const QString& text) {
        const QComboBox* c = list == FetchRangeList::Login ? w.Cb_UIDOn
            : list == FetchRangeList::Group                ? w.Cb_GRP1
                                                           : w.Cb_DRV1;
        return RangeCodeOfText(c, text);
    };
}
