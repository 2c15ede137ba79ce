// Searching, cutting, replacing, trimming and padding text. Positions and
// lengths count Windows-31J bytes (see Sjis.h); no routine splits a
// character. Trimming removes the characters U+0000 to U+0020 at the ends
// named.
#pragma once

#include <QString>

// Number of Windows-31J bytes of `s`.
int StrByteLen(const QString& s);
// 1-based byte position of the first `subStr` in `s`; 0 when absent or
// when either text is empty. The search ends at the first NUL.
int StrFind(const QString& subStr, const QString& s);
// The first / last `n` bytes of `s` (whole characters within `n` bytes).
QString StrLeftN(const QString& s, int n);
QString StrRightN(const QString& s, int n);
// `s` without every span from a `startMark` through the next `endMark`.
QString DeleteBetween(const QString& s, const QString& startMark, const QString& endMark);
// `s` with `oldText` replaced by `newText` until no further replacement
// happens (one pass when `newText` contains `oldText`, so that it always
// ends).
QString ReplaceAll(const QString& s, const QString& oldText, const QString& newText);
// `s` without blanks and full-width spaces, trimmed.
QString RemoveAllSpaces(const QString& s);
// `s` without trailing blanks and full-width spaces; inner runs of blanks come
// back as full-width spaces.
QString TrimRightZen(const QString& s);
// Trimming of U+0000..U+0020 at the ends named.
QString TrimBoth(const QString& s);
QString TrimLeftCtl(const QString& s);
QString TrimRightCtl(const QString& s);
// ASCII letters upper-cased, character by character.
QString UpperAscii(const QString& s);
// `s` filled on the left with `ch` up to `width` bytes.
QString PadLeftChar(QChar ch, const QString& s, int width);
// `s` filled on the left with blanks (zeros) to `width` bytes, upper-cased,
// then its last `width` bytes when `width` > 0.
QString PadLeftUpper(const QString& s, int width);
QString PadLeftZero(const QString& s, int width);
// Only 0-9, "." and "-" of `s`; `drop` (a non-digit character) removed too.
QString KeepNumeric(const QString& s, const QString& drop = QString());
// Only the ASCII letters of `s`; then every character of `drop` removed.
QString KeepLetters(const QString& s, const QString& drop = QString());
