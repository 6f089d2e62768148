// Filling a design's named lists from folder trees of font files (".ttf",
// ".otf"), style-set files (".ss") and config files (".cfg") of colours,
// pictures and constants.
#ifndef VEXO_PTM_IMPORTERS_H
#define VEXO_PTM_IMPORTERS_H

#include "common/vexo_types.h"

class FOLDER;
class WM_PTM_APP_INFO;

// The folder whose files are being imported; each scan sets and restores it.
extern FOLDER* ptm_import_folder;
// The last write_back given to import_style_sets.
extern INT_U8 ptm_import_write_back;

// Font lookup for reading ".ss" files: sorts the font list, then finds the
// entry by name; 255 when none has the name.
INT_S32 ptm_font_id_by_name(const char* font_name, void* app);

#endif
