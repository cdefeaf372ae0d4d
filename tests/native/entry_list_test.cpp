/*
 * Tests field picking in tab-separated lines, the global entry list and the round trip of a
 * catalog entry through its text line. The list tests share the global gEntries, so a fixture
 * empties it before each test and frees it after. The entry-line tests start from one worked
 * example and change single fields.
 */
#include <gtest/gtest.h>

#include <string>

#include "archive/entry_list.h"
#include "archive/number_text.h"
#include "base/failure_native.h"

namespace {

// Fields count from 1; an n of 0 or below, or past the last field, gives an empty text; an empty
// separator leaves the whole text as field 1; separators may be longer than one character.
TEST(GetField, PicksTheNthField) {
    const struct {
        const char* text;
        const char* separator;
        int n;
        const char* field;
    } cases[] = {
        {"a\tb", "\t", 1, "a"},      {"a\tb", "\t", 2, "b"},      {"a\tb", "\t", 3, ""},
        {"a\tb", "\t", 0, ""},       {"a\tb", "\t", -1, ""},      {"abc", "\t", 1, "abc"},
        {"abc", "\t", 2, ""},        {"a\t", "\t", 2, ""},        {"a\t", "\t", 3, ""},
        {"a\t\tc", "\t", 2, ""},     {"a\t\tc", "\t", 3, "c"},    {"a\tb", "", 1, "a\tb"},
        {"a\tb", "", 2, ""},         {"", "\t", 1, ""},           {"x--y--z", "--", 3, "z"},
        {"\ta", "\t", 1, ""},        {"\ta", "\t", 2, "a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetField(Text(c.text), Text(c.separator), c.n), c.field)
            << "field " << c.n << " of \"" << c.text << '"';
    }
}

// gEntries is global, so each test starts empty and releases its storage afterwards.
class EntryListTest : public ::testing::Test {
protected:
    void SetUp() override { ResetEntries(); }
    void TearDown() override { ClearEntries(); }
};

// Capacity grows in steps of eight only when a slot is needed: 0 to 8 at the first entry, 16 at
// the ninth, and 47 entries take 48 slots.
TEST_F(EntryListTest, GrowsByEightSlots) {
    EXPECT_EQ(gEntries.capacity, 0);
    AddEntry(Text("first"));
    EXPECT_EQ(gEntries.capacity, 8);
    for (int i = 1; i < 8; ++i) AddEntry(IntegerToText(i));
    EXPECT_EQ(gEntries.capacity, 8);
    AddEntry(Text("ninth"));
    EXPECT_EQ(gEntries.capacity, 16);
    for (int i = 9; i < 47; ++i) AddEntry(IntegerToText(i));
    EXPECT_EQ(EntryCount(), 47);
    EXPECT_EQ(gEntries.capacity, 48);
    EXPECT_EQ(GetEntry(0), "first");
    EXPECT_EQ(GetEntry(8), "ninth");
    EXPECT_EQ(GetEntry(46), "46");
}

// Clearing frees the storage and resets capacity to 0, so the next add allocates eight slots
// again.
TEST_F(EntryListTest, ClearingStartsOverAtEightSlots) {
    for (int i = 0; i < 10; ++i) AddEntry(Text("x"));
    ClearEntries();
    EXPECT_EQ(EntryCount(), 0);
    EXPECT_EQ(gEntries.capacity, 0);
    EXPECT_EQ(gEntries.storage, nullptr);
    AddEntry(Text("again"));
    EXPECT_EQ(gEntries.capacity, 8);
    EXPECT_EQ(GetEntry(0), "again");
}

// The list holds its own copy: appending to the caller's text afterwards leaves the stored entry
// as it was.
TEST_F(EntryListTest, AddedLineIsKeptWhenTheCallerChangesItsOwn) {
    Text line("name\t1");
    AddEntry(line);
    line.Append("changed");
    EXPECT_EQ(GetEntry(0), "name\t1");
}

CatalogEntry WorkedExample() {
    CatalogEntry entry;
    entry.name = Text("HELLO.TXT");
    entry.size = 16288;
    entry.packedSize = 16409;
    entry.offset = 0;
    entry.attributes = 32;
    entry.date = 36273.7614583333;
    return entry;
}

// The line holds name, size, packed size, attributes, date and then the offset, separated by tabs.
TEST(EntryLine, FieldOrderMovesTheOffsetLast) {
    EXPECT_EQ(FormatEntryLine(WorkedExample()), "HELLO.TXT\t16288\t16409\t32\t36273.7614583333\t0");
}

// The separator is restored to '.' before any expectation runs. A whole-day date such as 36273 is
// written with no separator at all.
TEST(EntryLine, DateUsesTheLocaleSeparatorAndWholeDaysHaveNone) {
    CatalogEntry entry = WorkedExample();
    gNumberFormat.decimalSeparator = ',';
    Text withComma = FormatEntryLine(entry);
    CatalogEntry back = ParseEntryLine(withComma);
    entry.date = 36273;
    Text wholeDay = FormatEntryLine(entry);
    gNumberFormat.decimalSeparator = '.';
    EXPECT_EQ(withComma, "HELLO.TXT\t16288\t16409\t32\t36273,7614583333\t0");
    EXPECT_DOUBLE_EQ(back.date, 36273.7614583333);
    EXPECT_EQ(wholeDay, "HELLO.TXT\t16288\t16409\t32\t36273\t0");
}

// The date is compared exactly, so the formatted line must carry every digit that is needed. A
// negative size also survives the round trip.
TEST(EntryLine, ParsesBackEveryField) {
    CatalogEntry entry = WorkedExample();
    entry.name = Text("sub\\dir\\a.txt");
    entry.offset = 16409;
    entry.size = -5;
    CatalogEntry back = ParseEntryLine(FormatEntryLine(entry));
    EXPECT_EQ(back.name, entry.name);
    EXPECT_EQ(back.size, -5);
    EXPECT_EQ(back.packedSize, 16409);
    EXPECT_EQ(back.attributes, 32);
    EXPECT_EQ(back.offset, 16409);
    EXPECT_EQ(back.date, 36273.7614583333);
}

// A stored name may hold any byte. Its tabs must not shift its tail into
// the number fields, or a hostile name could override its real sizes.
TEST(EntryLine, NamesWithTabsAndControlBytesKeepTheirNumbers) {
    // The cases are a name shaped like a full set of number fields, a lone tab, an inner tab, 19
    // bytes with a NUL, CR, LF and a drive path, and an empty name.
    const std::string names[] = {"x\t99\t99\t1\t1\t0", "\t", "a\tb", std::string("x.txt\0\r\nC:\\MARKER", 19), ""};
    for (const std::string& raw : names) {
        CatalogEntry entry = WorkedExample();
        entry.name = Text(raw.data(), raw.size());
        CatalogEntry back = ParseEntryLine(FormatEntryLine(entry));
        EXPECT_EQ(back.name, entry.name) << raw;
        EXPECT_EQ(back.size, 16288) << raw;
        EXPECT_EQ(back.packedSize, 16409) << raw;
        EXPECT_EQ(back.offset, 0) << raw;
    }
}

// Each bad field must raise EConvertError with this exact message, quoting the field. In the
// five-field line, 'a' is read as a number field.
TEST(EntryLine, FieldThatIsNoNumberRaisesConvertError) {
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"a\tx\t1\t32\t1\t0", "'x' ist kein g\303\274ltiger Integerwert"},
        {"a\t1\t1\t32\t1", "'a' ist kein g\303\274ltiger Integerwert"},
        {"a\t1\t1\t32\tday\t0", "'day' ist kein g\303\274ltiger Gleitkommawert"},
    };
    for (const auto& c : cases) {
        try {
            ParseEntryLine(Text(c.line));
            // Reached only when ParseEntryLine throws nothing.
            ADD_FAILURE() << "no failure for " << c.line;
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.kind, FailureKind::EConvertError);
            EXPECT_EQ(failure.message, c.message);
        }
    }
}

}  // namespace
