/*
 * Walks the chunks of a RIFF/WAVE file from the device's current position to its end. It takes the
 * format block from a chunk whose identifier starts with "fmt", and the size and position of the
 * first "data" chunk. read_wav_header and wav_duration_of run the same walk: the first keeps the
 * format and data facts, the second only the playing time. wav_duration opens the named file for
 * it and closes it again. Each step of the walk is logged to the WAV debug stream.
 */
#include "platform/wav_file.h"

#include "foundation/data_device.h"
#include "foundation/data_file.h"
#include "foundation/debug_stream.h"
#include "platform/os_services.h"

#include <cstdio>
#include <cstring>

namespace {

// Little-endian reads of 2 and 4 bytes.
INT_U16 le16(const INT_U8* p) { return static_cast<INT_U16>(p[0] | (p[1] << 8)); }
INT_U32 le32(const INT_U8* p) {
    return static_cast<INT_U32>(p[0]) | (static_cast<INT_U32>(p[1]) << 8) | (static_cast<INT_U32>(p[2]) << 16) |
           (static_cast<INT_U32>(p[3]) << 24);
}

// Moves length bytes on. The target is worked out in 64 bits: a 32-bit
// position would wrap around to a chunk already read and walk it for ever.
// One that no 32-bit position reaches ends the walk.
bool skip(DATA_DEVICE* d, INT_U32 length) {
    INT_U64 target = static_cast<INT_U64>(static_cast<INT_U32>(d->tell())) + length;
    if (target > 0xFFFFFFFFull) return false;
    d->seek(static_cast<INT_U32>(target), false);
    return true;
}

// Holds what one walk learns. duration is in whole seconds and is 0 when no format came before the
// chunk it was worked out from.
struct WALK {
    WAV_INFO info;
    bool have_format = false;
    bool have_data = false;
    INT_S32 duration = 0;  // of the last data chunk
};

// The chunk walk shared by the header reader and the duration.
bool walk(DATA_DEVICE* d, WALK* w) {
    DEBUG_STREAM* dbg = &debug_wav_loading;
    // Cleared first, so read_wav_header hands back zeros for anything the walk did not reach.
    memset(&w->info, 0, sizeof w->info);
    debug_stream_printf(dbg, "Starting WAV load\n");
    INT_U8 head[8] = {0};
    // The RIFF size after the tag is read but not used; the walk runs to the end of the device
    // instead.
    d->read(head, 8);
    if (memcmp(head, "RIFF", 4) != 0) {
        debug_stream_printf(dbg, "RIFF header missing\n");
        return false;
    }
    debug_stream_printf(dbg, "Found RIFF header\n");
    INT_U8 form[4] = {0};
    d->read(form, 4);
    if (memcmp(form, "WAVE", 4) != 0) {
        debug_stream_printf(dbg, "RIFF format is not WAVE\n");
        return false;
    }
    debug_stream_printf(dbg, "Got WAVE format RIFF\n");

    for (;;) {
        debug_stream_printf(dbg, "Reading subchunk from file offset %ld\n", static_cast<long>(d->tell()));
        INT_U8 chunk[8] = {0};
        INT_S32 got = d->read(chunk, 8);
        // Nothing left to read is the end of the file.
        if (got <= 0) break;
        // A header cut short is logged in hex. The loop goes on, and the next read decides whether
        // the file has ended.
        if (got < 8) {
            debug_stream_printf(dbg, "Incompete subchunk header (most likely trailing bytes at end of file)\n\t");
            for (INT_S32 i = 0; i < got; i++) {
                char hex[8];
                snprintf(hex, sizeof hex, "0x%X ", chunk[i]);
                console_print(hex);
            }
            debug_stream_printf(dbg, "\n");
            continue;
        }
        INT_U32 length = le32(chunk + 4);
        debug_stream_printf(dbg, "Got '%c%c%c%c' subchunk\n", chunk[0], chunk[1], chunk[2], chunk[3]);
        bool more = true;
        // Only the first three characters are compared. A later format chunk overwrites the fields
        // of an earlier one.
        if (memcmp(chunk, "fmt", 3) == 0) {
            // A format chunk too short for the block ends the whole walk as a failure.
            if (length < 16) {
                debug_stream_printf(dbg, "\tFormat subchunk does not contain enough byes!\n");
                return false;
            }
            INT_U8 block[16] = {0};
            // A block cut short by the end of the file is no format.
            if (d->read(block, 16) == 16) {
                w->info.format_tag = le16(block);
                w->info.channels = le16(block + 2);
                w->info.sample_rate = le32(block + 4);
                w->info.byte_rate = le32(block + 8);
                w->info.block_align = le16(block + 12);
                w->info.bits_per_sample = le16(block + 14);
                w->have_format = true;
            }
            if (length > 16) {
                debug_stream_printf(dbg,
                                    "\tMalformed format subchunk which contains extra byes! (is %d bytes should be "
                                    "16 bytes)\n\tWill continue assuming start of fmt chunk is valid.\n\tSkipping "
                                    "%d bytes.\n",
                                    static_cast<int>(length), static_cast<int>(length - 16));
                more = skip(d, length - 16);
            }
            debug_stream_printf(dbg, "\tFormat subchunk read in\n");
        } else if (memcmp(chunk, "data", 4) == 0 && !w->have_data) {
            // The first data chunk. data_offset is the position just after its 8-byte header,
            // where the sample frames start. Its duration uses the format read so far: 441000
            // bytes at 44100 bytes per second give 10 s, and 44099 bytes give 0.
            w->info.data_size = length;
            w->info.data_offset = static_cast<INT_U32>(d->tell());
            w->have_data = true;
            w->duration = (w->have_format && w->info.byte_rate) ? static_cast<INT_S32>(length / w->info.byte_rate) : 0;
            more = skip(d, length);
            debug_stream_printf(dbg, "\tData offset stored (length %ld)\n", static_cast<long>(length));
        } else {
            // Later data chunks are skipped but still update the duration, so the last one counts.
            if (memcmp(chunk, "data", 4) == 0) {
                w->duration =
                    (w->have_format && w->info.byte_rate) ? static_cast<INT_S32>(length / w->info.byte_rate) : 0;
            }
            more = skip(d, length);
            debug_stream_printf(dbg, "\tSubchunk skipped (length %ld)\n", static_cast<long>(length));
        }
        // A skip beyond what 32 bits reach stops the walk, and what was found until then still
        // decides the result.
        if (!more) break;
    }
    debug_stream_printf(dbg, "Complete\n\n");
    // A format and a data chunk are both needed; a data chunk without a format fails.
    return w->have_format && w->have_data;
}

} // namespace

bool read_wav_header(DATA_DEVICE* file, WAV_INFO* out) {
    if (!file || !out) return false;
    WALK w;
    // The info is copied even when the walk failed, so *out is always set.
    bool ok = walk(file, &w);
    *out = w.info;
    return ok;
}

INT_S32 wav_duration_of(DATA_DEVICE* file) {
    if (!file) return 0;
    WALK w;
    if (!walk(file, &w)) return 0;
    return w.duration;
}

INT_S32 wav_duration(FOLDER* folder, const char* file_name) {
    // Opened for reading at its start, and closed again whatever the walk found.
    DATA_FILE* file = data_file_open(folder, file_name, DATA_FILE_READ, 0, false);
    if (!file) return 0;
    INT_S32 seconds = wav_duration_of(file);
    data_file_close(&file);
    return seconds;
}
