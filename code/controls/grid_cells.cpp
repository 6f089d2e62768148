// The grid's cell factories: labels, buttons and images made to the size of
// their cell and placed by set_cell.
#include "controls/grid.h"

#include "controls/button.h"
#include "controls/image_widget.h"
#include "controls/script.h"
#include "graphics/image.h"

namespace {

// The grid keeps what set_cell stores; anything it refuses is deleted, so
// no factory leaves an object that nobody owns.
template <class T> T* adopt(WM_GRID* grid, INT_S16 column, INT_S16 row, T* object) {
    // A return other than the object passed counts as a refusal; the factory then deletes its own
    // object and returns null, so a caller gets null both for a row out of range and for a cell
    // set_cell would not take.
    if (grid->set_cell(column, row, object) != object) {
        delete object;
        return nullptr;
    }
    return object;
}

} // namespace

// Width and height come from inclusive corners, so a cell from x 10 to 59 gives w = 50. The
// scrolled edges are used whenever a scroll bar exists at this moment, so an object made while the
// rows overflow gets the narrower column width.
void WM_GRID::factory_cell_size(INT_S16 column, INT_S16 row, INT_S16* w, INT_S16* h) const {
    INT_S16 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    const bool scrolled = scrollbar != nullptr;
    if (row >= 0 && row < row_count) {
        rows[static_cast<size_t>(row)]->cell_rect(column, scrolled, &x1, &y1, &x2, &y2);
    } else {
        // A row past row_count is measured on a throwaway row with the height new rows get and the
        // grid's current columns; it is destroyed at the end of this block and never enters rows.
        GRID_ROW temp;
        temp.height = new_row_height();
        temp.top_gap = cell_style.cell_top_gap;
        // The last inner pixel row, relative to the row top: height 30 with gaps 2 and 3 gives 30
        // - 2 - 3 - 1 = 24.
        temp.inner_bottom = static_cast<INT_S16>(temp.height - cell_style.cell_top_gap - cell_style.cell_bottom_gap - 1);
        // With no column widths set, null is passed and init takes every width as 1, giving each
        // column an equal relative share.
        temp.init(width, column_count, column_widths.empty() ? nullptr : column_widths.data(), cell_style);
        temp.cell_rect(column, scrolled, &x1, &y1, &x2, &y2);
    }
    *w = static_cast<INT_S16>(x2 - x1 + 1);
    *h = static_cast<INT_S16>(y2 - y1 + 1);
}

WM_SCRIPT* WM_GRID::add_label(INT_S16 column, INT_S16 row, const char* text, WM_STYLE_SET* style) {
    // Only the row is checked here, against max_rows unless that is -1: with the default 1024, row
    // 1024 returns null before anything is allocated. A column outside the row gives cell_rect's
    // all-zero rectangle, so w = h = 0 - 0 + 1 = 1, and set_cell decides whether the object is
    // kept.
    if (row < 0 || (max_rows != -1 && row >= max_rows)) return nullptr;
    INT_S16 w, h;
    factory_cell_size(column, row, &w, &h);
    // Corners are inclusive, so w - 1 and h - 1 make the label exactly w by h at 0,0; the grid
    // moves and resizes it when it draws the row.
    WM_SCRIPT* label = new WM_SCRIPT(0, 0, static_cast<INT_S16>(w - 1), static_cast<INT_S16>(h - 1), style, text);
    return adopt(this, column, row, label);
}

WM_SCRIPT* WM_GRID::add_coloured_label(INT_S16 column, INT_S16 row, const char* text, const COLOUR* fg,
                                       const COLOUR* bg, INT_U32 script_flags) {
    if (row < 0 || (max_rows != -1 && row >= max_rows)) return nullptr;
    INT_S16 w, h;
    factory_cell_size(column, row, &w, &h);
    // The cell's font; default gaps and spacings.
    WM_SCRIPT_SETTINGS settings;
    settings.x2 = static_cast<INT_S16>(w - 1);
    settings.y2 = static_cast<INT_S16>(h - 1);
    settings.text = text;
    // Only the font comes from the grid's cell style; the colour pointers are passed on as the
    // caller gave them, null included.
    settings.font_id = cell_style.font_id;
    settings.glyph_width = cell_style.font_x_sz;
    settings.glyph_height = cell_style.font_y_sz;
    settings.text_colour = fg;
    settings.background_colour = bg;
    WM_SCRIPT* label = new WM_SCRIPT(settings);
    // Set after construction, so these flags replace whatever the constructor put there.
    label->flags = script_flags;
    return adopt(this, column, row, label);
}

WM_BUTTON* WM_GRID::add_button(INT_S16 column, INT_S16 row, const char* caption, WM_STYLE_SET* style,
                               WM_EVENT_CALLBACK callback, PTR_INT_CAST id, void* user, INT_U8 notify) {
    if (row < 0 || (max_rows != -1 && row >= max_rows)) return nullptr;
    INT_S16 w, h;
    factory_cell_size(column, row, &w, &h);
    WM_BUTTON* button = new WM_BUTTON(0, 0, static_cast<INT_S16>(w - 1), static_cast<INT_S16>(h - 1), style,
                                      caption, nullptr, callback, id, user, notify);
    return adopt(this, column, row, button);
}

WM_BUTTON* WM_GRID::add_coloured_button(INT_S16 column, INT_S16 row, const char* caption, const COLOUR* text,
                                        const COLOUR* background, INT_U32 button_flags,
                                        WM_EVENT_CALLBACK callback, PTR_INT_CAST id, void* user, INT_U8 notify) {
    // The positional form only packs its arguments, so both forms run the same code below.
    WM_GRID_COLOURED_BUTTON_SETTINGS settings;
    settings.column = column;
    settings.row = row;
    settings.caption = caption;
    settings.text_colour = text;
    settings.background_colour = background;
    settings.button_flags = button_flags;
    settings.callback = callback;
    settings.event_id = id;
    settings.user_data = user;
    settings.notify = notify;
    return add_coloured_button(settings);
}

WM_BUTTON* WM_GRID::add_coloured_button(const WM_GRID_COLOURED_BUTTON_SETTINGS& settings) {
    const INT_S16 column = settings.column, row = settings.row;
    if (row < 0 || (max_rows != -1 && row >= max_rows)) return nullptr;
    INT_S16 w, h;
    factory_cell_size(column, row, &w, &h);
    // Built plain, then every field set from explicit values.
    WM_STYLE_SET plain;
    WM_BUTTON* button = new WM_BUTTON(0, 0, static_cast<INT_S16>(w - 1), static_cast<INT_S16>(h - 1), &plain,
                                      settings.caption, nullptr, settings.callback, settings.event_id,
                                      settings.user_data, settings.notify);
    // A null background becomes COLOUR_INVISIBLE, and that one colour goes into all three face
    // slots of init.
    const COLOUR face = settings.background_colour ? *settings.background_colour : COLOUR_INVISIBLE;
    // The font again comes from the cell style; font_id is narrowed to the 8-bit type init takes.
    button->init(0, 0, static_cast<INT_S16>(w - 1), static_cast<INT_S16>(h - 1), settings.caption, &face, &face, &face,
                 0, static_cast<INT_S8>(cell_style.font_id), cell_style.font_x_sz, cell_style.font_y_sz, -1, -1, -1,
                 -1, -1, -1, settings.notify);
    // These fields are set after init so they override what init derived; notify is assigned a
    // second time for the same reason.
    button->frame_word = 0;
    button->flags = settings.button_flags;
    button->text_colour = settings.text_colour ? *settings.text_colour : COLOUR_INVISIBLE;
    button->highlight_colour = COLOUR_INVISIBLE;
    button->notify = settings.notify;
    // Only a visible button is refreshed to show the new colours at once.
    if (button->visible) button->refresh();
    return adopt(this, column, row, button);
}

// The positional form lives with the list box.
WM_LIST_BOX* WM_GRID::add_list_box(const WM_GRID_LIST_BOX_SETTINGS& settings) {
    // Zeros fill the three ignored words of the positional form.
    return add_list_box(settings.column, settings.row, 0, settings.entry_count, settings.entry_texts, settings.chosen,
                        settings.button_style, 0, settings.menu_background_style, 0, settings.item_style,
                        settings.change_callback, settings.change_user, settings.change_extra,
                        settings.alternative_item_style);
}

WM_IMAGE* WM_GRID::add_image(INT_S16 column, INT_S16 row, const IMAGE* source, WM_EVENT_CALLBACK callback,
                             PTR_INT_CAST id, void* user) {
    if (row < 0 || (max_rows != -1 && row >= max_rows)) return nullptr;
    INT_S16 w, h;
    factory_cell_size(column, row, &w, &h);
    WM_IMAGE* widget = new WM_IMAGE(0, 0, w, h, true, callback, id, user,
                                    WM_IMAGE_REPORT_PRESS | WM_IMAGE_REPORT_RELEASE);
    // A null or empty source leaves the widget's image as constructed; otherwise the image takes
    // the source's own size, not the cell's, and gets a straight copy.
    if (source && source->width > 0 && source->height > 0) {
        widget->image.set_size(source->width, source->height);
        widget->image.blit(source, 0, 0, 0, 0, source->width, source->height, BLIT_COPY);
    }
    return adopt(this, column, row, widget);
}

WM_IMAGE* WM_GRID::add_image_file(INT_S16 column, INT_S16 row, FOLDER* folder, const char* file_name,
                                  WM_EVENT_CALLBACK callback, PTR_INT_CAST id, void* user) {
    if (row < 0 || (max_rows != -1 && row >= max_rows)) return nullptr;
    INT_S16 w, h;
    factory_cell_size(column, row, &w, &h);
    WM_IMAGE* widget = new WM_IMAGE(0, 0, w, h, true, callback, id, user,
                                    WM_IMAGE_REPORT_PRESS | WM_IMAGE_REPORT_RELEASE);
    // With no file name the widget keeps no loaded image. The load asks for the cell's size w by
    // h, and its result is not checked: the widget is placed either way.
    if (file_name) widget->image.load(folder, file_name, w, h);
    return adopt(this, column, row, widget);
}
