// The score files, compiled as the game compiles them (formats/score_text.h),
// so that a score the game would refuse stops the build instead.
#pragma once

#include <string>

namespace datac {

// Compiles the score text; whatever the game would refuse throws SourceError
// with the line number and the game's own message, which names the file as
// the game opens it (game_name, e.g. "lumo.txt"). A score the game takes but
// would play wrongly is refused too: a note that compiles to the end mark, a
// note whose bytes start a channel, channels of different lengths.
void check_score_file(const std::string& text, const std::string& file_name,
                      const std::string& game_name);

} // namespace datac
