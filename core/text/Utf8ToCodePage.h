// UTF-8 bytes (pages of the web) read as text the code page can hold.
#pragma once

#include <QByteArray>
#include <QString>

// UTF-8 bytes to text the code page can hold (others become "?").
QString Utf8ToAnsiStr(const QByteArray& utf8);
// The same after a UTF-8 byte-order mark (EF BB BF), which is dropped only
// when present.
QString Utf8BomToAnsi(const QByteArray& utf8);
