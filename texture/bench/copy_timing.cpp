// The integer box mip chain timed in the 32-bit build under Wine, where the MMX routine competes
// with compiled code that has no SSE: the chain of a 2048 x 2048 A8R8G8B8 level through the
// plain C per-channel loop, the plain routine, the MMX routine and CopyPixels, beside a memcpy of
// level 0. Prints the best of several runs of each.
#include "math/processor_features.h"
#include "texture/copy/box_routines.h"
#include "texture/copy/copy_pixels.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
// Side of level 0. Halving it down to 1 gives 12 levels (2048, 1024, …, 2, 1), and level 0 holds
// 2048 * 2048 * 4 bytes, the 16 MiB named in the output.
constexpr UINT kSize = 2048;
// Each timing keeps the fastest of this many runs.
constexpr int kRuns = 15;

// One square level of size x size pixels, packed with no row padding, as ViewOf's pitch of size *
// 4 assumes.
struct Level {
    UINT size;
    std::vector<uint32_t> pixels;
};

// Reference for the routines. Each destination pixel is the rounded mean of a 2 x 2 source square,
// taken per 8-bit channel at shifts 0, 8, 16 and 24. For example, channel values 1, 2, 2, 2 sum to
// 7, and (7 + 2) >> 2 gives 2. The destination row holds width / 2 pixels.
void PlainLoop(uint32_t* dest, const uint32_t* source, UINT width, UINT height) {
    for (UINT y = 0; y < height / 2; ++y) {
        const uint32_t* r0 = source + size_t(2 * y) * width;
        const uint32_t* r1 = r0 + width;
        for (UINT x = 0; x < width / 2; ++x) {
            uint32_t out = 0;
            for (int s = 0; s < 32; s += 8) {
                // A channel sum is at most 4 * 255 = 1020, and after rounding the mean is at most
                // 255. So OR-ing it in at shift s never spills into the next channel.
                const uint32_t sum = ((r0[2 * x] >> s) & 255) + ((r0[2 * x + 1] >> s) & 255) +
                                     ((r1[2 * x] >> s) & 255) + ((r1[2 * x + 1] >> s) & 255);
                out |= ((sum + 2) >> 2) << s;
            }
            dest[size_t(y) * (width / 2) + x] = out;
        }
    }
}

// Describes the whole level as an A8R8G8B8 surface whose box equals its extent, so CopyPixels
// works on every pixel.
SurfaceView ViewOf(Level& level) {
    SurfaceView view;
    view.bits = reinterpret_cast<BYTE*>(level.pixels.data());
    view.format = D3DFMT_A8R8G8B8;
    view.rowPitch = level.size * 4;
    view.extent = {0, 0, level.size, level.size, 0, 1};
    view.box = view.extent;
    return view;
}

// Converts a tick difference to seconds, querying the counter frequency on each call.
double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

// Runs `work` kRuns times and returns the shortest run in milliseconds. The start value of 1e9
// seconds is always replaced by the first run.
template <typename Work> double Best(Work work) {
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        work();
        QueryPerformanceCounter(&end);
        const double s = Seconds(start, end);
        best = s < best ? s : best;
    }
    return best * 1000.0;
}
} // namespace

int main() {
    std::vector<Level> chain;
    // Once size reaches 1, size / 2 is 0 and the loop ends, so the last level is 1 x 1.
    for (UINT size = kSize; size >= 1; size /= 2) {
        chain.push_back({size, std::vector<uint32_t>(size_t(size) * size)});
    }
    // A fixed seed and a linear congruential step give the same pseudo-random pixels in all four
    // channels on every execution. Only level 0 is filled, because every timed chain overwrites
    // the smaller levels.
    uint32_t seed = 12345;
    for (uint32_t& p : chain[0].pixels) {
        seed = seed * 1664525u + 1013904223u;
        p = seed;
    }
    // Destination of the memcpy baseline, the same size as level 0.
    std::vector<uint32_t> copy(chain[0].pixels.size());

    const double memcpyMs =
        Best([&] { std::memcpy(copy.data(), chain[0].pixels.data(), copy.size() * 4); });
    // Each run rebuilds levels 1 onward, each from the level just above it. Later levels therefore
    // read data the same run has just written.
    const double plainLoopMs = Best([&] {
        for (size_t l = 1; l < chain.size(); ++l) {
            PlainLoop(chain[l].pixels.data(), chain[l - 1].pixels.data(), chain[l - 1].size,
                      chain[l - 1].size);
        }
    });
    // Passes the source side as both width and height, then the two row pitches in bytes. For w =
    // 2048 these are 8192 for the source and 4096 for the destination.
    auto routineChain = [&](BoxRoutine routine) {
        for (size_t l = 1; l < chain.size(); ++l) {
            const UINT w = chain[l - 1].size;
            routine(reinterpret_cast<BYTE*>(chain[l].pixels.data()),
                    reinterpret_cast<const BYTE*>(chain[l - 1].pixels.data()), w, w, w * 4,
                    w / 2 * 4);
        }
    };
    const double plainRoutineMs = Best([&] { routineChain(PlainBoxRoutine(D3DFMT_A8R8G8B8)); });
    // Each vector routine is timed only if the processor reports its feature and a routine is
    // returned. Otherwise its time stays 0 and "not available" is printed.
    const bool mmx = HasMmx() && MmxBoxRoutine() != nullptr;
    const double mmxMs = mmx ? Best([&] { routineChain(MmxBoxRoutine()); }) : 0.0;
    const bool sse2 = IsProcessorFeatureAvailable(kFeatureSse2) && Sse2BoxRoutine() != nullptr;
    const double sse2Ms = sse2 ? Best([&] { routineChain(Sse2BoxRoutine()); }) : 0.0;
    const bool avx2 = HasAvx2() && Avx2BoxRoutine() != nullptr;
    const double avx2Ms = avx2 ? Best([&] { routineChain(Avx2BoxRoutine()); }) : 0.0;
    const bool avx512 = HasAvx512Bw() && Avx512BoxRoutine() != nullptr;
    const double avx512Ms = avx512 ? Best([&] { routineChain(Avx512BoxRoutine()); }) : 0.0;
    // Builds every level from the one above through CopyPixels, using whole-level views made by
    // ViewOf.
    const double copyPixelsMs = Best([&] {
        for (size_t l = 1; l < chain.size(); ++l) {
            CopyPixels(ViewOf(chain[l]), ViewOf(chain[l - 1]), 5);
        }
    });

    std::printf("2048 x 2048 A8R8G8B8 mip chain, best of %d runs (ms)\n", kRuns);
    std::printf("memcpy of level 0 (16 MiB)      %8.2f\n", memcpyMs);
    std::printf("plain C per-channel loop        %8.2f\n", plainLoopMs);
    // The ratio is the C loop's time over the routine's time, so a value above 1 means the routine
    // is faster.
    std::printf("plain routine                   %8.2f  (%.2f x the C loop)\n", plainRoutineMs,
                plainLoopMs / plainRoutineMs);
    if (mmx) {
        std::printf("MMX routine                     %8.2f  (%.2f x the C loop)\n", mmxMs,
                    plainLoopMs / mmxMs);
    } else {
        std::printf("MMX routine                     not available\n");
    }
    if (sse2) {
        std::printf("SSE2 routine                    %8.2f  (%.2f x the C loop)\n", sse2Ms,
                    plainLoopMs / sse2Ms);
    } else {
        std::printf("SSE2 routine                    not available\n");
    }
    if (avx2) {
        std::printf("AVX2 routine                    %8.2f  (%.2f x the C loop)\n", avx2Ms,
                    plainLoopMs / avx2Ms);
    } else {
        std::printf("AVX2 routine                    not available\n");
    }
    if (avx512) {
        std::printf("AVX-512 routine                 %8.2f  (%.2f x the C loop)\n", avx512Ms,
                    plainLoopMs / avx512Ms);
    } else {
        std::printf("AVX-512 routine                 not available\n");
    }
    // This ratio runs the other way: CopyPixels time over memcpy time, the whole chain's cost in
    // copies of level 0.
    std::printf("CopyPixels BOX (slot)           %8.2f  (%.2f x the memcpy)\n", copyPixelsMs,
                copyPixelsMs / memcpyMs);
    return 0;
}
