#include "game/customization/LiveryEncoder.h"

#include <cstdlib>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/Scene.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Time.h"
#include "engine/render/Texture.h"
#include "game/customization/LiveryCodec.h"
#include "game/customization/SendManager.h"
#include "game/customization/TextureHelper.h"
#include "game/customization/VehicleMod.h"
#include "net/views/NetworkView.h"

namespace kemudi {

namespace {
constexpr int kStreamSide = 1024;

std::optional<Bitmap> LoadScaled(const std::string& path) {
    auto picture = TextureHelper::LoadPicture(path);
    if (!picture) return std::nullopt;
    return TextureHelper::ScaleBitmap(*picture, kStreamSide, kStreamSide);
}
}  // namespace

void LiveryEncoder::SetImage(Bitmap picture) {
    image_ = std::move(picture);
    // Versions start at 1 with the first picture, which leaves 0 in encodedVersion_ to mean that
    // nothing has been tried.
    ++imageVersion_;
}

void LiveryEncoder::Awake() {
    vehicleMod_ = GetComponent<VehicleMod>();
    if (vehicleMod_) Livery = vehicleMod_->Livery;
    networkView_ = GetComponent<net::NetworkView>();
    VehicleID = prefs::VehicleID.Get();
    if (!onChunk)
        if (auto* sender = GetComponent<SendManager>()) {
            Ref<SendManager> ref(sender);
            onChunk = [ref](const LiveryStream::Bytes& chunk) {
                if (ref) ref->SendToOthers(chunk);
            };
        }
    // Another player's copy only receives; the showroom's vehicle has no one to send to.
    if ((networkView_ && !networkView_->IsMine()) || SceneManager::ActiveSceneName() == "Menu") {
        stopped_ = true;
        return;
    }
    const std::string key = "Livery" + std::to_string(VehicleID);
    if (Prefs::HasKey(key)) {
        imagePath = Prefs::GetString(key);
        const std::string path = imagePath;
        loadJob_.Start([path] { return LoadScaled(path); }, runOnWorker);
    } else if (Livery) {
        SetImage(Livery->GetImage());
    }
}

void LiveryEncoder::OnEnable() { Application::SetRunInBackground(true); }

void LiveryEncoder::TakeResults() {
    if (auto loaded = loadJob_.Take()) {
        if (*loaded)
            SetImage(std::move(**loaded));
        else
            Log::Error("Livery image could not be loaded: " + imagePath);
    }
    if (auto done = encodeJob_.Take()) {
        encoding_ = false;
        lastJpegSize_ = done->jpegSize;
        if (!done->similar) {
            for (auto& c : done->chunks) queue_.push_back(std::move(c));
            // The id moves on only when chunks were made, so a skipped picture doesn't use one up.
            frameId_ = LiveryStream::NextFrameId(frameId_, maxFrameId);
        }
    }
}

void LiveryEncoder::Update() {
    if (stopped_) return;
    TakeResults();
    const double now = Time::RealTime();
    if (now >= nextAttempt_ && streamRate > 0) {
        // At the default rate of 20, attempts are 1 / 20 = 0.05 seconds apart. A rate of 0 or less
        // makes none.
        nextAttempt_ = now + 1.0 / streamRate;
        // Only a picture that has not gone out yet is compressed.
        if (HasImage() && imageVersion_ != encodedVersion_) updateNeeded_ = true;
    }
    // One compression at a time. A picture set meanwhile has a newer version, so updateNeeded_
    // stays set and its job starts after the current result is taken.
    if (updateNeeded_ && !encoding_) {
        encoding_ = true;
        updateNeeded_ = false;
        encodedVersion_ = imageVersion_;
        ++encodes_;
        encodeJob_.Start(
            [picture = image_, q = quality, c420 = chroma420, zip = gzip, skip = skipSimilar,
             threshold = similarThreshold, last = lastJpegSize_, frame = frameId_,
             size = chunked ? chunkSize : LiveryStream::kUnchunkedSize, lbl = label] {
                Encoded e;
                const auto jpeg = LiveryCodec::EncodeJpeg(picture, q, c420);
                e.jpegSize = static_cast<int>(jpeg.size());
                // With the threshold of 8, a JPEG of 50,005 bytes after one of 50,000 counts as
                // similar (5 < 8), while 50,008 does not. A failed compression is treated the same
                // way, so it queues no chunks.
                e.similar = jpeg.empty() || (skip && std::abs(e.jpegSize - last) < threshold);
                if (!e.similar) {
                    const auto payload = zip ? LiveryCodec::Gzip(jpeg) : jpeg;
                    e.chunks = LiveryStream::Chunk(payload, frame, zip, size, lbl);
                }
                return e;
            },
            runOnWorker);
        TakeResults();  // at once when it ran here
    }
    while (!queue_.empty()) {
        // Moved out and removed before the call, so the callback holds no reference into the
        // queue.
        auto chunk = std::move(queue_.front());
        queue_.pop_front();
        if (onChunk) onChunk(chunk);
    }
}

void LiveryEncoder::Stop() {
    // The result is waited for and thrown away; otherwise its chunks would enter the queue after a
    // later enable. A running load is left alone, and its picture is taken by the next Update.
    encodeJob_.Wait();
    (void)encodeJob_.Take();
    encoding_ = false;
    updateNeeded_ = false;
    queue_.clear();
    // Without this, the same picture would compress to the same size, count as similar and not be
    // sent again.
    lastJpegSize_ = 0;
    encodedVersion_ = 0;  // enabled again, the picture goes out again
}

void LiveryEncoder::OnDisable() { Stop(); }
void LiveryEncoder::OnDestroy() {
    Stop();
    loadJob_.Wait();
}
void LiveryEncoder::OnApplicationQuit() { Stop(); }

void LiveryEncoder::WaitForJobs() {
    // Only waits: the results are taken by the next Update.
    loadJob_.Wait();
    encodeJob_.Wait();
}

void LiveryEncoder::Describe(StateWriter& w) const {
    w.Field("imagePath", imagePath);
    w.Field("frameId", static_cast<int>(frameId_));
    w.Field("lastJpegSize", lastJpegSize_);
    w.Field("encodes", encodes_);
    w.Field("stopped", stopped_);
}

}  // namespace kemudi
