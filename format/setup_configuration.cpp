#include "format/setup_configuration.h"

#include "archive/number_text.h"
#include "format/configuration_keys.h"
#include "format/profile.h"

namespace {

// The keys of the two sections, in one order: the program and its
// parameters are texts, every later key a switch.
const char* const kKeys[] = {kKeyExecutable, kKeyParameters, kKeyUseDirs,   kKeyOverWrite,     kKeyAttributes,
                             kKeyFileDate,   kKeyExitCode,   kKeyOwnFolder, kKeyPassArguments, kKeyChecksums};
constexpr int kBuilderKeysFrom = 6;
constexpr int kKeyCount = 10;

// What one pass over a section found, from the first line of each key.
struct SectionValues {
    int first, end;  // the keys of this section in kKeys
    uint32_t seen, empty, zero;
    SetupSettings* settings;
};

void CollectValue(const Text& key, const Text& written, void* context) {
    auto* found = static_cast<SectionValues*>(context);
    for (int i = found->first; i < found->end; ++i) {
        if ((found->seen >> i & 1) || !ProfileNameIs(key, kKeys[i])) continue;
        found->seen |= 1u << i;
        Text value = ReceivedValue(written);
        if (i == 0) found->settings->executable = value;
        if (i == 1) found->settings->parameters = value;
        found->empty |= static_cast<uint32_t>(value.Empty()) << i;
        found->zero |= static_cast<uint32_t>(value == "0") << i;
    }
}

// Not yet seen in the section: the first line of a key counts.
constexpr uint64_t kUnseen = UINT64_MAX - 2;

struct ChecksumTable {
    uint64_t* checksums;
    int32_t count;
};

// The entry a "CRC<n>" key names, counted from 0, or -1: n written in
// decimal digits without a leading zero, as the profile reader would look
// the key up.
int32_t ChecksumIndex(const Text& key, int32_t count) {
    size_t prefix = sizeof kKeyCrcPrefix - 1;
    if (key.Length() <= prefix || key.Length() > prefix + 10) return -1;
    for (size_t i = 0; i < prefix; ++i) {
        if ((key[i] & ~0x20) != kKeyCrcPrefix[i]) return -1;
    }
    if (key[prefix] == '0') return -1;
    int64_t n = 0;
    for (size_t i = prefix; i < key.Length(); ++i) {
        if (key[i] < '0' || key[i] > '9') return -1;
        n = n * 10 + (key[i] - '0');
    }
    return n <= count ? static_cast<int32_t>(n - 1) : -1;
}

void TakeChecksum(const Text& key, const Text& value, void* context) {
    auto* table = static_cast<ChecksumTable*>(context);
    int32_t index = ChecksumIndex(key, table->count);
    if (index < 0 || table->checksums[index] != kUnseen) return;
    int32_t crc;
    table->checksums[index] = TryParseInteger(ReceivedValue(value), &crc) ? static_cast<uint32_t>(crc) : kMissingChecksum;
}

}  // namespace

SetupSettings ReadSetupSettings(const Text& profile) {
    SetupSettings s;
    SectionValues found = {0, kBuilderKeysFrom, 0, 0, 0, &s};
    ForEachProfileValue(profile, kConfigSection, CollectValue, &found);
    found.first = kBuilderKeysFrom;
    found.end = kKeyCount;
    ForEachProfileValue(profile, kBuilderSection, CollectValue, &found);
    // A missing key reads as an empty value. The four options are on unless
    // "0", the builder's switches only when neither empty nor "0".
    const uint32_t filled = found.seen & ~found.empty;
    auto isOn = [&](int i, bool whenEmpty) { return !(filled >> i & 1) ? whenEmpty : !(found.zero >> i & 1); };
    s.useDirs = isOn(2, true);
    s.overWrite = isOn(3, true);
    s.attributes = isOn(4, true);
    s.fileDate = isOn(5, true);
    s.exitCode = isOn(6, false);
    s.ownFolder = isOn(7, false);
    s.passArguments = isOn(8, false);
    s.hasChecksums = filled >> 9 & 1;
    return s;
}

void ReadEntryChecksums(const Text& profile, uint64_t* checksums, int32_t count) {
    for (int32_t i = 0; i < count; ++i) checksums[i] = kUnseen;
    ChecksumTable table = {checksums, count};
    ForEachProfileValue(profile, kBuilderSection, TakeChecksum, &table);
    for (int32_t i = 0; i < count; ++i) {
        if (checksums[i] == kUnseen) checksums[i] = kMissingChecksum;
    }
}
