/*
 * Implements the file-replacement routines. writeOrReason writes the bytes to a uniquely named
 * hidden temporary file in the target's folder, checking every write. It then restores the old
 * permissions, flushes and closes the file, renames it over the target and syncs the folder.
 * appendOrReason reads the old file whole and passes old plus new bytes to the same routine. The
 * public functions differ only in how a failure reaches the caller: the Try forms return false and
 * optionally fill in FileWriteFailedText, the others throw TvError; a test fault kept in
 * file-level state makes writeAll stop after a set number of bytes.
 */
#include "core/files/AtomicFile.h"

#include "core/base/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::optional<InjectedWriteFault> g_fault;
QString g_faultPath; // absolute; empty: every file

const QChar kCr = QLatin1Char('\r');

QString errnoText(int e)
{
    return QString::fromLocal8Bit(std::strerror(e));
}

// The injected fault when it applies to TARGET.
const InjectedWriteFault* faultFor(const QString& target)
{
    // With no path stored the fault applies to every target, otherwise only to the one matching
    // absolute path.
    if (!g_fault || (!g_faultPath.isEmpty() && g_faultPath != target))
        return nullptr;
    return &*g_fault;
}

// Writes everything or fails; short writes are continued, EINTR retried.
bool writeAll(int fd, const QByteArray& bytes, const InjectedWriteFault* fault, int* err)
{
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    qint64 written = 0;
    while (left > 0) {
        qint64 chunk = left;
        if (fault) {
            // With failAfter 10 and 25 bytes, the first chunk is capped at 10 bytes; on the next
            // pass written is 10, so the write fails with errnoValue, or ENOSPC when that is 0,
            // after 10 bytes really reached the temporary file.
            if (written >= fault->failAfter) {
                *err = fault->errnoValue ? fault->errnoValue : ENOSPC;
                return false;
            }
            chunk = std::min(chunk, fault->failAfter - written);
        }
        const ssize_t n = ::write(fd, p, size_t(chunk));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *err = errno;
            return false;
        }
        // A write that takes nothing while bytes remain counts as EIO, so the loop cannot spin
        // forever.
        if (n == 0) {
            *err = EIO;
            return false;
        }
        p += n;
        left -= n;
        written += n;
    }
    return true;
}

// Writes PATH; false with the system's REASON when that failed.
bool writeOrReason(const QString& path, const QByteArray& bytes, QString* reason)
{
    // A link is followed, so the file it names is replaced and the link stays.
    QString target = path;
    const QFileInfo info(path);
    // canonicalFilePath is empty for a dangling link; then the link's own path is used, and the
    // rename replaces the link with a regular file.
    if (info.isSymLink()) {
        const QString resolved = info.canonicalFilePath();
        if (!resolved.isEmpty())
            target = resolved;
    }
    const QFileInfo targetInfo(target);
    const QByteArray dir = QFile::encodeName(targetInfo.absolutePath());
    const QByteArray base = QFile::encodeName(targetInfo.fileName());

    // The old file's permissions carry over; a new file gets the usual ones.
    mode_t mode = 0666;
    struct stat st;
    const QByteArray targetName = QFile::encodeName(targetInfo.absoluteFilePath());
    bool existed = ::stat(targetName.constData(), &st) == 0;
    if (existed)
        mode = st.st_mode & 07777;

    QByteArray tmp;
    int fd = -1;
    // At most 100 random names are tried; O_EXCL never reuses an existing file, and any error
    // other than EEXIST ends the search.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = dir + '/' + '.' + base + '.'
            + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        // For an existing target the temporary file starts at 0600 and gets the old mode only
        // after all bytes are written; a new file gets 0666 less the umask.
        fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, existed ? 0600 : mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    // Closes and removes the temporary file, stores the system's text for E and returns false, so
    // every failure leaves the target untouched.
    auto fail = [&](int e) {
        if (fd >= 0)
            ::close(fd);
        if (!tmp.isEmpty())
            ::unlink(tmp.constData());
        *reason = errnoText(e);
        return false;
    };
    // errno from the last open; after 100 name collisions that is EEXIST.
    if (fd < 0)
        return fail(errno);

    int err = 0;
    if (!writeAll(fd, bytes, faultFor(targetInfo.absoluteFilePath()), &err))
        return fail(err);
    if (existed && ::fchmod(fd, mode) != 0) {
        // Only the owner may change the mode; others keep the default.
        if (errno != EPERM)
            return fail(errno);
    }
    if (::fsync(fd) != 0)
        return fail(errno);
    // close can report a write error of its own, so its result is checked; fd is cleared first so
    // that fail does not close it a second time.
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return fail(errno);
    // The temporary file sits in the target's folder, so the rename stays on one file system and
    // swaps the whole file in one step.
    if (::rename(tmp.constData(), targetName.constData()) != 0)
        return fail(errno);
    // The rename itself is made durable with the folder.
    const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failed folder sync is ignored; the file has already been replaced.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

// The old file and BYTES after it.
bool appendOrReason(const QString& path, const QByteArray& bytes, QString* reason)
{
    QByteArray whole;
    const QFileInfo info(path);
    // A missing file counts as empty, so appending creates it.
    if (info.exists()) {
        QFile old(path);
        // An existing path that is not a regular file fails with the EISDIR text.
        if (!info.isFile() || !old.open(QIODevice::ReadOnly)) {
            *reason = info.isFile() ? old.errorString() : errnoText(EISDIR);
            return false;
        }
        whole = old.readAll();
        if (old.error() != QFileDevice::NoError) {
            *reason = old.errorString();
            return false;
        }
    }
    whole += bytes;
    return writeOrReason(path, whole, reason);
}

bool failWith(const QString& path, const QString& reason, QString* error)
{
    if (error)
        *error = FileWriteFailedText(path, reason);
    return false;
}

[[noreturn]] void throwFailure(const QString& path, const QString& reason, const QString& failureMessage)
{
    // With a failure message the reason follows it after a CR; without one the standard
    // FileWriteFailedText is used.
    throw TvError(failureMessage.isEmpty() ? FileWriteFailedText(path, reason) : failureMessage + kCr + reason);
}

} // namespace

QString FileWriteFailedText(const QString& path, const QString& reason)
{
    return QStringLiteral("ﾌｧｲﾙ %1 に書き込めませんでした。").arg(QDir::toNativeSeparators(path)) + kCr + reason;
}

void InjectWriteFaultForTesting(std::optional<InjectedWriteFault> fault, const QString& onlyPath)
{
    g_fault = fault;
    // Made absolute to compare with the absolute target in faultFor; an empty path means every
    // file.
    g_faultPath = onlyPath.isEmpty() ? QString() : QFileInfo(onlyPath).absoluteFilePath();
}

bool TryWriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    QString reason;
    // failWith runs only when the write failed, and it always returns false.
    return writeOrReason(path, bytes, &reason) || failWith(path, reason, error);
}

void WriteFileAtomically(const QString& path, const QByteArray& bytes, const QString& failureMessage)
{
    QString reason;
    if (!writeOrReason(path, bytes, &reason))
        throwFailure(path, reason, failureMessage);
}

bool TryAppendFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    QString reason;
    return appendOrReason(path, bytes, &reason) || failWith(path, reason, error);
}

void AppendFileAtomically(const QString& path, const QByteArray& bytes, const QString& failureMessage)
{
    QString reason;
    if (!appendOrReason(path, bytes, &reason))
        throwFailure(path, reason, failureMessage);
}
