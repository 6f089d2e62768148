/*
 * Buffered file device over a stdio FILE or a gzip stream, with an optional leading order byte
 * that stores the byte-swap flag and is left out of every logical position and length. Each
 * DATA_FILE keeps one buffer window: buffer_offset is the physical offset of the buffer's first
 * byte, position and fill are offsets inside it, dirty marks bytes not yet written, and
 * known_length is the largest physical end seen so far. Reads and writes go through the window,
 * flush_buffer moves it forward, and transfers of a whole buffer or more bypass it. A buffer comes
 * from the shared pool set up by data_file_buffer_pool when a fitting one is free, otherwise from
 * malloc.
 */
#include "foundation/data_file.h"

#include "foundation/error_report.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

// Size used when a constructor or resize_buffer is given -1; it is then clamped like any other
// request.
INT_S32 data_file_default_buffer_size = 524288;

namespace {

// Codes passed to fatal_error for a transfer in the wrong direction and for a buffer that cannot
// be allocated.
const INT_S32 ERROR_READ_FROM_WRITE_FILE = 0x0E;
const INT_S32 ERROR_WRITE_TO_READ_FILE = 0x0F;
const INT_S32 ERROR_NO_FILE_BUFFER = 0x15;

// The shared buffer pool. owners lets a rebuild hand a buffer still in use
// over to its file.
INT_S16 pool_count = 0;
INT_U8** pool_buffers = nullptr;
INT_S32* pool_sizes = nullptr;
INT_U8* pool_in_use = nullptr;
DATA_FILE** pool_owners = nullptr;

// Buffers still in use are not freed here: their owner's pool_slot becomes -1, so its destructor
// or resize_buffer frees the buffer as its own. Free buffers are freed, and all four arrays are
// released.
void free_pool() {
    for (INT_S16 i = 0; i < pool_count; i++) {
        if (pool_in_use && pool_in_use[i]) {
            if (pool_owners && pool_owners[i]) pool_owners[i]->pool_slot = -1;
        } else if (pool_buffers) {
            free(pool_buffers[i]);
        }
    }
    free(pool_buffers);
    free(pool_sizes);
    free(pool_in_use);
    free(pool_owners);
    pool_buffers = nullptr;
    pool_sizes = nullptr;
    pool_in_use = nullptr;
    pool_owners = nullptr;
    pool_count = 0;
}


// Integers of 2 and 4 bytes are most transfers: copy them inline.
inline void copy_bytes(void* to, const void* from, INT_S32 count) {
    if (count == 4) {
        memcpy(to, from, 4);
    } else if (count == 2) {
        memcpy(to, from, 2);
    } else {
        memcpy(to, from, static_cast<size_t>(count));
    }
}

} // namespace

// --- construction and the pool ---

DATA_FILE::DATA_FILE(INT_S32 size) {
    if (size == -1) size = data_file_default_buffer_size;
    if (size < DATA_FILE_MIN_BUFFER) size = DATA_FILE_MIN_BUFFER;
    if (size > DATA_FILE_MAX_BUFFER) size = DATA_FILE_MAX_BUFFER;
    buffer_size = size;

    // The first free pooled buffer at least as large as the request is taken, even a larger one;
    // buffer_size stays the requested size. Failing that, the first empty slot gets a new buffer
    // of exactly that size. Only when no slot serves does the file malloc a buffer of its own, and
    // a failure there is fatal.
    INT_S16 empty_slot = -1;
    for (INT_S16 i = 0; i < pool_count; i++) {
        if (pool_buffers[i] == nullptr) {
            if (empty_slot < 0) empty_slot = i;
        } else if (!pool_in_use[i] && pool_sizes[i] >= size) {
            pool_slot = i;
            break;
        }
    }
    if (pool_slot < 0 && empty_slot >= 0) {
        INT_U8* b = static_cast<INT_U8*>(malloc(static_cast<size_t>(size)));
        if (b) {
            pool_buffers[empty_slot] = b;
            pool_sizes[empty_slot] = size;
            pool_slot = empty_slot;
        }
    }
    if (pool_slot >= 0) {
        pool_in_use[pool_slot] = 1;
        pool_owners[pool_slot] = this;
        buffer = pool_buffers[pool_slot];
        return;
    }
    buffer = static_cast<INT_U8*>(malloc(static_cast<size_t>(size)));
    if (buffer == nullptr) fatal_error(ERROR_NO_FILE_BUFFER, nullptr);
}

DATA_FILE::~DATA_FILE() {
    // A pooled buffer goes back to the pool. After a pool rebuild pool_slot is -1, and the buffer
    // is freed here.
    if (pool_slot >= 0) {
        pool_in_use[pool_slot] = 0;
        pool_owners[pool_slot] = nullptr;
    } else {
        free(buffer);
    }
}

bool DATA_FILE::resize_buffer(INT_S32 size) {
    if (size == -1) size = data_file_default_buffer_size;
    if (size < DATA_FILE_MIN_BUFFER) size = DATA_FILE_MIN_BUFFER;
    if (size > DATA_FILE_MAX_BUFFER) size = DATA_FILE_MAX_BUFFER;
    // Flushing first keeps pending bytes. The new buffer is allocated before the old one is
    // released, so a failed allocation returns false with the old buffer still in place.
    if (!flush()) return false;
    if (size == buffer_size) return true;
    INT_U8* fresh = static_cast<INT_U8*>(malloc(static_cast<size_t>(size)));
    if (fresh == nullptr) return false;
    // A pooled buffer is returned to the pool rather than freed.
    if (pool_slot >= 0) {
        pool_in_use[pool_slot] = 0;
        pool_owners[pool_slot] = nullptr;
        pool_slot = -1;
    } else {
        free(buffer);
    }
    buffer = fresh;
    buffer_size = size;
    return true;
}

void data_file_buffer_pool(INT_S16 count) {
    // The old pool is released first. A count of 0 or less leaves no pool, and so does a failed
    // allocation of any array, so constructors fall back to malloc.
    free_pool();
    if (count <= 0) return;
    pool_buffers = static_cast<INT_U8**>(calloc(static_cast<size_t>(count), sizeof(INT_U8*)));
    pool_sizes = static_cast<INT_S32*>(calloc(static_cast<size_t>(count), sizeof(INT_S32)));
    pool_in_use = static_cast<INT_U8*>(calloc(static_cast<size_t>(count), sizeof(INT_U8)));
    pool_owners = static_cast<DATA_FILE**>(calloc(static_cast<size_t>(count), sizeof(DATA_FILE*)));
    if (!pool_buffers || !pool_sizes || !pool_in_use || !pool_owners) {
        free_pool();
        return;
    }
    pool_count = count;
}

// --- opening and closing ---

namespace {

// Opens for update without ever truncating an existing file: only a file that
// is not there is created, and then exclusively.
FILE* open_for_update(const FOLDER& folder, const char* name) {
    // Two attempts cover a race. If another process creates the file between the failed "rb+" and
    // the exclusive create, EEXIST sends control back to open it for update. Any other errno ends
    // the loop at once.
    for (INT_S32 attempt = 0; attempt < 2; attempt++) {
        // "rb+" rather than "r+b": the folder's own fallback to "wb" would
        // truncate a file that exists but cannot be opened for update.
        FILE* f = folder.open_file(name, "rb+");
        if (f || errno != ENOENT) return f;
        f = folder.open_file(name, "wbx");
        if (f || errno != EEXIST) return f;
    }
    return nullptr;
}

// Physical length of a plain FILE; leaves it at its end.
bool file_end(FILE* f, INT_U64* end) {
    if (fseeko(f, 0, SEEK_END) != 0) return false;
    off_t at = ftello(f);
    if (at < 0) return false;
    *end = static_cast<INT_U64>(at);
    return true;
}

} // namespace

bool data_file_open_into(FOLDER* in_folder, const char* file_name, INT_S32 open_mode, INT_U8 order, DATA_FILE* f,
                         bool use_gzip) {
    // Refuses a missing or empty name, a DATA_FILE that already has a FILE, and a mode outside
    // read through update.
    if (f == nullptr || file_name == nullptr || *file_name == 0 || f->file != nullptr) return false;
    if (open_mode < DATA_FILE_READ || open_mode > DATA_FILE_UPDATE) return false;
    // A compressed file can be read or written but not both.
    if (use_gzip && open_mode == DATA_FILE_UPDATE) return false;

    // A null in_folder means the file's own folder; the folder used is stored back into f->folder.
    FOLDER where = in_folder ? *in_folder : f->folder;
    FILE* fp;
    if (open_mode == DATA_FILE_READ) {
        fp = where.open_file(file_name, "rb");
    } else if (open_mode == DATA_FILE_WRITE) {
        fp = where.open_file(file_name, "wb");
    } else {
        fp = open_for_update(where, file_name);
    }
    if (fp == nullptr) return false;

    GZIP_STREAM* gz = nullptr;
    if (use_gzip) {
        gz = gzip_open_file(fp, open_mode == DATA_FILE_WRITE ? "wb" : "rb");
        if (gz == nullptr) {
            fclose(fp);
            return false;
        }
    }

    bool ok = true;
    // With DATA_FILE_ORDER_BYTE, the first byte of the file holds the swap flag and is skipped by
    // every logical offset. Any other order value is used as the swap flag itself.
    bool order_byte = order == DATA_FILE_ORDER_BYTE;
    INT_U8 swap = order_byte ? 0 : order;
    INT_U64 known = 0;
    INT_U64 offset = 0;
    INT_U8 zero = 0;
    DATA_FILE::LAST_TRANSFER last = DATA_FILE::TRANSFER_NONE;
    if (open_mode == DATA_FILE_WRITE) {
        if (order_byte) {
            // A new file with an order byte starts with 0, so it is never swapped; the window then
            // starts after that byte.
            ok = gz ? gzip_write(gz, &zero, 1) == 1 : fwrite(&zero, 1, 1, fp) == 1;
            known = offset = 1;
            last = DATA_FILE::TRANSFER_WRITE;
        }
    } else if (open_mode == DATA_FILE_UPDATE) {
        INT_U64 end = 0;
        // Update reads an existing order byte as the swap flag, and an empty file gets a 0 byte
        // written. Either way the window starts at the physical end, so writes append until a
        // seek.
        if (order_byte) {
            INT_U8 byte = 0;
            ok = fseek(fp, 0, SEEK_SET) == 0;
            if (ok && fread(&byte, 1, 1, fp) == 1) {
                swap = byte;
                ok = file_end(fp, &end);
            } else if (ok) {
                ok = fseek(fp, 0, SEEK_SET) == 0 && fwrite(&zero, 1, 1, fp) == 1;
                end = 1;
                last = DATA_FILE::TRANSFER_WRITE;
            }
        } else {
            ok = file_end(fp, &end);
        }
        known = offset = end;
    } else {
        INT_U64 end = 0;
        // For a compressed file the length is the uncompressed one, found by seeking the gzip
        // stream to its end and back to the start.
        if (gz) {
            INT_S32 e = gzip_seek(gz, 0, SEEK_END);
            ok = e >= 0 && gzip_seek(gz, 0, SEEK_SET) == 0;
            end = e < 0 ? 0 : static_cast<INT_U64>(e);
        } else {
            ok = file_end(fp, &end) && fseeko(fp, 0, SEEK_SET) == 0;
        }
        known = end;
        if (ok && order_byte) {
            INT_U8 byte = 0;
            // A file too short to hold its order byte reads as unswapped; only a read error fails
            // the open.
            INT_S32 got = gz ? gzip_read(gz, &byte, 1) : static_cast<INT_S32>(fread(&byte, 1, 1, fp));
            if (got < 0) ok = false;
            swap = got == 1 ? byte : 0;
            offset = 1;
            last = DATA_FILE::TRANSFER_READ;
        }
    }
    // The gzip layer is closed without closing fp, so fp is closed exactly once, here.
    if (!ok) {
        if (gz) gzip_close_keep_file(gz);
        fclose(fp);
        return false;
    }

    // f is changed only after the open has fully succeeded, so a failed open leaves it as it was.
    f->swap_bytes = swap;
    f->has_order_byte = order_byte ? 1 : 0;
    f->known_length = known;
    f->buffer_offset = offset;
    f->position = f->fill = 0;
    f->dirty = 0;
    f->handed_out = 0;
    f->last_transfer = last;
    f->mode = static_cast<INT_U32>(open_mode);
    f->file = fp;
    f->gzip = gz;
    f->folder = where;
    f->name.set(file_name);
    return true;
}

DATA_FILE* data_file_open(FOLDER* folder, const char* name, INT_S32 mode, INT_U8 order, bool gzip) {
    // f is deleted when the open fails, so the caller gets either an open file or null.
    DATA_FILE* f = new DATA_FILE(-1);
    if (!data_file_open_into(folder, name, mode, order, f, gzip)) {
        delete f;
        return nullptr;
    }
    return f;
}

bool data_file_close(DATA_FILE** pointer) {
    // A null pointer, or a pointer to null, counts as already closed.
    if (pointer == nullptr || *pointer == nullptr) return true;
    DATA_FILE* f = *pointer;
    bool ok = true;
    // Every step runs even after an earlier one fails, so the FILE is closed and f deleted in all
    // cases; the result is false if any step failed.
    if (f->file) {
        ok = f->flush();
        if (f->gzip && gzip_close_keep_file(f->gzip) < 0) ok = false;
        f->gzip = nullptr;
        // A write that failed earlier leaves its mark on the stream.
        if (ferror(f->file)) ok = false;
        if (fclose(f->file) != 0) ok = false;
        f->file = nullptr;
    }
    delete f;
    *pointer = nullptr;
    return ok;
}

// --- moving bytes to and from the FILE ---

void DATA_FILE::before_transfer(LAST_TRANSFER kind) {
    // The stdio rule on switching between reading and writing does not apply to gzip streams.
    if (gzip) return;
    // A read after a write (or the reverse) on one stdio stream needs a seek
    // in between; so does a FILE an outside library may have used.
    if (handed_out || (last_transfer != TRANSFER_NONE && last_transfer != kind)) fseek(file, 0, SEEK_CUR);
    last_transfer = kind;
}

bool DATA_FILE::seek_file(INT_U64 physical) {
    // An explicit seek already satisfies the stdio direction rule, so the next transfer needs no
    // extra seek.
    last_transfer = TRANSFER_NONE;
    // gzip_seek takes a signed 32-bit offset, so compressed files cannot seek past 0x7FFFFFFF.
    if (gzip) return physical <= 0x7FFFFFFF && gzip_seek(gzip, static_cast<INT_S32>(physical), SEEK_SET) >= 0;
    return fseeko(file, static_cast<off_t>(physical), SEEK_SET) == 0;
}

INT_S32 DATA_FILE::read_file(void* destination, INT_S32 length) {
    if (gzip) {
        INT_S32 n = gzip_read(gzip, static_cast<INT_U8*>(destination), static_cast<INT_U32>(length));
        // A failed decompression is an error, never a negative count.
        if (gzip->status < 0) error = 1;
        return n < 0 ? 0 : n;
    }
    before_transfer(TRANSFER_READ);
    return static_cast<INT_S32>(fread(destination, 1, static_cast<size_t>(length), file));
}

INT_S32 DATA_FILE::write_file(const void* source, INT_S32 length) {
    if (gzip) {
        INT_S32 n = gzip_write(gzip, static_cast<const INT_U8*>(source), static_cast<INT_U32>(length));
        return n < 0 ? 0 : n;
    }
    before_transfer(TRANSFER_WRITE);
    return static_cast<INT_S32>(fwrite(source, 1, static_cast<size_t>(length), file));
}

// --- the device ---

INT_U64 DATA_FILE::tell64() { return buffer_offset + static_cast<INT_U64>(position) - has_order_byte; }

INT_S32 DATA_FILE::tell() { return static_cast<INT_S32>(tell64()); }

INT_S64 DATA_FILE::length() {
    if (file == nullptr) return 0;
    // Length is the larger of the known physical end and the end of the buffered bytes, minus the
    // order byte. For example, known 100 with the buffer at 90 and fill 30 gives 120, or 119 with
    // an order byte.
    INT_U64 known = known_length, buffered = buffer_offset + static_cast<INT_U64>(fill);
    INT_U64 end = known > buffered ? known : buffered;
    return end > has_order_byte ? static_cast<INT_S64>(end - has_order_byte) : 0;
}

bool DATA_FILE::eof() {
    if (file == nullptr) return true;
    // Buffered bytes not yet consumed mean the file is not at its end, whatever the stream
    // reports.
    if (position < fill) return false;
    if (gzip) return gzip_eof(gzip) || gzip->status < 0;
    return feof(file) != 0;
}

bool DATA_FILE::flush() {
    return flush_buffer(true);
}

// reposition: leave the FILE at the logical position; a caller about to seek
// elsewhere skips that (on a compressed file a backward seek rereads the
// stream from its start).
bool DATA_FILE::flush_buffer(bool reposition) {
    if (file == nullptr) return true;
    bool ok = true;
    INT_U64 old_offset = buffer_offset;
    // Only a buffer that starts before known_length is rewriting old bytes and needs a seek. One
    // at or past the end is written where the stream already stands.
    if (dirty && fill > 0) {
        if (buffer_offset < known_length) ok = seek_file(buffer_offset);
        if (ok) ok = write_file(buffer, fill) == fill;
    }
    buffer_offset += static_cast<INT_U64>(fill);
    if (buffer_offset > known_length) known_length = buffer_offset;
    // Position behind fill means a seek back into the buffer, so the window restarts at the
    // logical position. Example: offset 100, fill 50 and position 20 write bytes 100–149, then
    // buffer_offset becomes 120 and, with reposition, the FILE is moved to 120.
    if (position < fill) {
        buffer_offset = old_offset + static_cast<INT_U64>(position);
        if (reposition) seek_file(buffer_offset);
    }
    fill = position = 0;
    dirty = 0;
    return ok;
}

INT_S32 DATA_FILE::write(const void* source, INT_S32 count) {
    if (count <= 0 || file == nullptr) return 0;
    if (mode == DATA_FILE_READ) fatal_error(ERROR_WRITE_TO_READ_FILE, nullptr);
    // The buffer is flushed when the new bytes would reach its end, so position stays below
    // buffer_size. For example, size 1000, position 990 and count 10 flush first, then copy at 0.
    if (count >= buffer_size - position) {
        if (!flush()) return 0;
    }
    if (count < buffer_size) {
        copy_bytes(buffer + position, source, count);
        position += count;
        if (position > fill) fill = position;
        dirty = 1;
        return count;
    }
    // At least a whole buffer: straight to the file.
    INT_S32 written = write_file(source, count);
    if (written > 0) {
        buffer_offset += static_cast<INT_U64>(written);
        if (buffer_offset > known_length) known_length = buffer_offset;
    }
    return written;
}

INT_S32 DATA_FILE::read(void* destination, INT_S32 count) {
    if (file == nullptr) return 0;
    if (mode == DATA_FILE_WRITE) fatal_error(ERROR_READ_FROM_WRITE_FILE, nullptr);
    if (count <= 0) return 0;
    if (fill - position >= count) {
        copy_bytes(destination, buffer + position, count);
        position += count;
        return count;
    }
    return read_slow(static_cast<INT_U8*>(destination), count);
}

INT_S32 DATA_FILE::read_slow(INT_U8* destination, INT_S32 count) {
    INT_S32 done = 0;
    for (;;) {
        INT_S32 available = fill - position;
        if (available >= count - done) {
            memcpy(destination + done, buffer + position, static_cast<size_t>(count - done));
            position += count - done;
            return count;
        }
        if (available > 0) {
            memcpy(destination + done, buffer + position, static_cast<size_t>(available));
            done += available;
        }
        position = fill;
        // A dirty buffer is written out; since position equals fill, no seek back follows. A clean
        // buffer is simply stepped past, because the stream already stands at its end.
        if (dirty) {
            flush();
        } else {
            buffer_offset += static_cast<INT_U64>(fill);
            fill = position = 0;
        }
        INT_S32 rest = count - done;
        if (rest >= buffer_size) {
            // Whole buffers go straight into the caller's memory; a part
            // buffer still comes through a full fill, so the end of the file
            // is seen exactly when the buffered reads would see it.
            INT_S32 whole = rest - rest % buffer_size;
            // Example: with buffer_size 1000 and 2500 bytes still wanted, 2000 are read straight
            // in and the last 500 come through a buffer fill.
            INT_S32 n = read_file(destination + done, whole);
            buffer_offset += static_cast<INT_U64>(n);
            done += n;
            if (n < whole || done == count) return done;
            continue;
        }
        fill = read_file(buffer, buffer_size);
        position = 0;
        // An empty fill means the data has ended, and the short count is returned.
        if (fill == 0) return done;
    }
}

void DATA_FILE::seek(INT_U32 offset, bool from_end) {
    // From the end, the offset is a two's complement step back.
    if (from_end) {
        // Example: offset 0xFFFFFFF6 is -10, so the target is ten bytes before the logical end. A
        // target before the start is clamped to 0.
        INT_S64 target = length() + static_cast<INT_S32>(offset);
        seek64(target < 0 ? 0 : static_cast<INT_U64>(target));
    } else {
        seek64(offset);
    }
}

void DATA_FILE::seek64(INT_U64 offset) {
    // Turns the logical offset into a physical one by adding the order byte.
    INT_U64 target = offset + has_order_byte;
    if (target == buffer_offset + static_cast<INT_U64>(position)) return;
    // A target inside the buffered bytes, including one just past the last, only moves position
    // and keeps the buffer and its dirty bytes.
    if (buffer_offset <= target && target <= buffer_offset + static_cast<INT_U64>(fill)) {
        position = static_cast<INT_S32>(target - buffer_offset);
        return;
    }
    // No reposition here, because the FILE is moved to the target right after.
    flush_buffer(false);
    if (file != nullptr && !seek_file(target) && gzip != nullptr) {
        // A compressed stream that cannot get there stays where it is.
        INT_S32 at = gzip_tell(gzip);
        if (at >= 0) target = static_cast<INT_U64>(at);
    }
    buffer_offset = target;
}
