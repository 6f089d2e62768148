/*
 * Builds a patch description from two installation packages. describe loads each package into a
 * database of its own and writes the first's settings. It then pairs the installations by index
 * and compares their file lists, including the bytes of each matching packed entry. Last it
 * appends the first's language texts. All output gathers in a PATCH_XML buffer and reaches the
 * disk only through commit, after every installation has been compared; any failure returns early,
 * before commit. report sends every step to the console, and attribute_text does all value
 * escaping, here and through escape_newlines.
 */
#include "engine/patch_writer.h"

#include "engine/database.h"
#include "engine/package_loading.h"
#include "foundation/data_file.h"
#include "foundation/file_system.h"
#include "foundation/folder.h"
#include "foundation/package.h"
#include "foundation/text_file.h"
#include "foundation/text_utils.h"
#include "foundation/whole_file.h"
#include "platform/os_services.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#if defined(__GNUC__)
// Lets GCC and Clang check the format strings of report and PATCH_XML::put against their
// arguments; other compilers get no check.
#define PRINTF_LIKE(f, a) __attribute__((format(printf, f, a)))
#else
#define PRINTF_LIKE(f, a)
#endif

namespace {

const char PATCH_FILE_NAME[] = "patch.xml";
// Files are compared a block at a time, straight from the two packages.
const INT_S32 COMPARE_BLOCK_SIZE = 1024;

// The element names of the language texts, by slot.
const char* const slot_names[LANGUAGE_SLOT_COUNT] = {
    "LANGUAGE_NAME",
    "LANGUAGE_TITLE",
    "INSTALLER_TITLE",
    "QUIT_TITLE",
    "QUIT_MSG",
    "QUIT_YES",
    "QUIT_NO",
    "PATH_ERROR_TITLE",
    "PATH_ERROR_MSG",
    "PATH_ERROR_BUTTON",
    "COPY_ERROR_TITLE",
    "COPY_ERROR_MSG",
    "COPY_ERROR_YES",
    "COPY_ERROR_NO",
    "FORWARD",
    "FORWARD_HINT",
    "PREVIOUS",
    "PREVIOUS_HINT",
    "AGREE",
    "AGREE_HINT",
    "DISAGREE",
    "DISAGREE_HINT",
    "QUIT",
    "QUIT_HINT",
    "ABOUT",
    "ABOUT_HINT",
    "INSTALL",
    "INSTALL_HINT",
    "FINISH",
    "FINISH_HINT",
    "SELECT_LANGUAGE",
    "LICENCE_TITLE",
    "README_TITLE",
    "RELEASE_NOTES_TITLE",
    "INSTALL_TYPE_TITLE",
    "SELECT_OPTIONS_TITLE",
    "SELECT_OPTIONS_LOCATION_QUESTION",
    "SELECT_OPTIONS_USE_SYSTEM_PATHS",
    "SELECT_OPTIONS_SHORTCUT_QUESTION",
    "SELECT_OPTIONS_DESKTOP_SHORTCUT",
    "SELECT_OPTIONS_MENU_SHORTCUT",
    "SELECT_OPTIONS_SYSPATHS_SELECTED",
    "INSTALLING_TITLE",
    "INSTALLING_STRING",
    "INITIALIZING_STRING",
    "INSTALLING_DESKTOP_SHORTCUT",
    "INSTALLING_MENU_SHORTCUT",
    "PACK_DATA_TITLE",
    "PACK_LOG_TITLE",
    "COMPLETE",
    "OK_BUTTON",
    "CANCEL_BUTTON",
    "NEW_FOLDER_BUTTON",
    "SELECT_FOLDER_TITLE",
    "SELECT_FOLDER_MSG",
    "SELECT_FOLDER_MENU_TITLE",
    "MY_COMPUTER",
    "NEW_FOLDER_TITLE",
    "NEW_FOLDER_MSG",
    "CHECK_DESKTOP_FAILED_TITLE",
    "CHECK_DESKTOP_FAILED",
    "PATCH_MSG",
};

// Formats like printf into one string through vformat_text, then prints it with a single console
// call.
PRINTF_LIKE(1, 2) void report(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat_text(format, args);
    va_end(args);
    console_print(text.c_str());
}

// Internal text (a package's names, the names given with -d) on the
// console: UTF-8, with nothing in it that acts on the terminal.
std::string console_text(const char* text) { return line_safe(internal_to_utf8(text)); }
// A file of an installation on the console: "<its folder>/<its name>".
std::string console_file(const INSTALL_FILE& f) {
    return console_text(f.src_path_from_xml.c_str()) + "/" + console_text(f.src_name.c_str());
}

const char* yes_no(INT_U8 flag) { return flag ? "yes" : "no"; }

// These are the characters XML 1.0 allows: tab, LF, CR and the listed ranges. Surrogates
// 0xD800–0xDFFF and 0xFFFE–0xFFFF fall outside them, and put_wide drops them.
bool xml_can_hold(INT_S32 code_point) {
    return code_point == 0x09 || code_point == 0x0A || code_point == 0x0D ||
           (code_point >= 0x20 && code_point <= 0xD7FF) || (code_point >= 0xE000 && code_point <= 0xFFFD) ||
           (code_point >= 0x10000 && code_point <= 0x10FFFF);
}

// An attribute value that any XML reader takes back unchanged (see the
// header). Plain bytes from 0x80 up stay as they are: the text file writes
// them as the characters they stand for.
std::string attribute_text(const char* text, bool in_comment) {
    std::string out;
    // A null text yields an empty value.
    if (!text) return out;
    auto put = [&](const char* piece) { out += piece; };
    // Handles one character below 0x100. The markup characters become entities. LF, CR and tab
    // become references, so a reader's attribute normalisation cannot turn them into spaces. Any
    // other control below 0x20 is dropped.
    auto put_plain = [&](unsigned char c) {
        switch (c) {
        case '&': put("&amp;"); return;
        case '<': put("&lt;"); return;
        case '>': put("&gt;"); return;
        case '"': put("&quot;"); return;
        case '\n': put("&#xA;"); return;
        case '\r': put("&#xD;"); return;
        case '\t': put("&#x9;"); return;
        default: break;
        }
        if (c < 0x20) return;
        // "--" may not appear inside a comment.
        if (in_comment && c == '-' && !out.empty() && out.back() == '-') {
            // In a comment, "a--b" comes out as "a-&#x2D;b". For "---", the third '-' follows ';',
            // so the result is "-&#x2D;-".
            put("&#x2D;");
            return;
        }
        out += static_cast<char>(c);
    };
    // Code points from 0x80 up that XML can hold become hex references, so 0x20AC is written
    // "&#x20AC;". Those it cannot hold produce nothing.
    auto put_wide = [&](INT_S32 code_point) {
        if (code_point < 0x80) {
            put_plain(static_cast<unsigned char>(code_point));
        } else if (xml_can_hold(code_point)) {
            char reference[16];
            snprintf(reference, sizeof reference, "&#x%X;", static_cast<unsigned>(code_point));
            put(reference);
        }
    };

    for (INT_U32 c : internal_text_characters(text)) {
        if (c < 0x100)
            put_plain(static_cast<unsigned char>(c));
        else
            put_wide(static_cast<INT_S32>(c));
    }
    return out;
}

// "patch.xml" while it is written: its text gathers in memory and the file
// is written whole at the end (UTF-8, CR LF line ends, as text files are),
// so a failed run leaves the earlier description as it was.
class PATCH_XML {
public:
    // Only records the folder and empties the buffer. Nothing touches the disk here, so the call
    // always returns true and no file exists until commit.
    bool create(const FOLDER& in_folder) {
        folder = in_folder;
        text.clear();
        return true;
    }

    // One or more whole lines; values are escaped by the caller.
    PRINTF_LIKE(2, 3) void put(const char* format, ...) {
        va_list args;
        va_start(args, format);
        text += vformat_text(format, args);
        va_end(args);
    }

    // Converts the internal text to UTF-8, puts a CR before each LF and writes the whole result in
    // one call. The file mode is 0666 less the process umask, so a umask of 022 gives 0644.
    bool commit() {
        std::string bytes;
        for (INT_U32 c : internal_text_characters(text.c_str())) {
            if (c == '\n') bytes += '\r';
            append_utf8(bytes, c);
        }
        return write_file_whole(&folder, PATCH_FILE_NAME, bytes.data(), bytes.size(),
                                static_cast<int>(0666 & ~current_umask()));
    }

private:
    // A copy of the first package's data folder; commit writes into it.
    FOLDER folder;
    std::string text;
};

// One value as written into the file.
std::string attr(const char* text) { return attribute_text(text, false); }

// Loads the package that name points to into the database. The folder part
// of the name must lead to an existing folder: a walk that stopped early
// would otherwise load a package of the same name from elsewhere.
bool load_package(DATABASE* database, const std::string& name, const FOLDER* base) {
    // A name that starts with a variable, such as "$TEMP/a.pkg", is used as given. Any other name
    // gets "$HERE/" in front, so "old/a.pkg" becomes "$HERE/old/a.pkg". An empty name becomes
    // "$HERE/" with an empty file name and fails below.
    std::string text = (name[0] == '$' ? "" : "$HERE/") + name;
    size_t cut = text.find_last_of("/\\");
    // A slash is missing only for a name like "$TEMP" that is a bare variable; it has no file
    // part, so loading fails.
    if (cut == std::string::npos) return false;
    std::string file_name = text.substr(cut + 1);
    if (file_name.empty()) return false;
    if (!database->data_folder.set(text.substr(0, cut).c_str(), false, base)) return false;
    return load_installation_package(database, file_name.c_str());
}

enum ENTRY_COMPARISON { ENTRIES_EQUAL, ENTRIES_DIFFER, ENTRIES_UNREADABLE };

// The two entries compared block by block, read straight from the packages
// (no copies in "$TEMP"). Entries are payload: they carry no byte-order
// byte, so every byte counts.
ENTRY_COMPARISON compare_entries(PACKAGE* package1, const char* name1, PACKAGE* package2, const char* name2) {
    // Entries of different size count as different without any read. Otherwise both readers
    // advance in step, one block at a time, until both return zero bytes.
    PACKAGE_ENTRY_READER a, b;
    if (!a.open(package1, name1)) {
        report("\t\tUnable to open file in db1 (%s)\n", console_text(name1).c_str());
        return ENTRIES_UNREADABLE;
    }
    if (!b.open(package2, name2)) {
        report("\t\tUnable to open file in db2 (%s)\n", console_text(name2).c_str());
        return ENTRIES_UNREADABLE;
    }
    if (a.size() != b.size()) return ENTRIES_DIFFER;
    INT_U8 block_a[COMPARE_BLOCK_SIZE];
    INT_U8 block_b[COMPARE_BLOCK_SIZE];
    INT_S64 total = 0;
    for (;;) {
        INT_S64 got_a = a.read(block_a, COMPARE_BLOCK_SIZE);
        if (got_a < 0) {
            report("\t\tUnable to read file in db1 (%s)\n", console_text(name1).c_str());
            return ENTRIES_UNREADABLE;
        }
        INT_S64 got_b = b.read(block_b, COMPARE_BLOCK_SIZE);
        if (got_b < 0) {
            report("\t\tUnable to read file in db2 (%s)\n", console_text(name2).c_str());
            return ENTRIES_UNREADABLE;
        }
        // A short read on one side only is treated as a difference, not as damage.
        if (got_a != got_b || memcmp(block_a, block_b, static_cast<size_t>(got_a)) != 0) return ENTRIES_DIFFER;
        total += got_a;
        // Both sides gave zero bytes, which ends the data; the empty blocks have already compared
        // equal.
        if (got_a == 0) break;
    }
    // A chain that ends before the entry's size is damage, not a match.
    if (total != static_cast<INT_S64>(a.size())) {
        report("\t\tUnable to read file in db1 (%s)\n", console_text(name1).c_str());
        return ENTRIES_UNREADABLE;
    }
    return ENTRIES_EQUAL;
}

// Two files are the same when all their names and paths, the platform and the three flags agree.
// Their content plays no part here; compare_entries checks it separately.
bool same_file(const INSTALL_FILE& a, const INSTALL_FILE& b) {
    return !strcmp(a.src_name, b.src_name) && !strcmp(a.src_path_from_xml, b.src_path_from_xml) &&
           !strcmp(a.dest_path_from_inst_loc, b.dest_path_from_inst_loc) &&
           !strcmp(a.platform.c_str(), b.platform.c_str()) && !strcmp(a.dest_name, b.dest_name) &&
           !strcmp(a.system_dest_path_from_inst_loc, b.system_dest_path_from_inst_loc) && a.stamp == b.stamp &&
           a.switch_user == b.switch_user && a.overwrite == b.overwrite;
}

// Everything same_file compares, as one key.
std::string file_key(const INSTALL_FILE& f) {
    // Each string is followed by a NUL, so "ab"+"c" and "a"+"bc" give different keys. The three
    // flags follow as one byte each. Keys only narrow the search; same_file still decides.
    std::string key;
    for (const char* part : {f.src_name.c_str(), f.src_path_from_xml.c_str(), f.dest_path_from_inst_loc.c_str(),
                             f.platform.c_str(), f.dest_name.c_str(), f.system_dest_path_from_inst_loc.c_str()}) {
        key += part;
        key += '\0';
    }
    key += static_cast<char>(f.stamp);
    key += static_cast<char>(f.switch_user);
    key += static_cast<char>(f.overwrite);
    return key;
}

void write_file_line(PATCH_XML& xml, const INSTALL_FILE& f, bool deleted) {
    // A deleted file is written inside an XML comment, so a parser ignores it. Its values are
    // escaped with in_comment set, so no "--" can end the comment early. Every line states
    // overwrite="always", whatever the file's own flag is.
    if (deleted) xml.put("\t\t<!-- Deleted files not supported\n");
    xml.put("\t\t<FILE platform=\"%s\" src_name=\"%s\" dest_name=\"%s\" src_path_from_xml=\"%s\" "
            "dest_path_from_inst_loc=\"%s\" system_dest_path_from_inst_loc=\"%s\" stamp=\"%s\" switch_user=\"%s\" "
            "overwrite=\"always\"/>\n",
            attribute_text(f.platform.c_str(), deleted).c_str(), attribute_text(f.src_name, deleted).c_str(),
            attribute_text(f.dest_name, deleted).c_str(), attribute_text(f.src_path_from_xml, deleted).c_str(),
            attribute_text(f.dest_path_from_inst_loc, deleted).c_str(),
            attribute_text(f.system_dest_path_from_inst_loc, deleted).c_str(), yes_no(f.stamp),
            yes_no(f.switch_user));
    if (deleted) xml.put("\t\t-->\n");
}

// Items up to the installer clients.
void write_settings(PATCH_XML& xml, DATABASE* first, DATABASE* second) {
    // Every value comes from the first database, with two exceptions. The skin path falls back to
    // the second's when the first has none. The installer clients come from the second database:
    // null clients are skipped, and paths are made portable against the second's data folder.
    DATABASE& d = *first;
    xml.put("<INSTALLER show_frame_rate=\"%s\" show_filenames=\"%s\" show_filepaths=\"%s\" file_cache_sz=\"%d\"  "
            "default_language_name=\"%s\">\n",
            yes_no(d.show_frame_rate), yes_no(d.show_filenames), yes_no(d.show_filepaths), d.file_cache_sz,
            attr(d.default_language_name).c_str());
    xml.put("\n");
    xml.put("\t<APPLICATION version=\"%s\" build_number=\"%d\" app_string=\"%s\"/>\n",
            attr(d.application.version).c_str(), d.application.build_number, attr(d.application.app_string).c_str());
    xml.put("\t<WINDOW width=\"%hd\" height=\"%hd\" fullscreen=\"%s\" show_bg_title=\"%s\"/>\n", d.window.width,
            d.window.height, yes_no(d.window.fullscreen), yes_no(d.window.show_bg_title));
    xml.put("\t<DIALOG x=\"%hd\" y=\"%hd\" width=\"%hd\" height=\"%hd\" button_gap=\"%hd\" can_drag=\"%s\"/>\n",
            d.dialog.x, d.dialog.y, d.dialog.width, d.dialog.height, d.dialog.button_gap, yes_no(d.dialog.can_drag));
    xml.put("\t<EXIT x=\"%hd\" y=\"%hd\" width=\"%hd\" height=\"%hd\" can_drag=\"%s\"/>\n", d.exit.x, d.exit.y,
            d.exit.width, d.exit.height, yes_no(d.exit.can_drag));
    xml.put("\t<ERROR x=\"%hd\" y=\"%hd\" width=\"%hd\" height=\"%hd\" can_drag=\"%s\"/>\n", d.error.x, d.error.y,
            d.error.width, d.error.height, yes_no(d.error.can_drag));
    xml.put("\t<FILE_SELECT x=\"%hd\" y=\"%hd\" width=\"%hd\" height=\"%hd\" new_folder_too=\"%s\" can_drag=\"%s\"/>\n",
            d.file_select.x, d.file_select.y, d.file_select.width, d.file_select.height,
            yes_no(d.file_select.new_folder_too), yes_no(d.file_select.can_drag));
    xml.put("\t<ABOUT x=\"%hd\" y=\"%hd\" width=\"%hd\" height=\"%hd\" can_drag=\"%s\"/>\n", d.about.x, d.about.y,
            d.about.width, d.about.height, yes_no(d.about.can_drag));
    xml.put("\t<BACKGROUND path=\"%s\" filename=\"%s\" speed=\"%d\" width=\"%hd\" height=\"%hd\" "
            "start_offset_ms=\"%hd\"/>\n",
            attr(d.background.path).c_str(), attr(d.background.filename).c_str(), d.background.speed,
            d.background.width, d.background.height, d.background.start_offset_ms);
    const char* skin = d.skin.path[0] ? d.skin.path : second->skin.path;
    xml.put("\t<SKIN path=\"%s\"/>\n", attr(skin).c_str());
    // The patch writes its log beside the patched installation's, and looks
    // for that installation's log where it wrote it.
    xml.put("\t<LOG dest_path_from_inst_loc=\"%s/patch\" system_dest_path_from_inst_loc=\"%s/patch\"/>\n",
            attr(d.log.dest_path_from_inst_loc).c_str(), attr(d.log.system_dest_path_from_inst_loc).c_str());
    xml.put("\t<PATCH dest_path_from_inst_loc=\"%s\" system_dest_path_from_inst_loc=\"%s\" do_check=\"yes\"/>\n",
            attr(d.log.dest_path_from_inst_loc).c_str(), attr(d.log.system_dest_path_from_inst_loc).c_str());
    xml.put("\t<CHECK_DESKTOP_SIZE width=\"%hd\" height=\"%hd\"/>\n", d.check_desktop_size.width,
            d.check_desktop_size.height);
    for (INT_S32 i = 0; i < second->installer_client_count; ++i) {
        const INSTALLER_CLIENT* client = second->installer_clients ? second->installer_clients[i] : nullptr;
        if (!client) continue;
        char path[FOLDER_PATH_SIZE];
        client->path.get_portable_path(path, &second->data_folder);
        xml.put("\t<INSTALLER_CLIENT path=\"%s\" filename=\"%s\" destname=\"%s\" platform=\"%s\" "
                "compress_data=\"%s\"/>\n",
                attr(path).c_str(), attr(client->filename.c_str()).c_str(), attr(client->destname.c_str()).c_str(),
                attr(client->platform.c_str()).c_str(), yes_no(client->compress_data));
    }
    xml.put("\n");
}

// The text of the first installation that differs where a patch cannot
// follow, or null.
const char* unpatchable_change(const INSTALLATION& a, const INSTALLATION& b) {
    // The fields are checked in this order, and only the first one that differs is named. File
    // lists are compared afterwards by the caller, and shortcuts are not compared at all.
    if (strcmp(a.name, b.name)) return "name";
    if (strcmp(a.default_path, b.default_path)) return "default_path";
    if (a.allow_system_paths != b.allow_system_paths) return "allow_system_paths";
    if (strcmp(a.uninstaller_name, b.uninstaller_name)) return "uninstaller_name";
    if (strcmp(a.uninstaller_filename, b.uninstaller_filename)) return "uninstaller_filename";
    if (strcmp(a.uninstaller_path, b.uninstaller_path)) return "uninstaller_path";
    if (strcmp(a.uninstaller_syspath, b.uninstaller_syspath)) return "uninstaller_syspath";
    return nullptr;
}

// Installations are paired by index. The opening element is written before the check, but a false
// return makes describe stop before commit, so the partial text is never written.
bool write_installation(PATCH_XML& xml, DATABASE* first, DATABASE* second, INT_S32 j) {
    const INSTALLATION& a = first->installations[j];
    const INSTALLATION& b = second->installations[j];
    report("Installation (%d)\n", j);
    xml.put("\t<INSTALLATION name=\"%s\" allow_system_paths=\"%s\" default_path=\"%s\">\n", attr(a.name).c_str(),
            yes_no(a.allow_system_paths), attr(a.default_path).c_str());
    xml.put("\n");

    if (const char* change = unpatchable_change(a, b)) {
        report("\tInstallation %s changed - not supported by patching system\n", change);
        return false;
    }
    report("\tShortcuts are ignored by patching system\n");

    INT_S32 count_b = b.files ? b.file_count : 0;
    INT_S32 count_a = a.files ? a.file_count : 0;
    // Holds one flag per file of the second installation, zeroed by the "()" in the new
    // expression. The array has at least one element, so a count of zero still allocates. A set
    // flag means that file was already paired.
    std::unique_ptr<INT_U8[]> matched(new (std::nothrow) INT_U8[count_b > 0 ? count_b : 1]());
    if (!matched) {
        report("\tUnable to create flags array\n");
        return false;
    }

    // The second installation's files by everything that makes two files
    // the same, each list in file order: the candidates a scan would meet.
    std::unordered_map<std::string, std::vector<INT_S32>> index;
    // Each key's list holds indices in ascending order, so the candidates are tried in file order.
    for (INT_S32 k = 0; k < count_b; ++k) index[file_key(b.files[k])].push_back(k);
    static const std::vector<INT_S32> none;

    // For each file of the first installation, candidates with the same key are tried in order.
    // The first one that same_file accepts and that has packed names on both sides is compared and
    // claimed.
    for (INT_S32 i = 0; i < count_a; ++i) {
        const INSTALL_FILE& fa = a.files[i];
        bool found = false;
        auto hit = index.find(file_key(fa));
        const std::vector<INT_S32>& candidates = hit == index.end() ? none : hit->second;
        for (size_t c = 0; c < candidates.size() && !found; ++c) {
            INT_S32 k = candidates[c];
            const INSTALL_FILE& fb = b.files[k];
            if (!same_file(fa, fb)) continue;
            // A first-package file matching a file already claimed means the first list holds
            // duplicates, and the whole description is abandoned.
            if (matched[k]) {
                report("\t\tFound same file twice! (%s)\n", console_file(fa).c_str());
                return false;
            }
            // A file without a packed entry cannot be compared, so the scan moves on to the next
            // candidate. If none remains, the file is listed as deleted below only when its own
            // packed name is set.
            if (!fa.packed_name[0]) {
                report("\t\tWarning: blank packed name in d1 (%s)\n", console_file(fa).c_str());
                continue;
            }
            if (!fb.packed_name[0]) {
                report("\t\tWarning: blank packed name in d2 (%s)\n", console_file(fb).c_str());
                continue;
            }
            ENTRY_COMPARISON result = compare_entries(first->package, fa.packed_name, second->package, fb.packed_name);
            if (result == ENTRIES_UNREADABLE) return false;
            // Only changed files are listed. An unchanged pair is still claimed, so the second
            // file is not reported as added.
            if (result == ENTRIES_DIFFER) {
                write_file_line(xml, fa, false);
                report("\t\tFile changed - %s\n", console_file(fa).c_str());
            }
            matched[k] = 1;
            found = true;
        }
        // A first-package file with no partner is written commented out. One without a packed name
        // is dropped without a report.
        if (!found && fa.packed_name[0]) {
            write_file_line(xml, fa, true);
            report("\t\tFile deleted - %s\n", console_file(fa).c_str());
        }
    }
    // Second-package files that nothing claimed are new, except those without a packed entry.
    // Example: the first holds a and b, the second holds b (changed) and c. Then b is written as
    // changed, a inside a comment as deleted, and c as added.
    for (INT_S32 k = 0; k < count_b; ++k) {
        const INSTALL_FILE& fb = b.files[k];
        if (matched[k] || !fb.packed_name[0]) continue;
        write_file_line(xml, fb, false);
        report("\t\tFile added - %s\n", console_file(fb).c_str());
    }
    xml.put("\n");
    xml.put("\t</INSTALLATION>\n");
    xml.put("\n");
    return true;
}

// Languages come from the first database only. The installation lines follow the first's
// installation count, and a language without an installation_names array gets an empty string for
// each.
void write_languages(PATCH_XML& xml, DATABASE* first) {
    for (INT_S32 l = 0; l < first->language_count; ++l) {
        const INSTALL_LANGUAGE& language = first->languages[l];
        xml.put("\t<LANGUAGE name=\"%s\">\n", attr(language.text[LANGUAGE_NAME]).c_str());
        xml.put("\n");
        for (INT_S32 slot = 1; slot < LANGUAGE_SLOT_COUNT; ++slot)
            xml.put("\t\t<%s string=\"%s\"/>\n", slot_names[slot], attr(language.text[slot]).c_str());
        xml.put("\n");
        for (INT_S32 j = 0; j < first->installation_count; ++j) {
            const char* shown = language.installation_names ? language.installation_names[j] : "";
            xml.put("\t\t<INSTALLATION name=\"%s\" string=\"%s\"/>\n", attr(first->installations[j].name).c_str(),
                    attr(shown).c_str());
        }
        xml.put("\n");
        xml.put("\t\t<LICENCE path=\"%s\" filename=\"%s\"/>\n", attr(language.licence.path).c_str(),
                attr(language.licence.filename).c_str());
        xml.put("\t\t<README path=\"%s\" filename=\"%s\" lines=\"%hd\"/>\n", attr(language.readme.path).c_str(),
                attr(language.readme.filename).c_str(), language.readme.lines);
        xml.put("\t\t<RELEASE_NOTES path=\"%s\" filename=\"%s\" lines=\"%hd\"/>\n",
                attr(language.release_notes.path).c_str(), attr(language.release_notes.filename).c_str(),
                language.release_notes.lines);
        xml.put("\n");
        xml.put("\t</LANGUAGE>\n");
        xml.put("\n");
    }
}

// The value is split at its first '=': everything after it, including any further '=', is the
// second name. The '@' to '$' step means "@TEMP/old.pkg=new.pkg" loads "$TEMP/old.pkg" and
// "$HERE/new.pkg".
bool describe(DATABASE* first, DATABASE* second, const FOLDER* base, const char* value) {
    if (!value) {
        report("Files not supplied\n");
        return false;
    }
    const char* equals = strchr(value, '=');
    if (!equals) {
        report("Second file was not supplied\n");
        return false;
    }
    std::string name1(value, static_cast<size_t>(equals - value));
    std::string name2(equals + 1);
    if (!name1.empty() && name1[0] == '@') name1[0] = '$';
    if (!name2.empty() && name2[0] == '@') name2[0] = '$';

    if (!load_package(first, name1, base)) {
        report("Failed to load first database\n");
        return false;
    }
    report("First database (%s) was loaded ok...\n", console_text(name1.c_str()).c_str());
    if (!load_package(second, name2, base)) {
        report("Failed to load second database\n");
        return false;
    }
    report("Second database (%s) was loaded ok...\n", console_text(name2.c_str()).c_str());

    PATCH_XML xml;
    // The description goes into the first package's folder, the one load_package resolved.
    if (!xml.create(first->data_folder)) {
        report("Failed to open patch file\n");
        return false;
    }
    write_settings(xml, first, second);
    // The settings are already in the buffer, but this return, like every failure, comes before
    // commit, so nothing reaches the disk.
    if (first->installation_count != second->installation_count) {
        report("Unable to patch, differences are too big (install_sz differ)\n");
        return false;
    }
    for (INT_S32 j = 0; j < first->installation_count; ++j)
        if (!write_installation(xml, first, second, j)) return false;
    write_languages(xml, first);
    xml.put("</INSTALLER>\n");
    if (!xml.commit()) {
        report("Failed to write patch file\n");
        return false;
    }
    report("\nDone\n-------------------------\n");
    return true;
}

} // namespace

// Each call overwrites the one static string. A returned pointer stays valid only until the next
// call, so two results cannot be passed together to one format call.
const char* escape_newlines(const char* text, bool in_comment) {
    static std::string work;
    work = attribute_text(text, in_comment);
    return work.c_str();
}

// Both databases are allocated fresh with nothrow new. If either allocation fails, the job returns
// 1 after the heading has been printed. Only the given database's data folder is used, as the base
// for relative names, and unique_ptr deletes both databases on return.
INT_S32 write_patch_description(DATABASE* database, const char* value) {
    std::unique_ptr<DATABASE> first(new (std::nothrow) DATABASE);
    std::unique_ptr<DATABASE> second(new (std::nothrow) DATABASE);
    console_print("Creating File Differences\n-------------------------\n\n");
    if (!first || !second) return 1;
    return describe(first.get(), second.get(), database ? &database->data_folder : nullptr, value) ? 0 : 1;
}
