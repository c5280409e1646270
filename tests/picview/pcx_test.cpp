// The viewer: its header test, the run-length decoder with its block refill,
// the closing palette, and the real program's messages, screen and status.
#include "picview/pcx.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t untouched = 0xEE; // the window before decoding

// Each test has a directory of its own: the tests run in parallel.
fs::path scratch(const std::string& name) {
    fs::path dir = fs::path(KITTY_TEST_BINARY_DIR) / "picview_scratch" /
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir);
    return dir / name;
}

fs::path write_file(const std::string& name, const Bytes& bytes) {
    const fs::path path = scratch(name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A header (manufacturer 0Ah, the rest zero) followed by pixel data.
Bytes pcx(const Bytes& pixel_data) {
    Bytes file(pcx_header_bytes + pixel_data.size(), 0);
    file[0] = 0x0A;
    std::copy(pixel_data.begin(), pixel_data.end(), file.begin() + pcx_header_bytes);
    return file;
}

// The viewer's own reads go through the machine, so it runs in this process.
int open_file(const fs::path& path) {
    kitty_test::power_on_headless_once();
    const int file = vpc::file_open(path.c_str());
    EXPECT_GE(file, 0) << path;
    return file;
}

// Decodes a whole file, header included, into a fresh 64 KiB window, as a
// file is read block by block; the same decoding of it read whole, as from a
// pipe, must give the same window.
std::vector<std::uint8_t> decode(const Bytes& file) {
    const fs::path path = write_file("decode.pcx", file);
    std::vector<std::uint8_t> window(vpc::video_window_bytes, untouched);
    static PcxBuffer buffer;
    const int fd = open_file(path);
    EXPECT_TRUE(read_pcx_header(fd, buffer));
    decode_pcx_pixels(fd, buffer, vpc::VideoWindow{window.data()});
    vpc::file_close(fd);

    std::vector<std::uint8_t> whole(vpc::video_window_bytes, untouched);
    PcxPalette dac{};
    const Bytes rest(file.begin() + pcx_header_bytes, file.end());
    decode_pcx_rest(rest, true, vpc::VideoWindow{whole.data()}, dac);
    EXPECT_TRUE(whole == window) << "read whole, the pixels differ";
    return window;
}

TEST(PcxHeader, AcceptsOnlyAWholeHeaderStartingWith0A) {
    struct Case {
        const char* what;
        Bytes file;
        bool accepted;
    };
    Bytes hundred = pcx({});
    hundred.resize(100);
    Bytes wrong_maker = pcx({1, 2, 3});
    wrong_maker[0] = 0x0B;
    const Case cases[] = {
        {"header and data", pcx({1, 2, 3}), true},
        {"header alone", pcx({}), true},
        {"100 bytes starting 0Ah", hundred, false},
        {"first byte 0Bh", wrong_maker, false},
        {"empty file", {}, false},
    };
    for (const Case& c : cases) {
        const fs::path path = write_file("header.pcx", c.file);
        PcxBuffer buffer{};
        const int fd = open_file(path);
        EXPECT_EQ(read_pcx_header(fd, buffer), c.accepted) << c.what;
        vpc::file_close(fd);
    }
}

TEST(PcxDecoder, RunsAndSinglePixels) {
    struct Case {
        const char* what;
        Bytes data;
        Bytes screen_start; // the first bytes of the window afterwards
    };
    const Case cases[] = {
        {"a run of 3, then a single pixel", {0xC3, 0x05, 0x07}, {5, 5, 5, 7, untouched}},
        {"a run of 0 writes nothing but takes its value", {0xC0, 0x09, 0x01}, {1, untouched}},
        {"a value of C0h or more only as a run",
         {0xC1, 0xC8, 0xBF, 0xFF, 0x02},
         {0xC8, 0xBF, 2, 2, 2}},
        {"a count byte with its value missing at the end", {0x04, 0xC5}, {4, untouched}},
    };
    for (const Case& c : cases) {
        const auto window = decode(pcx(c.data));
        EXPECT_EQ(Bytes(window.begin(), window.begin() + static_cast<long>(c.screen_start.size())),
                  c.screen_start)
            << c.what;
    }
}

TEST(PcxDecoder, RunSplitAcrossABlockRefill) {
    // 19999 single pixels, then a run whose count byte is the last byte of the
    // first block and whose value is the first byte of the next.
    Bytes data;
    for (int i = 0; i < pcx_buffer_bytes - 1; ++i)
        data.push_back(static_cast<std::uint8_t>(i % 0xC0));
    data.insert(data.end(), {0xC4, 0xD7, 0x33});
    const auto window = decode(pcx(data));
    EXPECT_EQ(window[19998], 19998 % 0xC0);
    for (int i = 19999; i < 20003; ++i) EXPECT_EQ(window[i], 0xD7) << i;
    EXPECT_EQ(window[20003], 0x33);
    EXPECT_EQ(window[20004], untouched); // the file ended there
}

TEST(PcxDecoder, LastRunPastTheScreenIsWrittenWholeThenDecodingStops) {
    // 63990 pixels in runs of 63 and singles, then a run of 20 from 63990.
    Bytes data;
    int written = 0;
    while (written + 63 <= 63990) {
        data.insert(data.end(), {0xFF, static_cast<std::uint8_t>(1 + written / 63 % 100)});
        written += 63;
    }
    for (; written < 63990; ++written) data.push_back(0x2A);
    data.insert(data.end(), {0xD4, 0x77, 0x01, 0x02, 0x03}); // the last three are never used
    const auto window = decode(pcx(data));
    EXPECT_EQ(window[63989], 0x2A);
    for (int i = 63990; i < 64010; ++i) EXPECT_EQ(window[i], 0x77) << i;
    EXPECT_EQ(window[64010], untouched);
    EXPECT_EQ(window[0], 1);
    EXPECT_EQ(window[63], 2);
}

TEST(PcxPalette, TheClosingPaletteWhenItIsThere) {
    Bytes with = pcx({0xC5, 0x01});
    with.push_back(0x0C);
    for (int i = 0; i < pcx_palette_bytes; ++i) with.push_back(static_cast<std::uint8_t>(i));
    Bytes marker_misplaced = with;
    marker_misplaced.push_back(0);
    struct Case {
        const char* what;
        Bytes file;
        bool found;
    };
    const Case cases[] = {
        {"marker then 768 bytes at the end", with, true},
        {"marker one byte too early", marker_misplaced, false},
        {"no palette", pcx({1, 2, 3}), false},
    };
    for (const Case& c : cases) {
        const fs::path path = write_file("palette.pcx", c.file);
        std::array<std::uint8_t, pcx_palette_bytes> dac{};
        const int fd = open_file(path);
        EXPECT_EQ(read_pcx_palette(fd, dac), c.found) << c.what;
        vpc::file_close(fd);
        // Read whole, as from a pipe: the same palette, and none from a
        // file cut short by the bound.
        PcxPalette from_rest{};
        const Bytes rest(c.file.begin() + pcx_header_bytes, c.file.end());
        std::vector<std::uint8_t> window(vpc::video_window_bytes);
        EXPECT_EQ(decode_pcx_rest(rest, true, vpc::VideoWindow{window.data()}, from_rest), c.found)
            << c.what;
        EXPECT_EQ(from_rest, dac) << c.what;
        EXPECT_FALSE(decode_pcx_rest(rest, false, vpc::VideoWindow{window.data()}, from_rest));
        if (c.found) {
            for (int i = 0; i < pcx_palette_bytes; ++i) ASSERT_EQ(dac[i], (i & 0xFF) >> 2) << i;
        }
    }
}

// ---- the program itself, on the headless machine ----

const std::string viewer = std::string(KITTY_RUN_DIR) + "/picview";

// Runs the viewer with arguments; before, if given, comes in front of it on
// the command line (a pipe into it, say).
kitty_test::ProgramRun view(const std::string& arguments, const std::string& shot,
                            const std::string& before = "") {
    // A viewer that hangs is killed (137) rather than holding the tests.
    return kitty_test::run_program(
        before + "timeout -s KILL 20 " + viewer + arguments,
        {{"VPC_HOST", "headless"}, {"VPC_SHOT", shot}, {"VPC_LIMIT_MS", "5000"}},
        scratch("").string());
}

TEST(Picview, UsageAndHeaderMessagesLeaveTheTextScreen) {
    const std::string usage =
        "Error: PICVIEW has the following command syntax\n       PICVIEW file.pcx\n";
    Bytes short_file = pcx({});
    short_file.resize(100);
    write_file("short.pcx", short_file);
    struct Case {
        const char* arguments;
        std::string output;
        int status;
    };
    const Case cases[] = {
        {"", usage, 2},
        {" one.pcx two.pcx", usage, 2},
        {" missing.pcx", "Error: incorrect PCX header format\n", 1},
        {" short.pcx", "Error: incorrect PCX header format\n", 1},
        // A FIFO that nobody writes: opening it the ordinary way waits for ever.
        {" fifo.pcx", "Error: incorrect PCX header format\n", 1},
    };
    const fs::path fifo = scratch("fifo.pcx");
    fs::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const Case& c : cases) {
        const std::string shot = scratch("text.png").string();
        const auto run = view(c.arguments, shot);
        EXPECT_EQ(run.output, c.output) << c.arguments;
        EXPECT_EQ(run.exit_code, c.status) << c.arguments;
        // No mode switch: the machine is still in text mode (a 640x400 shot).
        EXPECT_EQ(kitty_test::read_shot(shot).width, 640) << c.arguments;
    }
}

TEST(Picview, ShowsAWholePictureWithItsPalette) {
    // 320x200 of distinct values: pixel i is i % 251, singles below C0h and
    // runs of one above; then the closing palette.
    Bytes data;
    for (int i = 0; i < pcx_screen_bytes; ++i) {
        const auto v = static_cast<std::uint8_t>(i % 251);
        if (v >= 0xC0) data.push_back(0xC1);
        data.push_back(v);
    }
    data.push_back(0x0C);
    for (int i = 0; i < pcx_palette_bytes; ++i)
        data.push_back(static_cast<std::uint8_t>(255 - i % 256));
    write_file("whole.pcx", pcx(data));
    const std::string shot = scratch("whole.png").string();
    const auto run = view(" whole.pcx", shot);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, "");
    const auto picture = kitty_test::read_shot(shot);
    ASSERT_EQ(picture.width, 320);
    ASSERT_EQ(picture.height, 200);
    for (int i = 0; i < pcx_screen_bytes; ++i) ASSERT_EQ(picture.pixels[i], i % 251) << i;
    // The file's 8-bit levels become 6-bit levels (the shot widens them again).
    for (int i = 0; i < pcx_palette_bytes; ++i) {
        const int level6 = (255 - i % 256) >> 2;
        ASSERT_EQ(picture.palette[i], level6 << 2 | level6 >> 4) << i;
    }
    // From a pipe, which cannot seek to the palette at its end: the same shot.
    const std::string piped = scratch("piped.png").string();
    const auto from_pipe = view(" /dev/stdin", piped, "cat whole.pcx | ");
    EXPECT_EQ(from_pipe.exit_code, 0) << from_pipe.output;
    const auto piped_picture = kitty_test::read_shot(piped);
    EXPECT_TRUE(piped_picture.pixels == picture.pixels);
    EXPECT_TRUE(piped_picture.palette == picture.palette);
    // A pipe that never ends is read to its bound only: the picture, but no
    // palette, since its end was never seen.
    const std::string endless = scratch("endless.png").string();
    const auto from_endless = view(" /dev/stdin", endless, "(cat whole.pcx; cat /dev/zero) | ");
    EXPECT_EQ(from_endless.exit_code, 0) << from_endless.output;
    const auto endless_picture = kitty_test::read_shot(endless);
    EXPECT_TRUE(endless_picture.pixels == picture.pixels);
    EXPECT_EQ(endless_picture.palette[3 * 40], 255) << "the default palette's red at 40";
}

TEST(Picview, AShortFileLeavesTheRestOfTheScreenColourZero) {
    write_file("part.pcx", pcx({0xFF, 0x09, 0xC2, 0x03}));
    const std::string shot = scratch("part.png").string();
    const auto run = view(" part.pcx", shot);
    EXPECT_EQ(run.exit_code, 0);
    const auto picture = kitty_test::read_shot(shot);
    ASSERT_EQ(picture.width, 320);
    for (int i = 0; i < pcx_screen_bytes; ++i)
        ASSERT_EQ(picture.pixels[i], i < 63 ? 9 : i < 65 ? 3 : 0) << i;
}

} // namespace
