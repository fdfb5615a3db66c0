#pragma once
// The state dump: one JSON object with the frame, time, scene, every object (scene
// order, persistent scene last) with its components' described fields, preferences,
// recent log lines, and sections added by services ("net").
#include <functional>
#include <string>

namespace kemudi {

namespace StateDump {
// A section is a JSON text placed under its name.
void AddSection(std::string name, std::function<std::string()> section);
void RemoveSection(const std::string& name);
std::string ToJson();
// Writes the dump to a file (folders made as needed); false with an error line on failure.
bool Write(const std::string& path);
}  // namespace StateDump

}  // namespace kemudi
