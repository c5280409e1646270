// 320x200 pictures of 256 colours written as PCX files: a version 5 header,
// the run-length coded pixels and the 8-bit palette after a 0Ch marker.
#pragma once

#include "formats/pcx.h"
#include "tools/datac/image.h"
#include "tools/datac/palette.h"

#include <cstdint>
#include <vector>

namespace datac {

std::vector<std::uint8_t> encode_pcx(const IndexedImage& image, const Palette& palette);

} // namespace datac
