// The screen image reader and the map label reader on any bytes, in each
// screen mode.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "frontends/headless/headless.h"
#include "render/screen_image.h"
#include "tools/companion/frame_label.h"

// Loads the input as a screen image and stops if the loader refuses it. For an accepted image it
// traps if the stored size is wrong, or if a label read from the same bytes carries an impossible
// date or hour.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarvel;
    static HeadlessFrontEnd front;
    static Console con(front);
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // An even length, zero included, picks mode 1.
    const int mode = size % 2 == 0 ? 1 : 2;
    graphicsMode(con, mode);
    if (loadScreenImageBytes(con, bytes) != LoadOutcome::Loaded) return 0;
    if (screenImageBytes(con).size() != kScreenImageFileBytes) __builtin_trap();
    if (auto label = tools::frameLabel(std::string(bytes), mode))
        if (label->month < 1 || label->month > 12 || label->day < 1 || label->day > 31 ||
            !(label->localHours >= 0 && label->localHours <= 24))
            __builtin_trap();
    return 0;
}
