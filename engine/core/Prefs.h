#pragma once
// The preference store: typed values (int, float, string) by key. A key holds one type;
// reading it as another type gives the default. Backed by SQLite and written through
// on every set, so no completed write is ever lost.
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kemudi {

using PrefValue = std::variant<int, float, std::string>;

class PrefStore {
public:
    virtual ~PrefStore() = default;
    // Opens (or creates) the store file. A file that is not a readable store is moved
    // aside with a warning and a fresh store starts.
    static std::unique_ptr<PrefStore> Open(const std::string& path);
    static std::unique_ptr<PrefStore> InMemory();

    virtual bool HasKey(std::string_view key) const = 0;
    virtual int GetInt(std::string_view key, int def = 0) const = 0;
    virtual float GetFloat(std::string_view key, float def = 0.0f) const = 0;
    virtual std::string GetString(std::string_view key, std::string_view def = "") const = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
    // Every key with its value, in key order (for state dumps).
    virtual std::vector<std::pair<std::string, PrefValue>> All() const = 0;
};

// The game's store: the current runtime's.
namespace Prefs {
PrefStore& Store();
void Use(PrefStore* store);  // set by the runtime; tests may swap it
inline bool HasKey(std::string_view k) { return Store().HasKey(k); }
inline int GetInt(std::string_view k, int d = 0) { return Store().GetInt(k, d); }
inline float GetFloat(std::string_view k, float d = 0.0f) { return Store().GetFloat(k, d); }
inline std::string GetString(std::string_view k, std::string_view d = "") {
    return Store().GetString(k, d);
}
inline void SetInt(std::string_view k, int v) { Store().SetInt(k, v); }
inline void SetFloat(std::string_view k, float v) { Store().SetFloat(k, v); }
inline void SetString(std::string_view k, std::string_view v) { Store().SetString(k, v); }
inline void DeleteKey(std::string_view k) { Store().DeleteKey(k); }
inline void DeleteAll() { Store().DeleteAll(); }
}  // namespace Prefs

}  // namespace kemudi
