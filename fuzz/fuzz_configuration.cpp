// The builder's profile reader on any text, and the writer's promise: a
// value it accepts, and a real name or text without a line break, come back
// from the reader exactly as given. The real-name rule on any pair of names.
#include <cstdint>
#include <string>

#include "format/real_names.h"
#include "pack/configuration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    SetupConfiguration read = ReadConfiguration(text, 3);
    if (read.executable.size() > kMostValueCharacters || read.parameters.size() > kMostValueCharacters)
        __builtin_trap();

    // The first line is a value to write.
    std::string value = text.substr(0, text.find('\n'));
    if (!ValueProblem(value).empty()) return 0;
    SetupConfiguration written;
    written.parameters = value;
    written.hasChecksums = true;
    written.checksums = {0x12345678u, std::nullopt};
    SetupConfiguration back = ReadConfiguration(WriteConfiguration(written), 2);
    if (back.parameters != value || back.checksums.size() != 2 || back.checksums[0] != 0x12345678u) __builtin_trap();

    SetupConfiguration real;
    real.realNames = {"", value};
    real.realParameters = value;
    SetupConfiguration realBack = ReadConfiguration(WriteConfiguration(real), 2);
    if (!value.empty() && (realBack.realNames[1] != value || realBack.realParameters != value)) __builtin_trap();
    size_t half = value.size() / 2;
    StandInAgrees(Text(value.data(), half), Text(value.data() + half, value.size() - half));
    return 0;
}
