// The configuration entry: a profile file with the section
// "VOLQ Configuration" naming the program to run and four options, and the
// builder's own section with the content checksums.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/profile.h"

struct SetupConfiguration {
    std::string executable;  // relative to the extraction folder
    std::string parameters;
    bool useDirs = true;
    bool overWrite = true;
    bool attributes = true;
    bool fileDate = true;
    // CRC-32 of every other entry's content, in catalog order. Without
    // them only sizes can be checked.
    bool hasChecksums = false;
    std::vector<std::optional<uint32_t>> checksums;
    // Opt-in behaviours of this launcher, in the builder's section.
    bool exitCode = false;       // end with the setup program's exit code
    bool ownFolder = false;      // extract into a new folder, removed whole
    bool passArguments = false;  // pass the launcher's arguments on
    // Names and texts in any script (format/real_names.h), in UTF-8: the
    // real name of each entry whose catalog name is a stand-in, in catalog
    // order ("" where the catalog's name is the real one), and the real
    // program and parameters where the two above hold stand-ins.
    std::vector<std::string> realNames;
    std::string realExecutable, realParameters;
};

// The stored name of the configuration entry, always the catalog's last.
constexpr const char kConfigurationName[] = "sfxsetup.ini";

// Why the launcher could not receive `ansi` whole as a value (too long, a
// line break or a NUL), or the empty text when it can.
std::string ValueProblem(const std::string& ansi);
// The value as written: the profile reader trims blanks at both ends and
// strips one pair of quotation marks (" or ') that encloses the whole value,
// so a value that would lose either gets one more enclosing pair.
std::string WrittenValue(const std::string& ansi);

std::string WriteConfiguration(const SetupConfiguration& configuration);
// Reads it back by the launcher's own rules (real names as they are
// written, whether or not they are UTF-8) (format/setup_configuration.h):
// section and keys without regard to case, the first section of a name and
// the first line of a key, values as ReceivedValue gives them, missing keys
// empty, an option off only for "0". With checksums, `checkedEntries` of
// them (every entry but the configuration); one that is missing or not a
// number reads as std::nullopt.
SetupConfiguration ReadConfiguration(const std::string& text, size_t checkedEntries);
