// Page names for the history dump. The page tool manager owns the designs
// that name pages; it sets the lookup when it starts, so the window manager
// needs nothing of it here.
#ifndef VEXO_PAGE_HISTORY_H
#define VEXO_PAGE_HISTORY_H

#include "common/vexo_types.h"

// The page tool manager's root record (defined by the page tool manager).
class WM_PTM_APP_INFO;

// The name of the first page of the area with the id; null when the area
// index is negative or beyond the design's areas, or when the area has no
// page with that id. Area -1 is the window manager's current screen.
typedef const char* (*WM_PAGE_NAME_LOOKUP)(WM_PTM_APP_INFO* info, INT_U32 page_id, INT_S16 area);

// Null until the page tool manager sets it; then the dump asks it.
extern WM_PAGE_NAME_LOOKUP page_name_lookup;

// The lookup through the hook: null without a hook or without a record.
const char* ptm_get_page_name(WM_PTM_APP_INFO* info, INT_U32 page_id, INT_S16 area);

#endif
