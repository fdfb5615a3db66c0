/*
 * Turns arriving chunks into a texture on the vehicle. Intake feeds the assembler, and a complete
 * image starts a decode if none is in progress; Update starts the job once the delay is over and
 * collects its result on a later frame, or in the same call when no worker is used. The ready flag
 * is the gate: it falls when a decode is scheduled and rises again after the result was shown or
 * dropped.
 */
#include "game/customization/LiveryDecoder.h"

#include <string>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/customization/LiveryCodec.h"
#include "game/customization/VehicleMod.h"

namespace kemudi {

void LiveryDecoder::Awake() {
    // Built here rather than with the object, so a label set before Awake takes effect.
    stream_ = LiveryStream::Assembler(label);
    if (auto* mod = GetComponent<VehicleMod>()) {
        MeshBody = mod->MeshBody;
        MeshGlass = mod->MeshGlass;
        Bodykit_0 = mod->Bodykit_0;
        SideSkirt_0 = mod->SideSkirt_0;
        RearBodykit_0 = mod->RearBodykit_0;
    }
}

void LiveryDecoder::OnEnable() { Application::SetRunInBackground(true); }

void LiveryDecoder::Intake(std::span<const std::uint8_t> chunk) {
    if (!Enabled()) return;
    // Add comes first in the condition so that the assembler sees chunks during a decode as well.
    // An image that completes while ready_ is false is not decoded.
    if (stream_.Add(chunk) == LiveryStream::Assembler::Result::Complete && ready_) StartDecode();
}

void LiveryDecoder::Supersede() {
    // With no decode waiting or running there is nothing to drop.
    if (!job_.Running() && !pending_) return;
    superseded_ = true;
}

void LiveryDecoder::StartDecode() {
    ready_ = false;
    // A mark left from the previous image must not drop this one.
    superseded_ = false;
    pending_ = true;
    decodeAt_ = Time::Elapsed() + (decodeDelay > 0 ? decodeDelay : 0.0f);
    Update();  // without a delay the job starts at once
}

void LiveryDecoder::Update() {
    if (pending_ && Time::Elapsed() >= decodeAt_) {
        pending_ = false;
        // The job owns copies of the payload and the flag, so later chunks can't change what it
        // reads.
        job_.Start(
            [payload = stream_.Buffer(), zipped = stream_.Gzip()]() -> std::optional<Bitmap> {
                if (!zipped) return LiveryCodec::DecodeJpeg(payload);
                auto jpeg = LiveryCodec::Gunzip(payload, LiveryStream::kMaxTotal);
                if (!jpeg) return std::nullopt;
                return LiveryCodec::DecodeJpeg(*jpeg);
            },
            runOnWorker);
    }
    TakeResult();
    if (readyFrame_ >= 0 && Time::FrameCount() >= readyFrame_) {
        readyFrame_ = -1;
        ready_ = true;
    }
}

void LiveryDecoder::TakeResult() {
    auto result = job_.Take();
    if (!result) return;
    // An empty inner optional means the decode failed. Both cases give up this component's texture
    // and accept images again at once.
    if (!*result || std::exchange(superseded_, false)) {
        received_.reset();
        ready_ = true;
        return;
    }
    Bitmap& picture = **result;
    // A width of 8 is refused and 9 passes; the previous texture stays in place.
    if (picture.width <= 8) {
        Log::Error("Received livery is too small: " + std::to_string(picture.width) + " x " +
                   std::to_string(picture.height));
        ready_ = true;
        return;
    }
    // Later images replace the content of the same texture object.
    if (!received_) received_ = std::make_shared<Texture>(1, 1);
    received_->SetImage(std::move(picture));
    received_->mipmaps = false;
    received_->filterMode = filterMode;
    received_->wrapMode = wrapMode;
    for (Renderer* r :
         {MeshBody.Get(), MeshGlass.Get(), Bodykit_0.Get(), SideSkirt_0.Get(), RearBodykit_0.Get()})
        if (r)
            if (auto m = r->MaterialInstance()) m->mainTexture = received_;
    ++decoded_;
    if (onTextureReceived) onTextureReceived(*received_);
    // Finished in frame 100, the decoder is ready again from the Update of frame 101.
    readyFrame_ = Time::FrameCount() + 1;  // ready again after one frame
}

void LiveryDecoder::Describe(StateWriter& w) const {
    w.Field("frameId", static_cast<int>(stream_.FrameId()));
    w.Field("received", static_cast<int>(stream_.Received()));
    w.Field("total", stream_.Total());
    w.Field("ready", ready_);
    w.Field("decoded", decoded_);
    w.Field("texture", TextureLabel(received_.get()));
}

}  // namespace kemudi
