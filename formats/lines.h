// Text files of the game read as the game reads them: a line ends at a line
// feed, a zero byte or the end of the file; a carriage return is an ordinary
// byte of its line. Only the first bytes of a long line are kept.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The most a reader takes of a text file: the real files are a few KiB, and
// a file that never ends (a device, a pipe) must not be read forever.
constexpr std::size_t max_text_file_bytes = 1 << 20;

// Splits text into lines, keeping at most Kept bytes of each.
template <std::size_t Kept> class LineReader {
  public:
    explicit LineReader(std::span<const std::uint8_t> text) : text_(text) {}

    bool at_end() const { return position_ >= text_.size(); }

    // Reads the next line into the buffer; false at the end of the text.
    bool next() {
        if (at_end()) return false;
        ++number_;
        length_ = 0;
        while (position_ < text_.size()) {
            const std::uint8_t byte = text_[position_++];
            if (byte == '\n' || byte == 0) break;
            if (length_ < Kept) buffer_[length_++] = byte; // the rest is skipped
        }
        return true;
    }

    int number() const { return number_; }
    int length() const { return static_cast<int>(length_); }
    // Byte i of the line; 0 at and beyond its end, inside the buffer.
    std::uint8_t operator[](int i) const {
        return i >= 0 && static_cast<std::size_t>(i) < length_
                   ? buffer_[static_cast<std::size_t>(i)]
                   : 0;
    }

  private:
    std::span<const std::uint8_t> text_;
    std::size_t position_ = 0;
    std::array<std::uint8_t, Kept> buffer_{};
    std::size_t length_ = 0;
    int number_ = 0;
};

// The number of the line that byte offset of text stands on (1 = the first).
inline int line_at(std::span<const std::uint8_t> text, std::size_t offset) {
    int line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i)
        line += text[i] == '\n' || text[i] == 0;
    return line;
}
