/*
 * Drives the install worker end to end. A fixture writes a source DATABASE and payload entries
 * into installer.pkg, then loads it into a second DATABASE through load_installation_package, as
 * the installer does. install_step is then called on the installing page until install_step_done
 * or install_stopped. Tests compare the destination's files, the CRLF install log and the shared
 * counters install_step_counter and install_error_count with expected values. Further groups cover
 * the dialog hooks, the name and path checks that keep writes inside the destination, reading a
 * previous install's Settings line, automatic_install's exit status, an interrupt in a forked
 * child, and the start and shutdown hooks. Global hooks and state that a test changes are put back
 * in TearDown or at that test's end.
 */
#include "engine/install_worker.h"

#include "engine/database.h"
#include "engine/installer_main.h"
#include "engine/package_loading.h"
#include "foundation/data_file.h"
#include "foundation/file_system.h"
#include "foundation/package.h"
#include "foundation/package_data_file.h"
#include "foundation/text_utils.h"
#include "foundation/whole_file.h"
#include "host/host.h"
#include "platform/os_services.h"
#include "platform/registry_store.h"
#include "platform/short_options.h"
#include "platform/system_info.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Pairs of package entry name and entry contents, in packing order.
typedef std::vector<std::pair<std::string, std::string>> ENTRIES;
typedef std::vector<unsigned char> BYTES;

// Every name in a folder, hidden ones and links included.
int count_entries(const std::string& path) {
    // Returns -1 when the folder cannot be opened, which tests use to show a folder was never
    // made; "." and ".." are skipped, so an empty folder gives 0.
    DIR* dir = opendir(path.c_str());
    if (!dir) return -1;
    int count = 0;
    while (dirent* e = readdir(dir))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) ++count;
    closedir(dir);
    return count;
}

// The char* form copies at most DATABASE_TEXT_SIZE - 1 characters and always terminates, so longer
// text is cut; it is only valid for fields of at least that size.
void set(char* field, const std::string& text) { snprintf(field, DATABASE_TEXT_SIZE, "%s", text.c_str()); }
void set(DATABASE_TEXT& field, const std::string& text) { field.set(text.c_str()); }

bool exists(const std::string& path) {
    struct stat st;
    // lstat looks at a symbolic link itself, so a dangling link still counts as existing and a
    // link is never judged by its target.
    return lstat(path.c_str(), &st) == 0;
}

// Turns each "\n" into "\r\n" to match the log's line ends; for example "a\nb\n" becomes
// "a\r\nb\r\n".
std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// A package in a folder of its own: the database and the payload entries.
// The database given is the source; tests then load it back into another one,
// as the installer does.
class INSTALL_FIXTURE : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so both databases go before the temporary folders
    // their paths point into.
    TEMP_HOME home;
    TEMP_DIR data;
    TEMP_DIR dest_parent;
    std::unique_ptr<DATABASE> source{new DATABASE()};
    std::unique_ptr<DATABASE> db{new DATABASE()};

    // The destination sits one level under dest_parent, so tests can show the install creates it
    // and that nothing else appears beside it.
    std::string dest() const { return dest_parent.path() + "/dest"; }
    std::string log_path() const { return dest() + "/install_log.txt"; }

    // The source gets one language and one installation whose default path is "$ROOT0" plus the
    // absolute dest. Database number 7 reappears as the first figure of the log's "Settings:"
    // line, and the copy error text carries "%d" to show it is never used as a format.
    void SetUp() override {
        DATABASE& s = *source;
        set(s.application.app_string, "demo");
        set(s.log.dest_path_from_inst_loc, "$APP");
        s.database_number = 7;
        s.languages = new INSTALL_LANGUAGE[1];
        s.language_count = 1;
        set(s.languages[0].text[LANGUAGE_NAME], "English");
        set(s.languages[0].text[COPY_ERROR_MSG], "Could not copy %s (100%d)");
        s.installations = new INSTALLATION[1];
        s.installation_count = 1;
        set(s.installations[0].default_path, "$ROOT0" + dest());
        set(s.installations[0].name, "Full");
    }

    void TearDown() override {
        // The dialog hooks and system information are globals, so clearing them keeps one test's
        // lambdas and folder flags from reaching the next.
        install_dialog_hooks = INSTALL_DIALOG_HOOKS{nullptr, nullptr, nullptr, nullptr, nullptr};
        set_sys_info(nullptr);
    }

    INSTALLATION& installation() { return source->installations[0]; }

    // Grows the file array by one: it allocates count + 1 entries, copies the fields listed below,
    // frees the old array and returns the new last entry. Any reference returned earlier dangles
    // after the next call, and only the fields copied here carry over.
    INSTALL_FILE& add_file(const std::string& src_name, const std::string& packed, const std::string& path = "$APP/") {
        INSTALLATION& in = installation();
        INSTALL_FILE* files = new INSTALL_FILE[in.file_count + 1];
        for (INT_S32 i = 0; i < in.file_count; ++i) {
            INSTALL_FILE& f = files[i];
            INSTALL_FILE& o = in.files[i];
            f.src_name = o.src_name;
            f.dest_path_from_inst_loc = o.dest_path_from_inst_loc;
            f.system_dest_path_from_inst_loc = o.system_dest_path_from_inst_loc;
            f.dest_name = o.dest_name;
            f.packed_name = o.packed_name;
            f.platform.set(o.platform.c_str());
            f.overwrite = o.overwrite;
        }
        delete[] in.files;
        in.files = files;
        INSTALL_FILE& f = files[in.file_count++];
        set(f.src_name, src_name);
        set(f.packed_name, packed);
        set(f.dest_path_from_inst_loc, path);
        return f;
    }

    // Only one shortcut per fixture; type 1 is the value shortcut_type_from_name gives for
    // "application", and "demo.exe" is the default target.
    INSTALL_SHORTCUT& add_shortcut(const std::string& link, const std::string& menu_folder) {
        INSTALLATION& in = installation();
        EXPECT_EQ(in.shortcut_count, 0) << "one shortcut per fixture";
        in.shortcuts = new INSTALL_SHORTCUT[1];
        in.shortcut_count = 1;
        INSTALL_SHORTCUT& s = in.shortcuts[0];
        s.type = 1;
        set(s.target_name, "demo.exe");
        set(s.link_name, link);
        set(s.menu_folder, menu_folder);
        set(s.extra_text, "extra");
        return s;
    }

    // Writes installer.pkg: database.bin from the source database, then the
    // payload entries.
    void build(const ENTRIES& entries) {
        FOLDER folder(data.path().c_str());
        PACKAGE package(&folder, "installer.pkg", true, 1024, false, false);
        ASSERT_NE(package.file, nullptr);
        PACKAGE_DATA_FILE* file = package.open_data_file("database.bin", DATA_FILE_WRITE, DATA_FILE_ORDER_BYTE);
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(source->put_to_data_device(*file));
        package.close_data_file(&file);
        TEMP_DIR payload;
        FOLDER payload_folder(payload.path().c_str());
        for (const auto& e : entries) {
            // Each payload goes through one scratch file "x" in a temporary folder and is packed
            // under its own entry name, so a single scratch name serves every entry.
            ASSERT_TRUE(write_file_bytes(payload.file("x"), BYTES(e.second.begin(), e.second.end())));
            ASSERT_TRUE(package.pack(&payload_folder, "x", e.first.c_str(), true, nullptr, 0));
        }
    }
    bool load() {
        // The target database is pointed at the folder holding installer.pkg before loading; the
        // result is false when the package or its database cannot be read.
        db->data_folder = FOLDER(data.path().c_str());
        return load_installation_package(db.get(), "installer.pkg");
    }

    void build_and_load(const ENTRIES& entries) {
        build(entries);
        ASSERT_TRUE(load());
        // System paths are turned off after loading, so files go under the chosen dest rather than
        // the system program folder.
        db->use_system_paths = 0;
        // The destination is a test folder, as if the user had chosen it.
        db->install_path_chosen = 1;
    }

    // Calls the worker on the installing page until it is done; the number
    // of calls that did something.
    INT_S32 run(INSTALL_DIALOG* dialog = nullptr) {
        // One call on another page first: as LeavingThePageAndComingBackStartsTheLogAgain shows,
        // that sets the counter back to 0, so each run starts afresh. The cap of 1000 calls ends
        // the loop should the worker never report done.
        db->settings.page = PAGE_FIRST;
        install_step(db.get(), dialog);
        db->settings.page = PAGE_INSTALLING;
        INT_S32 calls = 0;
        // Only calls on the installing page are counted, not the opening one.
        while (!install_step_done() && !install_stopped && calls < 1000) {
            install_step(db.get(), dialog);
            ++calls;
        }
        return calls;
    }

    std::string log() { return read_file_text(log_path()); }
};

// --- the steps and the log ---------------------------------------------------

TEST_F(INSTALL_FIXTURE, ThreeFilesAndOneDesktopShortcutTakeSixCallsAndWriteTheWholeLog) {
    // Three files and one shortcut give six counted steps. Once done, the idle wait is 50, and a
    // further call leaves the counter at 6.
    add_file("a.dat", "a.dat");
    add_file("b.dat", "b.dat", "$APP/sub/");
    // A folder without a trailing slash and a "$HERE" path resolve the same way as "$APP/sub/":
    // all three files land under dest.
    add_file("c.dat", "c.dat", "$HERE/sub/deeper");
    // A web address needs neither a target nor a working folder.
    INSTALL_SHORTCUT& s = add_shortcut("Demo", "");
    s.type = 2;
    set(s.target_name, "https://example.com/demo");
    build_and_load({{"a.dat", "alpha"}, {"b.dat", "beta"}, {"c.dat", "gamma"}});
    // The test makes the Desktop folder itself; the shortcut is written there as Demo.desktop.
    ASSERT_EQ(mkdir((home.path() + "/Desktop").c_str(), 0700), 0);

    db->settings.page = PAGE_FIRST;
    install_step(db.get(), nullptr);
    db->settings.page = PAGE_INSTALLING;
    for (int call = 1; call <= 6; ++call) {
        EXPECT_FALSE(install_step_done()) << call;
        install_step(db.get(), nullptr);
        EXPECT_EQ(install_step_counter, call);
    }
    EXPECT_TRUE(install_step_done());
    EXPECT_EQ(get_idle_wait(), 50);
    install_step(db.get(), nullptr);
    EXPECT_EQ(install_step_counter, 6);

    EXPECT_EQ(read_file_text(dest() + "/a.dat"), "alpha");
    EXPECT_EQ(read_file_text(dest() + "/sub/b.dat"), "beta");
    EXPECT_EQ(read_file_text(dest() + "/sub/deeper/c.dat"), "gamma");
    EXPECT_TRUE(exists(home.path() + "/Desktop/Demo.desktop"));
    // Installed files get the usual mode for new files, and no temporary
    // name is left beside them.
    struct stat st;
    ASSERT_EQ(stat((dest() + "/a.dat").c_str(), &st), 0);
    // The umask can only be read by setting it, so it is set to 022 and put straight back; a new
    // file should then have 0666 less the mask, for example 0644 under 022.
    mode_t mask = umask(022);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dest())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    // Exactly these three names means no temporary file was left beside the installed ones.
    EXPECT_EQ(names, (std::vector<std::string>{"a.dat", "install_log.txt", "sub"}));

    // The "Settings:" line holds the database number, the system-path flag and the install path.
    // One "Installed" line follows per file, then the shortcut call, then the closing line with no
    // error count.
    std::string expected = "Installed Files\n---------------\n\nLanguage: English\n"
                           "Settings: 7 0 $ROOT0" + dest() + "\n"
                           "\n"
                           "Installed \"" + dest() + "/a.dat\"\n"
                           "Installed \"" + dest() + "/sub/b.dat\"\n"
                           "Installed \"" + dest() + "/sub/deeper/c.dat\"\n"
                           "create_desktop_shortcut( 2, \"https://example.com/demo\", \"\", \"Demo\", \"null\", \"extra\", "
                           "\"null\" );\n"
                           "Installation completed without any errors.\n";
    EXPECT_EQ(log(), crlf(expected));
    // "$APP" is the program's folder again.
    EXPECT_FALSE(base_path_is_set());
}

// The same shortcut is installed twice in one fixture. With menu_shortcut 0 no menu line appears.
// With 1 the line gives the type, target, arguments, link name, nested menu folder, working folder
// and target folder, the last two expanded under dest. The target folder is created, and the
// .desktop file lands in the nested folder under the user's applications folder.
TEST_F(INSTALL_FIXTURE, ShortcutLineNamesItsFoldersAndMenuShortcutsFollowTheirBox) {
    // Menu folders may nest.
    INSTALL_SHORTCUT& s = add_shortcut("Demo", "Vendor/Demo Folder");
    set(s.target_folder, "$APP/bin");
    set(s.path, "$APP");
    set(s.arguments, "-q");
    build_and_load({});

    // The menu box of the loaded database decides whether a menu shortcut is made, whatever the
    // package holds.
    db->menu_shortcut = 0;
    run();
    EXPECT_EQ(log().find("create_os_menu_shortcut"), std::string::npos);

    db->menu_shortcut = 1;
    run();
    std::string line = "create_os_menu_shortcut( 1, \"demo.exe\", \"-q\", \"Demo\", \"Vendor/Demo Folder\", \"" +
                       dest() + "\", \"extra\", \"" + dest() + "/bin\" );\r\n";
    EXPECT_NE(log().find(line), std::string::npos) << log();
    EXPECT_TRUE(exists(dest() + "/bin"));
    EXPECT_TRUE(exists(home.path() + "/.local/share/applications/Vendor/Demo Folder/Demo.desktop"));
}

TEST_F(INSTALL_FIXTURE, OverwriteRulesAgainstTheBuildStamp) {
    struct CASE {
        const char* name;
        INT_U8 overwrite;
        long age; // seconds before the stamp; < 0 after it; 0 the same second
        bool replaced;
    } cases[] = {
        {"always.dat", 0, -100, true},  {"missing.dat", 2, 9999, true}, {"kept.dat", 2, 100, false},
        {"older.dat", 1, 100, true},    {"same.dat", 1, 0, false},      {"newer.dat", 1, -100, false},
    };
    source->build_stamp = 1500000000;
    ENTRIES entries;
    for (const CASE& c : cases) {
        add_file(c.name, c.name).overwrite = c.overwrite;
        entries.push_back({c.name, "new"});
    }
    build_and_load(entries);
    ASSERT_EQ(mkdir(dest().c_str(), 0700), 0);
    for (const CASE& c : cases) {
        // An age of 9999 marks the missing-file case, so no old copy is written for it.
        if (c.age == 9999) continue;
        std::string path = dest() + "/" + c.name;
        ASSERT_TRUE(write_file_bytes(path, {'o', 'l', 'd'}));
        struct timeval times[2];
        // Access and modification times are both set to the stamp less the age; for example, age
        // 100 gives 1499999900 and age -100 gives 1500000100.
        times[0].tv_sec = times[1].tv_sec = 1500000000 - c.age;
        times[0].tv_usec = times[1].tv_usec = 0;
        ASSERT_EQ(utimes(path.c_str(), times), 0);
    }
    run();
    for (const CASE& c : cases) {
        std::string path = dest() + "/" + c.name;
        EXPECT_EQ(read_file_text(path), c.replaced ? "new" : "old") << c.name;
        std::string line = std::string(c.replaced ? "Installed \"" : "Skipped \"") + path + "\"\r\n";
        EXPECT_NE(log().find(line), std::string::npos) << c.name;
    }
    EXPECT_NE(log().find("Installation completed without any errors.\r\n"), std::string::npos);
}

// A file marked for "windows" and a file with an empty packed name leave neither a file nor a log
// line, while the "LSB" file is installed on this system.
TEST_F(INSTALL_FIXTURE, FilesOfOtherSystemsAndWithoutEntryLeaveNoLine) {
    add_file("win.dat", "win.dat").platform.set("windows");
    add_file("lsb.dat", "lsb.dat").platform.set("LSB");
    add_file("none.dat", "");
    build_and_load({{"win.dat", "w"}, {"lsb.dat", "l"}});
    run();
    EXPECT_FALSE(exists(dest() + "/win.dat"));
    EXPECT_EQ(log().find("win.dat"), std::string::npos);
    EXPECT_EQ(log().find("none.dat"), std::string::npos);
    EXPECT_NE(log().find("Installed \"" + dest() + "/lsb.dat\""), std::string::npos);
}

// The first file's packed name is missing from the package, so it is logged with that packed name
// and counted. The second file still installs, and the closing line says "1 errors".
TEST_F(INSTALL_FIXTURE, OneFailedFileIsCountedWithThePluralWording) {
    add_file("gone.dat", "not_in_package.dat");
    add_file("ok.dat", "ok.dat");
    build_and_load({{"ok.dat", "fine"}});
    run();
    EXPECT_EQ(install_error_count, 1);
    std::string text = log();
    EXPECT_NE(text.find("\"" + dest() + "/gone.dat\" failed to unpack (not_in_package.dat)\r\n"), std::string::npos);
    EXPECT_NE(text.find("Installed \"" + dest() + "/ok.dat\""), std::string::npos);
    std::string last = "Installation completed with 1 errors.\r\n";
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
}

// With system information that reports no system folders, a request for system paths is switched
// off during the run, and the Settings line records 0.
TEST_F(INSTALL_FIXTURE, NoSystemFoldersTurnSystemPathsOff) {
    SYS_INFO info;
    memset(&info, 0, sizeof info);
    get_sys_info(&info);
    info.system_folders = 0;
    set_sys_info(&info);
    free_sys_info(&info);
    installation().allow_system_paths = 1;
    build_and_load({});
    db->use_system_paths = 1;
    run();
    EXPECT_EQ(db->use_system_paths, 0);
    EXPECT_NE(log().find("Settings: 7 0 $ROOT0" + dest() + "\r\n"), std::string::npos);
}

// With system paths on, files go to the program folder named after the application string, the log
// there records flag 1, and dest is never created.
TEST_F(INSTALL_FIXTURE, SystemPathsInstallIntoTheApplicationsProgramFolder) {
    installation().allow_system_paths = 1;
    add_file("a.dat", "a.dat");
    build_and_load({{"a.dat", "sys"}});
    db->use_system_paths = 1;
    run();
    std::string root = home.path() + "/.local/opt/demo";
    EXPECT_EQ(read_file_text(root + "/a.dat"), "sys");
    EXPECT_NE(read_file_text(root + "/install_log.txt").find("Settings: 7 1 "), std::string::npos);
    EXPECT_FALSE(exists(dest()));
}

// Leaving the installing page after two steps resets the counter and clears the base path; the
// next run writes the log from its start, so the heading and a.dat each appear once.
TEST_F(INSTALL_FIXTURE, LeavingThePageAndComingBackStartsTheLogAgain) {
    add_file("a.dat", "a.dat");
    add_file("b.dat", "b.dat");
    build_and_load({{"a.dat", "a"}, {"b.dat", "b"}});
    db->settings.page = PAGE_FIRST;
    install_step(db.get(), nullptr);
    db->settings.page = PAGE_INSTALLING;
    install_step(db.get(), nullptr);
    install_step(db.get(), nullptr);
    EXPECT_EQ(install_step_counter, 2);
    EXPECT_TRUE(base_path_is_set());
    db->settings.page = PAGE_SELECT_OPTIONS;
    install_step(db.get(), nullptr);
    EXPECT_EQ(install_step_counter, 0);
    EXPECT_FALSE(base_path_is_set());
    run();
    std::string text = log();
    EXPECT_EQ(text.find("Installed Files"), 0u);
    EXPECT_EQ(text.find("Installed Files", 1), std::string::npos);
    EXPECT_EQ(text.find("a.dat"), text.rfind("a.dat"));
}

// The uninstall key takes the uninstaller's name; DisplayName holds that name and UninstallString
// the expanded path of the installed script. The RegKey line comes just before the closing line.
TEST_F(INSTALL_FIXTURE, UninstallerIsRegisteredUnderItsName) {
    INSTALLATION& in = installation();
    set(in.uninstaller_name, "Demo Product");
    set(in.uninstaller_filename, "uninstall.sh");
    set(in.uninstaller_path, "$APP/tools");
    add_file("uninstall.sh", "u", "$APP/tools");
    build_and_load({{"u", "#!/bin/sh\n"}});
    run();
    REGISTRY_KEY* key = registry_open_key(
        REGISTRY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Demo Product");
    ASSERT_NE(key, nullptr);
    char value[FOLDER_PATH_SIZE];
    ASSERT_TRUE(registry_query_string(key, "DisplayName", value, sizeof value));
    EXPECT_STREQ(value, "Demo Product");
    ASSERT_TRUE(registry_query_string(key, "UninstallString", value, sizeof value));
    EXPECT_EQ(std::string(value), dest() + "/tools/uninstall.sh");
    registry_close_key(key);
    std::string text = log();
    EXPECT_NE(text.find("RegKey \"Demo Product\"\r\nInstallation completed without any errors.\r\n"),
              std::string::npos);
}

// The script is named but never installed, so neither a key nor a RegKey line is written.
TEST_F(INSTALL_FIXTURE, MissingUninstallerWritesNoKey) {
    INSTALLATION& in = installation();
    set(in.uninstaller_name, "Demo Product");
    set(in.uninstaller_filename, "uninstall.sh");
    set(in.uninstaller_path, "$APP");
    build_and_load({});
    run();
    EXPECT_EQ(log().find("RegKey"), std::string::npos);
    EXPECT_EQ(registry_open_key(REGISTRY_LOCAL_MACHINE,
                                "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Demo Product"),
              nullptr);
}

// --- the dialog side --------------------------------------------------------

struct DIALOG_CALLS {
    // Records each hook call: progress pairs of percent and text, the text of every copy-error
    // question, and the open flag that the question_open hook reports back to the worker.
    std::vector<std::pair<INT_S32, std::string>> progress;
    std::vector<std::string> questions;
    int path_errors = 0;
    int finished = 0;
    bool question_open = false;
};
// The hooks are capture-free lambdas, so they reach the record only through this global; each test
// sets it to nullptr after use.
DIALOG_CALLS* dialog_calls = nullptr;

// a.dat installs and b.dat's packed name is missing. Its failure opens a question, and steps stop
// counting until the question closes. Progress goes from 0 with the installing text to 100 with
// the complete text.
TEST_F(INSTALL_FIXTURE, DialogGetsProgressAndTheCopyErrorTextAndPausesWhileAsking) {
    set(source->languages[0].text[INSTALLING_STRING], "Installing");
    set(source->languages[0].text[COMPLETE], "Done!");
    add_file("a.dat", "a.dat", "$APP/data/");
    add_file("b.dat", "missing");
    build_and_load({{"a.dat", "a"}});
    DIALOG_CALLS calls;
    dialog_calls = &calls;
    install_dialog_hooks.question_open = [](INSTALL_DIALOG*) { return dialog_calls->question_open; };
    install_dialog_hooks.progress = [](INSTALL_DIALOG*, INT_S32 p, const char* t) {
        dialog_calls->progress.push_back({p, t});
    };
    install_dialog_hooks.copy_error = [](INSTALL_DIALOG*, DATABASE*, const char* t) {
        dialog_calls->questions.push_back(t);
        dialog_calls->question_open = true;
    };
    install_dialog_hooks.finished = [](INSTALL_DIALOG*) { ++dialog_calls->finished; };
    // The hooks here never read through the dialog pointer, so the record's address is passed in
    // its place.
    INSTALL_DIALOG* dialog = reinterpret_cast<INSTALL_DIALOG*>(&calls);

    db->settings.page = PAGE_FIRST;
    install_step(db.get(), dialog);
    db->settings.page = PAGE_INSTALLING;
    // After three steps the copy error for b.dat has been asked once, with its full destination
    // path.
    for (int i = 0; i < 3; ++i) install_step(db.get(), dialog);
    ASSERT_EQ(calls.questions.size(), 1u);
    // The message is not a format: only its first "%s" takes the path.
    EXPECT_EQ(calls.questions[0], "Could not copy " + dest() + "/b.dat (100%d)");
    EXPECT_EQ(install_step_counter, 3);
    install_step(db.get(), dialog);
    EXPECT_EQ(install_step_counter, 3) << "paused while the question is open";
    // Closing the question lets the remaining two steps finish the install, and the finished hook
    // is called once.
    calls.question_open = false;
    install_step(db.get(), dialog);
    install_step(db.get(), dialog);
    EXPECT_TRUE(install_step_done());
    EXPECT_EQ(calls.finished, 1);

    ASSERT_GE(calls.progress.size(), 4u);
    EXPECT_EQ(calls.progress[0], std::make_pair(0, std::string("Installing")));
    // counter 1 of limit 3: 33 percent; the variable is cut off the path.
    EXPECT_EQ(calls.progress[1], std::make_pair(33, std::string("/data/a.dat")));
    EXPECT_EQ(calls.progress[2], std::make_pair(66, std::string("/b.dat")));
    EXPECT_EQ(calls.progress.back(), std::make_pair(100, std::string("Done!")));
    dialog_calls = nullptr;
}

// A file whose folder cannot be made is named where it was to go, its
// sub-folders included, not at the root: a regular file stands where the
// sub-folder should be, which stops root as well.
TEST_F(INSTALL_FIXTURE, AFileWhoseFolderCannotBeMadeIsNamedWithItsSubFolder) {
    // Plain files named "bin" and "data" block the folders below them. All three files fail with
    // their full intended paths in both the log line and the question. The third shows
    // "$APPDATA/sub" resolves to dest/data/sub here.
    add_file("hello.sh", "hello.sh", "$APP/bin");
    add_file("deep.txt", "deep.txt", "$APP/bin/deeper/");
    add_file("data.txt", "data.txt", "$APPDATA/sub");
    build_and_load({{"hello.sh", "h"}, {"deep.txt", "d"}, {"data.txt", "x"}});
    ASSERT_EQ(mkdir(dest().c_str(), 0700), 0);
    ASSERT_TRUE(write_file_bytes(dest() + "/bin", {'i', 'n', ' ', 'w', 'a', 'y'}));
    ASSERT_TRUE(write_file_bytes(dest() + "/data", {'i', 'n', ' ', 'w', 'a', 'y'}));
    DIALOG_CALLS calls;
    dialog_calls = &calls;
    install_dialog_hooks.copy_error = [](INSTALL_DIALOG*, DATABASE*, const char* t) {
        dialog_calls->questions.push_back(t);
    };
    run(reinterpret_cast<INSTALL_DIALOG*>(&calls));
    dialog_calls = nullptr;

    const std::vector<std::pair<std::string, std::string>> failed = {
        {dest() + "/bin/hello.sh", "hello.sh"},
        {dest() + "/bin/deeper/deep.txt", "deep.txt"},
        {dest() + "/data/sub/data.txt", "data.txt"},
    };
    EXPECT_EQ(install_error_count, 3);
    ASSERT_EQ(calls.questions.size(), failed.size());
    std::string text = log();
    for (size_t i = 0; i < failed.size(); ++i) {
        EXPECT_NE(text.find("\"" + failed[i].first + "\" failed to unpack (" + failed[i].second + ")\r\n"),
                  std::string::npos)
            << text;
        EXPECT_EQ(calls.questions[i], "Could not copy " + failed[i].first + " (100%d)");
    }
}

TEST(INSTALL_TEXTS, DisplayTextAndCopyErrorText) {
    char out[1024];
    // Display text drops a leading "$APP" and keeps the rest of the folder, adding "/" before the
    // name only when the folder lacks one.
    install_display_text(out, sizeof out, "$APP/data/", "a.dat");
    EXPECT_STREQ(out, "/data/a.dat");
    install_display_text(out, sizeof out, "$APP/data", "a.dat");
    EXPECT_STREQ(out, "/data/a.dat");
    install_display_text(out, sizeof out, "$APP", "a.dat");
    EXPECT_STREQ(out, "/a.dat");
    // A folder without a variable is shown as given.
    install_display_text(out, sizeof out, "plain", "a.dat");
    EXPECT_STREQ(out, "plain/a.dat");
    // 3000 characters are cut to the buffer: 1023 characters plus the terminator.
    std::string long_path(3000, 'p');
    install_display_text(out, sizeof out, long_path.c_str(), "a.dat");
    EXPECT_EQ(strlen(out), 1023u);

    // Only the first "%s" takes the path; "%n", "%x" and the second "%s" stay as literal text.
    format_copy_error(out, sizeof out, "%n%x %s %s", "/p");
    EXPECT_STREQ(out, "%n%x /p %s");
    format_copy_error(out, sizeof out, "no path", "/p");
    EXPECT_STREQ(out, "no path");

    // Type names are matched without regard to letter case ("WebLink" gives 2), an unknown name
    // gives 0, and a null database is accepted.
    EXPECT_EQ(shortcut_type_from_name(nullptr, "WebLink"), 2);
    EXPECT_EQ(shortcut_type_from_name(nullptr, "textfile"), 3);
    EXPECT_EQ(shortcut_type_from_name(nullptr, "application"), 1);
    EXPECT_EQ(shortcut_type_from_name(nullptr, "other"), 0);
}

// --- unsafe names ------------------------------------------------------------

TEST_F(INSTALL_FIXTURE, NamesAndPathsThatLeaveTheDestinationAreRefused) {
    // Each case tries a different way out of dest. They are: ".." or a separator of either kind in
    // the destination name, ".." as the source name, ".." in the folder, an absolute folder
    // elsewhere through "$ROOT0", "$TEMP", an unknown variable, a relative folder, a symlink
    // inside dest and backslash "..". All twelve must count as errors with nothing installed.
    TEMP_DIR outside;
    // Dropping the leading "/" lets "$ROOT0/" + escape name the outside folder.
    std::string escape = outside.path().substr(1); // relative to "/"
    struct CASE {
        const char* src;
        const char* dest_name;
        std::string path;
    } cases[] = {
        {"evil1", "../evil1", "$APP"},
        {"evil2", "sub/evil2", "$APP"},
        {"evil3", "sub\\evil3", "$APP"},
        {"..", "", "$APP"},
        {"evil5", "", "$APP/../x"},
        {"evil6", "", "$APP/a/../../x"},
        {"evil7", "", "$ROOT0/" + escape},
        {"evil8", "", "$TEMP"},
        {"evil9", "", "$NOSUCHVARIABLE/x"},
        {"evil10", "", "relative/x"},
        {"evil11", "", "$APP/link/x"},
        {"evil12", "", "$APP\\..\\..\\x"},
    };
    for (const CASE& c : cases) {
        INSTALL_FILE& f = add_file(c.src, "payload", c.path);
        set(f.dest_name, c.dest_name);
    }
    build_and_load({{"payload", "bad"}});
    ASSERT_EQ(mkdir(dest().c_str(), 0700), 0);
    // The link inside dest leads to the outside folder; it is what the "$APP/link/x" case tries to
    // pass through.
    ASSERT_EQ(symlink(outside.path().c_str(), (dest() + "/link").c_str()), 0);
    run();
    // All twelve cases are errors; a case the worker let through would leave a file in the outside
    // folder or beside dest.
    EXPECT_EQ(install_error_count, static_cast<INT_S32>(sizeof cases / sizeof cases[0]));
    EXPECT_EQ(log().find("Installed \""), std::string::npos) << log();
    // Nothing was made outside the destination.
    EXPECT_EQ(count_entries(outside.path()), 0);
    EXPECT_EQ(count_entries(dest_parent.path()), 1) << "only dest";
}

// Two payload names are symlinks leading outside, one to an existing file and one dangling, and
// the log name is a symlink too. None is followed: the outside files stay unchanged, both linked
// files count as errors, the log is marked as failed, and fine.dat still installs.
TEST_F(INSTALL_FIXTURE, LinksPlantedInTheDestinationAreNotFollowed) {
    TEMP_DIR outside;
    add_file("target.dat", "payload");
    add_file("dangling.dat", "payload");
    add_file("fine.dat", "payload");
    build_and_load({{"payload", "new"}});
    ASSERT_EQ(mkdir(dest().c_str(), 0700), 0);
    ASSERT_TRUE(write_file_bytes(outside.file("victim"), {'v'}));
    ASSERT_EQ(symlink(outside.file("victim").c_str(), (dest() + "/target.dat").c_str()), 0);
    ASSERT_EQ(symlink(outside.file("created").c_str(), (dest() + "/dangling.dat").c_str()), 0);
    ASSERT_TRUE(write_file_bytes(outside.file("log"), {'L'}));
    ASSERT_EQ(symlink(outside.file("log").c_str(), log_path().c_str()), 0);
    run();
    EXPECT_EQ(read_file_text(outside.file("victim")), "v");
    EXPECT_FALSE(exists(outside.file("created")));
    EXPECT_EQ(read_file_text(outside.file("log")), "L");
    EXPECT_EQ(install_error_count, 2);
    EXPECT_TRUE(install_log_failed);
    // Four entries are fine.dat and the three planted links, so no temporary folder or file
    // remains.
    EXPECT_EQ(read_file_text(dest() + "/fine.dat"), "new");
    // No temporary folder is left behind.
    EXPECT_EQ(count_entries(dest()), 4);
}

// A backslash ".." in the uninstaller name and "../" in the link name are both refused with a
// logged reason and both counted, and no key or shortcut is written anywhere.
TEST_F(INSTALL_FIXTURE, UnsafeUninstallerAndShortcutNamesAreRefused) {
    INSTALLATION& in = installation();
    set(in.uninstaller_name, "Demo\\..\\..\\Evil");
    set(in.uninstaller_filename, "uninstall.sh");
    set(in.uninstaller_path, "$APP");
    add_file("uninstall.sh", "u");
    add_shortcut("../Evil", "");
    build_and_load({{"u", "x"}});
    run();
    // A refused name is an error of the install, never a silent omission.
    EXPECT_NE(log().find("RegKey \"Demo\\..\\..\\Evil\" failed (the name holds a path separator)\r\n"),
              std::string::npos)
        << log();
    EXPECT_NE(log().find("Shortcut \"../Evil\" not made (its link name holds a path separator)\r\n"),
              std::string::npos);
    EXPECT_EQ(install_error_count, 2);
    EXPECT_EQ(log().find("create_desktop_shortcut"), std::string::npos);
    EXPECT_EQ(registry_open_key(REGISTRY_LOCAL_MACHINE, "Evil"), nullptr);
    EXPECT_EQ(registry_open_key(REGISTRY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Evil"),
              nullptr);
}

// The key is stored on disk and in the log under the UTF-8 form of the name, and the values file
// holds both values in that form. A second conversion would change the bytes and fail these
// comparisons. Opening the key by its package-form name and reading DisplayName gives the internal
// form of the UTF-8 text.
TEST_F(INSTALL_FIXTURE, UninstallEntryIsConvertedToUtf8Once) {
    // "Café €": an 8-bit letter and a wide-character run.
    const std::string name = "Caf\xE9 \x01,20AC\x01";
    const std::string utf8 = "Caf\xC3\xA9 \xE2\x82\xAC";
    INSTALLATION& in = installation();
    set(in.uninstaller_name, name);
    set(in.uninstaller_filename, "uninstall.sh");
    set(in.uninstaller_path, "$APP/" + name);
    add_file("uninstall.sh", "u", "$APP/" + name);
    build_and_load({{"u", "#!/bin/sh\n"}});
    run();
    EXPECT_EQ(install_error_count, 0) << log();
    // The store keeps each key as a folder under the home config tree, with a values.txt of
    // name=sz:text lines.
    std::string key = home.path() + "/.config/vexo/registry/HKEY_LOCAL_MACHINE/SOFTWARE/Microsoft/Windows/"
                                    "CurrentVersion/Uninstall";
    EXPECT_EQ(names_in(key), std::vector<std::string>{utf8});
    EXPECT_EQ(read_file_text(key + "/" + utf8 + "/values.txt"),
              "DisplayName=sz:" + utf8 + "\nUninstallString=sz:" + dest() + "/" + utf8 + "/uninstall.sh\n");
    EXPECT_NE(log().find("RegKey \"" + utf8 + "\"\r\n"), std::string::npos) << log();
    // Read back through the store, the text is the package's own again.
    REGISTRY_KEY* opened = registry_open_key(
        REGISTRY_LOCAL_MACHINE, ("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + name).c_str());
    ASSERT_NE(opened, nullptr);
    char value[FOLDER_PATH_SIZE];
    ASSERT_TRUE(registry_query_string(opened, "DisplayName", value, sizeof value));
    EXPECT_EQ(std::string(value), utf8_to_internal(utf8.c_str()));
    registry_close_key(opened);
}

// The plain file "bin" stops both hello.sh and the shortcut whose target folder is "$APP/bin", so
// there are two errors. The shortcut is neither written nor logged as a call. The log gives the
// reason, and the failure report has a matching ERROR line.
TEST_F(INSTALL_FIXTURE, AShortcutWhoseTargetFolderFailedIsNotWrittenButCounted) {
    add_file("hello.sh", "hello.sh", "$APP/bin");
    INSTALL_SHORTCUT& s = add_shortcut("Hello", "");
    set(s.target_name, "hello.sh");
    set(s.target_folder, "$APP/bin");
    set(s.path, "$APP");
    build_and_load({{"hello.sh", "#!/bin/sh\n"}});
    // The file's folder cannot be made: a plain file stands at its name.
    std::filesystem::create_directories(dest());
    ASSERT_TRUE(write_file_bytes(dest() + "/bin", {'x'}));
    run();
    EXPECT_EQ(install_error_count, 2);
    EXPECT_TRUE(names_in(home.path() + "/Desktop").empty());
    EXPECT_EQ(log().find("create_desktop_shortcut"), std::string::npos);
    EXPECT_NE(log().find("Shortcut \"Hello\" not made (its target folder \"$APP/bin\" could not be set: "),
              std::string::npos)
        << log();
    std::vector<std::string> report = install_failure_report();
    EXPECT_NE(std::find_if(report.begin(), report.end(),
                           [](const std::string& line) {
                               return line.rfind("ERROR: the shortcut \"Hello\" was not written: its target folder "
                                                 "\"$APP/bin\" could not be set: ",
                                                 0) == 0;
                           }),
              report.end())
        << ::testing::PrintToString(report);
}

// Link names and menu folders are given in escaped form, and the worker judges them after
// decoding, so an escaped ".." or "/" is still caught. The report names the link in UTF-8. Nothing
// appears under autostart, Desktop or the applications folder, where -1 means the folder was never
// made.
TEST_F(INSTALL_FIXTURE, ShortcutNamesAreJudgedDecoded) {
    struct CASE {
        std::string link;
        std::string menu;
        std::string reason;
    } cases[] = {
        {"Evil", escaped("..") + "/" + escaped("..") + "/" + escaped("..") + "/.config/autostart",
         "a part of its menu folder is \".\" or \"..\""},
        {"firefox", "Vendor/" + escaped(".."), "a part of its menu folder is \".\" or \"..\""},
        {escaped("../Evil"), "", "its link name holds a path separator"},
        {escaped(".."), "Menu", "its link name is \".\" or \"..\""},
    };
    // Each case builds, loads and runs a package of its own, and the lines at the end clear the
    // state for the next case.
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.menu);
        INSTALL_SHORTCUT& s = add_shortcut(c.link, c.menu);
        set(s.target_folder, "$APP");
        build_and_load({});
        db->menu_shortcut = 1;
        run();
        EXPECT_EQ(install_error_count, 1);
        std::vector<std::string> report = install_failure_report();
        ASSERT_FALSE(report.empty());
        EXPECT_EQ(report.front(),
                  "ERROR: the shortcut \"" + internal_to_utf8(c.link.c_str()) + "\" was refused: " + c.reason + "\n");
        EXPECT_FALSE(exists(home.path() + "/.config/autostart"));
        EXPECT_FALSE(exists(home.path() + "/Desktop"));
        EXPECT_EQ(count_entries(home.path() + "/.local/share/applications"), -1);
        // The shortcut array is freed by hand so add_shortcut's one-per-fixture check passes next
        // time; removing installer.pkg makes the next build start a new package, and a new
        // DATABASE takes each load.
        delete[] installation().shortcuts;
        installation().shortcuts = nullptr;
        installation().shortcut_count = 0;
        ASSERT_EQ(unlink(data.file("installer.pkg").c_str()), 0);
        db.reset(new DATABASE());
    }
}

// "$SYSDATA" resolves to this application's data folder, "./" is folded away, and "$INSTDATA"
// resolves to dest/data. ".." in a folder, another program's system folder, an empty folder and a
// line end in a folder are refused: four errors.
TEST_F(INSTALL_FIXTURE, OwnSystemFoldersAreAllowedOthersAreNot) {
    add_file("own.txt", "payload", "$SYSDATA/cfg");
    add_file("here.txt", "payload", "$HERE/a/./b");
    add_file("data.txt", "payload", "$INSTDATA");
    add_file("up.txt", "payload", "$USERPREFS/../x");
    add_file("font.txt", "payload", "$FONTDATA");
    add_file("nul.txt", "payload", "");
    add_file("line.txt", "payload", "$APP/new\nline");
    build_and_load({{"payload", "p"}});
    run();
    EXPECT_EQ(read_file_text(home.path() + "/.local/share/demo/cfg/own.txt"), "p");
    EXPECT_EQ(read_file_text(dest() + "/a/b/here.txt"), "p");
    EXPECT_EQ(read_file_text(dest() + "/data/data.txt"), "p");
    EXPECT_EQ(install_error_count, 4);
    EXPECT_FALSE(exists(dest() + "/new\nline"));
    // The failure line of the folder with a line end stays one line.
    EXPECT_NE(log().find("/line.txt\" failed to unpack (payload)\r\n"), std::string::npos) << log();
}

// A plain name is one non-empty path part that is not "." or "..", with no separator of either
// kind; leading dots are allowed, as in "..a".
TEST(INSTALL_NAMES, PlainNames) {
    EXPECT_TRUE(is_plain_name("a.dat"));
    EXPECT_TRUE(is_plain_name("..a"));
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "/a"}) EXPECT_FALSE(is_plain_name(bad)) << bad;
}

// --- the previous installation ----------------------------------------------

TEST_F(INSTALL_FIXTURE, PreviousInstallIsRecognisedFromItsSettingsLine) {
    // The previous log is looked for in the patch folder, here dest/old. It is accepted only when
    // its Settings flag matches use_system_paths and its path names the same folder, with the
    // variable's letter case ignored. A differing flag, the parent folder, an unknown variable or
    // a missing Settings line give false.
    build_and_load({});
    db->use_system_paths = 0;
    set(db->patch.dest_path_from_inst_loc, "$APP/old");
    // No destination yet: false, and nothing is created.
    EXPECT_FALSE(read_previous_install_settings(db.get()));
    EXPECT_FALSE(exists(dest()));

    ASSERT_EQ(mkdir(dest().c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dest() + "/old").c_str(), 0700), 0);
    std::string log_file = dest() + "/old/install_log.txt";
    // The written log has the same heading and CRLF line ends as a real one, so only the Settings
    // line varies between checks.
    auto write_log = [&](const std::string& settings) {
        std::string text = crlf("Installed Files\n---------------\n\nLanguage: English\n" + settings + "\n\n");
        ASSERT_TRUE(write_file_bytes(log_file, BYTES(text.begin(), text.end())));
    };
    // The variable in other letter case names the same folder.
    write_log("Settings: 7 0 $root0" + dest());
    EXPECT_TRUE(read_previous_install_settings(db.get()));
    write_log("Settings: 7 1 $root0" + dest());
    EXPECT_FALSE(read_previous_install_settings(db.get()));
    write_log("Settings: 7 0 $ROOT0" + dest_parent.path());
    EXPECT_FALSE(read_previous_install_settings(db.get()));
    write_log("Settings: 7 0 $UNKNOWN/x");
    EXPECT_FALSE(read_previous_install_settings(db.get()));
    write_log("No settings here");
    EXPECT_FALSE(read_previous_install_settings(db.get()));
    EXPECT_FALSE(base_path_is_set());
}

// In system mode the log is looked for under patch.system_dest_path_from_inst_loc, and only the
// flag decides: the path "anything" is never compared.
TEST_F(INSTALL_FIXTURE, PreviousInstallSystemCheckLooksOnlyAtTheFlag) {
    build_and_load({});
    db->use_system_paths = 1;
    TEMP_DIR old;
    set(db->patch.system_dest_path_from_inst_loc, "$ROOT0" + old.path());
    std::string text = crlf("Settings: 3 1 anything\n");
    ASSERT_TRUE(write_file_bytes(old.file("install_log.txt"), BYTES(text.begin(), text.end())));
    EXPECT_TRUE(read_previous_install_settings(db.get()));
    text = crlf("Settings: 3 0 anything\n");
    ASSERT_TRUE(write_file_bytes(old.file("install_log.txt"), BYTES(text.begin(), text.end())));
    EXPECT_FALSE(read_previous_install_settings(db.get()));
    // The system root was looked for, never made.
    EXPECT_FALSE(exists(home.path() + "/.local/opt/demo"));
}

// --- loading and the automatic mode -------------------------------------------

TEST_F(INSTALL_FIXTURE, LoadingDerivesTotalsShortcutBoxesAndThePath) {
    add_file("a.dat", "a.dat");
    add_file("b.dat", "b.dat");
    add_shortcut("Demo", "Menu");
    build({});
    ASSERT_TRUE(load());
    EXPECT_EQ(db->total_files, 2);
    EXPECT_EQ(db->installations[0].has_menu_shortcut, 1);
    EXPECT_EQ(db->installations[0].has_desktop_shortcut, 0);
    EXPECT_EQ(std::string(db->install_path), "$ROOT0" + dest());
    ASSERT_NE(db->package, nullptr);
    EXPECT_EQ(data_file_default_buffer_size, db->file_cache_sz);

    // A shortcut for another system offers no box.
    installation().shortcuts[0].platform.set("windows");
    build({});
    ASSERT_TRUE(load());
    EXPECT_EQ(db->installations[0].has_menu_shortcut, 0);
}

// Loading fails, without creating anything, for a missing package, a package without database.bin,
// a database.bin that ends early (counts stay 0) and a database without a language.
TEST_F(INSTALL_FIXTURE, LoadingRefusesMissingDamagedAndEmptyData) {
    EXPECT_FALSE(load()) << "no package";
    EXPECT_FALSE(exists(data.file("installer.pkg")));

    {
        FOLDER folder(data.path().c_str());
        PACKAGE package(&folder, "installer.pkg", true, 1024, false, false);
    }
    EXPECT_FALSE(load()) << "no database.bin";

    // A database.bin that ends early: refused, and nothing of it is kept.
    {
        FOLDER folder(data.path().c_str());
        PACKAGE package(&folder, "installer.pkg", false, 1024, false, false);
        TEMP_DIR payload;
        ASSERT_TRUE(write_file_bytes(payload.file("db"), {0, 18, 0, 0}));
        FOLDER payload_folder(payload.path().c_str());
        ASSERT_TRUE(package.pack(&payload_folder, "db", "database.bin", true, nullptr, 0));
    }
    EXPECT_FALSE(load()) << "damaged database.bin";
    EXPECT_EQ(db->installation_count, 0);

    delete[] source->languages;
    source->languages = nullptr;
    source->language_count = 0;
    ASSERT_EQ(unlink(data.file("installer.pkg").c_str()), 0);
    build({});
    EXPECT_FALSE(load()) << "no language";
}

// automatic_install returns 1 when nothing loads or a check refuses before writing, 0 for a clean
// install and 2 when it finished with file errors. The fixture's default path lies outside the
// installation's own folders and allow_system_paths is 0, so it is refused.
TEST_F(INSTALL_FIXTURE, AutomaticInstallExitStatus) {
    db->data_folder = FOLDER(data.path().c_str());
    EXPECT_EQ(automatic_install(db.get()), 1) << "nothing to load";

    // A destination the package proposes outside the installation's own
    // folders is refused before anything is written.
    add_file("a.dat", "a.dat");
    installation().allow_system_paths = 0;
    build({{"a.dat", "a"}});
    EXPECT_EQ(automatic_install(db.get()), 1);
    EXPECT_FALSE(exists(dest()));

    // "$USERAPP" resolves to this folder, named after the application string.
    const std::string own = home.path() + "/.local/share/demo";
    set(installation().default_path, "$USERAPP");
    ASSERT_EQ(unlink(data.file("installer.pkg").c_str()), 0);
    build({{"a.dat", "a"}});
    EXPECT_EQ(automatic_install(db.get()), 0);
    EXPECT_EQ(read_file_text(own + "/a.dat"), "a");

    add_file("b.dat", "missing");
    ASSERT_EQ(unlink(data.file("installer.pkg").c_str()), 0);
    build({{"a.dat", "a"}});
    EXPECT_EQ(automatic_install(db.get()), 2);

    // A log folder that cannot be made: nothing is installed.
    set(source->log.dest_path_from_inst_loc, "$APP/../elsewhere");
    ASSERT_EQ(unlink(data.file("installer.pkg").c_str()), 0);
    // The earlier install is removed, so the checks below see only this run's result.
    ASSERT_EQ(system(("rm -rf '" + own + "'").c_str()), 0);
    build({{"a.dat", "a"}});
    EXPECT_EQ(automatic_install(db.get()), 1);
    EXPECT_FALSE(exists(own + "/a.dat"));
    EXPECT_FALSE(exists(home.path() + "/.local/share/elsewhere"));
    EXPECT_FALSE(base_path_is_set());
}

// Ctrl-C while a file is written through a named temporary (a file system
// without unnamed files): the file in hand is dropped between two blocks
// with its temporary name, the run ends by the signal, and what was
// installed before stays, with every line of the log whole.
TEST_F(INSTALL_FIXTURE, AnInterruptInTheMiddleOfAFileLeavesNoPartOfIt) {
    set(installation().default_path, "$USERAPP");
    // The large file is 4 MiB (4u << 20 bytes), so its copy lasts long enough for the watcher to
    // see its temporary name.
    add_file("first.dat", "first.dat");
    add_file("large.dat", "large.dat");
    add_file("last.dat", "last.dat");
    build({{"first.dat", "first"}, {"large.dat", std::string(4u << 20, 'x')}, {"last.dat", "last"}});
    db->data_folder = FOLDER(data.path().c_str());
    const std::string own = home.path() + "/.local/share/demo";
    // The signal comes the moment the large file's temporary name appears.
    // A watcher that saw it only after the file was finished (a busy
    // machine) lets the install end; that run is tried again.
    int status = 0;
    // A child that exits 0 was interrupted too late and the install ended, so it is tried again,
    // up to five times; any other outcome leaves the loop.
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::error_code ec;
        std::filesystem::remove_all(own, ec);
        // Buffered output is flushed before fork, so the child cannot write the parent's pending
        // text a second time.
        fflush(nullptr);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // With unnamed files turned off, the large file is written under a temporary name that
            // shows up in the folder.
            whole_file_try_unnamed = false;
            host_catch_interrupts(true);
            // The watcher spins until first.dat exists, then raises SIGINT as soon as a temporary
            // name appears among the folder's names.
            std::thread([own] {
                for (;;) {
                    if (!exists(own + "/first.dat")) continue;
                    for (const std::string& name : names_in(own))
                        if (is_whole_file_temp_name(name.c_str())) {
                            kill(getpid(), SIGINT);
                            return;
                        }
                }
            }).detach();
            automatic_install(db.get());
            // _exit ends the child without running the parent's exit handlers, and 0 tells the
            // parent the interrupt came too late.
            _exit(0);
        }
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) break;
    }
    // The child must have ended by SIGINT itself, so the caught interrupt stopped the run and was
    // then raised again.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "wait status " << status;
    std::vector<std::string> left = names_in(own);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, std::vector<std::string>({"first.dat", "install_log.txt"}));
    EXPECT_EQ(read_file_text(own + "/first.dat"), "first");
    const std::string text = read_file_text(own + "/install_log.txt");
    const std::string last_line = "Installed \"" + own + "/first.dat\"\r\n";
    ASSERT_GE(text.size(), last_line.size());
    EXPECT_EQ(text.substr(text.size() - last_line.size()), last_line) << text;
}

// The interactive start: the built-in start picture stands in only when no
// appended data was unpacked, since the unpacker shows its own splash.
namespace start_hooks {
// Hooks that record their calls: unpack reports the set result and splash state, and the start
// picture and wizard hooks count their calls, the wizard noting the splash flag it was given.
bool unpack_result = false;
bool unpack_splash = false;
int start_pictures = 0;
int wizards = 0;
bool wizard_splash = false;
bool unpack(DATABASE*, bool* splash_window_open) {
    *splash_window_open = unpack_splash;
    return unpack_result;
}
void start_picture() { ++start_pictures; }
void wizard(DATABASE*, bool splash_window_open) {
    ++wizards;
    wizard_splash = splash_window_open;
}
} // namespace start_hooks

// installer_main runs three times with "-x" and the package's XML path. The start picture is shown
// only when unpack returns false. The wizard runs once each time and receives unpack's splash
// flag.
TEST_F(INSTALL_FIXTURE, StartPictureOnlyWithoutUnpackedData) {
    build({});
    INT_S32 saved_buffer_size = data_file_default_buffer_size;
    installer_window_hooks = INSTALLER_WINDOW_HOOKS{start_hooks::unpack, start_hooks::start_picture, nullptr,
                                                    start_hooks::wizard, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                    nullptr};
    std::string xml = "$ROOT0" + data.path() + "/installer.xml";
    struct CASE {
        bool unpacked, splash;
        int start_pictures;
    } cases[] = {{false, false, 1}, {true, false, 0}, {true, true, 0}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.unpacked ? "unpacked" : "nothing appended") + (c.splash ? ", own window" : ""));
        start_hooks::unpack_result = c.unpacked;
        start_hooks::unpack_splash = c.splash;
        start_hooks::start_pictures = start_hooks::wizards = 0;
        std::vector<std::string> args{"installer", "-x", xml};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(&a[0]);
        // The option parser's position is global, so it is reset before each run for "-x" to be
        // read again.
        option_index = 1;
        option_advance_pending = 0;
        installer_main(static_cast<INT_S32>(argv.size()), argv.data());
        EXPECT_EQ(start_hooks::start_pictures, c.start_pictures);
        EXPECT_EQ(start_hooks::wizards, 1);
        EXPECT_EQ(start_hooks::wizard_splash, c.splash);
    }
    // Global installer state is put back at the end: hooks, database, package, data folder and
    // buffer size, for the tests that follow.
    option_index = 1;
    option_advance_pending = 0;
    installer_window_hooks = INSTALLER_WINDOW_HOOKS{};
    reset_database(&installer_database);
    delete installer_database.package;
    installer_database.package = nullptr;
    installer_database.data_folder.set("$APPDATA");
    data_file_default_buffer_size = saved_buffer_size;
}

// app_shutdown deletes installer.pkg only when temp_package is set; the flag is put back to 0
// afterwards, and app_frame returns false because no window manager is present.
TEST(INSTALLER_SHUTDOWN, DeletesOnlyAnUnpackedTemporaryPackage) {
    TEMP_DIR data;
    ASSERT_TRUE(write_file_bytes(data.file("installer.pkg"), {'p'}));
    installer_database.data_folder = FOLDER(data.path().c_str());
    installer_database.temp_package = 0;
    app_shutdown();
    EXPECT_TRUE(exists(data.file("installer.pkg")));
    installer_database.temp_package = 1;
    app_shutdown();
    EXPECT_FALSE(exists(data.file("installer.pkg")));
    installer_database.temp_package = 0;
    EXPECT_FALSE(app_frame()) << "no window manager: the loop ends";
}

} // namespace
