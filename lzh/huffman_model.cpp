#include "lzh/huffman_model.h"

#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace lzh {

// Once a stream: built for size.
__attribute__((cold)) void ResetModel(HuffmanModel& m) {
    for (int s = 0; s < SymbolCount; ++s) {
        m.Freq[s] = 1;
        m.Child[s] = static_cast<uint16_t>(NodeCount + s);
        m.Parent[NodeCount + s] = static_cast<uint16_t>(s);
    }
    for (int n = SymbolCount, i = 0; n < NodeCount; ++n, i += 2) {
        m.Freq[n] = static_cast<uint16_t>(m.Freq[i] + m.Freq[i + 1]);
        m.Child[n] = static_cast<uint16_t>(i);
        m.Parent[i] = m.Parent[i + 1] = static_cast<uint16_t>(n);
    }
    for (int n = NodeCount; n < NodeCount + 8; ++n) m.Freq[n] = SentinelWeight;
    m.Parent[RootNode] = 0;
}

// Once in thousands of updates: built for size, even where the updates are
// built for speed.
__attribute__((cold)) void RebuildTree(HuffmanModel& m) {
    // The leaves, with halved weights, in their order (still sorted) at the
    // top of the arrays.
    int top = NodeCount;
    for (int n = NodeCount - 1; n >= 0; --n) {
        if (m.Child[n] >= NodeCount) {
            --top;
            m.Freq[top] = static_cast<uint16_t>((m.Freq[n] + 1) / 2);
            m.Child[top] = m.Child[n];
        }
    }
    // Then the tree from the bottom up, each pair of nodes joined in turn and
    // the joined node placed after every node that weighs no more than it.
    // Joined weights only grow and every leaf is there from the start, so
    // that is a merge of the leaves with the joined nodes, a leaf first
    // where the two weigh the same. Placing never overwrites a leaf not yet
    // taken: n counts the leaves taken and the joined nodes placed, the next
    // leaf lies 313 places past the leaves taken, and the 313th joined node,
    // the root, is placed last.
    for (int n = 0, leaf = top, pair = 0; n < NodeCount; ++n) {
        // The next pair is joined once both of its nodes are placed.
        unsigned joined = pair + 1 < n ? m.Freq[pair] + m.Freq[pair + 1] : ~0u;
        if (leaf < NodeCount && m.Freq[leaf] <= joined) {
            m.Freq[n] = m.Freq[leaf];
            m.Child[n] = m.Child[leaf];
            ++leaf;
        } else {
            m.Freq[n] = static_cast<uint16_t>(joined);
            m.Child[n] = static_cast<uint16_t>(pair);
            pair += 2;
        }
    }
    for (int n = 0; n < NodeCount; ++n) {
        unsigned a = m.Child[n];
        m.Parent[a] = static_cast<uint16_t>(n);
        if (a < NodeCount) m.Parent[a + 1] = static_cast<uint16_t>(n);
    }
}

// The last node of the run of equal weights that n starts; the node after n
// is known to weigh the same. Runs mostly end within eight nodes, so eight
// weights are compared at once, with no branch on where the run ends; the
// sentinel ends every run.
static unsigned LastOfRun(const HuffmanModel& m, unsigned n) {
    unsigned l = n;
#ifdef __SSE2__
    const __m128i weight = _mm_set1_epi16(static_cast<short>(m.Freq[n]));
    unsigned equal;
    for (;; l += 8) {
        __m128i next;
        memcpy(&next, m.Freq + l + 1, sizeof next);
        equal = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(next, weight)));
        if (equal != 0xFFFF) break;
    }
    l += static_cast<unsigned>(__builtin_ctz(~equal)) / 2;
#else
    while (m.Freq[l + 1] == m.Freq[n]) ++l;
#endif
    return l;
}

// Node n is about to weigh one more but is not the last node of its weight:
// its subtree changes places with that of the last one, l, past the nodes
// that the increment leaves lighter than it. Returns l, which now holds n's
// subtree with the new weight.
static unsigned MoveUp(HuffmanModel& m, unsigned n) {
    unsigned weight = m.Freq[n];
    unsigned l = LastOfRun(m, n);

    // The back links of what hangs below; a leaf has one, written twice
    // (no branch to mispredict on leaf or pair).
    unsigned a = m.Child[n], b = m.Child[l];
    m.Parent[a] = m.Parent[a + (a < NodeCount)] = static_cast<uint16_t>(l);
    m.Child[l] = static_cast<uint16_t>(a);
    m.Parent[b] = m.Parent[b + (b < NodeCount)] = static_cast<uint16_t>(n);
    m.Child[n] = static_cast<uint16_t>(b);
    m.Freq[l] = static_cast<uint16_t>(weight + 1);
    return l;
}

void IncrementUpwards(HuffmanModel& m, unsigned n) {
    do {
        unsigned weight = m.Freq[n];
        if (m.Freq[n + 1] != weight) {
            // Already the last of its weight: the increment keeps the order.
            m.Freq[n] = static_cast<uint16_t>(weight + 1);
        } else {
            n = MoveUp(m, n);
        }
        n = m.Parent[n];
    } while (n != 0);
}

void UpdateModel(HuffmanModel& m, int symbol) {
    if (m.Freq[RootNode] == MaxFreq) RebuildTree(m);
    IncrementUpwards(m, m.Parent[NodeCount + symbol]);
}

SymbolCode EncodeSymbol(const HuffmanModel& m, int symbol) {
    SymbolCode code{0, 0};
    for (unsigned n = m.Parent[NodeCount + symbol]; n != RootNode; n = m.Parent[n]) {
        code.bits |= static_cast<uint32_t>(n - m.Child[m.Parent[n]]) << code.length;
        ++code.length;
    }
    return code;
}

}  // namespace lzh
