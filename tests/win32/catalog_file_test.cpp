/*
 * Tests ReadCatalogFile and the check for the program's own file against archives written to a
 * temporary folder. Each test starts and ends with an empty entry list, and SeamScope captures
 * message boxes and the process exit so nothing is shown or ended. A written archive is filler
 * bytes up to the catalog offset, then the catalog, then three data bytes, so the data area must
 * begin right after the catalog.
 */
#include <gtest/gtest.h>

#include "archive/catalog_file.h"
#include "archive/catalog_reader.h"
#include "archive/entry_list.h"
#include "base/wide_text_win32.h"
#include "pack/catalog_writer.h"
#include "tests/win32/temp_folder.h"
#include "tests/win32/test_seams.h"

namespace {

class CatalogFileTest : public ::testing::Test {
protected:
    // Entries are global, so they are reset before and cleared after each test to keep one test's
    // records out of the next.
    void SetUp() override { ResetEntries(); }
    void TearDown() override { ClearEntries(); }

    // A file of `imageSize` stand-in image bytes, then `catalog`, then data.
    std::string WriteArchive(size_t imageSize, const std::vector<uint8_t>& catalog) {
        // Only the filler's length matters: it is the offset later given to ReadCatalogFile.
        std::vector<uint8_t> file(imageSize, 0x4D);
        file.insert(file.end(), catalog.begin(), catalog.end());
        file.insert(file.end(), {1, 2, 3});
        return folder_.Write("setup.exe", file);
    }

    TempFolder folder_;
    SeamScope seams_;
};

TEST_F(CatalogFileTest, ReadsTheCatalogAtTheResourceOffset) {
    std::vector<CatalogRecord> records = {{"HELLO.TXT", 16288, 16409, 0, 32, 36273.7614583333},
                                          {"setup.ini", 60, 40, 16409, 32, 36273.5}};
    std::vector<uint8_t> catalog = WriteCatalog(records);
    std::string path = WriteArchive(47616, catalog);
    // The same offset in three notations: leading zeros, a leading blank, and '$' hex, where $BA00
    // is 47616.
    for (const char* offsetText : {"000047616", " 000047616", "$BA00"}) {
        // Reset inside the loop so each read starts from no entries and the count stays 2.
        ResetEntries();
        ASSERT_TRUE(ReadCatalogFile(Text(offsetText), Text(path.c_str()))) << offsetText;
        ASSERT_EQ(EntryCount(), 2);
        // The entry line holds the name, both sizes, the attributes and the date, with the
        // record's fourth value, 0, moved to the end.
        EXPECT_EQ(GetEntry(0), "HELLO.TXT\t16288\t16409\t32\t36273.7614583333\t0");
        // The data area starts at the offset plus the catalog's length: 47616 + catalog.size().
        EXPECT_EQ(gArchive.dataAreaStart, static_cast<int32_t>(47616 + catalog.size()));
        EXPECT_STREQ(gArchive.path, path.c_str());
    }
    EXPECT_TRUE(seams_.Boxes().empty());
}

TEST_F(CatalogFileTest, DamagedCatalogShowsTheArchiveReadErrorBox) {
    std::vector<uint8_t> catalog = WriteCatalog({{"a.txt", 1, 1, 0, 32, 36273}});
    // Overwriting the last byte removes the end tag, so the reader takes one record and then
    // fails.
    catalog.back() = 7;  // no end tag
    std::string path = WriteArchive(100, catalog);
    // A marker value: a failed read must leave dataAreaStart as it was.
    gArchive.dataAreaStart = -5;
    EXPECT_FALSE(ReadCatalogFile(Text("100"), Text(path.c_str())));
    EXPECT_EQ(EntryCount(), 1);  // the caller clears what was read
    EXPECT_EQ(gArchive.dataAreaStart, -5);
    ASSERT_EQ(seams_.Boxes().size(), 1u);
    EXPECT_EQ(seams_.Boxes()[0].text, "This is not a valid archive");
    EXPECT_EQ(seams_.Boxes()[0].caption, "Archive read error");
    // 48 is 0x30, the warning icon with a plain OK button.
    EXPECT_EQ(seams_.Boxes()[0].type, 48u);
}

TEST_F(CatalogFileTest, UnopenableFileCountsAsDamaged) {
    std::string missing = folder_.Path() + "\\missing.exe";
    EXPECT_FALSE(ReadCatalogFile(Text("0"), Text(missing.c_str())));
    ASSERT_EQ(seams_.Boxes().size(), 1u);
    EXPECT_EQ(seams_.Boxes()[0].caption, "Archive read error");
}

TEST_F(CatalogFileTest, OffsetTextThatIsNoIntegerEndsInTheFailureReport) {
    std::string path = WriteArchive(10, WriteCatalog({}));
    try {
        // The trailing blank makes the offset no integer; the report then ends the process, which
        // the seams turn into a ProcessExit with code 1.
        ReadCatalogFile(Text("000047616 "), Text(path.c_str()));
        FAIL() << "the failure report did not end the program";
    } catch (const ProcessExit& exit) {
        EXPECT_EQ(exit.code, 1u);
    }
    ASSERT_EQ(seams_.Boxes().size(), 1u);
    const ShownBox& report = seams_.Boxes()[0];
    EXPECT_EQ(report.caption, "Anwendungsfehler");
    EXPECT_EQ(report.type, static_cast<UINT>(MB_OK | MB_ICONHAND | MB_TASKMODAL));
    EXPECT_EQ(report.text.rfind("Exception EConvertError im Modul win32_tests.exe bei ", 0), 0u) << report.text;
    EXPECT_NE(report.text.find(".\n'000047616 ' ist kein g\303\274ltiger Integerwert."), std::string::npos)
        << report.text;
}

// The file the process runs from is told from any other, whatever name it
// has: a copy of it, another file, one too short to map. The archive of the
// program's own file is opened only from that very file.
TEST_F(CatalogFileTest, OnlyTheFileTheProcessRunsFromIsItsOwn) {
    // The test program's own executable is the one file that must count as its own; the copy has
    // the same bytes, so the check cannot rest on content.
    wchar_t self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    std::string copy = folder_.Path() + "\\copy.exe";
    ASSERT_TRUE(CopyFileW(self, WideText(copy.c_str()).Data(), FALSE));
    const struct {
        std::wstring path;
        bool own;
    } cases[] = {{self, true},
                 {WideText(copy.c_str()).Data(), false},
                 {WideText(folder_.Write("other.exe", {'M', 'Z', 1, 2, 3}).c_str()).Data(), false},
                 {WideText(folder_.Write("empty.exe", {}).c_str()).Data(), false}};
    for (const auto& c : cases) {
        HANDLE file = CreateFileW(c.path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        EXPECT_EQ(IsRunningProgramFile(file), c.own) << Utf8FromWide(c.path.c_str()).CStr();
        CloseHandle(file);

        Text path = Utf8FromWide(c.path.c_str());
        // Length() + 1 copies the terminating zero as well.
        memcpy(gArchive.path, path.CStr(), path.Length() + 1);
        // With isRunningProgram set, OpenArchiveFile opens a path only when it is the running
        // program's file, so the copy, other.exe and empty.exe give INVALID_HANDLE_VALUE.
        gArchive.isRunningProgram = true;
        HANDLE archive = OpenArchiveFile();
        EXPECT_EQ(archive != INVALID_HANDLE_VALUE, c.own) << path.CStr();
        if (archive != INVALID_HANDLE_VALUE) CloseHandle(archive);
        // Any file opens when it is not the program's own.
        gArchive.isRunningProgram = false;
        archive = OpenArchiveFile();
        EXPECT_NE(archive, INVALID_HANDLE_VALUE) << path.CStr();
        CloseHandle(archive);
    }
}

}  // namespace
