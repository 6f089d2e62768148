// The installation chooser: a full-screen file chooser page in which the
// user picks an installation's description file (".xml"). Its folder
// becomes the database's data folder, "installer.pkg" is loaded from there
// and the wizard fades in. The last folder and file are remembered in
// "settings.cfg" (engine/xml_chooser_settings.h). Nothing in the installer
// requests this page; builds that choose their installation at run time do.
#ifndef VEXO_XML_CHOOSER_H
#define VEXO_XML_CHOOSER_H

#include "wm/screen_object.h"

class WM_SYSTEM;

// Requests the chooser as the next page of the current screen.
bool add_xml_chooser_page(WM_SYSTEM* system);
// The page's build hook.
void xml_chooser_build(WM_SYSTEM* system);
// The chooser's owner callback: on a confirmed file, stores the choice,
// loads the package and starts the wizard (WM_RESULT_CROSS_FADE); the
// chooser stays open when the package does not load.
int xml_chooser_event(WM_SCREEN_OBJECT* chooser, PTR_INT_CAST id, void* user);

#endif
