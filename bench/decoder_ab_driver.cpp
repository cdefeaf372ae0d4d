// One decoder build of bench/decoder_ab.sh: decodes a compressed stream held
// in memory with lzh::Decompress, output thrown away after a checksum, and
// prints the fastest run's seconds in the thread's processor time, the
// decoded size and the checksum. Built from whichever revision's lzh/ and
// base/ the script checked out, so it uses nothing newer than the block
// procedures.
// Run: decoder_ab_driver STREAM RUNS BLOCK_SIZE
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lzh/block_io.h"

namespace {

std::vector<uint8_t> gInput;
size_t gInputPos;
uint64_t gOutputSize;
uint32_t gChecksum;

void ReadFromMemory(uint8_t* buffer, uint16_t count, uint16_t* actual) {
    size_t n = gInput.size() - gInputPos < count ? gInput.size() - gInputPos : count;
    memcpy(buffer, gInput.data() + gInputPos, n);
    gInputPos += n;
    *actual = static_cast<uint16_t>(n);
}

// Touches each block's ends only, so the sink costs next to nothing but the
// decoder can't skip its output.
void Discard(const uint8_t* buffer, uint16_t count, uint16_t*) {
    gOutputSize += count;
    if (count) gChecksum = gChecksum * 31 + buffer[0] + buffer[count - 1];
}

double ThreadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: decoder_ab_driver STREAM RUNS BLOCK_SIZE\n");
        return 2;
    }
    FILE* file = fopen(argv[1], "rb");
    if (!file) {
        perror(argv[1]);
        return 1;
    }
    fseek(file, 0, SEEK_END);
    gInput.resize(static_cast<size_t>(ftell(file)));
    fseek(file, 0, SEEK_SET);
    if (fread(gInput.data(), 1, gInput.size(), file) != gInput.size()) return 1;
    fclose(file);

    const int runs = atoi(argv[2]);
    const auto blockSize = static_cast<uint16_t>(atoi(argv[3]));
    lzh::gBlockSlots.ReadBlock = ReadFromMemory;
    lzh::gBlockSlots.WriteBlock = Discard;
    lzh::SetInputBufferSize(blockSize);
    lzh::SetOutputBufferSize(blockSize);
    double fastest = 1e30;
    for (int run = 0; run < runs; ++run) {
        gInputPos = 0;
        gOutputSize = 0;
        gChecksum = 0;
        double start = ThreadSeconds();
        lzh::Decompress();
        double seconds = ThreadSeconds() - start;
        if (seconds < fastest) fastest = seconds;
    }
    printf("%.6f %llu %08x\n", fastest, static_cast<unsigned long long>(gOutputSize), gChecksum);
    return 0;
}
