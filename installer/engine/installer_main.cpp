#include "engine/installer_main.h"

#include "engine/appended_data.h"
#include "engine/database.h"
#include "engine/install_worker.h"
#include "engine/package_loading.h"
#include "engine/patch_writer.h"
#include "engine/platform_filter.h"
#include "foundation/data_file.h"
#include "foundation/package.h"
#include "foundation/debug_stream.h"
#include "foundation/file_system.h"
#include "foundation/text_utils.h"
#include "host/host.h"
#include "platform/os_services.h"
#include "platform/short_options.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A file name of "-x" or "-s" as portable text: used as it is when it starts
// with a variable, else relative to "$HERE". False when it does not fit.
bool option_file_text(const char* value, char* out, size_t size) {
    if (!value) return false;
    int n = value[0] == '$' ? snprintf(out, size, "%s", value) : snprintf(out, size, "%s%s", "$HERE/", value);
    return n >= 0 && static_cast<size_t>(n) < size;
}

const char* name_part(const char* text) {
    const char* slash = strrchr(text, '/');
    return slash ? slash + 1 : text;
}

void option_xml(DATABASE* db, const char* value, const FOLDER& program_folder) {
    char text[FOLDER_PATH_SIZE];
    if (!option_file_text(value, text, sizeof text)) {
        console_print("ERROR: the -x file name is too long\n");
        fatal_exit_with_status(1);
    }
    db->data_folder.set(text, false, &program_folder);
    debug_stream_printf(&debug_installer, "XML Path: %s\n", db->data_folder.get_path());
    db->xml_name.set(name_part(text));
}

void option_verbose() {
    DEBUG_STREAM* trace = debug_stream_find("Default Path Trace");
    if (!trace) return;
    trace->flags |= DEBUG_WRITE_TO_CONSOLE;
    set_path_trace_sink(debug_default_path_trace_sink);
    path_trace();
}

// What was refused, under the line that says that loading failed. A
// one-file installer whose own package was refused says so and why; the
// package it then looked for beside the program is named only when there
// is one, refused as well. The refusals name paths: they are cleaned as a
// whole, as every console line is.
void print_load_refusal(DATABASE* db) {
    if (!appended_data_refusal.empty()) {
        char program[FOLDER_PATH_SIZE];
        FOLDER folder;
        get_program_location(&folder, program, sizeof program);
        console_print(("ERROR: the package appended to " + line_safe(internal_to_native(folder.get_path(program))) +
                       " was refused: " + line_safe(appended_data_refusal) + "\n")
                          .c_str());
        if (!db->data_folder.file_exists("installer.pkg")) return;
    }
    if (!db->load_refusal.empty()) console_print(("ERROR: " + line_safe(db->load_refusal) + "\n").c_str());
}

void interactive(DATABASE* db) {
    // Without a display the wizard could only wait where nobody sees it.
    if (host_display_missing()) {
        console_print("ERROR: no display to open the installer's window on; use -a to install without one\n");
        fatal_exit_with_status(1);
    }
    INSTALLER_WINDOW_HOOKS& h = installer_window_hooks;
    bool splash_window_open = false;
    bool unpacked = h.unpack_appended_data && h.unpack_appended_data(db, &splash_window_open);
    host_end_if_interrupted();
    if (!unpacked && h.show_start_picture) h.show_start_picture();

    if (!load_installation_package(db, "installer.pkg")) {
        print_load_refusal(db);
        if (h.close_graphics) h.close_graphics();
        message_box("No installation data found!", "Make sure you have got all required files.");
        fatal_exit("No installation data found!");
    }
    if (!h.open_wizard) {
        if (h.close_graphics) h.close_graphics();
        console_print("ERROR: the interactive installer is not available in this build; use -a to install "
                      "automatically\n");
        fatal_exit_with_status(1);
    }
    // A wizard without its fonts would show an empty licence to agree to.
    const std::string missing = h.missing_fonts ? h.missing_fonts(db) : std::string();
    if (!missing.empty()) {
        if (h.close_graphics) h.close_graphics();
        console_print(("ERROR: " + missing + "\n").c_str());
        fatal_exit_with_status(1);
    }
    h.open_wizard(db, splash_window_open);
}

} // namespace

namespace {

// The usage with the program's path as the console shows it.
void print_usage_naming(const std::string& shown_program) {
    std::string first = "Usage:\n\t";
    first += shown_program;
    first += " [-h] [-a] [-v] [-s filename] [-x filename] [-p filter] [-d filename1=filename2]\n\n";
    console_print(first.c_str());
    console_print("\t-h\t- Show help\n");
    console_print("\t-a\t- Automatic mode (non interactive)\n");
    console_print("\t-v\t- Be verbose\n");
    console_print("\t-s\t- Generate skin\n");
    console_print("\t-x\t- XML File\n");
    console_print("\t-p\t- Platform filter\n");
    console_print("\t-d\t- Diff files (used for patching)\n\n");
    console_print("\t-f\t- Force either 32bit or 64bit install\n\n");
}

} // namespace

void print_installer_usage(const char* program) {
    print_usage_naming(line_safe(internal_to_native(program ? program : "")));
}

INT_S32 installer_start_refusal(INT_S32 argc, char** argv) {
    const std::string refusal = system_path_refusal();
    if (refusal.empty()) return -1;
    // Only what was typed is looked at, and only for the usage: the
    // program's folder (vexo_args.txt) is not read.
    option_report_errors = 0;
    INT_S16 option;
    while ((option = get_option(argc, argv, INSTALLER_OPTIONS)) != -1 && option != '?') {
        if (option == 'h') break;
    }
    const bool help = option == 'h' || (option == -1 && option_index < argc && argv[option_index] &&
                                        strcmp(argv[option_index], "--help") == 0);
    if (help) {
        // As the system gives it: read as internal text it would name the
        // other folder.
        const char* program = program_file_path();
        print_usage_naming(line_safe(program ? program : ""));
        return 0;
    }
    console_print(("ERROR: " + refusal + "\n").c_str());
    return 1;
}

INT_S32 automatic_install(DATABASE* database) {
    console_print("Loading automatic pack...\n");
    if (!load_installation_package(database, "installer.pkg")) {
        console_print("ERROR: unable to load data\n");
        print_load_refusal(database);
        console_print("Done\n");
        return 1;
    }
    console_print("Packing data...\n");
    database->settings.page = PAGE_INSTALLING;
    install_step_counter = 0;
    install_stopped = 0;
    while (!install_step_done()) {
        INT_S32 before = install_step_counter;
        install_step(database, nullptr);
        // Ctrl-C or a closed terminal ends the run here: what is installed
        // stays, the file in hand is dropped, each line of the log is whole.
        host_end_if_interrupted();
        // A step that cannot start, or a destination that could not be made,
        // never moves on: nothing has been installed.
        if (install_stopped || install_step_counter == before) {
            console_print(install_destination_busy
                              ? "ERROR: another installer is installing into the destination\n"
                              : "ERROR: unable to prepare the destination\n");
            if (!install_destination_busy && !install_stop_reason.empty())
                console_print(("ERROR: " + install_stop_reason + "\n").c_str());
            console_print("Done\n");
            return 1;
        }
    }
    for (const std::string& line : install_failure_report()) console_print(line.c_str());
    console_print("Done\n");
    return install_error_count || install_log_failed ? 2 : 0;
}

INT_S32 (*installer_compile_skin)(DATABASE* database, const char* argument) = nullptr;

INT_S32 installer_main(INT_S32 count, char** vector) {
    DATABASE* db = &installer_database;
    FOLDER program_folder;
    bool automatic_mode = false;
    data_file_default_buffer_size = 1048576;
    db->temp_package = 0;

    INT_S16 option;
    while ((option = get_option(count, vector, INSTALLER_OPTIONS)) != -1) {
        switch (option) {
        case 'x':
            option_xml(db, option_argument, program_folder);
            break;
        case 's':
            if (!installer_compile_skin) {
                console_print("ERROR: skin compilation is not available in this build\n");
                fatal_exit_with_status(1);
            }
            fatal_exit_with_status(installer_compile_skin(db, option_argument));
        case 'd':
            fatal_exit_with_status(write_patch_description(db, option_argument));
        case 'p':
            set_platform_code(db, option_argument);
            break;
        case 'v':
            option_verbose();
            break;
        case 'a':
            automatic_mode = true;
            break;
        case 'h':
            print_installer_usage(vector && count > 0 ? vector[0] : "");
            fatal_exit(nullptr);
        default:
            // Only when the parser reports errors by its result.
            print_installer_usage(vector && count > 0 ? vector[0] : "");
            fatal_exit_with_status(1);
        }
    }

    // The options end at the first "--" argument; "--help" there asks for
    // the usage as "-h" does, which is what a newcomer types first.
    if (option_index < count && vector[option_index] && strcmp(vector[option_index], "--help") == 0) {
        print_installer_usage(vector[0]);
        fatal_exit(nullptr);
    }

    if (automatic_mode) {
        // A one-file installer installs from its own package, unpacked
        // without a window.
        bool unpacked = unpack_program_appended_data(db, nullptr, nullptr);
        host_end_if_interrupted();
        INT_S32 status = automatic_install(db);
        if (unpacked) {
            delete db->package;
            db->package = nullptr;
            db->data_folder.delete_file("installer.pkg");
        }
        fatal_exit_with_status(status);
    }
    interactive(db);
    return 0;
}

void app_spare_hook1() {}
void app_spare_hook2() {}
