// The installer executable.
#include "dialogs/keyboard_dialog.h"
#include "engine/appended_data.h"
#include "engine/installer_main.h"
#include "engine/package_loading.h"
#include "graphics/font.h"
#include "platform/startup.h"
#include "wizard/file_select_icons.h"
#include "wizard/installer_window.h"
#include "wizard/skin.h"
#include "wizard/unpack_display.h"

int main(int argc, char** argv) {
    // A non-negative result is the exit code of a refused run; none of the hooks below are then
    // set.
    const INT_S32 refused = installer_start_refusal(argc, argv);
    if (refused >= 0) return refused;
    // Every hook is set before platform_main, the call that runs the application with them.
    platform_module_hooks.font_system_start = font_system_start;
    platform_module_hooks.font_system_stop = font_system_stop;
    package_load_hooks.load_fonts = load_package_fonts;
    package_load_hooks.copy_file_select_icons = copy_file_select_icons;
    install_wizard_hooks();
    installer_compile_skin = compile_skin;
    installer_window_hooks.unpack_appended_data = unpack_appended_data;
    appended_data_display = unpack_display;
    // A text edit on a machine that reports no hardware keyboard opens the
    // on-screen keyboard.
    keyboard_dialog_install();
    // Positional: the start function, then frame, shutdown and the two spare hooks.
    APP_HOOKS hooks = {installer_main, app_frame, app_shutdown, app_spare_hook1, app_spare_hook2};
    return platform_main(argc, argv, hooks);
}
