// General text routines. Positions and lengths count Windows-31J bytes
// (see Sjis.h); no routine splits a character. Trimming removes the
// characters U+0000 to U+0020 at the ends named.
#pragma once

#include <QByteArray>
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
// S read as a float, tolerating thousands separators and units; Default
// when nothing reads.
double StrToFloatDefEx(const QString& s, double def);
// True when S (blanks around allowed) reads as a float: optional sign,
// digits, "." decimal point, optional exponent. The value goes to *out.
bool TryReadFloat(const QString& s, double* out);
// S read as a 32-bit integer: an optional sign and digits, nothing else
// (leading blanks allowed when skipBlanks); false when it is not one.
bool ReadInt32(const QString& s, int* out, bool skipBlanks = false);
// X truncated toward zero; raises ConversionError outside 32 bits.
int FloatToIntText(double x);
// Pi with N decimals.
double PiValue(int n);
// Name when it is a valid colour name or number, else Default.
QString CheckColorName(const QString& name, const QString& def);
// The colour of a colour name or number (clWindow, clBlack, 123, $00DBDBDB);
// false when it is none.
bool ParseColorName(const QString& name, unsigned* rgb);
// Pixel width of a grid column for Chars characters at FontSize points.
int CalcColumnWidth(int chars, int fontSize);
// Key index of a Qt key code (Qt::Key), -1 for other keys.
int KeyToIndex(int qtKey);
// Full-width letters, digits, symbols and dashes made half-width.
QString ZenToHan(const QString& s);
// UTF-8 bytes to text the code page can hold (others become "?").
QString Utf8ToAnsiStr(const QByteArray& utf8);
// The same after a UTF-8 byte-order mark (EF BB BF), which is dropped only
// when present.
QString Utf8BomToAnsi(const QByteArray& utf8);
