/*
 * Decodes UTF-8 bytes to QString, cuts the text at its first NUL and passes it to
 * SjisRepresentable; Utf8BomToAnsi first drops a leading three-byte mark.
 */
#include "core/text/Utf8ToCodePage.h"

#include "core/text/Sjis.h"

#include <QStringDecoder>

QString Utf8ToAnsiStr(const QByteArray& utf8)
{
    QStringDecoder dec(QStringDecoder::Utf8);
    QString s = dec.decode(utf8);
    const qsizetype nul = s.indexOf(QChar(0));
    if (nul >= 0)
        s.truncate(nul);
    return SjisRepresentable(s);
}

QString Utf8BomToAnsi(const QByteArray& utf8)
{
    if (utf8.startsWith("\xEF\xBB\xBF"))
        return Utf8ToAnsiStr(utf8.mid(3));
    return Utf8ToAnsiStr(utf8);
}
