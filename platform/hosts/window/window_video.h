// The window itself: a resizable SDL window that shows the machine's screen
// at 4:3, letterboxed in any window shape, with sharp pixels at any size.
#pragma once

#include "platform/host.h"

#include <SDL.h>

#include <condition_variable>
#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vpc::window {

// The screen's pixels as 32-bit XRGB (the colour registers already hold
// 8-bit levels in a Frame).
void frame_to_xrgb(const Frame& frame, std::vector<std::uint32_t>& out);

// The window is made and its events are taken on the program's thread; the
// pictures are drawn and presented on a thread of their own, because a
// present waits for the display's refresh (up to a frame) or, with software
// rendering, takes many milliseconds, and the program's timing must not
// wait on either.
class WindowVideo {
  public:
    // Opens the window (640x480 to begin with) and its presenting thread;
    // false and SDL's reason in error when it cannot.
    bool open(const char* title, std::string& error);
    ~WindowVideo() { close(); }
    void close();

    // Hands frame over to be shown and returns at once; the presenting
    // thread shows the latest frame it was given at the display's refresh.
    void present(const Frame& frame);
    // Shows the last frame again (the window was exposed or resized).
    void present_again();
    void toggle_fullscreen();

  private:
    // On the presenting thread.
    void presenter(std::promise<std::string> started);
    bool make_textures(int width, int height);
    int wanted_scale() const;
    void make_upscaled();
    void show(const Frame& frame);
    void draw();

    SDL_Window* window = nullptr;
    bool fullscreen = false;

    // Handed from the program's thread to the presenting one.
    std::mutex mutex;
    std::condition_variable wake;
    Frame pending;      // the latest frame not yet shown
    bool fresh = false; // pending holds a frame
    bool again = false; // draw the last frame again
    bool stopping = false;
    std::thread thread;

    // The presenting thread's own.
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* picture = nullptr;  // the frame's own size, nearest-neighbour
    SDL_Texture* upscaled = nullptr; // a whole multiple of it, smoothed down to the window
    int frame_width = 0, frame_height = 0, scale = 0;
    Frame shown;
    std::vector<std::uint32_t> xrgb;
};

} // namespace vpc::window
