#pragma once
// How serious a log line is. One scale for the whole house: the engine's log and the room
// server's log sink both speak it (the server includes this header and nothing else of
// the engine).
namespace kemudi {

enum class LogLevel { Debug, Info, Warning, Error };

}  // namespace kemudi
