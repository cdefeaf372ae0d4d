// The decoding loop. Bits are read as the format's reader reads them: a
// 16-bit buffer refilled one byte at a time whenever it holds 8 bits or
// fewer, so that the two end tests see exactly the buffer states they are
// defined on. (A reader that refills only below 8 bits decodes one symbol
// too many from the end marker of a stream whose last code ends on a byte
// boundary while the root's bit-1 child is a leaf.)
//
// Most codes are far from the end of the input block, where no end test can
// fire; those are decoded straight from the block with a 64-bit window on
// the bits, and the 16-bit reader state is derived again before the block's
// last bytes, so both ways give the same bytes and the same read calls.
#include <cstring>

#include "base/memory.h"
#include "lzh/block_io.h"
#include "lzh/huffman_model.h"

namespace lzh {

namespace {

// The walk's first levels, kept for each value of the next bits. The tree
// changes after every symbol, but mostly far below these levels, so an entry
// usually still holds: it is checked against Child before it is used, with
// loads that do not wait on each other, where the walk's loads each wait on
// the one before.
constexpr unsigned kPrefixBits = 6;
struct PrefixEntry {
    // at[0] is the root, at[1..levels] the nodes the walk passed; want[i]
    // is what Child held at at[i]. Past `levels`, the root again. A zeroed
    // entry never holds: node 0, the lightest, always holds a leaf, so
    // Child[0] is never 0.
    uint16_t at[kPrefixBits + 1];
    uint16_t want[kPrefixBits + 1];
    uint16_t levels;  // kPrefixBits, or fewer where a leaf came first
    uint16_t end;     // want[levels]: where the walk goes on, or its leaf
};

struct DecoderState {
    HuffmanModel model;
    PrefixEntry prefixes[1 << kPrefixBits];
    DistanceTables distance;
    uint32_t BitBuffer;  // 16 bits used, first bit in bit 15
    unsigned BitCount;
    bool InputExhausted;
    uint8_t* input;
    unsigned InPos;  // bytes of the input block consumed
    unsigned InFill;
    // The output block follows the history in one buffer, so a match
    // copies from wherever its source is, history or block, without a
    // ring's wrap. Writing the block out moves its last WindowSize bytes
    // into the history.
    uint8_t* history;
    uint8_t* output;  // history + WindowSize
    unsigned OutPos;  // bytes waiting in the output block; a match may run past its end
};

// Room past the output block: a match that starts in the block's last byte,
// rounded up to the 8-byte steps of the copy.
constexpr unsigned kOutputSlack = MaxMatch + 8;

// Writes the bytes of a decoded symbol at `to`; returns how many.
inline unsigned PutSymbol(uint8_t* to, int symbol, unsigned distance) {
    if (symbol < FirstLengthSymbol) {
        *to = static_cast<uint8_t>(symbol);
        return 1;
    }
    unsigned length = SymbolLength(symbol);
    const uint8_t* from = to - distance - 1;
    if (distance + 1 >= 8) {
        // Every 8-byte step reads bytes already written; a step may write
        // past the match, where later output lands anyway.
        for (unsigned k = 0; k < length; k += 8) memcpy(to + k, from + k, 8);
    } else {
        // Overlapping: the match repeats what it writes, byte by byte.
        for (unsigned k = 0; k < length; ++k) to[k] = from[k];
    }
    return length;
}

// A code is at most the tree's depth (22 bits for weights up to 32768) plus
// 14 distance bits; the block must hold this many bytes past a code's start
// for the direct path.
constexpr unsigned kDirectMargin = 16;

class Decoder {
public:
    explicit Decoder(DecoderState& s) : s_(s), m_(s.model) {}

    void Run() {
        for (;;) {
            // The bit buffer may still hold bits of the previous block.
            if (!s_.InputExhausted && s_.InFill >= s_.InPos + kDirectMargin && s_.InPos * 8 >= s_.BitCount) {
                DecodeDirect();
                continue;
            }
            int symbol = DecodeSymbol();
            if (symbol < 0) return;
            unsigned distance = symbol < FirstLengthSymbol ? 0 : DecodeDistance();
            s_.OutPos += PutSymbol(s_.output + s_.OutPos, symbol, distance);
            if (s_.OutPos > gBlockSlots.OutputBufferSize) WriteFullBlocks();
            if (s_.InputExhausted && s_.BitBuffer == 0x8000) return;
        }
    }

    // The rest of the output, at the end.
    void FlushOutput() {
        uint16_t written;
        gBlockSlots.WriteBlock(s_.output, static_cast<uint16_t>(s_.OutPos), &written);
    }

private:
    // Called once output runs past the block: a block goes out when the
    // first byte beyond it is there, as a byte-wise writer would send it.
    // A match may fill more than one small block.
    void WriteFullBlocks() {
        const unsigned size = gBlockSlots.OutputBufferSize;
        do {
            uint16_t written;
            gBlockSlots.WriteBlock(s_.output, static_cast<uint16_t>(size), &written);
            s_.OutPos -= size;
            memmove(s_.history, s_.history + size, WindowSize + s_.OutPos);
        } while (s_.OutPos > size);
    }

    bool NextInputByte(uint8_t* byte) {
        if (s_.InPos >= s_.InFill) {
            uint16_t actual = 0;
            gBlockSlots.ReadBlock(s_.input, gBlockSlots.InputBufferSize, &actual);
            s_.InFill = actual < gBlockSlots.InputBufferSize ? actual : gBlockSlots.InputBufferSize;
            if (s_.InFill == 0) return false;
            s_.InPos = 0;
        }
        *byte = s_.input[s_.InPos++];
        return true;
    }

    void Refill() {
        if (s_.BitCount > 8) return;
        uint8_t byte;
        if (!NextInputByte(&byte)) {
            s_.InputExhausted = true;
            byte = 0;
        }
        s_.BitBuffer = (s_.BitBuffer | static_cast<uint32_t>(byte) << (8 - s_.BitCount)) & 0xFFFF;
        s_.BitCount += 8;
    }

    unsigned ReadBit() {
        Refill();
        unsigned bit = s_.BitBuffer >> 15;
        s_.BitBuffer = (s_.BitBuffer << 1) & 0xFFFF;
        --s_.BitCount;
        return bit;
    }

    unsigned Read8Bits() {
        Refill();
        unsigned bits = s_.BitBuffer >> 8;
        s_.BitBuffer = (s_.BitBuffer << 8) & 0xFFFF;
        s_.BitCount -= 8;
        return bits;
    }

    // The byte-wise reader's symbol and distance run only on the last bytes
    // of an input block (DecodeDirect takes the rest), so they are built
    // for size: the stub carries them, not its time.
    //
    // Returns -1 where the input has run dry with no 1-bit left: the symbol
    // being walked is abandoned and the stream ends.
    __attribute__((cold)) int DecodeSymbol() {
        unsigned n = m_.Child[RootNode];
        while (n < NodeCount) {
            n = m_.Child[n + ReadBit()];
            if (s_.InputExhausted && s_.BitBuffer == 0) return -1;
        }
        int symbol = static_cast<int>(n - NodeCount);
        UpdateModel(m_, symbol);
        return symbol;
    }

    __attribute__((cold)) unsigned DecodeDistance() {
        unsigned b = Read8Bits();
        unsigned v = b;
        for (int n = s_.distance.codeLength[b] - 2; n > 0; --n) v = (2 * v + ReadBit()) & 0xFFFF;
        return s_.distance.high[b] * 64u + (v & 63);
    }

    // The 64 bits of the input block from bit `position` on; at least 57
    // of them are the block's.
    uint64_t BitsAt(unsigned position) const {
        uint64_t word;
        memcpy(&word, s_.input + (position >> 3), sizeof word);
        return __builtin_bswap64(word) << (position & 7);
    }

    // Keeps the first levels of a walk that passed walk[0..used) in `entry`.
    void KeepPrefix(PrefixEntry& entry, const uint16_t* walk, unsigned used) {
        unsigned levels = used < kPrefixBits ? used : kPrefixBits;
        for (unsigned i = 0; i <= kPrefixBits; ++i) {
            unsigned node = i == 0 || i > levels ? RootNode : walk[i - 1];
            entry.at[i] = static_cast<uint16_t>(node);
            entry.want[i] = m_.Child[node];
        }
        entry.levels = static_cast<uint16_t>(levels);
        entry.end = entry.want[levels];
    }

    // Decodes codes straight from the input block while it holds a margin of
    // bytes (at least one code, since the caller checked the margin), then
    // leaves the reader as the byte-wise reader would be.
    void DecodeDirect() {
        // Output stores may alias anything, so the hot state lives in locals.
        uint8_t* const output = s_.output;
        const unsigned outputSize = gBlockSlots.OutputBufferSize;
        unsigned outPos = s_.OutPos;

        uint16_t walk[NodeCount];  // no path is longer than the nodes
        const uint16_t* const childOf[2] = {m_.Child, m_.Child + 1};
        unsigned position = s_.InPos * 8 - s_.BitCount;  // bit position in the block
        const unsigned fill = s_.InFill;
        unsigned index = static_cast<unsigned>(BitsAt(position) >> (64 - kPrefixBits));
        while ((position >> 3) + kDirectMargin <= fill) {
            uint64_t word = BitsAt(position);
            PrefixEntry& prefix = s_.prefixes[index];
            bool holds = true;
            for (unsigned i = 0; i <= kPrefixBits; ++i) holds &= m_.Child[prefix.at[i]] == prefix.want[i];
            unsigned used = 0;
            unsigned n = m_.Child[RootNode];
            if (holds) {
                memcpy(walk, prefix.at + 1, sizeof walk[0] * kPrefixBits);
                used = prefix.levels;
                n = prefix.end;
                word <<= used;
            }
            while (n < NodeCount) {
                // The bit picks the array's start, so the next load waits
                // only on the one before it.
                unsigned bit = static_cast<unsigned>(word >> 63);
                walk[used++] = static_cast<uint16_t>(n + bit);
                n = childOf[bit][n];
                word <<= 1;
            }
            if (!holds) KeepPrefix(prefix, walk, used);
            int symbol = static_cast<int>(n - NodeCount);
            UpdateModelAlongWalk(m_, symbol, walk, used);
            unsigned distance = 0;
            if (symbol >= FirstLengthSymbol) {
                unsigned b = static_cast<unsigned>(word >> 56);
                unsigned extra = s_.distance.codeLength[b] - 2u;
                word <<= 8;
                unsigned low = static_cast<unsigned>(word >> (64 - extra));
                distance = s_.distance.high[b] * 64u + (((b << extra) | low) & 63);
                used += 8 + extra;
                word <<= extra;
            }
            // The next code's table entry is picked by the bits this word
            // holds past the code (a code takes at most 36 of its 57 or
            // more): they come from shifts, while the next word's bits wait
            // for a load whose address waits for this code's length.
            index = static_cast<unsigned>(word >> (64 - kPrefixBits));
            position += used;
            outPos += PutSymbol(output + outPos, symbol, distance);
            if (outPos > outputSize) {
                s_.OutPos = outPos;
                WriteFullBlocks();
                outPos = s_.OutPos;
            }
        }
        s_.OutPos = outPos;
        // The last read was a single bit, so the byte-wise reader has fetched
        // every byte up to the one after the current bit's byte.
        s_.InPos = (position + 7) / 8 + 1;
        s_.BitCount = s_.InPos * 8 - position;
        unsigned first = position >> 3;
        uint32_t bits = static_cast<uint32_t>(s_.input[first]) << 8;
        if (first + 1 < s_.InPos) bits |= s_.input[first + 1];
        s_.BitBuffer = (bits << (position & 7)) & 0xFFFF;
    }

    DecoderState& s_;
    HuffmanModel& m_;
};

}  // namespace

void Decompress() {
    if (gBlockSlots.InputBufferSize == 0) gBlockSlots.InputBufferSize = DefaultBufferSize;
    if (gBlockSlots.OutputBufferSize == 0) gBlockSlots.OutputBufferSize = DefaultBufferSize;
    DecoderState* state = static_cast<DecoderState*>(AllocateOrFail(sizeof(DecoderState)));
    uint8_t* input = static_cast<uint8_t*>(AllocateOrFail(gBlockSlots.InputBufferSize));
    uint8_t* history =
        static_cast<uint8_t*>(AllocateOrFail(WindowSize + gBlockSlots.OutputBufferSize + kOutputSlack));
    memset(state, 0, sizeof *state);
    BuildDistanceTables(state->distance);
    state->input = input;
    state->history = history;
    state->output = history + WindowSize;
    ResetModel(state->model);
    // What a match may reach before the first byte: the ring the stream was
    // made with, read from its first write position on.
    memset(history, 0, MaxMatch);
    memset(history + MaxMatch, PrefillByte, PrefillLength);

    Decoder decoder(*state);
    decoder.Run();
    decoder.FlushOutput();

    Release(history);
    Release(input);
    Release(state);
}

}  // namespace lzh
