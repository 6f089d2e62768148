/*
 * WM_DIALOG is a movable window: an optional title script and a content manager are placed inside
 * the gaps of the background style, and add_child forwards into the content manager. Opening and
 * closing run an effect. set_alpha picks an alpha target, start_slide picks the
 * slide_from/slide_to ends, and update() interpolates both from frame_tick on every second call,
 * hiding the dialog once a close reaches its end. process_input handles clicks outside, dragging
 * by the title or by bare background, and the children's close results. draw() optionally greys or
 * darkens the whole screen, clips to where the dialog may show, and blends a translucent dialog
 * over the pixels it covers. The globals below set defaults shared by all dialogs.
 */
#include "controls/dialog.h"

#include "controls/grid.h"
#include "controls/script.h"
#include "foundation/error_report.h"
#include "foundation/folder.h"
#include "graphics/clip_scope.h"
#include "wm/dirty_rects.h"
#include "wm/frames.h"
#include "wm/object_list.h"
#include "wm/wm_platform.h"

#include <initializer_list>
#include <new>

// The three default style sets are filled once by init_dialog_style_sets, and each constructor
// copies them into its own dialog.
WM_STYLE_SET dialog_background_style;
WM_STYLE_SET dialog_title_style;
WM_STYLE_SET dialog_button_style;
// Guard flag for init_dialog_style_sets; reset_dialog_globals does not clear it.
INT_U8 dialog_style_sets_ready = 0;
// Copied into each new dialog's draggable field by layout().
INT_U8 dialog_draggable_default = 1;
// Non-zero drags the dialog itself; zero drags an XOR outline and moves the dialog on release.
INT_U8 dialog_solid_drag = 1;
// This flag and the next treat the whole screen behind any open dialog that is not a floating
// menu.
INT_U8 dialog_grey_background = 0;
INT_U8 dialog_darken_background = 0;
// The centring area is used only when all four edges differ from -1.
INT_S16 dialog_centre_left = -1;
INT_S16 dialog_centre_top = -1;
INT_S16 dialog_centre_right = -1;
INT_S16 dialog_centre_bottom = -1;
// Set while a dialog passes input to its children and restored afterwards, so nested dialogs leave
// the outer one current.
WM_DIALOG* current_dialog = nullptr;

void init_dialog_style_sets() {
    if (dialog_style_sets_ready) return;
    dialog_style_sets_ready = 1;

    dialog_background_style.fg_colour = 0xFF0000FF;
    dialog_background_style.bg_colour = 0xFFC0C0C0;
    dialog_background_style.shading_type = 4;
    // Clears bits 4–7, which draw_content reads as the rounded corners, so the default background
    // has none; the button style sets all four below.
    dialog_background_style.shading_flags &= static_cast<INT_U16>(~0xF0u);

    dialog_title_style.fg_colour = 0xFF000000;
    dialog_title_style.bg_colour = 0xFFFF0000;
    dialog_title_style.shading_type = 4;

    dialog_button_style.fg_colour = 0xFF000000;
    dialog_button_style.bg_colour = 0xFFC0C0C0;
    dialog_button_style.highlight_colour = 0xFFFF0000;
    dialog_button_style.highlight_text_colour = 0xFF000000;
    dialog_button_style.drawing_flags = ssf_draw_border;
    dialog_button_style.shading_flags |= 0xF0;
    // Each border gap of the button style is widened by 5.
    dialog_button_style.border_left_gap += 5;
    dialog_button_style.border_right_gap += 5;
    dialog_button_style.border_top_gap += 5;
    dialog_button_style.border_bottom_gap += 5;
    dialog_button_style.shading_type = 4;
}

// Restores the tunables and the effect defaults and forgets the current dialog. The style sets
// keep their values because dialog_style_sets_ready stays set.
void reset_dialog_globals() {
    dialog_draggable_default = 1;
    dialog_solid_drag = 1;
    dialog_grey_background = 0;
    dialog_darken_background = 0;
    dialog_centre_left = dialog_centre_top = dialog_centre_right = dialog_centre_bottom = -1;
    current_dialog = nullptr;
    dialog_effect_defaults = DIALOG_EFFECT{0x047C, 300, 1000, 0xC0};
}

namespace {

// Error code passed to fatal_error when the title cannot be allocated.
const INT_S32 FATAL_DIALOG_TITLE_MEMORY = 0x63;

// Bit 0 of the mouse button state is read as the left button.
bool left_button_down() { return (wm_mouse_buttons() & 0x1) != 0; }

bool has_alpha(COLOUR c) { return !colour_is_invisible(c); }

// close_dialogs closes each dialog through here. A dialog that is already
// hidden has no close effect left to end it, so it leaves the list at once;
// one that is sliding out is marked to be removed when it gets there.
void close_with_removal(WM_SCREEN_OBJECT* object, bool skip) {
    // The skip flag makes close() jump to its end without a slide.
    WM_DIALOG* dialog = static_cast<WM_DIALOG*>(object);
    dialog->skip_effect = skip ? 1 : 0;
    // popup_list_remove reports whether the dialog was listed. Only then is it hidden (persistent
    // dialogs, kept for reuse) or deleted.
    if (!dialog->visible && !dialog->dragging) {
        dialog->skip_effect = 0;
        if (popup_list_remove(dialog)) {
            if (dialog->persistent)
                dialog->hide(false, false);
            else
                delete dialog;
        }
        return;
    }
    // Removal is requested, so update() returns WM_RESULT_CLOSE when the close effect ends.
    dialog->close(true);
}

// Copies a colour over a style colour when it has alpha.
void take_colour(COLOUR* into, const COLOUR* colour) {
    // A null colour, or one without alpha, leaves the style's colour in place.
    if (colour && has_alpha(*colour)) *into = *colour;
}

} // namespace

// The comma expression fills the default sets before the base constructor reads the default
// background's visibility.
WM_DIALOG::WM_DIALOG(INT_S16 at_x, INT_S16 at_y, INT_S16 w, INT_S16 h, const char* title_text,
                     WM_STYLE_SET* background, WM_STYLE_SET* title_set, WM_STYLE_SET* button_set,
                     const DIALOG_EFFECT* effect_settings)
    : WM_SCREEN_OBJECT((background ? background : (init_dialog_style_sets(), &dialog_background_style))->visible != 0,
                       nullptr, 0, nullptr) {
    // image is the buffer draw() uses to blend a translucent dialog.
    image.init(-1, -1);
    init_dialog_style_sets();
    background_style.copy(background ? *background : dialog_background_style);
    title_style.copy(title_set ? *title_set : dialog_title_style);
    button_style.copy(button_set ? *button_set : dialog_button_style);
    layout(at_x, at_y, w, h, title_text, effect_settings);
    // A skin is taken only for a non-empty file name: frame 0 of an already loaded style,
    // otherwise a load from the style's path.
    if (background_style.image_filename && background_style.image_filename[0]) {
        if (background_style.has_images()) {
            if (background_style.frames[0]) background_frame.copy(*background_style.frames[0]);
        } else {
            background_frame.load(background_style.image_path, background_style.image_filename, 0);
        }
    }
}

WM_DIALOG::WM_DIALOG(INT_S16 at_x, INT_S16 at_y, INT_S16 w, INT_S16 h, const char* title_text,
                     const COLOUR* body_background, const COLOUR* body_text, const COLOUR* title_background,
                     const COLOUR* title_text_colour, const COLOUR* button_background, const COLOUR* button_text,
                     const COLOUR* button_highlight, const COLOUR* button_highlight_text, INT_U8 is_visible,
                     const DIALOG_EFFECT* effect_settings)
    : WM_DIALOG(WM_DIALOG_SETTINGS{at_x, at_y, w, h, title_text, body_background, body_text, title_background,
                                   title_text_colour, button_background, button_text, button_highlight,
                                   button_highlight_text, is_visible, effect_settings}) {}

// Starts from the default sets and overrides only the colours given with alpha. Unlike the style
// constructor, it loads no background skin.
WM_DIALOG::WM_DIALOG(const WM_DIALOG_SETTINGS& settings)
    : WM_SCREEN_OBJECT(settings.visible != 0, nullptr, 0, nullptr) {
    image.init(-1, -1);
    init_dialog_style_sets();
    background_style.copy(dialog_background_style);
    title_style.copy(dialog_title_style);
    button_style.copy(dialog_button_style);
    take_colour(&background_style.bg_colour, settings.body_background);
    take_colour(&background_style.fg_colour, settings.body_text);
    take_colour(&title_style.bg_colour, settings.title_background);
    take_colour(&title_style.fg_colour, settings.title_text_colour);
    take_colour(&button_style.bg_colour, settings.button_background);
    take_colour(&button_style.fg_colour, settings.button_text);
    take_colour(&button_style.highlight_colour, settings.button_highlight);
    take_colour(&button_style.highlight_text_colour, settings.button_highlight_text);
    layout(settings.x, settings.y, settings.width, settings.height, settings.title_text, settings.effect_settings);
}

WM_DIALOG::~WM_DIALOG() {
    // The qualified call runs this class's hide, which ends a running effect and redraws a treated
    // background.
    WM_DIALOG::hide(false, false);
    image.set_size(-1, -1);
    background_frame.release();
    // Keeps the global from pointing at a deleted dialog.
    if (current_dialog == this) current_dialog = nullptr;
}

// ---- layout

void WM_DIALOG::layout(INT_S16 at_x, INT_S16 at_y, INT_S16 w, INT_S16 h, const char* title_text,
                       const DIALOG_EFFECT* effect_settings) {
    // The rectangle and the input state.
    x = at_x;
    y = at_y;
    width = w;
    height = h;
    // A new dialog starts with no drag, no pending click and no close-on-outside-click.
    dragging = discard_key_on_hide = close_on_click_outside = button_was_down = 0;
    // The no-drag rectangle stays off until all four edges are set, as is_drag_point requires.
    no_drag_left = no_drag_top = no_drag_right = no_drag_bottom = -1;

    // Centring.
    const bool area = dialog_centre_left != -1 && dialog_centre_top != -1 && dialog_centre_right != -1 &&
                      dialog_centre_bottom != -1;
    // For example, an area from 100 to 500 with w = 200 gives x = 100 + (400 - 200)/2 = 200;
    // without an area, a screen 640 wide gives (640 - 200)/2 = 220.
    if (at_x == -1)
        x = area ? static_cast<INT_S16>(dialog_centre_left + (dialog_centre_right - dialog_centre_left - w) / 2)
                 : static_cast<INT_S16>((wm_get_screen_width(0) - w) / 2);
    if (at_y == -1)
        y = area ? static_cast<INT_S16>(dialog_centre_top + (dialog_centre_bottom - dialog_centre_top - h) / 2)
                 : static_cast<INT_S16>((wm_get_screen_height(0) - h) / 2);

    // Dragging and the missing gaps.
    draggable = dialog_draggable_default;
    // Gaps left at -1 in this dialog's own style copy become concrete. The border gaps and the
    // cell top gap take the frame width; the other cell gaps take 0.
    const INT_S16 border = frame_width(background_style.shading_type);
    WM_STYLE_SET& s = background_style;
    for (INT_S16* gap : {&s.border_left_gap, &s.border_top_gap, &s.border_right_gap, &s.border_bottom_gap,
                         &s.cell_top_gap})
        if (*gap == -1) *gap = border;
    for (INT_S16* gap : {&s.cell_left_gap, &s.cell_right_gap, &s.cell_bottom_gap})
        if (*gap == -1) *gap = 0;

    // The title.
    if (title_text) {
        // The label takes its height from the text and the title font.
        title = new (std::nothrow) WM_SCRIPT(s.border_left_gap, s.border_top_gap, static_cast<INT_S16>(w - s.border_right_gap), -1,
                              &title_style, title_text);
        // A failed title allocation is fatal, since the layout below depends on the title's
        // height.
        if (!title) fatal_error(FATAL_DIALOG_TITLE_MEMORY, nullptr);
        // The base add_child is used because WM_DIALOG::add_child forwards into the content
        // manager, which does not exist yet.
        WM_SCREEN_OBJECT::add_child(title, true);
    }

    // The content container.
    content = new WM_MANAGER(true);
    // Sized after the title exists, because content_width/height and content_top subtract its
    // height.
    content->resize(content_width(), content_height(), true);
    content->move_to(static_cast<INT_S16>(s.border_left_gap + s.cell_left_gap), content_top());
    WM_SCREEN_OBJECT::add_child(content, true);

    // Effects.
    effect = effect_settings ? *effect_settings : dialog_effect_defaults;
    // alpha starts at 0 so that set_alpha(255) below fades in when the effect asks for it, and
    // otherwise jumps straight to opaque.
    remove_when_closed = alpha = skip_effect = 0;
    shown = 1;
    // Lets the first update() take an effect step.
    effect_step = 1;
    set_alpha(255);
    // Both slide ends sit at the current place until start_slide moves one of them out.
    settle();
    if (!skip_effect && (effect.flags & DIALOG_EFFECT_SLIDE_OPEN)) start_slide(true);

    // Every dialog installs the same global hook, through which close_dialogs closes each dialog.
    dialog_close_hook = close_with_removal;
    set_kind(WM_KIND_DIALOG);
    if (has_alpha(background_style.shading_base_colour)) colour = background_style.shading_base_colour;
}

INT_S16 WM_DIALOG::content_top() {
    // For example, a top gap of 2, a 16-pixel title and a cell top gap of 2 give a content top of
    // 20.
    INT_S16 top = background_style.border_top_gap;
    if (title) top = static_cast<INT_S16>(top + title->get_height() + background_style.cell_top_gap);
    return top;
}

INT_S16 WM_DIALOG::content_width() {
    const WM_STYLE_SET& s = background_style;
    // A width of 300 with border gaps 2 and 2 and cell gaps 0 gives 296.
    return static_cast<INT_S16>(width - s.border_left_gap - s.border_right_gap - s.cell_left_gap - s.cell_right_gap);
}

INT_S16 WM_DIALOG::content_height() {
    const WM_STYLE_SET& s = background_style;
    // Computed in 32 bits, then truncated to 16.
    INT_S32 h = height - s.border_top_gap - s.border_bottom_gap - s.cell_bottom_gap;
    if (title) h -= title->get_height() + s.cell_top_gap;
    return static_cast<INT_S16>(h);
}

// Places the children in absolute coordinates from the dialog's current x and y, so it is called
// again after each move or resize.
void WM_DIALOG::place_children(bool move_content) {
    const WM_STYLE_SET& s = background_style;
    if (title) {
        title->move_to(static_cast<INT_S16>(x + s.border_left_gap), static_cast<INT_S16>(y + s.border_top_gap));
        title->resize(static_cast<INT_S16>(width - s.border_left_gap - s.border_right_gap), title->get_height(),
                      false);
    }
    if (!content) return;
    content->resize(content_width(), content_height(), true);
    if (move_content)
        content->move_to(static_cast<INT_S16>(x + s.border_left_gap + s.cell_left_gap),
                         static_cast<INT_S16>(y + content_top()));
}

// ---- title and skin

bool WM_DIALOG::title_contains_point(INT_S16 px, INT_S16 py) { return title && title->contains_point(px, py); }

void WM_DIALOG::set_title(const char* text) {
    // Does nothing for a dialog built without a title.
    if (title) title->set_text(text, false);
}

const char* WM_DIALOG::get_title() {
    if (!title) return "";
    // Gives "" when there is no title or no text, and nullptr when the title text is not a plain
    // string.
    return title->text.type == STRING_TYPE ? (title->text.value.text ? title->text.value.text : "") : nullptr;
}

void WM_DIALOG::draw_title() {
    if (title) title->draw_content();
}

// A style with images wins. A null name drops the skin and reports false. A name without a folder
// leaves the frame as it was. The result says whether a skin is now set.
bool WM_DIALOG::set_background_skin(const FOLDER* folder, const char* name, WM_STYLE_SET* style) {
    if (style && style->has_images()) {
        if (style->frames[0]) background_frame.copy(*style->frames[0]);
    } else if (!name) {
        background_frame.release();
        return false;
    } else if (folder) {
        background_frame.load_in_folder(folder, name, 0);
    }
    invalidate();
    return background_frame.has_image();
}

// A null path is treated as "".
bool WM_DIALOG::set_background_skin(const char* path, const char* name, WM_STYLE_SET* style) {
    if (style && style->has_images()) {
        if (style->frames[0]) background_frame.copy(*style->frames[0]);
    } else if (!name) {
        background_frame.release();
        return false;
    } else {
        background_frame.load(path ? path : "", name, 0);
    }
    invalidate();
    return background_frame.has_image();
}

void WM_DIALOG::release_background_skin() { background_frame.release(); }

bool WM_DIALOG::has_background_skin() const { return background_frame.has_image(); }

// ---- plain operations

void WM_DIALOG::add_child(WM_SCREEN_OBJECT* child, bool relative) {
    // Children go into the content manager and are dropped when there is none.
    if (content) content->add_child(child, relative);
}

void WM_DIALOG::remove_child(WM_SCREEN_OBJECT* child, bool destroy, bool make_relative) {
    if (content) content->remove_child(child, destroy, make_relative);
}

// The dialog never takes focus itself, only its children do.
bool WM_DIALOG::can_take_focus() { return false; }

// Reports the resting place, not a position partway through a slide.
INT_S16 WM_DIALOG::get_x() { return resting_x(); }
INT_S16 WM_DIALOG::get_y() { return resting_y(); }
INT_S16 WM_DIALOG::get_width() { return width; }
INT_S16 WM_DIALOG::get_height() { return height; }

void WM_DIALOG::draw_drag_outline(INT_S16 at_x, INT_S16 at_y) {
    IMAGE* screen = wm_screen();
    if (!screen) return;
    const COLOUR white = 0xFFFFFFFF;
    // XOR drawing: drawing the same rectangle twice erases it, which outline dragging relies on.
    screen->draw_xor_rect(at_x, at_y, static_cast<INT_S16>(at_x + width - 1), static_cast<INT_S16>(at_y + height - 1),
                          &white);
}

// The no-drag rectangle, relative to the dialog, overrides everything. The title is always a drag
// handle. Otherwise any point inside the dialog that is not on a content child is one.
bool WM_DIALOG::is_drag_point(INT_S16 px, INT_S16 py) {
    if (no_drag_left != -1 && no_drag_top != -1 && no_drag_right != -1 && no_drag_bottom != -1 &&
        px >= x + no_drag_left && px <= x + no_drag_right && py >= y + no_drag_top && py <= y + no_drag_bottom)
        return false;
    if (title_contains_point(px, py)) return true;
    if (px < x || px > x + width - 1 || py < y || py > y + height - 1) return false;
    return !(content && content->point_in_child(px, py));
}

// ---- moving, resizing, hiding

void WM_DIALOG::move_to(INT_S16 new_x, INT_S16 new_y) {
    // -1 centres on window 0 (the centring area is for constructors).
    if (new_x == -1) new_x = static_cast<INT_S16>((wm_get_screen_width(0) - width) / 2);
    if (new_y == -1) new_y = static_cast<INT_S16>((wm_get_screen_height(0) - height) / 2);
    // An unchanged place does nothing, so a running slide is not disturbed.
    if (new_x == x && new_y == y) return;
    // At rest: straight there.
    if (at_slide_to()) {
        WM_SCREEN_OBJECT::move_to(new_x, new_y);
        settle();
        return;
    }
    // A running slide keeps running towards the new place.
    INT_S16* rest_x = shown ? &slide_to_x : &slide_from_x;
    INT_S16* rest_y = shown ? &slide_to_y : &slide_from_y;
    INT_S16* other_x = shown ? &slide_from_x : &slide_to_x;
    INT_S16* other_y = shown ? &slide_from_y : &slide_to_y;
    const INT_S16 dx = static_cast<INT_S16>(new_x - *rest_x);
    const INT_S16 dy = static_cast<INT_S16>(new_y - *rest_y);
    WM_SCREEN_OBJECT::move_to(static_cast<INT_S16>(x + dx), static_cast<INT_S16>(y + dy));
    // Screen- and area-edge ends are fixed to the edges, so only an own-edge start moves along.
    if (!(effect.flags & (DIALOG_EFFECT_SCREEN_EDGES | DIALOG_EFFECT_AREA_EDGES))) {
        *other_x = static_cast<INT_S16>(*other_x + dx);
        *other_y = static_cast<INT_S16>(*other_y + dy);
    }
    *rest_x = new_x;
    *rest_y = new_y;
}

void WM_DIALOG::resize(INT_S16 new_width, INT_S16 new_height, bool /*children*/) {
    if (new_width == width && new_height == height) return;
    // For a LEFT slide from its own edge, growing from 200 to 300 adds 200 - 300 = -100 to the
    // start, so the dialog still begins fully off its left side.
    if (!at_slide_to()) {
        // The start end of the running slide follows the new size; right
        // wins over left and bottom over top here.
        const INT_U16 f = effect.flags;
        const INT_S16 window = wm_window_of_position(x, y);
        const INT_S32 sw = wm_get_screen_width(window), sh = wm_get_screen_height(window);
        INT_S32 ax = 0, ay = 0, aw = 0, ah = 0;
        if (wm_system && wm_system->current_screen) {
            ax = wm_system->current_screen->get_x();
            ay = wm_system->current_screen->get_y();
            aw = wm_system->current_screen->get_width();
            ah = wm_system->current_screen->get_height();
        }
        INT_S32 fx = slide_from_x, fy = slide_from_y;
        const bool screen_edges = f & DIALOG_EFFECT_SCREEN_EDGES;
        const bool area_edges = !screen_edges && (f & DIALOG_EFFECT_AREA_EDGES);
        auto side = [&](INT_U16 flag, INT_S32* end, INT_S32 on_screen, INT_S32 on_area, INT_S32 own) {
            if (!(f & flag)) return;
            *end = screen_edges ? on_screen : area_edges ? on_area : *end + own;
        };
        side(DIALOG_EFFECT_LEFT, &fx, -new_width, ax - new_width, width - new_width);
        side(DIALOG_EFFECT_RIGHT, &fx, sw + new_width, ax + aw + new_width, new_width - width);
        side(DIALOG_EFFECT_TOP, &fy, -new_height, ay - new_height, height - new_height);
        side(DIALOG_EFFECT_BOTTOM, &fy, sh + new_height, ay + ah + new_height, new_height - height);
        slide_from_x = static_cast<INT_S16>(fx);
        slide_from_y = static_cast<INT_S16>(fy);
    }
    // The children flag is ignored; the title and content are placed afresh by place_children.
    WM_SCREEN_OBJECT::resize(new_width, new_height, false);
    place_children(true);
}

void WM_DIALOG::hide(bool popups, bool children) {
    // Reads one key and throws it away.
    if (discard_key_on_hide) wm_get_key();
    // A running effect is finished at once.
    if (!at_slide_to()) {
        // A running effect is finished: the dialog goes to its resting place and its alpha jumps
        // to the target.
        WM_SCREEN_OBJECT::move_to(resting_x(), resting_y());
        skip_effect = 0;
        settle();
        alpha = alpha_target;
    }
    // The treated background is drawn again.
    if (visible && (dialog_grey_background || dialog_darken_background) && !(kind_mask & WM_KIND_FLOATING_MENU))
        invalidate_screen();
    WM_SCREEN_OBJECT::hide(popups, children);
}

// ---- effects

void WM_DIALOG::settle() {
    // Both ends at the current place, which means at rest with no slide.
    slide_from_x = slide_to_x = x;
    slide_from_y = slide_to_y = y;
}

// effect_start of 0 tells update() to stamp the start with the next tick. A fade to or from 0
// lasts open_delay; other fades last display_delay. Without the matching fade flag, or with
// skip_effect set, alpha jumps to the target at once.
void WM_DIALOG::set_alpha(INT_U8 target) {
    const INT_U8 a = alpha;
    alpha_target = target;
    alpha_start = a;
    effect_start = 0;
    effect_duration = (target == 0 || a == 0) ? effect.open_delay : effect.display_delay;
    if (a < target) {
        const INT_U16 fade = a == 0 ? DIALOG_EFFECT_FADE_IN : DIALOG_EFFECT_FADE_UP;
        if (!(effect.flags & fade)) alpha = target;
    } else if (target < a) {
        const INT_U16 fade = target == 0 ? DIALOG_EFFECT_FADE_OUT : DIALOG_EFFECT_FADE_DOWN;
        if (!(effect.flags & fade)) alpha = target;
    }
    if (skip_effect) alpha = target;
    if (visible) show(false);
}

// Moves only the flagged axis. LEFT wins over RIGHT and TOP over BOTTOM here. For own edges, x =
// 100 with width 200 and LEFT gives -100, a full width away.
void WM_DIALOG::outer_end(INT_S16* end_x, INT_S16* end_y) {
    const INT_U16 f = effect.flags;
    const INT_S32 w = width, h = height;
    INT_S32 left, right, top, bottom;
    if (f & DIALOG_EFFECT_SCREEN_EDGES) {
        const INT_S16 window = wm_window_of_position(x, y);
        left = -w;
        right = wm_get_screen_width(window);
        top = -h;
        bottom = wm_get_screen_height(window);
    } else if (f & DIALOG_EFFECT_AREA_EDGES) {
        INT_S32 sx = 0, sy = 0, sw = 0, sh = 0;
        if (wm_system && wm_system->current_screen) {
            WM_MANAGER* screen = wm_system->current_screen;
            sx = screen->get_x();
            sy = screen->get_y();
            sw = screen->get_width();
            sh = screen->get_height();
        }
        left = sx - w;
        right = sx + sw;
        top = sy - h;
        bottom = sy + sh;
    } else {
        left = x - w;
        right = x + w;
        top = y - h;
        bottom = y + h;
    }
    if (f & DIALOG_EFFECT_LEFT)
        *end_x = static_cast<INT_S16>(left);
    else if (f & DIALOG_EFFECT_RIGHT)
        *end_x = static_cast<INT_S16>(right);
    if (f & DIALOG_EFFECT_TOP)
        *end_y = static_cast<INT_S16>(top);
    else if (f & DIALOG_EFFECT_BOTTOM)
        *end_y = static_cast<INT_S16>(bottom);
}

void WM_DIALOG::start_slide(bool opening) {
    if (!opening) {
        // A close slides only with SLIDE_CLOSE. The closing slide runs from the resting place,
        // which settle() left in slide_from, out to slide_to.
        if (!(effect.flags & DIALOG_EFFECT_SLIDE_CLOSE)) return;
        effect_start = 0;
        effect_duration = effect.open_delay;
        shown = 0;
        outer_end(&slide_to_x, &slide_to_y);
        // A dialog whose alpha jumped to 0 slides out opaque.
        if (alpha == 0 && alpha_target == 0) alpha = alpha_target = 255;
    } else {
        effect_start = 0;
        effect_duration = effect.open_delay;
        shown = 1;
        // Opening starts at the outer end and runs to the resting place in slide_to.
        outer_end(&slide_from_x, &slide_from_y);
    }
    // Both directions begin the slide at slide_from.
    WM_SCREEN_OBJECT::move_to(slide_from_x, slide_from_y);
    if (visible) show(false);
}

void WM_DIALOG::restart_slide(bool opening) {
    if (!at_slide_to()) WM_SCREEN_OBJECT::move_to(slide_to_x, slide_to_y);
    settle();
    if (skip_effect) return;
    // An opening restarts only with SLIDE_OPEN; start_slide checks SLIDE_CLOSE itself.
    if (!opening || (effect.flags & DIALOG_EFFECT_SLIDE_OPEN)) start_slide(opening);
}

void WM_DIALOG::open_effect() {
    set_alpha(255);
    // Finishes any running slide at the resting place, so the open slide starts from the right
    // end.
    if (!at_slide_to()) WM_SCREEN_OBJECT::move_to(slide_to_x, slide_to_y);
    settle();
    if (!skip_effect && (effect.flags & DIALOG_EFFECT_SLIDE_OPEN)) start_slide(true);
    // skip_effect applies to one effect only.
    skip_effect = 0;
}

void WM_DIALOG::close(bool remove) {
    // Already closed, hidden, or sliding out: a removal asked now still
    // happens when the running close ends.
    if (!visible || (alpha == 0 && alpha_target == 0) || close_running()) {
        if (remove && close_running()) remove_when_closed = 1;
        return;
    }
    // remove_when_closed is read by update() when the close ends.
    remove_when_closed = remove ? 1 : 0;
    set_alpha(0);
    if (!at_slide_to()) WM_SCREEN_OBJECT::move_to(slide_to_x, slide_to_y);
    settle();
    if (!skip_effect) start_slide(false);
    skip_effect = 0;
}

int WM_DIALOG::update(bool popups) {
    if (!visible && !dragging) return WM_RESULT_NONE;
    int result = WM_SCREEN_OBJECT::update(popups);
    if (result != WM_RESULT_NONE) return result;

    // One step on every second update; each step computes from the
    // start tick, so the effect lasts its whole duration.
    const INT_U32 now = frame_tick;
    // The step flag alternates, so an effect advances on every second update.
    if (effect_step && effect_running()) {
        if (effect_start == 0) effect_start = now;
        const INT_S32 t = static_cast<INT_S32>(now - effect_start);
        // Widened to 64 bits so that start + duration cannot overflow near the top of the tick
        // range.
        if (static_cast<INT_S64>(effect_start) + effect_duration > static_cast<INT_S64>(now) && effect_duration > 0) {
            if (alpha != alpha_target)
                alpha = static_cast<INT_U8>(alpha_start + t * (alpha_target - alpha_start) / effect_duration);
            INT_S16 nx = x, ny = y;
            if (x != slide_to_x) nx = static_cast<INT_S16>(slide_from_x + t * (slide_to_x - slide_from_x) / effect_duration);
            if (y != slide_to_y) ny = static_cast<INT_S16>(slide_from_y + t * (slide_to_y - slide_from_y) / effect_duration);
            WM_SCREEN_OBJECT::move_to(nx, ny);
        } else {
            // Past the duration, both alpha and position snap to their ends.
            alpha = alpha_target;
            if (!at_slide_to()) WM_SCREEN_OBJECT::move_to(slide_to_x, slide_to_y);
        }
        focus_reached = 1;
        show(false);
        result = WM_RESULT_HANDLED;
        effect_step = 0;
    } else {
        effect_step = 1;
    }

    // Until the first drawing has run open_effect, a dialog inside the clip area is not tested for
    // the end of a close.
    if (!drawn && in_clip_rect()) return result;

    // The end of a close, or of any fade to 0.
    const bool away_from_start = x != slide_from_x || y != slide_from_y;
    // The end is reached once alpha and position are at their targets and either alpha is 0 or a
    // closing slide (shown 0) has left its start.
    if (alpha == alpha_target && at_slide_to() && (alpha == 0 || (!shown && away_from_start))) {
        // Moves back to the resting place held in slide_from, so the next opening starts there.
        WM_SCREEN_OBJECT::move_to(slide_from_x, slide_from_y);
        settle();
        WM_DIALOG::hide(false, false);
        if (remove_when_closed) {
            // The caller receives WM_RESULT_CLOSE only when removal was requested.
            result = WM_RESULT_CLOSE;
            effect_step = 1;
        }
    }
    return result;
}

// ---- input

int WM_DIALOG::process_input() {
    // A hidden dialog still takes input while a drag is running.
    if (!visible && !dragging) return WM_RESULT_NONE;
    const INT_S16 px = wm_mouse_x();
    const INT_S16 py = wm_mouse_y();
    const bool down = left_button_down();

    // A press outside closes (once: a running close is left alone). The
    // pointer of a drag, which may leave the dialog with its outline, is
    // no press outside.
    if (close_on_click_outside && down && !dragging && !point_in_rect(px, py)) {
        close(false);
        button_was_down = down ? 1 : 0;
        return WM_RESULT_NONE;
    }

    // The focus stays on a floating menu's item.
    if ((kind_mask & WM_KIND_FLOATING_MENU) && item_grid) {
        INT_S16 column = 0, row = 0;
        // A focus cell in the item grid counts as the focus reached.
        if (item_grid->find_focus_cell(&column, &row, false)) focus_reached = 1;
    }

    // Dragging.
    if (down && dragging) {
        const INT_S16 to_x = static_cast<INT_S16>(px + drag_offset_x);
        const INT_S16 to_y = static_cast<INT_S16>(py + drag_offset_y);
        // Outline mode erases the old outline by drawing it again, then draws the new one.
        if (!dialog_solid_drag) {
            draw_drag_outline(drag_x, drag_y);
            drag_x = to_x;
            drag_y = to_y;
            draw_drag_outline(drag_x, drag_y);
        } else {
            move_to(to_x, to_y);
        }
        focus_reached = 1;
        button_was_down = 1;
        return WM_RESULT_NONE;
    }
    // Only a fresh press starts a drag, so holding the button while moving onto the dialog does
    // not. The offset keeps the pointer on the same spot of the dialog.
    if (down && !button_was_down && draggable && is_drag_point(px, py)) {
        dragging = 1;
        drag_x = x;
        drag_y = y;
        drag_offset_x = static_cast<INT_S16>(x - px);
        drag_offset_y = static_cast<INT_S16>(y - py);
        set_alpha(effect.dragging_alpha);
        if (!dialog_solid_drag) draw_drag_outline(drag_x, drag_y);
        focus_reached = 1;
        button_was_down = 1;
        return WM_RESULT_NONE;
    }
    // On release, full opacity returns. In outline mode the outline is erased and the dialog moves
    // to it.
    if (!down && dragging) {
        dragging = 0;
        set_alpha(255);
        if (!dialog_solid_drag) {
            draw_drag_outline(drag_x, drag_y);
            move_to(drag_x, drag_y);
        }
    }

    // The children.
    if (effect_running()) focus_reached = 1;
    button_was_down = down ? 1 : 0;
    // A closing or hidden dialog passes nothing to its children.
    if (alpha_target == 0 || !visible) return WM_RESULT_NONE;
    WM_DIALOG* saved = current_dialog;
    current_dialog = this;
    int result = WM_SCREEN_OBJECT::process_input();
    current_dialog = saved;
    // Each close request from a child closes the dialog without removal, and turns the result into
    // the matching rebuild result, or none.
    switch (result) {
    case WM_RESULT_CLOSE_DIALOG_REBUILD:
        close(false);
        return WM_RESULT_REBUILD_KEEP_POPUPS;
    case WM_RESULT_CLOSE_DIALOG:
        close(false);
        return WM_RESULT_NONE;
    case WM_RESULT_CLOSE_DIALOG_REBUILD_ALL:
        close(false);
        return WM_RESULT_REBUILD_ALL;
    default:
        break;
    }
    // A child that hid the dialog has closed it: hide() has already put it
    // at rest, and a close effect on a hidden dialog would only move its
    // resting place off the screen for the next opening.
    return result;
}

// ---- drawing

void WM_DIALOG::draw_content() {
    // A fully transparent dialog draws nothing.
    if (alpha == 0) return;
    IMAGE* screen = wm_screen();
    if (!screen) return;
    const INT_S16 x1 = static_cast<INT_S16>(x + width - 1);
    const INT_S16 y1 = static_cast<INT_S16>(y + height - 1);
    const WM_STYLE_SET& s = background_style;

    // A skin is blended over the whole rectangle and replaces both the fill and the border.
    if (background_frame.has_image()) {
        // A skin replaces colours and border.
        background_frame.draw(x, y, x1, y1, true, screen, BLIT_BLEND, false);
    } else {
        // From the background style.
        const INT_U8 corners = static_cast<INT_U8>((s.shading_flags >> 4) & 0xF);
        const COLOUR black = 0xFF000000;
        if (s.drawing_flags & ssf_darkened_background) {
            if (!corners)
                screen->darken(x, y, x1, y1, 50);
            else
                screen->draw_shaded_box(x, y, x1, y1, -1, corners, &black, &black, 50, SHADING_DARKEN);
        } else if (has_alpha(s.bg_colour)) {
            // Horizontal fading takes precedence over vertical.
            const bool hfade = (s.drawing_flags & ssf_hfading) != 0;
            const bool vfade = !hfade && (s.drawing_flags & ssf_vfading) != 0;
            // A fading colour without alpha draws nothing at that end.
            if (!corners) {
                if (hfade)
                    screen->fill_horizontal_gradient(x, y, x1, y1, &s.bg_colour, &s.fading_colour, true);
                else if (vfade)
                    screen->fill_vertical_gradient(x, y, x1, y1, &s.bg_colour, &s.fading_colour, true);
                else
                    screen->fill_rect(x, y, x1, y1, &s.bg_colour, true);
            } else {
                // For a flat box with corners, black is passed as the second colour.
                const COLOUR* second = (hfade || vfade) ? &s.fading_colour : &black;
                const INT_U8 type = hfade ? SHADING_HORIZONTAL_GRADIENT : vfade ? SHADING_VERTICAL_GRADIENT : SHADING_FLAT;
                screen->draw_shaded_box(x, y, x1, y1, -1, corners, &s.bg_colour, second, 0, type);
            }
        }
        draw_border();
    }

    // The children are placed again for their next drawing.
    place_children(true);
}

// Draws nothing unless the style asks for an indented or an outstanding border; indented wins when
// both are set.
void WM_DIALOG::draw_border() {
    const WM_STYLE_SET& s = background_style;
    const bool indent = (s.drawing_flags & ssf_indent_border) != 0;
    if (!indent && !(s.drawing_flags & ssf_outstanding_border)) return;
    // frame_line_colour is global, so it is changed only for this frame and then restored.
    const COLOUR saved_line = frame_line_colour;
    if (s.drawing_flags & ssf_use_text_colour_for_outline) frame_line_colour = s.fg_colour;
    const INT_U16 flags = indent ? static_cast<INT_U16>(s.shading_flags | FRAME_INDENTED)
                                 : static_cast<INT_U16>(s.shading_flags & ~FRAME_INDENTED);
    draw_frame(x, y, static_cast<INT_S16>(x + width - 1), static_cast<INT_S16>(y + height - 1), flags, &s.bg_colour,
               s.shading_type, -1);
    frame_line_colour = saved_line;
}

void WM_DIALOG::draw() {
    IMAGE* screen = wm_screen();
    // A hidden dialog neither draws nor opens.
    if (!screen || !clip_rect_active() || !visible) return;
    const INT_S16 w = width, h = height;

    CLIP_SCOPE clip(screen);

    // The screen behind the dialog: the whole of it at the first
    // drawing, afterwards only what is redrawn.
    if (visible && is_open_popup(this) && !(kind_mask & WM_KIND_FLOATING_MENU) &&
        (dialog_grey_background || dialog_darken_background)) {
        const INT_S16 window = wm_window_of_position(x, y);
        const INT_S16 sw = wm_get_screen_width(window), sh = wm_get_screen_height(window);
        if (dialog_grey_background) {
            if (!drawn) screen->set_clip(0, 0, static_cast<INT_S16>(screen->width - 1), static_cast<INT_S16>(screen->height - 1));
            screen->greyscale();
            clip.restore();
        }
        if (dialog_darken_background) {
            if (!drawn) screen->set_clip(0, 0, static_cast<INT_S16>(screen->width - 1), static_cast<INT_S16>(screen->height - 1));
            screen->darken(0, 0, static_cast<INT_S16>(sw - 1), static_cast<INT_S16>(sh - 1), 50);
            clip.restore();
        }
    }

    // Where the dialog may show.
    if (effect.flags & DIALOG_EFFECT_AREA_EDGES) {
        if (wm_system && wm_system->current_screen) {
            WM_MANAGER* area = wm_system->current_screen;
            const INT_S16 ax = area->get_x(), ay = area->get_y();
            screen->intersect_clip(ax, ay, static_cast<INT_S16>(ax + area->get_width() - 1),
                                   static_cast<INT_S16>(ay + area->get_height() - 1));
        }
    } else if (at_slide_to() || (effect.flags & DIALOG_EFFECT_SCREEN_EDGES)) {
        screen->intersect_clip(x, y, static_cast<INT_S16>(x + w - 1), static_cast<INT_S16>(y + h - 1));
    } else {
        // Sliding out of its own edge: it shows only inside its resting
        // outline.
        const INT_S16 rx = resting_x(), ry = resting_y();
        screen->intersect_clip(rx, ry, static_cast<INT_S16>(rx + w - 1), static_cast<INT_S16>(ry + h - 1));
    }

    // The first drawing (re)starts the open effect.
    if (!drawn && in_clip_rect()) open_effect();

    const bool translucent = alpha > 0 && alpha < 255;
    INT_S16 saved_dirty[4] = {screen->dirty_x0, screen->dirty_y0, screen->dirty_x1, screen->dirty_y1};
    if (translucent) screen->dirty_x0 = screen->dirty_y0 = screen->dirty_x1 = screen->dirty_y1 = -1;
    // Marking the dialog drawn lets update() detect the end of a fade-out.
    if (alpha == 0) {
        if (visible) {
            drawn = 1;
            needs_draw = 0;
        }
        return;
    }
    // The pixels under the dialog are kept so they can be put back under the blend.
    IMAGE under;
    if (translucent && w > 0 && h > 0) {
        under.set_size(w, h);
        under.grab(x, y, screen, BLIT_COPY);
    }

    WM_SCREEN_OBJECT::draw();

    // The drawn dialog blended over what lay under it.
    if (translucent && w > 0 && h > 0 && screen->dirty_x0 != -1) {
        image.set_size(w, h);
        image.grab(x, y, screen, BLIT_COPY);
        under.draw(x, y, screen, BLIT_COPY);
        image.set_alpha(alpha, false, false);
        image.draw(x, y, screen, BLIT_BLEND);
    }
    if (translucent && saved_dirty[0] != -1) screen->add_dirty(saved_dirty[0], saved_dirty[1], saved_dirty[2], saved_dirty[3]);
}
