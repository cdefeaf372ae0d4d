// What a setup's configuration entry says, read by one rule for the
// launcher and for the builder's list, test and extract commands, so that
// they agree on every configuration, a malformed one included.
#pragma once
#include <cstdint>

#include "base/text.h"

struct SetupSettings {
    // "VOLQ Configuration": the program, relative to the extraction folder,
    // and its parameters; the four options, off only for "0".
    Text executable, parameters;
    // The builder's "Run" and "Args", in UTF-8: the real program and
    // parameters where the two above hold stand-ins; empty without them.
    Text realExecutable, realParameters;
    bool useDirs, overWrite, attributes, fileDate;
    // The builder's section: each switch on unless empty, missing or "0".
    bool exitCode, ownFolder, passArguments;
    // Content checksums are there when "Checksums" holds anything at all;
    // then every entry is checked against its "CRC<n>".
    bool hasChecksums;
    // Whether the builder's section is there: any of the above.
    bool builderSection;
};
SetupSettings ReadSetupSettings(const Text& profile);

// Entries of a setup without checksums, and the configuration entry, are
// checked by size only.
constexpr uint64_t kNoChecksum = UINT64_MAX;
// A checksum the configuration names but does not hold matches nothing.
constexpr uint64_t kMissingChecksum = UINT64_MAX - 1;

// The CRC-32 of each of the first `count` entries at [0, count): "CRC1" for
// the first, in the integer rule's forms; kMissingChecksum where the
// builder's section has no such key or its value is no number.
void ReadEntryChecksums(const Text& profile, uint64_t* checksums, int32_t count);
