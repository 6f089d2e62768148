/*
 * Requesting the page hands the WM system xml_chooser_build as its build hook. The build places a
 * full-screen WM_FILE_SELECT, preset from the saved settings, as a popup of the current screen.
 * The chooser then reports to xml_chooser_event under XML_CHOOSER_ID. That callback stores the
 * chosen folder and name in installer_database and saves them. It then loads "installer.pkg", and
 * only when that load succeeds does it open the wizard window and close the chooser.
 */
#include "wizard/xml_chooser.h"

#include "controls/script.h"
#include "dialogs/file_select.h"
#include "engine/database.h"
#include "engine/package_loading.h"
#include "engine/xml_chooser_settings.h"
#include "wizard/installer_window.h"
#include "wm/wm_system.h"

#include <cstdint>
#include <string>

namespace {

// Passed to the chooser's constructor and checked first in the callback, so events carrying any
// other id are ignored.
const PTR_INT_CAST XML_CHOOSER_ID = 1;

} // namespace

bool add_xml_chooser_page(WM_SYSTEM* system) {
    if (!system) return false;
    // The page goes in at the current index, with the build hook and no other arguments.
    return system->request_page(system->current_index, xml_chooser_build, nullptr, nullptr, nullptr, 0, 0, nullptr);
}

void xml_chooser_build(WM_SYSTEM* system) {
    // Where the last choice was made, with its file preselected.
    FOLDER start;
    // One byte more for the terminator; sizeof name hands the reader the whole buffer.
    char name[FILE_SELECT_NAME_LENGTH + 1];
    // When no name was read, start() gets nullptr and preselects nothing, but the start folder is
    // still passed.
    bool has_name = xml_chooser_read_settings(&start, name, sizeof name);

    // The whole screen.
    IMAGE* screen = wm_screen();
    // With no screen, -1 goes in for both sizes.
    const INT_S16 w = screen ? screen->width : -1;
    const INT_S16 h = screen ? screen->height : -1;
    DATABASE& db = installer_database;
    WM_FILE_SELECT* chooser =
        new WM_FILE_SELECT(0, 0, w, h, &db.menu_button_style, &db.menu_dropdown_style, &db.dialog_text_style,
                           &db.dialog_text_style, &db.scrollbar_style, true, xml_chooser_event, XML_CHOOSER_ID,
                           "Open", nullptr, nullptr, &db.menu_item_style, &db.menu_alt_item_style);

    // Kept hidden while its mode, title and message are set, then shown once at the end.
    chooser->hide(false, true);
    chooser->start(FILE_SELECT_EXISTING_FILE, &start, has_name ? name : nullptr, ".xml");
    // Fixed in place and shown without an opening effect.
    chooser->draggable = 0;
    chooser->skip_effect = 1;
    chooser->effect.flags = 0;
    chooser->set_title("Select Installation Configuration");
    chooser->message_text.set("Select the XML configuration file.");
    // The label may not exist; the text is pushed to it only if it does.
    if (chooser->message_label) chooser->message_label->set_text(chooser->message_text.c_str(), false);
    chooser->show(true);
    WM_SCREEN_OBJECT* owner = system ? static_cast<WM_SCREEN_OBJECT*>(system->current_screen) : nullptr;
    // With no current screen there is no owner to hold the popup, so the chooser is deleted here.
    if (owner)
        owner->add_popup(chooser, false);
    else
        delete chooser;
}

int xml_chooser_event(WM_SCREEN_OBJECT* object, PTR_INT_CAST id, void* user) {
    // Only a confirmed file goes on.
    if (id != XML_CHOOSER_ID || reinterpret_cast<intptr_t>(user) == 0) return WM_RESULT_NONE;
    // The kind check guards the static_cast below.
    if (!object || !(object->kind_mask & WM_KIND_FILE_SELECT)) return WM_RESULT_NONE;
    WM_FILE_SELECT* chooser = static_cast<WM_FILE_SELECT*>(object);
    DATABASE& db = installer_database;

    // The file's folder is where the package lies.
    FOLDER folder;
    std::string name;
    // Without a selection the database keeps its previous folder and name.
    if (!chooser->get_selection(&folder, &name)) return WM_RESULT_NONE;
    db.data_folder = folder;
    db.xml_name.set(name.c_str());

    // Remembered even when the package does not load.
    xml_chooser_write_settings(folder, name.c_str());

    // On failure the chooser stays open for another pick, while data_folder, xml_name and the
    // settings already hold the new choice.
    if (!load_installation_package(&db, "installer.pkg")) return WM_RESULT_NONE;

    // The wizard's window and page, over which the chooser disappears.
    open_wizard_window(&db, true);
    // Set again so the close does not animate; the returned cross-fade makes the change.
    chooser->skip_effect = 1;
    chooser->close(true);
    return WM_RESULT_CROSS_FADE;
}
