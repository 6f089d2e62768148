// The about box: the program's small picture on the left, the about text in
// a scrolling window on the right and a "Close" button centred along the
// bottom. It closes itself through its own callback. Choosing a line of the
// text opens the maker's web page, whose address is fixed when the program
// is built (VEXO_MAKER_WEB_ADDRESS); no address is ever taken from data.
#ifndef VEXO_ABOUT_H
#define VEXO_ABOUT_H

#include "controls/dialog.h"

class WM_BUTTON;

// The build's web address of the maker.
extern const char* const maker_web_address;

class WM_ABOUT : public WM_DIALOG {
public:
    // Event id 1; owners may relabel it.
    WM_BUTTON* close_button = nullptr;

    // Width -1 = 440, height -1 = 320; x or y -1 centres.
    WM_ABOUT(INT_S16 x, INT_S16 y, INT_S16 width, INT_S16 height);
    ~WM_ABOUT() override;
};

// The callback of the Close button (id 1: closes on a notification) and of
// the text window (id 2: opens the maker's web page).
int about_event(WM_SCREEN_OBJECT* widget, PTR_INT_CAST id, void* index);

#endif
