/*
 * Decides at start-up whether a Firebird engine and database can be used, and what happens when
 * they cannot. DatabaseCheck::run looks for an engine and settles the database path, copying the
 * blank file on first use. It then connects, starting stopped server services if the first
 * connection fails, reads the engine library's version, and sends the user to written upgrade
 * steps when the version is 1.5 or 2.0. HandleDatabaseCheck turns the result into go-on or end.
 * For a missing engine it calls InstallEmbeddedFirebird to unpack the bundled archive and restart,
 * or it points to an installer found beside the program. Diagnostic entries go to the kDebugFb
 * settings section, which each run clears first.
 */
#include "core/database/EngineCheck.h"

#include "core/base/Errors.h"
#include "core/database/Database.h"
#include "core/files/AtomicFile.h"
#include "core/base/Clock.h"
#include "core/settings/Ini.h"
#include "core/settings/SettingsKeys.h"
#include "core/files/Shell.h"
#include "core/text/Sjis.h"
#include "platform/Platform.h"
#include "platform/Termination.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <zip.h>

const char* const kEmbeddedArchiveName = "Firebird-3.0_Linux_embed.zip";
const char* const kUninstallFileName = "Uninstall_Firebird_embed.bat";
const char* const kUpgradeInstructionsFileName = "Firebird_Version-up.txt";

namespace {


// The engine plugin inside an engine folder. Both UsePrivateEngineIfInstalled and run treat its
// existence as the sign that a private engine is installed.
QString engineLibraryIn(const QString& folder)
{
    return folder + QStringLiteral("/plugins/libEngine12.so");
}

// Case-insensitive substring match, so a service named "FirebirdServerDefaultInstance" counts as a
// database server.
bool isServerService(const QString& name)
{
    const QString l = name.toLower();
    return l.contains(QLatin1String("firebird")) || l.contains(QLatin1String("interbase"));
}

} // namespace

QString DatabaseFileName(const QString& productCode)
{
    return productCode + QStringLiteral("DT.FDB");
}

QString BlankDatabaseFileName(const QString& productCode)
{
    return productCode + QStringLiteral("DT_BLANK.FDB");
}

QString PrivateEngineFolder(const QString& exeFolder)
{
    return exeFolder + QStringLiteral("/firebird");
}

void UsePrivateEngineIfInstalled(const QString& exeFolder)
{
    const QString folder = PrivateEngineFolder(exeFolder);
    // FIREBIRD is set only when nothing has set it yet and both the config file and the engine
    // library exist. A value already in the environment always wins, and a folder missing either
    // file is ignored.
    if (qEnvironmentVariableIsEmpty("FIREBIRD") && QFileInfo::exists(folder + QStringLiteral("/firebird.conf"))
        && QFileInfo::exists(engineLibraryIn(folder)))
        qputenv("FIREBIRD", QFile::encodeName(folder));
}

QString EngineMissingText(const QString& siteAddress)
{
    return QStringLiteral("動作に必要なﾃﾞｰﾀﾍﾞｰｽがｲﾝｽﾄｰﾙされていません。\rFirebird 2.1(InterBase 7)以上が必要です。\r動作に必要な情報は、")
        + siteAddress + QStringLiteral(" をご覧下さい。");
}

QString UpgradeQuestionText(const QString& displayName, const QString& version, bool serviceRuns)
{
    QString t = QStringLiteral("【") + displayName + QStringLiteral("】の仕様変更により、現ﾃﾞｰﾀﾍﾞｰｽ(ver ") + version
        + QStringLiteral(")では動作しません。") + QStringLiteral("\r")
        + QStringLiteral("新しいﾃﾞｰﾀﾍﾞｰｽが必須条件となりますので、入替を行う必要があります。") + QStringLiteral("\r\r")
        + QStringLiteral("手動による作業となります、『手順書』に沿って行ってください。") + QStringLiteral("\r")
        + QStringLiteral("作業を開始します、宜しいですか？") + QStringLiteral("\r\r") + QStringLiteral("---")
        + QStringLiteral("\r") + QStringLiteral("【はい(Yes)】") + QStringLiteral("\r")
        + QStringLiteral(" 『手順書』が開きます。") + QStringLiteral("\r");
    // The file-explorer line appears only when no server service runs, matching the
    // embedded-engine branch of UpgradeInstructionLines.
    if (!serviceRuns)
        t += QStringLiteral(" 『ﾌｧｲﾙ･ｴｸｽﾌﾟﾛｰﾗ』作業を行うﾌｫﾙﾀﾞが開きます。") + QStringLiteral("\r");
    t += QStringLiteral("  本ﾌﾟﾛｸﾞﾗﾑは終了します。") + QStringLiteral("\r") + QStringLiteral(" 『手順書』に沿って作業を行います。")
        + QStringLiteral("\r\r") + QStringLiteral("【いいえ(No)】") + QStringLiteral("\r")
        + QStringLiteral(" ﾌﾟﾛｸﾞﾗﾑの処理に不具合(ｴﾗｰ等)が生じて正常動作しません、ご了承願います。");
    return t;
}

QStringList UpgradeInstructionLines(const QString& exeFolder, bool serviceRuns)
{
    // Each empty QString becomes a blank line when the list is written out.
    QStringList l{QStringLiteral("【TOL-VEX!】データベースエンジン Firebird Version-UP 作業手順書"), QString(),
                  QStringLiteral("以下の手順に沿って作業を行ってください。"), QString(), QString()};
    // Without a running server service the steps remove the embedded engine through the uninstall
    // batch file; with one they uninstall the server and install a newer one.
    if (!serviceRuns) {
        l << QStringLiteral("1)現在のデータベースエンジン Firebird(embed版) を削除します。")
          << QStringLiteral("　ファイルエクスプローラ Window にて、フォルダ(") + exeFolder + QStringLiteral(")から")
          << QStringLiteral("　ファイル『 Uninstall_Firebird_embed.bat 』を探します。")
          << QStringLiteral("　右クリック、【管理者として実行(A)...】を選択します。") << QString()
          << QStringLiteral("2)別 Window が開きます。削除実行前の確認となります。")
          << QStringLiteral("　『続行するには何かキーを押してください．．．』と表示されますので")
          << QStringLiteral("　『Enterキー』を押します。") << QString()
          << QStringLiteral("3)上記2)の Window が閉じたら、")
          << QStringLiteral("　ファイル『 Uninstall_Firebird_embed.bat 』を削除します。") << QString()
          << QStringLiteral("4)上記3)の『 Uninstall_Firebird_embed.bat 』が無いことを確認したら")
          << QStringLiteral("　『TOL-VEX!』を次の方法で起動します。")
          << QStringLiteral("　・アイコンを右クリック、【管理者として実行(A)...】を選択し、許可確認には【はい】を選択します。")
          << QStringLiteral("  　(次回以降は、通常通りのアイコンのダブルクリックで構いません)")
          << QStringLiteral("　→自動で新バージョンのデータベースエンジン Firebird(embed版)が導入されます。");
    } else {
        l << QStringLiteral("1)現在のデータベースエンジン Firebird(Sever版) のアンインストールを行って良いかを確認します。")
          << QStringLiteral("　Firebird は『TOL-VEX!』を使用するためにインストールをした。")
          << QStringLiteral("　→アンインストール可能です。")
          << QStringLiteral("　　　コントロールパネル／プログラムと機能(or プログラムの追加と削除)を選択。")
          << QStringLiteral("　　　\"Firebird x.x (win32)\" を選択し、アンインストールを実行します。")
          << QStringLiteral("　Firebird は別なシステムでも使用している、もしくは不明である。")
          << QStringLiteral("　→御社のシステム管理者／責任者への確認を行い、アンインストールの可否を確認願います。") << QString()
          << QStringLiteral("2)上記1)でアンインストールを行った場合には、新しい Firebird をインストールします。")
          << QStringLiteral("　(Firebird ver 2.1.7)")
          << QStringLiteral("　次の URL へアクセスし、インストールファイルをダウンロードします。 ")
          << QStringLiteral("　　https://firebirdsql.org/en/firebird-2-1/")
          << QStringLiteral("　ダウンロードしたファイル(Firebird-2.1.7.18553_0_Win32.exe)を実行します。")
          << QStringLiteral("　インストール画面への応答は、基本的に初期選択の状態『はい・Yes・OK』等で進めて結構です。") << QString()
          << QStringLiteral("3)再度『TOL-VEX!』を実行してください。");
    }
    l << QString();
    return l;
}

QString CutEngineVersion(const QString& version)
{
    // Keeps the first two dot-separated parts. For example, "2.1.7.18553" gives first=1, second=3
    // and head "2.1" (size 3), so the result is "2.1". A string with no dot or only one dot comes
    // back unchanged. "10.10.1" gives head "10.10" (size 5), so the whole string is returned, and
    // it then matches neither version that run refuses. Empty input returns empty.
    const int first = int(version.indexOf(QLatin1Char('.')));
    if (first < 0)
        return version;
    const int second = int(version.indexOf(QLatin1Char('.'), first + 1));
    if (second < 0)
        return version;
    const QString head = version.left(second);
    return (head.size() >= 1 && head.size() <= 3) ? head : version;
}

DatabaseCheck::DatabaseCheck(RunState& state, QString connectionName)
    : state_(state), connection_(std::move(connectionName))
{
}

void DatabaseCheck::debugFb(const QString& key, const QString& value)
{
    // The value is stored with the current time appended, under the given key, in the settings
    // file of DataFolder.
    IniWriteString(settings::kDebugFb, key,
                   value + QStringLiteral(" date:") + Clock::Now().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")),
                   state_.DataFolder);
}

bool DatabaseCheck::connect(QString* error)
{
    try {
        // The caller must pass a non-null error, since the catch writes through it.
        db = OpenFirebird(connection_, database_, state_.DbUser, state_.DbPassword);
        return true;
    } catch (const DbError& e) {
        // A failed attempt leaves the public db as a default, invalid handle rather than a
        // half-opened one.
        db = QSqlDatabase();
        *error = e.message();
        return false;
    }
}

QString DatabaseCheck::runningService()
{
    // Returns the first running server service in the platform's order, or empty. Callers use
    // emptiness to choose between the server path and the embedded path.
    for (const auto& svc : platform::dbEngine().services())
        if (isServerService(svc.name) && svc.running)
            return svc.name;
    return QString();
}

DbCheckResult DatabaseCheck::run()
{
    auto& engine = platform::dbEngine();
    DbCheckResult r;
    try {
        // Cleared on every run so the section only holds this run's entries; a settings error here
        // is ignored because the entries are only diagnostics.
        IniEraseSection(settings::kDebugFb, state_.DataFolder);
    } catch (const TvError&) {
    }

    // An engine: a system install, a private one beside the program, or a
    // server. A server database needs only the client library.
    const QString privateEngine = engineLibraryIn(PrivateEngineFolder(state_.ExeFolder));
    bool hasService = false;
    for (const auto& svc : engine.services())
        hasService = hasService || isServerService(svc.name);
    // Any one of four sources is enough. A client library alone counts only when a server database
    // is configured.
    const bool present = !engine.systemEngineLibrary().isEmpty() || QFileInfo::exists(privateEngine) || hasService
        || (!state_.ServerDatabase.isEmpty() && !engine.clientLibrary().isEmpty());
    if (!present)
        return {DbCheckKind::EngineMissing, EngineMissingText(state_.SiteAddress)};

    if (!state_.ServerDatabase.isEmpty()) {
        database_ = state_.ServerDatabase;
    } else {
        // On an OS major version below 6 the database sits beside the executable, otherwise in the
        // data folder. If that folder can neither be found nor created, the home folder is used.
        QString folder = platform::osInfo().majorVersion() < 6 ? state_.ExeFolder : state_.DataFolder;
        if (!QFileInfo(folder).isDir())
            QDir().mkpath(folder);
        if (!QFileInfo(folder).isDir())
            folder = platform::userFolders().homeFolder();
        database_ = QDir::cleanPath(folder + QLatin1Char('/') + DatabaseFileName(state_.ProductCode));
        databaseLabel = QStringLiteral("Database = ") + database_;
        const QString blank = state_.ExeFolder + QLatin1Char('/') + BlankDatabaseFileName(state_.ProductCode);
        // A database that already exists is never overwritten. The blank copy happens only when
        // the database is absent and the blank file sits beside the executable.
        if (!QFileInfo::exists(database_) && QFileInfo::exists(blank)) {
            // Copied under another name first: a copy that breaks off never
            // looks like a database.
            const QString part = database_ + QStringLiteral(".part");
            // Removes a part file left by an interrupted earlier run before copying over it.
            QFile::remove(part);
            if (QFile::copy(blank, part)) {
                // Owner and group get read and write permission.
                QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
                if (QFile::rename(part, database_)) {
                    try {
                        // The kModify section is erased only after the new database is in place,
                        // so a failed copy or rename leaves it untouched.
                        IniEraseSection(settings::kModify, state_.DataFolder);
                    } catch (const TvError&) {
                    }
                }
            }
            // Cleans up after a failed copy or rename; after a successful rename no part file
            // remains and the call does nothing.
            QFile::remove(part);
        }
        // Reached when there was no blank file or the copy failed.
        if (!QFileInfo::exists(database_))
            return {DbCheckKind::DatabaseMissing, QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽが見つかりません。")};
    }

    QString error;
    // r now holds the ConnectFailed text. The retry loop below appends one line for each service
    // that fails to start.
    bool connected = connect(&error);
    if (!connected)
        r = {DbCheckKind::ConnectFailed, QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽに接続出来ません。\r") + error};

    if (!connected) {
        // Each stopped server service is started in turn, and the loop stops at the first one that
        // yields a connection.
        for (const auto& svc : engine.services()) {
            // The program is being ended: no service is started for it.
            if (platform::TerminationRequested())
                break;
            if (!isServerService(svc.name) || svc.running)
                continue;
            if (!engine.startService(svc.name, serviceStartTimeoutMs)) {
                r.text += QStringLiteral("\rﾃﾞｰﾀﾍﾞｰｽ･ｻｰﾋﾞｽ(%1)が起動しませんでした。").arg(svc.name);
                continue;
            }
            // Waits servicePauseMs twice (2 s with the defaults) before reconnecting.
            for (int i = 0; i < 2; ++i)
                QThread::msleep(servicePauseMs);
            if (connect(&error)) {
                connected = true;
                // A successful retry discards the earlier failure text and sets r back to
                // Connected.
                r = DbCheckResult();
                debugFb(QStringLiteral("FB_Service_Start"), svc.name);
                break;
            }
        }
    }

    QString service;
    if (connected) {
        service = runningService();
        if (!service.isEmpty())
            debugFb(QStringLiteral("FB_Service_Run"), service);
    }

    // The engine's version.
    const QString uninstall = state_.ExeFolder + QLatin1Char('/') + QLatin1String(kUninstallFileName);
    // The private engine is tried first only when no server service runs and the uninstall batch
    // file exists. After that come the system library, the client library and the private engine.
    // The first existing file supplies the version, and empty candidates are still logged as
    // FOUND1..FOUND4.
    const QStringList candidates{
        (service.isEmpty() && QFileInfo::exists(uninstall)) ? privateEngine : QString(),
        engine.systemEngineLibrary(),
        engine.clientLibrary(),
        privateEngine,
    };
    QString version;
    for (int i = 0; i < candidates.size(); ++i) {
        debugFb(QStringLiteral("FOUND%1_GDS32").arg(i + 1), candidates[i]);
        if (!candidates[i].isEmpty() && QFileInfo::exists(candidates[i])) {
            version = engine.libraryVersion(candidates[i]);
            debugFb(QStringLiteral("FOUND_GDS32"), candidates[i] + QLatin1Char(':') + version);
            break;
        }
    }
    version = CutEngineVersion(version);
    debugFb(QStringLiteral("FOUND_GDS32_VER"), version);
    // A stored value of "1" turns the version check off by clearing the version.
    if (settings::kEngineNoCheck.read(state_.DataFolder) == QLatin1String("1"))
        version.clear();

    // Only these two versions are refused; an empty version, where no library was found, passes.
    if (version == QLatin1String("1.5") || version == QLatin1String("2.0")) {
        const QString instructions =
            QDir::cleanPath(state_.DataFolder) + QLatin1Char('/') + QLatin1String(kUpgradeInstructionsFileName);
        // Unattended runs only warn and end, without writing the instruction file.
        if (state_.UnattendedRun) {
            platform::notifier().warning(QStringLiteral("新しいﾃﾞｰﾀﾍﾞｰｽへの入替が必要です、手順書(") + instructions
                                         + QStringLiteral(")を確認願います。"));
            return {DbCheckKind::ProgramEnd, QStringLiteral("PGM-END")};
        }
        // No is the default answer.
        const bool yes = platform::notifier().show(platform::Notifier::Kind::Warning,
                                                   UpgradeQuestionText(state_.DisplayName, version, !service.isEmpty()),
                                                   platform::Notifier::Buttons::YesNo,
                                                   platform::Notifier::Answer::No)
            == platform::Notifier::Answer::Yes;
        // Answering No falls through to return r, so start-up goes on with the old engine.
        if (yes) {
            // Best effort: the instructions are a help, not the work.
            TryWriteFileAtomically(instructions,
                                   SjisLinesToFile(UpgradeInstructionLines(state_.ExeFolder, !service.isEmpty())));
            // Opens the instruction file, then a file explorer with the uninstall batch file
            // selected.
            ShellOpen(instructions);
            ShellOpen(QStringLiteral("/select,") + uninstall, QStringLiteral("explorer.exe"));
            return {DbCheckKind::ProgramEnd, QStringLiteral("PGM-END")};
        }
    }
    return r;
}

namespace {

// An archive entry name that stays inside the folder it is unpacked into.
bool safeEntryName(const QString& name)
{
    // Rejects empty names, absolute names, backslashes and any ".." component. For example,
    // "a/../b" fails, while "a//b" passes because empty parts are skipped.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

// Unpacks every entry of the archive into `folder`; false on any error.
bool unpack(const QString& archive, const QString& folder, QStringList* files)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
    if (!z)
        return false;
    bool ok = true;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    // The first failure stops the loop; the caller then deletes the half-filled folder.
    for (zip_int64_t i = 0; i < n && ok; ++i) {
        const char* raw = zip_get_name(z, zip_uint64_t(i), 0);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        if (!safeEntryName(name)) {
            ok = false;
            break;
        }
        const QString target = folder + QLatin1Char('/') + name;
        // Archive entries ending in '/' are directories: they are created, not written.
        if (name.endsWith(QLatin1Char('/'))) {
            ok = QDir().mkpath(target);
            continue;
        }
        // Parent folders are created even when the archive holds no directory entry for them.
        QDir().mkpath(QFileInfo(target).absolutePath());
        zip_file_t* zf = zip_fopen_index(z, zip_uint64_t(i), 0);
        QFile out(target);
        if (!zf || !out.open(QIODevice::WriteOnly)) {
            if (zf)
                zip_fclose(zf);
            ok = false;
            break;
        }
        // Copies the entry in chunks of up to 64 KiB through a stack buffer.
        char buf[65536];
        zip_int64_t got;
        while ((got = zip_fread(zf, buf, sizeof buf)) > 0)
            if (out.write(buf, got) != got) {
                ok = false;
                break;
            }
        // A negative read count means the entry could not be decompressed.
        if (got < 0)
            ok = false;
        zip_fclose(zf);
        out.close();
        // Shared libraries get execute permission for everyone.
        if (name.endsWith(QLatin1String(".so")))
            out.setPermissions(out.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        *files << name;
    }
    zip_close(z);
    return ok;
}

} // namespace

bool InstallEmbeddedFirebird(const RunState& s, QString* message, bool* programEnds)
{
    *programEnds = false;
    message->clear();
    const QString exe = s.ExeFolder;
    const QString uninstall = exe + QLatin1Char('/') + QLatin1String(kUninstallFileName);

    // Write access to the program's folder, tried under a name of its own
    // that is removed again.
    if (!QFileInfo::exists(uninstall)) {
        // The process id keeps the probe names of instances running at once apart. The probe runs
        // only when the uninstall batch file is missing, that is, before the first install.
        const QString probe = exe + QStringLiteral("/.tolvex-write-probe-%1").arg(QCoreApplication::applicationPid());
        QFile f(probe);
        // Counts as writable only when all 5 bytes were written.
        const bool writable = f.open(QIODevice::WriteOnly) && f.write("DIR\r\n") == 5;
        f.close();
        QFile::remove(probe);
        if (!writable) {
            *message = QStringLiteral("ﾕｰｻﾞｰｱｶｳﾝﾄ制御の確認を行いました。\r初回のみ管理者権限が必要です。\r\rﾌﾟﾛｸﾞﾗﾑは終了します。\r\r"
                                      "ｱｲｺﾝを右ｸﾘｯｸし、【管理者として実行(A)...】を選択し、許可確認には【はい】を選択します。\r\r"
                                      "※次回以降は、通常通りの起動(ｱｲｺﾝのﾀﾞﾌﾞﾙｸﾘｯｸ)で構いません。");
            *programEnds = true;
            return false;
        }
    }

    const QString archive = exe + QLatin1Char('/') + QLatin1String(kEmbeddedArchiveName);
    // A missing archive returns false with an empty message and programEnds false, so the caller
    // goes on to look for an installer.
    if (!QFileInfo::exists(archive))
        return false;

    // Unpacked next to the final place and moved there whole.
    const QString target = PrivateEngineFolder(exe);
    const QString part = target + QStringLiteral(".part");
    // Removes a part folder left by an interrupted earlier run.
    QDir(part).removeRecursively();
    QStringList files;
    if (!unpack(archive, part, &files)) {
        QDir(part).removeRecursively();
        return false;
    }
    // The old engine folder is removed first so the rename has a free target.
    QDir(target).removeRecursively();
    if (!QDir().rename(part, target)) {
        QDir(part).removeRecursively();
        return false;
    }

    // The batch file pauses for confirmation, changes to the program's folder, then deletes each
    // unpacked file by its path relative to that folder.
    QStringList lines{QStringLiteral("@ECHO OFF"), QStringLiteral("@ECHO ."),
                      QStringLiteral("@ECHO . Firebird(embed版)を削除します。"),
                      QStringLiteral("@ECHO .   実行には、管理者権限が必要です。"),
                      QStringLiteral("@ECHO .   (右ｸﾘｯｸから、【管理者として実行(A)...】より実行して下さい)"),
                      QStringLiteral("@ECHO ."), QStringLiteral("@ECHO . ※中止する場合は、[Control (Ctl)]+[C] を押します。"),
                      QStringLiteral("@ECHO ."), QStringLiteral("PAUSE"), QStringLiteral("CD /"),
                      QStringLiteral("CD ") + exe};
    // Directory entries get no del line; only files are deleted.
    for (const QString& f : files)
        if (!f.endsWith(QLatin1Char('/')))
            lines << QStringLiteral("del ") + QFileInfo(target).fileName() + QLatin1Char('/') + f;
    // Whether the batch file was written is not checked; the install still reports success.
    TryWriteFileAtomically(uninstall, SjisLinesToFile(lines));
    platform::notifier().info(QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽ機能 Firebird(embed版) を導入しました。\r\rｱﾌﾟﾘｹｰｼｮﾝの再起動を行います。"));
    return true;
}

bool HandleDatabaseCheck(RunState& s, const DbCheckResult& r)
{
    auto& n = platform::notifier();
    switch (r.kind) {
    case DbCheckKind::Connected:
        return true;
    case DbCheckKind::ProgramEnd:
        return false;
    case DbCheckKind::EngineMissing: {
        QString message;
        bool ends = false;
        // A successful install restarts the program with its restart parameters plus "/W", and
        // this run ends.
        if (InstallEmbeddedFirebird(s, &message, &ends)) {
            QStringList args = s.RestartParams;
            args << QStringLiteral("/W");
            platform::shell().restart(args);
            return false;
        }
        // ends is set only when the write probe failed.
        if (ends) {
            n.error(message);
            return false;
        }
        // Installers are looked for in this order, and only the first one found is offered.
        const char* installers[] = {"Firebird-2.0.5.13206_1_win32.exe", "Firebird-2.0.3.12981-1-Win32.exe",
                                    "Firebird-2.0.0.12748-0-Win32.exe", "Firebird-1.5.2.4731-Win32.exe"};
        for (const char* name : installers) {
            const QString path = s.ExeFolder + QLatin1Char('/') + QLatin1String(name);
            if (!QFileInfo::exists(path))
                continue;
            // Unattended runs only report the installer. Either way the program ends afterwards.
            if (s.UnattendedRun) {
                n.info(QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽ･ｲﾝｽﾄｰﾗが見つかりました。ｲﾝｽﾄｰﾙを行って下さい。") + QLatin1String(name));
            } else if (n.show(platform::Notifier::Kind::Information,
                              QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽ･ｲﾝｽﾄｰﾗが見つかりました。ｲﾝｽﾄｰﾙを行いますか？\r\r　") + QLatin1String(name),
                              platform::Notifier::Buttons::YesNo, platform::Notifier::Answer::No)
                       == platform::Notifier::Answer::Yes) {
                ShellOpen(path);
            }
            return false;
        }
        n.warning(QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽ･ｲﾝｽﾄｰﾗが見つかりませんでした。\r(Firebird-1.5.2.4731-Win32.exe)\r"
                                 "再度、最新版ｲﾝｽﾄｰﾙﾌﾟﾛｸﾞﾗﾑをﾀﾞｳﾝﾛｰﾄﾞし、ｲﾝｽﾄｰﾙを行って下さい。"));
        return false;
    }
    case DbCheckKind::DatabaseMissing:
    case DbCheckKind::ConnectFailed:
        // Both failures end the program with the check's text wrapped by ProgramStopMessage.
        n.error(ProgramStopMessage(r.text));
        return false;
    }
    // Reached only for a kind value outside the enum.
    return false;
}
