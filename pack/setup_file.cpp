/*
 * Opens a setup held in memory or in a file, finds the archive offset that string resource 1 of
 * the stub's image names, and walks the catalog with the launcher's own reader, copying each entry
 * into a SetupEntry. Bytes gives positioned reads over either form, and BytesSource adapts it to
 * the CatalogSource the walker takes. Decoding streams an entry's packed bytes, from
 * dataAreaStart_ plus its offset, through DecodeStream, so only what a caller collects is held
 * whole. The last entry is treated as the configuration; Configuration, CutShort and DecodeChecked
 * rely on that order and on catalogComplete_, which ReadCatalog sets.
 */
#include "pack/setup_file.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "archive/catalog_reader.h"
#include "archive/entry_list.h"
#include "archive/number_text.h"
#include "base/crc32.h"
#include "base/failure_native.h"
#include "pack/pe_image.h"
#include "pack/platform.h"
#include "pack/stored_names.h"
#include "pack/stream_codec.h"

namespace {

// The catalog reader writes every integer itself, so only the date can fail
// to read back: a hostile catalog's INF or NaN. It reads as NaN, shown as
// unknown, instead of failing the whole setup.
CatalogEntry ParseEntryLeniently(const Text& line) {
    // Only the date field can make this first parse fail; the retry rewrites that one field and
    // leaves the rest of the line as it was.
    try {
        return ParseEntryLine(line);
    } catch (const Failure&) {
        // Scans back from the end to just after the last tab, the start of the last field; dateTab
        // then scans back from that tab to the start of the field before it. For "a\t5\tinf\t12",
        // offsetTab is 8 and dateTab is 4.
        size_t offsetTab = line.Length();
        while (offsetTab > 0 && line[offsetTab - 1] != '\t') --offsetTab;
        size_t dateTab = offsetTab > 0 ? offsetTab - 1 : 0;
        while (dateTab > 0 && line[dateTab - 1] != '\t') --dateTab;
        // The field between dateTab and offsetTab becomes "0", so the example reads "a\t5\t0\t12";
        // should the rewritten line still fail, that Failure leaves this function.
        CatalogEntry entry = ParseEntryLine(line.Sub(0, dateTab) + Text("0\t") + line.Sub(offsetTab));
        // The placeholder 0 is overwritten, so no date is made up for the entry.
        entry.date = std::nan("");
        return entry;
    }
}

}  // namespace

// The setup's bytes, in memory or in a file, read at any position.
class SetupFile::Bytes {
public:
    // size_ is read from memory_ after the move, which works because memory_ is declared, and so
    // initialized, before size_.
    explicit Bytes(std::vector<uint8_t> memory) : memory_(std::move(memory)), size_(memory_.size()) {}
    // The size comes from seeking to the end; errno then tells why opening or seeking failed.
    explicit Bytes(const std::string& path) : file_(OpenStream(path, "rb")) {
        if (!file_ || fseeko(file_, 0, SEEK_END) != 0) throw std::runtime_error(path + ": " + strerror(errno));
        size_ = static_cast<uint64_t>(ftello(file_));
    }
    ~Bytes() {
        if (file_) fclose(file_);
    }
    uint64_t Size() const { return size_; }
    // Up to `count` bytes at `position`; fewer only at the end.
    size_t Read(uint64_t position, uint8_t* buffer, size_t count) {
        // A position at or past the end, and any read of an empty setup, yields nothing.
        if (position >= size_) return 0;
        // Clamps count to what remains, so the copy below never reads past memory_ and a file read
        // never asks beyond the size.
        count = static_cast<size_t>(std::min<uint64_t>(count, size_ - position));
        if (!file_) {
            memcpy(buffer, memory_.data() + position, count);
            return count;
        }
        // Every read seeks first, since callers keep their own positions and may interleave reads
        // on the one FILE; a failed seek reads as the end of the data.
        if (fseeko(file_, static_cast<off_t>(position), SEEK_SET) != 0) return 0;
        return fread(buffer, 1, count, file_);
    }

private:
    std::vector<uint8_t> memory_;
    FILE* file_ = nullptr;
    uint64_t size_ = 0;
};

namespace {

// The catalog reader's view of the setup's bytes.
class BytesSource final : public CatalogSource {
public:
    // Holds a reference: the Bytes must outlive the source, as in ReadCatalog, where the source
    // lives only for the call.
    explicit BytesSource(SetupFile::Bytes& bytes) : bytes_(bytes) {}
    bool Read(void* buffer, uint32_t count) override {
        size_t got = bytes_.Read(position_, static_cast<uint8_t*>(buffer), count);
        position_ += got;
        // A short read reports failure but still advances by what it did read.
        return got == count;
    }
    bool Seek(uint64_t position) override {
        // Any position is accepted; a read beyond Size then returns nothing and fails.
        position_ = position;
        return true;
    }
    uint64_t Position() override { return position_; }
    uint64_t Size() override { return bytes_.Size(); }

private:
    SetupFile::Bytes& bytes_;
    uint64_t position_ = 0;
};

// String resource 1 lies in the stub's image, at the start of the file;
// launchers are small, and this bounds what is read to find it.
constexpr size_t kMostStubBytes = 4 << 20;

}  // namespace

// Errors from reading the catalog get the path put in front; the memory constructor below has no
// name to add.
SetupFile::SetupFile(const std::string& path) : bytes_(new Bytes(path)) {
    try {
        ReadCatalog();
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(path + ": " + error.what());
    }
}

SetupFile::SetupFile(std::vector<uint8_t> bytes) : bytes_(new Bytes(std::move(bytes))) { ReadCatalog(); }

SetupFile::~SetupFile() = default;

void SetupFile::ReadCatalog() {
    // Reads at most 4 MiB (4 << 20) from the start, or the whole setup when it is shorter, and
    // then shrinks the buffer to what was actually read.
    std::vector<uint8_t> image(static_cast<size_t>(std::min<uint64_t>(bytes_->Size(), kMostStubBytes)));
    image.resize(bytes_->Read(0, image.data(), image.size()));
    StringResourceSlot slot;
    // The offset is stored as ASCII digits; 256 bytes bound what ReadAsciiString copies.
    char digits[256];
    if (!FindStringResource(image.data(), image.size(), kArchiveOffsetString, &slot) ||
        !ReadAsciiString(image.data(), slot, digits, sizeof digits))
        throw std::runtime_error("not a setup made by sfxpack (it carries no archive of ours)");
    if (!TryParseInteger(Text(digits), &archiveOffset_))
        throw std::runtime_error(std::string("not a setup made by sfxpack (its string resource 1, '") + digits +
                                 "', names no archive)");
    BytesSource source(*bytes_);
    // ResetEntries before the walk and ClearEntries after the copy bracket the entry list that
    // WalkCatalog fills and GetEntry reads.
    ResetEntries();
    // A walk that breaks off still leaves the entries read before it, so an incomplete catalog
    // with entries is damaged but still listable.
    catalogComplete_ = WalkCatalog(source, archiveOffset_, &dataAreaStart_);
    for (int32_t i = 0; i < EntryCount(); ++i) {
        CatalogEntry e = ParseEntryLeniently(GetEntry(i));
        entries_.push_back({std::string(e.name.Data(), e.name.Length()), e.size, e.packedSize, e.offset,
                            e.attributes, e.date});
    }
    ClearEntries();
    // Only a setup with neither a complete catalog nor a single entry is refused here; a complete
    // catalog is taken even with no entries.
    if (!catalogComplete_ && entries_.empty())
        throw std::runtime_error("This is not a valid archive (no catalog at offset " + std::to_string(archiveOffset_) +
                                 ")");
}

std::vector<uint8_t> SetupFile::StubImage() const {
    // The stub is everything in front of the archive offset, capped like ReadCatalog's read; an
    // offset of zero or below gives an empty image.
    std::vector<uint8_t> image(static_cast<size_t>(std::min<uint64_t>(archiveOffset_ > 0 ? archiveOffset_ : 0, kMostStubBytes)));
    image.resize(bytes_->Read(0, image.data(), image.size()));
    return image;
}

bool SetupFile::HasData(const SetupEntry& entry) const {
    // Computed in 64 bits, so an int32 offset and packed size added up don't overflow, and a
    // negative offset shows up as a start below dataAreaStart_.
    int64_t start = static_cast<int64_t>(dataAreaStart_) + entry.offset;
    // Data counts only when the catalog was read to its end.
    return catalogComplete_ && entry.packedSize >= 0 && start >= dataAreaStart_ &&
           static_cast<uint64_t>(start + entry.packedSize) <= bytes_->Size();
}

void SetupFile::Decode(const SetupEntry& entry, const lzh::WriteOutput& write) const {
    if (!HasData(entry)) throw std::runtime_error("its data lies outside the file");
    // HasData has ruled out a start below the data area and a negative packed size, so these casts
    // keep their values.
    uint64_t position = static_cast<uint64_t>(dataAreaStart_) + static_cast<uint64_t>(entry.offset);
    uint64_t left = static_cast<uint64_t>(entry.packedSize);
    DecodeStream(
        [&](uint8_t* buffer, size_t wanted) {
            // Never asks for more than the entry has left, so the decoder sees its input end
            // exactly at the entry's end even when the next entry's data follows.
            size_t got = bytes_->Read(position, buffer, static_cast<size_t>(std::min<uint64_t>(wanted, left)));
            position += got;
            left -= got;
            return got;
        },
        write);
}

std::vector<uint8_t> SetupFile::Decode(const SetupEntry& entry) const {
    std::vector<uint8_t> decoded;
    Decode(entry, lzh::AppendTo(&decoded));
    return decoded;
}

std::string SetupFile::DecodeChecked(size_t index, const SetupConfiguration& configuration,
                                     const lzh::WriteOutput& write) const {
    // at throws std::out_of_range for an index past the entries.
    const SetupEntry& entry = entries_.at(index);
    uint64_t size = 0;
    uint32_t crc = 0;
    // The size and CRC are taken from the decoded bytes as they pass on to write, so the entry is
    // never held whole.
    Decode(entry, [&](const uint8_t* bytes, size_t count) {
        size += count;
        crc = UpdateCrc32(crc, bytes, count);
        write(bytes, count);
    });
    // The size is checked before any checksum, and a negative stored size always fails here.
    if (entry.size < 0 || size != static_cast<uint64_t>(entry.size))
        return "decodes to " + std::to_string(size) + " bytes, stored size " + std::to_string(entry.size);
    // The last entry, the configuration, is only size-checked; so is every entry when the
    // configuration has no checksums.
    if (!configuration.hasChecksums || index + 1 == entries_.size()) return "";
    // checksums holds optional values by entry index: a list too short or an empty slot counts as
    // a fault, not a pass.
    if (index >= configuration.checksums.size() || !configuration.checksums[index]) return "its checksum is missing";
    if (crc == *configuration.checksums[index]) return "";
    // 80 bytes hold the fixed text and two eight-digit hexadecimal values.
    char text[80];
    snprintf(text, sizeof text, "content differs: CRC-32 %08X, stored %08X", crc, *configuration.checksums[index]);
    return text;
}

SetupConfiguration SetupFile::Configuration() const {
    // Without a complete catalog, the last entry read may not be the configuration.
    if (!catalogComplete_) throw std::runtime_error("the catalog is damaged: its configuration entry can't be found");
    // A configuration is a few lines; a damaged catalog may claim more.
    constexpr size_t kMostConfigurationBytes = 1 << 20;
    // A setup that is cut short is reported as such, instead of as a failure to decode its last
    // entry.
    std::string cut = CutShort();
    if (!cut.empty()) throw std::runtime_error(cut);
    std::string text;
    // Appending stops once 1 MiB has been collected, yet the whole entry is still decoded; the
    // text may pass the limit by up to one chunk.
    Decode(entries_.back(), [&](const uint8_t* bytes, size_t count) {
        if (text.size() < kMostConfigurationBytes) text.append(reinterpret_cast<const char*>(bytes), count);
    });
    // The count passed excludes the configuration entry itself.
    return ReadConfiguration(text, entries_.size() - 1);
}

std::string SetupFile::CutShort() const {
    // An incomplete catalog is left to CatalogComplete to report; this says nothing then.
    if (!catalogComplete_) return "";
    uint64_t end = 0;
    for (const SetupEntry& entry : entries_) {
        // Entries with a negative offset or size are skipped, so they can't lower or wrap the end.
        // With the data at 2000, an offset of 100 and a packed size of 50 end at 2150, so a file
        // of 2100 bytes is cut short.
        if (entry.offset >= 0 && entry.packedSize >= 0)
            end = std::max<uint64_t>(end, static_cast<uint64_t>(dataAreaStart_) + entry.offset + entry.packedSize);
    }
    if (end <= bytes_->Size()) return "";
    return "the setup is cut short (" + std::to_string(bytes_->Size()) + " of its " + std::to_string(end) +
           " bytes): copy or download it again";
}
