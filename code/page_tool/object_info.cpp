/*
 * Holds one designed widget record and its child tree, and turns it to and from its stored form.
 * Style-set and image references are stored as positions in the lists of the design that
 * ptm_object_app_info points to, so that pointer must name the right design before any read or
 * write. ptm_version() picks the layout the reader follows, and versions up to 7 take a separate
 * path that builds an own style set from loose values. Record arrays are never resized in place: a
 * new array is made, the records are handed over with move_from, and the old array is deleted.
 */
#include "page_tool/object_info.h"

#include "foundation/folder.h"
#include "foundation/owned_text.h"
#include "page_tool/app_info.h"
#include "page_tool/design_io.h"
#include "wm/style_set.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Either text being null gives false, so two null names never match each other.
bool same(const char* a, const char* b) { return a && b && strcmp(a, b) == 0; }

// A list position as stored: -1 for none or anything not in the list.
template <typename T>
INT_S32 position_in(T* const* list, INT_S32 count, const void* entry) {
    // A linear scan that compares pointers: an entry at list[2] gives 2, and a null entry or null
    // list gives -1 at once.
    if (!entry || !list) return -1;
    for (INT_S32 i = 0; i < count; ++i)
        if (list[i] == entry) return i;
    return -1;
}

// With no design set every reference is stored as -1, so a record written then keeps no style
// links.
INT_S32 style_position(const WM_STYLE_SET* set) {
    WM_PTM_APP_INFO* app = ptm_object_app_info;
    return app ? position_in(app->style_sets, app->style_set_count, set) : -1;
}

INT_S32 image_position(const WM_PTM_IMAGE_INFO* image) {
    WM_PTM_APP_INFO* app = ptm_object_app_info;
    return app ? position_in(app->images, app->image_count, image) : -1;
}

// This is the inverse of style_position for reading. Any position from a file outside 0..count-1,
// such as -1 or a number past the end, becomes null rather than indexing past the list.
WM_STYLE_SET* style_at(INT_S32 p) {
    WM_PTM_APP_INFO* app = ptm_object_app_info;
    return app && p >= 0 && p < app->style_set_count ? app->style_sets[p] : nullptr;
}

WM_PTM_IMAGE_INFO* image_at(INT_S32 p) {
    WM_PTM_APP_INFO* app = ptm_object_app_info;
    return app && p >= 0 && p < app->image_count ? app->images[p] : nullptr;
}

// Legacy notify values: 0 reports on press, 1 on release, anything else both.
INT_U8 legacy_notify(INT_S32 n) { return n == 0 ? 1 : n == 1 ? 2 : 3; }

// Kinds 2 and 4 are the only ones recognised; any other kind, e.g. 1 or 3, becomes a script.
PTM_OBJECT_TYPE legacy_type(INT_U32 kind) {
    return kind == 2 ? PTM_TYPE_BUTTON : kind == 4 ? PTM_TYPE_IMAGE : PTM_TYPE_SCRIPT;
}

// For number 3 the text becomes "Object 3".
void name_object(VEXO_STRING& text, INT_S32 number) {
    text.set("Object ");
    text.append_int(number);
}

// One row per legacy bit: when a word has the from bit set, the to flags are ORed into the result.
struct FLAG_MAP {
    INT_U32 from;
    INT_U32 to;
};

// Legacy button flag word bits and the drawing flags they become.
const FLAG_MAP button_flags[] = {
    {0x1, ssf_left_justify_text},     {0x2, ssf_right_justify_text},  {0x100, ssf_darkened_background},
    {0x400, ssf_hfading},             {0x800, ssf_vfading},           {0x1000, ssf_draw_border},
    {0x8000, ssf_inset_text},         {0x10000, ssf_chiseled_text},   {0x20000, ssf_icon_left},
    {0x40000, ssf_icon_right},        {0x80000, ssf_icon_top},        {0x100000, ssf_icon_bottom},
    {0x200000, ssf_icon_attach_to_text}, {0x400000, ssf_wrap_text},   {0x800000, ssf_dont_resize_image},
};
// These arrow bits come from the same legacy button word but become extended flags, not drawing
// flags.
const FLAG_MAP button_arrows[] = {
    {0x10, ssef_left_arrow}, {0x20, ssef_right_arrow}, {0x40, ssef_up_arrow}, {0x80, ssef_down_arrow}};
// Legacy label flag word bits.
const FLAG_MAP label_flags[] = {
    {0x1, ssf_draw_border | ssf_indent_border}, {0x2, ssf_draw_border | ssf_outstanding_border},
    {0x4, ssf_left_justify_text},  {0x8, ssf_right_justify_text}, {0x40, ssf_darkened_background},
    {0x80, ssf_hfading},           {0x100, ssf_vfading},          {0x800, ssf_inset_text},
    {0x1000, ssf_chiseled_text},   {0x2000, ssf_icon_left},       {0x4000, ssf_icon_right},
    {0x8000, ssf_icon_top},
};

// Bits the table does not list are dropped. For example, word 0x401 with button_flags gives
// ssf_left_justify_text | ssf_hfading.
template <size_t N>
INT_U32 map_flags(INT_U32 word, const FLAG_MAP (&table)[N]) {
    INT_U32 result = 0;
    for (const FLAG_MAP& m : table)
        if (word & m.from) result |= m.to;
    return result;
}

// The legacy button pictures lie in "$DATA/buttons", or in "$DATA" itself.
void set_legacy_image_path(WM_STYLE_SET* set) {
    // The folder is local; only the portable path text built from it is kept in the style set.
    FOLDER folder;
    folder.set("$DATA");
    folder.enter("buttons", false);
    char text[FOLDER_PATH_SIZE];
    folder.get_portable_path(text, nullptr);
    // Forcing the last byte to zero keeps the text terminated whatever length the path has.
    text[FOLDER_PATH_SIZE - 1] = 0;
    ptm_set_folder_field(set->image_path, text);
}

} // namespace

// The owned pointers and the child fields must be null and zero before reset runs. reset frees the
// texts and calls set_child_count, which deletes the child array.
WM_PTM_OBJECT_INFO::WM_PTM_OBJECT_INFO()
    : action_name(nullptr), control_name(nullptr), style_set(nullptr), caption(nullptr), hint(nullptr),
      column_widths(nullptr), children(nullptr), child_count(0) {
    reset();
}

WM_PTM_OBJECT_INFO::~WM_PTM_OBJECT_INFO() { reset(); }

// Owned texts, the own style set and the children are freed here. The style, scroll-bar style and
// image references are only dropped, because the design owns what they point to. Width and height
// of -1 mean the widget sizes itself, and a shortcut of -1 means none.
void WM_PTM_OBJECT_INFO::reset() {
    no_widget = 0;
    type = 0;
    text_free(action_name);
    action_name = nullptr;
    action_id = 0;
    user_data = 0;
    text_free(control_name);
    control_name = nullptr;
    control_id = 0;
    x = y = 0;
    width = height = -1;
    delete_style_set();
    text_free(caption);
    caption = nullptr;
    style_ref = nullptr;
    extra_value = 0;
    text_free(hint);
    hint = nullptr;
    enabled = 1;
    notify = 2;
    shortcut_key = -1;
    image_notify = 2;
    image_visible = 1;
    image_ref = nullptr;
    row_height = 20;
    column_count = 1;
    text_free(column_widths);
    column_widths = nullptr;
    scrollbar_style_ref = nullptr;
    grid_row = grid_column = -1;
    set_child_count(0);
}

// An existing set is kept. With no memory style_set stays null, so each caller must check it.
void WM_PTM_OBJECT_INFO::create_style_set() {
    if (!style_set) style_set = new (std::nothrow) WM_STYLE_SET();
}

void WM_PTM_OBJECT_INFO::delete_style_set() {
    delete style_set;
    style_set = nullptr;
}

void WM_PTM_OBJECT_INFO::set_caption(const char* value) { ptm_replace_text(&caption, value); }
void WM_PTM_OBJECT_INFO::set_hint(const char* value) { ptm_replace_text(&hint, value); }
void WM_PTM_OBJECT_INFO::set_column_widths(const char* value) { ptm_replace_text(&column_widths, value); }

// --- arrays of records ---

WM_PTM_OBJECT_INFO* ptm_new_objects(INT_S32 n) {
    // Counts of zero or below give null without allocating, and allocation failure also gives
    // null.
    if (n <= 0) return nullptr;
    return new (std::nothrow) WM_PTM_OBJECT_INFO[static_cast<size_t>(n)];
}

// The old array is deleted before the new one is made. If allocation fails, the result is a null
// array with count 0 and the old records are gone.
void ptm_set_object_count(WM_PTM_OBJECT_INFO** array, INT_S32* count, INT_S32 n) {
    delete[] *array;
    *array = nullptr;
    *count = 0;
    if (n <= 0) return;
    *array = ptm_new_objects(n);
    if (*array) *count = n;
}

// The original array is untouched until the grown one exists, so a failed allocation loses
// nothing. With 2 records, a 3-entry array is made and the new third entry is named "Object 3".
// move_from leaves each old entry reset, so the delete[] frees nothing twice.
bool ptm_add_object(WM_PTM_OBJECT_INFO** array, INT_S32* count, PTM_OBJECT_TYPE type) {
    INT_S32 c = *count;
    WM_PTM_OBJECT_INFO* grown = ptm_new_objects(c + 1);
    if (!grown) return false;
    for (INT_S32 i = 0; i < c; ++i) grown[i].move_from((*array)[i]);
    grown[c].type = type;
    name_object(grown[c].text, c + 1);
    delete[] *array;
    *array = grown;
    *count = c + 1;
    return true;
}

// Indexes outside 0..count-1 give false. With c = 3 and index 1, records 0 and 2 move to positions
// 0 and 1. Removing the only record leaves a null array and count 0.
bool ptm_remove_object(WM_PTM_OBJECT_INFO** array, INT_S32* count, INT_S32 index) {
    INT_S32 c = *count;
    if (index < 0 || index >= c) return false;
    WM_PTM_OBJECT_INFO* shrunk = nullptr;
    if (c > 1) {
        shrunk = ptm_new_objects(c - 1);
        if (!shrunk) return false;
        for (INT_S32 i = 0, j = 0; i < c; ++i)
            if (i != index) shrunk[j++].move_from((*array)[i]);
    }
    delete[] *array;
    *array = shrunk;
    *count = c - 1;
    return true;
}

// The count is checked against the device at PTM_OBJECT_MIN_BYTES per record, so a huge count from
// a file is refused before any allocation. A refused count empties the array, and an allocation
// failure sets device.error. If a record fails partway, the records read so far stay in the array
// and the rest keep their defaults.
bool ptm_read_objects(DATA_DEVICE& device, WM_PTM_OBJECT_INFO** array, INT_S32* count, INT_S32 n,
                      INT_S32 depth) {
    if (!ptm_count_fits(device, n, PTM_OBJECT_MIN_BYTES)) {
        ptm_set_object_count(array, count, 0);
        return false;
    }
    ptm_set_object_count(array, count, n);
    if (*count != n) {
        device.error = 1;
        return false;
    }
    PTM_PENDING_RECORDS pending(device, n, PTM_OBJECT_MIN_BYTES);
    for (INT_S32 i = 0; i < n; ++i) {
        pending.begin_next();
        if (!(*array)[i].read_record(device, depth)) return false;
    }
    return true;
}

void WM_PTM_OBJECT_INFO::set_child_count(INT_S32 n) { ptm_set_object_count(&children, &child_count, n); }

bool WM_PTM_OBJECT_INFO::add_child(PTM_OBJECT_TYPE child_type) {
    return ptm_add_object(&children, &child_count, child_type);
}

bool WM_PTM_OBJECT_INFO::remove_child(INT_S32 index) { return ptm_remove_object(&children, &child_count, index); }

// reset first frees whatever this record owned; the owned pointers are then taken over as they
// are, not duplicated. Moving a record onto itself returns at once, since reset would otherwise
// free the data it is about to take.
void WM_PTM_OBJECT_INFO::move_from(WM_PTM_OBJECT_INFO& other) {
    if (&other == this) return;
    reset();
    no_widget = other.no_widget;
    type = other.type;
    action_name = other.action_name;
    action_id = other.action_id;
    user_data = other.user_data;
    control_name = other.control_name;
    control_id = other.control_id;
    x = other.x;
    y = other.y;
    width = other.width;
    height = other.height;
    style_set = other.style_set;
    caption = other.caption;
    style_ref = other.style_ref;
    extra_value = other.extra_value;
    hint = other.hint;
    enabled = other.enabled;
    notify = other.notify;
    shortcut_key = other.shortcut_key;
    image_notify = other.image_notify;
    image_visible = other.image_visible;
    image_ref = other.image_ref;
    row_height = other.row_height;
    column_count = other.column_count;
    column_widths = other.column_widths;
    scrollbar_style_ref = other.scrollbar_style_ref;
    grid_row = other.grid_row;
    grid_column = other.grid_column;
    children = other.children;
    child_count = other.child_count;
    // Other's owned pointers are nulled before other.reset(), which would otherwise free the
    // texts, style set and children now held here.
    other.action_name = other.control_name = other.caption = other.hint = other.column_widths = nullptr;
    other.style_set = nullptr;
    other.children = nullptr;
    other.child_count = 0;
    text.set(other.text.text);
    other.text.set("");
    other.reset();
}

// Owned texts are duplicated with text_copy. The style, scroll-bar style and image references stay
// shared, since the design owns them. If the style set cannot be allocated, the copy simply has no
// own set. Children are copied recursively only as far as set_child_count managed to allocate
// them.
void WM_PTM_OBJECT_INFO::copy_from(const WM_PTM_OBJECT_INFO& other) {
    if (&other == this) return;
    reset();
    no_widget = other.no_widget;
    type = other.type;
    action_name = text_copy(other.action_name);
    action_id = other.action_id;
    user_data = other.user_data;
    control_name = text_copy(other.control_name);
    control_id = other.control_id;
    x = other.x;
    y = other.y;
    width = other.width;
    height = other.height;
    caption = text_copy(other.caption);
    style_ref = other.style_ref;
    extra_value = other.extra_value;
    hint = text_copy(other.hint);
    enabled = other.enabled;
    notify = other.notify;
    shortcut_key = other.shortcut_key;
    image_notify = other.image_notify;
    image_visible = other.image_visible;
    image_ref = other.image_ref;
    row_height = other.row_height;
    column_count = other.column_count;
    column_widths = text_copy(other.column_widths);
    scrollbar_style_ref = other.scrollbar_style_ref;
    grid_row = other.grid_row;
    grid_column = other.grid_column;
    text.set(other.text.text);
    if (other.style_set) {
        create_style_set();
        if (style_set) style_set->copy(*other.style_set);
    }
    set_child_count(other.child_count);
    for (INT_S32 i = 0; i < child_count; ++i) children[i].copy_from(other.children[i]);
}

// With all set, every reference goes regardless of set; otherwise only references equal to set are
// cleared. The record's own style_set is never touched.
void WM_PTM_OBJECT_INFO::forget_style_set(const WM_STYLE_SET* set, bool all) {
    if (style_ref && (all || style_ref == set)) style_ref = nullptr;
    if (scrollbar_style_ref && (all || scrollbar_style_ref == set)) scrollbar_style_ref = nullptr;
    for (INT_S32 i = 0; i < child_count; ++i) children[i].forget_style_set(set, all);
}

void WM_PTM_OBJECT_INFO::forget_image(const WM_PTM_IMAGE_INFO* image, bool all) {
    if (image_ref && (all || image_ref == image)) image_ref = nullptr;
    for (INT_S32 i = 0; i < child_count; ++i) children[i].forget_image(image, all);
}

// --- lookups ---

INT_U32 WM_PTM_OBJECT_INFO::find_id(const char* identifier, const WM_PTM_OBJECT_INFO* excluded) const {
    // A result of 0 means not found, so a name whose id is 0 looks the same as a miss. The action
    // name is tried before the control name. An excluded record skips only its own names; its
    // children are still searched.
    if (!identifier) return 0;
    if (this != excluded) {
        if (same(action_name, identifier)) return action_id;
        if (same(control_name, identifier)) return control_id;
    }
    return find_id_in_children(identifier, excluded);
}

INT_U32 WM_PTM_OBJECT_INFO::find_id_in_children(const char* identifier,
                                                const WM_PTM_OBJECT_INFO* excluded) const {
    // The search is depth first in child order, and each child's own names are checked before its
    // children are searched.
    if (!identifier || child_count == 0) return 0;
    for (INT_S32 i = 0; i < child_count; ++i) {
        const WM_PTM_OBJECT_INFO& child = children[i];
        INT_U32 found = 0;
        if (&child != excluded && same(child.action_name, identifier)) {
            found = child.action_id;
        } else if (&child != excluded && same(child.control_name, identifier)) {
            found = child.control_id;
        } else {
            found = child.find_id_in_children(identifier, excluded);
        }
        if (found) return found;
    }
    return 0;
}

// The action id is compared before the control id. A match returns its name even when that name is
// null.
const char* WM_PTM_OBJECT_INFO::find_name(INT_U32 number, const WM_PTM_OBJECT_INFO* excluded) const {
    if (this != excluded) {
        if (action_id == number) return action_name;
        if (control_id == number) return control_name;
    }
    return find_name_in_children(number, excluded);
}

const char* WM_PTM_OBJECT_INFO::find_name_in_children(INT_U32 number, const WM_PTM_OBJECT_INFO* excluded) const {
    for (INT_S32 i = 0; i < child_count; ++i) {
        const WM_PTM_OBJECT_INFO& child = children[i];
        if (&child != excluded) {
            // A match without a text ends the search of that branch.
            if (child.action_id == number) {
                if (child.action_name) return child.action_name;
                continue;
            }
            if (child.control_id == number) {
                if (child.control_name) return child.control_name;
                continue;
            }
        }
        // This is reached when the child is excluded or neither of its ids matches.
        const char* found = child.find_name_in_children(number, excluded);
        if (found) return found;
    }
    return nullptr;
}

// --- stored form ---

bool WM_PTM_OBJECT_INFO::put_to_data_device(DATA_DEVICE& device) { return write_record(device, 0); }

// Fields go out in the order read_record expects for version 27 and later. References are written
// as list positions, and an optional value is preceded by a u8 saying whether it is present.
bool WM_PTM_OBJECT_INFO::write_record(DATA_DEVICE& device, INT_S32 depth) {
    // A tree the reader would refuse is not written either.
    if (depth >= PTM_MAX_OBJECT_DEPTH) {
        device.error = 1;
        return false;
    }
    // The && chain stops at the first failed write. For example, shortcut_key -1 writes one 0
    // byte; any other key writes 1 and then the i32.
    bool ok = device.write_uint8(no_widget) && ptm_write_u64(device, type) &&
              ptm_write_string(device, action_name) && device.write_uint32(action_id) &&
              device.write_uint32(user_data) && ptm_write_string(device, control_name) &&
              device.write_uint32(control_id) && device.write_int16(x) && device.write_int16(y) &&
              device.write_int16(width) && device.write_int16(height) &&
              device.write_uint8(style_set ? 1 : 0) && (!style_set || style_set->put_to_data_device(device)) &&
              ptm_write_string(device, caption) && text.put_to_data_device(device) &&
              device.write_int32(style_position(style_ref)) && device.write_uint32(extra_value) &&
              ptm_write_string(device, hint) && device.write_uint8(enabled) && device.write_uint8(notify) &&
              device.write_uint8(shortcut_key != -1 ? 1 : 0) &&
              (shortcut_key == -1 || device.write_int32(shortcut_key)) && device.write_uint8(image_notify) &&
              device.write_uint8(image_visible) && device.write_int32(image_position(image_ref)) &&
              device.write_int16(row_height) && device.write_int16(column_count) &&
              ptm_write_string(device, column_widths) && device.write_int32(style_position(scrollbar_style_ref)) &&
              device.write_int16(grid_row) && device.write_int16(grid_column) && device.write_int32(child_count);
    // Each child is written one level deeper, and the loop stops at the first child that fails.
    for (INT_S32 i = 0; ok && i < child_count; ++i) ok = children[i].write_record(device, depth + 1);
    return ok;
}

bool WM_PTM_OBJECT_INFO::get_from_data_device(DATA_DEVICE& device) {
    PTM_READ_SCOPE scope(device);
    return read_record(device, 0);
}

// Only a nonzero count is refused at the limit, so leaves can sit at any depth up to 63. For
// example, at depth 63 a count of 2 gives 64 >= 64, which sets device.error.
bool WM_PTM_OBJECT_INFO::read_children(DATA_DEVICE& device, INT_S32 depth) {
    INT_S32 n = 0;
    if (!device.read_int32(n)) return false;
    if (n != 0 && depth + 1 >= PTM_MAX_OBJECT_DEPTH) {
        device.error = 1;
        return false;
    }
    return ptm_read_objects(device, &children, &child_count, n, depth + 1);
}

// reset runs first, so a failed read leaves default fields behind the values read. The layout
// version comes from ptm_version(), not from the record.
bool WM_PTM_OBJECT_INFO::read_record(DATA_DEVICE& device, INT_S32 depth) {
    const INT_S32 v = ptm_version();
    reset();
    if (depth >= PTM_MAX_OBJECT_DEPTH) {
        device.error = 1;
        return false;
    }
    if (v <= 7) return read_legacy(device, v) && read_children(device, depth);

    // no_widget exists only from version 22; older records keep the reset value 0.
    if (v >= 22 && !device.read_uint8(no_widget)) return false;
    // Versions 13 to 26 store the type as a u32 that is kept as it is. Older versions translate
    // it, so kind 2 becomes button 0x2 and kind 4 becomes image 0x8.
    if (v >= 27) {
        if (!ptm_read_u64(device, type)) return false;
    } else {
        INT_U32 kind = 0;
        if (!device.read_uint32(kind)) return false;
        type = v >= 13 ? kind : legacy_type(kind);
    }
    if (!ptm_read_string(device, &action_name) || !device.read_uint32(action_id) ||
        !device.read_uint32(user_data) || !ptm_read_string(device, &control_name) ||
        !device.read_uint32(control_id) || !device.read_int16(x) || !device.read_int16(y) ||
        !device.read_int16(width) || !device.read_int16(height))
        return false;
    // Versions 11 to 17 carry one more i32 here, which is read and discarded.
    if (v >= 11 && v <= 17) {
        INT_S32 ignored = 0;
        if (!device.read_int32(ignored)) return false;
    }
    INT_U8 has_style = 0;
    if (!device.read_uint8(has_style)) return false;
    // When the own style set cannot be allocated, the read fails and device.error is set.
    if (has_style) {
        create_style_set();
        if (!style_set) {
            device.error = 1;
            return false;
        }
        if (!style_set->get_from_data_device(device)) return false;
    }
    if (!ptm_read_string(device, &caption)) return false;
    // Before version 26 there is no separate text, so text mirrors the caption, or is empty when
    // the caption is null.
    if (v >= 26) {
        if (!ptm_read_text(device, text)) return false;
    } else {
        text.set(caption ? caption : "");
    }
    // p is reused for the style, image and scroll-bar positions, each mapped through style_at or
    // image_at.
    INT_S32 p = -1;
    if (!device.read_int32(p)) return false;
    style_ref = style_at(p);
    if (v >= 21 && !device.read_uint32(extra_value)) return false;
    if (!ptm_read_string(device, &hint) || !device.read_uint8(enabled)) return false;
    // From version 12 each notify value is one byte. Older files hold two i32 values that
    // legacy_notify maps, so 0 gives 1, 1 gives 2 and 5 gives 3.
    if (v >= 12) {
        if (!device.read_uint8(notify)) return false;
        // Before version 19 there is no shortcut, and shortcut_key keeps -1 from reset.
        if (v >= 19) {
            INT_U8 has_shortcut = 0;
            if (!device.read_uint8(has_shortcut)) return false;
            if (has_shortcut && !device.read_int32(shortcut_key)) return false;
        }
        if (!device.read_uint8(image_notify)) return false;
    } else {
        INT_S32 n = 0;
        if (!device.read_int32(n)) return false;
        notify = legacy_notify(n);
        if (!device.read_int32(n)) return false;
        image_notify = legacy_notify(n);
    }
    if (!device.read_uint8(image_visible)) return false;
    // Image references exist from version 17; before that, image_ref stays null.
    if (v >= 17) {
        if (!device.read_int32(p)) return false;
        image_ref = image_at(p);
    }
    // Row height, column count, column widths and the scroll-bar style exist from version 21;
    // older records keep the reset defaults 20 and 1.
    if (v >= 21) {
        if (!device.read_int16(row_height) || !device.read_int16(column_count) ||
            !ptm_read_string(device, &column_widths) || !device.read_int32(p))
            return false;
        scrollbar_style_ref = style_at(p);
    }
    // The grid cell exists from version 20; older records keep -1 for both.
    if (v >= 20 && (!device.read_int16(grid_row) || !device.read_int16(grid_column))) return false;
    return read_children(device, depth);
}

// Files before version 8 carry a widget's look as loose values, turned here
// into an own style set.
bool WM_PTM_OBJECT_INFO::read_legacy(DATA_DEVICE& device, INT_S32 v) {
    INT_U32 kind = 0;
    if (!device.read_uint32(kind)) return false;
    type = legacy_type(kind);
    create_style_set();
    if (!style_set) {
        device.error = 1;
        return false;
    }
    WM_STYLE_SET& s = *style_set;
    INT_U32 shading = 0;
    if (!device.read_uint32(shading)) return false;
    s.shading_type = static_cast<INT_S32>(shading);
    if (!device.read_uint32(action_id) || !device.read_uint32(user_data) || !device.read_uint32(control_id) ||
        !device.read_uint8(s.visible) || !device.read_int16(x) || !device.read_int16(y) ||
        !device.read_int16(width) || !device.read_int16(height))
        return false;
    if (v >= 2 && (!ptm_read_string(device, &action_name) || !ptm_read_string(device, &control_name)))
        return false;

    // Kind 4 records carry no caption, colours or flags, but their style set keeps the shading and
    // visibility already read.
    if (kind == 4) return true;
    if (!ptm_read_string(device, &caption)) return false;
    if (kind == 2) {
        // Only version 7 stores a hint for buttons.
        if (v == 7 && !ptm_read_string(device, &hint)) return false;
        COLOUR* colours[6] = {&s.bg_colour,     &s.fg_colour,        &s.fading_colour,
                              &s.active_colour, &s.highlight_colour, &s.highlight_text_colour};
        for (COLOUR* c : colours)
            if (!device.read_uint32(*c)) return false;
        INT_S32 ignored = 0;
        if (!device.read_int32(ignored)) return false;
        INT_U32 f = 0;
        // The button flag word is 32 bits from version 5 and 16 bits before.
        if (v >= 5) {
            INT_S32 word = 0;
            if (!device.read_int32(word)) return false;
            f = static_cast<INT_U32>(word);
        } else {
            INT_U16 word = 0;
            if (!device.read_uint16(word)) return false;
            f = word;
        }
        INT_U8 skipped = 0, active_indent = 0;
        if (!device.read_uint16(s.shading_flags) || !device.read_uint8(skipped) ||
            !device.read_uint8(active_indent))
            return false;
        // Bit 0x200 is not in button_flags and is handled apart. Its border style follows the sign
        // of shading_flags read as a signed 16-bit value, so 0x8000 gives an indented border and
        // 0x0001 an outstanding one.
        f &= ~0x6000u;
        s.drawing_flags = map_flags(f, button_flags);
        if (f & 0x200)
            s.drawing_flags |= static_cast<INT_S16>(s.shading_flags) < 0 ? ssf_draw_border | ssf_indent_border
                                                                          : ssf_draw_border | ssf_outstanding_border;
        // The indent-when-active flag comes from its own byte rather than from the flag word.
        s.extended_flags = map_flags(f, button_arrows) | (active_indent ? ssef_indent_when_active : 0);
        // From version 3 a picture name follows, and the image path is set to the legacy button
        // folder.
        if (v >= 3) {
            // Only the first 255 bytes of the name are kept; the rest is skipped.
            char name[256];
            if (!device.read_string(name, sizeof name)) return false;
            s.set_image_filename(name);
            set_legacy_image_path(&s);
        }
        // Before version 4 enabled stays 1 from reset.
        if (v >= 4 && !device.read_uint8(enabled)) return false;
    } else {
        COLOUR* colours[3] = {&s.bg_colour, &s.fg_colour, &s.fading_colour};
        for (COLOUR* c : colours)
            if (!device.read_uint32(*c)) return false;
        // Bits 0x200 and 0x400 are cleared before mapping. For example, g = 0x5 gives an indented
        // border plus left-justified text.
        INT_U16 g = 0;
        if (!device.read_uint16(g) || !device.read_uint16(s.shading_flags)) return false;
        g &= static_cast<INT_U16>(~0x600u);
        s.drawing_flags = map_flags(g, label_flags);
        s.extended_flags = 0;
    }
    // From version 6 the font id and sizes follow; earlier records keep the style set's defaults.
    if (v >= 6 && (!device.read_uint8(s.font_id) || !device.read_int16(s.font_x_sz) ||
                   !device.read_int16(s.font_y_sz)))
        return false;
    return true;
}
