/*
 * Wraps one sound in a voice that a shared mixer plays. A count of live buffers opens the sound
 * device with the first buffer and closes it with the last, and each buffer attaches its own voice
 * to the mixer for its lifetime. load_wav checks a WAV header, reads the samples into a fresh
 * block sized from the file's real length, and hands the block to the voice. Every change to the
 * voice, from loading, play, stop or the setters, is made while holding the mixer lock.
 */
#include "platform/sound_buffer.h"

#include "foundation/data_device.h"
#include "foundation/data_file.h"
#include "foundation/debug_stream.h"
#include "foundation/error_report.h"
#include "platform/wav_file.h"

#include <new>

namespace {

// Buffers alive now; construction and destruction keep it in step with the device's open state.
INT_S16 live_buffers = 0;

// The host takes 100 to 200000 frames per second, as the device it stands
// in for did.
const INT_U32 LOWEST_RATE = 100;
const INT_U32 HIGHEST_RATE = 200000;

} // namespace

INT_S16 sound_buffer_count() { return live_buffers; }

void sound_buffer_delete(SOUND_BUFFER* sound) { delete sound; }

const char* sound_error_text(INT_U32 code) {
    switch (code) {
    case SOUND_ERROR_UNSUPPORTED: return "DirectSound ERROR: Unsuppoerted";
    case SOUND_ERROR_NO_AGGREGATION: return "DirectSound ERROR: No aggregation";
    case SOUND_ERROR_OUT_OF_MEMORY: return "DirectSound ERROR: Out of memory";
    case SOUND_ERROR_INVALID_PARAMETER: return "DirectSound ERROR: Invalid parameter";
    case SOUND_ERROR_ALLOCATED: return "DirectSound ERROR: Allocated";
    case SOUND_ERROR_BAD_FORMAT: return "DirectSound ERROR: Bad format";
    case SOUND_ERROR_UNINITIALIZED: return "DirectSound ERROR: Uninitialized";
    default: return "Unknown sound error";
    }
}

void report_sound_error(INT_U32 code) { warning(3, sound_error_text(code)); }

SOUND_BUFFER::SOUND_BUFFER() {
    debug_stream_printf(&debug_sound_manager, "Buffer index %d created\n", static_cast<int>(live_buffers));
    // Post-increment: only the buffer that finds the count at zero opens the device.
    if (live_buffers++ == 0) sound_device_open();
    // If this allocation fails, the voice is null and every method below returns early or reports
    // failure.
    holder = new (std::nothrow) SOUND_VOICE;
    if (holder) sound_mixer_attach(holder);
    // Starting state: full volume (attenuation 0) and centre pan.
    set_volume(100);
    set_pan(0);
}

SOUND_BUFFER::~SOUND_BUFFER() {
    release_sound();
    if (holder) {
        sound_mixer_detach(holder);
        delete holder;
        holder = nullptr;
    }
    // Decrements even without a voice, matching the constructor's unconditional increment.
    if (--live_buffers == 0) sound_device_close();
    debug_stream_printf(&debug_sound_manager, "Buffer index %d destoyed\n", static_cast<int>(live_buffers));
}

void SOUND_BUFFER::release_sound() {
    if (!holder) return;
    INT_U8* data = nullptr;
    {
        SOUND_MIXER_LOCK lock;
        data = holder->data;
        holder->data = nullptr;
        holder->frames = 0;
        holder->playing = 0;
        holder->position = 0;
    }
    delete[] data;
}

bool SOUND_BUFFER::load(FOLDER* folder, const char* file_name) {
    DATA_FILE* file = data_file_open(folder, file_name, DATA_FILE_READ, 0, false);
    if (!file) return false;
    load_wav(file);
    data_file_close(&file);
    // load_wav sets loaded only on success, and clears it first, so a failed load reports false.
    return loaded != 0;
}

bool SOUND_BUFFER::load_wav(DATA_DEVICE* file) {
    // Drop what was loaded.
    if (!holder || !file) return false;
    release_sound();
    loaded = 0;

    // The header. The file's length is taken first: the walk seeks past
    // the end of a data chunk that claims more than the file holds.
    INT_S32 start = file->tell();
    // Seeks to the end to measure the file, then returns to where the header starts.
    file->seek(0, true);
    INT_S64 file_length = file->tell();
    file->seek(static_cast<INT_U32>(start), false);
    WAV_INFO info;
    if (!read_wav_header(file, &info)) return false;

    // Without a device nothing can play, and that is no fault of the file.
    if (!sound_device_is_open()) return false;

    // The format as it will be played: fewer than two channels play as
    // one, more as the first two, each frame keeping the file's own size.
    INT_U16 channels = info.channels < 2 ? 1 : 2;
    INT_U16 bytes_per_sample = static_cast<INT_U16>(info.bits_per_sample / 8);
    if (info.format_tag != 1 || (info.bits_per_sample != 8 && info.bits_per_sample != 16) ||
        info.sample_rate < LOWEST_RATE || info.sample_rate > HIGHEST_RATE ||
        info.block_align < channels * bytes_per_sample) {
        report_sound_error(SOUND_ERROR_BAD_FORMAT);
        return false;
    }

    // The size comes from the file: only what the file holds is taken, in
    // whole frames, before anything is allocated.
    INT_S64 available = file_length - static_cast<INT_S64>(info.data_offset);
    INT_S64 size = info.data_size;
    if (available < size) size = available;
    INT_U32 frames = size > 0 ? static_cast<INT_U32>(size / info.block_align) : 0;
    if (frames == 0) {
        report_sound_error(SOUND_ERROR_INVALID_PARAMETER);
        return false;
    }
    size_t bytes = static_cast<size_t>(frames) * info.block_align;
    // Zero-filled, so samples a short read leaves unfilled play as silence.
    INT_U8* data = new (std::nothrow) INT_U8[bytes]();
    if (!data) {
        report_sound_error(SOUND_ERROR_OUT_OF_MEMORY);
        return false;
    }

    // The samples.
    file->seek(info.data_offset, false);
    INT_S32 got = 0;
    while (static_cast<size_t>(got) < bytes) {
        INT_S32 n = file->read(data + got, static_cast<INT_S32>(bytes - static_cast<size_t>(got)));
        // End of file or a read error stops the loop; the block is still installed.
        if (n <= 0) break;
        got += n;
    }
    {
        SOUND_MIXER_LOCK lock;
        holder->data = data;
        holder->frames = frames;
        holder->rate = info.sample_rate;
        holder->channels = channels;
        holder->block_align = info.block_align;
        holder->bits = info.bits_per_sample;
        holder->position = 0;
        holder->playing = 0;
    }
    loaded = 1;
    return true;
}

void SOUND_BUFFER::play() {
    if (!holder) return;
    SOUND_MIXER_LOCK lock;
    if (!holder->data) return;
    // Looping is copied when play is called, so a later change to looping waits for the next play.
    holder->looping = looping;
    holder->playing = 1;
}

void SOUND_BUFFER::stop() {
    if (!holder) return;
    SOUND_MIXER_LOCK lock;
    holder->playing = 0;
    // Stopping also rewinds, so the next play starts from the first frame.
    holder->position = 0;
}

bool SOUND_BUFFER::is_playing() {
    if (!holder) return false;
    SOUND_MIXER_LOCK lock;
    return holder->playing != 0;
}

void SOUND_BUFFER::set_volume(INT_S32 volume) {
    if (!holder) return;
    // Maps 1..100 linearly to -4950..0 (50 gives -2500); 0 or below is silent, above 100 is 0.
    INT_S32 attenuation = volume <= 0 ? SOUND_ATTENUATION_SILENT : volume > 100 ? 0 : volume * 50 - 5000;
    SOUND_MIXER_LOCK lock;
    holder->volume = attenuation;
}

void SOUND_BUFFER::set_pan(INT_S32 pan) {
    if (!holder) return;
    // Scales -100..100 by 100 to -10000..10000, clamping anything outside.
    INT_S32 value = pan < -100 ? -10000 : pan > 100 ? 10000 : pan * 100;
    SOUND_MIXER_LOCK lock;
    holder->pan = value;
}

INT_S32 SOUND_BUFFER::get_volume() const {
    if (!holder) return SOUND_ATTENUATION_SILENT;
    SOUND_MIXER_LOCK lock;
    return holder->volume;
}

INT_S32 SOUND_BUFFER::get_pan() const {
    if (!holder) return 0;
    SOUND_MIXER_LOCK lock;
    return holder->pan;
}
