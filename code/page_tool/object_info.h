// One designed widget: its type, action and control identifiers, rectangle,
// style (a style set of its own or one of the design's named ones), texts,
// the settings of the button, image and grid kinds, its cell in a parent
// grid, and its child records. Pages and dialog entries hold arrays of them.
//
// Stored form (version 27 written; see the reader for older versions),
// multi-byte values in the writer's byte order, strings as u32 length and
// bytes (0 = none):
//   u8 no_widget; u64 type; str action_name; u32 action_id; u32 user_data;
//   str control_name; u32 control_id; i16 x, y, width, height;
//   u8 has own style set [+ style set record]; str caption;
//   i32 length + bytes text; i32 style set position (-1 none);
//   u32 extra_value; str hint; u8 enabled; u8 notify;
//   u8 has shortcut [+ i32 shortcut_key]; u8 image_notify; u8 image_visible;
//   i32 image position; i16 row_height; i16 column_count;
//   str column_widths; i32 scroll-bar style position; i16 grid_row;
//   i16 grid_column; i32 child count; the children in this same form.
// Positions index the lists of the design that ptm_object_app_info names.
#ifndef VEXO_OBJECT_INFO_H
#define VEXO_OBJECT_INFO_H

#include "common/vexo_types.h"
#include "foundation/data_device.h"
#include "foundation/vexo_string.h"

#include <cstddef>

class WM_STYLE_SET;
class WM_PTM_IMAGE_INFO;
class WM_PTM_APP_INFO;
class WM_PTM_DIALOG_INFO;
class WM_PTM_PAGE_INFO;
class WM_SCREEN_OBJECT;

typedef INT_U64 PTM_OBJECT_TYPE;
const PTM_OBJECT_TYPE PTM_TYPE_HOOK = 0;
const PTM_OBJECT_TYPE PTM_TYPE_BUTTON = 0x2;
const PTM_OBJECT_TYPE PTM_TYPE_IMAGE = 0x8;
const PTM_OBJECT_TYPE PTM_TYPE_SCRIPT = 0x10;
const PTM_OBJECT_TYPE PTM_TYPE_GRID = 0x1000;
const PTM_OBJECT_TYPE PTM_TYPE_CHECK_BOX = 0x8000000;
const PTM_OBJECT_TYPE PTM_TYPE_TYPING_SCRIPT = 0x20000000;

// Record trees deeper than this are neither read nor written, so a file
// cannot run the reader out of stack.
const INT_S32 PTM_MAX_OBJECT_DEPTH = 64;

class WM_PTM_OBJECT_INFO : public DATA_DEVICE_CLIENT {
public:
    INT_U8 no_widget;
    PTM_OBJECT_TYPE type;
    char* action_name;     // owned, "AID_" form
    INT_U32 action_id;
    INT_U32 user_data;
    char* control_name;    // owned, "CID_" form
    INT_U32 control_id;
    INT_S16 x;
    INT_S16 y;
    INT_S16 width;         // negative: the widget sizes itself
    INT_S16 height;
    WM_STYLE_SET* style_set;   // owned
    char* caption;         // owned
    VEXO_STRING text;      // not touched by reset
    WM_STYLE_SET* style_ref;   // one of the design's style sets; not owned
    INT_U32 extra_value;
    char* hint;            // owned
    INT_U8 enabled;
    INT_U8 notify;
    INT_S32 shortcut_key;  // -1 = none
    INT_U8 image_notify;
    INT_U8 image_visible;
    WM_PTM_IMAGE_INFO* image_ref;  // not owned
    INT_S16 row_height;
    INT_S16 column_count;
    char* column_widths;   // owned
    WM_STYLE_SET* scrollbar_style_ref;  // not owned
    INT_S16 grid_row;
    INT_S16 grid_column;
    WM_PTM_OBJECT_INFO* children;  // new[] array, owned
    INT_S32 child_count;

    WM_PTM_OBJECT_INFO();
    ~WM_PTM_OBJECT_INFO() override;
    WM_PTM_OBJECT_INFO(const WM_PTM_OBJECT_INFO&) = delete;
    WM_PTM_OBJECT_INFO& operator=(const WM_PTM_OBJECT_INFO&) = delete;

    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;

    void reset();
    // Deletes the children and makes n default ones; the count stays 0 when
    // they cannot be made.
    void set_child_count(INT_S32 n);
    // A default child of the type named "Object <n>".
    bool add_child(PTM_OBJECT_TYPE child_type);
    bool remove_child(INT_S32 index);
    // Takes over every field of other, which is left reset with an empty text.
    void move_from(WM_PTM_OBJECT_INFO& other);
    // Deep copy, own style set and children included.
    void copy_from(const WM_PTM_OBJECT_INFO& other);
    void create_style_set();
    void delete_style_set();
    void set_caption(const char* value);
    void set_hint(const char* value);
    void set_column_widths(const char* value);

    INT_U32 find_id(const char* identifier, const WM_PTM_OBJECT_INFO* excluded) const;
    INT_U32 find_id_in_children(const char* identifier, const WM_PTM_OBJECT_INFO* excluded) const;
    const char* find_name(INT_U32 number, const WM_PTM_OBJECT_INFO* excluded) const;

    // The reader and writer with the depth of this record in its tree.
    bool read_record(DATA_DEVICE& device, INT_S32 depth);
    bool write_record(DATA_DEVICE& device, INT_S32 depth);

    // Clears every reference to the style set, or to the image, in this
    // record and below (null clears every reference of that kind).
    void forget_style_set(const WM_STYLE_SET* set, bool all);
    void forget_image(const WM_PTM_IMAGE_INFO* image, bool all);

    // --- identifiers and capture (widget_builder.cpp) ---
    // Names this record "AID_..." and "CID_..." from the texts (null or
    // empty: none) and numbers them across the top-level records of the
    // dialogs, or of the page (null: nothing else numbered).
    void assign_identifiers(const char* action_text, const char* control_text, WM_PTM_DIALOG_INFO** dialogs,
                            INT_S32 count);
    void assign_identifiers(const char* action_text, const char* control_text, WM_PTM_PAGE_INFO* page);
    // Kept for the designer; records made from widgets keep their defaults.
    static void capture_widget(WM_PTM_OBJECT_INFO* record, WM_SCREEN_OBJECT* object);

    // --- rescaling (runtime.cpp) ---
    // This record and its descendants from the design's size to the new one.
    void rescale(const WM_PTM_APP_INFO* app, INT_S16 new_width, INT_S16 new_height);

private:
    void assign_in_scope(const char* action_text, const char* control_text, WM_PTM_OBJECT_INFO* const* records,
                         size_t record_count);
    bool read_legacy(DATA_DEVICE& device, INT_S32 version);
    bool read_children(DATA_DEVICE& device, INT_S32 depth);
    const char* find_name_in_children(INT_U32 number, const WM_PTM_OBJECT_INFO* excluded) const;
};

// Fewest bytes an object record takes in a file of the current version;
// bounds the counts a reader accepts.
const INT_U32 PTM_OBJECT_MIN_BYTES = 20;

// A new[] array of n default records (null for 0 or without memory).
WM_PTM_OBJECT_INFO* ptm_new_objects(INT_S32 n);
// The array operations that pages, dialog entries and records share.
bool ptm_add_object(WM_PTM_OBJECT_INFO** array, INT_S32* count, PTM_OBJECT_TYPE type);
bool ptm_remove_object(WM_PTM_OBJECT_INFO** array, INT_S32* count, INT_S32 index);
void ptm_set_object_count(WM_PTM_OBJECT_INFO** array, INT_S32* count, INT_S32 n);
// Reads count records into a fresh array; false on the first failure.
bool ptm_read_objects(DATA_DEVICE& device, WM_PTM_OBJECT_INFO** array, INT_S32* count, INT_S32 n,
                      INT_S32 depth);

#endif
