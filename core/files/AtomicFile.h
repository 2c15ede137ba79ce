// The one routine through which the program replaces a file: the bytes go to
// a temporary file beside the target, every write and the flush to disk are
// checked, and only then is the temporary file renamed over the target. On
// any failure the temporary file is removed and the old file stays byte for
// byte. (A buffered writer that reports errors only at close hides a full
// disk and renames an empty file over the old one.)
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What a window shows for a file that could not be written: the program's
// words naming the file, then the system's reason.
QString FileWriteFailedText(const QString& path, const QString& reason);

// Replaces (or creates) PATH with BYTES. Throws TvError when the file could
// not be written whole: FAILUREMESSAGE (or the words of FileWriteFailedText)
// with the system's reason after it.
void WriteFileAtomically(const QString& path, const QByteArray& bytes,
                         const QString& failureMessage = QString());

// The same without an exception: false and, when ERROR is given, the
// FileWriteFailedText of the failure.
bool TryWriteFileAtomically(const QString& path, const QByteArray& bytes,
                            QString* error = nullptr);

// Appends BYTES to PATH as one replacement of the whole file, so that a
// failed append leaves the file as it was.
void AppendFileAtomically(const QString& path, const QByteArray& bytes,
                          const QString& failureMessage = QString());
bool TryAppendFileAtomically(const QString& path, const QByteArray& bytes,
                             QString* error = nullptr);

// A fault for tests: the write after FAILAFTER bytes fails with ERRNOVALUE
// (ENOSPC by default), as a full file system does; only for the file
// ONLYPATH when one is given. Cleared by std::nullopt.
struct InjectedWriteFault {
    qint64 failAfter = 0;
    int errnoValue = 0;
};
void InjectWriteFaultForTesting(std::optional<InjectedWriteFault> fault, const QString& onlyPath = QString());
