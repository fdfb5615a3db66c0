// The game library's anchor: every subsystem folder adds its own sources.
namespace kemudi::game {
const char* GameName() { return "Kemudi"; }
}  // namespace kemudi::game
