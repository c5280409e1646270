#include "tools/datac/manifest.h"

namespace datac {

const std::vector<std::string>& item_names() {
    static const std::vector<std::string> names = {"Blocks", "book",   "bowl",  "can",
                                                   "coke",   "milk",   "mouse", "opener",
                                                   "pillow", "string", "teddy", "umbrella"};
    return names;
}

const std::vector<PictureFile>& game_picture_files() {
    static const std::vector<PictureFile> files = [] {
        // gblock01: slot 10, refusal, warning, thanks, then four walks of four
        // frames; gblock02: the scene pictures of slots 0-18.
        std::vector<PictureFile> list = {{"gblock01", 20}, {"gblock02", 19}};
        for (int set = 0; set < art_sets; ++set) list.push_back({"backg" + std::to_string(set), 1});
        for (int set = 0; set < art_sets; ++set) list.push_back({"wall" + std::to_string(set), 1});
        for (const auto& item : item_names()) list.push_back({item, 1});
        return list;
    }();
    return files;
}

} // namespace datac
