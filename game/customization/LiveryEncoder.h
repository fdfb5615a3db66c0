#pragma once
// The owner's side of livery sharing: loads the vehicle's livery image (the custom file,
// or else the default livery), compresses it to JPEG on a worker and hands its chunks,
// in order, to the vehicle's SendManager. An image that has gone out is not compressed
// again until it changes: the receivers already have it, and the bytes would be the same.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Bitmap.h"
#include "game/customization/LiveryJob.h"
#include "game/customization/LiveryStream.h"

namespace kemudi {

class Texture;
class VehicleMod;
namespace net {
class NetworkView;
}

class LiveryEncoder : public Behaviour {
public:
    // Settings (the template may change them).
    float streamRate = 20.0f;  // attempts per second
    int quality = 40;
    bool chroma420 = true;
    bool gzip = false;
    bool skipSimilar = true;
    int similarThreshold = 8;  // bytes of JPEG size
    bool chunked = true;
    std::uint16_t label = LiveryStream::kLabel;
    std::uint16_t maxFrameId = LiveryStream::kMaxFrameId;
    int chunkSize = LiveryStream::kChunkSize;
    bool runOnWorker = true;

    // Where each finished chunk goes; the vehicle's SendManager unless set.
    std::function<void(const LiveryStream::Bytes&)> onChunk;

    std::shared_ptr<Texture> Livery;
    std::string imagePath;
    int VehicleID = 0;

    // Streams this picture from now on (a new picture is sent once more).
    void SetImage(Bitmap picture);
    bool HasImage() const { return !image_.Empty(); }
    std::uint16_t FrameId() const { return frameId_; }
    int LastJpegSize() const { return lastJpegSize_; }
    // Compression jobs started since creation.
    int Encodes() const { return encodes_; }
    bool Encoding() const { return encoding_; }
    // Blocks until a running load or compression has finished (tests, benchmarks).
    void WaitForJobs();

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

private:
    struct Encoded {
        int jpegSize = 0;
        bool similar = false;
        std::vector<LiveryStream::Bytes> chunks;
    };
    void Stop();
    void TakeResults();

    Ref<VehicleMod> vehicleMod_;
    Ref<net::NetworkView> networkView_;
    Bitmap image_;
    std::uint64_t imageVersion_ = 0;
    std::uint64_t encodedVersion_ = 0;  // the image version whose attempt has finished
    std::uint16_t frameId_ = 0;
    int lastJpegSize_ = 0;
    double nextAttempt_ = 0;
    bool updateNeeded_ = false;
    bool encoding_ = false;
    bool stopped_ = false;
    int encodes_ = 0;
    std::deque<LiveryStream::Bytes> queue_;
    LiveryJob<Encoded> encodeJob_;
    LiveryJob<std::optional<Bitmap>> loadJob_;
};

}  // namespace kemudi
