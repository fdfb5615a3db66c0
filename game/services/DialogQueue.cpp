#include "game/services/DialogQueue.h"

#include <algorithm>

#include "engine/core/SingleInstance.h"
#include "engine/core/StateWriter.h"

namespace kemudi {

namespace {
const char* Name(DialogQueue::Order o) {
    switch (o) {
        case DialogQueue::Consent: return "consent";
        case DialogQueue::Advertisement: return "advertisement";
        case DialogQueue::UpdateOffer: return "update";
        case DialogQueue::Promotion: return "promotion";
        case DialogQueue::Notification: return "notification";
        case DialogQueue::PlayerName: return "name";
        case DialogQueue::Player: return "player";
    }
    return "";
}
}  // namespace

void DialogQueue::Awake() { KeepSingleInstance(Instance, *this); }

void DialogQueue::OnDestroy() {
    if (Instance.Get() == this) Instance = nullptr;
}

void DialogQueue::Open(GameObject& panel, Order order, std::function<void()> shown) {
    DialogQueue* q = Instance.Get();
    if (!q) {
        panel.SetActive(true);
        if (shown) shown();
        return;
    }
    if (order == Consent) q->firstStart_ = true;
    if (q->current_.Get() == &panel) return;
    for (Item& i : q->waiting_)
        if (i.panel.Get() == &panel) {
            // Asked again, sooner (the player pressed for a question that was waiting).
            if (order < i.order) i.order = order;
            return q->Advance();
        }
    q->waiting_.push_back({Ref<GameObject>(panel), order, q->seq_++, std::move(shown)});
    q->Advance();
}

void DialogQueue::StartupDone() {
    if (DialogQueue* q = Instance.Get()) {
        q->startupDone_ = true;
        if (!q->firstStart_) q->questions_ = true;
        q->Advance();
    }
}

void DialogQueue::MenuOpened() {
    if (DialogQueue* q = Instance.Get()) {
        if (++q->menus_ > 1) q->questions_ = true;
        q->Advance();
    }
}

bool DialogQueue::Allowed(Order order) const {
    switch (order) {
        case Consent:
        case Advertisement:
        case Player: return true;
        case UpdateOffer:
        case Promotion: return startupDone_;
        case Notification:
        case PlayerName: return startupDone_ && questions_;
    }
    return false;
}

void DialogQueue::Update() { Advance(); }

void DialogQueue::Advance() {
    if (current_ && current_->ActiveSelf()) return;
    current_ = nullptr;
    // A panel that went with its scene will never be answered.
    std::erase_if(waiting_, [](const Item& i) { return !i.panel; });
    auto best = waiting_.end();
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it)
        if (Allowed(it->order) && (best == waiting_.end() || it->order < best->order ||
                                   (it->order == best->order && it->seq < best->seq)))
            best = it;
    if (best == waiting_.end()) return;
    Item item = std::move(*best);
    waiting_.erase(best);
    Show(std::move(item));
}

void DialogQueue::Show(Item item) {
    current_ = item.panel;
    item.panel->SetActive(true);
    if (item.shown) item.shown();
}

void DialogQueue::Describe(StateWriter& w) const {
    w.Field("current", current_ ? std::string_view(current_->name) : std::string_view());
    w.Field("waiting", Waiting());
    w.Field("startupDone", startupDone_);
    w.Field("questions", questions_);
    w.Field("firstStart", firstStart_);
    std::string order;
    for (const Item& i : waiting_) order += std::string(order.empty() ? "" : ",") + Name(i.order);
    w.Field("waitingOrder", std::string_view(order));
}

}  // namespace kemudi
