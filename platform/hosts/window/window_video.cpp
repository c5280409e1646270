// Presenting the machine's screen in the window.
#include "platform/hosts/window/window_video.h"

#include <algorithm>
#include <array>
#include <string>

namespace vpc::window {
namespace {

constexpr int start_width = 640; // the 4:3 picture at twice its size
constexpr int start_height = 480;
constexpr int logical_width = 320; // 320x200 shown on a 4:3 monitor: pixels 1.2 times as tall
constexpr int logical_height = 240;
constexpr int max_scale = 8; // 1600 lines: more than any display has

} // namespace

void frame_to_xrgb(const Frame& frame, std::vector<std::uint32_t>& out) {
    out.resize(frame.pixels.size());
    std::array<std::uint32_t, 256> colours{};
    for (std::size_t i = 0; i < colours.size() && 3 * i + 2 < frame.palette.size(); ++i) {
        colours[i] = 0xFF000000u | std::uint32_t{frame.palette[3 * i]} << 16 |
                     std::uint32_t{frame.palette[3 * i + 1]} << 8 | frame.palette[3 * i + 2];
    }
    std::transform(frame.pixels.begin(), frame.pixels.end(), out.begin(),
                   [&](std::uint8_t index) { return colours[index]; });
}

bool WindowVideo::open(const char* title, std::string& error) {
    window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, start_width,
                              start_height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        error = SDL_GetError();
        return false;
    }
    std::promise<std::string> started;
    std::future<std::string> result = started.get_future();
    thread = std::thread(
        [this, promise = std::move(started)]() mutable { presenter(std::move(promise)); });
    error = result.get();
    if (error.empty()) return true;
    thread.join();
    return false;
}

void WindowVideo::close() {
    if (thread.joinable()) {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_one();
        thread.join();
    }
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
}

void WindowVideo::present(const Frame& frame) {
    {
        const std::lock_guard lock(mutex);
        pending.width = frame.width;
        pending.height = frame.height;
        pending.pixels.assign(frame.pixels.begin(), frame.pixels.end());
        pending.palette.assign(frame.palette.begin(), frame.palette.end());
        fresh = true;
    }
    wake.notify_one();
}

void WindowVideo::present_again() {
    {
        const std::lock_guard lock(mutex);
        again = true;
    }
    wake.notify_one();
}

void WindowVideo::presenter(std::promise<std::string> started) {
    // The renderer belongs to the thread that made it.
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        started.set_value(SDL_GetError());
        return;
    }
    SDL_RenderSetLogicalSize(renderer, logical_width, logical_height);
    started.set_value("");
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return fresh || again || stopping; });
        if (stopping) break;
        const bool new_frame = fresh;
        if (new_frame) std::swap(shown, pending);
        fresh = again = false;
        lock.unlock();
        if (new_frame)
            show(shown);
        else if (picture) {
            if (wanted_scale() != scale) make_upscaled();
            draw();
        }
        lock.lock();
    }
    lock.unlock();
    if (upscaled) SDL_DestroyTexture(upscaled);
    if (picture) SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(renderer);
    upscaled = picture = nullptr;
    renderer = nullptr;
}

int WindowVideo::wanted_scale() const {
    // Nearest-neighbour up to the smallest whole multiple that covers the
    // window's pixels, then a smooth step down: pixels stay sharp and evenly
    // sized although 200 lines fill 240 logical ones.
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer, &out_w, &out_h);
    return std::clamp((std::max(out_h, 1) + frame_height - 1) / frame_height, 1, max_scale);
}

void WindowVideo::make_upscaled() {
    if (upscaled) SDL_DestroyTexture(upscaled);
    upscaled = nullptr;
    scale = wanted_scale();
    if (scale > 1 && SDL_RenderTargetSupported(renderer)) {
        upscaled = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                     frame_width * scale, frame_height * scale);
        if (upscaled) SDL_SetTextureScaleMode(upscaled, SDL_ScaleModeLinear);
    }
}

bool WindowVideo::make_textures(int width, int height) {
    if (!picture || width != frame_width || height != frame_height) {
        if (picture) SDL_DestroyTexture(picture);
        picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    width, height);
        if (!picture) return false;
        SDL_SetTextureScaleMode(picture, SDL_ScaleModeNearest);
        frame_width = width;
        frame_height = height;
        make_upscaled();
    } else if (wanted_scale() != scale) {
        make_upscaled();
    }
    return true;
}

void WindowVideo::draw() {
    const SDL_Rect whole{0, 0, logical_width, logical_height};
    if (upscaled) {
        SDL_SetRenderTarget(renderer, upscaled);
        SDL_RenderCopy(renderer, picture, nullptr, nullptr);
        SDL_SetRenderTarget(renderer, nullptr);
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, upscaled ? upscaled : picture, nullptr, &whole);
    SDL_RenderPresent(renderer);
}

void WindowVideo::show(const Frame& frame) {
    if (frame.width <= 0 || frame.height <= 0) return;
    if (!make_textures(frame.width, frame.height)) return;
    frame_to_xrgb(frame, xrgb);
    SDL_UpdateTexture(picture, nullptr, xrgb.data(), frame.width * 4);
    draw();
}

void WindowVideo::toggle_fullscreen() {
    fullscreen = !fullscreen;
    SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

} // namespace vpc::window
