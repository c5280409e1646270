// The real game, headless, on data files that are not files: a directory in
// place of a file, a device that never ends, a FIFO that nobody writes. Each
// is fatal with its file's message, one key wait and exit code 1, and nothing
// is read without bound. A FIFO that is written reads as the file would.
#include "run_program.h"
#include "walk_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class Shape { directory, endless_zeros, endless_noise, fifo };

struct FaultCase {
    const char* file;
    Shape shape;
    const char* script;  // a shot "waiting.png" while the message waits, then one key
    const char* message; // the start of the message's line
};

// Up to the message: the title's key, the menu's Enter, the opening scene.
constexpr const char* at_start_up = "+500 shot:waiting.png +100 Space";
constexpr const char* at_menu = "+300 Space +500 shot:waiting.png +100 Space";
constexpr const char* at_first_level = "+300 Space +300 Enter +15000 shot:waiting.png +100 Space";

// A hang here would make no machine call, so the machine's own limit could not
// end it: the run is killed after this much real time.
constexpr int kill_after_s = 60;

const char* shape_name(Shape shape) {
    switch (shape) {
    case Shape::directory:
        return "directory";
    case Shape::endless_zeros:
        return "zeros";
    case Shape::endless_noise:
        return "noise";
    case Shape::fifo:
        return "fifo";
    }
    return "";
}

TEST(FileFaults, EachIsFatalWithItsMessageAfterOneKey) {
    const FaultCase cases[] = {
        {"maze.txt", Shape::directory, at_start_up, "Error: Is a directory"},
        {"maze.txt", Shape::endless_zeros, at_start_up,
         "Error in maze.txt line 1048577: the file is too long"},
        {"maze.txt", Shape::endless_noise, at_start_up, "Error in maze.txt line "},
        {"game.pal", Shape::directory, at_start_up, "game.pal, Error : Is a directory"},
        {"gblock01.grp", Shape::directory, at_start_up, "gblock01.grp : Error : Is a directory"},
        {"gblock02.grp", Shape::directory, at_start_up, "gblock02.grp : Error : Is a directory"},
        // The first level's wanted item, loaded at its set-up in graphics mode.
        {"milk.grp", Shape::directory, at_first_level, "milk.grp : Error : Is a directory"},
        {"lumo.txt", Shape::directory, at_menu, "Error: Is a directory"},
        {"lumo.txt", Shape::endless_zeros, at_menu,
         "Score too long : Error in music file lumo.txt line 1048577, aborted"},
        {"tessin.txt", Shape::directory, at_first_level, "Error: Is a directory"},
        // Opened the ordinary way, a FIFO without a writer waits for ever.
        {"maze.txt", Shape::fifo, at_start_up, "Error: No such device or address"},
        {"game.pal", Shape::fifo, at_start_up, "game.pal, Error : No such device or address"},
        {"gblock01.grp", Shape::fifo, at_start_up,
         "gblock01.grp : Error : No such device or address"},
        {"gblock02.grp", Shape::fifo, at_start_up,
         "gblock02.grp : Error : No such device or address"},
        {"milk.grp", Shape::fifo, at_first_level, "milk.grp : Error : No such device or address"},
        {"lumo.txt", Shape::fifo, at_menu, "Error: No such device or address"},
        {"tessin.txt", Shape::fifo, at_first_level, "Error: No such device or address"},
    };
    for (const FaultCase& c : cases) {
        const std::string name = std::string(c.file) + "_" + shape_name(c.shape);
        SCOPED_TRACE(name);
        const fs::path dir = fs::path(KITTY_TEST_BINARY_DIR) / "file_faults" / name;
        walk_fixture::make_directory(dir);
        walk_fixture::write_plain_pcx(dir / "cattitle.pcx", 3);
        walk_fixture::write_plain_pcx(dir / "catmenu.pcx", 4);
        for (const char* score : {"lumo.txt", "tessin.txt", "morvad.txt", "masque.txt"})
            std::ofstream(dir / score, std::ios::binary) << "%C0\nR 10\n";
        fs::remove(dir / c.file);
        if (c.shape == Shape::directory)
            fs::create_directory(dir / c.file);
        else if (c.shape == Shape::fifo)
            ASSERT_EQ(mkfifo((dir / c.file).c_str(), 0600), 0);
        else
            fs::create_symlink(c.shape == Shape::endless_zeros ? "/dev/zero" : "/dev/urandom",
                               dir / c.file);

        const auto run = kitty_test::run_program(
            "exec timeout -s KILL " + std::to_string(kill_after_s) + " " + KITTY_RUN_DIR + "/game",
            {{"VPC_HOST", "headless"}, {"VPC_SCRIPT", c.script}, {"VPC_LIMIT_MS", "30000"}},
            dir.string());
        EXPECT_EQ(run.exit_code, 1) << run.output;
        EXPECT_NE(("\n" + run.output).find(std::string("\n") + c.message), std::string::npos)
            << run.output;
        const auto line = run.output.find(c.message);
        EXPECT_EQ(run.output.find('\n', line), run.output.size() - 1) << "the message ends it";
        EXPECT_TRUE(fs::exists(dir / "waiting.png")) << "it waited for the key";
    }
}

// Replaces file with a FIFO whose writer gives the file's bytes, then keeps
// the FIFO open a while before it ends it. The test holds a reader of its
// own open until the run is over, so the writer never waits for one and
// what it wrote stays in the FIFO until the game reads it.
struct FifoWriter {
    int reader = -1;
    pid_t writer = -1;
    FifoWriter(const fs::path& file, int linger_ms) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        fs::remove(file);
        EXPECT_EQ(mkfifo(file.c_str(), 0600), 0);
        reader = open(file.c_str(), O_RDONLY | O_NONBLOCK);
        writer = fork();
        if (writer == 0) {
            const int fd = open(file.c_str(), O_WRONLY);
            const bool whole = write(fd, bytes.data(), bytes.size()) ==
                               static_cast<ssize_t>(bytes.size()); // a FIFO holds 64 KiB
            usleep(static_cast<useconds_t>(linger_ms) * 1000);
            _exit(whole ? 0 : 1);
        }
    }
    ~FifoWriter() {
        int status = 0;
        waitpid(writer, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer failed";
        close(reader);
    }
};

TEST(FileFaults, FifosThatAreWrittenReadAsTheFiles) {
    // Up to the first level, every file read once: the same screen as from
    // plain files. The writers linger, so the game waits for their end.
    const std::string script = "+300 Space +300 Enter +15000 shot:level.png Space +500 Esc +500";
    walk_fixture::Shot shots[2];
    for (const bool fifos : {false, true}) {
        SCOPED_TRACE(fifos ? "fifos" : "files");
        const fs::path dir =
            fs::path(KITTY_TEST_BINARY_DIR) / "file_faults" / (fifos ? "fifos" : "files");
        walk_fixture::make_directory(dir);
        walk_fixture::write_plain_pcx(dir / "cattitle.pcx", 3);
        walk_fixture::write_plain_pcx(dir / "catmenu.pcx", 4);
        for (const char* score : {"lumo.txt", "tessin.txt", "morvad.txt", "masque.txt"})
            std::ofstream(dir / score, std::ios::binary) << "%C0\nR 10\n";
        std::vector<std::unique_ptr<FifoWriter>> writers;
        if (fifos)
            for (const char* file : {"maze.txt", "game.pal", "gblock01.grp", "lumo.txt"})
                writers.push_back(std::make_unique<FifoWriter>(dir / file, 300));
        const auto run = kitty_test::run_program(
            "exec timeout -s KILL " + std::to_string(kill_after_s) + " " + KITTY_RUN_DIR + "/game",
            {{"VPC_HOST", "headless"},
             {"VPC_SCRIPT", script},
             {"VPC_EPOCH", "1000"},
             {"VPC_LIMIT_MS", "30000"}},
            dir.string());
        EXPECT_EQ(run.exit_code, 0) << run.output;
        EXPECT_EQ(run.output, "");
        EXPECT_TRUE(walk_fixture::read_shot(dir / "level.png", shots[fifos]));
    }
    EXPECT_EQ(shots[0].width, 320);
    EXPECT_TRUE(shots[0] == shots[1]) << "the level differs when read from FIFOs";
}

} // namespace
