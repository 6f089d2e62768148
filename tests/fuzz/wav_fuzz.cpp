// Fuzz target: a WAV file from the input. The chunk walk and the duration
// read it; a sound buffer loads it and the mixer plays a little of it.
#include "foundation/memory_device.h"
#include "host/host_audio.h"
#include "platform/sound_buffer.h"
#include "platform/wav_file.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Boxes and the device stay in-process.
    setenv("VEXO_HEADLESS", "1", 0);
    headless_audio_set_present(true);
    if (size > (1u << 24)) return 0;
    std::vector<unsigned char> bytes(data, data + size);

    MEMORY_DATA_DEVICE in(bytes);
    WAV_INFO info;
    bool ok = read_wav_header(&in, &info);
    MEMORY_DATA_DEVICE again(bytes);
    INT_S32 seconds = wav_duration_of(&again);
    if (!ok && seconds != 0) __builtin_trap();

    MEMORY_DATA_DEVICE device(bytes);
    SOUND_BUFFER buffer;
    if (buffer.load_wav(&device)) {
        // Never more than the file holds.
        if (static_cast<uint64_t>(buffer.holder->frames) * buffer.holder->block_align > size) __builtin_trap();
        buffer.looping = 1;
        buffer.play();
        INT_S16 out[2 * 300];
        headless_audio_pull(out, 300);
    }
    return 0;
}
