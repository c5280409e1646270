#include "tools/datac/titles.h"

#include "tools/datac/source_error.h"

#include <algorithm>
#include <iterator>
#include <sstream>

namespace datac {

namespace {

// Reads the whitespace-separated numbers of a command; any missing or
// out-of-range number is a fault of the line.
class Fields {
  public:
    Fields(const std::string& rest, const std::string& file, int line)
        : in_(rest), file_(file), line_(line) {}
    int number(const char* what, int low, int high) {
        long value;
        if (!(in_ >> value))
            throw SourceError(file_, line_, std::string("expected a number: ") + what);
        if (value < low || value > high)
            throw SourceError(file_, line_,
                              std::string(what) + " lies outside " + std::to_string(low) + ".." +
                                  std::to_string(high));
        return static_cast<int>(value);
    }
    std::string word(const char* what) {
        std::string w;
        if (!(in_ >> w)) throw SourceError(file_, line_, std::string("expected ") + what);
        return w;
    }
    // A colour range "N" or "N-M".
    std::pair<int, int> colours(const char* what) {
        const std::string w = word(what);
        const auto dash = w.find('-');
        try {
            const int first = std::stoi(w.substr(0, dash));
            const int last = dash == std::string::npos ? first : std::stoi(w.substr(dash + 1));
            if (first >= 0 && first <= 255 && last >= 0 && last <= 255) return {first, last};
        } catch (const std::exception&) {
        }
        throw SourceError(file_, line_, std::string(what) + " is a colour 0..255 or a range N-M");
    }
    std::string rest() {
        std::string text;
        std::getline(in_ >> std::ws, text);
        return text;
    }
    void end() {
        std::string extra;
        if (in_ >> extra) throw SourceError(file_, line_, "unexpected \"" + extra + "\"");
    }

  private:
    std::istringstream in_;
    const std::string& file_;
    int line_;
};

std::uint8_t blend(int from, int to, int step, int steps) {
    return static_cast<std::uint8_t>(steps == 0 ? from : from + (to - from) * step / steps);
}

int text_width(const std::string& text, const Letters& letters, int scale, const std::string& file,
               int line) {
    int width = 0;
    for (char ch : text) {
        if (ch == ' ') {
            width += (letters.space_width + 1) * scale;
            continue;
        }
        const auto shape = letters.shapes.find(ch);
        if (shape == letters.shapes.end())
            throw SourceError(file, line, std::string("no letter shape for '") + ch + "'");
        width += (static_cast<int>(shape->second[0].size()) + 1) * scale;
    }
    return width > 0 ? width - scale : 0;
}

void draw_text(IndexedImage& image, const std::string& text, const Letters& letters, int x, int y,
               int scale, std::pair<int, int> ink, int outline) {
    // Outline first, as the letters' ink dilated by one screen pixel, so that
    // neighbouring letters' outlines never cover ink.
    for (int pass = outline >= 0 ? 0 : 1; pass < 2; ++pass) {
        int pen = x;
        for (char ch : text) {
            if (ch == ' ') {
                pen += (letters.space_width + 1) * scale;
                continue;
            }
            const auto& rows = letters.shapes.at(ch);
            for (int ly = 0; ly < letters.height; ++ly)
                for (int lx = 0; lx < static_cast<int>(rows[ly].size()); ++lx) {
                    if (rows[ly][lx] != '#') continue;
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx) {
                            const int px = pen + lx * scale + dx;
                            const int py = y + ly * scale + dy;
                            if (pass == 0) {
                                for (int oy = -1; oy <= 1; ++oy)
                                    for (int ox = -1; ox <= 1; ++ox)
                                        image.set(px + ox, py + oy,
                                                  static_cast<std::uint8_t>(outline));
                            } else {
                                const int band = ly * scale + dy;
                                const int span = letters.height * scale - 1;
                                image.set(px, py, blend(ink.first, ink.second, band, span));
                            }
                        }
                }
            pen += (static_cast<int>(rows[0].size()) + 1) * scale;
        }
    }
}

const ArtFile& find_art(const std::vector<ArtFile>& art, const std::string& name,
                        const std::string& file, int line) {
    for (const auto& a : art)
        if (a.name == name) return a;
    throw SourceError(file, line, "no art file \"" + name + "\"");
}

// What a drawing command works on: the picture, the fields of its line, and
// what it may draw from.
struct Script {
    TitlePicture& picture;
    Fields& f;
    const Letters& letters;
    const std::vector<ArtFile>& art;
    const std::string& file_name;
    int line_no;
};

// colour INDEX R G B
void colour_command(Script& s) {
    const int index = s.f.number("index", 0, 255);
    Rgb c;
    c.r = static_cast<std::uint8_t>(s.f.number("red", 0, 255));
    c.g = static_cast<std::uint8_t>(s.f.number("green", 0, 255));
    c.b = static_cast<std::uint8_t>(s.f.number("blue", 0, 255));
    s.f.end();
    s.picture.palette[index] = c;
}

// ramp FIRST LAST R G B R G B
void ramp_command(Script& s) {
    const int first = s.f.number("first", 0, 255);
    const int last = s.f.number("last", first, 255);
    int from[3], to[3];
    for (int& v : from) v = s.f.number("level", 0, 255);
    for (int& v : to) v = s.f.number("level", 0, 255);
    s.f.end();
    for (int k = first; k <= last; ++k) {
        const int step = k - first, steps = last - first;
        s.picture.palette[k] =
            Rgb{blend(from[0], to[0], step, steps), blend(from[1], to[1], step, steps),
                blend(from[2], to[2], step, steps)};
    }
}

// fill X Y W H COLOUR, or gradient X Y W H FIRST LAST: a box in bands.
void box(Script& s, bool gradient) {
    const int x = s.f.number("x", -screen_width, screen_width);
    const int y = s.f.number("y", -screen_height, screen_height);
    const int w = s.f.number("width", 1, screen_width);
    const int h = s.f.number("height", 1, screen_height);
    const int first = s.f.number("colour", 0, 255);
    const int last = gradient ? s.f.number("last colour", 0, 255) : first;
    s.f.end();
    const int bands = (last > first ? last - first : first - last) + 1;
    for (int dy = 0; dy < h; ++dy) {
        const int band = dy * bands / h;
        const int colour = last >= first ? first + band : first - band;
        for (int dx = 0; dx < w; ++dx)
            s.picture.image.set(x + dx, y + dy, static_cast<std::uint8_t>(colour));
    }
}
void fill_command(Script& s) {
    box(s, false);
}
void gradient_command(Script& s) {
    box(s, true);
}

// disc X Y RADIUS COLOUR
void disc_command(Script& s) {
    const int cx = s.f.number("x", -screen_width, 2 * screen_width);
    const int cy = s.f.number("y", -screen_height, 2 * screen_height);
    const int r = s.f.number("radius", 1, screen_width);
    const int colour = s.f.number("colour", 0, 255);
    s.f.end();
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            if (dx * dx + dy * dy <= r * r)
                s.picture.image.set(cx + dx, cy + dy, static_cast<std::uint8_t>(colour));
}

// tile FILE SLOT X Y SCALE
void tile_command(Script& s) {
    const std::string name = s.f.word("an art file name");
    const ArtFile& file = find_art(s.art, name, s.file_name, s.line_no);
    const int slot = s.f.number("slot", 0, static_cast<int>(file.tiles.size()) - 1);
    const int x = s.f.number("x", -screen_width, screen_width);
    const int y = s.f.number("y", -screen_height, screen_height);
    const int scale = s.f.number("scale", 1, 6);
    s.f.end();
    if (file.tiles[slot].placeholder)
        throw SourceError(s.file_name, s.line_no,
                          name + " slot " + std::to_string(slot) + " is not drawn yet");
    draw_tile(s.picture.image, file.tiles[slot].pixels, x, y, scale, true);
}

// text X Y SCALE INK OUTLINE ALIGN TEXT
void text_command(Script& s) {
    const int x = s.f.number("x", -screen_width, screen_width);
    const int y = s.f.number("y", -screen_height, screen_height);
    const int scale = s.f.number("scale", 1, 16);
    const auto ink = s.f.colours("ink");
    const std::string outline_word = s.f.word("an outline colour or \"-\"");
    int outline = -1;
    if (outline_word != "-") {
        try {
            outline = std::stoi(outline_word);
        } catch (const std::exception&) {
        }
        if (outline < 0 || outline > 255)
            throw SourceError(s.file_name, s.line_no, "outline is a colour 0..255 or \"-\"");
    }
    const std::string align = s.f.word("\"left\" or \"centre\"");
    if (align != "left" && align != "centre")
        throw SourceError(s.file_name, s.line_no, "align is \"left\" or \"centre\"");
    const std::string words = s.f.rest();
    if (words.empty()) throw SourceError(s.file_name, s.line_no, "the text is missing");
    const int width = text_width(words, s.letters, scale, s.file_name, s.line_no);
    draw_text(s.picture.image, words, s.letters, align == "centre" ? x - width / 2 : x, y, scale,
              ink, outline);
}

struct Command {
    const char* name;
    void (*draw)(Script&);
};

// The drawing script's commands, as the header lists them.
constexpr Command commands[] = {
    {"colour", colour_command},     {"ramp", ramp_command}, {"fill", fill_command},
    {"gradient", gradient_command}, {"disc", disc_command}, {"tile", tile_command},
    {"text", text_command},
};

} // namespace

Letters parse_letters(const std::string& text, const std::string& file_name) {
    Letters letters;
    const auto lines = split_lines(text);
    std::size_t i = 0;
    while (i < lines.size()) {
        const std::string& line = lines[i];
        const int line_no = static_cast<int>(i) + 1;
        ++i;
        if (line.empty() || line.rfind("--", 0) == 0) continue;
        Fields fields(line, file_name, line_no);
        const std::string command = fields.word("a command");
        if (command == "height") {
            letters.height = fields.number("height", 1, 64);
        } else if (command == "space") {
            letters.space_width = fields.number("space", 1, 64);
        } else if (command == "letter" && line.size() == 8) {
            if (letters.height == 0)
                throw SourceError(file_name, line_no, "\"height N\" comes before the letters");
            const char ch = line[7];
            std::vector<std::string> rows;
            for (int r = 0; r < letters.height; ++r, ++i) {
                if (i >= lines.size())
                    throw SourceError(file_name, line_no, "the letter has too few rows");
                const std::string& row = lines[i];
                if (row.empty() || row.find_first_not_of("#.") != std::string::npos)
                    throw SourceError(file_name, static_cast<int>(i) + 1,
                                      "a letter row holds only '#' and '.'");
                if (!rows.empty() && row.size() != rows[0].size())
                    throw SourceError(file_name, static_cast<int>(i) + 1,
                                      "the rows of a letter have one width");
                rows.push_back(row);
            }
            letters.shapes[ch] = rows;
        } else {
            throw SourceError(file_name, line_no,
                              "expected \"height N\", \"space N\" or \"letter C\"");
        }
    }
    return letters;
}

TitlePicture compose_title(const std::string& text, const std::string& file_name,
                           const Palette& game_palette, const Letters& letters,
                           const std::vector<ArtFile>& art) {
    TitlePicture picture;
    picture.palette = game_palette;
    const auto lines = split_lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const int line_no = static_cast<int>(i) + 1;
        if (line.empty() || line.rfind("--", 0) == 0) continue;
        Fields fields(line, file_name, line_no);
        const std::string name = fields.word("a command");
        const auto command = std::find_if(std::begin(commands), std::end(commands),
                                          [&](const Command& c) { return name == c.name; });
        if (command == std::end(commands))
            throw SourceError(file_name, line_no, "unknown command \"" + name + "\"");
        Script script{picture, fields, letters, art, file_name, line_no};
        command->draw(script);
    }
    return picture;
}

} // namespace datac
