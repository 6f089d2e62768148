// The sound mixer against a plain clipped sum of the same voices in the same
// run. Each benchmark reports the mixer's time and, as the counter "ratio",
// the best mixer time / the best plain time (1.0 = as fast as a bare sum that
// knows nothing of rates, sample sizes, volume or pan).
#include "platform/sound_mixer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using CLOCK = std::chrono::steady_clock;

const int VOICES = 8;
const int FRAMES = SOUND_DEVICE_FRAMES;
const int SOUND_FRAMES = 1 << 16;

struct SOUNDS {
    std::vector<std::vector<unsigned char>> data;
    std::vector<SOUND_VOICE> voices;
    SOUNDS(bool same_rate) : data(VOICES), voices(VOICES) {
        unsigned x = 1;
        for (int v = 0; v < VOICES; v++) {
            data[v].resize(SOUND_FRAMES * 4);
            for (auto& c : data[v]) c = static_cast<unsigned char>((x = x * 1103515245u + 12345u) >> 24);
            SOUND_VOICE& s = voices[v];
            s.data = data[v].data();
            s.frames = SOUND_FRAMES;
            s.channels = 2;
            s.bits = 16;
            s.block_align = 4;
            s.rate = same_rate ? SOUND_DEVICE_RATE : 22050;
            s.looping = 1;
            s.playing = 1;
            s.volume = -600;
            s.pan = v % 2 ? 1200 : -1200;
            sound_mixer_attach(&s);
        }
    }
    ~SOUNDS() {
        for (SOUND_VOICE& s : voices) sound_mixer_detach(&s);
    }
};

// The baseline: every voice's 16-bit stereo frames summed and clipped.
void plain_sum(const SOUNDS& sounds, int offset, INT_S16* out) {
    std::vector<int> sums(FRAMES * 2, 0);
    for (const auto& d : sounds.data) {
        const INT_S16* s = reinterpret_cast<const INT_S16*>(d.data()) + offset * 2;
        for (int i = 0; i < FRAMES * 2; i++) sums[i] += s[i];
    }
    for (int i = 0; i < FRAMES * 2; i++) out[i] = static_cast<INT_S16>(std::clamp(sums[i], -32768, 32767));
}

void mix(benchmark::State& state, bool same_rate) {
    SOUNDS sounds(same_rate);
    std::vector<INT_S16> out(FRAMES * 2);
    double mix_best = 1e30, plain_best = 1e30;
    int offset = 0;
    for (auto _ : state) {
        auto start = CLOCK::now();
        sound_mix(out.data(), FRAMES, 2, SOUND_DEVICE_RATE);
        double m = std::chrono::duration<double>(CLOCK::now() - start).count();
        benchmark::DoNotOptimize(out.data());
        start = CLOCK::now();
        plain_sum(sounds, offset, out.data());
        double p = std::chrono::duration<double>(CLOCK::now() - start).count();
        benchmark::DoNotOptimize(out.data());
        offset = (offset + FRAMES) % (SOUND_FRAMES - FRAMES);
        mix_best = std::min(mix_best, m);
        plain_best = std::min(plain_best, p);
        state.SetIterationTime(m);
    }
    state.counters["ratio"] = plain_best > 0 ? mix_best / plain_best : 0;
}

void BM_MixSameRate(benchmark::State& state) { mix(state, true); }
void BM_MixHalfRate(benchmark::State& state) { mix(state, false); }

} // namespace

BENCHMARK(BM_MixSameRate)->UseManualTime();
BENCHMARK(BM_MixHalfRate)->UseManualTime();
