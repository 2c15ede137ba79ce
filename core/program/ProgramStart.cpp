/*
 * Works out how a run starts: the product identity from the executable's name, the data folder,
 * the command-line switches, the single-instance marker, a check of the Windows-31J converter, and
 * the daily execution log. ResolveIdentity fills ExeFolder and ProductCode, which
 * ResolveDataFolder, the /DIR switch and DebugNameOf read, so identity must be resolved before
 * them. ScanEarlySwitches reads the few switches needed before the instance is claimed, such as /W
 * for WaitForPredecessor and /AC for ClaimSingleInstance; ParseCommandLine then reads them all
 * into RunState. The headless flag set by SetHeadless is shared state that ParseCommandLine
 * consults when an unattended run has no usable period.
 */
#include "core/program/ProgramStart.h"

#include "core/base/Clock.h"
#include "core/files/Folders.h"
#include "core/files/Shell.h"
#include "core/settings/SettingsKeys.h"
#include "core/text/CsvUtil.h"
#include "core/text/Sjis.h"
#include "core/text/Strings.h"
#include "platform/Platform.h"
#include "platform/Termination.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QThread>

#include <cstdio>

namespace {

// Line breaks are lone CRs. The text ends mid-sentence because SwitchHelpText appends the site
// address and the closing words.
const QString kHelpText = QStringLiteral(
    "◆ﾊﾟﾗﾒｰﾀｰ情報◆\r\r　/R\r　　起動時自動実行(ﾊﾟﾗﾒｰﾀｰにて取得処理を実行、ﾌﾟﾛｸﾞﾗﾑを終了)\r\r"
    "　/DR=r1,r2\r　　日付範囲指定(ex. /DR=20050101,20050110)\r\r"
    "　/DS=s1,s2\r　　起動時日付から減算による範囲指定(ex. １週間前～昨日 /DS=7,1)\r\r"
    "　/S=xxxxx\r　　CSVﾌｧｲﾙ保存ﾌｫﾙﾀﾞ指定(指定時のみ)\r\r"
    "　/F=xxx\r　　CSVﾌｧｲﾙ命名指定(指定時のみ)\r　　　　NOW : 取得処理日付を採用\r　　　　GET : 取得範囲指定日付を採用\r\r\r"
    "　※ /DR と /DS は同時に指定出来ません。\r\r\r\r---\r詳しい使用方法は、");

// Shown when the marker is already present, whether another instance holds it or a previous run
// left it behind.
const QString kDuplicateText = QStringLiteral(
    "異常処理が発生しました。ﾌﾟﾛｸﾞﾗﾑを終了します。\r\r想定される原因と対応\r ①重複起動\r"
    "　　→ 本ﾌﾟﾛｸﾞﾗﾑは重複起動を許可していません。\r\r ②前に処理したﾌﾟﾛｸﾞﾗﾑを強制終了した\r"
    "　　→ 現在のｾｯｼｮﾝを終了(ﾛｸﾞｵﾌ)するか、Windowsの再起動を行って下さい。\r\r"
    " ③前に処理したﾌﾟﾛｸﾞﾗﾑが異常終了した\r"
    "　　→ 現在のｾｯｼｮﾝを終了(ﾛｸﾞｵﾌ)するか、Windowsの再起動を行って下さい。\r"
    "　　　　(異常終了した内容を開発者へご連絡願います。)\r\r");

const QString kAddFailedText = QStringLiteral("異常処理が発生しました。ﾌﾟﾛｸﾞﾗﾑを終了します。");

// The message TextCodecFault returns for any failed check.
const QString kTextCodecText = QStringLiteral(
    "文字ｺｰﾄﾞ(Windows-31J)の変換機能が見つかりません。\r"
    "ﾌｧｲﾙの日本語が正しく保存できないため、ﾌﾟﾛｸﾞﾗﾑを起動できません。\r\r"
    "ICU に対応した Qt をｲﾝｽﾄｰﾙして下さい。");

// The products this program is sold as, found by the first six letters of
// the executable's name.
struct ProductIdentity {
    const char* code;
    const char* displayName;
    const char* siteAddress;
    const char* contactAddress;
    const char* makerName;
};
const ProductIdentity kProducts[] = {
    {"TOLVEX", "TOL-VEX!", "https://www.tolvex.jp/", "support@tolvex.jp", "トルベックス・システムズ株式会社"},
    {"BRENTA", "BRENTA!", "https://www.brenta.jp/", "support@brenta.jp", "ブレンタ販売株式会社"},
};
const char* const kVersionText = "13.23";

// The parameter upper-cased with a leading "-" read as "/".
QString switchOf(const QString& param)
{
    // Only the switch is upper-cased for matching. ParseCommandLine takes values from the
    // parameter as typed, for example "-dr=1,2" becomes "/DR=1,2" here.
    QString p = param.toUpper();
    if (p.startsWith(QLatin1Char('-')))
        p[0] = QLatin1Char('/');
    return p;
}

// Digits and "." of a switch field read as an integer; `bad` when it does
// not read.
qint64 readCount(const QString& field, qint64 bad, bool* ok = nullptr)
{
    bool good = false;
    // A field that does not read as a whole number, an empty one included, gives `bad`. Callers
    // pass -1 or 0 to tell "not given" apart.
    const qint64 v = KeepNumeric(field, QStringLiteral("-")).toLongLong(&good);
    if (ok)
        *ok = good;
    return good ? v : bad;
}

int clampInt(qint64 v)
{
    // A value outside int range becomes 0, which callers treat as not set, rather than wrapping.
    return (v > INT_MAX || v < INT_MIN) ? 0 : int(v);
}

QString canonical(const QString& path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    // A path that does not exist has no canonical form, so its cleaned absolute path is used
    // instead.
    return c.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : c;
}

// `anc` is `path` or a folder above it.
bool isSameOrAncestor(const QString& anc, const QString& path)
{
    if (anc == path)
        return true;
    // The trailing slash keeps "/a/b" from counting as an ancestor of "/a/bc".
    const QString a = anc.endsWith(QLatin1Char('/')) ? anc : anc + QLatin1Char('/');
    return path.startsWith(a);
}

// The old data folder may go only when it holds no file at any depth, could
// be read completely, and is none of the folders a user keeps.
bool oldDataFolderMayGo(const RunState& s, const QString& oldFolder, const QString& newFolder)
{
    const QFileInfo fi(oldFolder);
    // A symbolic link is refused, so the deletion cannot follow it to another place.
    if (!fi.isDir() || fi.isSymLink())
        return false;
    const QString oldC = canonical(oldFolder);
    const QString newC = canonical(newFolder);
    // The root, and any folder holding the new data folder, must never be deleted.
    if (oldC == QLatin1String("/") || isSameOrAncestor(oldC, newC))
        return false;
    // The home folder, both documents folders and the program folder are protected, and so is any
    // folder above them.
    for (const QString& kept : {platform::userFolders().homeFolder(),
                                platform::userFolders().documentsFolder(),
                                DocumentsFolder(), s.ExeFolder}) {
        if (!kept.isEmpty() && isSameOrAncestor(oldC, canonical(kept)))
            return false;
    }
    QStringList files;
    bool error = false;
    const int n = ListFilesRecursive(oldFolder, QString(), files, &error);
    // A read error counts as refusal even when no file was seen.
    return n == 0 && !error;
}

} // namespace

void ResolveIdentity(RunState& s, const QString& exeFilePath)
{
    const QFileInfo fi(exeFilePath);
    // The product is found from the upper-cased first six characters of the file name.
    const QString code = fi.fileName().toUpper().left(6);
    s.ExeFilePath = fi.absoluteFilePath();
    s.ExeFolder = QDir::cleanPath(fi.absolutePath());
    s.DbUser = QStringLiteral("SYSDBA");
    s.DbPassword = QStringLiteral("plumtoast");
    // When no entry matches, the product fields keep the values they already had.
    for (const ProductIdentity& p : kProducts) {
        if (code != QLatin1String(p.code))
            continue;
        s.ProductCode = code;
        s.DisplayName = QString::fromUtf8(p.displayName);
        s.VersionText = QString::fromLatin1(kVersionText);
        s.SiteAddress = QString::fromUtf8(p.siteAddress);
        s.ContactAddress = QString::fromUtf8(p.contactAddress);
        s.MakerName = QString::fromUtf8(p.makerName);
        s.OwnerNotice = QStringLiteral("Copyright (C) ") + s.MakerName + QStringLiteral(" All Rights Reserved.");
    }
}

void ResolveDataFolder(RunState& s)
{
    // A Windows major version below 6, or a non-empty kAnser setting, keeps the data beside the
    // executable.
    if (platform::osInfo().majorVersion() < 6
        || !settings::kAnser.read(QString()).isEmpty()) {
        s.DataFolder = s.ExeFolder;
        return;
    }
    // The documents folder of the program is tried first, then the platform's documents folder,
    // then home.
    QString docs = DocumentsFolder();
    if (docs.isEmpty())
        docs = platform::userFolders().documentsFolder();
    if (docs.isEmpty())
        docs = platform::userFolders().homeFolder();
    // An empty ProductCode leaves the documents folder itself as the data folder.
    QString folder = QDir::cleanPath(docs + QLatin1Char('/') + s.ProductCode);
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    // The fallback is the user's home folder, never the file-system root.
    if (!QFileInfo(folder).isDir())
        folder = QDir::cleanPath(platform::userFolders().homeFolder());
    s.DataFolder = folder;
}

EarlySwitches ScanEarlySwitches(const QStringList& args)
{
    EarlySwitches e;
    for (const QString& a : args) {
        const QString p = switchOf(a);
        // Help is matched on the part before "=", so "/HELP=x" counts; the other three switches
        // must match whole.
        const QString name = p.contains(QLatin1Char('=')) ? p.left(p.indexOf(QLatin1Char('='))) : p;
        if (p == QLatin1String("/W"))
            e.wait = true;
        else if (p == QLatin1String("/AC"))
            e.clearMarker = true;
        else if (p == QLatin1String("/R"))
            e.unattended = true;
        else if (name == QLatin1String("/?") || name == QLatin1String("/HELP"))
            e.help = true;
    }
    return e;
}

bool IsYmdText(const QString& s)
{
    // Exactly eight ASCII digits are needed, and they must form a real date, so a month of 02 with
    // day 30 is refused.
    if (s.size() != 8)
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return QDate(s.left(4).toInt(), s.mid(4, 2).toInt(), s.mid(6, 2).toInt()).isValid();
}

void ParseCommandLine(RunState& s, const QStringList& args, bool sideEffects)
{
    // Every option is reset first, so parsing again starts from scratch rather than adding to the
    // last result.
    CommandLineOptions& o = s.Options;
    o = CommandLineOptions();
    s.CsvNameMode.clear();
    s.UnattendedCsvFolder.clear();
    s.RestartParams.clear();

    for (const QString& param : args) {
        const QString p = switchOf(param);
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        const QString name = eq >= 0 ? p.left(eq) : p;
        // The value is cut from the parameter as typed, keeping its letter case and a leading "-"
        // switch sign intact.
        const QString value = eq >= 0 ? param.mid(param.indexOf(QLatin1Char('=')) + 1) : QString();

        // /W is left out of the restart parameters, so a restarted run does not wait again.
        if (p != QLatin1String("/W"))
            s.RestartParams << param;

        if (p == QLatin1String("/D")) {
            s.DebugMode = true;
        } else if (p == QLatin1String("/W")) {
            o.wait = true; // the wait itself happens before the instance is claimed
        } else if (p == QLatin1String("/AC")) {
            o.clearMarker = true;
        } else if (p == QLatin1String("/PDF")) {
            o.showPdfTab = true;
        } else if (p == QLatin1String("/R")) {
            o.unattended = true;
        } else if (name == QLatin1String("/DR")) {
            // A single date stands for both ends. Two dates given later-first are swapped; they
            // compare as text, which orders eight-digit dates correctly.
            QString d1 = KeepNumeric(CsvField(value, 1));
            QString d2 = KeepNumeric(CsvField(value, 2));
            if (d1.isEmpty())
                d1 = d2;
            if (d2.isEmpty())
                d2 = d1;
            if (!d1.isEmpty() && !d2.isEmpty() && d1 > d2)
                std::swap(d1, d2);
            o.date1 = d1;
            o.date2 = d2;
            // Eight digits that form a real date; anything else would stop a
            // scheduled run later on.
            o.datesValid = IsYmdText(d1) && IsYmdText(d2);
        } else if (name == QLatin1String("/DS")) {
            // A missing field reads as -1. For "/DS=7,1" the values 7 and 1 become -7 and -1, and
            // since -7 is not above -1 no swap is needed: the range is seven days back to one day
            // back.
            qint64 s1 = readCount(CsvField(value, 1), -1);
            qint64 s2 = readCount(CsvField(value, 2), -1);
            // A single value serves for both ends, so "/DS=3" gives 3 and 3. A 0 is not copied
            // over the missing end.
            if (s1 == -1 && s2 != 0)
                s1 = s2;
            if (s2 == -1 && s1 != 0)
                s2 = s1;
            // Both ends must be present and below 36500, or the offsets are invalid.
            if (s1 != -1 && s2 != -1 && s1 < 36500 && s2 < 36500) {
                s1 = -s1;
                s2 = -s2;
                if (s1 > s2)
                    std::swap(s1, s2);
                o.offset1 = int(s1);
                o.offset2 = int(s2);
                o.offsetsValid = true;
            } else {
                o.offsetsValid = false;
            }
        } else if (name == QLatin1String("/S")) {
            // The folder is chosen only when side effects are allowed; a dry parse leaves it
            // empty.
            if (sideEffects)
                s.UnattendedCsvFolder = SelectDataFolder(value, s.DataFolder + QStringLiteral("/CSV"), s.DataFolder);
        } else if (name == QLatin1String("/F")) {
            // The value is compared as typed, so only these upper-case spellings, or an empty
            // value, are accepted; anything else keeps the mode cleared.
            if (value.isEmpty() || value == QLatin1String("DEFAULT") || value == QLatin1String("GET")
                || value == QLatin1String("NOW"))
                s.CsvNameMode = value;
        } else if (name == QLatin1String("/CE")) {
            o.exactCar = readCount(CsvField(value, 1), 0);
            o.exactCard = readCount(CsvField(value, 2), 0);
            // Both numbers must be positive. When unattended, a valid pair clears every car, card,
            // driver and group range below.
            o.exactValid = o.exactCar > 0 && o.exactCard > 0;
        } else if (name == QLatin1String("/CAR") || name == QLatin1String("/ETC")
                   || name == QLatin1String("/DRV") || name == QLatin1String("/GRP")) {
            const bool wide = name == QLatin1String("/ETC");
            qint64 first = readCount(CsvField(value, 1), 0);
            qint64 last = readCount(CsvField(value, 2), 0);
            // Card numbers may exceed int; the other three are forced into int range, so an
            // oversized value becomes 0.
            if (!wide) {
                first = clampInt(first);
                last = clampInt(last);
            }
            const bool set = first >= 1 || last >= 1;
            // "/CAR=5" gives 5 to 5, but "/CAR=5," keeps the end at 0. "/CAR=0,0" leaves the range
            // unset.
            if (last == 0 && !value.contains(QLatin1Char(',')))
                last = first;
            if (name == QLatin1String("/CAR")) {
                o.carSet = set; o.car1 = int(first); o.car2 = int(last);
            } else if (name == QLatin1String("/ETC")) {
                o.cardSet = set; o.card1 = first; o.card2 = last;
            } else if (name == QLatin1String("/DRV")) {
                o.drvSet = set; o.drv1 = int(first); o.drv2 = int(last);
            } else {
                o.grpSet = set; o.grp1 = int(first); o.grp2 = int(last);
            }
        } else if (name == QLatin1String("/?") || name == QLatin1String("/HELP")) {
            o.help = true;
        } else if (name == QLatin1String("/DIR")) {
            QString folder = value;
            // Quotes are dropped, so a quoted path is read as the path. Only an existing folder
            // other than the current one is taken.
            folder.remove(QLatin1Char('"'));
            const QFileInfo fi(folder);
            if (!folder.isEmpty() && fi.isDir() && canonical(folder) != canonical(s.DataFolder)) {
                const QString newFolder = canonical(folder);
                // The old data folder is removed only when side effects are allowed and
                // oldDataFolderMayGo agrees. The switch takes effect either way.
                if (sideEffects && oldDataFolderMayGo(s, s.DataFolder, newFolder))
                    ShellDeleteFolder(s.DataFolder);
                s.DataFolder = newFolder;
            }
        } else if (name == QLatin1String("/ID")) {
            const QString v = value.trimmed();
            if (!v.isEmpty())
                o.login = v;
        } else if (name == QLatin1String("/CARNO")) {
            const QString v = value.trimmed();
            if (!v.isEmpty())
                o.carNo = v;
        }
    }

    if (o.unattended) {
        // When both forms are given, the dates win and the offsets are cleared.
        if (o.datesValid && o.offsetsValid) {
            o.offsetsValid = false;
            o.offset1 = o.offset2 = 0;
        } else if (!o.datesValid && !o.offsetsValid) {
            // With no usable period, a headless run is marked refused. An interactive run falls
            // back to a normal start with the period cleared.
            if (IsHeadless()) {
                o.periodRefused = true;
            } else {
                o.unattended = false;
                o.date1.clear();
                o.date2.clear();
                o.offset1 = o.offset2 = 0;
            }
        }
        if (o.exactValid) {
            o.carSet = o.cardSet = o.drvSet = o.grpSet = false;
            o.car1 = o.car2 = o.drv1 = o.drv2 = o.grp1 = o.grp2 = 0;
            o.card1 = o.card2 = 0;
        }
    }
    s.UnattendedRun = o.unattended;
    // A debug-named executable turns debug mode on even without /D.
    if (DebugNameOf(s.ExeFilePath, s.ProductCode))
        s.DebugMode = true;
}

namespace {
// Set through SetHeadless, and read by ParseCommandLine, so it must be set before parsing.
bool g_headless = false;
}

void SetHeadless(bool headless) { g_headless = headless; }
bool IsHeadless() { return g_headless; }

bool DebugNameOf(const QString& exeFilePath, const QString& productCode)
{
    if (productCode.isEmpty())
        return false;
    // Only the last suffix is dropped and the comparison is upper-case, so for product code P the
    // names "Pd.exe", "P-D.exe" and "P_d.exe" all count.
    const QString base = QFileInfo(exeFilePath).completeBaseName().toUpper();
    return base == productCode + QLatin1Char('D') || base == productCode + QStringLiteral("-D")
        || base == productCode + QStringLiteral("_D");
}

void WaitForPredecessor(const QString& name, int pollMs, int maxWaitMs,
                        const std::function<void(int)>& sleep)
{
    int waited = 0;
    // A signal ends the wait: the program is to end, not to start.
    while (platform::instanceMarker().exists(name) && waited < maxWaitMs && !platform::TerminationRequested()) {
        if (sleep) {
            // A caller-supplied sleep replaces both the thread sleep and the event processing.
            sleep(pollMs);
        } else {
            QThread::msleep(pollMs);
            QCoreApplication::processEvents();
        }
        waited += pollMs;
    }
}

InstanceClaim ClaimSingleInstance(const QString& name, bool clearMarker)
{
    auto& marker = platform::instanceMarker();
    // /AC drops a marker left by an earlier run before the claim is tried.
    if (clearMarker && marker.exists(name))
        marker.remove(name);
    if (marker.exists(name))
        return InstanceClaim::Duplicate;
    if (!marker.add(name))
        return marker.exists(name) ? InstanceClaim::Duplicate : InstanceClaim::AddFailed;
    return InstanceClaim::Claimed;
}

QString InstanceMessage(InstanceClaim c)
{
    switch (c) {
    case InstanceClaim::Duplicate: return kDuplicateText;
    case InstanceClaim::AddFailed: {
        const QString why = platform::instanceMarker().lastError();
        // The platform's error text, when there is one, follows the general message after a blank
        // line.
        return why.isEmpty() ? kAddFailedText : kAddFailedText + QStringLiteral("\r\r") + why;
    }
    case InstanceClaim::Claimed: break;
    }
    return QString();
}

void ReleaseSingleInstance(RunState& s)
{
    if (s.InstanceClaimed) {
        // The marker is removed under DisplayName, so the claim must have used that same name. The
        // flag makes a second call do nothing.
        platform::instanceMarker().remove(s.DisplayName);
        s.InstanceClaimed = false;
    }
}

QString TextCodecFault(const QByteArray& codecName)
{
    // Characters of the code page's own extensions and a half-width kana:
    // a converter that writes or reads any of them otherwise is no use.
    const QString sample = QStringLiteral("①～№ｱ");
    const QByteArray bytes = QByteArray::fromHex("874081608782b1");
    // Both the converter and its reverse must exist under the given name.
    QStringEncoder encoder(codecName.constData());
    QStringDecoder decoder(codecName.constData());
    if (!encoder.isValid() || !decoder.isValid())
        return kTextCodecText;
    const QByteArray written = encoder.encode(sample);
    const QString read = decoder.decode(bytes);
    // Both directions must match exactly: the sample must encode to these bytes and the bytes must
    // decode to the sample. Any reported conversion error also fails.
    if (encoder.hasError() || decoder.hasError() || written != bytes || read != sample)
        return kTextCodecText;
    return QString();
}

void WriteStandardError(const QString& message)
{
    QString m = message;
    // Messages use CR as a line break; CR LF and lone CR both become LF, and the text goes out as
    // UTF-8 and is flushed at once.
    m.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    std::fprintf(stderr, "%s\n", m.toUtf8().constData());
    std::fflush(stderr);
}

QString SwitchHelpText(const QString& siteAddress)
{
    return kHelpText + siteAddress + QStringLiteral(" をご覧下さい。");
}

QString ExecLogLine(const QDateTime& when, const QString& message)
{
    QString m = message;
    // Line breaks are removed so each message stays on one log line.
    m.remove(QLatin1Char('\r'));
    m.remove(QLatin1Char('\n'));
    // Each ideographic space becomes two ASCII spaces, and double spaces are then collapsed.
    m.replace(QChar(0x3000), QStringLiteral("  "));
    m = ReplaceAll(m, QStringLiteral("  "), QStringLiteral(" "));
    // For example, a message logged at 09:05:03 gives a date field, then "09:05:03", then the
    // message in CsvQuote form.
    return when.toString(QStringLiteral("yyyy/MM/dd")) + QLatin1Char(',')
        + when.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(',') + CsvQuote(m);
}

QString ExecLogPath(const QString& logFolder, const QDate& day)
{
    // One log file per day, named "Exec" plus the eight-digit day plus ".log".
    return QDir::cleanPath(logFolder) + QStringLiteral("/Exec") + day.toString(QStringLiteral("yyyyMMdd"))
        + QStringLiteral(".log");
}

void WriteExecLogTo(const QString& logFolder, const QString& message)
{
    const QDateTime now = Clock::Now();
    const QString line = ExecLogLine(now, message);
    if (!logFolder.isEmpty() && !QFileInfo(logFolder).isDir())
        QDir().mkpath(logFolder);
    QFile f(ExecLogPath(logFolder, now.date()));
    const QByteArray bytes = SjisEncode(line) + "\r\n";
    // An empty folder never opens a file; the line goes to standard error. So does any open, short
    // write or flush failure.
    if (logFolder.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Append)
        || f.write(bytes) != bytes.size() || !f.flush()) {
        // The run must go on and its message must not be lost.
        WriteStandardError(line);
    }
}

QString ConfiguredLogFolder(const QString& dataFolder)
{
    // A blank or all-space setting means the data folder itself.
    const QString v = settings::kLogFolder.read(dataFolder, dataFolder).trimmed();
    return v.isEmpty() ? dataFolder : v;
}
