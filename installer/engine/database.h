// The installation database: what the wizard looks like, what it says, what
// it installs, and the run's own state (open package, the user's choices).
// It loads itself from "database.bin" inside the package and saves itself in
// the same form (database_file.cpp).
//
// Names the wizard's texts use differently: show_initializing is
// skip_to_initialising, check_previous_install is patch.do_check,
// desktop_checked is desktop_size_warned, total_file_count is total_files,
// skin_path is skin.path, readme_lines / release_notes_lines are
// readme.lines / release_notes.lines, and style_set_image_source is
// style_set_image_flags.
#ifndef VEXO_DATABASE_H
#define VEXO_DATABASE_H

#include "common/vexo_types.h"
#include "foundation/data_device.h"
#include "foundation/folder.h"
#include "foundation/owned_text.h"
#include "foundation/vexo_string.h"
#include "graphics/image.h"
#include "platform/system_info.h"
#include "wm/style_set.h"

#include <string>

class PACKAGE;

const INT_S32 DATABASE_TEXT_SIZE = 1024;
const INT_S32 DATABASE_PATH_SIZE = 2048;
const INT_U8 DATABASE_VERSION = 18;
const INT_S32 DATABASE_STYLE_SET_COUNT = 14;
const INT_S32 DATABASE_ICON_COUNT = 24;

// Wizard pages (the settings' page field).
enum INSTALL_PAGE : INT_S32 {
    PAGE_INITIALIZING = 0,
    PAGE_ERROR_LOG = 1,
    PAGE_FIRST = 2,
    PAGE_SELECT_LANGUAGE = 3,
    PAGE_LICENCE = 4,
    PAGE_RELEASE_NOTES = 5,
    PAGE_INSTALL_TYPE = 6,
    PAGE_SELECT_OPTIONS = 7,
    PAGE_INSTALLING = 8,
    PAGE_README = 9,
    PAGE_COMPLETE = 10,
};

// The numbered texts of a language.
enum LANGUAGE_SLOT : INT_S32 {
    LANGUAGE_NAME = 0,
    LANGUAGE_TITLE,
    INSTALLER_TITLE,
    QUIT_TITLE,
    QUIT_MSG,
    QUIT_YES,
    QUIT_NO,
    PATH_ERROR_TITLE,
    PATH_ERROR_MSG,
    PATH_ERROR_BUTTON,
    COPY_ERROR_TITLE, // 10
    COPY_ERROR_MSG,
    COPY_ERROR_YES,
    COPY_ERROR_NO,
    FORWARD,
    FORWARD_HINT,
    PREVIOUS,
    PREVIOUS_HINT,
    AGREE,
    AGREE_HINT,
    DISAGREE, // 20
    DISAGREE_HINT,
    QUIT,
    QUIT_HINT,
    ABOUT,
    ABOUT_HINT,
    INSTALL,
    INSTALL_HINT,
    FINISH,
    FINISH_HINT,
    SELECT_LANGUAGE, // 30
    LICENCE_TITLE,
    README_TITLE,
    RELEASE_NOTES_TITLE,
    INSTALL_TYPE_TITLE,
    SELECT_OPTIONS_TITLE,
    SELECT_OPTIONS_LOCATION_QUESTION,
    SELECT_OPTIONS_USE_SYSTEM_PATHS,
    SELECT_OPTIONS_SHORTCUT_QUESTION,
    SELECT_OPTIONS_DESKTOP_SHORTCUT,
    SELECT_OPTIONS_MENU_SHORTCUT, // 40
    SELECT_OPTIONS_SYSPATHS_SELECTED,
    INSTALLING_TITLE,
    INSTALLING_STRING,
    INITIALIZING_STRING,
    INSTALLING_DESKTOP_SHORTCUT,
    INSTALLING_MENU_SHORTCUT,
    PACK_DATA_TITLE,
    PACK_LOG_TITLE,
    COMPLETE,
    OK_BUTTON, // 50
    CANCEL_BUTTON,
    NEW_FOLDER_BUTTON,
    SELECT_FOLDER_TITLE,
    SELECT_FOLDER_MSG,
    SELECT_FOLDER_MENU_TITLE,
    MY_COMPUTER,
    NEW_FOLDER_TITLE,
    NEW_FOLDER_MSG,
    CHECK_DESKTOP_FAILED_TITLE,
    CHECK_DESKTOP_FAILED, // 60
    PATCH_MSG,
    LANGUAGE_SLOT_COUNT
};

// The icons, with the base names the skin's "icons" folder holds them under
// (database_icon_names).
enum DATABASE_ICON : INT_S32 {
    ICON_FORW = 0,
    ICON_PREV,
    ICON_YES,
    ICON_NO,
    ICON_QUIT,
    ICON_ABOUT,
    ICON_FINISH,
    ICON_AGREE,
    ICON_DISAGREE,
    ICON_INSTALL,
    ICON_NEW_FOLDER,
    ICON_DISK,
    ICON_DISK_CDROM,
    ICON_DISK_FLOPPY,
    ICON_DISK_NETWORK,
    ICON_DISK_LINUX,
    ICON_DISK_UNIX,
    ICON_DISK_MAC,
    ICON_DISK_OS2,
    ICON_DISK_DOS,
    ICON_DISK_WINDOWS,
    ICON_PARENT_FOLDER,
    ICON_FILE,
    ICON_FOLDER,
};
extern const char* const database_icon_names[DATABASE_ICON_COUNT];

// A text of a file or shortcut record, held by its length: an installation
// of tens of thousands of files keeps only the bytes its texts have, and a
// long folder text is kept whole rather than cut to another folder's name.
class DATABASE_TEXT {
public:
    DATABASE_TEXT() = default;
    DATABASE_TEXT(const DATABASE_TEXT& other) { set(other.c_str(), other.length); }
    DATABASE_TEXT& operator=(const DATABASE_TEXT& other) {
        if (this != &other) set(other.c_str(), other.length);
        return *this;
    }
    ~DATABASE_TEXT() { text_free(text); }

    // Null is the empty text. False when memory ran out (the text is then empty).
    bool set(const char* value);
    bool set(const char* value, size_t size);
    const char* c_str() const { return text ? text : ""; }
    operator const char*() const { return c_str(); }
    size_t size() const { return length; }

private:
    char* text = nullptr;
    INT_U32 length = 0;
};

struct INSTALL_FILE {
    DATABASE_TEXT src_name;
    DATABASE_TEXT src_path_from_xml;
    DATABASE_TEXT dest_path_from_inst_loc;
    // Empty matches every platform.
    VEXO_STRING platform;
    DATABASE_TEXT dest_name;
    DATABASE_TEXT system_dest_path_from_inst_loc;
    INT_U8 stamp;
    INT_U8 switch_user;
    // 0 always replace, 1 when missing or older than build_stamp, 2 only when missing.
    INT_U8 overwrite;
    DATABASE_TEXT packed_name;

    INSTALL_FILE();
};

struct INSTALL_SHORTCUT {
    // 1 application, 2 web link, 3 text file.
    INT_U8 type;
    DATABASE_TEXT target_name;
    DATABASE_TEXT link_name;
    // Empty: a desktop shortcut.
    DATABASE_TEXT menu_folder;
    VEXO_STRING platform;
    DATABASE_TEXT arguments;
    DATABASE_TEXT path;
    DATABASE_TEXT system_path;
    DATABASE_TEXT extra_text;
    DATABASE_TEXT target_folder;
    DATABASE_TEXT system_target_folder;

    INSTALL_SHORTCUT();
};

struct INSTALLATION {
    DATABASE_TEXT name;
    DATABASE_TEXT default_path;
    INT_U8 allow_system_paths;
    // Owned (new[]); the count is the number of records held whole.
    INSTALL_FILE* files;
    INT_S16 file_count;
    INSTALL_SHORTCUT* shortcuts;
    INT_S16 shortcut_count;
    DATABASE_TEXT uninstaller_name;
    DATABASE_TEXT uninstaller_filename;
    DATABASE_TEXT uninstaller_path;
    DATABASE_TEXT uninstaller_syspath;
    // Not stored; set by package loading.
    INT_U8 has_desktop_shortcut;
    INT_U8 has_menu_shortcut;

    INSTALLATION();
    ~INSTALLATION();
    INSTALLATION(const INSTALLATION&) = delete;
    INSTALLATION& operator=(const INSTALLATION&) = delete;
};

struct LANGUAGE_ENTRY {
    char path[DATABASE_TEXT_SIZE];
    char filename[DATABASE_TEXT_SIZE];
};

struct LANGUAGE_TEXT_ENTRY {
    char path[DATABASE_TEXT_SIZE];
    char filename[DATABASE_TEXT_SIZE];
    INT_S16 lines;
};

struct INSTALL_LANGUAGE {
    char text[LANGUAGE_SLOT_COUNT][DATABASE_TEXT_SIZE];
    // One display name per installation (new[]); null without installations.
    char (*installation_names)[DATABASE_TEXT_SIZE];
    LANGUAGE_ENTRY licence;
    LANGUAGE_TEXT_ENTRY readme;
    LANGUAGE_TEXT_ENTRY release_notes;

    INSTALL_LANGUAGE();
    ~INSTALL_LANGUAGE();
    INSTALL_LANGUAGE(const INSTALL_LANGUAGE&) = delete;
    INSTALL_LANGUAGE& operator=(const INSTALL_LANGUAGE&) = delete;
};

// An installer program shipped with a patch.
struct INSTALLER_CLIENT {
    VEXO_STRING platform;
    FOLDER path;
    VEXO_STRING filename;
    VEXO_STRING destname;
    INT_U8 compress_data;

    INSTALLER_CLIENT();
};

struct INSTALL_SETTINGS {
    INT_S16 installation;
    INT_S16 language;
    INT_S32 page; // INSTALL_PAGE
};

struct DATABASE_WINDOW {
    INT_S16 width, height;
    INT_U8 fullscreen, show_bg_title;
};
struct DATABASE_DIALOG {
    INT_S16 x, y, width, height, button_gap;
    INT_U8 can_drag;
};
// EXIT, ERROR and ABOUT; -1 centres or takes the box's own default.
struct DATABASE_BOX {
    INT_S16 x, y, width, height;
    INT_U8 can_drag;
};
struct DATABASE_FILE_SELECT {
    INT_S16 x, y, width, height;
    INT_U8 new_folder_too, can_drag;
};
struct DATABASE_BACKGROUND {
    char path[DATABASE_TEXT_SIZE];
    char filename[DATABASE_TEXT_SIZE];
    INT_S32 speed; // ms; 0 shows background_image
    INT_S16 width, height, start_offset_ms;
};
struct DATABASE_LOG {
    char dest_path_from_inst_loc[DATABASE_TEXT_SIZE];
    char system_dest_path_from_inst_loc[DATABASE_TEXT_SIZE];
};
struct DATABASE_PATCH {
    char dest_path_from_inst_loc[DATABASE_TEXT_SIZE];
    char system_dest_path_from_inst_loc[DATABASE_TEXT_SIZE];
    INT_U8 do_check;
};
struct DATABASE_APPLICATION {
    char version[DATABASE_TEXT_SIZE];
    INT_S32 build_number;
    char app_string[DATABASE_TEXT_SIZE];
};
struct DATABASE_SIZE {
    INT_S16 width, height;
};
struct DATABASE_SKIN {
    char path[DATABASE_PATH_SIZE];
};

class DATABASE : public DATA_DEVICE_CLIENT {
public:
    INT_S32 database_number;
    INT_U8 show_frame_rate;
    INT_U8 show_filenames;
    INT_U8 show_filepaths;
    INT_S32 file_cache_sz;
    char default_language_name[DATABASE_TEXT_SIZE];
    DATABASE_WINDOW window;
    DATABASE_DIALOG dialog;
    DATABASE_BOX exit;
    DATABASE_BOX error;
    DATABASE_FILE_SELECT file_select;
    DATABASE_BOX about;
    DATABASE_BACKGROUND background;
    DATABASE_LOG log;
    DATABASE_PATCH patch;
    // The skin.
    WM_STYLE_SET title_style;
    WM_STYLE_SET dialog_text_style;
    WM_STYLE_SET options_style;
    WM_STYLE_SET list_row_style;
    WM_STYLE_SET text_win_title_style;
    WM_STYLE_SET text_win_text_style;
    WM_STYLE_SET scrollbar_style;
    WM_STYLE_SET check_box_style;
    WM_STYLE_SET progress_bar_style;
    WM_STYLE_SET progress_bar_script_style;
    WM_STYLE_SET menu_dropdown_style;
    WM_STYLE_SET menu_button_style;
    WM_STYLE_SET menu_item_style;
    WM_STYLE_SET menu_alt_item_style;
    IMAGE icons[DATABASE_ICON_COUNT];
    INT_S16 progress_bar_animation_x_rate;
    INT_S16 progress_bar_animation_y_rate;
    INT_S16 progress_bar_animation_update_rate;
    DATABASE_APPLICATION application;
    // Seconds since 1970.
    INT_S32 build_stamp;
    DATABASE_SIZE check_desktop_size;
    // Owned (new[]); counts are the number of records held whole.
    INSTALLATION* installations;
    INT_S16 installation_count;
    INSTALL_LANGUAGE* languages;
    INT_S16 language_count;
    IMAGE background_image;
    // Not owned; null unless a skin is read from a named file.
    char* skin_file_name;
    // Owned; null until package loading opens one.
    PACKAGE* package;
    INSTALL_SETTINGS settings;
    // Its three buffers belong to the database.
    SYS_INFO sys_info;
    INT_U8 skip_to_initialising;
    char install_path[DATABASE_PATH_SIZE];
    // Not stored: set when the user typed or chose install_path. A path the
    // package proposes must name a folder of the installation's own; one
    // the user chose is taken as given.
    INT_U8 install_path_chosen;
    // Not stored: why the last load of a package or its database was
    // refused, for the console; empty after a load that succeeded.
    std::string load_refusal;
    INT_S32 total_files;
    INT_U8 use_system_paths;
    INT_U8 desktop_shortcut;
    INT_U8 menu_shortcut;
    INT_U8 desktop_size_warned;
    // Owned records in an owned array (new[]).
    INSTALLER_CLIENT** installer_clients;
    INT_S16 installer_client_count;
    INT_U8 temp_package;
    char desktop_check_message[256];
    DATABASE_SKIN skin;
    INT_U8 platform_code;
    VEXO_STRING xml_name;
    FOLDER data_folder;

    DATABASE();
    ~DATABASE() override;
    DATABASE(const DATABASE&) = delete;
    DATABASE& operator=(const DATABASE&) = delete;

    // "database.bin" (database_file.cpp). A load that fails leaves only
    // records read whole, and the caller must not use the database.
    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;

    // The fourteen style sets in field order (0 title_style .. 13 menu_alt_item_style).
    WM_STYLE_SET* style_set(INT_S32 index);
};

// Every field back to its reset value, releasing every record.
void reset_database(DATABASE* database);

// The installer's logo; the first reset fills it with the built-in wide
// logo at a height of 60 pixels.
extern IMAGE installer_logo;
// The built-in wide logo; until the built-in pictures are linked in, null
// leaves the logo empty.
extern bool (*installer_logo_loader)(IMAGE& image);

extern DATABASE installer_database;

#endif
