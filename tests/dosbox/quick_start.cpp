// libdosbox_quick_start.so, preloaded into DOSBox by lib.sh: DOSBox shows
// its logo for 0.6 s before it runs anything, busy polling the clock all
// the while, in every session. It draws the logo on a surface of 640 x 400
// pixels of 32 bits that it asks SDL for once, at start-up, and goes on
// without the logo when that request fails. This library refuses that one
// request and passes every other to SDL, so nothing that DOSBox emulates
// changes.
#include <dlfcn.h>

#include <cstdint>

struct SDL_Surface;

namespace {

using CreateRgbSurface = SDL_Surface* (*)(uint32_t, int, int, int, uint32_t, uint32_t, uint32_t,
                                          uint32_t);

bool IsLogoSurface(int width, int height, int depth, uint32_t redMask) {
  return width == 640 && height == 400 && depth == 32 && redMask == 0x000000FF;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) SDL_Surface* SDL_CreateRGBSurface(
    uint32_t flags, int width, int height, int depth, uint32_t redMask, uint32_t greenMask,
    uint32_t blueMask, uint32_t alphaMask) {
  static bool logoRefused = false;
  if (!logoRefused && IsLogoSurface(width, height, depth, redMask)) {
    logoRefused = true;
    return nullptr;
  }
  static const auto sdl =
      reinterpret_cast<CreateRgbSurface>(dlsym(RTLD_NEXT, "SDL_CreateRGBSurface"));
  if (sdl == nullptr) return nullptr;
  return sdl(flags, width, height, depth, redMask, greenMask, blueMask, alphaMask);
}
