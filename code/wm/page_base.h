// Page objects: an application writes a page as a class, and
// page_base_request turns the object into a page request whose functions
// call the object's virtual operations. From the request on, the page entry
// owns the object and deletes it when the entry is released.
#ifndef VEXO_PAGE_BASE_H
#define VEXO_PAGE_BASE_H

#include "common/vexo_types.h"

class WM_SYSTEM;
class WM_MANAGER;
class WM_SCREEN_OBJECT;

class WM_PAGE_BASE {
public:
    // The page id given to page_base_request.
    INT_U32 type_id = 0;
    // -1 = the window manager's current screen.
    INT_S32 screen = -1;
    WM_SYSTEM* system = nullptr;

    virtual ~WM_PAGE_BASE();
    virtual void add_object(WM_SCREEN_OBJECT* object, bool relative);
    virtual void remove_object(WM_SCREEN_OBJECT* object, bool destroy, bool make_relative);
    virtual INT_S16 screen_width();
    virtual INT_S16 screen_height();
    virtual int handle_event(INT_S32 first, INT_S32 second, INT_S32 third);
    // A screen result code.
    virtual int tick();
    virtual bool same_page(WM_PAGE_BASE* other);
    virtual void refresh();
    // Fills the screen; not called when build_with_system is overridden.
    virtual void build(WM_SYSTEM* system) = 0;
    // Optional hooks: each only sets page_base_not_handled, so a caller can
    // tell whether a subclass overrode it. The window manager calls only
    // build_with_system.
    virtual void hook_1();
    virtual void hook_2();
    virtual void build_with_system(WM_SYSTEM* system);
    virtual void hook_4();
    virtual void hook_5();
    virtual void hook_6();
    virtual void hook_7();
    virtual void hook_8();
    virtual void hook_9();
    virtual void hook_10();

    // The screen of index screen, or the current one for -1; null without a
    // window manager or for a screen that does not exist.
    WM_MANAGER* get_screen() const;
    // What page_base_build does, for a given page.
    static void run_build(WM_PAGE_BASE* page, WM_SYSTEM* system);
};

// Set by the default hooks.
extern INT_U8 page_base_not_handled;

// Requests the page on the screen (-1 = the current one). A request the
// window manager refuses (no such screen) deletes the page, which was
// handed over.
void page_base_request(WM_PAGE_BASE* page, INT_S32 screen, WM_SYSTEM* system, INT_U8 keep, bool with_tick,
                       INT_U32 page_id);

// The page functions of such a request.
void page_base_build(WM_SYSTEM* system);
int page_base_tick();
void page_base_refresh();
void page_base_leave(void** data);
bool page_base_compare(void* first, void* second);
int page_base_handle_event(INT_S32 first, INT_S32 second, INT_S32 third);

#endif
