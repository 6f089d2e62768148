// The application description: one record that the application fills before
// start-up (by assigning its fields from a static initialiser) and that the
// platform reads. The defaults are the installer's own settings.
#ifndef VEXO_APP_DESCRIPTION_H
#define VEXO_APP_DESCRIPTION_H

#include "common/vexo_types.h"

struct APP_DESCRIPTION_RECORD {
    const char* app_name;
    // Show the about box when the program ends.
    INT_U8 exit_message;
    // An XPM picture (its lines) for targets that take an icon; null: the
    // default icon.
    const char* const* linux_icon;
    INT_S32 psp_splash_time;
    const void* psp_splash_images;
    INT_U8 psp_flash_leds;
    INT_U8 gp2x_joystick;
    INT_S16 gp2x_mouse_rate;
    INT_U8 gp2x_display_type;
    // Resource number of the window icon.
    INT_U16 windows_icon_id;
    INT_U8 nds_console;
    INT_U8 nds_memory_check;
    INT_U8 nds_rotated;
    INT_U8 macos_show_about;
    INT_U8 macos_show_preferences;
    // 0 mouse only, 1 four cursor keys and the wheel, 2 two cursor keys and
    // the wheel.
    INT_U8 touch_mode;
    INT_S32 touch_decision_delay;
    INT_S32 touch_drag_delay;
    INT_S32 touch_mouse_wheel_step;
    const void* touch_gesture_area;
    // Word size of the build.
    INT_U8 bits;
};

// Constant-initialised, so an application's static initialiser that changes
// a field always runs after these values are in place.
inline APP_DESCRIPTION_RECORD APP_DESCRIPTION = {
    "Installer 1.14",                    // app_name
    0,                                   // exit_message
    nullptr,                             // linux_icon
    1000,                                // psp_splash_time
    nullptr,                             // psp_splash_images
    0,                                   // psp_flash_leds
    1,                                   // gp2x_joystick
    30,                                  // gp2x_mouse_rate
    1,                                   // gp2x_display_type
    100,                                 // windows_icon_id
    0,                                   // nds_console
    0,                                   // nds_memory_check
    0,                                   // nds_rotated
    0,                                   // macos_show_about
    0,                                   // macos_show_preferences
    2,                                   // touch_mode
    200,                                 // touch_decision_delay
    250,                                 // touch_drag_delay
    6,                                   // touch_mouse_wheel_step
    nullptr,                             // touch_gesture_area
    static_cast<INT_U8>(sizeof(void*) * 8), // bits
};

#endif
