// Where the wizard's forward and back navigation lead from the current page
// of the database's settings: pages with nothing to show for the current
// choices are skipped (one language, no licence or release notes for the
// chosen language, one installation type).
#ifndef VEXO_PAGE_FLOW_H
#define VEXO_PAGE_FLOW_H

#include "common/vexo_types.h"

class DATABASE;

// Page values outside PAGE_INITIALIZING..PAGE_COMPLETE lead to PAGE_FIRST.
INT_S32 next_page(DATABASE* database);
INT_S32 previous_page(DATABASE* database);
// 5 for value 1, else 0.
INT_S32 install_spare_hook(void* unused, INT_S32 value);

#endif
