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

// Prints the usage text with the program path (internal text) in its first
// line.
void print_installer_usage(const char* program);

// Run before anything else: a program folder, HOME or XDG folder whose path
// would be read as another folder ends the run before anything is read from
// it (vexo_args.txt, fonts) or made. Gives -1 when the run goes on, else
// the exit status, having printed the usage ("-h" or "--help" typed on the
// command line) or the refusal.
INT_S32 installer_start_refusal(INT_S32 argc, char** argv);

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
