#include "content/customization/GarageUi.h"

#include <algorithm>
#include <string>
#include <vector>

#include "content/shell/ShellUi.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Templates.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "game/customization/CameraMenu.h"
#include "game/customization/CustomCar.h"
#include "game/customization/GalleryPicker.h"
#include "game/customization/HornMenu.h"
#include "game/customization/LiveryManager.h"
#include "game/customization/LiveryReadyManager.h"
#include "game/customization/ModButton.h"
#include "game/customization/ModButtonLayout.h"
#include "game/customization/ModController.h"
#include "game/customization/RimsManager.h"
#include "game/customization/VehicleMod.h"
#include "game/driving/SuspensionManager.h"
#include "game/settings/SoundManager.h"
#include "game/shell/MenuManager.h"

namespace kemudi::content {

namespace {
using Ui::Place;

// Variants each vehicle template carries per mod key (see CustomizationContent.cpp).
int VariantCount(std::string_view key) { return key == "MatrixLamp" || key == "Mata" ? 2 : 3; }

// What the key buttons say.
const char* KeyLabel(std::string_view key) {
    // Has to cover the same keys as VehicleMod::allModKeys, since the key list and the buttons on
    // the vehicle both take their captions from it. The labels are string literals, so the
    // returned pointer stays valid for the whole run.
    static const std::pair<std::string_view, const char*> labels[] = {
        {"Bodykit", "Kit depan"},
        {"SideSkirt", "Skirt"},
        {"RearBodykit", "Kit blkg"},
        {"FrontBumper", "Bemper D"},
        {"RearBumper", "Bemper B"},
        {"Spoiler", "Spoiler"},
        {"Strobo1", "Strobo 1"},
        {"Strobo2", "Strobo 2"},
        {"Strobo3", "Strobo 3"},
        {"StroboBelakang1", "Strobo B1"},
        {"StroboBelakang2", "Strobo B2"},
        {"LightBar", "Light bar"},
        {"MatrixLamp", "Matrix"},
        {"Mata", "Mata"},
        {"Winglet", "Winglet"}};
    for (auto& [k, label] : labels)
        if (k == key) return label;
    // A key without an entry gets an empty caption; its button is still made and still works.
    return "";
}

// A button that calls a method of a component through a weak handle.
template <class C>
Button& Call(Transform& parent, std::string name, std::string label, const Place& place, C& target,
             void (C::*method)()) {
    // The handler keeps this weak handle instead of the reference, because the button may outlive
    // the component. The check at click time turns a late click into a no-op.
    Ref<C> ref(target);
    return Ui::MakeButton(parent, std::move(name), std::move(label), place, [ref, method] {
        if (ref) (ref.Get()->*method)();
    });
}

// A side panel of the garage for one tab, hidden until its tab is pressed.
Transform& TabPanel(Transform& garage, const char* name, const char* title,
                    const Place& place = Place::At({1, 1}, {-30, -100}, {470, 470})) {
    // The title ends 52 units below the top edge (8 down plus 44 high), which is why the tab
    // contents start at 52 or lower.
    auto& panel = Ui::MakePanel(garage, name, place);
    Ui::MakeText(panel.transform(), "Judul", title, Place::At({0.5f, 1}, {0, -8}, {440, 44}), 28,
                 TextAnchor::MiddleCenter);
    // Hiding the panel here also means that whatever the builders add to it afterwards is created
    // under an inactive object.
    panel.gameObject().SetActive(false);
    return panel.transform();
}

// The bar under a panel that keeps what is being previewed.
GameObject& KeepBar(Transform& panel, const char* name, const char* label,
                    std::function<void()> keep) {
    // The bar ends 76 units above the panel's lower edge (12 up plus 64 high). The grids of
    // liveries and rims leave 90 free at the bottom, so it never covers a button when it appears.
    auto& bar = Ui::MakeRect(panel, name, Place::At({0.5f, 0}, {0, 12}, {440, 64}));
    Ui::MakeButton(bar.transform(), "Tombol" + std::string(name), label, Place::Fill(),
                   std::move(keep));
    // Starts hidden; the caller stores the returned object in its manager, which can then show the
    // bar once there is a preview to keep.
    bar.gameObject().SetActive(false);
    return bar.gameObject();
}

void BuildLiveryReady(Transform& panel, LiveryReadyManager& manager) {
    auto& grid = Ui::MakeRect(panel, "Grid", Place::Stretch(20, 90, 20, 60));
    Ui::AddGridLayout(grid.gameObject(), {96, 96}, {10, 10}, 4);
    for (int i = 1; i <= 8; ++i) {
        const std::string name = "Livery (" + std::to_string(i) + ")";
        auto& button =
            Ui::MakeButton(grid.transform(), name, std::to_string(i), Place::Center({96, 96}));
        auto& change = button.gameObject().AddComponent<ChangeLivery>();
        change.liveryReadyManager = &manager;
        change.LiveryIDText = button.gameObject().GetComponentInChildren<Text>(true);
        // The livery as a picture under its number, which moves to a corner.
        auto& thumb = Ui::MakeRawImage(button.transform(), "Thumbnail", Place::Fill(6));
        thumb.raycastTarget = false;
        thumb.transform().SetAsFirstSibling();
        if (Text* number = change.LiveryIDText.Get())
            number->GetComponent<RectTransform>()->Set({1, 0}, {1, 0}, {1, 0}, {-4, 2}, {40, 34});
        change.thumbnail = &thumb;
        Ref<ChangeLivery> c(change);
        button.onClick.AddListener([c] {
            if (c) c->TombolChangeLivery();
        });
    }
    Ref<LiveryReadyManager> m(manager);
    manager.LiveryReadyModal =
        &KeepBar(panel, "RewardedLiveryReady", "Pakai livery ini (iklan)", [m] {
            if (m) m->TombolRewardedLiveryReady();
        });
}

// Builds the image chooser on the canvas and not in the garage panel, so that its backdrop fills
// the whole screen. The picker receives the dialog, title, folder label and list container, plus a
// function for making rows, and fills them itself when it opens.
void BuildGallery(Transform& canvas, GalleryPicker& picker) {
    auto& backdrop = Ui::MakePanel(canvas, "GalleryPanel", Place::Fill(), Ui::DefaultTheme().shade);
    backdrop.gameObject().SetActive(false);
    picker.dialog = &backdrop.gameObject();
    auto& box = Ui::MakePanel(backdrop.transform(), "Box", Place::Center({820, 620}));
    Transform& b = box.transform();
    picker.title = &Ui::MakeText(b, "Title", "", Place::At({0.5f, 1}, {0, -10}, {780, 48}), 30,
                                 TextAnchor::MiddleCenter);
    auto& folder = Ui::MakeInputField(b, "GalleryFolderInput",
                                      Place::At({0, 1}, {20, -70}, {620, 48}), "Folder gambar");
    // Shows the current folder without raising a change event. The field is read only when "Buka"
    // is pressed, so typing alone does not switch folders.
    folder.SetTextWithoutNotify(GalleryPicker::Folder());
    Ref<GalleryPicker> p(picker);
    Ref<InputField> f(folder);
    Ui::MakeButton(b, "TombolGalleryFolder", "Buka", Place::At({1, 1}, {-20, -70}, {140, 48}),
                   [p, f] {
                       if (p && f) p->SetFolder(f->GetText());
                   });
    picker.folderLabel =
        &Ui::MakeText(b, "FolderLabel", "", Place::At({0, 1}, {20, -124}, {780, 30}), 18);
    auto& scroll = Ui::MakeScrollView(b, "Files", Place::Stretch(20, 90, 20, 160), 6);
    picker.list = &scroll.content->gameObject();
    // Rows are made later, when the picker lists files, and by then another theme may be in force.
    // The theme of build time is captured and applied again around each row, so that the rows
    // match the rest of the dialog.
    picker.makeRow = [theme = KeepTheme()](Transform& list, const std::string& name,
                                           std::function<void()> pick) {
        InTheme(theme, [&] {
            Ui::MakeButton(list, "Gambar " + name, name, Place::At({0, 1}, {0, 0}, {760, 48}),
                           std::move(pick));
        });
    };
    Ui::MakeButton(b, "TombolGalleryCancel", "Batal", Place::At({0.5f, 0}, {0, 20}, {220, 56}),
                   [p] {
                       SoundManager::playClick();
                       if (p) p->Cancel();
                   });
}

void BuildCustomLivery(Transform& panel, LiveryManager& manager) {
    Call(panel, "GetLivery", "Pilih gambar", Place::At({0.5f, 1}, {-80, -64}, {260, 56}), manager,
         &LiveryManager::GetLivery);
    Call(panel, "DownloadLivery", "Unduh", Place::At({0.5f, 1}, {140, -64}, {150, 56}), manager,
         &LiveryManager::DownloadLivery);
    auto& modal = Ui::MakeRect(panel, "ModalLivery", Place::Stretch(0, 0, 0, 130));
    modal.gameObject().SetActive(false);
    manager.ModalLivery = &modal.gameObject();
    Transform& m = modal.transform();
    manager.liveryPreview =
        &Ui::MakeRawImage(m, "LiveryPreview", Place::At({0.5f, 1}, {0, 0}, {220, 220}));
    auto& good = Ui::MakeText(m, "TombolGood", "Potongan persegi ini dipakai",
                              Place::At({0.5f, 1}, {0, -226}, {440, 30}), 20,
                              TextAnchor::MiddleCenter, Color{0.6f, 1.0f, 0.6f, 1});
    auto& bad =
        Ui::MakeText(m, "TombolBad", "Gambar tidak bisa dipakai (PNG/JPEG, sisi maks. 3264 px)",
                     Place::At({0.5f, 1}, {0, -224}, {420, 56}), 18, TextAnchor::MiddleCenter,
                     Color{1, 0.5f, 0.4f, 1});
    manager.badText = &bad;
    good.gameObject().SetActive(false);
    bad.gameObject().SetActive(false);
    manager.tombolGood = &good.gameObject();
    manager.tombolBad = &bad.gameObject();
    manager.useButton = &Call(m, "TombolRewardedLivery", "Pakai (iklan)",
                              Place::At({0.5f, 0}, {-90, 12}, {250, 60}), manager,
                              &LiveryManager::TombolRewardedLivery)
                             .gameObject();
    Call(m, "ResetLivery", "Hapus", Place::At({0.5f, 0}, {140, 12}, {160, 60}), manager,
         &LiveryManager::ResetLivery);
}

void BuildRims(Transform& panel, RimsManager& manager) {
    auto& grid = Ui::MakeRect(panel, "Grid", Place::Stretch(20, 90, 20, 60));
    Ui::AddGridLayout(grid.gameObject(), {76, 52}, {8, 8}, 5);
    for (int i = 1; i <= 25; ++i) {
        auto& button = Ui::MakeButton(grid.transform(), "Rims (" + std::to_string(i) + ")",
                                      std::to_string(i), Place::Center({76, 52}));
        auto& change = button.gameObject().AddComponent<ChangeRims>();
        change.rimsManager = &manager;
        change.NoRims = button.gameObject().GetComponentInChildren<Text>(true);
        // The rim as a picture under its number, which moves to a corner.
        auto& thumb = Ui::MakeRawImage(button.transform(), "Thumbnail",
                                       Place::Center({44, 44}, {-14, 0}));
        thumb.raycastTarget = false;
        thumb.transform().SetAsFirstSibling();
        if (Text* number = change.NoRims.Get())
            number->GetComponent<RectTransform>()->Set({1, 0}, {1, 0}, {1, 0}, {-1, 0}, {32, 24});
        change.thumbnail = &thumb;
        Ref<ChangeRims> c(change);
        button.onClick.AddListener([c] {
            if (c) c->TombolChangeRims();
        });
    }
    Ref<RimsManager> m(manager);
    manager.RimsModelModal = &KeepBar(panel, "RewardedRimsModel", "Pakai velg ini (iklan)", [m] {
        if (m) m->TombolRewardedRimsModel();
    });
}

// Shares its manager with the rim model tab, but has its own keep bar, so a previewed colour and a
// previewed model are kept by separate buttons.
void BuildRimsColor(Transform& panel, RimsManager& manager) {
    manager.colorPicker =
        &Ui::MakeColorPicker(panel, "RimsColorPicker", Place::At({0.5f, 1}, {0, -64}, {380, 300}));
    Ref<RimsManager> m(manager);
    manager.RimsColorModal = &KeepBar(panel, "RewardedRimsColor", "Pakai warna ini (iklan)", [m] {
        if (m) m->TombolRewardedRimsColor();
    });
}

// The key list: each key opens its mod panel in the Customize panel beside it.
void BuildBody(Transform& panel, ModMenuManager& switcher, GameObject& customize) {
    auto& keys = Ui::MakeRect(panel, "Keys", Place::Stretch(14, 4, 14, 52));
    // Fifteen keys in three columns make five rows: 5 * 34 + 4 * 4 = 186 units high, against 190
    // free in the 246 high panel. A sixteenth key would start another row and run out of the
    // panel.
    Ui::AddGridLayout(keys.gameObject(), {142, 34}, {4, 4}, 3);
    Ref<ModMenuManager> s(switcher);
    Ref<GameObject> shown(customize);
    for (auto key : VehicleMod::allModKeys) {
        const std::string k(key);
        Ui::MakeButton(keys.transform(), "Mod" + k, KeyLabel(key), Place::Center({142, 34}),
                       [s, shown, k] {
                           // The Customize panel is switched on before the mod panel is chosen,
                           // since the mod panels are its children and could not be seen while it
                           // is off.
                           SoundManager::playClick();
                           if (shown) shown->SetActive(true);
                           if (s) s->ShowOnly(k);
                       });
    }
}

// One panel per mod key with an item per variant, switched by the key list and by the
// buttons on the vehicle.
void BuildCustomize(Transform& panel, ModMenuManager& switcher) {
    Ui::MakeText(panel, "Petunjuk", "Ketuk bagian kendaraan untuk memilih",
                 Place::At({0.5f, 1}, {0, -50}, {440, 26}), 18, TextAnchor::MiddleCenter);
    auto& root = Ui::MakeRect(panel, "ModPanels", Place::Stretch(10, 8, 10, 80));
    switcher.modPanelRoot = &root.gameObject();
    for (auto key : VehicleMod::allModKeys) {
        const std::string k(key);
        // The panel and item names carry the key and the variant number, for example
        // "Panel_Spoiler" and "Variant_1". Neither is assigned to the ModController here, so look
        // for readers of these names before changing them.
        auto& modPanel = Ui::MakeRect(root.transform(), "Panel_" + k, Place::Fill());
        auto& title =
            Ui::MakeText(modPanel.transform(), "Title", "", Place::At({0.5f, 1}, {0, 0}, {440, 26}),
                         18, TextAnchor::MiddleCenter);
        modPanel.gameObject().AddComponent<ModHeader>().titleText = &title;
        for (int n = 0; n < VariantCount(key); ++n) {
            // Items start 28 units down, under the title, at a pitch of 44. The third one (n = 2)
            // starts at 28 + 88 = 116 and ends at 156, exactly the height that remains in the 244
            // high panel after its 80 and 8 unit margins.
            auto& item = Ui::MakeRect(modPanel.transform(), "Variant_" + std::to_string(n),
                                      Place::At({0.5f, 1}, {0, -28 - n * 44.0f}, {440, 40}));
            auto& c = item.gameObject().AddComponent<ModController>();
            Transform& it = item.transform();
            // Try and watch-ad occupy the same spot on the left, cancel and remove the same spot
            // on the right. The controller gets all four objects so that it can show one of each
            // pair; two active at once would cover each other.
            auto& tryButton =
                Call(it, "TryVariant", "Coba", Place::At({0, 0.5f}, {0, 0}, {220, 38}), c,
                     &ModController::TryVariant);
            c.tryButton = &tryButton.gameObject();
            c.tryButtonText = tryButton.gameObject().GetComponentInChildren<Text>(true);
            c.watchAdButton =
                &Call(it, "WatchAdToUnlock", "Pasang (iklan)",
                      Place::At({0, 0.5f}, {0, 0}, {220, 38}), c, &ModController::WatchAdToUnlock)
                     .gameObject();
            c.cancelButton =
                &Call(it, "CancelPreview", "Batal", Place::At({1, 0.5f}, {0, 0}, {200, 38}), c,
                      &ModController::CancelPreview)
                     .gameObject();
            c.removeButton =
                &Call(it, "RemoveVariant", "Lepas", Place::At({1, 0.5f}, {0, 0}, {200, 38}), c,
                      &ModController::RemoveVariant)
                     .gameObject();
        }
        modPanel.gameObject().SetActive(false);
    }
}

// A button in the world per mod key: group / <key> / canvas / button. The key objects are
// moved to the shown vehicle's parts when a vehicle is selected.
void BuildModButtons(GameObject& group, ModMenuManager& switcher, Transform& panels,
                     Canvas* screen) {
    auto& layout = group.AddComponent<ModButtonLayout>();
    layout.panels = &panels.gameObject();
    layout.screenCanvas = screen;
    for (auto key : VehicleMod::allModKeys) {
        auto& at = GameObject::Create(std::string(key), &group.transform());
        auto& face = GameObject::Create("Canvas", &at.transform());
        face.AddComponent<RectTransform>();
        face.transform().SetLocalScale(Vec3(0.01f));  // 100 units to the metre
        auto& canvas = face.AddComponent<Canvas>();
        canvas.renderMode = Canvas::RenderMode::WorldSpace;
        canvas.rectTransform().SetSizeDelta({130, 52});
        // A thin line back to the part, for a button the layout moved away from it.
        auto& leader = Ui::MakeImage(face.transform(), "Leader",
                                     Place::At({0.5f, 0.5f}, {0, 0}, {0, 3}), nullptr,
                                     Color{1, 1, 1, 0.6f});
        leader.raycastTarget = false;
        leader.rectTransform().SetPivot({0, 0.5f});
        auto& button = Themed(
            Ui::MakeButton(face.transform(), "ModButton", KeyLabel(key), Place::Fill(), [] {}),
            ThemeRole::Main);
        button.gameObject().AddComponent<ModButton>().menuManager = &switcher;
    }
}

// Each key's button is laid out on screen near a point just outside the middle of that
// key's first variant on the vehicle; keys the vehicle lacks show no button.
void PlaceModButtons(GameObject& group, GameObject& vehicle) {
    auto* layout = group.GetComponent<ModButtonLayout>();
    if (!layout) return;
    const Transform& v = vehicle.transform();
    const Vec3 centre = v.Position() + Vec3(0, 1.2f, 0);
    for (Transform* at : group.transform().Children()) {
        const std::string& key = at->gameObject().name;
        Transform* part = v.Find("Mods/" + key + "_0");
        if (!part) {
            layout->SetAnchor(key, nullptr);
            continue;
        }
        const auto renderers = part->gameObject().GetComponentsInChildren<MeshRenderer>(true);
        Bounds b = renderers.empty() ? Bounds{part->Position(), Vec3(0.0f)}
                                     : renderers.front()->WorldBounds();
        for (auto* r : renderers) {
            const Bounds rb = r->WorldBounds();
            b.Encapsulate(rb.Min());
            b.Encapsulate(rb.Max());
        }
        Vec3 out = b.center - centre;
        out = glm::length(out) > 1e-3f ? glm::normalize(out) : Vec3(0, 1, 0);
        const Vec3 anchor = b.center + out * 0.6f;
        layout->SetAnchor(key, &anchor);
    }
    layout->Layout();
}

// Six sliders; the manager on the panel loads them each time the panel opens.
SuspensionManager& BuildSuspension(Transform& panel) {
    // The component sits on the tab panel itself, which is already inactive, so the slider slots
    // below are filled before the panel first opens.
    auto& manager = panel.gameObject().AddComponent<SuspensionManager>();
    struct Row {
        const char* name;
        const char* label;
        float min, max;
        // A pointer to member lets one loop assign a different slider field of the manager for
        // each row.
        Ref<Slider> SuspensionManager::*slot;
    };
    const Row rows[] = {
        {"CamberFront", "Camber depan", -10, 10, &SuspensionManager::camberFrontSlider},
        {"CamberRear", "Camber belakang", -10, 10, &SuspensionManager::camberRearSlider},
        {"TravelFront", "Tinggi depan", -0.1f, 0.15f, &SuspensionManager::travelFrontSlider},
        {"TravelRear", "Tinggi belakang", -0.1f, 0.15f, &SuspensionManager::travelRearSlider},
        {"OffsetFront", "Offset depan", -0.05f, 0.2f, &SuspensionManager::offsetFrontSlider},
        {"OffsetRear", "Offset belakang", -0.05f, 0.2f, &SuspensionManager::offsetRearSlider}};
    for (int i = 0; i < 6; ++i) {
        const float y = -70 - i * 62.0f;
        Ui::MakeText(panel, std::string("Label") + rows[i].name, rows[i].label,
                     Place::At({0, 1}, {20, y}, {180, 40}), 20);
        // The start value 0 lies inside all of the ranges and serves until the manager loads the
        // stored settings.
        manager.*rows[i].slot =
            &Ui::MakeSlider(panel, std::string("Slider") + rows[i].name,
                            Place::At({1, 1}, {-20, y}, {240, 40}), rows[i].min, rows[i].max, 0.0f);
    }
    return manager;
}

// A row per horn family: its name, whether it is unlocked, and the unlock button.
HornMenu& BuildHorn(Transform& panel, bool setupAds) {
    auto& menu = panel.gameObject().AddComponent<HornMenu>();
    menu.setupAds = setupAds;
    const char* const names[] = {"Sirene", "Telolet V3", "Telolet V4"};
    const char* const buttons[] = {"TombolBukaSirene", "TombolBukaTeloletV3",
                                   "TombolBukaTeloletV4"};
    // The index links the names, the button names, the menu's two arrays and the argument of
    // WatchAdToUnlock. Row 1 is "Telolet V3" in each of them, so reordering one list alone would
    // unlock a different horn than the row shows.
    for (int i = 0; i < 3; ++i) {
        auto& row = Ui::MakeRect(panel, "Horn_" + std::to_string(i),
                                 Place::At({0.5f, 1}, {0, -70 - i * 70.0f}, {440, 60}));
        Transform& r = row.transform();
        Ui::MakeText(r, "Nama", names[i], Place::At({0, 0.5f}, {0, 0}, {150, 40}), 22,
                     TextAnchor::MiddleLeft);
        menu.stateTexts[i] =
            &Ui::MakeText(r, "Status", "Terkunci", Place::At({0, 0.5f}, {150, 0}, {110, 40}), 18,
                          TextAnchor::MiddleLeft);
        Ref<HornMenu> m(menu);
        menu.unlockButtons[i] =
            &Ui::MakeButton(r, buttons[i], "Buka (iklan)", Place::At({1, 0.5f}, {0, 0}, {180, 50}),
                            [m, i] {
                                if (m) m->WatchAdToUnlock(i);
                            })
                 .gameObject();
    }
    return menu;
}

// Looks only at the top level of the scene, returns the first object of that name, and null when
// there is none; callers must allow for null.
GameObject* SceneRoot(Scene& scene, std::string_view name) {
    for (GameObject* go : scene.RootObjects())
        if (go->name == name) return go;
    return nullptr;
}

}  // namespace

void BuildCustomizationGarage(Scene& scene, MenuManager& menu, Transform& garage, Transform& canvas,
                              bool setupAds) {
    auto& host = GameObject::Create("CustomCar", &garage);
    auto& tabs = host.AddComponent<CustomCar>();
    auto& ready = host.AddComponent<LiveryReadyManager>();
    auto& custom = host.AddComponent<LiveryManager>();
    auto& rims = host.AddComponent<RimsManager>();
    auto& switcher = host.AddComponent<ModMenuManager>();
    auto& picker = host.AddComponent<GalleryPicker>();
    ready.setupAds = custom.setupAds = rims.setupAds = setupAds;
    ModController::adFree = setupAds;
    custom.picker = &picker;
    tabs.liveryReadyManager = &ready;
    tabs.ModButton = menu.ModButton;

    Transform& readyPanel = TabPanel(garage, "LiveryReady", "Livery");
    BuildLiveryReady(readyPanel, ready);
    Transform& customPanel = TabPanel(garage, "Livery", "Livery dari galeri");
    BuildCustomLivery(customPanel, custom);
    Transform& rimsPanel = TabPanel(garage, "Rims", "Model velg");
    BuildRims(rimsPanel, rims);
    Transform& colorPanel = TabPanel(garage, "RimsColor", "Warna velg");
    BuildRimsColor(colorPanel, rims);
    Transform& customizePanel =
        TabPanel(garage, "Customize", "Modifikasi", Place::At({1, 1}, {-30, -100}, {470, 244}));
    BuildCustomize(customizePanel, switcher);
    Transform& bodyPanel = TabPanel(garage, "Body", "Body kit dan aksesori",
                                    Place::At({1, 1}, {-30, -352}, {470, 246}));
    BuildBody(bodyPanel, switcher, customizePanel.gameObject());
    tabs.Customize = &customizePanel.gameObject();
    if (menu.ModButton)
        BuildModButtons(*menu.ModButton, switcher, garage,
                        garage.gameObject().GetComponent<RectTransform>()->RootCanvas());
    Transform& stancePanel = TabPanel(garage, "Suspension", "Suspensi");
    Ref<SuspensionManager> stance(BuildSuspension(stancePanel));
    tabs.Suspension = &stancePanel.gameObject();
    Transform& hornPanel = TabPanel(garage, "Horn", "Klakson");
    Ref<HornMenu> horn(BuildHorn(hornPanel, setupAds));
    tabs.Horn = &hornPanel.gameObject();
    BuildGallery(canvas, picker);
    tabs.LiveryReady = &readyPanel.gameObject();
    tabs.Livery = &customPanel.gameObject();
    tabs.Rims = &rimsPanel.gameObject();
    tabs.RimsColor = &colorPanel.gameObject();
    tabs.Body = &bodyPanel.gameObject();

    struct Tab {
        const char* name;
        const char* label;
        void (CustomCar::*handler)();
    };
    const Tab bar[] = {{"TombolLiveryReady", "Livery", &CustomCar::TombolLiveryReady},
                       {"TombolLivery", "Galeri", &CustomCar::TombolLivery},
                       {"TombolCustomize", "Modifikasi", &CustomCar::TombolCustomize},
                       {"TombolBody", "Body kit", &CustomCar::TombolBody},
                       {"TombolRims", "Velg", &CustomCar::TombolRims},
                       {"TombolRimsColor", "Warna velg", &CustomCar::TombolRimsColor},
                       {"TombolSuspension", "Suspensi", &CustomCar::TombolSuspension},
                       {"TombolHorn", "Klakson", &CustomCar::TombolHorn}};
    for (std::size_t i = 0; i < std::size(bar); ++i) {
        auto& b = Call(garage, bar[i].name, bar[i].label,
                       Place::At({0, 1}, {30, -106 - static_cast<float>(i) * 62.0f}, {210, 54}),
                       tabs, bar[i].handler);
        Themed(b, ThemeRole::Sidebar);
    }
    Ref<RimsManager> rimsRef(rims);

    // The menu camera orbits the showroom vehicle, or the character on the character
    // screen, and comes back to the vehicle on the home screen.
    Ref<CameraMenu> orbitRef;
    if (GameObject* cam = SceneRoot(scene, "MainCamera")) {
        auto& orbit = cam->AddComponent<CameraMenu>();
        orbit.SpawnPointCar = menu.SpawnPoint;
        orbit.SpawnPointCharacter = SceneRoot(scene, "SpawnPointCharacter");
        orbit.TombolCameraCar();
        orbitRef = orbit;
        auto home = menu.onHome;
        menu.onHome = [home, orbitRef] {
            if (home) home();
            if (orbitRef) orbitRef->TombolCameraCar();
        };
        auto character = menu.onCharacterPanel;
        menu.onCharacterPanel = [character, orbitRef] {
            if (character) character();
            if (orbitRef) orbitRef->TombolCameraCharacter();
        };
    }

    // The editors work on the vehicle the player selected.
    Ref<LiveryReadyManager> r(ready);
    Ref<LiveryManager> l(custom);
    Ref<CustomCar> t(tabs);
    Ref<MenuManager> menuRef(menu);
    auto before = menu.onSelect;
    menu.onSelect = [before, r, l, rimsRef, t, menuRef, stance, horn, orbitRef](int id,
                                                                                GameObject* shown) {
        if (before) before(id, shown);
        if (orbitRef) orbitRef->distance = 10.0f;  // closer in the garage
        if (stance) stance->Player = shown;
        if (horn) {
            horn->VehicleID = id;
            horn->UpdateUI();
        }
        VehicleMod* mod = shown ? shown->GetComponent<VehicleMod>() : nullptr;
        std::shared_ptr<Texture> defaultLivery;
        if (menuRef && id >= 0 && id < static_cast<int>(menuRef->vehicles.size()))
            if (const GameObject* proto = Templates::Prototype(menuRef->vehicles[id]))
                if (auto* own = proto->GetComponent<VehicleMod>()) defaultLivery = own->Livery;
        if (r) {
            r->VehicleID = id;
            r->vehicleBody = mod ? mod->materialBody : nullptr;
            r->vehicleGlass = mod ? mod->materialGlass : nullptr;
            r->vehicleLivery = defaultLivery;
        }
        if (l) {
            l->VehicleID = id;
            l->vehicleBody = mod ? mod->materialBody : nullptr;
            l->vehicleGlass = mod ? mod->materialGlass : nullptr;
            l->vehicleLivery = defaultLivery;
        }
        if (rimsRef) {
            rimsRef->VehicleID = id;
            rimsRef->vehicle = mod;
            rimsRef->ColorCode = mod ? mod->colorCode : "";
            rimsRef->RimsPaint();
        }
        ModController::shownVehicle = mod;
        if (menuRef && menuRef->ModButton && shown) PlaceModButtons(*menuRef->ModButton, *shown);
        if (t) t->TombolLiveryReady();
    };
}

}  // namespace kemudi::content
