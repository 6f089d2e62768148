// Field helpers shared by the readers and writers of the design file's
// records. Every size or count taken from a file is checked, in 64 bits,
// against the bytes the device still holds before anything is allocated.
#ifndef VEXO_DESIGN_IO_H
#define VEXO_DESIGN_IO_H

#include "common/vexo_types.h"
#include "foundation/data_device.h"

class VEXO_STRING;

// The version readers gate their fields on, as the signed number they
// compare it as.
INT_S16 ptm_version();

// True when the device still holds at least bytes (or cannot tell).
bool ptm_room(DATA_DEVICE& device, INT_U64 bytes);
// A count of records of at least min_bytes each: false (error set) when it
// is negative or cannot fit in what is left.
bool ptm_count_fits(DATA_DEVICE& device, INT_S32 count, INT_U32 min_bytes);

// While a scope of this kind lives, ptm_room answers for its device from
// the end recorded at its start instead of seeking to the end each time,
// less the bytes held for records counted but not yet begun. A scope opened
// for the device of a live scope keeps that one.
class PTM_READ_SCOPE {
public:
    explicit PTM_READ_SCOPE(DATA_DEVICE& device);
    ~PTM_READ_SCOPE();
    PTM_READ_SCOPE(const PTM_READ_SCOPE&) = delete;
    PTM_READ_SCOPE& operator=(const PTM_READ_SCOPE&) = delete;

private:
    DATA_DEVICE* saved_device;
    INT_S64 saved_end;
    INT_U64 saved_held;
};

// A list of count records of at least min_bytes each, read in turn. Inside a
// read scope of its device, the records not yet begun hold their bytes back
// from what the counts and lengths read before them may claim, so that the
// arrays made before their records are read stay in proportion to the
// file, however deeply lists nest.
class PTM_PENDING_RECORDS {
public:
    PTM_PENDING_RECORDS(DATA_DEVICE& device, INT_S32 count, INT_U32 min_bytes);
    ~PTM_PENDING_RECORDS();
    PTM_PENDING_RECORDS(const PTM_PENDING_RECORDS&) = delete;
    PTM_PENDING_RECORDS& operator=(const PTM_PENDING_RECORDS&) = delete;
    // The next record begins: its share is no longer held.
    void begin_next();

private:
    bool active;
    INT_S32 waiting;
    INT_U32 share;
};

// Strings: u32 length, the bytes, no terminator; 0 = none. The reader
// replaces *field (freeing the old text); a failure leaves it null.
bool ptm_read_string(DATA_DEVICE& device, char** field);
bool ptm_write_string(DATA_DEVICE& device, const char* text);
// A VEXO_STRING's own form (signed 32-bit length, bytes).
bool ptm_read_text(DATA_DEVICE& device, VEXO_STRING& text);
// Eight bytes, all reversed when the device swaps.
bool ptm_read_u64(DATA_DEVICE& device, INT_U64& value);
bool ptm_write_u64(DATA_DEVICE& device, INT_U64 value);
// A fixed 2048-byte folder field: terminated and zero-filled after its
// text on reading; written as the text followed by zeros.
bool ptm_read_folder_field(DATA_DEVICE& device, char* field);
bool ptm_write_folder_field(DATA_DEVICE& device, const char* field);
// Copies text into a 2048-byte field, cut to fit, zero-filled after it.
void ptm_set_folder_field(char* field, const char* text);
// A folder record of the older files, turned into portable text.
bool ptm_read_folder_record(DATA_DEVICE& device, char* field);
// Checks that a PARAMETER's stored form that starts here fits in what is
// left; the position is left where it was.
bool ptm_parameter_fits(DATA_DEVICE& device);

// The setter rule of every text field: an equal text keeps the current
// copy; otherwise the old one is freed and a copy (or none) stored.
void ptm_replace_text(char** field, const char* text);

// A file name taken from a design may only name something inside its
// folder: not absolute, no ".." component ('/' and '\\' both separate).
bool ptm_plain_file_name(const char* name);

#endif
