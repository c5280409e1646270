// The picture files the game reads and how many tiles each holds.
#pragma once

#include <string>
#include <vector>

namespace datac {

struct PictureFile {
    std::string name; // without ".grp"; also the name of its art folder
    int tiles;
};

// Every picture file the game needs, in contact-sheet order.
const std::vector<PictureFile>& game_picture_files();

// The item pictures, in the order the game numbers them.
const std::vector<std::string>& item_names();

constexpr int art_sets = 7; // backg0..6 and wall0..6

} // namespace datac
