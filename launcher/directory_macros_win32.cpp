#include <windows.h>

#include "base/wide_text_win32.h"
#include "extract/extensions.h"
#include "format/target_path.h"
#include "launcher/directory_macros.h"

namespace {

// A query that fails or does not fit the buffer gives the empty text.
Text Answer(const wchar_t* buffer, UINT length) { return Utf8FromWide(buffer, length < MAX_PATH ? length : 0); }

Text SystemFolder(UINT(WINAPI* query)(LPWSTR buffer, UINT size)) {
    wchar_t buffer[MAX_PATH];
    return IncludeBackslash(Answer(buffer, query(buffer, MAX_PATH)));
}

}  // namespace

Text AppDir() { return DirectoryPart(ExecutablePath()); }

Text WindowsDir() { return SystemFolder(GetWindowsDirectoryW); }

Text SystemDir() { return SystemFolder(GetSystemDirectoryW); }

// In a setup with a folder of its own, that folder: where its files are,
// as the temporary folder is for other setups.
Text TempDir() {
    if (gExtensions.ownFolder[0]) return Text(gExtensions.ownFolder);
    wchar_t buffer[MAX_PATH];
    return Answer(buffer, GetTempPathW(MAX_PATH, buffer));
}

Text ExpandMacros(const Text& text) {
    MacroDirectories directories = {AppDir(), WindowsDir(), SystemDir(), TempDir()};
    return ExpandMacros(text, directories);
}
