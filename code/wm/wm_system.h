// The window manager: its screens (each a WM_MANAGER owning the widgets of
// the page it shows), their page histories and pending page requests, the
// 64 window background images, the transitions, the focus moves and the
// per-frame update.
#ifndef VEXO_WM_SYSTEM_H
#define VEXO_WM_SYSTEM_H

#include "graphics/image.h"
#include "wm/screen_object.h"

class WM_SYSTEM;
class WM_PTM_APP_INFO;

// One page of a screen: a set of functions and their data.
struct PAGE_ENTRY {
    // Creates the page's objects on the current screen; null = empty entry.
    void (*build)(WM_SYSTEM* system) = nullptr;
    // Releases the page's data; called with the address of data.
    void (*leave)(void** data) = nullptr;
    // A non-zero answer is a screen result code.
    int (*tick)() = nullptr;
    // Compares two data pointers; null = compare the pointers.
    bool (*compare)(void* first, void* second) = nullptr;
    // Called before the screen is cleared for a rebuild or a page change.
    void (*refresh)() = nullptr;
    void* data = nullptr;
    // 0 = released when another page replaces it; 1 = stays in the history.
    INT_U8 keep = 0;
    INT_U32 page_id = 0;

    // Calls leave, then empties the entry with a fresh page id.
    void release();
    // Empties the entry with a fresh page id without calling leave (after
    // its contents moved elsewhere).
    void clear_moved();
    bool equals(const PAGE_ENTRY& other) const;
};

const INT_S32 PAGE_HISTORY_SIZE = 20;

class WM_MANAGER : public WM_SCREEN_OBJECT {
public:
    PAGE_ENTRY history[PAGE_HISTORY_SIZE];
    PAGE_ENTRY pending;
    INT_S32 current = 0;
    INT_S32 count = 1;
    // History index to jump to on the next page change; -1 = none.
    INT_S32 requested = -1;
    INT_U8 reset_request = 0;
    INT_U8 rebuild_request = 0;
    INT_U8 refresh_request = 0;

    explicit WM_MANAGER(bool visible);

    void resize(INT_S16 new_width, INT_S16 new_height, bool children) override;
    bool can_take_focus() override;
    // Takes the size of screen 0 first when it has none yet, so a screen
    // answers hit tests before its first draw.
    bool point_in_rect(INT_S16 px, INT_S16 py) override;
    INT_S16 get_width() override;
    INT_S16 get_height() override;
    void draw() override;
    void draw_content() override;

    // Empties the screen and its history.
    void reset();
    PAGE_ENTRY& current_entry() { return history[current]; }
};

class WM_SYSTEM {
public:
    WM_MANAGER* current_screen = nullptr;
    IMAGE window_images[64];
    WM_MANAGER** screens = nullptr;
    INT_S16 screen_count = 0;
    INT_S16 current_index = 0;
    INT_U8 fade_in_first_page = 0;
    INT_U32 transition_duration = 700;
    INT_S16 forced_pointer_x = -1;
    INT_S16 forced_pointer_y = -1;
    INT_U8 forced_button = 0;
    INT_S16 last_screen_width = 0;
    INT_S16 last_screen_height = 0;
    // -1 = leave the cursor alone, 0-6 a shape; widgets store 1-5 in input.
    INT_S8 cursor_shape = 0;

    // A negative keyboard buffer size leaves the buffer as it is.
    WM_SYSTEM(INT_S16 screen_count, INT_S32 keyboard_buffer_size);
    ~WM_SYSTEM();

    // False, with nothing requested, for a null build or a screen that is not there.
    bool request_page(INT_S32 screen, void (*build)(WM_SYSTEM*), void (*leave)(void**), void* data, int (*tick)(),
                      INT_U8 keep, INT_U32 page_id, void (*refresh)());
    void switch_screen_page(INT_S32 screen);
    void switch_pages(INT_S32 first);
    void close_all_screens();
    WM_SCREEN_OBJECT* object_at(INT_S16 px, INT_S16 py);
    bool find_page_data(void* data);
    // Makes the screen the current one (index and pointer).
    void select_screen(INT_S32 screen);

    // Redraws the dirty rectangles into the screen image (dirty_rects.cpp).
    void redraw_screens();

    // One frame (frame_update.cpp).
    int update_frame(bool present);

    // Focus moves (focus.cpp).
    bool focus_next();
    bool focus_previous();
    bool focus_next_screen();
    bool focus_previous_screen();

    // Transitions (transitions.cpp).
    void fade_to_colour();
    void fade_to_grey();
    void fade_in(INT_S32 first);
    void grey_in(INT_S32 first);
    void cross_fade(INT_S32 first);
    void fade_through(INT_S32 first);
    void grey_through(INT_S32 first);
    void slide(INT_S32 first, INT_S32 direction, INT_S32 mode);

    // Page history (page_history.cpp). Screen -1 is the current screen.
    // Jumps only request: the next page change carries them out.
    void history_go(INT_S32 index, INT_S16 screen);
    void history_back(INT_S16 screen);
    void history_forward(INT_S16 screen);
    bool can_go_back(INT_S16 screen);
    bool can_go_forward(INT_S16 screen);
    void history_clear(INT_S16 screen);
    void history_remove(INT_S32 index, INT_S16 screen);
    void* history_data(INT_S32 index, INT_S16 screen);
    // Writes the history to "VEXO Modules"; names (the page tool manager's
    // root record, or null) gives the pages' names.
    void history_dump(INT_S16 screen, WM_PTM_APP_INFO* names);

    WM_SYSTEM(const WM_SYSTEM&) = delete;
    WM_SYSTEM& operator=(const WM_SYSTEM&) = delete;
};

extern WM_SYSTEM* wm_system;
// The rectangle menus place themselves in; -1 = the screen edges.
extern INT_S16 popup_area[4];

void popup_area_rect(INT_S16* x1, INT_S16* y1, INT_S16* x2, INT_S16* y2);
// Closes every dialog, newest first, through dialog_close_hook.
void close_dialogs(bool skip_effect);
void close_all_dialogs();
// How a dialog closes with removal; set by the dialog module. Without it a
// dialog is taken out of the popup list and deleted (kept when persistent).
typedef void (*WM_DIALOG_CLOSE_HOOK)(WM_SCREEN_OBJECT* dialog, bool skip_effect);
extern WM_DIALOG_CLOSE_HOOK dialog_close_hook;
// The platform's shutdown hook: deletes click_sound, closes every screen.
void wm_shutdown();

// Every global of the window manager back to its start value; a system
// that still exists is deleted first. For tests.
void wm_reset_globals();

#endif
