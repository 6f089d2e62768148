/*
 * Draws a skin frame built from cached pieces: up to nine grid pieces (corners, edges and middle)
 * and three overlays (colay, solay, tolay). load asks the cache for pieces named from a style name
 * and fills the slots of one of four layouts. lay_out resizes pieces through the cache and places
 * or tiles them. draw either rebuilds and reuses a composite image of the frame or draws straight
 * onto the target. draw_mask lays the frame out with alpha multiply to cut other images to its
 * shape, and pixel_at hit-tests against the pieces' current sizes. The recolouring methods change
 * the pieces and mark the composite stale so the next draw rebuilds it.
 */
#include "graphics/skin_frame.h"

#include "foundation/folder.h"
#include "graphics/clip_scope.h"
#include "graphics/image_cache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// When non-zero, draw goes through the composite unless the caller passes no_composite.
INT_U8 skin_composite_cache = 1;

namespace {

// Borders a and b shrink in proportion when the length cannot hold both.
void shrink_borders(INT_S32& a, INT_S32& b, INT_S32 length) {
    // For example, a = 20, b = 30 and length 40 give a sum of 50, so a becomes 16 and b becomes
    // 24. A sum below 1 sets both to 0 instead of dividing by it.
    if (length >= a + b) return;
    INT_S32 sum = a + b;
    if (sum < 1) {
        a = b = 0;
        return;
    }
    a = a * length / sum;
    b = b * length / sum;
}

// Small pieces are first repeated into a larger picture (whole repeats, so
// every target pixel still gets the same source pixel): a one-pixel middle
// would otherwise cost one blit per pixel.
const INT_S32 TILE_TARGET = 64;

// The result lives in the caller's scratch, so it is valid only while that scratch exists. For
// example, a piece 1 wide over a span of 200 repeats 64 times, and a piece 10 wide over a span of
// 25 repeats 3 times (30 wide).
const IMAGE* repeated(const IMAGE* piece, INT_S32 span_x, INT_S32 span_y, IMAGE& scratch) {
    INT_S32 pw = piece->width, ph = piece->height;
    auto repeats = [](INT_S32 size, INT_S32 span) {
        if (span <= size) return 1;
        INT_S32 want = std::min(span, TILE_TARGET);
        return (want + size - 1) / size;
    };
    INT_S32 rx = repeats(pw, span_x), ry = repeats(ph, span_y);
    // The piece itself is returned when one copy is enough, or when the repeats would pass the
    // 16-bit image size.
    if (rx * ry <= 1 || pw * rx > 32767 || ph * ry > 32767) return piece;
    scratch.set_size(static_cast<INT_S16>(pw * rx), static_cast<INT_S16>(ph * ry));
    for (INT_S32 ty = 0; ty < ry; ty++)
        for (INT_S32 tx = 0; tx < rx; tx++)
            scratch.blit(piece, 0, 0, static_cast<INT_S16>(tx * pw), static_cast<INT_S16>(ty * ph),
                         static_cast<INT_S16>(pw), static_cast<INT_S16>(ph), BLIT_COPY);
    return &scratch;
}

// Draws the piece repeatedly from `from` over `span` pixels, across or down;
// the last copy is cut to the span.
void tile_across(const IMAGE* piece, INT_S32 from, INT_S32 span, INT_S32 y, IMAGE* target, INT_U8 mode) {
    // An empty piece would make the step 0 and the loop endless.
    if (piece->width < 1 || piece->height < 1) return;
    IMAGE scratch;
    const IMAGE* tile = repeated(piece, span, 0, scratch);
    INT_S32 step = tile->width;
    for (INT_S32 off = 0; off < span; off += step) {
        INT_S32 n = std::min(step, span - off);
        target->blit(tile, 0, 0, static_cast<INT_S16>(from + off), static_cast<INT_S16>(y), static_cast<INT_S16>(n),
                     tile->height, mode);
    }
}

void tile_down(const IMAGE* piece, INT_S32 from, INT_S32 span, INT_S32 x, IMAGE* target, INT_U8 mode) {
    if (piece->width < 1 || piece->height < 1) return;
    IMAGE scratch;
    const IMAGE* tile = repeated(piece, 0, span, scratch);
    INT_S32 step = tile->height;
    for (INT_S32 off = 0; off < span; off += step) {
        INT_S32 n = std::min(step, span - off);
        target->blit(tile, 0, 0, static_cast<INT_S16>(x), static_cast<INT_S16>(from + off), tile->width,
                     static_cast<INT_S16>(n), mode);
    }
}

// Whether the piece shows a visible pixel at (px, py), read only inside its
// clip rectangle.
bool visible_at(const IMAGE* piece, INT_S32 px, INT_S32 py) {
    // The clip rectangle is checked first, then the pixel bounds, so no pixel outside the piece is
    // read.
    if (!piece || !piece->pixels) return false;
    if (px < piece->clip_x0 || px > piece->clip_x1 || py < piece->clip_y0 || py > piece->clip_y1) return false;
    if (px < 0 || py < 0 || px >= piece->width || py >= piece->height) return false;
    return colour_alpha(*piece->pixel_at(px, py)) != 0;
}

// The offset of a point inside a piece repeated every `step` pixels.
INT_S32 tiled(INT_S32 offset, INT_S32 step) { return step > 0 ? offset % step : offset; }

} // namespace

SKIN_FRAME::SKIN_FRAME() : SKIN_FRAME(&global_image_cache) {}

SKIN_FRAME::SKIN_FRAME(IMAGE_CACHE* cache_) : cache(cache_) {
    for (IMAGE*& p : pieces) p = nullptr;
}

SKIN_FRAME::~SKIN_FRAME() {
    release();
    delete composite;
}

IMAGE* SKIN_FRAME::get_piece(const char* folder_text, PICTURE_FOLDER* resolved, const char* format,
                             const char* style_name, INT_U8 flags) {
    char name[SKIN_FRAME_NAME_SIZE];
    // snprintf returns the length it would have written, so a result of sizeof name or more means
    // the name was cut.
    int n = snprintf(name, sizeof name, format, style_name);
    // A cut name could find another picture; it finds none instead.
    if (n < 0 || n >= static_cast<int>(sizeof name)) return nullptr;
    return cache->get(folder_text, resolved, name, -1, -1, flags);
}

bool SKIN_FRAME::load(const char* folder_text, const char* s, INT_U8 flags) {
    // Every piece comes from the one folder: it is worked out once.
    PICTURE_FOLDER resolved;
    return load(folder_text, &resolved, s, flags);
}

// Drops the old pieces and composite, then loads the three optional overlays, which do not affect
// the result. It then tries the layouts in turn: nine pieces, keyed by _top_left; across, keyed by
// _left; down, keyed by _top; and a single picture. True only when the chosen set is complete.
bool SKIN_FRAME::load(const char* folder_text, PICTURE_FOLDER* resolved, const char* s, INT_U8 flags) {
    if (!cache || !s) return false;
    release();
    pieces[SKIN_COLAY] = get_piece(folder_text, resolved, "%s_colay", s, flags);
    pieces[SKIN_SOLAY] = get_piece(folder_text, resolved, "%s_solay", s, flags);
    pieces[SKIN_TOLAY] = get_piece(folder_text, resolved, "%s_tolay", s, flags);
    // Once _top_left is found, all eight others are still asked for after a miss, and the ones
    // found stay loaded.
    if ((pieces[SKIN_TOP_LEFT] = get_piece(folder_text, resolved, "%s_top_left", s, flags))) {
        static const struct {
            SKIN_PIECE slot;
            const char* format;
        } rest[] = {{SKIN_TOP_MID, "%s_top_mid"},     {SKIN_TOP_RIGHT, "%s_top_right"},
                    {SKIN_MID_LEFT, "%s_mid_left"},   {SKIN_MID_MID, "%s_mid_mid"},
                    {SKIN_MID_RIGHT, "%s_mid_right"}, {SKIN_BOTTOM_LEFT, "%s_bottom_left"},
                    {SKIN_BOTTOM_MID, "%s_bottom_mid"}, {SKIN_BOTTOM_RIGHT, "%s_bottom_right"}};
        bool complete = true;
        for (const auto& r : rest) {
            pieces[r.slot] = get_piece(folder_text, resolved, r.format, s, flags);
            complete = complete && pieces[r.slot];
        }
        return complete;
    }
    // The _left, _mid and _right pictures fill the middle-row slots, where layout_kind looks for
    // the across layout.
    if ((pieces[SKIN_MID_LEFT] = get_piece(folder_text, resolved, "%s_left", s, flags))) {
        pieces[SKIN_MID_MID] = get_piece(folder_text, resolved, "%s_mid", s, flags);
        pieces[SKIN_MID_RIGHT] = get_piece(folder_text, resolved, "%s_right", s, flags);
        return pieces[SKIN_MID_MID] && pieces[SKIN_MID_RIGHT];
    }
    // The _top, _mid and _bottom pictures fill the middle-column slots, which layout_kind reads as
    // the down layout.
    if ((pieces[SKIN_TOP_MID] = get_piece(folder_text, resolved, "%s_top", s, flags))) {
        pieces[SKIN_MID_MID] = get_piece(folder_text, resolved, "%s_mid", s, flags);
        pieces[SKIN_BOTTOM_MID] = get_piece(folder_text, resolved, "%s_bottom", s, flags);
        return pieces[SKIN_MID_MID] && pieces[SKIN_BOTTOM_MID];
    }
    pieces[SKIN_MID_MID] = get_piece(folder_text, resolved, "%s", s, flags);
    return pieces[SKIN_MID_MID] != nullptr;
}

bool SKIN_FRAME::load_in_folder(const FOLDER* folder, const char* style_name, INT_U8 cache_flags) {
    if (!folder) return false;
    // Zeroed so the text is terminated whatever get_portable_path writes.
    char text[FOLDER_PATH_SIZE + 4];
    memset(text, 0, sizeof text);
    folder->get_portable_path(text);
    return load(text, style_name, cache_flags);
}

void SKIN_FRAME::release() {
    // Without a cache there are no pieces to give back. The composite then stays until the
    // destructor deletes it.
    if (!cache) return;
    for (IMAGE*& p : pieces) {
        if (p) cache->release(cache->entry_of(p));
        p = nullptr;
    }
    delete composite;
    composite = nullptr;
}

// Pieces are shared by taking references through this frame's cache. The composite is not copied;
// it is built at the next draw.
void SKIN_FRAME::copy(const SKIN_FRAME& other) {
    if (&other == this) return;
    release();
    if (!cache) return;
    for (int i = 0; i < SKIN_PIECE_COUNT; i++)
        if (other.pieces[i]) pieces[i] = cache->add_reference(other.pieces[i]);
}

// Checked from the fullest layout down, so a frame with all nine pieces is never treated as across
// or down.
SKIN_FRAME::LAYOUT SKIN_FRAME::layout_kind() const {
    bool all_nine = true;
    for (int i = SKIN_MID_LEFT; i <= SKIN_BOTTOM_RIGHT; i++) all_nine = all_nine && pieces[i];
    if (all_nine) return LAYOUT_NINE;
    if (pieces[SKIN_MID_LEFT] && pieces[SKIN_MID_MID] && pieces[SKIN_MID_RIGHT]) return LAYOUT_ACROSS;
    if (pieces[SKIN_TOP_MID] && pieces[SKIN_MID_MID] && pieces[SKIN_BOTTOM_MID]) return LAYOUT_DOWN;
    if (pieces[SKIN_MID_MID]) return LAYOUT_SINGLE;
    return LAYOUT_NONE;
}

// The picture file's size of a piece; its present size when the cache does
// not know that (a picture from a saved list without one).
INT_S32 SKIN_FRAME::own_width(IMAGE* piece) const {
    // cache->original_width gives the picture file's width, and a value of 0 or less falls back to
    // the piece's present width.
    INT_S32 w = cache->original_width(piece);
    return w > 0 ? w : piece->width;
}

INT_S32 SKIN_FRAME::own_height(IMAGE* piece) const {
    INT_S32 h = cache->original_height(piece);
    return h > 0 ? h : piece->height;
}

void SKIN_FRAME::fit(SKIN_PIECE slot, INT_S32 width, INT_S32 height) {
    // Sizes outside 1..32767 leave the piece as it is. cache->resize may replace the slot's
    // pointer, which is why it gets the slot's address.
    if (!pieces[slot] || width < 1 || height < 1 || width > 32767 || height > 32767) return;
    cache->resize(&pieces[slot], static_cast<INT_S16>(width), static_cast<INT_S16>(height), private_pieces != 0);
}

void SKIN_FRAME::lay_out(IMAGE* target, INT_S32 X, INT_S32 Y, INT_S32 w, INT_S32 h, bool stretch, INT_U8 mode) {
    IMAGE** p = pieces;
    auto put = [&](SKIN_PIECE slot, INT_S32 at_x, INT_S32 at_y) {
        p[slot]->draw(static_cast<INT_S16>(at_x), static_cast<INT_S16>(at_y), target, mode);
    };
    switch (layout_kind()) {
    case LAYOUT_NINE: {
        // Border sizes come from the pictures' own sizes, so a frame once
        // drawn too small for them gets them back when drawn larger.
        INT_S32 L = own_width(p[SKIN_MID_LEFT]), R = own_width(p[SKIN_MID_RIGHT]);
        INT_S32 T = own_height(p[SKIN_TOP_MID]), B = own_height(p[SKIN_BOTTOM_MID]);
        // For example, w = 40 with L = 20 and R = 30 leaves L = 16 and R = 24.
        shrink_borders(L, R, w);
        shrink_borders(T, B, h);
        // Each piece of a border column takes its width, of a border row its
        // height; a border shrunk to 0 leaves its pieces as they are.
        auto column_width = [&](SKIN_PIECE slot, INT_S32 size) { return size ? size : p[slot]->width; };
        auto row_height = [&](SKIN_PIECE slot, INT_S32 size) { return size ? size : p[slot]->height; };
        fit(SKIN_TOP_LEFT, column_width(SKIN_TOP_LEFT, L), row_height(SKIN_TOP_LEFT, T));
        // Edge pieces keep their length along the edge, because they are tiled along it.
        fit(SKIN_MID_LEFT, column_width(SKIN_MID_LEFT, L), p[SKIN_MID_LEFT]->height);
        fit(SKIN_BOTTOM_LEFT, column_width(SKIN_BOTTOM_LEFT, L), row_height(SKIN_BOTTOM_LEFT, B));
        fit(SKIN_TOP_RIGHT, column_width(SKIN_TOP_RIGHT, R), row_height(SKIN_TOP_RIGHT, T));
        fit(SKIN_MID_RIGHT, column_width(SKIN_MID_RIGHT, R), p[SKIN_MID_RIGHT]->height);
        fit(SKIN_BOTTOM_RIGHT, column_width(SKIN_BOTTOM_RIGHT, R), row_height(SKIN_BOTTOM_RIGHT, B));
        fit(SKIN_TOP_MID, p[SKIN_TOP_MID]->width, row_height(SKIN_TOP_MID, T));
        fit(SKIN_BOTTOM_MID, p[SKIN_BOTTOM_MID]->width, row_height(SKIN_BOTTOM_MID, B));

        // Each corner is drawn only when both of its borders are non-zero.
        if (L && T) put(SKIN_TOP_LEFT, X, Y);
        if (L && B) put(SKIN_BOTTOM_LEFT, X, Y + h - B);
        if (R && T) put(SKIN_TOP_RIGHT, X + w - R, Y);
        if (R && B) put(SKIN_BOTTOM_RIGHT, X + w - R, Y + h - B);
        INT_S32 mw = w - L - R, mh = h - T - B;
        if (mw > 0 && mh > 0 && p[SKIN_MID_MID]->width > 0 && p[SKIN_MID_MID]->height > 0) {
            IMAGE scratch;
            const IMAGE* mid = repeated(p[SKIN_MID_MID], mw, mh, scratch);
            // The clip cuts the whole tiles at the middle area's right and bottom edges.
            CLIP_SCOPE clip(target, RECT::from_size(X + L, Y + T, mw, mh));
            for (INT_S32 ty = Y + T; ty < Y + T + mh; ty += mid->height)
                for (INT_S32 tx = X + L; tx < X + L + mw; tx += mid->width)
                    target->blit(mid, 0, 0, narrow16(tx), narrow16(ty), mid->width, mid->height, mode);
        }
        // Each edge steps by its own piece's size.
        if (mw > 0) {
            // The edges are drawn after the middle, and only when there is room between the
            // borders.
            if (T) tile_across(p[SKIN_TOP_MID], X + L, mw, Y, target, mode);
            if (B) tile_across(p[SKIN_BOTTOM_MID], X + L, mw, Y + h - B, target, mode);
        }
        if (mh > 0) {
            if (L) tile_down(p[SKIN_MID_LEFT], Y + T, mh, X, target, mode);
            if (R) tile_down(p[SKIN_MID_RIGHT], Y + T, mh, X + w - R, target, mode);
        }
        break;
    }
    case LAYOUT_ACROSS: {
        INT_S32 L = own_width(p[SKIN_MID_LEFT]), R = own_width(p[SKIN_MID_RIGHT]);
        shrink_borders(L, R, w);
        // The two ends and the middle take the full height. The middle keeps its width and is
        // tiled, which draws nothing when w - L - R is 0 or less.
        fit(SKIN_MID_LEFT, L, h);
        fit(SKIN_MID_RIGHT, R, h);
        fit(SKIN_MID_MID, p[SKIN_MID_MID]->width, h);
        if (L) put(SKIN_MID_LEFT, X, Y);
        if (R) put(SKIN_MID_RIGHT, X + w - R, Y);
        tile_across(p[SKIN_MID_MID], X + L, w - L - R, Y, target, mode);
        break;
    }
    case LAYOUT_DOWN: {
        INT_S32 T = own_height(p[SKIN_TOP_MID]), B = own_height(p[SKIN_BOTTOM_MID]);
        shrink_borders(T, B, h);
        // The top and bottom pieces are stretched to the full width, and the middle keeps its
        // height while it is tiled down.
        fit(SKIN_TOP_MID, w, T);
        fit(SKIN_BOTTOM_MID, w, B);
        fit(SKIN_MID_MID, w, p[SKIN_MID_MID]->height);
        if (T) put(SKIN_TOP_MID, X, Y);
        if (B) put(SKIN_BOTTOM_MID, X, Y + h - B);
        tile_down(p[SKIN_MID_MID], Y + T, h - T - B, X, target, mode);
        break;
    }
    case LAYOUT_SINGLE: {
        // Without stretch the picture is shown at its own size, whatever an
        // earlier stretched draw left it at.
        IMAGE* pic = p[SKIN_MID_MID];
        if (stretch) {
            fit(SKIN_MID_MID, w, h);
        } else {
            fit(SKIN_MID_MID, own_width(pic), own_height(pic));
        }
        // Read again, because fit may have put a new picture in the slot.
        pic = p[SKIN_MID_MID];
        // Centred. A picture larger than the rectangle gets a negative offset and overhangs it
        // equally on both sides.
        put(SKIN_MID_MID, X + (w - pic->width) / 2, Y + (h - pic->height) / 2);
        break;
    }
    case LAYOUT_NONE: break;
    }
}

void SKIN_FRAME::draw_overlays(IMAGE* target, INT_S32 X, INT_S32 Y, INT_S32 w, INT_S32 h, bool stretch) {
    // The offsets shift each overlay against the frame: colay is centred plus the offset, and
    // solay and tolay fill from the offset.
    INT_S32 ox = overlay_x_offset, oy = overlay_y_offset;
    if (IMAGE* c = pieces[SKIN_COLAY])
        c->draw(static_cast<INT_S16>(X + ox + (w - c->width) / 2), static_cast<INT_S16>(Y + oy + (h - c->height) / 2),
                target, BLIT_BLEND);

    if (IMAGE* s = pieces[SKIN_SOLAY]) {
        // Scaled to fill from the offset to the frame's far edges, and cut
        // to the frame's shape where it lies.
        INT_S32 sw = w - ox, sh = h - oy;
        if (sw >= 1 && sh >= 1 && sw <= 32767 && sh <= 32767) {
            IMAGE copy;
            copy = *s;
            // The scaled copy is filtered unless no_filter is set.
            copy.scale(static_cast<INT_S16>(sw), static_cast<INT_S16>(sh), no_filter == 0);
            // The frame rectangle is moved by -ox, -oy, so it lies where the frame falls in the
            // copy's own coordinates, and only the frame's shape stays visible.
            draw_mask(static_cast<INT_S16>(-ox), static_cast<INT_S16>(-oy), static_cast<INT_S16>(w - 1 - ox),
                      static_cast<INT_S16>(h - 1 - oy), stretch, &copy);
            copy.draw(static_cast<INT_S16>(X + ox), static_cast<INT_S16>(Y + oy), target, BLIT_BLEND);
        }
    }

    if (IMAGE* t = pieces[SKIN_TOLAY]) {
        if (t->width > 0 && t->height > 0) {
            IMAGE under;
            under.set_size(static_cast<INT_S16>(w), static_cast<INT_S16>(h));
            // The target's pixels under the frame are copied first, so the tiles blend over what
            // is already drawn there.
            under.grab(static_cast<INT_S16>(X), static_cast<INT_S16>(Y), target, BLIT_COPY);
            // Tiles start at or left of (above) the edge so they cover it.
            INT_S32 sx = -ox % t->width, sy = -oy % t->height;
            if (sx > 0) sx -= t->width;
            if (sy > 0) sy -= t->height;
            IMAGE scratch;
            // The span runs from the negative start, so the repeats reach the far edge.
            const IMAGE* tile = repeated(t, w - sx, h - sy, scratch);
            for (INT_S32 ty = sy; ty < h; ty += tile->height)
                for (INT_S32 tx = sx; tx < w; tx += tile->width)
                    under.blit(tile, 0, 0, static_cast<INT_S16>(tx), static_cast<INT_S16>(ty), tile->width,
                               tile->height, BLIT_BLEND);
            // Cut to the frame's shape before it is blended back onto the target.
            draw_mask(0, 0, static_cast<INT_S16>(w - 1), static_cast<INT_S16>(h - 1), stretch, &under);
            under.draw(static_cast<INT_S16>(X), static_cast<INT_S16>(Y), target, BLIT_BLEND);
        }
    }
}

void SKIN_FRAME::draw(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1, bool stretch, IMAGE* target, INT_U8 mode,
                      bool no_composite) {
    if (!cache) return;
    // A rectangle narrower or lower than one pixel draws nothing.
    INT_S32 w = static_cast<INT_S32>(x1) - x0 + 1, h = static_cast<INT_S32>(y1) - y0 + 1;
    if (w < 1 || h < 1) return;

    if (!no_composite && skin_composite_cache) {
        // Rebuilt when there is none yet, when the size changed, or after a recolouring set stale.
        if (!(composite && composite->width == w && composite->height == h && !stale)) {
            if (!composite) composite = new IMAGE;
            composite->set_size(static_cast<INT_S16>(w), static_cast<INT_S16>(h));
            stale = 0;
            COLOUR none = COLOUR_INVISIBLE;
            // Cleared to invisible first, so pixels that no piece covers stay transparent in the
            // composite.
            composite->clear(&none, true);
            // Built with copy mode, and the caller's mode is applied only when the composite is
            // drawn.
            lay_out(composite, 0, 0, w, h, stretch, BLIT_COPY);
            draw_overlays(composite, 0, 0, w, h, stretch);
        }
        composite->draw(x0, y0, target, mode);
        return;
    }

    // A null target means the screen image, and without one nothing is drawn.
    if (!target) target = image_screen_target();
    if (!target) return;
    lay_out(target, x0, y0, w, h, stretch, mode);
    // Overlays are drawn only in blend or copy mode.
    if (mode == BLIT_BLEND || mode == BLIT_COPY) draw_overlays(target, x0, y0, w, h, stretch);
}

void SKIN_FRAME::draw_mask(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1, bool stretch, IMAGE* target) {
    if (!cache) return;
    INT_S32 w = static_cast<INT_S32>(x1) - x0 + 1, h = static_cast<INT_S32>(y1) - y0 + 1;
    if (w < 1 || h < 1) return;
    if (!target) target = image_screen_target();
    if (!target) return;
    // Alpha multiply leaves the target's pixels visible only where the frame's pixels are.
    lay_out(target, x0, y0, w, h, stretch, BLIT_ALPHA_MULTIPLY);
}

// Uses the pieces' present sizes, as the last lay_out fitted them. In the nine layout with W = 100
// and R = 10, x = 95 falls in column 2 at rx = 95 + 10 - 100 = 5.
bool SKIN_FRAME::pixel_at(INT_S16 x, INT_S16 y, INT_S16 W, INT_S16 H) const {
    if (!cache || x < 0 || y < 0 || x >= W || y >= H) return false;
    IMAGE* const* p = pieces;
    // Tiled pieces are read where the tiling puts the point.
    switch (layout_kind()) {
    case LAYOUT_NINE: {
        INT_S32 L = p[SKIN_MID_LEFT]->width, R = p[SKIN_MID_RIGHT]->width;
        INT_S32 T = p[SKIN_TOP_MID]->height, B = p[SKIN_BOTTOM_MID]->height;
        int column = x < L ? 0 : x >= W - R ? 2 : 1;
        int row = y < T ? 0 : y >= H - B ? 2 : 1;
        INT_S32 rx = column == 0 ? x : column == 2 ? x + R - W : x - L;
        INT_S32 ry = row == 0 ? y : row == 2 ? y + B - H : y - T;
        static const SKIN_PIECE grid[3][3] = {{SKIN_TOP_LEFT, SKIN_TOP_MID, SKIN_TOP_RIGHT},
                                              {SKIN_MID_LEFT, SKIN_MID_MID, SKIN_MID_RIGHT},
                                              {SKIN_BOTTOM_LEFT, SKIN_BOTTOM_MID, SKIN_BOTTOM_RIGHT}};
        const IMAGE* piece = p[grid[row][column]];
        // Middle cells repeat, so the offset is taken modulo the piece's size.
        if (column == 1) rx = tiled(rx, piece->width);
        if (row == 1) ry = tiled(ry, piece->height);
        return visible_at(piece, rx, ry);
    }
    case LAYOUT_ACROSS: {
        INT_S32 L = p[SKIN_MID_LEFT]->width, R = p[SKIN_MID_RIGHT]->width;
        if (x < L) return visible_at(p[SKIN_MID_LEFT], x, y);
        if (x >= W - R) return visible_at(p[SKIN_MID_RIGHT], x + R - W, y);
        return visible_at(p[SKIN_MID_MID], tiled(x - L, p[SKIN_MID_MID]->width), y);
    }
    case LAYOUT_DOWN: {
        INT_S32 T = p[SKIN_TOP_MID]->height, B = p[SKIN_BOTTOM_MID]->height;
        if (y < T) return visible_at(p[SKIN_TOP_MID], x, y);
        if (y >= H - B) return visible_at(p[SKIN_BOTTOM_MID], x, y + B - H);
        return visible_at(p[SKIN_MID_MID], x, tiled(y - T, p[SKIN_MID_MID]->height));
    }
    case LAYOUT_SINGLE: {
        const IMAGE* pic = p[SKIN_MID_MID];
        // Centred the same way as lay_out's single picture.
        return visible_at(pic, x - (W - pic->width) / 2, y - (H - pic->height) / 2);
    }
    case LAYOUT_NONE: break;
    }
    return false;
}

// Recolouring works on private copies; the composite is rebuilt at the next
// draw so that the new colours show even at an unchanged size.
void SKIN_FRAME::tint(const COLOUR* colour) {
    // The colour is copied once and then applied to each piece in turn. Each call may replace the
    // slot's pointer.
    if (!cache || !colour) return;
    COLOUR c = *colour;
    for (IMAGE*& p : pieces)
        if (p) cache->tint_private(&p, &c);
    stale = 1;
}

// Works like tint, with three channel colours, and leaves the frame unchanged when any of them is
// null.
void SKIN_FRAME::recolour_channels(const COLOUR* red, const COLOUR* green, const COLOUR* blue) {
    if (!cache || !red || !green || !blue) return;
    COLOUR r = *red, g = *green, b = *blue;
    for (IMAGE*& p : pieces)
        if (p) cache->recolour_channels_private(&p, &r, &g, &b);
    stale = 1;
}

// Works like tint; a null colour on either side leaves the frame unchanged.
void SKIN_FRAME::replace_colour(const COLOUR* from, const COLOUR* to) {
    if (!cache || !from || !to) return;
    COLOUR f = *from, t = *to;
    for (IMAGE*& p : pieces)
        if (p) cache->replace_colour_private(&p, &f, &t);
    stale = 1;
}

// Needs no colour; only the cache check can stop it.
void SKIN_FRAME::greyscale() {
    if (!cache) return;
    for (IMAGE*& p : pieces)
        if (p) cache->greyscale_private(&p);
    stale = 1;
}
