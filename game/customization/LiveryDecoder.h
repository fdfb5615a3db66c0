#pragma once
// The receiving side of livery sharing: collects the owner's chunks, and when an image
// is complete decodes it on a worker (bounded: 16 MiB of payload, 4096 x 4096 pixels)
// and puts it on the five livery renderers of this copy. One decode at a time.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Texture.h"
#include "game/customization/LiveryJob.h"
#include "game/customization/LiveryStream.h"

namespace kemudi {

class Renderer;

class LiveryDecoder : public Behaviour {
public:
    Ref<Renderer> MeshBody, MeshGlass, Bodykit_0, SideSkirt_0, RearBodykit_0;
    std::uint16_t label = LiveryStream::kLabel;
    float decodeDelay = 0.0f;
    FilterMode filterMode = FilterMode::Bilinear;
    WrapMode wrapMode = WrapMode::Clamp;
    bool runOnWorker = true;
    std::function<void(const Texture&)> onTextureReceived;

    // One chunk, in arrival order.
    void Intake(std::span<const std::uint8_t> chunk);
    // Another livery call arrived after the image being decoded: that image is not put on
    // the renderers when its decode finishes.
    void Supersede();

    bool Ready() const { return ready_; }
    const std::shared_ptr<Texture>& ReceivedTexture() const { return received_; }
    const LiveryStream::Assembler& Stream() const { return stream_; }
    int Decoded() const { return decoded_; }
    // Blocks until a running decode has finished (tests, benchmarks).
    void WaitForJobs() { job_.Wait(); }

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override { job_.Wait(); }

private:
    void StartDecode();
    void TakeResult();

    LiveryStream::Assembler stream_;
    std::shared_ptr<Texture> received_;
    bool ready_ = true;
    bool pending_ = false;     // a complete image waits for the decode delay
    bool superseded_ = false;  // the running decode's result is dropped
    double decodeAt_ = 0;
    std::int64_t readyFrame_ = -1;  // ready again from this frame on
    int decoded_ = 0;
    LiveryJob<std::optional<Bitmap>> job_;
};

}  // namespace kemudi
