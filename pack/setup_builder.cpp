/*
 * Assembles a setup from a stub, the inputs and the options. BuildSetup first stamps the stub. It
 * then compresses each input in turn into a DataArea spool through EntryPacker, which checks each
 * stream by decoding it and records a catalog entry. The configuration, carrying one CRC per
 * input, is packed last. Only then is the catalog known, so the stub, the catalog and the spooled
 * data are written in that order, after an optional PE checksum over all three. Each input's size
 * is checked before and after reading, so a file that changes aborts the build.
 */
#include "pack/setup_builder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "archive/catalog_reader.h"
#include "archive/entry_list.h"
#include "archive/memory_source.h"
#include "archive/number_text.h"
#include "base/crc32.h"
#include "format/dos_date_time.h"
#include "pack/catalog_writer.h"
#include "pack/file_io.h"
#include "pack/little_endian.h"
#include "pack/pe_image.h"
#include "pack/pe_resources.h"
#include "pack/stream_check.h"

namespace {

// Attribute bits recorded for each entry: every entry gets the archive bit, and read-only inputs
// add the read-only bit.
constexpr int32_t kArchiveBit = 32;
constexpr int32_t kReadOnlyBit = 1;

// Makes string resource 1 name the stub's own length.
void StampStub(std::vector<uint8_t>& stub, std::vector<std::string>* notes) {
    StringResourceSlot slot;
    // CheckStub throws when the resource is missing or the stub already carries an archive. Its -1
    // for unreadable digits also differs from any size, so such a stub gets patched.
    int32_t stated = CheckStub(stub, &slot);
    if (stated != static_cast<int64_t>(stub.size())) {
        char digits[16];
        // Used only for the note; an unreadable old value shows as empty.
        if (!ReadAsciiString(stub.data(), slot, digits, sizeof digits)) digits[0] = 0;
        if (!WriteDecimalString(stub.data(), slot, stub.size()))
            throw std::runtime_error("the stub is too large for a nine-digit archive offset");
        notes->push_back("stub's string resource 1 said " + std::string(digits) + ", patched to its length " +
                         std::to_string(stub.size()));
    }
}

// The compressed data of every entry, back to back in an unnamed file.
class DataArea {
public:
    explicit DataArea(const std::string& folder) : file_(AnonymousTemporary(folder)) {}
    // The area owns its stream and closes it when destroyed; copying is deleted so the stream is
    // closed once only.
    ~DataArea() { fclose(file_); }
    DataArea(const DataArea&) = delete;
    DataArea& operator=(const DataArea&) = delete;

    uint64_t Size() const { return size_; }
    void Write(const uint8_t* bytes, size_t count) {
        if (fwrite(bytes, 1, count, file_) != count) throw std::runtime_error(std::string("data area: ") + strerror(errno));
        size_ += count;
        // Checked after every write, so the build stops as soon as the spooled data passes
        // INT32_MAX. The catalog stores offsets and sizes as 32-bit values.
        if (size_ > static_cast<uint64_t>(INT32_MAX))
            throw std::runtime_error("the compressed data exceeds 2 GiB - 1, the most a setup can hold");
    }
    void ForEachBlock(const lzh::WriteOutput& visit) {
        // Rewinds first, so it can run twice: once for the checksum and once to write the data
        // out.
        rewind(file_);
        uint8_t block[1 << 16];
        // Reads 64 KiB blocks; the last one may be short.
        for (size_t got; (got = fread(block, 1, sizeof block, file_)) > 0;) visit(block, got);
        if (ferror(file_)) throw std::runtime_error(std::string("data area: ") + strerror(errno));
    }

private:
    FILE* file_;
    uint64_t size_ = 0;
};

// Compresses one entry into the data area while a second thread decodes the
// stream; the decoded size and CRC must be those of what was read.
class EntryPacker {
public:
    EntryPacker(DataArea& data, const PackOptions& options, std::vector<CatalogRecord>* records)
        : data_(data), options_(options), records_(records) {}

    // Returns the CRC-32 of the entry's content.
    uint32_t Pack(const std::string& name, uint64_t size, const lzh::ReadInput& read, int32_t attributes, double date) {
        // The entry's offset is where the data area stood before compressing, and its compressed
        // size is how much the area grew.
        uint64_t start = data_.Size();
        uint32_t crc = 0;
        StreamCheck check;
        lzh::CompressStream(
            size,
            [&](uint8_t* buffer, size_t wanted) {
                size_t got = read(buffer, wanted);
                // The CRC covers the bytes as read, before compression, so the decoded stream can
                // be compared with the source.
                crc = UpdateCrc32(crc, buffer, got);
                return got;
            },
            [&](const uint8_t* bytes, size_t count) {
                data_.Write(bytes, count);
                // Each compressed chunk is also handed to the checker as soon as it is written.
                check.Feed(bytes, count);
            },
            options_.level);
        StreamCheck::Decoded decoded = check.Finish();
        // A mismatch in either the size or the CRC aborts the whole build.
        if (decoded.size != size || decoded.crc != crc)
            throw std::runtime_error(name + ": the compressed stream does not decode to the file");
        // The offset and the compressed size stay within int32 range because DataArea throws past
        // INT32_MAX.
        records_->push_back({name, static_cast<int32_t>(size), static_cast<int32_t>(data_.Size() - start),
                             static_cast<int32_t>(start), attributes, date});
        return crc;
    }

private:
    DataArea& data_;
    const PackOptions& options_;
    std::vector<CatalogRecord>* records_;
};

std::runtime_error Changed(const PackInput& input) {
    return std::runtime_error(input.source + ": changed while it was being packed");
}

}  // namespace

int32_t CheckStub(const std::vector<uint8_t>& stub, StringResourceSlot* slot) {
    // The slot must hold exactly the nine digits the format expects; otherwise no offset could be
    // stamped into it.
    if (!FindStringResource(stub.data(), stub.size(), kArchiveOffsetString, slot) || slot->length != kArchiveOffsetDigits)
        throw std::runtime_error("the stub has no nine-digit string resource 1 for the archive offset");
    char digits[16];
    int32_t stated = -1;
    // If the digits cannot be read, `stated` stays at -1.
    bool readable = ReadAsciiString(stub.data(), *slot, digits, sizeof digits) && TryParseInteger(Text(digits), &stated);
    // A setup given as the stub would carry its old payload along unseen.
    int32_t dataAreaStart;
    MemorySource source(stub.data(), stub.size());
    // The catalog walk uses the shared entry list. It is reset before the walk and cleared after,
    // so no entries carry over into later calls.
    ResetEntries();
    // Only a stated offset whose catalog walks through successfully marks the stub as a setup.
    bool carriesArchive = readable && stated >= 0 && WalkCatalog(source, stated, &dataAreaStart);
    ClearEntries();
    if (carriesArchive)
        throw std::runtime_error("the stub is itself a setup: it carries an archive at offset " + std::to_string(stated) +
                                 "; give the bare launcher");
    return readable ? stated : -1;
}

uint64_t BuildSetup(std::vector<uint8_t> stub, const std::vector<PackInput>& inputs, const PackOptions& options,
                    std::vector<std::string>* notes, const lzh::WriteOutput& write) {
    StampStub(stub, notes);
    std::vector<CatalogRecord> records;
    DataArea data(options.spoolFolder);
    EntryPacker packer(data, options, &records);
    auto dateOf = [&](int64_t modified) {
        // When a source date epoch is set, later times are clamped to it and earlier ones keep
        // their own value, so rebuilds give the same dates.
        if (options.sourceDateEpoch >= 0 && modified > options.sourceDateEpoch) modified = options.sourceDateEpoch;
        return DayCountFromUnixTime(modified);
    };

    uint64_t total = 0, done = 0;
    // The progress total is the sum of the stated sizes, known before any reading starts.
    for (const PackInput& input : inputs) total += static_cast<uint64_t>(input.size);
    SetupConfiguration withChecksums = options.configuration;
    withChecksums.hasChecksums = options.checksums;
    withChecksums.checksums.clear();
    for (const PackInput& input : inputs) {
        InputFile file(input.source);
        // Opening the file again catches one whose size changed since the inputs were listed.
        if (file.Remaining() != static_cast<uint64_t>(input.size)) throw Changed(input);
        uint64_t nextReport = 0;
        lzh::ReadInput read = [&](uint8_t* buffer, size_t wanted) {
            size_t got = file.Read(buffer, wanted);
            done += got;
            if (options.progress && done >= nextReport) {
                options.progress(done, total, input.source);
                // Reports at most about once per MiB: the next report waits until `done` has moved
                // 1 MiB further on.
                nextReport = done + (1 << 20);
            }
            return got;
        };
        // Reports at the start of each file, which covers empty files that never call `read`.
        if (options.progress) options.progress(done, total, input.source);
        uint32_t crc = packer.Pack(input.standIn, static_cast<uint64_t>(input.size), read,
                                   kArchiveBit | (input.readOnly ? kReadOnlyBit : 0), dateOf(input.modified));
        uint8_t more;
        // Any byte past the stated size means the file grew while it was being read.
        if (file.Read(&more, 1) != 0) throw Changed(input);
        withChecksums.checksums.push_back(crc);
    }
    if (options.progress) options.progress(done, total, "");

    // Measured before the configuration is packed, so the returned size covers only the inputs.
    uint64_t filesPacked = data.Size();
    std::string configuration = WriteConfiguration(withChecksums);
    // Without an epoch the configuration is dated at Unix time zero, so its date does not vary
    // between runs.
    int64_t now = options.sourceDateEpoch >= 0 ? options.sourceDateEpoch : 0;
    packer.Pack(kConfigurationName, configuration.size(),
                lzh::ReadFromMemory(reinterpret_cast<const uint8_t*>(configuration.data()), configuration.size()),
                kArchiveBit, DayCountFromUnixTime(now));

    // The catalog can only be written now that every record is known, although it comes before the
    // data in the output.
    std::vector<uint8_t> catalog = WriteCatalog(records);
    if (stub.size() + catalog.size() + data.Size() > static_cast<uint64_t>(INT32_MAX))
        throw std::runtime_error("the setup would exceed 2 GiB - 1 bytes");
    if (options.wholeFileChecksum) {
        uint8_t* field = stub.data() + ChecksumOffset(stub);
        // The field is zeroed before summing, because the PE checksum is computed with its own
        // field at zero.
        WriteLe32(field, 0);
        PeChecksum checksum;
        checksum.Add(stub.data(), stub.size());
        checksum.Add(catalog.data(), catalog.size());
        // This reads the data area once for the checksum; the write below reads it again.
        data.ForEachBlock([&](const uint8_t* bytes, size_t count) { checksum.Add(bytes, count); });
        WriteLe32(field, checksum.Finish());
    }
    write(stub.data(), stub.size());
    write(catalog.data(), catalog.size());
    data.ForEachBlock(write);
    return filesPacked;
}

std::vector<uint8_t> BuildSetup(std::vector<uint8_t> stub, const std::vector<PackInput>& inputs,
                                const PackOptions& options, std::vector<std::string>* notes) {
    std::vector<uint8_t> setup;
    // The streaming form, with every write appended to `setup`.
    BuildSetup(std::move(stub), inputs, options, notes, lzh::AppendTo(&setup));
    return setup;
}
