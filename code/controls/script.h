// Text labels: a rectangle showing one text in a font over a background (a
// skin frame, a flat fill, a gradient, a rounded or darkened box), with an
// optional bevel border, icon and flashing second look. Labels take no focus
// and report nothing themselves; an owner may attach a hover callback.
#ifndef VEXO_SCRIPT_H
#define VEXO_SCRIPT_H

#include "common/vexo_types.h"
#include "foundation/parameter.h"
#include "graphics/geometry.h"
#include "graphics/image.h"
#include "graphics/skin_frame.h"
#include "wm/screen_object.h"

class FOLDER;
class WM_STYLE_SET;
class WM_SCRIPT;

typedef void (*WM_HOVER_CALLBACK)(WM_SCRIPT* label, INT_U8 inside, void* hover_user, void* hover_extra);

// WM_SCRIPT_FLAGS, and the style-set bit each comes from.
const INT_U32 WM_SCRIPT_INDENTED_BORDER = 0x1;     // ssf_draw_border with ssf_indent_border
const INT_U32 WM_SCRIPT_OUTSTANDING_BORDER = 0x2;  // ssf_draw_border with ssf_outstanding_border
const INT_U32 WM_SCRIPT_LEFT_JUSTIFY = 0x4;        // ssf_left_justify_text
const INT_U32 WM_SCRIPT_RIGHT_JUSTIFY = 0x8;       // ssf_right_justify_text
const INT_U32 WM_SCRIPT_TOP_ALIGN = 0x10;          // ssf_top_align_text
const INT_U32 WM_SCRIPT_BOTTOM_ALIGN = 0x20;       // ssf_bottom_align_text
const INT_U32 WM_SCRIPT_DARKENED = 0x40;           // ssf_darkened_background (50 %)
const INT_U32 WM_SCRIPT_HFADING = 0x80;            // ssf_hfading
const INT_U32 WM_SCRIPT_VFADING = 0x100;           // ssf_vfading
const INT_U32 WM_SCRIPT_TEXT_COLOUR_OUTLINE = 0x200; // ssf_use_text_colour_for_outline
const INT_U32 WM_SCRIPT_SHADOW_TEXT = 0x400;       // ssf_shadow_text
const INT_U32 WM_SCRIPT_INSET_TEXT = 0x800;        // ssf_inset_text
const INT_U32 WM_SCRIPT_CHISELED_TEXT = 0x1000;    // ssf_chiseled_text
const INT_U32 WM_SCRIPT_ICON_LEFT = 0x2000;        // ssf_icon_left
const INT_U32 WM_SCRIPT_ICON_RIGHT = 0x4000;       // ssf_icon_right
const INT_U32 WM_SCRIPT_ICON_TOP = 0x8000;         // ssf_icon_top
const INT_U32 WM_SCRIPT_ICON_BOTTOM = 0x10000;     // ssf_icon_bottom
const INT_U32 WM_SCRIPT_ICON_ATTACHED = 0x20000;   // ssf_icon_attach_to_text
const INT_U32 WM_SCRIPT_WRAP = 0x40000;            // ssf_wrap_text
const INT_U32 WM_SCRIPT_DONT_RESIZE_IMAGE = 0x80000; // ssf_dont_resize_image
const INT_U32 WM_SCRIPT_REFLECT = 0x100000;        // ssf_reflect_text
const INT_U32 WM_SCRIPT_ICON_STRIP = 0x400000;     // owners only: an attached icon takes a strip of the text box
const INT_U32 WM_SCRIPT_DONT_MASK_CLICK = 0x1000000; // owners only: hit test ignores the skin's transparency

// Skin names are composed in buffers of this size; longer names are refused.
const INT_S32 WM_SCRIPT_NAME_SIZE = 268;

// The explicit values a label is built from (init and the explicit
// constructor): -1, or 255 for the font, stands for the default, and null
// colours for no colour.
struct WM_SCRIPT_SETTINGS {
    INT_S16 x1 = 0;
    INT_S16 y1 = 0;
    // x2 < x1 or y2 < y1 sizes the label from the text.
    INT_S16 x2 = -1;
    INT_S16 y2 = -1;
    const char* text = nullptr;
    INT_U8 font_id = 255;
    INT_S16 glyph_width = -1;
    INT_S16 glyph_height = -1;
    const COLOUR* text_colour = nullptr;
    const COLOUR* background_colour = nullptr;
    INT_S16 left_gap = -1;
    INT_S16 right_gap = -1;
    INT_S16 top_gap = -1;
    INT_S16 bottom_gap = -1;
    INT_S16 x_spacing = -1;
    INT_S16 y_spacing = -1;
    bool visible = true;
};

// The record of the explicit values, in the order of the positional forms.
WM_SCRIPT_SETTINGS script_settings(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, const char* text, INT_U8 font,
                                   INT_S16 glyph_width, INT_S16 glyph_height, const COLOUR* text_colour,
                                   const COLOUR* background_colour, INT_S16 left_gap, INT_S16 right_gap,
                                   INT_S16 top_gap, INT_S16 bottom_gap, INT_S16 x_spacing, INT_S16 y_spacing,
                                   bool visible);

class WM_SCRIPT : public WM_SCREEN_OBJECT {
public:
    // STRING_TYPE; a null text is stored as "".
    PARAMETER text;
    // Shown instead of the text while flash_on; the label flashes only while
    // this is a non-empty text.
    PARAMETER flash_text;
    INT_U8 flash_on = 0;
    COLOUR text_colour = 0;
    // The text drawer's third colour (underlines).
    COLOUR third_colour = 0;
    // Fill colour and the base colour of the bevel.
    COLOUR background_colour = 0;
    // Second colour of gradients.
    COLOUR fading_colour = 0;
    // Used while flash_on when their alpha is not 0.
    COLOUR flash_background_colour = 0;
    COLOUR flash_text_colour = 0;
    INT_U8 draw_background = 1;
    INT_U8 font_id = 255;
    INT_S16 glyph_width = -1;
    INT_S16 glyph_height = -1;
    INT_S16 border_left_gap = -1;
    INT_S16 border_right_gap = -1;
    INT_S16 border_top_gap = -1;
    INT_S16 border_bottom_gap = -1;
    // Between an attached icon and the text.
    INT_S16 x_spacing = -1;
    INT_S16 y_spacing = -1;
    INT_U32 flags = 0;
    // Bits 0-3 edges and bit 15 indent for the border; bits 4-7 the rounded
    // corners of the background (and border).
    INT_U16 frame_word = 0x000F;
    // 0: the text is drawn engraved.
    INT_U8 enabled = 1;
    // ANDed with flash_phase.
    INT_U8 flash_mask = 0x20;
    // Gets the label's input first; the owner's.
    WM_SCREEN_OBJECT* hint_child = nullptr;
    WM_HOVER_CALLBACK hover_callback = nullptr;
    void* hover_user = nullptr;
    void* hover_extra = nullptr;
    INT_U8 last_inside = 0;
    // Drawn with the text when its width is not 0.
    IMAGE icon;
    // The background ("name", else "name_up") and the flash-on background
    // ("name_flashing").
    SKIN_FRAME skin;
    SKIN_FRAME flash_skin;

    // Styled by a style set; x2 < x1 or y2 < y1 sizes it from the text.
    WM_SCRIPT(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, WM_STYLE_SET* style, const char* text);
    // From explicit values (-1, or 255 for the font, = default); no flags,
    // no skin.
    WM_SCRIPT(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, const char* text, INT_U8 font_id, INT_S16 glyph_width,
              INT_S16 glyph_height, const COLOUR* text_colour, const COLOUR* background_colour, INT_S16 left_gap,
              INT_S16 right_gap, INT_S16 top_gap, INT_S16 bottom_gap, INT_S16 x_spacing, INT_S16 y_spacing,
              bool visible = true);
    explicit WM_SCRIPT(const WM_SCRIPT_SETTINGS& settings);
    ~WM_SCRIPT() override;

    // Position, size, font, gaps, colours and state from explicit values. The
    // text only sizes an auto-sized label; it is not stored.
    void init(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, const char* text, INT_U8 font_id, INT_S16 glyph_width,
              INT_S16 glyph_height, const COLOUR* text_colour, const COLOUR* background_colour, INT_S16 left_gap,
              INT_S16 right_gap, INT_S16 top_gap, INT_S16 bottom_gap, INT_S16 x_spacing, INT_S16 y_spacing);
    // The same from a record (its visible is not used).
    void init(const WM_SCRIPT_SETTINGS& settings);

    int process_input() override;
    int update(bool popups) override;
    bool contains_point(INT_S16 px, INT_S16 py) override;
    bool can_take_focus() override { return false; }
    void draw_content() override;
    // Stores the text; with grow the label widens to fit it, never narrows.
    virtual void set_text(const char* new_text, bool grow);

    // Null pointers leave a colour as it is. Recolours the skin (the flash
    // skin is left alone) and shows the label.
    void set_colours(const COLOUR* background, const COLOUR* text_colour, const COLOUR* third, bool channels);
    bool load_skin(const char* folder_text, const char* name, WM_STYLE_SET* style);
    bool load_skin_in_folder(const FOLDER* folder, const char* name, WM_STYLE_SET* style);
    void release_skin();
    bool has_skin() const { return skin.has_image(); }

    // The text shown now: the flash text while flash_on, else the text.
    const char* shown_text() const;
    // The TEXT_EFFECT byte handed to the text drawer.
    INT_U8 text_effects() const;

private:
    struct TEXT_PLACE;
    // The steps of draw_content, in their order.
    void fill_background(IMAGE* screen, const RECT& area, COLOUR back, bool flash_background, INT_S16 radius);
    void draw_border(const RECT& area, COLOUR back, INT_S16 radius);
    TEXT_PLACE place_text(IMAGE* screen, const char* shown) const;
    void draw_icon(IMAGE* screen, TEXT_PLACE* place);
    RECT free_icon_box(const TEXT_PLACE& place) const;
    void attach_icon_across(TEXT_PLACE* place, RECT* box, RECT* clip) const;
    void attach_icon_down(TEXT_PLACE* place, RECT* box, RECT* clip) const;
    void draw_shown_text(IMAGE* screen, const TEXT_PLACE& place, const char* shown, INT_U8 effects) const;
};

// The room a label needs around and for a text in a style: the two
// horizontal gaps, the two vertical gaps (a -1 gap counts as fallback), and
// the whole size.
void style_set_horizontal_gaps(const WM_STYLE_SET* style, INT_U16* out);
void style_set_vertical_gaps(const WM_STYLE_SET* style, INT_U16 fallback, INT_U16* out);
void style_set_text_size(const WM_STYLE_SET* style, const char* text, INT_U16* width, INT_U16* height);

#endif
