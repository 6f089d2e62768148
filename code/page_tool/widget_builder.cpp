/*
 * Turns a design's object records into live widgets and gives records their AID_/CID_ identifiers.
 * build_page and new_dialog each find a record list, either a page in an area or a dialog by name,
 * and pass it to build_objects. build_objects builds each record through build_object, attaches
 * it, recurses into its children, and then reports it to the callback. save_with_screen_page goes
 * the other way: it appends a page holding one script record per child of the current screen, then
 * saves. The assign_identifiers overloads gather the top-level records of a page or of every
 * dialog into one scope, and assign_in_scope numbers the names within it.
 */
#include "page_tool/widget_builder.h"

#include "controls/button.h"
#include "controls/check_box.h"
#include "controls/dialog.h"
#include "controls/grid.h"
#include "controls/image_widget.h"
#include "controls/script.h"
#include "controls/typing_script.h"
#include "foundation/llist.h"
#include "foundation/owned_text.h"
#include "foundation/translation.h"
#include "graphics/image.h"
#include "page_tool/app_info.h"
#include "page_tool/object_info.h"
#include "wm/wm_platform.h"
#include "wm/wm_system.h"

#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// When null, records of type PTM_TYPE_HOOK are built as script widgets instead.
PTM_OBJECT_FACTORY_HOOK ptm_object_factory_hook = nullptr;
// Passed unchanged as the hook's third argument.
void* ptm_object_factory_hook_data = nullptr;

namespace {

const char* translated(const char* text) { return translate(text ? text : ""); }

// Widens the record's 32-bit user word through PTR_INT_CAST so it fits the widgets' pointer-sized
// user_data slot.
void* user_word(INT_U32 value) { return reinterpret_cast<void*>(static_cast<PTR_INT_CAST>(value)); }

// The corner of a rectangle given by position and size; a negative size is
// passed through, which the widgets read as "size yourself".
INT_S16 far_edge(INT_S16 start, INT_S16 size) {
    // The edge is inclusive: start 10 with size 20 gives 29. A negative size such as -1 comes back
    // as -1 itself, not as an offset from start.
    return size >= 0 ? static_cast<INT_S16>(start + size - 1) : size;
}

// Returns early when nothing changes, so no refresh happens. A visible button is refreshed before
// the flag changes, and disabling it also clears hover.
void set_enabled(WM_BUTTON* button, INT_U8 enabled) {
    if (enabled == button->enabled) return;
    if (button->visible) button->refresh();
    if (!enabled) button->hover = 0;
    button->enabled = enabled;
}

// Copies the record's picture into the widget's own image at its full size, then scales it to the
// record's width and height. Filtering follows the global no_filter setting. A record with no
// image leaves the widget's image untouched.
void copy_picture(WM_IMAGE* widget, const WM_PTM_OBJECT_INFO& record) {
    if (!record.image_ref || !record.image_ref->image) return;
    const IMAGE* picture = record.image_ref->image;
    widget->image.set_size(picture->width, picture->height);
    widget->image.blit(picture, 0, 0, 0, 0, picture->width, picture->height, BLIT_COPY);
    widget->image.scale(record.width, record.height, no_filter == 0);
}

// Column widths are passed only when parsing produced exactly column_count values. For example,
// two parsed widths with a column_count of 3 make setup receive null widths instead.
WM_GRID* build_grid(const WM_PTM_OBJECT_INFO& record, WM_STYLE_SET* style, const WM_STYLE_SET* fallback,
                    WM_EVENT_CALLBACK callback, INT_S16 x2, INT_S16 y2) {
    std::vector<INT_S16> widths;
    INT_S16 parsed = 0;
    if (record.column_widths) parse_column_widths(record.column_widths, widths, parsed);
    const bool use_widths = record.column_widths && parsed == record.column_count && parsed > 0;
    // The grid starts visible or hidden according to the style's visible flag.
    WM_GRID* grid = new (std::nothrow) WM_GRID(style->visible != 0);
    if (!grid) return nullptr;
    grid->event_callback = callback;
    grid->event_id = record.action_id;
    grid->user_data = user_word(record.user_data);
    grid->setup(record.x, record.y, x2, y2, record.column_count, use_widths ? widths.data() : nullptr, style,
                record.scrollbar_style_ref ? record.scrollbar_style_ref : fallback);
    // A row height of 0 asks grid_row_height for the cell style's height. The cell style's
    // y_spacing is then taken off, and the result is held at 1 or more: 20 with a spacing of 4
    // gives 16.
    INT_S32 height = record.row_height;
    if (height == 0) height = grid_row_height(&grid->cell_style, nullptr);
    height -= grid->cell_style.y_spacing;
    if (height < 1) height = 1;
    grid->rows_per_view = 0;
    grid->row_height = static_cast<INT_S16>(height);
    // The scrollbar wheel moves half a row: 16 gives 8. A row height of 1 gives 0, which leaves
    // the scrollbar's own step in place.
    const INT_S16 half = static_cast<INT_S16>(grid->row_height >> 1);
    if (grid->scrollbar && half != 0) grid->scrollbar->wheel_step = half;
    return grid;
}

}  // namespace

// Returns null for a null record, a no_widget record, a failed allocation or a type with no branch
// below. Otherwise the widget's source points back at its record.
WM_SCREEN_OBJECT* WM_PTM_APP_INFO::build_object(WM_PTM_OBJECT_INFO* record, WM_EVENT_CALLBACK callback) {
    if (!record) return nullptr;
    WM_STYLE_SET fallback;
    if (record->no_widget) return nullptr;
    // Style precedence is the record's own style_set, then the shared style_ref, then a
    // default-constructed local set.
    WM_STYLE_SET* style = record->style_set ? record->style_set : record->style_ref ? record->style_ref : &fallback;
    const INT_S16 x1 = record->x;
    const INT_S16 y1 = record->y;
    const INT_S16 x2 = far_edge(record->x, record->width);
    const INT_S16 y2 = far_edge(record->y, record->height);

    PTM_OBJECT_TYPE type = record->type;
    WM_SCREEN_OBJECT* widget = nullptr;
    // A hook widget gets the record's user word. Its event id is set from action_id only when the
    // widget is not a list box.
    if (type == PTM_TYPE_HOOK) {
        if (ptm_object_factory_hook) {
            widget = ptm_object_factory_hook(record, callback, ptm_object_factory_hook_data);
            if (widget) {
                if (!(widget->kind_mask & WM_KIND_LIST_BOX)) widget->event_id = record->action_id;
                widget->user_data = user_word(record->user_data);
            }
        }
        // Without a hook, or when the hook returns null, the record falls through to the script
        // branch as a label.
        if (!widget) type = PTM_TYPE_SCRIPT;
    }
    if (type == PTM_TYPE_SCRIPT) {
        widget = new (std::nothrow) WM_SCRIPT(x1, y1, x2, y2, style, translated(record->caption));
        if (widget) {
            widget->event_id = record->action_id;
            widget->user_data = user_word(record->user_data);
        }
    } else if (type == PTM_TYPE_BUTTON) {
        // The button takes the far edges computed above. Its enabled state and shortcut key are
        // applied after construction.
        WM_BUTTON* button = new (std::nothrow)
            WM_BUTTON(x1, y1, x2, y2, style, translated(record->caption), translated(record->hint), callback,
                      record->action_id, user_word(record->user_data), record->notify);
        if (button) {
            set_enabled(button, record->enabled);
            button->set_shortcut_key(record->shortcut_key);
        }
        widget = button;
    } else if (type == PTM_TYPE_IMAGE) {
        // The image widget takes raw width and height rather than far edges, so a negative size is
        // not passed through here.
        WM_IMAGE* image = new (std::nothrow)
            WM_IMAGE(record->x, record->y, record->width, record->height, record->image_visible != 0, callback,
                     record->action_id, user_word(record->user_data), record->image_notify);
        if (image) copy_picture(image, *record);
        widget = image;
    } else if (type == PTM_TYPE_GRID) {
        widget = build_grid(*record, style, &fallback, callback, x2, y2);
    } else if (type == PTM_TYPE_CHECK_BOX) {
        // The check box receives only a position, no size.
        widget = new (std::nothrow) WM_CHECK_BOX(record->x, record->y, style, translated(record->caption), callback,
                                                 record->action_id, user_word(record->user_data));
    } else if (type == PTM_TYPE_TYPING_SCRIPT) {
        // Clears full_text, sets the character, line and start delays, and restarts typing before
        // the ids are set.
        WM_TYPING_SCRIPT* typing =
            new (std::nothrow) WM_TYPING_SCRIPT(x1, y1, x2, y2, style, translated(record->caption));
        if (typing) {
            typing->full_text.clear();
            typing->character_delay = 20;
            typing->line_delay = 0;
            typing->start_delay = 0;
            typing->restart();
            typing->event_id = record->action_id;
            typing->user_data = user_word(record->user_data);
        }
        widget = typing;
    }
    if (widget) widget->source = record;
    return widget;
}

// Records are handled in array order. A record whose widget cannot be built is skipped along with
// all its children. With a null parent, widgets are built but attached nowhere.
void WM_PTM_APP_INFO::build_objects(WM_SCREEN_OBJECT* parent, WM_EVENT_CALLBACK callback,
                                    WM_PTM_OBJECT_INFO* records, INT_S32 count) {
    if (!records) return;
    for (INT_S32 i = 0; i < count; ++i) {
        WM_PTM_OBJECT_INFO& record = records[i];
        WM_SCREEN_OBJECT* widget = build_object(&record, callback);
        if (!widget) continue;
        if (parent) {
            // A grid parent places a child in a cell only when both grid_row and grid_column
            // differ from -1. Otherwise the child is added as an ordinary child.
            if ((parent->kind_mask & WM_KIND_GRID) && record.grid_row != -1 && record.grid_column != -1) {
                static_cast<WM_GRID*>(parent)->set_cell(record.grid_column, record.grid_row, widget);
            } else {
                parent->add_child(widget, true);
            }
        }
        // Children are built into the new widget before the callback runs, so the callback sees
        // the widget with its whole subtree.
        if (record.child_count > 0) build_objects(widget, callback, record.children, record.child_count);
        // Records with a control_id of 0 are not reported.
        if (callback && record.control_id != 0) callback(widget, record.control_id, user_word(record.user_data));
    }
}

// Uses the first dialog whose name matches exactly, case-sensitively. Returns null for a null or
// unknown name or a failed allocation.
WM_DIALOG* WM_PTM_APP_INFO::new_dialog(const char* name, WM_EVENT_CALLBACK callback, PTR_INT_CAST event_id,
                                       void* user, const DIALOG_EFFECT* effect) {
    if (!name) return nullptr;
    WM_PTM_DIALOG_INFO* entry = nullptr;
    for (INT_S32 i = 0; i < dialog_count && !entry; ++i) {
        if (dialogs[i]->name && std::strcmp(dialogs[i]->name, name) == 0) entry = dialogs[i];
    }
    if (!entry) return nullptr;
    WM_DIALOG* dialog = new (std::nothrow) WM_DIALOG(entry->x, entry->y, entry->width, entry->height,
                                                     translated(entry->title), nullptr, nullptr, nullptr, effect);
    if (!dialog) return nullptr;
    dialog->event_id = event_id;
    dialog->user_data = user;
    // current_dialog points at the new dialog only while its objects are built, and is null again
    // afterwards.
    current_dialog = dialog;
    build_objects(dialog->content, callback, entry->objects, entry->object_count);
    current_dialog = nullptr;
    return dialog;
}

// An area of -1 means the window system's current index. Returns false for an index out of range,
// an unknown page_id, or no system or current screen.
bool WM_PTM_APP_INFO::build_page(INT_U32 page_id, WM_EVENT_CALLBACK callback, INT_S16 area) {
    INT_S32 index = area;
    if (area == -1) {
        if (!wm_system) return false;
        index = wm_system->current_index;
    }
    if (index < 0 || index >= area_count || !areas) return false;
    WM_PTM_AREA_INFO& area_info = areas[index];
    WM_PTM_PAGE_INFO* page = nullptr;
    for (INT_S32 i = 0; i < area_info.page_count && !page; ++i) {
        if (area_info.pages[i].page_id == page_id) page = &area_info.pages[i];
    }
    if (!page) return false;
    // window_manager is preferred, and wm_system is the fallback.
    WM_SYSTEM* system = window_manager ? window_manager : wm_system;
    if (!system || !system->current_screen) return false;

    if (page->background_image && page->background_image->image) {
        // The area's stored rectangle is the fallback target. A screen at the same index overrides
        // it with its own position and size.
        INT_S16 tx = area_info.x, ty = area_info.y, tw = area_info.width, th = area_info.height;
        if (system->screens && index < system->screen_count && system->screens[index]) {
            WM_MANAGER* screen = system->screens[index];
            tx = screen->get_x();
            ty = screen->get_y();
            tw = screen->get_width();
            th = screen->get_height();
        }
        const IMAGE* picture = page->background_image->image;
        // A private copy of the background, scaled to the target size so the stored image keeps
        // its size.
        IMAGE scaled;
        scaled.set_size(picture->width, picture->height);
        scaled.blit(picture, 0, 0, 0, 0, picture->width, picture->height, BLIT_COPY);
        scaled.scale(tw, th, no_filter == 0);
        (system->screens ? system->screens[0] : system->current_screen)->invalidate_screen();
        IMAGE& backdrop = system->window_images[0];
        // The backdrop is resized to screen 0's size each time but cleared to black only when it
        // was empty, so anything drawn earlier stays.
        const bool was_empty = backdrop.width == 0;
        backdrop.set_size(wm_get_screen_width(0), wm_get_screen_height(0));
        if (was_empty) {
            const COLOUR black = 0xFF000000;
            backdrop.clear(&black, true);
        }
        scaled.draw(tx, ty, &backdrop, 0);
    }
    // Objects are built after the background is drawn. The current screen entry then records which
    // page it shows.
    build_objects(system->current_screen, callback, page->objects, page->object_count);
    system->current_screen->current_entry().page_id = page->page_id;
    return true;
}

// Needs a page or a record and a list. For each node, one script record is appended to the page if
// given, otherwise to the record's children. capture_widget gets null when the append failed.
void WM_PTM_APP_INFO::capture_objects(PTRLLIST* list, WM_PTM_PAGE_INFO* page, WM_PTM_OBJECT_INFO* record) {
    if (!page && !record) return;
    if (!list) return;
    list->cursor = list->first;
    for (LLIST_NODE* node = list->first; node; node = node->next) {
        WM_SCREEN_OBJECT* object = static_cast<WM_SCREEN_OBJECT*>(stored_pointer(node));
        WM_PTM_OBJECT_INFO* added = nullptr;
        if (page) {
            if (page->add_object(PTM_TYPE_SCRIPT)) added = &page->objects[page->object_count - 1];
        } else if (record->add_child(PTM_TYPE_SCRIPT)) {
            added = &record->children[record->child_count - 1];
        }
        WM_PTM_OBJECT_INFO::capture_widget(added, object);
    }
}

// An area outside the range falls back to 0, and an area is created when there is none. The save
// runs even if no page could be added or there is no current screen.
bool WM_PTM_APP_INFO::save_with_screen_page(FOLDER* folder, const char* file_name, INT_S16 area,
                                            INT_U8 image_cache_flag) {
    INT_S32 index = area;
    if (index < 0 || index >= area_count) index = 0;
    if (area_count == 0) add_area();
    if (index >= area_count) return false;
    WM_PTM_AREA_INFO& target = areas[index];
    if (target.add_page() && wm_system && wm_system->current_screen) {
        capture_objects(&wm_system->current_screen->children, &target.pages[target.page_count - 1], nullptr);
    }
    return save(folder, file_name, image_cache_flag);
}

// --- identifiers ---

INT_S16 ptm_make_identifier(char** out, const char* text, const char* prefix) {
    if (!out) return -1;
    if (!text) text = "";
    if (!prefix) prefix = "";
    const size_t text_length = std::strlen(text);
    const size_t prefix_length = std::strlen(prefix);
    // The prefix check ignores case: text "aid_ok" with prefix "AID_" keeps no extra prefix and
    // yields "AID_OK", while "ok now" yields "AID_OK_NOW".
    bool has_prefix = text_length >= prefix_length;
    for (size_t i = 0; has_prefix && i < prefix_length; ++i) {
        has_prefix = std::tolower(static_cast<unsigned char>(text[i])) ==
                     std::tolower(static_cast<unsigned char>(prefix[i]));
    }
    std::string made = has_prefix ? std::string() : std::string(prefix);
    for (size_t i = 0; i < text_length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        made += std::isalnum(c) ? static_cast<char>(std::toupper(c)) : '_';
    }
    const size_t length = made.size();
    *out = text_copy_n(made.data(), length);
    if (!*out) return -1;
    // The length is a 16-bit count; longer identifiers report the largest.
    return static_cast<INT_S16>(length > 0x7FFF ? 0x7FFF : length);
}

void WM_PTM_OBJECT_INFO::capture_widget(WM_PTM_OBJECT_INFO*, WM_SCREEN_OBJECT*) {}

namespace {

// The top-level records that are searched for names and numbers already in use.
typedef std::vector<WM_PTM_OBJECT_INFO*> SCOPE;

// True when any scope record's find_name reports the number, with self passed along to each
// search.
bool number_in_use(const SCOPE& scope, INT_U32 number, const WM_PTM_OBJECT_INFO* self) {
    for (WM_PTM_OBJECT_INFO* top : scope) {
        if (top->find_name(number, self)) return true;
    }
    return false;
}

// The record itself is searched only through its children, and the others through find_id. When
// several records know the name, the last nonzero number found wins.
INT_U32 taken_over(const SCOPE& scope, const char* name, const WM_PTM_OBJECT_INFO* self) {
    INT_U32 number = 0;
    for (WM_PTM_OBJECT_INFO* top : scope) {
        const INT_U32 candidate = top == self ? top->find_id_in_children(name, self) : top->find_id(name, self);
        if (candidate) number = candidate;
    }
    return number;
}

}  // namespace

// Numbers for this record's new identifiers within the top-level records of
// the scope: a text already numbered there shares that number, a new one
// takes the smallest number nothing else uses.
void WM_PTM_OBJECT_INFO::assign_in_scope(const char* action_text, const char* control_text,
                                         WM_PTM_OBJECT_INFO* const* records, size_t record_count) {
    // Copies the record pointers so that the callers' temporary arrays need not outlive the call.
    const SCOPE scope(records, records + record_count);
    // The old names are released first, so an empty or null text leaves that name null and its id
    // 0.
    text_free(action_name);
    text_free(control_name);
    action_name = control_name = nullptr;
    if (action_text && *action_text) ptm_make_identifier(&action_name, action_text, "AID_");
    if (control_text && *control_text) ptm_make_identifier(&control_name, control_text, "CID_");
    action_id = control_id = 0;
    if (action_name) action_id = taken_over(scope, action_name, this);
    if (control_name) control_id = taken_over(scope, control_name, this);
    // Takes the smallest free number from 1 upward.
    if (action_name && action_id == 0) {
        INT_U32 i = 1;
        while (number_in_use(scope, i, this)) ++i;
        action_id = i;
    }
    // The control id also skips the action id just chosen. With 1 and 2 in use, action gets 3 and
    // control gets 4.
    if (control_name && control_id == 0) {
        INT_U32 i = 1;
        while (i == action_id || number_in_use(scope, i, this)) ++i;
        control_id = i;
    }
}

// The scope is every top-level object of every listed dialog, with null entries skipped, so ids
// are shared across all those dialogs.
void WM_PTM_OBJECT_INFO::assign_identifiers(const char* action_text, const char* control_text,
                                            WM_PTM_DIALOG_INFO** dialog_list, INT_S32 count) {
    SCOPE scope;
    for (INT_S32 d = 0; dialog_list && d < count; ++d) {
        WM_PTM_DIALOG_INFO* dialog = dialog_list[d];
        if (!dialog) continue;
        for (INT_S32 i = 0; i < dialog->object_count; ++i) scope.push_back(&dialog->objects[i]);
    }
    assign_in_scope(action_text, control_text, scope.data(), scope.size());
}

// A null page gives an empty scope, so new names get 1 for the action and 2 for the control.
void WM_PTM_OBJECT_INFO::assign_identifiers(const char* action_text, const char* control_text,
                                            WM_PTM_PAGE_INFO* page) {
    SCOPE scope;
    for (INT_S32 i = 0; page && i < page->object_count; ++i) scope.push_back(&page->objects[i]);
    assign_in_scope(action_text, control_text, scope.data(), scope.size());
}
