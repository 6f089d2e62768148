/*
 * Copies the installation database's icons into the file chooser: one drive picture per kind, then
 * the parent-folder, file and folder pictures.
 */
#include "wizard/file_select_icons.h"

#include "dialogs/file_select.h"
#include "engine/database.h"

namespace {

void copy_icon(IMAGE* to, const IMAGE& from) {
    to->set_size(from.width, from.height);
    // An empty source only resizes the target; nothing is drawn.
    if (from.width > 0 && from.height > 0) to->blit(&from, 0, 0, 0, 0, from.width, from.height, 1);
}

} // namespace

void copy_file_select_icons(DATABASE* database) {
    if (!database) return;
    for (INT_S32 k = 0; k < FILE_SELECT_DRIVE_KINDS; ++k)
        WM_FILE_SELECT::set_drive_icon(&database->icons[ICON_DISK + k], k);
    copy_icon(&file_select_parent_icon, database->icons[ICON_PARENT_FOLDER]);
    copy_icon(&file_select_file_icon, database->icons[ICON_FILE]);
    copy_icon(&file_select_folder_icon, database->icons[ICON_FOLDER]);
}
