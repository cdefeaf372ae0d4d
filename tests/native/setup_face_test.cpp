/*
 * Tests the packer's editing of launcher stubs: reading and rewriting the resource section, adding
 * icons, branding the progress window, marking the /sfx: switches, filling version information and
 * checking window texts. Most tests load a built launcher through Launcher and skip when it
 * returns nothing. They then check that what ReadResources, ReadDialogTemplate or ReadFace gives
 * back matches what was written. Ico builds small synthetic icon files so that damaged variants
 * can be made by changing single bytes. SectionTable rewrites section headers in place, so the
 * refusal tests can build PE layouts the resource rewrite must not touch, and then check that the
 * input is left unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "pack/dialog_template.h"
#include "pack/file_io.h"
#include "pack/little_endian.h"
#include "pack/pe_image.h"
#include "pack/pe_resources.h"
#include "pack/setup_face.h"
#include "tests/native/temp_tree.h"

namespace {

// Gives the named launcher's bytes from the folder fixed at compile time. It gives an empty vector
// when that macro is undefined or the read throws, and every caller skips on empty.
std::vector<uint8_t> Launcher(const char* name) {
#ifdef SFX_LAUNCHER_DIR
    try {
        return ReadWholeFile(std::string(SFX_LAUNCHER_DIR) + "/" + name);
    } catch (const std::exception&) {
    }
#endif
    return {};
}

// An .ico file of `count` images of `bytes` bytes each, bitmap headers.
std::vector<uint8_t> Ico(int count, uint32_t bytes) {
    // This is the .ico header: a reserved word, the type word (1 for an icon, 2 for a cursor) and
    // the image count. The count is stored only as a low byte, so more than 255 images would not
    // fit.
    std::vector<uint8_t> ico = {0, 0, 1, 0, static_cast<uint8_t>(count), 0};
    for (int i = 0; i < count; ++i) {
        // Images follow the 6-byte header and the 16-byte directory entries back to back. For
        // Ico(2, 64), image 0 starts at 38 and image 1 at 102, and the file is 166 bytes long.
        uint32_t offset = 6 + 16 * count + bytes * i;
        std::vector<uint8_t> entry = {16, 16, 0, 0, 1, 0, 32, 0};
        for (uint32_t v : {bytes, offset})
            for (int k = 0; k < 4; ++k) entry.push_back(static_cast<uint8_t>(v >> (8 * k)));
        ico.insert(ico.end(), entry.begin(), entry.end());
    }
    for (int i = 0; i < count; ++i) {
        // Each image is filled with its own index, so the images differ. Its first four bytes are
        // then overwritten with 40 little-endian, which is the size field the reader checks for a
        // bitmap header.
        std::vector<uint8_t> image(bytes, static_cast<uint8_t>(i));
        image[0] = 40, image[1] = image[2] = image[3] = 0;  // BITMAPINFOHEADER size
        ico.insert(ico.end(), image.begin(), image.end());
    }
    return ico;
}

// Each damaged icon must throw a runtime_error whose text holds the case's reason, and the good
// one must be accepted. With count 2, 6 + 32 is the first image's first byte, and 240 lies beyond
// the 166-byte file.
TEST(SetupFace, DamagedIconsGetAClearError) {
    std::vector<uint8_t> good = Ico(2, 64);
    // Dropping 10 bytes leaves 156, so image 2 (bytes 102 to 166) runs past the end while image 1
    // still fits.
    std::vector<uint8_t> cut(good.begin(), good.end() - 10);
    std::vector<uint8_t> noImages = Ico(0, 0);
    std::vector<uint8_t> cursor = good;
    cursor[2] = 2;
    std::vector<uint8_t> outside = good;
    outside[6 + 12] = 0xF0;  // first image's offset far beyond the end
    std::vector<uint8_t> garbage = good;
    garbage[6 + 32] = 'X';  // the first image's header is no bitmap header
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;  // empty: accepted
    } cases[] = {
        {"good", good, ""},
        {"empty", {}, "no icon header"},
        {"a cursor", cursor, "no icon header"},
        {"no images", noImages, "holds no image"},
        {"cut short", cut, "image 2 lies outside the file"},
        {"offset outside", outside, "image 1 lies outside the file"},
        {"not a bitmap", garbage, "image 1 is neither a bitmap nor PNG"},
        {"directory cut", std::vector<uint8_t>(good.begin(), good.begin() + 12), "directory is cut short"},
    };
    for (const auto& c : cases) {
        ResourceTree tree;
        try {
            AddIcon(&tree, c.bytes);
            // Reaching this line means AddIcon accepted the bytes, so only a case whose reason is
            // empty may get here.
            EXPECT_STREQ(c.reason, "") << c.what;
            EXPECT_EQ(tree.size(), 3u) << "two images and their group";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << c.what << ": " << error.what();
            // find("") always succeeds, so without this check a throw on the good icon would pass
            // unnoticed.
            EXPECT_NE(*c.reason, 0) << c.what << ": " << error.what();
        }
    }
}

// The writer gives back what the reader took, for both launchers, with the
// section grown; the image stays one a loader can map (checked under Wine).
TEST(SetupFace, ResourcesReadBackAfterTheSectionGrows) {
    // Both launchers are run, so both image layouts go through the rewrite.
    for (const char* name : {"launcher-i686.exe", "launcher-x86_64.exe"}) {
        std::vector<uint8_t> stub = Launcher(name);
        if (stub.empty()) GTEST_SKIP() << "the launchers are not built";
        ResourceTree tree = ReadResources(stub);
        ASSERT_GE(tree.size(), 2u) << name;
        // Three 5000-byte images add at least 15000 bytes of data, which is why the image must
        // grow by more than 14000.
        AddIcon(&tree, Ico(3, 5000));
        std::vector<uint8_t> edited = stub;
        ReplaceResources(&edited, tree);
        EXPECT_GT(edited.size(), stub.size() + 14000) << name;
        EXPECT_EQ(ReadResources(edited), tree) << name;
        StringResourceSlot slot;
        // The archive offset string must still be found after the section has moved and grown.
        EXPECT_TRUE(FindStringResource(edited.data(), edited.size(), kArchiveOffsetString, &slot)) << name;
        // Written twice, the same bytes.
        std::vector<uint8_t> again = edited;
        // Rewriting the same tree into an already rewritten image must give identical bytes, so
        // the writer's output depends only on the tree.
        ReplaceResources(&again, tree);
        EXPECT_EQ(again, edited) << name;
    }
}

// The progress window's template reads back to the same bytes; branded,
// only its three texts change: the launcher finds the same controls at the
// same places and sizes.
TEST(SetupFace, BrandingChangesOnlyTheWindowsTexts) {
    for (const char* name : {"launcher-i686.exe", "launcher-x86_64.exe"}) {
        std::vector<uint8_t> stub = Launcher(name);
        if (stub.empty()) GTEST_SKIP() << "the launchers are not built";
        // This key is the dialog type with the name VXPROGRESSCLASS and language 0, which is the
        // progress window the launcher shows.
        const ResourceKey dialogKey{ResourceId{kResourceDialog, {}}, ResourceId{0, u"VXPROGRESSCLASS"}, 0};
        const std::vector<uint8_t> original = ReadResources(stub).at(dialogKey);
        // The template parser and writer must round-trip the stub's own bytes before any branding
        // comparison means anything.
        EXPECT_EQ(WriteDialogTemplate(ReadDialogTemplate(original)), original) << name;

        SetupFace face;
        face.title = "\xE6\x97\xA5\xE6\x9C\xAC Setup";  // 日本 Setup
        face.heading = "Installing Fish & Chips \xCE\xA9";
        face.cancelText = "Stop";
        ASSERT_TRUE(DressStub(&stub, face)) << name;
        DialogTemplate branded = ReadDialogTemplate(ReadResources(stub).at(dialogKey));
        DialogTemplate expected = ReadDialogTemplate(original);
        expected.caption = u"\u65E5\u672C Setup";
        for (DialogItem& item : expected.items) {
            // The heading's '&' is expected doubled, so the static text shows it rather than
            // taking it as a mnemonic prefix. Every other field of the template stays as it was.
            if (item.id == 0xFFFF) item.text = {0, u"Installing Fish && Chips \u03A9"};
            if (item.id == 3) item.text = {0, u"Stop"};
        }
        // Comparing the written bytes rather than the structures also catches differences the
        // structures' comparison might not see.
        EXPECT_EQ(WriteDialogTemplate(branded), WriteDialogTemplate(expected)) << name;
        // ReadFace gives back the UTF-8 texts as they were given, with the ampersand single again.
        FaceSummary summary = ReadFace(stub);
        EXPECT_EQ(summary.title, face.title);
        EXPECT_EQ(summary.heading, face.heading);
        EXPECT_EQ(summary.cancelText, face.cancelText);
    }
}

// The launcher takes its /sfx: switches only when its string 2 holds a
// text: the builder writes one unless told not to, and leaves string 1,
// the archive offset, where the launcher reads it.
TEST(SetupFace, SwitchesAreMarkedBesideTheArchiveOffset) {
    for (const char* name : {"launcher-i686.exe", "launcher-x86_64.exe"}) {
        std::vector<uint8_t> stub = Launcher(name);
        if (stub.empty()) GTEST_SKIP() << "the launchers are not built";
        StringResourceSlot slot;
        // A bare launcher has no string 2, or an empty one, so it does not take the switches.
        EXPECT_FALSE(FindStringResource(stub.data(), stub.size(), 2, &slot) && slot.length > 0) << name;
        EXPECT_FALSE(ReadFace(stub).switches) << name;

        SetupFace off;
        off.switches = false;
        std::vector<uint8_t> untouched = stub;
        // Here DressStub has nothing to write: it returns false and leaves every byte alone.
        EXPECT_FALSE(DressStub(&untouched, off)) << name;
        EXPECT_EQ(untouched, stub) << name;

        // A default SetupFace writes the switch marker.
        ASSERT_TRUE(DressStub(&stub, SetupFace{})) << name;
        char text[16];
        ASSERT_TRUE(FindStringResource(stub.data(), stub.size(), 2, &slot)) << name;
        ASSERT_TRUE(ReadAsciiString(stub.data(), slot, text, sizeof text)) << name;
        EXPECT_STREQ(text, "/sfx:") << name;
        ASSERT_TRUE(FindStringResource(stub.data(), stub.size(), kArchiveOffsetString, &slot)) << name;
        ASSERT_TRUE(ReadAsciiString(stub.data(), slot, text, sizeof text)) << name;
        // The offset string holds nine digits, zero-padded, equal to the stub's size, because the
        // archive will start right behind it. A 123456-byte stub reads "000123456".
        EXPECT_EQ(std::string(text), std::string(9 - std::to_string(stub.size()).size(), '0') + std::to_string(stub.size()))
            << name;
        EXPECT_TRUE(ReadFace(stub).switches) << name;
    }
}

// The version strings and the fixed binary versions Explorer shows: a
// version not given takes the other's, and 1.0.0.0 without either.
TEST(SetupFace, EachVersionStandsInForTheOther) {
    std::vector<uint8_t> stub = Launcher("launcher-i686.exe");
    if (stub.empty()) GTEST_SKIP() << "the launchers are not built";
    const struct {
        std::vector<std::pair<std::string, std::string>> given;
        const char *fileVersion, *productVersion;
        // Each high word is major << 16 | minor and each low word is build << 16 | revision. For
        // example, "4.2.1" gives 0x00040002 and 0x00010000, with missing parts read as 0.
        uint32_t fixed[4];  // file high and low, product high and low
    } cases[] = {
        {{{"ProductName", "Acme"}}, "1.0.0.0", "1.0.0.0", {0x00010000, 0, 0x00010000, 0}},
        {{{"ProductVersion", "2.1"}}, "2.1", "2.1", {0x00020001, 0, 0x00020001, 0}},
        {{{"FileVersion", "4.2.1"}}, "4.2.1", "4.2.1", {0x00040002, 0x00010000, 0x00040002, 0x00010000}},
        {{{"ProductVersion", "2"}, {"FileVersion", "3.0.0.9"}}, "3.0.0.9", "2", {0x00030000, 9, 0x00020000, 0}},
    };
    for (const auto& c : cases) {
        SetupFace face;
        face.versionInfo = c.given;
        face.outputName = "setup.exe";
        std::vector<uint8_t> dressed = stub;
        ASSERT_TRUE(DressStub(&dressed, face));
        // The trace names only the first given pair, which is enough to tell the cases apart.
        SCOPED_TRACE(c.given[0].first + "=" + c.given[0].second);
        std::vector<std::pair<std::string, std::string>> strings = ReadFace(dressed).versionStrings;
        EXPECT_NE(std::find(strings.begin(), strings.end(), std::pair<std::string, std::string>("FileVersion", c.fileVersion)),
                  strings.end());
        EXPECT_NE(std::find(strings.begin(), strings.end(),
                            std::pair<std::string, std::string>("ProductVersion", c.productVersion)),
                  strings.end());
        std::vector<uint8_t> version;
        // The last resource of the version type is kept.
        for (const auto& [key, bytes] : ReadResources(dressed)) {
            if (key.type.number == kResourceVersion) version = bytes;
        }
        // VS_FIXEDFILEINFO: its signature, its structure's version, then the four.
        const uint8_t signature[] = {0xBD, 0x04, 0xEF, 0xFE};
        auto at = std::search(version.begin(), version.end(), std::begin(signature), std::end(signature));
        // The signature plus the structure version and the four fixed words take 24 bytes. Reading
        // past the resource would be undefined, so the assertion stops the case first.
        ASSERT_LE(at + 24, version.end());
        for (int i = 0; i < 4; ++i) EXPECT_EQ(ReadLe32(&*at + 8 + 4 * i), c.fixed[i]) << i;
    }
}

// Texts that would not show whole, or not on one line, are refused with the
// reason; the stub's own texts fit.
TEST(SetupFace, WindowTextsThatWouldNotFitAreRefused) {
    // The limits named in the messages come from the stub's own controls. Each length pair shows
    // the edge: 25 W fit in the caption but 30 do not, and 49 'a' fit on the heading line but 50
    // do not.
    std::vector<uint8_t> stub = Launcher("launcher-i686.exe");
    if (stub.empty()) GTEST_SKIP() << "the launchers are not built";
    const struct {
        WindowText which;
        std::string text;
        const char* problem;  // "": accepted
    } cases[] = {
        {WindowText::kTitle, "Varimo Setup", ""},
        {WindowText::kHeading, "Preparing Setup .... | Setup wird vorbereitet ....", ""},
        {WindowText::kCancel, "cancel | Abbruch", ""},
        {WindowText::kTitle, std::string(25, 'W'), ""},
        {WindowText::kTitle, std::string(30, 'W'), "the window's caption holds 177"},
        {WindowText::kHeading, std::string(49, 'a'), ""},
        {WindowText::kHeading, std::string(50, 'a'), "the window's line of text holds 198"},
        {WindowText::kHeading, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", ""},
        {WindowText::kCancel, std::string(8 * 3, '\xE8') , "not UTF-8"},
        {WindowText::kCancel, "\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\xB3\xE3\x82\xBB\xE3\x83\xAB", ""},  // キャンセル
        {WindowText::kCancel, "Abbrechen und schliessen", "the Cancel button holds 59"},
        {WindowText::kHeading, "two\nlines", "a control character"},
        {WindowText::kTitle, "tab\tstop", "a control character"},
        {WindowText::kTitle, "c1 \xC2\x9B", "a control character"},
    };
    for (const auto& c : cases) {
        // An empty result means the text is accepted. Otherwise the problem text must contain the
        // expected phrase.
        std::string problem = WindowTextProblem(stub, c.which, c.text);
        if (!*c.problem) EXPECT_EQ(problem, "") << c.text;
        else EXPECT_NE(problem.find(c.problem), std::string::npos) << c.text << ": " << problem;
    }
}

TEST(SetupFace, ImagesThatCantBeEditedAreRefused) {
    std::vector<uint8_t> stub = Launcher("launcher-i686.exe");
    if (stub.empty()) GTEST_SKIP() << "the launchers are not built";
    ResourceTree tree = ReadResources(stub);
    std::vector<uint8_t> withArchive = stub;
    // A single byte after the last section stands for an appended archive, and the rewrite must
    // refuse it.
    withArchive.push_back(0x01);
    EXPECT_THROW(ReplaceResources(&withArchive, tree), std::runtime_error) << "bytes after the last section";
    // One hundred bytes cannot hold the PE headers, so reading the resources must throw.
    std::vector<uint8_t> notAnImage(stub.begin(), stub.begin() + 100);
    EXPECT_THROW(ReadResources(notAnImage), std::runtime_error);
    SetupFace face;
    // Version strings are refused with five parts, with a part above 65535 (each part fills 16
    // bits of the fixed words), or with an empty part.
    face.versionInfo = {{"FileVersion", "1.2.3.4.5"}};
    EXPECT_THROW(DressStub(&stub, face), std::runtime_error);
    face.versionInfo = {{"FileVersion", "70000"}};
    EXPECT_THROW(DressStub(&stub, face), std::runtime_error);
    face.versionInfo = {{"FileVersion", "1..2"}};
    EXPECT_THROW(DressStub(&stub, face), std::runtime_error);
}

// The section table of a launcher, to move sections around in the file.
struct SectionTable {
    // The PE header offset is read from 0x3c. The section table follows the 4-byte signature, the
    // 20-byte file header and the optional header, whose size sits at pe + 20, and the section
    // count sits at pe + 6.
    explicit SectionTable(std::vector<uint8_t>* image) : image(*image) {
        uint32_t pe = ReadLe32(&image->at(0x3c));
        first = pe + 24 + ReadLe16(&image->at(pe + 20));
        count = ReadLe16(&image->at(pe + 6));
    }
    // The index of the section named `name`.
    size_t Find(const char* name) const {
        // Section names fill 8 bytes and need not end in NUL, so strncmp compares at most 8 bytes.
        for (size_t i = 0; i < count; ++i)
            if (strncmp(reinterpret_cast<const char*>(&image[first + 40 * i]), name, 8) == 0) return i;
        // An unknown name fails the test but returns section 0, so the case still runs on some
        // section.
        ADD_FAILURE() << "no section " << name;
        return 0;
    }
    // Each section header is 40 bytes long, with the size of its raw data at byte 16 and the
    // offset of that data at byte 20.
    uint32_t Raw(size_t i) const { return ReadLe32(&image[first + 40 * i + 20]); }
    uint32_t RawSize(size_t i) const { return ReadLe32(&image[first + 40 * i + 16]); }
    void Place(size_t i, uint32_t raw, uint32_t rawSize) {
        WriteLe32(&image[first + 40 * i + 20], raw);
        WriteLe32(&image[first + 40 * i + 16], rawSize);
    }
    // The table refers to the caller's vector, so edits land in it directly and the table must not
    // outlive it. Only the constructor's reads are bounds-checked.
    std::vector<uint8_t>& image;
    size_t first, count;
};

// Layouts that the rewrite would break (it keeps the file up to the
// resources' data, moves what lies behind and pads the resources to the file
// alignment), though they end with their last section: each is refused
// before anything is written.
TEST(SetupFace, LayoutsTheRewriteWouldBreakAreRefused) {
    const std::vector<uint8_t> stub = Launcher("launcher-i686.exe");
    if (stub.empty()) GTEST_SKIP() << "the launchers are not built";
    const ResourceTree tree = ReadResources(stub);
    const struct {
        const char* what;
        void (*edit)(SectionTable&);
    } cases[] = {
        {"the resources' data inside the section table",
         [](SectionTable& t) { t.Place(t.Find(".rsrc"), static_cast<uint32_t>(t.first + 11), t.RawSize(t.Find(".rsrc"))); }},
        {"a section ahead of the resources with its data behind them",
         [](SectionTable& t) {
             size_t reloc = t.Find(".reloc");
             // Giving .text the offsets of .reloc places a section that comes ahead of the
             // resources in the table behind them in the file.
             t.Place(t.Find(".text"), t.Raw(reloc), t.RawSize(reloc));
         }},
        {"offset and size of the last section adding up past 4 GiB to the file's end",
         [](SectionTable& t) {
             uint32_t size = static_cast<uint32_t>(t.image.size());
             // In 32 bits, 0xFFFFFF00 plus size + 0x100 wraps to exactly size. The sum therefore
             // looks like it ends at the file's end unless the check is done wider.
             t.Place(t.Find(".reloc"), 0xFFFFFF00u, size + 0x100u);
         }},
        {"a file alignment of 2 GiB, section alignment too",
         [](SectionTable& t) {
             // The optional header starts 24 bytes past the PE offset, and its alignment fields
             // sit at bytes 32 and 36.
             size_t optional = ReadLe32(&t.image[0x3c]) + 24;
             WriteLe32(&t.image[optional + 32], 0x80000000u);
             WriteLe32(&t.image[optional + 36], 0x80000000u);
         }},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> image = stub;
        SectionTable table(&image);
        c.edit(table);
        std::vector<uint8_t> edited = image;
        EXPECT_THROW(ReplaceResources(&edited, tree), std::runtime_error) << c.what;
        // A refusal must come before any write, so the image stays byte for byte as it was.
        EXPECT_EQ(edited, image) << c.what;
    }
}

}  // namespace
