// The installer executable.
#include "os_services.h"

int main(int, char**) {
    console_print("installer: the install job is not built yet\n");
    return 0;
}
