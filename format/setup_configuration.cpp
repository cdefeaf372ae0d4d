#include "format/setup_configuration.h"

#include "archive/number_text.h"
#include "format/configuration_keys.h"
#include "format/profile.h"

namespace {

bool Switch(const Text& profile, const char* section, const char* key, bool whenEmpty) {
    Text value = ProfileValue(profile, section, key);
    return value.Empty() ? whenEmpty : !(value == "0");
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
    s.executable = ProfileValue(profile, kConfigSection, kKeyExecutable);
    s.parameters = ProfileValue(profile, kConfigSection, kKeyParameters);
    s.useDirs = Switch(profile, kConfigSection, kKeyUseDirs, true);
    s.overWrite = Switch(profile, kConfigSection, kKeyOverWrite, true);
    s.attributes = Switch(profile, kConfigSection, kKeyAttributes, true);
    s.fileDate = Switch(profile, kConfigSection, kKeyFileDate, true);
    s.exitCode = Switch(profile, kBuilderSection, kKeyExitCode, false);
    s.ownFolder = Switch(profile, kBuilderSection, kKeyOwnFolder, false);
    s.passArguments = Switch(profile, kBuilderSection, kKeyPassArguments, false);
    s.hasChecksums = !ProfileValue(profile, kBuilderSection, kKeyChecksums).Empty();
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
