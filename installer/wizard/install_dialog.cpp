#include "wizard/install_dialog.h"

#include "controls/button.h"
#include "controls/grid.h"
#include "controls/progress_bar.h"
#include "controls/script.h"

const DIALOG_EFFECT install_dialog_effect = {0, 0, 0, 255};
WM_GRID* install_option_grid = nullptr;
WM_BUTTON* install_location_button = nullptr;
WM_BUTTON* install_browse_button = nullptr;
const INT_S16 options_column_widths[4] = {2, 11, 1, 2};
