/*
 * Reads a PE image's resource section into a map sorted by type, name and language, and writes
 * such a map back as a newly laid-out section. ReadResources finds the section through the layout
 * helpers and gives TreeReader the file range of its raw data; TreeReader walks the three
 * directory levels and copies out each data block. ReplaceResources first checks that only the
 * resources and the relocations behind them need to move. It then has TreeWriter build the new
 * section at the same RVA, splices it in, shifts the later sections, patches the header sizes and
 * recomputes the checksum.
 */
#include "pack/pe_resources.h"

#include <algorithm>
#include <stdexcept>

#include "pack/little_endian.h"
#include "pack/pe_layout.h"

namespace {

using namespace pe;

// The high bit of an entry's name means an offset to a length-prefixed UTF-16 string. The high bit
// of its target means an offset to a subdirectory rather than to a data entry. Both offsets count
// from the root directory.
constexpr uint32_t kSubdirectory = 0x80000000u;

// Resource data needs no more than 4-byte alignment (dialog templates and
// version blocks are read as 32-bit words; resource files align to 4 too).
// The usual 8 would push the launcher's own resources 2 bytes past a file
// alignment unit: 512 bytes more in every setup.
constexpr uint32_t kDataAlignment = 4;

class TreeReader {
public:
    // base is the file offset of the root directory, limit the file offset where the section's raw
    // data ends, and baseRva the root's RVA. Data entries hold RVAs, which Read turns into file
    // offsets as rva - baseRva + base.
    TreeReader(const std::vector<uint8_t>& image, size_t base, size_t limit, uint32_t baseRva)
        : image_(image), b_(image), base_(base), limit_(limit), baseRva_(baseRva) {}

    // Type and name entries must lead to subdirectories, and language entries to 16-byte data
    // entries that begin with an RVA and a size. Languages must be numbers. When two entries give
    // the same key, the later copy replaces the earlier one in the map.
    void Read(ResourceTree* tree) {
        ForEach(0, [&](const ResourceId& type, uint32_t typeTarget) {
            if (!(typeTarget & kSubdirectory)) throw Damaged("resources are damaged (a type without names)");
            ForEach(typeTarget & ~kSubdirectory, [&](const ResourceId& name, uint32_t nameTarget) {
                if (!(nameTarget & kSubdirectory)) throw Damaged("resources are damaged (a name without languages)");
                ForEach(nameTarget & ~kSubdirectory, [&](const ResourceId& language, uint32_t dataEntry) {
                    if ((dataEntry & kSubdirectory) || !language.name.empty())
                        throw Damaged("resources are damaged (too deep)");
                    Need(dataEntry, 16);
                    uint32_t rva = b_.U32(base_ + dataEntry), size = b_.U32(base_ + dataEntry + 4);
                    // This check runs first because rva - baseRva_ would otherwise wrap round to a
                    // huge offset.
                    if (rva < baseRva_) throw Damaged("resources are damaged (data before the section)");
                    Need(rva - baseRva_, size);
                    auto start = image_.begin() + static_cast<long>(base_ + (rva - baseRva_));
                    ResourceKey key{type, name, language.number};
                    (*tree)[key] = std::vector<uint8_t>(start, start + size);
                });
            });
        });
    }

private:
    // Offsets are relative to base_, and limit_ - base_ is the room from the root to the end of
    // the section's raw data. Subtracting keeps a large count from overflowing.
    void Need(size_t offset, size_t count) const {
        if (offset > limit_ - base_ || count > limit_ - base_ - offset) throw Damaged("resources are damaged (out of bounds)");
    }

    template <class Visit>
    void ForEach(uint32_t directory, Visit visit) {
        // Root, type and name make three levels, so a fourth nested directory is refused; this
        // also stops loops between directories. depth_ is lowered on return so that sibling
        // directories start from their own level.
        if (++depth_ > 3) throw Damaged("resources are damaged (too deep)");
        Need(directory, 16);
        // A directory header is 16 bytes, with the named-entry count at +12 and the numbered count
        // at +14. The entries follow, 8 bytes each.
        uint32_t count = b_.U16(base_ + directory + 12) + b_.U16(base_ + directory + 14);
        Need(directory + 16, 8 * static_cast<size_t>(count));
        for (uint32_t i = 0; i < count; ++i) {
            size_t entry = base_ + directory + 16 + 8 * i;
            uint32_t name = b_.U32(entry), target = b_.U32(entry + 4);
            ResourceId id;
            if (name & kSubdirectory) {
                uint32_t at = name & ~kSubdirectory;
                Need(at, 2);
                uint32_t length = b_.U16(base_ + at);
                Need(at + 2, 2 * static_cast<size_t>(length));
                // A name is a 16-bit length in characters followed by that many UTF-16 code units,
                // with no terminator.
                for (uint32_t k = 0; k < length; ++k) id.name += static_cast<char16_t>(b_.U16(base_ + at + 2 + 2 * k));
                if (id.name.empty()) throw Damaged("resources are damaged (an empty name)");
            } else {
                // A numbered id must fit in 16 bits because ResourceId keeps it as uint16_t.
                if (name > 0xFFFF) throw Damaged("resources are damaged (a number over 16 bits)");
                id.number = static_cast<uint16_t>(name);
            }
            visit(id, target);
        }
        --depth_;
    }

    const std::vector<uint8_t>& image_;
    Bytes b_;
    size_t base_, limit_;
    uint32_t baseRva_;
    int depth_ = 0;
};

// Writes the tree in the usual order: directories, then data entries, then
// names, then the data, each piece aligned.
class TreeWriter {
public:
    // Keeps a reference to the tree, so the tree must outlive the writer.
    explicit TreeWriter(const ResourceTree& tree) : tree_(tree) {}

    // For one type with one numbered name in one language: three directories of 16+8 = 24 bytes
    // (72), a data entry at 72, no names, data at AlignUp(88, 4) = 88. Every RVA written is
    // baseRva plus an offset, so the result must be placed at baseRva.
    std::vector<uint8_t> Write(uint32_t baseRva) {
        // Group the keys by type, then name.
        std::map<ResourceId, std::map<ResourceId, std::vector<const ResourceTree::value_type*>>> groups;
        // Both map levels sort by ResourceId::operator<, so iteration gives named ids first, then
        // ascending numbers. Each directory's entries must appear in that order. Within a name,
        // items stay in language order because tree_ is sorted.
        for (const auto& item : tree_) groups[item.first.type][item.first.name].push_back(&item);

        // Sizes: every directory, then the data entries, then the names.
        size_t directories = Directory(groups.size());
        for (const auto& type : groups) {
            directories += Directory(type.second.size());
            for (const auto& name : type.second) directories += Directory(name.second.size());
        }
        // Data entries are 16 bytes each: RVA, size, and two 32-bit fields left zero.
        size_t entries = directories, names = entries + 16 * tree_.size();
        std::map<std::u16string, uint32_t> nameAt;
        size_t namesEnd = names;
        // Each distinct string is stored once, even when it serves as both a type and a name, and
        // nameAt records its offset. A string takes 2 bytes of length plus 2 per code unit, so
        // "ICON" takes 10.
        auto noteName = [&](const ResourceId& id) {
            if (!id.name.empty() && !nameAt.count(id.name)) {
                nameAt[id.name] = static_cast<uint32_t>(namesEnd);
                namesEnd += 2 + 2 * id.name.size();
            }
        };
        for (const auto& type : groups) {
            noteName(type.first);
            for (const auto& name : type.second) noteName(name.first);
        }
        // The sizing pass ends here. The writing pass below fills a zeroed buffer using offsets
        // computed the same way.
        size_t data = AlignUp(static_cast<uint32_t>(namesEnd), kDataAlignment);
        size_t total = data;
        // Each block is padded to kDataAlignment: a 5-byte block at 88 ends at AlignUp(93, 4) =
        // 96.
        for (const auto& item : tree_) total = AlignUp(static_cast<uint32_t>(total + item.second.size()), kDataAlignment);
        out_.assign(total, 0);

        for (const auto& [name, at] : nameAt) {
            Put16(out_, at, static_cast<uint32_t>(name.size()));
            for (size_t k = 0; k < name.size(); ++k) Put16(out_, at + 2 + 2 * k, name[k]);
        }
        // Directories are handed out in the order root, then each type's directory followed by its
        // names' language directories. They add up to the same total as the sizing pass, so
        // nextDirectory ends exactly at `entries`.
        size_t nextDirectory = 0, nextEntry = entries, nextData = data;
        // A number goes in as it is; a string goes in as the high bit plus the string's offset.
        auto entryName = [&](const ResourceId& id) { return id.name.empty() ? id.number : kSubdirectory | nameAt[id.name]; };
        // Named entries come first in every map, which matches writing the named count at +12 and
        // the numbered count at +14.
        size_t root = Allocate(&nextDirectory, groups.size(), CountNamed(groups));
        size_t i = 0;
        for (const auto& type : groups) {
            size_t typeDirectory = Allocate(&nextDirectory, type.second.size(), CountNamed(type.second));
            SetEntry(root, i++, entryName(type.first), kSubdirectory | static_cast<uint32_t>(typeDirectory));
            size_t j = 0;
            for (const auto& name : type.second) {
                size_t languageDirectory = Allocate(&nextDirectory, name.second.size(), 0);
                SetEntry(typeDirectory, j++, entryName(name.first), kSubdirectory | static_cast<uint32_t>(languageDirectory));
                size_t k = 0;
                for (const auto* item : name.second) {
                    // A language entry points to its data entry without the high bit, which marks
                    // it as a leaf.
                    SetEntry(languageDirectory, k++, item->first.language, static_cast<uint32_t>(nextEntry));
                    // The data entry holds an RVA, so baseRva is added to the section offset.
                    Put32(out_, nextEntry, baseRva + static_cast<uint32_t>(nextData));
                    Put32(out_, nextEntry + 4, static_cast<uint32_t>(item->second.size()));
                    std::copy(item->second.begin(), item->second.end(), out_.begin() + static_cast<long>(nextData));
                    nextEntry += 16;
                    nextData = AlignUp(static_cast<uint32_t>(nextData + item->second.size()), kDataAlignment);
                }
            }
        }
        return out_;
    }

private:
    // A 16-byte header plus 8 bytes per entry.
    static size_t Directory(size_t entries) { return 16 + 8 * entries; }

    template <class Map>
    static size_t CountNamed(const Map& map) {
        return std::count_if(map.begin(), map.end(), [](const auto& item) { return !item.first.name.empty(); });
    }

    // Reserves the next directory and writes its two counts. The other header fields stay zero
    // from the buffer's fill.
    size_t Allocate(size_t* next, size_t count, size_t named) {
        size_t at = *next;
        Put16(out_, at + 12, static_cast<uint32_t>(named));
        Put16(out_, at + 14, static_cast<uint32_t>(count - named));
        *next += Directory(count);
        return at;
    }

    // Entry `index` of `directory`: the name or id at +16+8*index, the target 4 bytes later.
    void SetEntry(size_t directory, size_t index, uint32_t name, uint32_t target) {
        Put32(out_, directory + 16 + 8 * index, name);
        Put32(out_, directory + 20 + 8 * index, target);
    }

    const ResourceTree& tree_;
    std::vector<uint8_t> out_;
};

}  // namespace

// Names come before numbers; names in the order of their UTF-16 code units,
// numbers ascending: the order Windows searches in.
bool ResourceId::operator<(const ResourceId& other) const {
    // When one id is named and the other numbered, the named one sorts first.
    if (name.empty() != other.name.empty()) return !name.empty();
    return name.empty() ? number < other.number : name < other.name;
}

// Compares type, then name, then language.
bool ResourceKey::operator<(const ResourceKey& other) const {
    if (!(type == other.type)) return type < other.type;
    if (!(name == other.name)) return name < other.name;
    return language < other.language;
}

// Returns an empty tree when the resource directory's RVA is 0. Otherwise it checks the section's
// raw range before walking it.
ResourceTree ReadResources(const std::vector<uint8_t>& image) {
    Layout l = Layout::Of(image);
    Bytes b(image);
    uint32_t rva = b.U32(l.Directory(kResourceDirectory));
    ResourceTree tree;
    if (rva == 0) return tree;
    uint32_t section = SectionHolding(image, l, rva);
    uint32_t sectionRva = b.U32(l.Section(section) + 12), raw = b.U32(l.Section(section) + 20);
    uint32_t rawSize = b.U32(l.Section(section) + 16);
    b.Need(raw, rawSize, "resource section is cut short");
    // A directory in the section's virtual tail has no bytes in the file.
    uint32_t offset = rva - sectionRva;
    if (offset >= rawSize) throw Damaged("resource directory lies beyond its section's data");
    TreeReader(image, size_t{raw} + offset, size_t{raw} + rawSize, rva).Read(&tree);
    return tree;
}

// Bytes at even running positions fill a word's low half and odd ones its high half, so a piece
// may end in the middle of a word. Carries above 16 bits are folded after each completed word;
// length_ runs across calls.
void PeChecksum::Add(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i, ++length_) {
        sum_ += static_cast<uint64_t>(bytes[i]) << (length_ % 2 ? 8 : 0);
        if (length_ % 2) sum_ = (sum_ & 0xFFFF) + (sum_ >> 16);
    }
}

// Folds the remaining carries, then adds the byte length. A sum of 0x12345 folds to 0x2345 + 1 =
// 0x2346, and for a 1000-byte file the result is 0x2346 + 1000 = 0x272E.
uint32_t PeChecksum::Finish() const {
    uint64_t sum = sum_;
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint32_t>(sum + length_);
}

// The checksum lies 64 bytes into the optional header for both PE32 and PE32+.
size_t ChecksumOffset(const std::vector<uint8_t>& image) { return Layout::Of(image).optional + 64; }

void UpdateChecksum(std::vector<uint8_t>* image) {
    size_t field = ChecksumOffset(*image);
    // The field is zeroed before summing so that the old checksum is not counted in the new one.
    Put32(*image, field, 0);
    PeChecksum checksum;
    checksum.Add(image->data(), image->size());
    Put32(*image, field, checksum.Finish());
}

void ReplaceResources(std::vector<uint8_t>* imagePointer, const ResourceTree& resources) {
    std::vector<uint8_t>& image = *imagePointer;
    Layout l = Layout::Of(image);
    Bytes b(image);
    // A non-zero certificate directory marks a signed image; its signature would no longer match
    // the edited bytes.
    if (b.U32(l.Directory(kCertificateDirectory)) != 0)
        throw std::runtime_error("the stub is signed: sign the setup after building, not the stub before");
    uint32_t rva = b.U32(l.Directory(kResourceDirectory));
    if (rva == 0) throw std::runtime_error("the stub has no resource section");
    uint32_t index = SectionHolding(image, l, rva);
    size_t header = l.Section(index);
    // The resource directory must open its section, because the new tree is written at rva and
    // fills the section from its start.
    if (b.U32(header + 12) != rva) throw std::runtime_error("the stub's resources don't start their section");
    uint32_t relocationRva = b.U32(l.Directory(kRelocationDirectory));
    // Each later section must start at the relocation directory's RVA, which lets the move below
    // update that directory.
    for (uint32_t i = index + 1; i < l.sectionCount; ++i) {
        if (b.U32(l.Section(i) + 12) != relocationRva)
            throw std::runtime_error("the stub has sections after its resources other than the relocations");
    }
    // The rewrite keeps the file up to the resources' data and moves what
    // lies behind it, so the file must hold, in this order, the headers, the
    // sections ahead of the resources, the resources and the sections behind
    // them; and it must end with its last section, nothing hanging behind it.
    // (Sums in 64 bits: offset and size are 32 bits each.)
    uint32_t oldRaw = b.U32(header + 20), oldRawSize = b.U32(header + 16);
    const uint64_t resourcesEnd = uint64_t{oldRaw} + oldRawSize;
    // Section(sectionCount) is the end of the section table, so the headers must end before the
    // resources' raw data.
    bool inOrder = l.Section(l.sectionCount) <= oldRaw;
    uint64_t end = 0;
    for (uint32_t i = 0; i < l.sectionCount; ++i) {
        uint64_t start = b.U32(l.Section(i) + 20), size = b.U32(l.Section(i) + 16);
        // Sections with no raw bytes take no room in the file and are skipped, except the
        // resources' own.
        if (size == 0 && i != index) continue;  // no bytes in the file
        if (i < index) inOrder &= start + size <= oldRaw;
        if (i > index) inOrder &= start >= resourcesEnd;
        end = std::max(end, start + size);
    }
    if (!inOrder) throw std::runtime_error("the stub's headers and sections overlap or are out of order in the file");
    // end is the furthest raw end of any section, and it must equal the file's size.
    if (end != image.size()) throw std::runtime_error("the stub has bytes after its last section");

    std::vector<uint8_t> section = TreeWriter(resources).Write(rva);
    // A 1500-byte section with 512-byte file alignment takes 1536 raw bytes; the virtual size
    // written below stays 1500.
    uint32_t newRawSize = AlignUp(static_cast<uint32_t>(section.size()), l.fileAlignment);
    section.resize(newRawSize, 0);

    // Keeps the headers and everything before the resources' raw data, with their offsets
    // unchanged. All header edits go into this copy, while b keeps reading the old headers in
    // `image`.
    std::vector<uint8_t> edited(image.begin(), image.begin() + oldRaw);
    edited.insert(edited.end(), section.begin(), section.end());
    Put32(edited, header + 8, static_cast<uint32_t>(section.size()));
    Put32(edited, header + 16, newRawSize);
    Put32(edited, l.Directory(kResourceDirectory) + 4, static_cast<uint32_t>(section.size()));
    // The sections behind move along, in the file and in memory.
    uint32_t nextRaw = oldRaw + newRawSize;
    // With rva 0x5000, 0x1234 bytes of resources and 0x1000 alignment, the next section starts at
    // RVA 0x7000.
    uint32_t nextRva = AlignUp(rva + static_cast<uint32_t>(section.size()), l.sectionAlignment);
    for (uint32_t i = index + 1; i < l.sectionCount; ++i) {
        size_t h = l.Section(i);
        uint32_t raw = b.U32(h + 20), rawSize = b.U32(h + 16), oldRva = b.U32(h + 12);
        // Copies the section's bytes from the old image and places them at nextRaw, the end of
        // what has been written so far.
        edited.insert(edited.end(), image.begin() + raw, image.begin() + raw + rawSize);
        Put32(edited, h + 20, nextRaw);
        Put32(edited, h + 12, nextRva);
        if (oldRva == relocationRva) Put32(edited, l.Directory(kRelocationDirectory), nextRva);
        nextRaw += rawSize;
        // Steps past the larger of the virtual size (+8) and the raw size.
        nextRva = AlignUp(nextRva + std::max(b.U32(h + 8), rawSize), l.sectionAlignment);
    }
    // After the loop, nextRva is the aligned end of the last section.
    Put32(edited, l.optional + 56, nextRva);  // SizeOfImage
    // Initialized data changes by the difference between the new and old raw sizes of the
    // resources.
    Put32(edited, l.optional + 8, b.U32(l.optional + 8) - oldRawSize + newRawSize);  // SizeOfInitializedData
    image.swap(edited);
    // Runs last so that the checksum covers every edit above.
    UpdateChecksum(&image);
}
