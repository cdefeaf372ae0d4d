/*
 * Turns a SetupConfiguration into profile text for the launcher and reads such text back.
 * WriteConfiguration always writes the configuration section with the program, its parameters and
 * four flags, and adds the builder section only when a checksum, an opt-in option or a real text
 * needs it. Every plain value passes through WrittenValue, so that the reader's trimming and quote
 * stripping give it back unchanged, and ValueProblem reports what no quoting can carry.
 * ReadConfiguration parses with the launcher's own readers and copies their results into the same
 * structure.
 */
#include "pack/configuration.h"

#include <algorithm>
#include <cstdio>

#include "format/setup_configuration.h"
#include "format/configuration_keys.h"
#include "format/real_names.h"

namespace {

// Keys count from 1: index 0 gives the prefix followed by "1".
std::string CrcKey(size_t index) { return kKeyCrcPrefix + std::to_string(index + 1); }

}  // namespace

std::string ValueProblem(const std::string& ansi) {
    // The length 3 keeps the NUL in the searched set; a plain literal would end before it.
    if (ansi.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) return "it holds a line break or a NUL";
    // The size is measured after quoting, since the added marks count against the limit. A value
    // with a leading blank, two characters under the limit, becomes exactly the limit and passes.
    if (WrittenValue(ansi).size() > kMostValueCharacters)
        return "longer than the " + std::to_string(kMostValueCharacters) + " characters the launcher reads" +
               (WrittenValue(ansi).size() > ansi.size() ? " (with the quotation marks that keep its ends)" : "");
    return "";
}

std::string WrittenValue(const std::string& ansi) {
    // Example: " a" has a blank end and is written as "\" a\"", which the reader trims and
    // unquotes back to " a".
    bool blankEnd = !ansi.empty() && (IsProfileBlank(ansi.front()) || IsProfileBlank(ansi.back()));
    return blankEnd || IsEnclosedInQuotes(ansi.data(), ansi.size()) ? "\"" + ansi + "\"" : ansi;
}

std::string WriteConfiguration(const SetupConfiguration& c) {
    auto line = [](const std::string& key, const std::string& value) { return key + "=" + WrittenValue(value) + "\r\n"; };
    auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
    std::string text = std::string("[") + kConfigSection + "]\r\n" + line(kKeyExecutable, c.executable) +
                       line(kKeyParameters, c.parameters) + line(kKeyUseDirs, flag(c.useDirs)) +
                       line(kKeyOverWrite, flag(c.overWrite)) + line(kKeyAttributes, flag(c.attributes)) +
                       line(kKeyFileDate, flag(c.fileDate));
    bool realTexts = !c.realExecutable.empty() || !c.realParameters.empty() ||
                     std::any_of(c.realNames.begin(), c.realNames.end(), [](const std::string& n) { return !n.empty(); });
    // With nothing for the builder's section, the section header itself is left out.
    if (!c.hasChecksums && !c.exitCode && !c.ownFolder && !c.passArguments && !realTexts) return text;
    text += std::string("[") + kBuilderSection + "]\r\n";
    // Only options that are on get a line.
    for (auto [key, on] : {std::pair{kKeyExitCode, c.exitCode}, {kKeyOwnFolder, c.ownFolder}, {kKeyPassArguments, c.passArguments}}) {
        if (on) text += line(key, "1");
    }
    if (c.hasChecksums) {
        // The count comes first, then one numbered key per entry.
        text += line(kKeyChecksums, std::to_string(c.checksums.size()));
        for (size_t i = 0; i < c.checksums.size(); ++i) {
            char value[16];
            // A missing checksum is written as 0; the format gives "$" and eight uppercase hex
            // digits, e.g. 0x1A2B as "$00001A2B", which fits the 16-byte buffer.
            snprintf(value, sizeof value, "$%08X", c.checksums[i].value_or(0));
            text += line(CrcKey(i), value);
        }
    }
    // Real texts go between quotation marks as they are.
    auto real = [](const std::string& key, const std::string& utf8) { return key + "=\"" + utf8 + "\"\r\n"; };
    // Keys keep catalog positions, so skipped empty names leave gaps in the numbering.
    for (size_t i = 0; i < c.realNames.size(); ++i) {
        if (!c.realNames[i].empty()) text += real(std::string(kKeyNamePrefix) + std::to_string(i + 1), c.realNames[i]);
    }
    if (!c.realExecutable.empty()) text += real(kKeyRun, c.realExecutable);
    if (!c.realParameters.empty()) text += real(kKeyArgs, c.realParameters);
    return text;
}

SetupConfiguration ReadConfiguration(const std::string& text, size_t checkedEntries) {
    Text profile(text.data(), text.size());
    SetupSettings s = ReadSetupSettings(profile);
    SetupConfiguration c;
    c.executable.assign(s.executable.Data(), s.executable.Length());
    c.parameters.assign(s.parameters.Data(), s.parameters.Length());
    c.useDirs = s.useDirs;
    c.overWrite = s.overWrite;
    c.attributes = s.attributes;
    c.fileDate = s.fileDate;
    c.exitCode = s.exitCode;
    c.ownFolder = s.ownFolder;
    c.passArguments = s.passArguments;
    c.hasChecksums = s.hasChecksums;
    c.realExecutable.assign(s.realExecutable.Data(), s.realExecutable.Length());
    c.realParameters.assign(s.realParameters.Data(), s.realParameters.Length());
    // One name is read per checked entry, so realNames always ends with checkedEntries elements.
    for (size_t i = 0; i < checkedEntries; ++i) {
        Text real;
        ReadRealText(profile, RealNameKey(static_cast<int32_t>(i + 1)).CStr(), &real);
        c.realNames.emplace_back(real.Data(), real.Length());
    }
    if (!c.hasChecksums) return c;
    std::vector<uint64_t> checksums(checkedEntries);
    ReadEntryChecksums(profile, checksums.data(), static_cast<int32_t>(checkedEntries));
    // Values equal to kMissingChecksum become std::nullopt; all others are cut to their low 32
    // bits.
    for (uint64_t crc : checksums)
        c.checksums.push_back(crc == kMissingChecksum ? std::nullopt : std::optional<uint32_t>(static_cast<uint32_t>(crc)));
    return c;
}
