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

QString defaultMessage(const QString& path)
{
    return QStringLiteral("%1 に書き込めません").arg(QDir::toNativeSeparators(path));
}

QString errnoText(int e)
{
    return QString::fromLocal8Bit(std::strerror(e));
}

// Writes everything or fails; short writes are continued, EINTR retried.
bool writeAll(int fd, const QByteArray& bytes, int* err)
{
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    qint64 written = 0;
    while (left > 0) {
        qint64 chunk = left;
        if (g_fault) {
            if (written >= g_fault->failAfter) {
                *err = g_fault->errnoValue ? g_fault->errnoValue : ENOSPC;
                return false;
            }
            chunk = std::min(chunk, g_fault->failAfter - written);
        }
        const ssize_t n = ::write(fd, p, size_t(chunk));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *err = errno;
            return false;
        }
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

} // namespace

void InjectWriteFaultForTesting(std::optional<InjectedWriteFault> fault)
{
    g_fault = fault;
}

bool TryWriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    // A link is followed, so the file it names is replaced and the link stays.
    QString target = path;
    const QFileInfo info(path);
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
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = dir + '/' + '.' + base + '.'
            + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, existed ? 0600 : mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    auto fail = [&](int e) {
        if (fd >= 0)
            ::close(fd);
        if (!tmp.isEmpty())
            ::unlink(tmp.constData());
        if (error)
            *error = errnoText(e);
        return false;
    };
    if (fd < 0)
        return fail(errno);

    int err = 0;
    if (!writeAll(fd, bytes, &err))
        return fail(err);
    if (existed && ::fchmod(fd, mode) != 0) {
        // Only the owner may change the mode; others keep the default.
        if (errno != EPERM)
            return fail(errno);
    }
    if (::fsync(fd) != 0)
        return fail(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return fail(errno);
    if (::rename(tmp.constData(), targetName.constData()) != 0)
        return fail(errno);
    // The rename itself is made durable with the folder.
    const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

void WriteFileAtomically(const QString& path, const QByteArray& bytes, const QString& failureMessage)
{
    QString reason;
    if (!TryWriteFileAtomically(path, bytes, &reason))
        throw TvError(failureMessage.isEmpty() ? defaultMessage(path) : failureMessage);
}

bool TryAppendFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    QByteArray whole;
    const QFileInfo info(path);
    if (info.exists()) {
        QFile old(path);
        if (!info.isFile() || !old.open(QIODevice::ReadOnly)) {
            if (error)
                *error = info.isFile() ? old.errorString() : errnoText(EISDIR);
            return false;
        }
        whole = old.readAll();
        if (old.error() != QFileDevice::NoError) {
            if (error)
                *error = old.errorString();
            return false;
        }
    }
    whole += bytes;
    return TryWriteFileAtomically(path, whole, error);
}

void AppendFileAtomically(const QString& path, const QByteArray& bytes, const QString& failureMessage)
{
    if (!TryAppendFileAtomically(path, bytes))
        throw TvError(failureMessage.isEmpty() ? defaultMessage(path) : failureMessage);
}
