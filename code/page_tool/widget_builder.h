// Turning a design's object records into live widgets, and the identifiers
// ("AID_", "CID_") that records carry as event ids.
#ifndef VEXO_WIDGET_BUILDER_H
#define VEXO_WIDGET_BUILDER_H

#include "common/vexo_types.h"
#include "wm/screen_object.h"

class WM_PTM_OBJECT_INFO;

// Makes the widget of a record of type PTM_TYPE_HOOK; null = build a label.
typedef WM_SCREEN_OBJECT* (*PTM_OBJECT_FACTORY_HOOK)(WM_PTM_OBJECT_INFO* record, WM_EVENT_CALLBACK callback,
                                                     void* data);
extern PTM_OBJECT_FACTORY_HOOK ptm_object_factory_hook;
extern void* ptm_object_factory_hook_data;

// An owned text (text_copy) in out: the prefix (unless the text begins with it, case
// ignored), then each letter or digit of the text upper-cased and anything
// else as '_'. Returns its length; out null and -1 on a failed allocation.
INT_S16 ptm_make_identifier(char** out, const char* text, const char* prefix);

#endif
