// Grids: the table widget. Rows of cells, one cell per column, each holding
// one screen object of any class. The grid sizes and places every cell
// object from its column layout and row height, owns the cell objects
// (kept in its own row table, not in its child list) and scrolls them
// vertically with a scroll PARAMETER and, while the rows overflow, a
// scroll bar of its own.
//
// Column widths: a negative width is a fixed column of that many pixels of
// content, a width of 0 or more a relative share of what the fixed columns
// leave. Rows are followed by y_spacing pixels; offset(r) is the top of row
// r relative to row 0, bottom(r) the running total of height + y_spacing.
// The scroll position is pos = maximum - value: value = maximum shows the
// top, value 0 the bottom, so adding rows keeps the view where it is.
#ifndef VEXO_GRID_H
#define VEXO_GRID_H

#include "controls/scrollbar.h"
#include "foundation/parameter.h"
#include "graphics/geometry.h"
#include "graphics/skin_frame.h"
#include "wm/screen_object.h"
#include "wm/style_set.h"

#include <vector>

class FOLDER;
class IMAGE;
class WM_SCRIPT;
class WM_BUTTON;
class WM_IMAGE;
class WM_LIST_BOX;

// The list box's change callback (controls/list_box.h).
typedef int (*WM_LIST_BOX_CHANGE_CALLBACK)(WM_LIST_BOX* box, void* change_user, void* change_extra);

// The values of WM_GRID::add_coloured_button.
struct WM_GRID_COLOURED_BUTTON_SETTINGS {
    INT_S16 column = 0;
    INT_S16 row = 0;
    const char* caption = nullptr;
    // Null = no colour.
    const COLOUR* text_colour = nullptr;
    const COLOUR* background_colour = nullptr;
    // WM_BUTTON_FLAGS.
    INT_U32 button_flags = 0;
    WM_EVENT_CALLBACK callback = nullptr;
    PTR_INT_CAST event_id = 0;
    void* user_data = nullptr;
    INT_U8 notify = 0;
};

// The values of WM_GRID::add_list_box, without the words it ignores.
struct WM_GRID_LIST_BOX_SETTINGS {
    INT_S16 column = 0;
    INT_S16 row = 0;
    INT_S16 entry_count = 0;
    const char* const* entry_texts = nullptr;
    INT_S16 chosen = 0;
    WM_STYLE_SET* button_style = nullptr;
    WM_STYLE_SET* menu_background_style = nullptr;
    WM_STYLE_SET* item_style = nullptr;
    WM_LIST_BOX_CHANGE_CALLBACK change_callback = nullptr;
    void* change_user = nullptr;
    void* change_extra = nullptr;
    WM_STYLE_SET* alternative_item_style = nullptr;
};

// One row: a plain record owned by the grid.
struct GRID_ROW {
    // Highlighted; owners set and clear it and redraw the grid.
    INT_U8 selected = 0;
    // One slot per column, owned; null = empty cell.
    std::vector<WM_SCREEN_OBJECT*> cells;
    INT_S16 cell_count = 0;
    INT_S16 height = 0;
    // The cell style's cell_top_gap when the height was set.
    INT_S16 top_gap = 0;
    // height - cell_top_gap - cell_bottom_gap - 1.
    INT_S16 inner_bottom = 0;
    // Running total of (height + y_spacing) over this row and those above.
    // 32-bit: long grids pass 32767 pixels.
    INT_S32 bottom = 0;
    // Cell edges relative to the grid's left edge, without and with room for
    // the scroll bar.
    std::vector<INT_S16> left_plain, left_scrolled, right_plain, right_scrolled;
    // The column widths the row was laid out with.
    std::vector<INT_S16> widths;
    // Added to the right edge of the last cell (a fixed top row reaching over
    // a shortened scroll bar).
    INT_S16 last_cell_extension = 0;
    // Where the row was last drawn.
    INT_S16 screen_x1 = 0, screen_y1 = 0, screen_x2 = 0, screen_y2 = 0;

    GRID_ROW() = default;
    ~GRID_ROW() { clear(); }
    GRID_ROW(const GRID_ROW&) = delete;
    GRID_ROW& operator=(const GRID_ROW&) = delete;

    // (Re)allocates for count columns (clearing the row when the count
    // changes), copies the widths (null = all 1) and lays the columns out.
    void init(INT_S16 grid_width, INT_S16 count, const INT_S16* column_widths, const WM_STYLE_SET& style);
    // Deletes the row's objects and arrays; zeroes selected, cell_count and
    // the screen rectangle.
    void clear();
    // The row-height rule applied to height - y_spacing; bottom moves by the change.
    void set_height(INT_S16 new_height, const WM_STYLE_SET& style);
    // Hides the slot's old object, deletes it when asked, stores the new one.
    void put(INT_S16 slot, WM_SCREEN_OBJECT* object, bool delete_old);
    bool set_cell(INT_S16 slot, WM_SCREEN_OBJECT* object);
    // Relative rectangle of a slot; all 0 outside the row.
    void cell_rect(INT_S16 slot, bool scrolled, INT_S16* x1, INT_S16* y1, INT_S16* x2, INT_S16* y2) const;
    bool contains(INT_S16 px, INT_S16 py) const;
    void relayout(INT_S16 grid_width, const WM_STYLE_SET& style);
    bool is_empty() const;
    INT_S32 offset(INT_S16 y_spacing) const { return bottom - height - y_spacing; }

    // The height rule: a height that leaves no pixel between the cell gaps
    // is raised to gaps + 2.
    static INT_S16 height_for(INT_S16 wanted, const WM_STYLE_SET& style);
};

// The five row images, in order.
enum GRID_ROW_IMAGE : INT_S32 {
    GRID_IMAGE_NORMAL,
    GRID_IMAGE_OVER,
    GRID_IMAGE_OVER_HIGHLIGHTED,
    GRID_IMAGE_HIGHLIGHTED,
    GRID_IMAGE_ALTERNATE,
    GRID_IMAGE_COUNT
};

// Directions of find_neighbour.
enum GRID_DIRECTION : INT_S32 { GRID_LEFT = 0, GRID_RIGHT = 1, GRID_UP = 2, GRID_DOWN = 3 };

// The wheel step of a grid and its scroll bar is trunc((row_height / 2) *
// grid_scroll_factor); a result below 1 gives 1.
extern FLOAT_32 grid_scroll_factor;

class WM_GRID : public WM_SCREEN_OBJECT {
public:
    std::vector<GRID_ROW*> rows;
    INT_S16 row_count = 0;
    INT_S16 first_visible_row = 0;
    // -1 = none.
    INT_S16 last_visible_row = -1;
    // Upper limit for row indices; -1 = none.
    INT_S32 max_rows = 1024;
    std::vector<INT_S16> column_widths;
    INT_S16 column_count = 0;
    INT_S16 row_height = 0;
    // 0 = off; else a resize derives row_height so that this many rows fill
    // the visible height.
    INT_S16 rows_per_view = 0;
    WM_STYLE_SET cell_style;
    WM_STYLE_SET scrollbar_style;
    INT_S16 two_tone_value = 0;
    INT_S16 hover_row = -1;
    SKIN_FRAME row_images[GRID_IMAGE_COUNT];
    // Non-zero: the arrow keys move the focus between cells and the scroll
    // keys work.
    INT_U8 arrow_keys = 0;
    PARAMETER scroll{INT_S32_TYPE, 0, 0, 0};
    // Owned; exists only while the rows overflow (made by drawing).
    WM_SCROLLBAR* scrollbar = nullptr;
    INT_S32 laid_out_value = 0;
    INT_S32 laid_out_maximum = 0;
    // 0 = automatic.
    INT_S32 line_step = 0;
    INT_S32 page_step = 0;

    explicit WM_GRID(bool is_visible);
    ~WM_GRID() override;

    // Overrides of the screen object.
    int process_input() override;
    int update(bool popups) override;
    WM_SCREEN_OBJECT* object_at(INT_S16 px, INT_S16 py) override;
    void move_to(INT_S16 new_x, INT_S16 new_y) override;
    void resize(INT_S16 new_width, INT_S16 new_height, bool children) override;
    void set_layer(INT_S16 new_layer) override;
    void remove_child(WM_SCREEN_OBJECT* child, bool destroy, bool make_relative) override;
    bool can_take_focus() override { return false; }
    void draw() override;
    void draw_content() override;

    void setup(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 columns, const INT_S16* widths,
               const WM_STYLE_SET* style, const WM_STYLE_SET* bar_style);

    // Rows and cells.
    WM_SCREEN_OBJECT* set_cell(INT_S16 column, INT_S16 row, WM_SCREEN_OBJECT* object);
    WM_SCREEN_OBJECT* get_cell(INT_S16 column, INT_S16 row) const;
    void clear_rows(bool keep_columns);
    void clear_cells(INT_S16 from, INT_S16 to);
    void delete_rows(INT_S16 from, INT_S16 to);
    void set_column_widths(INT_S16 count, const INT_S16* widths);
    // Height of the rows added from now on, y_spacing included; 0 = the
    // cell style's default. Stops rows_per_view.
    void set_row_height(INT_S16 height);
    void set_column_widths_from_text(const char* text);
    bool cell_rect(INT_S16 column, INT_S16 row, INT_S16* x1, INT_S16* y1, INT_S16* x2, INT_S16* y2);
    bool find_cell_of(WM_SCREEN_OBJECT* object, INT_S16* row, INT_S16* column, bool forward) const;
    INT_S16 selected_rows(INT_S16* indices, INT_S16 capacity) const;
    // (height + y_spacing - border gaps) / n with the remainder; 0 for n = 0.
    INT_S16 row_pitch(INT_S16 n, INT_S16* remainder) const;

    // Cell factories: each makes its object sized to the cell and places it
    // with set_cell; null (and nothing kept) when set_cell refuses it.
    WM_SCRIPT* add_label(INT_S16 column, INT_S16 row, const char* text, WM_STYLE_SET* style);
    WM_SCRIPT* add_coloured_label(INT_S16 column, INT_S16 row, const char* text, const COLOUR* fg,
                                  const COLOUR* bg, INT_U32 script_flags);
    WM_BUTTON* add_button(INT_S16 column, INT_S16 row, const char* caption, WM_STYLE_SET* style,
                          WM_EVENT_CALLBACK callback, PTR_INT_CAST id, void* user, INT_U8 notify);
    WM_BUTTON* add_coloured_button(INT_S16 column, INT_S16 row, const char* caption, const COLOUR* text,
                                   const COLOUR* background, INT_U32 button_flags, WM_EVENT_CALLBACK callback,
                                   PTR_INT_CAST id, void* user, INT_U8 notify);
    WM_BUTTON* add_coloured_button(const WM_GRID_COLOURED_BUTTON_SETTINGS& settings);
    // A visible image widget (press and release reported) showing a copy of
    // the source, or the file loaded at the cell's size.
    WM_IMAGE* add_image(INT_S16 column, INT_S16 row, const IMAGE* source, WM_EVENT_CALLBACK callback,
                        PTR_INT_CAST id, void* user);
    WM_IMAGE* add_image_file(INT_S16 column, INT_S16 row, FOLDER* folder, const char* file_name,
                             WM_EVENT_CALLBACK callback, PTR_INT_CAST id, void* user);
    // A list box (controls/list_box.h) with the default list-box effect;
    // the ignored words keep the form callers know.
    WM_LIST_BOX* add_list_box(INT_S16 column, INT_S16 row, INT_S32 ignored, INT_S16 entry_count,
                              const char* const* texts, INT_S16 chosen, WM_STYLE_SET* button_style,
                              INT_S32 ignored_too, WM_STYLE_SET* background_style, INT_S32 ignored_three,
                              WM_STYLE_SET* item_style, WM_LIST_BOX_CHANGE_CALLBACK callback, void* user, void* extra,
                              WM_STYLE_SET* alternative_item_style);
    WM_LIST_BOX* add_list_box(const WM_GRID_LIST_BOX_SETTINGS& settings);

    // Row images.
    bool load_row_images(const char* folder_text, const char* name, const WM_STYLE_SET* style);
    bool load_row_images_from_folder(FOLDER* folder, const char* name, const WM_STYLE_SET* style);
    void release_row_images();
    bool has_row_images() const { return row_images[GRID_IMAGE_NORMAL].has_image(); }

    // Scrolling and focus.
    void layout_visible_rows();
    void sync_scroll();
    bool row_span(INT_S16 row, INT_S16* y1, INT_S16* y2) const;
    bool is_row_visible(INT_S16 row) const;
    bool find_focus_cell(INT_S16* column, INT_S16* row, bool all_rows) const;
    void focus_cell(INT_S16 column, INT_S16 row);
    void scroll_to_row(INT_S16 row);
    WM_SCREEN_OBJECT* find_neighbour(INT_S32 direction, INT_S16 column, INT_S16 row, INT_S16* out_column,
                                     INT_S16* out_row, bool focusable_only) const;

    // Derived values.
    INT_S32 visible_height() const;
    bool rows_fit() const;
    bool is_scrolling() const { return !rows_fit(); }
    INT_S32 scroll_pos() const { return scroll.get_maximum() - scroll.get_value(); }
    INT_S32 row_offset(INT_S16 row) const { return rows[row]->offset(cell_style.y_spacing); }
    INT_S16 new_row_height() const { return GRID_ROW::height_for(row_height, cell_style); }
    INT_S16 wheel_step() const;

private:
    // Rows row_count..row, laid out; false when the array cannot grow.
    bool add_rows(INT_S16 row);
    void place_cell_object(WM_SCREEN_OBJECT* object, INT_S16 column, INT_S16 row);
    // Cell rectangle (relative) of an existing row or of a row not made yet.
    void factory_cell_size(INT_S16 column, INT_S16 row, INT_S16* width, INT_S16* height) const;
    void set_scroll_maximum_for_rows();
    void size_scrollbar_slider();
    void scroll_by(INT_S32 amount);

    // The steps of draw_content, in their order.
    struct DRAW_PLAN;
    DRAW_PLAN plan_draw(IMAGE* screen) const;
    void share_odd_space(DRAW_PLAN* plan);
    void place_scrollbar(const DRAW_PLAN& plan);
    void paint_whole_grid(const DRAW_PLAN& plan);
    void walk_rows(const DRAW_PLAN& plan);
    void park_covered_row(GRID_ROW* row, INT_S32 content_top, bool scrolled);
    void paint_row(const DRAW_PLAN& plan, GRID_ROW* painted, const RECT& band, INT_S32 share, bool scrolled,
                   bool hover, bool odd_position);
    void place_row_objects(GRID_ROW* row, const RECT& band, INT_S32 share, bool scrolled);
    RECT cell_box(const GRID_ROW* row, INT_S16 column, const RECT& band, INT_S32 share, bool scrolled) const;
    void paint_background(const DRAW_PLAN& plan, const RECT& r, bool hover, bool selected, bool odd_position);
    void paint_selected(const DRAW_PLAN& plan, const RECT& r, bool hover);
    void paint_two_tone_and_underline(const DRAW_PLAN& plan, const RECT& r, bool selected, bool odd_position,
                                      bool default_radius);
    void draw_grid_border(const DRAW_PLAN& plan);
};

// Splits a comma-separated text of 16-bit widths; a field that reads as 0
// (or is not a number) gives no result. Any number of fields (up to the
// 16-bit column count).
void parse_column_widths(const char* text, std::vector<INT_S16>& widths, INT_S16& count);

// Sizes from a style set, in pixels.
INT_S16 style_set_border_width(const WM_STYLE_SET* style);
INT_S16 style_set_border_height(const WM_STYLE_SET* style);
INT_S16 style_set_cell_gap_width(const WM_STYLE_SET* style);
INT_S16 style_set_cell_gap_height(const WM_STYLE_SET* style);
INT_S16 grid_row_height(const WM_STYLE_SET* a, const WM_STYLE_SET* b);

// The step callback of every grid's scroll bar (the bar's event id holds
// the grid): pixels for parts 1 line up, 2 line down, 3 page up, 4 page down.
INT_S32 grid_scroll_step(WM_SCROLLBAR* bar, INT_S32 part);

#endif
