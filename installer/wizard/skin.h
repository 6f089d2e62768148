// Skins: the wizard's look, authored as a folder tree and compiled into one
// skin file.
//
// Folder tree (every part optional; a missing part leaves its style set,
// icon or value as it was):
//   button/       button.ss (default dialog button style), button_hints.ss
//                 (button hint style, taken only when read whole),
//                 menu_button.ss
//   menu/         menu_dropdown.ss, menu_item.ss, menu_alt_item.ss
//   check_box/    check_box.ss
//   progress_bar/ progress_bar.ss, progress_bar_script.ss
//   dialog/       background.ss, text.ss, title.ss (the default dialog
//                 background and title styles come from background.ss and
//                 title.ss)
//   options/      options.ss
//   text_win/     scrollbar.ss, text_title.ss, text.ss
//   title/        title.ss
//   icons/        the 24 icons by their base names (database_icon_names),
//                 any picture format IMAGE::load takes
//   dialog_effects.cfg  the default dialog effect and the progress bar's
//                 three animation rates (controls/dialog_effect.h)
//
// Skin file: one byte-order byte (0 as written), then in the writer's order:
//   1  the global image cache (its saved list)
//   2  14 style-set records, in the database's stored order: check box,
//      progress bar, progress text, menu drop-down, menu button, menu item,
//      menu alternative item, dialog text, scroll bar, text title, text,
//      title, options, list row
//   3  24 raw image records, the icons in index order
//   4  4 style-set records: dialog background, dialog title, dialog button,
//      button hint
//   5  u16 effect flags, u32 open_delay, u32 display_delay, u8 dragging_alpha
//   6  i16 progress bar animation x rate, y rate, update rate
// No header, count or version of its own.
#ifndef VEXO_SKIN_H
#define VEXO_SKIN_H

#include "common/vexo_types.h"
#include "engine/appended_data.h"

class DATA_DEVICE;
class DATABASE;

// The database's style sets by the skin's indices (field order).
enum SKIN_STYLE : INT_S32 {
    SKIN_STYLE_TITLE = 0,
    SKIN_STYLE_DIALOG_TEXT,
    SKIN_STYLE_OPTIONS,
    SKIN_STYLE_GRID_SCROLLBAR,
    SKIN_STYLE_TEXT_TITLE,
    SKIN_STYLE_TEXT,
    SKIN_STYLE_SCROLLBAR,
    SKIN_STYLE_CHECK_BOX,
    SKIN_STYLE_PROGRESS_BAR,
    SKIN_STYLE_PROGRESS_TEXT,
    SKIN_STYLE_MENU_DROPDOWN,
    SKIN_STYLE_MENU_BUTTON,
    SKIN_STYLE_MENU_ITEM,
    SKIN_STYLE_MENU_ALT_ITEM,
    SKIN_STYLE_COUNT
};

const char* const SKIN_SOURCE_FOLDER = "$APPDATA/skin";

// Reads the tree named by source (folder text, resolved against the
// database's data folder) into the database and the dialog and button
// defaults. A source that does not name an existing folder is an empty
// skin. The three animation rates become 0 unless dialog_effects.cfg names
// them.
void load_skin_folder(DATABASE* database, const char* source);

// True when every part was written; the device's error flag tells the
// failure of the part that stopped it.
bool write_skin(DATABASE* database, DATA_DEVICE* device);
// Reads the block in the device's byte order. The database's parts (image
// cache, style sets, icons) are stored as they are read; the dialog and
// button defaults, the effect and the rates only once all of them were
// read, so a cut file leaves them as they were. False on any failure.
bool read_skin(DATABASE* database, DATA_DEVICE* device);

// Reads a skin block at appended_offset of the file the database's
// skin_file_name names ("folder/name", or a name in the program's folder),
// when appended_flags holds APPENDED_SKIN_FILE: a byte-order byte there,
// then the block. The result is read_skin's; false too when the flag is
// clear or the file cannot be opened.
bool read_skin_from_named_file(DATABASE* database, INT_U8 appended_flags, INT_S32 appended_offset);

// Option "-s": compiles SKIN_SOURCE_FOLDER into the file the argument names
// ("$HERE/" put in front unless it begins with '$'). The file is written
// whole through a temporary file, so an old one is replaced only by a
// complete skin. The exit status: 0 written, 1 not (with a line on the
// console).
INT_S32 compile_skin(DATABASE* database, const char* argument);

#endif
