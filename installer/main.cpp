// The installer executable.
#include "installer_main.h"
#include "package_loading.h"
#include "startup.h"

int main(int argc, char** argv) {
    APP_HOOKS hooks = {installer_main, app_frame, app_shutdown, app_spare_hook1, app_spare_hook2};
    return platform_main(argc, argv, hooks);
}
