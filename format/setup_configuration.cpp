/*
 * Turns a configuration entry's profile text into SetupSettings and per-entry checksums. Every
 * value goes through the profile reader's rules, so every caller reads the same settings.
 */
#include "format/setup_configuration.h"

#include "archive/number_text.h"
#include "format/configuration_keys.h"
#include "format/profile.h"
#include "format/real_names.h"

SetupSettings ReadSetupSettings(const Text& profile) {
    SetupSettings s;
    s.executable = ProfileValue(profile, kConfigSection, kKeyExecutable);
    s.parameters = ProfileValue(profile, kConfigSection, kKeyParameters);
    // The configuration's four options are on unless "0"; the builder's
    // switches only when given.
    static const char* const kSwitchKeys[] = {kKeyUseDirs,  kKeyOverWrite, kKeyAttributes,   kKeyFileDate,
                                              kKeyExitCode, kKeyOwnFolder, kKeyPassArguments};
    // The member pointers are in kSwitchKeys' order. The loop's i < 4 relies on the first four
    // belonging to the configuration section.
    static bool SetupSettings::* const kSwitches[] = {&SetupSettings::useDirs,  &SetupSettings::overWrite,
                                                      &SetupSettings::attributes, &SetupSettings::fileDate,
                                                      &SetupSettings::exitCode, &SetupSettings::ownFolder,
                                                      &SetupSettings::passArguments};
    for (int i = 0; i < 7; ++i) {
        bool configuration = i < 4;
        // whenEmpty equals the configuration flag: missing configuration options default to on,
        // missing builder switches to off.
        s.*kSwitches[i] =
            ProfileSwitch(profile, configuration ? kConfigSection : kBuilderSection, kSwitchKeys[i], configuration);
    }
    // Only presence counts here; the value need not be a number.
    s.hasChecksums = FindProfileValue(profile, kBuilderSection, kKeyChecksums).length != 0;
    ReadRealText(profile, kKeyRun, &s.realExecutable);
    ReadRealText(profile, kKeyArgs, &s.realParameters);
    s.builderSection = s.exitCode || s.ownFolder || s.passArguments || s.hasChecksums || !s.realExecutable.Empty() ||
                       !s.realParameters.Empty();
    return s;
}

void ReadEntryChecksums(const Text& profile, uint64_t* checksums, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        Text key(kKeyCrcPrefix);
        key.Append(IntegerToText(i + 1));
        int32_t crc;
        // The keys run CRC1, CRC2 and so on. The cast through uint32_t keeps a negative int32 as
        // its 32-bit pattern. kMissingChecksum lies above any 32-bit value, so it can equal no
        // CRC.
        checksums[i] = TryParseInteger(ProfileValue(profile, kBuilderSection, key.CStr()), &crc)
                           ? static_cast<uint32_t>(crc)
                           : kMissingChecksum;
    }
}
