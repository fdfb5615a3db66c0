#include "game/shell/KeyboardNavigation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "game/input/DialogKeys.h"
#include "game/shell/LoadingManager.h"

namespace kemudi {

namespace {
// An inactive object ends the walk for its whole branch, while a disabled or non-interactable
// widget is only left out itself and its children are still visited.
void Collect(GameObject& go, std::vector<Selectable*>& out) {
    if (!go.ActiveInHierarchy()) return;
    if (auto* s = go.GetComponent<Selectable>();
        s && s->IsActiveAndEnabled() && s->IsInteractable())
        out.push_back(s);
    for (Transform* child : go.transform().Children()) Collect(child->gameObject(), out);
}

UiRect Bounds(Selectable& s) {
    auto* rect = s.GetComponent<RectTransform>();
    return rect ? rect->ScreenBounds() : UiRect{};
}

// Reading order: rows from the top (screen y grows upwards), each row left to right.
// A widget joins the row of the one above it when its middle is level with that
// one's extent, so a slightly taller neighbour does not start a row of its own.
void ScreenOrder(std::vector<Selectable*>& list) {
    std::stable_sort(list.begin(), list.end(), [](Selectable* a, Selectable* b) {
        const UiRect ra = Bounds(*a), rb = Bounds(*b);
        return ra.y + ra.height > rb.y + rb.height;
    });
    std::vector<Selectable*> out;
    for (size_t start = 0; start < list.size();) {
        const UiRect lead = Bounds(*list[start]);
        size_t end = start + 1;
        while (end < list.size()) {
            const UiRect r = Bounds(*list[end]);
            // Rows are measured against their first widget, the one with the highest top edge.
            // With a lead from y 100 to 140, a widget at y 80 and 50 high has its middle at 105
            // and joins; one at y 60 has it at 85 and starts the next row.
            if (r.y + r.height * 0.5f < lead.y) break;
            ++end;
        }
        std::stable_sort(list.begin() + std::ptrdiff_t(start), list.begin() + std::ptrdiff_t(end),
                         [](Selectable* a, Selectable* b) { return Bounds(*a).x < Bounds(*b).x; });
        start = end;
    }
}

Vec2 Centre(Selectable& s) {
    const UiRect r = Bounds(s);
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

bool AnyKeyDown(std::initializer_list<const char*> keys) {
    return std::any_of(keys.begin(), keys.end(),
                       [](const char* k) { return Input::GetKeyDown(k); });
}

// Where the selection is among the widgets (the list's size when it is none of them).
std::size_t IndexOfSelected(const std::vector<Selectable*>& list) {
    GameObject* current = EventSystem::Current().CurrentSelectedGameObject();
    return std::size_t(std::find_if(list.begin(), list.end(),
                                    [&](Selectable* s) { return &s->gameObject() == current; }) -
                       list.begin());
}
}  // namespace

std::vector<Selectable*> KeyboardNavigation::Candidates(GameObject& scope) {
    std::vector<Selectable*> out;
    Collect(scope, out);
    ScreenOrder(out);
    return out;
}

void KeyboardNavigation::MoveToward(Vec2 direction) {
    GameObject* scope = Scope();
    if (!scope) return;
    const auto list = Candidates(*scope);
    if (list.empty()) return;
    auto& events = EventSystem::Current();
    const std::size_t index = IndexOfSelected(list);
    if (index == list.size()) {
        events.SetSelectedGameObject(&list.front()->gameObject());
        return;
    }
    Selectable* const at = list[index];
    // The nearest widget ahead, a sideways step counting double; one in line with the
    // selection (in its row or column) comes before any other. None ahead: stay.
    const UiRect own = Bounds(*at);
    const Vec2 from = Centre(*at);
    // The direction turned a quarter left, so the dot product with it gives the sideways offset.
    const Vec2 side{-direction.y, direction.x};
    const bool horizontal = direction.x != 0.0f;
    // Two widgets are in line when their extents overlap on the other axis; edges that merely
    // touch do not count.
    auto inLine = [&](const UiRect& r) {
        return horizontal ? r.y < own.y + own.height && own.y < r.y + r.height
                          : r.x < own.x + own.width && own.x < r.x + r.width;
    };
    Selectable* best = nullptr;
    bool bestInLine = false;
    float bestScore = 0;
    for (Selectable* s : list) {
        const Vec2 d = Centre(*s) - from;
        const float ahead = d.x * direction.x + d.y * direction.y;
        // Less than one pixel ahead counts as level, which also keeps out everything behind.
        if (s == at || ahead < 1.0f) continue;
        const float across = 2.0f * (d.x * side.x + d.y * side.y);
        // Squared distance with the sideways part doubled first: 100 ahead and 0 across scores
        // 10000, while 60 ahead and 50 across scores 3600 + 10000 = 13600 and loses, though it is
        // closer.
        const float score = ahead * ahead + across * across;
        const bool line = inLine(Bounds(*s));
        if (!best || (line && !bestInLine) || (line == bestInLine && score < bestScore))
            best = s, bestInLine = line, bestScore = score;
    }
    if (best) events.SetSelectedGameObject(&best->gameObject());
}

GameObject* KeyboardNavigation::Scope() const {
    if (GameObject* modal = TopModal()) return modal;
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
        if (*it && (*it)->ActiveInHierarchy()) return it->Get();
    if (panelFocus_ && panelFocus_->ActiveInHierarchy()) return panelFocus_.Get();
    return root.Get();
}

GameObject* KeyboardNavigation::TopModal() const {
    // A dialog is a full-screen backdrop that takes presses, open directly on a canvas at
    // or above this screen's: whoever built it, the keys belong to it while it is open.
    const Canvas* own = root ? root->GetComponent<Canvas>() : nullptr;
    const int floor = own ? own->sortingOrder : 0;
    std::vector<Canvas*> canvases;
    for (Scene* scene : {SceneManager::ActiveScene(), &SceneManager::PersistentScene()}) {
        if (!scene) continue;
        for (GameObject* go : scene->RootObjects())
            if (auto* c = go->GetComponent<Canvas>();
                c && go->ActiveInHierarchy() && c->sortingOrder >= floor)
                canvases.push_back(c);
    }
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder > b->sortingOrder; });
    for (Canvas* c : canvases) {
        const auto& children = c->transform().Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            GameObject& go = (*it)->gameObject();
            if (!go.ActiveInHierarchy()) continue;
            // The loading overlay covers the screen but asks nothing: a key held through it
            // drives once the drive starts.
            if (LoadingManager::Instance && &go == LoadingManager::Instance->LoadingPanel.Get())
                continue;
            auto* image = go.GetComponent<Image>();
            auto* rect = go.GetComponent<RectTransform>();
            if (image && image->raycastTarget && image->IsActiveAndEnabled() && rect &&
                !go.GetComponent<Selectable>() && rect->AnchorMin() == Vec2(0.0f) &&
                rect->AnchorMax() == Vec2(1.0f))
                return &go;
        }
    }
    return nullptr;
}

void KeyboardNavigation::Move(int step) {
    GameObject* scope = Scope();
    if (!scope) return;
    const auto list = Candidates(*scope);
    if (list.empty()) return;
    const int count = int(list.size()), at = int(IndexOfSelected(list));
    // Adding count keeps the remainder from going negative: with 5 widgets, step -1 from index 0
    // gives (0 - 1 + 5) % 5 = 4, the last one. This holds for steps down to -count.
    const int index = at == count ? (step > 0 ? 0 : count - 1)  // nothing here selected yet
                                  : (at + step + count) % count;
    EventSystem::Current().SetSelectedGameObject(&list[size_t(index)]->gameObject());
}

void KeyboardNavigation::Press() {
    GameObject* current = EventSystem::Current().CurrentSelectedGameObject();
    GameObject* scope = Scope();
    if (!current || !scope) return;
    const auto list = Candidates(*scope);
    // Only a widget of the screen in front: a selection left behind a dialog stays put.
    if (IndexOfSelected(list) == list.size()) return;
    EventSystem::Current().Click(*current);
}

bool KeyboardNavigation::Back() {
    GameObject* front = Scope();
    if (front && front == panelFocus_.Get()) {
        front->SetActive(false);
        panelFocus_ = nullptr;
        openFrame_ = -1;
        EventSystem::Current().SetSelectedGameObject(nullptr);
        return true;
    }
    if (front != root.Get()) {
        // Only this screen's own dialogs close on Escape; another's (an advertisement, a
        // question) has its own buttons.
        const bool own = std::any_of(dialogs.begin(), dialogs.end(),
                                     [&](const Ref<GameObject>& d) { return d == front; });
        if (!own) return true;
        front->SetActive(false);
        EventSystem::Current().SetSelectedGameObject(nullptr);
        return true;
    }
    if (onBack && onBack()) {
        EventSystem::Current().SetSelectedGameObject(nullptr);
        return true;
    }
    return false;
}

// The stamp is shared by all instances and holds for one frame, so it must be asked after Update
// has run.
bool KeyboardNavigation::EscapeUsed() { return escapeFrame_ == Time::FrameCount(); }

void KeyboardNavigation::OnEnable() {
    DialogKeys::dialogOpen = &KeyboardNavigation::DriveDialogOpen;
    enabled_.push_back(this);
    openFrame_ = -1;
}

void KeyboardNavigation::OnDisable() {
    std::erase(enabled_, this);
    openFrame_ = -1;
}

bool KeyboardNavigation::DriveDialogOpen() {
    // Dialogs open and close by switching objects, which moves the structure version; a
    // frame's many readers share one look.
    const std::int64_t frame = Time::FrameCount();
    const std::uint64_t version = Runtime::Current().StructureVersion();
    if (frame == openFrame_ && version == openVersion_) return open_;
    openFrame_ = frame, openVersion_ = version;
    open_ = std::any_of(enabled_.begin(), enabled_.end(), [](KeyboardNavigation* nav) {
        return nav->onlyInDialogs && nav->root && nav->Scope() != nav->root.Get();
    });
    return open_;
}

void KeyboardNavigation::Update() {
    if (Input::GetMouseButtonDown(0) || Input::TouchCount() > 0) {
        keyboard_ = false;
        if (panelFocus_) panelFocus_ = nullptr, openFrame_ = -1;  // the keys drive again
    }
    if (panelFocus_ && !panelFocus_->ActiveInHierarchy()) panelFocus_ = nullptr, openFrame_ = -1;
    const auto opener = std::find_if(openers.begin(), openers.end(), [](const Opener& o) {
        return !o.key.empty() && Input::GetKeyDown(o.key);
    });
    const bool opening = opener != openers.end();
    if (!opening && !AnyKeyDown({"Escape", "Tab", "Up", "Down", "Left", "Right", "Return",
                                 "Keypad Enter", "Space"}))
        return;  // most frames: nothing to look at
    if (opening && opener->dialog && Scope() == root.Get()) {
        opener->dialog->SetActive(true);
        keyboard_ = true;
        Move(1);
        return;
    }
    if (onlyInDialogs && Scope() == root.Get()) {
        if (!Input::GetKeyDown("Tab")) return;
        for (const auto& panel : panels)
            if (panel && panel->ActiveInHierarchy()) {
                panelFocus_ = panel;
                openFrame_ = -1;
                keyboard_ = true;
                Move(1);
                return;
            }
        return;
    }
    if (Input::GetKeyDown("Escape")) {
        if (Back()) escapeFrame_ = Time::FrameCount();
        return;
    }
    auto& events = EventSystem::Current();
    const bool typing = events.WantsTextInput();
    const bool shift = Input::GetKey("Left Shift") || Input::GetKey("Right Shift");
    int step = 0;
    Vec2 toward{0.0f};
    if (Input::GetKeyDown("Tab")) step = shift ? -1 : 1;
    if (!typing) {
        if (AnyKeyDown({"Down"})) toward = {0, -1};
        if (AnyKeyDown({"Up"})) toward = {0, 1};
        const int side = Input::GetKeyDown("Right") ? 1 : Input::GetKeyDown("Left") ? -1 : 0;
        if (side != 0) {
            GameObject* current = events.CurrentSelectedGameObject();
            Slider* slider = current ? current->GetComponent<Slider>() : nullptr;
            if (slider && slider->IsInteractable()) {
                const float range = slider->maxValue - slider->minValue;
                const float delta = slider->wholeNumbers ? std::max(1.0f, std::round(range / 20.0f))
                                                         : range / 20.0f;
                slider->SetValue(slider->Value() + side * delta);
                keyboard_ = true;
            } else {
                toward = {float(side), 0};
            }
        }
        if (AnyKeyDown({"Return", "Keypad Enter", "Space"})) {
            keyboard_ = true;
            Press();
        }
    }
    if (step != 0) {
        keyboard_ = true;
        Move(step);
    } else if (toward != Vec2(0.0f)) {
        keyboard_ = true;
        MoveToward(toward);
    }
}

void KeyboardNavigation::LateUpdate() {
    if (!focusFrame) return;
    GameObject* current = EventSystem::Current().CurrentSelectedGameObject();
    auto* rect =
        current && current->ActiveInHierarchy() ? current->GetComponent<RectTransform>() : nullptr;
    // A selection left behind a dialog that has since opened is not marked.
    GameObject* scope = keyboard_ && rect ? Scope() : nullptr;
    const bool show = scope && current->transform().IsChildOf(scope->transform());
    if (focusFrame->gameObject().ActiveSelf() != show) focusFrame->gameObject().SetActive(show);
    if (!show) return;
    // Over whatever the selection is drawn on: a dialog another screen put above the menus
    // (an advertisement, a question) would otherwise hide it.
    if (Canvas* own = focusFrame->GetComponentInParent<Canvas>()) {
        int over = 0;
        for (Transform* t = &current->transform(); t; t = t->Parent())
            if (auto* c = t->gameObject().GetComponent<Canvas>()) over = std::max(over, c->sortingOrder);
        const int order = std::max(kFrameFloor, over + 1);
        if (own->sortingOrder != order) own->sortingOrder = order;
    }
    const UiRect b = rect->ScreenBounds();
    // The frame's canvas counts in screen pixels from the bottom-left.
    focusFrame->rectTransform().Set({0, 0}, {0, 0}, {0, 0}, {b.x - 4, b.y - 4},
                                    {b.width + 8, b.height + 8});
}

}  // namespace kemudi
