#include "tools/datac/score_file.h"

#include "formats/score_text.h"
#include "tools/datac/source_error.h"

#include <array>
#include <cstdio>
#include <span>

namespace datac {

void check_score_file(const std::string& text, const std::string& file_name,
                      const std::string& game_name) {
    std::array<std::uint8_t, score_bytes> compiled{};
    const ScoreResult result = parse_score(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), compiled);
    if (result.error == ScoreError::none) return;
    char message[200];
    std::snprintf(message, sizeof message, score_error_format(result.error), game_name.c_str(),
                  result.line);
    std::string said(message);
    if (!said.empty() && said.back() == '\n') said.pop_back();
    throw SourceError(file_name, result.line, said);
}

} // namespace datac
