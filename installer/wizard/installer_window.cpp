/*
 * Fills the engine's window and dialog hook tables with this file's functions, so the engine
 * reaches the interactive installer only through those pointers. The hooks draw the fixed-size
 * start and closing pictures, open the wizard's window at the database's size, run one
 * window-manager frame with a frame-rate overlay, present the screen, and tell whether a question
 * box is open. missing_fonts gathers the fonts that the screen and the skin's style sets need and
 * reports those that have no font entry. The state these functions share is the window manager and
 * the frame colours that open_wizard_window sets.
 */
#include "wizard/installer_window.h"

#include "controls/button.h"
#include "controls/dialog.h"
#include "engine/database.h"
#include "engine/install_worker.h"
#include "engine/package_loading.h"
#include "graphics/about_text.h"
#include "graphics/font.h"
#include "graphics/system_font.h"
#include "platform/window_procedure.h"
#include "window/main_window.h"
#include "wizard/install_events.h"
#include "wizard/install_page.h"
#include "wm/wm_system.h"

#include <string>

WM_SYSTEM* installer_wm_system = nullptr;

namespace {

const INT_S16 PICTURE_WIDTH = 353;
const INT_S16 PICTURE_HEIGHT = 143;

void show_picture(const char* text) {
    IMAGE picture;
    make_start_picture(&picture, text);
    show_please_wait(&picture);
}

void show_start_picture() { show_picture("Starting the installer..."); }
void show_closing_picture() { show_picture("Closing the installer..."); }
void close_window() { close_graphics(0); }

// Returns false when there is no window manager or when its frame reports a quit, which tells the
// caller to stop looping.
bool update_frame() {
    if (!wm_system) return false;
    return wm_system->update_frame(false) != WM_RESULT_QUIT;
}

void draw_frame_rate() {
    IMAGE* screen = get_screen_image(0);
    if (!screen || screen->width <= 0) return;
    COLOUR white = 0xFFFFFFFF;
    // The text sits 10 pixels above the bottom edge; for example, a height of 600 with a font
    // height of 16 gives a top of 574.
    INT_S16 top = static_cast<INT_S16>(screen->height - 10 - screen->font_height);
    screen->draw_text(0, top, &white, nullptr, nullptr, -1, -1, -1, frame_rate_text(nullptr), 0, -1, false);
    // Shown now, and drawn over afresh next frame, so that a changed rate
    // never lands on the old one.
    INT_S16 bottom = static_cast<INT_S16>(top + screen->font_height + 4);
    screen->add_dirty(0, top, static_cast<INT_S16>(screen->width - 1), bottom);
    if (wm_system && wm_system->current_screen)
        wm_system->current_screen->invalidate_rect(0, top, static_cast<INT_S16>(screen->width - 1), bottom);
}

void present() { swap_screens(-1); }

void open_wizard(DATABASE* db, bool splash_window_open) { open_wizard_window(db, splash_window_open); }
void open_about(DATABASE* db) { open_install_about_box(db); }

// Installing pauses while a question waits for its answer.
bool question_open(INSTALL_DIALOG*) {
    WM_SCREEN_OBJECT* top = find_popup(0);
    return top && (top->kind_mask & WM_KIND_CONFIRM);
}

// A close request asks; the end of the session is only told.
bool close_request(INT_S32 reason) {
    // Reason 0 is a close request, and the result is whatever the quit question returns; any other
    // reason lets the close go through.
    if (reason == 0) return show_quit_confirm();
    return true;
}

// The built-in slot a style set draws with; its font 255 is the screen's.
INT_S32 style_font_slot(const WM_STYLE_SET& style) {
    return style.font_id == 255 ? FONT_DEFAULT_SLOT : style.font_id;
}

// Returns an empty string when the font system has not started or every needed slot has a font;
// otherwise it returns one message that names each missing font and its family.
std::string missing_fonts(DATABASE* db) {
    if (!font_system_started()) return "";
    // The screen's own font, then every font the skin's style sets name.
    bool needed[BUILTIN_FONT_COUNT] = {};
    needed[FONT_DEFAULT_SLOT] = true;
    for (INT_S32 i = 0; i < DATABASE_STYLE_SET_COUNT; ++i) {
        INT_S32 slot = style_font_slot(*db->style_set(i));
        // Slots at or beyond the built-in count have no built-in font to check, so they are
        // skipped.
        if (slot < BUILTIN_FONT_COUNT) needed[slot] = true;
    }
    for (const WM_STYLE_SET* style :
         {&dialog_background_style, &dialog_title_style, &dialog_button_style, &button_hint_style}) {
        INT_S32 slot = style_font_slot(*style);
        if (slot < BUILTIN_FONT_COUNT) needed[slot] = true;
    }
    std::string fonts, families;
    for (INT_S32 slot = 0; slot < BUILTIN_FONT_COUNT; ++slot) {
        // A needed slot that already has a font entry adds nothing to the message.
        if (!needed[slot] || font_entry_for_text(static_cast<INT_S8>(slot))) continue;
        const INT_U8 index = static_cast<INT_U8>(slot);
        fonts += std::string(fonts.empty() ? "" : ", ") + "\"" + builtin_font_display_name(index) + "\" (" +
                 builtin_font_file_name(index) + ")";
        const std::string family = builtin_font_family(slot);
        // Both sides are wrapped in ", " so that only whole names match: ", Sans, " is not found
        // in ", Sans Mono, ", so "Sans" is still appended.
        if ((", " + families + ", ").find(", " + family + ", ") == std::string::npos)
            families += (families.empty() ? "" : ", ") + family;
    }
    if (fonts.empty()) return "";
    return "no font for the installer's window: none for " + fonts +
           " beside the program, in its package or among the system's fonts; install fonts (such as " + families +
           "), or use -a to install without a window";
}

const char* chosen_language_text(DATABASE* db, INT_S32 slot) {
    INT_S16 i = db->settings.language;
    // Gives empty text when there is no language table or the chosen index is out of range, so the
    // window title falls back to empty.
    if (!db->languages || i < 0 || i >= db->language_count) return "";
    return db->languages[i].text[slot];
}

} // namespace

void make_start_picture(IMAGE* image, const char* text) {
    image->set_size(PICTURE_WIDTH, PICTURE_HEIGHT);
    // A deep blue band fading down, a light rule and the text centred.
    for (INT_S16 row = 0; row < PICTURE_HEIGHT; ++row) {
        // Each row's shade rises from 0x30 at row 0 to 0x6F at row 142 (0x30 + 142*64/143). Row 0
        // then has red 0x10, green 0x18 and blue 0x70.
        INT_U32 shade = 0x30 + static_cast<INT_U32>(row) * 0x40 / PICTURE_HEIGHT;
        COLOUR colour = 0xFF000000u | (shade / 3) << 16 | (shade / 2) << 8 | (shade + 0x40);
        image->fill_rect(0, row, PICTURE_WIDTH - 1, row, &colour, false);
    }
    COLOUR rule = 0xFF8FB8F0;
    // The rule is two pixels tall, on rows 103 and 104, and runs from x 24 to x 328.
    image->fill_rect(24, PICTURE_HEIGHT - 40, PICTURE_WIDTH - 25, PICTURE_HEIGHT - 39, &rule, false);
    COLOUR ink = 0xFFFFFFFF;
    // The text box is inset 8 pixels and ends at row 95, above the rule.
    image->draw_text_box(8, 8, PICTURE_WIDTH - 9, PICTURE_HEIGHT - 48, &ink, nullptr, nullptr, 8, 20, 20, text, 0x01);
}

void open_wizard_window(DATABASE* db, bool splash_window_open) {
    // The splash window is reused only when its screen already matches the database's window size;
    // otherwise graphics are closed and reopened with the database's mode.
    bool keep_splash = splash_window_open && get_screen_width(0) == db->window.width &&
                       get_screen_height(0) == db->window.height;
    if (!keep_splash) {
        close_graphics(0);
        SCREEN_MODE mode = {chosen_language_text(db, INSTALLER_TITLE),
                            db->window.width,
                            db->window.height,
                            db->window.fullscreen,
                            db->dialog.width,
                            -1,
                            db->dialog.height,
                            -1,
                            0,
                            -1,
                            -1};
        OpenGraphics(&mode, 0);
    }
    // A window manager is made only when none exists yet.
    if (!wm_system) installer_wm_system = new WM_SYSTEM(1, -1);
    WM_SYSTEM* system = wm_system;
    system->current_screen->resize(db->window.width, db->window.height, true);
    add_install_page(system);
    system->fade_in_first_page = 1;
    set_close_request_handler(close_request);
    // Frames take their shades from each object's own colour.
    frame_dark_colour = COLOUR_INVISIBLE;
    frame_light_colour = COLOUR_INVISIBLE;
}

// Only writes function pointers into the two global tables, so calling it again writes the same
// values.
void install_wizard_hooks() {
    INSTALLER_WINDOW_HOOKS& w = installer_window_hooks;
    w.show_start_picture = show_start_picture;
    w.close_graphics = close_window;
    w.open_wizard = open_wizard;
    w.update_frame = update_frame;
    w.draw_frame_rate = draw_frame_rate;
    w.open_about_box = open_about;
    w.present = present;
    w.show_closing_picture = show_closing_picture;
    w.missing_fonts = missing_fonts;
    INSTALL_DIALOG_HOOKS& d = install_dialog_hooks;
    d.question_open = question_open;
    d.progress = install_dialog_progress;
    d.finished = install_dialog_finished;
    d.copy_error = show_copy_error_question;
    d.path_error = show_path_error_box;
}
