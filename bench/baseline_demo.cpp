// The demo written straight on SDL2 as a whole program, the yardstick for the
// start-up benchmark: window, GL state, textures, then frames until the window
// is closed. Shares no code with the demo's rooms; handles no input.
#include "baseline_scene.h"

#include <SDL.h>

#include <cstdio>

int main(int, char**)
{
    BaselineWindow window;
    if (!OpenBaselineWindow(&window, "Tovik's Umbracast", 0, 0)) {
        std::fprintf(stderr, "baseline_demo: %s\n", SDL_GetError());
        return 1;
    }
    BaselineInitScene();
    bool running = true;
    while (running) {
        SDL_Event event;
        if (SDL_PollEvent(&event)) {
            const bool closed = event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE;
            running = !(event.type == SDL_QUIT || closed);
            continue;
        }
        BaselineDrawFrame();
        SDL_GL_SwapWindow(window.m_window);
    }
    BaselineDeleteTextures();
    CloseBaselineWindow(&window);
    SDL_Quit();
    return 0;
}
