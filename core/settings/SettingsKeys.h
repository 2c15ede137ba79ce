// Every section and key of the configuration file, each named once here,
// with the type and default of each key. A read or write goes through the
// INI routines (Ini.h): the file is opened afresh at every access, a read
// retries under the other form of the key ("-" and "_" swapped), and a write
// replaces the file whole. Nothing is cached.
#pragma once

#include <QLatin1String>
#include <QString>

namespace settings {

// ---- sections ------------------------------------------------------------------------
inline constexpr QLatin1String kConfig("CONFIG");     // the main window and the report windows
inline constexpr QLatin1String kOriginal("Original"); // the customer links
inline constexpr QLatin1String kModify("MODIFY");     // schema steps done: step name = time
inline constexpr QLatin1String kDebug("DEBUG");       // the fetch's debug notes: time = text
inline constexpr QLatin1String kDebugFb("DEBUG_FB");  // what the engine check found
inline constexpr QLatin1String kGridSel("GRID_SEL");  // the edit windows' record grids
inline constexpr QLatin1String kGridSum("GRID_SUM");  // the allocation summary grid
inline constexpr QLatin1String kOutput2("OUTPUT2");   // the totals-table window's keys
inline constexpr QLatin1String kTicket("TICKET");     // the ticket layout: item.property = value
inline constexpr QLatin1String kTicketInEffect("_TICKET"); // the ticket layout in use

// ---- typed keys ----------------------------------------------------------------------
// A text key. A key whose default is known only when it is read (a folder,
// an address of another unit) has no default of its own: read it with one.
struct TextKey {
    QLatin1String section, name;
    const char* def = ""; // UTF-8

    QString read(const QString& folder) const;
    QString read(const QString& folder, const QString& def) const;
    void write(const QString& folder, const QString& value) const;
    void remove(const QString& folder) const;
};

// A Boolean key, written 1 or 0.
struct BoolKey {
    QLatin1String section, name;
    bool def = false;

    bool read(const QString& folder) const;
    void write(const QString& folder, bool value) const;
};

// An integer key, written in decimal.
struct IntKey {
    QLatin1String section, name;
    int def = 0;

    int read(const QString& folder) const;
    void write(const QString& folder, int value) const;
    void remove(const QString& folder) const;
};

// ---- CONFIG: the main window -----------------------------------------------------------
// Read beside the executable (an empty folder) before the data folder is
// known: any value keeps the data in the executable's folder.
inline constexpr TextKey kAnser{kConfig, QLatin1String("ANSER")};
inline constexpr TextKey kServiceUrl{kConfig, QLatin1String("URL")}; // default: the service's top page
inline constexpr BoolKey kTermsAccepted{kConfig, QLatin1String("ANSWER"), false};
inline constexpr TextKey kSaveFolder{kConfig, QLatin1String("SAVE")}; // default: the documents folder
inline constexpr BoolKey kHyphenCar{kConfig, QLatin1String("OPT_CAR"), true};
inline constexpr BoolKey kHyphenCard{kConfig, QLatin1String("OPT_ETC"), true};
inline constexpr BoolKey kNormalCsvLayout{kConfig, QLatin1String("CSV_FMT"), true};
// "1", "0", "2" or "3" for the four detail layouts (an empty value counts as "1").
inline constexpr TextKey kFetchPrintFormat{kConfig, QLatin1String("GET_PRT_FMT"), "1"};
inline constexpr TextKey kDetailLines{kConfig, QLatin1String("PRT_DLINE"), "UL"}; // "UL" or "COLOR"
inline constexpr TextKey kFlagName1{kConfig, QLatin1String("FLAG1")};
inline constexpr TextKey kFlagName2{kConfig, QLatin1String("FLAG2")};
inline constexpr TextKey kFlagName3{kConfig, QLatin1String("FLAG3")};
inline constexpr BoolKey kDriversAfresh{kConfig, QLatin1String("REGET_DEL_DRV"), false};
inline constexpr BoolKey kFlagsAfresh{kConfig, QLatin1String("REGET_DEL_FLAG"), false};
// The note caption; the default, the single character U+00FF, stands for
// no name.
inline constexpr TextKey kNoteName{kConfig, QLatin1String("NOTE_NAME"), "\xC3\xBF"};
inline constexpr BoolKey kProxy{kConfig, QLatin1String("PROXY"), false};
inline constexpr TextKey kProxyHost{kConfig, QLatin1String("PROXY-HOST")};
inline constexpr IntKey kProxyPort{kConfig, QLatin1String("PROXY-PORT"), 0};
inline constexpr TextKey kProxyUser{kConfig, QLatin1String("PROXY-USER")};
inline constexpr TextKey kProxyPassword{kConfig, QLatin1String("PROXY-PASS")};
inline constexpr BoolKey kPdfGet{kConfig, QLatin1String("PDF_GET"), false};
inline constexpr TextKey kPdfFolder{kConfig, QLatin1String("PDF_SAVE")}; // default: the documents folder
inline constexpr TextKey kPdfSaveLevel{kConfig, QLatin1String("PDF_SAVE_LEVEL")};
inline constexpr TextKey kPdfFileName{kConfig, QLatin1String("PDF_FILE_NAME")};
inline constexpr BoolKey kPdfIcName{kConfig, QLatin1String("PDF_IC_NAME"), true};
inline constexpr TextKey kPdfClear{kConfig, QLatin1String("PDF_CLEAR")}; // only ever deleted
inline constexpr TextKey kPdfPrint{kConfig, QLatin1String("PDF_PRINT")}; // only ever deleted
inline constexpr TextKey kMyAddress1{kConfig, QLatin1String("MyAdd1")};
inline constexpr TextKey kMyAddress2{kConfig, QLatin1String("MyAdd2")};
inline constexpr TextKey kMyName{kConfig, QLatin1String("MyName")};
inline constexpr BoolKey kInferRoads{kConfig, QLatin1String("OP_ROAD"), true};
inline constexpr TextKey kOldServerDatabase{kConfig, QLatin1String(":DBS")}; // only ever deleted
inline constexpr TextKey kServerDatabase{kConfig, QLatin1String("DBS")};
inline constexpr TextKey kLogFolder{kConfig, QLatin1String("LOG")}; // default: the data folder
inline constexpr TextKey kRoadSiteUrl{kConfig, QLatin1String("driveplaza")}; // default: the road site's search page

// ---- CONFIG: other units -------------------------------------------------------------------
inline constexpr TextKey kEngineNoCheck{kConfig, QLatin1String("GDS32_NOCHECK")}; // "1": no version check
inline constexpr TextKey kLoginUrl{kConfig, QLatin1String("LINK_X")}; // default: the service's login page
inline constexpr TextKey kPrinter{kConfig, QLatin1String("PRINTER")};
inline constexpr TextKey kReportCsvFolder{kConfig, QLatin1String("CSV-SAVE")};
// The output window's detail layout, the values of kFetchPrintFormat (an
// empty value, written for the ticket and the summary, counts as "1").
inline constexpr TextKey kPrintFormat{kConfig, QLatin1String("PRT_FMT"), "1"};
inline constexpr BoolKey kDiscountEtcFormat{kConfig, QLatin1String("WARIBIKI-ETC"), true};

// ---- CONFIG: values with a form of their own ----------------------------------------------
// "COUNT", the number of fetches: written as an integer, read as text (0
// when it is no number).
int ReadRunCount(const QString& folder);
void WriteRunCount(const QString& folder, int count);
// "DEFAULT_FLAG", the flag a stored row gets: 1 to 3, or 0 for none ("N").
int ReadDefaultFlag(const QString& folder);
void WriteDefaultFlag(const QString& folder, int flag);
// "GET_Maintenance", the edit window opened after a fetch: 1 roads,
// 2 drivers and allocation, 0 none.
int ReadEditAfterFetch(const QString& folder);
void WriteEditAfterFetch(const QString& folder, int window);

// ---- Original: the customer links --------------------------------------------------------
inline constexpr TextKey kOptionId{kOriginal, QLatin1String("ID")}; // "FJB", "CGL" or none
inline constexpr TextKey kLinkDatabase{kOriginal, QLatin1String("DataBase")};
inline constexpr TextKey kLinkUserId{kOriginal, QLatin1String("UserID")};     // default: the link's
inline constexpr TextKey kLinkPassword{kOriginal, QLatin1String("Password")}; // default: the link's
inline constexpr TextKey kLinkRdbms{kOriginal, QLatin1String("RDBMS")};
inline constexpr TextKey kLinkRunDate{kOriginal, QLatin1String("EXEC-DATE")}; // "yyyy/MM/dd"

// ---- GRID_SEL, GRID_SUM: row colours, each under two names ---------------------------------
inline constexpr QLatin1String kColourOdd("COLOR_ODD");
inline constexpr QLatin1String kOddColour("ODD_COLOR"); // wins over COLOR_ODD
inline constexpr QLatin1String kColourEven("COLOR_EVEN");
inline constexpr QLatin1String kEvenColour("EVEN_COLOR"); // wins over COLOR_EVEN

// ---- OUTPUT2: KEY1..KEY3 the chosen keys' captions, CHK1..CHK3 their page breaks ----------
inline constexpr QLatin1String kTotalsKeyPrefix("KEY");
inline constexpr QLatin1String kTotalsPageBreakPrefix("CHK");

} // namespace settings
