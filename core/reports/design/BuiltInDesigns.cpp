/*
 * Produces the built-in report designs as the lines of an INI text and can save them to a file
 * once per version. Two static tables drive it: kKinds describes each kind of column once, and
 * kDesigns lists each design with its title, orientation, page settings and a space-separated
 * "code=width" column string. BuiltInDesignLines resolves those codes through a hash of kKinds and
 * writes a [CONFIG] section, then one [REP_TOLVEX-…] section per design, turning every column
 * attribute into a comma list. BuiltInDesignIds yields the same IDs in the same order, and
 * WriteDesignDump saves the lines through SjisLinesToFile.
 */
#include "core/reports/design/BuiltInDesigns.h"

#include "core/files/AtomicFile.h"
#include "core/text/Sjis.h"
#include "core/text/Utf8Text.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace reports {
namespace {

// One kind of column, written once and used by many designs.
struct ColumnKind {
    // The key that the column strings of kDesigns use; a repeated code would leave only the last
    // entry in the hash.
    const char* code;
    // Written to D_Field_Name; empty for W1 to W3, which name no field.
    const char* field;
    const char* title;
    // Written to D_TiTle_Align; "C" or empty.
    const char* titleAlign;
    // Written unchanged to D_Format: a number mask, a date pattern or a "?EQ" expression; the
    // doubled backslash in the C++ text is one backslash in the output.
    const char* format;
    // Written to D_Disp_Align: "C", "R" or empty.
    const char* dispAlign;
    // Written to D_Calc_Word; "SUM" marks the amount and count columns.
    const char* calcWord;
    // Written to D_Line; "B" or empty.
    const char* line;
};

// The letter after a field name separates variants of one field that differ in title, format or
// alignment, e.g. UDATEa prints "YY/MM/DD" and UDATEb "M/DD".
const ColumnKind kKinds[] = {
    // code        field        title              t-align format            d-align calc   line
    {"CARNOa",    "CARNO",    "車両№",            "C", "",                 "C", "",    "B"},
    {"CARNOb",    "CARNO",    "車両番号",          "",  "",                 "",  "",    ""},
    {"ETCCARDa",  "ETCCARD",  "ETCｶｰﾄﾞ№",         "C", "",                 "C", "",    "B"},
    {"ETCCARDb",  "ETCCARD",  "ｶｰﾄﾞ番号",          "",  "",                 "",  "",    ""},
    {"ETCCARDc",  "ETCCARD",  "ETCｶｰﾄﾞ№",         "C", "",                 "C", "",    ""},
    {"UDATEa",    "UDATE",    "日付",              "C", "YY/MM/DD",         "C", "",    "B"},
    {"UDATEb",    "UDATE",    "日付",              "C", "M/DD",             "C", "",    "B"},
    {"UDATEc",    "UDATE",    "日付(至)",          "C", "YY/MM/DD",         "C", "",    "B"},
    {"UDATEd",    "UDATE",    "日付",              "C", "yyyy/mm/dd",       "C", "",    "B"},
    {"UDATEe",    "UDATE",    "日付",              "",  "YYYY年 M月 D日",   "",  "",    ""},
    {"UTIMEa",    "UTIME",    "時刻",              "C", "",                 "C", "",    "B"},
    {"UTIMEb",    "UTIME",    "時刻",              "",  "",                 "",  "",    ""},
    {"ICINa",     "ICIN",     "利用IC(自)",        "C", "",                 "",  "",    "B"},
    {"ICINb",     "ICIN",     "入口",              "",  "",                 "",  "",    ""},
    {"ICOUTa",    "ICOUT",    "利用IC(至)",        "C", "",                 "",  "",    "B"},
    {"ICOUTb",    "ICOUT",    "出口",              "",  "",                 "",  "",    ""},
    {"PRICEa",    "PRICE",    "金額",              "C", "&0900CZ",          "R", "SUM", "B"},
    {"PRICEb",    "PRICE",    "通行料金",          "C", "&0900CZ",          "R", "SUM", "B"},
    {"PRICEc",    "PRICE",    "利用額",            "C", "&0900CZ",          "R", "SUM", "B"},
    {"PRICEd",    "PRICE",    "金額",              "",  "&0900CZ\\",        "",  "",    ""},
    {"CARTYPEa",  "CARTYPE",  "車種",              "C", "",                 "C", "",    "B"},
    {"CARTYPEb",  "CARTYPE",  "車種",              "",  "",                 "",  "",    ""},
    {"TYPENAME",  "TYPENAME", "車種名称",          "C", "",                 "",  "",    "B"},
    {"NOTE",      "NOTE",     "備考",              "C", "",                 "",  "",    "B"},
    {"FLAG1",     "FLAG1",    "振分区１",          "C", "?EQ,1,★",         "C", "",    "B"},
    {"FLAG2",     "FLAG2",    "振分区２",          "C", "?EQ,1,★",         "C", "",    "B"},
    {"FLAG3",     "FLAG3",    "振分区３",          "C", "?EQ,1,★",         "C", "",    "B"},
    {"NDATEa",    "NDATE",    "日付",              "C", "YY/MM/DD",         "C", "",    "B"},
    {"NDATEb",    "NDATE",    "日付",              "C", "M/DD",             "C", "",    "B"},
    {"NTIME",     "NTIME",    "時刻",              "C", "",                 "C", "",    "B"},
    {"PRICEB",    "PRICEB",   "割引前料金",        "C", "&0900C",           "R", "SUM", "B"},
    {"PRICEW",    "PRICEW",   "ETC割引額",         "C", "&0900C",           "R", "SUM", "B"},
    {"NOTEJa",    "NOTEJ",    "備考(解説)",        "C", "",                 "",  "",    "B"},
    {"NOTEJb",    "NOTEJ",    "(解説)",            "C", "",                 "",  "",    "B"},
    {"DRIVERa",   "DRIVER",   "ﾄﾞﾗｲﾊﾞｰ",          "C", "",                 "R", "",    "B"},
    {"DRIVERb",   "DRIVER",   "ﾄﾞﾗｲﾊﾞｰ",          "C", "",                 "C", "",    "B"},
    {"DRVERNM",   "DRVERNM",  "名称",              "C", "",                 "",  "",    "B"},
    {"W1",        "",         "ETCｶｰﾄﾞ№",         "C", "",                 "C", "",    "B"},
    {"W2",        "",         "利用額",            "C", "",                 "R", "",    "B"},
    {"W3",        "",         "割引額",            "C", "",                 "R", "",    "B"},
    {"KAISUU",    "KAISUU",   "利用回数",          "C", "&0900CZ",          "R", "SUM", "B"},
    {"UMONTH",    "UMONTH",   "月度",              "C", "####/##",          "C", "",    "B"},
    {"GROUPCD",   "GROUPCD",  "ｸﾞﾙｰﾌﾟ№",          "C", "",                 "C", "",    "B"},
    {"GROUPNM",   "GROUPNM",  "ｸﾞﾙｰﾌﾟ名",         "C", "",                 "C", "",    "B"},
    {"RDNAMEa",   "RDNAME",   "道路名",            "",  "",                 "",  "",    ""},
    {"RDNAMEb",   "RDNAME",   "道路名",            "C", "",                 "",  "",    ""},
    {"RDNAMEc",   "RDNAME",   "道路名",            "C", "",                 "",  "",    "B"},
    {"CPNAMEa",   "CPNAME",   "公団",              "",  "",                 "",  "",    ""},
    {"CPNAMEb",   "CPNAME",   "道路会社",          "C", "",                 "",  "",    "B"},
    {"FLD1",      "FLD1",     "KEY1",              "C", "",                 "",  "",    "B"},
    {"FLD2",      "FLD2",     "KEY2",              "C", "",                 "",  "",    "B"},
    {"FLD3",      "FLD3",     "KEY3",              "C", "",                 "",  "",    "B"},
};

// The list title also decides the Table value: only sections with this title get Table=USEHIST.
const char* const kList = "履歴一覧表";
const char* const kSummary = "履歴集計表";
// Orientation values are written as they stand after "Orientation=".
const char* const kPortrait = "poPortrait";
const char* const kLandscape = "poLandscape";
// The frame key is chosen per design; most designs write this spelling, the rest use kFrame.
const char* const kFram = "Fram_Line";
const char* const kFrame = "Frame_Line"; // read by nothing: these print without the row frame

struct Design {
    const char* id; // after the product word
    // Written as Title= and compared with kList to choose the Table value.
    const char* title;
    const char* orientation;
    int maxLine;    // 0: none written
    // The key of the section's last line, written with frame as its value; TC1 gives an empty
    // value.
    const char* frameKey;
    const char* frame;
    // Each code must name an entry of kKinds; the text after the first "=" is copied into D_Width
    // as it stands.
    const char* columns; // kind=width ...
};

// Column sets shared by several designs.
#define LIST_X_TAIL "ICINa=93 UDATEb=30 UTIMEa=28 ICOUTa=93 PRICEB=58 PRICEW=58 PRICEb=58 CARTYPEa=24 TYPENAME=48 NOTE=48"
// These tails are shared by several designs; adjacent string literals join at compile time, so
// each design supplies the blank between its own columns and a tail.
#define LIST_X2_TAIL "NTIME=27 ICINa=91 UDATEb=30 UTIMEa=27 ICOUTa=91 RDNAMEc=66 CPNAMEb=66 PRICEB=58 PRICEW=58 PRICEb=58 CARTYPEa=18 TYPENAME=38 NOTE=30 NOTEJb=52"
#define LIST_DX2_TAIL "NDATEb=30 NTIME=27 ICINa=91 UTIMEa=27 ICOUTa=91 RDNAMEc=66 CPNAMEb=66 PRICEB=58 PRICEW=58 PRICEb=58 CARTYPEa=18 TYPENAME=38 NOTE=30 NOTEJb=52"
#define LIST_DX_TAIL "NDATEb=30 NTIME=28 ICINa=93 UTIMEa=28 ICOUTa=93 PRICEB=58 PRICEW=58 PRICEb=58 CARTYPEa=24 TYPENAME=48 NOTE=48 NOTEJa=136"
#define LIST_P_TAIL "UTIMEa=30 ICINa=93 ICOUTa=93 PRICEa=60"
#define FLAGS_TAIL "FLAG1=44 FLAG2=44 FLAG3=44"
// Designs with an F in their ID end with FLAGS_TAIL where their counterparts without the F end
// with TYPE_TAIL or NOTEJa.
#define TYPE_TAIL "CARTYPEa=25 TYPENAME=48 NOTE=38"

// The order here is the order of both the IDs and the sections; every landscape design and TC1
// leave maxLine at 0.
const Design kDesigns[] = {
    {"C", kList, kPortrait, 60, kFram, "B0", "CARNOa=35 ETCCARDa=108 UDATEa=48 " LIST_P_TAIL " " TYPE_TAIL},
    {"CF", kList, kPortrait, 60, kFram, "B0", "CARNOa=35 ETCCARDa=108 UDATEa=48 " LIST_P_TAIL " " FLAGS_TAIL},
    {"CX", kList, kLandscape, 0, kFrame, "B0", "CARNOa=34 ETCCARDa=108 NDATEa=46 NTIME=28 " LIST_X_TAIL " NOTEJa=136"},
    {"CFX", kList, kLandscape, 0, kFram, "B0", "CARNOa=34 ETCCARDa=108 NDATEa=46 NTIME=28 " LIST_X_TAIL " " FLAGS_TAIL},
    {"E", kList, kPortrait, 60, kFram, "B0", "ETCCARDa=108 CARNOa=35 UDATEa=48 " LIST_P_TAIL " " TYPE_TAIL},
    {"EF", kList, kPortrait, 60, kFram, "B0", "ETCCARDa=108 CARNOa=35 UDATEa=48 " LIST_P_TAIL " " FLAGS_TAIL},
    {"EX", kList, kLandscape, 0, kFrame, "B0", "ETCCARDa=108 CARNOa=34 NDATEa=46 NTIME=28 " LIST_X_TAIL " NOTEJa=136"},
    {"EFX", kList, kLandscape, 0, kFram, "B0", "ETCCARDa=108 CARNOa=34 NDATEa=46 NTIME=28 " LIST_X_TAIL " " FLAGS_TAIL},
    {"R", kList, kPortrait, 60, kFram, "B0", "DRIVERa=38 DRVERNM=70 CARNOa=35 UDATEa=48 " LIST_P_TAIL " " TYPE_TAIL},
    {"RF", kList, kPortrait, 60, kFram, "B0", "DRIVERa=38 DRVERNM=70 CARNOa=35 UDATEa=48 " LIST_P_TAIL " " FLAGS_TAIL},
    {"RX", kList, kLandscape, 0, kFrame, "B0", "DRIVERa=38 DRVERNM=70 CARNOa=34 NDATEa=46 NTIME=28 " LIST_X_TAIL " NOTEJa=136"},
    {"DRX", kList, kLandscape, 0, kFrame, "B0", "UDATEc=46 DRIVERa=38 DRVERNM=70 CARNOa=34 " LIST_DX_TAIL},
    {"RFX", kList, kLandscape, 0, kFram, "B0", "DRIVERa=38 DRVERNM=70 CARNOa=34 NDATEa=46 NTIME=28 " LIST_X_TAIL " " FLAGS_TAIL},
    {"DC", kList, kPortrait, 60, kFram, "B0", "UDATEa=48 CARNOa=35 ETCCARDa=108 " LIST_P_TAIL " " TYPE_TAIL},
    {"DCX", kList, kLandscape, 0, kFrame, "B0", "UDATEc=46 CARNOa=34 ETCCARDa=108 " LIST_DX_TAIL},
    {"DE", kList, kPortrait, 60, kFram, "B0", "UDATEa=48 ETCCARDa=108 CARNOa=35 " LIST_P_TAIL " " TYPE_TAIL},
    {"DEX", kList, kLandscape, 0, kFrame, "B0", "UDATEc=46 ETCCARDa=108 CARNOa=34 " LIST_DX_TAIL},
    {"DR", kList, kPortrait, 60, kFram, "B0", "UDATEa=48 DRIVERa=38 DRVERNM=70 CARNOa=35 " LIST_P_TAIL " " TYPE_TAIL},
    {"W", "大口･多頻度割引集計表", kPortrait, 60, kFram, "B0", "W1=110 W2=72 W3=72"},
    {"CS", kSummary, kPortrait, 60, kFram, "B0", "CARNOa=72 PRICEc=72 KAISUU=72"},
    {"ES", kSummary, kPortrait, 60, kFram, "B0", "ETCCARDa=110 PRICEc=72 KAISUU=72"},
    {"RS", kSummary, kPortrait, 60, kFram, "B0", "DRIVERa=40 DRVERNM=72 PRICEc=72 KAISUU=72"},
    {"CES", kSummary, kPortrait, 60, kFram, "B0", "CARNOa=72 ETCCARDa=110 PRICEc=72 KAISUU=72"},
    {"ECS", kSummary, kPortrait, 60, kFram, "B0", "ETCCARDa=110 CARNOa=72 PRICEc=72 KAISUU=72"},
    {"RCS", kSummary, kPortrait, 60, kFram, "B0", "DRIVERa=40 DRVERNM=72 CARNOa=72 PRICEc=72 KAISUU=72"},
    {"DS", kSummary, kPortrait, 60, kFram, "B0", "UDATEd=72 PRICEc=72 KAISUU=72"},
    {"MS", kSummary, kPortrait, 60, kFram, "B0", "UMONTH=72 PRICEc=72 KAISUU=72"},
    {"GCES", kSummary, kPortrait, 60, kFram, "B0", "GROUPCD=72 GROUPNM=110 CARNOa=72 ETCCARDa=110 PRICEc=72 KAISUU=72"},
    {"GECS", kSummary, kPortrait, 60, kFram, "B0", "GROUPCD=72 GROUPNM=110 ETCCARDa=110 CARNOa=72 PRICEc=72 KAISUU=72"},
    {"GDS", kSummary, kPortrait, 60, kFram, "B0", "GROUPCD=72 GROUPNM=110 UDATEd=72 PRICEc=72 KAISUU=72"},
    {"GMS", kSummary, kPortrait, 60, kFram, "B0", "GROUPCD=72 GROUPNM=110 UMONTH=72 PRICEc=72 KAISUU=72"},
    {"TC1", "御利用書(ﾁｹｯﾄ形式)", kPortrait, 0, kFram, "",
     "CARNOb=64 ETCCARDb=64 ICINb=64 ICOUTb=64 UDATEe=64 UTIMEb=64 CARTYPEb=64 PRICEd=64 RDNAMEa=64 CPNAMEa=64"},
    {"PS", kSummary, kPortrait, 60, kFram, "B0", "CPNAMEb=160 PRICEc=72 KAISUU=72"},
    {"PRS", kSummary, kPortrait, 60, kFram, "B0", "CPNAMEb=160 RDNAMEb=160 PRICEc=72 KAISUU=72"},
    {"PES", kSummary, kPortrait, 60, kFram, "B0", "CPNAMEb=160 ETCCARDc=110 PRICEc=72 KAISUU=72"},
    {"EPS", kSummary, kPortrait, 60, kFram, "B0", "ETCCARDc=110 CPNAMEb=160 PRICEc=72 KAISUU=72"},
    {"CAL", kSummary, kPortrait, 60, kFrame, "B0", "FLD1=152 FLD2=152 FLD3=152 PRICEc=72 KAISUU=72"},
    {"CX2", kList, kLandscape, 0, kFrame, "B0", "CARNOa=31 ETCCARDa=106 NDATEa=46 " LIST_X2_TAIL},
    {"EX2", kList, kLandscape, 0, kFrame, "B0", "ETCCARDa=106 CARNOa=31 NDATEa=46 " LIST_X2_TAIL},
    {"RX2", kList, kLandscape, 0, kFrame, "B0", "DRIVERb=38 DRVERNM=68 CARNOa=31 NDATEa=46 " LIST_X2_TAIL},
    {"DCX2", kList, kLandscape, 0, kFrame, "B0", "UDATEc=46 CARNOa=31 ETCCARDa=106 " LIST_DX2_TAIL},
    {"DEX2", kList, kLandscape, 0, kFrame, "B0", "UDATEc=46 ETCCARDa=106 CARNOa=31 " LIST_DX2_TAIL},
    {"DRX2", kList, kLandscape, 0, kFrame, "B0", "UDATEc=46 DRIVERb=38 DRVERNM=68 CARNOa=31 " LIST_DX2_TAIL},
};

#undef LIST_X_TAIL
#undef LIST_X2_TAIL
#undef LIST_DX2_TAIL
#undef LIST_DX_TAIL
#undef LIST_P_TAIL
#undef FLAGS_TAIL
#undef TYPE_TAIL

} // namespace

// One entry of a comma list: quoted when a comma, blank or quote would
// otherwise end it.
QString DesignListEntry(const QString& e)
{
    // Quoting is needed for a comma, a double quote, any code point up to 0x20 (controls and the
    // ASCII blank) or the ideographic blank U+3000; an empty entry stays plain, which keeps empty
    // list positions empty.
    bool plain = true;
    for (QChar c : e)
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c.unicode() <= 0x20 || c == QChar(0x3000))
            plain = false;
    if (plain)
        return e;
    QString q = e;
    // Inner quotes are doubled: a"b becomes "a""b" inside the outer quotes.
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QStringList BuiltInDesignIds()
{
    // The "TOLVEX-" prefix must match the one BuiltInDesignLines writes, so that these IDs name
    // its sections.
    QStringList ids;
    for (const Design& d : kDesigns)
        ids << QStringLiteral("TOLVEX-") + T(d.id);
    return ids;
}

QStringList BuiltInDesignLines()
{
    // Pointers into the static kKinds array stay valid for the whole run, so the hash can hold
    // them.
    QHash<QString, const ColumnKind*> kinds;
    for (const ColumnKind& k : kKinds)
        kinds.insert(T(k.code), &k);

    // The [CONFIG] lines come first and are the same for every design; MAX_LINE here is 40, while
    // sections may carry their own MAX_LINE.
    QStringList out{QStringLiteral("[CONFIG]"), QStringLiteral("RepExpans=115"),
                    QStringLiteral("FONT_NAME=ＭＳ Ｐ明朝"), QStringLiteral("FONTSIZE_TITLE=8"),
                    QStringLiteral("FONTSIZE_DETAIL=9"), QStringLiteral("MAX_LINE=40")};
    for (const Design& d : kDesigns) {
        const QString id = QStringLiteral("TOLVEX-") + T(d.id);
        const QString title = T(d.title);
        QList<const ColumnKind*> cols;
        QStringList widths;
        // Each item is "code=width"; section(…, 0, 0) takes the code before the first "=", and
        // section(…, 1) takes everything after it.
        for (const QString& c : T(d.columns).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const ColumnKind* k = kinds.value(c.section(QLatin1Char('='), 0, 0));
            // Every code in kDesigns must be a key of kKinds; a debug build stops here when one is
            // not.
            Q_ASSERT(k);
            cols << k;
            widths << c.section(QLatin1Char('='), 1);
        }
        // member is a pointer to one const char* field of ColumnKind, so one helper builds all
        // seven attribute lists in column order; W's calc words give "D_Calc_Word=,,,," (three
        // empty columns plus the two trailing positions).
        auto list = [&](const char* key, auto member) {
            QStringList entries;
            for (const ColumnKind* k : cols)
                entries << DesignListEntry(T(k->*member));
            entries << QString() << QString(); // every list ends with two empty positions
            return T(key) + QLatin1Char('=') + entries.join(QLatin1Char(','));
        };
        // Widths get the same two empty positions, so every list of a section has as many entries
        // as columns plus two.
        QStringList widthEntries = widths;
        widthEntries << QString() << QString();
        // An empty line separates the sections. Only designs titled with kList get Table=USEHIST;
        // the others, W included, write an empty Table value.
        out << QString() << QStringLiteral("[REP_%1]").arg(id) << QStringLiteral("ID=") + id
            << QStringLiteral("Title=") + title
            << QStringLiteral("Table=") + (title == T(kList) ? QStringLiteral("USEHIST") : QString())
            << QStringLiteral("AppendWhere=") << QStringLiteral("H_FontStyle_Bold=0")
            << QStringLiteral("H_FontStyle_Italic=0") << QStringLiteral("H_FontColor=clBlack")
            << QStringLiteral("H_Color=clWhite")
            << list("D_TiTle_Name", &ColumnKind::title)
            << list("D_TiTle_Align", &ColumnKind::titleAlign)
            << list("D_Field_Name", &ColumnKind::field)
            << list("D_Format", &ColumnKind::format)
            << list("D_Disp_Align", &ColumnKind::dispAlign)
            << list("D_Calc_Word", &ColumnKind::calcWord)
            << QStringLiteral("D_Width=") + widthEntries.join(QLatin1Char(','))
            << list("D_Line", &ColumnKind::line)
            << QStringLiteral("Orientation=") + T(d.orientation);
        // Designs with maxLine 0 write no MAX_LINE key in their section.
        if (d.maxLine)
            out << QStringLiteral("MAX_LINE=%1").arg(d.maxLine);
        // The frame line closes the section, e.g. "Fram_Line=B0" for C and "Fram_Line=" for TC1.
        out << T(d.frameKey) + QLatin1Char('=') + T(d.frame);
    }
    return out;
}

bool WriteDesignDump(const QString& folder, const QString& versionText, const QStringList& lines)
{
    // Dots are dropped from the version text, so the file name's suffix holds its digits and
    // letters without any dot.
    QString version = versionText;
    version.remove(QLatin1Char('.'));
    const QString path = QDir(folder).filePath(QStringLiteral("設計_REPDESIGN.INI_") + version);
    // An existing dump is left untouched and false is returned, so each version is written at most
    // once per folder.
    if (QFileInfo::exists(path))
        return false;
    // The lines pass through SjisLinesToFile, and the result of TryWriteFileAtomically is returned
    // as it stands.
    return TryWriteFileAtomically(path, SjisLinesToFile(lines));
}

} // namespace reports
