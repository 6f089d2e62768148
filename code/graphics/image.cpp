/*
 * Holds the storage and bookkeeping side of IMAGE: pixel blocks that carry their pixel count in a
 * word just before the first pixel, reuse of large freed blocks, sizing, and the clip and dirty
 * rectangles the drawing code relies on. Constructors call init, which resets every field and goes
 * through set_size to resize_block; that frees the old block, marks the old extent dirty, works
 * out the stride and allocates through alloc_block. Clip and dirty rectangles are inclusive and in
 * drawing coordinates, with -1 edges meaning empty or clean. The private helpers narrow each
 * request to the clip and the image before any pixel is touched.
 */
#include "graphics/image.h"

#include "foundation/error_report.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

// Starts at 1, so scaling is nearest neighbour until something clears it.
INT_U8 no_filter = 1;
INT_U8 greyscale_by_average = 0;

namespace {
// Null until set_screen_image_lookup installs one, and image_screen_target returns null while it
// is.
SCREEN_IMAGE_LOOKUP screen_image_lookup = nullptr;

// lo is applied first, so when hi < lo the result is hi; the callers here always pass lo <= hi.
INT_S32 clamp(INT_S32 v, INT_S32 lo, INT_S32 hi) {
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    return v;
}

// Lets corners be given in either order; every rectangle entry point normalises with it.
template <typename T> void sort_pair(T& a, T& b) {
    if (a > b) {
        T t = a;
        a = b;
        b = t;
    }
}
} // namespace

void set_screen_image_lookup(SCREEN_IMAGE_LOOKUP lookup) { screen_image_lookup = lookup; }

IMAGE* image_screen_target() { return screen_image_lookup ? screen_image_lookup(0) : nullptr; }

namespace {
// Large blocks given back are kept for the next picture of about their
// size: glibc maps each big calloc afresh and unmaps it on free, so every
// new picture of that size would fault all its pages in again. Pictures are
// only made and freed on the drawing thread. Under the address sanitizer
// every block goes back at once, so a use after free is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define VEXO_KEEP_PIXEL_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXO_KEEP_PIXEL_BLOCKS 0
#endif
#endif
#ifndef VEXO_KEEP_PIXEL_BLOCKS
#define VEXO_KEEP_PIXEL_BLOCKS 1
#endif

#if VEXO_KEEP_PIXEL_BLOCKS
// Blocks under 256 KiB are never kept; at most 4 blocks and 64 MiB in total are held.
const size_t KEPT_BLOCK_MIN_BYTES = 256 * 1024;
const size_t KEPT_BLOCKS_MAX_BYTES = 64 * 1024 * 1024;
const int KEPT_BLOCKS = 4;

struct KEPT_BLOCK {
    INT_U32* block;
    size_t bytes;
};
// Oldest first.
KEPT_BLOCK kept[KEPT_BLOCKS];
int kept_count = 0;
size_t kept_bytes = 0;

// Shifts later entries down to keep the oldest-first order; the block itself is not freed, so the
// caller decides its fate.
void drop_kept(int i) {
    kept_bytes -= kept[i].bytes;
    for (int j = i + 1; j < kept_count; j++) kept[j - 1] = kept[j];
    kept_count--;
}

// The smallest kept block that holds bytes without wasting more than as
// much again; null when none does.
INT_U32* take_kept(size_t bytes) {
    int best = -1;
    // A request for 300 KiB takes a kept 512 KiB block (half is 256, not above 300) but not a 700
    // KiB one (half is 350).
    for (int i = 0; i < kept_count; i++)
        if (kept[i].bytes >= bytes && kept[i].bytes / 2 <= bytes && (best < 0 || kept[i].bytes < kept[best].bytes))
            best = i;
    if (best < 0) return nullptr;
    INT_U32* block = kept[best].block;
    drop_kept(best);
    return block;
}

void keep_or_free(INT_U32* block) {
    // Measured from the block start, count word included, so the size kept is the real capacity,
    // which can exceed what was asked.
    size_t bytes = malloc_usable_size(block);
    if (bytes < KEPT_BLOCK_MIN_BYTES || bytes > KEPT_BLOCKS_MAX_BYTES) {
        free(block);
        return;
    }
    // Evicts the oldest block until there is a free entry and the total stays under the cap; a
    // lone block of at most the cap always fits once the list is empty.
    while (kept_count > 0 && (kept_count == KEPT_BLOCKS || kept_bytes + bytes > KEPT_BLOCKS_MAX_BYTES)) {
        free(kept[0].block);
        drop_kept(0);
    }
    kept[kept_count++] = {block, bytes};
    kept_bytes += bytes;
}
#endif

// One extra word ahead of the pixels holds count; the returned pointer skips it, and
// image_free_pixels steps back to it.
INT_U32* alloc_block(INT_U32 count, bool zeroed) {
    size_t words = static_cast<size_t>(count) + 1;
    INT_U32* block = nullptr;
#if VEXO_KEEP_PIXEL_BLOCKS
    if (words * sizeof(INT_U32) >= KEPT_BLOCK_MIN_BYTES) {
        block = take_kept(words * sizeof(INT_U32));
        // A reused block holds stale pixels, so only the pixel words are cleared; the count word
        // is written just below. Unzeroed requests get the old contents.
        if (block && zeroed) memset(block + 1, 0, static_cast<size_t>(count) * sizeof(INT_U32));
    }
#endif
    if (!block)
        block = static_cast<INT_U32*>(zeroed ? calloc(words, sizeof(INT_U32)) : malloc(words * sizeof(INT_U32)));
    if (!block) fatal_error(FATAL_IMAGE_NO_MEMORY, nullptr);
    block[0] = count;
    return block + 1;
}
} // namespace

INT_U32* image_alloc_pixels(INT_U32 count) { return alloc_block(count, true); }

INT_U32* image_alloc_pixels_unfilled(INT_U32 count) { return alloc_block(count, false); }

void image_free_pixels(INT_U32* pixels) {
    if (!pixels) return;
#if VEXO_KEEP_PIXEL_BLOCKS
    keep_or_free(pixels - 1);
#else
    free(pixels - 1);
#endif
}

IMAGE::IMAGE() { init(-1, -1); }

// init runs first so every field, pixels in particular, is defined before the assignment frees and
// resizes.
IMAGE::IMAGE(const IMAGE& source) : DATA_DEVICE_CLIENT() {
    init(-1, -1);
    *this = source;
}

// The cache entry is only forgotten here; this image does not free it.
IMAGE::~IMAGE() {
    image_free_pixels(pixels);
    pixels = nullptr;
    cache_entry = nullptr;
}

// Takes only the source's size and pixels; origin, font and other fields of this object stay as
// they were.
IMAGE& IMAGE::operator=(const IMAGE& source) {
    if (&source == this) return *this;
    set_size(source.width, source.height);
    blit(&source, 0, 0, 0, 0, source.width, source.height, BLIT_COPY);
    return *this;
}

void IMAGE::init(INT_S16 new_width, INT_S16 new_height) {
    // Whatever an earlier life of the object held is released, not leaked.
    image_free_pixels(pixels);
    pixels = nullptr;
    x = y = 0;
    width = height = 0;
    stride = 0;
    row_alignment = 0;
    extra_rows = 0;
    fixed_buffer = 0;
    keep_aspect = 0;
    max_width = max_height = 0;
    font_width = font_height = 22;
    // Slot 10 is FONT_DEFAULT_SLOT, and 22 x 22 the starting glyph size.
    font_index = 10;
    cache_entry = nullptr;
    dirty_x0 = dirty_x1 = dirty_y0 = dirty_y1 = -1;
    // Constructors pass -1, -1, which leaves an image with no block and an empty clip.
    set_size(new_width, new_height);
}

void IMAGE::set_size(INT_S16 new_width, INT_S16 new_height) { resize_block(new_width, new_height, true); }

void IMAGE::resize_block(INT_S16 new_width, INT_S16 new_height, bool zeroed) {
    // A fixed buffer keeps its size and pixels; the scale limits are cleared on every other call.
    if (fixed_buffer) return;
    max_width = max_height = 0;
    // Same size with a block: nothing is reallocated or cleared even when zeroed is asked; the
    // whole image is marked dirty and the clip reset.
    if (new_width == width && new_height == height && pixels) {
        add_dirty(x, y, static_cast<INT_S16>(x + width - 1), static_cast<INT_S16>(y + height - 1));
        set_clip(0, 0, static_cast<INT_S16>(new_width - 1), static_cast<INT_S16>(new_height - 1));
        return;
    }
    image_free_pixels(pixels);
    pixels = nullptr;
    if (new_width > 0 && new_height > 0) {
        // The old extent is what the screen must repaint.
        add_dirty(x, y, static_cast<INT_S16>(x + width - 1), static_cast<INT_S16>(y + height - 1));
        width = new_width;
        height = new_height;
        INT_S32 s = width;
        if (row_alignment > 1) {
            // Width 10 with alignment 8 gives a stride of 16.
            s = (width + row_alignment - 1) / row_alignment * row_alignment;
            if (s > 32767) s = width; // an alignment the 16-bit stride cannot hold
        }
        stride = static_cast<INT_S16>(s);
        // Extra rows sit below the picture and count toward the allocation.
        INT_S32 rows = height + (extra_rows > 0 ? extra_rows : 0);
        INT_U32 count = static_cast<INT_U32>(stride) * static_cast<INT_U32>(rows);
        if (zeroed) {
            pixels = image_alloc_pixels(count);
        } else {
            // The caller writes the picture; what lies beside it stays zero.
            pixels = image_alloc_pixels_unfilled(count);
            if (stride > width)
                for (INT_S32 r = 0; r < height; r++)
                    memset(pixels + r * stride + width, 0, static_cast<size_t>(stride - width) * sizeof(INT_U32));
            // Zeroes everything after the last picture row, which is the extra rows.
            memset(pixels + static_cast<size_t>(height) * static_cast<size_t>(stride), 0,
                   static_cast<size_t>(count - static_cast<INT_U32>(height) * static_cast<INT_U32>(stride)) *
                       sizeof(INT_U32));
        }
        set_clip(0, 0, static_cast<INT_S16>(width - 1), static_cast<INT_S16>(height - 1));
        clip_enabled = 1;
        return;
    }
    // A size of zero or below leaves no block, a clean dirty rectangle, and a clip just before the
    // origin, the same empty clip that set_clip gives on an image of size 0.
    stride = width = height = 0;
    dirty_x0 = dirty_x1 = dirty_y0 = dirty_y1 = -1;
    clip_x0 = clip_x1 = static_cast<INT_S16>(x - 1);
    clip_y0 = clip_y1 = static_cast<INT_S16>(y - 1);
    clip_enabled = 1;
}

void IMAGE::set_clip(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1) {
    INT_S32 ax0 = x0, ay0 = y0, ax1 = x1, ay1 = y1;
    sort_pair(ax0, ax1);
    sort_pair(ay0, ay1);
    // Raised to the first column, then lowered to the last: on an image of
    // size 0 that leaves origin - 1, which is empty.
    auto fit = [](INT_S32 v, INT_S32 first, INT_S32 last) {
        if (v < first) v = first;
        if (v > last) v = last;
        return static_cast<INT_S16>(v);
    };
    clip_x0 = fit(ax0, x, x + width - 1);
    clip_x1 = fit(ax1, x, x + width - 1);
    clip_y0 = fit(ay0, y, y + height - 1);
    clip_y1 = fit(ay1, y, y + height - 1);
}

void IMAGE::intersect_clip(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1) {
    INT_S32 ax0 = x0, ay0 = y0, ax1 = x1, ay1 = y1;
    sort_pair(ax0, ax1);
    sort_pair(ay0, ay1);
    bool was_empty = clip_x0 == -1 || clip_x1 == -1 || clip_y0 == -1 || clip_y1 == -1;
    // Tested before clamping: a rectangle wholly off the image must not
    // collapse onto an edge pixel and leave that pixel drawable.
    if (was_empty || ax1 < clip_x0 || ay1 < clip_y0 || ax0 > clip_x1 || ay0 > clip_y1) {
        clip_x0 = clip_x1 = clip_y0 = clip_y1 = -1;
        return;
    }
    INT_S16 saved_x0 = clip_x0, saved_x1 = clip_x1, saved_y0 = clip_y0, saved_y1 = clip_y1;
    // set_clip fits the new rectangle to the image, and the lines below keep it inside the saved
    // clip, so the clip never grows; clip 0..99 with a request of 50..200 becomes 50..99.
    set_clip(x0, y0, x1, y1);
    clip_x0 = clip_x0 > saved_x0 ? clip_x0 : saved_x0;
    clip_x1 = clip_x1 < saved_x1 ? clip_x1 : saved_x1;
    clip_y0 = clip_y0 > saved_y0 ? clip_y0 : saved_y0;
    clip_y1 = clip_y1 < saved_y1 ? clip_y1 : saved_y1;
}

void IMAGE::add_dirty(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1) { mark_dirty(x0, y0, x1, y1); }

void IMAGE::mark_dirty(INT_S32 x0, INT_S32 y0, INT_S32 x1, INT_S32 y1) {
    // The dirty rectangle only ever covers the image; it is extended as a union, and -1 fields
    // take the first values directly.
    if (width <= 0 || height <= 0) return;
    x0 = clamp(x0, x, x + width - 1);
    x1 = clamp(x1, x, x + width - 1);
    y0 = clamp(y0, y, y + height - 1);
    y1 = clamp(y1, y, y + height - 1);
    sort_pair(x0, x1);
    sort_pair(y0, y1);
    if (dirty_x0 == -1 || x0 < dirty_x0) dirty_x0 = static_cast<INT_S16>(x0);
    if (dirty_x1 == -1 || x1 > dirty_x1) dirty_x1 = static_cast<INT_S16>(x1);
    if (dirty_y0 == -1 || y0 < dirty_y0) dirty_y0 = static_cast<INT_S16>(y0);
    if (dirty_y1 == -1 || y1 > dirty_y1) dirty_y1 = static_cast<INT_S16>(y1);
}

void IMAGE::export_pixels(void* buffer, INT_S16 pitch, INT_S8 direction, INT_U8 format, INT_U8 rotate) const {
    if (!pixels || !buffer || width <= 0 || height <= 0) return;
    INT_S32 rows = rotate ? width : height;
    INT_S32 row_length = rotate ? height : width;
    // The step counts output units: 32-bit words, or 16-bit ones for format 2.
    INT_S32 step = pitch == -1 ? row_length : pitch;
    if (format == 0 && !rotate) {
        // Rows as they are: the OpenGL present stages the screen this way.
        for (INT_S32 r = 0; r < rows; r++) {
            INT_S64 offset = static_cast<INT_S64>(direction < 0 ? rows - 1 - r : r) * step;
            memcpy(static_cast<INT_U32*>(buffer) + offset, pixels + static_cast<INT_S64>(r) * stride,
                   static_cast<size_t>(row_length) * sizeof(INT_U32));
        }
        return;
    }
    bool wide = format != 2;
    for (INT_S32 r = 0; r < rows; r++) {
        INT_S64 offset = static_cast<INT_S64>(direction < 0 ? rows - 1 - r : r) * step;
        INT_U32* out32 = static_cast<INT_U32*>(buffer) + offset;
        INT_U16* out16 = static_cast<INT_U16*>(buffer) + offset;
        for (INT_S32 i = 0; i < row_length; i++) {
            // Rotated: output row r is image column r read bottom to top.
            INT_U32 p = rotate ? pixels[(height - 1 - i) * stride + r] : pixels[r * stride + i];
            switch (format) {
            // 0xAARRGGBB becomes 0xAABBGGRR.
            case 1: p = (p & 0xFF00FF00) | ((p >> 16) & 0xFF) | ((p & 0xFF) << 16); break;
            case 2:
                // Top bits of each channel: 0xFF8040 packs to 0xF800 | 0x0400 | 0x0008 = 0xFC08.
                out16[i] = static_cast<INT_U16>(((p & 0xF80000) >> 8) | ((p & 0xFC00) >> 5) | ((p & 0xF8) >> 3));
                continue;
            // Rotates alpha from the top byte to the bottom one.
            case 3: p = (p << 8) | (p >> 24); break;
            default: break;
            }
            if (wide) out32[i] = p;
        }
    }
}

int IMAGE::default_corner_radius(INT_S16 x0, INT_S16 y0, INT_S16 x1, INT_S16 y1) {
    // A third of the shorter side: a 30 x 12 box gives min(10, 4) = 4.
    int a = (x1 - x0 + 1) / 3, b = (y1 - y0 + 1) / 3;
    return a < b ? a : b;
}

bool IMAGE::operation_area(INT_S32& x0, INT_S32& y0, INT_S32& x1, INT_S32& y1) const {
    // Ignores clip_enabled and the -1 markers, so the in-place pixel operations still run on a
    // disabled clip.
    if (width <= 0 || height <= 0 || !pixels) return false;
    x0 = clip_x0 > x ? clip_x0 : x;
    y0 = clip_y0 > y ? clip_y0 : y;
    x1 = clip_x1 < x + width - 1 ? clip_x1 : x + width - 1;
    y1 = clip_y1 < y + height - 1 ? clip_y1 : y + height - 1;
    return x0 <= x1 && y0 <= y1;
}

bool IMAGE::drawable_area(INT_S32& x0, INT_S32& y0, INT_S32& x1, INT_S32& y1) const {
    if (!clip_enabled) return false;
    if (clip_x0 == -1 || clip_x1 == -1 || clip_y0 == -1 || clip_y1 == -1) return false;
    // A caller may leave a clip larger than the image; drawing never leaves it.
    x0 = clip_x0 > x ? clip_x0 : x;
    y0 = clip_y0 > y ? clip_y0 : y;
    x1 = clip_x1 < x + width - 1 ? clip_x1 : x + width - 1;
    y1 = clip_y1 < y + height - 1 ? clip_y1 : y + height - 1;
    return x0 <= x1 && y0 <= y1;
}

bool IMAGE::clip_rect(INT_S32& x0, INT_S32& y0, INT_S32& x1, INT_S32& y1) const {
    INT_S32 cx0, cy0, cx1, cy1;
    if (!drawable_area(cx0, cy0, cx1, cy1)) return false;
    // A request of (120, 5) to (-10, 20) with a drawable area of 0..99 is sorted to -10..120 and
    // clamped to 0..99.
    sort_pair(x0, x1);
    sort_pair(y0, y1);
    if (x1 < cx0 || x0 > cx1 || y1 < cy0 || y0 > cy1) return false;
    x0 = clamp(x0, cx0, cx1);
    x1 = clamp(x1, cx0, cx1);
    y0 = clamp(y0, cy0, cy1);
    y1 = clamp(y1, cy0, cy1);
    return true;
}

void IMAGE::require_pixels() const {
    // Fatal when there is no block at all.
    if (!pixels) fatal_error(FATAL_NO_GRAPHICS, nullptr);
}

INT_U32* IMAGE::take_pixels() {
    // Size fields stay as they were; the caller now owns the block and frees it with
    // image_free_pixels.
    INT_U32* block = pixels;
    pixels = nullptr;
    return block;
}
