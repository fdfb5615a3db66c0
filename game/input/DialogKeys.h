#pragma once
// While a dialog of the drive is open (settings, teleport and their confirmations) or a
// text field has the focus, the keys belong to it: the driving, walking and equipment
// keys read as let go. A key held when the dialog opened, or pressed while it was open,
// counts again only once it has been released, so closing a dialog never sets the vehicle
// off on the key that was moving its selection.
#include <string>
#include <vector>

namespace kemudi {

class DialogKeys {
public:
    // True while a dialog of the drive is open or a text field has the keys.
    static bool Taken();
    // Whether a dialog of the drive is open: told by the shell's keyboard navigation.
    static inline bool (*dialogOpen)() = nullptr;

    // One per reader: the key is held, and has not been held since a dialog had the keys.
    bool Held(const char* key);
    // Pressed this frame, while no dialog has the keys.
    static bool Pressed(const char* key);

private:
    std::vector<std::string> stale_;
};

}  // namespace kemudi
