// The demo as its user sees it: the installer's wizard on the demo package,
// in the demo skin at the fonts the demo carries, walked through every page
// and every dialog it opens. A text the drawing had to cut (clipped at the
// edge of its box, or shortened with dots) and two texts whose ink overlaps
// fail. A picture of each goes to $VEXO_SCREENS_DIR, else to demo_looks in
// the test's build folder.
#include "controls/button.h"
#include "controls/dialog.h"
#include "controls/grid.h"
#include "controls/menu.h"
#include "controls/scrollbar.h"
#include "controls/text_win.h"
#include "dialogs/about.h"
#include "dialogs/confirm.h"
#include "dialogs/file_select.h"
#include "engine/database.h"
#include "engine/install_worker.h"
#include "engine/package_loading.h"
#include "foundation/data_file.h"
#include "foundation/file_system.h"
#include "foundation/folder.h"
#include "graphics/geometry.h"
#include "graphics/raw_image.h"
#include "graphics/text.h"
#include "test_support.h"
#include "wizard/file_select_icons.h"
#include "wizard/install_dialog.h"
#include "wizard/installer_window.h"
#include "wizard_driver.h"
#include "wm/wm_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct SEEN_TEXT {
    std::string text;
    bool cut;
    INT_S32 x0, y0, x1, y1; // ink; x1 < x0 when there is none
    INT_S32 ax0, ay0, ax1, ay1; // where it could draw
};

// Every text drawn into one image while it lives.
class TEXT_LOG {
public:
    explicit TEXT_LOG(const IMAGE* image) : image(image) {
        text_watcher = seen;
        text_watcher_user = this;
    }
    ~TEXT_LOG() {
        text_watcher = nullptr;
        text_watcher_user = nullptr;
    }
    std::vector<SEEN_TEXT> texts;

private:
    static void seen(const TEXT_DRAWN& d, void* user) {
        TEXT_LOG* log = static_cast<TEXT_LOG*>(user);
        if (d.image != log->image) return;
        std::string text = d.text;
        if (d.count >= 0 && !d.hex_mode && static_cast<size_t>(d.count) < text.size()) text.resize(d.count);
        log->texts.push_back({text, d.cut, d.ink_x0, d.ink_y0, d.ink_x1, d.ink_y1, d.area_x0, d.area_y0, d.area_x1,
                              d.area_y1});
    }
    const IMAGE* image;
};

std::string shown(const SEEN_TEXT& t) {
    std::string s = t.text.substr(0, 60);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < ' ') c = ' ';
    return "\"" + s + "\" at (" + std::to_string(t.x0) + "," + std::to_string(t.y0) + ")-(" + std::to_string(t.x1) +
           "," + std::to_string(t.y1) + ")";
}

// Cut: ink beyond the left or right of its box, beyond both its top and its
// bottom (a box too low for the font), or shortened with dots. Ink beyond one
// of top and bottom alone is a row that a list has scrolled part way out.
bool cut(const SEEN_TEXT& t) {
    if (!t.cut) return false;
    if (t.x1 < t.x0) return true;
    return t.x0 < t.ax0 || t.x1 > t.ax1 || (t.y0 < t.ay0 && t.y1 > t.ay1);
}

// Whether later, drawn on the same line, could have painted over all of
// earlier's ink.
bool replaces(const SEEN_TEXT& later, const SEEN_TEXT& earlier) {
    return later.y0 == earlier.y0 && later.ax0 <= earlier.x0 && later.ax1 >= earlier.x1 && later.ay0 <= earlier.y0 &&
           later.ay1 >= earlier.y1;
}

// The texts that were cut, and the pairs whose shown ink overlaps (the same
// text drawn twice in one place is one text, and a widget that draws again
// over its own line within the frame, as a progress display does, replaces
// what it drew there).
std::vector<std::string> faults(std::vector<SEEN_TEXT> texts) {
    std::vector<std::string> out;
    for (const SEEN_TEXT& t : texts)
        if (cut(t))
            out.push_back("cut: " + shown(t) + " within (" + std::to_string(t.ax0) + "," + std::to_string(t.ay0) +
                          ")-(" + std::to_string(t.ax1) + "," + std::to_string(t.ay1) + ")");
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j)
            if (replaces(texts[j], texts[i])) texts[i].x1 = texts[i].x0 - 1;
    for (SEEN_TEXT& t : texts) {
        t.x0 = std::max(t.x0, t.ax0);
        t.y0 = std::max(t.y0, t.ay0);
        t.x1 = std::min(t.x1, t.ax1);
        t.y1 = std::min(t.y1, t.ay1);
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        const SEEN_TEXT& a = texts[i];
        if (a.y1 < a.y0) continue;
        if (a.x1 < a.x0) continue;
        for (size_t j = i + 1; j < texts.size(); ++j) {
            const SEEN_TEXT& b = texts[j];
            if (b.x1 < b.x0 || b.y1 < b.y0) continue;
            if (a.x0 > b.x1 || b.x0 > a.x1 || a.y0 > b.y1 || b.y0 > a.y1) continue;
            if (a.text == b.text && a.x0 == b.x0 && a.y0 == b.y0) continue;
            out.push_back("overlap: " + shown(a) + " and " + shown(b));
        }
    }
    return out;
}

std::string screens_folder() {
    const char* env = getenv("VEXO_SCREENS_DIR");
    std::string folder = env && env[0] ? env : std::string(VEXO_TEST_BINARY_DIR) + "/demo_looks";
    std::error_code ec;
    fs::create_directories(folder, ec);
    return folder;
}

// Hides every object of the screen and every popup except top and what
// holds it, and shows them again when it goes.
class ONLY_SHOWN {
public:
    ONLY_SHOWN(WM_SYSTEM& wm, WM_SCREEN_OBJECT* top) {
        if (!top) return;
        auto hide = [&](WM_SCREEN_OBJECT* o) {
            for (WM_SCREEN_OBJECT* p = top; p; p = p->parent())
                if (p == o) return;
            hidden.push_back({o, o->visible});
            o->visible = 0;
        };
        for (LLIST_NODE* n = wm.current_screen->children.first; n; n = n->next)
            hide(static_cast<WM_SCREEN_OBJECT*>(stored_pointer(n)));
        for (LLIST_NODE* n = popup_list.first; n; n = n->next)
            hide(static_cast<WM_SCREEN_OBJECT*>(stored_pointer(n)));
    }
    ~ONLY_SHOWN() {
        for (auto& h : hidden) h.first->visible = h.second;
    }

private:
    std::vector<std::pair<WM_SCREEN_OBJECT*, INT_U8>> hidden;
};

class DemoLooks : public ::testing::Test {
protected:
    void SetUp() override {
        std::string out, err;
        ASSERT_EQ(run_process({VEXO_MAKE_DEMO_PACKAGE_EXE, data.path()}, {}, &out, &err), 0) << err;
        folder = screens_folder();
        // The chooser's icons come from the skin, as the installer's start-up has it.
        package_load_hooks.copy_file_select_icons = copy_file_select_icons;
    }
    void TearDown() override { package_load_hooks.copy_file_select_icons = nullptr; }

    // Draws the whole window afresh and checks the texts of top (of
    // everything when null) alone; then saves what the user sees.
    void look(WIZARD_DRIVER& wizard, const std::string& name, WM_SCREEN_OBJECT* top = nullptr) {
        WM_HARNESS& h = wizard.wm();
        std::vector<std::string> found;
        {
            ONLY_SHOWN only(h.wm(), top);
            h.wm().current_screen->invalidate_screen();
            TEXT_LOG log(&h.screen());
            h.frame();
            found = faults(log.texts);
        }
        h.wm().current_screen->invalidate_screen();
        h.frame();
        char file[96];
        snprintf(file, sizeof file, "%02d-%s.png", ++shots, name.c_str());
        EXPECT_TRUE(h.save_png(folder + "/" + file));
        for (const std::string& f : found) ADD_FAILURE() << name << ": " << f;
    }

    TEMP_HOME home;
    TEMP_DIR data;
    std::string folder;
    int shots = 0;
};

WM_SCREEN_OBJECT* top_popup() { return find_popup(0); }

// Contrast of two colours as the WCAG defines it: 1 to 21.
double contrast(COLOUR a, COLOUR b) {
    auto luminance = [](COLOUR c) {
        double sum = 0;
        const double weights[] = {0.2126, 0.7152, 0.0722};
        for (int i = 0; i < 3; ++i) {
            const double v = ((c >> (16 - 8 * i)) & 0xFF) / 255.0;
            sum += weights[i] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
        }
        return sum;
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The best contrast of any pixel of the object against its face, the
// colour it shows most.
double ink_contrast(const WM_HARNESS& h, const WM_SCREEN_OBJECT* o) {
    std::map<COLOUR, int> seen;
    for (INT_S32 y = o->y; y < o->y + o->height; ++y)
        for (INT_S32 x = o->x; x < o->x + o->width; ++x) ++seen[h.pixel(narrow16(x), narrow16(y)) | 0xFF000000];
    COLOUR face = 0;
    int most = 0;
    for (const auto& s : seen)
        if (s.second > most) {
            face = s.first;
            most = s.second;
        }
    double best = 1;
    for (const auto& s : seen) best = std::max(best, contrast(s.first, face));
    return best;
}

WM_SCROLLBAR* text_scroll_bar(WM_DIALOG* dialog) {
    for (INT_S16 i = 0; WM_SCREEN_OBJECT* o = dialog->content->nth_child(i); ++i)
        if (o->kind_mask & WM_KIND_TEXT_WIN) return static_cast<WM_TEXT_WIN*>(o)->scroll_bar;
    return nullptr;
}

// A folder of the user's own to browse, with a path about as long as one
// under a home folder (the package proposes one beside the program, as long
// as the build's path is) and a few sub-folders.
class OWN_FOLDER {
public:
    OWN_FOLDER() {
        char pattern[] = "/tmp/vexo-XXXXXX";
        if (!mkdtemp(pattern)) return;
        top = pattern;
        path = top + "/opt";
        std::error_code ec;
        for (const char* sub : {"VexoDemo", "Games", "Office Tools", "Backups", "Downloads", "Fonts", "Music", "Notes",
                                "Pictures", "Projects", "Tools", "Videos"})
            fs::create_directories(path + "/" + sub, ec);
    }
    ~OWN_FOLDER() {
        std::error_code ec;
        if (!top.empty()) fs::remove_all(top, ec);
    }
    std::string top, path;
};

TEST_F(DemoLooks, EveryPageAndDialogShowsItsTextsWhole) {
    OWN_FOLDER own;
    ASSERT_FALSE(own.path.empty());
    WIZARD_DRIVER wizard(data.path());
    ASSERT_TRUE(wizard.loaded());
    DATABASE* db = &installer_database;
    char own_portable[FOLDER_PATH_SIZE];
    FOLDER(native_to_internal(own.path.c_str()).c_str()).get_portable_path(own_portable);
    static const char* const names[] = {"initializing", "error-log", "first",      "language", "licence", "release-notes",
                                        "install-type", "options",   "installing", "readme",   "complete"};
    bool asked_quit = false, saw_chooser = false, saw_about = false;
    for (int step = 0; step < 16 && !wizard.quit(); ++step) {
        const INT_S32 page = wizard.page();
        ASSERT_TRUE(page >= 0 && page <= PAGE_COMPLETE);
        if (page == PAGE_INSTALLING) {
            ASSERT_TRUE(wizard.install());
            wizard.settle(5);
            look(wizard, "installed");
            ASSERT_TRUE(wizard.forward());
            continue;
        }
        look(wizard, names[page]);
        if (page == PAGE_SELECT_LANGUAGE) {
            ASSERT_TRUE(install_option_grid);
            ASSERT_TRUE(wizard.click(install_option_grid->get_cell(0, 0)));
            continue;
        }
        if (!asked_quit) {
            // The quit question, answered no.
            ASSERT_TRUE(wizard.quit_button());
            ASSERT_TRUE(quit_dialog);
            look(wizard, "quit-question", quit_dialog);
            ASSERT_TRUE(wizard.click(quit_dialog->second_button));
            ASSERT_FALSE(quit_dialog);
            asked_quit = true;

            open_install_about_box(db);
            wizard.settle();
            WM_ABOUT* about = static_cast<WM_ABOUT*>(top_popup());
            ASSERT_TRUE(about && about->close_button);
            look(wizard, "about-box", about);
            // The about box builds its text's style itself, without pictures:
            // its scroll bar is drawn plain, not from the skin.
            WM_SCROLLBAR* bar = text_scroll_bar(about);
            ASSERT_TRUE(bar);
            EXPECT_FALSE(bar->has_complete_skin());
            ASSERT_TRUE(wizard.click(about->close_button));
            saw_about = true;
        }
        if (page == PAGE_SELECT_OPTIONS) {
            // The user's own folder: the system folders' box unticked.
            ASSERT_TRUE(install_option_grid && install_browse_button);
            WM_SCREEN_OBJECT* system_folders = install_option_grid->get_cell(1, 2);
            const std::string proposed = db->install_path;
            // As the chooser leaves it: a folder the user chose.
            snprintf(db->install_path, sizeof db->install_path, "%s", own_portable);
            db->install_path_chosen = 1;
            // The demo proposes the system folders: the options picture
            // shows the destination field greyed, its text still readable.
            ASSERT_FALSE(install_browse_button->enabled);
            EXPECT_FALSE(install_location_button->enabled);
            EXPECT_GE(ink_contrast(wizard.wm(), install_location_button), 4.5);
            ASSERT_TRUE(system_folders && (system_folders->kind_mask & WM_KIND_CHECK_BOX));
            ASSERT_TRUE(wizard.click(system_folders));
            ASSERT_TRUE(install_browse_button->enabled);
            look(wizard, "options-own-folder");
            ASSERT_TRUE(wizard.click(install_browse_button));
            WM_FILE_SELECT* chooser = static_cast<WM_FILE_SELECT*>(find_popup(WM_KIND_FILE_SELECT));
            ASSERT_TRUE(chooser);
            look(wizard, "folder-chooser", chooser);
            ASSERT_TRUE(chooser->location_menu);
            ASSERT_TRUE(wizard.click(chooser->location_menu));
            ASSERT_TRUE(chooser->location_menu->open);
            look(wizard, "folder-chooser-menu", chooser->location_menu->floating_menu);
            ASSERT_TRUE(wizard.click(chooser->location_menu));
            ASSERT_TRUE(wizard.click(chooser->cancel_button));
            ASSERT_FALSE(find_popup(WM_KIND_FILE_SELECT));
            saw_chooser = true;
            // The proposal again, installed as the demo installs it.
            snprintf(db->install_path, sizeof db->install_path, "%s", proposed.c_str());
            db->install_path_chosen = 0;
            ASSERT_TRUE(wizard.click(system_folders));

            char text[1024];
            format_copy_error(text, sizeof text, db->languages[db->settings.language].text[COPY_ERROR_MSG],
                              (home.path() + "/.local/opt/VexoDemo/images/logo.ppm").c_str());
            show_copy_error_question(wizard.dialog(), db, text);
            wizard.settle();
            WM_SCREEN_OBJECT* question = top_popup();
            ASSERT_TRUE(question && (question->kind_mask & WM_KIND_CONFIRM));
            look(wizard, "copy-error-question", question);
            static_cast<WM_DIALOG*>(question)->close(true);
            wizard.settle();

            // Install, with a look part way: the click without the settling
            // that would let the install finish first.
            WM_HARNESS& h = wizard.wm();
            WM_BUTTON* install = wizard.dialog()->forward_button;
            h.mouse_move(static_cast<INT_S16>(install->x + install->width / 2),
                         static_cast<INT_S16>(install->y + install->height / 2));
            h.frame();
            h.mouse_down(1);
            h.frame();
            h.mouse_up(1);
            h.frame();
            h.mouse_move(0, 0);
            bool part_way = false;
            for (int i = 0; i < 200 && !part_way; ++i) {
                h.frame();
                part_way = wizard.page() == PAGE_INSTALLING && wizard.dialog() && install_step_counter > 1 &&
                           !install_step_done();
            }
            ASSERT_TRUE(part_way);
            look(wizard, "installing");
            continue;
        }
        ASSERT_TRUE(wizard.forward()) << names[page];
    }
    EXPECT_TRUE(wizard.quit());
    EXPECT_TRUE(asked_quit && saw_about && saw_chooser);
}

// The "Please Wait" window a one-file installer shows while it unpacks.
TEST_F(DemoLooks, PleaseWaitPictureShowsItsText) {
    WIZARD_DRIVER wizard(data.path());
    ASSERT_TRUE(wizard.loaded());
    for (const char* text : {"Starting the installer...", "Closing the installer..."}) {
        IMAGE picture;
        std::vector<std::string> found;
        {
            TEXT_LOG log(&picture);
            make_start_picture(&picture, text);
            ASSERT_FALSE(log.texts.empty());
            found = faults(log.texts);
        }
        for (const std::string& f : found) ADD_FAILURE() << text << ": " << f;
        std::string name = std::string(text).substr(0, std::string(text).find(' '));
        for (char& c : name) c = static_cast<char>(tolower(c));
        FOLDER out(native_to_internal(folder.c_str()).c_str());
        DATA_FILE* file = data_file_open(&out, ("please-wait-" + name + ".png").c_str(), DATA_FILE_WRITE, 0, false);
        EXPECT_TRUE(file && image_write_png(picture, file));
        data_file_close(&file);
    }
}

} // namespace
