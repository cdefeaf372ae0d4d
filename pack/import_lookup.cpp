/*
 * Strips the import lookup tables, held in the image's last section, from a linked PE image. It
 * refuses unless that section ends the file, no data directory begins inside it, and its virtual
 * size equals exactly the lookup tables of the import descriptors, each of which must match its
 * address table entry for entry. It then zeroes each descriptor's lookup-table field, truncates
 * the file where the section starts, clears the section's header and adjusts the section count and
 * the image and data sizes.
 */
#include "pack/import_lookup.h"

#include "pack/pe_layout.h"

using namespace pe;

namespace {

constexpr int kImportDirectory = 1;
constexpr size_t kDescriptorSize = 20;

std::runtime_error Refused(const char* why) { return std::runtime_error(std::string("the stub's ") + why); }

size_t FileOffsetOf(const std::vector<uint8_t>& image, const Layout& l, uint32_t rva) {
    Bytes b(image);
    size_t header = l.Section(SectionHolding(image, l, rva));
    // PointerToRawData plus the distance from VirtualAddress; raw 0x400, address 0x1000 and rva
    // 0x1234 give 0x634.
    return size_t{b.U32(header + 20)} + (rva - b.U32(header + 12));
}

// Entries up to and with the closing zero, compared with the address
// table's; their size in bytes.
uint32_t CheckLookupTable(const std::vector<uint8_t>& image, size_t lookup, size_t address, size_t entrySize) {
    Bytes b(image);
    for (size_t at = 0;; at += entrySize) {
        uint64_t entry = b.U32(lookup + at), bound = b.U32(address + at);
        if (entrySize == 8) {
            // PE32+ entries are 8 bytes, read as two little-endian halves.
            entry |= uint64_t{b.U32(lookup + at + 4)} << 32;
            bound |= uint64_t{b.U32(address + at + 4)} << 32;
        }
        if (entry != bound) throw Refused("import lookup table differs from its address table");
        // The count includes the closing zero: three PE32 entries and the zero give 16.
        if (entry == 0) return static_cast<uint32_t>(at + entrySize);
    }
}

}  // namespace

void DropImportLookupTable(std::vector<uint8_t>* imagePointer) {
    std::vector<uint8_t>& image = *imagePointer;
    Layout l = Layout::Of(image);
    Bytes b(image);
    // One section must remain once the last is removed.
    if (l.sectionCount < 2) throw Refused("image has no section for the import lookup table");
    const uint32_t last = l.sectionCount - 1;
    const size_t header = l.Section(last);
    const uint32_t rva = b.U32(header + 12), virtualSize = b.U32(header + 8);
    const uint32_t rawSize = b.U32(header + 16), raw = b.U32(header + 20);
    // Truncating at raw must remove exactly this section, and all of its tables must lie in its
    // file bytes.
    if (uint64_t{raw} + rawSize != image.size() || rawSize < virtualSize)
        throw Refused("last section does not end the file");
    for (uint32_t d = 0; d < l.directoryCount; ++d) {
        uint32_t at = b.U32(l.Directory(static_cast<int>(d)));
        // A directory that begins here would be cut off by the truncation.
        if (at >= rva && at - rva < rawSize) throw Refused("last section holds more than import lookup tables");
    }

    const size_t entrySize = b.U16(l.optional) == 0x20b ? 8 : 4;
    uint32_t tables = 0;
    for (size_t d = FileOffsetOf(image, l, b.U32(l.Directory(kImportDirectory)));
         b.U32(d + 12) != 0; d += kDescriptorSize) {
        uint32_t lookup = b.U32(d), address = b.U32(d + 16);
        if (lookup == 0) continue;
        if (lookup < rva || lookup - rva >= virtualSize) throw Refused("import lookup table lies outside its section");
        tables += CheckLookupTable(image, FileOffsetOf(image, l, lookup), FileOffsetOf(image, l, address), entrySize);
        // Zeroes OriginalFirstThunk at offset 0, so that the loader reads the names from the
        // address table.
        Put32(image, d, 0);
    }
    // Two PE32 tables of three and two imports take 16 + 12 = 28 bytes, which must equal the
    // section's virtual size exactly.
    if (tables != virtualSize) throw Refused("last section holds more than import lookup tables");

    image.resize(raw);
    std::fill(image.begin() + static_cast<long>(header), image.begin() + static_cast<long>(header + kSectionHeaderSize), 0);
    // NumberOfSections sits in the file header 18 bytes before the optional header.
    Put16(image, l.optional - 18, last);                                  // NumberOfSections
    // The removed section's start address becomes the end of the image in memory.
    Put32(image, l.optional + 56, rva);                                   // SizeOfImage
    Put32(image, l.optional + 8, b.U32(l.optional + 8) - rawSize);        // SizeOfInitializedData
}
