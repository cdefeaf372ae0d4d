// sfxpack on Windows: the command line in UTF-16, handed on in UTF-8; the
// standard streams in binary, so that output is byte for byte the same as
// on POSIX; the console shown UTF-8 while sfxpack runs.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pack/platform.h"
#include "pack/utf8.h"

// Arguments as given: the C runtime expands no wildcards.
extern "C" {
int _dowildcard = 0;
}

namespace {

UINT consoleCodePage;

void RestoreConsole() { SetConsoleOutputCP(consoleCodePage); }

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) arguments.push_back(Utf16ToUtf8(std::u16string(argv[i], argv[i] + wcslen(argv[i]))));
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(&argument[0]);
    pointers.push_back(nullptr);
    for (FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
    consoleCodePage = GetConsoleOutputCP();
    if (consoleCodePage && SetConsoleOutputCP(CP_UTF8)) atexit(RestoreConsole);
    return RunSfxpack(argc, pointers.data());
}
