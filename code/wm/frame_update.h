// The window manager's work for one turn of the frame loop
// (WM_SYSTEM::update_frame) and the settings it reads.
#ifndef VEXO_FRAME_UPDATE_H
#define VEXO_FRAME_UPDATE_H

#include "common/vexo_types.h"

// 0 = page ticks run every frame; else at most once per this many ms.
extern INT_S16 page_tick_period;
extern INT_U32 last_page_tick;
// The frame update manages the pointer shape.
extern INT_U8 cursor_shapes_enabled;
// Shape 6 (wait) before rebuilds and transitions.
extern INT_U8 wait_cursor_on_rebuild;
// Every screen is rebuilt when screen 0 changes size.
extern INT_U8 resize_rebuild;

void reset_frame_update_globals();

#endif
