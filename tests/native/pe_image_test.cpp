#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

}  // namespace
