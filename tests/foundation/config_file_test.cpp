#include "foundation/config_file.h"
#include "foundation/debug_stream.h"
#include "foundation/folder.h"
#include "foundation/last_error.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <chrono>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

typedef std::vector<std::pair<std::string, std::string>> PAIRS;

void collect(const char* name, const char* value, PTR_INT_CAST user) {
    reinterpret_cast<PAIRS*>(user)->emplace_back(name, value);
}

class ConfigFileTest : public ::testing::Test {
protected:
    TEMP_HOME home;
    TEMP_DIR dir;
    FOLDER folder;

    void SetUp() override { ASSERT_TRUE(folder.set_native(dir.path().c_str())); }
    void TearDown() override { debug_platform.flags = 0; }

    void put(const std::string& text) { ASSERT_TRUE(write_file_text("settings", text)); }
    bool write_file_text(const char* name, const std::string& text) {
        return write_file_bytes(dir.file(name), std::vector<unsigned char>(text.begin(), text.end()));
    }
    std::string text() { return read_file_text(dir.file("settings")); }

    std::string get(bool cached, const char* name) {
        CONFIG_FILE config(nullptr, cached);
        char value[CONFIG_VALUE_SIZE] = "unset";
        if (!config.get_string(&folder, name, value)) return "<missing " + std::to_string(last_error_code) + ">";
        return value;
    }
    PAIRS all(bool cached) {
        CONFIG_FILE config(nullptr, cached);
        PAIRS pairs;
        EXPECT_TRUE(config.for_each(&folder, collect, reinterpret_cast<PTR_INT_CAST>(&pairs)));
        return pairs;
    }
};

TEST_F(ConfigFileTest, ParsesEntriesInBothModes) {
    put("# comment\r\n"
        "\r\n"
        "  plain\r\n"
        "\t value one\r\n"
        "empty\r\n"
        "\r\n"
        "  #hash\r\n"
        "#not a value comment\r\n"
        "lf\n"
        "\tunix\n"
        "trailing \r\n"
        "\t\xE2\x82\xAC" "after\r\n");
    for (bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "cached" : "uncached");
        EXPECT_EQ(get(cached, "plain"), "value one");
        EXPECT_EQ(get(cached, "empty"), "");
        // A '#' after blanks is a name; the line after a name is its value.
        EXPECT_EQ(get(cached, "#hash"), "#not a value comment");
        EXPECT_EQ(get(cached, "lf"), "unix");
        EXPECT_EQ(get(cached, "trailing "), "\x01,20AC\x01" "after");
        EXPECT_EQ(get(cached, "Plain"), "<missing 256>");
        EXPECT_EQ(std::string(last_error_message()),
                  "Warning: The requested entry was not found in the config file (Plain).");
        EXPECT_EQ(get(cached, ""), "<missing 4097>");
        EXPECT_EQ(get(cached, nullptr), "<missing 4097>");
    }
    EXPECT_EQ(all(false), (PAIRS{{"plain", "value one"},
                                 {"empty", ""},
                                 {"#hash", "#not a value comment"},
                                 {"lf", "unix"},
                                 {"trailing ", "\x01,20AC\x01" "after"}}));
    EXPECT_EQ(all(true), (PAIRS{{"#hash", "#not a value comment"},
                                {"empty", ""},
                                {"lf", "unix"},
                                {"plain", "value one"},
                                {"trailing ", "\x01,20AC\x01" "after"}}));
}

TEST_F(ConfigFileTest, NumbersAndTheirForms) {
    for (bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "cached" : "uncached");
        remove(dir.file("settings").c_str());
        CONFIG_FILE config(nullptr, cached);
        EXPECT_TRUE(config.set_int(&folder, "hex", 255, true));
        EXPECT_TRUE(config.set_int(&folder, "neg", -42, false));
        EXPECT_TRUE(config.set_double(&folder, "pi", 3.14159, 2));
        EXPECT_TRUE(config.set_string(&folder, "word", "abc"));
        EXPECT_TRUE(config.set_string(&folder, "null", nullptr));
        EXPECT_EQ(text(), "hex\r\n\tFF\r\nneg\r\n\t-42\r\npi\r\n\t3.14\r\nword\r\n\tabc\r\nnull\r\n\t\r\n");

        CONFIG_FILE reader(nullptr, cached);
        INT_S32 number = 7;
        EXPECT_TRUE(reader.get_int(&folder, "hex", &number, true));
        EXPECT_EQ(number, 255);
        EXPECT_TRUE(reader.get_int(&folder, "neg", &number, false));
        EXPECT_EQ(number, -42);
        number = 7;
        EXPECT_TRUE(reader.get_int(&folder, "word", &number, false));  // letters only: unchanged
        EXPECT_EQ(number, 7);
        EXPECT_FALSE(reader.get_int(&folder, "nothing", &number, false));
        EXPECT_EQ(last_error_code, WARNING_CONFIG_ENTRY_NOT_FOUND);
        double d = 0;
        EXPECT_TRUE(reader.get_double(&folder, "pi", &d));
        EXPECT_DOUBLE_EQ(d, 3.14);
        EXPECT_EQ(last_error_code, ERROR_NONE);
    }
}

TEST_F(ConfigFileTest, UncachedStoreKeepsCommentsAndOrder) {
    put("# head\r\nb\r\n\t1\r\n\r\n# mid\r\na\r\n\t2\r\n# tail\r\n");
    CONFIG_FILE config(nullptr, false);
    EXPECT_TRUE(config.set_string(&folder, "a", "two"));
    EXPECT_EQ(text(), "# head\r\nb\r\n\t1\r\n\r\n# mid\r\na\r\n\ttwo\r\n# tail\r\n");
    EXPECT_TRUE(config.set_string(&folder, "new", "3"));
    EXPECT_EQ(text(), "# head\r\nb\r\n\t1\r\n\r\n# mid\r\na\r\n\ttwo\r\n# tail\r\nnew\r\n\t3\r\n");
    EXPECT_FALSE(folder.file_exists("settings.tmp"));
}

TEST_F(ConfigFileTest, CachedStoreRewritesInFileOrder) {
    put("# head\r\nzeta\r\n\t1\r\n\r\nalpha\r\n\t2\r\n");
    CONFIG_FILE config(nullptr, true);
    EXPECT_TRUE(config.set_string(&folder, "beta", "3"));
    EXPECT_TRUE(config.set_string(&folder, "zeta", "one"));
    EXPECT_EQ(text(), "zeta\r\n\tone\r\nalpha\r\n\t2\r\nbeta\r\n\t3\r\n");
    // The table stays loaded: a change made behind its back is not seen.
    put("zeta\r\n\tchanged\r\n");
    char value[CONFIG_VALUE_SIZE];
    EXPECT_TRUE(config.get_string(&folder, "alpha", value));
    EXPECT_STREQ(value, "2");
    config.init(nullptr, true);
    EXPECT_FALSE(config.get_string(&folder, "alpha", value));
    EXPECT_FALSE(folder.file_exists("settings.tmp"));
}

// New entries stored in any order take their place in the table as they
// come: every one is found, and the file keeps the order they came in. The
// time bound catches a table sorted whole again for every new entry.
TEST_F(ConfigFileTest, ManyNewEntriesTakeTheirPlaceAsTheyCome) {
    const int count = 14000;
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back("k" + std::to_string((i * 7919) % count));
    CONFIG_FILE config(nullptr, true);
    config.start_empty();
    config.hold_saving();
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& name : names) ASSERT_TRUE(config.set_string(&folder, name.c_str(), name.c_str() + 1));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The sanitizers slow every store several times over; a table sorted
    // whole for each entry takes far longer than either bound.
#if defined(__SANITIZE_ADDRESS__)
    const double bound = 20.0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    const double bound = 20.0;
#else
    const double bound = 4.0;
#endif
#else
    const double bound = 4.0;
#endif
    EXPECT_LT(seconds, bound);
    ASSERT_EQ(config.entries.count, count);
    for (INT_S32 i = 1; i < config.entries.count; ++i)
        ASSERT_LT(static_cast<CONFIG_ENTRY*>(config.entries.items[i - 1])->name,
                  static_cast<CONFIG_ENTRY*>(config.entries.items[i])->name);
    ASSERT_TRUE(config.release_saving(&folder));
    std::string expected;
    for (const std::string& name : names) expected += name + "\r\n\t" + name.substr(1) + "\r\n";
    EXPECT_EQ(text(), expected);
    char value[CONFIG_VALUE_SIZE];
    CONFIG_FILE again(nullptr, false);
    EXPECT_TRUE(again.get_string(&folder, "k13999", value));
    EXPECT_STREQ(value, "13999");
}

// A writer of many entries holds saving: the stores change the table, and
// the file is written once, at the release, with every entry.
TEST_F(ConfigFileTest, HeldStoresAreWrittenOnceAtTheRelease) {
    put("zeta\r\n\t1\r\n");
    CONFIG_FILE config(nullptr, true);
    config.hold_saving();
    EXPECT_TRUE(config.set_string(&folder, "beta", "3"));
    EXPECT_TRUE(config.set_int(&folder, "zeta", 255, true));
    EXPECT_EQ(text(), "zeta\r\n\t1\r\n");
    char value[CONFIG_VALUE_SIZE];
    EXPECT_TRUE(config.get_string(&folder, "beta", value));
    EXPECT_STREQ(value, "3");
    EXPECT_TRUE(config.release_saving(&folder));
    EXPECT_EQ(text(), "zeta\r\n\tFF\r\nbeta\r\n\t3\r\n");
    // Released, every store writes again; a release with nothing held
    // writes nothing.
    EXPECT_TRUE(config.set_string(&folder, "beta", "4"));
    EXPECT_EQ(text(), "zeta\r\n\tFF\r\nbeta\r\n\t4\r\n");
    put("other\r\n\tx\r\n");
    config.hold_saving();
    EXPECT_TRUE(config.release_saving(&folder));
    EXPECT_EQ(text(), "other\r\n\tx\r\n");
}

TEST_F(ConfigFileTest, AStartedEmptyTableReplacesTheFileWholeOrNotAtAll) {
    put("old\r\n\t1\r\nkept\r\n\t2\r\n");
    {
        CONFIG_FILE config(nullptr, true);
        config.start_empty();
        config.hold_saving();
        EXPECT_TRUE(config.set_string(&folder, "old", "9"));
        EXPECT_TRUE(config.set_string(&folder, "new", "3"));
        EXPECT_TRUE(config.release_saving(&folder));
    }
    EXPECT_EQ(text(), "old\r\n\t9\r\nnew\r\n\t3\r\n");
    // A store that fails spoils the save: the old file stays as it was.
    CONFIG_FILE config(nullptr, true);
    config.start_empty();
    config.hold_saving();
    EXPECT_TRUE(config.set_string(&folder, "first", "1"));
    EXPECT_FALSE(config.set_string(&folder, "#comment", "2"));
    EXPECT_TRUE(config.set_string(&folder, "last", "3"));
    EXPECT_FALSE(config.release_saving(&folder));
    EXPECT_EQ(text(), "old\r\n\t9\r\nnew\r\n\t3\r\n");
}

TEST_F(ConfigFileTest, StoringIntoAMissingFileCreatesIt) {
    for (bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "cached" : "uncached");
        remove(dir.file("settings").c_str());
        CONFIG_FILE config("settings", cached);
        EXPECT_FALSE(config.exists(&folder));
        EXPECT_TRUE(config.set_string(&folder, "only", "one"));
        EXPECT_TRUE(config.exists(&folder));
        EXPECT_EQ(text(), "only\r\n\tone\r\n");
    }
}

TEST_F(ConfigFileTest, TruncatedFileKeepsEarlierEntries) {
    put("a\r\n\t1\r\nb\r\n\t2\r\nlast\r\n");
    for (bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "cached" : "uncached");
        char value[CONFIG_VALUE_SIZE];
        CONFIG_FILE config(nullptr, cached);
        EXPECT_TRUE(config.get_string(&folder, "b", value));
        EXPECT_STREQ(value, "2");
        // Reading the whole file (cached) meets the cut entry, and the
        // uncached scan never gets that far.
        EXPECT_EQ(last_error_code, cached ? WARNING_CONFIG_UNEXPECTED_END : ERROR_NONE);
        // Looking for the lost entry: the scan ends on the cut; the table
        // simply has no such name.
        EXPECT_FALSE(config.get_string(&folder, "last", value));
        EXPECT_EQ(last_error_code, cached ? WARNING_CONFIG_ENTRY_NOT_FOUND : WARNING_CONFIG_UNEXPECTED_END);
    }
}

TEST_F(ConfigFileTest, ErrorsAndTheirReports) {
    CONFIG_FILE config(nullptr, false);
    char value[CONFIG_VALUE_SIZE];
    EXPECT_FALSE(config.get_string(&folder, "x", value));
    EXPECT_EQ(last_error_code, ERROR_CONFIG_OPEN);
    EXPECT_STREQ(last_error_message(), "Error: Error trying to open the config file settings.");
    EXPECT_FALSE(config.for_each(&folder, nullptr, 0));
    EXPECT_EQ(last_error_code, ERROR_CONFIG_NO_CALLBACK);
    EXPECT_FALSE(config.set_int(&folder, "", 1, false));
    EXPECT_EQ(last_error_code, ERROR_CONFIG_BAD_ID);

    // With "VEXO Platform" on, each error goes there with its position.
    debug_platform.flags = DEBUG_WRITE_TO_CONSOLE | DEBUG_WRITE_CODE_LOCATION;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(config.get_string(&folder, nullptr, value));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("(code/config_file,", 0), 0u) << out;
    EXPECT_NE(out.find(") Error: A blank or invalid ID arg was requested from the config file.\n"), std::string::npos);
    debug_platform.flags = 0;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(config.get_string(&folder, nullptr, value));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(ConfigFileTest, LongNamesAndValuesAreCut) {
    std::string name(100, 'n'), value(1500, 'v');
    put(name + "\r\n\t" + value + "\r\nnext\r\n\tok\r\n");
    for (bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "cached" : "uncached");
        EXPECT_EQ(get(cached, name.c_str()), std::string(1023, 'v'));
        EXPECT_EQ(get(cached, std::string(79, 'n').c_str()), std::string(1023, 'v'));
        // The rest of the long value line is not read as another entry.
        EXPECT_EQ(get(cached, "next"), "ok");
    }
    CONFIG_FILE config(nullptr, true);
    EXPECT_TRUE(config.set_string(&folder, "next", "new"));
    EXPECT_EQ(text(), std::string(79, 'n') + "\r\n\t" + std::string(1023, 'v') + "\r\nnext\r\n\tnew\r\n");
}

// A cached table holds names and values by their length: a file of many
// short entries costs a few times its size, not a fixed kilobyte an entry.
TEST_F(ConfigFileTest, ACachedTableCostsAboutWhatItsFileHolds) {
    std::string file;
    const int count = 70000;
    for (int i = 0; i < count; ++i) file += "k" + std::to_string(100000 + i) + "\r\n\t" + std::to_string(i % 10) + "\r\n";
    put(file);
    CONFIG_FILE config(nullptr, true);
    char value[CONFIG_VALUE_SIZE];
    struct mallinfo2 before = mallinfo2();
    ASSERT_TRUE(config.get_string(&folder, "k159999", value));
    struct mallinfo2 after = mallinfo2();
    EXPECT_STREQ(value, "9");
    EXPECT_EQ(config.entries.count, count);
    // Allocators that do not report (the sanitizers') leave both at 0.
    if (after.uordblks > before.uordblks) {
        EXPECT_LT(after.uordblks - before.uordblks, 16 * file.size()) << "file of " << file.size() << " bytes";
    }
    // More entries than 16 bits count still go back in their file order.
    ASSERT_TRUE(config.set_string(&folder, "k100000", "changed"));
    EXPECT_EQ(text(), "k100000\r\n\tchanged\r\n" + file.substr(file.find("k100001")));
}

TEST_F(ConfigFileTest, OtherEncodingsAreRead) {
    ASSERT_TRUE(write_file_bytes(dir.file("settings"), {0xFF, 0xFE, 'k', 0, 0x0D, 0, 0x0A, 0, 0x09, 0, 0xAC, 0x20,
                                                        0x0D, 0, 0x0A, 0}));
    EXPECT_EQ(get(false, "k"), "\x01,20AC\x01");
    ASSERT_TRUE(write_file_bytes(dir.file("settings"), {'k', 0x0D, 0x0A, 0x09, 0xE9, 0x0D, 0x0A}));
    EXPECT_EQ(get(true, "k"), "\xE9");
    // Rewritten as UTF-8.
    CONFIG_FILE config(nullptr, false);
    EXPECT_TRUE(config.set_string(&folder, "x", "y"));
    EXPECT_EQ(text(), "k\r\n\t\xC3\xA9\r\nx\r\n\ty\r\n");
}

TEST_F(ConfigFileTest, LineEndsNeverBreakTheFile) {
    const std::string original = "a\r\n\t1\r\nb\r\n\t2\r\n";
    for (bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "cached" : "uncached");
        put(original);
        CONFIG_FILE config(nullptr, cached);
        // A value is one line: what follows a line end is not stored.
        EXPECT_TRUE(config.set_string(&folder, "a", "x\ny"));
        EXPECT_TRUE(config.set_string(&folder, "c", "z\r\n#w"));
        EXPECT_EQ(text(), "a\r\n\tx\r\nb\r\n\t2\r\nc\r\n\tz\r\n");
        // A name that could not be read back as one is refused.
        put(original);
        for (const char* name : {"#h", "n\nm", "n\r"}) {
            EXPECT_FALSE(config.set_string(&folder, name, "v")) << name;
            EXPECT_EQ(last_error_code, ERROR_CONFIG_BAD_ID);
        }
        EXPECT_EQ(text(), original);
        EXPECT_EQ(get(cached, "b"), "2");
    }
}

TEST_F(ConfigFileTest, DuplicateNamesUncached) {
    put("d\r\n\tfirst\r\nd\r\n\tsecond\r\n");
    EXPECT_EQ(get(false, "d"), "first");
    CONFIG_FILE config(nullptr, false);
    EXPECT_TRUE(config.set_string(&folder, "d", "both"));
    EXPECT_EQ(text(), "d\r\n\tboth\r\nd\r\n\tboth\r\n");
}

TEST_F(ConfigFileTest, RewriteNeverLosesTheFile) {
    const std::string original = "# keep\r\nname\r\n\tvalue\r\n";
    for (bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "cached" : "uncached");
        // The file is written whole through no fixed name: a "settings.tmp"
        // beside it is somebody else's and stays as it is.
        put(original);
        ASSERT_TRUE(write_file_text("settings.tmp", "not ours"));
        CONFIG_FILE config(nullptr, cached);
        EXPECT_TRUE(config.set_string(&folder, "name", "new"));
        EXPECT_EQ(text(), cached ? "name\r\n\tnew\r\n" : "# keep\r\nname\r\n\tnew\r\n");
        EXPECT_EQ(read_file_text(dir.file("settings.tmp")), "not ours");
        EXPECT_EQ(names_in(dir.path()).size(), 2u) << "something was left beside the file";
        ASSERT_EQ(remove(dir.file("settings.tmp").c_str()), 0);
    }

    // A file that cannot take its place (the target is a directory) leaves
    // nothing behind.
    ASSERT_EQ(remove(dir.file("settings").c_str()), 0);
    ASSERT_EQ(mkdir(dir.file("settings").c_str(), 0755), 0);
    ASSERT_TRUE(write_file_text("settings/inside", "x"));
    CONFIG_FILE config(nullptr, true);
    EXPECT_FALSE(config.set_string(&folder, "name", "v"));
    EXPECT_EQ(last_error_code, ERROR_CONFIG_OPEN);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"settings"});
    EXPECT_EQ(read_file_text(dir.file("settings/inside")), "x");
}

TEST_F(ConfigFileTest, OwnFolderAndFileName) {
    CONFIG_FILE config("prefs.cfg", false);
    config.folder = folder;
    EXPECT_TRUE(config.set("k", "v"));
    char value[CONFIG_VALUE_SIZE];
    EXPECT_TRUE(config.get("k", value));
    EXPECT_STREQ(value, "v");
    EXPECT_EQ(read_file_text(dir.file("prefs.cfg")), "k\r\n\tv\r\n");
}

} // namespace
