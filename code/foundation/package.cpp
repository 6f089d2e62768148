// Block packages: a directory of named entries whose bytes are chains of
// fixed-size blocks inside one data file.
#include "foundation/package.h"

#include "foundation/data_file.h"
#include "foundation/last_error.h"
#include "foundation/owned_text.h"
#include "foundation/package_data_file.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <memory>
#include <new>

namespace {

// Passed as the source name with every report to the error writer.
const char* const SOURCE = "code/package";

// Lines reported with each error to the "VEXO Platform" channel.
enum REPORT_LINE : INT_S32 {
    LINE_REOPEN_EXISTING = 172,
    LINE_READ_MAGIC = 185,
    LINE_BAD_MAGIC = 198,
    LINE_READ_VERSION = 211,
    LINE_BAD_VERSION = 224,
    LINE_READ_HEADER = 237,
    LINE_READ_ROOT = 251,
    LINE_OPEN_WRITE = 272,
    LINE_WRITE_MAGIC = 281,
    LINE_WRITE_VERSION = 294,
    LINE_WRITE_HEADER = 311,
    LINE_REWRITE_HEADER = 323,
    LINE_ROOT_NAME_MEMORY = 338,
    LINE_WRITE_ROOT = 352,
    LINE_REOPEN_NEW = 367,
    LINE_MISSING = 375,
    LINE_PACK_NOT_OPEN = 434,
    LINE_PACK_SOURCE = 444,
    LINE_EXTRACT_NOT_OPEN = 537,
    LINE_EXTRACT_NOT_FOUND = 550,
    LINE_EXTRACT_CREATE = 560,
    LINE_EXTRACT_WRITE = 584,
    LINE_ENTRY_NAME_MEMORY = 747,
    LINE_BLOCK_MEMORY = 984,
};

// Logical size of the root record with its 4-character name.
const INT_U32 ROOT_FIXED_SIZE = 24;

// Reads a stored name of length bytes as an owned text; null when the
// bytes cannot be read or memory runs out.
char* read_name(DATA_FILE* file, INT_U32 length) {
    // The stored name has no terminator, so its bytes are read raw and then copied into a
    // terminated text. Callers never pass a length of 0.
    std::unique_ptr<char[]> bytes(new (std::nothrow) char[length]);
    if (!bytes || file->read(bytes.get(), static_cast<INT_S32>(length)) != static_cast<INT_S32>(length)) return nullptr;
    return text_copy_n(bytes.get(), length);
}

// Two nulls never match, so lookup never finds an entry without a name.
bool names_equal(const char* a, const char* b) { return a && b && strcmp(a, b) == 0; }

// A destination name must name something inside the destination folder.
bool name_stays_inside(const char* name) {
    // Example: "a/../b" is refused at its ".." segment. "a/..b" passes, because only a segment of
    // exactly two dots counts. Empty names and names that start with a slash are refused too.
    if (!name || !*name || name[0] == '/' || name[0] == '\\') return false;
    const char* p = name;
    while (*p) {
        const char* start = p;
        while (*p && *p != '/' && *p != '\\') ++p;
        if (p - start == 2 && start[0] == '.' && start[1] == '.') return false;
        if (*p) ++p;
    }
    return true;
}

// Copies every field but the links; the copy owns its own name.
bool copy_entry(PACKAGE_ENTRY* to, const PACKAGE_ENTRY* from) {
    // reset frees any name the target held. The cached link is left null, and lookup sets it
    // afterwards.
    to->reset();
    to->position = from->position;
    to->first_block = from->first_block;
    to->last_block = from->last_block;
    to->next_entry = from->next_entry;
    to->size = from->size;
    if (from->name) {
        to->name = text_copy(from->name);
        if (!to->name) return false;
    }
    return true;
}

}  // namespace

// Frees the name, so an entry must own its name. The list and cache links are only cleared, never
// freed.
void PACKAGE_ENTRY::reset() {
    text_free(name);
    name = nullptr;
    position = first_block = last_block = next_entry = size = 0;
    next = nullptr;
    cached = nullptr;
}

void PACKAGE_BLOCK::reset() {
    delete[] data;
    data = nullptr;
    position = next_block = bytes_used = 0;
}

// --- construction and destruction ---

PACKAGE::PACKAGE(const FOLDER* folder, const char* name, bool create_if_missing, INT_S32 requested_block_size,
                 bool cache, bool ro)
    : file(nullptr), header_position(0), block_size(0), root_offset(0), free_head(0), free_tail(0),
      cache_directory(cache ? 1 : 0), read_only(ro ? 1 : 0) {
    // Which path runs depends on this first open. A file that opens is checked as an existing
    // package. One that does not open is created only when create_if_missing is set. On any
    // failure file ends up null and the cache is emptied, so callers test file to learn whether
    // the package opened.
    file_name.set(name);

    file = data_file_open(const_cast<FOLDER*>(folder), name, 0, 255, false);
    if (file) {
        if (!open_existing(folder)) data_file_close(&file);
    } else if (!create_if_missing) {
        fail(ERROR_FILE_NOT_FOUND, file_name.c_str(), LINE_MISSING);
    } else if (!create_new(folder, requested_block_size)) {
        data_file_close(&file);
    }
    if (!file) free_directory();
}

bool PACKAGE::open_existing(const FOLDER* folder) {
    // A writable package closes the file and opens it again in another mode before anything is
    // read. A failure there is reported as the append error.
    if (!read_only) {
        data_file_close(&file);
        file = data_file_open(const_cast<FOLDER*>(folder), file_name.c_str(), 2, 255, false);
        if (!file) {
            fail(ERROR_PACKAGE_OPEN_APPEND, file_name.c_str(), LINE_REOPEN_EXISTING);
            return false;
        }
    }

    file->seek(0, false);
    char magic[8] = {0};
    if (file->read(magic, 8) < 1) {
        fail(ERROR_READ_FILE, file_name.c_str(), LINE_READ_MAGIC);
        return false;
    }
    // Only the first 7 of the 8 magic bytes are compared.
    if (memcmp(magic, PACKAGE_MAGIC, 7) != 0) {
        fail(ERROR_NOT_A_PACKAGE, file_name.c_str(), LINE_BAD_MAGIC);
        return false;
    }
    INT_S16 version = 0;
    if (!file->read_int16(version)) {
        fail(ERROR_READ_FILE, file_name.c_str(), LINE_READ_VERSION);
        return false;
    }
    // Equal and older versions are accepted; only a newer one is refused.
    if (version > static_cast<INT_S16>(PACKAGE_VERSION)) {
        fail(ERROR_PACKAGE_VERSION, file_name.c_str(), LINE_BAD_VERSION);
        return false;
    }

    // Remembered so the four header words can be rewritten in place later, as the free list and
    // root offset change.
    header_position = static_cast<INT_U32>(file->tell());
    if (!file->read_uint32(block_size) || !file->read_uint32(root_offset) || !file->read_uint32(free_head) ||
        !file->read_uint32(free_tail)) {
        fail(ERROR_READ_FILE, file_name.c_str(), LINE_READ_HEADER);
        return false;
    }
    // A damaged header must not make later operations allocate absurd blocks
    // or follow links out of the file.
    if (block_size == 0 || block_size > PACKAGE_MAX_BLOCK_SIZE) {
        fail(ERROR_NOT_A_PACKAGE, file_name.c_str(), LINE_READ_HEADER);
        return false;
    }
    if (!header_is_sane()) {
        fail(ERROR_READ_FILE, file_name.c_str(), LINE_READ_HEADER);
        return false;
    }

    if (!read_root()) {
        fail(ERROR_READ_FILE, file_name.c_str(), LINE_READ_ROOT);
        return false;
    }
    // With caching, every entry record is loaded now, so a broken entry chain makes the whole open
    // fail.
    if (cache_directory && !read_directory()) {
        fail(ERROR_READ_FILE, file_name.c_str(), LINE_READ_ROOT);
        return false;
    }
    clear_last_error();
    return true;
}

bool PACKAGE::create_new(const FOLDER* folder, INT_S32 requested_block_size) {
    // A package created here is always writable, whatever ro asked for.
    read_only = 0;
    file = data_file_open(const_cast<FOLDER*>(folder), file_name.c_str(), 1, 255, false);
    if (!file) {
        fail(ERROR_PACKAGE_OPEN_WRITE, file_name.c_str(), LINE_OPEN_WRITE);
        return false;
    }
    if (file->write(PACKAGE_MAGIC, 8) < 1) {
        fail(ERROR_WRITE_FILE, file_name.c_str(), LINE_WRITE_MAGIC);
        return false;
    }
    if (!file->write_uint16(PACKAGE_VERSION)) {
        fail(ERROR_WRITE_FILE, file_name.c_str(), LINE_WRITE_VERSION);
        return false;
    }

    header_position = static_cast<INT_U32>(file->tell());
    // A requested size below 1 takes data_file_default_buffer_size. Any size above
    // PACKAGE_MAX_BLOCK_SIZE is lowered to it.
    INT_S32 size = requested_block_size < 1 ? data_file_default_buffer_size : requested_block_size;
    if (size < 1) size = 1;
    block_size = static_cast<INT_U32>(size);
    if (block_size > PACKAGE_MAX_BLOCK_SIZE) block_size = PACKAGE_MAX_BLOCK_SIZE;
    root_offset = free_head = free_tail = 0;
    file->seek(header_position, false);
    // The first write stores root_offset 0 only to find where the header ends. That position
    // becomes root_offset, and the header is written again with it.
    if (!write_header_fields()) {
        fail(ERROR_WRITE_FILE, file_name.c_str(), LINE_WRITE_HEADER);
        return false;
    }
    root_offset = static_cast<INT_U32>(file->tell());
    file->seek(header_position, false);
    if (!write_header_fields()) {
        fail(ERROR_WRITE_FILE, file_name.c_str(), LINE_REWRITE_HEADER);
        return false;
    }

    root.position = root_offset;
    root.name = text_copy("root");
    if (!root.name) {
        fail(ERROR_PACKAGE_NO_MEMORY, nullptr, LINE_ROOT_NAME_MEMORY);
        return false;
    }
    root.first_entry = root.last_entry = 0;
    root.reserved[0] = root.reserved[1] = root.reserved[2] = 0;
    if (!write_root()) {
        fail(ERROR_WRITE_FILE, file_name.c_str(), LINE_WRITE_ROOT);
        return false;
    }

    data_file_close(&file);
    // Reopened in the same mode that open_existing uses, so a new package and a reopened one are
    // written the same way.
    file = data_file_open(const_cast<FOLDER*>(folder), file_name.c_str(), 2, 255, false);
    if (!file) {
        fail(ERROR_PACKAGE_OPEN_APPEND, file_name.c_str(), LINE_REOPEN_NEW);
        return false;
    }
    // read_directory returns at once here, since root.first_entry is still 0.
    if (cache_directory) read_directory();
    clear_last_error();
    return true;
}

PACKAGE::~PACKAGE() {
    // With caching, directory and free-list changes live only in memory until this point.
    // Destroying the package is what writes them to the file.
    if (file && cache_directory && !read_only) write_directory();
    free_directory();
    data_file_close(&file);
    text_free(root.name);
    root.name = nullptr;
}

// Rewrites the header, the root and every cached entry record in directory order, then flushes.
void PACKAGE::write_directory() {
    if (!file || read_only) return;
    file->seek(header_position, false);
    write_header_fields();
    write_root();
    for (PACKAGE_ENTRY* e = root.head; e; e = e->next) write_entry_record(e);
    flush_file();
}

bool PACKAGE::flush_file() {
    bool ok = file->flush();
    // After the data file's own flush, its stdio stream is also flushed when there is one and mode
    // is non-zero, so written bytes leave the C library's buffer as well.
    if (file->file && file->mode != 0 && fflush(file->file) != 0) ok = false;
    return ok;
}

void PACKAGE::fail(INT_S16 code, const char* text, INT_S32 line) {
    set_last_error(code, text);
    report_last_error(SOURCE, line);
}

// --- records ---

bool PACKAGE::record_fits(INT_U32 offset, INT_U64 record_size) {
    // Nothing may start inside the header, and the whole record must end within the file. The sum
    // is taken in 64 bits so it cannot wrap. Example: past the header check, a 24-byte record at
    // offset 1000 needs a file of at least 1024 bytes.
    if (!file || offset < PACKAGE_HEADER_SIZE) return false;
    INT_S64 length = file->length();
    return length > 0 && static_cast<INT_U64>(offset) + record_size <= static_cast<INT_U64>(length);
}

bool PACKAGE::block_fits(INT_U32 offset) {
    return record_fits(offset, static_cast<INT_U64>(block_size) + PACKAGE_BLOCK_FIXED_SIZE);
}

// Upper bounds on the length of a chain that does not revisit a record.
INT_U64 PACKAGE::max_entry_records() {
    // A chain with more records than the file could hold side by side must revisit one. The +1
    // keeps the bound above zero even for a tiny file.
    return static_cast<INT_U64>(file->length()) / PACKAGE_ENTRY_FIXED_SIZE + 1;
}

INT_U64 PACKAGE::max_block_records() {
    return static_cast<INT_U64>(file->length()) / (static_cast<INT_U64>(block_size) + PACKAGE_BLOCK_FIXED_SIZE) + 1;
}

bool PACKAGE::header_is_sane() {
    if (root_offset < PACKAGE_HEADER_SIZE) return false;
    // Head and tail are both zero when there is no free list; one set without the other is damage.
    if ((free_head == 0) != (free_tail == 0)) return false;
    if (free_head && (!block_fits(free_head) || !block_fits(free_tail))) return false;
    if (read_only || !free_head) return true;
    // The free list is walked only by writers; it must run from head to tail
    // without leaving the file or coming back on itself.
    INT_U64 limit = max_block_records();
    INT_U32 current = free_head;
    for (INT_U64 steps = 0; steps < limit; ++steps) {
        if (!block_fits(current)) return false;
        file->seek(current, false);
        INT_U32 next = 0;
        if (!file->read_uint32(next)) return false;
        // The walk succeeds only when the zero link sits on the recorded tail.
        if (next == 0) return current == free_tail;
        current = next;
    }
    // Running out of steps means the list loops.
    return false;
}

bool PACKAGE::write_header_fields() {
    bool ok = file->write_uint32(block_size);
    ok = file->write_uint32(root_offset) && ok;
    ok = file->write_uint32(free_head) && ok;
    ok = file->write_uint32(free_tail) && ok;
    // error reflects this batch of writes alone and replaces any earlier value.
    file->error = ok ? 0 : 1;
    return ok;
}

bool PACKAGE::read_root() {
    if (!record_fits(root_offset, ROOT_FIXED_SIZE)) return false;
    file->seek(root_offset, false);
    root.position = static_cast<INT_U32>(file->tell());
    INT_U32 name_length = 0;
    // The name length is read first, so the whole record, name included, is checked against the
    // file size before the name is read.
    if (!file->read_uint32(name_length)) return false;
    if (!record_fits(root_offset, static_cast<INT_U64>(ROOT_FIXED_SIZE) + name_length)) return false;
    text_free(root.name);
    root.name = nullptr;
    if (name_length > 0) {
        root.name = read_name(file, name_length);
        if (!root.name) return false;
        // Written back with strlen, so a name with a NUL would change length.
        if (strlen(root.name) != name_length) return false;
    }
    // The entry links are either both zero, for an empty package, or both must point at whole
    // entry records inside the file.
    return file->read_uint32(root.first_entry) && file->read_uint32(root.last_entry) &&
           file->read_uint32(root.reserved[0]) && file->read_uint32(root.reserved[1]) &&
           file->read_uint32(root.reserved[2]) &&
           ((root.first_entry == 0 && root.last_entry == 0) ||
            (record_fits(root.first_entry, PACKAGE_ENTRY_FIXED_SIZE) &&
             record_fits(root.last_entry, PACKAGE_ENTRY_FIXED_SIZE)));
}

bool PACKAGE::write_root() {
    file->seek(root.position, false);
    bool ok = file->write_string(root.name);
    ok = file->write_uint32(root.first_entry) && ok;
    ok = file->write_uint32(root.last_entry) && ok;
    for (INT_U32 word : root.reserved) ok = file->write_uint32(word) && ok;
    file->error = ok ? 0 : 1;
    return ok;
}

bool PACKAGE::read_entry_record(INT_U32 offset, PACKAGE_ENTRY* entry) {
    entry->reset();
    if (!record_fits(offset, PACKAGE_ENTRY_FIXED_SIZE)) return false;
    file->seek(offset, false);
    entry->position = static_cast<INT_U32>(file->tell());
    INT_U32 name_length = 0;
    if (!file->read_uint32(name_length)) return false;
    if (!record_fits(offset, static_cast<INT_U64>(PACKAGE_ENTRY_FIXED_SIZE) + name_length)) return false;
    if (name_length > 0) {
        entry->name = read_name(file, name_length);
        if (!entry->name) return false;
        if (strlen(entry->name) != name_length) return false;
    }
    // The fields after the name are read in stored order: first block, last block, next entry,
    // size.
    return file->read_uint32(entry->first_block) && file->read_uint32(entry->last_block) &&
           file->read_uint32(entry->next_entry) && file->read_uint32(entry->size);
}

bool PACKAGE::write_entry_record(const PACKAGE_ENTRY* entry) {
    // The record is rewritten at its own position, so its name must keep the stored length, or the
    // fields after it would move.
    file->seek(entry->position, false);
    bool ok = file->write_string(entry->name);
    ok = file->write_uint32(entry->first_block) && ok;
    ok = file->write_uint32(entry->last_block) && ok;
    ok = file->write_uint32(entry->next_entry) && ok;
    ok = file->write_uint32(entry->size) && ok;
    file->error = ok ? 0 : 1;
    return ok;
}

// The entry's record as it now stands: in the cache, or on disk.
void PACKAGE::update_entry(const PACKAGE_ENTRY* entry) {
    // With caching only the cached record changes, and the disk waits for write_directory. An
    // entry without a cached link is left as it is.
    if (cache_directory) {
        PACKAGE_ENTRY* cached = entry->cached;
        if (!cached) return;
        cached->first_block = entry->first_block;
        cached->last_block = entry->last_block;
        cached->next_entry = entry->next_entry;
        cached->size = entry->size;
    } else {
        write_entry_record(entry);
    }
}

bool PACKAGE::read_block(PACKAGE_BLOCK* block) {
    // The block's position is wherever the caller seeked to, so every caller seeks to the block
    // first.
    block->position = static_cast<INT_U32>(file->tell64());
    if (!block->data) {
        block->data = new (std::nothrow) INT_U8[block_size];
        if (!block->data) return false;
    }
    // The direct path is taken only for blocks no smaller than the data file's buffer, when there
    // is a plain stream and the file is not gzip.
    if (block_size >= static_cast<INT_U32>(file->buffer_size) && file->file && !file->gzip)
        return read_large_block(block);
    if (!file->read_uint32(block->next_block)) return false;
    if (file->read(block->data, static_cast<INT_S32>(block_size)) != static_cast<INT_S32>(block_size)) {
        file->error = 1;
        return false;
    }
    return file->read_uint32(block->bytes_used);
}

// A block at least as large as the data file's buffer would only pass
// through that buffer to be copied out again, so it is read from the data
// file's stream directly: flushed first, as for handing the stream out, and
// the data file is moved behind the block afterwards.
bool PACKAGE::read_large_block(PACKAGE_BLOCK* block) {
    file->flush();
    FILE* stream = file->file;
    INT_U8 link[4], used[4];
    // Positions given to the raw stream are offset by has_order_byte, as they are inside the data
    // file.
    bool ok = fseek(stream, static_cast<long>(block->position) + file->has_order_byte, SEEK_SET) == 0 &&
              fread(link, 1, 4, stream) == 4 && fread(block->data, 1, block_size, stream) == block_size &&
              fread(used, 1, 4, stream) == 4;
    // The data file is moved past the block whether or not the raw reads succeeded.
    file->seek(block->position + block_size + PACKAGE_BLOCK_FIXED_SIZE, false);
    if (!ok) {
        file->error = 1;
        return false;
    }
    memcpy(&block->next_block, link, 4);
    memcpy(&block->bytes_used, used, 4);
    // The raw reads skip the data file's integer readers, so its byte swap is applied here by
    // hand.
    if (file->swap_bytes) {
        block->next_block = __builtin_bswap32(block->next_block);
        block->bytes_used = __builtin_bswap32(block->bytes_used);
    }
    file->error = 0;
    return true;
}

bool PACKAGE::write_block(PACKAGE_BLOCK* block) {
    file->seek(block->position, false);
    bool ok = file->write_uint32(block->next_block);
    ok = file->write(block->data, static_cast<INT_S32>(block_size)) == static_cast<INT_S32>(block_size) && ok;
    ok = file->write_uint32(block->bytes_used) && ok;
    file->error = ok ? 0 : 1;
    return ok;
}

// --- directory ---

PACKAGE::LOOKUP PACKAGE::lookup(const char* name, PACKAGE_ENTRY* out) {
    out->reset();
    // With no first entry there is nothing to search, so this answers missing without reading.
    if (!file || root.first_entry == 0) return LOOKUP_MISSING;
    if (cache_directory) {
        PACKAGE_ENTRY* found = cached_entry(name);
        // out gets its own copy of the name, and cached points at the live record, so update_entry
        // changes that record.
        if (!found || !copy_entry(out, found)) return LOOKUP_MISSING;
        out->cached = found;
        return LOOKUP_FOUND;
    }
    // Bounded so that a looping chain ends as damage instead of running forever.
    INT_U64 limit = max_entry_records();
    INT_U32 offset = root.first_entry;
    for (INT_U64 steps = 0; steps < limit; ++steps) {
        // A record that cannot be read ends the loop and counts as damage, not as a missing name.
        if (!read_entry_record(offset, out)) break;
        if (names_equal(out->name, name)) return LOOKUP_FOUND;
        if (out->next_entry == 0) {
            out->reset();
            return LOOKUP_MISSING;
        }
        offset = out->next_entry;
    }
    out->reset();
    fail(ERROR_READ_FILE, file_name.c_str(), LINE_READ_ROOT);
    return LOOKUP_DAMAGED;
}

PACKAGE_ENTRY* PACKAGE::cached_entry(const char* name) {
    // Answers from the in-memory index without reading the file. A null name finds nothing.
    if (!file || root.first_entry == 0 || !name) return nullptr;
    auto found = entry_index.find(std::string_view(name));
    return found == entry_index.end() ? nullptr : found->second;
}

bool PACKAGE::find_entry(const char* name, PACKAGE_ENTRY* out) { return lookup(name, out) == LOOKUP_FOUND; }

bool PACKAGE::read_directory() {
    free_directory();
    if (!file || root.first_entry == 0) return true;
    INT_U64 limit = max_entry_records();
    INT_U32 offset = root.first_entry;
    // The same record is reused for every entry. read_entry_record resets it, which frees any name
    // that was not moved out.
    PACKAGE_ENTRY record;
    for (INT_U64 steps = 0; steps < limit; ++steps) {
        if (!read_entry_record(offset, &record)) break;
        PACKAGE_ENTRY* copy = new (std::nothrow) PACKAGE_ENTRY;
        if (!copy) break;
        // The record's name moves into the cached copy: one allocation per entry.
        copy->position = record.position;
        copy->first_block = record.first_block;
        copy->last_block = record.last_block;
        copy->next_entry = record.next_entry;
        copy->size = record.size;
        copy->name = record.name;
        record.name = nullptr;
        // entries owns the cached records. A failed append deletes the copy, and the whole cache
        // is dropped below.
        if (!entries.append(copy)) {
            delete copy;
            break;
        }
        copy->cached = copy;
        if (copy->name) entry_index.emplace(copy->name, copy);
        if (root.tail) root.tail->next = copy;
        else root.head = copy;
        root.tail = copy;
        // A zero link ends the chain, and the cache then holds every entry in file order.
        if (record.next_entry == 0) return true;
        offset = record.next_entry;
    }
    // Any early exit from the loop leaves no partial cache: an unreadable record, no memory, or
    // too many steps.
    free_directory();
    return false;
}

void PACKAGE::free_directory() {
    // The index's keys are the cached records' names: it goes first.
    entry_index.clear();
    for (INT_S32 i = 0; i < entries.count; ++i) delete static_cast<PACKAGE_ENTRY*>(entries.items[i]);
    entries.clear();
    root.head = root.tail = nullptr;
}

bool PACKAGE::add_entry(const char* name, PACKAGE_ENTRY* out) {
    if (read_only || !file) return false;
    out->reset();
    // A new entry record goes at the current end of the file. It is written there with no blocks
    // and a size of 0.
    out->position = static_cast<INT_U32>(file->length());
    if (name && *name) {
        out->name = text_copy(name);
        if (!out->name) {
            fail(ERROR_PACKAGE_NO_MEMORY, nullptr, LINE_ENTRY_NAME_MEMORY);
            return false;
        }
    }
    write_entry_record(out);

    if (cache_directory) {
        PACKAGE_ENTRY* copy = new (std::nothrow) PACKAGE_ENTRY;
        if (!copy || !copy_entry(copy, out) || !entries.append(copy)) {
            delete copy;
            fail(ERROR_PACKAGE_NO_MEMORY, nullptr, LINE_ENTRY_NAME_MEMORY);
            return false;
        }
        copy->cached = copy;
        out->cached = copy;
        if (copy->name) entry_index.emplace(copy->name, copy);
        if (root.tail) {
            // Only the cached previous tail gets the new link. Its record on disk is updated at
            // write_directory.
            root.tail->next_entry = out->position;
            root.tail->next = copy;
        }
        root.last_entry = out->position;
        root.tail = copy;
        if (root.first_entry == 0) {
            root.first_entry = out->position;
            root.head = copy;
        }
        return true;
    }

    // Without caching, the previous last record is read from disk, given the new link and
    // rewritten. The root is then rewritten so both ends are current on disk.
    if (root.last_entry != 0) {
        PACKAGE_ENTRY last;
        if (read_entry_record(root.last_entry, &last)) {
            last.next_entry = out->position;
            write_entry_record(&last);
        }
    }
    root.last_entry = out->position;
    if (root.first_entry == 0) root.first_entry = out->position;
    write_root();
    return true;
}

// --- blocks ---

bool PACKAGE::allocate_block(PACKAGE_ENTRY* entry, PACKAGE_BLOCK* block) {
    // A free list that leads out of the file is dropped; its blocks stay unused.
    if (free_head && (!block_fits(free_head) || free_head == entry->last_block)) free_head = free_tail = 0;
    if (free_head) {
        file->seek(free_head, false);
        // If the free block cannot be read but a buffer exists, the block is still used at
        // free_head. Its next_block becomes 0, so the free list ends with it.
        if (!read_block(block)) {
            if (!block->data) {
                fail(ERROR_PACKAGE_NO_MEMORY, nullptr, LINE_BLOCK_MEMORY);
                return false;
            }
            block->position = free_head;
            block->next_block = 0;
        }
        free_head = block->next_block;
        // A block that links to itself would be handed out twice, so a self-link also clears the
        // list.
        if (free_head == 0 || free_head == block->position) free_head = free_tail = 0;
        // Without caching the header goes to disk at once; with caching it waits for
        // write_directory.
        if (!cache_directory) {
            file->seek(header_position, false);
            write_header_fields();
        }
    } else {
        // A new block goes at the end of the file. write_block below is what extends the file.
        block->position = static_cast<INT_U32>(file->length());
        if (!block->data) {
            block->data = new (std::nothrow) INT_U8[block_size];
            if (!block->data) {
                fail(ERROR_PACKAGE_NO_MEMORY, nullptr, LINE_BLOCK_MEMORY);
                return false;
            }
            memset(block->data, 0, block_size);
        }
    }

    // The block is written empty and unlinked before anything links to it, so each link made
    // afterwards points at a whole block in the file.
    block->next_block = 0;
    block->bytes_used = 0;
    write_block(block);

    INT_U32 previous = entry->last_block;
    entry->last_block = block->position;
    if (entry->first_block == 0) entry->first_block = block->position;
    update_entry(entry);

    // Only the link field of the previous block changes; its data and
    // bytes_used stay as they are on disk.
    if (previous != 0 && block_fits(previous)) {
        file->seek(previous, false);
        file->write_uint32(block->position);
    }
    return true;
}

void PACKAGE::free_blocks(PACKAGE_ENTRY* entry) {
    if (read_only || !file || entry->first_block == 0) return;

    // Only a chain that runs from first to last block inside the file may
    // join the free list; a damaged one is left where it is.
    bool sound = false;
    INT_U64 limit = max_block_records();
    INT_U32 current = entry->first_block;
    for (INT_U64 steps = 0; steps < limit && block_fits(current); ++steps) {
        file->seek(current, false);
        INT_U32 next = 0;
        if (!file->read_uint32(next)) break;
        if (next == 0) {
            // The chain counts as sound only when its zero link is on the recorded last block.
            sound = current == entry->last_block;
            break;
        }
        current = next;
    }

    if (sound) {
        // The chain is joined after the current tail by rewriting that block's link. Allocation
        // takes from the head, so blocks are reused in the order they were freed.
        if (free_tail != 0) {
            file->seek(free_tail, false);
            file->write_uint32(entry->first_block);
            free_tail = entry->last_block;
        } else {
            free_head = entry->first_block;
            free_tail = entry->last_block;
        }
        if (!cache_directory) {
            file->seek(header_position, false);
            write_header_fields();
        }
    }
    // Even a damaged chain is detached from the entry, so its blocks are left unreachable and not
    // shared.
    entry->first_block = entry->last_block = 0;
    update_entry(entry);
}

// --- pack and extract ---

bool PACKAGE::pack(const FOLDER* folder, const char* source_name, const char* entry_name, bool replace,
                   PACKAGE_PROGRESS_FN fn, PTR_INT_CAST user) {
    // A read-only package refuses without setting the last error.
    if (read_only) return false;
    if (!file) {
        fail(ERROR_PACKAGE_NOT_OPEN, nullptr, LINE_PACK_NOT_OPEN);
        return false;
    }
    DATA_FILE* source = data_file_open(const_cast<FOLDER*>(folder), source_name, 0, 0, false);
    if (!source) {
        fail(ERROR_PACK_OPEN, source_name, LINE_PACK_SOURCE);
        return false;
    }

    const char* name = entry_name ? entry_name : source_name;
    // Sizes and offsets are 32-bit in the file: a source or a package that
    // would pass that is refused before a byte is written.
    INT_S64 source_length = source->length();
    // Example: with block_size 1024, a 5000-byte source gives 5000 / 1024 + 2 = 6 blocks. That
    // covers the 5 blocks the data needs plus a possible empty last block.
    INT_U64 blocks = static_cast<INT_U64>(source_length) / block_size + 2;
    INT_U64 grown = static_cast<INT_U64>(file->length()) + PACKAGE_ENTRY_FIXED_SIZE + strlen(name) +
                    blocks * (static_cast<INT_U64>(block_size) + PACKAGE_BLOCK_FIXED_SIZE);
    if (static_cast<INT_U64>(source_length) > PACKAGE_MAX_SIZE || grown > PACKAGE_MAX_SIZE) {
        data_file_close(&source);
        fail(ERROR_PACKAGE_TOO_LARGE, source_name, LINE_PACK_SOURCE);
        return false;
    }
    PACKAGE_ENTRY entry;
    // A damaged directory stops the pack before anything is written; lookup has already reported
    // it.
    LOOKUP found = lookup(name, &entry);
    if (found == LOOKUP_DAMAGED) {
        data_file_close(&source);
        return false;
    }
    if (found == LOOKUP_FOUND) {
        if (!replace) {
            data_file_close(&source);
            return false;
        }
        // The old blocks go to the free list before new ones are taken, so the replacement can
        // reuse them at once.
        free_blocks(&entry);
    } else if (!add_entry(name, &entry)) {
        data_file_close(&source);
        return false;
    }

    // The size comes from the source's length when it was opened, and progress is reported against
    // it.
    entry.size = static_cast<INT_U32>(source_length);
    update_entry(&entry);

    PACKAGE_BLOCK block;
    INT_S64 bytes_done = 0;
    bool ok = true;
    // The source's end shows only once a read has run into it, so a source
    // that fills its data-file buffer exactly ends with an empty block.
    while (!source->eof()) {
        if (!allocate_block(&entry, &block)) {
            ok = false;
            break;
        }
        INT_S32 n = source->read(block.data, static_cast<INT_S32>(block_size));
        if (n < 1) {
            // The block taken for this empty read stays in the chain, written with bytes_used 0,
            // and extraction skips it.
            if (source->eof()) continue;
            fail(ERROR_READ_FILE, source_name, LINE_PACK_SOURCE);
            ok = false;
            break;
        }
        bytes_done += n;
        if (fn) fn(this, bytes_done, static_cast<INT_S64>(entry.size), user);
        // The rest of the last block is zeroed, so no bytes left in the buffer from an earlier
        // block reach the file.
        memset(block.data + n, 0, block_size - static_cast<INT_U32>(n));
        block.bytes_used = static_cast<INT_U32>(n);
        if (!write_block(&block)) {
            fail(ERROR_WRITE_FILE, file_name.c_str(), LINE_PACK_SOURCE);
            ok = false;
            break;
        }
    }
    data_file_close(&source);
    // What the operation changed is in the file when it returns, not only in
    // the data file's buffer; a write that did not get there is a failure.
    if (!flush_file() && ok) {
        fail(ERROR_WRITE_FILE, file_name.c_str(), LINE_PACK_SOURCE);
        ok = false;
    }
    if (ok) clear_last_error();
    return ok;
}

namespace {

struct DATA_FILE_SINK {
    DATA_FILE* file;
};

// Any write that stores no bytes counts as a failure.
bool write_to_data_file(void* context, const INT_U8* bytes, INT_U32 length) {
    DATA_FILE* file = static_cast<DATA_FILE_SINK*>(context)->file;
    return file->write(bytes, static_cast<INT_S32>(length)) > 0;
}

} // namespace

bool PACKAGE::extract(const FOLDER* dest_folder, const char* dest_name, const char* entry_name,
                      PACKAGE_PROGRESS_FN fn, PTR_INT_CAST user) {
    if (!file) {
        fail(ERROR_PACKAGE_NOT_OPEN, nullptr, LINE_EXTRACT_NOT_OPEN);
        return false;
    }
    // Without an entry name, the destination name is also the entry's name.
    const char* name = entry_name ? entry_name : dest_name;
    PACKAGE_ENTRY entry;
    LOOKUP found = lookup(name, &entry);
    if (found == LOOKUP_DAMAGED) return false;
    if (found == LOOKUP_MISSING) {
        fail(ERROR_NOT_IN_PACKAGE, dest_name, LINE_EXTRACT_NOT_FOUND);
        return false;
    }
    if (entry.size > static_cast<INT_U64>(file->length())) {
        fail(ERROR_READ_FILE, file_name.c_str(), LINE_EXTRACT_NOT_FOUND);
        return false;
    }
    DATA_FILE* dest =
        name_stays_inside(dest_name) ? data_file_open(const_cast<FOLDER*>(dest_folder), dest_name, 1, 0, false) : nullptr;
    if (!dest) {
        fail(ERROR_CREATE_FILE, dest_name, LINE_EXTRACT_CREATE);
        return false;
    }
    DATA_FILE_SINK sink = {dest};
    bool ok = copy_entry_out(entry, write_to_data_file, &sink, fn, user, dest_name);
    // The last bytes reach the file only as it closes.
    if (!data_file_close(&dest) && ok) {
        fail(ERROR_WRITE_FILE, dest_name, LINE_EXTRACT_WRITE);
        ok = false;
    }
    if (ok) clear_last_error();
    return ok;
}

bool PACKAGE::extract_to(const char* entry_name, PACKAGE_SINK_FN sink, void* context, PACKAGE_PROGRESS_FN fn,
                         PTR_INT_CAST user, PACKAGE_RANGE_FN range) {
    if (!file) {
        fail(ERROR_PACKAGE_NOT_OPEN, nullptr, LINE_EXTRACT_NOT_OPEN);
        return false;
    }
    PACKAGE_ENTRY entry;
    // A cached record is read in place: nothing of it is copied.
    const PACKAGE_ENTRY* chosen = cache_directory ? cached_entry(entry_name) : &entry;
    // With caching a damaged chain cannot turn up here, because the cache was checked when it was
    // read.
    LOOKUP found = cache_directory ? (chosen ? LOOKUP_FOUND : LOOKUP_MISSING) : lookup(entry_name, &entry);
    if (found == LOOKUP_DAMAGED) return false;
    if (found == LOOKUP_MISSING) {
        fail(ERROR_NOT_IN_PACKAGE, entry_name, LINE_EXTRACT_NOT_FOUND);
        return false;
    }
    bool ok = copy_entry_out(*chosen, sink, context, fn, user, entry_name, range);
    if (ok) clear_last_error();
    return ok;
}

bool PACKAGE::read_block_fields(INT_U32 position, INT_U32* next_block, INT_U32* bytes_used) {
    // pread reads at an absolute offset, so neither the stream nor the data file's position moves.
    int fd = fileno(file->file);
    INT_U64 at = static_cast<INT_U64>(position) + file->has_order_byte;
    INT_U8 link[4], used[4];
    if (pread(fd, link, 4, static_cast<off_t>(at)) != 4 ||
        pread(fd, used, 4, static_cast<off_t>(at + 4 + block_size)) != 4)
        return false;
    memcpy(next_block, link, 4);
    memcpy(bytes_used, used, 4);
    if (file->swap_bytes) {
        *next_block = __builtin_bswap32(*next_block);
        *bytes_used = __builtin_bswap32(*bytes_used);
    }
    return true;
}

bool PACKAGE::copy_entry_out(const PACKAGE_ENTRY& entry, PACKAGE_SINK_FN sink, void* context,
                             PACKAGE_PROGRESS_FN fn, PTR_INT_CAST user, const char* dest_name, PACKAGE_RANGE_FN range) {
    // Every byte of an entry is stored in the file, so a larger size is damage.
    if (entry.size > static_cast<INT_U64>(file->length())) {
        fail(ERROR_READ_FILE, file_name.c_str(), LINE_EXTRACT_NOT_FOUND);
        return false;
    }
    // One block buffer serves every extraction; a nested one (a sink that
    // reads this package again) takes its own.
    PACKAGE_BLOCK own;
    // spare_block_busy marks the shared buffer as taken, and RELEASE clears that mark on every
    // return path.
    bool spare = !spare_block_busy;
    PACKAGE_BLOCK& block = spare ? spare_block : own;
    struct RELEASE {
        bool* busy;
        ~RELEASE() {
            if (busy) *busy = false;
        }
    } release{spare ? &spare_block_busy : nullptr};
    if (spare) spare_block_busy = true;
    INT_S64 bytes_done = 0;
    INT_U64 limit = max_block_records();
    INT_U64 steps = 0;
    INT_U32 current = entry.first_block;
    // Nothing of a writable package may wait in the data file's buffer.
    bool by_range = range && read_only && file->file && !file->gzip && block_size >= 65536 && entry.size >= 65536;
    while (current != 0) {
        // A chain that leaves the file or comes back on itself is damage.
        if (++steps > limit || !block_fits(current)) {
            fail(ERROR_READ_FILE, file_name.c_str(), LINE_EXTRACT_WRITE);
            return false;
        }
        // Large blocks of a plain file: only their two fields are read, the
        // data goes from file to file.
        if (by_range) {
            INT_U32 next = 0, stored = 0;
            if (!read_block_fields(current, &next, &stored)) {
                fail(ERROR_READ_FILE, file_name.c_str(), LINE_EXTRACT_WRITE);
                return false;
            }
            // A stored count above block_size is clamped, so a damaged word cannot make the copy
            // run past the block.
            INT_U32 used = stored > block_size ? block_size : stored;
            if (used > 0) {
                bytes_done += used;
                if (fn) fn(this, bytes_done, static_cast<INT_S64>(entry.size), user);
                INT_U64 data_at = static_cast<INT_U64>(current) + file->has_order_byte + 4;
                // The callback gets the file descriptor and the absolute offset of the block's
                // data, which begins after the 4-byte link.
                if (!range(context, fileno(file->file), data_at, used)) {
                    fail(ERROR_WRITE_FILE, dest_name, LINE_EXTRACT_WRITE);
                    return false;
                }
            }
            current = next;
            continue;
        }
        file->seek(current, false);
        // A block that lies whole in the data file's buffer goes to the sink
        // from there; only a package nothing writes to can lend its buffer,
        // and only while no progress call could read the package meanwhile.
        INT_U32 next = 0, stored = 0;
        const INT_U8* data = nullptr;
        // If any of these steps fails, the code falls back to a full read_block. Reading the link
        // has already moved the data file, which is why it seeks back first.
        if (!read_only || fn || !file->read_uint32(next) || !(data = file->buffered(static_cast<INT_S32>(block_size))) ||
            !file->read_uint32(stored)) {
            file->seek(current, false);
            if (!read_block(&block)) {
                fail(block.data ? ERROR_READ_FILE : ERROR_PACKAGE_NO_MEMORY, file_name.c_str(), LINE_EXTRACT_WRITE);
                return false;
            }
            data = block.data;
            next = block.next_block;
            stored = block.bytes_used;
        }
        INT_U32 used = stored > block_size ? block_size : stored;
        if (used > 0) {
            bytes_done += used;
            if (fn) fn(this, bytes_done, static_cast<INT_S64>(entry.size), user);
            if (!sink(context, data, used)) {
                fail(ERROR_WRITE_FILE, dest_name, LINE_EXTRACT_WRITE);
                return false;
            }
        }
        current = next;
    }
    return true;
}

// --- entries read in place ---

bool PACKAGE_ENTRY_READER::open(PACKAGE* p, const char* entry_name) {
    package = nullptr;
    // package stays null when open fails, so read then returns -1. On success the reader keeps the
    // package pointer, so the package must outlive it.
    if (!p || !p->file) return false;
    PACKAGE_ENTRY entry;
    if (p->lookup(entry_name, &entry) != PACKAGE::LOOKUP_FOUND) return false;
    package = p;
    next_block = entry.first_block;
    used = at = 0;
    entry_size = entry.size;
    steps = 0;
    limit = p->max_block_records();
    return true;
}

INT_S64 PACKAGE_ENTRY_READER::read(INT_U8* out, INT_U32 length) {
    if (!package) return -1;
    INT_U64 done = 0;
    while (done < length) {
        if (at == used) {
            // The end of the chain ends the read early, with fewer bytes than were asked for.
            if (next_block == 0) break;
            // A chain that leaves the file or comes back on itself is damage.
            if (++steps > limit || !package->block_fits(next_block)) return -1;
            package->file->seek(next_block, false);
            if (!package->read_block(&block)) return -1;
            // A stored count above block_size is clamped to the block.
            used = block.bytes_used > package->block_size ? package->block_size : block.bytes_used;
            at = 0;
            next_block = block.next_block;
            continue;
        }
        INT_U32 take = used - at;
        // Example: with 100 bytes left in the block and 30 still wanted, 30 are copied and at
        // moves forward by 30.
        if (take > length - done) take = static_cast<INT_U32>(length - done);
        memcpy(out + done, block.data + at, take);
        at += take;
        done += take;
    }
    // A return of 0 means the entry is used up.
    return static_cast<INT_S64>(done);
}

// --- entries as text files ---

PACKAGE_TEXT_FILE* PACKAGE::open_text_file(const char* entry_name, INT_S32 mode, bool utf16) {
    // As with data files: writes to a read-only package would be lost.
    if (read_only && mode != 0) {
        fail(ERROR_PACKAGE_OPEN_APPEND, file_name.c_str(), LINE_REOPEN_EXISTING);
        return nullptr;
    }
    PACKAGE_TEXT_FILE* text = new (std::nothrow) PACKAGE_TEXT_FILE;
    if (!text) return nullptr;
    text->owner = this;
    text->temp_folder.set("$TEMP");
    if (entry_name) strncpy(text->entry_name, entry_name, sizeof text->entry_name - 1);
    text->read_only = mode == 0 ? 1 : 0;

    // The temp file's unique name is reserved before anything is copied into it.
    bool ok = text->temp_folder.make_unique_name(text->temp_name, sizeof text->temp_name, ".tmp");
    if (ok) {
        PACKAGE_ENTRY entry;
        bool found = file && find_entry(text->entry_name, &entry);
        bool extracted = found && extract(&text->temp_folder, text->temp_name, text->entry_name, nullptr, 0);
        // The unique name is reserved by an empty file, so a missing entry
        // must not read as an empty one; an entry that exists but cannot be
        // copied out is not updated from a partial copy.
        bool usable = extracted || mode == 1 || (mode == 2 && !found);
        // A copy that failed keeps the entry from being packed back on close.
        if (found && !extracted) text->read_only = 1;
        ok = usable && text->open(&text->temp_folder, text->temp_name, mode, utf16);
    }
    if (ok) return text;

    if (text->temp_name[0]) text->temp_folder.delete_file(text->temp_name);
    close_text_file(&text);
    return nullptr;
}

void PACKAGE::close_text_file(PACKAGE_TEXT_FILE** text) {
    if (!text || !*text) return;
    PACKAGE_TEXT_FILE* t = *text;
    t->close();
    // Writable text files are packed back under their entry name, replacing it, before the temp
    // file is deleted.
    if (t->owner && !t->read_only) t->owner->pack(&t->temp_folder, t->temp_name, t->entry_name, true, nullptr, 0);
    if (t->temp_name[0]) t->temp_folder.delete_file(t->temp_name);
    delete t;
    *text = nullptr;
}
