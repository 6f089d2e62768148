// Installation databases for the wizard's tests, set into installer_database:
// a full one (two languages, licence, release notes and readme texts in a
// package, two installations with shortcuts) and a minimal one (one
// language, one installation, no package). Each language text is a short
// word or its slot's name followed by the language's mark ("Next/en"), so a
// test sees which slot and which language a caption came from.
#ifndef VEXO_WIZARD_FIXTURE_H
#define VEXO_WIZARD_FIXTURE_H

#include "engine/database.h"
#include "foundation/package.h"
#include "graphics/font.h"
#include "test_support.h"
#include "wm_harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The built-in fonts for every suite that includes this.
class WIZARD_FONTS : public ::testing::Environment {
public:
    void SetUp() override {
        load_builtin_fonts = 1;
        font_system_start();
    }
    void TearDown() override { font_system_stop(); }
};
static ::testing::Environment* const wizard_fonts = ::testing::AddGlobalTestEnvironment(new WIZARD_FONTS);

// A harness whose screen font is 12 pixels high, a size the wizard is drawn at.
inline void use_small_screen_font(WM_HARNESS& h) {
    h.screen().font_width = 12;
    h.screen().font_height = 12;
}

inline std::vector<unsigned char> bytes_of(const std::string& text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}

struct WIZARD_TEXT {
    std::string entry;
    std::string text;
};

class WIZARD_FIXTURE {
public:
    TEMP_HOME home;
    TEMP_DIR dir;
    DATABASE& db = installer_database;

    // entries: package entries and their texts; none = no package.
    WIZARD_FIXTURE(INT_S16 languages, INT_S16 installations, const std::vector<WIZARD_TEXT>& entries) {
        reset_database(&db);
        delete db.package;
        db.package = nullptr;
        db.dialog.width = 400;
        db.dialog.height = 260;
        db.dialog.button_gap = 6;
        db.dialog.can_drag = 1;
        db.languages = new INSTALL_LANGUAGE[languages];
        db.language_count = languages;
        static const char* const marks[] = {"en", "de", "fr"};
        for (INT_S16 l = 0; l < languages; ++l) {
            INSTALL_LANGUAGE& lang = db.languages[l];
            for (INT_S32 s = 0; s < LANGUAGE_SLOT_COUNT; ++s)
                snprintf(lang.text[s], DATABASE_TEXT_SIZE, "%s/%s", slot_name(s), marks[l % 3]);
            lang.installation_names = new char[installations][DATABASE_TEXT_SIZE];
            for (INT_S16 i = 0; i < installations; ++i)
                snprintf(lang.installation_names[i], DATABASE_TEXT_SIZE, "Type %d/%s", i, marks[l % 3]);
            lang.readme.lines = 40;
            lang.release_notes.lines = 60;
        }
        db.installations = new INSTALLATION[installations];
        db.installation_count = installations;
        for (INT_S16 i = 0; i < installations; ++i) {
            db.installations[i].default_path.set(i == 0 ? "$APPDATA/Vexo" : "$APPDATA/VexoFull");
            db.installations[i].allow_system_paths = 1;
        }
        db.settings.installation = 0;
        db.settings.language = 0;
        strcpy(db.install_path, "$APPDATA/Vexo");
        db.check_desktop_size.width = db.check_desktop_size.height = -1;
        if (entries.empty()) return;
        FOLDER folder(dir.path().c_str());
        db.package = new PACKAGE(&folder, "installer.pkg", true, 512, true, false);
        for (const WIZARD_TEXT& e : entries) {
            write_file_bytes(dir.file(e.entry), std::vector<unsigned char>(e.text.begin(), e.text.end()));
            db.package->pack(&folder, e.entry.c_str(), nullptr, false, nullptr, 0);
            remove(dir.file(e.entry).c_str());
        }
    }
    ~WIZARD_FIXTURE() {
        reset_database(&db);
        delete db.package;
        db.package = nullptr;
    }

    // The full database: two languages, texts for both, two installations.
    static std::vector<WIZARD_TEXT> full_texts() {
        std::string licence;
        for (int i = 1; i <= 300; ++i) licence += "Licence line " + std::to_string(i) + "\r\n";
        return {{"licence-0", licence},
                {"licence-1", "Lizenz\n"},
                {"release_notes-0", "Release notes\nsecond line\n"},
                {"readme-0", "Read me first\nthen the rest"}};
    }

    const char* text(LANGUAGE_SLOT slot) const { return db.languages[db.settings.language].text[slot]; }

    static const char* slot_name(INT_S32 slot) {
        static const char* const names[LANGUAGE_SLOT_COUNT] = {
            "LANGUAGE_NAME", "LANGUAGE_TITLE", "INSTALLER_TITLE", "QUIT_TITLE", "QUIT_MSG", "QUIT_YES", "QUIT_NO",
            "PATH_ERROR_TITLE", "PATH_ERROR_MSG", "PATH_ERROR_BUTTON", "COPY_ERROR_TITLE", "COPY_ERROR_MSG",
            "COPY_ERROR_YES", "COPY_ERROR_NO", "Next", "FORWARD_HINT", "Back", "PREVIOUS_HINT", "I agree",
            "AGREE_HINT", "No", "DISAGREE_HINT", "Quit", "QUIT_HINT", "About", "ABOUT_HINT", "Install",
            "INSTALL_HINT", "Finish", "FINISH_HINT", "Language", "Licence", "Read me", "Release notes",
            "Installation type", "Options", "Where to install?", "Use system folders",
            "Create shortcuts?", "On the desktop", "In the menu", "(system folders)", "Installing",
            "INSTALLING_STRING", "INITIALIZING_STRING", "INSTALLING_DESKTOP_SHORTCUT", "INSTALLING_MENU_SHORTCUT",
            "Unpacking", "Package log", "COMPLETE", "OK", "Cancel", "NEW_FOLDER_BUTTON", "SELECT_FOLDER_TITLE",
            "SELECT_FOLDER_MSG", "SELECT_FOLDER_MENU_TITLE", "MY_COMPUTER", "NEW_FOLDER_TITLE", "NEW_FOLDER_MSG",
            "Screen too small", "The screen is smaller than this program needs. Quit?", "An earlier version is needed"};
        return names[slot];
    }
};

#endif
