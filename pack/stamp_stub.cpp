// Post-link step of the launcher: drops its import lookup table, which the
// linker gave a last section of its own, and its DOS program, which would
// cost the i686 stub a second unit of header padding, lays its resources out
// again, packed tighter than the resource compiler packs them, then writes
// the executable's own length into string resource 1, so the bare stub names
// the offset at which an archive appended to it begins, notes in its
// headers' padding which version built it, and last writes its checksum.
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "pack/dos_program.h"
#include "pack/import_lookup.h"
#include "pack/pe_image.h"
#include "pack/pe_resources.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: stamp-stub LAUNCHER.exe\n");
        return 2;
    }
    const char* path = argv[1];
    FILE* file = fopen(path, "rb");
    if (!file) {
        perror(path);
        return 1;
    }
    std::vector<uint8_t> image;
    uint8_t block[65536];
    for (size_t got; (got = fread(block, 1, sizeof block, file)) > 0;) image.insert(image.end(), block, block + got);
    fclose(file);

    try {
        DropImportLookupTable(&image);
        DropDosProgram(&image);
        ReplaceResources(&image, ReadResources(image));
    } catch (const std::runtime_error& error) {
        fprintf(stderr, "%s: %s\n", path, error.what());
        return 1;
    }
    StringResourceSlot slot;
    if (!FindStringResource(image.data(), image.size(), kArchiveOffsetString, &slot) ||
        slot.length != kArchiveOffsetDigits) {
        fprintf(stderr, "%s: no nine-digit string resource 1 to hold the archive offset\n", path);
        return 1;
    }
    if (!WriteDecimalString(image.data(), slot, image.size())) {
        fprintf(stderr, "%s: %zu bytes does not fit nine digits\n", path, image.size());
        return 1;
    }
    if (!WriteHeaderNote(image.data(), image.size(), std::string(kBuiltByPrefix) + SFX_VERSION)) {
        fprintf(stderr, "%s: no room in the headers' padding for the version\n", path);
        return 1;
    }
    UpdateChecksum(&image);

    file = fopen(path, "wb");
    if (!file) {
        perror(path);
        return 1;
    }
    bool written = fwrite(image.data(), 1, image.size(), file) == image.size();
    if (fclose(file) != 0 || !written) {
        fprintf(stderr, "%s: could not write the stamped launcher\n", path);
        return 1;
    }
    return 0;
}
