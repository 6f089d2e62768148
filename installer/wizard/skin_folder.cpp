// Reading a skin from its folder tree.
#include "wizard/skin.h"

#include "controls/button.h"
#include "controls/dialog.h"
#include "controls/dialog_effect.h"
#include "engine/database.h"
#include "foundation/config_file.h"
#include "foundation/debug_stream.h"
#include "foundation/folder.h"
#include "foundation/stored_name.h"
#include "foundation/whole_file.h"
#include "wm/style_set.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The real path of a folder as the file system will open it: its escapes
// decoded, every link resolved. False when it does not exist or holds
// U+0000.
bool real_folder_path(const FOLDER& folder, std::string* real) {
    std::string native = stored_text_decoded(folder.path);
    // A decoded U+0000 would end the path early: no folder is named so.
    if (native.find('\0') != std::string::npos) return false;
    return resolved_native_path(native.c_str(), real);
}

class SKIN_READER {
public:
    explicit SKIN_READER(DATABASE* db) : db(db), config("", true) {}

    // One ".ss" file of the current folder into the style set.
    bool read(const char* file, WM_STYLE_SET* style) {
        config.init(file, true);
        // Pictures are loaded once the name is known to be safe.
        const INT_U8 auto_load = style_set_auto_load_images;
        style_set_auto_load_images = 0;
        bool ok = style->read_ss(&config, nullptr, nullptr, &folder);
        style_set_auto_load_images = auto_load;
        // The name becomes part of each picture's file name: it must stay a
        // plain name once decoded.
        if (style->image_filename && !stored_name_is_plain(style->image_filename)) {
            debug_stream_printf(&debug_installer, "Skin: picture name refused in %s\n", file);
            drop_pictures(style);
        }
        if (style->image_filename && !pictures_allowed(style->image_path)) {
            debug_stream_printf(&debug_installer,
                                "Skin: picture folder outside the program's folders refused in %s: %s\n", file,
                                style->image_path);
            drop_pictures(style);
        }
        if (style->image_filename && style_set_auto_load_images) style->load_images();
        return ok;
    }
    void into(const char* file, INT_S32 index) { read(file, db->style_set(index)); }
    // A default of the dialogs: their one-time set-up runs first so that it
    // cannot overwrite the skin later; the scratch set is copied whatever
    // the read gave.
    void into_default(const char* file, WM_STYLE_SET* target) {
        read(file, &scratch);
        init_dialog_style_sets();
        target->copy(scratch);
    }

    void drop_pictures(WM_STYLE_SET* style) {
        style->set_image_filename(nullptr);
        style->free_images();
        folder.get_portable_path(style->image_path);
    }

    // Pictures come from the program's own folder tree only: the program's
    // folder, its data folder and the skin itself. The folder is resolved as
    // the image cache will resolve it and judged by its real path, so
    // neither an escaped ".." nor a link reaches out of them.
    bool pictures_allowed(const char* image_path) const {
        FOLDER pictures("");
        std::string real;
        if (!folder_set_checked(&pictures, image_path, nullptr) || !real_folder_path(pictures, &real)) return false;
        for (const std::string& root : roots)
            if (native_path_within(root, real, false)) return true;
        return false;
    }

    // Where the walk starts, and the folders pictures may come from.
    bool start(const char* source, const FOLDER* data_folder) {
        if (!folder_set_checked(&folder, source, data_folder)) return false;
        std::string real;
        if (real_folder_path(folder, &real)) roots.push_back(real);
        for (const char* text : {"$APP", "$APPDATA"}) {
            FOLDER f("");
            if (folder_set_checked(&f, text, nullptr) && real_folder_path(f, &real)) roots.push_back(real);
        }
        return true;
    }
    bool enter(const char* name) { return folder.enter(name, false); }
    void leave() { folder.parent(); }

    DATABASE* db;
    FOLDER folder;
    std::vector<std::string> roots;
    CONFIG_FILE config;
    WM_STYLE_SET scratch;
};

} // namespace

void load_skin_folder(DATABASE* db, const char* source) {
    if (!db) return;
    if (!source) source = "";
    debug_stream_printf(&debug_installer, "Loading skin from: %s\n", source);
    memset(db->skin.path, 0, sizeof db->skin.path);
    strncpy(db->skin.path, source, sizeof db->skin.path - 1);

    SKIN_READER r(db);
    // A walk that stops short of the named folder would read another
    // folder's sub-folders as the skin.
    const bool found = *source && r.start(source, &db->data_folder);
    debug_stream_printf(&debug_installer, "Path set to: %s\n", r.folder.get_path());

    if (found) {
        if (r.enter("button")) {
            r.into_default("button.ss", &dialog_button_style);
            if (r.read("button_hints.ss", &r.scratch)) {
                button_hint_style.copy(r.scratch);
                button_hint_style_ready = 1;
            }
            r.into("menu_button.ss", SKIN_STYLE_MENU_BUTTON);
            r.leave();
        }
        if (r.enter("menu")) {
            r.into("menu_dropdown.ss", SKIN_STYLE_MENU_DROPDOWN);
            r.into("menu_item.ss", SKIN_STYLE_MENU_ITEM);
            r.into("menu_alt_item.ss", SKIN_STYLE_MENU_ALT_ITEM);
            r.leave();
        }
        if (r.enter("check_box")) {
            r.into("check_box.ss", SKIN_STYLE_CHECK_BOX);
            r.leave();
        }
        if (r.enter("progress_bar")) {
            r.into("progress_bar.ss", SKIN_STYLE_PROGRESS_BAR);
            r.into("progress_bar_script.ss", SKIN_STYLE_PROGRESS_TEXT);
            r.leave();
        }
        if (r.enter("dialog")) {
            r.into_default("background.ss", &dialog_background_style);
            r.into("text.ss", SKIN_STYLE_DIALOG_TEXT);
            r.into_default("title.ss", &dialog_title_style);
            r.leave();
        }
        if (r.enter("options")) {
            r.into("options.ss", SKIN_STYLE_OPTIONS);
            r.leave();
        }
        if (r.enter("text_win")) {
            r.into("scrollbar.ss", SKIN_STYLE_SCROLLBAR);
            r.into("text_title.ss", SKIN_STYLE_TEXT_TITLE);
            r.into("text.ss", SKIN_STYLE_TEXT);
            r.leave();
        }
        if (r.enter("title")) {
            r.into("title.ss", SKIN_STYLE_TITLE);
            r.leave();
        }
        if (r.enter("icons")) {
            for (INT_S32 i = 0; i < DATABASE_ICON_COUNT; ++i)
                db->icons[i].load(&r.folder, database_icon_names[i], -1, -1);
            r.leave();
        }
    }

    // The effect keeps what the file does not name; the rates are 0 unless named.
    PROGRESS_BAR_ANIMATION rates = {0, 0, 0};
    if (found) read_dialog_effects(&r.folder, &dialog_effect_defaults, &rates);
    db->progress_bar_animation_x_rate = rates.x_rate;
    db->progress_bar_animation_y_rate = rates.y_rate;
    db->progress_bar_animation_update_rate = rates.update_rate;
}
