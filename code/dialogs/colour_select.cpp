/*
 * Builds and runs a colour picker dialog, with palette swatches, a hue and saturation square, a
 * level strip, a preview, numeric edits, a hex edit, an alpha scrollbar and OK and Cancel. The
 * chosen colour is held as hue, saturation and level, each 0 to 1, plus the alpha parameter from 0
 * to 255; get_colour derives the RGB colour from them. Every child reports to the static
 * control_event with the dialog as user data. Each case there changes that state and calls
 * refresh_controls, which redraws the three pictures and rewrites every edit from it.
 */
#include "dialogs/colour_select.h"

#include "controls/button.h"
#include "controls/image_widget.h"
#include "controls/script.h"
#include "controls/scrollbar.h"
#include "controls/text_edit.h"
#include "dialogs/dialog_result.h"
#include "graphics/image.h"
#include "wm/wm_platform.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

// Laid out by build in this order, four per row. Each swatch uses its colour as its event id.
const COLOUR colour_select_palette[16] = {
    0xFF000000, 0xFF808080, 0xFF800000, 0xFF808000, 0xFF008000, 0xFF008080, 0xFF000080, 0xFF800080,
    0xFFC0C0C0, 0xFFFF0000, 0xFFFFFF00, 0xFF00FF00, 0xFF00FFFF, 0xFF0000FF, 0xFFFF00FF, 0xFFFFFFFF,
};

namespace {

const INT_S16 DIALOG_WIDTH = 439;
const INT_S16 DIALOG_HEIGHT = 479;
const COLOUR XOR_WHITE = 0xFFFFFFFF;

// A palette swatch: a sunken square in one colour, without a caption.
class PALETTE_BUTTON : public WM_BUTTON {
public:
    // The colour doubles as the event id, which control_event turns back into a colour. The empty
    // caption is how control_event tells a swatch from OK and Cancel.
    PALETTE_BUTTON(INT_S16 x1, INT_S16 y1, COLOUR colour, WM_COLOUR_SELECT* dialog)
        : WM_BUTTON(true, WM_COLOUR_SELECT::control_event, static_cast<PTR_INT_CAST>(colour), dialog) {
        init(x1, y1, static_cast<INT_S16>(x1 + 35), static_cast<INT_S16>(y1 + 35), "", &colour, &colour, &colour,
             WM_BUTTON_AUTO_NORMAL, -1, -1, -1, -1, -1, -1, -1, -1, -1,
             WM_BUTTON_NOTIFY_PRESS | WM_BUTTON_NOTIFY_RELEASE);
        fading_colour = colour;
        frame_word = 0x800F;
        flags |= WM_BUTTON_FIXED_BEVEL;
    }
};

// "%hd" of the text; false (and v untouched) when it does not start with a
// number.
bool read_short(const char* text, INT_S16* v) {
    if (!text) return false;
    char* end = nullptr;
    errno = 0;
    // strtol accepts leading spaces and a sign and ignores anything after the digits, so "12abc"
    // reads as 12.
    const long parsed = strtol(text, &end, 10);
    if (end == text) return false;
    *v = static_cast<INT_S16>(static_cast<INT_U16>(static_cast<unsigned long>(parsed) & 0xFFFF));
    return true;
}

void set_number(WM_TEXT_EDIT* edit, INT_S32 value) {
    if (!edit) return;
    char buffer[16];
    // The cast to short matches %hd.
    snprintf(buffer, sizeof buffer, "%hd", static_cast<short>(value));
    edit->set_text(buffer);
}

// Truncates rather than rounds: a value of 0.5 gives 127, not 128.
INT_S32 scaled(double value) { return static_cast<INT_S32>(255.0 * value); }

// Draws a horizontal bar and a vertical bar crossing at (xc, yc), inverting the pixels beneath
// them.
void xor_cross(IMAGE& image, INT_S32 xc, INT_S32 yc) {
    image.draw_xor_rect(static_cast<INT_S16>(xc - 5), static_cast<INT_S16>(yc), static_cast<INT_S16>(xc + 6),
                        static_cast<INT_S16>(yc + 1), &XOR_WHITE);
    image.draw_xor_rect(static_cast<INT_S16>(xc), static_cast<INT_S16>(yc - 5), static_cast<INT_S16>(xc + 1),
                        static_cast<INT_S16>(yc + 6), &XOR_WHITE);
}

} // namespace

WM_COLOUR_SELECT::WM_COLOUR_SELECT(INT_S16 at_x, INT_S16 at_y, WM_STYLE_SET* label_style, WM_STYLE_SET* edit_style,
                                   WM_STYLE_SET* scrollbar_style, WM_EVENT_CALLBACK callback, PTR_INT_CAST id)
    : WM_DIALOG(at_x, at_y, DIALOG_WIDTH, DIALOG_HEIGHT, "Select a Colour", nullptr, nullptr, nullptr, nullptr) {
    build(label_style, edit_style, scrollbar_style, callback, id);
}

// Supplies default styles: labels in the title's text colour, edits in the background's colour
// with an indented border, and a horizontal scrollbar with buttons.
WM_COLOUR_SELECT::WM_COLOUR_SELECT(INT_S16 at_x, INT_S16 at_y, WM_EVENT_CALLBACK callback, PTR_INT_CAST id)
    : WM_DIALOG(at_x, at_y, DIALOG_WIDTH, DIALOG_HEIGHT, "Select a Colour", nullptr, nullptr, nullptr, nullptr) {
    WM_STYLE_SET label_style;
    label_style.drawing_flags = ssf_left_justify_text;
    label_style.fg_colour = title_style.fg_colour;
    label_style.bg_colour = COLOUR_INVISIBLE;
    WM_STYLE_SET edit_style;
    edit_style.drawing_flags = ssf_draw_border | ssf_indent_border | ssf_left_justify_text;
    edit_style.fg_colour = background_style.fg_colour;
    edit_style.bg_colour = COLOUR_INVISIBLE;
    WM_STYLE_SET scrollbar_style;
    scrollbar_style.extended_flags = ssef_sb_horizontal | ssef_sb_with_buttons;
    build(&label_style, &edit_style, &scrollbar_style, callback, id);
}

WM_COLOUR_SELECT::~WM_COLOUR_SELECT() = default;

void WM_COLOUR_SELECT::build(WM_STYLE_SET* label_style, WM_STYLE_SET* edit_style, WM_STYLE_SET* scrollbar_style,
                             WM_EVENT_CALLBACK callback, PTR_INT_CAST id) {
    // Gives the state a starting colour, alpha included, before any child exists, so the final
    // refresh_controls has values to show.
    set_from(0xFF000000, true);

    // Palette: four rows of four.
    INT_S16 px = 10;
    INT_S16 py = 10;
    // x advances by the swatch width plus 10. After every fourth swatch x returns to 10 and y
    // drops 45, so after four rows py is 190, the first row below the palette.
    for (int i = 0; i < 16; ++i) {
        PALETTE_BUTTON* swatch = new PALETTE_BUTTON(px, py, colour_select_palette[i], this);
        add_child(swatch, true);
        px = static_cast<INT_S16>(px + swatch->width + 10);
        if (i % 4 == 3) {
            py = static_cast<INT_S16>(py + 45);
            px = 10;
        }
    }
    INT_S16 row_y = py;

    // The strip starts at 370, which is the square's x of 190 plus its width of 170 plus a
    // 10-pixel gap.
    hue_saturation_image = new WM_IMAGE(190, 10, 170, 170, true, control_event, COLOUR_SELECT_SQUARE, this,
                                        WM_IMAGE_REPORT_PRESS | WM_IMAGE_REPORT_RELEASE);
    hue_saturation_image->frame_edges = 0x800F;
    add_child(hue_saturation_image, true);
    level_image = new WM_IMAGE(370, 10, 35, 170, true, control_event, COLOUR_SELECT_STRIP, this,
                               WM_IMAGE_REPORT_PRESS | WM_IMAGE_REPORT_RELEASE);
    level_image->frame_edges = 0x800F;
    add_child(level_image, true);

    add_child(new WM_SCRIPT(10, row_y, 9, static_cast<INT_S16>(row_y - 1), label_style, "Hex:"), true);
    hex_edit = new WM_TEXT_EDIT(70, row_y, 110, 10, "", edit_style, control_event, COLOUR_SELECT_HEX, this);
    add_child(hex_edit, true);

    // 170 + 35 + 10 = 215, so the preview spans both the square and the strip, from x 190 to the
    // strip's right edge.
    const INT_S16 preview_width = static_cast<INT_S16>(hue_saturation_image->width + level_image->width + 10);
    preview_image = new WM_IMAGE(190, row_y, preview_width, hex_edit->height, true, nullptr, 0, nullptr,
                                 WM_IMAGE_REPORT_PRESS | WM_IMAGE_REPORT_RELEASE);
    preview_image->frame_edges = 0x800F;
    add_child(preview_image, true);

    // Each row pairs an RGB or alpha label and edit on the left with an optional hue, saturation
    // or level pair on the right. The edit pointers let the loop store each new edit into the
    // dialog's own field.
    struct ROW {
        const char* left;
        WM_TEXT_EDIT** left_edit;
        INT_S32 left_id;
        const char* right;
        WM_TEXT_EDIT** right_edit;
        INT_S32 right_id;
    } rows[] = {
        {"Red:", &red_edit, COLOUR_SELECT_RED, "Hue:", &hue_edit, COLOUR_SELECT_HUE},
        {"Green:", &green_edit, COLOUR_SELECT_GREEN, "Saturation:", &saturation_edit, COLOUR_SELECT_SATURATION},
        {"Blue:", &blue_edit, COLOUR_SELECT_BLUE, "Level:", &level_edit, COLOUR_SELECT_LEVEL},
        {"Alpha:", &alpha_edit, COLOUR_SELECT_ALPHA, nullptr, nullptr, 0},
    };
    row_y = static_cast<INT_S16>(row_y + hex_edit->height + 10);
    for (const ROW& row : rows) {
        add_child(new WM_SCRIPT(10, row_y, 9, static_cast<INT_S16>(row_y - 1), label_style, row.left), true);
        *row.left_edit = new WM_TEXT_EDIT(70, row_y, 50, 4, "", edit_style, control_event,
                                          static_cast<PTR_INT_CAST>(row.left_id), this);
        add_child(*row.left_edit, true);
        if (row.right) {
            add_child(new WM_SCRIPT(190, row_y, 189, static_cast<INT_S16>(row_y - 1), label_style, row.right), true);
            *row.right_edit = new WM_TEXT_EDIT(280, row_y, 50, 4, "", edit_style, control_event,
                                               static_cast<PTR_INT_CAST>(row.right_id), this);
            add_child(*row.right_edit, true);
            // row_y advances only on rows with a right column. The alpha row has none, so alpha_y
            // below is the alpha row's own y, and the scrollbar sits beside the alpha edit on the
            // same line.
            row_y = static_cast<INT_S16>(row_y + (*row.right_edit)->height + 10);
        }
    }
    const INT_S16 alpha_y = row_y;
    // The bar is given the address of the alpha parameter and spans the preview's width.
    add_child(new WM_SCROLLBAR(190, alpha_y, static_cast<INT_S16>(190 + preview_width),
                               static_cast<INT_S16>(alpha_y + alpha_edit->height), &alpha, scrollbar_style,
                               control_event, COLOUR_SELECT_ALPHA_BAR, this),
              true);

    // OK and Cancel, sized for the wider caption, spread over the width.
    const INT_S16 y5 = static_cast<INT_S16>(alpha_y + alpha_edit->height + 20);
    IMAGE* screen = wm_screen();
    // Without a screen, the text width and font width are both 0 and the buttons fall back to
    // 20-pixel widths.
    const INT_S32 t = screen ? screen->text_width(-1, -1, -1, "Cancel", -1, false) : 0;
    const INT_S32 gx = screen ? screen->font_width : 0;
    // spare is the width left after two buttons of gx + t + 20 each, split into three equal gaps.
    // With width 439, t 48 and gx 8: spare 287, g 95, g2 191, giving OK at 95–171, Cancel at
    // 267–343 and a 96-pixel right gap.
    const INT_S32 spare = width - 2 * (gx + t) - 40;
    const INT_S32 g = spare / 3;
    const INT_S32 g2 = 2 * spare / 3;
    ok_button = new WM_BUTTON(static_cast<INT_S16>(g), y5, static_cast<INT_S16>(g + gx + t + 20),
                              static_cast<INT_S16>(y5 - 1), &button_style, "OK", "Accept the selected colour.",
                              control_event, COLOUR_SELECT_OK, this, WM_BUTTON_NOTIFY_RELEASE);
    cancel_button = new WM_BUTTON(static_cast<INT_S16>(g2 + gx + t + 20), y5,
                                  static_cast<INT_S16>(g2 + 2 * (gx + t) + 40), static_cast<INT_S16>(y5 - 1),
                                  &button_style, "Cancel", "Abort the current colour selection.", control_event,
                                  COLOUR_SELECT_CANCEL, this, WM_BUTTON_NOTIFY_RELEASE);
    ok_button->focusable = 1;
    cancel_button->focusable = 1;
    add_child(ok_button, true);
    add_child(cancel_button, true);

    // The caller's callback and id go on the dialog itself, while every child reports to
    // control_event.
    event_callback = callback;
    event_id = id;

    // Fit the height to the content and keep the dialog vertically centred.
    const WM_STYLE_SET& bg = background_style;
    // The height becomes the content top plus the background's bottom gaps plus the bottom of the
    // button row, replacing DIALOG_HEIGHT.
    resize(width,
           static_cast<INT_S16>(content_top() + bg.border_bottom_gap + bg.cell_bottom_gap + y5 + ok_button->height),
           true);
    // Re-centred vertically because the height just changed; x stays at resting_x.
    move_to(resting_x(), static_cast<INT_S16>((wm_get_screen_height(0) - height) / 2));

    if (visible) show(true);
    // Fills all the edits and pictures from the starting state, after the children exist.
    refresh_controls();
    set_kind(WM_KIND_COLOUR_SELECT);
    // Runs last, so the hook sees the dialog complete.
    if (create_hook) create_hook(this, create_hook_arg);
}

void WM_COLOUR_SELECT::set_from(COLOUR colour, bool take_alpha) {
    double a = 0;
    // The alpha that colour_to_ahsl produces is dropped. The alpha parameter changes only with
    // take_alpha, so the RGB edits, which pass false, keep the alpha already chosen.
    colour_to_ahsl(&colour, a, hue, saturation, level);
    if (take_alpha) alpha.set_int(PARAMETER_VALUE, static_cast<INT_S32>(colour >> 24));
}

COLOUR WM_COLOUR_SELECT::get_colour(COLOUR* out) const {
    COLOUR c = 0;
    // The alpha parameter from 0 to 255 is scaled to the 0–1 range that colour_from_ahsl takes.
    colour_from_ahsl(&c, alpha.get_int(PARAMETER_VALUE) / 255.0, hue, saturation, level);
    if (out) *out = c;
    return c;
}

void WM_COLOUR_SELECT::set_colour(COLOUR colour) {
    set_from(colour, true);
    refresh_controls();
}

// The width of the frame the square and the strip draw around themselves
// (their own frame style, as the dialog's): drawing and picking both keep
// inside it, so the marker lands under the pointer.
INT_S16 WM_COLOUR_SELECT::inner_margin() const { return frame_width(1); }

void WM_COLOUR_SELECT::draw_square() {
    WM_IMAGE* widget = hue_saturation_image;
    if (!widget || !widget->image.pixels) return;
    IMAGE& image = widget->image;
    const INT_S32 m = inner_margin();
    const INT_S32 w = image.width - 2 * m;
    const INT_S32 h = image.height - 2 * m;
    // Inside the frame margin, hue runs left to right as i/w and saturation top to bottom as j/h,
    // with level fixed at 0.5. Pixels outside the image's clip are skipped.
    if (w > 0 && h > 0) {
        for (INT_S32 j = 0; j < h; ++j) {
            const INT_S32 py = image.y + m + j;
            if (py < image.clip_y0 || py > image.clip_y1) continue;
            for (INT_S32 i = 0; i < w; ++i) {
                const INT_S32 px = image.x + m + i;
                if (px < image.clip_x0 || px > image.clip_x1) continue;
                COLOUR c = 0;
                colour_from_ahsl(&c, 1.0, static_cast<double>(i) / w, static_cast<double>(j) / h, 0.5);
                *image.pixel_at(px, py) = c;
            }
        }
        // The marker sits at the chosen hue and saturation: with w 160, m 5 and hue 0.25 it lands
        // 45 pixels from the image's left.
        xor_cross(image, image.x + static_cast<INT_S32>(w * hue + m),
                  image.y + static_cast<INT_S32>(h * saturation + m));
    }
    widget->repeat_while_held = 1;
    widget->show(false);
}

void WM_COLOUR_SELECT::draw_strip() {
    WM_IMAGE* widget = level_image;
    if (!widget || !widget->image.pixels) return;
    IMAGE& image = widget->image;
    const INT_S32 m = inner_margin();
    const INT_S32 w = image.width - 2 * m;
    const INT_S32 h = image.height - 2 * m;
    if (w > 0 && h > 0) {
        // Each row is a single level, j/h from the top, in the current hue and saturation, so the
        // strip repaints whenever those change.
        for (INT_S32 j = 0; j < h; ++j) {
            COLOUR c = 0;
            colour_from_ahsl(&c, 1.0, hue, saturation, static_cast<double>(j) / h);
            image.draw_line(static_cast<INT_S16>(image.x + m), static_cast<INT_S16>(image.y + m + j),
                            static_cast<INT_S16>(image.x + m + w - 1), static_cast<INT_S16>(image.y + m + j), &c, 1,
                            true);
        }
        // The marker is centred across the strip, at the current level's height.
        xor_cross(image, image.x + w / 2 + m, image.y + static_cast<INT_S32>(h * level + m));
    }
    widget->repeat_while_held = 1;
    widget->show(false);
}

void WM_COLOUR_SELECT::draw_preview() {
    WM_IMAGE* widget = preview_image;
    if (!widget || !widget->image.pixels) return;
    IMAGE& image = widget->image;
    const COLOUR c = get_colour();
    const INT_S32 w = image.width;
    const INT_S32 h = image.height;
    const INT_S16 x0 = image.x;
    const INT_S16 y0 = image.y;
    // With any alpha other than 255, a white ground with grey bars at the quarter, half and
    // three-quarter lines is painted first, and the colour is then drawn over it.
    if (alpha.get_int(PARAMETER_VALUE) != 255) {
        const COLOUR white = 0xFFFFFFFF;
        const COLOUR grey = 0xFFACACAC;
        image.clear(&white, true);
        for (INT_S32 k : {h / 4, h / 2, 3 * h / 4})
            image.fill_rect(x0, static_cast<INT_S16>(y0 + k - 1), static_cast<INT_S16>(x0 + w - 1),
                            static_cast<INT_S16>(y0 + k + 1), &grey, true);
        for (INT_S32 k : {w / 4, w / 2, 3 * w / 4})
            image.fill_rect(static_cast<INT_S16>(x0 + k - 1), y0, static_cast<INT_S16>(x0 + k + 1),
                            static_cast<INT_S16>(y0 + h - 1), &grey, true);
    }
    image.fill_rect(x0, y0, static_cast<INT_S16>(x0 + w - 1), static_cast<INT_S16>(y0 + h - 1), &c, true);
    widget->show(false);
}

void WM_COLOUR_SELECT::refresh_controls() {
    draw_square();
    draw_strip();
    draw_preview();
    // Every edit is rewritten, including the one just typed in, so an entry that was rejected or
    // wrapped is replaced by the value actually held.
    const COLOUR c = get_colour();
    set_number(red_edit, (c >> 16) & 0xFF);
    set_number(green_edit, (c >> 8) & 0xFF);
    set_number(blue_edit, c & 0xFF);
    set_number(hue_edit, scaled(hue));
    set_number(saturation_edit, scaled(saturation));
    set_number(level_edit, scaled(level));
    set_number(alpha_edit, alpha.get_int(PARAMETER_VALUE));
    if (hex_edit) {
        char buffer[16];
        // The whole colour in eight hex digits, top byte first, so the hex text also carries the
        // alpha.
        snprintf(buffer, sizeof buffer, "#%08X", static_cast<unsigned>(c));
        hex_edit->set_text(buffer);
    }
}

int WM_COLOUR_SELECT::control_event(WM_SCREEN_OBJECT* widget, PTR_INT_CAST id, void* user) {
    WM_COLOUR_SELECT* d = static_cast<WM_COLOUR_SELECT*>(user);
    if (!d || !widget) return WM_RESULT_NONE;
    // Swatches are the only buttons with an empty caption. OK and Cancel fall through to the
    // switch.
    if (widget->kind_mask & WM_KIND_BUTTON) {
        const WM_BUTTON* button = static_cast<WM_BUTTON*>(widget);
        if (!button->caption || !button->caption[0]) {
            d->set_colour(static_cast<COLOUR>(id));
            return WM_RESULT_NONE;
        }
    }
    const INT_S16 m = d->inner_margin();
    switch (id) {
    case COLOUR_SELECT_OK:
    case COLOUR_SELECT_CANCEL:
        // Reports 1 for OK and 0 for Cancel.
        return report_dialog_result(d, id == COLOUR_SELECT_OK ? 1 : 0);
    case COLOUR_SELECT_SQUARE:
    case COLOUR_SELECT_STRIP: {
        const WM_IMAGE* image = static_cast<WM_IMAGE*>(widget);
        const INT_S16 px = image->press_x;
        const INT_S16 py = image->press_y;
        // When there is no press position, the pictures are only refreshed.
        if (px != -1 && py != -1) {
            const INT_S32 w = image->width;
            const INT_S32 h = image->height;
            // Presses on the frame are ignored. Inside it the value runs from 0 at the margin to 1
            // at w - m: with w 170 and m 2, px 87 gives a hue of 85/166.
            if (px < m || py < m || px > w - m || py > h - m) return WM_RESULT_NONE;
            if (id == COLOUR_SELECT_SQUARE) {
                d->hue = static_cast<double>(px - m) / (w - 2 * m);
                d->saturation = static_cast<double>(py - m) / (h - 2 * m);
            } else {
                d->level = static_cast<double>(py - m) / (h - 2 * m);
            }
        }
        d->refresh_controls();
        return WM_RESULT_NONE;
    }
    case COLOUR_SELECT_RED:
    case COLOUR_SELECT_GREEN:
    case COLOUR_SELECT_BLUE:
    case COLOUR_SELECT_HUE:
    case COLOUR_SELECT_SATURATION:
    case COLOUR_SELECT_LEVEL:
    case COLOUR_SELECT_ALPHA: {
        INT_S16 v = 0;
        // A text that is no number changes nothing; the refresh puts the
        // value back into the edit.
        if (read_short(static_cast<WM_TEXT_EDIT*>(widget)->text.c_str(), &v)) {
            if (id == COLOUR_SELECT_RED || id == COLOUR_SELECT_GREEN || id == COLOUR_SELECT_BLUE) {
                const INT_S32 shift = id == COLOUR_SELECT_RED ? 16 : id == COLOUR_SELECT_GREEN ? 8 : 0;
                COLOUR c = d->get_colour();
                // The edited channel's byte is replaced in the current colour; for example, 300
                // typed into green stores 300 & 0xFF = 44.
                c = (c & ~(static_cast<COLOUR>(0xFF) << shift)) | (static_cast<COLOUR>(v & 0xFF) << shift);
                c |= 0xFF000000;
                // The alpha byte is forced full for the conversion, and take_alpha false keeps the
                // alpha parameter as it was.
                d->set_from(c, false);
            } else if (id == COLOUR_SELECT_HUE) {
                // The 0–255 edit value maps onto the 0–1 scale that the state uses.
                d->hue = v / 255.0;
            } else if (id == COLOUR_SELECT_SATURATION) {
                d->saturation = v / 255.0;
            } else if (id == COLOUR_SELECT_LEVEL) {
                d->level = v / 255.0;
            } else {
                d->alpha.set_int(PARAMETER_VALUE, v);
            }
        }
        d->refresh_controls();
        return WM_RESULT_NONE;
    }
    case COLOUR_SELECT_ALPHA_BAR:
        // The bar was given the address of alpha, so only a refresh is needed here.
        d->refresh_controls();
        return WM_RESULT_NONE;
    case COLOUR_SELECT_HEX: {
        // Starts from the current colour, so the parse works on the present value rather than on
        // 0.
        COLOUR c = d->get_colour();
        colour_from_string(&c, static_cast<WM_TEXT_EDIT*>(widget)->text.c_str());
        d->set_from(c, true);
        d->refresh_controls();
        return WM_RESULT_NONE;
    }
    default:
        return WM_RESULT_NONE;
    }
}
