#pragma once
// Old name of Bitmap, kept until the content generator has moved to it. The UI has a
// component named Image, so new code uses Bitmap and nothing includes this header with
// the UI's.
#include "engine/render/Bitmap.h"

namespace kemudi {
using Image = Bitmap;
}  // namespace kemudi
