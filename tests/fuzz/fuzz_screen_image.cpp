// The screen image reader on any bytes, in each screen mode.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "frontends/headless/headless.h"
#include "render/screen_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarvel;
    static HeadlessFrontEnd front;
    static Console con(front);
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    graphicsMode(con, size % 2 == 0 ? 1 : 2);
    if (loadScreenImageBytes(con, bytes) == LoadOutcome::Loaded &&
        screenImageBytes(con).size() != kScreenImageFileBytes)
        __builtin_trap();
    return 0;
}
