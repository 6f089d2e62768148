/*
 * Holds the program's one design object and the globals that point at it. The constructor
 * registers the instance in ptm_app_info and ptm_object_app_info. The destructor deletes the held
 * window manager and unregisters the instance. clear frees every list and the title through the
 * clear_* methods, then set_defaults restores the design's default settings. The constructor calls
 * clear as well, so a new instance and a cleared one start from the same settings.
 */
#include "page_tool/app_info.h"

#include "foundation/error_report.h"
#include "controls/list_box.h"
#include "controls/menu.h"
#include "foundation/owned_text.h"
#include "page_tool/design_io.h"
#include "page_tool/runtime.h"
#include "wm/wm_system.h"

// Set by the constructor and reset by the destructor; a non-null value at construction is fatal.
WM_PTM_APP_INFO* ptm_app_info = nullptr;
WM_PTM_APP_INFO* ptm_object_app_info = nullptr;
INT_U16 ptm_design_version = PTM_DESIGN_VERSION;
PTM_PROGRESS_HOOK ptm_progress_hook = nullptr;
PTR_INT_CAST ptm_progress_hook_data = 0;


namespace {

const INT_S32 FATAL_TWO_PAGE_TOOL_MANAGERS = 108;

} // namespace

WM_PTM_APP_INFO::WM_PTM_APP_INFO()
    : title(nullptr), areas(nullptr), area_count(0), style_sets(nullptr), style_set_count(0), fonts(nullptr),
      font_count(0), colours(nullptr), colour_count(0), images(nullptr), image_count(0), constants(nullptr),
      constant_count(0), dialogs(nullptr), dialog_count(0), loaded(0), window_manager(nullptr) {
    // The initialiser list has set every list pointer to null and every count to zero, so the list
    // clears that clear runs find nothing to free.
    clear();
    // The fatal error is raised before this instance could replace the registered one.
    if (ptm_app_info) fatal_error(FATAL_TWO_PAGE_TOOL_MANAGERS, nullptr);
    ptm_app_info = this;
    ptm_object_app_info = this;
}

WM_PTM_APP_INFO::~WM_PTM_APP_INFO() {
    delete window_manager;
    window_manager = nullptr;
    // ptm_logo_design is cleared as well when it names this design, so it never points at a
    // destroyed object.
    if (ptm_logo_design == this) ptm_logo_design = nullptr;
    if (ptm_app_info == this) {
        ptm_app_info = nullptr;
        // Both globals end up null; neither is touched when this instance was not the registered
        // one.
        ptm_object_app_info = ptm_app_info;
    }
    // The lists and title are freed only after the window manager is deleted and the globals are
    // reset.
    clear();
}

void WM_PTM_APP_INFO::clear() {
    clear_areas();
    clear_style_sets();
    clear_fonts();
    clear_colours();
    clear_images();
    clear_constants();
    clear_dialogs();
    text_free(title);
    title = nullptr;
    // Defaults are applied last, so a cleared design matches a new one.
    set_defaults();
}

void WM_PTM_APP_INFO::set_defaults() {
    width = 800;
    height = 600;
    full_screen = 0;
    logo_enabled = 0;
    app_switch_1 = 1;
    app_switch_2 = 1;
    // Each default colour here has 0xFF in its top byte.
    background_colour = 0xFFC0C0C0;
    toolkit_short_setting = 200;
    default_frame_style = 6;
    frame_shadow_colour = 0xFF808080;
    frame_highlight_colour = 0xFFFFFFFF;
    frame_line_colour = 0xFF000000;
    frame_border_colour = 0xFFFFFF00;
    first_page_fade = 0;
    transition_duration = 700;
    default_page_setting = 10;
    menu_auto_mode = 0;
    menu_effect = menu_default_effect;
    list_box_effect = list_box_default_effect;
    dialog_effect = dialog_effect_defaults;
    dialog_grey_background = 1;
    dialog_darken_background = 0;
    dialog_solid_drag = 1;
    dialog_draggable = 1;

    // Only these style-set fields have design defaults; the rest stay.
    button_hint_style_set.shading_type = 3;
    button_hint_style_set.fg_colour = 0xFF000000;
    button_hint_style_set.bg_colour = 0xFFFFD000;
    button_hint_style_set.fading_colour = 0xFFFF0000;
    button_hint_style_set.shading_flags = 15;
    button_hint_style_set.drawing_flags =
        ssf_draw_border | ssf_indent_border | ssf_hfading | ssf_use_text_colour_for_outline;
    dialog_background_style_set.fg_colour = 0xFF0000FF;
    dialog_background_style_set.bg_colour = 0xFFC0C0C0;
    dialog_title_style_set.fg_colour = 0xFF000000;
    dialog_title_style_set.bg_colour = 0xFFFF0000;
    button_style_set.fg_colour = 0xFF000000;
    button_style_set.bg_colour = 0xFFC0C0C0;
    button_style_set.highlight_colour = 0xFFFF0000;
    button_style_set.highlight_text_colour = 0xFF000000;
    button_style_set.drawing_flags = ssf_draw_border;
}

void WM_PTM_APP_INFO::set_title(const char* text) { ptm_replace_text(&title, text); }
