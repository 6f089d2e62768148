// "database.bin": the stored form of the database, version 18 written,
// versions 1 to 18 read. Items that a version lacks keep their reset values.
#include "engine/database.h"

#include "controls/button.h"
#include "controls/dialog.h"
#include "controls/dialog_effect.h"
#include "engine/page_flow.h"
#include "engine/platform_filter.h"
#include "graphics/image_cache.h"
#include "graphics/raw_image.h"
#include "foundation/text_utils.h"
#include "foundation/memory_device.h"

#include <climits>
#include <initializer_list>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Smallest stored sizes of the records, used to refuse counts that the rest
// of the file cannot hold before anything is allocated.
INT_S64 platform_size(INT_S32 v) { return v >= 16 ? 4 : 1; }
// Each text costs at least its 4-byte length. For version 18 this is 3*4 + 4 + 2*4 + 1 + 1 + 1 + 4
// = 31 bytes; for version 1 it is 3*4 + 1 + 2*4 + 1 + 4 = 26.
INT_S64 min_file_size(INT_S32 v) {
    return 3 * 4 + platform_size(v) + 2 * 4 + 1 + (v >= 18 ? 1 : 0) + (v >= 8 ? 1 : 0) + 4;
}
// One type byte, ten texts and the platform: 41 bytes from version 16, 38 before it.
INT_S64 min_shortcut_size(INT_S32 v) { return 1 + 3 * 4 + platform_size(v) + 6 * 4; }
// Name, allow_system_paths, the default path from version 7, two 16-bit counts, and four
// uninstaller texts from version 9: 29 bytes at version 18.
INT_S64 min_installation_size(INT_S32 v) { return 4 + 1 + (v >= 7 ? 4 : 0) + 2 + 2 + (v >= 9 ? 16 : 0); }
INT_S64 min_language_size(INT_S32 v, INT_S32 installations) {
    // The text counts follow slot_ranges range by range; at version 18 they add up to 62 slot
    // texts, every language slot.
    INT_S64 texts = 1 + (v >= 6 ? 1 : 0) + 5 + (v >= 17 ? 3 : 0) + 23 + (v >= 15 ? 1 : 0) + 9 + (v >= 3 ? 2 : 0) +
                    14 + (v >= 9 ? 2 : 0) + (v >= 14 ? 1 : 0);
    // Adds one name per installation plus the licence and readme texts and lines. Version 18 with
    // no installations needs 62*4 + 16 + 2 + 10 = 276 bytes.
    return texts * 4 + static_cast<INT_S64>(installations) * 4 + 4 * 4 + 2 + (v >= 15 ? 2 * 4 + 2 : 0);
}
// The folder is counted as 1 + FOLDER_PATH_SIZE bytes, the two strings by their length fields, and
// one byte for compress_data.
INT_S64 min_client_size(INT_S32 v) { return platform_size(v) + 1 + FOLDER_PATH_SIZE + 2 * 4 + 1; }

// A stored text as the console shows it: UTF-8, control characters as '?'.
std::string shown(const char* text) { return line_safe(internal_to_utf8(text)); }

// Reads the stored form field by field for one version. It bounds every length and count by the
// bytes left, reads straight from a memory device's bytes when it can, and keeps the first reason
// for a refusal.
class READER {
public:
    DATA_DEVICE& device;
    INT_S32 version = 0;
    // What is being read, and what was wrong with it: why a load was refused.
    std::string context = "the skin and settings";
    // Stays empty when a read failed without a refusal; get_from_data_device then reports "is cut
    // short or damaged".
    std::string problem;

    explicit READER(DATA_DEVICE& d) : device(d) {
        INT_S64 left = data_device_bytes_left(d);
        INT_S32 at = d.tell();
        // end is the absolute position where the data stops: at 10 with 90 left it is 100. It is
        // -1 when the device cannot tell either value.
        end = (left >= 0 && at >= 0) ? at + left : -1;
    }

    // What the device still holds; unlimited when it cannot tell.
    INT_S64 left() {
        // An unknown end lets every fits and count check pass.
        if (end < 0) return LLONG_MAX;
        INT_S32 at = device.tell();
        // A failed tell counts as nothing left, so any read of one byte or more is refused.
        return at < 0 ? 0 : end - at;
    }
    bool fits(INT_S64 bytes) {
        if (bytes <= left()) return true;
        return refuse(format_text("needs %lld bytes, more than the %lld left", static_cast<long long>(bytes),
                                  static_cast<long long>(left())));
    }
    // A count: not negative, and count records of at least record_size bytes
    // must fit in what is left.
    bool count(INT_S16& n, INT_S64 record_size, const char* what) {
        // A failed read returns false without a reason of its own.
        if (!device.read_int16(n)) return false;
        if (n < 0) return refuse(format_text("gives %d %s, outside the 0 to 32767 of its 16-bit count", n, what));
        // record_size is 64-bit, so the product cannot overflow: 1000 files at version 18 need
        // 31000 bytes.
        if (n * record_size <= left()) return true;
        return refuse(format_text("gives %d %s, more than the %lld bytes left can hold", n, what,
                                  static_cast<long long>(left())));
    }
    // False with the reason; the first reason stands.
    bool refuse(const std::string& why) {
        // Setting device.error makes the failure visible to callers that check only the device.
        if (problem.empty()) problem = why;
        device.error = 1;
        return false;
    }

    // When the memory device lacks the bytes, or there is no memory device, the device's own read
    // runs and reports any failure itself.
    bool u8(INT_U8& v) { return take(v) || device.read_uint8(v); }
    bool i16(INT_S16& v) { return take(v) || device.read_int16(v); }
    bool i32(INT_S32& v) { return take(v) || device.read_int32(v); }
    bool u16(INT_U16& v) { return take(v) || device.read_uint16(v); }
    bool u32(INT_U32& v) { return take(v) || device.read_uint32(v); }

    // A stored string into a fixed field: at most size - 1 characters are
    // kept, the rest is skipped.
    bool text(char* field, INT_S32 size) {
        INT_U32 length = 0;
        // fits runs before anything is read, so a length past what is left is refused, including
        // when the text would have been cut.
        if (!u32(length) || !fits(length)) return false;
        // For a stored length of 1500 in a 1024-byte field, 1023 characters are kept and the other
        // 477 are skipped in one chunk.
        INT_U32 keep = length < static_cast<INT_U32>(size - 1) ? length : static_cast<INT_U32>(size - 1);
        if (!exact(field, keep)) return false;
        field[keep] = 0;
        char skip[1024];
        // The skipped tail is read in chunks of at most 1024 bytes so that the reader stays in
        // step with the stored layout.
        for (INT_U32 rest = length - keep; rest > 0;) {
            INT_U32 chunk = rest < sizeof skip ? rest : static_cast<INT_U32>(sizeof skip);
            if (!exact(skip, chunk)) return false;
            rest -= chunk;
        }
        return true;
    }
    bool text(char (&field)[DATABASE_TEXT_SIZE]) { return text(field, DATABASE_TEXT_SIZE); }
    // A record's text is kept whole: a folder text cut short would name
    // another folder.
    bool text(DATABASE_TEXT& field) {
        INT_U32 length = 0;
        if (!u32(length) || !fits(length)) return false;
        // One buffer for every record text of the file.
        if (scratch.size() < length) scratch.resize(length);
        char* buffer = scratch.data();
        if (!exact(buffer, length)) return false;
        // set fails here only when memory runs out. The error is raised without a reason, so the
        // load is reported as cut short or damaged.
        if (!field.set(buffer, length)) {
            device.error = 1;
            return false;
        }
        return true;
    }

    bool string(VEXO_STRING& s) {
        INT_U32 length = 0;
        if (!u32(length) || !fits(length)) return false;
        // Reached only after fits, so when the end is known the allocation is bounded by the bytes
        // left.
        char* buffer = static_cast<char*>(malloc(static_cast<size_t>(length) + 1));
        if (!buffer) {
            device.error = 1;
            return false;
        }
        bool ok = exact(buffer, length);
        // On a failed read the buffer is cut to empty and s keeps its old value.
        buffer[ok ? length : 0] = 0;
        if (ok) s.set(buffer);
        free(buffer);
        return ok;
    }

    // Platform text from version 16, a platform code before.
    bool platform(VEXO_STRING& s) {
        if (version >= 16) return string(s);
        INT_U8 code = 0;
        if (!u8(code)) return false;
        // Versions before 16 store a one-byte code, which platform_code_name turns into its
        // platform text.
        s.set(platform_code_name(code));
        return true;
    }

    // Style sets and images read themselves through the device, outside the bounds checks and
    // memory path of this reader.
    bool style_set(WM_STYLE_SET& s) { return s.get_from_data_device(device); }
    bool image(IMAGE& i) { return i.get_from_data_device(device); }

private:
    // The absolute end of the data, or -1 when unknown.
    INT_S64 end;
    std::vector<char> scratch;
    // A database in memory is read straight from its bytes.
    MEMORY_DATA_DEVICE* memory = dynamic_cast<MEMORY_DATA_DEVICE*>(&device);

    // The n bytes at the memory device's position when all are there: false,
    // with nothing done, when not.
    const unsigned char* in_memory(size_t n) {
        // The position is checked against the size first, so the subtraction that follows cannot
        // wrap.
        if (!memory || memory->position >= memory->bytes.size() || memory->bytes.size() - memory->position < n)
            return nullptr;
        const unsigned char* at = memory->bytes.data() + memory->position;
        memory->position += n;
        device.error = 0;
        return at;
    }
    template <typename T>
    bool take(T& v) {
        // Nothing is consumed when the bytes are not all there, so the device's own read can still
        // try.
        const unsigned char* at = in_memory(sizeof v);
        if (!at) return false;
        memcpy(&v, at, sizeof v);
        // One-byte values are never swapped. On a swapped device the bytes 00 00 01 00 are first
        // read as 0x00010000 and come out as 256.
        if (device.swap_bytes) {
            if constexpr (sizeof v == 4) v = static_cast<T>(__builtin_bswap32(static_cast<INT_U32>(v)));
            if constexpr (sizeof v == 2) v = static_cast<T>(__builtin_bswap16(static_cast<INT_U16>(v)));
        }
        return true;
    }

    bool exact(void* buffer, INT_U32 n) {
        // A zero-length read succeeds without touching the buffer, which may then be null.
        if (n == 0) return true;
        if (const unsigned char* at = in_memory(n)) {
            memcpy(buffer, at, n);
            return true;
        }
        // A short device read sets device.error, which is what this returns.
        device.error = device.read(buffer, static_cast<INT_S32>(n)) != static_cast<INT_S32>(n);
        return !device.error;
    }
};

// Writes in the current layout. ok stays false after the first failed write, and every later write
// is skipped.
class WRITER {
public:
    DATA_DEVICE& device;
    bool ok = true;

    explicit WRITER(DATA_DEVICE& d) : device(d) {}

    void u8(INT_U8 v) { ok = ok && device.write_uint8(v); }
    void i16(INT_S16 v) { ok = ok && device.write_int16(v); }
    void u16(INT_U16 v) { ok = ok && device.write_uint16(v); }
    void i32(INT_S32 v) { ok = ok && device.write_int32(v); }
    void u32(INT_U32 v) { ok = ok && device.write_uint32(v); }
    void text(const char* t) { ok = ok && device.write_string(t); }
    void string(const VEXO_STRING& s) { ok = ok && device.write_string(s.c_str()); }
    void style_set(WM_STYLE_SET& s) { ok = ok && s.put_to_data_device(device); }
    void image(IMAGE& i) { ok = ok && i.put_to_data_device(device); }
    void client(DATA_DEVICE_CLIENT& c) { ok = ok && c.put_to_data_device(device); }
};

// The database's style sets in stored order.
WM_STYLE_SET* stored_style_set(DATABASE* db, INT_S32 i) {
    // This is the stored order, not field order: stored set 0 is check_box_style, while
    // DATABASE::style_set(0) is title_style. i must be 0 to 13.
    WM_STYLE_SET* sets[DATABASE_STYLE_SET_COUNT] = {
        &db->check_box_style,      &db->progress_bar_style,   &db->progress_bar_script_style,
        &db->menu_dropdown_style,  &db->menu_button_style,    &db->menu_item_style,
        &db->menu_alt_item_style,  &db->dialog_text_style,    &db->scrollbar_style,
        &db->text_win_title_style, &db->text_win_text_style,  &db->title_style,
        &db->options_style,        &db->list_row_style,
    };
    return sets[i];
}

WM_STYLE_SET* framework_style_set(INT_S32 i) {
    // The framework's dialog background, dialog title, dialog button and button hint sets; i must
    // be 0 to 3.
    WM_STYLE_SET* sets[4] = {&dialog_background_style, &dialog_title_style, &dialog_button_style, &button_hint_style};
    return sets[i];
}

// Language slots in stored order with the version that brought them.
struct SLOT_RANGE {
    INT_S32 first, last, from_version;
};
// The ranges follow stored order, not enum order: LANGUAGE_TITLE comes before LANGUAGE_NAME. The
// writer writes every range, because it always writes version 18.
const SLOT_RANGE slot_ranges[] = {
    {LANGUAGE_TITLE, LANGUAGE_TITLE, 1},
    {LANGUAGE_NAME, LANGUAGE_NAME, 6},
    {INSTALLER_TITLE, QUIT_NO, 1},
    {PATH_ERROR_TITLE, PATH_ERROR_BUTTON, 17},
    {COPY_ERROR_TITLE, README_TITLE, 1},
    {RELEASE_NOTES_TITLE, RELEASE_NOTES_TITLE, 15},
    {INSTALL_TYPE_TITLE, INSTALLING_TITLE, 1},
    {INSTALLING_STRING, INITIALIZING_STRING, 3},
    {INSTALLING_DESKTOP_SHORTCUT, NEW_FOLDER_MSG, 1},
    {CHECK_DESKTOP_FAILED_TITLE, CHECK_DESKTOP_FAILED, 9},
    {PATCH_MSG, PATCH_MSG, 14},
};

// switch_user is stored only from version 18 and overwrite from version 8; older files keep the
// constructor's 0.
bool read_file(READER& r, INSTALL_FILE& f) {
    const INT_S32 v = r.version;
    return r.text(f.src_name) && r.text(f.src_path_from_xml) && r.text(f.dest_path_from_inst_loc) &&
           r.platform(f.platform) && r.text(f.dest_name) && r.text(f.system_dest_path_from_inst_loc) &&
           r.u8(f.stamp) && (v < 18 || r.u8(f.switch_user)) && (v < 8 || r.u8(f.overwrite)) &&
           r.text(f.packed_name);
}

bool read_shortcut(READER& r, INSTALL_SHORTCUT& s) {
    return r.u8(s.type) && r.text(s.target_name) && r.text(s.link_name) && r.text(s.menu_folder) &&
           r.platform(s.platform) && r.text(s.arguments) && r.text(s.path) && r.text(s.system_path) &&
           r.text(s.extra_text) && r.text(s.target_folder) && r.text(s.system_target_folder);
}

bool read_installation(READER& r, INSTALLATION& in) {
    const INT_S32 v = r.version;
    if (!r.text(in.name)) return false;
    // Adds the name to the context, so later refusals read like 'installation 2 ("Full")'.
    r.context += " (\"" + shown(in.name.c_str()) + "\")";
    if (!r.u8(in.allow_system_paths)) return false;
    if (v >= 7 && !r.text(in.default_path)) return false;

    const std::string installation = r.context;
    INT_S16 n = 0;
    // n is reused for both counts, and each count is checked against what is left before its array
    // is allocated.
    if (!r.count(n, min_file_size(v), "files")) return false;
    in.files = new (std::nothrow) INSTALL_FILE[n];
    if (!in.files) return r.refuse("cannot be held in memory");
    for (INT_S16 i = 0; i < n; ++i) {
        r.context = format_text("file %d of %s", i + 1, installation.c_str());
        if (!read_file(r, in.files[i])) return false;
        // The count grows only after a whole record, so after a failure it counts just the records
        // read in full; the array is deleted either way.
        in.file_count = static_cast<INT_S16>(i + 1);
    }
    r.context = installation;
    if (!r.count(n, min_shortcut_size(v), "shortcuts")) return false;
    in.shortcuts = new (std::nothrow) INSTALL_SHORTCUT[n];
    if (!in.shortcuts) return r.refuse("cannot be held in memory");
    for (INT_S16 i = 0; i < n; ++i) {
        r.context = format_text("shortcut %d of %s", i + 1, installation.c_str());
        if (!read_shortcut(r, in.shortcuts[i])) return false;
        in.shortcut_count = static_cast<INT_S16>(i + 1);
    }
    r.context = "the uninstaller of " + installation;
    // Files before version 9 have no uninstaller texts, and these stay empty.
    if (v >= 9) {
        return r.text(in.uninstaller_name) && r.text(in.uninstaller_filename) && r.text(in.uninstaller_path) &&
               r.text(in.uninstaller_syspath);
    }
    return true;
}

bool read_language(READER& r, INSTALL_LANGUAGE& l, INT_S16 installations) {
    const INT_S32 v = r.version;
    for (const SLOT_RANGE& range : slot_ranges) {
        if (v < range.from_version) continue;
        for (INT_S32 s = range.first; s <= range.last; ++s)
            if (!r.text(l.text[s])) return false;
    }
    // Before version 6 there is no stored name, so the title doubles as the language name.
    if (v < 6) memcpy(l.text[LANGUAGE_NAME], l.text[LANGUAGE_TITLE], DATABASE_TEXT_SIZE);
    if (installations > 0) {
        // Each installation name costs at least its 4-byte length field.
        if (!r.fits(installations * 4)) return false;
        l.installation_names = new (std::nothrow) char[installations][DATABASE_TEXT_SIZE];
        // Running out of memory here gives no reason, so the load is reported as cut short or
        // damaged.
        if (!l.installation_names) return false;
        // Zeroed so that names a failed read never reached are empty strings.
        memset(l.installation_names, 0, static_cast<size_t>(installations) * DATABASE_TEXT_SIZE);
        for (INT_S16 i = 0; i < installations; ++i)
            if (!r.text(l.installation_names[i])) return false;
    }
    if (!r.text(l.licence.path) || !r.text(l.licence.filename) || !r.text(l.readme.path) ||
        !r.text(l.readme.filename) || !r.i16(l.readme.lines))
        return false;
    if (v >= 15) {
        return r.text(l.release_notes.path) && r.text(l.release_notes.filename) && r.i16(l.release_notes.lines);
    }
    return true;
}

bool read_client(READER& r, INSTALLER_CLIENT& c) {
    // The folder reads its own stored form from the device.
    return r.platform(c.platform) && c.path.get_from_data_device(r.device) && r.string(c.filename) &&
           r.string(c.destname) && r.u8(c.compress_data);
}

// The format version, which gates every later field.
bool read_version(READER& r) {
    INT_U8 version = 0;
    if (!r.u8(version)) return false;
    // Nothing was ever written below 1; a newer layout cannot be guessed.
    if (version < 1 || version > DATABASE_VERSION) {
        r.context = "the format version";
        return r.refuse(format_text("is %d; this installer reads 1 to %d", version, DATABASE_VERSION));
    }
    r.version = version;
    return true;
}

// The image cache, the background picture and the general switches.
bool read_general(READER& r, DATABASE* db) {
    const INT_S32 v = r.version;
    // The image cache read here is the global one shared by the whole program, not a part of this
    // database.
    if (!global_image_cache.get_from_data_device(r.device)) return false;
    if (!r.image(db->background_image)) return false;
    // Fields newer than the file's version are skipped and keep their reset values, such as
    // database_number before version 10.
    if (v >= 10 && !r.i32(db->database_number)) return false;
    if (!r.u8(db->show_frame_rate)) return false;
    if (v >= 2 && !r.u8(db->show_filenames)) return false;
    if (v >= 3 && !r.u8(db->show_filepaths)) return false;
    return r.i32(db->file_cache_sz) && r.text(db->default_language_name);
}

// The window, the dialog and the boxes; versions before 4 hold only the
// sizes of the exit and error boxes.
bool read_window_and_boxes(READER& r, DATABASE* db) {
    if (!r.i16(db->window.width) || !r.i16(db->window.height) || !r.u8(db->window.fullscreen) ||
        !r.u8(db->window.show_bg_title))
        return false;
    if (!r.i16(db->dialog.x) || !r.i16(db->dialog.y) || !r.i16(db->dialog.width) || !r.i16(db->dialog.height) ||
        !r.i16(db->dialog.button_gap))
        return false;
    // Before version 4 only the exit and error sizes are stored. Their x and y stay -1, and the
    // file selector and about box keep their reset values.
    if (r.version < 4) {
        return r.i16(db->exit.width) && r.i16(db->exit.height) && r.i16(db->error.width) && r.i16(db->error.height);
    }
    DATABASE_BOX* boxes[2] = {&db->exit, &db->error};
    if (!r.u8(db->dialog.can_drag)) return false;
    for (DATABASE_BOX* b : boxes)
        if (!r.i16(b->x) || !r.i16(b->y) || !r.i16(b->width) || !r.i16(b->height) || !r.u8(b->can_drag))
            return false;
    DATABASE_FILE_SELECT& f = db->file_select;
    if (!r.i16(f.x) || !r.i16(f.y) || !r.i16(f.width) || !r.i16(f.height) || !r.u8(f.new_folder_too) ||
        !r.u8(f.can_drag))
        return false;
    DATABASE_BOX& a = db->about;
    return r.i16(a.x) && r.i16(a.y) && r.i16(a.width) && r.i16(a.height) && r.u8(a.can_drag);
}

// The background animation, and where the log and the patch check go.
bool read_background_and_paths(READER& r, DATABASE* db) {
    if (!r.text(db->background.path) || !r.text(db->background.filename) || !r.i32(db->background.speed) ||
        !r.i16(db->background.width) || !r.i16(db->background.height) || !r.i16(db->background.start_offset_ms))
        return false;
    if (!r.text(db->log.dest_path_from_inst_loc) || !r.text(db->log.system_dest_path_from_inst_loc)) return false;
    // The patch check fields exist from version 13.
    return r.version < 13 || (r.text(db->patch.dest_path_from_inst_loc) &&
                              r.text(db->patch.system_dest_path_from_inst_loc) && r.u8(db->patch.do_check));
}

// The style sets, icons and effects of the skin, the framework's own
// dialog style sets among them.
bool read_skin(READER& r, DATABASE* db, WM_STYLE_SET& local) {
    const INT_S32 v = r.version;
    for (INT_S32 i = 0; i < DATABASE_STYLE_SET_COUNT; ++i)
        if (!r.style_set(*stored_style_set(db, i))) return false;
    for (IMAGE& icon : db->icons)
        if (!r.image(icon)) return false;
    for (INT_S32 i = 0; i < 4; ++i) {
        if (!r.style_set(local)) return false;
        // The one-time defaults must run before the copy, never after it.
        if (i < 3) init_dialog_style_sets();
        // The framework sets are global, so loading a database changes the look of every dialog.
        framework_style_set(i)->copy(local);
    }
    // Set after the copies, including the hint set copied in the last pass of the loop.
    button_hint_style_ready = 1;

    if (v >= 4) {
        // Read into a copy and stored only after all four fields arrive, so a cut-short read
        // leaves the defaults as they were.
        DIALOG_EFFECT e = dialog_effect_defaults;
        if (!r.u16(e.flags) || !r.i32(e.open_delay) || !r.i32(e.display_delay) || !r.u8(e.dragging_alpha))
            return false;
        dialog_effect_defaults = e;
    }
    // The progress bar animation rates exist from version 5.
    return v < 5 || (r.i16(db->progress_bar_animation_x_rate) && r.i16(db->progress_bar_animation_y_rate) &&
                     r.i16(db->progress_bar_animation_update_rate));
}

bool read_application(READER& r, DATABASE* db) {
    const INT_S32 v = r.version;
    // The reads before this keep the reader's starting context, "the skin and settings".
    r.context = "the application settings";
    if (!r.text(db->application.version) || !r.i32(db->application.build_number) ||
        !r.text(db->application.app_string))
        return false;
    // Before version 8 the build stamp stays at the reset time.
    if (v >= 8 && !r.i32(db->build_stamp)) return false;
    return v < 9 || (r.i16(db->check_desktop_size.width) && r.i16(db->check_desktop_size.height));
}

bool read_installations(READER& r, DATABASE* db) {
    INT_S16 n = 0;
    r.context = "the database";
    if (!r.count(n, min_installation_size(r.version), "installations")) return false;
    // With no installations the pointer stays null and the count 0.
    if (n == 0) return true;
    // Every record is made before reading, so a failed load still deletes whole constructed
    // records.
    db->installations = new (std::nothrow) INSTALLATION[n];
    if (!db->installations) return r.refuse("cannot hold its installations in memory");
    for (INT_S16 i = 0; i < n; ++i) {
        r.context = format_text("installation %d", i + 1);
        if (!read_installation(r, db->installations[i])) return false;
        db->installation_count = static_cast<INT_S16>(i + 1);
    }
    return true;
}

// The languages; the one named as the default becomes the chosen one.
bool read_languages(READER& r, DATABASE* db) {
    INT_S16 m = 0;
    r.context = "the database";
    // The minimum language size depends on installation_count, which is why installations must be
    // read first.
    if (!r.count(m, min_language_size(r.version, db->installation_count), "languages")) return false;
    if (m == 0) return true;
    db->languages = new (std::nothrow) INSTALL_LANGUAGE[m];
    if (!db->languages) return r.refuse("cannot hold its languages in memory");
    for (INT_S16 i = 0; i < m; ++i) {
        r.context = format_text("language %d", i + 1);
        if (!read_language(r, db->languages[i], db->installation_count)) return false;
        db->language_count = static_cast<INT_S16>(i + 1);
        // A later language with the same name overrides an earlier one; when none matches,
        // settings.language keeps the reset's 0.
        if (strcmp(db->languages[i].text[LANGUAGE_NAME], db->default_language_name) == 0)
            db->settings.language = i;
    }
    return true;
}

// The skin path and, from version 12, the installer clients.
bool read_skin_path_and_clients(READER& r, DATABASE* db) {
    const INT_S32 v = r.version;
    r.context = "the skin path";
    // The skin path exists from version 11 and is read into its 2048-byte field, longer paths
    // being cut.
    if (v >= 11 && !r.text(db->skin.path, DATABASE_PATH_SIZE)) return false;
    if (v < 12) return true;
    INT_S16 k = 0;
    r.context = "the database";
    if (!r.count(k, min_client_size(v), "installer clients")) return false;
    // At least one slot is allocated even for zero clients, and all slots start null.
    // reset_database deletes only the first installer_client_count slots and then the array.
    db->installer_clients = new (std::nothrow) INSTALLER_CLIENT*[k > 0 ? k : 1]();
    if (!db->installer_clients) return false;
    for (INT_S16 i = 0; i < k; ++i) {
        r.context = format_text("installer client %d", i + 1);
        INSTALLER_CLIENT* c = new (std::nothrow) INSTALLER_CLIENT;
        if (!c) return false;
        // A client that fails to read is deleted here, since it is not yet in the array.
        if (!read_client(r, *c)) {
            delete c;
            return false;
        }
        db->installer_clients[i] = c;
        db->installer_client_count = static_cast<INT_S16>(i + 1);
    }
    return true;
}

bool read_database(READER& r, DATABASE* db, WM_STYLE_SET& local) {
    // Runs in stored order and stops at the first failure, leaving context at the part that
    // failed.
    return read_version(r) && read_general(r, db) && read_window_and_boxes(r, db) &&
           read_background_and_paths(r, db) && read_skin(r, db, local) && read_application(r, db) &&
           read_installations(r, db) && read_languages(r, db) && read_skin_path_and_clients(r, db);
}

} // namespace

bool DATABASE::get_from_data_device(DATA_DEVICE& device) {
    WM_STYLE_SET local;
    // Resetting first gives the fields a version lacks their reset values and releases the records
    // of any earlier load.
    reset_database(this);
    load_refusal.clear();
    READER reader(device);
    if (!read_database(reader, this, local)) {
        if (!device.error) device.error = 1;
        // For example, "the format version is 19; this installer reads 1 to 18", or "is cut short
        // or damaged" when no reason was given.
        load_refusal = reader.context + " " + (reader.problem.empty() ? "is cut short or damaged" : reader.problem);
        return false;
    }
    // The starting page depends on the loaded content, so it is chosen only after a load that
    // succeeded.
    settings.page = next_page(this);
    style_set_image_flags = IMAGE_CACHE_LOOK_UP_ONLY;
    return true;
}

namespace {

// Items in the reader's order, always in the current version's layout.
void write_general(WRITER& w, DATABASE& db) {
    // Writes are always version 18, so a database read from an older file is saved in the newer
    // layout.
    w.u8(DATABASE_VERSION);
    w.client(global_image_cache);
    w.image(db.background_image);
    w.i32(db.database_number);
    w.u8(db.show_frame_rate);
    w.u8(db.show_filenames);
    w.u8(db.show_filepaths);
    w.i32(db.file_cache_sz);
    w.text(db.default_language_name);
}

void write_box(WRITER& w, const DATABASE_BOX& b) {
    w.i16(b.x);
    w.i16(b.y);
    w.i16(b.width);
    w.i16(b.height);
    w.u8(b.can_drag);
}

void write_window_and_boxes(WRITER& w, DATABASE& db) {
    w.i16(db.window.width);
    w.i16(db.window.height);
    w.u8(db.window.fullscreen);
    w.u8(db.window.show_bg_title);
    w.i16(db.dialog.x);
    w.i16(db.dialog.y);
    w.i16(db.dialog.width);
    w.i16(db.dialog.height);
    w.i16(db.dialog.button_gap);
    w.u8(db.dialog.can_drag);
    write_box(w, db.exit);
    write_box(w, db.error);
    w.i16(db.file_select.x);
    w.i16(db.file_select.y);
    w.i16(db.file_select.width);
    w.i16(db.file_select.height);
    w.u8(db.file_select.new_folder_too);
    w.u8(db.file_select.can_drag);
    write_box(w, db.about);
}

void write_background_and_paths(WRITER& w, DATABASE& db) {
    w.text(db.background.path);
    w.text(db.background.filename);
    w.i32(db.background.speed);
    w.i16(db.background.width);
    w.i16(db.background.height);
    w.i16(db.background.start_offset_ms);
    w.text(db.log.dest_path_from_inst_loc);
    w.text(db.log.system_dest_path_from_inst_loc);
    w.text(db.patch.dest_path_from_inst_loc);
    w.text(db.patch.system_dest_path_from_inst_loc);
    w.u8(db.patch.do_check);
}

void write_skin(WRITER& w, DATABASE& db) {
    for (INT_S32 i = 0; i < DATABASE_STYLE_SET_COUNT; ++i) w.style_set(*stored_style_set(&db, i));
    for (IMAGE& icon : db.icons) w.image(icon);
    // Each framework set is copied into a local set and written from there, running the one-time
    // defaults first for the first three, as the reader does.
    for (INT_S32 i = 0; i < 4 && w.ok; ++i) {
        if (i < 3) init_dialog_style_sets();
        WM_STYLE_SET local;
        local.copy(*framework_style_set(i));
        w.style_set(local);
    }
    w.u16(dialog_effect_defaults.flags);
    // Written as the same four bytes that the reader reads back as i32.
    w.u32(static_cast<INT_U32>(dialog_effect_defaults.open_delay));
    w.u32(static_cast<INT_U32>(dialog_effect_defaults.display_delay));
    w.u8(dialog_effect_defaults.dragging_alpha);
    w.i16(db.progress_bar_animation_x_rate);
    w.i16(db.progress_bar_animation_y_rate);
    w.i16(db.progress_bar_animation_update_rate);
}

void write_application(WRITER& w, DATABASE& db) {
    w.text(db.application.version);
    w.i32(db.application.build_number);
    w.text(db.application.app_string);
    w.i32(db.build_stamp);
    w.i16(db.check_desktop_size.width);
    w.i16(db.check_desktop_size.height);
}

void write_file(WRITER& w, const INSTALL_FILE& f) {
    w.text(f.src_name);
    w.text(f.src_path_from_xml);
    w.text(f.dest_path_from_inst_loc);
    w.string(f.platform);
    w.text(f.dest_name);
    w.text(f.system_dest_path_from_inst_loc);
    w.u8(f.stamp);
    w.u8(f.switch_user);
    w.u8(f.overwrite);
    w.text(f.packed_name);
}

void write_shortcut(WRITER& w, const INSTALL_SHORTCUT& s) {
    w.u8(s.type);
    w.text(s.target_name);
    w.text(s.link_name);
    w.text(s.menu_folder);
    w.string(s.platform);
    w.text(s.arguments);
    w.text(s.path);
    w.text(s.system_path);
    w.text(s.extra_text);
    w.text(s.target_folder);
    w.text(s.system_target_folder);
}

void write_installation(WRITER& w, const INSTALLATION& in) {
    w.text(in.name);
    w.u8(in.allow_system_paths);
    // default_path is always written; the reader expects it from version 7.
    w.text(in.default_path);
    w.i16(in.file_count);
    for (INT_S32 j = 0; j < in.file_count && w.ok; ++j) write_file(w, in.files[j]);
    w.i16(in.shortcut_count);
    for (INT_S32 j = 0; j < in.shortcut_count && w.ok; ++j) write_shortcut(w, in.shortcuts[j]);
    w.text(in.uninstaller_name);
    w.text(in.uninstaller_filename);
    w.text(in.uninstaller_path);
    w.text(in.uninstaller_syspath);
}

void write_language(WRITER& w, const INSTALL_LANGUAGE& l, INT_S16 installation_count) {
    for (const SLOT_RANGE& range : slot_ranges)
        for (INT_S32 s = range.first; s <= range.last; ++s) w.text(l.text[s]);
    // A language without a names array still writes installation_count empty texts, since the
    // reader reads that many.
    for (INT_S32 j = 0; j < installation_count; ++j) w.text(l.installation_names ? l.installation_names[j] : "");
    w.text(l.licence.path);
    w.text(l.licence.filename);
    w.text(l.readme.path);
    w.text(l.readme.filename);
    w.i16(l.readme.lines);
    w.text(l.release_notes.path);
    w.text(l.release_notes.filename);
    w.i16(l.release_notes.lines);
}

// A missing client is written as a default one.
void write_client(WRITER& w, INSTALLER_CLIENT* c) {
    INSTALLER_CLIENT empty;
    if (!c) c = &empty;
    w.string(c->platform);
    w.client(c->path);
    w.string(c->filename);
    w.string(c->destname);
    w.u8(c->compress_data);
}

} // namespace

bool DATABASE::put_to_data_device(DATA_DEVICE& device) {
    WRITER w(device);
    write_general(w, *this);
    write_window_and_boxes(w, *this);
    write_background_and_paths(w, *this);
    write_skin(w, *this);
    write_application(w, *this);
    // The installation count goes before the languages, because the reader uses it to know how
    // many names each language holds.
    w.i16(installation_count);
    for (INT_S32 i = 0; i < installation_count && w.ok; ++i) write_installation(w, installations[i]);
    w.i16(language_count);
    for (INT_S32 i = 0; i < language_count && w.ok; ++i) write_language(w, languages[i], installation_count);
    w.text(skin.path);
    w.i16(installer_client_count);
    for (INT_S32 i = 0; i < installer_client_count && w.ok; ++i) write_client(w, installer_clients[i]);
    // False after the first failed write; the bytes already written stay on the device.
    return w.ok;
}
