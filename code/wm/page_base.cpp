/*
 * Lets class-based pages work with the window manager's function-pointer page entries.
 * page_base_request hands the object to request_page together with free functions. Each function
 * finds the page object as the data of the current screen's current entry and calls a virtual on
 * it, and page_base_leave deletes the object. Builds go through run_build, which prefers an
 * overridden build_with_system and falls back to build.
 */
#include "wm/page_base.h"

#include "wm/wm_system.h"

// run_build clears this flag before it calls build_with_system and reads it afterwards.
INT_U8 page_base_not_handled = 0;

WM_PAGE_BASE::~WM_PAGE_BASE() = default;

WM_MANAGER* WM_PAGE_BASE::get_screen() const {
    // The page's own system is used first, then the global wm_system.
    WM_SYSTEM* s = system ? system : wm_system;
    if (!s) return nullptr;
    if (screen == -1) return s->current_screen;
    if (screen < 0 || screen >= s->screen_count) return nullptr;
    return s->screens[screen];
}

void WM_PAGE_BASE::add_object(WM_SCREEN_OBJECT* object, bool relative) {
    if (WM_MANAGER* s = get_screen()) s->add_child(object, relative);
}

void WM_PAGE_BASE::remove_object(WM_SCREEN_OBJECT* object, bool destroy, bool make_relative) {
    if (WM_MANAGER* s = get_screen()) s->remove_child(object, destroy, make_relative);
}

INT_S16 WM_PAGE_BASE::screen_width() {
    WM_MANAGER* s = get_screen();
    return s ? s->get_width() : 0;
}

INT_S16 WM_PAGE_BASE::screen_height() {
    WM_MANAGER* s = get_screen();
    return s ? s->get_height() : 0;
}

int WM_PAGE_BASE::handle_event(INT_S32, INT_S32, INT_S32) { return 0; }
int WM_PAGE_BASE::tick() { return 0; }
// Two pages count as the same when their page ids match; a null other never matches.
bool WM_PAGE_BASE::same_page(WM_PAGE_BASE* other) { return other && other->type_id == type_id; }
void WM_PAGE_BASE::refresh() {}

void WM_PAGE_BASE::hook_1() { page_base_not_handled = 1; }
void WM_PAGE_BASE::hook_2() { page_base_not_handled = 1; }
void WM_PAGE_BASE::build_with_system(WM_SYSTEM*) { page_base_not_handled = 1; }
void WM_PAGE_BASE::hook_4() { page_base_not_handled = 1; }
void WM_PAGE_BASE::hook_5() { page_base_not_handled = 1; }
void WM_PAGE_BASE::hook_6() { page_base_not_handled = 1; }
void WM_PAGE_BASE::hook_7() { page_base_not_handled = 1; }
void WM_PAGE_BASE::hook_8() { page_base_not_handled = 1; }
void WM_PAGE_BASE::hook_9() { page_base_not_handled = 1; }
void WM_PAGE_BASE::hook_10() { page_base_not_handled = 1; }

// A subclass that overrides only build lets the default build_with_system set the flag to 1, so
// build runs. A subclass that overrides build_with_system leaves the flag at 0, and build is
// skipped.
void WM_PAGE_BASE::run_build(WM_PAGE_BASE* page, WM_SYSTEM* system) {
    if (!page) return;
    page_base_not_handled = 0;
    page->build_with_system(system);
    if (page_base_not_handled) page->build(system);
}

namespace {

// The page object of the current page of the current screen.
WM_PAGE_BASE* current_page() {
    if (!wm_system || !wm_system->current_screen) return nullptr;
    return static_cast<WM_PAGE_BASE*>(wm_system->current_screen->current_entry().data);
}

} // namespace

void page_base_request(WM_PAGE_BASE* page, INT_S32 screen, WM_SYSTEM* system, INT_U8 keep, bool with_tick,
                       INT_U32 page_id) {
    if (!page) return;
    // A screen of -1 is resolved to the current index only for this request. The page still stores
    // -1, so get_screen later follows whichever screen is current.
    const INT_S32 index = (screen == -1 && system) ? system->current_index : screen;
    if (!system || index < 0 || index >= system->screen_count) {
        delete page;
        return;
    }
    // The same object asked for again before the page change stays alive:
    // the older request would otherwise delete it on its way out.
    PAGE_ENTRY& pending = system->screens[index]->pending;
    if (pending.data == page) pending.clear_moved();
    system->request_page(index, page_base_build, page_base_leave, page, with_tick ? page_base_tick : nullptr, keep,
                         page_id, page_base_refresh);
    // The compare function is set on the pending entry after request_page, so that
    // page_base_compare, through same_page, judges this request.
    system->screens[index]->pending.compare = page_base_compare;
    page->type_id = page_id;
    page->screen = screen;
    page->system = system;
}

void page_base_build(WM_SYSTEM* system) {
    if (!system || !system->current_screen) return;
    // The page is read from the currently selected screen, so that screen must be the one the page
    // was requested on.
    WM_PAGE_BASE::run_build(static_cast<WM_PAGE_BASE*>(system->current_screen->current_entry().data), system);
}

int page_base_tick() {
    WM_PAGE_BASE* page = current_page();
    return page ? page->tick() : 0;
}

void page_base_refresh() {
    if (WM_PAGE_BASE* page = current_page()) page->refresh();
}

void page_base_leave(void** data) {
    if (!data) return;
    // The virtual destructor runs the subclass's cleanup, and nulling the slot makes a second
    // release delete nothing.
    delete static_cast<WM_PAGE_BASE*>(*data);
    *data = nullptr;
}

bool page_base_compare(void* first, void* second) {
    // Two null pages compare equal, and one null page never matches a non-null one.
    if (!first || !second) return first == second;
    return static_cast<WM_PAGE_BASE*>(first)->same_page(static_cast<WM_PAGE_BASE*>(second));
}

int page_base_handle_event(INT_S32 first, INT_S32 second, INT_S32 third) {
    WM_PAGE_BASE* page = current_page();
    return page ? page->handle_event(first, second, third) : 0;
}
