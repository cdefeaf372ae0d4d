/*
 * Checks FoldNameCase and FirstRepeatedLanding. FoldNameCase upper-cases the letters of a UTF-8
 * name, as the cases show. FirstRepeatedLanding finds the first landing part that equals an
 * earlier one once folded, and can also report, for every entry, which earlier entry it meets.
 * Landing turns names into parts through StoredRelativePart, with folders kept or dropped, so the
 * cases also cover separators, a leading backslash and flat runs. ManyNames runs a large input
 * with a single twin at its end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/name_folding.h"
#include "format/target_path.h"

namespace {

// Copies the folded Text into a std::string so EXPECT_EQ can compare and print it.
std::string Folded(const std::string& name) {
    Text folded = FoldNameCase(Text(name.data(), name.size()));
    return std::string(folded.Data(), folded.Length());
}

TEST(FoldNameCase, UpperCasesTheLettersWindowsFolds) {
    const struct {
        std::string name, folded;
    } cases[] = {
        {"readme.txt", "README.TXT"},
        {"\xC3\xA0\xC3\xBE \xC3\xBF \xC5\x93\xC5\xA1\xC5\xBE", "\xC3\x80\xC3\x9E \xC5\xB8 \xC5\x92\xC5\xA0\xC5\xBD"},  // àþ ÿ œšž
        {"\xC3\xB7\xC3\x97\xC3\x9F\xC2\xB5", "\xC3\xB7\xC3\x97\xC3\x9F\xC2\xB5"},  // ÷×ßµ: no letters to fold
        {"\xCE\xB1\xCF\x89\xCF\x82\xCF\x83", "\xCE\x91\xCE\xA9\xCE\xA3\xCE\xA3"},  // αωςσ: both sigmas fold to Σ
        {"\xD0\xB0\xD1\x8F\xD1\x91\xD1\x9F", "\xD0\x90\xD0\xAF\xD0\x81\xD0\x8F"},  // аяёџ
        {"\xC4\xB1i \xC3\x84", "\xC4\xB1I \xC3\x84"},                              // dotless ı stays
        {"a\xFF" "b\xC3", "A\xFF" "B\xC3"},                                          // no UTF-8: as it is
        {"\xE6\x97\xA5\xF0\x9F\x98\x80/x", "\xE6\x97\xA5\xF0\x9F\x98\x80/X"},      // 日, an emoji; "/" stays
        {"", ""},
    };
    // The cases show that bytes which aren't valid UTF-8 pass through unchanged while the ASCII
    // letters around them still fold, and that letters without a single upper-case form (ß, ı)
    // stay as they are.
    for (const auto& c : cases) EXPECT_EQ(Folded(c.name), c.folded) << c.name;
}

// Landing parts as a run of `names` gives them: with folders, or flat.
std::vector<Text> Landing(const std::vector<std::string>& names, bool useDirs) {
    std::vector<Text> parts;
    // With useDirs false the folder is dropped, so "a\readme.txt", "b\README.txt" and "readme.TXT"
    // all meet. With useDirs true, "/" and a leading "\" still land where "sub\a.txt" does.
    for (const std::string& name : names) parts.push_back(StoredRelativePart(Text(name.data(), name.size()), useDirs));
    return parts;
}

TEST(FirstRepeatedLanding, FindsTheFirstEntryThatMeetsAnEarlierOne) {
    const struct {
        std::vector<std::string> names;
        bool useDirs;
        int32_t first;
        std::vector<int32_t> earlierOf;
    } cases[] = {
        {{}, true, -1, {}},
        {{"readme.txt"}, true, -1, {-1}},
        {{"README.TXT", "a.txt", "readme.txt"}, true, 2, {-1, -1, 0}},
        {{"\xC3\x89t\xC3\xA9.txt", "\xC3\xA9T\xC3\x89.TXT"}, true, 1, {-1, 0}},          // Été, éTÉ
        {{"\xC3\xBF", "\xC5\xB8", "\xC5\x93", "\xC5\x92"}, true, 1, {-1, 0, -1, 2}},     // ÿŸ œŒ
        {{"\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82", "\xCE\x9B\xCF\x8C\xCE\x93\xCE\x9F\xCE\xA3"}, true, 1, {-1, 0}},  // λόγος, ΛόΓΟΣ
        {{"\xD0\xB6\xD1\x91", "\xD0\x96\xD0\x81"}, true, 1, {-1, 0}},                    // жё, ЖЁ
        {{"a\\readme.txt", "b\\README.txt", "readme.TXT"}, false, 1, {-1, 0, 0}},         // flat: folders dropped
        {{"a\\readme.txt", "b\\README.txt"}, true, -1, {-1, -1}},
        {{"sub\\a.txt", "sub/A.TXT", "\\sub\\a.txt"}, true, 1, {-1, 0, 0}},               // "/" and a leading "\"
        {{"a.txt", "a.txt.", "b.txt", "a_txt", "\xC3\x9F", "SS", "\xC4\xB1", "I"}, true, -1, {-1, -1, -1, -1, -1, -1, -1, -1}},
        {{"x", "y", "y", "x"}, true, 2, {-1, -1, 1, 0}},
    };
    for (const auto& c : cases) {
        std::vector<Text> parts = Landing(c.names, c.useDirs);
        int32_t count = static_cast<int32_t>(parts.size());
        SCOPED_TRACE(c.names.empty() ? "no names" : c.names.back());
        // Without the array, only the first repeat's index comes back. With it, every entry is
        // filled. In {"x","y","y","x"} the result is 2, yet entry 3 still gets 0, so the fill runs
        // past the first repeat. The -2 preset would show any entry left unwritten.
        EXPECT_EQ(FirstRepeatedLanding(parts.data(), count), c.first);
        std::vector<int32_t> earlierOf(parts.size(), -2);
        EXPECT_EQ(FirstRepeatedLanding(parts.data(), count, earlierOf.data()), c.first);
        EXPECT_EQ(earlierOf, c.earlierOf);
    }
}

// Setups hold tens of thousands of entries: the table keeps that linear.
TEST(FirstRepeatedLanding, ManyNames) {
    std::vector<Text> parts;
    // 100000 distinct names over 97 folders, none equal once folded, so the result is -1.
    for (int i = 0; i < 100000; ++i) {
        std::string name = "folder" + std::to_string(i % 97) + "\\file" + std::to_string(i) + ".dat";
        parts.push_back(Text(name.data(), name.size()));
    }
    EXPECT_EQ(FirstRepeatedLanding(parts.data(), static_cast<int32_t>(parts.size())), -1);
    // 12345 % 97 is 26, so the twin folds to the same part as entry 12345,
    // "folder26\file12345.dat". Appended at index 100000, it is the first repeat.
    std::string twin = "FOLDER" + std::to_string(12345 % 97) + "\\FILE12345.DAT";
    parts.push_back(Text(twin.data(), twin.size()));
    std::vector<int32_t> earlierOf(parts.size());
    EXPECT_EQ(FirstRepeatedLanding(parts.data(), static_cast<int32_t>(parts.size()), earlierOf.data()), 100000);
    EXPECT_EQ(earlierOf.back(), 12345);
}

}  // namespace
