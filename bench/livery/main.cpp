// Livery sharing against bare TurboJPEG, measured in one run and interleaved: JPEG
// encode and decode of a 1024 x 1024 livery through the game's codec and through the
// library's own calls on a kept handle and buffer (pictures are kept bottom-up, as the
// renderer samples them, so both read them bottom-up; the top-down figure is shown too); then the
// owner's vehicle for ten seconds after its livery went out (how often it compresses again, and its
// CPU time). The last line is one JSON object.
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "bench/JsonLine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/customization/LiveryCodec.h"
#include "game/customization/LiveryEncoder.h"

using namespace kemudi;
using Clock = std::chrono::steady_clock;

namespace {

Bitmap Livery(int side) {
    Bitmap b(side, side);
    std::uint32_t seed = 12345;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            seed = seed * 1664525u + 1013904223u;
            std::uint8_t* p = b.At(x, y);
            const bool stripe = (y / 40) % 5 == 2 || std::abs(x - y) < 30;
            p[0] = static_cast<std::uint8_t>(stripe ? 230 : 30 + x / 8);
            p[1] = static_cast<std::uint8_t>(stripe ? 200 : 60 + y / 10);
            p[2] = static_cast<std::uint8_t>(90 + (seed >> 28) * 4);
            p[3] = 255;
        }
    return b;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

}  // namespace

int main() {
    Log::SetConsole(false);
    const int side = 1024, rounds = 40;
    const Bitmap picture = Livery(side);

    tjhandle comp = tjInitCompress(), decomp = tjInitDecompress();
    std::vector<unsigned char> jpegBuf(tjBufSize(side, side, TJSAMP_420));
    std::vector<unsigned char> pixels(std::size_t(side) * side * 4);
    std::vector<double> oursEnc, bareEnc, oursDec, bareDec, topDownEnc;
    std::vector<std::uint8_t> jpeg;
    Bitmap decoded;
    for (int i = 0; i < rounds; ++i) {
        auto t0 = Clock::now();
        jpeg = LiveryCodec::EncodeJpeg(picture, 40, true);
        auto t1 = Clock::now();
        unsigned char* dst = jpegBuf.data();
        unsigned long size = jpegBuf.size();
        tjCompress2(comp, picture.pixels.data(), side, 0, side, TJPF_RGBA, &dst, &size, TJSAMP_420,
                    40, TJFLAG_NOREALLOC | TJFLAG_BOTTOMUP);
        auto t2 = Clock::now();
        const bool ok = LiveryCodec::DecodeJpegInto(jpeg, decoded);
        auto t3 = Clock::now();
        tjDecompress2(decomp, jpeg.data(), jpeg.size(), pixels.data(), side, 0, side, TJPF_RGBA, 0);
        auto t4 = Clock::now();
        size = jpegBuf.size();
        tjCompress2(comp, picture.pixels.data(), side, 0, side, TJPF_RGBA, &dst, &size, TJSAMP_420,
                    40, TJFLAG_NOREALLOC);
        auto t5 = Clock::now();
        if (!ok || jpeg.empty()) {
            std::fprintf(stderr, "bench_livery: codec failed\n");
            return 1;
        }
        if (i == 0) continue;  // warm-up
        oursEnc.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        bareEnc.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        oursDec.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
        bareDec.push_back(std::chrono::duration<double, std::milli>(t4 - t3).count());
        topDownEnc.push_back(std::chrono::duration<double, std::milli>(t5 - t4).count());
    }
    tjDestroy(comp);
    tjDestroy(decomp);

    // The owner's vehicle: the livery goes out, then ten seconds of frames at 50 fps.
    int idleEncodes = 0, chunks = 0;
    double idleCpuMs = 0;
    {
        Runtime rt;
        auto& go = GameObject::Create("Owner");
        auto& enc = go.AddComponent<LiveryEncoder>();
        enc.onChunk = [&](const std::vector<std::uint8_t>&) { ++chunks; };
        enc.SetImage(picture);
        for (int i = 0; i < 50 && chunks == 0; ++i) {
            rt.Frame(0.02f);
            enc.WaitForJobs();
        }
        const int before = enc.Encodes();
        const double cpu0 = ThreadCpuSeconds();
        for (int i = 0; i < 500; ++i) {
            rt.Frame(0.02f);
            enc.WaitForJobs();  // a job's CPU is spent by now, on whichever thread
        }
        idleCpuMs = (ThreadCpuSeconds() - cpu0) * 1000.0;
        idleEncodes = enc.Encodes() - before;
    }

    const double oe = Median(oursEnc), be = Median(bareEnc), od = Median(oursDec),
                 bd = Median(bareDec);
    std::printf(
        "bench_livery: %d x %d, quality 40, 4:2:0, JPEG %zu bytes (%zu chunks), median of %d\n",
        side, side, jpeg.size(), (jpeg.size() + 1399) / 1400, rounds - 1);
    std::printf(
        "  encode: ours %.2f ms, bare TurboJPEG %.2f ms, ratio %.2f (bare from top-down rows %.2f "
        "ms)\n",
        oe, be, oe / be, Median(topDownEnc));
    std::printf("  decode: ours %.2f ms, bare TurboJPEG %.2f ms, ratio %.2f\n", od, bd, od / bd);
    std::printf(
        "  owner after its livery went out: %d encodes in 10 s, %.1f ms CPU of the main thread\n",
        idleEncodes, idleCpuMs);
    kemudi::bench::PrintJsonLine({{"bench", "livery"},
                                  {"encode_ratio", oe / be},
                                  {"decode_ratio", od / bd},
                                  {"idle_encodes", idleEncodes},
                                  {"encode_ms", oe},
                                  {"decode_ms", od},
                                  {"bare_encode_ms", be},
                                  {"bare_decode_ms", bd},
                                  {"jpeg_bytes", jpeg.size()},
                                  {"idle_main_cpu_ms", idleCpuMs}});
    return 0;
}
