// The headers of a PE image, as the builder's post-link and resource steps
// read and edit them: where the directories and sections are, read with
// bounds checks that throw std::runtime_error on a damaged image.
#pragma once
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "pack/little_endian.h"

namespace pe {

// Each section header is 40 bytes, so Section() steps through the table in units of this size.
constexpr size_t kSectionHeaderSize = 40;
// Data directory indexes for the resources, the certificate table and the base relocations.
// Layout::Of demands more directories than the relocation index, so all three can always be read.
constexpr int kResourceDirectory = 2, kCertificateDirectory = 4, kRelocationDirectory = 5;

// Builds the exception without throwing it, so callers write `throw Damaged(...)`. The message is
// "the image's " followed by `what`.
inline std::runtime_error Damaged(const std::string& what) { return std::runtime_error("the image's " + what); }

// Rounds up to a multiple: AlignUp(513, 512) is (513+511)/512*512 = 1024, and AlignUp(512, 512)
// stays 512.
inline uint32_t AlignUp(uint32_t value, uint32_t alignment) { return (value + alignment - 1) / alignment * alignment; }

class Bytes {
public:
    explicit Bytes(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    // Checks that [offset, offset+count) lies inside the bytes. The second test subtracts instead
    // of adding, so a huge count cannot wrap round and pass.
    void Need(size_t offset, size_t count, const char* what) const {
        if (offset > bytes_.size() || count > bytes_.size() - offset) throw Damaged(what);
    }
    uint32_t U16(size_t offset) const {
        Need(offset, 2, "headers are cut short");
        return ReadLe16(bytes_.data() + offset);
    }
    uint32_t U32(size_t offset) const {
        Need(offset, 4, "headers are cut short");
        return ReadLe32(bytes_.data() + offset);
    }

private:
    const std::vector<uint8_t>& bytes_;
};

inline void Put16(std::vector<uint8_t>& out, size_t at, uint32_t value) { WriteLe16(out.data() + at, value); }
inline void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value) { WriteLe32(out.data() + at, value); }

// Where the headers are.
struct Layout {
    size_t optional, directories, sections;
    uint32_t sectionCount, directoryCount, sectionAlignment, fileAlignment;

    // Follows the pointer at 0x3C to the signature 0x00004550 (read little-endian), skips the
    // 4-byte signature and 20-byte file header to the optional header, and reads its magic. 0x10b
    // (PE32) puts the directory array 96 bytes in and 0x20b (PE32+) puts it 112 bytes in; the
    // directory count sits in the 4 bytes just before.
    static Layout Of(const std::vector<uint8_t>& image) {
        Bytes b(image);
        if (image.size() < 0x40 || image[0] != 'M' || image[1] != 'Z') throw Damaged("DOS header is missing");
        size_t pe = b.U32(0x3C);
        if (b.U32(pe) != 0x00004550u) throw Damaged("PE signature is missing");
        Layout l;
        l.sectionCount = b.U16(pe + 6);
        size_t optionalSize = b.U16(pe + 20);
        l.optional = pe + 24;
        uint32_t magic = b.U16(l.optional);
        if (magic != 0x10b && magic != 0x20b) throw Damaged("optional header is of no known kind");
        l.directories = l.optional + (magic == 0x10b ? 96 : 112);
        l.directoryCount = b.U32(l.directories - 4);
        if (l.directoryCount <= kRelocationDirectory || l.directories + 8 * l.directoryCount > l.optional + optionalSize)
            throw Damaged("data directories are cut short");
        // The section table follows the optional header at the size the file header declares, not
        // at the end of the directory array.
        l.sections = l.optional + optionalSize;
        b.Need(l.sections, kSectionHeaderSize * l.sectionCount, "section table is cut short");
        l.sectionAlignment = b.U32(l.optional + 32);
        l.fileAlignment = b.U32(l.optional + 36);
        // Powers of two, the file's at most 64 KiB: a rewrite pads the
        // resources to it.
        auto powerOfTwo = [](uint32_t v) { return v != 0 && (v & (v - 1)) == 0; };
        if (!powerOfTwo(l.fileAlignment) || l.fileAlignment > 0x10000 || !powerOfTwo(l.sectionAlignment) ||
            l.sectionAlignment < l.fileAlignment)
            throw Damaged("alignments make no sense");
        return l;
    }
    // Each directory entry is 8 bytes: an RVA, then a size at +4.
    size_t Directory(int index) const { return directories + 8 * index; }
    size_t Section(uint32_t index) const { return sections + kSectionHeaderSize * index; }
};

// The section whose virtual range holds `rva`.
inline uint32_t SectionHolding(const std::vector<uint8_t>& image, const Layout& l, uint32_t rva) {
    Bytes b(image);
    for (uint32_t i = 0; i < l.sectionCount; ++i) {
        // The range starts at the virtual address (+12) and spans the larger of the virtual size
        // (+8) and the raw size (+16). Testing rva - start < size avoids overflowing start + size.
        uint32_t start = b.U32(l.Section(i) + 12), size = std::max(b.U32(l.Section(i) + 8), b.U32(l.Section(i) + 16));
        if (rva >= start && rva - start < size) return i;
    }
    throw Damaged("directory lies in no section");
}

}  // namespace pe
