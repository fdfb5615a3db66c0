#pragma once
// What a component reports of itself in a state dump, under the names its code uses.
#include <string_view>

#include "engine/math/Math.h"

namespace kemudi {

class StateWriter {
public:
    virtual ~StateWriter() = default;
    virtual void Field(std::string_view name, bool value) = 0;
    virtual void Field(std::string_view name, int value) = 0;
    virtual void Field(std::string_view name, float value) = 0;
    virtual void Field(std::string_view name, std::string_view value) = 0;
    virtual void Field(std::string_view name, const Vec3& value) = 0;
    void Field(std::string_view name, const char* value) { Field(name, std::string_view(value)); }
    void Field(std::string_view name, double value) { Field(name, static_cast<float>(value)); }
};

}  // namespace kemudi
