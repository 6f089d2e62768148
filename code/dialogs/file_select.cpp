/*
 * Builds and drives the file and folder chooser dialog. Layout loads the shared icons, derives a
 * gap unit from the New Folder button's height and places the buttons, header grid, name field and
 * entry grid around it. start sets mode, folder and texts and only raises rebuild; the next
 * process_input runs refill, which fills the location menu and entry grid from folder, or from
 * places at drive level. Every child widget calls file_select_event, which reads a row, place or
 * level number from click_arg1, moves folder or the selection, and raises rebuild again or reports
 * accept or cancel to the owner.
 */
#include "dialogs/file_select.h"

#include "controls/button.h"
#include "controls/floating_menu.h"
#include "controls/grid.h"
#include "controls/image_widget.h"
#include "controls/menu.h"
#include "controls/script.h"
#include "controls/text_edit.h"
#include "dialogs/dialog_result.h"
#include "graphics/geometry.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// Shared by every chooser; load_icons fills only those still zero wide, so images set earlier, as
// by set_drive_icon, are kept. Rows hold their own copies, so a later change shows only after a
// refill.
IMAGE file_select_drive_icons[FILE_SELECT_DRIVE_KINDS];
IMAGE file_select_parent_icon;
IMAGE file_select_file_icon;
IMAGE file_select_folder_icon;

namespace {

// Used in place of a width or height of -1; fit_to_screen may shrink them afterwards.
const INT_S16 DEFAULT_WIDTH = 500;
const INT_S16 DEFAULT_HEIGHT = 350;

// Icon file names by drive kind; refill falls back to kind 0 for an unknown kind or a still empty
// icon.
const char* const DRIVE_ICON_NAMES[FILE_SELECT_DRIVE_KINDS] = {
    "disk", "disk-cdrom", "disk-floppy", "disk-network", "disk-linux",
    "disk-unix", "disk-mac", "disk-os2", "disk-dos", "disk-windows",
};

// 0 without a screen, so the header row then takes the location menu's height alone.
INT_S16 screen_font_height() {
    IMAGE* screen = wm_screen();
    return screen ? screen->font_height : 0;
}

// Packs an integer into a pointer-sized word for click_arg1; number_of reverses it, so -1 stored
// by word_of reads back as -1.
void* word_of(INT_S32 n) { return reinterpret_cast<void*>(static_cast<intptr_t>(n)); }
INT_S32 number_of(const void* word) { return static_cast<INT_S32>(reinterpret_cast<intptr_t>(word)); }

// A row's icon cell. The grid fits a new cell to its slot before the cell
// is told to keep its picture's aspect, which stretches the picture; the
// icon is copied in again, so every row scales the same picture alike.
void add_row_icon(WM_GRID* grid, INT_S16 row, const IMAGE* picture, PTR_INT_CAST id, void* user, INT_S32 argument) {
    // Column 0 of the given row; when the grid makes no cell, nothing else is set.
    WM_IMAGE* icon = grid->add_image(0, row, picture, file_select_event, id, user);
    if (!icon) return;
    icon->image.keep_aspect = 1;
    // A zero-sized picture, such as a still empty icon, skips the resize and copy.
    if (picture->width > 0 && picture->height > 0) {
        icon->image.set_size(picture->width, picture->height);
        icon->image.blit(picture, 0, 0, 0, 0, picture->width, picture->height, BLIT_COPY);
    }
    icon->flags = 2;
    // The number file_select_event reads back: the row for entries and places, the level count for
    // the ".." row.
    icon->click_arg1 = word_of(argument);
}

// Loads each icon that nothing has filled yet.
void load_icons() {
    FOLDER icons;
    // "$ICONDATA" falls back to "$APP" when there is no icon folder.
    icons.set("$ICONDATA");
    // Each image is loaded only while zero wide, so a second chooser, or a skin that filled an
    // icon first, causes no reload.
    for (INT_S32 i = 0; i < FILE_SELECT_DRIVE_KINDS; ++i)
        if (file_select_drive_icons[i].width == 0) file_select_drive_icons[i].load(&icons, DRIVE_ICON_NAMES[i], -1, -1);
    if (file_select_parent_icon.width == 0) file_select_parent_icon.load(&icons, "parent_folder", -1, -1);
    if (file_select_file_icon.width == 0) file_select_file_icon.load(&icons, "file", -1, -1);
    if (file_select_folder_icon.width == 0) file_select_folder_icon.load(&icons, "folder", -1, -1);
}

void set_enabled(WM_BUTTON* button, bool on) {
    if (button) button->set_enabled(on);
}

// Returns early when the state already matches, so an unchanged field is not redrawn; a hidden
// field only changes its flag.
void set_field_enabled(WM_TEXT_EDIT* field, bool on) {
    if (!field || (field->enabled != 0) == on) return;
    field->enabled = on ? 1 : 0;
    if (field->visible) field->invalidate();
}

// The fields both constructors share.
WM_FILE_SELECT_SETTINGS chooser_settings(INT_S16 x, INT_S16 y, bool visible, WM_EVENT_CALLBACK callback,
                                         PTR_INT_CAST id, const char* accept_caption, const char* cancel_caption,
                                         const char* new_folder_caption) {
    // Fields not set here keep the struct's defaults: size -1 (500 by 350) and null styles, which
    // each constructor then fills.
    WM_FILE_SELECT_SETTINGS s;
    s.x = x;
    s.y = y;
    s.visible = visible;
    s.callback = callback;
    s.id = id;
    s.accept_caption = accept_caption;
    s.cancel_caption = cancel_caption;
    s.new_folder_caption = new_folder_caption;
    return s;
}

} // namespace

// ---- construction -------------------------------------------------------------

WM_FILE_SELECT::WM_FILE_SELECT(INT_S16 at_x, INT_S16 at_y, INT_S16 w, INT_S16 h, WM_STYLE_SET* a, WM_STYLE_SET* b,
                               WM_STYLE_SET* c, WM_STYLE_SET* d, WM_STYLE_SET* e, bool is_visible,
                               WM_EVENT_CALLBACK callback, PTR_INT_CAST id, const char* accept_caption,
                               const char* cancel_caption, const char* new_folder_caption, WM_STYLE_SET* f,
                               WM_STYLE_SET* g)
    : WM_FILE_SELECT([&] {
          // Gathers the positional arguments into settings and delegates, so both paths run the
          // same layout; a w or h of -1 still selects the default size there.
          WM_FILE_SELECT_SETTINGS s = chooser_settings(at_x, at_y, is_visible, callback, id, accept_caption,
                                                       cancel_caption, new_folder_caption);
          s.width = w;
          s.height = h;
          s.location_button_style = a;
          s.location_item_style = b;
          s.name_style = c;
          s.entry_cell_style = d;
          s.scrollbar_style = e;
          s.menu_background_style = f;
          s.menu_alternative_style = g;
          return s;
      }()) {}

// Width or height -1 becomes 500 or 350 before layout; layout dereferences the name and entry-cell
// styles, so those must not be null.
WM_FILE_SELECT::WM_FILE_SELECT(const WM_FILE_SELECT_SETTINGS& s)
    : WM_DIALOG(s.x, s.y, s.width == -1 ? DEFAULT_WIDTH : s.width, s.height == -1 ? DEFAULT_HEIGHT : s.height, "",
                nullptr, nullptr, nullptr, nullptr) {
    invalidate();
    // visible and needs_draw both follow the setting.
    visible = needs_draw = s.visible ? 1 : 0;
    layout(s);
}

WM_FILE_SELECT::WM_FILE_SELECT(INT_S16 at_x, INT_S16 at_y, bool is_visible, WM_EVENT_CALLBACK callback,
                               PTR_INT_CAST id, const char* accept_caption, const char* cancel_caption,
                               const char* new_folder_caption)
    : WM_DIALOG(at_x, at_y, DEFAULT_WIDTH, DEFAULT_HEIGHT, "", nullptr, nullptr, nullptr, nullptr) {
    invalidate();
    visible = needs_draw = is_visible ? 1 : 0;
    // Five styles from the dialog's button_style: a left-justified with a down arrow for the
    // location button; b with part of its shading flags cleared and an outstanding border for the
    // menu items; c without an image, with an indented border and shading type 4 for the name
    // field; d as c with the same shading bits cleared, for the grid cells; e unchanged for the
    // scroll bar. The menu background and alternative styles stay null.
    WM_STYLE_SET a, b, c, d, e;
    a.copy(button_style);
    a.drawing_flags |= ssf_left_justify_text;
    a.extended_flags |= ssef_down_arrow;
    b.copy(button_style);
    b.shading_flags = static_cast<INT_U16>(b.shading_flags & ~0xF0u);
    b.drawing_flags |= ssf_draw_border | ssf_outstanding_border;
    c.copy(button_style);
    c.set_image_filename(nullptr);
    c.drawing_flags |= ssf_draw_border | ssf_indent_border;
    c.shading_type = 4;
    d.copy(c);
    d.shading_flags = static_cast<INT_U16>(d.shading_flags & ~0xF0u);
    e.copy(button_style);
    WM_FILE_SELECT_SETTINGS s =
        chooser_settings(at_x, at_y, is_visible, callback, id, accept_caption, cancel_caption, new_folder_caption);
    s.location_button_style = &a;
    s.location_item_style = &b;
    s.name_style = &c;
    s.entry_cell_style = &d;
    s.scrollbar_style = &e;
    layout(s);
}

// Clearing the dialog's first click word leaves file_select_new_folder_answer without a chooser to
// finish; only a dialog still open as a popup is touched.
WM_FILE_SELECT::~WM_FILE_SELECT() {
    // An owner may close the chooser while its folder-name dialog is open:
    // that dialog's answer then finds no chooser.
    if (new_folder_dialog && is_open_popup(new_folder_dialog)) new_folder_dialog->click_arg1 = nullptr;
}

// Never larger than the screen.
void WM_FILE_SELECT::fit_to_screen() {
    // Only shrinks: each dimension larger than the screen is clamped and its coordinate moved to
    // 0, the other kept. A 500 by 350 chooser at (100, 50) on a 480 by 400 screen becomes 480 by
    // 350 at (0, 50). Without a screen nothing changes.
    if (IMAGE* screen = wm_screen()) {
        INT_S16 nw = width, nh = height, nx = x, ny = y;
        if (width > screen->width) {
            nw = screen->width;
            nx = 0;
        }
        if (height > screen->height) {
            nh = screen->height;
            ny = 0;
        }
        // Moves only when a size changed, so a chooser that fits keeps its position.
        if (nw != width || nh != height) {
            resize(nw, nh, true);
            move_to(nx, ny);
        }
    }
}

// The message, "Location:" and the location menu; returns the row's height.
INT_S16 WM_FILE_SELECT::add_header_grid(const WM_FILE_SELECT_SETTINGS& s, INT_S16 wc, INT_S16 g) {
    // Made first with size -1 so its own height is known; the header row is the taller of it and
    // the screen font.
    location_menu =
        new WM_MENU(0, 0, -1, -1, "", WM_MENU_BELOW, s.location_button_style, s.menu_background_style,
                    s.location_item_style, s.menu_alternative_style, nullptr, nullptr, nullptr, nullptr, nullptr);
    const INT_S16 rh = std::max(screen_font_height(), location_menu->height);

    // One row that fills its height.
    WM_STYLE_SET header_style;
    // Gaps, spacing and border drawing are all zero so the single row fills the grid's height.
    header_style.shading_flags = 15;
    header_style.bg_colour = COLOUR_INVISIBLE;
    header_style.font_id = 255;
    header_style.font_x_sz = header_style.font_y_sz = -1;
    header_style.border_left_gap = header_style.border_right_gap = 0;
    header_style.border_top_gap = header_style.border_bottom_gap = 0;
    header_style.cell_left_gap = header_style.cell_right_gap = 0;
    header_style.cell_top_gap = header_style.cell_bottom_gap = 0;
    header_style.x_spacing = header_style.y_spacing = 0;
    header_style.drawing_flags = 0;
    header_style.scrollbar_slider_width = 25;
    header_grid = new WM_GRID(true);
    static const INT_S16 header_widths[3] = {8, 3, 4};
    // Spans from g to the content's right edge and is rh + g tall: one row over three columns
    // holding message, "Location:" and the menu.
    header_grid->setup(g, g, narrow16(wc - g), narrow16(rh + g), 3, header_widths, &header_style, &header_style);
    header_grid->rows_per_view = 1;
    // Shrinks by one and restores, so the size ends unchanged while resize runs twice with
    // rows_per_view set to 1.
    header_grid->resize(narrow16(header_grid->width - 1), header_grid->height, true);
    header_grid->resize(narrow16(header_grid->width + 1), header_grid->height, true);
    add_child(header_grid, true);

    // Both labels draw in the dialog's foreground colour on no background.
    COLOUR text_colour = background_style.fg_colour;
    message_label = header_grid->add_coloured_label(0, 0, "", &text_colour, &COLOUR_INVISIBLE, WM_SCRIPT_LEFT_JUSTIFY);
    location_label = header_grid->add_coloured_label(1, 0, "Location:", &text_colour, &COLOUR_INVISIBLE, 0);
    // A label the grid failed to make stays null; message_label is checked again in start, refill
    // and refuse.
    for (WM_SCRIPT* label : {message_label, location_label}) {
        if (!label) continue;
        label->border_left_gap = label->border_right_gap = label->border_top_gap = label->border_bottom_gap = 0;
    }
    header_grid->set_cell(2, 0, location_menu);
    return rh;
}

// Order matters: fit_to_screen runs before wc and hc are taken, and load_icons before the entry
// row height reads the icon heights. entry_style keeps its own copy of the name style for the
// folder-name dialog.
void WM_FILE_SELECT::layout(const WM_FILE_SELECT_SETTINGS& s) {
    WM_STYLE_SET* c = s.name_style;
    WM_STYLE_SET* d = s.entry_cell_style;
    WM_STYLE_SET* e = s.scrollbar_style;
    const char* accept_caption = s.accept_caption;
    const char* cancel_caption = s.cancel_caption;
    const char* new_folder_caption = s.new_folder_caption;
    fit_to_screen();
    event_callback = s.callback;
    event_id = s.id;
    my_computer_text.set("My Computer");
    new_folder_title.set("New Folder");
    new_folder_prompt.set("Enter new folder name");
    entry_style.copy(*c);
    if (!accept_caption) accept_caption = "OK";
    if (!cancel_caption) cancel_caption = "Cancel";
    if (!new_folder_caption) new_folder_caption = "New Folder";
    load_icons();

    // Content width: width less both border and cell gaps; 500 with gaps 4, 4, 2 and 2 gives 488.
    const INT_S16 wc = narrow16(width - background_style.border_left_gap - background_style.border_right_gap -
                                background_style.cell_left_gap - background_style.cell_right_gap);
    // Content height below content_top less the bottom gaps; the button row is placed from it.
    const INT_S16 hc =
        narrow16(height - content_top() - background_style.border_bottom_gap - background_style.cell_bottom_gap);

    // The button row: g, "New Folder" ... cancel, g, accept, g.
    new_folder_button = new WM_BUTTON(0, 0, -1, -1, &button_style, new_folder_caption, nullptr, file_select_event,
                                      FILE_SELECT_NEW_FOLDER, this, 2);
    // g is half that height and yb the buttons' top, 2g above the content bottom: a 24-high button
    // gives g = 12 and, with hc 300, yb 276, so the row ends at 300.
    const INT_S16 g = narrow16(new_folder_button->height / 2);
    const INT_S16 yb = narrow16(hc - 2 * g);
    new_folder_button->move_to(g, yb);
    new_folder_button->focusable = 1;
    ok_button = new WM_BUTTON(0, 0, -1, -1, &button_style, accept_caption, nullptr, file_select_event,
                              FILE_SELECT_ACCEPT, this, 2);
    ok_button->move_to(narrow16(wc - ok_button->width - g), yb);
    ok_button->focusable = 1;
    cancel_button = new WM_BUTTON(0, 0, -1, -1, &button_style, cancel_caption, nullptr, file_select_event,
                                  FILE_SELECT_CANCEL, this, 2);
    // accept sits g from the right edge and cancel g to its left: with wc 488, g 12, accept 60 and
    // cancel 70 wide, accept is at 416 and cancel at 334, ending at 404.
    cancel_button->move_to(narrow16(wc - 2 * g - cancel_button->width - ok_button->width), yb);
    cancel_button->focusable = 1;

    // Needs g, so it follows the buttons; its rh places the entry grid.
    const INT_S16 rh = add_header_grid(s, wc, g);

    // The name field, 2g above the buttons.
    name_field = new WM_TEXT_EDIT(0, 0, narrow16(wc - 2 * g), FILE_SELECT_NAME_LENGTH, "", c, file_select_event,
                                  FILE_SELECT_NAME, this);
    // Its bottom is 2g above the buttons' top.
    name_field->move_to(g, narrow16(yb - 2 * g - name_field->height));
    // Every edit then reports FILE_SELECT_NAME, which reapplies the accept rule in modes 1 and 2.
    name_field->notify_changes = 1;
    add_child(name_field, true);

    // The entry grid between the header and the name field.
    entry_grid = new WM_GRID(d->visible != 0);
    static const INT_S16 entry_widths[4] = {1, 5, 1, 3};
    entry_grid->setup(g, narrow16(rh + 2 * g), narrow16(wc - g), narrow16(yb - 3 * g - name_field->height), 4,
                      entry_widths, d, e);
    entry_grid->rows_per_view = 0;
    // Rows are as tall as the tallest of the file, parent and folder icons, drive kind 9 (the
    // last) and the header row; the other drive icons are not measured. Only when all are zero
    // does the style's row height apply.
    INT_S16 row_h = std::max({file_select_file_icon.height, file_select_parent_icon.height,
                              file_select_folder_icon.height,
                              std::max(rh, file_select_drive_icons[FILE_SELECT_DRIVE_KINDS - 1].height)});
    if (row_h == 0) row_h = grid_row_height(d, nullptr);
    // Less the style's y spacing, at least 1: a row_h of 32 with spacing 2 gives rows of 30 and a
    // scroll step of 15.
    entry_grid->row_height = std::max<INT_S16>(1, narrow16(row_h - d->y_spacing));
    if (entry_grid->row_height > 1) entry_grid->line_step = entry_grid->row_height / 2;
    add_child(entry_grid, true);
    add_child(ok_button, true);
    add_child(cancel_button, true);
    add_child(new_folder_button, true);

    // The kind bit and create_hook come last, once every child exists.
    kind_mask |= WM_KIND_FILE_SELECT;
    if (create_hook) create_hook(this, create_hook_arg);
}

// ---- the owner's interface ----------------------------------------------------

void WM_FILE_SELECT::start(INT_U8 new_mode, const FOLDER* start_folder, const char* default_name,
                           const char* required_extension) {
    // Each use resets the drive level, so the chooser opens in a folder. The folder is replaced
    // only for modes 1 to 3 with a start folder; otherwise the last one stays.
    mode = new_mode;
    extension.set(required_extension);
    at_drive_level = 0;
    const char* title_text = nullptr;
    const char* message = nullptr;
    if (mode >= FILE_SELECT_EXISTING_FILE && mode <= FILE_SELECT_FOLDER && start_folder) folder = *start_folder;
    switch (mode) {
    // Mode 1 disables typing: the name comes only from clicking a file row, and New Folder is
    // never offered.
    case FILE_SELECT_EXISTING_FILE:
        name_field->set_text(default_name);
        set_field_enabled(name_field, false);
        set_enabled(new_folder_button, false);
        title_text = "Select a File";
        message = "Select an existing file.";
        break;
    case FILE_SELECT_NEW_FILE:
        name_field->set_text(default_name);
        set_field_enabled(name_field, true);
        set_enabled(new_folder_button, new_folder_allowed != 0);
        title_text = "Select a New File";
        message = "Select a new or existing file.";
        break;
    case FILE_SELECT_FOLDER:
        name_field->set_text(nullptr);
        set_field_enabled(name_field, false);
        set_enabled(new_folder_button, new_folder_allowed != 0);
        title_text = "Select a Folder";
        message = "Select an existing folder.";
        break;
    default: break;
    }
    // An unknown mode changes no title or message but still requests a refill; message_text lets
    // refill restore the message after a refusal.
    if (title_text) {
        set_title(title_text);
        message_text.set(message);
        if (message_label) message_label->set_text(message, false);
    }
    rebuild = 1;
}

bool WM_FILE_SELECT::get_selection(FOLDER* out, char* name_out, size_t name_size) {
    // Outside modes 1 to 3 nothing is written.
    if (mode < FILE_SELECT_EXISTING_FILE || mode > FILE_SELECT_FOLDER) return false;
    const char* name = name_field ? name_field->text.c_str() : "";
    if (mode == FILE_SELECT_FOLDER) {
        if (out) {
            *out = folder;
            // Only one existing sub-folder of the shown folder is entered.
            if (name[0] && file_select_name_is_component(name)) out->enter(name, false);
        }
        if (name_out && name_size) name_out[0] = 0;
        return true;
    }
    if (out) *out = folder;
    // Without name_out the name is not checked, so the call succeeds.
    if (!name_out) return true;
    // A bad name empties name_out and fails; a good one is copied, with the extension added only
    // in mode 2, and the copy's result is returned.
    if (!file_select_name_is_component(name)) {
        if (name_size) name_out[0] = 0;
        return false;
    }
    return file_select_name_with_extension(name, mode == FILE_SELECT_NEW_FILE ? extension.c_str() : nullptr, name_out,
                                           name_size);
}

bool WM_FILE_SELECT::get_selection(FOLDER* out, std::string* name_out) {
    // Room for the longest name the field holds and the extension.
    std::vector<char> buffer(static_cast<size_t>(extension.length()) + FILE_SELECT_NAME_LENGTH + 2, 0);
    bool ok = get_selection(out, buffer.data(), buffer.size());
    // A failed selection still writes the buffer's, possibly empty, text; outside modes 1 to 3
    // name_out is untouched.
    if (name_out && mode >= FILE_SELECT_EXISTING_FILE && mode <= FILE_SELECT_FOLDER) *name_out = buffer.data();
    return ok;
}

void WM_FILE_SELECT::set_drive_icon(const IMAGE* source, INT_S32 kind) {
    // Null sources and kinds outside 0 to 9 are ignored. Rows already listed keep their own copy
    // of the old picture, so the change shows from the next refill.
    if (!source || kind < 0 || kind >= FILE_SELECT_DRIVE_KINDS) return;
    IMAGE& icon = file_select_drive_icons[kind];
    icon.set_size(source->width, source->height);
    if (source->width > 0 && source->height > 0) icon.blit(source, 0, 0, 0, 0, source->width, source->height, 1);
}

// ---- listing --------------------------------------------------------------------

int WM_FILE_SELECT::process_input() {
    // Refilling here, before the dialog's own input, shows the navigation that the previous pass's
    // events requested, and several requests in one pass cost one refill.
    if (rebuild) refill();
    return WM_DIALOG::process_input();
}

// Resets the floating menu's rows, counts and scroll state so add_menu_item builds it again from
// the top; without a floating menu nothing happens.
void WM_FILE_SELECT::empty_location_menu() {
    WM_FLOATING_MENU* menu = location_menu->floating_menu;
    if (!menu) return;
    menu->remove_scroll_buttons();
    if (menu->item_grid) menu->item_grid->clear_rows(true);
    menu->row_count = menu->item_count = 0;
    menu->first_visible_row = 0;
    menu->hidden_height = 0;
    menu->last_visible_row = 0;
    menu->item_under_up = menu->item_under_down = nullptr;
    location_menu->place_menu();
}

// Every item reports FILE_SELECT_UP with levels in click_arg1: for a chain of shown folder,
// parent, root, the parent item goes up 1, the root 2, the shown folder 0 (a plain refill) and "My
// Computer" -1.
void WM_FILE_SELECT::add_menu_item(const char* caption, INT_S32 levels) {
    if (!location_menu->floating_menu) return;
    WM_BUTTON* item = location_menu->floating_menu->add_item(caption, file_select_event, FILE_SELECT_UP, this, false);
    if (item) item->click_arg1 = word_of(levels);
    location_menu->place_menu();
}

void WM_FILE_SELECT::set_row_selected(INT_S16 row, bool on) {
    // Out-of-range rows, including the -1 of no selection, are ignored; a row is redrawn only when
    // its state changes.
    if (row < 0 || row >= entry_grid->row_count) return;
    GRID_ROW* r = entry_grid->rows[static_cast<size_t>(row)];
    INT_U8 value = on ? 1 : 0;
    if (r->selected == value) return;
    r->selected = value;
    if (entry_grid->visible) entry_grid->invalidate();
}

void WM_FILE_SELECT::add_entry(const FILE_SELECT_ENTRY& entry, bool is_folder) {
    const INT_S32 id = is_folder ? FILE_SELECT_ENTER : FILE_SELECT_FILE;
    // Rows count from the chooser's row_count, which refill resets; the icon and all three text
    // cells carry the row in click_arg1, so a click on any of them reports the same row.
    const INT_S16 row = row_count;
    COLOUR text_colour = background_style.fg_colour;
    add_row_icon(entry_grid, row, is_folder ? &file_select_folder_icon : &file_select_file_icon, id, this, row);
    const char* texts[3] = {entry.name.c_str(), nullptr, nullptr};
    std::string size_text = file_size_text(&entry.info);
    std::string time_text = file_time_text(&entry.info);
    texts[1] = size_text.c_str();
    texts[2] = time_text.c_str();
    for (INT_S16 column = 1; column <= 3; ++column) {
        WM_BUTTON* cell = entry_grid->add_coloured_button(column, row, texts[column - 1], &text_colour,
                                                          &COLOUR_INVISIBLE, ssf_draw_border, file_select_event, id,
                                                          this, 2);
        if (cell) cell->click_arg1 = word_of(row);
    }
    // A file whose name matches the name field, such as the default name given to start, is
    // preselected; folders never are.
    if (!is_folder && entry.name == name_field->text.c_str()) {
        selected_row = row;
        set_row_selected(row, true);
    }
    ++row_count;
}

void WM_FILE_SELECT::refill() {
    // Cleared first; the start message then replaces any refusal still shown.
    rebuild = 0;
    if (message_label && message_text.length()) message_label->set_text(message_text.c_str(), false);
    COLOUR text_colour = background_style.fg_colour;
    // At drive level the menu holds "My Computer" alone and each place gets a row whose number
    // indexes places for FILE_SELECT_DRIVE.
    if (at_drive_level) {
        set_enabled(new_folder_button, false);
        empty_location_menu();
        location_menu->set_caption(my_computer_text.c_str(), false);
        add_menu_item(my_computer_text.c_str(), -1);
        entry_grid->clear_rows(true);
        selected_row = -1;
        row_count = 0;
        file_select_places(&places);
        for (const FILE_SELECT_PLACE& place : places) {
            const INT_S16 row = row_count;
            const IMAGE* picture = &file_select_drive_icons[0];
            // Kind 0, an unknown kind or a still empty icon uses icon 0.
            if (place.drive_kind > 0 && place.drive_kind < FILE_SELECT_DRIVE_KINDS &&
                file_select_drive_icons[place.drive_kind].width > 0)
                picture = &file_select_drive_icons[place.drive_kind];
            add_row_icon(entry_grid, row, picture, FILE_SELECT_DRIVE, this, row);
            WM_BUTTON* cell = entry_grid->add_coloured_button(1, row, place.caption.c_str(), &text_colour,
                                                              &COLOUR_INVISIBLE, ssf_draw_border, file_select_event,
                                                              FILE_SELECT_DRIVE, this, 2);
            if (cell) cell->click_arg1 = word_of(row);
            ++row_count;
        }
    } else {
        // The folder view enables New Folder except in mode 1 or when the owner forbids it; the
        // menu caption is the chain's first entry, the shown folder.
        set_enabled(new_folder_button, mode != FILE_SELECT_EXISTING_FILE && new_folder_allowed);
        empty_location_menu();
        std::vector<std::string> chain;
        file_select_location_chain(folder, &chain);
        location_menu->set_caption(chain.front().c_str(), false);
        for (size_t k = 0; k < chain.size(); ++k) add_menu_item(chain[k].c_str(), static_cast<INT_S32>(k));
        add_menu_item(my_computer_text.c_str(), -1);

        entry_grid->clear_rows(true);
        selected_row = -1;
        row_count = 0;
        // "..": one level up, or "My Computer" from a root.
        const INT_S32 up = chain.size() == 1 ? -1 : 1;
        // The level count goes into the icon too, so both cells of the row act alike.
        add_row_icon(entry_grid, 0, &file_select_parent_icon, FILE_SELECT_UP, this, up);
        WM_BUTTON* parent = entry_grid->add_coloured_button(1, 0, "..", &text_colour, &COLOUR_INVISIBLE,
                                                            ssf_draw_border, file_select_event, FILE_SELECT_UP, this, 2);
        if (parent) parent->click_arg1 = word_of(up);
        // Folder rows follow ".." from row 1, then file rows, each numbered by add_entry.
        row_count = 1;

        std::vector<FILE_SELECT_ENTRY> folders, files;
        // A folder that cannot be listed shows the ".." row only.
        file_select_list(folder, mode, extension.c_str(), show_hidden != 0, &folders, &files);
        for (const FILE_SELECT_ENTRY& entry : folders) add_entry(entry, true);
        for (const FILE_SELECT_ENTRY& entry : files) add_entry(entry, false);
    }
    // Back to the first row.
    if (entry_grid->row_count > 0) {
        const WM_STYLE_SET& cs = entry_grid->cell_style;
        // With a last row bottom of 600, gaps 2 and 2 and a grid 300 high, the scroll value is
        // 304.
        entry_grid->scroll.set_value(entry_grid->rows.back()->bottom + cs.border_top_gap + cs.border_bottom_gap -
                                          entry_grid->height);
        if (entry_grid->visible) entry_grid->sync_scroll();
    }
    // Run after every refill, since a new place or a cleared name can change whether accept is
    // allowed.
    apply_accept_rule();
}

void WM_FILE_SELECT::apply_accept_rule() {
    // Modes 1 and 2 need a name and a folder, mode 3 only a folder; other modes leave accept as it
    // is.
    switch (mode) {
    case FILE_SELECT_EXISTING_FILE:
    case FILE_SELECT_NEW_FILE:
        set_enabled(ok_button, !at_drive_level && name_field->text.length() > 0);
        break;
    case FILE_SELECT_FOLDER: set_enabled(ok_button, !at_drive_level); break;
    default: break;
    }
}

const char* WM_FILE_SELECT::row_name(INT_S16 row) {
    // Reads the caption of column 1, the name cell; a missing cell or one that is not a button
    // gives null.
    WM_SCREEN_OBJECT* cell = entry_grid->get_cell(1, row);
    if (!cell || !(cell->kind_mask & WM_KIND_BUTTON)) return nullptr;
    return static_cast<WM_BUTTON*>(cell)->caption;
}

void WM_FILE_SELECT::refuse(const char* text) {
    // Only the label changes; the next refill puts the start message back.
    if (message_label) message_label->set_text(text, false);
}

void WM_FILE_SELECT::finish_new_folder(const char* name, bool accepted) {
    // Declined or empty answers are dropped silently; a name that is not one component is refused.
    // enter with true makes a missing folder.
    if (!accepted || !name || !name[0]) return;
    if (!file_select_name_is_component(name)) {
        refuse(FILE_SELECT_BAD_NAME_TEXT);
        return;
    }
    // A folder that cannot be made leaves the chooser where it is.
    folder.enter(name, true);
    rebuild = 1;
}

// ---- events ---------------------------------------------------------------------

int file_select_event(WM_SCREEN_OBJECT* widget, PTR_INT_CAST id, void* user) {
    // The folder-name dialog reports with the new-folder id too; it is told apart by its kind and
    // handled before user is taken as a chooser, since there user carries the result.
    if (id == FILE_SELECT_NEW_FOLDER && widget && (widget->kind_mask & WM_KIND_TEXT_EDIT_DIALOG)) {
        file_select_new_folder_answer(widget, user);
        return WM_RESULT_NONE;
    }
    WM_FILE_SELECT* chooser = static_cast<WM_FILE_SELECT*>(user);
    if (!chooser || !widget) return WM_RESULT_NONE;
    // The control's number: a row, a place index or a level count, by id.
    const INT_S32 n = number_of(widget->click_arg1);
    switch (id) {
    case FILE_SELECT_ACCEPT:
        // Modes 1 and 2 need a one-component name before accepting; mode 3 accepts the shown
        // folder as is. The chooser stays open after either report.
        if (chooser->mode == FILE_SELECT_EXISTING_FILE || chooser->mode == FILE_SELECT_NEW_FILE) {
            if (!file_select_name_is_component(chooser->name_field->text.c_str())) {
                chooser->refuse(FILE_SELECT_BAD_NAME_TEXT);
                return WM_RESULT_NONE;
            }
        }
        return report_dialog_result(chooser, 1);
    case FILE_SELECT_CANCEL: return report_dialog_result(chooser, 0);
    case FILE_SELECT_NEW_FOLDER:
        if (chooser->new_folder_allowed) chooser->open_new_folder_dialog();
        break;
    case FILE_SELECT_UP:
        // Leaving the folder clears a mode 1 name, which named a file there; the refill's accept
        // rule then disables accept.
        if (chooser->mode == FILE_SELECT_EXISTING_FILE) chooser->name_field->set_text(nullptr);
        // -1 only sets drive level, keeping folder until a place is chosen; otherwise parent runs
        // n times, stopping once it fails.
        if (n == -1) {
            chooser->at_drive_level = 1;
        } else {
            for (INT_S32 i = 0; i < n; ++i)
                if (!chooser->folder.parent()) break;
        }
        chooser->rebuild = 1;
        break;
    case FILE_SELECT_DRIVE:
        if (chooser->mode == FILE_SELECT_EXISTING_FILE) chooser->name_field->set_text(nullptr);
        // An out-of-range place keeps the folder, yet drive level still ends.
        if (n >= 0 && static_cast<size_t>(n) < chooser->places.size())
            chooser->folder = chooser->places[static_cast<size_t>(n)].folder;
        chooser->at_drive_level = 0;
        chooser->rebuild = 1;
        break;
    case FILE_SELECT_ENTER: {
        if (chooser->mode == FILE_SELECT_EXISTING_FILE) chooser->name_field->set_text(nullptr);
        // A missing name or one refused as a component is not entered, and the lists are rebuilt
        // either way.
        const char* name = chooser->row_name(static_cast<INT_S16>(n));
        // A folder that has gone leaves the chooser where it is.
        if (name && file_select_name_is_component(name)) chooser->folder.enter(name, false);
        chooser->rebuild = 1;
        break;
    }
    case FILE_SELECT_FILE: {
        // Moves the highlight from the previous row, fills the name field and rechecks accept; no
        // rebuild is needed.
        const char* name = chooser->row_name(static_cast<INT_S16>(n));
        if (!name) break;
        chooser->name_field->set_text(name);
        chooser->set_row_selected(chooser->selected_row, false);
        chooser->selected_row = static_cast<INT_S16>(n);
        chooser->set_row_selected(chooser->selected_row, true);
        chooser->apply_accept_rule();
        break;
    }
    case FILE_SELECT_NAME:
        // Only modes 1 and 2 tie accept to the name.
        if (chooser->mode == FILE_SELECT_EXISTING_FILE || chooser->mode == FILE_SELECT_NEW_FILE)
            chooser->apply_accept_rule();
        break;
    default: break;
    }
    return WM_RESULT_NONE;
}
