// The number plates of the vehicle templates: the stored name on one's own vehicle, the
// owner's nickname on another player's copy, both painted as typed.
#include <string>

#include "../game/online/OnlineFixture.h"
#include "content/assembly/VehicleTemplates.h"
#include "engine/core/Resources.h"
#include "engine/core/Templates.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Text.h"
#include "game/customization/NumberPlate.h"
#include "game/customization/VehicleMod.h"
#include "game/online/VehicleNetwork.h"
#include "net/views/NetworkView.h"

namespace kemudi::test {
namespace {

// Checks the sizes first, so GetPixel is only asked for coordinates that lie inside both textures.
// The match is exact: one differing pixel is enough for false.
bool SamePixels(const Texture& a, const Texture& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
    return true;
}

// Finds the plate by its path below the vehicle's root, so the hierarchy must hold
// Model/Details/Plates with a child named after the side.
NumberPlate& Plate(GameObject& vehicle, const char* side) {
    Transform* t = vehicle.transform().Find(std::string("Model/Details/Plates/") + side);
    EXPECT_TRUE(t) << side;
    return t->gameObject().Get<NumberPlate>();
}

// Both plates show `text` painted, each from its own material (the template's stays).
void ExpectPlates(GameObject& vehicle, const std::string& text) {
    // The expected picture comes from PlateTexture itself, so this proves which text reached the
    // plate, not how the letters look.
    const auto expected = PlateTexture(text);
    for (const char* side : {"Front", "Rear"}) {
        SCOPED_TRACE(side);
        NumberPlate& plate = Plate(vehicle, side);
        auto& r = plate.gameObject().Get<Renderer>();
        // The texture is dereferenced next, so a missing one must end the helper here. ASSERT
        // leaves only this function; the calling test goes on.
        ASSERT_TRUE(r.SharedMaterial() && r.SharedMaterial()->mainTexture);
        EXPECT_TRUE(SamePixels(*r.SharedMaterial()->mainTexture, *expected));
    }
}

class Plates : public OnlineTest {
protected:
    Plates() {
        content::RegisterVehicleTemplates();
        // The name carries markup on purpose: a plate that interpreted or stripped the tag would
        // differ from PlateTexture of the whole string.
        Prefs::SetString("Username", "Budi<b>");
    }
    ~Plates() override { Resources::Clear(); }
};

TEST(PlateTexture, PaintsCapitalsAndMarksWhatItCannotDraw) {
    struct Case {
        const char* text;
        const char* same;
    } cases[] = {
        {"budi 99", "BUDI 99"},
        {"Dödö", "D?D?"},                                    // one mark per character, not per byte
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOP"},  // cut after sixteen
    };
    // Each pair is painted and compared, so no reference image is needed. "Dödö" is six bytes in
    // UTF-8 but four characters, hence four glyphs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(SamePixels(*PlateTexture(c.text), *PlateTexture(c.same)));
    }
    // Without a pair that must differ, the equalities above would also hold if every text gave the
    // same blank picture.
    EXPECT_FALSE(SamePixels(*PlateTexture("ABC"), *PlateTexture("ABD")));
    EXPECT_FALSE(SamePixels(*PlateTexture("<B>"), *PlateTexture("???")));
    // The width does not follow the length: one character and ten give the same texture width.
    EXPECT_EQ(PlateTexture("B")->Width(), PlateTexture("B 1234 KMD")->Width());
}

TEST_F(Plates, OwnVehicleOfflineShowsTheStoredNameAsTyped) {
    Prefs::SetString("GameType", "Offline");
    const std::string name = content::VehicleTemplateNames().front();
    GameObject* car = Instantiate(name, Vec3(0.0f));
    ASSERT_TRUE(car);
    Frames(2);
    auto& mod = car->Get<VehicleMod>();
    auto& stream = car->Get<VehicleNetwork>();
    ASSERT_TRUE(mod.plateFront && mod.plateRear);
    // The customization and network components must both refer to the very label under the plate's
    // path; otherwise one could write a text the other never shows.
    EXPECT_EQ(mod.plateFront.Get(), stream.FrontPlate.Get());
    EXPECT_EQ(mod.plateRear.Get(), stream.RearPlate.Get());
    EXPECT_EQ(mod.plateFront.Get(), Plate(*car, "Front").label.Get());
    EXPECT_EQ(mod.plateRear.Get(), Plate(*car, "Rear").label.Get());
    ExpectPlates(*car, "Budi<b>");

    // The template's plates are not painted over.
    const GameObject* proto = Templates::Prototype(name);
    ASSERT_TRUE(proto);
    Transform* t = proto->transform().Find("Model/Details/Plates/Front");
    ASSERT_TRUE(t);
    // Read after the instance was painted: had the painting gone into a material shared with the
    // prototype, its front plate would now show the name too.
    EXPECT_FALSE(SamePixels(*t->gameObject().Get<Renderer>().SharedMaterial()->mainTexture,
                            *PlateTexture("Budi<b>")));
}

TEST_F(Plates, AnotherPlayersCopyShowsItsOwnersNickname) {
    Prefs::SetString("GameType", "Online");
    Device& other = JoinRoomOne("Andi<color=red>");
    const std::int32_t id = other.client.AllocateViewId();
    other.client.SendInstantiate(id, content::VehicleTemplateNames().front(), {0, 0, 0},
                                 net::NetQuat{});
    Frames(3);
    net::NetworkView* view = Net().Find(id);
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->IsMine());
    ExpectPlates(view->gameObject(), "Andi<color=red>");
}

}  // namespace
}  // namespace kemudi::test
