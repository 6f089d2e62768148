/*
 * Keeps a per-screen page history in which each WM_MANAGER holds an array of history entries, a
 * count and a current index. Every method first resolves a screen index, with -1 meaning the
 * current screen, and then moves through, trims or reports that array. A jump does not switch
 * pages itself: history_go releases any pending request and records the target in requested, and
 * the switch is left to whatever reads that field. Back and forward skip neighbouring entries that
 * show the same page id as the current entry. Page names for the dump come through a hook that
 * stays null until it is installed.
 */
#include "wm/page_history.h"

#include "foundation/debug_stream.h"
#include "wm/wm_system.h"

#include <cstdio>

WM_PAGE_NAME_LOOKUP page_name_lookup = nullptr;

// Returns null until the hook is set, so callers must handle a missing name; the dump then prints
// the id in hex.
const char* ptm_get_page_name(WM_PTM_APP_INFO* info, INT_U32 page_id, INT_S16 area) {
    if (!info || !page_name_lookup) return nullptr;
    return page_name_lookup(info, page_id, area);
}

namespace {

// The screen an index names (-1 = the current one); null when invalid.
WM_MANAGER* screen_of(WM_SYSTEM* system, INT_S16* screen) {
    // The resolved index is written back so callers pass a real screen index on to select_screen
    // and the name lookup.
    if (*screen == -1) *screen = system->current_index;
    if (*screen < 0 || *screen >= system->screen_count) return nullptr;
    return system->screens[*screen];
}

// The nearest entry before (step -1) or after (step 1) the current one that
// shows another page; with build, it must also have a build function.
INT_S32 other_page(WM_MANAGER* s, INT_S32 step, bool need_build) {
    const INT_U32 id = s->current_entry().page_id;
    // Stops at either end of the used entries and never runs past the array, even if count exceeds
    // it. For example, with current 3 and step -1, if entries 2 and 1 show the current page id,
    // entry 0 is returned when its id differs, otherwise -1.
    for (INT_S32 i = s->current + step; i >= 0 && i < s->count && i < PAGE_HISTORY_SIZE; i += step) {
        const PAGE_ENTRY& entry = s->history[i];
        if (entry.page_id == id) continue;
        if (need_build && !entry.build) continue;
        return i;
    }
    return -1;
}

} // namespace

void WM_SYSTEM::history_go(INT_S32 index, INT_S16 screen) {
    WM_MANAGER* s = screen_of(this, &screen);
    if (!s || index < 0 || index >= s->count) return;
    // A jump to the entry already shown asks for a rebuild and does not go through select_screen.
    if (index == s->current) {
        s->rebuild_request = 1;
        return;
    }
    select_screen(screen);
    // An unapplied request gives its data back before the jump replaces it.
    if (s->pending.data)
        s->pending.release();
    else
        s->pending.clear_moved();
    s->requested = index;
}

void WM_SYSTEM::history_back(INT_S16 screen) {
    WM_MANAGER* s = screen_of(this, &screen);
    if (!s) return;
    const INT_S32 index = other_page(s, -1, false);
    if (index >= 0) history_go(index, screen);
}

void WM_SYSTEM::history_forward(INT_S16 screen) {
    WM_MANAGER* s = screen_of(this, &screen);
    if (!s) return;
    const INT_S32 index = other_page(s, 1, false);
    if (index >= 0) history_go(index, screen);
}

bool WM_SYSTEM::can_go_back(INT_S16 screen) {
    WM_MANAGER* s = screen_of(this, &screen);
    // Unlike history_back, this counts only entries that have a build function.
    return s && other_page(s, -1, true) >= 0;
}

bool WM_SYSTEM::can_go_forward(INT_S16 screen) {
    WM_MANAGER* s = screen_of(this, &screen);
    return s && other_page(s, 1, true) >= 0;
}

void WM_SYSTEM::history_clear(INT_S16 screen) {
    WM_MANAGER* s = screen_of(this, &screen);
    if (!s) return;
    for (INT_S32 i = 0; i < s->count && i < PAGE_HISTORY_SIZE; ++i) {
        if (i != s->current) s->history[i].release();
    }
    // The current entry moves to slot 0. The old slot is cleared with clear_moved rather than
    // release, because its contents now live in slot 0.
    if (s->current != 0) {
        s->history[0] = s->history[s->current];
        s->history[s->current].clear_moved();
        s->current = 0;
    }
    // The one surviving entry is marked as not kept, which the dump shows as "(Don't Store)".
    s->history[0].keep = 0;
    s->count = 1;
}

void WM_SYSTEM::history_remove(INT_S32 index, INT_S16 screen) {
    WM_MANAGER* s = screen_of(this, &screen);
    if (!s) return;
    // This test comes before the range check and leaves the entry in place; only its keep flag
    // changes.
    if (index == s->current) {
        // Released when another page replaces it.
        s->history[index].keep = 0;
        return;
    }
    if (index < 0 || index >= s->count) return;
    s->history[index].release();
    // Shifts every later slot down to the array's end, not just to count, and then clears the last
    // slot so its duplicate is not released twice. Example: count 4, remove 1, current 3 gives
    // count 3 and current 2.
    for (INT_S32 i = index; i + 1 < PAGE_HISTORY_SIZE; ++i) s->history[i] = s->history[i + 1];
    s->history[PAGE_HISTORY_SIZE - 1].clear_moved();
    --s->count;
    if (s->current > index) --s->current;
}

void* WM_SYSTEM::history_data(INT_S32 index, INT_S16 screen) {
    WM_MANAGER* s = screen_of(this, &screen);
    if (!s || index < 0 || index >= s->count) return nullptr;
    return s->history[index].data;
}

void WM_SYSTEM::history_dump(INT_S16 screen, WM_PTM_APP_INFO* names) {
    WM_MANAGER* s = screen_of(this, &screen);
    if (!s) return;
    debug_stream_printf(&debug_modules, "Current Page History\n--------------------\n\n");
    // Lists newest first, from count - 1 down to 0.
    for (INT_S32 i = s->count - 1; i >= 0; --i) {
        const PAGE_ENTRY& entry = s->history[i];
        const char* name = names ? ptm_get_page_name(names, entry.page_id, screen) : nullptr;
        // Large enough for "0x" plus the eight hex digits of a 32-bit id and the terminator.
        char id_text[16];
        if (!name) {
            snprintf(id_text, sizeof id_text, "0x%X", entry.page_id);
            name = id_text;
        }
        debug_stream_printf(&debug_modules, "%2d - %s%s%s\n", static_cast<int>(i), name,
                            i == s->current ? " <- Current Page" : "", entry.keep ? "" : " (Don't Store)");
    }
    debug_stream_printf(&debug_modules, "\n");
}
