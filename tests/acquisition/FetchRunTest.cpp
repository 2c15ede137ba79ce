/*
 * Checks the name FetchCsvPath gives the fetch CSV: the program's file name, upper-cased, with
 * .CSV; dates are appended only in an unattended run.
 */
#include "core/fetch/FetchRequest.h"

#include "support/TestUtil.h"
#include <gtest/gtest.h>

TEST(FetchRunCsv, FileNames)
{
    const QDate first(2024, 3, 1), last(2024, 3, 31), today(2024, 4, 5);
    // GET appends the first and last date and NOW appends today's date; an empty or DEFAULT mode
    // keeps the plain name.
    struct Case { bool unattended; const char* mode; const char* name; } cases[] = {
        {false, "GET", "TOLVEX.CSV"},            // interactive runs never append
        {true, "", "TOLVEX.CSV"},
        {true, "DEFAULT", "TOLVEX.CSV"},
        {true, "GET", "TOLVEX_20240301_20240331.CSV"},
        {true, "NOW", "TOLVEX_20240405.CSV"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FetchCsvPath(U("/data/csv/"), U("/opt/tolvex/tolvex"), c.unattended, U(c.mode), first, last, today),
                  U("/data/csv/") + U(c.name))
            << c.mode;
    // brenta.exe loses its extension, giving /d/BRENTA.CSV, with the slash supplied because the
    // folder has none.
    EXPECT_EQ(FetchCsvPath(U("/d"), U("/x/brenta.exe"), false, QString(), first, last, today), U("/d/BRENTA.CSV"));
}
