/*
 * Keeps the player's answers to permission questions in the preferences and asks through the
 * game's prompt. Request stores the answer and then reports it, HasPermission reads it back, and
 * Set overwrites it.
 */
#include "platform/Permissions.h"

#include "engine/core/Prefs.h"

namespace kemudi::platform {

namespace {
std::string Key(const std::string& permission) { return "Permission:" + permission; }
const char* Text(Permissions::Answer a) {
    switch (a) {
        case Permissions::Answer::Granted: return "granted";
        case Permissions::Answer::Denied: return "denied";
        case Permissions::Answer::DeniedAndDontAskAgain: return "never";
    }
    return "denied";
}
}  // namespace

bool Permissions::HasPermission(const std::string& permission) const {
    return Prefs::GetString(Key(permission)) == "granted";
}

void Permissions::Set(const std::string& permission, bool granted) {
    // This also replaces a stored "never", so after a call to Set, Request goes to the prompt
    // again.
    Prefs::SetString(Key(permission), granted ? "granted" : "denied");
}

void Permissions::Request(const std::string& permission, std::function<void(Answer)> answered) {
    // The answer is stored before the caller hears it, so HasPermission is already right in the
    // callback. The permission is captured by copy because the prompt may answer after Request has
    // returned.
    auto finish = [permission, answered = std::move(answered)](Answer a) {
        Prefs::SetString(Key(permission), Text(a));
        if (answered) answered(a);
    };
    if (Prefs::GetString(Key(permission)) == "never") return finish(Answer::DeniedAndDontAskAgain);
    if (!prompt_) return finish(Answer::Denied);
    prompt_(permission, std::move(finish));
}

}  // namespace kemudi::platform
