/*
 * Puts a loaded design (`WM_PTM_APP_INFO`) to work at run time. `apply` installs the page-name
 * lookup and the title, picks or creates the `WM_SYSTEM`, and copies the design's frame, menu,
 * list-box and dialog settings into the toolkit's globals. `show_logo` records the hook and the
 * design in globals, then either runs the logo splash or places the screens at once. The splash's
 * done callback, `ptm_logo_finished`, leads to `ptm_place_screens`, which fits each screen to its
 * design area and calls the hook. The file also covers window opening and full-screen toggling,
 * page lookup by id and area, and rescaling a design to a new size.
 */
#include "page_tool/runtime.h"

#include "controls/button.h"
#include "controls/dialog.h"
#include "controls/dialog_effect.h"
#include "controls/list_box.h"
#include "controls/menu.h"
#include "foundation/folder.h"
#include "foundation/translation.h"
#include "page_tool/app_info.h"
#include "page_tool/object_info.h"
#include "platform/app_description.h"
#include "window/main_window.h"
#include "wm/page_history.h"
#include "wm/splash.h"
#include "wm/wm_system.h"

#include <cstring>
#include <new>

INT_U8 ptm_logo_shown = 0;
PTM_LOGO_DONE_HOOK ptm_logo_done_hook = nullptr;
WM_PTM_APP_INFO* ptm_logo_design = nullptr;
INT_S16 toolkit_short_setting = 200;

namespace {

// The translated title the application description points at.
char app_name_buffer[256];

const char* title_or_empty(const char* title) { return title ? title : ""; }

INT_S16 scaled(INT_S16 value, INT_S32 to, INT_S32 from) {
    // The product is formed in 32 bits before dividing, so 300 × 1600 / 800 gives 600 without
    // 16-bit overflow; the result is truncated.
    return static_cast<INT_S16>(static_cast<INT_S32>(value) * to / from);
}

const char* lookup_page_name(WM_PTM_APP_INFO* info, INT_U32 page_id, INT_S16 area) {
    return info->get_page_name(page_id, area);
}

}  // namespace

WM_SYSTEM* WM_PTM_APP_INFO::apply(WM_SYSTEM* system) {
    if (!loaded) return nullptr;
    page_name_lookup = lookup_page_name;
    if (title) {
        // The translated title is copied, at most 255 characters and always terminated, into a
        // static buffer, because `APP_DESCRIPTION` keeps only the pointer.
        std::strncpy(app_name_buffer, translate(title), sizeof app_name_buffer - 1);
        app_name_buffer[sizeof app_name_buffer - 1] = '\0';
        APP_DESCRIPTION.app_name = app_name_buffer;
    }
    // A system passed in replaces the current one; otherwise an existing manager is kept, and a
    // new one with one screen per area is made only when there is none.
    if (system) {
        window_manager = system;
    } else if (!window_manager) {
        window_manager = new (std::nothrow) WM_SYSTEM(static_cast<INT_S16>(area_count), -1);
    }

    ::toolkit_short_setting = toolkit_short_setting;
    ::default_frame_style = default_frame_style;
    // The design's frame colours go to differently named toolkit globals: `frame_line_colour`
    // becomes `outline_colour`, and `frame_border_colour` becomes the global `frame_line_colour`.
    frame_dark_colour = frame_shadow_colour;
    frame_light_colour = frame_highlight_colour;
    outline_colour = frame_line_colour;
    ::frame_line_colour = frame_border_colour;
    if (window_manager) {
        window_manager->fade_in_first_page = first_page_fade;
        window_manager->transition_duration = transition_duration;
    }
    menu_auto_mode_override = menu_auto_mode;
    menu_default_effect = menu_effect;
    list_box_default_effect = list_box_effect;

    button_hint_style.copy(button_hint_style_set);
    button_hint_style_ready = 1;
    dialog_effect_defaults = dialog_effect;
    init_dialog_style_sets();
    dialog_background_style.copy(dialog_background_style_set);
    init_dialog_style_sets();
    dialog_title_style.copy(dialog_title_style_set);
    init_dialog_style_sets();
    dialog_button_style.copy(button_style_set);

    ::dialog_grey_background = dialog_grey_background;
    ::dialog_darken_background = dialog_darken_background;
    ::dialog_solid_drag = dialog_solid_drag;
    dialog_draggable_default = dialog_draggable;
    return window_manager;
}

void WM_PTM_APP_INFO::show_logo(PTM_LOGO_DONE_HOOK hook) {
    ptm_logo_done_hook = hook;
    ptm_logo_design = this;
    // Without a hook, with the logo off, or after it was already shown, the splash is skipped and
    // a loaded design's screens are placed directly. The hook and design are still stored first,
    // so `ptm_place_screens` uses them.
    if (!hook || !logo_enabled || ptm_logo_shown) {
        if (loaded) ptm_place_screens();
        return;
    }
    FOLDER folder;
    folder.set("$DATA/images", false, nullptr);
    // The logo is looked for under "$DATA/images" first and taken from "$appdata" otherwise.
    if (!folder.file_exists("logo")) folder.set("$appdata", false, nullptr);
    // Set before the splash starts, so a second call does not show it again.
    ptm_logo_shown = 1;
    splash_show_image(window_manager, &folder, "logo", ptm_logo_finished, 2, 1500, 1500, true);
}

bool WM_PTM_APP_INFO::set_display_mode() {
    if (!loaded) return false;
    const bool opened = open_window(translate(title_or_empty(title)), width, height, full_screen, 0);
    if (window_manager) {
        // The first screen is redrawn, and the backdrop is resized to the window and cleared to
        // the design's background, even when `open_window` failed.
        if (window_manager->screens && window_manager->screens[0]) window_manager->screens[0]->invalidate_screen();
        IMAGE& backdrop = window_manager->window_images[0];
        backdrop.set_size(get_screen_width(0), get_screen_height(0));
        backdrop.clear_clip_area(&background_colour);
    }
    return opened;
}

bool WM_PTM_APP_INFO::toggle_full_screen() {
    if (!loaded) return false;
    const INT_U8 other = full_screen ? 0 : 1;
    // With no graphics open, only the flag flips, and it takes effect at the next open.
    if (!graphics_open(0)) {
        full_screen = other;
        return true;
    }
    if (open_window(title_or_empty(title), width, height, other, 0)) {
        full_screen = other;
        return true;
    }
    // If the switch fails, the window is reopened in the mode it had and false is returned.
    open_window(title_or_empty(title), width, height, full_screen, 0);
    return false;
}

WM_PTM_PAGE_INFO* WM_PTM_APP_INFO::find_page(INT_U32 page_id, INT_S16 area) {
    INT_S32 index = area;
    // An area of -1 means the current area, taken from this design's window manager or else from
    // `wm_system`.
    if (area == -1) index = window_manager ? window_manager->current_index : wm_system ? wm_system->current_index : -1;
    if (index < 0 || index >= area_count || !areas) return nullptr;
    WM_PTM_AREA_INFO& a = areas[index];
    for (INT_S32 i = 0; i < a.page_count; ++i) {
        if (a.pages[i].page_id == page_id) return &a.pages[i];
    }
    return nullptr;
}

INT_U32 WM_PTM_APP_INFO::get_page_setting(INT_U32 page_id, INT_S16 area) {
    const WM_PTM_PAGE_INFO* page = find_page(page_id, area);
    // A page setting of 0, or an unknown page, gives `default_page_setting`.
    return page && page->page_setting != 0 ? page->page_setting : default_page_setting;
}

const char* WM_PTM_APP_INFO::get_page_name(INT_U32 page_id, INT_S16 area) {
    const WM_PTM_PAGE_INFO* page = find_page(page_id, area);
    return page ? page->name : nullptr;
}

void WM_PTM_APP_INFO::rescale(INT_S16 new_width, INT_S16 new_height, bool scale_contents) {
    if (!loaded) return;
    // A width or height of -1 means the desktop's size.
    if (new_width == -1) new_width = static_cast<INT_S16>(get_desktop_width());
    if (new_height == -1) new_height = static_cast<INT_S16>(get_desktop_height());
    // A design of no size has nothing to scale from: only the size is taken.
    if (scale_contents && width != 0 && height != 0) {
        for (INT_S32 a = 0; a < area_count; ++a) {
            WM_PTM_AREA_INFO& area = areas[a];
            area.x = scaled(area.x, new_width, width);
            area.y = scaled(area.y, new_height, height);
            area.width = scaled(area.width, new_width, width);
            area.height = scaled(area.height, new_height, height);
            for (INT_S32 p = 0; p < area.page_count; ++p) {
                WM_PTM_PAGE_INFO& page = area.pages[p];
                // Objects scale against the design's old `width` and `height`, which are replaced
                // only after all loops. For 800×600 to 1600×1200, an object at x 100 moves to 200.
                for (INT_S32 o = 0; o < page.object_count; ++o) page.objects[o].rescale(this, new_width, new_height);
            }
        }
        for (INT_S32 s = 0; s < style_set_count; ++s) {
            if (style_sets[s]) style_sets[s]->rescale(width, height, new_width, new_height);
        }
    }
    width = new_width;
    height = new_height;
}

void WM_PTM_OBJECT_INFO::rescale(const WM_PTM_APP_INFO* app, INT_S16 new_width, INT_S16 new_height) {
    // A zero-size design gives no scale factor, so nothing changes.
    if (!app || app->width == 0 || app->height == 0) return;
    x = scaled(x, new_width, app->width);
    y = scaled(y, new_height, app->height);
    width = scaled(width, new_width, app->width);
    height = scaled(height, new_height, app->height);
    // Children are scaled the same way, all the way down the tree.
    for (INT_S32 i = 0; i < child_count; ++i) children[i].rescale(app, new_width, new_height);
}

int ptm_place_screens() {
    WM_PTM_APP_INFO* design = ptm_logo_design;
    if (design && design->window_manager) {
        INT_S16 dx = 0, dy = 0;
        if (graphics_open(0)) {
            // Centres the design in the window; a 1024-wide screen with an 800-wide design gives
            // dx = 112. With no graphics open the offset stays 0.
            dx = static_cast<INT_S16>((get_screen_width(0) - design->width) / 2);
            dy = static_cast<INT_S16>((get_screen_height(0) - design->height) / 2);
        }
        WM_SYSTEM* system = design->window_manager;
        // Areas and screens are paired by index, up to the smaller of the two counts.
        for (INT_S32 i = 0; i < design->area_count && i < system->screen_count; ++i) {
            const WM_PTM_AREA_INFO& area = design->areas[i];
            WM_MANAGER* screen = system->screens[i];
            screen->move_to(static_cast<INT_S16>(area.x + dx), static_cast<INT_S16>(area.y + dy));
            screen->resize(area.width, area.height, true);
        }
    }
    // The hook is called even when there is no design or window manager.
    if (ptm_logo_done_hook) ptm_logo_done_hook();
    return WM_RESULT_CROSS_FADE;
}

int ptm_logo_finished() {
    // A design that is missing or not loaded places nothing and does not call the hook.
    if (!ptm_logo_design || !ptm_logo_design->loaded) return WM_RESULT_NONE;
    return ptm_place_screens();
}
