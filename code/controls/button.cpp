#include "controls/button.h"

WM_STYLE_SET button_hint_style;
INT_U8 button_hint_style_ready = 0;
