// The table view through the harness over an application that holds 3000
// rows and fills each page from its own filtered, searched and sorted list:
// paging with the pager and the setters, sorting by header clicks, filters
// from the filters menu, the search dialog, the column chooser, "Reset" and
// presets, the request order within one input pass, resizing, the release
// callback, and tables that cannot be built.
#include "wm_harness.h"

#include "controls/button.h"
#include "controls/check_box.h"
#include "controls/floating_menu.h"
#include "controls/grid.h"
#include "controls/menu.h"
#include "controls/script.h"
#include "controls/text_edit.h"
#include "dialogs/confirm.h"
#include "dialogs/flags_select.h"
#include "dialogs/range_selector.h"
#include "dialogs/table.h"
#include "dialogs/text_edit_dialog.h"
#include "graphics/font.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// 3000 rows at ten data rows a page give the 300 pages the pager shows first.
const INT_S32 ROW_COUNT = 3000;
const INT_S16 ROWS_PER_PAGE = 11;  // header row + 10
// Data rows per page, since row 0 of the grid holds the header buttons.
const INT_S16 DATA_ROWS = ROWS_PER_PAGE - 1;

// These are the header backgrounds for unsorted, ascending and descending columns. Tests count
// their pixels to see which style a header button got.
const COLOUR HEADER_COLOUR = 0xFF405080;
const COLOUR UP_COLOUR = 0xFF20A020;
const COLOUR DOWN_COLOUR = 0xFFC03030;

struct RECORD {
    INT_S32 id;
    std::string name;
    INT_S32 value;
    std::string group;
};

// The application: its rows, and what the last refresh showed.
struct APPLICATION {
    // shown holds the cell texts of the last filled page, one vector per row, with only the
    // visible columns, in grid order.
    std::vector<RECORD> records;
    std::vector<std::vector<std::string>> shown;
    // This counts every refresh call, including the ones that return early after a nested rebuild.
    INT_S32 refreshes = 0;
    INT_S32 releases = 0;
    INT_S32 last_page = 0;
    INT_S32 last_sort = 0;
    // It stays -2 until a fill records the filter it was given.
    INT_S32 last_filter = -2;
    // Rows left after the filter and the search, before paging.
    INT_S32 matching = 0;
    // This stays true unless release_rows finds the grid already down to its header row while a
    // page had been shown.
    bool releasing_before_clear = true;
    WM_STYLE_SET* cell_style = nullptr;
};

// Text of one cell: columns 0 and 2 are numbers, column 1 is the name, and every other index gives
// the group.
std::string field(const RECORD& r, INT_S16 column) {
    switch (column) {
    case 0: return std::to_string(r.id);
    case 1: return r.name;
    case 2: return std::to_string(r.value);
    default: return r.group;
    }
}

// Refresh callback the table calls to fill a page. Filter 0 keeps even ids, filter 1 keeps odd
// ids, and any other value keeps all rows. A non-empty search_text keeps only names that contain
// it. sort is the 1-based column, negative for descending.
void refresh_rows(WM_TABLE* table, PARAMETER* page, INT_U8* visible, int sort, int filter, void* user) {
    APPLICATION* app = static_cast<APPLICATION*>(user);
    ++app->refreshes;
    std::vector<const RECORD*> list;
    const std::string search = table->search_text.c_str();
    for (const RECORD& r : app->records) {
        if (filter == 0 && r.id % 2) continue;
        if (filter == 1 && !(r.id % 2)) continue;
        if (!search.empty() && r.name.find(search) == std::string::npos) continue;
        list.push_back(&r);
    }
    // Columns 0 and 2 compare as integers and the others as strings. Descending returns greater
    // rather than the negation of less, which keeps a strict weak order, and stable_sort leaves
    // equal keys in id order. For example, sort -3 orders by value from 999 down.
    if (sort) {
        const INT_S16 c = static_cast<INT_S16>((sort < 0 ? -sort : sort) - 1);
        std::stable_sort(list.begin(), list.end(), [c, sort](const RECORD* a, const RECORD* b) {
            const bool numeric = c == 0 || c == 2;
            const bool less = numeric ? std::stoi(field(*a, c)) < std::stoi(field(*b, c)) : field(*a, c) < field(*b, c);
            const bool greater =
                numeric ? std::stoi(field(*a, c)) > std::stoi(field(*b, c)) : field(*a, c) > field(*b, c);
            return sort > 0 ? less : greater;
        });
    }
    app->matching = static_cast<INT_S32>(list.size());
    // Pages round up and never go below 1: 3000 rows give 300, the odd filter's 1500 give 150, and
    // an empty list gives 1.
    const INT_S16 pages = static_cast<INT_S16>(std::max<size_t>(1, (list.size() + DATA_ROWS - 1) / DATA_ROWS));
    // The count is taken before set_page_count, so a refresh run from inside that call shows up as
    // a change in the counter.
    const INT_S32 refreshes_before = app->refreshes;
    table->set_page_count(pages);
    // Fewer pages moved the page: that rebuild has filled the grid.
    if (app->refreshes != refreshes_before) return;
    app->last_page = page->get_int(PARAMETER_VALUE);
    app->last_sort = sort;
    app->last_filter = filter;
    app->shown.clear();
    // Index of the page's first row: page 57 starts at (57-1)*10 = 560, the first id the paging
    // test expects.
    const size_t first = static_cast<size_t>(app->last_page - 1) * DATA_ROWS;
    // The loop stops at the end of the list, so the last page may hold fewer than ten rows.
    for (INT_S16 row = 0; row < DATA_ROWS && first + row < list.size(); ++row) {
        std::vector<std::string> cells;
        INT_S16 d = 0;
        for (INT_S16 c = 0; c < table->column_count; ++c) {
            // Hidden columns are skipped, and d counts only the shown ones, so grid columns stay
            // packed from 0. Data rows start at grid row 1, below the header.
            if (!visible[c]) continue;
            cells.push_back(field(*list[first + row], c));
            table->grid->add_label(d++, static_cast<INT_S16>(row + 1), cells.back().c_str(), app->cell_style);
        }
        app->shown.push_back(cells);
    }
}

// Release callback that counts its calls. It clears releasing_before_clear if it runs after at
// least one fill yet finds the grid with fewer than two rows while shown still holds a page.
void release_rows(WM_TABLE* table, void* user) {
    APPLICATION* app = static_cast<APPLICATION*>(user);
    ++app->releases;
    // The rows are still there when the release runs (after the first fill).
    if (app->refreshes > 0 && table->grid && table->grid->row_count < 2 && !app->shown.empty())
        app->releasing_before_clear = false;
}

class TableTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        load_builtin_fonts = 1;
        font_system_start();
    }
    static void TearDownTestSuite() { font_system_stop(); }

    // The dialog and menu effect defaults are globals. They are saved here, have their flags
    // zeroed in SetUp and are put back in TearDown.
    DIALOG_EFFECT saved_effect = dialog_effect_defaults;
    DIALOG_EFFECT saved_menu_effect = menu_default_effect;
    // An 800 by 420 screen; the table settings take 780 by 390 of it, starting at (10,10).
    WM_HARNESS h{800, 420};
    APPLICATION app;
    TABLE_COLUMN columns[4];
    const char* filter_names[2] = {"Even", "Odd"};
    WM_STYLE_SET button, items, label, pager_button, pager_label, cells, cell_text, header, down, up, menu_bg;
    // Index 2 of the pager's five styles is the label; the other four style the buttons.
    WM_STYLE_SET* pager_styles[5] = {&pager_button, &pager_button, &pager_label, &pager_button, &pager_button};
    WM_TABLE* table = nullptr;

    void SetUp() override {
        dialog_effect_defaults.flags = 0;
        menu_default_effect.flags = 0;
        for (INT_S32 i = 0; i < ROW_COUNT; ++i) {
            char name[32];
            // 7919 shares no factor with 3000, so the name numbers are a permutation of 0..2999
            // and name order differs from id order.
            snprintf(name, sizeof name, "Item %04d", (i * 7919) % ROW_COUNT);
            // 37 shares no factor with 1000, so each value from 0 to 999 occurs three times and id
            // 0 has value 0. Every third id, starting at 0, is in the red group.
            app.records.push_back({i, name, (i * 37) % 1000, i % 3 ? "blue" : "red"});
        }
        const char* captions[4] = {"Id", "Name", "Value", "Group"};
        const char* descriptions[4] = {"Row number", "Item name", "Value 0-999", "Colour group"};
        for (int c = 0; c < 4; ++c) {
            // Name is twice as wide as the others. Only Id, Name and Value are shown by default,
            // the mask 0x7 that the chooser test expects.
            columns[c].width = static_cast<INT_S16>(c == 1 ? 2 : 1);
            columns[c].visible_by_default = c < 3;
            columns[c].caption.set(captions[c]);
            columns[c].description.set(descriptions[c]);
        }
        for (WM_STYLE_SET* s : {&button, &items, &pager_button, &header, &down, &up}) {
            s->bg_colour = 0xFFD0D0D0;
            s->fg_colour = 0xFF000000;
            s->drawing_flags |= ssf_draw_border;
        }
        header.bg_colour = HEADER_COLOUR;
        up.bg_colour = UP_COLOUR;
        down.bg_colour = DOWN_COLOUR;
        for (WM_STYLE_SET* s : {&header, &up, &down}) s->fg_colour = 0xFFFFFFFF;
        label.fg_colour = pager_label.fg_colour = cells.fg_colour = 0xFF000000;
        label.bg_colour = pager_label.bg_colour = COLOUR_INVISIBLE;
        label.drawing_flags = ssf_left_justify_text;
        cells.bg_colour = 0xFFF4F4F4;
        cell_text.fg_colour = 0xFF000000;
        cell_text.bg_colour = COLOUR_INVISIBLE;
        app.cell_style = &cell_text;
        menu_bg.bg_colour = 0xFFE0E0E0;
        h.set_background(0xFFFFFFFF);
    }
    // Deletes whatever table a test left, then restores the effect globals and resets the dialog
    // globals, so their state does not carry into the next test.
    void TearDown() override {
        // VEXO_DIALOG_PNG=<folder> keeps what each test left on the screen.
        if (const char* folder = getenv("VEXO_DIALOG_PNG"))
            h.save_png(std::string(folder) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                       ".png");
        delete table;
        table = nullptr;
        dialog_effect_defaults = saved_effect;
        menu_default_effect = saved_menu_effect;
        reset_dialog_globals();
    }

    // Settings for a 780 by 390 table at (x1,y1). x2 is x1+779, so with x1 = 10 the table's right
    // edge, and the pager's, is at 789. Passing filters = 0 gives no filter names.
    WM_TABLE_SETTINGS settings(INT_U8 flags, INT_S16 column_count = 4, INT_S16 filters = 2, INT_S16 x1 = 10,
                               INT_S16 y1 = 10) {
        WM_TABLE_SETTINGS s;
        s.x1 = x1;
        s.y1 = y1;
        s.x2 = static_cast<INT_S16>(x1 + 779);
        s.y2 = static_cast<INT_S16>(y1 + 389);
        s.rows_per_page = ROWS_PER_PAGE;
        s.column_count = column_count;
        s.columns = columns;
        s.filter_names = filters ? filter_names : nullptr;
        s.filter_count = filters;
        s.refresh = refresh_rows;
        s.refresh_user = &app;
        s.flags = flags;
        s.menu_button_style = &button;
        s.menu_item_style = &items;
        s.label_style = &label;
        for (int i = 0; i < 5; ++i) s.pager_styles[i] = pager_styles[i];
        s.grid_cell_style = &cells;
        s.header = &header;
        s.negative_sort_header = &down;
        s.positive_sort_header = &up;
        s.menu_background_style = &menu_bg;
        s.menu_alternative_item_style = &items;
        s.gap = 4;
        s.pager_width = 300;
        s.search_width = 60;
        return s;
    }
    // The release callback is set before table_rebuild, so every clear from the first fill on is
    // reported.
    WM_TABLE* make(INT_U8 flags, INT_S16 column_count = 4, INT_S16 filters = 2, INT_S16 x1 = 10, INT_S16 y1 = 10) {
        WM_TABLE* t = new WM_TABLE(settings(flags, column_count, filters, x1, y1));
        t->release_callback = release_rows;
        t->release_user = &app;
        table_rebuild(t);
        return t;
    }
    // Two frames after adding let the table lay out and draw before tests read its widgets or
    // pixels.
    void open(INT_U8 flags = TABLE_SEARCH_BUTTON) {
        table = make(flags);
        h.wm().screens[0]->add_child(table, false);
        h.frames(2);
    }
    // Clicks button 1 at the object's centre, then runs two frames so the click is handled before
    // the caller checks.
    void click(WM_SCREEN_OBJECT* o) {
        h.click(static_cast<INT_S16>(o->x + o->width / 2), static_cast<INT_S16>(o->y + o->height / 2), 1);
        h.frames(2);
    }
    // Header button of a shown column, counted among visible columns only; grid row 0 holds the
    // headers.
    WM_BUTTON* header_button(INT_S16 visible_column) const {
        return static_cast<WM_BUTTON*>(table->grid->get_cell(visible_column, 0));
    }
    // Text of a data cell, or an empty string when the cell or its text is missing.
    std::string label_of(INT_S16 column, INT_S16 row) const {
        WM_SCRIPT* s = static_cast<WM_SCRIPT*>(table->grid->get_cell(column, row));
        return s && s->text.value.text ? s->text.value.text : "";
    }
    // Opens a menu and clicks the item in that row.
    void choose(WM_MENU* menu, INT_S16 row) {
        // Waits at most 50 frames for the floating menu to be drawn with no effect running before
        // its item is read and clicked.
        click(menu);
        for (int i = 0; i < 50 && !(menu->floating_menu->drawn && !menu->floating_menu->effect_running()); ++i)
            h.frame();
        WM_BUTTON* item = menu->floating_menu->get_item(row);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->visible);
        click(item);
        // Twenty rounds of advancing time and drawing let the menu close and the table act on the
        // choice before the caller checks it.
        for (int i = 0; i < 20; ++i) {
            h.advance(20);
            h.frame();
        }
    }
    std::vector<std::string> column_of_shown(size_t c) const {
        std::vector<std::string> out;
        for (const auto& row : app.shown) out.push_back(row.at(c));
        return out;
    }
};

TEST_F(TableTest, BuildsTheHeaderBarAndTheFirstPage) {
    open();
    // Left to right: Columns, Filters, the filter label, the search button;
    // the pager at the right end.
    ASSERT_NE(table->columns_menu, nullptr);
    ASSERT_NE(table->filters_menu, nullptr);
    ASSERT_NE(table->filter_label, nullptr);
    ASSERT_NE(table->search_button, nullptr);
    ASSERT_NE(table->pager, nullptr);
    // Each header widget starts one gap of 4 after the one before it.
    EXPECT_EQ(table->columns_menu->x, 10);
    EXPECT_EQ(table->filters_menu->x, table->columns_menu->x + table->columns_menu->width + 4);
    EXPECT_EQ(table->filter_label->x, table->filters_menu->x + table->filters_menu->width + 4);
    EXPECT_EQ(table->search_button->x, table->filter_label->x + table->filter_label->width + 4);
    // The pager ends at the table's right edge, 10+779 = 789.
    EXPECT_EQ(table->pager->x + table->pager->width - 1, 789);
    EXPECT_EQ(table->search_button->width, 61);
    EXPECT_LT(table->search_button->x + table->search_button->width, table->pager->x);
    EXPECT_EQ(table->grid->y, 10 + table->header_height);
    // The free header area runs from one gap past the search button to the pager's left edge,
    // 789-300.
    EXPECT_EQ(table->header_free_area[1], table->search_button->x + table->search_button->width + 4);
    EXPECT_EQ(table->header_free_area[2], 789 - 300);
    EXPECT_STREQ(table->pager->label()->text.value.text, "Page 1 of 300");
    EXPECT_STREQ(table->filter_label->text.value.text, "Current Filter: None");
    EXPECT_STREQ(table->search_button->caption, "Search: ");
    // Header row: the three default columns, their captions and hints.
    EXPECT_EQ(table->visible_count, 3);
    EXPECT_STREQ(header_button(0)->caption, "Id");
    EXPECT_STREQ(header_button(2)->caption, "Value");
    // Group is hidden by default, so the grid has no fourth header.
    EXPECT_EQ(table->grid->get_cell(3, 0), nullptr);
    // The application filled ten rows of three cells; the grid shows them.
    ASSERT_EQ(app.shown.size(), 10u);
    EXPECT_EQ(column_of_shown(0).front(), "0");
    EXPECT_EQ(label_of(1, 1), app.shown[0][1]);
    // Unsorted and unfiltered, data row 10 holds id 9.
    EXPECT_EQ(label_of(0, 10), "9");
    // The header buttons are drawn in their style.
    WM_BUTTON* id = header_button(0);
    // The header colour must cover more than a third of the button, which leaves room for its
    // border and caption.
    EXPECT_GT(h.count(id->x, id->y, static_cast<INT_S16>(id->x + id->width - 1),
                      static_cast<INT_S16>(id->y + id->height - 1), HEADER_COLOUR),
              id->width * id->height / 3);
}

TEST_F(TableTest, PagingWithThePagerAndTheSetters) {
    open();
    // Traced steps: More from page 1 gives page 2 starting at id 10, Last gives 300 at id 2990,
    // Less gives 299 at 2980, and First gives 1 at 0. set_page(0) is clamped to 1, set_page(5000)
    // to 300, and set_page(57) starts at id 560.
    struct STEP {
        INT_S16 cell;  // pager button, or -1 for set_page with the argument
        INT_S16 argument;
        INT_S32 page;
        const char* first_id;
    } steps[] = {
        {RANGE_CELL_MORE, 0, 2, "10"},  {RANGE_CELL_LAST, 0, 300, "2990"}, {RANGE_CELL_LESS, 0, 299, "2980"},
        {RANGE_CELL_FIRST, 0, 1, "0"},  {-1, 0, 1, "0"},                   {-1, 5000, 300, "2990"},
        {-1, 57, 57, "560"},
    };
    for (const STEP& s : steps) {
        if (s.cell >= 0) click(table->pager->button(s.cell));
        else table->set_page(s.argument);
        EXPECT_EQ(table->page.get_int(PARAMETER_VALUE), s.page) << s.cell << " " << s.argument;
        EXPECT_EQ(app.last_page, s.page);
        ASSERT_FALSE(app.shown.empty());
        EXPECT_EQ(app.shown[0][0], s.first_id);
    }
    // The pager label is read after one more frame.
    h.frame();
    EXPECT_STREQ(table->pager->label()->text.value.text, "Page 57 of 300");
    // The same page again does not rebuild.
    const INT_S32 before = app.refreshes;
    table->set_page(57);
    EXPECT_EQ(app.refreshes, before);
    // A lower page count moves to the new last page and rebuilds; a higher one
    // only widens the pager.
    table->set_page_count(20);
    EXPECT_EQ(table->page.get_int(PARAMETER_VALUE), 20);
    EXPECT_GT(app.refreshes, before);
    const INT_S32 after = app.refreshes;
    table->set_page_count(40);
    // 0 and -3 are ignored: the maximum stays at 40 and nothing is refreshed.
    table->set_page_count(0);
    table->set_page_count(-3);
    EXPECT_EQ(app.refreshes, after);
    EXPECT_EQ(table->page.get_int(PARAMETER_MAXIMUM), 40);
}

TEST_F(TableTest, HeaderClicksCycleTheSortAndRestyleTheHeader) {
    open();
    // The sort value is the clicked column plus one, with a sign. A second click on the same
    // header makes it negative, a third clears it, and a click on another header starts it
    // positive. Ascending by value starts at 0, descending at 999, and unsorted row 0 is id 0 with
    // value 0.
    struct STEP {
        INT_S16 column;
        INT_S16 sort;
        COLOUR colour;
        const char* first_value;
    } steps[] = {
        {2, 3, UP_COLOUR, "0"},
        {2, -3, DOWN_COLOUR, "999"},
        {2, 0, HEADER_COLOUR, "0"},  // unsorted: row 0 has value 0
        {1, 2, UP_COLOUR, nullptr},
        {2, 3, UP_COLOUR, "0"},  // another header starts at +
    };
    for (const STEP& s : steps) {
        click(header_button(s.column));
        EXPECT_EQ(table->sort_column, s.sort) << s.column;
        EXPECT_EQ(app.last_sort, s.sort);
        WM_BUTTON* b = header_button(s.column);
        // The header's colour shows the sort direction and must cover more than a third of the
        // button.
        EXPECT_GT(h.count(b->x, b->y, static_cast<INT_S16>(b->x + b->width - 1),
                          static_cast<INT_S16>(b->y + b->height - 1), s.colour),
                  b->width * b->height / 3)
            << s.sort;
        // The first value of the name sort is not checked.
        if (s.first_value) {
            EXPECT_EQ(app.shown[0][2], s.first_value) << s.sort;
        }
    }
    // The last step left the page sorted by value ascending, so the whole page must be in numeric
    // order.
    std::vector<std::string> values = column_of_shown(2);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end(),
                               [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); }));
    // Setters: only valid sorts, and only changes, rebuild.
    const INT_S32 before = app.refreshes;
    // 3 is already the current sort, so nothing changes.
    table->set_sort_column(3);
    table->set_sort_column(4);   // the hidden "Group"
    table->set_sort_column(-5);  // beyond the columns
    EXPECT_EQ(app.refreshes, before);
    // Descending by Id starts with the last id, 2999.
    table->set_sort_column(-1);
    EXPECT_EQ(app.last_sort, -1);
    EXPECT_EQ(app.shown[0][0], "2999");
}

TEST_F(TableTest, FiltersFromTheMenuAndTheSetter) {
    open();
    // Item 1 is "Odd": 1500 odd ids give 150 pages, and the first row is id 1.
    choose(table->filters_menu, 1);
    EXPECT_EQ(table->filter, 1);
    EXPECT_EQ(app.last_filter, 1);
    EXPECT_EQ(app.matching, 1500);
    EXPECT_EQ(table->page.get_int(PARAMETER_MAXIMUM), 150);
    EXPECT_EQ(app.shown[0][0], "1");
    EXPECT_STREQ(table->filter_label->text.value.text, "Current Filter: Odd");
    // Without the "menu_item_active" picture the chosen item shows as active.
    EXPECT_EQ(table->filters_menu->floating_menu->get_item(1)->active, 1);
    EXPECT_EQ(table->filters_menu->floating_menu->get_item(0)->active, 0);
    // The chosen filter again clears it.
    choose(table->filters_menu, 1);
    EXPECT_EQ(table->filter, -1);
    EXPECT_EQ(app.matching, ROW_COUNT);
    EXPECT_STREQ(table->filter_label->text.value.text, "Current Filter: None");
    // -1 with none chosen stays -1 and still rebuilds; out of range does nothing.
    INT_S32 before = app.refreshes;
    table->set_filter(-1);
    EXPECT_EQ(table->filter, -1);
    EXPECT_GT(app.refreshes, before);
    before = app.refreshes;
    // 2 and -2 lie outside the two filters.
    table->set_filter(2);
    table->set_filter(-2);
    EXPECT_EQ(app.refreshes, before);
}

TEST_F(TableTest, FilterCaptionShowsTheChosenNameOnTheMenuButton) {
    open(TABLE_FILTER_CAPTION | TABLE_NO_FILTER_LABEL);
    EXPECT_EQ(table->filter_label, nullptr);
    const INT_S16 width = table->filters_menu->width;
    EXPECT_STREQ(table->filters_menu->caption, "Filters");
    // Filter 0 puts its name on the button in place of "Filters", and the button keeps its width.
    table->set_filter(0);
    EXPECT_STREQ(table->filters_menu->caption, "Even");
    EXPECT_EQ(table->filters_menu->width, width);
}

TEST_F(TableTest, SearchDialogSetsTheSearchTextOnOkOnly) {
    open();
    click(table->search_button);
    WM_TEXT_EDIT_DIALOG* d = static_cast<WM_TEXT_EDIT_DIALOG*>(find_popup(WM_KIND_TEXT_EDIT_DIALOG));
    ASSERT_NE(d, nullptr);
    h.frames(3);
    EXPECT_STREQ(d->get_title(), "Enter Search String");
    EXPECT_STREQ(d->message_label->text.value.text, "Enter string to search for:");
    // The search text is capped at 256 characters.
    EXPECT_EQ(d->edit_field->max_length, 256);
    // The edit field is clicked first so that the typed characters reach it.
    click(d->edit_field);
    for (const char* c : {"0", "1", "2"}) {
        h.type(c);
        h.frame();
    }
    // Cancel: nothing changes, nothing is rebuilt.
    INT_S32 before = app.refreshes;
    click(d->cancel_button);
    for (int i = 0; i < 10; ++i) h.frame();
    EXPECT_EQ(app.refreshes, before);
    EXPECT_STREQ(table->search_text.c_str(), "");
    EXPECT_FALSE(is_open_popup(d));
    // Again, with OK.
    click(table->search_button);
    d = static_cast<WM_TEXT_EDIT_DIALOG*>(find_popup(WM_KIND_TEXT_EDIT_DIALOG));
    ASSERT_NE(d, nullptr);
    h.frames(3);
    click(d->edit_field);
    for (const char* c : {"0", "1", "2"}) {
        h.type(c);
        h.frame();
    }
    click(d->ok_button);
    h.frames(3);
    EXPECT_STREQ(table->search_text.c_str(), "012");
    EXPECT_STREQ(table->search_button->caption, "Search: 012");
    // The match count must equal the number of records whose names contain "012", and the name in
    // each shown row must contain it too.
    EXPECT_EQ(app.matching, std::count_if(app.records.begin(), app.records.end(), [](const RECORD& r) {
                  return r.name.find("012") != std::string::npos;
              }));
    EXPECT_GT(app.matching, 10);
    for (const auto& row : app.shown) EXPECT_NE(row[1].find("012"), std::string::npos);
    // The same text again still rebuilds, once.
    click(table->search_button);
    d = static_cast<WM_TEXT_EDIT_DIALOG*>(find_popup(WM_KIND_TEXT_EDIT_DIALOG));
    ASSERT_NE(d, nullptr);
    h.frames(3);
    // Reopening shows the current search text in the field.
    EXPECT_STREQ(d->edit_field->text.c_str(), "012");
    before = app.refreshes;
    click(d->ok_button);
    h.frames(3);
    EXPECT_EQ(app.refreshes, before + 1);
}

TEST_F(TableTest, SearchButtonOfATableUnderAnOpenDialogStillOpensTheSearch) {
    open();
    // Another dialog is open and reports event 7 to the table's handler.
    WM_TEXT_EDIT_DIALOG* other = new WM_TEXT_EDIT_DIALOG(-1, -1, true, table_button_event, TABLE_EVENT_SEARCH,
                                                         nullptr, nullptr, "Other", 10);
    // The other dialog is added as a popup before the table's own search is asked for.
    h.wm().screens[0]->add_popup(other, false);
    h.frames(3);
    // Called with the table as user data, the handler opens a new search dialog bound to the table
    // through click_arg1. It leaves the search text and search_changed as they were.
    EXPECT_EQ(table_button_event(table->search_button, TABLE_EVENT_SEARCH, table), WM_RESULT_NONE);
    EXPECT_STREQ(table->search_text.c_str(), "");
    EXPECT_EQ(table->search_changed, 0);
    WM_TEXT_EDIT_DIALOG* search = static_cast<WM_TEXT_EDIT_DIALOG*>(find_popup(WM_KIND_TEXT_EDIT_DIALOG));
    ASSERT_NE(search, nullptr);
    EXPECT_NE(search, other);
    EXPECT_STREQ(search->get_title(), "Enter Search String");
    EXPECT_EQ(search->click_arg1, table);
    // A dialog that is not the table's search dialog finds no table.
    EXPECT_EQ(table_button_event(other, TABLE_EVENT_SEARCH, reinterpret_cast<void*>(1)), WM_RESULT_NONE);
    EXPECT_STREQ(table->search_text.c_str(), "");
}

TEST_F(TableTest, DialogsLeftOpenByADeletedTableCloseWithoutReportingToIt) {
    open();
    click(table->search_button);
    WM_TEXT_EDIT_DIALOG* search = static_cast<WM_TEXT_EDIT_DIALOG*>(find_popup(WM_KIND_TEXT_EDIT_DIALOG));
    ASSERT_NE(search, nullptr);
    h.frames(3);
    // table is set to null so that TearDown skips it.
    h.wm().screens[0]->remove_child(table, true, false);
    table = nullptr;
    // The open dialog's link to the table is cleared, and the handler reached through that dialog
    // does nothing.
    EXPECT_EQ(search->click_arg1, nullptr);
    EXPECT_EQ(table_button_event(search, TABLE_EVENT_SEARCH, reinterpret_cast<void*>(1)), WM_RESULT_NONE);
    // The leftover dialog must be gone after thirty rounds of time and frames.
    for (int i = 0; i < 30; ++i) {
        h.advance(20);
        h.frame();
    }
    EXPECT_EQ(find_popup(WM_KIND_TEXT_EDIT_DIALOG), nullptr);
}

TEST_F(TableTest, ColumnsFromTheChooserResetAndPresets) {
    open();
    EXPECT_EQ(table->columns_menu->floating_menu->get_item(1)->enabled, 0);  // "Reset" at the defaults
    // "Change": the chooser lists every column with the shown ones ticked.
    choose(table->columns_menu, 0);
    WM_FLAGS_SELECT* chooser = static_cast<WM_FLAGS_SELECT*>(find_popup(WM_KIND_FLAGS_SELECT));
    ASSERT_NE(chooser, nullptr);
    h.frames(3);
    EXPECT_STREQ(chooser->get_title(), "Select Viewable Columns");
    // The chooser starts with bits 0 to 2 set, the three default columns.
    EXPECT_EQ(chooser->flags, 0x7u);
    WM_CHECK_BOX* group = static_cast<WM_CHECK_BOX*>(chooser->grid->get_cell(0, 3));
    ASSERT_NE(group, nullptr);
    // Row 3 of the chooser's grid is Group. Ticking it adds bit 3, which gives 0xF and four cells
    // per row.
    h.click(static_cast<INT_S16>(group->x + 4), static_cast<INT_S16>(group->y + group->height / 2), 1);
    h.frames(2);
    click(chooser->ok_button);
    h.frames(3);
    EXPECT_EQ(table->get_visible_mask(), 0xFu);
    EXPECT_EQ(app.shown[0].size(), 4u);
    EXPECT_STREQ(header_button(3)->caption, "Group");
    // Reset becomes available once the shown columns differ from the defaults.
    EXPECT_EQ(table->columns_menu->floating_menu->get_item(1)->enabled, 1);
    // "Reset" goes back to the defaults.
    choose(table->columns_menu, 1);
    EXPECT_EQ(table->get_visible_mask(), 0x7u);
    // Presets follow a separator; a nameless one reads "Unknown"; bits beyond
    // the columns are ignored; the shown set's preset is marked.
    TABLE_PRESET presets[2];
    presets[0].name.set("Names only");
    // Bit 40 lies beyond the four columns and is dropped, leaving 0x2, Name alone.
    presets[0].mask = 0x2 | (INT_U64(1) << 40);
    // Preset 1 has no name and matches the shown set 0x7, so its item is the active one.
    presets[1].mask = 0x7;
    table->set_presets(presets, 2);
    WM_FLOATING_MENU* fm = table->columns_menu->floating_menu;
    ASSERT_NE(fm->get_item(3), nullptr);
    EXPECT_STREQ(fm->get_item(3)->caption, "Names only");
    EXPECT_STREQ(fm->get_item(4)->caption, "Unknown");
    EXPECT_EQ(fm->get_item(4)->active, 1);
    // Item 3 is the first preset.
    choose(table->columns_menu, 3);
    EXPECT_EQ(table->get_visible_mask(), 0x2u);
    EXPECT_EQ(table->visible_count, 1);
    EXPECT_EQ(app.shown[0].size(), 1u);
    // With only Name shown, the 0x7 preset is no longer active.
    EXPECT_EQ(fm->get_item(4)->active, 0);
    // Cancel in the chooser changes nothing and does not rebuild.
    choose(table->columns_menu, 0);
    chooser = static_cast<WM_FLAGS_SELECT*>(find_popup(WM_KIND_FLAGS_SELECT));
    ASSERT_NE(chooser, nullptr);
    h.frames(3);
    const INT_S32 before = app.refreshes;
    click(chooser->cancel_button);
    h.frames(3);
    EXPECT_EQ(app.refreshes, before);
    EXPECT_EQ(table->get_visible_mask(), 0x2u);
}

TEST_F(TableTest, NoColumnShownLeavesOneEmptyGridColumn) {
    open();
    // A zero mask still keeps one grid column of width 1, with no header button and no cells.
    table->set_visible_mask(0);
    EXPECT_EQ(table->visible_count, 1);
    EXPECT_EQ(table->visible_widths[0], 1);
    EXPECT_EQ(table->grid->get_cell(0, 0), nullptr);
    EXPECT_TRUE(app.shown.empty() || app.shown[0].empty());
}

TEST_F(TableTest, SortIsAppliedBeforeAColumnChangeInTheSamePass) {
    open();
    // A click on "Value" and a request to hide it wait for the same pass:
    // the sort is taken against the old columns, then dropped with the column.
    table_button_event(header_button(2), TABLE_EVENT_HEADER, table);
    table->requested_mask = 0x3;
    table->mask_requested = 1;
    const INT_S32 before = app.refreshes;
    h.frame();
    // Two refreshes: one for the sort on Value, then one for the column change, which sets the
    // sort back to 0.
    EXPECT_EQ(app.refreshes, before + 2);
    EXPECT_EQ(table->sort_column, 0);
    EXPECT_EQ(table->requested_sort, TABLE_NO_REQUEST);
    EXPECT_EQ(table->mask_requested, 0);
    // A request for a hidden column is dropped.
    table->requested_sort = 3;
    h.frame();
    EXPECT_EQ(table->sort_column, 0);
    EXPECT_EQ(table->requested_sort, TABLE_NO_REQUEST);
}

TEST_F(TableTest, ResizeKeepsTheRowsPerPageAndFollowsWithThePager) {
    open();
    const INT_S16 old_row = table->grid->row_height;
    // The grid takes what is left below the header, and its row height shrinks so that the same
    // eleven rows still fit.
    table->resize(500, 250, true);
    EXPECT_EQ(table->width, 500);
    EXPECT_EQ(table->grid->height, 250 - table->header_height);
    EXPECT_LT(table->grid->row_height, old_row);
    // The pager follows the new right edge.
    EXPECT_EQ(table->pager->x + table->pager->width, table->x + 500);
    EXPECT_EQ(app.shown.size(), 10u);
    WM_SCREEN_OBJECT* last = table->grid->get_cell(0, 10);
    ASSERT_NE(last, nullptr);
    // The last data row ends inside the grid.
    EXPECT_LE(last->y + last->height, table->grid->y + table->grid->height);
}

TEST_F(TableTest, ReleaseRunsBeforeEveryClearAndAtDestruction) {
    open();
    const INT_S32 releases = app.releases;
    // A page change clears the grid once, and the release runs while the old rows are still there.
    table->set_page(2);
    EXPECT_EQ(app.releases, releases + 1);
    EXPECT_TRUE(app.releasing_before_clear);
    // Deleting the table runs the release a second time.
    delete table;
    table = nullptr;
    EXPECT_EQ(app.releases, releases + 2);
}

TEST_F(TableTest, TablesWithoutColumnsAreRefusedCleanly) {
    // Zero and negative column counts build no grid, pager, menus or search button. Every setter,
    // both button events, process_input and resize must then return without calling refresh.
    for (INT_S16 count : {INT_S16(0), INT_S16(-4)}) {
        WM_TABLE* t = make(TABLE_SEARCH_BUTTON, count);
        EXPECT_EQ(t->grid, nullptr);
        EXPECT_EQ(t->pager, nullptr);
        EXPECT_EQ(t->columns_menu, nullptr);
        EXPECT_EQ(t->search_button, nullptr);
        t->set_page(3);
        t->set_visible_mask(~INT_U64(0));
        t->set_sort_column(1);
        t->set_filter(0);
        t->set_page_count(9);
        t->resize(100, 100, true);
        table_button_event(nullptr, TABLE_EVENT_SEARCH, t);
        table_button_event(nullptr, TABLE_EVENT_COLUMNS, t);
        EXPECT_EQ(t->process_input(), WM_RESULT_NONE);
        EXPECT_EQ(app.refreshes, 0);
        delete t;
    }
    // More than 64 columns: only 64 are used.
    std::vector<TABLE_COLUMN> many(70);
    // Apart from the fields set here the settings keep their defaults, with no filter names, so no
    // Filters menu is made.
    WM_TABLE_SETTINGS s;
    s.x2 = 639;
    s.y2 = 399;
    s.rows_per_page = 5;
    s.column_count = 70;
    s.columns = many.data();
    s.gap = 2;
    s.pager_width = 200;
    s.pager_column_widths = "1,1,3,1,1";
    s.rebuild_now = 1;
    WM_TABLE* wide = new WM_TABLE(s);
    // Seventy columns are cut to 64, and all 64 bits of the mask are set.
    EXPECT_EQ(wide->column_count, 64);
    EXPECT_EQ(wide->get_visible_mask(), ~INT_U64(0));
    EXPECT_EQ(wide->filters_menu, nullptr);
    delete wide;
}

TEST_F(TableTest, HeightBelowHeaderCountsTheTallerRow) {
    WM_STYLE_SET a, b;
    a.border_top_gap = a.border_bottom_gap = 2;
    a.font_y_sz = 10;
    b.border_top_gap = b.border_bottom_gap = 3;
    b.font_y_sz = 20;
    // The taller row decides: a needs 2+10+2 = 14 and b needs 3+20+3 = 26, and adding the gap of 4
    // gives 30. a alone gives 14+4 = 18, and with no styles nothing is taken.
    EXPECT_EQ(table_height_below_header(200, &a, &b, 4), 200 - 30);
    EXPECT_EQ(table_height_below_header(200, &a, nullptr, 4), 200 - 18);
    EXPECT_EQ(table_height_below_header(200, nullptr, nullptr, 4), 200);
}

}  // namespace

// The positional constructor is the record's: both place every header
// widget and the grid alike.
TEST_F(TableTest, PositionalAndRecordFormsBuildTheSameTable) {
    // Three flag sets, each built once from the settings record and once from the positional
    // constructor with the same values.
    for (INT_U8 flags : {INT_U8(TABLE_SEARCH_BUTTON), INT_U8(TABLE_FILTER_CAPTION | TABLE_NO_COLUMNS_MENU),
                         INT_U8(TABLE_NO_PAGER | TABLE_NO_FILTER_LABEL)}) {
        // Failures name the flags being checked.
        SCOPED_TRACE(flags);
        WM_TABLE* from_record = new WM_TABLE(settings(flags));
        WM_TABLE* positional =
            new WM_TABLE(10, 10, 789, 399, 1, ROWS_PER_PAGE, 4, columns, filter_names, 2, refresh_rows, &app, flags,
                         &button, &items, &label, pager_styles, &cells, &header, &down, &up, nullptr, &menu_bg, &items,
                         nullptr, nullptr, nullptr, nullptr, nullptr, 4, 300, nullptr, 60, 0);
        // Position and size of a widget, or an empty vector when it is absent, so a widget missing
        // from both forms also compares equal.
        auto place = [](const WM_SCREEN_OBJECT* o) {
            return o ? std::vector<INT_S32>{o->x, o->y, o->width, o->height} : std::vector<INT_S32>{};
        };
        EXPECT_EQ(place(positional), place(from_record));
        EXPECT_EQ(place(positional->pager), place(from_record->pager));
        EXPECT_EQ(place(positional->columns_menu), place(from_record->columns_menu));
        EXPECT_EQ(place(positional->filters_menu), place(from_record->filters_menu));
        EXPECT_EQ(place(positional->filter_label), place(from_record->filter_label));
        EXPECT_EQ(place(positional->search_button), place(from_record->search_button));
        EXPECT_EQ(place(positional->grid), place(from_record->grid));
        EXPECT_EQ(positional->header_height, from_record->header_height);
        // The four edges of the free header area must match as well.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(positional->header_free_area[i], from_record->header_free_area[i]);
        delete positional;
        delete from_record;
    }
}
