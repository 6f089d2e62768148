// Every check of a name or path from stored data gives the plain and the
// escaped spelling of a hostile name the same verdict: the checks judge
// the text as it will be used, never as it is stored.
#include "engine/database.h"
#include "engine/install_worker.h"
#include "foundation/folder.h"
#include "foundation/stored_name.h"
#include "foundation/tar_reader.h"
#include "platform/registry_store.h"
#include "platform/shortcuts.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A one-entry ustar archive holding a file of one byte.
std::vector<unsigned char> tar_of(const std::string& name) {
    std::vector<unsigned char> out(512 * 4, 0);
    unsigned char* h = out.data();
    memcpy(h, name.data(), std::min<size_t>(name.size(), 99));
    memcpy(h + 100, "0000644", 7);
    memcpy(h + 108, "0000000", 7);
    memcpy(h + 116, "0000000", 7);
    memcpy(h + 124, "00000000001", 11);
    memcpy(h + 136, "00000000000", 11);
    h[156] = '0';
    memcpy(h + 257, "ustar", 6);
    memcpy(h + 263, "00", 2);
    memset(h + 148, ' ', 8);
    unsigned sum = 0;
    for (int i = 0; i < 512; ++i) sum += h[i];
    snprintf(reinterpret_cast<char*>(h + 148), 8, "%06o", sum);
    h[512] = 'x';
    return out;
}

// The hostile names: each is judged in its plain and its escaped spelling.
const std::vector<std::string> HOSTILE = {"..", ".", "a/b", "a\\b", "/", "\\", "a\nb", "a\x1f", "\x7f"};

class StoredNames : public ::testing::Test {
protected:
    TEMP_HOME home;
    TEMP_DIR work;

    // Each check, turned into a verdict text; a test of both spellings of
    // every hostile name (and of a harmless one) against each check.
    // skip_backslash: for the registry, whose key paths are separated by a
    // plain '\\'; an escaped one is a character of a name there.
    void expect_same_verdicts(const char* check, const std::function<std::string(const std::string&)>& verdict,
                              bool skip_backslash = false) {
        for (const std::string& name : HOSTILE) {
            if (skip_backslash && name.find('\\') != std::string::npos) continue;
            std::string plain = verdict(name);
            EXPECT_EQ(verdict(escaped(name)), plain) << check << ": " << name;
            if (name.size() > 1) {
                EXPECT_EQ(verdict(name.substr(0, 1) + escaped(name.substr(1))), plain) << check << " (mixed): " << name;
            }
        }
        EXPECT_EQ(verdict(escaped("ok")), verdict("ok")) << check;
    }

    // Where the install would go for this application name and proposed
    // destination, worked out without making anything; "refused" when it
    // would not.
    std::string plan(const std::string& app, const std::string& path) {
        std::unique_ptr<DATABASE> db(new DATABASE);
        snprintf(db->application.app_string, sizeof db->application.app_string, "%s", app.c_str());
        snprintf(db->install_path, sizeof db->install_path, "%s", path.c_str());
        db->use_system_paths = 0;
        db->install_path_chosen = 0;
        FOLDER root("");
        return install_root_planned(db.get(), &root) ? std::string(root.path) : std::string("refused");
    }
};

TEST_F(StoredNames, FileFolderAndLinkNames) {
    expect_same_verdicts("file name", [](const std::string& n) {
        return std::to_string(is_plain_name(n.c_str())) + std::to_string(stored_name_problem(n.c_str()));
    });
    expect_same_verdicts("folder text", [](const std::string& n) {
        FOLDER_PLAN plan;
        FOLDER current;
        bool ok = folder_plan(("$APP/x/" + n + "/y").c_str(), current, nullptr, false, true, &plan);
        return std::to_string(ok) + std::to_string(plan.malformed) + (ok ? plan.folder.path : "");
    });
    expect_same_verdicts("menu folder", [](const std::string& n) {
        return std::to_string(is_menu_folder_name(("Vendor/" + n).c_str())) +
               std::to_string(is_menu_folder_name(n.c_str()));
    });
    expect_same_verdicts("link name", [](const std::string& n) {
        return shortcut_refusal(1, "/bin/true", n.c_str(), "Vendor", nullptr) + "|" +
               shortcut_refusal(1, "/bin/true", n.c_str(), nullptr, nullptr);
    });
    expect_same_verdicts("registry key", [](const std::string& n) {
        REGISTRY_KEY* key = registry_create_key(REGISTRY_LOCAL_MACHINE, ("Software\\Vexo\\" + n).c_str());
        registry_close_key(key);
        return std::string(key ? "made" : "refused");
    }, true);
    // The hostile names are refused wherever a single name is asked for.
    for (const std::string& name : HOSTILE) {
        EXPECT_FALSE(stored_name_is_plain(escaped(name).c_str())) << name;
        EXPECT_FALSE(shortcut_refusal(1, "/bin/true", escaped(name).c_str(), nullptr, nullptr).empty()) << name;
    }
}

TEST_F(StoredNames, TarEntries) {
    fs::create_directories(work.file("out/in"));
    int n = 0;
    expect_same_verdicts("tar entry", [&](const std::string& name) {
        std::string tar = "a" + std::to_string(n++) + ".tar";
        EXPECT_TRUE(write_file_bytes(work.file(tar), tar_of("d/" + name + "/f")));
        FOLDER source(work.path().c_str()), destination(work.file("out/in").c_str());
        return std::string(tar_extract(&source, tar.c_str(), &destination, false, nullptr, 0, false) ? "ok" : "no");
    });
    // Nothing reached out of the destination.
    EXPECT_EQ(names_in(work.file("out")), std::vector<std::string>{"in"});
}

TEST_F(StoredNames, DestinationsAndApplicationNames) {
    expect_same_verdicts("application name", [&](const std::string& n) { return plan("App" + n, "$USERAPP"); });
    expect_same_verdicts("destination", [&](const std::string& n) { return plan("App", "$USERAPP/" + n + "/x"); });
    expect_same_verdicts("destination below the program", [&](const std::string& n) {
        return plan("App", "$HERE/" + n + "/" + n + "/x");
    });
    // Nothing was made while judging.
    EXPECT_FALSE(fs::exists(home.path() + "/.local/share/App"));
}

// U+0000 has no plain spelling: escaped, it would end the name where it
// stands once decoded. Every check refuses it as it is, never the name cut
// short ("x" for "x<U+0000>y").
TEST_F(StoredNames, UPlus0000IsNoPartOfAName) {
    const std::string NUL(1, '\0');
    fs::create_directories(work.file("out/in"));
    int n = 0;
    for (const std::string& name : {"x" + escaped(NUL) + "y", escaped(NUL), "x" + escaped("y" + NUL)}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(stored_name_problem(name.c_str()), STORED_NAME_NUL);
        EXPECT_STREQ(stored_name_problem_text(stored_name_problem(name.c_str())), "holds the character U+0000");
        EXPECT_FALSE(is_plain_name(name.c_str()));
        std::vector<std::string> parts;
        STORED_NAME_PROBLEM problem = STORED_NAME_OK;
        EXPECT_FALSE(stored_path_parts(("a/" + name).c_str(), &parts, true, &problem));
        EXPECT_EQ(problem, STORED_NAME_NUL);

        FOLDER_PLAN folder;
        FOLDER current;
        EXPECT_FALSE(folder_plan(("$APP/" + name).c_str(), current, nullptr, false, true, &folder, true));
        EXPECT_TRUE(folder.malformed);
        EXPECT_EQ(folder.name_problem, STORED_NAME_NUL);

        EXPECT_FALSE(is_menu_folder_name(name.c_str()));
        EXPECT_FALSE(is_menu_folder_name(("Vendor/" + name).c_str()));
        EXPECT_NE(shortcut_refusal(1, "/bin/true", name.c_str(), "Vendor", nullptr), "");
        EXPECT_NE(shortcut_refusal(1, "/bin/true", "Link", name.c_str(), nullptr), "");
        REGISTRY_KEY* key = registry_create_key(REGISTRY_LOCAL_MACHINE, ("Software\\Vexo\\" + name).c_str());
        EXPECT_EQ(key, nullptr);
        registry_close_key(key);

        EXPECT_EQ(plan("App" + name, "$USERAPP"), "refused");
        EXPECT_EQ(plan("App", "$USERAPP/" + name + "/z"), "refused");
        EXPECT_EQ(plan("App", "$HERE/" + name), "refused");

        // A tar entry so named is skipped; the rest of the archive is read.
        std::string tar = "n" + std::to_string(n++) + ".tar";
        EXPECT_TRUE(write_file_bytes(work.file(tar), tar_of("d/" + name)));
        FOLDER source(work.path().c_str()), destination(work.file("out/in").c_str());
        EXPECT_TRUE(tar_extract(&source, tar.c_str(), &destination, false, nullptr, 0, false));
        EXPECT_TRUE(names_in(work.file("out/in")).empty());
    }
    EXPECT_FALSE(fs::exists(home.path() + "/.local/share/x"));
    EXPECT_FALSE(fs::exists(home.path() + "/.local/share/App"));
}

} // namespace
