// Windows-31J (CP932) text: the one codec of the program and the byte
// helpers behind every rule that counts, cuts or pads text in bytes.
//
// Inside the program text is QString. Files are Windows-31J; where a rule
// counts bytes it counts the Windows-31J bytes of the text: 1 for ASCII and
// half-width katakana, 2 for every other character. A character the code
// page cannot hold is written as "?" and so counts 1. No helper here ever
// splits a character.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Encodes to Windows-31J; characters it cannot hold become "?".
QByteArray SjisEncode(const QString& s);
// Decodes Windows-31J bytes; bytes that form no character become U+FFFD.
QString SjisDecode(const QByteArray& b);
QString SjisDecode(const char* b, qsizetype n);

// True when the code page holds the character (surrogates never).
bool SjisCanEncode(char16_t c);
// Bytes of one UTF-16 unit as written: 1 or 2. A surrogate counts 1 ("?").
int SjisCharWidth(char16_t c);
// Bytes of the whole text.
int SjisByteLen(const QString& s);
// Replaces every character the code page cannot hold by "?", as a round trip
// through a Windows-31J file would.
QString SjisRepresentable(const QString& s);

// The longest prefix / suffix of whole characters within n bytes.
QString SjisLeft(const QString& s, int nBytes);
QString SjisRight(const QString& s, int nBytes);
// Bytes [from, from + n) (0-based byte offsets) widened or narrowed to whole
// characters: a character is taken when its first byte lies in the range.
QString SjisMid(const QString& s, int fromByte, int nBytes);
// UTF-16 index of the character that holds byte offset b (0-based), or
// s.size() past the end.
qsizetype SjisIndexOfByte(const QString& s, int byteOffset);
// Byte offset (0-based) of the UTF-16 index i.
int SjisByteOffset(const QString& s, qsizetype index);

// Fill on the left (right) with `fill` to `width` bytes; longer texts stay.
QString SjisPadLeft(const QString& s, int width, QChar fill = QLatin1Char(' '));
QString SjisPadRight(const QString& s, int width, QChar fill = QLatin1Char(' '));
// Exactly `width` bytes: the last (first) bytes of the text, filled with
// `fill` where a double-byte character could not be split, or padded.
QString SjisFitRight(const QString& s, int width, QChar fill = QLatin1Char(' '));
QString SjisFitLeft(const QString& s, int width, QChar fill = QLatin1Char(' '));

// A double-byte lead byte of the code page.
inline bool SjisIsLeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Windows-31J file text: lines joined with CR LF.
QByteArray SjisLinesToFile(const QStringList& lines, bool finalLineEnd = true);
// Splits a Windows-31J file into lines at CR LF, LF or CR.
QStringList SjisFileToLines(const QByteArray& file);
