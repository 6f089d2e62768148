/*
 * Builds what the file chooser lists, apart from its widgets. The top-level places are the drives,
 * then the home, documents and desktop folders. It also gives the chain of names from a folder up
 * to its root, and a folder's entries split into folders and files, filtered by mode and extension
 * and sorted by name. Each function that fills a vector clears it first, so a caller can reuse one
 * vector across refreshes. It also checks typed names and writes a name with its extension into a
 * fixed-size buffer.
 */
#include "dialogs/file_select_listing.h"

#include "host/host_paths.h"

#include <algorithm>
#include <cctype>
#include <cstring>

// Shown when file_select_name_is_component refuses a name; it lists exactly the cases that
// function rejects.
const char* const FILE_SELECT_BAD_NAME_TEXT =
    "A name must not be empty, \".\" or \"..\", nor hold \"/\" or \"\\\".";

void file_select_places(std::vector<FILE_SELECT_PLACE>* places) {
    places->clear();
    // A drive is skipped when it has no root text or a FOLDER cannot be set to it, so a place's
    // position need not equal its drive index.
    for (INT_S32 i = 0; i < drive_count(); ++i) {
        FILE_SELECT_PLACE p;
        const char* root = drive_root_text(i);
        if (!root || !p.folder.set_drive(i)) continue;
        p.caption = root;
        p.drive_kind = drive_type(i);
        places->push_back(p);
    }
    // The user's own folders stand where another system lists more drives.
    struct SPECIAL {
        const char* caption;
        INT_S32 kind; // 0 = home
    };
    // Kind 0 goes to host_home_folder, the others to host_folder_path. A folder whose lookup or
    // conversion fails is left out, so there may be fewer than three special places.
    static const SPECIAL specials[] = {
        {"Home", 0},
        {"Documents", HOST_FOLDER_DOCUMENTS},
        {"Desktop", HOST_FOLDER_DESKTOP},
    };
    for (const SPECIAL& s : specials) {
        std::string native;
        bool ok = s.kind == 0 ? host_home_folder(&native)
                              : host_folder_path(static_cast<HOST_FOLDER_KIND>(s.kind), false, &native);
        if (!ok) continue;
        FILE_SELECT_PLACE p;
        // The host's path is turned into the internal form before the FOLDER takes it.
        if (!p.folder.set_native(native_to_internal(native.c_str()).c_str())) continue;
        p.caption = s.caption;
        p.drive_kind = 0;
        places->push_back(p);
    }
}

void file_select_location_chain(const FOLDER& folder, std::vector<std::string>* names) {
    names->clear();
    // A copy, because parent() moves the folder it is called on and the caller's folder must stay
    // put.
    FOLDER copy = folder;
    // The current folder's name is pushed before climbing, so the shown folder comes first and the
    // root last; the loop ends when parent() fails at the root, after the root is pushed.
    for (;;) {
        const char* name = copy.get_name();
        // The root has no last component: it shows as the drive's text.
        names->push_back(name[0] ? name : copy.path);
        if (!copy.parent()) break;
    }
}

bool file_select_name_has_extension(const char* name, const char* extension) {
    // For name "a.txt" and extension ".txt", n=5 and e=4, so bytes 1..4 are compared and match. A
    // name shorter than the extension fails on n >= e before memcmp could read before its start.
    if (!extension || !extension[0]) return true;
    size_t n = strlen(name), e = strlen(extension);
    return n >= e && memcmp(name + n - e, extension, e) == 0;
}

namespace {

// Compares byte by byte after tolower; the unsigned char cast keeps tolower defined for bytes
// above 127. Names equal apart from case, such as "Readme" and "README", fall through to plain
// byte order, so the order has no ties between different names.
bool name_before(const FILE_SELECT_ENTRY& a, const FILE_SELECT_ENTRY& b) {
    const char* x = a.name.c_str();
    const char* y = b.name.c_str();
    for (;; ++x, ++y) {
        int cx = tolower(static_cast<unsigned char>(*x)), cy = tolower(static_cast<unsigned char>(*y));
        if (cx != cy) return cx < cy;
        // Equal lowered bytes that are the terminator mean both names ended together.
        if (!*x) break;
    }
    return a.name < b.name;
}

} // namespace

// Returns false only when the scan cannot be opened; both vectors are already empty by then.
bool file_select_list(const FOLDER& folder, INT_U8 mode, const char* extension, bool show_hidden,
                      std::vector<FILE_SELECT_ENTRY>* folders, std::vector<FILE_SELECT_ENTRY>* files) {
    folders->clear();
    files->clear();
    FOLDER_SCAN* scan = folder_scan_open(&folder, nullptr, show_hidden, MATCH_ENDS_WITH, false);
    if (!scan) return false;
    FOLDER_SCAN_ITEM item;
    while (folder_scan_next(scan, &item)) {
        FILE_SELECT_ENTRY e;
        e.name = item.name;
        e.info.is_folder = item.is_folder;
        e.info.hidden = item.hidden;
        e.info.mode = item.mode;
        e.info.size = item.size;
        e.info.modified = item.modified;
        // Folders are always listed, whatever the mode and extension. Files are listed only
        // outside folder mode and only when they pass the extension rule.
        if (item.is_folder) {
            folders->push_back(e);
        } else if (mode != FILE_SELECT_FOLDER && file_select_name_has_extension(item.name, extension)) {
            files->push_back(e);
        }
    }
    // The scan is closed once folder_scan_next reports no more items, before any sorting.
    folder_scan_close(scan);
    // The directory's own order is arbitrary here; the user reads a sorted list.
    std::stable_sort(folders->begin(), folders->end(), name_before);
    std::stable_sort(files->begin(), files->end(), name_before);
    return true;
}

bool file_select_name_is_component(const char* name) {
    // Null, empty, "." and ".." are refused first. After that, any slash or backslash anywhere
    // refuses the name, so "a/b" is false.
    if (!name || !name[0] || strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return false;
    return strpbrk(name, "/\\") == nullptr;
}

bool file_select_name_with_extension(const char* name, const char* extension, char* out, size_t out_size) {
    // out is emptied first, so every later failure leaves an empty string.
    if (!out || out_size == 0) return false;
    out[0] = 0;
    if (!name) name = "";
    // A null or empty extension counts as already present, so e stays 0 and strlen never sees a
    // null extension.
    bool append = !file_select_name_has_extension(name, extension);
    size_t n = strlen(name), e = append ? strlen(extension) : 0;
    // For "report" (6 bytes) and ".txt" (4 bytes), 11 bytes are needed; with out_size 10 the call
    // fails and out stays "".
    if (n + e + 1 > out_size) return false;
    memcpy(out, name, n);
    if (e) memcpy(out + n, extension, e);
    out[n + e] = 0;
    return true;
}
