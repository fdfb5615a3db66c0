#pragma once
// Menus without a mouse: Tab moves the selection to the next widget in reading order (rows
// from the top, each left to right; Shift+Tab back), the arrows to the nearest widget in
// their direction, Left and Right move a selected slider instead, Return or Space presses
// the selection, Escape closes the open dialog or else goes back a screen. While a dialog is
// open only its widgets are walked (any full-screen dialog on a canvas at or above this
// screen's, whoever built it); Escape closes the screen's own dialogs. A frame marks the
// selection while the keyboard is in use.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"

namespace kemudi {

class Image;
class Selectable;

class KeyboardNavigation : public Behaviour {
public:
    Ref<GameObject> root;                  // the screen walked when no dialog is open
    std::vector<Ref<GameObject>> dialogs;  // this screen's dialogs: Escape closes them
    std::function<bool()> onBack;          // Escape with no dialog open; false: nothing to do
    bool onlyInDialogs = false;  // the drive: its keys belong to the vehicle until a dialog opens
    struct Opener {
        std::string key;
        Ref<GameObject> dialog;
    };
    std::vector<Opener> openers;  // dialogs a key opens (the drive's "T" for teleport)
    // Panels open beside the drive (the horn list): tapped while driving, they take the keys
    // only once Tab moves into them, until they close, Escape closes them or the pointer is used.
    std::vector<Ref<GameObject>> panels;
    Ref<Image> focusFrame;        // on a pixel-unit canvas above the menus
    // The frame's canvas sits at least this high, and above the selection's own canvas.
    static constexpr int kFrameFloor = 900;

    // Interactable widgets under scope, in reading order on the screen.
    static std::vector<Selectable*> Candidates(GameObject& scope);
    GameObject* Scope() const;
    GameObject* TopModal() const;
    void Move(int step);  // along the reading order, wrapping round
    void MoveToward(Vec2 direction);
    void Press();
    bool Back();

    // True when a navigation used this frame's Escape (a dialog closed), so nothing else
    // takes the same press.
    static bool EscapeUsed();
    // True while a drive's navigation (onlyInDialogs) has a dialog open in front.
    static bool DriveDialogOpen();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;

private:
    bool keyboard_ = false;  // the last input was a navigation key, not the pointer
    Ref<GameObject> panelFocus_;  // the panel Tab moved into
    static inline std::int64_t escapeFrame_ = -1;
    static inline std::vector<KeyboardNavigation*> enabled_;  // for DriveDialogOpen
    // DriveDialogOpen's last answer, while the frame and the scene's structure stand.
    static inline std::int64_t openFrame_ = -1;
    static inline std::uint64_t openVersion_ = 0;
    static inline bool open_ = false;
};

}  // namespace kemudi
