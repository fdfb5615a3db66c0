#include "game/customization/LiveryManager.h"

#include <filesystem>

#include "engine/ui/Text.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/StateWriter.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/ui/RawImage.h"
#include "game/ads/RewardedAdManager.h"
#include "game/customization/GalleryPicker.h"
#include "game/customization/TextureHelper.h"
#include "game/settings/SoundManager.h"

namespace kemudi {

namespace fs = std::filesystem;

// For vehicle 3, "foto.jpg" becomes "Livery3_foto.jpg", or "Livery3_foto.png" when cropped,
// because the cropped picture is written as a PNG. The vehicle id keeps copies of one file for two
// vehicles apart.
std::string LiveryManager::CopyName(int vehicleId, const std::string& sourceFileName,
                                    bool cropped) {
    fs::path name = fs::path(sourceFileName).filename();
    if (cropped) name.replace_extension(".png");
    return "Livery" + std::to_string(vehicleId) + "_" + name.string();
}

void LiveryManager::GetLivery() {
    if (ModalLivery) ModalLivery->SetActive(true);
    Ref<LiveryManager> self(this);
    if (picker)
        picker->Open("Pilih gambar PNG atau JPEG", [self](const std::string& path) {
            if (self) self->OnPicked(path);
        });
    SoundManager::playClick();
}

void LiveryManager::OnPicked(const std::string& path) {
    if (path.empty()) return;  // cancelled
    // A refused picture leaves nothing that looks accepted: no preview, no way to keep it,
    // and the whole reason on screen.
    auto reject = [&](const std::string& why) {
        if (tombolGood) tombolGood->SetActive(false);
        if (tombolBad) tombolBad->SetActive(true);
        if (badText) badText->text = "Gambar tidak bisa dipakai: " + why;
        if (liveryPreview) liveryPreview->texture = nullptr;
        if (useButton) useButton->SetActive(false);
        accepted_ = Bitmap();
        liveryPath.clear();
    };
    std::string why;
    auto picture = TextureHelper::LoadPicture(path, &why);
    if (!picture) return reject(why);
    Bitmap square = TextureHelper::SquareCrop(*picture);
    if (square.width > maxSide)
        return reject("sisi persegi lebih dari " + std::to_string(maxSide) + " px");
    if (useButton) useButton->SetActive(true);
    cropped_ = square.width != picture->width || square.height != picture->height;
    if (liveryPreview)
        liveryPreview->texture = Texture::FromImage(TextureHelper::ScaleBitmap(square, 512, 512));
    accepted_ = std::move(square);
    liveryPath = path;
    if (tombolGood) tombolGood->SetActive(true);
    if (tombolBad) tombolBad->SetActive(false);
}

void LiveryManager::TombolRewardedLivery() {
    SoundManager::playClick();
    const std::string id = std::to_string(VehicleID);
    prefs::LiveryReady.Delete(id);
    Ref<LiveryManager> self(this);
    auto keep = [self, id] {
        if (!self) return;
        prefs::Livery.Set(id, self->liveryPath);
        if (self->ModalLivery) self->ModalLivery->SetActive(false);
        self->CopyImageToPersistentDataPath(self->liveryPath);
        self->LoadLivery();
    };
    if (setupAds)
        keep();
    else
        RewardedAdManager::Instance().ShowAd([keep] {
            keep();
            SoundManager::playClick();
        });
}

void LiveryManager::CopyImageToPersistentDataPath(const std::string& source) {
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) {
        Log::Error("Source image file not found: " + source);
        return;
    }
    const fs::path destination =
        fs::path(Application::DataPath()) / CopyName(VehicleID, source, cropped_);
    prefs::Livery.Set(VehicleID, destination.string());
    fs::create_directories(destination.parent_path(), ec);
    if (cropped_) {
        if (!accepted_.SavePng(destination.string()))
            Log::Error("Failed to copy image: cannot write " + destination.string());
        else
            Log::Info("Image copied to: " + destination.string());
        return;
    }
    if (!fs::copy_file(source, destination, fs::copy_options::overwrite_existing, ec))
        Log::Error("Failed to copy image: " + ec.message());
    else
        Log::Info("Image copied to: " + destination.string());
}

void LiveryManager::LoadLivery() {
    // What is kept: the copy once it is made, else the gallery file.
    const std::string id = std::to_string(VehicleID);
    auto texture = TextureHelper::LoadFile(Prefs::GetString(prefs::Livery.Name(id), liveryPath));
    if (!texture) return;
    if (vehicleBody) vehicleBody->mainTexture = texture;
    if (vehicleGlass) vehicleGlass->mainTexture = texture;
}

void LiveryManager::ResetLivery() {
    if (vehicleBody) vehicleBody->mainTexture = vehicleLivery;
    if (vehicleGlass) vehicleGlass->mainTexture = vehicleLivery;
    prefs::Livery.Delete(VehicleID);
}

void LiveryManager::DownloadLivery() { Application::OpenURL(LiveryConfig::kDownloadPage); }

void LiveryManager::Describe(StateWriter& w) const {
    w.Field("VehicleID", VehicleID);
    w.Field("liveryPath", liveryPath);
    w.Field("accepted", accepted_.width);
    w.Field("cropped", cropped_);
}

}  // namespace kemudi
