// The installer's main hook and command line: "-h" help, "-a" automatic
// installation, "-v" verbose path trace, "-s" skin compilation, "-x" the
// installation's description, "-p" target platform, "-d" patch description.
// One-shot jobs end the process from inside the hook.
#ifndef VEXO_INSTALLER_MAIN_H
#define VEXO_INSTALLER_MAIN_H

#include "common/vexo_types.h"

class DATABASE;

const char* const INSTALLER_OPTIONS = "havs:x:p:d:";

// The main hook.
INT_S32 installer_main(INT_S32 count, char** vector);
// The spare hooks; both do nothing.
void app_spare_hook1();
void app_spare_hook2();

// Prints the usage text with the program path in its first line.
void print_installer_usage(const char* program);

// The automatic installation of the database's default choices, with its
// console lines. The exit status: 0 installed without errors, 1 nothing
// could be loaded or the destination could not be prepared (nothing is
// installed then), 2 installed with errors.
INT_S32 automatic_install(DATABASE* database);

// Option "-s": compiles the skin folder into the named file and gives the
// exit status. The wizard supplies it; null says that skin compilation is
// not available.
extern INT_S32 (*installer_compile_skin)(DATABASE* database, const char* argument);

#endif
