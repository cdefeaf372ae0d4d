/*
 * Reads a standard dialog template into its header fields and items and writes the same layout
 * back. Reader is a cursor that checks bounds before every read and throws std::runtime_error when
 * the bytes end early; the Append helpers mirror its reads field for field. Both sides pad to a
 * four-byte boundary, counted from the template's start, before each item, so a template that was
 * read and then written unchanged keeps its layout.
 */
#include "pack/dialog_template.h"

#include <stdexcept>

#include "pack/little_endian.h"

namespace {

constexpr uint32_t kSetFont = 0x40;  // DS_SETFONT

// Keeps a reference to the bytes, so the vector must outlive the reader; at_ is the offset of the
// next read.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    uint16_t Word() {
        Need(2);
        uint16_t value = ReadLe16(bytes_.data() + at_);
        at_ += 2;
        return value;
    }
    uint32_t Dword() {
        // The low word is read in its own statement because the order in which the operands of one
        // expression are evaluated is unspecified.
        uint32_t low = Word();
        return low | static_cast<uint32_t>(Word()) << 16;
    }
    int16_t Short() { return static_cast<int16_t>(Word()); }
    std::u16string String() {
        std::u16string text;
        // Strings are UTF-16 and end in a 0 word, which is consumed but not kept.
        for (uint16_t c; (c = Word()) != 0;) text += static_cast<char16_t>(c);
        return text;
    }
    // A name or an ordinal: 0xFFFF and a number, else a string.
    ResourceId NameOrOrdinal() {
        Need(2);
        // Only peeks: when there is no 0xFFFF marker, String reads the same word again as the
        // first character.
        if (ReadLe16(bytes_.data() + at_) == 0xFFFF) {
            at_ += 2;
            return ResourceId{Word(), {}};
        }
        return ResourceId{0, String()};
    }
    std::vector<uint8_t> Bytes(size_t count) {
        Need(count);
        std::vector<uint8_t> out(bytes_.begin() + static_cast<long>(at_), bytes_.begin() + static_cast<long>(at_ + count));
        at_ += count;
        return out;
    }
    // Rounds up to a multiple of four, e.g. 0x2A to 0x2C.
    void AlignDword() { at_ = (at_ + 3) & ~size_t{3}; }

private:
    void Need(size_t count) const {
        // Checks count against the size first, so the subtraction cannot wrap.
        if (count > bytes_.size() || at_ > bytes_.size() - count) throw std::runtime_error("the dialog template is cut short");
    }
    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
};

void AppendString(std::vector<uint8_t>& out, const std::u16string& text) {
    for (char16_t c : text) AppendLe16(out, c);
    AppendLe16(out, 0);
}

void AppendNameOrOrdinal(std::vector<uint8_t>& out, const ResourceId& id) {
    // A non-empty name wins over a number; number 0 with no name writes a lone 0 word, which reads
    // back as none.
    if (id.name.empty() && id.number != 0) {
        AppendLe16(out, 0xFFFF);
        AppendLe16(out, id.number);
    } else {
        AppendString(out, id.name);
    }
}

void AlignDword(std::vector<uint8_t>& out) {
    while (out.size() % 4) out.push_back(0);
}

}  // namespace

DialogTemplate ReadDialogTemplate(const std::vector<uint8_t>& bytes) {
    Reader in(bytes);
    DialogTemplate dialog;
    dialog.style = in.Dword();
    // A first dword of 0xFFFF0001 marks DLGTEMPLATEEX, whose layout differs from here on.
    if (dialog.style == 0xFFFF0001) throw std::runtime_error("an extended dialog template");
    dialog.extendedStyle = in.Dword();
    uint16_t count = in.Word();
    dialog.x = in.Short();
    dialog.y = in.Short();
    dialog.width = in.Short();
    dialog.height = in.Short();
    dialog.menu = in.NameOrOrdinal();
    dialog.windowClass = in.NameOrOrdinal();
    dialog.caption = in.String();
    // The font fields are present only when the style has DS_SETFONT; the writer tests the same
    // bit, so pointSize and typeface are dropped without it.
    if (dialog.style & kSetFont) {
        dialog.pointSize = in.Word();
        dialog.typeface = in.String();
    }
    for (uint16_t i = 0; i < count; ++i) {
        in.AlignDword();
        DialogItem item;
        item.style = in.Dword();
        item.extendedStyle = in.Dword();
        item.x = in.Short();
        item.y = in.Short();
        item.width = in.Short();
        item.height = in.Short();
        item.id = in.Word();
        item.windowClass = in.NameOrOrdinal();
        item.text = in.NameOrOrdinal();
        // A 16-bit size, then that many bytes, with no padding after them.
        item.creationData = in.Bytes(in.Word());
        dialog.items.push_back(item);
    }
    return dialog;
}

std::vector<uint8_t> WriteDialogTemplate(const DialogTemplate& dialog) {
    std::vector<uint8_t> out;
    AppendLe32(out, dialog.style);
    AppendLe32(out, dialog.extendedStyle);
    // The item count is taken from the vector and cut to 16 bits.
    AppendLe16(out, static_cast<uint16_t>(dialog.items.size()));
    for (int16_t value : {dialog.x, dialog.y, dialog.width, dialog.height}) AppendLe16(out, static_cast<uint16_t>(value));
    AppendNameOrOrdinal(out, dialog.menu);
    AppendNameOrOrdinal(out, dialog.windowClass);
    AppendString(out, dialog.caption);
    if (dialog.style & kSetFont) {
        AppendLe16(out, dialog.pointSize);
        AppendString(out, dialog.typeface);
    }
    for (const DialogItem& item : dialog.items) {
        AlignDword(out);
        AppendLe32(out, item.style);
        AppendLe32(out, item.extendedStyle);
        for (int16_t value : {item.x, item.y, item.width, item.height}) AppendLe16(out, static_cast<uint16_t>(value));
        AppendLe16(out, item.id);
        AppendNameOrOrdinal(out, item.windowClass);
        AppendNameOrOrdinal(out, item.text);
        AppendLe16(out, static_cast<uint16_t>(item.creationData.size()));
        out.insert(out.end(), item.creationData.begin(), item.creationData.end());
    }
    return out;
}
