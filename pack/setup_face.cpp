/*
 * Edits and reads the stub's resources that shape what a user sees: the icon, the version
 * information, the manifest, the progress window's texts and a string marking switches. DressStub
 * reads the resource tree and changes the string table and the dialog in place. It drops the
 * icons, version and manifest it is replacing, adds new ones from AddIcon, VersionResource and
 * ManifestXml, and writes the tree back. It then restamps string resource 1 with the stub's new
 * length, because rewriting the resources changes it. WindowTextProblem checks a text beforehand
 * against its control's width, and ReadFace walks the same resources back into a summary.
 */
#include "pack/setup_face.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "pack/dialog_template.h"
#include "pack/file_io.h"
#include "pack/little_endian.h"
#include "pack/pe_image.h"
#include "pack/utf8.h"

namespace {

// The string keys a version resource may carry, in the order they are written; IsVersionKey
// accepts exactly these.
const char* const kVersionKeys[] = {"FileVersion",     "ProductVersion", "ProductName",     "CompanyName",
                                    "FileDescription", "LegalCopyright", "OriginalFilename"};

// Every resource written here uses language 0.
constexpr uint16_t kNeutral = 0;
// US English in Unicode, the block most readers look in first.
constexpr char kStringTable[] = "040904B0";
constexpr uint32_t kTranslation = 0x04B00409;

// Pads with zeros up to the next multiple of four.
void Align4(std::vector<uint8_t>& out) {
    while (out.size() % 4) out.push_back(0);
}

// One block of the version resource: length, value length, type, key, the
// value, the children; each piece starts on four bytes.
std::vector<uint8_t> VersionBlock(const std::string& key, const std::vector<uint8_t>& value, uint16_t valueLength,
                                  bool text, const std::vector<std::vector<uint8_t>>& children) {
    // The six header bytes start as zeros and are filled in once the block's size is known. A key
    // "Ab" takes 6 + 6 bytes, which is already aligned.
    std::vector<uint8_t> out(6, 0);
    for (char16_t c : Utf8ToUtf16(key)) AppendLe16(out, c);
    AppendLe16(out, 0);
    Align4(out);
    out.insert(out.end(), value.begin(), value.end());
    for (const auto& child : children) {
        Align4(out);
        out.insert(out.end(), child.begin(), child.end());
    }
    // The first word holds the total length, children included. The value length is whatever the
    // caller passes: UTF-16 units for text, bytes otherwise.
    out[0] = static_cast<uint8_t>(out.size());
    out[1] = static_cast<uint8_t>(out.size() >> 8);
    out[2] = static_cast<uint8_t>(valueLength);
    out[3] = static_cast<uint8_t>(valueLength >> 8);
    // Type 1 marks text and 0 marks binary.
    out[4] = text ? 1 : 0;
    return out;
}

// "1.2.3.4" (fewer parts are zero) as the two halves of a fixed version.
void ParseVersion(const std::string& text, uint32_t* high, uint32_t* low) {
    // Missing parts stay zero: "2.5" gives high 0x00020005 and low 0.
    uint32_t parts[4] = {};
    size_t count = 0, at = 0;
    for (;;) {
        size_t end = std::min(text.find('.', at), text.size());
        std::string part = text.substr(at, end - at);
        // Rejects a fifth part, an empty part (so "1..2" and a trailing dot fail), any non-digit,
        // and values above 65535. The length test keeps stoul within range.
        if (count == 4 || part.empty() || part.size() > 5 || part.find_first_not_of("0123456789") != std::string::npos ||
            std::stoul(part) > 0xFFFF)
            throw std::runtime_error("version '" + text + "' is not one to four numbers 0-65535 joined by dots");
        parts[count++] = static_cast<uint32_t>(std::stoul(part));
        if (end == text.size()) break;
        at = end + 1;
    }
    *high = parts[0] << 16 | parts[1];
    *low = parts[2] << 16 | parts[3];
}

std::vector<uint8_t> VersionResource(const SetupFace& face) {
    std::vector<std::pair<std::string, std::string>> strings;
    // The first entry with the key wins; a key missing from versionInfo takes the fallback.
    auto value = [&](const char* key, const std::string& fallback) {
        for (const auto& [k, v] : face.versionInfo) {
            if (k == key) return v;
        }
        return fallback;
    };
    // Defaults: version 1.0.0.0, the one of the two versions given standing
    // for the other; names from the output's.
    std::string base = face.outputName.substr(0, face.outputName.rfind('.'));
    // FileVersion falls back to ProductVersion, and ProductVersion below falls back to
    // FileVersion, so giving either one sets both.
    std::string fileVersion = value("FileVersion", value("ProductVersion", "1.0.0.0"));
    for (const char* key : kVersionKeys) {
        std::string fallback = !strcmp(key, "FileVersion") || !strcmp(key, "ProductVersion") ? fileVersion
                               : !strcmp(key, "OriginalFilename")                               ? face.outputName
                               : !strcmp(key, "ProductName") || !strcmp(key, "FileDescription") ? base
                                                                                                 : "";
        std::string text = value(key, fallback);
        if (!text.empty()) strings.push_back({key, text});
    }
    uint32_t fileHigh, fileLow, productHigh, productLow;
    // Parsed here, so a bad version throws before anything is built.
    ParseVersion(fileVersion, &fileHigh, &fileLow);
    ParseVersion(value("ProductVersion", fileVersion), &productHigh, &productLow);

    std::vector<uint8_t> fixed;
    // The thirteen words of the fixed version information, with the two parsed versions in their
    // slots.
    for (uint32_t field : {0xFEEF04BDu, 0x00010000u, fileHigh, fileLow, productHigh, productLow, 0x3Fu, 0u,
                           0x00040004u /* Windows NT, 32-bit */, 1u /* an application */, 0u, 0u, 0u})
        AppendLe32(fixed, field);

    std::vector<std::vector<uint8_t>> entries;
    for (const auto& [key, text] : strings) {
        std::vector<uint8_t> chars;
        std::u16string wide = Utf8ToUtf16(text);
        for (char16_t c : wide) AppendLe16(chars, c);
        AppendLe16(chars, 0);
        // A text value's length counts UTF-16 units, including the terminator.
        entries.push_back(VersionBlock(key, chars, static_cast<uint16_t>(wide.size() + 1), true, {}));
    }
    std::vector<uint8_t> translation;
    AppendLe32(translation, kTranslation);
    // The root holds the fixed part, then the string table under StringFileInfo, then the
    // translation under VarFileInfo.
    return VersionBlock(
        "VS_VERSION_INFO", fixed, static_cast<uint16_t>(fixed.size()), false,
        {VersionBlock("StringFileInfo", {}, 0, true, {VersionBlock(kStringTable, {}, 0, true, entries)}),
         VersionBlock("VarFileInfo", {}, 0, true, {VersionBlock("Translation", translation, 4, false, {})})});
}

std::string ManifestXml(const std::string& level) {
    // Any level other than as-invoker or require-admin becomes highestAvailable. "none" never
    // reaches here, because DressStub skips the manifest for it.
    std::string attribute = level == "as-invoker"      ? "asInvoker"
                            : level == "require-admin" ? "requireAdministrator"
                                                       : "highestAvailable";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
           "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\r\n"
           "  <trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">\r\n"
           "    <security>\r\n"
           "      <requestedPrivileges>\r\n"
           "        <requestedExecutionLevel level=\"" + attribute + "\" uiAccess=\"false\"/>\r\n"
           "      </requestedPrivileges>\r\n"
           "    </security>\r\n"
           "  </trustInfo>\r\n"
           "  <compatibility xmlns=\"urn:schemas-microsoft-com:compatibility.v1\">\r\n"
           "    <application>\r\n"
           "      <supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>\r\n"  // 10 and 11
           "      <supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>\r\n"  // 8.1
           "      <supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>\r\n"  // 8
           "      <supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>\r\n"  // 7
           "    </application>\r\n"
           "  </compatibility>\r\n"
           "</assembly>\r\n";
}

// Walks version blocks (each: length, value length, type, key, value,
// children, on four-byte steps); the strings are the text blocks three
// levels down: VS_VERSION_INFO, StringFileInfo, a string table, a string.
void CollectVersionStrings(const std::vector<uint8_t>& bytes, size_t at, size_t end, int depth,
                           std::vector<std::pair<std::string, std::string>>* strings) {
    // Stops below depth three, where no strings are looked for.
    while (at + 6 <= end && depth <= 3) {
        size_t length = ReadLe16(bytes.data() + at), valueLength = ReadLe16(bytes.data() + at + 2);
        bool text = ReadLe16(bytes.data() + at + 4) == 1;
        // A length too small for the header, or one that runs past the enclosing block, ends the
        // walk at this level.
        if (length < 6 || length > end - at) return;
        std::u16string key;
        size_t p = at + 6;
        // Reads the key up to its terminator or the end of the block.
        for (; p + 2 <= at + length && ReadLe16(bytes.data() + p); p += 2) key += static_cast<char16_t>(ReadLe16(bytes.data() + p));
        // Skips the terminator and aligns: a terminator at offset 14 puts the value at 16.
        p = (p + 2 + 3) / 4 * 4;
        // Text values are counted in UTF-16 units, others in bytes.
        size_t valueBytes = text ? 2 * valueLength : valueLength;
        if (depth == 3 && text && p + valueBytes <= at + length) {
            std::u16string value;
            // Leaves out the value's last unit, taken to be its terminator.
            for (size_t k = 0; k + 1 < valueLength; ++k) value += static_cast<char16_t>(ReadLe16(bytes.data() + p + 2 * k));
            strings->push_back({Utf16ToUtf8(key), Utf16ToUtf8(value)});
        } else if (p + valueBytes <= at + length) {
            // Children start after the value, aligned to four bytes.
            CollectVersionStrings(bytes, (p + valueBytes + 3) / 4 * 4, at + length, depth + 1, strings);
        }
        // The next sibling starts at the aligned end of this block.
        at = (at + length + 3) / 4 * 4;
    }
}

// A numbered type and name in the neutral language.
ResourceKey Key(uint16_t type, uint16_t name) { return {ResourceId{type, {}}, ResourceId{name, {}}, kNeutral}; }

// The block of the string table that holds strings 0 to 15, where string 1
// is the archive offset and string 2 marks the switches; each string is its
// length in UTF-16 units, then the units.
constexpr uint16_t kResourceString = 6;
constexpr size_t kSwitchesString = 2;
const std::u16string kSwitchesMark = u"/sfx:";

const ResourceKey* FirstStringBlock(const ResourceTree& tree) {
    for (const auto& entry : tree) {
        // Matches the block by type and number only, whatever language it is stored in.
        if (entry.first.type == ResourceId{kResourceString, {}} && entry.first.name == ResourceId{1, {}}) return &entry.first;
    }
    return nullptr;
}

std::vector<std::u16string> ReadStringBlock(const std::vector<uint8_t>& bytes) {
    std::vector<std::u16string> strings(16);
    // Strings missing at the end stay empty; a length that would run past the data throws.
    for (size_t i = 0, at = 0; i < 16 && at + 2 <= bytes.size(); ++i) {
        size_t length = ReadLe16(bytes.data() + at);
        at += 2;
        if (length > (bytes.size() - at) / 2) throw std::runtime_error("the stub's string table is cut short");
        for (size_t k = 0; k < length; ++k, at += 2) strings[i] += static_cast<char16_t>(ReadLe16(bytes.data() + at));
    }
    return strings;
}

std::vector<uint8_t> WriteStringBlock(const std::vector<std::u16string>& strings) {
    std::vector<uint8_t> out;
    for (const std::u16string& text : strings) {
        // Length first, then the units, with no terminator, as ReadStringBlock expects. All 16
        // slots are written, empty ones as a bare zero.
        AppendLe16(out, static_cast<uint16_t>(text.size()));
        for (char16_t c : text) AppendLe16(out, c);
    }
    return out;
}

// The progress window and the identifiers of the controls that carry text.
const ResourceKey kProgressDialog{ResourceId{kResourceDialog, {}}, ResourceId{0, u"VXPROGRESSCLASS"}, kNeutral};
constexpr uint16_t kCancelButton = 3, kHeadingLine = 0xFFFF;

DialogItem* ItemWithId(DialogTemplate* dialog, uint16_t id) {
    for (DialogItem& item : dialog->items) {
        if (item.id == id) return &item;
    }
    // Throws when the dialog lacks the control, so a stub with a different progress window is
    // refused.
    throw std::runtime_error("the stub's progress window has no control " + std::to_string(id));
}

DialogTemplate ProgressDialog(const ResourceTree& tree) {
    auto found = tree.find(kProgressDialog);
    if (found == tree.end()) throw std::runtime_error("the stub has no progress window");
    return ReadDialogTemplate(found->second);
}

// Buttons and static texts take '&' for "underline the next letter"; "&&"
// shows one.
std::u16string WithLiteralAmpersands(const std::u16string& text) {
    std::u16string out;
    // For example, "A & B" becomes "A && B".
    for (char16_t c : text) out += c == u'&' ? u"&&" : std::u16string(1, c);
    return out;
}

std::string AsShown(const std::u16string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Drops one '&' before the next character, so "&&" shows as "&" and "&Cancel" as "Cancel".
        // A trailing '&' is kept.
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return Utf16ToUtf8(out);
}

bool IsWide(uint32_t c) {
    // Ranges of wide East Asian characters, plus every code point from 0x20000 up.
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x20000;
}

// About how wide `text` shows in the window's 8-point font, in dialog units
// (four to an average letter), erring wide, so that what passes fits: thin
// letters 2, narrow ones 3, most letters 4, capitals 5, the widest 7, and 8
// for the full-width characters of East Asian scripts.
int EstimatedWidth(const std::string& text) {
    // Only ASCII is looked up in the lists. The zero check matters because strchr would otherwise
    // match the string's terminator.
    auto among = [](const char* letters, uint32_t c) { return c != 0 && c < 0x80 && strchr(letters, static_cast<int>(c)); };
    int width = 0;
    uint32_t c;
    for (size_t i = 0; i < text.size() && NextCodePoint(text, &i, &c);) {
        // Thin letters are tested before capitals, so "I" counts 2. For example, "Hi!" counts 5 +
        // 2 + 2 = 9.
        width += among("ijlI!.,:;'|", c)                  ? 2
                 : among(" ftr()[]-\"", c)                ? 3
                 : among("mwMW@%", c)                     ? 7
                 : (c >= 'A' && c <= 'Z') || among("#&", c) ? 5
                 : c < 0x80                                ? 4
                 : IsWide(c)                               ? 8
                                                           : 5;
    }
    return width;
}

// Where each text goes, and how much of the stub's dialog it may take: the
// caption the window's width less its frame and the caption font's wider
// letters, the line its control, the button its width less its margins.
struct TextPlace {
    const char* what;
    uint16_t control;  // 0: the caption
    // Subtracted from the width of the control, or of the window for the caption, to give the
    // room.
    int margin;
};
TextPlace PlaceOf(WindowText which) {
    switch (which) {
        case WindowText::kTitle: return {"the window's caption", 0, 30};
        case WindowText::kHeading: return {"the window's line of text", kHeadingLine, 0};
        default: return {"the Cancel button", kCancelButton, 6};
    }
}

}  // namespace

bool IsVersionKey(const std::string& key) {
    // Matches case-sensitively.
    return std::find_if(std::begin(kVersionKeys), std::end(kVersionKeys), [&](const char* k) { return key == k; }) !=
           std::end(kVersionKeys);
}

bool IsManifestLevel(const std::string& level) {
    return level == "none" || level == "as-invoker" || level == "require-admin" || level == "highest-available";
}

void AddIcon(ResourceTree* tree, const std::vector<uint8_t>& ico) {
    auto bad = [](const std::string& why) { return std::runtime_error("not an icon file: " + why); };
    // The icon header must hold reserved word 0 and type 1.
    if (ico.size() < 6 || ReadLe16(ico.data() + 0) != 0 || ReadLe16(ico.data() + 2) != 1) throw bad("no icon header");
    uint32_t count = ReadLe16(ico.data() + 4);
    if (count == 0) throw bad("it holds no image");
    // Six header bytes, then 16 bytes per directory entry.
    if (ico.size() < 6 + 16 * static_cast<size_t>(count)) throw bad("its directory is cut short");
    std::vector<uint8_t> group;
    AppendLe16(group, 0);
    AppendLe16(group, 1);
    AppendLe16(group, count);
    for (uint32_t i = 0; i < count; ++i) {
        size_t entry = 6 + 16 * i;
        uint32_t size = ReadLe32(ico.data() + entry + 8), offset = ReadLe32(ico.data() + entry + 12);
        // Each image must be at least 8 bytes and lie within the file; comparing against the
        // length less the offset keeps the sum from wrapping.
        if (size < 8 || offset > ico.size() || size > ico.size() - offset) throw bad("image " + std::to_string(i + 1) + " lies outside the file");
        bool png = !memcmp(ico.data() + offset, "\x89PNG", 4);
        // A bitmap image must start with the value 40; any image that is neither that nor PNG is
        // refused.
        if (!png && ReadLe32(ico.data() + offset) != 40) throw bad("image " + std::to_string(i + 1) + " is neither a bitmap nor PNG");
        (*tree)[Key(kResourceIcon, static_cast<uint16_t>(i + 1))] =
            std::vector<uint8_t>(ico.begin() + offset, ico.begin() + offset + size);
        // Each group entry copies the first 12 directory bytes and replaces the file offset with
        // the icon's resource number, giving 14 bytes per entry.
        group.insert(group.end(), ico.begin() + static_cast<long>(entry), ico.begin() + static_cast<long>(entry + 12));
        AppendLe16(group, i + 1);
    }
    (*tree)[Key(kResourceGroupIcon, 1)] = group;
}

std::string WindowTextProblem(const std::vector<uint8_t>& stub, WindowText which, const std::string& text) {
    // Checks run in order: encoding, then control characters, then width.
    if (!IsUtf8(text)) return "not UTF-8";
    uint32_t c;
    for (size_t i = 0; i < text.size() && NextCodePoint(text, &i, &c);) {
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return "a control character (one line of text only)";
    }
    TextPlace place = PlaceOf(which);
    DialogTemplate dialog;
    try {
        // A failure to read the stub's progress window is returned as text rather than thrown.
        dialog = ProgressDialog(ReadResources(stub));
    } catch (const std::exception& error) {
        return error.what();
    }
    // For example, a Cancel button 50 units wide leaves room 44, and "Stop" estimates 5 + 3 + 4 +
    // 4 = 16, so it fits.
    int room = (place.control ? ItemWithId(&dialog, place.control)->width : dialog.width) - place.margin;
    int width = EstimatedWidth(text);
    if (width > room)
        return "about " + std::to_string(width) + " dialog units wide, and " + place.what + " holds " +
               std::to_string(room) + ": fewer or narrower letters";
    // An empty result means the text is accepted.
    return "";
}

bool DressStub(std::vector<uint8_t>* stub, const SetupFace& face) {
    bool manifest = face.manifest != "none";
    bool texts = !face.title.empty() || !face.heading.empty() || !face.cancelText.empty();
    // When nothing is asked for, it returns false and leaves the stub untouched.
    if (face.icon.empty() && face.versionInfo.empty() && !manifest && !texts && !face.switches) return false;
    ResourceTree tree = ReadResources(*stub);
    if (face.switches) {
        const ResourceKey* block = FirstStringBlock(tree);
        if (!block) throw std::runtime_error("the stub has no string 1 to mark the switches beside");
        std::vector<std::u16string> strings = ReadStringBlock(tree[*block]);
        // Overwrites string 2 with the mark and leaves the other 15 strings as they were.
        strings[kSwitchesString] = kSwitchesMark;
        tree[*block] = WriteStringBlock(strings);
    }
    if (texts) {
        DialogTemplate dialog = ProgressDialog(tree);
        if (!face.title.empty()) dialog.caption = Utf8ToUtf16(face.title);
        // Heading and button texts are escaped so that any '&' shows literally; the caption is set
        // as given.
        if (!face.heading.empty()) ItemWithId(&dialog, kHeadingLine)->text = {0, WithLiteralAmpersands(Utf8ToUtf16(face.heading))};
        if (!face.cancelText.empty())
            ItemWithId(&dialog, kCancelButton)->text = {0, WithLiteralAmpersands(Utf8ToUtf16(face.cancelText))};
        tree[kProgressDialog] = WriteDialogTemplate(dialog);
    }
    // Removes every resource of a kind about to be replaced, in all names and languages, so no old
    // icon or version block survives beside the new one. Resources whose type is a name count as
    // type 0 and are kept.
    for (auto it = tree.begin(); it != tree.end();) {
        uint16_t type = it->first.type.name.empty() ? it->first.type.number : 0;
        bool replaced = (!face.icon.empty() && (type == kResourceIcon || type == kResourceGroupIcon)) ||
                        (!face.versionInfo.empty() && type == kResourceVersion) || (manifest && type == kResourceManifest);
        it = replaced ? tree.erase(it) : std::next(it);
    }
    if (!face.icon.empty()) {
        try {
            // Errors from reading or parsing the icon get its path as a prefix.
            AddIcon(&tree, ReadWholeFile(face.icon));
        } catch (const std::exception& error) {
            throw std::runtime_error(face.icon + ": " + error.what());
        }
    }
    if (!face.versionInfo.empty()) tree[Key(kResourceVersion, 1)] = VersionResource(face);
    if (manifest) {
        std::string xml = ManifestXml(face.manifest);
        tree[Key(kResourceManifest, 1)] = std::vector<uint8_t>(xml.begin(), xml.end());
    }
    ReplaceResources(stub, tree);
    // String resource 1 names the stub's length, which has changed.
    StringResourceSlot slot;
    // This must come after ReplaceResources, which changes the stub's size. If string 1 has gone,
    // the whole dressing fails.
    if (!FindStringResource(stub->data(), stub->size(), kArchiveOffsetString, &slot) ||
        !WriteDecimalString(stub->data(), slot, stub->size()))
        throw std::runtime_error("the stub has no nine-digit string resource 1 for the archive offset");
    return true;
}

FaceSummary ReadFace(const std::vector<uint8_t>& image) {
    FaceSummary summary;
    ResourceTree tree = ReadResources(image);
    for (const auto& [key, bytes] : tree) {
        if (!key.type.name.empty()) continue;
        if (key.type.number == kResourceGroupIcon && bytes.size() >= 6) {
            // Group entries are 14 bytes after a 6-byte header. A count larger than the data
            // allows stops at the last complete entry.
            for (size_t i = 0, count = ReadLe16(bytes.data() + 4); i < count && 6 + 14 * (i + 1) <= bytes.size(); ++i) {
                size_t entry = 6 + 14 * i;
                // A stored width or height of 0 means 256.
                uint32_t width = bytes[entry] ? bytes[entry] : 256, height = bytes[entry + 1] ? bytes[entry + 1] : 256;
                summary.iconSizes.push_back(std::to_string(width) + "x" + std::to_string(height) + ", " +
                                            std::to_string(ReadLe16(bytes.data() + entry + 6)) + " bits");
            }
        } else if (key.type.number == kResourceManifest) {
            std::string xml(bytes.begin(), bytes.end());
            size_t at = xml.find("level=\"");
            // Takes the value of the first level attribute, up to its closing quote; a manifest
            // without one reads "(none named)".
            summary.manifestLevel = at == std::string::npos ? "(none named)" : xml.substr(at + 7, xml.find('"', at + 7) - at - 7);
        } else if (key.type.number == kResourceVersion) {
            CollectVersionStrings(bytes, 0, bytes.size(), 0, &summary.versionStrings);
        } else if (&key == FirstStringBlock(tree)) {
            // Switches count as on whenever string 2 is non-empty, whatever it holds.
            summary.switches = !ReadStringBlock(bytes)[kSwitchesString].empty();
        } else if (key == kProgressDialog) {
            DialogTemplate dialog = ReadDialogTemplate(bytes);
            summary.title = Utf16ToUtf8(dialog.caption);
            // The heading and Cancel texts are shown without their '&' marks; the caption is shown
            // as stored.
            summary.heading = AsShown(ItemWithId(&dialog, kHeadingLine)->text.name);
            summary.cancelText = AsShown(ItemWithId(&dialog, kCancelButton)->text.name);
        }
    }
    return summary;
}
