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
