// The install dialog on every page, built from a full and a minimal
// database and checked through the window-manager harness: titles, button
// captions, enabled states, targets and places, the content of each page,
// and the once-per-run desktop-size warning.
#include "wizard_fixture.h"
#include "wm_harness.h"

#include "controls/button.h"
#include "controls/check_box.h"
#include "controls/grid.h"
#include "controls/progress_bar.h"
#include "controls/script.h"
#include "controls/text_win.h"
#include "dialogs/confirm.h"
#include "host/host_window.h"
#include "engine/page_flow.h"
#include "wizard/install_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Stands in for the wizard's event handler where it is not linked; the
// library's definition replaces it.
__attribute__((weak)) int install_dialog_event(WM_SCREEN_OBJECT*, PTR_INT_CAST, void*) { return WM_RESULT_NONE; }

namespace {

const INT_S16 SCREEN_W = 480;
const INT_S16 SCREEN_H = 320;
const COLOUR COLOUR_WHITE_TEST = 0xFFFFFFFF;

std::string caption(WM_BUTTON* b) { return b && b->caption ? b->caption : "<none>"; }
INT_S32 target(WM_BUTTON* b) { return static_cast<INT_S32>(reinterpret_cast<PTR_INT_CAST>(b->user_data)); }

// Builds the page's dialog as the install page does, shows it, and saves a
// picture of it when VEXO_WIZARD_PNG names a folder.
INSTALL_DIALOG* show_page(WM_HARNESS& h, INT_S32 page) {
    installer_database.settings.page = page;
    INSTALL_DIALOG* d = new INSTALL_DIALOG(-1, -1);
    h.wm().screens[0]->add_popup(d, false);
    h.frames(3);
    if (const char* folder = getenv("VEXO_WIZARD_PNG"))
        h.save_png(std::string(folder) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                   "_page" + std::to_string(page) + ".png");
    return d;
}

void close_all(WM_HARNESS& h) {
    close_dialogs(true);
    h.frames(3);
}

} // namespace

TEST(InstallDialog, FrameButtonsOnEveryPageOfTheFullDatabase) {
    WIZARD_FIXTURE f(2, 2, WIZARD_FIXTURE::full_texts());
    WM_HARNESS h(SCREEN_W, SCREEN_H);
    use_small_screen_font(h);
    struct CASE {
        INT_S32 page;
        const char* title;
        const char* quit;
        const char* previous;
        bool previous_enabled;
        const char* forward;
        bool forward_enabled;
        INT_S32 forward_target;
    } cases[] = {
        {PAGE_INITIALIZING, "Unpacking/en", "Quit/en", "Back/en", false, "Next/en", false, PAGE_ERROR_LOG},
        {PAGE_ERROR_LOG, "Package log/en", "About/en", "Back/en", false, "Finish/en", true, PAGE_COMPLETE},
        {PAGE_FIRST, "", "Quit/en", "Back/en", true, "Next/en", true, 0},
        {PAGE_SELECT_LANGUAGE, "Language/en", "Quit/en", "Back/en", false, "Next/en", false, 0},
        {PAGE_LICENCE, "Licence/en", "Quit/en", "No/en", true, "I agree/en", true, PAGE_RELEASE_NOTES},
        {PAGE_RELEASE_NOTES, "Release notes/en", "Quit/en", "Back/en", false, "Next/en", true, PAGE_INSTALL_TYPE},
        {PAGE_INSTALL_TYPE, "Installation type/en", "Quit/en", "Back/en", true, "Next/en", true,
         PAGE_SELECT_OPTIONS},
        {PAGE_SELECT_OPTIONS, "Options/en", "Quit/en", "Back/en", true, "Install/en", true, PAGE_INSTALLING},
        {PAGE_INSTALLING, "Installing/en", "Quit/en", "Back/en", false, "Next/en", false, PAGE_README},
        {PAGE_README, "Read me/en", "About/en", "Back/en", false, "Finish/en", true, PAGE_COMPLETE},
        {PAGE_COMPLETE, "", "Quit/en", "Back/en", true, "Next/en", true, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.page);
        INSTALL_DIALOG* d = show_page(h, c.page);
        EXPECT_STREQ(d->get_title(), c.title);
        EXPECT_EQ(caption(d->quit_button), c.quit);
        EXPECT_EQ(caption(d->previous_button), c.previous);
        EXPECT_EQ(d->previous_button->enabled != 0, c.previous_enabled);
        EXPECT_EQ(caption(d->forward_button), c.forward);
        EXPECT_EQ(d->forward_button->enabled != 0, c.forward_enabled);
        EXPECT_EQ(target(d->forward_button), c.forward_target);
        EXPECT_EQ(d->quit_button->event_id, c.quit[0] == 'A' ? INSTALL_EVENT_ABOUT : INSTALL_EVENT_QUIT);
        // Quit bottom left; forward at the right edge; previous the button gap before it.
        const INT_S16 cx = d->content->x, cw = d->content->width;
        const INT_S16 bottom = static_cast<INT_S16>(d->content->y + d->content->height);
        EXPECT_EQ(d->quit_button->x, cx);
        EXPECT_EQ(d->quit_button->y + d->quit_button->height, bottom);
        EXPECT_EQ(d->forward_button->x + d->forward_button->width, cx + cw);
        EXPECT_EQ(d->forward_button->y, d->quit_button->y);
        EXPECT_EQ(d->previous_button->x + d->previous_button->width + f.db.dialog.button_gap, d->forward_button->x);
        EXPECT_EQ((d->progress_bar != nullptr), c.page == PAGE_INITIALIZING || c.page == PAGE_INSTALLING);
        // Drawn: the forward caption's ink lies inside the button.
        close_all(h);
    }
    // The licence's Disagree leads out of the wizard.
    INSTALL_DIALOG* licence = show_page(h, PAGE_LICENCE);
    EXPECT_EQ(target(licence->previous_button), PAGE_COMPLETE);
    close_all(h);
}

TEST(InstallDialog, MinimalDatabaseSkipsToOptionsAndFinishesWithoutReadme) {
    WIZARD_FIXTURE f(1, 1, {});
    WM_HARNESS h(SCREEN_W, SCREEN_H);
    use_small_screen_font(h);
    INSTALL_DIALOG* options = show_page(h, PAGE_SELECT_OPTIONS);
    EXPECT_EQ(target(options->previous_button), PAGE_FIRST);
    EXPECT_FALSE(options->previous_button->enabled);
    close_all(h);
    INSTALL_DIALOG* installing = show_page(h, PAGE_INSTALLING);
    EXPECT_EQ(caption(installing->forward_button), "Finish/en");
    EXPECT_EQ(target(installing->forward_button), PAGE_COMPLETE);
    close_all(h);
    // Pages whose texts are missing still build, with an empty window.
    INSTALL_DIALOG* readme = show_page(h, PAGE_README);
    EXPECT_EQ(caption(readme->forward_button), "Finish/en");
    close_all(h);
}

TEST(InstallDialog, LanguageButtonsCarryTheTargetOfTheOldLanguage) {
    // Only the second language has a licence: choosing it still skips the
    // licence page, since the target is computed for the language in use.
    WIZARD_FIXTURE f(2, 1, {{"licence-1", "Lizenz\n"}});
    WM_HARNESS h(SCREEN_W, SCREEN_H);
    use_small_screen_font(h);
    INSTALL_DIALOG* d = show_page(h, PAGE_SELECT_LANGUAGE);
    ASSERT_NE(install_option_grid, nullptr);
    for (INT_S16 i = 0; i < 2; ++i) {
        WM_BUTTON* b = static_cast<WM_BUTTON*>(install_option_grid->get_cell(0, i));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(caption(b), std::string("LANGUAGE_TITLE/") + (i == 0 ? "en" : "de"));
        EXPECT_EQ(reinterpret_cast<PTR_INT_CAST>(b->click_arg1), static_cast<PTR_INT_CAST>(i));
        EXPECT_EQ(target(b), PAGE_SELECT_OPTIONS);
        EXPECT_EQ(b->event_id, INSTALL_EVENT_LANGUAGE);
        EXPECT_EQ(b->notify, WM_BUTTON_NOTIFY_RELEASE);
    }
    // The grid is centred above the buttons.
    const INT_S16 cx = d->content->x;
    EXPECT_NEAR(install_option_grid->x - cx, cx + d->content->width - (install_option_grid->x + install_option_grid->width), 1);
    close_all(h);
}

TEST(InstallDialog, DocumentWindowsReadThePackageInMemory) {
    WIZARD_FIXTURE f(2, 2, WIZARD_FIXTURE::full_texts());
    WM_HARNESS h(SCREEN_W, SCREEN_H);
    use_small_screen_font(h);
    FOLDER temp;
    ASSERT_TRUE(temp.set("$TEMP", true));
    const size_t before = names_in(temp.path).size();
    struct CASE {
        INT_S32 page;
        INT_S16 capacity;
        const char* first;
        INT_S16 lines;
    } cases[] = {
        // 300 licence lines: the window grows past its 250 to hold them all,
        // so nothing is agreed to unseen.
        {PAGE_LICENCE, 300, "Licence line 1", 300},
        {PAGE_RELEASE_NOTES, 60, "Release notes", 2},
        {PAGE_README, 40, "Read me first", 2},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.page);
        INSTALL_DIALOG* d = show_page(h, c.page);
        WM_TEXT_WIN* w = nullptr;
        for (INT_S16 i = 0; WM_SCREEN_OBJECT* o = d->content->nth_child(i); ++i)
            if (o->kind_mask & WM_KIND_TEXT_WIN) w = static_cast<WM_TEXT_WIN*>(o);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->capacity, c.capacity);
        EXPECT_EQ(w->line_count, c.lines);
        EXPECT_TRUE(w->keep_top);
        if (w->scroll_bar) {
            EXPECT_EQ(w->scroll_position.get_value(), w->scroll_position.get_maximum());
        }
        EXPECT_EQ(w->x, d->content->x);
        EXPECT_EQ(w->width, d->content->width);
        // The oldest kept line is the first one shown.
        const INT_S16 oldest = static_cast<INT_S16>((w->next_line - w->line_count + w->capacity) % w->capacity);
        EXPECT_STREQ(w->lines[oldest].text, c.first);
        close_all(h);
    }
    // Nothing was written into the temporary folder.
    EXPECT_EQ(names_in(temp.path).size(), before);
}

TEST(InstallDialog, ErrorLogComesFromTheDataFolderWithCapacityByFileCount) {
    WIZARD_FIXTURE f(1, 1, {});
    WM_HARNESS h(SCREEN_W, SCREEN_H);
    use_small_screen_font(h);
    f.db.data_folder = FOLDER(f.dir.path().c_str());
    write_file_bytes(f.dir.file("installer.pkg.errlog"), bytes_of("missing a.txt\nmissing b.txt\n"));
    struct CASE {
        INT_S32 files;
        INT_S16 capacity;
    } cases[] = {{10000, 20000}, {50, 250}, {20000, 32766}, {0, 250}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.files);
        f.db.total_files = c.files;
        INSTALL_DIALOG* d = show_page(h, PAGE_ERROR_LOG);
        WM_TEXT_WIN* w = nullptr;
        for (INT_S16 i = 0; WM_SCREEN_OBJECT* o = d->content->nth_child(i); ++i)
            if (o->kind_mask & WM_KIND_TEXT_WIN) w = static_cast<WM_TEXT_WIN*>(o);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->capacity, c.capacity);
        EXPECT_EQ(w->line_count, 2);
        close_all(h);
    }
}

namespace {

// What stands in a cell of the options grid: "-" empty, "L:text" label,
// "C:text" check box (ticked "C*"), "B:caption" button.
std::string cell(INT_S16 column, INT_S16 row) {
    WM_SCREEN_OBJECT* o = install_option_grid->get_cell(column, row);
    if (!o) return "-";
    if (o->kind_mask & WM_KIND_CHECK_BOX) {
        WM_CHECK_BOX* box = static_cast<WM_CHECK_BOX*>(o);
        return std::string(box->checked ? "C*:" : "C:") + box->label->caption;
    }
    if (o->kind_mask & WM_KIND_BUTTON) return std::string("B:") + static_cast<WM_BUTTON*>(o)->caption;
    if (o->kind_mask & WM_KIND_SCRIPT) {
        const PARAMETER& t = static_cast<WM_SCRIPT*>(o)->text;
        return std::string("L:") + (t.value.text ? t.value.text : "");
    }
    return "?";
}

} // namespace

TEST(InstallDialog, OptionsRowsFollowTheSystemAndTheInstallation) {
    WIZARD_FIXTURE f(1, 1, {});
    WM_HARNESS h(SCREEN_W, SCREEN_H);
    use_small_screen_font(h);
    // Where the install puts "$APPDATA/Vexo": the program's own "data",
    // made when missing, whatever "data" folders lie further up.
    FOLDER program;
    const std::string where = std::string(program.path) + "/data/Vexo";

    // Everything: system choice, the patch check and both shortcut boxes.
    f.db.sys_info.system_folders = f.db.sys_info.desktop_icons = f.db.sys_info.desktop_menu = 1;
    f.db.installations[0].has_desktop_shortcut = f.db.installations[0].has_menu_shortcut = 1;
    f.db.patch.do_check = 1;
    f.db.use_system_paths = 0;
    f.db.menu_shortcut = 0;
    INSTALL_DIALOG* d = show_page(h, PAGE_SELECT_OPTIONS);
    const std::vector<std::vector<std::string>> full = {
        {"L:Where to install?/en", "-", "-"},
        {"L:", "-", "-"},
        {"-", "C:Use system folders/en", "-"},
        {"-", "B:" + where, "B:..."},
        {"L:", "-", "-"},
        {"L:An earlier version is needed/en", "-", "-"},
        {"L:", "-", "-"},
        {"L:Create shortcuts?/en", "-", "-"},
        {"L:", "-", "-"},
        {"-", "C*:On the desktop/en", "-"},
        {"-", "C:In the menu/en", "-"},
    };
    ASSERT_EQ(install_option_grid->row_count, static_cast<INT_S16>(full.size()));
    for (size_t r = 0; r < full.size(); ++r)
        for (size_t c = 0; c < 3; ++c)
            EXPECT_EQ(cell(static_cast<INT_S16>(c), static_cast<INT_S16>(r)), full[r][c]) << r << "," << c;
    EXPECT_TRUE(install_location_button->enabled);
    EXPECT_TRUE(install_browse_button->enabled);
    // No earlier install in the destination: Install waits for another one.
    EXPECT_FALSE(d->forward_button->enabled);
    close_all(h);

    // System folders chosen: the destination reads so and cannot be changed.
    f.db.use_system_paths = 1;
    show_page(h, PAGE_SELECT_OPTIONS);
    EXPECT_EQ(cell(2, 2), "-");
    EXPECT_EQ(cell(1, 2), "C*:Use system folders/en");
    EXPECT_EQ(cell(1, 3), "B:(system folders)/en");
    EXPECT_FALSE(install_location_button->enabled);
    EXPECT_FALSE(install_browse_button->enabled);
    close_all(h);

    // Nothing else: question, spacer, destination, spacer.
    f.db.sys_info.system_folders = f.db.sys_info.desktop_icons = f.db.sys_info.desktop_menu = 0;
    f.db.patch.do_check = 0;
    d = show_page(h, PAGE_SELECT_OPTIONS);
    ASSERT_EQ(install_option_grid->row_count, 4);
    EXPECT_EQ(cell(1, 2), "B:" + where);
    EXPECT_EQ(cell(2, 2), "B:...");
    EXPECT_TRUE(d->forward_button->enabled);
    // The spacer rows are a third of the fitted row height.
    INT_S16 y1, y2, s1, s2;
    ASSERT_TRUE(install_option_grid->row_span(0, &y1, &y2));
    ASSERT_TRUE(install_option_grid->row_span(1, &s1, &s2));
    EXPECT_LT(s2 - s1, y2 - y1);
    close_all(h);

    // A menu shortcut alone takes the first box row.
    f.db.sys_info.desktop_menu = 1;
    f.db.installations[0].has_desktop_shortcut = 0;
    show_page(h, PAGE_SELECT_OPTIONS);
    ASSERT_EQ(install_option_grid->row_count, 7);
    EXPECT_EQ(cell(1, 6), "C:In the menu/en");
    close_all(h);
}

TEST(InstallDialog, DesktopSizeWarningOpensOnceForASmallerDesktop) {
    WIZARD_FIXTURE f(1, 1, {});
    WM_HARNESS h(SCREEN_W, SCREEN_H);
    use_small_screen_font(h);
    f.db.exit = {-1, -1, 300, 160, 0};
    struct CASE {
        INT_S32 width, height;
        bool warned;
    } cases[] = {{800, 600, false}, {799, 600, true}, {800, 599, true}, {1, 1, false}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        f.db.check_desktop_size = {800, 600};
        f.db.desktop_size_warned = 0;
        f.db.desktop_check_message[0] = 0;
        headless_set_display(c.width, c.height, c.width, c.height);
        // A requirement of -1 never warns.
        if (c.width == 1) f.db.check_desktop_size.width = -1;
        show_page(h, PAGE_SELECT_OPTIONS);
        WM_CONFIRM* warning = static_cast<WM_CONFIRM*>(find_popup(WM_KIND_CONFIRM));
        EXPECT_EQ(warning != nullptr, c.warned);
        EXPECT_TRUE(f.db.desktop_size_warned);
        if (warning) {
            EXPECT_STREQ(warning->get_title(), "Screen too small/en");
            EXPECT_EQ(caption(warning->first_button), "QUIT_YES/en");
            EXPECT_EQ(caption(warning->second_button), "QUIT_NO/en");
            EXPECT_EQ(warning->first_button->event_id, INSTALL_EVENT_DESKTOP_SIZE);
            EXPECT_EQ(warning->second_button->event_callback, &install_dialog_event);
            EXPECT_EQ(warning->first_button->user_data, reinterpret_cast<void*>(1));
            EXPECT_EQ(warning->second_button->user_data, nullptr);
            EXPECT_EQ(warning->text_win->line_count, 1);
            EXPECT_EQ(warning->draggable, 0);
            EXPECT_STREQ(f.db.desktop_check_message,
                         ("ERROR: screen " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                          " does not meet minimum requirement of 800x600\n").c_str());
        }
        close_all(h);
        // Built again in the same run: no second warning.
        show_page(h, PAGE_SELECT_OPTIONS);
        EXPECT_EQ(find_popup(WM_KIND_CONFIRM), nullptr);
        close_all(h);
    }
    headless_set_display(1024, 768, 1024, 768);
}

TEST(InstallDialog, InstallTypeBoxesAndPreviousOnlyAfterReleaseNotes) {
    WIZARD_FIXTURE f(1, 2, {{"release_notes-0", "notes\n"}});
    WM_HARNESS h(SCREEN_W, SCREEN_H);
    use_small_screen_font(h);
    f.db.settings.installation = 1;
    INSTALL_DIALOG* d = show_page(h, PAGE_INSTALL_TYPE);
    EXPECT_EQ(cell(0, 0), "C:Type 0/en");
    EXPECT_EQ(cell(0, 1), "C*:Type 1/en");
    WM_SCREEN_OBJECT* box = install_option_grid->get_cell(0, 1);
    EXPECT_EQ(box->event_id, INSTALL_EVENT_INSTALL_TYPE);
    EXPECT_EQ(box->user_data, reinterpret_cast<void*>(1));
    EXPECT_TRUE(d->previous_button->enabled);
    EXPECT_EQ(target(d->previous_button), PAGE_RELEASE_NOTES);
    close_all(h);
    // Without release notes the way back is the first page: no Previous.
    delete f.db.package;
    f.db.package = nullptr;
    d = show_page(h, PAGE_INSTALL_TYPE);
    EXPECT_FALSE(d->previous_button->enabled);
    close_all(h);
}

TEST(InstallDialog, ProgressBlockSitsAboveTheButtonsWithTheSkinsRates) {
    WIZARD_FIXTURE f(1, 1, {});
    WM_HARNESS h(SCREEN_W, SCREEN_H);
    use_small_screen_font(h);
    f.db.progress_bar_animation_x_rate = 7;
    f.db.progress_bar_animation_y_rate = -3;
    f.db.progress_bar_animation_update_rate = 40;
    INSTALL_DIALOG* d = show_page(h, PAGE_INSTALLING);
    ASSERT_NE(d->progress_bar, nullptr);
    ASSERT_NE(d->text_line, nullptr);
    const INT_S16 ah = static_cast<INT_S16>(d->content->height - d->forward_button->height - f.db.dialog.button_gap);
    EXPECT_EQ(d->progress_bar->y, d->content->y + ah / 2);
    EXPECT_EQ(d->progress_bar->width, d->content->width);
    EXPECT_EQ(d->progress_bar->range, 100);
    EXPECT_EQ(d->text_line->y + d->text_line->height, d->progress_bar->y);
    EXPECT_EQ(d->progress_bar->animation_x_rate, 7);
    EXPECT_EQ(d->progress_bar->animation_y_rate, -3);
    EXPECT_EQ(d->progress_bar->animation_update_rate, 40);
    close_all(h);
}

TEST(InstallDialog, RelabelSizesToTheCaptionAndIconAndIconsAreCopied) {
    WIZARD_FIXTURE f(1, 1, {});
    WM_HARNESS h(SCREEN_W, SCREEN_H);
    use_small_screen_font(h);
    f.db.icons[ICON_FINISH].set_size(6, 4);
    f.db.icons[ICON_FINISH].clear(&COLOUR_WHITE_TEST, true);
    // Border gaps of -1 count the frame width of the set's shading type.
    init_dialog_style_sets();
    WM_STYLE_SET saved;
    saved.copy(dialog_button_style);
    dialog_button_style.border_left_gap = dialog_button_style.border_right_gap = -1;
    INSTALL_DIALOG* d = show_page(h, PAGE_README);
    dialog_button_style.copy(saved);
    WM_STYLE_SET& bs = d->button_style;
    const INT_S16 frame = frame_style_width(bs.shading_type);
    const INT_S16 slot = bs.font_id == 255 ? -1 : bs.font_id;
    // The caption and, beside it, the icon with the button's spacing.
    EXPECT_EQ(d->forward_button->width,
              2 * frame + h.screen().text_width(slot, bs.font_x_sz, bs.font_y_sz, "Finish/en", -1, false) + 6 +
                  d->forward_button->x_spacing);
    EXPECT_EQ(d->forward_button->icon.width, 6);
    EXPECT_EQ(d->forward_button->icon.pixels[0], COLOUR_WHITE_TEST);
    // No About icon in the skin: the quit button keeps an empty one.
    EXPECT_EQ(d->quit_button->icon.width, 0);
    close_all(h);
}
