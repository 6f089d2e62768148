// The one way drawing code narrows an image's clip rectangle for a while:
// the scope saves the clip fields when it is made and puts them back,
// exactly as they were (set_clip would sort and clamp them), when it ends.
#ifndef VEXO_CLIP_SCOPE_H
#define VEXO_CLIP_SCOPE_H

#include "graphics/geometry.h"

class IMAGE;

// The clip fields of an image as a rectangle (all -1 when the clip is empty).
RECT image_clip(const IMAGE& image);

class CLIP_SCOPE {
public:
    // Saves the clip of image; a null image makes a scope that does nothing.
    explicit CLIP_SCOPE(IMAGE* image);
    // Saves the clip, then narrows it to area.
    CLIP_SCOPE(IMAGE* image, const RECT& area);
    ~CLIP_SCOPE();
    CLIP_SCOPE(const CLIP_SCOPE&) = delete;
    CLIP_SCOPE& operator=(const CLIP_SCOPE&) = delete;

    // Narrows the current clip to area (IMAGE::intersect_clip).
    void intersect(const RECT& area);
    // Replaces the clip by area fitted to the image (IMAGE::set_clip).
    void set(const RECT& area);
    // Puts the saved clip back now; the scope stays in force.
    void restore();
    // The clip as it was when the scope was made.
    const RECT& saved() const { return saved_clip; }

private:
    IMAGE* image;
    RECT saved_clip;
};

#endif
