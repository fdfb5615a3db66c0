/*
 * Gives each object its life token and a rising instance id.
 */
#include "engine/core/Object.h"

namespace kemudi {
namespace {
std::uint64_t gNextInstanceId = 1;
}
Object::Object() : token_(std::make_shared<const char>(0)), instanceId_(gNextInstanceId++) {}
Object::~Object() = default;
}  // namespace kemudi
