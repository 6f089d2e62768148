/*
 * Saves an image's four clip fields when a scope is made and writes them back unchanged in restore
 * and in the destructor. In between, intersect and set change the clip through IMAGE's own
 * methods, and a null image makes every step do nothing.
 */
#include "graphics/clip_scope.h"

#include "graphics/image.h"

RECT image_clip(const IMAGE& image) { return RECT{image.clip_x0, image.clip_y0, image.clip_x1, image.clip_y1}; }

CLIP_SCOPE::CLIP_SCOPE(IMAGE* target) : image(target) {
    if (image) saved_clip = image_clip(*image);
}

// The delegated constructor saves the clip first, so saved() reports the clip as it was before
// this narrowing.
CLIP_SCOPE::CLIP_SCOPE(IMAGE* target, const RECT& area) : CLIP_SCOPE(target) { intersect(area); }

CLIP_SCOPE::~CLIP_SCOPE() { restore(); }

void CLIP_SCOPE::intersect(const RECT& area) {
    if (image) image->intersect_clip(narrow16(area.x0), narrow16(area.y0), narrow16(area.x1), narrow16(area.y1));
}

void CLIP_SCOPE::set(const RECT& area) {
    if (image) image->set_clip(narrow16(area.x0), narrow16(area.y0), narrow16(area.x1), narrow16(area.y1));
}

void CLIP_SCOPE::restore() {
    if (!image) return;
    image->clip_x0 = narrow16(saved_clip.x0);
    image->clip_y0 = narrow16(saved_clip.y0);
    image->clip_x1 = narrow16(saved_clip.x1);
    image->clip_y1 = narrow16(saved_clip.y1);
}
