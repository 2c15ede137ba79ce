#include "gui/main/ListImportDialog.h"

#include "gui/widgets/WindowLayout.h"

#include "core/database/Database.h"
#include "core/database/DbDataset.h"
#include "gui/main/MasterTablesBinding.h"
#include "core/text/CsvUtil.h"
#include "core/text/Sjis.h"
#include "core/text/TextUtil.h"
#include "platform/Platform.h"
#include "core/text/Utf8Text.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

const QString kEntList = QStringLiteral("ENTLIST");
const QString kEntGrup = QStringLiteral("ENTGRUP");
const QString kEntDrve = QStringLiteral("ENTDRVE");
const QString CR = QStringLiteral("\r");

constexpr int kCardBytes = 32;
constexpr int kNameBytes = 40;

QStringList ReadFileLines(const QString& path)
{
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        throw InportError(T("指定ﾌｧｲﾙを開けませんでした。") + CR + T("　") + path);
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw InportError(T("指定ﾌｧｲﾙを読込めませんでした。") + CR + T("　") + path);
    return SjisFileToLines(bytes);
}

// A value in double quotes that never closes: comma text would swallow the
// rest of the line into it, so the columns would shift silently.
bool HasUnclosedQuote(const QString& s)
{
    const qsizetype n = s.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && s[i].unicode() >= 1 && s[i].unicode() <= 0x20)
            ++i;
    };
    skipBlanks();
    while (i < n && s[i].unicode() != 0) {
        if (s[i] == u'"') {
            ++i;
            for (;;) {
                if (i >= n || s[i].unicode() == 0)
                    return true;
                if (s[i] == u'"') {
                    if (i + 1 < n && s[i + 1] == u'"') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
        } else {
            while (i < n && s[i] != u',' && s[i].unicode() > 0x20)
                ++i;
        }
        skipBlanks();
        if (i < n && s[i] == u',') {
            ++i;
            skipBlanks();
        }
    }
    return false;
}

// The values of one data line; throws for a line that cannot be taken.
QStringList SplitDataLine(const QString& line, int lineNo)
{
    // The decoder puts U+FFFD or SUB where bytes form no character.
    if (line.contains(QChar::ReplacementCharacter) || line.contains(QChar(0x1A)))
        throw InportError(T("%1行目に読込めない文字があります（Shift-JISのﾌｧｲﾙではありません）。").arg(lineNo));
    if (HasUnclosedQuote(line))
        throw InportError(T("%1行目の \" が閉じられていません。").arg(lineNo));
    return CommaTextSplit(line);
}

QString Column(const QStringList& values, int k)
{
    return k >= 1 && k <= values.size() ? values[k - 1] : QString();
}

double CodeValue(const QStringList& values, int k)
{
    if (k < 1)
        return 0;
    return StrToFloatDefEx(MasterTables::ComboTextToCode(Column(values, k)), 0);
}

bool Exists(const QSqlDatabase& db, const QString& sql, const QVariantMap& params)
{
    QSqlQuery q = DbExec(db, sql, params);
    return q.next();
}

void ImportCardLine(const QSqlDatabase& db, const QStringList& v, const InportMapping& m, InportCounts& c)
{
    const QString card = TrimBoth(Column(v, m.card));
    int car = 0;
    if (!ReadInt32(TrimBoth(Column(v, m.car)), &car))
        car = 0;
    const double group = CodeValue(v, m.group);
    const double driver = CodeValue(v, m.driver);
    if (card.isEmpty() || SjisByteLen(card) > kCardBytes || car < 1 || car > 9999)
        return;

    QVariantMap p{{QStringLiteral("ETCCARD"), card}, {QStringLiteral("CARNO"), car}};
    if (group > 0)
        p.insert(QStringLiteral("GROUPID"), group);
    if (driver > 0)
        p.insert(QStringLiteral("DRVERID"), driver);
    const QString where = QStringLiteral(" where (ETCCARD=:ETCCARD) and (CARNO=:CARNO)");
    if (!Exists(db, QStringLiteral("select * from ENTLIST") + where, p)) {
        QString sql = QStringLiteral("insert into ENTLIST (ETCCARD,CARNO%sF1%sF2) values (:ETCCARD,:CARNO%sV1%sV2)");
        sql.replace(QStringLiteral("%sF1"), group > 0 ? QStringLiteral(",GROUPID") : QString());
        sql.replace(QStringLiteral("%sV1"), group > 0 ? QStringLiteral(",:GROUPID") : QString());
        sql.replace(QStringLiteral("%sF2"), driver > 0 ? QStringLiteral(",DRVERID") : QString());
        sql.replace(QStringLiteral("%sV2"), driver > 0 ? QStringLiteral(",:DRVERID") : QString());
        DbExec(db, sql, p);
        ++c.added;
        ++c.total;
        return;
    }
    if (group <= 0 && driver <= 0)
        return;
    QStringList sets;
    if (group > 0)
        sets << QStringLiteral("GROUPID=:GROUPID");
    if (driver > 0)
        sets << QStringLiteral("DRVERID=:DRVERID");
    DbExec(db, QStringLiteral("update ENTLIST set ") + sets.join(QLatin1Char(',')) + where, p);
    ++c.updated;
    ++c.total;
}

struct CodeTable {
    QString table, codeColumn, nameColumn;
};

void ImportCodeLine(const QSqlDatabase& db, const CodeTable& t, const QStringList& v,
                    const InportMapping& m, InportCounts& c)
{
    const double code = CodeValue(v, m.code);
    if (!(code > 0))
        return;
    QString name = m.name > 0 ? CutToBytes(TrimBoth(Column(v, m.name)), kNameBytes) : QString();
    // Written even when empty: an unmapped name empties existing names.
    if (name.isNull())
        name = QStringLiteral("");
    const QVariantMap p{{t.codeColumn, code}, {t.nameColumn, name}};
    const QString codeEq = t.codeColumn + QStringLiteral("=:") + t.codeColumn;
    const QString nameEq = t.nameColumn + QStringLiteral("=:") + t.nameColumn;
    if (!Exists(db, QStringLiteral("select * from %1 where %2").arg(t.table, codeEq), p)) {
        DbExec(db, QStringLiteral("insert into %1 (%2,%3) values (:%2,:%3)").arg(t.table, t.codeColumn, t.nameColumn), p);
        ++c.added;
    } else {
        DbExec(db, QStringLiteral("update %1 set %2 where %3").arg(t.table, nameEq, codeEq), p);
        ++c.updated;
    }
    ++c.total;
}

} // namespace

InportCounts ImportList(const QSqlDatabase& db, const QString& table, const QString& filePath,
                        bool firstLineIsTitle, const InportMapping& mapping)
{
    const QString name = table.trimmed().toUpper();
    const bool cards = name == kEntList;
    CodeTable codeTable;
    if (name == kEntGrup)
        codeTable = {kEntGrup, QStringLiteral("GROUPCD"), QStringLiteral("GROUPNM")};
    else if (name == kEntDrve)
        codeTable = {kEntDrve, QStringLiteral("DRVERCD"), QStringLiteral("DRVERNM")};
    else if (!cards)
        throw InportError(T("取込み先のﾃｰﾌﾞﾙが正しくありません。") + CR + table);

    const QStringList lines = ReadFileLines(filePath);
    InportCounts counts;
    DbTransaction tx(db);
    for (qsizetype i = firstLineIsTitle ? 1 : 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.isEmpty())
            continue;
        const int lineNo = int(i + 1);
        if (cards) {
            const QStringList v = SplitDataLine(QString(line).remove(QLatin1Char('-')) + QStringLiteral(",,,"), lineNo);
            ImportCardLine(db, v, mapping, counts);
        } else {
            const QStringList v = SplitDataLine(line + QStringLiteral(",,"), lineNo);
            ImportCodeLine(db, codeTable, v, mapping, counts);
        }
    }
    tx.commit();
    return counts;
}

// ---------------------------------------------------------------------------

ListImportDialog::ListImportDialog(const QSqlDatabase& db, QWidget* parent)
    : QDialog(parent), db_(db)
{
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
    Rg_FirstItems->button(0)->setChecked(true);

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

    openFileDialog = [](QWidget* p, const QString& caption, const QString& start, const QString& filter) {
        return QFileDialog::getOpenFileName(p, caption, start, filter);
    };

    connect(Bt_Open, &QPushButton::clicked, this, [this] { Bt_OpenClick(); });
    connect(Rg_FirstItems, &QButtonGroup::idClicked, this, [this](int) { Rg_FirstClick(); });
    connect(Bt_Exec, &QPushButton::clicked, this, [this] { Bt_ExecClick(); });
    connect(Bt_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ListImportDialog::setDatabase(const QSqlDatabase& db)
{
    db_ = db;
}

bool ListImportDialog::Execute(const QString& table, QString& file)
{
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
    Bt_Exec->setEnabled(!file_.isEmpty() && QFileInfo::exists(file_));
    showFileName();
    Lb_TypeName->setText(T(heading));
    for (QWidget* p : {Pn_ENTLIST, Pn_ENTGRUP, Pn_ENTDRVE})
        p->setVisible(p == panel);

    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    const int result = runModal ? runModal(*this) : exec();
    file = file_;
    return result == QDialog::Accepted;
}

void ListImportDialog::InstallInto(MasterTablesBinding& masters, QWidget* parent)
{
    QPointer<ListImportDialog> window = new ListImportDialog(QSqlDatabase(), parent);
    window->hide();
    if (parent)
        window->setWindowTitle(parent->window()->windowTitle() + T(" = ｲﾝﾎﾟｰﾄ"));
    if (!parent)
        QObject::connect(&masters, &QObject::destroyed, window, [window] { delete window.data(); });
    MasterTables* m = &masters.Masters();
    masters.importHook = [window, m](const QString& table, QString& file) {
        if (!window)
            return false;
        if (DbDataset* ds = m->DatasetOf(table))
            window->setDatabase(ds->database());
        return window->Execute(table, file);
    };
}

QStringList ListImportDialog::MappingChoices(const QString& firstLine, bool firstLineIsData, int* n)
{
    QString line = QString(firstLine).replace(QLatin1Char(' '), QLatin1Char('_'));
    const int count = int(CommaTextSplit(line).size());
    if (n)
        *n = count;
    if (firstLineIsData) {
        QStringList names;
        for (int i = 1; i <= count; ++i)
            names << T("%1列目").arg(i);
        line = names.join(QLatin1Char(','));
    }
    QString text = T("(未選択),") + line;
    if (text.endsWith(QLatin1Char(',')))
        text.chop(1);
    return CommaTextSplit(text);
}

bool ListImportDialog::MappingComplete(const QString& table, const InportMapping& m)
{
    const QString name = table.trimmed().toUpper();
    if (name == kEntList)
        return m.card > 0 && m.car > 0 && m.card != m.car;
    if (name == kEntGrup || name == kEntDrve)
        return m.code > 0;
    return false;
}

InportMapping ListImportDialog::Mapping() const
{
    auto at = [](const QComboBox* c) { return std::max(0, c->currentIndex()); };
    InportMapping m;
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
    return std::max(0, Rg_FirstItems->checkedId());
}

void ListImportDialog::SetFirstIndex(int index)
{
    if (QAbstractButton* b = Rg_FirstItems->button(index))
        b->setChecked(true);
}

QList<QComboBox*> ListImportDialog::visibleLists() const
{
    if (table_ == kEntList)
        return {Cb_LETCCARD, Cb_LCARNO, Cb_LGROUPID, Cb_LDRIVER};
    if (table_ == kEntGrup)
        return {Cb_GGROUPCD, Cb_GGROUPNM};
    if (table_ == kEntDrve)
        return {Cb_DDRVERCD, Cb_DDRVERNM};
    return {};
}

void ListImportDialog::showFileName()
{
    Lb_FileName->setText(Lb_FileName->fontMetrics().elidedText(file_, Qt::ElideMiddle, Lb_FileName->width()));
    Lb_FileName->setToolTip(file_);
}

void ListImportDialog::Bt_OpenClick()
{
    Bt_Exec->setEnabled(false);
    const bool exists = !file_.isEmpty() && QFileInfo::exists(file_);
    const QString start = exists ? file_ : platform::userFolders().documentsFolder();
    const QString filter = T("CSVﾌｧｲﾙ (*.CSV *.csv);;ﾃｷｽﾄﾌｧｲﾙ (*.TXT *.txt);;全てのﾌｧｲﾙ (*)");
    const QString chosen = openFileDialog ? openFileDialog(this, QString(), start, filter) : QString();
    if (chosen.isEmpty())
        return;
    file_ = chosen;
    showFileName();
    Bt_Exec->setEnabled(true);
    if (QFileInfo::exists(file_))
        Rg_FirstClick();
}

void ListImportDialog::Rg_FirstClick()
{
    const QList<QComboBox*> lists = visibleLists();
    for (QComboBox* c : lists) {
        c->setEnabled(true);
        c->clear();
    }
    if (file_.isEmpty() || !QFileInfo::exists(file_))
        return;
    QStringList lines;
    try {
        lines = ReadFileLines(file_);
    } catch (const TvError& e) {
        platform::notifier().error(e.message());
        return;
    }
    const QString first = lines.value(0);
    if (first.isEmpty()) {
        platform::notifier().error(T("指定ﾌｧｲﾙのﾃﾞｰﾀが読込みませんでした。") + CR + T("　") + Lb_FileName->text()
                                   + CR + CR + T("※ 1行目にﾃﾞｰﾀが無いと思われます。"));
        return;
    }
    int n = 0;
    const QStringList choices = MappingChoices(first, FirstIndex() == 1, &n);
    for (QComboBox* c : lists) {
        c->addItems(choices);
        c->setCurrentIndex(-1);
    }
    QList<QComboBox*> off;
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
    const InportMapping m = Mapping();
    if (!MappingComplete(table_, m)) {
        platform::notifier().error(T("項目の変換位置を指定して下さい。"));
        accept();
        return;
    }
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
    if (platform::notifier().show(N::Kind::Question, text, N::Buttons::OkCancel, N::Answer::Ok) == N::Answer::Ok)
        runImport();
    accept();
}

void ListImportDialog::runImport()
{
    const QString shown = Lb_FileName->text();
    InportCounts counts;
    setCursor(Qt::WaitCursor);
    try {
        counts = ImportList(db_, table_, file_, FirstIndex() == 0, Mapping());
    } catch (const std::exception& e) {
        unsetCursor();
        const auto* tv = dynamic_cast<const TvError*>(&e);
        const QString why = tv ? tv->message() : QString::fromLocal8Bit(e.what());
        platform::notifier().error(T("次のﾌｧｲﾙ【") + shown + T("】の取込みを中止しました。") + CR + why
                                   + CR + CR + T("※ ﾃﾞｰﾀは登録されていません。"));
        return;
    }
    unsetCursor();
    if (counts.total > 0)
        platform::notifier().info(T("次のﾌｧｲﾙ【") + shown + T("】からﾃﾞｰﾀを取込みました。") + CR
                                  + T("　新規 %1件、更新 %2件、合計 %3件").arg(counts.added).arg(counts.updated).arg(counts.total));
}
