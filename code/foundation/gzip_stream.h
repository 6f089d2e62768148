// A gzip (RFC 1952) stream over a C stdio FILE, built on zlib's raw deflate
// and inflate. Unlike a plain gzip file library it can run over a FILE that
// is already open and can be finished without closing that FILE, which is
// what the data files rely on.
#ifndef VEXO_GZIP_STREAM_H
#define VEXO_GZIP_STREAM_H

#include "common/vexo_types.h"

#include <cstdio>
#include <zlib.h>

// Size of the input and output blocks.
const INT_S32 GZIP_BUFFER_SIZE = 16384;

// status values besides zlib's own results
enum GZIP_STATUS : INT_S32 {
    GZIP_OK = 0,
    GZIP_END = 1,            // end of the compressed data
    GZIP_FILE_ERROR = -1,
    GZIP_STREAM_ERROR = -2,  // also: the wrong kind of stream for the call
    GZIP_DATA_ERROR = -3,
};

struct GZIP_STREAM {
    // total_in: uncompressed bytes taken (write) or compressed bytes consumed
    // (read); total_out: compressed bytes produced (write) or uncompressed
    // bytes delivered (read).
    z_stream zstream;
    INT_S32 status;
    bool input_ended;
    FILE* file;
    INT_U8* input_buffer;
    INT_U8* output_buffer;
    INT_U32 crc;
    char* message;
    char* path;  // "" for a stream opened on a FILE
    bool transparent;  // not gzip input: passed through unchanged
    char mode;  // 'r' or 'w'
    INT_S32 start_position;  // file offset of the first compressed byte
};

// mode: 'r' read, 'w' or 'a' write (the later wins), '0'-'9' level,
// 'f' filtered, 'h' Huffman only; other characters form the fopen mode.
GZIP_STREAM* gzip_open_file(FILE* file, const char* mode);
GZIP_STREAM* gzip_open(const char* path, const char* mode);

// 0 at the end of the stream, -1 after a file or data error, -2 on a write
// stream.
INT_S32 gzip_read(GZIP_STREAM* stream, INT_U8* buffer, INT_U32 length);
INT_S32 gzip_getc(GZIP_STREAM* stream);
char* gzip_gets(GZIP_STREAM* stream, char* buffer, INT_S32 size);

INT_S32 gzip_write(GZIP_STREAM* stream, const INT_U8* buffer, INT_U32 length);
INT_S32 gzip_putc(GZIP_STREAM* stream, INT_S32 c);
INT_S32 gzip_puts(GZIP_STREAM* stream, const char* text);
INT_S32 gzip_printf(GZIP_STREAM* stream, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
INT_S32 gzip_flush(GZIP_STREAM* stream, INT_S32 flush);
INT_S32 gzip_set_params(GZIP_STREAM* stream, INT_S32 level, INT_S32 strategy);

// Positions are uncompressed. A write stream moves only forward (by
// compressing zeros); SEEK_END accepts only offset 0 on a read stream and
// returns the uncompressed length.
INT_S32 gzip_seek(GZIP_STREAM* stream, INT_S32 offset, INT_S32 whence);
INT_S32 gzip_rewind(GZIP_STREAM* stream);
INT_S32 gzip_tell(GZIP_STREAM* stream);
bool gzip_eof(GZIP_STREAM* stream);

// Finish the stream (a write stream writes its trailer) and free it; the
// first also closes the FILE, the second leaves it open after the trailer.
INT_S32 gzip_close(GZIP_STREAM* stream);
INT_S32 gzip_close_keep_file(GZIP_STREAM* stream);

// "path: message" for the current status (empty for status 0); the text
// belongs to the stream until the next call.
const char* gzip_error(GZIP_STREAM* stream, INT_S32* code);

#endif
