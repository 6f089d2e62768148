// The installer executable.
#include "engine/installer_main.h"
#include "engine/package_loading.h"
#include "platform/startup.h"

int main(int argc, char** argv) {
    APP_HOOKS hooks = {installer_main, app_frame, app_shutdown, app_spare_hook1, app_spare_hook2};
    return platform_main(argc, argv, hooks);
}
