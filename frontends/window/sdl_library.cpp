/*
 * Opens the SDL2 shared library at run time and fills a table of function pointers that callers
 * use in place of linked symbols. loadSdlLibrary opens the file and passes the handle to resolve
 * once for each table entry; the first missing name closes the handle and throws. sdlLibrary keeps
 * one table for the whole process behind a mutex.
 */
#include "frontends/window/sdl_library.h"

#include <dlfcn.h>

#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

namespace tarvel {

namespace {

// Function is deduced from the table field, and the cast from dlsym's void* is unchecked: a name
// paired with the wrong field would compile and then be called with the wrong signature.
template <typename Function>
void resolve(void* handle, const char* file, const char* name, Function& out) {
    void* symbol = dlsym(handle, name);
    if (!symbol) {
        // Closed here because no caller holds an owner that would do it during unwinding.
        dlclose(handle);
        throw std::runtime_error(std::string("cannot open a window: ") + file + " has no " + name);
    }
    out = reinterpret_cast<Function>(symbol);
}

}  // namespace

SdlLibrary loadSdlLibrary(const char* file) {
    // RTLD_NOW makes unresolved function symbols fail here rather than at a later call; RTLD_LOCAL
    // keeps SDL's symbols from serving libraries loaded afterwards.
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // Read once into a variable, because dlerror clears its message and a second call would
        // return null.
        const char* why = dlerror();
        throw std::runtime_error(std::string("cannot open a window: ") + file + " not found" +
                                 (why ? std::string(" (") + why + ")" : std::string()));
    }
    // A field added to SdlLibrary stays null until it gets its own resolve line below.
    SdlLibrary sdl{};
    resolve(handle, file, "SDL_ClearQueuedAudio", sdl.ClearQueuedAudio);
    resolve(handle, file, "SDL_CloseAudioDevice", sdl.CloseAudioDevice);
    resolve(handle, file, "SDL_CreateRenderer", sdl.CreateRenderer);
    resolve(handle, file, "SDL_CreateTexture", sdl.CreateTexture);
    resolve(handle, file, "SDL_CreateWindow", sdl.CreateWindow);
    resolve(handle, file, "SDL_DestroyRenderer", sdl.DestroyRenderer);
    resolve(handle, file, "SDL_DestroyTexture", sdl.DestroyTexture);
    resolve(handle, file, "SDL_DestroyWindow", sdl.DestroyWindow);
    resolve(handle, file, "SDL_GetCurrentVideoDriver", sdl.GetCurrentVideoDriver);
    resolve(handle, file, "SDL_GetError", sdl.GetError);
    resolve(handle, file, "SDL_GetQueuedAudioSize", sdl.GetQueuedAudioSize);
    resolve(handle, file, "SDL_GetRendererOutputSize", sdl.GetRendererOutputSize);
    resolve(handle, file, "SDL_Init", sdl.Init);
    resolve(handle, file, "SDL_InitSubSystem", sdl.InitSubSystem);
    resolve(handle, file, "SDL_OpenAudioDevice", sdl.OpenAudioDevice);
    resolve(handle, file, "SDL_PauseAudioDevice", sdl.PauseAudioDevice);
    resolve(handle, file, "SDL_PollEvent", sdl.PollEvent);
    resolve(handle, file, "SDL_QueueAudio", sdl.QueueAudio);
    resolve(handle, file, "SDL_Quit", sdl.Quit);
    resolve(handle, file, "SDL_RenderClear", sdl.RenderClear);
    resolve(handle, file, "SDL_RenderCopy", sdl.RenderCopy);
    resolve(handle, file, "SDL_RenderPresent", sdl.RenderPresent);
    resolve(handle, file, "SDL_SetHint", sdl.SetHint);
    resolve(handle, file, "SDL_SetRenderDrawColor", sdl.SetRenderDrawColor);
    resolve(handle, file, "SDL_SetWindowMinimumSize", sdl.SetWindowMinimumSize);
    resolve(handle, file, "SDL_StartTextInput", sdl.StartTextInput);
    resolve(handle, file, "SDL_UpdateTexture", sdl.UpdateTexture);
    resolve(handle, file, "SDL_WaitEvent", sdl.WaitEvent);
    resolve(handle, file, "SDL_WaitEventTimeout", sdl.WaitEventTimeout);
    // The handle is let go without dlclose, which keeps the library mapped and the pointers valid.
    return sdl;
}

const SdlLibrary& sdlLibrary() {
    static std::mutex mutex;
    static std::optional<SdlLibrary> loaded;
    std::lock_guard lock(mutex);
    // If loading throws, the assignment never happens and the table stays empty.
    if (!loaded) loaded = loadSdlLibrary(kSdlLibraryName);
    return *loaded;
}

}  // namespace tarvel
