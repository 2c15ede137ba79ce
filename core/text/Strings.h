// Searching, cutting, replacing, trimming and padding text. Positions and
// lengths count Windows-31J bytes (see Sjis.h); no routine splits a
// character. Trimming removes the characters U+0000 to U+0020 at the ends
// named.
#pragma once

#include <QString>

// Number of Windows-31J bytes of S.
int StrByteLen(const QString& s);
// 1-based byte position of the first SubStr in S; 0 when absent or when
// either text is empty. The search ends at the first NUL.
int StrFind(const QString& subStr, const QString& s);
// The first / last N bytes of S (whole characters within N bytes).
QString StrLeftN(const QString& s, int n);
QString StrRightN(const QString& s, int n);
// S without every span from a StartMark through the next EndMark.
QString DeleteBetween(const QString& s, const QString& startMark, const QString& endMark);
// S with Old replaced by New until no further replacement happens (one pass
// when New contains Old, so that it always ends).
QString ReplaceAll(const QString& s, const QString& oldText, const QString& newText);
// S without blanks and full-width spaces, trimmed.
QString RemoveAllSpaces(const QString& s);
// S without trailing blanks and full-width spaces; inner runs of blanks come
// back as full-width spaces.
QString TrimRightZen(const QString& s);
// Trimming of U+0000..U+0020 at the ends named.
QString TrimBoth(const QString& s);
QString TrimLeftCtl(const QString& s);
QString TrimRightCtl(const QString& s);
// ASCII letters upper-cased, character by character.
QString UpperAscii(const QString& s);
// S filled on the left with Ch up to Width bytes.
QString PadLeftChar(QChar ch, const QString& s, int width);
// S filled on the left with blanks (zeros) to Width bytes, upper-cased, then
// its last Width bytes when Width > 0.
QString PadLeftUpper(const QString& s, int width);
QString PadLeftZero(const QString& s, int width);
// Only 0-9, "." and "-" of S; Drop (a non-digit character) removed too.
QString KeepNumeric(const QString& s, const QString& drop = QString());
// Only the ASCII letters of S; then every character of Drop removed.
QString KeepLetters(const QString& s, const QString& drop = QString());
