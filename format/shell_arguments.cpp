/*
 * Decides whether the starter's arguments can reach cmd.exe or msiexec.exe, and rewrites them for
 * that reader. FirstRefusedArgument decodes every argument and checks each character with
 * ReaderTakes. Only when nothing is refused does AppendArguments decode them again and write each
 * one, quoted where needed, into a bounded buffer.
 */
#include "format/shell_arguments.h"

#include "base/command_line.h"

namespace {

bool Holds(const wchar_t* set, wchar_t c) {
    for (; *set; ++set) {
        if (*set == c) return true;
    }
    return false;
}

void Add(ArgumentOutput* out, const wchar_t* from, const wchar_t* to) {
    for (; from < to; ++from) {
        // Writes only while a slot remains for the terminator, but counts every character, so
        // overflow shows in length afterward.
        if (out->length + 1 < out->room) out->text[out->length] = *from;
        ++out->length;
    }
}

}  // namespace

bool StarterReader(const Text& executable, const Text& parameters, ArgumentReader* reader) {
    if (executable.Length() != sizeof kStarterName - 1) return false;
    for (size_t i = 0; i < executable.Length(); ++i) {
        char c = executable[i];
        // ASCII letters are folded, so "SFXSTART.EXE" matches. The length check first keeps the
        // index inside kStarterName.
        if ((c >= 'A' && c <= 'Z' ? c + 32 : c) != kStarterName[i]) return false;
    }
    *reader = parameters.StartsWith('m') ? ArgumentReader::kInstaller : ArgumentReader::kCommandShell;
    return true;
}

bool ReaderTakes(ArgumentReader reader, wchar_t c) {
    // Both readers refuse C0, DEL and C1 controls, U+2028, U+2029 and the quotation mark; cmd.exe
    // refuses its own characters too.
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == '"') return false;
    return reader == ArgumentReader::kInstaller || !Holds(L"%!&|<>^()", c);
}

int FirstRefusedArgument(ArgumentReader reader, const wchar_t* typed, wchar_t* scratch) {
    int number = 0;
    while (IsArgumentBlank(*typed)) ++typed;
    while (*typed) {
        typed = DecodeArgument(typed, scratch);
        while (IsArgumentBlank(*typed)) ++typed;
        ++number;
        for (const wchar_t* c = scratch; *c; ++c) {
            if (!ReaderTakes(reader, *c)) return number;
        }
    }
    return 0;
}

int AppendArguments(ArgumentReader reader, const wchar_t* typed, wchar_t* scratch, ArgumentOutput* out) {
    if (int refused = FirstRefusedArgument(reader, typed, scratch)) return refused;
    // cmd splits a batch file's arguments at commas, semicolons and equals
    // signs too.
    const wchar_t* separators = reader == ArgumentReader::kCommandShell ? L" \t,;=" : L" \t";
    while (IsArgumentBlank(*typed)) ++typed;
    while (*typed) {
        typed = DecodeArgument(typed, scratch);
        while (IsArgumentBlank(*typed)) ++typed;
        const wchar_t* end = scratch;
        // An empty argument counts as separated, so it is written as "" and not dropped.
        bool separated = !*scratch;
        for (; *end; ++end) separated |= Holds(separators, *end);
        // PROPERTY="a value" for msiexec, unless a blank comes before the
        // "="; "an argument" otherwise.
        const wchar_t* quoteFrom = scratch;
        if (reader == ArgumentReader::kInstaller) {
            while (quoteFrom < end && *quoteFrom != '=' && !IsArgumentBlank(*quoteFrom)) ++quoteFrom;
            // For msiexec, quoting begins after the first "=" only when no blank comes before it.
            // PROP=a b becomes PROP="a b", while a b=c is quoted whole.
            quoteFrom = quoteFrom < end && *quoteFrom == '=' ? quoteFrom + 1 : scratch;
        }
        static const wchar_t kBlank = ' ', kQuote = '"';
        Add(out, &kBlank, &kBlank + 1);
        Add(out, scratch, quoteFrom);
        if (separated) Add(out, &kQuote, &kQuote + 1);
        Add(out, quoteFrom, end);
        if (separated) Add(out, &kQuote, &kQuote + 1);
    }
    // If every character fit, length stays below room. Otherwise -1 is returned and the text is
    // left unterminated.
    if (out->length >= out->room) return -1;
    out->text[out->length] = 0;
    return 0;
}
