/*
 * Keeps a fixed array of sound buffers and hands out their indices as handles. start builds the
 * array and shutdown or the destructor destroys it. play takes the first buffer that is not
 * playing, loads the WAV file into it, applies the clamped volume and pan, and starts it; the
 * other calls take that index back. Every call that takes an index checks it against the array
 * first, so after a failed start or a shutdown they all do nothing. Each step is traced on the
 * sound debug channel.
 */
#include "platform/sound_manager.h"

#include "foundation/data_file.h"
#include "foundation/debug_stream.h"

#include <algorithm>
#include <new>

SOUND_MANAGER::~SOUND_MANAGER() {
    if (buffers) shutdown();
}

void SOUND_MANAGER::start(INT_S16 n) {
    if (buffers) shutdown();
    // For example, start(0) makes 1 buffer and start(50) makes 20.
    n = std::clamp<INT_S16>(n, 1, SOUND_MANAGER_MAX_BUFFERS);
    // With nothrow a failed allocation gives null and buffer_count becomes 0, so the other methods
    // find no buffer.
    buffers = new (std::nothrow) SOUND_BUFFER[static_cast<size_t>(n)];
    buffer_count = buffers ? n : 0;
    debug_stream_printf(&debug_sound_manager, "Starting with %d buffers\n", static_cast<int>(buffer_count));
}

void SOUND_MANAGER::shutdown() {
    // Array deletion destroys the buffers from the last to the first.
    delete[] buffers;
    buffers = nullptr;
    buffer_count = 0;
    debug_stream_printf(&debug_sound_manager, "Shutdown\n");
}

INT_S8 SOUND_MANAGER::play(FOLDER* folder, const char* file_name, INT_S32 volume, INT_S32 pan, INT_U8 loop) {
    debug_stream_printf(&debug_sound_manager, "play() - looking for spare buffer\n");
    INT_S8 index = -1;
    for (INT_S16 i = 0; i < buffer_count && buffers; i++) {
        bool playing = buffers[i].is_playing();
        debug_stream_printf(&debug_sound_manager, "is_playing() - buffer %d ret %d\n", static_cast<int>(i),
                            playing ? 1 : 0);
        if (!playing) {
            index = static_cast<INT_S8>(i);
            break;
        }
    }
    // Either every buffer is busy or none exists, and nothing is loaded.
    if (index < 0) return -1;
    volume = std::clamp(volume, 0, 100);
    pan = std::clamp(pan, -100, 100);
    SOUND_BUFFER& buffer = buffers[index];
    // This is set before loading so that play(), which reads it, loops the new sound; it stays set
    // even when the load fails.
    buffer.looping = loop;
    bool ok = false;
    DATA_FILE* file = data_file_open(folder, file_name, DATA_FILE_READ, 0, false);
    if (file) {
        ok = buffer.load_wav(file);
        // The file is closed right after loading, whether the load worked or not.
        data_file_close(&file);
    }
    if (ok) {
        buffer.set_volume(volume);
        buffer.set_pan(pan);
        buffer.play();
    }
    debug_stream_printf(&debug_sound_manager, "play() - Using buffer %d, loop %d, vol %d, pan %d, ok %d\n",
                        static_cast<int>(index), static_cast<int>(loop), static_cast<int>(volume),
                        static_cast<int>(pan), ok ? 1 : 0);
    return ok ? index : -1;
}

bool SOUND_MANAGER::is_playing(INT_S8 buffer) {
    if (!valid(buffer)) return false;
    bool playing = buffers[buffer].is_playing();
    debug_stream_printf(&debug_sound_manager, "is_playing() - buffer %d ret %d\n", static_cast<int>(buffer),
                        playing ? 1 : 0);
    return playing;
}

void SOUND_MANAGER::stop(INT_S8 buffer) {
    // Unlike the other methods, stop accepts -1 here, and it means every buffer.
    if (!buffers || buffer < -1 || buffer >= buffer_count) return;
    debug_stream_printf(&debug_sound_manager, "stop() - buffer %d\n", static_cast<int>(buffer));
    if (buffer == -1) {
        for (INT_S16 i = 0; i < buffer_count; i++) buffers[i].stop();
    } else {
        buffers[buffer].stop();
    }
}

void SOUND_MANAGER::set_volume(INT_S8 buffer, INT_S32 volume) {
    if (!valid(buffer)) return;
    volume = std::clamp(volume, 0, 100);
    debug_stream_printf(&debug_sound_manager, "set_volume() - buffer %d, volume %d\n", static_cast<int>(buffer),
                        static_cast<int>(volume));
    buffers[buffer].set_volume(volume);
}

void SOUND_MANAGER::set_pan(INT_S8 buffer, INT_S32 pan) {
    if (!valid(buffer)) return;
    pan = std::clamp(pan, -100, 100);
    debug_stream_printf(&debug_sound_manager, "set_pan() - buffer %d, volume %d\n", static_cast<int>(buffer),
                        static_cast<int>(pan));
    buffers[buffer].set_pan(pan);
}

SOUND_BUFFER* SOUND_MANAGER::get_buffer(INT_S8 buffer) {
    if (!valid(buffer)) return nullptr;
    debug_stream_printf(&debug_sound_manager, "get_buffer() - buffer %d", static_cast<int>(buffer));
    return &buffers[buffer];
}
