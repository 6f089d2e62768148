// The root of a designed user interface: the application's title and design
// screen size, the toolkit settings the design imposes, four default style
// sets, and seven lists (style sets, fonts, colours, images, constants,
// dialogs, areas). One instance per program.
//
// Design file, multi-byte values in the writer's byte order:
//   0  1  byte-order byte of the data-file layer (0 when written)
//   1  2  version (u16): 27 written, 0 to 27 read
//   3  1  image-cache flag (from version 15)
//   4  -  the global image cache's saved list, when the flag is nonzero
//   -  -  the application record:
//      str title; i16 width, height; u8 full_screen, first_page_fade;
//      u32 transition_duration, default_page_setting, background_colour,
//      frame_shadow_colour, frame_highlight_colour; u8 logo_enabled,
//      app_switch_1, app_switch_2; i16 toolkit_short_setting;
//      i32 default_frame_style; u32 frame_line_colour, frame_border_colour;
//      i32 menu_auto_mode; effect menu_effect, list_box_effect;
//      style set button_hint_style_set; effect dialog_effect;
//      style sets dialog_background, dialog_title, button;
//      u8 dialog_solid_drag, dialog_draggable, dialog_grey_background,
//      dialog_darken_background; then the lists (i32 count, the entries):
//      style sets, fonts, colours, images, constants, dialogs, areas.
//   An effect is u16 flags, u32 open_delay, u32 display_delay,
//   u8 dragging_alpha (11 bytes). Older versions: see the record reader.
#ifndef VEXO_APP_INFO_H
#define VEXO_APP_INFO_H

#include "common/vexo_types.h"
#include "controls/dialog_effect.h"
#include "foundation/colour.h"
#include "foundation/data_device.h"
#include "page_tool/area_info.h"
#include "page_tool/resource_info.h"
#include "wm/screen_object.h"
#include "wm/style_set.h"

class FOLDER;
class PTRLLIST;
class WM_DIALOG;
class WM_SYSTEM;

const INT_U16 PTM_DESIGN_VERSION = 27;
// Bytes of a stored dialog effect.
const INT_S32 PTM_EFFECT_SIZE = 11;


class WM_PTM_APP_INFO : public DATA_DEVICE_CLIENT {
public:
    char* title;  // owned
    INT_S16 width;
    INT_S16 height;
    INT_U8 full_screen;
    INT_U8 logo_enabled;
    INT_U8 app_switch_1;  // kept for the application
    INT_U8 app_switch_2;
    COLOUR background_colour;
    INT_S16 toolkit_short_setting;
    INT_S32 default_frame_style;
    COLOUR frame_shadow_colour;
    COLOUR frame_highlight_colour;
    COLOUR frame_line_colour;
    COLOUR frame_border_colour;
    INT_U8 first_page_fade;
    INT_U32 transition_duration;   // ms
    INT_U32 default_page_setting;  // for pages whose own setting is 0
    INT_S32 menu_auto_mode;
    DIALOG_EFFECT menu_effect;
    DIALOG_EFFECT list_box_effect;
    WM_STYLE_SET button_hint_style_set;
    DIALOG_EFFECT dialog_effect;
    WM_STYLE_SET dialog_background_style_set;
    WM_STYLE_SET dialog_title_style_set;
    WM_STYLE_SET button_style_set;
    INT_U8 dialog_grey_background;
    INT_U8 dialog_darken_background;
    INT_U8 dialog_solid_drag;
    INT_U8 dialog_draggable;
    WM_PTM_AREA_INFO* areas;  // new[] array, owned
    INT_S32 area_count;
    // Pointer lists: grown one slot per addition, never shrunk; every slot
    // below the count holds an owned entry.
    WM_STYLE_SET** style_sets;
    INT_S32 style_set_count;
    WM_PTM_FONT_INFO** fonts;
    INT_S32 font_count;
    WM_PTM_COLOUR_INFO** colours;
    INT_S32 colour_count;
    WM_PTM_IMAGE_INFO** images;
    INT_S32 image_count;
    WM_PTM_CONSTANT_INFO** constants;
    INT_S32 constant_count;
    WM_PTM_DIALOG_INFO** dialogs;
    INT_S32 dialog_count;
    INT_U8 loaded;                // the last load succeeded
    WM_SYSTEM* window_manager;    // set by the runtime; owned

    // A second instance while one lives is fatal error 108.
    WM_PTM_APP_INFO();
    ~WM_PTM_APP_INFO() override;
    WM_PTM_APP_INFO(const WM_PTM_APP_INFO&) = delete;
    WM_PTM_APP_INFO& operator=(const WM_PTM_APP_INFO&) = delete;

    // Frees every list and the title and restores the defaults; the
    // style-set fields it does not set keep their values.
    void clear();
    void set_title(const char* text);

    // --- the design file (design_file.cpp) ---
    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;
    bool load(FOLDER* folder, const char* file_name, INT_U8* image_cache_flag);
    bool save(FOLDER* folder, const char* file_name, INT_U8 image_cache_flag);
    // A new page of the area (out of range: area 0, made when there is none)
    // with one label record per object of the current screen, then save.
    bool save_with_screen_page(FOLDER* folder, const char* file_name, INT_S16 area, INT_U8 image_cache_flag);

    // --- the lists (design_lists.cpp) ---
    bool add_area();
    bool add_style_set();
    bool add_font();
    bool add_colour();
    bool add_image();
    bool add_constant();
    bool add_dialog();
    bool remove_area(INT_S32 index);
    bool remove_style_set(INT_S32 index);
    bool remove_font(INT_S32 index);
    bool remove_colour(INT_S32 index);
    bool remove_image(INT_S32 index);
    bool remove_constant(INT_S32 index);
    bool remove_dialog(INT_S32 index);
    void set_area_count(INT_S32 n);
    void set_style_set_count(INT_S32 n);
    void set_font_count(INT_S32 n);
    void set_colour_count(INT_S32 n);
    void set_image_count(INT_S32 n);
    void set_constant_count(INT_S32 n);
    void set_dialog_count(INT_S32 n);
    void clear_areas();
    void clear_style_sets();
    void clear_fonts();
    void clear_colours();
    void clear_images();
    void clear_constants();
    void clear_dialogs();
    void sort_style_sets();
    void sort_fonts();
    void sort_colours();
    void sort_images();
    void sort_constants();
    WM_STYLE_SET* find_style_set(const char* name, INT_S32* position);
    WM_PTM_FONT_INFO* find_font(const char* name, INT_S32* position);
    WM_PTM_COLOUR_INFO* find_colour(const char* name, INT_S32* position);
    WM_PTM_IMAGE_INFO* find_image(const char* name, INT_S32* position);
    WM_PTM_CONSTANT_INFO* find_constant(const char* name, INT_S32* position);

    // --- widgets (widget_builder.cpp); the design must outlive them ---
    // One widget for the record, not placed, without its children; null for
    // no_widget, an unknown type or a failed allocation.
    WM_SCREEN_OBJECT* build_object(WM_PTM_OBJECT_INFO* record, WM_EVENT_CALLBACK callback);
    // Each record with its children, placed in the parent (a grid cell when
    // the record names one); reported under its control id when it has one.
    void build_objects(WM_SCREEN_OBJECT* parent, WM_EVENT_CALLBACK callback, WM_PTM_OBJECT_INFO* records,
                       INT_S32 count);
    // The first dialog entry of the name, built; the caller shows it.
    WM_DIALOG* new_dialog(const char* name, WM_EVENT_CALLBACK callback, PTR_INT_CAST event_id, void* user,
                          const DIALOG_EFFECT* effect);
    // The page of the area (-1 = the current screen's) onto the current
    // screen, its background into window 0's picture.
    bool build_page(INT_U32 page_id, WM_EVENT_CALLBACK callback, INT_S16 area);
    // One default label record per screen object of the list, appended to
    // the page, else to the record's children.
    void capture_objects(PTRLLIST* list, WM_PTM_PAGE_INFO* page, WM_PTM_OBJECT_INFO* record);

    // --- putting the design to work (runtime.cpp) ---
    // Hands the design's settings and default style sets to the toolkit
    // and the window manager (the one given, the one held, else a new one
    // with a screen per area), which the design owns from then on. Null
    // when the design is not loaded.
    WM_SYSTEM* apply(WM_SYSTEM* system);
    // The "logo" picture as a timed splash (once per run), then the screens
    // placed and the hook called; without a hook, a logo or on later calls
    // the screens are placed at once.
    void show_logo(int (*hook)());
    bool set_display_mode();
    bool toggle_full_screen();
    // Area -1 is the window manager's current screen.
    INT_U32 get_page_setting(INT_U32 page_id, INT_S16 area);
    const char* get_page_name(INT_U32 page_id, INT_S16 area);
    // -1 takes the desktop's size; scale_contents scales areas, page
    // objects and style sets from the design's size.
    void rescale(INT_S16 new_width, INT_S16 new_height, bool scale_contents);

    // --- importers (importers.cpp): every file under the folder, sub-folders
    // included; one entry per font file, ".ss" file or ".cfg" pair, appended
    // without a check for names already present ---
    // Fonts (".ttf", ".otf"); the outermost call sorts and loads the list.
    void import_fonts(FOLDER* folder);
    // ".ss" files; with write_back each is rewritten in the writer's form.
    void import_style_sets(FOLDER* folder, INT_U8 write_back);
    // Pairs of ".cfg" files into the registered design's lists.
    void import_constants(FOLDER* folder);
    void import_images(FOLDER* folder);
    void import_colours(FOLDER* folder);

    // Clears the references that pages and object records hold to a style
    // set or picture that leaves the design (null with all: every one).
    void forget_style_set(const WM_STYLE_SET* set, bool all);
    void forget_image(const WM_PTM_IMAGE_INFO* image, bool all);

private:
    void import_style_sets_again(FOLDER* folder);
    WM_PTM_PAGE_INFO* find_page(INT_U32 page_id, INT_S16 area);
    void set_defaults();
    bool read_record(DATA_DEVICE& device);
    template <typename T>
    bool read_list(DATA_DEVICE& device, T*** list, INT_S32* count, void (WM_PTM_APP_INFO::*set_count)(INT_S32),
                   INT_U32 min_bytes, bool progress);
    bool read_areas(DATA_DEVICE& device, bool progress);
};

// Names compared byte by byte as unsigned values, null as the empty text.
int ptm_compare_entry_names(const WM_PTM_NAMED_INFO* a, const WM_PTM_NAMED_INFO* b);
int ptm_compare_style_set_names(const WM_STYLE_SET* a, const WM_STYLE_SET* b);
// The file name of the first font of the design loaded into the slot.
const char* ptm_font_file_by_id(INT_U8 font_id, WM_PTM_APP_INFO* app);

typedef void (*PTM_PROGRESS_HOOK)(PTR_INT_CAST data);

// The one instance, null when there is none.
extern WM_PTM_APP_INFO* ptm_app_info;
// The design object records resolve their references against.
extern WM_PTM_APP_INFO* ptm_object_app_info;
// Version of the design file being read; compared as a signed number.
extern INT_U16 ptm_design_version;
extern PTM_PROGRESS_HOOK ptm_progress_hook;
extern PTR_INT_CAST ptm_progress_hook_data;

#endif
