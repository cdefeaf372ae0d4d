#include <windows.h>

#include "base/messages.h"
#include "base/own_module_win32.h"
#include "base/wide_text_win32.h"

Text LoadMessage(MessageId id) {
    // With no room given, the call answers where the text lies in the image.
    const wchar_t* text = nullptr;
    int length = LoadStringW(OwnModule(), id, reinterpret_cast<wchar_t*>(&text), 0);
    return Utf8FromWide(text, length > 0 ? static_cast<size_t>(length) : 0);
}
