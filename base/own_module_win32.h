// The program's own module, as GetModuleHandle(nullptr) gives it: the
// linker's symbol for the image's base, an address fixed at load time.
#pragma once
#include <windows.h>

extern "C" IMAGE_DOS_HEADER __ImageBase;

inline HINSTANCE OwnModule() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }
