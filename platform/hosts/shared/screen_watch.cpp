// The screen-change check of the window and browser hosts.
#include "platform/hosts/shared/screen_watch.h"
#include "platform/same_bytes.h"

#include <algorithm>

namespace vpc::hosts {

bool ScreenWatch::changed(const MachineState& m, ShownCursor cursor) {
    const bool graphics = m.mode == mode_graphics;
    // Text mode leaves the graphics memory unseen.
    const std::size_t video_bytes = graphics ? video.size() : 0;
    bool same = seen_once && mode == m.mode && same_bytes(palette, m.palette) &&
                same_bytes(m.video.data(), video.data(), video_bytes);
    if (!graphics) same = same && same_bytes(text, m.text) && seen_cursor == cursor;
    if (same) return false;
    seen_once = true;
    mode = m.mode;
    palette = m.palette;
    std::copy(m.video.begin(), m.video.begin() + video_bytes, video.begin());
    text = m.text;
    seen_cursor = cursor;
    return true;
}

} // namespace vpc::hosts
