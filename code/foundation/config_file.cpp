/*
 * Keeps a text settings file of name and value pairs. Each pair is written as a name line followed
 * by a tab-indented value line; empty lines and lines starting with '#' before a name are
 * comments. In cached mode the file is loaded once into entries, a pointer table kept sorted by
 * name for find. Each entry's index records its order in the file, so save writes the entries back
 * in that order. Uncached mode reads the file again for each lookup and copies it for each store.
 * Every write goes through REWRITE, which gathers the new text in memory and replaces the file
 * whole. hold_saving and release_saving batch stores into a single write. fresh lets a cached
 * table start from nothing without loading the file, and it becomes 2 after a failed store, after
 * which save refuses to write.
 */
#include "foundation/config_file.h"

#include "foundation/whole_file.h"

#include "foundation/file_system.h"
#include "foundation/last_error.h"
#include "foundation/text_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <memory>
#include <string>
#include <vector>

namespace {

// Lines longer than this are read in pieces; see finish_cut_line.
const INT_S16 CONFIG_LINE_SIZE = 1024;
const char* const SOURCE_PATH = "code/config_file";

// Sets the error and reports it at once, tagged with the source path and the caller's __LINE__.
void config_error(INT_S16 code, const char* text, INT_S32 line) {
    set_last_error(code, text);
    report_last_error(SOURCE_PATH, line);
}

// The table owns its CONFIG_ENTRY objects and frees them through this callback.
void free_entry(void* item) { delete static_cast<CONFIG_ENTRY*>(item); }

INT_S16 compare_names(void* a, void* b, INT_S32) {
    // Byte-wise std::string order, reduced to -1, 0 or 1.
    int order = static_cast<CONFIG_ENTRY*>(a)->name.compare(static_cast<CONFIG_ENTRY*>(b)->name);
    return static_cast<INT_S16>(order < 0 ? -1 : order > 0 ? 1 : 0);
}

// The table is sorted but for its last entry, just added: that entry moves
// to its place, so a writer of n new entries costs n small moves, not n
// sorts of the whole table.
void move_into_place(PTRARRAY* table) {
    void** first = table->items;
    void** last = table->items + table->count - 1;
    void* added = *last;
    // The search covers the sorted part only, so the new entry lands after any equal names. For
    // example, with a, c, e and then b added, b goes where c was, and c and e shift one place
    // right.
    void** at = std::upper_bound(first, last, added, [](void* entry, void* other) {
        return compare_names(entry, other, 0) < 0;
    });
    memmove(at + 1, at, static_cast<size_t>(last - at) * sizeof *at);
    *at = added;
}

// File order, used by save.
INT_S16 compare_indices(void* a, void* b, INT_S32) {
    INT_U32 ia = static_cast<CONFIG_ENTRY*>(a)->index;
    INT_U32 ib = static_cast<CONFIG_ENTRY*>(b)->index;
    return static_cast<INT_S16>(ia < ib ? -1 : ia > ib ? 1 : 0);
}

void copy_cut(char* out, const char* text, size_t size) {
    // A null text copies as empty. At most size - 1 bytes are copied and then terminated, so size
    // must be at least 1.
    if (!text) text = "";
    size_t n = strlen(text);
    if (n > size - 1) n = size - 1;
    memcpy(out, text, n);
    out[n] = 0;
}

// At most size - 1 characters of text.
void cut_into(std::string* out, const char* text, INT_S32 size) {
    if (!text) text = "";
    // A null text becomes empty; strnlen stops at the cap.
    out->assign(text, strnlen(text, static_cast<size_t>(size - 1)));
}

// Only space and tab count as blanks; line ends do not.
bool blank(INT_S32 c) { return c == ' ' || c == '\t'; }

// Reads on to the end of a line that did not fit the buffer, copying the
// pieces to copy when given, so that its tail is never taken for a line of
// its own.
void finish_cut_line(TEXT_FILE* file, char* line, TEXT_FILE* copy) {
    // Each further piece is read into the same buffer and, when copy is given, written to copy
    // unchanged.
    while (file->line_cut) {
        if (!file->read_line(line, true, CONFIG_LINE_SIZE)) break;
        if (copy) copy->write_string(line);
    }
}

bool write_entry(TEXT_FILE* out, const char* name, const char* value) {
    // The tab before the value is removed again on reading by read_entry's blank skipping. The &&
    // chain stops at the first failed write.
    return out->write_string(name) && out->write_string("\n\t") && out->write_string(value) &&
           out->write_string("\n");
}

// A rewritten file gathers in memory and is written whole at the end, so a
// failure leaves the old file as it was and nothing beside it.
class REWRITE {
public:
    // A TEXT_FILE writing into the bytes buffer below once open succeeds.
    TEXT_FILE out;
    REWRITE() = default;
    // Runs on every path, so the memory buffer is freed even when finish was never reached.
    ~REWRITE() {
        out.close();
        free(bytes);
    }
    REWRITE(const REWRITE&) = delete;
    REWRITE& operator=(const REWRITE&) = delete;

    bool open() { return out.open_memory(&bytes, &size); }
    bool finish(const FOLDER* folder, const char* file_name, bool written) {
        // Closing first makes bytes and size hold the complete text. Nothing reaches the disk if
        // any earlier write failed. The file is created with mode 0666 less the current umask.
        bool closed = out.close();
        return written && closed &&
               write_file_whole(folder, file_name, bytes, size, static_cast<int>(0666 & ~current_umask()));
    }

private:
    char* bytes = nullptr;
    size_t size = 0;
};

} // namespace

CONFIG_FILE::CONFIG_FILE(const char* name, bool cache) : cached(0) {
    file_name[0] = 0;
    // Set before init, so that init's clear already frees entries through free_entry.
    entries.item_free_callback = free_entry;
    init(name, cache);
}

void CONFIG_FILE::init(const char* name, bool cache) {
    // A null name uses "settings"; the name is cut to the buffer.
    copy_cut(file_name, name ? name : "settings", sizeof file_name);
    // init may be called again to point the object at another file: any cached entries are dropped
    // and every flag is reset.
    entries.clear();
    cached = cache ? 1 : 0;
    saving_held = 0;
    unsaved = 0;
    fresh = 0;
}

bool CONFIG_FILE::exists(const FOLDER* in_folder) {
    const FOLDER* where = in_folder ? in_folder : &folder;
    // Only tests that the file opens for reading.
    FILE* stream = where->open_file(file_name, "rb");
    if (!stream) return false;
    fclose(stream);
    return true;
}

bool CONFIG_FILE::read_entry(TEXT_FILE* file, CONFIG_ENTRY* entry, TEXT_FILE* copy) {
    char line[CONFIG_LINE_SIZE];
    file->line_buffer_size = CONFIG_LINE_SIZE;

    // Pass the comment lines.
    for (;;) {
        // Running out of lines here is the normal end of the file and returns false with no error
        // set.
        if (!file->read_line(line, true, CONFIG_LINE_SIZE)) return false;
        if (line[0] != 0 && line[0] != '#') break;
        // Comment and empty lines, including the tails of overlong ones and their line ends, go to
        // copy, so a rewritten file keeps them.
        if (copy) copy->write_string(line);
        finish_cut_line(file, line, copy);
        if (copy) copy->write_string("\n");
    }

    // The name without its leading blanks.
    const char* name = line;
    while (blank(static_cast<unsigned char>(*name))) name++;
    // The first non-comment line is the name; anything beyond the line buffer is read and dropped.
    cut_into(&entry->name, name, CONFIG_NAME_SIZE);
    finish_cut_line(file, line, nullptr);

    // Skip the blanks that start the value line.
    INT_S32 c;
    for (;;) {
        // A name with no value line after it is reported as a warning and the entry is not
        // returned.
        if (!file->read_code_point(&c)) {
            config_error(WARNING_CONFIG_UNEXPECTED_END, nullptr, __LINE__);
            return false;
        }
        if (!blank(c)) break;
    }
    // A value line with nothing but blanks gives an empty value.
    if (c == '\n') {
        entry->value.clear();
        return true;
    }

    // That character and the rest of the line.
    file->unread_code_point(c);
    file->read_line(line, true, CONFIG_VALUE_SIZE);
    cut_into(&entry->value, line, CONFIG_VALUE_SIZE);
    finish_cut_line(file, line, nullptr);
    return true;
}

bool CONFIG_FILE::load(const FOLDER* in_folder, bool missing_is_error) {
    const FOLDER* where = in_folder ? in_folder : &folder;
    // Cleared first, so any failure below leaves the table empty.
    entries.remove_all();
    TEXT_FILE* in = text_file_open(where, file_name, TEXT_FILE_READ, false);
    if (!in) {
        // Only a file that is truly absent may be treated as empty: one that
        // exists but cannot be read must not be rewritten from nothing.
        if (!missing_is_error && !where->file_exists(file_name)) return true;
        config_error(ERROR_CONFIG_OPEN, file_name, __LINE__);
        return false;
    }
    in->line_buffer_size = CONFIG_LINE_SIZE;
    // Gathered first, so that the table is allocated once at its full size
    // rather than grown a few cells at a time.
    std::vector<std::unique_ptr<CONFIG_ENTRY>> read;
    bool ok = true;
    for (;;) {
        // Only an allocation failure sets ok to false; read_entry returning false ends the file
        // normally.
        std::unique_ptr<CONFIG_ENTRY> entry(new (std::nothrow) CONFIG_ENTRY);
        if (!entry) {
            ok = false;
            break;
        }
        if (!read_entry(in, entry.get(), nullptr)) break;
        // The entry's position in the file, which save uses to restore file order.
        entry->index = static_cast<INT_U32>(read.size());
        try {
            read.push_back(std::move(entry));
        } catch (const std::bad_alloc&) {
            ok = false;
            break;
        }
    }
    text_file_close(&in);
    if (ok && !read.empty()) {
        entries.clear();
        INT_S32 usual_capacity = entries.initial_capacity;
        // Sized to the entry count so that the appends allocate once; the usual capacity is
        // restored afterwards.
        entries.initial_capacity = static_cast<INT_S32>(read.size());
        for (std::unique_ptr<CONFIG_ENTRY>& entry : read) {
            if (!entries.append(entry.get())) {
                ok = false;
                break;
            }
            // Released only after append succeeds, so the table owns each entry that was added and
            // the vector frees the rest.
            entry.release();
        }
        entries.initial_capacity = usual_capacity;
    }
    if (!ok) {
        config_error(ERROR_CONFIG_NO_MEMORY, nullptr, __LINE__);
        return false;
    }
    // Sorted by name so that lookup and store can use find.
    entries.sort(compare_names, 0);
    return true;
}

bool CONFIG_FILE::lookup(const FOLDER* in_folder, const char* name, CONFIG_ENTRY* found) {
    const FOLDER* where = in_folder ? in_folder : &folder;
    // An empty or null name is refused before any file access.
    if (!name || !*name) {
        config_error(ERROR_CONFIG_BAD_ID, nullptr, __LINE__);
        return false;
    }
    // Names are kept at 79 characters, so a longer one is looked up cut too.
    CONFIG_ENTRY key;
    cut_into(&key.name, name, CONFIG_NAME_SIZE);

    if (cached) {
        // The file is loaded only while the table is empty and not fresh, so a file with no
        // entries is read again on each call. A missing file is an error here, unlike in store.
        if (entries.count == 0 && !fresh && !load(where, true)) return false;
        INT_S32 index = entries.find(&key, compare_names, 0);
        if (index < 0) {
            config_error(WARNING_CONFIG_ENTRY_NOT_FOUND, name, __LINE__);
            return false;
        }
        *found = *static_cast<CONFIG_ENTRY*>(entries.items[index]);
        return true;
    }

    TEXT_FILE* in = text_file_open(where, file_name, TEXT_FILE_READ, false);
    if (!in) {
        config_error(ERROR_CONFIG_OPEN, file_name, __LINE__);
        return false;
    }
    in->line_buffer_size = CONFIG_LINE_SIZE;
    // Scans in file order and stops at the first matching name.
    while (read_entry(in, found, nullptr)) {
        if (found->name == key.name) {
            text_file_close(&in);
            return true;
        }
    }
    text_file_close(&in);
    // An error already set, such as the unexpected-end warning, is kept instead of being replaced
    // by not-found.
    if (last_error_code == ERROR_NONE) config_error(WARNING_CONFIG_ENTRY_NOT_FOUND, name, __LINE__);
    return false;
}

bool CONFIG_FILE::save(const FOLDER* in_folder) {
    const FOLDER* where = in_folder ? in_folder : &folder;
    // A fresh table whose store failed is never written.
    if (fresh == 2) return false;
    REWRITE rewrite;
    TEXT_FILE* out = &rewrite.out;
    if (!rewrite.open()) {
        config_error(ERROR_CONFIG_OPEN, file_name, __LINE__);
        return false;
    }
    // Sorted into file order for writing and then back to name order before any return, because
    // find relies on name order.
    entries.sort(compare_indices, 0);
    bool written = true;
    for (INT_S32 i = 0; i < entries.count && written; i++) {
        const CONFIG_ENTRY* entry = static_cast<CONFIG_ENTRY*>(entries.items[i]);
        written = write_entry(out, entry->name.c_str(), entry->value.c_str());
    }
    entries.sort(compare_names, 0);
    if (!rewrite.finish(where, file_name, written)) {
        config_error(ERROR_CONFIG_OPEN, file_name, __LINE__);
        return false;
    }
    return true;
}

bool CONFIG_FILE::store(const FOLDER* in_folder, const char* name, const char* value) {
    const FOLDER* where = in_folder ? in_folder : &folder;
    // A name with a line end, or one that starts like a comment, could not
    // be read back as a name line: every entry after it would shift.
    if (!name || !*name || name[0] == '#' || strpbrk(name, "\r\n")) {
        config_error(ERROR_CONFIG_BAD_ID, nullptr, __LINE__);
        // Marks a fresh table as failed, so that save refuses it from now on.
        if (fresh) fresh = 2;
        return false;
    }
    CONFIG_ENTRY given;
    cut_into(&given.name, name, CONFIG_NAME_SIZE);
    cut_into(&given.value, value, CONFIG_VALUE_SIZE);
    // A value is one line; the rest would be read as entries of their own.
    given.value.resize(strcspn(given.value.c_str(), "\r\n"));

    if (cached) {
        // Loads without treating a missing file as an error, so a first store can create the file.
        if (entries.count == 0 && !fresh && !load(where, false)) return false;
        INT_S32 index = entries.find(&given, compare_names, 0);
        if (index >= 0) {
            // An existing name keeps its index, so its place in the file does not move.
            static_cast<CONFIG_ENTRY*>(entries.items[index])->value = given.value;
        } else {
            CONFIG_ENTRY* entry = new (std::nothrow) CONFIG_ENTRY(given);
            // The index is the count before the append, so the new entry is written last.
            if (entry) entry->index = static_cast<INT_U32>(entries.count);
            if (!entry || !entries.append(entry)) {
                delete entry;
                config_error(ERROR_CONFIG_NO_MEMORY, nullptr, __LINE__);
                if (fresh) fresh = 2;
                return false;
            }
            // Restores name order after the append.
            move_into_place(&entries);
        }
        if (saving_held) {
            // While saving is held, a store only marks the file as unsaved; release_saving writes
            // it later.
            unsaved = 1;
            return true;
        }
        return save(where);
    }

    // Uncached: copy the file with the new value, then write the copy whole
    // in its place.
    TEXT_FILE* in = text_file_open(where, file_name, TEXT_FILE_READ, false);
    // A missing file is fine and becomes a file with just this entry; a file that exists but
    // cannot be read is an error.
    if (!in && where->file_exists(file_name)) {
        config_error(ERROR_CONFIG_OPEN, file_name, __LINE__);
        return false;
    }
    REWRITE rewrite;
    TEXT_FILE* out = &rewrite.out;
    if (!rewrite.open()) {
        text_file_close(&in);
        config_error(ERROR_CONFIG_OPEN, file_name, __LINE__);
        return false;
    }
    bool written = true;
    bool replaced = false;
    if (in) {
        in->line_buffer_size = CONFIG_LINE_SIZE;
        CONFIG_ENTRY entry;
        // Comments are copied through read_entry's copy argument. Every entry with the given name
        // gets the new value, not only the first.
        while (written && read_entry(in, &entry, out)) {
            if (entry.name == given.name) {
                written = write_entry(out, entry.name.c_str(), given.value.c_str());
                replaced = true;
            } else {
                written = write_entry(out, entry.name.c_str(), entry.value.c_str());
            }
        }
        text_file_close(&in);
    }
    // A name that was not found is added at the end.
    if (written && !replaced) written = write_entry(out, given.name.c_str(), given.value.c_str());
    if (!rewrite.finish(where, file_name, written)) {
        config_error(ERROR_CONFIG_OPEN, file_name, __LINE__);
        return false;
    }
    return true;
}

bool CONFIG_FILE::get_string(const FOLDER* in_folder, const char* name, char* value_out) {
    clear_last_error();
    CONFIG_ENTRY found;
    if (!lookup(in_folder, name, &found)) return false;
    // Values are cut to CONFIG_VALUE_SIZE - 1 characters when read and when stored, so a buffer of
    // CONFIG_VALUE_SIZE holds any value with its terminator.
    if (value_out) memcpy(value_out, found.value.c_str(), found.value.size() + 1);
    return true;
}

bool CONFIG_FILE::get_int(const FOLDER* in_folder, const char* name, INT_S32* out, bool hex) {
    clear_last_error();
    CONFIG_ENTRY found;
    if (!lookup(in_folder, name, &found)) return false;
    char* end = nullptr;
    if (hex) {
        // The text is parsed as 64 bits and its low 32 bits are kept, so "FFFFFFFF" gives -1. A
        // value that is not a number leaves *out unchanged, yet the call still returns true.
        unsigned long long value = strtoull(found.value.c_str(), &end, 16);
        if (end != found.value.c_str() && out) *out = static_cast<INT_S32>(static_cast<INT_U32>(value));
    } else {
        long long value = strtoll(found.value.c_str(), &end, 10);
        if (end != found.value.c_str() && out) *out = static_cast<INT_S32>(static_cast<INT_U32>(value));
    }
    return true;
}

bool CONFIG_FILE::get_double(const FOLDER* in_folder, const char* name, double* out) {
    clear_last_error();
    CONFIG_ENTRY found;
    if (!lookup(in_folder, name, &found)) return false;
    char* end = nullptr;
    double value = strtod(found.value.c_str(), &end);
    // As with get_int, a value that is not a number leaves *out unchanged and still returns true.
    if (end != found.value.c_str() && out) *out = value;
    return true;
}

bool CONFIG_FILE::set_string(const FOLDER* in_folder, const char* name, const char* value) {
    clear_last_error();
    // A null value is stored as an empty one.
    return store(in_folder, name, value ? value : "");
}

bool CONFIG_FILE::set_int(const FOLDER* in_folder, const char* name, INT_S32 value, bool hex) {
    clear_last_error();
    if (!name || !*name) {
        config_error(ERROR_CONFIG_BAD_ID, nullptr, __LINE__);
        return false;
    }
    char text[16];
    if (hex)
        snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
    else
        snprintf(text, sizeof text, "%d", value);
    return store(in_folder, name, text);
}

bool CONFIG_FILE::set_double(const FOLDER* in_folder, const char* name, double value, INT_S16 precision) {
    clear_last_error();
    if (!name || !*name) {
        config_error(ERROR_CONFIG_BAD_ID, nullptr, __LINE__);
        return false;
    }
    char text[CONFIG_VALUE_SIZE];
    // precision is the number of digits after the point: 3.14159 with precision 2 becomes "3.14".
    snprintf(text, sizeof text, "%.*f", static_cast<int>(precision), value);
    return store(in_folder, name, text);
}

bool CONFIG_FILE::for_each(const FOLDER* in_folder, CONFIG_ENTRY_FN fn, PTR_INT_CAST user) {
    clear_last_error();
    const FOLDER* where = in_folder ? in_folder : &folder;
    if (!fn) {
        config_error(ERROR_CONFIG_NO_CALLBACK, nullptr, __LINE__);
        return false;
    }
    if (cached) {
        // The same loading rule as lookup.
        if (entries.count == 0 && !fresh && !load(where, true)) return false;
        // By index, so that a callback that changes the table cannot leave
        // the loop holding a stale pointer.
        for (INT_S32 i = 0; i < entries.count; i++) {
            // A copy, so the strings passed to fn stay valid even if the callback stores into this
            // file.
            CONFIG_ENTRY entry = *static_cast<CONFIG_ENTRY*>(entries.items[i]);
            fn(entry.name.c_str(), entry.value.c_str(), user);
        }
        return true;
    }
    TEXT_FILE* in = text_file_open(where, file_name, TEXT_FILE_READ, false);
    if (!in) {
        config_error(ERROR_CONFIG_OPEN, file_name, __LINE__);
        return false;
    }
    in->line_buffer_size = CONFIG_LINE_SIZE;
    CONFIG_ENTRY entry;
    while (read_entry(in, &entry, nullptr)) fn(entry.name.c_str(), entry.value.c_str(), user);
    text_file_close(&in);
    return true;
}

// Stores from now on only mark the file unsaved until release_saving.
void CONFIG_FILE::hold_saving() { saving_held = 1; }

void CONFIG_FILE::start_empty() {
    // Lookups and stores no longer load the file, so the next save replaces it with only the
    // entries stored since.
    entries.clear();
    fresh = 1;
}

// Writes once if any store was held; a null folder means the object's own folder.
bool CONFIG_FILE::release_saving(const FOLDER* in_folder) {
    saving_held = 0;
    if (!unsaved) return true;
    unsaved = 0;
    return save(in_folder);
}

// The forms without a folder use the object's own folder.
bool CONFIG_FILE::get(const char* name, char* value_out) { return get_string(&folder, name, value_out); }

bool CONFIG_FILE::set(const char* name, const char* value) { return set_string(&folder, name, value); }

namespace {

// A decimal value narrowed to the field; the field keeps its value when the
// key is missing or its value is no number.
template <typename T>
bool get_narrowed(CONFIG_FILE* config, const FOLDER* in_folder, const char* name, T* field) {
    // The field's current value is passed in, so get_int leaves it as it is when the value is not
    // a number. Narrowing keeps the low bits: 300 read into an INT_U8 gives 44.
    INT_S32 value = static_cast<INT_S32>(*field);
    if (!config->get_int(in_folder, name, &value, false)) return false;
    *field = static_cast<T>(value);
    return true;
}

} // namespace

// Each overload reads into a field of its own width through get_narrowed.
bool CONFIG_FILE::get(const FOLDER* in_folder, const char* name, INT_U8* field) {
    return get_narrowed(this, in_folder, name, field);
}
bool CONFIG_FILE::get(const FOLDER* in_folder, const char* name, INT_U16* field) {
    return get_narrowed(this, in_folder, name, field);
}
bool CONFIG_FILE::get(const FOLDER* in_folder, const char* name, INT_S16* field) {
    return get_narrowed(this, in_folder, name, field);
}
bool CONFIG_FILE::get(const char* name, INT_U8* field) { return get(&folder, name, field); }
bool CONFIG_FILE::get(const char* name, INT_U16* field) { return get(&folder, name, field); }
bool CONFIG_FILE::get(const char* name, INT_S16* field) { return get(&folder, name, field); }
// Stores the value in decimal, in the object's own folder.
bool CONFIG_FILE::set(const char* name, INT_S32 value) { return set_int(&folder, name, value, false); }
