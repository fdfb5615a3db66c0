#pragma once
// The dialogs that open by themselves (the advertising consent, advertisements, the update
// offer, promotions, the notification and name questions) take turns: one on screen at a
// time, the next by a fixed order once it closes. Offers wait for the start-up loading to
// end; the two questions wait further on a first start, until the menu comes back after
// a drive, so a newcomer goes from the consent straight to the road. A dialog the player
// opens goes through here too, so nothing opens over it. Without a queue (a test that
// builds none) a dialog simply opens.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace kemudi {

class DialogQueue : public Behaviour {
public:
    // What the player asked for comes first; the rest in the order a newcomer meets them.
    enum Order { Player, Consent, Advertisement, UpdateOffer, Promotion, Notification, PlayerName };

    static inline Ref<DialogQueue> Instance;

    // Opens `panel` now when nothing of the queue is open and its turn has come, else
    // later; `shown` runs when it opens. A panel already open stays; one waiting keeps its
    // place unless this asks for an earlier turn.
    static void Open(GameObject& panel, Order order, std::function<void()> shown = {});
    // The start-up loading has ended (offers may open; on a later start the questions too).
    static void StartupDone();
    // The menu has opened; from its second opening in a run the questions may open.
    static void MenuOpened();
    // True on a start that asked the advertising consent: the game's first.
    static bool FirstStart() { return Instance && Instance->firstStart_; }

    GameObject* Current() const { return current_.Get(); }
    int Waiting() const { return static_cast<int>(waiting_.size()); }
    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    struct Item {
        Ref<GameObject> panel;
        Order order;
        std::uint64_t seq;
        std::function<void()> shown;
    };
    bool Allowed(Order order) const;
    void Advance();
    void Show(Item item);

    Ref<GameObject> current_;
    std::vector<Item> waiting_;
    std::uint64_t seq_ = 0;
    bool startupDone_ = false, questions_ = false, firstStart_ = false;
    int menus_ = 0;
};

}  // namespace kemudi
