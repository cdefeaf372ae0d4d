/*
 * Removes the DOS program between the 64-byte DOS header and the PE header. The PE headers and
 * section table move down to directly after the DOS header, SizeOfHeaders shrinks to the aligned
 * new size, and each section's raw data offset drops by the bytes cut. Images whose file offsets
 * would not follow the shift are refused with an exception.
 */
#include "pack/dos_program.h"

#include <cstring>

#include "pack/pe_image.h"
#include "pack/pe_layout.h"

using namespace pe;

namespace {

constexpr size_t kDosHeaderSize = 0x40;
constexpr int kDebugDirectory = 6;

std::runtime_error Refused(const char* why) { return std::runtime_error(std::string("the stub's ") + why); }

}  // namespace

void DropDosProgram(std::vector<uint8_t>* imagePointer) {
    std::vector<uint8_t>& image = *imagePointer;
    const Layout before = Layout::Of(image);
    Bytes b(image);
    // e_lfanew, the PE header's file offset.
    const size_t pe = b.U32(0x3C);
    if (pe < kDosHeaderSize) throw Refused("PE header lies inside the DOS header");
    const size_t tableEnd = before.Section(before.sectionCount);
    const uint32_t headers = b.U32(before.optional + 60);
    const uint32_t compact =
        AlignUp(static_cast<uint32_t>(tableEnd - (pe - kDosHeaderSize) + kHeaderNoteRoom), before.fileAlignment);
    // If alignment gives no smaller header size, the image stays as it is.
    if (compact >= headers) return;
    // The certificate table and the debug directory hold file offsets that the shift would leave
    // pointing at the wrong bytes.
    if (b.U32(before.Directory(kCertificateDirectory)) || b.U32(before.Directory(kDebugDirectory)))
        throw Refused("headers point into the file outside its sections");
    for (uint32_t i = 0; i < before.sectionCount; ++i) {
        uint32_t raw = b.U32(before.Section(i) + 20);
        // A raw offset of 0 means the section has no bytes in the file.
        if (raw != 0 && raw < headers) throw Refused("sections overlap its headers");
    }

    memmove(&image[kDosHeaderSize], &image[pe], tableEnd - pe);
    // Clears what is left of the old headers past the moved table.
    std::fill(image.begin() + static_cast<long>(tableEnd - (pe - kDosHeaderSize)), image.begin() + headers, 0);
    Put32(image, 0x3C, kDosHeaderSize);
    // Sections start at or after the old header size, so cutting here moves each by headers minus
    // compact.
    image.erase(image.begin() + compact, image.begin() + headers);
    const Layout after = Layout::Of(image);
    for (uint32_t i = 0; i < after.sectionCount; ++i) {
        uint32_t raw = b.U32(after.Section(i) + 20);
        if (raw != 0) Put32(image, after.Section(i) + 20, raw - (headers - compact));
    }
    Put32(image, after.optional + 60, compact);  // SizeOfHeaders
}
