// The garage editors: grid button numbers, variant items that preview, keep, revoke and
// remove, built-in and gallery liveries with their keep rules and per-vehicle copies,
// the rim colour text, the tab bar's undo, and the orbit camera's bounds.
#include "game/customization/TextureHelper.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include <filesystem>
#include <fstream>

#include "ModFixture.h"
#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "game/customization/ButtonNumber.h"
#include "game/customization/CameraMenu.h"
#include "game/customization/CustomCar.h"
#include "game/customization/GalleryPicker.h"
#include "game/customization/LiveryManager.h"
#include "game/customization/LiveryReadyManager.h"
#include "game/customization/ModButton.h"
#include "game/customization/ModController.h"
#include "game/customization/RewardedLivery.h"
#include "game/customization/RimsManager.h"
#include "tests/game/online/OnlineFixture.h"

namespace kemudi::test {
namespace {

namespace fs = std::filesystem;

// The number in brackets counts from 1 and the index from 0, so "Rims (25)" gives 24. Without
// brackets, or with something other than a number in them, the index is -1; the text to show is
// still what the brackets hold, "x" in the last case.
TEST(GarageNames, GridButtonsReadTheirNumberFromTheirName) {
    struct Case {
        const char* name;
        const char* word;
        int index;
        const char* shown;
    };
    const Case cases[] = {{"Livery (1)", "Livery", 0, "1"}, {"Livery (7)", "Livery", 6, "7"},
                          {"Rims (3)", "Rims", 2, "3"},     {"Rims (25)", "Rims", 24, "25"},
                          {"Rims", "Rims", -1, ""},         {"Rims (x)", "Rims", -1, "x"}};
    for (const Case& c : cases) {
        std::string shown;
        EXPECT_EQ(ButtonNumber(c.name, c.word, shown), c.index) << c.name;
        EXPECT_EQ(shown, c.shown) << c.name;
    }
}

class Garage : public OnlineTest {
protected:
    // Vehicle 1 is the one being edited throughout, which is why the saved keys below end in 1, as
    // in Spoiler_v1_1 or Livery1. The folder carries the running test's name to keep tests apart,
    // and the data path points into it so that kept pictures are deleted along with it.
    Garage() {
        RegisterModCar(rt);
        LoadScene("Menu", [](Scene&) {});
        Prefs::SetInt("VehicleID", 1);
        mod = &Instantiate("ModCar")->Get<VehicleMod>();
        ModController::shownVehicle = mod;
        ModController::adFree = true;
        dir = fs::temp_directory_path() /
              ("kemudi-garage-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(dir / "pics");
        Application::SetDataPath((dir / "data").string());
    }
    // The shown vehicle is a static reference that outlives the fixture, so it is cleared here and
    // the next test does not start with this one's car.
    ~Garage() override {
        ModController::shownVehicle.Reset();
        fs::remove_all(dir);
    }
    // A panel "Panel_<key>" with items Variant_0.. and their four buttons.
    std::vector<ModController*> Panel(const std::string& key, int items) {
        auto& panel = GameObject::Create("Panel_" + key);
        // Built while switched off and switched on at the end, so the items come alive with their
        // names, their parent and their four buttons already in place. The mod key is taken from
        // the panel's name and the variant index from the item's.
        panel.SetActive(false);
        std::vector<ModController*> out;
        for (int n = 0; n < items; ++n) {
            auto& item = GameObject::Create("Variant_" + std::to_string(n), &panel.transform());
            auto& c = item.AddComponent<ModController>();
            for (auto* slot : {&c.tryButton, &c.watchAdButton, &c.cancelButton, &c.removeButton})
                *slot = &GameObject::Create("Button", &item.transform());
            out.push_back(&c);
        }
        panel.SetActive(true);
        return out;
    }
    // Packs the four buttons into one string, so that a single comparison also catches a button
    // that should be hidden. "0110" means that watch ad and cancel show while try and remove do
    // not.
    static std::string Buttons(const ModController& c) {
        std::string s;
        for (auto* b : {&c.tryButton, &c.watchAdButton, &c.cancelButton, &c.removeButton})
            s += (*b)->ActiveSelf() ? "1" : "0";
        return s;  // try, watch ad, cancel, remove
    }
    std::string WritePng(const std::string& name, int w, int h) {
        const std::string path = (dir / "pics" / name).string();
        EXPECT_TRUE(Bitmap(w, h, {0.2f, 0.4f, 0.8f, 1}).SavePng(path));
        return path;
    }
    VehicleMod* mod = nullptr;
    fs::path dir;
};

// Walks an item through its states: "1000" at rest, "0110" while previewed and "0001" once kept.
// Each step checks the vehicle as well as the buttons, since a preview changes the car without
// saving anything.
TEST_F(Garage, VariantItemsPreviewKeepRevokeAndRemove) {
    auto items = Panel("Spoiler", 3);
    EXPECT_EQ(items[2]->modKey, "Spoiler");
    EXPECT_EQ(items[2]->variantIndex, 2);
    EXPECT_EQ(Buttons(*items[1]), "1000");

    items[1]->TryVariant();
    EXPECT_EQ(mod->ActiveVariant("Spoiler"), 1);
    EXPECT_EQ(Buttons(*items[1]), "0110");
    items[1]->CancelPreview();  // nothing kept: hidden again
    EXPECT_EQ(mod->ActiveVariant("Spoiler"), -1);
    EXPECT_EQ(Buttons(*items[1]), "1000");

    items[1]->TryVariant();
    items[1]->WatchAdToUnlock();  // ad-free: kept at once
    EXPECT_EQ(Prefs::GetInt("Spoiler_v1_1"), 3);
    // The saved keys end in the vehicle number. The first names the variant too, Spoiler_v1_1 for
    // variant 1 on vehicle 1, while the selection has one key for the whole part.
    EXPECT_EQ(Prefs::GetInt("Spoiler_Selected_1"), 1);
    EXPECT_EQ(Buttons(*items[1]), "0001");

    // Keeping variant 2 revokes variant 1.
    items[2]->TryVariant();
    items[2]->UnlockVariant();
    EXPECT_FALSE(Prefs::HasKey("Spoiler_v1_1"));
    EXPECT_EQ(mod->ActiveVariant("Spoiler"), 2);
    EXPECT_EQ(Buttons(*items[1]), "1000");
    EXPECT_EQ(Buttons(*items[2]), "0001");

    // A preview of another variant is undone back to the kept one.
    items[0]->TryVariant();
    items[0]->CancelPreview();
    EXPECT_EQ(mod->ActiveVariant("Spoiler"), 2);

    items[2]->RemoveVariant();
    EXPECT_EQ(mod->ActiveVariant("Spoiler"), -1);
    // Removing leaves the selection key in place with 0 in it. The default of -1 tells that stored
    // 0 from a key that is missing, which a plain read could not do.
    EXPECT_EQ(Prefs::GetInt("Spoiler_Selected_1", -1), 0);
    EXPECT_FALSE(Prefs::HasKey("Spoiler_v2_1"));
}

TEST_F(Garage, ChangingTabUndoesPreviewsAndKeepsCustomizeForTheBodyTab) {
    auto items = Panel("Winglet", 2);
    auto& host = GameObject::Create("CustomCar");
    auto& tabs = host.AddComponent<CustomCar>();
    auto& ready = host.AddComponent<LiveryReadyManager>();
    tabs.liveryReadyManager = &ready;
    Ref<GameObject>* panels[] = {&tabs.LiveryReady, &tabs.Livery,   &tabs.Suspension,
                                 &tabs.Body,        &tabs.Rims,     &tabs.RimsColor,
                                 &tabs.Horn,        &tabs.Customize};
    // Each tab gets a panel of its own, so the checks below can tell which ones a tab change shows
    // and hides.
    for (auto* p : panels) *p = &GameObject::Create("Panel");
    tabs.ModButton = &GameObject::Create("ModButton");
    Frames(1);

    // Previewed but never kept, so changing the tab has to take the winglet off again and leave
    // the active variant at -1.
    items[1]->TryVariant();
    tabs.TombolCustomize();
    EXPECT_EQ(mod->ActiveVariant("Winglet"), -1);
    EXPECT_TRUE(tabs.Customize->ActiveSelf());
    EXPECT_TRUE(tabs.ModButton->ActiveSelf());
    tabs.TombolBody();
    EXPECT_TRUE(tabs.Body->ActiveSelf());
    EXPECT_TRUE(tabs.Customize->ActiveSelf());  // the body tab leaves it as it was
    EXPECT_FALSE(tabs.ModButton->ActiveSelf());
    tabs.TombolRims();
    EXPECT_FALSE(tabs.Customize->ActiveSelf());
    EXPECT_FALSE(tabs.Body->ActiveSelf());

    // A built-in livery previewed and not kept goes back to the kept state.
    ready.VehicleID = 1;
    ready.vehicleBody = mod->materialBody;
    ready.vehicleGlass = mod->materialGlass;
    ready.vehicleLivery = mod->Livery;
    // Livery numbers count from 0 while the texture names count from 1, so number 1 paints "Livery
    // 2".
    ready.TombolChangeLivery(1);
    EXPECT_EQ(mod->materialBody->mainTexture->name, "Livery 2");
    tabs.TombolLivery();
    EXPECT_EQ(mod->materialBody->mainTexture->name, "Default");
    // A stored 0 is a real choice, the first livery, and not the same as no key. With it in place
    // the undo of the second preview ends at "Livery 1" instead of "Default".
    Prefs::SetInt("LiveryReady1", 0);
    ready.TombolChangeLivery(1);
    tabs.TombolLiveryReady();
    EXPECT_EQ(mod->materialBody->mainTexture->name, "Livery 1");
    EXPECT_EQ(mod->materialGlass->mainTexture->name, "Default");
}

TEST_F(Garage, KeepingOneKindOfLiveryDeletesTheOther) {
    auto& host = GameObject::Create("Garage");
    auto& ready = host.AddComponent<LiveryReadyManager>();
    auto& custom = host.AddComponent<LiveryManager>();
    Frames(1);
    // With this set on both managers a keep is saved straight away; the route through the
    // advertisement has its own test. Both also share vehicle 1 and its materials, so whichever
    // acted last decides what the body shows.
    for (auto* m : {&ready.setupAds, &custom.setupAds}) *m = true;
    ready.VehicleID = custom.VehicleID = 1;
    custom.vehicleBody = ready.vehicleBody = mod->materialBody;
    custom.vehicleGlass = ready.vehicleGlass = mod->materialGlass;

    // Picking previews the file and keeping saves it. The stored path is that of a copy in the
    // data folder with the vehicle's number in front, not that of the picture in the gallery.
    custom.OnPicked(WritePng("square.png", 64, 64));
    custom.TombolRewardedLivery();
    const std::string kept = Prefs::GetString("Livery1");
    EXPECT_EQ(kept, (dir / "data" / "Livery1_square.png").string());
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_EQ(mod->materialBody->mainTexture->name, "Livery1_square.png");
    EXPECT_EQ(mod->materialGlass->mainTexture->name, "Livery1_square.png");

    // A vehicle has either a built-in livery or a picture of its own. Each keep therefore deletes
    // the other kind's key, or both would be found for the same vehicle later on.
    ready.TombolChangeLivery(1);
    ready.TombolRewardedLiveryReady();
    EXPECT_EQ(Prefs::GetInt("LiveryReady1"), 1);
    EXPECT_FALSE(Prefs::HasKey("Livery1"));

    // No new pick is needed: the custom manager still holds the path chosen earlier, so keeping
    // again brings its key back and deletes the built-in one.
    custom.TombolRewardedLivery();
    EXPECT_FALSE(Prefs::HasKey("LiveryReady1"));
    EXPECT_TRUE(Prefs::HasKey("Livery1"));
}

TEST_F(Garage, TheBuiltInListIsKeptThroughItsOwnSurvivingRewardedAdvertisement) {
    auto& first = GameObject::Create("RewardedLivery").AddComponent<RewardedLivery>();
    // Held through a weak handle, because the object destroys itself within the next frame and a
    // plain reference could not be asked whether it is still there.
    Ref<GameObject> second(GameObject::Create("RewardedLivery (again)"));
    second->AddComponent<RewardedLivery>();
    Frames(1);
    EXPECT_FALSE(second) << "a later copy destroys itself";
    EXPECT_EQ(&RewardedLivery::Instance(), &first);
    ASSERT_TRUE(first.IsReady());
    auto& notReady = GameObject::Create("ModalAdsNotReady");
    notReady.SetActive(false);
    first.ModalAdsNotReady = &notReady;

    auto& ready = GameObject::Create("Garage").AddComponent<LiveryReadyManager>();
    Frames(1);
    // Sends the keep through the advertisement, so the livery is stored when its reward comes and
    // not by the button itself.
    ready.setupAds = false;
    ready.VehicleID = 1;
    ready.vehicleBody = mod->materialBody;
    ready.TombolChangeLivery(1);
    // Stands for a picture kept earlier. The file need not exist, since what is checked is that
    // the key goes when the built-in livery is kept by way of the reward.
    Prefs::SetString("Livery1", "/old.png");
    Prefs::SetInt("AdFillRate", 0);     // the loaded one shows; the next load fails
    ready.TombolRewardedLiveryReady();  // the house advertisement runs its course at once
    EXPECT_EQ(Prefs::GetInt("LiveryReady1", -1), 1);
    EXPECT_FALSE(Prefs::HasKey("Livery1"));

    // Nothing ready now: nothing kept, and the notice shows.
    Prefs::DeleteKey("LiveryReady1");
    Frames(2);
    ASSERT_FALSE(first.IsReady());
    LogCapture log;
    ready.TombolRewardedLiveryReady();
    Frames(2);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Ad not ready!"));
    EXPECT_TRUE(notReady.ActiveSelf());
    EXPECT_FALSE(Prefs::HasKey("LiveryReady1"));
}

TEST_F(Garage, APictureIsBoundedBeforeDecodingAndARefusalLeavesNothingThatLooksKept) {
    // What the player can point the chooser at, and what each comes to.
    // A header that says 8192 x 8192: a few bytes on disk, 268 MB decoded.
    const std::string big = (dir / "pics" / "big.png").string();
    {
        const unsigned char header[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0,
                                        13,   'I', 'H', 'D', 'R',  0,    0,    0x20, 0, 0, 0,
                                        0x20, 0,   8,   6,   0,    0,    0,    0,    0, 0, 0};
        std::ofstream(big, std::ios::binary)
            .write(reinterpret_cast<const char*>(header), sizeof header);
    }
    const std::string fine = WritePng("fine.png", 64, 64);
    const std::string text = (dir / "pics" / "notes.png").string();
    std::ofstream(text) << "not a picture";
    const std::string cut = (dir / "pics" / "cut.png").string();
    {
        std::ifstream in(fine, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    const std::string huge = (dir / "pics" / "huge.png").string();
    std::ofstream(huge).close();
    fs::resize_file(huge, TextureHelper::kMaxPictureBytes + 1);  // sparse: written at once
    struct Case {
        std::string path;
        const char* why;  // empty: accepted
    };
    const Case cases[] = {{fine, ""},
                          {"/dev/zero", "Bukan file gambar biasa"},
                          {(dir / "pics").string(), "Bukan file gambar biasa"},
                          {huge, "File terlalu besar (maks. 16 MB)"},
                          {big, "Gambar terlalu besar (sisi maks. 4096 px)"},
                          {text, "Bukan gambar PNG atau JPEG"},
                          {cut, "Gambar rusak atau terpotong"}};
    for (const Case& c : cases) {
        std::string why;
        const bool loaded = TextureHelper::LoadPicture(c.path, &why).has_value();
        EXPECT_EQ(loaded, std::string(c.why).empty()) << c.path;
        EXPECT_EQ(why, c.why) << c.path;
    }

    // After a good picture, a bad one clears the preview and hides the way to keep it.
    auto& custom = GameObject::Create("Garage").AddComponent<LiveryManager>();
    auto& good = GameObject::Create("Good");
    auto& bad = GameObject::Create("Bad");
    auto& use = GameObject::Create("Use");
    custom.tombolGood = &good;
    custom.tombolBad = &bad;
    custom.useButton = &use;
    custom.badText = &GameObject::Create("BadText").AddComponent<Text>();
    custom.liveryPreview = &GameObject::Create("Preview").AddComponent<RawImage>();
    custom.OnPicked(fine);
    EXPECT_TRUE(custom.liveryPreview->texture);
    EXPECT_TRUE(use.ActiveSelf());
    custom.OnPicked(big);
    EXPECT_FALSE(custom.liveryPreview->texture);
    EXPECT_FALSE(use.ActiveSelf());
    EXPECT_TRUE(custom.liveryPath.empty());
    EXPECT_EQ(custom.badText->text,
              "Gambar tidak bisa dipakai: Gambar terlalu besar (sisi maks. 4096 px)");
}

TEST_F(Garage, GalleryPicturesAreCutSquareBoundedAndCopiedPerVehicle) {
    auto& custom = GameObject::Create("Garage").AddComponent<LiveryManager>();
    custom.setupAds = true;
    auto& good = GameObject::Create("Good");
    auto& bad = GameObject::Create("Bad");
    custom.tombolGood = &good;
    custom.tombolBad = &bad;

    EXPECT_EQ(custom.maxSide, 3264);
    custom.maxSide = 64;  // the same rule at a size a test writes quickly
    struct Case {
        int w, h;
        bool accepted;
    };
    // The limit applies to the square cut from the picture, whose side is the shorter one. So
    // 90x60 passes with a side of 60, although 90 is over the limit of 64, and 90x66 fails with
    // 66. 64 itself is still allowed.
    for (const Case& c : {Case{48, 48, true}, Case{64, 64, true}, Case{65, 65, false},
                          Case{64, 36, true}, Case{90, 60, true}, Case{90, 66, false}}) {
        // Emptied before each pick, so that a path found afterwards belongs to this case and was
        // not left by an accepted one before it.
        custom.liveryPath.clear();
        custom.OnPicked(WritePng("p.png", c.w, c.h));
        EXPECT_EQ(good.ActiveSelf(), c.accepted) << c.w << "x" << c.h;
        EXPECT_EQ(bad.ActiveSelf(), !c.accepted) << c.w << "x" << c.h;
        EXPECT_EQ(custom.liveryPath.empty(), !c.accepted);
    }
    custom.OnPicked((dir / "pics" / "missing.png").string());  // a file the loader cannot read
    EXPECT_TRUE(bad.ActiveSelf());

    // Two vehicles picking files of the same name keep their own copies; a picture that
    // was cut is kept as its square, in PNG.
    custom.maxSide = 3264;
    // Wider than high, so it is cut to 100x100. The name has two extensions on purpose: just the
    // last one is replaced by .png, and "bus.jpg" stays whole in the copy's name.
    const std::string wide = WritePng("bus.jpg.png", 300, 100);
    for (int id : {0, 2}) {
        custom.VehicleID = id;
        custom.OnPicked(wide);
        custom.TombolRewardedLivery();
    }
    // Checked after both picks, because the second vehicle's copy would have overwritten the first
    // one's if the names did not carry the vehicle number.
    for (int id : {0, 2}) {
        const std::string kept = Prefs::GetString("Livery" + std::to_string(id));
        EXPECT_EQ(fs::path(kept).filename().string(),
                  "Livery" + std::to_string(id) + "_bus.jpg.png");
        auto picture = Bitmap::LoadFile(kept);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, 100);
        EXPECT_EQ(picture->height, 100);
    }
    // The folders are dropped from the name, ".." included, so the copy lands directly in the data
    // folder. The last argument says whether the picture was cut: a cut one becomes .png, an uncut
    // one keeps its own extension.
    EXPECT_EQ(LiveryManager::CopyName(3, "/a/b/../x.jpeg", true), "Livery3_x.png");
    EXPECT_EQ(LiveryManager::CopyName(3, "x.jpeg", false), "Livery3_x.jpeg");

    LogCapture log;
    custom.CopyImageToPersistentDataPath((dir / "pics" / "gone.png").string());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Source image file not found: "));
}

TEST_F(Garage, TheGalleryListsPicturesOfItsFolderAndHandsBackTheChosenPath) {
    WritePng("b 10.png", 4, 4);
    WritePng("b 2.PNG", 4, 4);
    std::ofstream((dir / "pics" / "notes.txt").string()) << "x";
    auto& picker = GameObject::Create("Gallery").AddComponent<GalleryPicker>();
    picker.SetFolder((dir / "pics").string());
    // A value the picker would not hand back, so a callback that never ran can be told from one
    // that ran with an empty path, as Cancel does.
    std::string picked = "unset";
    picker.Open("Select a PNG image", [&](const std::string& p) { picked = p; });
    // Numbers in names sort by value, so 2 comes before 10, where plain text order would put "b
    // 10" first. The extension matches in capitals too, and the text file is left out.
    EXPECT_EQ(picker.Files(), (std::vector<std::string>{"b 2.PNG", "b 10.png"}));
    picker.Pick("../../etc/passwd");  // only listed files
    EXPECT_EQ(picked, "unset");
    picker.Pick("b 10.png");
    EXPECT_EQ(picked, (dir / "pics" / "b 10.png").string());
    picker.Open("Select a PNG image", [&](const std::string& p) { picked = p; });
    picker.Cancel();
    EXPECT_EQ(picked, "");
}

TEST_F(Garage, RimColourTextAndKeep) {
    auto& rims = GameObject::Create("Rims").AddComponent<RimsManager>();
    rims.setupAds = true;
    rims.VehicleID = 1;
    rims.vehicle = mod;
    rims.UpdateColor({1, 0, 0, 1});
    EXPECT_EQ(rims.ColorCode, "#FF0000");
    rims.displayAlpha = true;
    rims.UpdateColor({1, 0, 0, 1});
    EXPECT_EQ(rims.ColorCode, "#FF0000FF");
    rims.displayAlpha = false;
    // Green 2.0 clamps to FF and red 127.5 becomes 128, which is 80 in hex. The clamped value also
    // goes to the rim's material, whose green is 1 and not 2.
    rims.UpdateColor({0.5f, 2.0f, -1.0f, 1});  // 127.5 rounds to even, out of range clamps
    EXPECT_EQ(rims.ColorCode, "#80FF00");
    EXPECT_EQ(mod->RimsFL->Get<Renderer>().SharedMaterial()->color.g, 1.0f);
    // Changing the colour is a preview: it paints the rims and updates the text, and the key
    // appears once the colour is kept.
    EXPECT_FALSE(Prefs::HasKey("RimsColor1"));
    rims.TombolRewardedRimsColor();
    EXPECT_EQ(Prefs::GetString("RimsColor1"), "#80FF00");
    Frames(1);
    // Rim numbers count from 0 as well, so 0 is the mesh "Rims 1". The colour test looked at the
    // front left rim and this one at the rear right, so the change must reach beyond one wheel.
    rims.TombolChangeRims(0);
    rims.TombolRewardedRimsModel();
    EXPECT_EQ(Prefs::GetInt("ModelRims1"), 0);
    EXPECT_EQ(mod->RimsRR->Get<MeshFilter>().sharedMesh->name, "Rims 1");
}

TEST_F(Garage, TheOrbitCameraKeepsItsPitchAndPinchesToItsLimits) {
    auto& target = GameObject::Create("SpawnPointCar");
    auto& cam = GameObject::Create("Camera").AddComponent<CameraMenu>();
    cam.SpawnPointCar = &target;
    Frames(1);
    // Dragging one way raises the pitch and the other way lowers it, so the two wild values test
    // both ends of the range: 50 at the top and 0, level with the target, at the bottom.
    cam.velocityY = -500;  // a wild drag
    cam.Orbit(0.02f);
    EXPECT_EQ(cam.rotationXAxis, 50.0f);
    cam.velocityY = 500;
    cam.Orbit(0.02f);
    EXPECT_EQ(cam.rotationXAxis, 0.0f);

    // Two fingers moving apart by a pixel: the wanted distance is the near limit.
    auto& input = Input::State();
    input.TouchDown(0, {100, 100});
    input.TouchDown(1, {200, 100});
    input.TouchMove(0, {99, 100});
    // The distance eases towards its goal instead of jumping there, so it gets 400 steps of 0.02,
    // eight seconds, and is compared with a small tolerance.
    for (int i = 0; i < 400; ++i) cam.Orbit(0.02f);
    EXPECT_NEAR(cam.distance, cam.distanceMin, 1e-3f);
    input.TouchUp(0);
    input.TouchUp(1);
}

TEST_F(Garage, TheOrbitCameraSwitchesBetweenTheVehicleAndTheCharacter) {
    auto& car = GameObject::Create("SpawnPointCar");
    auto& character = GameObject::Create("SpawnPointCharacter");
    character.transform().SetPosition({-4, 0, -4});
    auto& cam = GameObject::Create("Camera").AddComponent<CameraMenu>();
    cam.SpawnPointCar = &car;
    cam.SpawnPointCharacter = &character;
    // Measured from the point the camera circles, which is the target's position plus the offset,
    // and not from the target's feet or wheels.
    auto centreDistance = [&](GameObject& target) {
        return glm::length(cam.transform().Position() -
                           (target.transform().Position() + cam.targetOffset));
    };
    cam.TombolCameraCharacter();
    // Switching sets a new target and new limits, and the camera then glides over. The frames give
    // it time to settle at 3.5, which lies between the character's limits of 2 and 5.
    Frames(200);
    EXPECT_EQ(cam.target.Get(), &character);
    EXPECT_NEAR(centreDistance(character), 3.5f, 0.01f);
    EXPECT_EQ(cam.distanceMin, 2.0f);
    EXPECT_EQ(cam.distanceMax, 5.0f);
    cam.TombolCameraCar();
    Frames(200);
    EXPECT_EQ(cam.target.Get(), &car);
    EXPECT_NEAR(centreDistance(car), 15.0f, 0.01f);
}

// Each button takes its key from its grandparent, opens only that key's panel, and turns
// its face (its back away from the camera) to the viewer.
TEST_F(Garage, WorldModButtonsOpenTheirKeysPanelAndFaceTheCamera) {
    auto& camObject = GameObject::Create("MainCamera");
    camObject.tag = "MainCamera";
    camObject.AddComponent<Camera>();
    camObject.transform().SetPosition({6, 3, -8});
    auto& panels = GameObject::Create("ModPanels");
    // Both panels start switched on, so the first press below has to close the other one as well
    // as open its own.
    for (const char* key : {"Spoiler", "Mata"})
        GameObject::Create(std::string("Panel_") + key, &panels.transform());
    auto& switcher = GameObject::Create("Switcher").AddComponent<ModMenuManager>();
    switcher.modPanelRoot = &panels;
    auto& group = GameObject::Create("ModButton");
    std::vector<Button*> buttons;
    for (const char* key : {"Spoiler", "Mata"}) {
        // The nesting matters: the button sits in a canvas, which sits in an object named after
        // the key. That object is the button's grandparent, and the key is read from its name.
        auto& at = GameObject::Create(key, &group.transform());
        at.transform().SetPosition({key[0] == 'S' ? -1.0f : 1.0f, 2, 0});
        auto& canvas = GameObject::Create("Canvas", &at.transform());
        auto& button = GameObject::Create("ModButton", &canvas.transform());
        buttons.push_back(&button.AddComponent<Button>());
        button.AddComponent<ModButton>().menuManager = &switcher;
    }
    Frames(1);
    for (Button* b : buttons) {
        const Transform& t = b->transform();
        // The expected direction runs from the camera to the button, so the button's forward axis
        // points away from the viewer. A product above 0.999 allows an error of about two and a
        // half degrees.
        EXPECT_GT(glm::dot(t.Forward(), glm::normalize(t.Position() - Vec3(6, 3, -8))), 0.999f);
    }
    buttons[1]->Press();
    EXPECT_EQ(buttons[1]->GetComponent<ModButton>()->modName, "Mata");
    EXPECT_TRUE(panels.transform().Find("Panel_Mata")->gameObject().ActiveSelf());
    EXPECT_FALSE(panels.transform().Find("Panel_Spoiler")->gameObject().ActiveSelf());
    buttons[0]->Press();
    EXPECT_TRUE(panels.transform().Find("Panel_Spoiler")->gameObject().ActiveSelf());
    EXPECT_FALSE(panels.transform().Find("Panel_Mata")->gameObject().ActiveSelf());
}

}  // namespace
}  // namespace kemudi::test
