/*
 * Builds a paged table widget: a header row of a page selector, a columns menu, a filters menu, a
 * filter label and a search button, above a grid whose first row holds sort buttons. Header
 * widgets and the two popup dialogs all report through `table_button_event`. That function
 * rebuilds at once for a page change but otherwise only records a request (sort, filter, column
 * mask or search text). `process_input` applies those requests on the next frame. Every change
 * ends in `table_rebuild`, which lays the grid and menus out again from the table's state and then
 * calls the owner's refresh callback to fill the rows.
 */
#include "dialogs/table.h"

#include "controls/button.h"
#include "controls/dialog.h"
#include "controls/floating_menu.h"
#include "controls/grid.h"
#include "controls/menu.h"
#include "controls/script.h"
#include "controls/text_edit.h"
#include "dialogs/confirm.h"
#include "dialogs/flags_select.h"
#include "dialogs/range_selector.h"
#include "dialogs/text_edit_dialog.h"
#include "foundation/folder.h"
#include "foundation/owned_text.h"
#include "wm/object_list.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

VEXO_STRING table_text_current_filter("Current Filter: ");
VEXO_STRING table_text_search("Search: ");
// Expanded by the pager's `range_label_text`, so page 3 of 7 reads "Page 3 of 7".
VEXO_STRING table_text_page_format("Page %c of %u");
VEXO_STRING table_text_first_page("Show first page.");
VEXO_STRING table_text_previous_page("Show previous page.");
VEXO_STRING table_text_next_page("Show next page.");
VEXO_STRING table_text_last_page("Show last page.");
VEXO_STRING table_text_columns("Columns");
VEXO_STRING table_text_columns_hint("Select the table columns you want to see.");
VEXO_STRING table_text_filters("Filters");
VEXO_STRING table_text_filters_hint("Select a filter to reduce the amount of data shown.");
VEXO_STRING table_text_search_hint("Select to enter a search string.");
VEXO_STRING table_text_none("None");
VEXO_STRING table_text_change("Change");
VEXO_STRING table_text_reset("Reset");
VEXO_STRING table_text_unknown("Unknown");
VEXO_STRING table_text_chooser_title("Select Viewable Columns");
VEXO_STRING table_text_search_title("Enter Search String");
VEXO_STRING table_text_search_message("Enter string to search for:");
VEXO_STRING table_text_ok("OK");
VEXO_STRING table_text_cancel("Cancel");

namespace {

// Longest search string the search dialog accepts.
const INT_S16 SEARCH_MAX_LENGTH = 256;

// Stores a column, filter or preset index in a widget's `click_arg1`; `index_of` reads it back the
// same way.
void* index_word(INT_S32 index) { return reinterpret_cast<void*>(static_cast<intptr_t>(index)); }
INT_S32 index_of(const WM_SCREEN_OBJECT* object) {
    return static_cast<INT_S32>(reinterpret_cast<intptr_t>(object->click_arg1));
}

// Height of one text row in a style: top gap, bottom gap and font height added together.
INT_S16 text_row_height(const WM_STYLE_SET& s) {
    return static_cast<INT_S16>(style_gap(s, s.border_top_gap) + style_gap(s, s.border_bottom_gap) +
                                style_font_height(s));
}

INT_S16 border_width(const WM_STYLE_SET& s) {
    return static_cast<INT_S16>(style_gap(s, s.border_left_gap) + style_gap(s, s.border_right_gap));
}

// The icon picture onto a dialog's button, copied pixel for pixel.
void copy_icon(WM_BUTTON* button, const IMAGE& icon) {
    // The button's icon is resized even when no pixels can be copied; it is redrawn only when
    // visible.
    if (!button) return;
    button->icon.set_size(icon.width, icon.height);
    if (icon.pixels && button->icon.pixels)
        button->icon.blit(&icon, 0, 0, 0, 0, icon.width, icon.height, BLIT_COPY);
    if (button->visible) button->refresh();
}

// Clears the floating menu's rows and resets its counters and scroll state, so `add_menu_item`
// refills it from the top. A menu with no floating part is left alone.
void empty_menu(WM_MENU* menu) {
    WM_FLOATING_MENU* floating = menu->floating_menu;
    if (!floating) return;
    floating->remove_scroll_buttons();
    if (floating->item_grid) floating->item_grid->clear_rows(true);
    floating->row_count = 0;
    floating->item_count = 0;
    floating->first_visible_row = 0;
    floating->last_visible_row = 0;
    floating->hidden_height = 0;
    floating->item_under_up = floating->item_under_down = nullptr;
    menu->place_menu();
}

// Each item reports on release through `table_button_event` with the given event id, carrying
// `index` in `click_arg1`. Filter and preset events read that index back with `index_of`. The menu
// is placed again after every item.
WM_BUTTON* add_menu_item(WM_MENU* menu, const char* caption, PTR_INT_CAST id, WM_TABLE* table, bool separator,
                         INT_S32 index) {
    WM_BUTTON* item = menu->floating_menu->add_item(caption, table_button_event, id, table, separator);
    if (item) {
        item->notify = WM_BUTTON_NOTIFY_RELEASE;
        item->click_arg1 = index_word(index);
    }
    menu->place_menu();
    return item;
}

} // namespace

// Subtracts the taller of the two styles' text rows plus `gap`. For example, rows of 20 and 24
// with gap 4 take 28, so a height of 200 leaves 172. With both styles null, the full height is
// returned.
INT_S16 table_height_below_header(INT_S16 height, const WM_STYLE_SET* a, const WM_STYLE_SET* b, INT_S16 gap) {
    INT_S32 taken = 0;
    if (b) taken = std::max(taken, text_row_height(*b) + gap);
    if (a) taken = std::max(taken, text_row_height(*a) + gap);
    return static_cast<INT_S16>(height - taken);
}

WM_TABLE::WM_TABLE(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 page_count, INT_S16 rows,
                   INT_S16 columns_given, const TABLE_COLUMN* list, const char* const* filter_names, INT_S16 names,
                   TABLE_REFRESH_CALLBACK refresh, void* refresh_data, INT_U8 flags, WM_STYLE_SET* menu_button_style,
                   WM_STYLE_SET* menu_item_style, WM_STYLE_SET* label_style, WM_STYLE_SET* const pager_styles[5],
                   WM_STYLE_SET* grid_cell_style, WM_STYLE_SET* header, WM_STYLE_SET* negative_sort_header,
                   WM_STYLE_SET* positive_sort_header, WM_STYLE_SET* grid_scrollbar_style,
                   WM_STYLE_SET* menu_background_style, WM_STYLE_SET* menu_alternative_item_style,
                   WM_STYLE_SET* chooser_check_box_style, WM_STYLE_SET* chooser_grid,
                   WM_STYLE_SET* columns_menu_button_style, WM_STYLE_SET* filters_menu_button_style,
                   WM_STYLE_SET* search_button_style, INT_S16 gap_size, INT_S16 pager_span,
                   const char* pager_column_widths, INT_S16 search_span, INT_U8 rebuild_now)
    : WM_TABLE([&] {
          WM_TABLE_SETTINGS s;
          s.x1 = x1;
          s.y1 = y1;
          s.x2 = x2;
          s.y2 = y2;
          s.page_count = page_count;
          s.rows_per_page = rows;
          s.column_count = columns_given;
          s.columns = list;
          s.filter_names = filter_names;
          s.filter_count = names;
          s.refresh = refresh;
          s.refresh_user = refresh_data;
          s.flags = flags;
          s.menu_button_style = menu_button_style;
          s.menu_item_style = menu_item_style;
          s.label_style = label_style;
          if (pager_styles)
              for (int i = 0; i < 5; ++i) s.pager_styles[i] = pager_styles[i];
          s.grid_cell_style = grid_cell_style;
          s.header = header;
          s.negative_sort_header = negative_sort_header;
          s.positive_sort_header = positive_sort_header;
          s.grid_scrollbar_style = grid_scrollbar_style;
          s.menu_background_style = menu_background_style;
          s.menu_alternative_item_style = menu_alternative_item_style;
          s.chooser_check_box_style = chooser_check_box_style;
          s.chooser_grid = chooser_grid;
          s.columns_menu_button_style = columns_menu_button_style;
          s.filters_menu_button_style = filters_menu_button_style;
          s.search_button_style = search_button_style;
          s.gap = gap_size;
          s.pager_width = pager_span;
          s.pager_column_widths = pager_column_widths;
          s.search_width = search_span;
          s.rebuild_now = rebuild_now;
          return s;
      }()) {}

// The page count is kept at 1 or more, so a count of 0 becomes 1, and the page starts at 1. The
// column count is clamped between 0 and `TABLE_MAX_COLUMNS`; it becomes 0 without a column list,
// and then `build` stops before creating any widgets. The header styles are copied into the table,
// while the chooser styles are kept as pointers.
WM_TABLE::WM_TABLE(const WM_TABLE_SETTINGS& s) : WM_SCREEN_OBJECT(true, nullptr, 0, nullptr) {
    page.set_int(PARAMETER_MAXIMUM, std::max<INT_S32>(s.page_count, 1));
    page.set_int(PARAMETER_VALUE, 1);
    gap = s.gap;
    pager_width = s.pager_width;
    search_width = s.search_width;
    width = static_cast<INT_S16>(s.x2 - s.x1 + 1);
    height = static_cast<INT_S16>(s.y2 - s.y1 + 1);
    refresh_callback = s.refresh;
    refresh_user = s.refresh_user;
    column_count = static_cast<INT_S16>(std::min<INT_S32>(std::max<INT_S16>(s.column_count, 0), TABLE_MAX_COLUMNS));
    if (!s.columns) column_count = 0;
    rows_per_page = s.rows_per_page;
    if (s.header) header_style.copy(*s.header);
    if (s.negative_sort_header) negative_sort_style.copy(*s.negative_sort_header);
    if (s.positive_sort_header) positive_sort_style.copy(*s.positive_sort_header);
    chooser_check_style = s.chooser_check_box_style;
    chooser_grid_style = s.chooser_grid;
    filter_caption = s.flags & TABLE_FILTER_CAPTION;
    build(s);
    // The table stands where its rectangle says; its children were placed
    // there already.
    x = s.x1;
    y = s.y1;
    // The first rebuild also runs the owner's refresh callback, so rows appear at once.
    if (s.rebuild_now) table_rebuild(this);
}

// Holds the values that the header-building steps pass from one to the next.
struct WM_TABLE::HEADER_BUILD {
    // The label style, or a default set to measure with.
    WM_STYLE_SET plain;
    // Points at `plain` when no label style is given, so measuring never needs a null check.
    const WM_STYLE_SET* label = nullptr;
    // The widest "Current Filter: " label and the filter name it shows.
    INT_S32 widest_label = 0;
    // Starts as the "Filters" caption until `copy_filters` measures a wider filter label.
    const char* longest_filter = nullptr;
    // From x1 to the next widget's left edge.
    INT_S32 x_offset = 0;
};

// Works on a copy so that missing menu and search styles can fall back to the general ones. The
// order matters. Filters are copied before the filters menu is built, because the menu needs
// `filter_count` and the widest label. The pager and menus raise `header_height` before the filter
// label and search button are sized from it. `x_offset` moves right after each widget. The free
// area and the grid come last, because they depend on the final offset and header height.
void WM_TABLE::build(const WM_TABLE_SETTINGS& given) {
    WM_TABLE_SETTINGS s = given;
    if (!s.columns_menu_button_style) s.columns_menu_button_style = s.menu_button_style;
    if (!s.filters_menu_button_style) s.filters_menu_button_style = s.menu_button_style;
    if (!s.search_button_style) s.search_button_style = s.label_style;
    HEADER_BUILD header;
    header.label = s.label_style ? s.label_style : &header.plain;
    header.longest_filter = table_text_filters.c_str();

    load_active_mark();
    copy_filters(s.filter_names, s.filter_count, header);
    // A table without columns has nothing to show: no widgets, no grid.
    if (!copy_columns(s.columns)) return;
    add_pager(s);
    add_columns_menu(s, header);
    add_filters_menu(s, header);
    add_filter_label(s, header);
    match_header_heights();
    add_search_button(s, header);
    set_header_free_area(s, header);
    add_grid(s);
}

void WM_TABLE::load_active_mark() {
    FOLDER icons;
    // The loaded picture's width later decides whether marks are drawn as icons or through
    // `set_active`.
    if (icons.set("$ICONDATA") && !active_mark.load(&icons, "menu_item_active", -1, -1)) active_mark.init(-1, -1);
}

// Allocates one slot per name; a null name, or a copy that fails, leaves its slot null.
// `filter_count` is set even so, and later users check each slot. Each label is measured as
// "Current Filter: " plus the border plus the name, to find the widest label.
void WM_TABLE::copy_filters(const char* const* filter_names, INT_S16 names, HEADER_BUILD& header) {
    if (names <= 0 || !filter_names) return;
    filters = new (std::nothrow) char*[names];
    if (!filters) return;
    filter_count = names;
    const WM_STYLE_SET& label = *header.label;
    for (INT_S16 i = 0; i < names; ++i) {
        filters[i] = nullptr;
        if (!filter_names[i]) continue;
        filters[i] = text_copy(filter_names[i]);
        if (!filters[i]) continue;
        const INT_S32 w = style_text_width(label, table_text_current_filter.c_str()) + border_width(label) +
                          style_text_width(label, filters[i]);
        if (w > header.widest_label) {
            header.widest_label = w;
            header.longest_filter = filters[i];
        }
    }
}

// Precondition: `list` holds at least `column_count` entries. `visible_widths` gets one spare
// slot. `descriptions` point into the copied `columns`, which the chooser reads. If any allocation
// fails, `free_arrays` brings the count down to 0 and the caller builds no widgets.
bool WM_TABLE::copy_columns(const TABLE_COLUMN* list) {
    if (column_count <= 0) return false;
    column_visible = new (std::nothrow) INT_U8[column_count];
    columns = new (std::nothrow) TABLE_COLUMN[column_count];
    visible_widths = new (std::nothrow) INT_S16[column_count + 1];
    descriptions = new (std::nothrow) const char*[column_count];
    if (!column_visible || !columns || !visible_widths || !descriptions) {
        free_arrays();
        return false;
    }
    for (INT_S16 i = 0; i < column_count; ++i) {
        columns[i].width = list[i].width;
        columns[i].visible_by_default = list[i].visible_by_default;
        columns[i].caption.set(list[i].caption.c_str());
        columns[i].description.set(list[i].description.c_str());
        column_visible[i] = list[i].visible_by_default ? 1 : 0;
        descriptions[i] = columns[i].description.c_str();
    }
    return true;
}

void WM_TABLE::add_pager(const WM_TABLE_SETTINGS& s) {
    if (s.flags & TABLE_NO_PAGER) return;
    WM_STYLE_SET plain;
    // The pager height follows its label style, or a default style set when there is none.
    const INT_S16 ph = s.pager_styles[2] ? text_row_height(*s.pager_styles[2]) : text_row_height(plain);
    std::vector<INT_S16> widths;
    INT_S16 width_count = 0;
    parse_column_widths(s.pager_column_widths, widths, width_count);
    // Pinned to the right edge: from x2 minus `pager_width` to x2, one text row tall. It is bound
    // to `page`, so its buttons change the page directly and then report `TABLE_EVENT_PAGE`, which
    // rebuilds at once. Custom widths are used only when exactly five were parsed.
    pager = new WM_RANGE_SELECTOR(static_cast<INT_S16>(s.x2 - pager_width), s.y1, s.x2, static_cast<INT_S16>(s.y1 + ph),
                                  &page, s.pager_styles[0], s.pager_styles[1], s.pager_styles[2], s.pager_styles[3],
                                  s.pager_styles[4], table_button_event, TABLE_EVENT_PAGE, this,
                                  width_count == 5 ? widths.data() : nullptr);
    // Called after construction, because the selector's `setup` installs the default format.
    pager->set_label_format(table_text_page_format.c_str());
    const VEXO_STRING* hints[5] = {&table_text_first_page, &table_text_previous_page, nullptr, &table_text_next_page,
                                   &table_text_last_page};
    for (INT_S16 c = 0; c < 5; ++c)
        if (hints[c] && pager->button(c)) pager->button(c)->set_hint(hints[c]->c_str());
    add_child(pager, false);
    header_height = std::max<INT_S16>(header_height, static_cast<INT_S16>(pager->height + gap));
}

void WM_TABLE::add_columns_menu(const WM_TABLE_SETTINGS& s, HEADER_BUILD& header) {
    if (s.flags & TABLE_NO_COLUMNS_MENU) return;
    columns_menu = new WM_MENU(s.x1, s.y1, -1, -1, table_text_columns.c_str(), WM_MENU_BELOW,
                               s.columns_menu_button_style, s.menu_background_style, s.menu_item_style,
                               s.menu_alternative_item_style, nullptr, nullptr, nullptr, nullptr, nullptr);
    columns_menu->set_hint(table_text_columns_hint.c_str());
    add_child(columns_menu, false);
    header_height = std::max<INT_S16>(header_height, static_cast<INT_S16>(columns_menu->height + gap));
    // The filters menu, filter label and search button line up to the right of this menu.
    header.x_offset = columns_menu->width + gap;
}

void WM_TABLE::add_filters_menu(const WM_TABLE_SETTINGS& s, HEADER_BUILD& header) {
    if (filter_count <= 0 || (s.flags & TABLE_NO_FILTERS_MENU)) return;
    // With `filter_caption`, the button starts captioned with the filter whose label measured
    // widest. `table_rebuild` later sets the caption to the chosen filter.
    filters_menu = new WM_MENU(static_cast<INT_S16>(s.x1 + header.x_offset), s.y1, -1, -1,
                               filter_caption ? header.longest_filter : table_text_filters.c_str(), WM_MENU_BELOW,
                               s.filters_menu_button_style, s.menu_background_style, s.menu_item_style,
                               s.menu_alternative_item_style, nullptr, nullptr, nullptr, nullptr, nullptr);
    filters_menu->set_hint(table_text_filters_hint.c_str());
    add_child(filters_menu, false);
    for (INT_S16 i = 0; i < filter_count; ++i) {
        WM_BUTTON* item = add_menu_item(filters_menu, filters[i] ? filters[i] : "", TABLE_EVENT_FILTER, this, false, i);
        // Without a mark picture, items get a text mark of "-".
        if (item && !active_mark.width) {
            if (item->visible) item->refresh();
            strncpy(item->active_mark, "-", sizeof item->active_mark - 1);
        }
    }
    header_height = std::max<INT_S16>(header_height, static_cast<INT_S16>(filters_menu->height + gap));
    header.x_offset += filters_menu->width + gap;
}

// Shown beside the filters menu, so only when there is one.
void WM_TABLE::add_filter_label(const WM_TABLE_SETTINGS& s, HEADER_BUILD& header) {
    if (!filters_menu || (s.flags & TABLE_NO_FILTER_LABEL)) return;
    // The label is as wide as the widest measured filter label and ends just above the gap under
    // the header.
    filter_label = new WM_SCRIPT(static_cast<INT_S16>(s.x1 + header.x_offset), s.y1,
                                 static_cast<INT_S16>(s.x1 + header.x_offset + header.widest_label),
                                 static_cast<INT_S16>(s.y1 + header_height - 1 - gap), s.label_style, "");
    add_child(filter_label, false);
    header.x_offset += gap + filter_label->width;
}

// Sizes the pager and both menus to one bar height. For example, a pager of 20 and a menu of 24
// with gap 4 give a `header_height` of 28, and the pager is resized to 24.
void WM_TABLE::match_header_heights() {
    const INT_S16 bar = static_cast<INT_S16>(header_height - gap);
    for (WM_SCREEN_OBJECT* o : {static_cast<WM_SCREEN_OBJECT*>(pager), static_cast<WM_SCREEN_OBJECT*>(columns_menu),
                                static_cast<WM_SCREEN_OBJECT*>(filters_menu)})
        if (o && o->height != bar) o->resize(o->width, bar, true);
}

void WM_TABLE::add_search_button(const WM_TABLE_SETTINGS& s, HEADER_BUILD& header) {
    if (!(s.flags & TABLE_SEARCH_BUTTON)) return;
    const WM_STYLE_SET& label = *header.label;
    search_prefix.set(table_text_search.c_str());
    // The width comes from the given span; failing that, from the widest filter label; failing
    // that, from twice the width of "Search: " plus borders.
    INT_S32 sw = search_width;
    if (sw == 0) sw = header.widest_label;
    if (sw == 0) sw = 2 * (style_text_width(label, table_text_search.c_str()) + border_width(label));
    // Created with an empty caption; `table_rebuild` fills it with the prefix and the current
    // search text.
    search_button = new WM_BUTTON(
        static_cast<INT_S16>(s.x1 + header.x_offset), s.y1, static_cast<INT_S16>(s.x1 + header.x_offset + sw),
        static_cast<INT_S16>(s.y1 + header_height - 1 - gap), s.search_button_style, "", table_text_search_hint.c_str(),
        table_button_event, TABLE_EVENT_SEARCH, this, WM_BUTTON_NOTIFY_RELEASE);
    add_child(search_button, false);
    header_height = std::max<INT_S16>(header_height, static_cast<INT_S16>(search_button->height + gap));
    header.x_offset += gap + search_button->width;
}

// Stored as top, left, right, bottom. The right edge stops at the pager's left edge, or `gap`
// short of x2 when there is no pager.
void WM_TABLE::set_header_free_area(const WM_TABLE_SETTINGS& s, const HEADER_BUILD& header) {
    header_free_area[0] = s.y1;
    header_free_area[1] = static_cast<INT_S16>(s.x1 + header.x_offset);
    header_free_area[2] = static_cast<INT_S16>(pager ? s.x2 - pager_width : s.x2 - gap);
    header_free_area[3] = static_cast<INT_S16>(s.y1 + header_height - 1 - gap);
}

// The top row is always fixed so the sort buttons stay in view. The grid starts with one column,
// and `table_rebuild` sets the real widths. Without a scrollbar style, the cell style is used for
// the scrollbar.
void WM_TABLE::add_grid(const WM_TABLE_SETTINGS& s) {
    WM_STYLE_SET cells;
    if (s.grid_cell_style) cells.copy(*s.grid_cell_style);
    cells.extended_flags |= ssef_grid_fix_top_row;
    WM_STYLE_SET* bar_style = s.grid_scrollbar_style ? s.grid_scrollbar_style : s.grid_cell_style;
    grid = new WM_GRID(cells.visible != 0);
    grid->setup(s.x1, static_cast<INT_S16>(s.y1 + header_height), s.x2, s.y2, 1, nullptr, &cells, bar_style);
    add_child(grid, false);
    relayout_grid();
}

void WM_TABLE::relayout_grid() {
    // Dropping the width by one before resizing back to it forces the grid to lay itself out again
    // with the new row count.
    grid->rows_per_view = rows_per_page;
    const INT_S16 w = grid->width;
    grid->width = static_cast<INT_S16>(w - 1);
    grid->resize(w, grid->height, true);
}

// Resets `column_count` to 0, so every column loop afterwards sees no columns.
void WM_TABLE::free_arrays() {
    delete[] column_visible;
    delete[] columns;
    delete[] visible_widths;
    delete[] descriptions;
    column_visible = nullptr;
    columns = nullptr;
    visible_widths = nullptr;
    descriptions = nullptr;
    column_count = 0;
}

WM_TABLE::~WM_TABLE() {
    // The owner's release hook runs before any of the table's arrays are freed.
    if (release_callback) release_callback(this, release_user);
    // A chooser or search dialog still open would report to a table that is
    // gone: it forgets the table and closes.
    WM_LIST_WALK walk(popup_list);
    while (WM_SCREEN_OBJECT* popup = walk.next()) {
        if (popup->click_arg1 != this || popup->event_callback != table_button_event) continue;
        if (!(popup->kind_mask & (WM_KIND_FLAGS_SELECT | WM_KIND_TEXT_EDIT_DIALOG))) continue;
        // Clearing the table pointer makes `table_button_event` skip the result and only close the
        // dialog when the close reports back.
        popup->click_arg1 = nullptr;
        static_cast<WM_DIALOG*>(popup)->close(true);
    }
    if (filters) {
        for (INT_S16 i = 0; i < filter_count; ++i) text_free(filters[i]);
        delete[] filters;
    }
    free_arrays();
    delete[] presets;
}

// Bit i stands for column i. With columns 0 and 2 visible, the mask is 5.
INT_U64 WM_TABLE::get_visible_mask() const {
    INT_U64 mask = 0;
    for (INT_S16 i = 0; i < column_count; ++i)
        if (column_visible[i]) mask |= INT_U64(1) << i;
    return mask;
}

INT_U64 WM_TABLE::get_default_mask() const {
    INT_U64 mask = 0;
    for (INT_S16 i = 0; i < column_count; ++i)
        if (columns[i].visible_by_default) mask |= INT_U64(1) << i;
    return mask;
}

// A sort value is a 1-based column number, where the sign picks the header style and 0 means
// unsorted. For example, -3 is valid only while column index 2 is visible.
bool WM_TABLE::valid_sort(INT_S32 c) const {
    if (c < -column_count || c > column_count) return false;
    if (c == 0) return true;
    return column_visible[(c < 0 ? -c : c) - 1] != 0;
}

// With a mark picture the picture is set or cleared as the item's icon; without one the item's
// active state is used.
void WM_TABLE::mark_item(WM_BUTTON* item, bool marked) {
    if (!item) return;
    if (active_mark.width) {
        if (marked) {
            copy_icon(item, active_mark);
        } else {
            item->icon.set_size(-1, -1);
            if (item->visible) item->refresh();
        }
    } else {
        item->set_active(marked);
    }
}

// Gathers the widths of the visible columns. When none are visible, one column of width 1 keeps
// the grid usable. Filter -1 means no filter. The owner's release hook runs before the old rows
// are cleared.
void table_rebuild(WM_TABLE* t) {
    if (!t || !t->grid) return;
    t->visible_count = 0;
    for (INT_S16 i = 0; i < t->column_count; ++i)
        if (t->column_visible[i]) t->visible_widths[t->visible_count++] = t->columns[i].width;
    if (t->visible_count == 0) {
        t->visible_count = 1;
        t->visible_widths[0] = 1;
    }
    const char* chosen = t->filter >= 0 && t->filter < t->filter_count ? t->filters[t->filter] : nullptr;
    if (t->filter_caption && t->filters_menu)
        t->filters_menu->set_caption(t->filter == -1 ? table_text_filters.c_str() : (chosen ? chosen : ""), false);
    if (t->filter_label) {
        VEXO_STRING text(table_text_current_filter.c_str());
        text.append(t->filter == -1 ? table_text_none.c_str() : chosen);
        t->filter_label->set_text(text.c_str(), false);
    }
    if (t->search_button) {
        VEXO_STRING caption(t->search_prefix.c_str());
        caption.append(t->search_text.c_str());
        t->search_button->set_caption(caption.c_str(), false);
    }
    if (t->release_callback) t->release_callback(t, t->release_user);
    t->grid->clear_rows(true);
    t->grid->set_column_widths(t->visible_count, t->visible_widths);
    INT_S16 d = 0;
    // `d` is the display column and `i` the source column. The header button keeps `i` in
    // `click_arg1`, so a sort click names the real column.
    for (INT_S16 i = 0; i < t->column_count; ++i) {
        if (!t->column_visible[i]) continue;
        WM_STYLE_SET* style = &t->header_style;
        // The header of the sorted column uses the positive or negative sort style, depending on
        // the sign of `sort_column`.
        if (t->sort_column == i + 1) style = &t->positive_sort_style;
        else if (t->sort_column == -(i + 1)) style = &t->negative_sort_style;
        WM_BUTTON* b = t->grid->add_button(d, 0, t->columns[i].caption.c_str(), style, table_button_event,
                                           TABLE_EVENT_HEADER, t, WM_BUTTON_NOTIFY_RELEASE);
        if (b) {
            b->click_arg1 = index_word(i);
            b->set_hint(t->columns[i].description.c_str());
        }
        ++d;
    }
    // Rebuilds the columns menu from scratch: "Change", then "Reset", then each preset. The first
    // preset comes after a separator. A preset is marked when its mask equals the visible mask.
    // "Reset" is enabled only when the visible columns differ from the defaults.
    if (t->columns_menu && t->columns_menu->floating_menu) {
        const INT_U64 shown = t->get_visible_mask();
        const bool differs = t->column_count > 0 && shown != t->get_default_mask();
        empty_menu(t->columns_menu);
        add_menu_item(t->columns_menu, table_text_change.c_str(), TABLE_EVENT_COLUMNS, t, false, 0);
        WM_BUTTON* reset = add_menu_item(t->columns_menu, table_text_reset.c_str(), TABLE_EVENT_RESET_COLUMNS, t,
                                         false, 0);
        if (reset) reset->set_enabled(differs);
        for (INT_S16 k = 0; k < t->preset_count; ++k) {
            const char* name = t->presets[k].name.c_str();
            WM_BUTTON* item = add_menu_item(t->columns_menu, name[0] ? name : table_text_unknown.c_str(),
                                            TABLE_EVENT_PRESET, t, k == 0, k);
            t->mark_item(item, t->presets[k].mask == shown);
        }
    }
    // Runs last, so the owner fills rows into the grid as it now stands, with the current page,
    // column visibility, sort and filter.
    if (t->refresh_callback)
        t->refresh_callback(t, &t->page, t->column_visible, t->sort_column, t->filter, t->refresh_user);
}

// The grid gets the new height minus the header. Width and height are stored before
// `table_rebuild` so the rebuild sees the new size. The pager is moved to keep its right edge on
// the table's right edge. With `children` false only the size fields change.
void WM_TABLE::resize(INT_S16 new_width, INT_S16 new_height, bool children) {
    if (new_width == width && new_height == height) return;
    if (visible) invalidate();
    if (children && grid) {
        grid->resize(new_width, static_cast<INT_S16>(new_height - header_height), true);
        relayout_grid();
        width = new_width;
        height = new_height;
        table_rebuild(this);
        if (pager) pager->move_to(static_cast<INT_S16>(x + new_width - pager->width), pager->y);
    }
    width = new_width;
    height = new_height;
}

// Bit i sets the visibility of column i. A sort on a column that is now hidden is dropped to 0.
void WM_TABLE::set_visible_mask(INT_U64 mask) {
    if (!grid) return;
    for (INT_S16 i = 0; i < column_count; ++i) column_visible[i] = (mask >> i) & 1 ? 1 : 0;
    if (sort_column != 0 && !column_visible[(sort_column < 0 ? -sort_column : sort_column) - 1]) sort_column = 0;
    table_rebuild(this);
}

// Copies the names and masks. A null list or a count of 0 or less clears the presets, and the
// rebuild shows the result in the columns menu.
void WM_TABLE::set_presets(const TABLE_PRESET* list, INT_S16 count) {
    delete[] presets;
    presets = nullptr;
    preset_count = 0;
    if (count > 0 && list) {
        presets = new (std::nothrow) TABLE_PRESET[count];
        if (presets) {
            for (INT_S16 k = 0; k < count; ++k) {
                presets[k].name.set(list[k].name.c_str());
                presets[k].mask = list[k].mask;
            }
            preset_count = count;
        }
    }
    table_rebuild(this);
}

void WM_TABLE::set_sort_column(INT_S16 c) {
    if (!grid || !valid_sort(c) || c == sort_column) return;
    sort_column = c;
    table_rebuild(this);
}

void WM_TABLE::set_filter(INT_S16 i) {
    if (!grid || i < -1 || i >= filter_count) return;
    // Choosing the current filter again turns it off, and -1 always clears it.
    filter = i == filter ? -1 : i;
    if (filters_menu && filters_menu->floating_menu)
        for (INT_S16 k = 0; k < filter_count; ++k) mark_item(filters_menu->floating_menu->get_item(k), k == filter);
    table_rebuild(this);
}

void WM_TABLE::set_page(INT_S16 number) {
    if (!grid) return;
    // Rebuilds only when the value read back from `page` differs from the value before.
    const INT_S16 before = static_cast<INT_S16>(page.get_int(PARAMETER_VALUE));
    page.set_int(PARAMETER_VALUE, number);
    if (static_cast<INT_S16>(page.get_int(PARAMETER_VALUE)) != before) table_rebuild(this);
}

void WM_TABLE::set_page_count(INT_S16 count) {
    // Rebuilds only if setting the new maximum changes the current page value. Otherwise the pager
    // picks up the new limit on its own next poll.
    if (!grid || count <= 0 || count == page.get_int(PARAMETER_MAXIMUM)) return;
    const INT_S32 before = page.get_int(PARAMETER_VALUE);
    page.set_int(PARAMETER_MAXIMUM, count);
    if (page.get_int(PARAMETER_VALUE) != before) table_rebuild(this);
}

// Each pending request is cleared before it is applied, so each one is handled once. Sort, filter,
// column mask and search are each checked in turn, so one frame can rebuild more than once. Sort
// requests pass the same checks as `set_sort_column`.
int WM_TABLE::process_input() {
    if (grid) {
        if (requested_sort != TABLE_NO_REQUEST) {
            const INT_S16 wanted = requested_sort;
            requested_sort = TABLE_NO_REQUEST;
            if (valid_sort(wanted) && wanted != sort_column) {
                sort_column = wanted;
                table_rebuild(this);
            }
        }
        if (requested_filter != TABLE_NO_REQUEST) {
            const INT_S16 wanted = requested_filter;
            requested_filter = TABLE_NO_REQUEST;
            set_filter(wanted);
        }
        if (mask_requested) {
            mask_requested = 0;
            set_visible_mask(requested_mask);
        }
        if (search_changed) {
            search_changed = 0;
            table_rebuild(this);
        }
    }
    return WM_SCREEN_OBJECT::process_input();
}

namespace {

// The chooser starts from the visible mask and lists the column descriptions. Its result comes
// back as `TABLE_EVENT_COLUMNS`, and `click_arg1` lets `table_button_event` find the table. It is
// added to the current screen when there is one, and otherwise to the table.
void open_columns_chooser(WM_TABLE* t) {
    const INT_U64 mask = t->get_visible_mask();
    WM_FLAGS_SELECT* chooser =
        new WM_FLAGS_SELECT(table_button_event, TABLE_EVENT_COLUMNS, t->chooser_check_style, t->chooser_grid_style);
    chooser->set_title(table_text_chooser_title.c_str());
    if (chooser->ok_button) chooser->ok_button->set_caption(table_text_ok.c_str(), false);
    copy_icon(chooser->ok_button, t->ok_icon);
    if (chooser->cancel_button) chooser->cancel_button->set_caption(table_text_cancel.c_str(), false);
    copy_icon(chooser->cancel_button, t->cancel_icon);
    chooser->set_flags(mask, t->descriptions, t->column_count);
    chooser->click_arg1 = t;
    if (wm_system && wm_system->current_screen) wm_system->current_screen->add_popup(chooser, false);
    else t->add_popup(chooser, false);
}

// The dialog gets a copy of the search style, falling back to the dialog button style, and starts
// with the current search text. It reports back as `TABLE_EVENT_SEARCH` and is attached as a popup
// of the search button.
void open_search_dialog(WM_TABLE* t) {
    init_dialog_style_sets();
    WM_STYLE_SET style;
    style.copy(t->search_dialog_style ? *t->search_dialog_style : dialog_button_style);
    WM_TEXT_EDIT_DIALOG* d = new WM_TEXT_EDIT_DIALOG(
        -1, -1, t->search_dialog_width, t->search_dialog_height, &style, true, table_button_event, TABLE_EVENT_SEARCH,
        table_text_ok.c_str(), table_text_cancel.c_str(), table_text_search_title.c_str(), SEARCH_MAX_LENGTH);
    if (d->edit_field) d->edit_field->set_text(t->search_text.c_str());
    if (d->message_label) d->message_label->set_text(table_text_search_message.c_str(), false);
    copy_icon(d->ok_button, t->ok_icon);
    copy_icon(d->cancel_button, t->cancel_icon);
    d->click_arg1 = t;
    if (d->ok_button) d->ok_button->focusable = 1;
    if (d->cancel_button) d->cancel_button->focusable = 1;
    t->search_button->add_popup(d, false);
}

} // namespace

int table_button_event(WM_SCREEN_OBJECT* object, PTR_INT_CAST id, void* user) {
    // The widgets' reports carry the table; the two dialogs' carry their
    // result and find the table through their first click word.
    const INT_U64 dialogs = WM_KIND_FLAGS_SELECT | WM_KIND_TEXT_EDIT_DIALOG;
    const bool chooser_report = id == TABLE_EVENT_COLUMNS && object && (object->kind_mask & WM_KIND_FLAGS_SELECT);
    const bool search_report = id == TABLE_EVENT_SEARCH && object && (object->kind_mask & WM_KIND_TEXT_EDIT_DIALOG);
    // Widget reports need both an object and a table. Any other report from one of the two dialog
    // kinds is ignored.
    if (!chooser_report && !search_report && (!user || !object || (object->kind_mask & dialogs)))
        return WM_RESULT_NONE;
    switch (id) {
    case TABLE_EVENT_PAGE:
        table_rebuild(static_cast<WM_TABLE*>(user));
        return WM_RESULT_NONE;
    case TABLE_EVENT_COLUMNS:
        if (chooser_report) {
            WM_FLAGS_SELECT* chooser = static_cast<WM_FLAGS_SELECT*>(object);
            WM_TABLE* t = static_cast<WM_TABLE*>(chooser->click_arg1);
            if (t && user) {
                // The new mask is only stored here; `process_input` applies it on the next frame.
                chooser->get_flags(&t->requested_mask);
                t->mask_requested = 1;
            }
            chooser->close(true);
            return WM_RESULT_NONE;
        }
        if (static_cast<WM_TABLE*>(user)->grid) open_columns_chooser(static_cast<WM_TABLE*>(user));
        return WM_RESULT_NONE;
    case TABLE_EVENT_RESET_COLUMNS: {
        WM_TABLE* t = static_cast<WM_TABLE*>(user);
        t->requested_mask = t->get_default_mask();
        t->mask_requested = 1;
        return WM_RESULT_NONE;
    }
    case TABLE_EVENT_HEADER: {
        WM_TABLE* t = static_cast<WM_TABLE*>(user);
        // Cycles the header's sort. For column index 2, b is 3: unsorted becomes 3, 3 becomes -3,
        // -3 becomes 0, and a sort on another column becomes 3.
        const INT_S16 b = static_cast<INT_S16>(index_of(object) + 1);
        t->requested_sort = t->sort_column == b ? static_cast<INT_S16>(-b) : t->sort_column == -b ? 0 : b;
        return WM_RESULT_NONE;
    }
    case TABLE_EVENT_FILTER:
        static_cast<WM_TABLE*>(user)->requested_filter = static_cast<INT_S16>(index_of(object));
        return WM_RESULT_NONE;
    case TABLE_EVENT_PRESET: {
        WM_TABLE* t = static_cast<WM_TABLE*>(user);
        const INT_S32 k = index_of(object);
        // Ignores an index outside the preset list, which can happen if the presets changed after
        // the menu was built.
        if (k < 0 || k >= t->preset_count) return WM_RESULT_NONE;
        t->requested_mask = t->presets[k].mask;
        t->mask_requested = 1;
        return WM_RESULT_NONE;
    }
    case TABLE_EVENT_SEARCH:
        // Only the table's own search dialog reports a result here; any
        // other report is a press of the search button.
        if (search_report) {
            WM_TEXT_EDIT_DIALOG* d = static_cast<WM_TEXT_EDIT_DIALOG*>(object);
            WM_TABLE* t = static_cast<WM_TABLE*>(d->click_arg1);
            if (t && user) {
                t->search_text.set(d->edit_field ? d->edit_field->text.c_str() : "");
                t->search_changed = 1;
            }
            // Closed and removed: each search opens a dialog of its own.
            d->close(true);
            return WM_RESULT_NONE;
        }
        if (static_cast<WM_TABLE*>(user)->search_button) open_search_dialog(static_cast<WM_TABLE*>(user));
        return WM_RESULT_NONE;
    default:
        return WM_RESULT_NONE;
    }
}
