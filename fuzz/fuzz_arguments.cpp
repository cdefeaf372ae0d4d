// The rules on what reaches a batch file or an MSI package, on any command
// line: what the starter writes holds no character its reader would take
// for its own, beyond the quotation marks it adds; the refusal names the
// same argument whether asked alone or while writing. The verdict on names
// that meet, on any list of names: every meeting is one of folded names.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "format/name_folding.h"
#include "format/shell_arguments.h"

namespace {

void CheckArguments(ArgumentReader reader, const std::wstring& typed) {
    std::wstring scratch(typed.size() + 1, L'\0'), again(typed.size() + 1, L'\0');
    std::wstring written(3 * typed.size() + 16, L'\0');
    ArgumentOutput out = {&written[0], static_cast<unsigned>(written.size()), 0};
    int refused = AppendArguments(reader, typed.c_str(), &scratch[0], &out);
    if (refused != FirstRefusedArgument(reader, typed.c_str(), &again[0]) || refused < 0) __builtin_trap();
    if (refused > 0) return;
    for (unsigned i = 0; i < out.length; ++i) {
        if (written[i] != '"' && !ReaderTakes(reader, written[i])) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring typed;
    for (size_t i = 0; i + 1 < size; i += 2) {
        wchar_t c = static_cast<wchar_t>(data[i] | data[i + 1] << 8);
        if (!c) break;
        typed.push_back(c);
    }
    CheckArguments(ArgumentReader::kCommandShell, typed);
    CheckArguments(ArgumentReader::kInstaller, typed);

    std::vector<Text> names;
    for (size_t start = 0; start <= size;) {
        const void* found = memchr(data + start, '\n', size - start);
        size_t end = found ? static_cast<const uint8_t*>(found) - data : size;
        names.emplace_back(reinterpret_cast<const char*>(data + start), end - start);
        start = end + 1;
    }
    std::vector<int32_t> earlierOf(names.size());
    int32_t count = static_cast<int32_t>(names.size());
    int32_t first = FirstRepeatedLanding(names.data(), count, earlierOf.data());
    int32_t expected = -1;
    for (int32_t i = 0; i < count; ++i) {
        Text folded = FoldNameCase(names[i]);
        if (folded.Length() != names[i].Length()) __builtin_trap();
        if (earlierOf[i] < 0) continue;
        if (earlierOf[i] >= i) __builtin_trap();
        if (expected < 0) expected = i;
        Text other = FoldNameCase(names[earlierOf[i]]);
        if (other.Length() != folded.Length()) __builtin_trap();
        for (size_t k = 0; k < folded.Length(); ++k) {
            char x = folded[k] == '/' ? '\\' : folded[k], y = other[k] == '/' ? '\\' : other[k];
            if (x != y) __builtin_trap();
        }
    }
    if (first != expected) __builtin_trap();
    return 0;
}
