#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "archive/entry_list.h"
#include "base/crc32.h"
#include "base/failure.h"
#include "extract/delete_list.h"
#include "extract/extensions.h"
#include "extract/entry_extraction.h"
#include "extract/extraction_run.h"
#include "extract/extraction_state.h"
#include "pack/configuration.h"
#include "tests/win32/setup_builder.h"
#include "tests/win32/temp_folder.h"
#include "tests/win32/test_seams.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The run holds its delete list open until its clean-up, with the access
// that deletes it: readers must share deleting.
std::string ReadList(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "";
    char buffer[65536];
    DWORD got = 0;
    ReadFile(file, buffer, sizeof buffer, &got, nullptr);
    CloseHandle(file);
    return std::string(buffer, got);
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Every file below `folder`, folders left out: what a run left behind.
void CollectFiles(const std::string& folder, std::vector<std::string>* files) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileA(search, &found)) {
        std::string name = found.cFileName, path = folder + "\\" + name;
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) CollectFiles(path, files);
        else files->push_back(path);
    }
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> files;
    CollectFiles(folder, &files);
    return files;
}

uint32_t CrcOf(const std::string& content) {
    return UpdateCrc32(0, reinterpret_cast<const uint8_t*>(content.data()), content.size());
}

// The builder's section for these entries, in the builder's own form.
std::string ChecksumSection(const std::vector<TestEntry>& entries) {
    std::string section = "[sfxpack]\r\nChecksums=" + std::to_string(entries.size()) + "\r\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        char line[32];
        snprintf(line, sizeof line, "CRC%zu=$%08X\r\n", i + 1, CrcOf(entries[i].content));
        section += line;
    }
    return section;
}

const char kConfig[] = "[VOLQ Configuration]\r\nExecutable=setup.exe\r\nParameters=/q <TD>\r\n";

class ExtractionTest : public ::testing::Test {
protected:
    // The last run's list and folder are held until its clean-up: given
    // back before the folders go.
    ~ExtractionTest() override {
        ReleaseDeleteList();
        ReleaseExtractionFolder();
    }
    std::string Run(const std::vector<TestEntry>& entries, const std::string& configuration = kConfig) {
        std::string archive = archives_.Path() + "\\setup.exe";
        UseTestArchive(archive, WriteTestArchive(archive, entries, configuration));
        return Extract(out_.Path());
    }
    // A run into `destination` after the run before: its list and folder,
    // which it holds until its clean-up, are given back and the list
    // removed, as the launcher's next start would find them.
    static std::string Extract(const std::string& destination) {
        ReleaseDeleteList();
        ReleaseExtractionFolder();
        DeleteFileA((destination + "\\$d$e$l$.lst").c_str());
        Text command = ExtractArchive(nullptr, Text(destination.c_str()), ReadTestCatalog);
        return std::string(command.Data(), command.Length());
    }
    std::string Out(const std::string& relative) const { return out_.Path() + "\\" + relative; }
    std::string DeleteList() const { return ReadList(Out("$d$e$l$.lst")); }

    // The failure report, caught by the seams: returns its message line.
    template <class Work>
    std::string ReportOf(Work work) {
        try {
            work();
        } catch (const ProcessExit&) {
            const std::string& text = seams_.Boxes().back().text;
            return text.substr(text.find('\n') + 1);
        }
        return "no failure";
    }

    TempFolder archives_, out_;
    SeamScope seams_;
};

TEST_F(ExtractionTest, ExtractsEveryEntryAndListsIt) {
    std::string command = Run({{"a.txt", "alpha"}, {"sub\\dir\\b.txt", std::string(10000, 'b')}, {"empty.txt", ""}});
    EXPECT_EQ(command, out_.Path() + "\\setup.exe /q <TD>");
    EXPECT_EQ(ReadAll(Out("a.txt")), "alpha");
    EXPECT_EQ(ReadAll(Out("sub\\dir\\b.txt")), std::string(10000, 'b'));
    EXPECT_TRUE(Exists(Out("empty.txt")));
    EXPECT_EQ(ReadAll(Out("empty.txt")), "");
    EXPECT_FALSE(Exists(Out("setup.ini"))) << "the configuration is deleted once read";
    EXPECT_EQ(DeleteList(), Out("a.txt") + "\r\n" + Out("sub\\dir\\b.txt") + "\r\n" + Out("empty.txt") + "\r\n");
}

TEST_F(ExtractionTest, ConfigurationValues) {
    const struct {
        const char* configuration;
        const char* command;  // with %s for the destination
    } cases[] = {
        {"[VOLQ Configuration]\r\nExecutable=x.exe\r\n", "%s\\x.exe"},
        {"[VOLQ Configuration]\r\nExecutable=x.exe\r\nParameters=\r\n", "%s\\x.exe"},
        {"[VOLQ Configuration]\r\nParameters=/q\r\n", ""},
        {"[volq configuration]\r\nexecutable=x.exe\r\n", "%s\\x.exe"},
        {"[Other]\r\nExecutable=x.exe\r\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string expected = c.command;
        size_t mark = expected.find("%s");
        if (mark != std::string::npos) expected.replace(mark, 2, out_.Path());
        EXPECT_EQ(Run({{"a.txt", "a"}}, c.configuration), expected) << c.configuration;
        EXPECT_EQ(DeleteList(), Out("a.txt") + "\r\n") << "listed even when nothing runs";
    }
}

TEST_F(ExtractionTest, OnlyZeroTurnsAnOptionOff) {
    for (const char* value : {"00", "no", "false", ""}) {
        std::string configuration = std::string("[VOLQ Configuration]\r\nUseDirs=") + value + "\r\n";
        Run({{"sub\\a.txt", "a"}}, configuration);
        EXPECT_TRUE(Exists(Out("sub\\a.txt"))) << "UseDirs=" << value;
    }
    Run({{"deep\\b.txt", "b"}}, "[VOLQ Configuration]\r\nUseDirs=0\r\n");
    EXPECT_TRUE(Exists(Out("b.txt")));
    EXPECT_FALSE(Exists(Out("deep")));
    EXPECT_EQ(DeleteList(), Out("b.txt") + "\r\n");
}

TEST_F(ExtractionTest, DatesAndAttributes) {
    Run({{"dated.txt", "d", 33, 36273.7614583333}, {"old.txt", "o", 32, 29000.5}});
    HANDLE file = CreateFileA(Out("dated.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME written, local;
    GetFileTime(file, nullptr, nullptr, &written);
    CloseHandle(file);
    FileTimeToLocalFileTime(&written, &local);
    SYSTEMTIME t;
    FileTimeToSystemTime(&local, &t);
    EXPECT_EQ((std::vector<int>{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond}),
              (std::vector<int>{1999, 4, 23, 18, 16, 30}));
    EXPECT_EQ(GetFileAttributesA(Out("dated.txt").c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE), 33u);

    // A date before 1980 leaves the time of writing.
    file = CreateFileA(Out("old.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    GetFileTime(file, nullptr, nullptr, &written);
    CloseHandle(file);
    FileTimeToSystemTime(&written, &t);
    EXPECT_GE(t.wYear, 2020);
    SetFileAttributesA(Out("dated.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(ExtractionTest, OverwriteOnReplacesReadOnlyFilesWithoutAsking) {
    Run({{"a.txt", "old"}});
    SetFileAttributesA(Out("a.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    Run({{"a.txt", "new"}});
    EXPECT_EQ(ReadAll(Out("a.txt")), "new");
    EXPECT_TRUE(seams_.Boxes().empty());
}

TEST_F(ExtractionTest, OverwritePromptAnswers) {
    const std::string askFirst = std::string(kConfig) + "OverWrite=0\r\n";
    Run({{"a.txt", "old"}, {"b.txt", "old"}, {"c.txt", "old"}});

    seams_.Answer({IDYES, IDNO});
    Run({{"a.txt", "yes"}, {"b.txt", "no"}}, askFirst);
    ASSERT_EQ(seams_.Boxes().size(), 2u);
    EXPECT_EQ(seams_.Boxes()[0].text, Out("a.txt") + " exists. Overwrite?");
    EXPECT_EQ(seams_.Boxes()[0].caption, "File Exists");
    EXPECT_EQ(seams_.Boxes()[0].type, 0x23u);
    EXPECT_EQ(ReadAll(Out("a.txt")), "yes");
    EXPECT_EQ(ReadAll(Out("b.txt")), "old");
    EXPECT_EQ(DeleteList(), Out("a.txt") + "\r\n") << "a kept file is not listed";

    seams_.Answer({IDCANCEL});
    std::string command = Run({{"c.txt", "cancel"}, {"d.txt", "never"}}, askFirst);
    EXPECT_EQ(command, "") << "a cancelled run runs nothing";
    EXPECT_EQ(ReadAll(Out("c.txt")), "old");
    EXPECT_FALSE(Exists(Out("d.txt")));
    EXPECT_FALSE(Exists(Out("$d$e$l$.lst"))) << "a cancelled run takes back its list";
    EXPECT_FALSE(gExtraction.cancelRequested) << "the run clears the flag at its end";
    EXPECT_EQ(gExtraction.stopCode, 0u) << "a cancel is no damage";

    seams_.Answer({0});  // a box that could not be shown
    Run({{"c.txt", "unasked"}}, askFirst);
    EXPECT_EQ(ReadAll(Out("c.txt")), "old");
}

TEST_F(ExtractionTest, HostileNamesNeverLeaveTheDestination) {
    for (const char* name : {"..\\..\\evil.dll", "sub\\..\\..\\evil.dll", "..", "a\\.. \\evil.dll", "a/../../evil.dll"}) {
        std::string message = ReportOf([&] { Run({{name, "x"}}); });
        EXPECT_EQ(message, "This is not a valid directory name.") << name;
    }
    EXPECT_FALSE(Exists(archives_.Path() + "\\..\\evil.dll"));
    EXPECT_FALSE(Exists(out_.Path() + "\\..\\evil.dll"));
}

// Names as a hostile catalog would hold them, in both folder modes. A
// refused one leaves nothing at all: every name is checked before the first
// file is written. An accepted one is written inside the destination, and
// the delete list names only what was written there.
TEST_F(ExtractionTest, HostileNamesNeverReachTheDeleteList) {
    const std::string marker = archives_.Path() + "\\marker.txt";
    const struct {
        std::string name;
        bool refusedWithDirs, refusedFlat;
    } cases[] = {
        // Flat, only the part after the last backslash counts: marker.txt.
        {std::string("x.txt\0\r\n", 8) + marker, true, false},
        {std::string("x.txt\0", 6), true, true},
        {"x.txt\r\n" + marker, true, false},
        {std::string("sub\\x.txt\0\r\n", 12) + "..\\..\\marker.txt", true, false},
        {"x\t1\t1\t32\t1\t0", true, true},
        {"a\x1A.txt", true, true},
        {"\x1B[2J\x07.txt", true, true},
        {"sub\x01\\a.txt", true, false},
        {"..\\marker.txt", true, false},
        {"c:\\marker.txt", true, false},
        {"sub\\:x", true, false},
        // Names Windows takes for others: trailing dots and blanks dropped.
        {"win.ini.", true, true},
        {"sub.\\a.txt", true, false},
        {"a.txt ", true, true},
        // Devices, which a write would reach instead of a file.
        {"nul.txt", true, true},
        {"sub\\Con .log", true, true},
        {"NUL\\x.txt", true, false},
    };
    for (const auto& c : cases) {
        for (bool useDirs : {true, false}) {
            for (const std::string& file : FilesIn(out_.Path())) DeleteFileA(file.c_str());
            std::ofstream(marker) << "keep";
            std::string configuration = std::string(kConfig) + (useDirs ? "" : "UseDirs=0\r\n");
            std::string message =
                ReportOf([&] { Run({{"good.txt", "g"}, {c.name, "hostile"}, {"last.txt", "l"}}, configuration); });
            bool refused = useDirs ? c.refusedWithDirs : c.refusedFlat;
            SCOPED_TRACE(testing::PrintToString(c.name) + (useDirs ? " with folders" : " flat"));
            EXPECT_EQ(ReadAll(marker), "keep");
            if (refused) {
                EXPECT_EQ(message, "This is not a valid directory name.");
                EXPECT_EQ(FilesIn(out_.Path()), std::vector<std::string>{});
                continue;
            }
            EXPECT_EQ(message, "no failure");
            std::string list = DeleteList();
            for (size_t at = 0; at < list.size();) {
                size_t end = list.find("\r\n", at);
                ASSERT_NE(end, std::string::npos);
                std::string line = list.substr(at, end - at);
                EXPECT_EQ(line.rfind(out_.Path() + "\\", 0), 0u) << line;
                EXPECT_EQ(line.find(".."), std::string::npos) << line;
                EXPECT_TRUE(Exists(line)) << line;
                at = end + 2;
            }
        }
    }
}

// The builder's real names: a name in any script lands as itself, where its
// stand-in would; one that is malformed or would land elsewhere is refused
// as a hostile name is, before anything is written.
TEST_F(ExtractionTest, RealNamesLandWhereTheirStandInsDo) {
    auto wide = [](const std::string& utf8) {
        wchar_t path[MAX_PATH] = L"";
        MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, path, MAX_PATH);
        return std::wstring(path);
    };
    const struct {
        std::string standIn, real;
        bool refused;
    } cases[] = {
        {"_______\\x.txt", "\xCE\x9A\xCE\xB5\xCE\xAF\xCE\xBC\xCE\xB5\xCE\xBD\xCE\xB1\\x.txt", false},  // Κείμενα\x.txt
        {"sub\\Cafe.txt", "sub\\Caf\xC3\xA9.txt", false},
        {"___ 'q'.txt", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E 'q'.txt", false},  // 日本語 'q'.txt
        {" e.txt", " \xC3\xA9.txt", false},                         // a blank first
        {"..\\_.txt", "..\\\xC3\xA9.txt", true},                  // steps out
        {"_.txt", "NUL.txt", true},                                 // a device
        {"a_.txt", "a\x01.txt", true},                              // a control character
        {"a_b.txt", "a\tb.txt", true},
        {"_.txt", "\xFF.txt", true},                                // no UTF-8
        {"__.txt", "\xC0\xAF.txt", true},                          // an overlong "/"
        {"_.txt", "\xED\xA0\x80.txt", true},                      // a surrogate
        {"a\\x.txt", "b\\x.txt", true},                            // another folder
        {"x.txt", "sub\\\xC3\xA9.txt", true},
        {"sub\\x.txt", "sub/\xC3\xA9\\x.txt", true},
        {"_\\x.txt", "\\x.txt", true},
        {"win.ini", "win.ini.", true},                              // a name Windows takes for another
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.real));
        for (const std::string& file : FilesIn(out_.Path())) DeleteFileA(file.c_str());
        std::string configuration = std::string(kConfig) + "[sfxpack]\r\nName2=\"" + c.real + "\"\r\n";
        std::string message = ReportOf([&] { Run({{"good.txt", "g"}, {c.standIn, "real"}}, configuration); });
        if (c.refused) {
            EXPECT_EQ(message, "This is not a valid directory name.");
            EXPECT_EQ(FilesIn(out_.Path()), std::vector<std::string>{});
            continue;
        }
        EXPECT_EQ(message, "no failure");
        std::wstring real = wide(out_.Path() + "\\" + c.real);
        EXPECT_NE(GetFileAttributesW(real.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_FALSE(Exists(Out(c.standIn)));
        DeleteFileW(real.c_str());
    }
}

// A content that is not what the setup stored never runs: the box names the
// file, the exit code says why, and nothing written stays behind.
TEST_F(ExtractionTest, DamagedContentStopsTheRun) {
    const std::vector<TestEntry> entries = {{"a.txt", "alpha"}, {"sub\\b.txt", std::string(9000, 'b')}, {"c.txt", "c"}};
    std::string wrongCrc = ChecksumSection(entries);
    wrongCrc.replace(wrongCrc.find("CRC2=$") + 6, 1, "0");  // its first digit is not 0: asserted below
    std::string missingCrc = ChecksumSection(entries);
    missingCrc.erase(missingCrc.find("CRC2="), missingCrc.find("CRC3=") - missingCrc.find("CRC2="));
    std::vector<TestEntry> shortOne = entries;
    shortOne[1].storedSize = 9001;
    std::vector<TestEntry> negative = entries;
    negative[1].storedSize = -2;
    const struct {
        const char* what;
        std::vector<TestEntry> entries;
        std::string section;
        uint32_t exitCode;
    } cases[] = {
        {"checksum differs", entries, wrongCrc, ERROR_CRC},
        {"checksum missing", entries, missingCrc, ERROR_CRC},
        {"size differs, no checksums", shortOne, "", ERROR_FILE_CORRUPT},
        {"size differs, checksums right", shortOne, ChecksumSection(entries), ERROR_FILE_CORRUPT},
        {"size negative", negative, "", ERROR_FILE_CORRUPT},
    };
    ASSERT_NE(CrcOf(entries[1].content) >> 28, 0u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        seams_.Answer({});
        size_t boxesBefore = seams_.Boxes().size();
        EXPECT_EQ(Run(c.entries, kConfig + c.section), "");
        EXPECT_EQ(gExtraction.stopCode, c.exitCode);
        ASSERT_EQ(seams_.Boxes().size(), boxesBefore + 1);
        const ShownBox& box = seams_.Boxes().back();
        EXPECT_EQ(box.caption, "Setup stopped");
        EXPECT_EQ(box.text.rfind(Out("sub\\b.txt") + "\r\n\r\nDamaged file: the setup will not run.", 0), 0u) << box.text;
        EXPECT_NE(box.text.find("Besch\303\244digte Datei"), std::string::npos);
        EXPECT_EQ(FilesIn(out_.Path()), std::vector<std::string>{}) << "the first file and the damaged one are gone";
    }

    // The same setups whole run as before, with or without checksums.
    EXPECT_EQ(Run(entries, kConfig + ChecksumSection(entries)), out_.Path() + "\\setup.exe /q <TD>");
    EXPECT_EQ(gExtraction.stopCode, 0u);
    EXPECT_EQ(ReadAll(Out("sub\\b.txt")), entries[1].content);
    EXPECT_EQ(gExtraction.checksums, nullptr) << "released with the run";
}

TEST_F(ExtractionTest, ArchiveCutShortInItsData) {
    const std::vector<TestEntry> entries = {{"a.txt", std::string(30000, 'a') + "end"}, {"b.txt", "b"}};
    std::string archive = archives_.Path() + "\\setup.exe";
    UseTestArchive(archive, WriteTestArchive(archive, entries, kConfig));
    HANDLE file = CreateFileA(archive.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    SetFilePointer(file, -40, nullptr, FILE_END);
    SetEndOfFile(file);
    CloseHandle(file);
    EXPECT_EQ(ExtractArchive(nullptr, Text(out_.Path().c_str()), ReadTestCatalog), "");
    EXPECT_EQ(gExtraction.stopCode, static_cast<uint32_t>(ERROR_FILE_CORRUPT));
    EXPECT_EQ(seams_.Boxes().back().text.rfind(Out("setup.ini"), 0), 0u) << "the configuration comes last and is cut";
    EXPECT_EQ(FilesIn(out_.Path()), std::vector<std::string>{});
}

TEST_F(ExtractionTest, UnwritableFileStopsASetupWithChecksums) {
    const std::vector<TestEntry> entries = {{"a.txt", "a"}, {"taken", "x"}};
    CreateDirectoryA(Out("taken").c_str(), nullptr);
    EXPECT_EQ(Run(entries, kConfig + ChecksumSection(entries)), "");
    EXPECT_EQ(gExtraction.stopCode, static_cast<uint32_t>(ERROR_WRITE_FAULT));
    EXPECT_EQ(seams_.Boxes().back().text.rfind(Out("taken") + "\r\n\r\nUnwritable file: the setup will not run.", 0), 0u);
    EXPECT_EQ(FilesIn(out_.Path()), std::vector<std::string>{});
}

// A failure report in the middle of the run takes back what was written.
// In a folder of its own, the folder goes too, although the run still
// held it open when the failure came.
TEST_F(ExtractionTest, FailureReportTakesBackTheRun) {
    for (const char* section : {"", "[sfxpack]\r\nOwnFolder=1\r\n"}) {
        SCOPED_TRACE(section);
        std::string message = ReportOf([&] {
            Run({{"a.txt", "a"}, {"file", std::string(5000, 'f')}, {"file\\inside.txt", "x"}}, kConfig + std::string(section));
        });
        EXPECT_EQ(message, "This is not a valid directory name.");
        EXPECT_EQ(FilesIn(out_.Path()), std::vector<std::string>{});
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(Out("sfx-*").c_str(), &found);
        EXPECT_EQ(search, INVALID_HANDLE_VALUE) << found.cFileName;
        if (search != INVALID_HANDLE_VALUE) FindClose(search);
        EXPECT_EQ(gExtraction.deleteList, nullptr);
    }
}

// Windows would try "C:\My.exe" first for "C:\My Temp\setup.exe /q": the
// program's path is quoted when it names an extracted file.
TEST_F(ExtractionTest, ProgramPathWithABlankIsQuoted) {
    const std::string blank = out_.Path() + "\\with blank";
    CreateDirectoryA(blank.c_str(), nullptr);
    const struct {
        const char* executable;
        const char* command;  // after the destination
    } cases[] = {
        {"setup.exe", "\"%s\\setup.exe\" /q"},
        {"my setup.exe", "\"%s\\my setup.exe\" /q"},
        {"setup.exe /x", "%s\\setup.exe /x /q"},  // carries its own arguments: no such file
        {"missing.exe", "%s\\missing.exe /q"},
    };
    for (const auto& c : cases) {
        std::string archive = archives_.Path() + "\\setup.exe";
        UseTestArchive(archive, WriteTestArchive(archive, {{"setup.exe", "MZ"}, {"my setup.exe", "MZ"}},
                                                 std::string("[VOLQ Configuration]\r\nParameters=/q\r\nExecutable=") +
                                                     c.executable + "\r\n"));
        std::string expected = c.command;
        expected.replace(expected.find("%s"), 2, blank);
        EXPECT_EQ(Extract(blank), expected) << c.executable;
    }
}

// A setup that asks for its own folder is extracted into a new one below
// the destination, which goes whole afterwards, read-only files and
// folders included.
TEST_F(ExtractionTest, OwnFolderIsNewAndGoesWhole) {
    const std::string configuration = std::string(kConfig) + "[sfxpack]\r\nOwnFolder=1\r\n";
    std::string command = Run({{"setup.exe", "MZ"}, {"sub\\locked.txt", "r", FILE_ATTRIBUTE_READONLY}}, configuration);
    std::string own = gExtensions.ownFolder;
    ASSERT_EQ(own.rfind(out_.Path() + "\\sfx-", 0), 0u) << own;
    EXPECT_EQ(command, own + "setup.exe /q <TD>");
    EXPECT_EQ(ReadAll(own + "sub\\locked.txt"), "r");
    EXPECT_EQ(DeleteList(), "") << "the list is in the own folder, not in the destination";
    EXPECT_EQ(ReadList(own + "$d$e$l$.lst"), own + "setup.exe\r\n" + own + "sub\\locked.txt\r\n");

    // A second run never takes the first one's folder.
    Run({{"setup.exe", "MZ"}}, configuration);
    std::string second = gExtensions.ownFolder;
    EXPECT_NE(second, own);
    RemoveOwnFolder();
    EXPECT_FALSE(Exists(second));
    strcpy(gExtensions.ownFolder, own.c_str());
    RemoveOwnFolder();
    EXPECT_FALSE(Exists(own));
    EXPECT_EQ(FilesIn(out_.Path()), std::vector<std::string>{});

    Run({{"setup.exe", "MZ"}});
    EXPECT_EQ(gExtensions.ownFolder[0], 0) << "a setup without the switch has no folder of its own";
}

// The program that has just ended may still hold a file of the own folder
// for a moment: the removal waits for it rather than leave the folder.
TEST_F(ExtractionTest, OwnFolderHeldForAMomentStillGoes) {
    Run({{"setup.exe", "MZ"}}, std::string(kConfig) + "[sfxpack]\r\nOwnFolder=1\r\n");
    std::string own = gExtensions.ownFolder;
    HANDLE held = CreateFileA((own + "setup.exe").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    HANDLE release = CreateThread(
        nullptr, 0,
        [](void* file) -> DWORD {
            Sleep(300);
            CloseHandle(file);
            return 0;
        },
        held, 0, nullptr);
    RemoveOwnFolder();
    WaitForSingleObject(release, INFINITE);
    CloseHandle(release);
    EXPECT_FALSE(Exists(own));
}

TEST_F(ExtractionTest, ListedReadOnlyFilesAreDeleted) {
    Run({{"locked.txt", "r", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE}, {"plain.txt", "p"}});
    ASSERT_TRUE(GetFileAttributesA(Out("locked.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
    DeleteListedFiles();
    EXPECT_EQ(FilesIn(out_.Path()), std::vector<std::string>{});
}

TEST_F(ExtractionTest, DirectoryFailures) {
    Run({{"file", "x"}});
    EXPECT_EQ(ReportOf([&] { Run({{"file\\inside.txt", "x"}}); }), "This is not a valid directory name.");
    EXPECT_EQ(ReportOf([&] { Run({{"a:b\\c.txt", "x"}}); }), "This is not a valid directory name.");
    EXPECT_EQ(ReportOf([&] { CreateDirectoryPath(Text("")); }), "This is not a valid directory name.");
}

TEST_F(ExtractionTest, TargetPaths) {
    const struct {
        const char* stored;
        bool useDirs;
        const char* relative;
    } cases[] = {
        {"sub\\dir\\a.txt", true, "sub\\dir\\a.txt"}, {"sub\\dir\\a.txt", false, "a.txt"},
        {"\\root.txt", true, "root.txt"},             {"\\\\two.txt", true, "\\two.txt"},
    };
    for (const auto& c : cases) {
        Text target = BuildTargetPath(Text(out_.Path().c_str()), Text(c.stored), c.useDirs);
        EXPECT_EQ(std::string(target.Data(), target.Length()), out_.Path() + "\\" + c.relative) << c.stored;
    }
    EXPECT_TRUE(IsDirectory(Text(Out("sub\\dir").c_str())));
    Text withBackslash = BuildTargetPath(Text((out_.Path() + "\\").c_str()), Text("x.txt"), true);
    EXPECT_EQ(std::string(withBackslash.CStr()), out_.Path() + "\\x.txt");
}

TEST_F(ExtractionTest, TargetThatCantBeCreatedIsSkippedAndTheNextEntryStillReads) {
    CreateDirectoryA(Out("taken").c_str(), nullptr);
    Run({{"taken", "x"}, {"next.txt", "next"}});
    EXPECT_TRUE(IsDirectory(Text(Out("taken").c_str())));
    EXPECT_EQ(ReadAll(Out("next.txt")), "next");
    EXPECT_EQ(DeleteList(), Out("next.txt") + "\r\n");
}

TEST_F(ExtractionTest, InvalidCatalogAndEmptyCatalog) {
    std::string archive = archives_.Path() + "\\bad.exe";
    std::ofstream(archive, std::ios::binary) << "MZ not an archive";
    UseTestArchive(archive, "2");
    EXPECT_EQ(ExtractArchive(nullptr, Text(out_.Path().c_str()), ReadTestCatalog), "");
    EXPECT_EQ(seams_.Boxes().back().caption, "Archive read error");
    EXPECT_EQ(EntryCount(), 0);

    std::ofstream(archive, std::ios::binary) << std::string("\x01\x00", 2);
    UseTestArchive(archive, "0");
    EXPECT_EQ(ExtractArchive(nullptr, Text(out_.Path().c_str()), ReadTestCatalog), "");
    EXPECT_FALSE(Exists(Out("$d$e$l$.lst"))) << "an empty catalog touches nothing";
}

// Whatever stands at a name the launcher uses changes nothing: the
// configuration is read from memory, and a delete list that can't be
// created new (another run's, or planted) sends the run to a folder of its
// own. What was planted stays as it was.
TEST_F(ExtractionTest, NamesPlantedInTheFolderChangeNothing) {
    const std::string evil = "[VOLQ Configuration]\r\nExecutable=..\\..\\evil.exe\r\n[sfxpack]\r\nOwnFolder=0\r\n";
    const struct {
        const char* what;
        const char* name;
        bool folder, held, ownFolder;
    } cases[] = {
        {"configuration file, held open", "setup.ini", false, true, false},
        {"configuration folder", "setup.ini", true, false, false},
        {"delete list file, held open", "$d$e$l$.lst", false, true, true},
        {"delete list folder", "$d$e$l$.lst", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReleaseDeleteList();
        DeleteFileA(Out("$d$e$l$.lst").c_str());
        const std::string planted = Out(c.name);
        if (c.folder) CreateDirectoryA(planted.c_str(), nullptr);
        else std::ofstream(planted, std::ios::binary) << evil;
        HANDLE held = c.held ? CreateFileA(planted.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)
                             : INVALID_HANDLE_VALUE;
        std::string archive = archives_.Path() + "\\setup.exe";
        UseTestArchive(archive, WriteTestArchive(archive, {{"setup.exe", "MZ"}, {"a.txt", "a"}}, kConfig));
        Text command = ExtractArchive(nullptr, Text(out_.Path().c_str()), ReadTestCatalog);
        std::string folder = c.ownFolder ? std::string(gExtensions.ownFolder) : out_.Path() + "\\";
        if (c.ownFolder) {
            EXPECT_EQ(folder.rfind(out_.Path() + "\\sfx-", 0), 0u) << folder;
        }
        EXPECT_EQ(std::string(command.CStr()), folder + "setup.exe /q <TD>");
        EXPECT_EQ(gExtraction.stopCode, 0u);
        EXPECT_EQ(ReadAll(folder + "a.txt"), "a");
        DeleteListedFiles();
        RemoveOwnFolder();
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        if (c.folder) {
            EXPECT_TRUE(IsDirectory(Text(planted.c_str())));
            RemoveDirectoryA(planted.c_str());
        } else {
            EXPECT_EQ(ReadAll(planted), evil);
            DeleteFileA(planted.c_str());
        }
        EXPECT_EQ(FilesIn(out_.Path()), std::vector<std::string>{});
    }
}

// A file that stands where an entry goes is replaced, never written
// through: another name of it (a hard link) keeps its content, and the
// clean-up puts the name back.
TEST_F(ExtractionTest, AHardLinkIsReplacedNotWrittenThrough) {
    const std::string victim = archives_.Path() + "\\victim.txt";
    std::ofstream(victim) << "keep";
    ASSERT_TRUE(CreateHardLinkA(Out("a.txt").c_str(), victim.c_str(), nullptr));
    Run({{"a.txt", "new"}});
    EXPECT_EQ(ReadAll(Out("a.txt")), "new");
    EXPECT_EQ(ReadAll(victim), "keep");
    DeleteListedFiles();
    EXPECT_EQ(ReadAll(Out("a.txt")), "keep");
    EXPECT_EQ(ReadAll(victim), "keep");
    DeleteFileA(Out("a.txt").c_str());
}

// The clean-up deletes the files the run created, not whatever has their
// names by then; and it deletes the list with them.
TEST_F(ExtractionTest, CleanUpDeletesOnlyTheFilesTheRunCreated) {
    Run({{"a.txt", "a"}, {"sub\\b.txt", "b"}});
    // Moved away rather than deleted, so that the new file can't take over
    // the old one's number, as a file system may do with a deleted file's.
    const std::string moved = archives_.Path() + "\\moved.txt";
    ASSERT_TRUE(MoveFileA(Out("a.txt").c_str(), moved.c_str()));
    std::ofstream(Out("a.txt")) << "someone else's";
    DeleteListedFiles();
    EXPECT_EQ(ReadAll(Out("a.txt")), "someone else's");
    EXPECT_FALSE(Exists(Out("sub\\b.txt")));
    EXPECT_FALSE(Exists(Out("$d$e$l$.lst")));
    EXPECT_EQ(gExtraction.deleteList, nullptr);
}

// The program starts and runs from the extraction folder by its path: until
// the clean-up, nothing can rename the folder away and put another with
// other files in its place.
TEST_F(ExtractionTest, TheFolderCantBeRenamedUntilTheCleanUp) {
    for (const char* configuration : {kConfig, "[VOLQ Configuration]\r\nExecutable=setup.exe\r\n[sfxpack]\r\nOwnFolder=1\r\n"}) {
        std::string command = Run({{"setup.exe", "MZ"}}, configuration);
        std::string folder = gExtensions.ownFolder[0] ? std::string(gExtensions.ownFolder, strlen(gExtensions.ownFolder) - 1)
                                                      : out_.Path();
        ASSERT_EQ(command.rfind(folder + "\\setup.exe", 0), 0u) << command;
        std::string moved = folder + "-moved";
        EXPECT_FALSE(MoveFileA(folder.c_str(), moved.c_str())) << folder;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << folder;
        DeleteListedFiles();
        RemoveOwnFolder();
        EXPECT_FALSE(Exists(moved));
    }
    EXPECT_EQ(FilesIn(out_.Path()), std::vector<std::string>{});
}

// The setup program may hold the list only for reading: it can neither
// change nor remove it, so the clean-up deletes what the run wrote.
TEST_F(ExtractionTest, TheListCanBeReadButNotChangedWhileTheRunHoldsIt) {
    Run({{"a.txt", "a"}});
    EXPECT_FALSE(DeleteFileA(Out("$d$e$l$.lst").c_str()));
    EXPECT_EQ(CreateFileA(Out("$d$e$l$.lst").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(DeleteList(), Out("a.txt") + "\r\n");
    DeleteListedFiles();
    EXPECT_EQ(FilesIn(out_.Path()), std::vector<std::string>{});
}

// An entry named by the short name of a file that stands there would
// replace that file: Windows refuses to create it (the run stops, the entry
// being unwritable), Wine creates a file of that name beside it. Either
// way the file keeps its content, also after the clean-up.
TEST_F(ExtractionTest, AShortNameNeverReplacesTheFileItNames) {
    std::ofstream(Out("long file name.txt")) << "keep";
    char shortPath[MAX_PATH];
    DWORD length = GetShortPathNameA(Out("long file name.txt").c_str(), shortPath, MAX_PATH);
    std::string shortName = std::string(shortPath, length).substr(out_.Path().size() + 1);
    if (length == 0 || shortName == "long file name.txt") GTEST_SKIP() << "no short names here";
    const std::vector<TestEntry> entries = {{shortName, "replaced"}};
    bool ran = !Run(entries, kConfig + ChecksumSection(entries)).empty();
    EXPECT_EQ(gExtraction.stopCode, ran ? 0u : static_cast<uint32_t>(ERROR_WRITE_FAULT));
    EXPECT_EQ(ReadAll(Out("long file name.txt")), "keep");
    DeleteListedFiles();
    EXPECT_EQ(ReadAll(Out("long file name.txt")), "keep");
}

// A run's own folder goes whole, whatever the setup program left in it:
// names that the code page would map onto "..\" are never followed out
// of it, and paths at the length limit go too.
TEST_F(ExtractionTest, OwnFolderGoesWithoutLeavingIt) {
    Run({{"setup.exe", "MZ"}}, std::string(kConfig) + "[sfxpack]\r\nOwnFolder=1\r\n");
    const std::string own = gExtensions.ownFolder;
    CreateDirectoryA(Out("outside").c_str(), nullptr);
    std::ofstream(Out("outside\\keep.txt")) << "keep";
    auto wide = [](const std::string& text) { return std::wstring(text.begin(), text.end()); };
    // Fullwidth dots and backslash, which best-fit mapping turns into "..\".
    const std::wstring sneaky = wide(own) + L"\xFF0E\xFF0E\xFF3Coutside";
    ASSERT_TRUE(CreateDirectoryW(sneaky.c_str(), nullptr));
    HANDLE inside = CreateFileW((sneaky + L"\\keep.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(inside, INVALID_HANDLE_VALUE);
    CloseHandle(inside);
    // A file whose path takes 259 characters, and a read-only one.
    const std::wstring deep = L"\\\\?\\" + wide(own) + std::wstring(200 - own.size(), L'd');
    ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
    const std::wstring longest = deep + L"\\" + std::wstring(259 - 201, L'f');
    ASSERT_EQ(longest.size() - 4, 259u);
    HANDLE file = CreateFileW(longest.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_READONLY, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);

    RemoveOwnFolder();
    EXPECT_FALSE(Exists(own));
    EXPECT_EQ(ReadAll(Out("outside\\keep.txt")), "keep");
}

// Run elevated, the own folder admits SYSTEM and the Administrators only,
// and nothing it inherits from the shared parent.
TEST_F(ExtractionTest, ElevatedOwnFolderAdmitsOnlySystemAndAdministrators) {
    seams_.RunElevated(false);
    EXPECT_EQ(OwnFolderSecurity(), nullptr);
    seams_.RunElevated(true);
    PSECURITY_DESCRIPTOR descriptor = OwnFolderSecurity();
    ASSERT_NE(descriptor, nullptr);
    char* sddl = nullptr;
    ASSERT_TRUE(ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor, SDDL_REVISION_1,
                                                                     DACL_SECURITY_INFORMATION, &sddl, nullptr));
    EXPECT_STREQ(sddl, "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)");
    LocalFree(sddl);
    // The folder is made with it, and the run goes on in it.
    std::string command = Run({{"setup.exe", "MZ"}}, std::string(kConfig) + "[sfxpack]\r\nOwnFolder=1\r\n");
    EXPECT_EQ(command, std::string(gExtensions.ownFolder) + "setup.exe /q <TD>");
    DeleteListedFiles();
    RemoveOwnFolder();
}

// TEMP set to a folder that is no temporary folder: a run takes a folder
// of its own inside it rather than mix its files with the system's.
TEST_F(ExtractionTest, FoldersThatAreNoTemporaryFolder) {
    auto variable = [](const char* name) {
        char buffer[MAX_PATH];
        return std::string(buffer, GetEnvironmentVariableA(name, buffer, MAX_PATH));
    };
    char windows[MAX_PATH], system[MAX_PATH];
    std::string windowsDir(windows, GetWindowsDirectoryA(windows, MAX_PATH));
    std::string systemDir(system, GetSystemDirectoryA(system, MAX_PATH));
    const struct {
        std::string folder;
        bool temporary;
    } cases[] = {
        {"C:\\", false},
        {windowsDir, false},
        {windowsDir + "\\", false},
        {systemDir, false},
        {variable("USERPROFILE"), false},
        {variable("ProgramFiles"), false},
        {variable("TEMP"), true},
        {out_.Path(), true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsTemporaryFolder(Text(c.folder.c_str())), c.temporary) << c.folder;
}

// The launcher and the builder's list and test commands read the builder's
// section by one rule: on a malformed section they agree whether the setup
// passes its checks.
TEST_F(ExtractionTest, LauncherAndBuilderAgreeOnMalformedSections) {
    const std::vector<TestEntry> entries = {{"a.txt", "alpha"}, {"b.txt", "bee"}};
    const std::string good = ChecksumSection(entries);
    const std::string crcs = good.substr(good.find("CRC1"));
    const std::string sections[] = {
        "",
        good,
        "[sfxpack]\r\nChecksums=-7\r\n" + crcs,
        "[sfxpack]\r\nChecksums=-7\r\n",
        "[sfxpack]\r\nChecksums=x\r\n",
        "[sfxpack]\r\nChecksums=\r\n",
        "[sfxpack]\r\nChecksums=1\r\n" + crcs,
        "[sfxpack]\r\nChecksums=2\r\n[sfxpack]\r\n" + crcs,
        "[sfxpack]\r\nExitCode=1\r\n[sfxpack]\r\nChecksums=2\r\nCRC1=$0\r\n",
        good + "[sfxpack]\r\nCRC1=$0\r\n",
        "[sfxpack]\r\nChecksums=2\r\nCRC1=$0\r\n" + crcs,
        "[sfxpack]\r\nChecksums=2\r\nCRC01=$0\r\n" + crcs,
        "[ SFXPACK ]\r\nchecksums = 2 \r\n" + crcs,
    };
    for (const std::string& section : sections) {
        SCOPED_TRACE(section);
        seams_.Answer({});
        std::string configuration = kConfig + section;
        bool launcherRuns = !Run(entries, configuration).empty() && gExtraction.stopCode == 0;
        SetupConfiguration read = ReadConfiguration(configuration, entries.size());
        bool builderPasses = !read.hasChecksums || (read.checksums[0] == CrcOf(entries[0].content) &&
                                                    read.checksums[1] == CrcOf(entries[1].content));
        EXPECT_EQ(launcherRuns, builderPasses);
    }
}

}  // namespace
