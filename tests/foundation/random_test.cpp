#include "foundation/random.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The standard MT19937's outputs for a seed, masked to 31 bits.
std::vector<INT_U32> reference_outputs(INT_U32 seed, size_t n) {
    std::mt19937 mt(seed);
    std::vector<INT_U32> out;
    for (size_t i = 0; i < n; ++i) out.push_back(static_cast<INT_U32>(mt()) & 0x7FFFFFFFu);
    return out;
}

} // namespace

TEST(Random, StartsAtTheSeedsLowBitsAndWalksDown) {
    // Start index 5: the standard generator's sixth output down to its first.
    RANDOM_GENERATOR g;
    random_seed(&g, 0x12345400u | 5);
    std::vector<INT_U32> ref = reference_outputs(0x12345400u, 6);
    for (int i = 5; i >= 0; --i) EXPECT_EQ(random_draw(&g), ref[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(g.index, -1);
    // The seventh draw rebuilds from state word 397 and starts at 623.
    INT_U32 word397 = g.state[397];
    random_draw(&g);
    EXPECT_EQ(g.seed_high, word397 & ~0x3FFu);
    EXPECT_EQ(g.index, 622);

    random_seed(&g, 0x400u | 1000);
    EXPECT_EQ(g.index, 623);
    random_seed(&g, 0x400u | 623);
    EXPECT_EQ(g.index, 623);

    // Seeded from the clock: index 0, one word, then a rebuild.
    random_seed_from_time(&g);
    EXPECT_EQ(g.index, 0);
    EXPECT_EQ(g.seed_high & 0x3FFu, 0u);
}

TEST(Random, SameSeedSameSequenceAndTheSeedContinuesIt) {
    RANDOM_GENERATOR a, b;
    random_seed(&a, 987654321u);
    random_seed(&b, 987654321u);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(random_draw(&a), random_draw(&b));
    for (int i = 0; i < 17; ++i) random_draw(&a);
    ASSERT_GE(a.index, 0);
    random_seed(&b, random_get_seed(&a));
    for (int i = 0; i < 1500; ++i) ASSERT_EQ(random_range(&a, -50, 50), random_range(&b, -50, 50));
}

TEST(Random, RangesAndTheirBounds) {
    RANDOM_GENERATOR g;
    random_seed(&g, 42u << 10 | 600);
    INT_S32 before = g.index;
    EXPECT_EQ(random_range(&g, 7, 7), 7);
    EXPECT_EQ(random_range(&g, 9, 3), 9);
    EXPECT_EQ(random_triangular(&g, 5, 5, 5), 5);
    EXPECT_EQ(random_triangular(&g, 0, 11, 10), 0);  // mode above high
    EXPECT_EQ(g.index, before);                       // nothing drawn

    global_random_seed(1u << 10);
    INT_S32 start = global_random.index;
    EXPECT_EQ(global_random_below(0), 0);
    EXPECT_EQ(global_random_below(-4), 0);
    EXPECT_EQ(global_random.index, start);

    // The formula: low + ((span x r) >> 31).
    random_seed(&g, 77u << 10 | 10);
    RANDOM_GENERATOR copy = g;
    INT_U32 r = random_draw(&copy);
    EXPECT_EQ(random_range(&g, -1000, 1000), -1000 + static_cast<INT_S32>((2000LL * r) >> 31));
    // A span of the whole 32-bit range (negative as a signed value) is what
    // callers are told to avoid; it must still not be undefined.
    random_range(&g, INT32_MIN, INT32_MAX);

    bool low_seen = false, high_seen = false;
    for (int i = 0; i < 20000; ++i) {
        INT_S32 v = random_range(&g, -3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
        low_seen |= v == -3;
        high_seen |= v == 3;
        ASSERT_EQ(random_range(&g, 0, 1), 0);
        double d = random_double(&g, 1.0);
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
        INT_S32 t = random_triangular(&g, 0, 0, 10);
        ASSERT_GE(t, 0);
        ASSERT_LT(t, 10);
        t = random_triangular(&g, -20, 3, 7);
        ASSERT_GE(t, -20);
        ASSERT_LT(t, 7);
        INT_S32 below = global_random_below(6);
        ASSERT_GE(below, 0);
        ASSERT_LT(below, 6);
        double between = global_random_between(-2.0, 2.0);
        ASSERT_GE(between, -2.0);
        ASSERT_LT(between, 2.0);
    }
    EXPECT_TRUE(low_seen && high_seen);
    // The largest draw still stays below the scale.
    EXPECT_LT(2147483646 / 2147483647.0, 1.0);
}

TEST(Random, TriangularDrawsOnlyForNonEmptySpans) {
    RANDOM_GENERATOR g;
    random_seed(&g, 5u << 10 | 300);
    // Lower span empty: two draws (upper span, then the position).
    random_triangular(&g, 0, 0, 10);
    EXPECT_EQ(g.index, 298);
    // Both spans drawn as 0 gives the mode without a third draw: a span of 1
    // always draws 0.
    random_seed(&g, 5u << 10 | 300);
    EXPECT_EQ(random_triangular(&g, 4, 5, 6), 5);
    EXPECT_EQ(g.index, 298);
}

TEST(Random, TableFileLayout) {
    TEMP_DIR dir;
    std::string path = dir.file("random_table.h");
    ASSERT_TRUE(create_random_table(3, 2, 0, path.c_str()));
    std::string text = read_file_text(path);
    size_t at = text.find("#ifdef RANDOM_CPP\n\n");
    ASSERT_NE(at, std::string::npos);
    // Sixteen banner lines of 75 characters framed by "//".
    std::string banner = text.substr(0, at);
    int lines = 0;
    for (size_t start = 0; start < banner.size(); ++lines) {
        size_t end = banner.find('\n', start);
        std::string line = banner.substr(start, end - start);
        EXPECT_EQ(line.size(), 75u) << line;
        EXPECT_EQ(line.substr(0, 2), "//");
        EXPECT_EQ(line.substr(73), "//");
        start = end + 1;
    }
    EXPECT_EQ(lines, 16);
    EXPECT_NE(banner.find("File Name: random_table.h"), std::string::npos);
    EXPECT_NE(banner.find("Description: Random lookup table"), std::string::npos);
    std::string expected = "#ifdef RANDOM_CPP\n\n// table generated by create_random_table( 3 /*max_num*/, 2 /*repeats*/, "
                           "0 /*shuffles*/, " + path + " /*file*/ );\n"
                           "static INT_S32 random_max_value\t= 3;\n"
                           "static INT_S32 random_table_sz\t= 6;\n"
                           "static INT_S32 random_table[]\t\t=\n{\n\t0, 1, 2, 0, 1, 2  \n};\n\n#endif";
    EXPECT_EQ(text.substr(at), expected);

    // Width and line breaks after every tenth value.
    ASSERT_TRUE(create_random_table(12, 1, 0, path.c_str()));
    text = read_file_text(path);
    EXPECT_NE(text.find("{\n\t 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,\n\t10, 11  \n};") , std::string::npos) << text;
    // Shuffles exchange values, never lose one.
    ASSERT_TRUE(create_random_table(100, 3, 1000, path.c_str()));
    text = read_file_text(path);
    std::vector<int> seen(100);
    size_t pos = text.find("{\n\t") + 3;
    for (int i = 0; i < 300; ++i) {
        int v = atoi(text.c_str() + pos);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 100);
        seen[static_cast<size_t>(v)]++;
        pos = text.find_first_of(", ", text.find_first_of("0123456789", pos));
        pos = text.find_first_of("0123456789", pos);
        if (i < 299) {
            ASSERT_NE(pos, std::string::npos);
        }
    }
    for (int c : seen) EXPECT_EQ(c, 3);
    EXPECT_FALSE(create_random_table(3, 2, 0, dir.file("missing/x.h").c_str()));
}

TEST(Random, ReportAppendsItsText) {
    TEMP_DIR dir;
    std::string path = dir.file("report.txt");
    ASSERT_TRUE(random_report(1, path.c_str()));
    EXPECT_EQ(read_file_text(path), "\nRandom report for 1 (1966050 numbers)\nMIN - 0 was retured 1966050 times\n"
                                    "MAX - 0 was retured 1966050 times\nAverage times each number retuned 1966050\n"
                                    "Unreturned values 0\n");
    ASSERT_TRUE(random_report(10, path.c_str()));
    std::string text = read_file_text(path);
    EXPECT_NE(text.find("\nRandom report for 10 (1966050 numbers)\nMIN - "), std::string::npos);
    EXPECT_NE(text.find("Average times each number retuned 196605\nUnreturned values 0\n"), std::string::npos);
    EXPECT_FALSE(random_report(0, path.c_str()));
    EXPECT_FALSE(random_report(-5, path.c_str()));
}
