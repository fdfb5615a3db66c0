#include "game/customization/VehicleMod.h"

#include <charconv>

#include "engine/anim/ParticleSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Time.h"
#include "engine/core/Templates.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "game/customization/LiveryDecoder.h"
#include "game/customization/TextureHelper.h"
#include "game/driving/VehicleAudio.h"
#include "net/views/NetworkView.h"

namespace kemudi {

// Senders name these methods by string, so a rename has to reach the SendOthers calls too, and for
// RPC_SetLiveryNumber also the list in SendManager::Awake.
KEMUDI_RPC(VehicleMod, RPC_SetVariantState);
KEMUDI_RPC(VehicleMod, RPC_SetLiveryNumber);
KEMUDI_RPC(VehicleMod, RimsColor);
KEMUDI_RPC(VehicleMod, RPC_SetRims);
KEMUDI_RPC(VehicleMod, RPC_SetRims_Default);

// Each key is used in three places: the child name under "Mods/", the Prefs keys and the argument
// of RPC_SetVariantState. Changing a spelling cuts off stored selections and no longer matches the
// model's children.
const std::array<std::string_view, 15> VehicleMod::allModKeys = {
    "Bodykit",         "SideSkirt", "RearBodykit", "FrontBumper", "RearBumper",
    "Spoiler",         "Strobo1",   "Strobo2",     "Strobo3",     "StroboBelakang1",
    "StroboBelakang2", "LightBar",  "MatrixLamp",  "Mata",        "Winglet"};

namespace {

// Calls of this component go to the others, buffered, and only from inside a room: an
// offline game sends nothing at all.
template <class... Ts>
void SendOthers(net::NetworkView* view, std::string_view method, const Ts&... args) {
    if (!view || !prefs::IsOnline()) return;
    view->RPC(method, net::RpcTarget::OthersBuffered, args...);
}

}  // namespace

bool VehicleMod::IsModKey(std::string_view key) {
    for (auto k : allModKeys)
        if (k == key) return true;
    return false;
}

// SelectedKey("Spoiler", 7) gives "Spoiler_Selected_7", which holds the chosen variant number.
// Readers default to -1, since 0 is a real variant.
std::string VehicleMod::SelectedKey(std::string_view modKey, int vehicleId) {
    return std::string(modKey) + "_Selected_" + std::to_string(vehicleId);
}

// UnlockKey("Spoiler", 2, 7) gives "Spoiler_v2_7". The rest of this class accepts a variant only
// when this marker holds exactly 3, apart from a selected 0 in SyncAllVariantMods.
std::string VehicleMod::UnlockKey(std::string_view modKey, int variant, int vehicleId) {
    return std::string(modKey) + "_v" + std::to_string(variant) + "_" + std::to_string(vehicleId);
}

// Looks up a child such as "Mods/Spoiler_3". A model need not have all ten variants of a key, so
// callers test for null.
GameObject* VehicleMod::Variant(std::string_view modKey, int n) const {
    Transform* t = const_cast<Transform&>(transform())
                       .Find("Mods/" + std::string(modKey) + "_" + std::to_string(n));
    return t ? &t->gameObject() : nullptr;
}

// -1 equals no variant number from 0 to 9, so the preview loop switches every one off.
void VehicleMod::HideAll(std::string_view modKey) { PreviewVariant(modKey, -1); }

// Reads the model, not Prefs, so a variant that is merely previewed counts. If several are active,
// the lowest number wins.
int VehicleMod::ActiveVariant(std::string_view modKey) const {
    for (int n = 0; n < kVariantCount; ++n)
        if (GameObject* v = Variant(modKey, n); v && v->ActiveSelf()) return n;
    return -1;
}

std::array<GameObject*, 4> VehicleMod::Rims() const {
    return {RimsFL.Get(), RimsFR.Get(), RimsRL.Get(), RimsRR.Get()};
}

std::array<Renderer*, 5> VehicleMod::LiveryRenderers() const {
    return {MeshBody.Get(), MeshGlass.Get(), Bodykit_0.Get(), SideSkirt_0.Get(),
            RearBodykit_0.Get()};
}

// Changes the model only and stores nothing. An index that has no child leaves the key with no
// variant shown.
void VehicleMod::PreviewVariant(std::string_view modKey, int index) {
    for (int n = 0; n < kVariantCount; ++n)
        if (GameObject* v = Variant(modKey, n)) v->SetActive(n == index);
}

// Stores the index without checking the unlock marker; LoadVariants hides the part at the next
// load unless that marker is 3.
void VehicleMod::ApplyVariant(std::string_view modKey, int index) {
    PreviewVariant(modKey, index);
    Prefs::SetInt(SelectedKey(modKey, VehicleID), index);
}

void VehicleMod::RemoveVariant(std::string_view modKey, int index) {
    const std::string marker = UnlockKey(modKey, index, VehicleID);
    // Without a marker of 3 nothing changes, neither the stored selection nor the model.
    if (Prefs::GetInt(marker) != 3) return;
    Prefs::DeleteKey(marker);
    // Only a selection that points at the removed variant falls back to 0; removing variant 2
    // while 5 is selected leaves 5 in place.
    if (Prefs::GetInt(SelectedKey(modKey, VehicleID), -1) == index)
        Prefs::SetInt(SelectedKey(modKey, VehicleID), 0);
    if (GameObject* v = Variant(modKey, index)) v->SetActive(false);
}

// Drops selections whose unlock marker doesn't exist at all. A marker with a value other than 3
// keeps its selection here, and LoadVariants then hides the part. Awake runs this before
// LoadVariants so that the dropped keys already read as -1.
void VehicleMod::RepairOldVariantData() {
    for (auto key : allModKeys) {
        const std::string selected = SelectedKey(key, VehicleID);
        const int index = Prefs::GetInt(selected, -1);
        if (index >= 0 && Prefs::HasKey(selected) &&
            !Prefs::HasKey(UnlockKey(key, index, VehicleID)))
            Prefs::DeleteKey(selected);
    }
}

void VehicleMod::LoadVariants() {
    const std::string readyKey = "LiveryReady" + Id();
    LiveryNumber = Prefs::GetInt(readyKey, 0);
    if (Prefs::HasKey(readyKey)) {
        // The stored number may lie outside the list loaded from "Livery/"; the body then keeps
        // the texture it has.
        if (LiveryNumber >= 0 && LiveryNumber < static_cast<int>(DesignLivery.size())) {
            if (materialBody) materialBody->mainTexture = DesignLivery[LiveryNumber];
            Livery = DesignLivery[LiveryNumber];
        } else {
            Log::Warning("Stored livery " + std::to_string(LiveryNumber) +
                         " is not in the livery list");
        }
    }
    for (auto key : allModKeys) {
        const int index = Prefs::GetInt(SelectedKey(key, VehicleID), -1);
        if (index < 0 || Prefs::GetInt(UnlockKey(key, index, VehicleID)) != 3)
            HideAll(key);
        else
            PreviewVariant(key, index);
    }
}

// Puts the custom picture on body and glass. When the file can't be loaded, both keep their
// present texture.
void VehicleMod::LoadLivery() {
    auto texture = TextureHelper::LoadFile(liveryPath);
    if (!texture) return;
    if (materialBody) materialBody->mainTexture = texture;
    if (materialGlass) materialGlass->mainTexture = texture;
}

void VehicleMod::SyncVariantMod(std::string_view modKey, int selectedIndex) {
    if (networkView_ && networkView_->IsMine())
        SendOthers(networkView_.Get(), "RPC_SetVariantState", std::string(modKey), selectedIndex);
}

void VehicleMod::SyncAllVariantMods() {
    if (networkView_ && networkView_->IsMine() && prefs::LiveryReady.Has(Id()) &&
        prefs::IsOnline()) {
        SendOthers(networkView_.Get(), "RPC_SetLiveryNumber", LiveryNumber);
        Log::Info("Sent LiveryReady index via VehicleMod: " + std::to_string(LiveryNumber));
    }
    for (auto key : allModKeys) {
        const int index = Prefs::GetInt(SelectedKey(key, VehicleID), -1);
        // A selected 0 goes out even without its marker; a negative index never does.
        if (index == 0 || (index >= 1 && Prefs::GetInt(UnlockKey(key, index, VehicleID)) == 3))
            SyncVariantMod(key, index);
    }
}

void VehicleMod::RPC_SetVariantState(const std::string& modKey, int selectedIndex) {
    // The key becomes part of a child path in Variant, so only known keys pass. At most 64
    // characters of an unknown one go into the log.
    if (!IsModKey(modKey)) {
        Log::Warning("Ignored variant of unknown mod key \"" + modKey.substr(0, 64) + "\"");
        return;
    }
    if (selectedIndex < 0 || selectedIndex >= kVariantCount) {
        Log::Warning("Ignored variant " + std::to_string(selectedIndex) + " of " + modKey);
        return;
    }
    PreviewVariant(modKey, selectedIndex);
}

void VehicleMod::RPC_SetLiveryNumber(int liveryNumber) {
    // The range check comes first, so a bad number neither supersedes the decoder's work nor
    // touches a renderer.
    if (liveryNumber < 0 || liveryNumber >= static_cast<int>(DesignLivery.size())) {
        Log::Warning("Ignored livery number " + std::to_string(liveryNumber));
        return;
    }
    if (auto* decoder = GetComponent<LiveryDecoder>()) decoder->Supersede();
    // The glass keeps its texture: built-in liveries never cover it.
    for (Renderer* r : {MeshBody.Get(), Bodykit_0.Get(), SideSkirt_0.Get(), RearBodykit_0.Get()})
        if (r)
            if (auto m = r->MaterialInstance()) m->mainTexture = DesignLivery[liveryNumber];
}

void VehicleMod::PaintRims(const Color& c) {
    for (GameObject* rim : Rims())
        if (rim)
            if (auto* r = rim->GetComponent<Renderer>())
                if (auto m = r->MaterialInstance()) m->color = c;
}

// Text that doesn't parse as a colour leaves the rims as they are.
void VehicleMod::RimsColor(const std::string& code) {
    if (auto parsed = ColorUtil::ParseHtml(code)) PaintRims(*parsed);
}

// Gives all four rims the same model. Stored numbers and numbers from other players both come
// through here, so this check guards the list access for both.
void VehicleMod::SetRimMesh(int index) {
    if (index < 0 || index >= static_cast<int>(ModelRims.size())) {
        Log::Warning("Ignored rim model " + std::to_string(index));
        return;
    }
    for (GameObject* rim : Rims())
        if (rim)
            if (auto* f = rim->GetComponent<MeshFilter>()) f->sharedMesh = ModelRims[index];
}

void VehicleMod::RPC_SetRims(int number) { SetRimMesh(number); }

// kDefaultRims is 24, so at least 25 models must be loaded; with fewer, SetRimMesh logs a warning
// and the rims keep their meshes.
void VehicleMod::RPC_SetRims_Default() { SetRimMesh(kDefaultRims); }

void VehicleMod::Awake() {
    gameType = prefs::GameType.Get();
    currentScene = std::string(SceneManager::ActiveSceneName());
    vehicleAudio = GetComponent<VehicleAudio>();

    ModelRims.clear();
    for (auto& asset : Resources::LoadAll<TemplateAsset>("Rims/")) {
        const GameObject* model = Templates::Prototype(asset->name);
        const MeshFilter* filter =
            model ? model->GetComponentInChildren<MeshFilter>(true) : nullptr;
        ModelRims.push_back(filter ? filter->sharedMesh : nullptr);
    }
    DesignLivery = Resources::LoadAll<Texture>("Livery/");

    RepairOldVariantData();
    if (prefs::Username.Has()) {
        // Shown as typed: a name is never read as markup.
        const std::string name = EscapeRichText(prefs::Username.Get());
        for (Text* plate : {plateFront.Get(), plateRear.Get()})
            if (plate) plate->text = name;
    }
    if (prefs::Livery.Has(Id())) {
        liveryPath = prefs::Livery.Get(Id());
        Log::Info(liveryPath);
        LoadLivery();
    }
    if (prefs::RimsColor.Has(Id())) {
        colorCode = prefs::RimsColor.Get(Id());
        if (auto parsed = ColorUtil::ParseHtml(colorCode)) {
            color = *parsed;
            PaintRims(color);
        }
    }
    if (prefs::ModelRims.Has(Id())) {
        RimsNumber = prefs::ModelRims.Get(Id());
        SetRimMesh(RimsNumber);
    }
    networkView_ = GetComponent<net::NetworkView>();

    // Other players' vehicles take their variants and built-in livery from their calls.
    const bool mine = !networkView_ || networkView_->IsMine();
    if (currentScene == "Menu" || (currentScene == "Play" && gameType == "Offline") ||
        (currentScene == "Play" && gameType == "Online" && mine))
        LoadVariants();
}

void VehicleMod::Start() {
    if (SceneManager::ActiveSceneName() != "Play") return;
    SyncAllVariantMods();
    if (gameType != "Online" || !networkView_ || !networkView_->IsMine()) return;
    SendOthers(networkView_.Get(), "RimsColor", colorCode);
    if (prefs::ModelRims.Has(Id()))
        SendOthers(networkView_.Get(), "RPC_SetRims", RimsNumber);
    else
        SendOthers(networkView_.Get(), "RPC_SetRims_Default");
}

void VehicleMod::Update() {
    if (!vehicleAudio) return;
    Speed = vehicleAudio->Speed;
    engineRpm = vehicleAudio->engine.engineRpm;
    ThrottleInput = vehicleAudio->engine.lastThrottleInput;
    if (currentScene != "Play") return;  // the showroom's engines are off
    if (NormalExhaust) {
        NormalExhaust->rateOverTime = exhaust.SmokeRate(ThrottleInput);
        if (!NormalExhaust->IsPlaying()) NormalExhaust->Play();
    }
    // The engine speed is passed on as a share of its maximum, for example 4500 of 6000 as 0.75. A
    // maximum of 0 gives 0 instead of a division by zero.
    const float top = vehicleAudio->engine.maxRpm;
    // Step stands before the backFire test so that the rule advances each frame even on a vehicle
    // without that particle system.
    if (exhaust.Step(Time::DeltaTime(), ThrottleInput, top > 0 ? engineRpm / top : 0.0f) &&
        backFire) {
        if (!backFire->IsPlaying()) backFire->Play();  // it emits nothing of itself
        backFire->Emit(exhaust.burst);
    }
}

void VehicleMod::Generate() {
    const std::string& n = gameObject().name;
    // The number starts at the seventh character and must run to the end of the name: "abcdef12"
    // gives 12, while "abcdef12b" leaves VehicleID unchanged.
    if (n.size() > 6) {
        int id = 0;
        auto [end, ec] = std::from_chars(n.data() + 6, n.data() + n.size(), id);
        if (ec == std::errc() && end == n.data() + n.size()) VehicleID = id;
    }
    auto renderer = [](const char* name) -> Renderer* {
        GameObject* go = GameObject::Find(name);
        return go ? go->GetComponent<Renderer>() : nullptr;
    };
    // Every field below is overwritten, so a part that isn't found clears the reference set
    // before.
    MeshBody = renderer("Body");
    MeshGlass = renderer("Glass");
    Bodykit_0 = renderer("Bodykit_0");
    RearBodykit_0 = renderer("RearBodykit_0");
    SideSkirt_0 = renderer("SideSkirt_0");
    RimsFL = GameObject::Find("RimsFL");
    RimsFR = GameObject::Find("RimsFR");
    RimsRL = GameObject::Find("RimsRL");
    RimsRR = GameObject::Find("RimsRR");
}

std::string TextureLabel(const Texture* texture) {
    if (!texture) return "";
    if (!texture->name.empty()) return texture->name;
    // FNV-1a of the pixels: two copies that show the same picture get the same label.
    std::uint64_t h = 1469598103934665603ull;
    // Only the pixel bytes enter the hash, not width or height. The product wraps at 64 bits,
    // which unsigned arithmetic allows.
    for (std::uint8_t b : texture->GetImage().pixels) h = (h ^ b) * 1099511628211ull;
    // Room for '#', 16 hex digits and the closing zero, 18 characters in all.
    char buf[20];
    std::snprintf(buf, sizeof buf, "#%016llx", static_cast<unsigned long long>(h));
    return buf;
}

void VehicleMod::Describe(StateWriter& w) const {
    w.Field("VehicleID", VehicleID);
    std::string variants;
    // Builds a list such as "Bodykit_2,Spoiler_0" in the order of allModKeys; keys with no variant
    // shown are left out.
    for (auto key : allModKeys)
        if (int n = ActiveVariant(key); n >= 0) {
            if (!variants.empty()) variants += ',';
            variants.append(key).append("_").append(std::to_string(n));
        }
    w.Field("variants", variants);
    w.Field("LiveryNumber", LiveryNumber);
    w.Field("liveryPath", liveryPath);
    w.Field("RimsNumber", RimsNumber);
    w.Field("colorCode", colorCode);
    if (NormalExhaust) w.Field("exhaustRate", NormalExhaust->rateOverTime);
    w.Field("backfires", exhaust.Backfires());
    // The front left rim stands for all four, since SetRimMesh and PaintRims treat them alike.
    if (GameObject* rim = RimsFL.Get()) {
        auto* f = rim->GetComponent<MeshFilter>();
        w.Field("rimMesh",
                f && f->sharedMesh ? std::string_view(f->sharedMesh->name) : std::string_view());
        if (auto* r = rim->GetComponent<Renderer>(); r && r->SharedMaterial())
            w.Field("rimColor", "#" + ColorUtil::ToHtmlRGB(r->SharedMaterial()->color));
    }
    // These labels must stay in the order of LiveryRenderers, because both are read with the same
    // index.
    const char* names[5] = {"MeshBody", "MeshGlass", "Bodykit_0", "SideSkirt_0", "RearBodykit_0"};
    const auto renderers = LiveryRenderers();
    for (int i = 0; i < 5; ++i) {
        const Renderer* r = renderers[i];
        const auto m = r ? r->SharedMaterial() : nullptr;
        w.Field(names[i], TextureLabel(m ? m->mainTexture.get() : nullptr));
    }
}

}  // namespace kemudi
