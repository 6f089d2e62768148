/*
 * Exercises FOLDER path resolution end to end: "$NAME" variables (custom, built-in and
 * case-insensitive built-ins), the component walk and how it fails, special-folder fallbacks,
 * portable and relative text, the fixed-size stored record, unique file names and the path trace
 * sink. The fixture points the program file and the system folder root at temporary directories
 * and unsets XDG_STATE_HOME, so every expected path is built from tmp and home. TearDown undoes
 * each global setting so the tests do not affect one another. Fatal calls are checked with death
 * tests, which run in a child process.
 */
#include "foundation/file_system.h"
#include "foundation/folder.h"
#include "host/host.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Lines handed to the path trace sink by collect; SetUp clears it so each test counts only its own
// lines.
std::vector<std::string> trace_lines;
void collect(const char* text) { trace_lines.push_back(text); }

// True only when the path exists and is a directory; a missing path and a regular file both give
// false.
bool is_dir(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Returns void because gtest's ASSERT macros need a void function; a failure returns from this
// helper only, not from the calling test.
void make_dir(const std::string& p) { ASSERT_EQ(0, mkdir(p.c_str(), 0755)) << p; }

// The program lives at <tmp>/app/prog, the system root at <home>/sys; the
// real program location is never used.
class FolderTest : public ::testing::Test {
protected:
    TEMP_HOME home;
    TEMP_DIR tmp;
    // app is <tmp>/app; docs and cache are the home folders that user-preference and temp
    // resolution are expected to use.
    std::string app, docs, cache;
    std::string saved_state;
    bool had_state = false;

    void SetUp() override {
        // Saved and unset so $USERSAVES resolves to the default under home's .local/state, and
        // restored in TearDown only if it was set before.
        const char* s = getenv("XDG_STATE_HOME");
        had_state = s != nullptr;
        if (s) saved_state = s;
        unsetenv("XDG_STATE_HOME");
        app = tmp.file("app");
        make_dir(app);
        // The program file is named "prog", which is the application name that ends the docs,
        // cache, .local and sys paths below.
        set_program_file_path((app + "/prog").c_str());
        set_system_folder_root((home.path() + "/sys").c_str());
        docs = home.path() + "/Documents";
        cache = home.path() + "/.cache";
        trace_lines.clear();
    }
    void TearDown() override {
        set_path_trace_sink(nullptr);
        clear_base_path();
        clear_icon_path();
        set_system_folder_root(nullptr);
        set_program_file_path(nullptr);
        // When the variable was not set before the test, it is left unset.
        if (had_state) setenv("XDG_STATE_HOME", saved_state.c_str(), 1);
    }
    // Text that get_portable_path writes for f, in a buffer sized by FOLDER_PATH_SIZE.
    std::string portable(const FOLDER& f) {
        char buf[FOLDER_PATH_SIZE];
        f.get_portable_path(buf);
        return buf;
    }
};

TEST_F(FolderTest, AppIsTheProgramFolderWhateverTheCase) {
    FOLDER f;
    EXPECT_EQ(app, f.path);
    // Built-in names match regardless of case, and "$Base" gives the same folder; each g starts at
    // "/" so a result of app shows the set took effect.
    for (const char* name : {"$app", "$APP", "$Base"}) {
        FOLDER g("/");
        EXPECT_TRUE(g.set(name)) << name;
        EXPECT_EQ(app, g.path) << name;
    }
}

TEST_F(FolderTest, CustomVariablesMatchExactlyAndComeFirst) {
    FOLDER game(tmp.path().c_str());
    define_path_variable("$Game", &game);
    FOLDER f;
    EXPECT_TRUE(f.set("$Game"));
    EXPECT_EQ(tmp.path(), f.path);
    // Custom names match case-sensitively, and with no custom "$GAME" the set is fatal; the regex
    // escapes the parentheses.
    EXPECT_DEATH(f.set("$GAME"), "Path type constant passed to function FOLDER::set\\(\\) was invalid");

    // A custom name shadows a built-in one.
    define_path_variable("$APP", &game);
    EXPECT_TRUE(f.set("$APP"));
    EXPECT_EQ(tmp.path(), f.path);
    // Removing the custom entry makes the built-in visible again.
    remove_path_variable("$APP");
    EXPECT_TRUE(f.set("$APP"));
    EXPECT_EQ(app, f.path);

    // A null name is the entry with the empty name.
    FOLDER root("/");
    define_path_variable(nullptr, &root);
    // The second definition under the null name replaces the first, so the empty name resolves to
    // game rather than root.
    define_path_variable(nullptr, &game);
    FOLDER out("/x");
    EXPECT_TRUE(resolve_path_variable(&out, "", false, nullptr, false, false));
    EXPECT_EQ(tmp.path(), out.path);
    remove_path_variable(nullptr);
    remove_path_variable("$Game");
    // Once removed, "$Game" is unknown again and fatal.
    EXPECT_DEATH(f.set("$Game"), "Path type constant");
}

TEST_F(FolderTest, UnknownVariableAndMissingProgramAreFatal) {
    FOLDER f;
    EXPECT_DEATH(f.set("$NOSUCH/x"), "Path type constant");
    // The empty program path is set inside the death block, so only the child process loses it and
    // the parent fixture is untouched.
    EXPECT_DEATH(
        {
            set_program_file_path("");
            FOLDER g;
        },
        "No application folder found!");
}

TEST_F(FolderTest, UserPrefsNeedsCreateRootForTheApplicationFolder) {
    FOLDER f;
    // With create set but no fourth argument, the application folder under Documents is not made:
    // the set fails, f falls back to app and nothing is created.
    EXPECT_FALSE(f.set("$USERPREFS/debug", true));
    EXPECT_EQ(app, f.path);
    EXPECT_FALSE(is_dir(docs + "/prog"));

    // With the fourth argument true, docs/prog is created and the walk then creates debug below
    // it.
    EXPECT_TRUE(f.set("$USERPREFS/debug", true, nullptr, true));
    EXPECT_EQ(docs + "/prog/debug", f.path);
    EXPECT_TRUE(is_dir(f.path));
}

TEST_F(FolderTest, WalkRules) {
    FOLDER f;
    // Runs of separators count as one.
    EXPECT_TRUE(f.set("$APP//images///icons", true));
    EXPECT_EQ(app + "/images/icons", f.path);
    EXPECT_TRUE(f.set("$APP\\images\\icons"));  // stored text may use '\\'
    EXPECT_EQ(app + "/images/icons", f.path);

    // "../x" from $APP/images/icons.
    EXPECT_TRUE(f.set("../x", true));
    // ".." leaves icons for images, then x is created beneath it because create is true.
    EXPECT_EQ(app + "/images/x", f.path);

    // A final ".." is entered, not resolved.
    EXPECT_TRUE(f.set("$APP/images/.."));
    // The path keeps the literal ".." text.
    EXPECT_EQ(app + "/images/..", f.path);

    // A failing step stops the walk where it is.
    EXPECT_FALSE(f.set("$APP/images/missing/deeper"));
    // "missing" does not exist and create is false, so the walk halts at images, the last folder
    // entered, and the set reports false.
    EXPECT_EQ(app + "/images", f.path);

    // Neither '$' nor "..": "$APP" and false.
    for (const char* text : {"", "images", "/tmp", "C:\\Games"}) {
        FOLDER g("/");
        EXPECT_FALSE(g.set(text)) << text;
        EXPECT_EQ(app, g.path) << text;
    }
    FOLDER g("/");
    // A null text returns false without touching the path, unlike the empty string, which resets
    // to app.
    EXPECT_FALSE(g.set(nullptr));
    EXPECT_STREQ("/", g.path);

    // An over-long component fails the walk instead of overflowing.
    std::string longname = "$APP/" + std::string(256, 'a');
    // 256 characters is one too many: the set fails and f is left at app, while 255 characters is
    // accepted and created.
    EXPECT_FALSE(f.set(longname.c_str(), true));
    EXPECT_EQ(app, f.path);
    EXPECT_TRUE(f.set(("$APP/" + std::string(255, 'b')).c_str(), true));
}

TEST_F(FolderTest, RootsAndHere) {
    FOLDER f;
    // $ROOT is "/", $ROOT0 is that same root, and $ROOT7 matches no root, so the set fails to app.
    EXPECT_TRUE(f.set("$ROOT"));
    EXPECT_STREQ("/", f.path);
    EXPECT_TRUE(f.set("$ROOT0/tmp"));
    EXPECT_STREQ("/tmp", f.path);
    EXPECT_FALSE(f.set("$ROOT7"));
    EXPECT_EQ(app, f.path);

    FOLDER base(tmp.path().c_str());
    // $HERE names the folder passed as third argument; from tmp, "app" leads to the program
    // folder.
    EXPECT_TRUE(f.set("$HERE/app", false, &base));
    EXPECT_EQ(app, f.path);
}

TEST_F(FolderTest, TempIsAPrivatePerUserFolder) {
    FOLDER f;
    EXPECT_TRUE(f.set("$TEMP"));
    // Temp is cache/prog/temp, created with mode 0700, and temp_root_path records its parent
    // cache/prog.
    EXPECT_EQ(cache + "/prog/temp", f.path);
    struct stat st;
    ASSERT_EQ(0, stat(f.path, &st));
    EXPECT_EQ(0700u, st.st_mode & 0777);
    EXPECT_EQ(cache + "/prog", temp_root_path);

    // Local only: below the program folder, also private.
    EXPECT_TRUE(f.set("$TEMP", false, nullptr, false, false, true));
    EXPECT_EQ(app + "/temp", f.path);
    ASSERT_EQ(0, stat(f.path, &st));
    EXPECT_EQ(0700u, st.st_mode & 0777);
}

TEST_F(FolderTest, TempThatIsALinkIsRefused) {
    make_dir(cache);
    make_dir(cache + "/prog");
    make_dir(tmp.file("elsewhere"));
    // A symbolic link stands where cache/prog/temp would be; resolution rejects it and uses
    // app/temp, still reporting success.
    ASSERT_EQ(0, symlink(tmp.file("elsewhere").c_str(), (cache + "/prog/temp").c_str()));
    FOLDER f;
    EXPECT_TRUE(f.set("$TEMP"));
    EXPECT_EQ(app + "/temp", f.path);
}

TEST_F(FolderTest, BasePathRedirectsAppAndApplicationName) {
    std::string dest = tmp.file("dest");
    make_dir(dest);
    FOLDER d(dest.c_str());
    // The second argument replaces the name "prog" in user-data paths, and $APP itself becomes
    // dest.
    set_base_path(&d, "Product");
    FOLDER f;
    EXPECT_EQ(dest, f.path);
    EXPECT_TRUE(f.set("$USERDATA", false, nullptr, true));
    EXPECT_EQ(home.path() + "/.local/share/Product", f.path);

    char name[4];
    FOLDER out("/");
    // The name is cut to fit the 4-byte buffer: three characters plus the terminator.
    get_base_path(&out, name, sizeof name);
    EXPECT_EQ(dest, out.path);
    EXPECT_STREQ("Pro", name);

    // With an empty name the first choice fails and the data search applies.
    set_base_path(&d, nullptr);
    make_dir(dest + "/data");
    EXPECT_TRUE(f.set("$USERPREFS", false, nullptr, true));
    // dest/data is found by the data search below the redirected $APP.
    EXPECT_EQ(dest + "/data", f.path);

    // A name that would leave the special folder is not used.
    set_base_path(&d, "../../escape");
    EXPECT_TRUE(f.set("$USERDATA", false, nullptr, true));
    // The rejected name again leaves the data search result.
    EXPECT_EQ(dest + "/data", f.path);

    clear_base_path();
    EXPECT_TRUE(f.set("$APP"));
    // Clearing the base path restores the program folder.
    EXPECT_EQ(app, f.path);
}

TEST_F(FolderTest, DataAndResourceSearches) {
    FOLDER f;
    // Nothing anywhere: $DATA is $APP itself, $APPDATA fails to $APP.
    EXPECT_TRUE(f.set("$DATA"));
    EXPECT_EQ(app, f.path);
    EXPECT_FALSE(resolve_path_variable(&f, "$APPDATA", false, nullptr, false, false));
    EXPECT_EQ(app, f.path);

    // A "data" beside an ancestor of $APP.
    make_dir(tmp.file("data"));
    EXPECT_TRUE(f.set("$APPDATA"));
    EXPECT_EQ(tmp.file("data"), f.path);
    // app/data now takes precedence over tmp/data for $DATA.
    make_dir(app + "/data");
    EXPECT_TRUE(f.set("$DATA"));
    EXPECT_EQ(app + "/data", f.path);

    // The user's data folder wins once it exists.
    EXPECT_TRUE(f.set("$USERDATA", false, nullptr, true));
    EXPECT_TRUE(f.set("$DATA"));
    EXPECT_EQ(home.path() + "/.local/share/prog", f.path);

    // Fonts: the resource search finds vexo_libs/data/fonts above $APP.
    make_dir(tmp.file("vexo_libs"));
    make_dir(tmp.file("vexo_libs/data"));
    make_dir(tmp.file("vexo_libs/data/fonts"));
    EXPECT_TRUE(f.set("$FONTDATA"));
    EXPECT_EQ(tmp.file("vexo_libs/data/fonts"), f.path);
    // A fonts folder inside the user data folder overrides the resource search; the sixth argument
    // true skips the user folder and returns the resource result again.
    make_dir(home.path() + "/.local/share/prog/fonts");
    EXPECT_TRUE(f.set("$FONTDATA"));
    EXPECT_EQ(home.path() + "/.local/share/prog/fonts", f.path);
    EXPECT_TRUE(f.set("$FONTDATA", false, nullptr, false, false, true));
    EXPECT_EQ(tmp.file("vexo_libs/data/fonts"), f.path);

    FOLDER icons(tmp.path().c_str());
    // $ICONDATA resolves to the folder given to set_icon_path; after clearing it the set fails and
    // falls back to app.
    set_icon_path(&icons);
    EXPECT_TRUE(f.set("$ICONDATA"));
    EXPECT_EQ(tmp.path(), f.path);
    clear_icon_path();
    EXPECT_FALSE(f.set("$ICONDATA"));
    EXPECT_EQ(app, f.path);
}

TEST_F(FolderTest, UserAppAndSysAppFallBackToApp) {
    FOLDER f;
    // Neither folder exists, so both fall back to app and report success.
    EXPECT_TRUE(f.set("$USERAPP"));
    EXPECT_EQ(app, f.path);
    EXPECT_TRUE(f.set("$SYSAPP"));
    EXPECT_EQ(app, f.path);
    // With the fifth argument true the fallback is refused and set reports false.
    EXPECT_FALSE(f.set("$SYSAPP", false, nullptr, false, true));
    // With the root-creation argument, sys/opt/prog is created under the fixture's system root.
    EXPECT_TRUE(f.set("$SYSAPP", false, nullptr, true));
    EXPECT_EQ(home.path() + "/sys/opt/prog", f.path);
    EXPECT_TRUE(f.set("$USERSAVES", false, nullptr, true));
    // Under .local/state because SetUp unset XDG_STATE_HOME.
    EXPECT_EQ(home.path() + "/.local/state/prog", f.path);
    EXPECT_TRUE(f.set("$SYSPREFS", false, nullptr, true));
    EXPECT_EQ(home.path() + "/sys/share/Documents/prog", f.path);
}

TEST_F(FolderTest, PortableText) {
    FOLDER f;
    EXPECT_EQ("$APP", portable(f));  // $SYSAPP falls back to $APP: first match wins
    EXPECT_TRUE(f.set("$APP/images/icons", true));
    EXPECT_EQ("$APP/images/icons", portable(f));
    FOLDER other(tmp.file("x").c_str());
    // A path under no named folder becomes "$ROOT0" followed by the absolute path; "/" alone is
    // just "$ROOT0".
    EXPECT_EQ("$ROOT0" + tmp.file("x"), portable(other));
    FOLDER root("/");
    EXPECT_EQ("$ROOT0", portable(root));

    // Once $SYSAPP exists as its own folder its name is used, and $TEMP likewise appears by name.
    EXPECT_TRUE(f.set("$SYSAPP/sub", true, nullptr, true));
    EXPECT_EQ("$SYSAPP/sub", portable(f));
    EXPECT_TRUE(f.set("$TEMP/t", true));
    EXPECT_EQ("$TEMP/t", portable(f));
}

TEST_F(FolderTest, RelativeText) {
    // Each case gives the expected text from base to target: one ".." per level climbed, each
    // descended component followed by '/', and bare "$HERE" for the same folder; for /a/b to /c/d,
    // two levels up reach "/", then c/ and d/ follow.
    struct {
        const char* base;
        const char* target;
        const char* text;
    } cases[] = {
        {"/a/b", "/c/d", "$HERE/../../c/d/"},
        {"/a/b", "/a/b", "$HERE"},
        {"/a/b/c", "/a", "$HERE/../.."},
        {"/a", "/a/x/y", "$HERE/x/y/"},
        {"/", "/a", "$HERE/a/"},
    };
    for (auto& c : cases) {
        FOLDER base(c.base), target(c.target);
        char buf[FOLDER_PATH_SIZE];
        base.get_relative_path(&target, buf);
        EXPECT_STREQ(c.text, buf) << c.base << " -> " << c.target;
        // Portable text measured against base matches get_relative_path.
        target.get_portable_path(buf, &base);
        EXPECT_STREQ(c.text, buf);
    }
    // The text walks back to the target.
    std::string from = tmp.file("a/b"), to = tmp.file("c/d");
    FOLDER mk("/");
    // The folders must exist because a walk stops at the first missing step; enter with create
    // true makes a/b and c/d, restarting from tmp between them.
    ASSERT_TRUE(mk.set_native(tmp.path().c_str()));
    ASSERT_TRUE(mk.enter("a", true) && mk.enter("b", true));
    ASSERT_TRUE(mk.set_native(tmp.path().c_str()));
    ASSERT_TRUE(mk.enter("c", true) && mk.enter("d", true));
    FOLDER base(from.c_str()), target(to.c_str()), back("/");
    char buf[FOLDER_PATH_SIZE];
    base.get_relative_path(&target, buf);
    // Setting the relative text against base lands back on the target.
    EXPECT_TRUE(back.set(buf, false, &base));
    EXPECT_EQ(to, back.path);
}

TEST_F(FolderTest, ExpandPath) {
    // "images/.." cancels and the file name follows a '/', though neither images nor fonts exists
    // in this test; text without '$' is placed below app.
    EXPECT_EQ(app + "/fonts/a.ttf", std::string(expand_path("$APP/images/../fonts", "a.ttf")));
    EXPECT_STREQ("/x/y", expand_path("$ROOT0/x/y", nullptr));
    EXPECT_EQ(app + "/Game", std::string(expand_path("Game", nullptr)));
}

TEST_F(FolderTest, StoredFormByteForByte) {
    FOLDER f;
    ASSERT_TRUE(f.set("$APP/images", true));
    MEMORY_DEVICE dev;
    // The record is exactly 2049 bytes: the marker byte 255, the portable text, then zeros to the
    // end.
    ASSERT_TRUE(f.put_to_data_device(dev));
    ASSERT_EQ(2049u, dev.bytes.size());
    EXPECT_EQ(255, dev.bytes[0]);
    std::string text = "$APP/images";
    EXPECT_EQ(0, memcmp(dev.bytes.data() + 1, text.data(), text.size()));
    for (size_t i = 1 + text.size(); i < dev.bytes.size(); ++i) ASSERT_EQ(0, dev.bytes[i]) << i;

    // Rewinding the memory device lets the same bytes be read back.
    dev.position = 0;
    FOLDER g("/");
    EXPECT_TRUE(g.get_from_data_device(dev));
    EXPECT_EQ(app + "/images", g.path);

    MEMORY_DEVICE full;
    // A device that takes only 100 bytes cannot hold the 2049-byte record, so the write reports
    // failure.
    full.limit = 100;
    EXPECT_FALSE(f.put_to_data_device(full));
}

TEST_F(FolderTest, StoredFormReading) {
    // Builds one 2049-byte record with the given first byte and text, zero padded.
    auto stored = [](INT_U8 id, const std::string& text) {
        std::vector<unsigned char> b(2049, 0);
        b[0] = id;
        memcpy(b.data() + 1, text.data(), text.size());
        return b;
    };
    make_dir(app + "/images");
    // Byte 255 marks portable text and '!' a native path; only an absolute native path is kept,
    // and any unresolvable, unknown or other-marker record falls back to app, yet every case
    // succeeds and consumes the whole record.
    struct {
        INT_U8 id;
        std::string text;
        std::string path;
    } cases[] = {
        {255, "$APP/images", app + "/images"},
        {255, "$APP/missing", app},
        {255, "$UNKNOWN/images", app},  // never fatal from stored data
        {'!', tmp.path(), tmp.path()},
        {'!', "C:\\Games\\Data", app},
        {'!', "images", app},
        {3, tmp.path(), app},
    };
    for (auto& c : cases) {
        MEMORY_DEVICE dev(stored(c.id, c.text));
        FOLDER f("/");
        EXPECT_TRUE(f.get_from_data_device(dev)) << c.text;
        EXPECT_EQ(c.path, f.path) << c.text;
        EXPECT_EQ(2049, dev.tell());
    }
    // A record cut to 1000 bytes fails and leaves the folder as it was.
    MEMORY_DEVICE cut(stored(255, "$APP"));
    cut.bytes.resize(1000);
    FOLDER f("/keep");
    EXPECT_FALSE(f.get_from_data_device(cut));
    EXPECT_STREQ("/keep", f.path);
}

TEST_F(FolderTest, UniqueNamesAreReservedExclusively) {
    FOLDER f(tmp.path().c_str());
    char buf[32];
    // A null buffer or extension fails, and 12 bytes cannot hold eight hex digits, ".tmp" and the
    // terminator, which need 13.
    EXPECT_FALSE(f.make_unique_name(nullptr, 32, ".tmp"));
    EXPECT_FALSE(f.make_unique_name(buf, 32, nullptr));
    EXPECT_FALSE(f.make_unique_name(buf, 12, ".tmp"));

    // Names start from the tick count in eight hex digits; the file at ABC and the directory at
    // ABD are both skipped.
    headless_set_ticks(0xABC);
    write_file_bytes(tmp.file("00000ABC.tmp"), {1});
    make_dir(tmp.file("00000ABD.tmp"));
    ASSERT_TRUE(f.make_unique_name(buf, 13, ".tmp"));
    EXPECT_STREQ("00000ABE.tmp", buf);
    struct stat st;
    // lstat confirms an empty regular file, not a link, was created; that file is what reserves
    // the name.
    ASSERT_EQ(0, lstat(tmp.file(buf).c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(0, st.st_size);
    // The reserved name is not handed out twice.
    ASSERT_TRUE(f.make_unique_name(buf, 13, ".tmp"));
    EXPECT_STREQ("00000ABF.tmp", buf);
    // Restores the real tick source.
    headless_use_real_ticks();

    FOLDER missing(tmp.file("nope").c_str());
    // A folder that does not exist cannot hold a reserved file.
    EXPECT_FALSE(missing.make_unique_name(buf, 32, ".tmp"));
}

TEST_F(FolderTest, TraceLinesGoToTheSink) {
    // Without a sink nothing is written.
    FOLDER d(tmp.path().c_str());
    set_base_path(&d, "P");
    set_path_trace_sink(collect);
    clear_base_path();
    // Clearing the base path traces a heading plus one line per variable, each "name => path
    // (local path)"; the $TEMP line shows both the per-user and the app-local choice.
    ASSERT_EQ(16u, trace_lines.size());
    EXPECT_EQ("\nBase Path Changed:\n\n", trace_lines[0]);
    EXPECT_EQ("$APP => " + app + " (" + app + ")\n", trace_lines[1]);
    EXPECT_EQ("$TEMP => " + cache + "/prog/temp (" + app + "/temp)\n", trace_lines[10]);
    EXPECT_EQ("$ROOT0 => / (/)\n", trace_lines[11]);
    EXPECT_EQ("$ROOT1 => " + app + " (" + app + ")\n", trace_lines[12]);
    EXPECT_EQ(0u, trace_lines[15].find("$ICONDATA => "));

    trace_lines.clear();
    // Changing the icon path prints the same table under its own heading, with $ICONDATA now the
    // given folder.
    set_icon_path(&d);
    EXPECT_EQ("\nIcon Path Changed:\n\n", trace_lines[0]);
    EXPECT_EQ("$ICONDATA => " + tmp.path() + " (" + tmp.path() + ")\n", trace_lines[15]);

    // Once start-up has finished, the first set traces the defaults once.
    trace_lines.clear();
    path_trace_start_up_finished();
    FOLDER f;
    f.set("$APP");
    ASSERT_EQ(16u, trace_lines.size());
    EXPECT_EQ("\nStarting Default Paths:\n\n", trace_lines[0]);
}

} // namespace
