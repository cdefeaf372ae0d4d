// A standard dialog template (DLGTEMPLATE and its items), read into its
// fields and written back, so that the builder can give the progress window
// a packager's caption and texts without touching anything else of it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pack/pe_resources.h"

struct DialogItem {
    uint32_t style = 0, extendedStyle = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
    uint16_t id = 0;
    ResourceId windowClass, text;  // a number is an ordinal (0xFFFF, n)
    std::vector<uint8_t> creationData;
};

struct DialogTemplate {
    uint32_t style = 0, extendedStyle = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
    ResourceId menu, windowClass;  // number 0 and no name: none
    std::u16string caption;
    uint16_t pointSize = 0;  // with the typeface, when the style has DS_SETFONT
    std::u16string typeface;
    std::vector<DialogItem> items;
};

// Throws std::runtime_error for bytes that are not a whole standard
// template (an extended one included).
DialogTemplate ReadDialogTemplate(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> WriteDialogTemplate(const DialogTemplate& dialog);
