// The driving screen's buttons, offline and online, each where a finger or the mouse can
// reach it: no button lies under another one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/scenes/Scenes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

using namespace kemudi;

namespace {
constexpr float kDt = 1.0f / 60.0f;

struct Placed {
    std::string name;
    UiRect r;
};

bool Overlap(const UiRect& a, const UiRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

GameObject* RootNamed(const char* name) {
    for (GameObject* root : SceneManager::ActiveScene()->RootObjects())
        if (root->name == name) return root;
    return nullptr;
}

// The buttons shown on one canvas's driving panel, laid out at the current screen size.
std::vector<Placed> ShownButtons(const char* canvas) {
    GameObject* root = RootNamed(canvas);
    Transform* found = root ? root->transform().Find("PanelKontrol") : nullptr;
    GameObject* panel = found ? &found->gameObject() : nullptr;
    EXPECT_TRUE(panel) << canvas;
    std::vector<Placed> out;
    if (!panel) return out;
    for (Button* b : panel->GetComponentsInChildren<Button>()) {
        auto* rt = b->GetComponent<RectTransform>();
        if (rt) out.push_back({b->gameObject().name, rt->ScreenBounds()});
    }
    return out;
}
}  // namespace

TEST(DrivingLayout, NoButtonOfTheDrivingPanelsCoversAnother) {
    Log::SetConsole(false);
    Runtime rt;
    content::PlayOptions().traffic = false;
    content::RegisterGameContent();
    Prefs::SetString("GameType", "Offline");
    SceneManager::Load("Play");
    rt.Frame(kDt);
    // The online canvas is built in every drive; shown here as in a room.
    GameObject* online = RootNamed("CanvasOnline");
    ASSERT_TRUE(online);
    online->SetActive(true);
    online->transform().Find("PanelKontrol")->gameObject().SetActive(true);
    rt.Frame(kDt);

    for (const char* panel : {"CanvasOffline", "CanvasOnline"}) {
        SCOPED_TRACE(panel);
        const auto buttons = ShownButtons(panel);
        EXPECT_GT(buttons.size(), 10u);
        for (size_t i = 0; i < buttons.size(); ++i)
            for (size_t j = i + 1; j < buttons.size(); ++j)
                EXPECT_FALSE(Overlap(buttons[i].r, buttons[j].r))
                    << buttons[i].name << " and " << buttons[j].name;
    }
    // The room and chat panel keeps off the road ahead, in the middle of the view.
    Transform* room = online->transform().Find("RoomPanel");
    ASSERT_TRUE(room);
    const UiRect r = room->gameObject().GetComponent<RectTransform>()->ScreenBounds();
    const Camera* cam = Camera::Main();
    ASSERT_TRUE(cam);
    const float w = static_cast<float>(cam->PixelWidth()), h = static_cast<float>(cam->PixelHeight());
    const UiRect middle{0.42f * w, 0.2f * h, 0.16f * w, 0.55f * h};
    EXPECT_FALSE(Overlap(r, middle)) << r.x << "," << r.y << " " << r.width << "x" << r.height;
    content::PlayOptions().traffic = true;
    Resources::Clear();
}
