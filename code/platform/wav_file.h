// RIFF/WAVE files: the walk over the chunks that finds the format and the
// sample data, and the playing time of a file.
//
// Layout (little-endian): "RIFF", u32 size, "WAVE", then chunks of a
// 4-character identifier, a u32 length and that many bytes. The "fmt " chunk
// opens with the 16-byte format block below; the first "data" chunk holds the
// sample frames.
#ifndef VEXO_WAV_FILE_H
#define VEXO_WAV_FILE_H

#include "common/vexo_types.h"

class DATA_DEVICE;
class FOLDER;

struct WAV_INFO {
    // The format block, as stored.
    INT_U16 format_tag;       // 1 = PCM
    INT_U16 channels;
    INT_U32 sample_rate;
    INT_U32 byte_rate;        // bytes per second
    INT_U16 block_align;      // bytes per sample frame
    INT_U16 bits_per_sample;  // 8 or 16
    // The first "data" chunk.
    INT_U32 data_size;
    INT_U32 data_offset;      // file position of its first byte
};

// True when a format chunk and a data chunk were found by the end of the
// file. Reads from the device's current position (the start of the file).
bool read_wav_header(DATA_DEVICE* file, WAV_INFO* out);

// Whole seconds of sound: the last data chunk's length divided by the byte
// rate of the format read before it; 0 when the file cannot be read or there
// is no such format.
INT_S32 wav_duration(FOLDER* folder, const char* file_name);
// The same over an open device.
INT_S32 wav_duration_of(DATA_DEVICE* file);

#endif
