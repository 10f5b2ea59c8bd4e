// SDL2, loaded when a window is first opened rather than at start: a program
// on the terminal never maps it or the libraries it pulls in. SDL's own
// headers give the types and constants; the functions come from the table.
#pragma once

#include <SDL2/SDL.h>

namespace tarvel {

inline constexpr const char* kSdlLibraryName = "libSDL2-2.0.so.0";

struct SdlLibrary {
    decltype(&SDL_ClearQueuedAudio) ClearQueuedAudio;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
    decltype(&SDL_CreateRenderer) CreateRenderer;
    decltype(&SDL_CreateTexture) CreateTexture;
    decltype(&SDL_CreateWindow) CreateWindow;
    decltype(&SDL_DestroyRenderer) DestroyRenderer;
    decltype(&SDL_DestroyTexture) DestroyTexture;
    decltype(&SDL_DestroyWindow) DestroyWindow;
    decltype(&SDL_GetCurrentVideoDriver) GetCurrentVideoDriver;
    decltype(&SDL_GetError) GetError;
    decltype(&SDL_GetQueuedAudioSize) GetQueuedAudioSize;
    decltype(&SDL_GetRendererOutputSize) GetRendererOutputSize;
    decltype(&SDL_Init) Init;
    decltype(&SDL_InitSubSystem) InitSubSystem;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
    decltype(&SDL_PollEvent) PollEvent;
    decltype(&SDL_QueueAudio) QueueAudio;
    decltype(&SDL_Quit) Quit;
    decltype(&SDL_RenderClear) RenderClear;
    decltype(&SDL_RenderCopy) RenderCopy;
    decltype(&SDL_RenderPresent) RenderPresent;
    decltype(&SDL_SetHint) SetHint;
    decltype(&SDL_SetRenderDrawColor) SetRenderDrawColor;
    decltype(&SDL_SetWindowMinimumSize) SetWindowMinimumSize;
    decltype(&SDL_StartTextInput) StartTextInput;
    decltype(&SDL_UpdateTexture) UpdateTexture;
    decltype(&SDL_WaitEvent) WaitEvent;
    decltype(&SDL_WaitEventTimeout) WaitEventTimeout;
};

// Opens `file` and looks every function up. Throws std::runtime_error
// ("cannot open a window: ...", naming the library or the missing function)
// and leaves nothing open when either fails.
SdlLibrary loadSdlLibrary(const char* file);

// SDL2 itself, loaded on the first call and kept for the rest of the run.
// Throws as loadSdlLibrary; a later call tries again.
const SdlLibrary& sdlLibrary();

}  // namespace tarvel
