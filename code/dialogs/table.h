// The table view: a composite widget that shows the application's rows a
// page at a time. A header bar holds a "Columns" menu, a filters menu with a
// "Current Filter: " label, a search button and, at its right end, a pager
// ("Page %c of %u"); any of them can be left out. Below it a grid whose
// fixed first row holds one header button per visible column.
//
// The table never produces, sorts, filters, searches or counts rows: after
// every rebuild it calls the application's refresh callback with the page,
// the visible columns, the sort column and the filter, and the callback puts
// the page's rows into the grid below the header row (one grid column per
// visible column, in column order) and reads search_text itself.
//
// The user's actions reach table_button_event. Paging rebuilds at once; the
// "Change" item and the search button open their dialogs at once; every
// other report waits in a request slot that the table's next input pass
// applies, each applied change ending in a rebuild. Setters apply at once.
//
// A table is placed at (x1, y1). A table without columns has no header
// widgets and no grid, and every operation on it does nothing.
#ifndef VEXO_TABLE_H
#define VEXO_TABLE_H

#include "foundation/parameter.h"
#include "foundation/vexo_string.h"
#include "graphics/image.h"
#include "wm/screen_object.h"
#include "wm/style_set.h"

class WM_BUTTON;
class WM_GRID;
class WM_MENU;
class WM_RANGE_SELECTOR;
class WM_SCRIPT;
class WM_TABLE;

const INT_S16 TABLE_MAX_COLUMNS = 64;
// An empty request slot.
const INT_S16 TABLE_NO_REQUEST = -32768;

// TABLE_FLAGS
const INT_U8 TABLE_NO_PAGER = 0x01;
const INT_U8 TABLE_NO_COLUMNS_MENU = 0x02;
const INT_U8 TABLE_NO_FILTERS_MENU = 0x04;
const INT_U8 TABLE_NO_FILTER_LABEL = 0x08;
const INT_U8 TABLE_SEARCH_BUTTON = 0x10;
const INT_U8 TABLE_FILTER_CAPTION = 0x20;

// Event ids of table_button_event.
enum TABLE_EVENT : INT_S32 {
    TABLE_EVENT_PAGE = 1,
    TABLE_EVENT_COLUMNS = 2,
    TABLE_EVENT_RESET_COLUMNS = 3,
    TABLE_EVENT_HEADER = 4,
    TABLE_EVENT_FILTER = 5,
    TABLE_EVENT_PRESET = 6,
    TABLE_EVENT_SEARCH = 7,
};

struct TABLE_COLUMN {
    // Relative width weight in the grid.
    INT_S16 width = 1;
    // Shown at start and after "Reset".
    INT_U8 visible_by_default = 1;
    // The header button's text.
    VEXO_STRING caption;
    // The header button's hint and the column's name in the flags chooser.
    VEXO_STRING description;
};

// A named column set; bit n of the mask shows column n.
struct TABLE_PRESET {
    VEXO_STRING name;
    INT_U64 mask = 0;
};

// Called at the end of every rebuild: fill the grid's rows below row 0.
typedef void (*TABLE_REFRESH_CALLBACK)(WM_TABLE* table, PARAMETER* page, INT_U8* visible, int sort_column,
                                       int filter, void* user);
// Called before the grid's rows are cleared, and first in the destructor.
typedef void (*TABLE_RELEASE_CALLBACK)(WM_TABLE* table, void* user);

// The table's construction values, in the positional constructor's order.
// A null style takes the default the positional constructor gives it.
struct WM_TABLE_SETTINGS {
    // The table's rectangle, corners included.
    INT_S16 x1 = 0;
    INT_S16 y1 = 0;
    INT_S16 x2 = 0;
    INT_S16 y2 = 0;
    INT_S16 page_count = 1;
    INT_S16 rows_per_page = 0;
    // Clamped to TABLE_MAX_COLUMNS; columns holds at least this many.
    INT_S16 column_count = 0;
    const TABLE_COLUMN* columns = nullptr;
    const char* const* filter_names = nullptr;
    INT_S16 filter_count = 0;
    TABLE_REFRESH_CALLBACK refresh = nullptr;
    void* refresh_user = nullptr;
    INT_U8 flags = 0;
    WM_STYLE_SET* menu_button_style = nullptr;
    WM_STYLE_SET* menu_item_style = nullptr;
    WM_STYLE_SET* label_style = nullptr;
    // First, previous, label, next and last.
    WM_STYLE_SET* pager_styles[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    WM_STYLE_SET* grid_cell_style = nullptr;
    WM_STYLE_SET* header = nullptr;
    WM_STYLE_SET* negative_sort_header = nullptr;
    WM_STYLE_SET* positive_sort_header = nullptr;
    // Null = grid_cell_style.
    WM_STYLE_SET* grid_scrollbar_style = nullptr;
    WM_STYLE_SET* menu_background_style = nullptr;
    WM_STYLE_SET* menu_alternative_item_style = nullptr;
    // Kept as pointers, for the flags chooser.
    WM_STYLE_SET* chooser_check_box_style = nullptr;
    WM_STYLE_SET* chooser_grid = nullptr;
    // Null = menu_button_style.
    WM_STYLE_SET* columns_menu_button_style = nullptr;
    WM_STYLE_SET* filters_menu_button_style = nullptr;
    // Null = label_style.
    WM_STYLE_SET* search_button_style = nullptr;
    INT_S16 gap = 0;
    INT_S16 pager_width = 0;
    // Comma-separated; used only when it gives exactly five widths.
    const char* pager_column_widths = nullptr;
    // 0 = automatic.
    INT_S16 search_width = 0;
    INT_U8 rebuild_now = 0;
};

class WM_TABLE : public WM_SCREEN_OBJECT {
public:
    // Space kept below and to the right of each header widget.
    INT_S16 gap = 0;
    INT_S16 pager_width = 0;
    // 0 = automatic.
    INT_S16 search_width = 0;
    // Copied onto the OK and Cancel buttons of the dialogs the table opens.
    IMAGE ok_icon;
    IMAGE cancel_icon;
    // "Search: " with a search button, else empty.
    VEXO_STRING search_prefix;
    // Children; null when left out.
    WM_GRID* grid = nullptr;
    WM_RANGE_SELECTOR* pager = nullptr;
    WM_MENU* columns_menu = nullptr;
    WM_MENU* filters_menu = nullptr;
    WM_SCRIPT* filter_label = nullptr;
    WM_BUTTON* search_button = nullptr;
    // Height of the header bar, gap included.
    INT_S16 header_height = 0;
    // Equal rows the grid's height is divided into, header row included.
    INT_S16 rows_per_page = 0;
    WM_STYLE_SET header_style;
    WM_STYLE_SET negative_sort_style;
    WM_STYLE_SET positive_sort_style;
    // "menu_item_active" from "$ICONDATA"; empty when it cannot be loaded.
    IMAGE active_mark;
    // Not owned; handed to the flags chooser.
    WM_STYLE_SET* chooser_check_style = nullptr;
    WM_STYLE_SET* chooser_grid_style = nullptr;
    // Not owned; null = the dialog button style. -1 sizes are the dialog's.
    WM_STYLE_SET* search_dialog_style = nullptr;
    INT_S16 search_dialog_width = -1;
    INT_S16 search_dialog_height = -1;
    // One entry per column (owned).
    INT_U8* column_visible = nullptr;
    TABLE_COLUMN* columns = nullptr;
    // Weights of the visible columns in column order (room for one more,
    // the single width of a table with no column shown).
    INT_S16* visible_widths = nullptr;
    const char** descriptions = nullptr;
    INT_S16 column_count = 0;
    INT_S16 visible_count = 0;
    // Owned copies; an entry that could not be copied is null.
    char** filters = nullptr;
    INT_S16 filter_count = 0;
    TABLE_PRESET* presets = nullptr;
    INT_S16 preset_count = 0;
    VEXO_STRING search_text;
    INT_U8 filter_caption = 0;
    // 1 ... the page count.
    PARAMETER page{INT_S16_TYPE, 1, 1, 1};
    TABLE_REFRESH_CALLBACK refresh_callback = nullptr;
    void* refresh_user = nullptr;
    // 0 = none; +c or -c = column c - 1.
    INT_S16 sort_column = 0;
    INT_S16 requested_sort = TABLE_NO_REQUEST;
    // -1 = none.
    INT_S16 filter = -1;
    INT_S16 requested_filter = TABLE_NO_REQUEST;
    INT_U8 mask_requested = 0;
    INT_U64 requested_mask = 0;
    INT_U8 search_changed = 0;
    // Top, left, right, bottom of the header bar's free part.
    INT_S16 header_free_area[4] = {0, 0, 0, 0};
    TABLE_RELEASE_CALLBACK release_callback = nullptr;
    void* release_user = nullptr;

    // Styles: the table and its widgets take copies, except the two chooser
    // styles. pager_styles are first, previous, label, next and last.
    WM_TABLE(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 page_count, INT_S16 rows_per_page,
             INT_S16 column_count, const TABLE_COLUMN* columns, const char* const* filter_names,
             INT_S16 filter_count, TABLE_REFRESH_CALLBACK refresh, void* refresh_user, INT_U8 flags,
             WM_STYLE_SET* menu_button_style, WM_STYLE_SET* menu_item_style, WM_STYLE_SET* label_style,
             WM_STYLE_SET* const pager_styles[5], WM_STYLE_SET* grid_cell_style, WM_STYLE_SET* header,
             WM_STYLE_SET* negative_sort_header, WM_STYLE_SET* positive_sort_header,
             WM_STYLE_SET* grid_scrollbar_style, WM_STYLE_SET* menu_background_style,
             WM_STYLE_SET* menu_alternative_item_style, WM_STYLE_SET* chooser_check_box_style,
             WM_STYLE_SET* chooser_grid, WM_STYLE_SET* columns_menu_button_style,
             WM_STYLE_SET* filters_menu_button_style, WM_STYLE_SET* search_button_style, INT_S16 gap,
             INT_S16 pager_width, const char* pager_column_widths, INT_S16 search_width, INT_U8 rebuild_now);
    explicit WM_TABLE(const WM_TABLE_SETTINGS& settings);
    ~WM_TABLE() override;

    int process_input() override;
    void resize(INT_S16 new_width, INT_S16 new_height, bool children) override;

    INT_U64 get_visible_mask() const;
    INT_U64 get_default_mask() const;
    // A mask bit beyond the columns is ignored.
    void set_visible_mask(INT_U64 mask);
    void set_presets(const TABLE_PRESET* list, INT_S16 count);
    void set_sort_column(INT_S16 column);
    // The chosen filter again, or -1, clears it.
    void set_filter(INT_S16 index);
    // Clamped to 1 ... the page count.
    void set_page(INT_S16 number);
    void set_page_count(INT_S16 count);

    // Is c 0, or a signed column number of a visible column?
    bool valid_sort(INT_S32 c) const;

    WM_TABLE(const WM_TABLE&) = delete;
    WM_TABLE& operator=(const WM_TABLE&) = delete;

private:
    // What the header widgets hand on to each other while they are made.
    struct HEADER_BUILD;
    void build(const WM_TABLE_SETTINGS& settings);
    void load_active_mark();
    void copy_filters(const char* const* filter_names, INT_S16 names, HEADER_BUILD& header);
    bool copy_columns(const TABLE_COLUMN* list);
    void add_pager(const WM_TABLE_SETTINGS& settings);
    void add_columns_menu(const WM_TABLE_SETTINGS& settings, HEADER_BUILD& header);
    void add_filters_menu(const WM_TABLE_SETTINGS& settings, HEADER_BUILD& header);
    void add_filter_label(const WM_TABLE_SETTINGS& settings, HEADER_BUILD& header);
    void match_header_heights();
    void add_search_button(const WM_TABLE_SETTINGS& settings, HEADER_BUILD& header);
    void set_header_free_area(const WM_TABLE_SETTINGS& settings, const HEADER_BUILD& header);
    void add_grid(const WM_TABLE_SETTINGS& settings);
    void free_arrays();
    void mark_item(WM_BUTTON* item, bool marked);
    void relayout_grid();
    friend void table_rebuild(WM_TABLE* table);
};

// Header row, columns menu and the application's rows made again.
void table_rebuild(WM_TABLE* table);
// The widgets' and the two dialogs' event callback.
int table_button_event(WM_SCREEN_OBJECT* object, PTR_INT_CAST id, void* user);
// height less the taller of the two sets' text rows plus gap (either null).
INT_S16 table_height_below_header(INT_S16 height, const WM_STYLE_SET* a, const WM_STYLE_SET* b, INT_S16 gap);

// The table's texts.
extern VEXO_STRING table_text_current_filter;
extern VEXO_STRING table_text_search;
extern VEXO_STRING table_text_page_format;
extern VEXO_STRING table_text_first_page;
extern VEXO_STRING table_text_previous_page;
extern VEXO_STRING table_text_next_page;
extern VEXO_STRING table_text_last_page;
extern VEXO_STRING table_text_columns;
extern VEXO_STRING table_text_columns_hint;
extern VEXO_STRING table_text_filters;
extern VEXO_STRING table_text_filters_hint;
extern VEXO_STRING table_text_search_hint;
extern VEXO_STRING table_text_none;
extern VEXO_STRING table_text_change;
extern VEXO_STRING table_text_reset;
extern VEXO_STRING table_text_unknown;
extern VEXO_STRING table_text_chooser_title;
extern VEXO_STRING table_text_search_title;
extern VEXO_STRING table_text_search_message;
extern VEXO_STRING table_text_ok;
extern VEXO_STRING table_text_cancel;

#endif
