// The file and folder chooser: a dialog that lets the user pick an existing
// file (mode 1), name a new or existing file (mode 2) or pick an existing
// folder (mode 3). From top to bottom: a header row with a message, the
// label "Location:" and the location menu (the shown folder, its parents up
// to the root, and "My Computer"); the entry grid (the ".." row, the
// folders, then the files; or the places of "My Computer": the drive "/"
// and the user's own folders); the name field; and the buttons "New Folder"
// at the left, cancel and accept at the right.
//
// The owner constructs it, calls start, adds it as a popup and, on the
// accept (1) or cancel (0) report through report_dialog_result, reads the
// choice with get_selection and closes it with remove. The chooser never
// closes itself. Navigation only sets rebuild; the lists are refilled at
// the next input pass.
//
// A typed name is one component of the shown folder: empty, ".", ".." and
// names holding a separator are refused with a message, never entered,
// created or reported.
#ifndef VEXO_FILE_SELECT_H
#define VEXO_FILE_SELECT_H

#include "controls/dialog.h"
#include "dialogs/file_select_listing.h"
#include "foundation/folder.h"
#include "foundation/vexo_string.h"
#include "graphics/image.h"
#include "wm/style_set.h"

#include <string>
#include <vector>

class WM_BUTTON;
class WM_GRID;
class WM_MENU;
class WM_SCRIPT;
class WM_TEXT_EDIT;

// Child event ids.
enum FILE_SELECT_EVENT : INT_S32 {
    FILE_SELECT_ACCEPT = 1,
    FILE_SELECT_CANCEL = 2,
    FILE_SELECT_NEW_FOLDER = 3, // the button, or the name dialog's result
    FILE_SELECT_UP = 4,         // n levels up; -1 = "My Computer"
    FILE_SELECT_DRIVE = 5,      // place n of "My Computer"
    FILE_SELECT_ENTER = 6,      // the folder of row n
    FILE_SELECT_FILE = 7,       // the file of row n
    FILE_SELECT_NAME = 8,       // the name field changed
};

const INT_S32 FILE_SELECT_DRIVE_KINDS = 10;

// Shared by every chooser, loaded from "$ICONDATA" when still empty (a skin
// may fill them first).
extern IMAGE file_select_drive_icons[FILE_SELECT_DRIVE_KINDS];
extern IMAGE file_select_parent_icon;
extern IMAGE file_select_file_icon;
extern IMAGE file_select_folder_icon;

// The chooser's construction values; null captions = "OK", "Cancel" and
// "New Folder".
struct WM_FILE_SELECT_SETTINGS {
    // -1 = centred.
    INT_S16 x = -1;
    INT_S16 y = -1;
    // -1 = 500 by 350.
    INT_S16 width = -1;
    INT_S16 height = -1;
    // a: the location button.
    WM_STYLE_SET* location_button_style = nullptr;
    // b: the location menu's items.
    WM_STYLE_SET* location_item_style = nullptr;
    // c: the name field.
    WM_STYLE_SET* name_style = nullptr;
    // d: the entry grid's cells; its visible byte shows the grid.
    WM_STYLE_SET* entry_cell_style = nullptr;
    // e: the entry grid's scroll bar.
    WM_STYLE_SET* scrollbar_style = nullptr;
    bool visible = true;
    WM_EVENT_CALLBACK callback = nullptr;
    PTR_INT_CAST id = 0;
    const char* accept_caption = nullptr;
    const char* cancel_caption = nullptr;
    const char* new_folder_caption = nullptr;
    // f, g: the location menu's background and alternate items; may be null.
    WM_STYLE_SET* menu_background_style = nullptr;
    WM_STYLE_SET* menu_alternative_style = nullptr;
};

class WM_FILE_SELECT : public WM_DIALOG {
public:
    INT_U8 mode = FILE_SELECT_NONE;
    FOLDER folder;
    // Required ending of file names; empty = any.
    VEXO_STRING extension;
    INT_U8 show_hidden = 0;
    INT_U8 at_drive_level = 0;
    VEXO_STRING my_computer_text;
    VEXO_STRING new_folder_title;
    VEXO_STRING new_folder_prompt;
    INT_U8 rebuild = 0;
    INT_S16 selected_row = -1;
    INT_S16 row_count = 0;
    // Open the folder-name dialog over the chooser instead of centred.
    INT_U8 entry_over_chooser = 0;
    // 0 keeps "New Folder" disabled in every mode (an owner's permission).
    INT_U8 new_folder_allowed = 1;
    // Children of the content area (or of the grids in it); not owned.
    WM_BUTTON* ok_button = nullptr;
    WM_BUTTON* cancel_button = nullptr;
    WM_BUTTON* new_folder_button = nullptr;
    WM_SCRIPT* message_label = nullptr;
    WM_SCRIPT* location_label = nullptr;
    WM_MENU* location_menu = nullptr;
    WM_TEXT_EDIT* name_field = nullptr;
    WM_GRID* header_grid = nullptr;
    WM_GRID* entry_grid = nullptr;
    // The name field's style, for the folder-name dialog.
    WM_STYLE_SET entry_style;
    // The message start gave; shown again after a refusal once the chooser
    // moves.
    VEXO_STRING message_text;
    // The open folder-name dialog; it is told when the chooser goes first.
    WM_DIALOG* new_folder_dialog = nullptr;
    // "My Computer" as last listed.
    std::vector<FILE_SELECT_PLACE> places;

    // Styles: a the location button, b its items, c the name field, d the
    // entry grid's cells (its visible byte shows the grid), e the grid's
    // scroll bar, f the menu's background, g its alternate items (f, g may
    // be null). Width -1 = 500, height -1 = 350, x or y -1 = centred; null
    // captions = "OK", "Cancel", "New Folder".
    WM_FILE_SELECT(INT_S16 x, INT_S16 y, INT_S16 w, INT_S16 h, WM_STYLE_SET* a, WM_STYLE_SET* b, WM_STYLE_SET* c,
                   WM_STYLE_SET* d, WM_STYLE_SET* e, bool is_visible, WM_EVENT_CALLBACK callback, PTR_INT_CAST id,
                   const char* accept_caption, const char* cancel_caption, const char* new_folder_caption,
                   WM_STYLE_SET* f, WM_STYLE_SET* g);
    // The styles a to e must be given.
    explicit WM_FILE_SELECT(const WM_FILE_SELECT_SETTINGS& settings);
    // 500 x 350 with styles made from the dialog's button style.
    WM_FILE_SELECT(INT_S16 x, INT_S16 y, bool is_visible, WM_EVENT_CALLBACK callback, PTR_INT_CAST id,
                   const char* accept_caption, const char* cancel_caption, const char* new_folder_caption);
    ~WM_FILE_SELECT() override;

    // Refills first when asked to, then the dialog's own input.
    int process_input() override;

    // One use: mode, start folder, default name and required extension
    // (null texts = empty). Requests a refill.
    void start(INT_U8 new_mode, const FOLDER* start_folder, const char* default_name, const char* required_extension);

    // The choice: the folder into out; in modes 1 and 2 the name (mode 2
    // with the extension added when missing) into name_out of name_size
    // bytes; mode 3 empties name_out and enters the named sub-folder when
    // there is one. False, with out and name_out untouched, in other modes;
    // false with name_out empty when the name is not one component or does
    // not fit.
    bool get_selection(FOLDER* out, char* name_out, size_t name_size);
    bool get_selection(FOLDER* out, std::string* name_out);

    // Copies the picture into drive icon kind (0 to 9) of every chooser.
    static void set_drive_icon(const IMAGE* source, INT_S32 kind);

    // Fills the location menu and the entry grid from the place shown.
    void refill();
    // Accept enabled by mode, place and name.
    void apply_accept_rule();
    // The new-folder dialog's answer: with accept and a good name the
    // folder is entered (made when missing) and the lists refilled; a bad
    // name is refused with a message.
    void finish_new_folder(const char* name, bool accepted);
    // Opens the folder-name dialog.
    void open_new_folder_dialog();
    // Shows a refusal in the message label until the next refill.
    void refuse(const char* text);
    // The name in row n's name cell; null when there is none.
    const char* row_name(INT_S16 row);
    // Highlights or clears one row of the entry grid.
    void set_row_selected(INT_S16 row, bool on);

private:
    void layout(const WM_FILE_SELECT_SETTINGS& settings);
    void fit_to_screen();
    INT_S16 add_header_grid(const WM_FILE_SELECT_SETTINGS& settings, INT_S16 content_width, INT_S16 gap);
    void empty_location_menu();
    void add_menu_item(const char* caption, INT_S32 levels);
    void add_entry(const FILE_SELECT_ENTRY& entry, bool is_folder);
};

// The callback of every child widget and of the folder-name dialog.
int file_select_event(WM_SCREEN_OBJECT* widget, PTR_INT_CAST id, void* user);
// The folder-name dialog's report (result in user): the chooser in its
// first click word finishes, and the dialog closes either way.
void file_select_new_folder_answer(WM_SCREEN_OBJECT* dialog, void* user);

#endif
