// The range lists of every window from one builder: padding to the widest
// code without cutting a longer one, names after the code, and the form of
// each window (leading entries, blank rows, separator).
#include "core/masters/RangeLists.h"

#include "core/database/Database.h"

#include "support/TestDb.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a database of the current layout. SetUp empties the masters and seeds rows chosen
// to test width, sort order and missing names.
class RangeLists : public ::testing::Test {
protected:
    TestDb d{TestDb::Current};

    void SetUp() override
    {
        // The seed holds card C1 with cars 5 and 7, one empty and one absent note, group 12.5
        // without a name, driver -12, company P2 without a name and road R1 without a company.
        for (const char* sql : {
                 "delete from EIDLIST", "delete from ENTLIST", "delete from ENTGRUP", "delete from ENTDRVE",
                 "delete from ICMAS", "delete from ORICMAS", "delete from ROADMAS", "delete from CORPMAS",
                 "insert into EIDLIST (IDUID,IDUPW,IDNOT) values ('u2','p','支店')",
                 "insert into EIDLIST (IDUID,IDUPW) values ('u1','p')",
                 "insert into ENTLIST (ETCCARD,CARNO,NOTE) values ('C2',120,'本社 倉庫')",
                 "insert into ENTLIST (ETCCARD,CARNO,NOTE) values ('C1',7,'')",
                 "insert into ENTLIST (ETCCARD,CARNO) values ('C1',5)",
                 "insert into ENTGRUP (GROUPCD,GROUPNM) values (12,'B')",
                 "insert into ENTGRUP (GROUPCD,GROUPNM) values (3,'A')",
                 "insert into ENTGRUP (GROUPCD) values (12.5)",
                 "insert into ENTDRVE (DRVERCD,DRVERNM) values (5,'佐藤')",
                 "insert into ENTDRVE (DRVERCD,DRVERNM) values (-12,'返却')",
                 "insert into CORPMAS (CPCODE,CPNAME) values ('P1','東日本')",
                 "insert into CORPMAS (CPCODE) values ('P2')",
                 "insert into ROADMAS (RDCODE,RDNAME,RDCORP) values ('R2','東名','P2')",
                 "insert into ROADMAS (RDCODE,RDNAME) values ('R1','首都高')"})
            DbExec(d.db, U(sql));
    }
};

// Gives just the shown texts of the entries, in order.
QStringList Texts(const QList<RangeEntry>& entries)
{
    QStringList out;
    for (const RangeEntry& e : entries)
        out << e.text;
    return out;
}

// Gives just the codes of the entries, in order.
QStringList Codes(const QList<RangeEntry>& entries)
{
    QStringList out;
    for (const RangeEntry& e : entries)
        out << e.code;
    return out;
}

// Turns UTF-8 literals into a QStringList.
QStringList List(std::initializer_list<const char*> texts)
{
    QStringList out;
    for (const char* t : texts)
        out << U(t);
    return out;
}

} // namespace

// RangeListTexts must return the same texts as RangeListEntries for every list and form.
TEST_F(RangeLists, EveryListInEveryForm)
{
    // Selection lists start with a single-space entry and report lists with an empty one. Master
    // filters add a (不明分) entry and show code=name.
    const RangeListForm& sel = kSelectionRanges;
    const RangeListForm& rep = kReportRanges;
    const RangeListForm& tab = kMasterFilters;
    struct Case {
        RangeList list;
        const RangeListForm* form;
        QStringList texts, codes;
    };
    // CAR pads to the width of 120, so 5 shows as "  5". GRP pads to the two digits of 12, so 3
    // shows as " 3 A", while 12.5 stays whole and, having no name, ends in a space.
    const Case cases[] = {
        {RangeList::UID, &sel, List({" ", "u1 ", "u2 支店"}), List({"", "u1", "u2"})},
        // Numbers right-aligned to the widest code.
        {RangeList::CAR, &sel, List({" ", "  5", "  7", "120"}), List({"", "5", "7", "120"})},
        {RangeList::CAR, &rep, List({"", "  5", "  7", "120"}), List({"", "5", "7", "120"})},
        {RangeList::ETC, &rep, List({"", "C1", "C2"}), List({"", "C1", "C2"})},
        // The width is that of the integer part; longer codes stay whole.
        {RangeList::GRP, &rep, List({"", " 3 A", "12 B", "12.5 "}), List({"", "3", "12", "12.5"})},
        {RangeList::DRV, &sel, List({" ", "-12 返却", "5 佐藤"}), List({"", "-12", "5"})},
        {RangeList::DRV, &rep, List({"", "-12 返却", "5 佐藤"}), List({"", "-12", "5"})},
        // A note that shows nothing is left out of the selection lists only.
        {RangeList::NOT, &sel, List({" ", "本社 倉庫"}), List({"", "本社 倉庫"})},
        {RangeList::NOT, &rep, List({"", "", "", "本社 倉庫"}), List({"", "", "", "本社 倉庫"})},
        {RangeList::COP, &rep, List({"", "P1 東日本", "P2 "}), List({"", "P1", "P2"})},
        {RangeList::ROD, &sel, List({" ", "R1 首都高", "R2 東名"}), List({"", "R1", "R2"})},
        {RangeList::COP, &tab, List({"", "(不明分)", "P1=東日本", "P2="}), List({"", "", "P1", "P2"})},
        {RangeList::ROD, &tab, List({"", "(不明分)", "R1=首都高", "R2=東名"}), List({"", "", "R1", "R2"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << int(c.list) << ", first entry \""
                                        << c.form->leading.value(0).toStdString() << '"');
        // Each case calls the builder for one list in one form; that list in turn picks which
        // master it reads.
        const QList<RangeEntry> got = RangeListEntries(d.db, c.list, *c.form);
        EXPECT_EQ(Texts(got), c.texts);
        EXPECT_EQ(Codes(got), c.codes);
        EXPECT_EQ(RangeListTexts(d.db, c.list, *c.form), c.texts);
    }
}

// With no drivers, each form gives only its leading entries.
TEST_F(RangeLists, AnEmptyMasterGivesTheLeadingEntriesOnly)
{
    DbExec(d.db, U("delete from ENTDRVE"));
    EXPECT_EQ(Texts(RangeListEntries(d.db, RangeList::DRV, kSelectionRanges)), List({" "}));
    EXPECT_EQ(Texts(RangeListEntries(d.db, RangeList::DRV, kMasterFilters)), List({"", "(不明分)"}));
}
