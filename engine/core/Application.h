#pragma once
// The running application: its data folder, identity, and the few calls into the OS.
#include <functional>
#include <string>
#include <string_view>

namespace kemudi::Application {
const std::string& DataPath();
void SetDataPath(std::string path);
// $XDG_DATA_HOME/kemudi, or ~/.local/share/kemudi.
std::string DefaultDataPath();
const std::string& Version();
const std::string& Identifier();
void Quit();
bool IsQuitting();
bool RunInBackground();
void SetRunInBackground(bool on);

enum class Reachability { NotReachable, ViaCarrier, ViaLocalArea };
Reachability InternetReachability();
void SetReachability(Reachability r);
// Opens a web address with the desktop's handler, never through a shell. Only
// http(s) and mailto addresses are opened.
bool OpenURL(std::string_view url);
// Tests and headless runs replace the opener.
void SetUrlOpener(std::function<bool(std::string_view)> opener);
}  // namespace kemudi::Application
