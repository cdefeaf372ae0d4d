#include "format/setup_configuration.h"

#include "archive/number_text.h"
#include "format/configuration_keys.h"
#include "format/profile.h"
#include "format/real_names.h"

SetupSettings ReadSetupSettings(const Text& profile) {
    SetupSettings s;
    s.executable = ProfileValue(profile, kConfigSection, kKeyExecutable);
    s.parameters = ProfileValue(profile, kConfigSection, kKeyParameters);
    s.useDirs = ProfileSwitch(profile, kConfigSection, kKeyUseDirs, true);
    s.overWrite = ProfileSwitch(profile, kConfigSection, kKeyOverWrite, true);
    s.attributes = ProfileSwitch(profile, kConfigSection, kKeyAttributes, true);
    s.fileDate = ProfileSwitch(profile, kConfigSection, kKeyFileDate, true);
    s.exitCode = ProfileSwitch(profile, kBuilderSection, kKeyExitCode, false);
    s.ownFolder = ProfileSwitch(profile, kBuilderSection, kKeyOwnFolder, false);
    s.passArguments = ProfileSwitch(profile, kBuilderSection, kKeyPassArguments, false);
    s.hasChecksums = FindProfileValue(profile, kBuilderSection, kKeyChecksums).length != 0;
    ReadRealText(profile, kKeyRun, &s.realExecutable);
    ReadRealText(profile, kKeyArgs, &s.realParameters);
    return s;
}

void ReadEntryChecksums(const Text& profile, uint64_t* checksums, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        Text key(kKeyCrcPrefix);
        key.Append(IntegerToText(i + 1));
        int32_t crc;
        checksums[i] = TryParseInteger(ProfileValue(profile, kBuilderSection, key.CStr()), &crc)
                           ? static_cast<uint32_t>(crc)
                           : kMissingChecksum;
    }
}
