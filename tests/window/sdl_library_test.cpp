// The SDL2 loader: every function found in the real library, and a library
// that cannot be opened named in the error.
#include "frontends/window/sdl_library.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace tarvel {
namespace {

TEST(SdlLibrary, ResolvesEveryFunctionOfTheInstalledLibrary) {
    // Throws, naming it, if any one function's name is not in the library.
    const SdlLibrary& sdl = sdlLibrary();
    EXPECT_EQ(&sdl, &sdlLibrary());  // loaded once
    EXPECT_EQ(sdl.SetHint("TARVEL_TEST_HINT", "1"), SDL_TRUE);
}

TEST(SdlLibrary, AMissingLibraryIsNamedInTheError) {
    try {
        loadSdlLibrary("libtarvel-absent-2.0.so.0");
        FAIL() << "loaded a library that is not there";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind(
                      "cannot open a window: libtarvel-absent-2.0.so.0 not found", 0),
                  0u)
            << e.what();
    }
}

}  // namespace
}  // namespace tarvel
