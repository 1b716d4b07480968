// The display output table filled from scripted machines: what each adapter entry records, which
// entries are skipped, the main display first, and the limit of nine records.
#include <gtest/gtest.h>

#include <string>

#include "tests/shell/scripted_displays.h"

namespace {

// Pairs the output table with the number of records that the enumeration reports as filled.
// Records past that count keep the 0xCD garbage.
struct Filled {
    DisplayOutput table[kMaxDisplayOutputs];
    unsigned count;
};

// Runs one enumeration over a scripted machine list. The list gives each adapter's description,
// its monitor description (or null when that query fails), its flags, whether the settings query
// succeeds, and the desktop rectangle those settings report.
Filled Enumerate(const std::vector<ScriptedAdapter>& machine) {
    // Installs the machine before enumerating, so the scripted API answers from this list.
    UseScriptedMachine(machine);
    Filled filled;
    // Garbage first, so that every field the enumeration leaves alone shows up.
    memset(filled.table, 0xCD, sizeof filled.table);
    // The returned count, not the table, says how many records are meaningful.
    filled.count = EnumerateDisplayOutputs(ScriptedDisplayApi(), filled.table);
    return filled;
}

void ExpectRect(const RECT& rect, LONG left, LONG top, LONG right, LONG bottom) {
    EXPECT_EQ(rect.left, left);
    EXPECT_EQ(rect.top, top);
    EXPECT_EQ(rect.right, right);
    EXPECT_EQ(rect.bottom, bottom);
}

// The monitor handle is expected to match the scripted entry's position in the machine list, here
// entry 0.
TEST(EnumerateDisplays, RecordsThePrimaryAtTheOriginWithItsMonitor) {
    // A primary whose settings report a position: the primary is still placed at (0, 0).
    const Filled filled =
        Enumerate({{"Radeon 9700", "Plug and Play Monitor", kPrimary, true, {40, 30, 1064, 798}}});
    ASSERT_EQ(filled.count, 1u);
    const DisplayOutput& record = filled.table[0];
    EXPECT_STREQ(record.adapterDescription, "Radeon 9700");
    EXPECT_STREQ(record.monitorDescription, "Plug and Play Monitor");
    // The reported rectangle {40, 30, 1064, 798} keeps only its size: 1064 - 40 = 1024 wide and
    // 798 - 30 = 768 high, moved to the origin.
    ExpectRect(record.desktopRect, 0, 0, 1024, 768);
    EXPECT_EQ(record.monitor, ScriptedMonitor(0));
    EXPECT_EQ(record.window, nullptr);
}

TEST(EnumerateDisplays, SkipsMirroringDriversAndKeepsSecondariesWhereTheyAre) {
    const Filled filled = Enumerate({
        {"Primary", "Monitor A", kPrimary, true, {0, 0, 1024, 768}},
        {"Remote mirror", "None", kMirroring, true, {0, 0, 1024, 768}},
        {"Secondary", "Monitor B", kAttached, true, {-1280, 0, 0, 1024}},
    });
    // Three entries give two records because the mirroring entry is dropped.
    ASSERT_EQ(filled.count, 2u);
    EXPECT_STREQ(filled.table[1].adapterDescription, "Secondary");
    ExpectRect(filled.table[1].desktopRect, -1280, 0, 0, 1024);
    // The monitor is the third scripted entry's (index 2), even though it lands in record 1.
    EXPECT_EQ(filled.table[1].monitor, ScriptedMonitor(2));
}

// An entry flagged neither primary nor attached is still recorded, but with no monitor and an
// empty rectangle.
TEST(EnumerateDisplays, RecordsAnAdapterOffTheDesktopWithoutMonitorOrArea) {
    const Filled filled = Enumerate({
        {"Primary", "Monitor A", kPrimary, true, {0, 0, 1024, 768}},
        {"Spare output", "Monitor B", 0, true, {1024, 0, 2048, 768}},
    });
    ASSERT_EQ(filled.count, 2u);
    EXPECT_STREQ(filled.table[1].adapterDescription, "Spare output");
    EXPECT_EQ(filled.table[1].monitor, nullptr);
    // The scripted rectangle {1024, 0, 2048, 768} is ignored for such an entry.
    ExpectRect(filled.table[1].desktopRect, 0, 0, 0, 0);
}

// Each record's parts come from its own queries, so a failure yields an empty part rather than the
// previous adapter's.
TEST(EnumerateDisplays, FailedQueriesLeaveEmptyPartsInsteadOfTheLastAdaptersAnswers) {
    const Filled filled = Enumerate({
        {"Primary", "Monitor A", kPrimary, true, {0, 0, 1024, 768}},
        {"No monitor answer", nullptr, kAttached, true, {1024, 0, 2048, 768}},
        {"No settings answer", "Monitor C", kAttached, false, {2048, 0, 3072, 768}},
    });
    ASSERT_EQ(filled.count, 3u);
    // The monitor query failed, and the rest of the record still comes from the settings.
    EXPECT_STREQ(filled.table[1].monitorDescription, "");
    ExpectRect(filled.table[1].desktopRect, 1024, 0, 2048, 768);
    EXPECT_EQ(filled.table[1].monitor, ScriptedMonitor(1));
    EXPECT_STREQ(filled.table[2].monitorDescription, "Monitor C");
    // A failed settings query leaves a zero rectangle and no monitor, while the monitor
    // description is kept.
    ExpectRect(filled.table[2].desktopRect, 0, 0, 0, 0);
    EXPECT_EQ(filled.table[2].monitor, nullptr);
}

TEST(EnumerateDisplays, KeepsTheFirstNineOfTenAdapters) {
    std::vector<ScriptedAdapter> machine;
    static const char* const names[] = {"A0", "A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9"};
    // Adapter i spans x from i * 800 to i * 800 + 800, and only A0 is primary.
    for (LONG i = 0; i < 10; ++i) {
        machine.push_back(
            {names[i], "M", i == 0 ? kPrimary : kAttached, true, {i * 800, 0, i * 800 + 800, 600}});
    }
    const Filled filled = Enumerate(machine);
    ASSERT_EQ(filled.count, 9u);
    EXPECT_STREQ(filled.table[8].adapterDescription, "A8");
    // A8 spans 8 * 800 = 6400 to 7200, and A9 is the one dropped.
    ExpectRect(filled.table[8].desktopRect, 6400, 0, 7200, 600);
}

// A user who made the second monitor the main one: the system lists the primary second, and
// the other display lies left of and above it.
TEST(EnumerateDisplays, PutsThePrimaryFirstWhereverTheSystemListsIt) {
    const Filled filled = Enumerate({
        {"Left", "Monitor L", kAttached, true, {-1280, -300, 0, 724}},
        {"Primary", "Monitor P", kPrimary, true, {0, 0, 1920, 1080}},
        {"Right", "Monitor R", kAttached, true, {1920, 0, 3200, 1024}},
    });
    ASSERT_EQ(filled.count, 3u);
    EXPECT_STREQ(filled.table[0].adapterDescription, "Primary");
    ExpectRect(filled.table[0].desktopRect, 0, 0, 1920, 1080);
    // The primary was scripted second, so its monitor belongs to entry 1.
    EXPECT_EQ(filled.table[0].monitor, ScriptedMonitor(1));
    EXPECT_STREQ(filled.table[1].adapterDescription, "Left");
    ExpectRect(filled.table[1].desktopRect, -1280, -300, 0, 724);
    // Other displays keep their listed order and their negative coordinates.
    EXPECT_EQ(filled.table[1].monitor, ScriptedMonitor(0));
    EXPECT_STREQ(filled.table[2].adapterDescription, "Right");
}

// A driver that flags no primary: the display at the desktop origin is the main one.
TEST(EnumerateDisplays, WithoutAPrimaryFlagTakesTheDisplayAtTheOriginFirst) {
    const Filled filled = Enumerate({
        {"Spare", "Monitor S", 0, true, {0, 0, 800, 600}},
        {"Above", "Monitor A", kAttached, true, {0, -768, 1024, 0}},
        {"Origin", "Monitor O", kAttached, true, {0, 0, 1024, 768}},
    });
    ASSERT_EQ(filled.count, 3u);
    // With no primary flag, the attached display whose rectangle starts at (0, 0) comes first. The
    // unattached "Spare" also sits at the origin but is not chosen.
    EXPECT_STREQ(filled.table[0].adapterDescription, "Origin");
    EXPECT_STREQ(filled.table[1].adapterDescription, "Above");
    // The unattached entry goes last, after every attached display.
    EXPECT_STREQ(filled.table[2].adapterDescription, "Spare");
    EXPECT_EQ(filled.table[2].monitor, nullptr);
}

// Entries that show nothing never keep a display out of the nine records.
TEST(EnumerateDisplays, RecordsDisplaysBeforeEntriesThatShowNothing) {
    // One primary, eight unattached spares, then an attached tenth entry: ten entries for nine
    // records.
    std::vector<ScriptedAdapter> machine = {{"Primary", "M", kPrimary, true, {0, 0, 1024, 768}}};
    for (int i = 0; i < 8; ++i) {
        machine.push_back({"Spare", "M", 0, true, {0, 0, 640, 480}});
    }
    machine.push_back({"Tenth", "M", kAttached, true, {1024, 0, 1824, 600}});
    const Filled filled = Enumerate(machine);
    ASSERT_EQ(filled.count, 9u);
    EXPECT_STREQ(filled.table[0].adapterDescription, "Primary");
    // Attached displays come before unattached ones, so "Tenth" takes record 1. Seven spares fill
    // records 2 to 8 and the eighth spare is dropped.
    EXPECT_STREQ(filled.table[1].adapterDescription, "Tenth");
    // Its monitor is that of scripted entry 9, its position in the machine list.
    EXPECT_EQ(filled.table[1].monitor, ScriptedMonitor(9));
    for (unsigned i = 2; i < 9; ++i) {
        EXPECT_STREQ(filled.table[i].adapterDescription, "Spare") << i;
        EXPECT_EQ(filled.table[i].monitor, nullptr) << i;
    }
}

TEST(EnumerateDisplays, CutsDescriptionsThatFillTheirWholeField) {
    const std::string longName(128, 'x'); // the system's field is 128 characters, no terminator
    const Filled filled =
        Enumerate({{longName.c_str(), longName.c_str(), kPrimary, true, {0, 0, 640, 480}}});
    ASSERT_EQ(filled.count, 1u);
    // 128 characters with no terminator become 127 characters plus the terminator.
    EXPECT_EQ(std::string(filled.table[0].adapterDescription), std::string(127, 'x'));
    EXPECT_EQ(std::string(filled.table[0].monitorDescription), std::string(127, 'x'));
}

TEST(EnumerateDisplays, AMachineWithoutAdaptersGivesAnEmptyTable) {
    // An empty machine list gives a count of zero.
    EXPECT_EQ(Enumerate({}).count, 0u);
}

} // namespace
