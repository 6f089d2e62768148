// A fixed set of 1 to 20 sound buffers that plays files in whichever buffer
// is free.
#ifndef VEXO_SOUND_MANAGER_H
#define VEXO_SOUND_MANAGER_H

#include "common/vexo_types.h"
#include "platform/sound_buffer.h"

class FOLDER;

const INT_S16 SOUND_MANAGER_MAX_BUFFERS = 20;

class SOUND_MANAGER {
public:
    INT_S16 buffer_count = 0;
    SOUND_BUFFER* buffers = nullptr;  // buffer_count of them, built and destroyed as a whole

    SOUND_MANAGER() = default;
    ~SOUND_MANAGER();
    SOUND_MANAGER(const SOUND_MANAGER&) = delete;
    SOUND_MANAGER& operator=(const SOUND_MANAGER&) = delete;

    // n is clamped to 1-20; a manager already started is shut down first.
    void start(INT_S16 n);
    void shutdown();
    // Loads the file into the first buffer that is not playing and plays it
    // at the volume (0-100) and pan (-100-100); the buffer's index, or -1
    // when none is free or the file did not load.
    INT_S8 play(FOLDER* folder, const char* file_name, INT_S32 volume, INT_S32 pan, INT_U8 loop);
    // An index outside the set does nothing (false, null).
    bool is_playing(INT_S8 buffer);
    // -1 stops every buffer.
    void stop(INT_S8 buffer);
    void set_volume(INT_S8 buffer, INT_S32 volume);
    void set_pan(INT_S8 buffer, INT_S32 pan);
    SOUND_BUFFER* get_buffer(INT_S8 buffer);

private:
    bool valid(INT_S8 buffer) const { return buffers && buffer >= 0 && buffer < buffer_count; }
};

#endif
