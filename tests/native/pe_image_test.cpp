#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pack/dos_program.h"
#include "pack/import_lookup.h"
#include "pack/pe_image.h"
#include "pack/pe_layout.h"
#include "pack/pe_resources.h"

namespace {

[[maybe_unused]] std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class LauncherImageTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
#ifndef SFX_LAUNCHER_DIR
        GTEST_SKIP() << "the launchers were not built with this configuration";
#else
        image_ = ReadFile(std::string(SFX_LAUNCHER_DIR) + "/" + GetParam());
        if (image_.empty()) GTEST_SKIP() << GetParam() << " is not built";
#endif
    }
    std::vector<uint8_t> image_;
};

TEST_P(LauncherImageTest, StringOneHoldsTheImageLength) {
    StringResourceSlot slot;
    ASSERT_TRUE(FindStringResource(image_.data(), image_.size(), kArchiveOffsetString, &slot));
    char digits[16];
    ASSERT_TRUE(ReadAsciiString(image_.data(), slot, digits, sizeof digits));
    EXPECT_EQ(std::string(digits), std::string(9 - std::to_string(image_.size()).size(), '0') +
                                        std::to_string(image_.size()));
}

// The post-link step writes the checksum after the length, so it covers the
// stub as shipped.
TEST_P(LauncherImageTest, TheChecksumCoversTheStampedImage) {
    std::vector<uint8_t> image = image_;
    UpdateChecksum(&image);
    EXPECT_EQ(image, image_);
}

TEST_P(LauncherImageTest, EveryCutImageIsRefusedOrStaysInBounds) {
    for (size_t size = 0; size < image_.size(); size += size < 4096 ? 1 : 61) {
        StringResourceSlot slot;
        if (FindStringResource(image_.data(), size, kArchiveOffsetString, &slot)) {
            EXPECT_LE(slot.offset + 2 * slot.length, size);
        }
    }
}

TEST_P(LauncherImageTest, TheHeadersNameTheVersionThatBuiltIt) {
    EXPECT_EQ(ReadHeaderNote(image_.data(), image_.size()), std::string(kBuiltByPrefix) + SFX_VERSION);
}

// The loader reads the names from the address tables: every descriptor
// names one, none names a lookup table, and no section is left for one.
TEST_P(LauncherImageTest, ImportsComeWithoutLookupTables) {
    pe::Layout l = pe::Layout::Of(image_);
    pe::Bytes b(image_);
    uint32_t importRva = b.U32(l.Directory(1));
    size_t header = l.Section(pe::SectionHolding(image_, l, importRva));
    size_t descriptor = b.U32(header + 20) + (importRva - b.U32(header + 12));
    int libraries = 0;
    for (; b.U32(descriptor + 12) != 0; descriptor += 20, ++libraries) {
        EXPECT_EQ(b.U32(descriptor), 0u);
        uint32_t addressRva = b.U32(descriptor + 16);
        size_t address = b.U32(header + 20) + (addressRva - b.U32(header + 12));
        EXPECT_NE(b.U32(address), 0u) << "library " << libraries << " imports nothing by name";
    }
    EXPECT_EQ(libraries, 5);
    // The last section now holds the relocations: a second drop refuses.
    std::vector<uint8_t> image = image_;
    EXPECT_THROW(DropImportLookupTable(&image), std::runtime_error);
}

// The i686 stub's headers fit one file-alignment unit once its DOS program
// is gone; a second drop finds nothing left to gain.
TEST_P(LauncherImageTest, HeadersTakeNoUnitTheyDoNotNeed) {
    pe::Layout l = pe::Layout::Of(image_);
    pe::Bytes b(image_);
    size_t needed = l.Section(l.sectionCount) + kHeaderNoteRoom;
    EXPECT_EQ(b.U32(l.optional + 60), pe::AlignUp(static_cast<uint32_t>(needed), l.fileAlignment));
    std::vector<uint8_t> image = image_;
    DropDosProgram(&image);
    EXPECT_EQ(image, image_);
}

INSTANTIATE_TEST_SUITE_P(BothLaunchers, LauncherImageTest,
                         ::testing::Values("launcher-i686.exe", "launcher-x86_64.exe"));

TEST(WriteDecimalString, FillsTheSlotWithLeadingZeros) {
    std::vector<uint8_t> bytes(18, 0xEE);
    StringResourceSlot slot{0, 9};
    ASSERT_TRUE(WriteDecimalString(bytes.data(), slot, 47616));
    char digits[10];
    ASSERT_TRUE(ReadAsciiString(bytes.data(), slot, digits, sizeof digits));
    EXPECT_STREQ(digits, "000047616");
    EXPECT_FALSE(WriteDecimalString(bytes.data(), slot, 1000000000));
}

// Headers padded to 1024 bytes, as the launchers' are: PE header at 0x40, a
// PE32 optional header of 224 bytes, `sections` entries in the table.
std::vector<uint8_t> PaddedHeaders(size_t sections) {
    std::vector<uint8_t> image(0x400, 0);
    image[0] = 'M';
    image[1] = 'Z';
    image[0x3C] = 0x40;
    memcpy(&image[0x40], "PE\0\0", 4);
    image[0x46] = static_cast<uint8_t>(sections);
    image[0x54] = 224;                    // SizeOfOptionalHeader
    image[0x58] = 0x0b, image[0x59] = 1;  // PE32
    image[0x58 + 60 + 1] = 0x04;          // SizeOfHeaders 0x400
    return image;
}

TEST(HeaderNote, WrittenIntoThePaddingAndReadBack) {
    std::vector<uint8_t> image = PaddedHeaders(5);
    EXPECT_EQ(ReadHeaderNote(image.data(), image.size()), "");
    ASSERT_TRUE(WriteHeaderNote(image.data(), image.size(), "built by sfxpack 1.2.3"));
    EXPECT_EQ(ReadHeaderNote(image.data(), image.size()), "built by sfxpack 1.2.3");
    EXPECT_EQ(image.size(), 0x400u);
    EXPECT_EQ(image[0x400 - kHeaderNoteRoom - 1], 0);
}

TEST(HeaderNote, NeverOverwritesOrReadsWhatIsNoNote) {
    struct Case {
        const char* what;
        size_t sections;
        size_t dirtyAt;  // a non-zero byte planted there, 0 for none
        size_t noteLength;
        bool writes;
    } cases[] = {
        {"room for it", 5, 0, 30, true},
        {"the longest that fits", 5, 0, kHeaderNoteRoom - 1, true},
        {"too long", 5, 0, kHeaderNoteRoom, false},
        {"the section table reaches into its room", 17, 0, 10, false},
        {"something else lies there", 5, 0x400 - 5, 10, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> image = PaddedHeaders(c.sections);
        if (c.dirtyAt) image[c.dirtyAt] = 0x7F;
        std::vector<uint8_t> before = image;
        std::string note(c.noteLength, 'n');
        EXPECT_EQ(WriteHeaderNote(image.data(), image.size(), note), c.writes) << c.what;
        if (!c.writes) {
            EXPECT_EQ(image, before) << c.what;
        }
        EXPECT_EQ(ReadHeaderNote(image.data(), image.size()), c.writes ? note : "") << c.what;
    }
    // Cut short, or bytes that are not text: no note.
    std::vector<uint8_t> image = PaddedHeaders(5);
    ASSERT_TRUE(WriteHeaderNote(image.data(), image.size(), "built by sfxpack 1.2.3"));
    EXPECT_EQ(ReadHeaderNote(image.data(), 0x3FF), "");
    image[0x400 - kHeaderNoteRoom + 3] = 0x07;
    EXPECT_EQ(ReadHeaderNote(image.data(), image.size()), "");
}

// An image as the linker leaves it: DOS program up to 0x80, a PE32
// optional header, `sections` sections of one unit each behind headers of
// two units, each filled with its own number.
std::vector<uint8_t> LinkedImage(size_t sections) {
    std::vector<uint8_t> image(0x400 + 0x200 * sections, 0);
    image[0] = 'M';
    image[1] = 'Z';
    image[0x3C] = 0x80;
    memcpy(&image[0x40], "DOS program", 11);
    memcpy(&image[0x80], "PE\0\0", 4);
    image[0x86] = static_cast<uint8_t>(sections);
    image[0x94] = 224;                    // SizeOfOptionalHeader
    const size_t optional = 0x98;
    image[optional] = 0x0b, image[optional + 1] = 1;
    pe::Put32(image, optional + 32, 0x1000);  // SectionAlignment
    pe::Put32(image, optional + 36, 0x200);   // FileAlignment
    pe::Put32(image, optional + 60, 0x400);   // SizeOfHeaders
    pe::Put32(image, optional + 92, 16);      // NumberOfRvaAndSizes
    for (size_t i = 0; i < sections; ++i) {
        size_t header = optional + 224 + 40 * i;
        pe::Put32(image, header + 8, 0x200);
        pe::Put32(image, header + 12, static_cast<uint32_t>(0x1000 * (i + 1)));
        pe::Put32(image, header + 16, 0x200);
        pe::Put32(image, header + 20, static_cast<uint32_t>(0x400 + 0x200 * i));
        std::fill(image.begin() + 0x400 + 0x200 * i, image.begin() + 0x600 + 0x200 * i, static_cast<uint8_t>(i + 1));
    }
    return image;
}

TEST(DropDosProgram, HeadersMoveUpAndTheSectionsFollow) {
    std::vector<uint8_t> image = LinkedImage(4);
    std::vector<uint8_t> linked = image;
    DropDosProgram(&image);
    ASSERT_EQ(image.size(), linked.size() - 0x200);
    pe::Layout l = pe::Layout::Of(image);
    pe::Bytes b(image);
    EXPECT_EQ(b.U32(0x3C), 0x40u);
    EXPECT_EQ(b.U32(l.optional + 60), 0x200u);
    // The headers are the linker's, moved up over the DOS program.
    EXPECT_TRUE(std::equal(linked.begin() + 0x80, linked.begin() + 0x80 + 24 + 60, image.begin() + 0x40));
    EXPECT_TRUE(std::all_of(image.begin() + 0x40 + 24 + 224 + 4 * 40, image.begin() + 0x200, [](uint8_t c) { return c == 0; }));
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(b.U32(l.Section(i) + 12), 0x1000 * (i + 1)) << "addresses in memory stay";
        uint32_t raw = b.U32(l.Section(i) + 20);
        EXPECT_EQ(raw, 0x200 + 0x200 * i);
        EXPECT_TRUE(std::equal(image.begin() + raw, image.begin() + raw + 0x200, linked.begin() + 0x400 + 0x200 * i));
    }
    // The note still fits behind the table.
    ASSERT_TRUE(WriteHeaderNote(image.data(), image.size(), "built by sfxpack 1.2.3"));
    EXPECT_EQ(ReadHeaderNote(image.data(), image.size()), "built by sfxpack 1.2.3");
}

TEST(DropDosProgram, LeavesWhatGainsNothingAndRefusesOtherFileOffsets) {
    // Six sections need the two units with or without the DOS program.
    std::vector<uint8_t> image = LinkedImage(6);
    std::vector<uint8_t> linked = image;
    DropDosProgram(&image);
    EXPECT_EQ(image, linked);
    // A signature or debug data would be left pointing at moved bytes.
    for (int directory : {4, 6}) {
        image = LinkedImage(4);
        pe::Put32(image, 0x98 + 96 + 8 * directory, 0x600);
        linked = image;
        EXPECT_THROW(DropDosProgram(&image), std::runtime_error) << "directory " << directory;
        EXPECT_EQ(image, linked);
    }
}

// Stubs with more padding wrote the note further from the end of the
// headers; their setups still say who built them.
TEST(HeaderNote, FoundWhereEarlierStubsKeptIt) {
    std::vector<uint8_t> image = PaddedHeaders(5);
    memcpy(&image[0x400 - 48], "built by sfxpack 0.9.0", 22);
    EXPECT_EQ(ReadHeaderNote(image.data(), image.size()), "built by sfxpack 0.9.0");
}

}  // namespace
