// The chooser's pictures from the installation database: the package's
// drive, parent-folder, file and folder icons.
#ifndef VEXO_FILE_SELECT_ICONS_H
#define VEXO_FILE_SELECT_ICONS_H

class DATABASE;

// Icons ICON_DISK .. ICON_DISK_WINDOWS become the drive pictures 0 to 9,
// then ICON_PARENT_FOLDER, ICON_FILE and ICON_FOLDER the row pictures.
void copy_file_select_icons(DATABASE* database);

#endif
