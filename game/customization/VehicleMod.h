#pragma once
// The vehicle side of everything the player customizes: which variant of each of the
// fifteen add-on parts is fitted (children "Mods/<key>_<n>"), the built-in or custom
// livery on the body, the rim model and colour, and the player's name on the plates.
// It applies the stored state when the vehicle is created and, online, tells the other
// players' copies; on those copies it receives the same calls.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "game/customization/Exhaust.h"

namespace kemudi {

class GameObject;
class Material;
class Mesh;
class ParticleSystem;
class Renderer;
class Text;
class Texture;
class VehicleAudio;
namespace net {
class NetworkView;
}

class VehicleMod : public Behaviour {
public:
    static constexpr int kVariantCount = 10;
    static const std::array<std::string_view, 15> allModKeys;
    // True when key is one of allModKeys.
    static bool IsModKey(std::string_view key);

    int VehicleID = 0;
    Ref<VehicleAudio> vehicleAudio;
    float Speed = 0.0f, engineRpm = 0.0f, ThrottleInput = 0.0f;
    Ref<ParticleSystem> NormalExhaust, backFire;
    ExhaustRule exhaust;  // how the two follow the engine, in the drive only
    Ref<Text> plateFront, plateRear;
    std::shared_ptr<Texture> Livery;
    std::shared_ptr<Material> materialBody, materialGlass;
    Ref<Renderer> MeshBody, MeshGlass, Bodykit_0, SideSkirt_0, RearBodykit_0;
    std::string liveryPath;
    Ref<GameObject> RimsFL, RimsFR, RimsRL, RimsRR;
    std::string colorCode = "#7C7C7C";
    Color color{0.486f, 0.486f, 0.486f, 1.0f};
    std::vector<std::shared_ptr<Mesh>> ModelRims;  // shared meshes of the "Rims/" models
    int RimsNumber = 0;
    std::vector<std::shared_ptr<Texture>> DesignLivery;
    int LiveryNumber = 0;
    std::string gameType, currentScene;

    void PreviewVariant(std::string_view modKey, int index);
    void ApplyVariant(std::string_view modKey, int index);
    void RemoveVariant(std::string_view modKey, int index);
    void LoadVariants();
    void RepairOldVariantData();
    void LoadLivery();
    void SyncAllVariantMods();
    void SyncVariantMod(std::string_view modKey, int selectedIndex);

    // Remote receivers (and what runs locally for the same change).
    void RPC_SetVariantState(const std::string& modKey, int selectedIndex);
    void RPC_SetLiveryNumber(int liveryNumber);
    void RimsColor(const std::string& colorCode);
    void RPC_SetRims(int RimsNumber);
    void RPC_SetRims_Default();

    // Authoring: fills VehicleID from the object's name and the renderers and rims from
    // the parts named "Body", "Glass", "Bodykit_0", "RearBodykit_0", "SideSkirt_0",
    // "RimsFL", "RimsFR", "RimsRL", "RimsRR".
    void Generate();

    // The variant of a key shown now, -1 when none.
    int ActiveVariant(std::string_view modKey) const;
    // The four rims, front left first.
    std::array<GameObject*, 4> Rims() const;
    // The five livery renderers, body first.
    std::array<Renderer*, 5> LiveryRenderers() const;

    static std::string SelectedKey(std::string_view modKey, int vehicleId);
    static std::string UnlockKey(std::string_view modKey, int variant, int vehicleId);
    static constexpr int kDefaultRims = 24;

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    GameObject* Variant(std::string_view modKey, int n) const;
    void HideAll(std::string_view modKey);
    void SetRimMesh(int index);
    void PaintRims(const Color& c);
    std::string Id() const { return std::to_string(VehicleID); }
    Ref<net::NetworkView> networkView_;
};

// A short, stable name for what a texture shows: its name, or a hash of its pixels.
std::string TextureLabel(const Texture* texture);

}  // namespace kemudi
