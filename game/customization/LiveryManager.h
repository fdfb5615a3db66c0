#pragma once
// The garage's custom livery: a picture picked from the gallery is cut to its centred
// square and previewed; the confirm keeps it (after a rewarded advertisement) as a copy
// in the data folder, named per vehicle, and shows it on the shown vehicle.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Bitmap.h"

namespace kemudi {

class GalleryPicker;
class GameObject;
class Material;
class RawImage;
class Text;
class Texture;

class LiveryManager : public Behaviour {
public:
    int VehicleID = 0;
    Ref<GameObject> ModalLivery, tombolGood, tombolBad;
    Ref<GameObject> useButton;  // "Pakai (iklan)": only for a picture that can be kept
    Ref<Text> badText;          // why a picture was refused
    Ref<RawImage> liveryPreview;
    std::string liveryPath;
    // The shown vehicle's shared body and glass materials and its default livery.
    std::shared_ptr<Material> vehicleBody, vehicleGlass;
    std::shared_ptr<Texture> vehicleLivery;
    bool setupAds = false;
    Ref<GalleryPicker> picker;
    int maxSide = 3264;  // the largest square side kept

    void GetLivery();
    void OnPicked(const std::string& path);
    void TombolRewardedLivery();
    void CopyImageToPersistentDataPath(const std::string& sourceImagePath);
    void LoadLivery();
    void ResetLivery();
    void DownloadLivery();

    // The name of the kept copy: per vehicle, so two vehicles' files of the same name
    // keep their own livery; a picture that was cut to its square is kept as PNG.
    static std::string CopyName(int vehicleId, const std::string& sourceFileName, bool cropped);

    void Describe(StateWriter& w) const override;

private:
    Bitmap accepted_;  // the square the player saw
    bool cropped_ = false;
};

// Publisher setting: the page with livery pictures to download.
namespace LiveryConfig {
inline constexpr const char* kDownloadPage = "https://kemudi.example/livery";
}

}  // namespace kemudi
