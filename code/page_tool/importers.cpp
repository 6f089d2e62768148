#include "page_tool/importers.h"

#include "foundation/colour.h"
#include "foundation/config_file.h"
#include "foundation/file_system.h"
#include "foundation/folder.h"
#include "page_tool/app_info.h"
#include "page_tool/design_io.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

FOLDER* ptm_import_folder = nullptr;
INT_U8 ptm_import_write_back = 0;

namespace {

// Set while no font import is running: the call that finds it set is the
// outermost one and alone sorts and loads the list.
INT_U8 font_import_outermost = 1;

void progress() {
    if (ptm_progress_hook) ptm_progress_hook(ptm_progress_hook_data);
}

std::string portable_text(const FOLDER* folder) {
    char buffer[FOLDER_PATH_SIZE];
    folder->get_portable_path(buffer, nullptr);
    buffer[FOLDER_PATH_SIZE - 1] = '\0';
    return buffer;
}

// The folders the running walk is inside: the one being scanned and those
// above it. A sub-folder that leads back to one of them (a link to itself
// or to a parent) would never end, so it is not walked; any other folder
// is walked each time the tree reaches it.
std::vector<std::pair<INT_U64, INT_U64>> walk_path;

bool identity_of(const FOLDER& folder, std::pair<INT_U64, INT_U64>* out) {
    FOLDER_IDENTITY id;
    if (!folder_identity(&folder, &id)) return false;
    *out = {id.device, id.inode};
    return true;
}

bool leads_back(const FOLDER& folder) {
    std::pair<INT_U64, INT_U64> id;
    return !identity_of(folder, &id) || std::find(walk_path.begin(), walk_path.end(), id) != walk_path.end();
}

typedef void (WM_PTM_APP_INFO::*RECURSE)(FOLDER* folder);
typedef void (*FILE_STEP)(WM_PTM_APP_INFO* app, const FOLDER_SCAN_ITEM& item);

// One scan of the folder: sub-folders go to recurse (when given), files
// whose names end with the pattern to the step.
void scan_folder(WM_PTM_APP_INFO* app, FOLDER* folder, const char* pattern, RECURSE recurse, FILE_STEP step) {
    FOLDER* saved = ptm_import_folder;
    ptm_import_folder = folder;
    std::pair<INT_U64, INT_U64> id;
    const bool inside = identity_of(*folder, &id);
    if (inside) walk_path.push_back(id);
    FOLDER_SCAN* scan = folder_scan_open(folder, pattern, true, 0, false);
    if (scan) {
        FOLDER_SCAN_ITEM item;
        while (folder_scan_next(scan, &item)) {
            if (item.is_folder) {
                if (!recurse) continue;
                FOLDER sub(*folder);
                if (sub.enter(item.name, false) && !leads_back(sub)) (app->*recurse)(&sub);
            } else {
                step(app, item);
            }
        }
        folder_scan_close(scan);
    }
    if (inside) walk_path.pop_back();
    ptm_import_folder = saved;
}

// --- fonts ---

void font_step(WM_PTM_APP_INFO* app, const FOLDER_SCAN_ITEM& item) {
    progress();
    if (!app->add_font()) return;
    WM_PTM_FONT_INFO* font = app->fonts[app->font_count - 1];
    font->set_file_name(item.name);
    std::string name = item.name;
    name.erase(name.size() >= 4 ? name.size() - 4 : 0);
    font->set_name(name.c_str());
    font->set_folder(portable_text(ptm_import_folder).c_str());
}

// --- style sets ---

// The font name a style set is written with: the entry's name, which is
// what the reader looks up.
const char* font_name_by_id(INT_S32 font_id, void* user) {
    const WM_PTM_APP_INFO* app = static_cast<const WM_PTM_APP_INFO*>(user);
    const INT_U8 id = static_cast<INT_U8>(font_id);
    if (id == 255) return nullptr;  // no font: not the first unloaded entry
    for (INT_S32 i = 0; i < app->font_count; ++i) {
        if (app->fonts[i] && app->fonts[i]->font_id == id) return app->fonts[i]->name;
    }
    return nullptr;
}

// The style set in the writer's form, from nothing (entries the reader
// passed over are not kept), with paths relative to its own folder. The
// file is written whole, so the old one stays when anything fails.
bool write_back(WM_STYLE_SET* set, WM_PTM_APP_INFO* app, const FOLDER& folder, const char* name) {
    CONFIG_FILE config(name, true);
    config.start_empty();
    return set->write_ss(&config, font_name_by_id, app, &folder);
}

void style_set_step(WM_PTM_APP_INFO* app, const FOLDER_SCAN_ITEM& item) {
    CONFIG_FILE config(item.name, true);
    progress();
    if (!app->add_style_set()) return;
    WM_STYLE_SET* set = app->style_sets[app->style_set_count - 1];
    set->read_ss(&config, ptm_font_id_by_name, app, item.folder);
    if (ptm_import_write_back) write_back(set, app, *item.folder, item.name);
}

// --- config pairs ---

void colour_pair(const char* name, const char* value, PTR_INT_CAST) {
    WM_PTM_APP_INFO* app = ptm_app_info;
    if (!app || !app->add_colour()) return;
    WM_PTM_COLOUR_INFO* entry = app->colours[app->colour_count - 1];
    entry->set_name(name);
    colour_from_string(&entry->colour, value);
}

void image_pair(const char* name, const char* value, PTR_INT_CAST) {
    WM_PTM_APP_INFO* app = ptm_app_info;
    if (!app || !app->add_image()) return;
    WM_PTM_IMAGE_INFO* entry = app->images[app->image_count - 1];
    entry->set_name(name);
    entry->set_folder(portable_text(ptm_import_folder).c_str());
    entry->set_file_name(value);
    // A picture beside the ".cfg" file; a value that leaves the folder
    // fetches nothing.
    if (entry->file_name) entry->fetch();
}

void constant_pair(const char* name, const char* value, PTR_INT_CAST) {
    WM_PTM_APP_INFO* app = ptm_app_info;
    if (!app || !app->add_constant()) return;
    WM_PTM_CONSTANT_INFO* entry = app->constants[app->constant_count - 1];
    entry->set_name(name);
    entry->value.set_text(PARAMETER_VALUE, value);
}

template <CONFIG_ENTRY_FN PAIR>
void config_step(WM_PTM_APP_INFO* app, const FOLDER_SCAN_ITEM& item) {
    CONFIG_FILE config(item.name, true);
    progress();
    config.for_each(item.folder, PAIR, reinterpret_cast<PTR_INT_CAST>(app));
}

}  // namespace

INT_S32 ptm_font_id_by_name(const char* font_name, void* user) {
    WM_PTM_APP_INFO* app = static_cast<WM_PTM_APP_INFO*>(user);
    if (!app) return 255;
    app->sort_fonts();
    WM_PTM_FONT_INFO* font = app->find_font(font_name, nullptr);
    return font ? font->font_id : 255;
}

void WM_PTM_APP_INFO::import_fonts(FOLDER* folder) {
    const INT_U8 outermost = font_import_outermost;
    font_import_outermost = 0;
    if (folder) {
        scan_folder(this, folder, ".ttf", &WM_PTM_APP_INFO::import_fonts, font_step);
        scan_folder(this, folder, ".otf", nullptr, font_step);
    }
    font_import_outermost = outermost;
    if (!outermost) return;
    sort_fonts();
    for (INT_S32 i = 0; i < font_count; ++i) {
        if (fonts[i]) fonts[i]->load();
    }
}

void WM_PTM_APP_INFO::import_style_sets(FOLDER* folder, INT_U8 write_back_flag) {
    ptm_import_write_back = write_back_flag;
    if (folder) scan_folder(this, folder, ".ss", &WM_PTM_APP_INFO::import_style_sets_again, style_set_step);
}

void WM_PTM_APP_INFO::import_style_sets_again(FOLDER* folder) { import_style_sets(folder, ptm_import_write_back); }

void WM_PTM_APP_INFO::import_constants(FOLDER* folder) {
    if (folder) scan_folder(this, folder, ".cfg", &WM_PTM_APP_INFO::import_constants, config_step<constant_pair>);
}

void WM_PTM_APP_INFO::import_images(FOLDER* folder) {
    if (folder) scan_folder(this, folder, ".cfg", &WM_PTM_APP_INFO::import_images, config_step<image_pair>);
}

void WM_PTM_APP_INFO::import_colours(FOLDER* folder) {
    if (folder) scan_folder(this, folder, ".cfg", &WM_PTM_APP_INFO::import_colours, config_step<colour_pair>);
}
