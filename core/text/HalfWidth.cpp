#include "core/text/HalfWidth.h"

#include "core/text/Sjis.h"

#include <QHash>

namespace {

// Full-width characters and their half-width forms, given as code-page
// bytes so that each maps exactly as the code page decodes it.
const QHash<char16_t, char16_t>& zenHanTable()
{
    static const QHash<char16_t, char16_t> t = [] {
        QHash<char16_t, char16_t> m;
        auto add = [&m](int zen, int han) {
            const char z[2] = {char(zen >> 8), char(zen & 0xFF)};
            const char h[1] = {char(han)};
            const QString zs = SjisDecode(z, 2);
            const QString hs = SjisDecode(h, 1);
            if (zs.size() == 1 && hs.size() == 1)
                m.insert(zs[0].unicode(), hs[0].unicode());
        };
        for (int i = 0; i < 10; ++i)
            add(0x824F + i, '0' + i);
        for (int i = 0; i < 26; ++i) {
            add(0x8260 + i, 'A' + i);
            add(0x8281 + i, 'a' + i);
        }
        for (int dash : {0x815B, 0x815D, 0x817C, 0x815C})
            add(dash, '-');
        const int symbols[][2] = {
            {0x8149, 0x21}, {0x8148, 0x3F}, {0x8194, 0x23}, {0x8190, 0x24},
            {0x8193, 0x25}, {0x8195, 0x26}, {0x818F, 0x5C}, {0x8169, 0x28},
            {0x816A, 0x29}, {0x816D, 0x5B}, {0x816E, 0x5D}, {0x8183, 0x3C},
            {0x8184, 0x3E}, {0x815E, 0x2F}, {0x8196, 0x2A}, {0x817C, 0x2D},
            {0x817B, 0x2B}, {0x8181, 0x3D}, {0x8147, 0x3B}, {0x8146, 0x3A},
            {0x8143, 0x2C}, {0x8144, 0x2E}, {0x8160, 0x7E}, {0x814F, 0x5E},
            {0x8168, 0x22}, {0x8162, 0x7C}, {0x8151, 0x5F}, {0x8145, 0xA5},
        };
        for (const auto& p : symbols)
            add(p[0], p[1]);
        return m;
    }();
    return t;
}

} // namespace

QString ZenToHan(const QString& s)
{
    const auto& t = zenHanTable();
    QString out;
    out.reserve(s.size());
    // Character by character: a carriage return is copied alone and the
    // character after it is converted like any other.
    for (QChar c : s) {
        const auto it = t.constFind(c.unicode());
        out += it == t.cend() ? c : QChar(it.value());
    }
    return out;
}
