// A small file system inside one file ("installer.pkg"): named entries whose
// bytes are chains of fixed-size blocks, a directory that chains the entry
// records from a root record, and a free list through which the blocks of
// replaced entries are reused.
//
// File layout (after the byte-order byte; every offset is logical, counted
// from the byte after it; 0 in a link field means none):
//   header  at 0:  "VEXOPKG\0", u16 version 1, u32 block_size,
//                  u32 root_offset (26), u32 free_head, u32 free_tail
//   root:          u32 name_length (4), "root", u32 first_entry,
//                  u32 last_entry, u32 reserved[3]
//   entry:         u32 name_length, name (no terminator), u32 first_block,
//                  u32 last_block, u32 next_entry, u32 size
//   block:         u32 next_block, block_size data bytes, u32 bytes_used
// Records are appended at the end of the file and never move.
#ifndef VEXO_PACKAGE_H
#define VEXO_PACKAGE_H

#include "common/vexo_types.h"
#include "foundation/folder.h"
#include "foundation/ptrarray.h"
#include "foundation/text_file.h"
#include "foundation/vexo_string.h"

#include <string>
#include <string_view>
#include <unordered_map>

class DATA_FILE;
class PACKAGE;
class PACKAGE_DATA_FILE;
class PACKAGE_TEXT_FILE;

const char PACKAGE_MAGIC[8] = {'V', 'E', 'X', 'O', 'P', 'K', 'G', 0};
const INT_U16 PACKAGE_VERSION = 1;
// Logical size of the header; the root of every new package starts here.
const INT_U32 PACKAGE_HEADER_SIZE = 26;
// Fixed bytes of an entry record besides its name, and of a block record
// besides its data.
const INT_U32 PACKAGE_ENTRY_FIXED_SIZE = 20;
const INT_U32 PACKAGE_BLOCK_FIXED_SIZE = 8;
// Largest block size a package may have: the largest data-file buffer. A
// header asking for more (or for 0) is taken for a damaged file.
const INT_U32 PACKAGE_MAX_BLOCK_SIZE = 0x3200000;
// Entry sizes and record offsets are 32-bit: the largest entry, and the
// largest logical length a package may grow to.
const INT_U64 PACKAGE_MAX_SIZE = 0xFFFFFFFFull;

// Called after each block with the bytes done so far and the entry's size.
// Takes the bytes of an entry as they are read; false stops the copy.
typedef bool (*PACKAGE_SINK_FN)(void* context, const INT_U8* bytes, INT_U32 length);

// Takes length bytes that lie in the open file fd at offset (a block's data
// copied without passing through memory); false stops the copy.
typedef bool (*PACKAGE_RANGE_FN)(void* context, int fd, INT_U64 offset, INT_U32 length);

typedef void (*PACKAGE_PROGRESS_FN)(PACKAGE* package, INT_S64 bytes_done, INT_S64 total_size, PTR_INT_CAST user);

// One entry record. A caller's copy owns its name; reset() frees it.
struct PACKAGE_ENTRY {
    INT_U32 position = 0;
    // Owned; null for a 0-length name (such an entry is never found).
    char* name = nullptr;
    INT_U32 first_block = 0;
    INT_U32 last_block = 0;
    INT_U32 next_entry = 0;
    INT_U32 size = 0;
    // The next cached record.
    PACKAGE_ENTRY* next = nullptr;
    // In a cached record: itself. In a caller's copy: the cached record it
    // came from, or null when the directory is not cached.
    PACKAGE_ENTRY* cached = nullptr;

    PACKAGE_ENTRY() = default;
    ~PACKAGE_ENTRY() { reset(); }
    // Frees the name and zeroes every field.
    void reset();

    PACKAGE_ENTRY(const PACKAGE_ENTRY&) = delete;
    PACKAGE_ENTRY& operator=(const PACKAGE_ENTRY&) = delete;
};

// One block record in memory; data (block_size bytes) is reused from one
// block to the next by the operation that holds the record.
struct PACKAGE_BLOCK {
    INT_U32 position = 0;
    INT_U32 next_block = 0;
    INT_U8* data = nullptr;
    INT_U32 bytes_used = 0;

    PACKAGE_BLOCK() = default;
    ~PACKAGE_BLOCK() { reset(); }
    // Frees data and zeroes every field.
    void reset();

    PACKAGE_BLOCK(const PACKAGE_BLOCK&) = delete;
    PACKAGE_BLOCK& operator=(const PACKAGE_BLOCK&) = delete;
};

struct PACKAGE_ROOT {
    INT_U32 position = 0;
    // Owned; "root" in every package written here.
    char* name = nullptr;
    INT_U32 first_entry = 0;
    INT_U32 last_entry = 0;
    // Read and written back unchanged.
    INT_U32 reserved[3] = {0, 0, 0};
    // The cached entry list.
    PACKAGE_ENTRY* head = nullptr;
    PACKAGE_ENTRY* tail = nullptr;
};

class PACKAGE {
public:
    // Null when the package failed to open or create.
    DATA_FILE* file;
    // Where the four u32 header fields are rewritten (10).
    INT_U32 header_position;
    INT_U32 block_size;
    INT_U32 root_offset;
    INT_U32 free_head;
    INT_U32 free_tail;
    PACKAGE_ROOT root;
    // Entry records live in memory and reach the disk at destruction or
    // write_directory; block contents are still written as they change.
    INT_U8 cache_directory;
    // Nothing is ever written.
    INT_U8 read_only;
    // The cached records (owned), in directory order.
    PTRARRAY entries;
    // The cached records by name (keys are the records' own names); the
    // first record of a name wins, as a walk of the directory finds it.
    std::unordered_map<std::string_view, PACKAGE_ENTRY*> entry_index;

    // Opens folder/file_name, or creates it when missing and allowed. A
    // block_size below 1 takes data_file_default_buffer_size; it matters only
    // on creation. A created package is never read-only. On failure file is
    // null and the last error says why.
    PACKAGE(const FOLDER* folder, const char* file_name, bool create_if_missing, INT_S32 block_size,
            bool cache_directory, bool read_only);
    // Writes the cached directory back, then closes the file.
    virtual ~PACKAGE();

    // True and out filled (out owns its name copy) when an entry of exactly
    // that name exists; names compare case-sensitively.
    bool find_entry(const char* name, PACKAGE_ENTRY* out);
    // Copies the entry (entry_name, or dest_name when null) into the plain
    // file dest_name of dest_folder. dest_name must stay inside dest_folder:
    // absolute names and ".." components are refused.
    bool extract(const FOLDER* dest_folder, const char* dest_name, const char* entry_name, PACKAGE_PROGRESS_FN fn,
                 PTR_INT_CAST user);
    // Hands the entry's bytes, in order, to sink; false when the entry is
    // missing or damaged or the sink refused. The bytes are valid only
    // during the call, and a sink must not read this package. With range, blocks of at least
    // 64 KiB in a plain (not compressed) file go to range as places in the
    // file instead, so the bytes need not pass through memory.
    bool extract_to(const char* entry_name, PACKAGE_SINK_FN sink, void* context, PACKAGE_PROGRESS_FN fn,
                    PTR_INT_CAST user, PACKAGE_RANGE_FN range = nullptr);
    // Stores the plain file folder/file_name as the entry entry_name
    // (file_name when null). An existing entry is overwritten with replace
    // and makes pack fail without it.
    bool pack(const FOLDER* folder, const char* file_name, const char* entry_name, bool replace,
              PACKAGE_PROGRESS_FN fn, PTR_INT_CAST user);

    // An entry as a data file or text file through a temporary copy in
    // "$TEMP"; packed back on close unless opened for reading (mode 0).
    // Entry names hold at most 255 characters. Null on failure.
    PACKAGE_DATA_FILE* open_data_file(const char* entry_name, INT_S32 mode, INT_U8 order);
    void close_data_file(PACKAGE_DATA_FILE** file);
    PACKAGE_TEXT_FILE* open_text_file(const char* entry_name, INT_S32 mode, bool utf16);
    void close_text_file(PACKAGE_TEXT_FILE** file);

    // Writes the header fields, the root record and every cached entry record
    // now, as the destructor does; nothing for a read-only package.
    void write_directory();

    // Inner operations.
    bool read_block(PACKAGE_BLOCK* block);
    bool write_block(PACKAGE_BLOCK* block);
    bool allocate_block(PACKAGE_ENTRY* entry, PACKAGE_BLOCK* block);
    void free_blocks(PACKAGE_ENTRY* entry);
    bool add_entry(const char* name, PACKAGE_ENTRY* out);
    // Caches the directory; false when the chain is damaged.
    bool read_directory();
    void free_directory();

    PACKAGE(const PACKAGE&) = delete;
    PACKAGE& operator=(const PACKAGE&) = delete;

private:
    friend class PACKAGE_ENTRY_READER;
    enum LOOKUP { LOOKUP_FOUND, LOOKUP_MISSING, LOOKUP_DAMAGED };

    // The package's file name, for reopening and error texts.
    VEXO_STRING file_name;
    // The block buffer extractions reuse, and whether one holds it now.
    PACKAGE_BLOCK spare_block;
    bool spare_block_busy = false;

    void fail(INT_S16 code, const char* text, INT_S32 line);
    // Hands everything written so far to the operating system.
    bool flush_file();
    bool open_existing(const FOLDER* folder);
    bool create_new(const FOLDER* folder, INT_S32 requested_block_size);
    bool header_is_sane();
    bool write_header_fields();
    bool read_root();
    bool write_root();
    bool read_entry_record(INT_U32 offset, PACKAGE_ENTRY* entry);
    bool write_entry_record(const PACKAGE_ENTRY* entry);
    bool read_large_block(PACKAGE_BLOCK* block);
    void update_entry(const PACKAGE_ENTRY* entry);
    LOOKUP lookup(const char* name, PACKAGE_ENTRY* out);
    // The cached record of that name, or null.
    PACKAGE_ENTRY* cached_entry(const char* name);
    bool copy_entry_out(const PACKAGE_ENTRY& entry, PACKAGE_SINK_FN sink, void* context, PACKAGE_PROGRESS_FN fn,
                        PTR_INT_CAST user, const char* dest_name, PACKAGE_RANGE_FN range = nullptr);
    // A block's link and used fields read straight from the file.
    bool read_block_fields(INT_U32 position, INT_U32* next_block, INT_U32* bytes_used);
    // The record lies wholly inside the file and outside the header.
    bool record_fits(INT_U32 offset, INT_U64 record_size);
    bool block_fits(INT_U32 offset);
    INT_U64 max_entry_records();
    INT_U64 max_block_records();
};

// One entry's bytes read in order straight from the package: no copy of the
// entry is made anywhere. Several readers may walk one package at once.
class PACKAGE_ENTRY_READER {
public:
    // False when the package is not open or has no entry of that name.
    bool open(PACKAGE* package, const char* entry_name);
    // Up to length bytes into out (fewer only at the end); -1 when the
    // entry's chain is damaged.
    INT_S64 read(INT_U8* out, INT_U32 length);
    INT_U32 size() const { return entry_size; }

private:
    PACKAGE* package = nullptr;
    PACKAGE_BLOCK block;
    INT_U32 next_block = 0;
    INT_U32 used = 0;
    INT_U32 at = 0;
    INT_U32 entry_size = 0;
    INT_U64 steps = 0;
    INT_U64 limit = 0;
};

// An entry opened as a text file (mode 0 read, 1 write, 2 append) through a
// temporary copy in "$TEMP"; made by PACKAGE::open_text_file and released
// only by PACKAGE::close_text_file.
class PACKAGE_TEXT_FILE : public TEXT_FILE {
public:
    PACKAGE* owner = nullptr;
    FOLDER temp_folder;
    char temp_name[256] = {0};
    char entry_name[256] = {0};
    INT_U8 read_only = 0;
};

#endif
