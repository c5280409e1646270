// Whole runs of the test program on the headless machine: shots, the
// console on the screen, programs started through the command interpreter,
// the time limit, the script and determinism.
#include "run_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

namespace fs = std::filesystem;
using kitty_test::read_shot;
using kitty_test::run_program;
using kitty_test::Settings;
using kitty_test::Shot;

// A fresh, empty directory for one test's files, of this process alone: the
// temporary folder is shared with every other run of the tests on the machine.
fs::path scratch(const std::string& name) {
    fs::path dir =
        fs::path(testing::TempDir()) / ("vpc_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string probe(const std::string& steps) {
    return std::string(VPC_PROBE) + " " + steps;
}

Settings headless(Settings more = {}) {
    more.emplace_back("VPC_HOST", "headless");
    return more;
}

std::array<std::uint8_t, 3> colour(const Shot& shot, int index) {
    return {shot.palette[index * 3], shot.palette[index * 3 + 1], shot.palette[index * 3 + 2]};
}

TEST(MachineRun, IndexedShotReadsBackExactly) {
    fs::path dir = scratch("indexed");
    std::string shot_path = (dir / "out.png").string();
    auto run = run_program(probe("mode:13 reg:1,63,0,0 reg:2,0,63,0 reg:3,0,0,63 reg:4,1,2,62 "
                                 "pixel:0,0,1 pixel:319,0,2 pixel:0,199,3 pixel:319,199,4 "
                                 "pixel:160,100,255"),
                           headless({{"VPC_SHOT", shot_path}}));
    ASSERT_EQ(run.exit_code, 0);
    Shot shot = read_shot(shot_path);
    ASSERT_EQ(shot.width, 320);
    ASSERT_EQ(shot.height, 200);
    ASSERT_TRUE(shot.indexed);
    ASSERT_EQ(shot.palette.size(), 768u);
    EXPECT_EQ(shot.at(0, 0), 1);
    EXPECT_EQ(shot.at(319, 0), 2);
    EXPECT_EQ(shot.at(0, 199), 3);
    EXPECT_EQ(shot.at(319, 199), 4);
    EXPECT_EQ(shot.at(160, 100), 255);
    EXPECT_EQ(std::count(shot.pixels.begin(), shot.pixels.end(), 0), 64000 - 5);
    // Loaded registers, 6-bit levels on 8 bits; the rest is the VGA default.
    const std::pair<int, std::array<std::uint8_t, 3>> colours[] = {
        {1, {255, 0, 0}},      {2, {0, 255, 0}},     {3, {0, 0, 255}},      {4, {4, 8, 251}},
        {0, {0, 0, 0}},        {7, {170, 170, 170}}, {15, {255, 255, 255}}, {6, {170, 85, 0}},
        {31, {255, 255, 255}}, {32, {0, 0, 255}},    {40, {255, 0, 0}},     {104, {0, 0, 113}},
        {255, {0, 0, 0}}};
    for (const auto& [index, rgb] : colours) EXPECT_EQ(colour(shot, index), rgb) << index;
}

TEST(MachineRun, TextConsoleShowsOnTheTextScreenAndScrolls) {
    fs::path dir = scratch("text");
    std::string steps;
    for (int i = 0; i < 30; ++i) steps += " print:line" + std::to_string(i);
    steps += " run:\"printf 'ab\\bX\\rZ\\n'\"";
    auto run = run_program(probe(steps), headless({{"VPC_SHOT", (dir / "t.png").string()}}));
    ASSERT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.output.starts_with("line0\nline1\n")) << run.output;
    Shot shot = read_shot((dir / "t.png").string());
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 400);
    std::vector<std::string> lines = kitty_test::shot_text(shot);
    // 32 lines went by and the cursor waits on the last row: 8 scrolled away.
    EXPECT_EQ(lines[0], "line8");
    EXPECT_EQ(lines[21], "line29");
    EXPECT_EQ(lines[22], "ZX"); // CR and backspace move the cursor back
    EXPECT_EQ(lines[23], "status 0");
    EXPECT_EQ(lines[24], "");
}

TEST(MachineRun, ConsoleKeepsTheOrderOfBothStreams) {
    fs::path dir = scratch("order");
    std::string shot_path = (dir / "o.png").string();
    auto run = run_program(probe("print:one error:two print:three run:'echo four >&2' error:five"),
                           headless({{"VPC_SHOT", shot_path}}));
    ASSERT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, "one\ntwo\nthree\nfour\nstatus 0\nfive\n");
    std::vector<std::string> lines = kitty_test::shot_text(read_shot(shot_path));
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7),
              (std::vector<std::string>{"one", "two", "three", "four", "status 0", "five", ""}));
}

TEST(MachineRun, LastWordsOfACrashReachTheTerminal) {
    auto run = run_program(probe("print:before abort:dying"), headless());
    // Killed by its signal (the shell reports that as 128 + the signal).
    EXPECT_TRUE(run.exit_code == -1 || run.exit_code == 128 + SIGABRT) << run.exit_code;
    EXPECT_EQ(run.output, "before\ndying");
}

TEST(MachineRun, SanitizerReportsReachTheTerminal) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "only the sanitizer build reports";
#endif
    // UBSan writes its report to standard error, the console pipe; ASan to
    // the terminal. Both come after what the program printed, in a program
    // run alone and in one started by another.
    struct ReportCase {
        const char* steps;
        int exit_code;
        const char* before;
        const char* report;
    };
    const ReportCase cases[] = {
        {"print:hi overflow:1", 1, "hi\nadding\n", "runtime error: signed integer overflow"},
        {"print:hi run:'vpc_probe overflow:1' print:after", 0, "hi\nadding\n",
         "runtime error: signed integer overflow"},
        {"print:hi outside:4", 1, "hi\nreading\n", "ERROR: AddressSanitizer: heap-buffer-overflow"},
    };
    for (const ReportCase& c : cases) {
        auto run = run_program(probe(c.steps), headless());
        const std::string all = run.output + run.errors;
        EXPECT_EQ(run.exit_code, c.exit_code) << c.steps;
        EXPECT_TRUE(run.output.starts_with(c.before)) << c.steps << ": " << run.output;
        EXPECT_NE(all.find(c.report), std::string::npos) << c.steps << ": " << all;
    }
}

TEST(MachineRun, ConsoleWritesOverThePictureInGraphicsMode) {
    fs::path dir = scratch("graphics_text");
    std::string shot_path = (dir / "g.png").string();
    auto run = run_program(probe("mode:13 fill:9 print:Hi"), headless({{"VPC_SHOT", shot_path}}));
    ASSERT_EQ(run.exit_code, 0);
    Shot shot = read_shot(shot_path);
    ASSERT_EQ(shot.width, 320);
    EXPECT_EQ(kitty_test::cell_char(shot, 0, 0, 1, 0), 'H');
    EXPECT_EQ(kitty_test::cell_char(shot, 8, 0, 1, 0), 'i');
    EXPECT_EQ(shot.at(1, 1), 15); // ink of the H
    EXPECT_EQ(shot.at(7, 1), 0);  // the cell's paper
    EXPECT_EQ(shot.at(16, 0), 9); // the picture beyond the text
    EXPECT_EQ(shot.at(0, 8), 9);  // the line feed wrote nothing
}

TEST(MachineRun, ChildProgramSharesScreenKeyboardAndConsole) {
    fs::path dir = scratch("child");
    std::string shot_path = (dir / "final.png").string();
    // The child is found beside the parent, not on the search path; it
    // draws, reads the key typed before it started and prints. Then the
    // parent lists the directory: the child wrote no shot of its own.
    auto run = run_program(probe("mode:13 reg:200,63,0,0 "
                                 "run:'vpc_probe fill:9 pixel:100,100,200 print:child waiting' "
                                 "waiting run:ls"),
                           headless({{"VPC_SHOT", shot_path}, {"VPC_SCRIPT", "x"}}), dir.string());
    ASSERT_EQ(run.exit_code, 0) << run.output << run.errors;
    EXPECT_EQ(run.output, "child\nwaiting 1\nstatus 0\nwaiting 0\nstatus 0\n");
    Shot shot = read_shot(shot_path);
    ASSERT_EQ(shot.width, 320);
    EXPECT_EQ(shot.at(100, 100), 200);
    EXPECT_EQ(shot.at(319, 199), 9);
    EXPECT_EQ(colour(shot, 200), (std::array<std::uint8_t, 3>{255, 0, 0}));
    EXPECT_EQ(kitty_test::cell_char(shot, 0, 0, 1, 0), 'c'); // the child's print, on screen
}

TEST(MachineRun, PicviewIsAlwaysTheOneBuiltBesideUs) {
    fs::path dir = scratch("picview");
    fs::path impostor = dir / "picview";
    std::ofstream(impostor) << "#!/bin/sh\necho WRONG\n";
    fs::permissions(impostor, fs::perms::owner_all);
    std::string path = dir.string() + ":" + std::getenv("PATH");
    auto run =
        run_program(probe("run:'picview print:ours'"), headless({{"PATH", path}}), dir.string());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, "ours\nstatus 0\n");
}

TEST(MachineRun, CommandInterpreterComesFromComspec) {
    fs::path dir = scratch("comspec");
    fs::path shell = dir / "shell";
    std::ofstream(shell) << "#!/bin/sh\necho interpreter \"$1\"\nexec /bin/sh \"$@\"\n";
    fs::permissions(shell, fs::perms::owner_all);
    auto run = run_program(probe("run:'exit 3' run:'vpc_probe exit:4'"),
                           headless({{"COMSPEC", shell.string()}}));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, "interpreter -c\nstatus 3\ninterpreter -c\nstatus 4\n");
}

TEST(MachineRun, AnInterpreterThatCannotRunIsNamed) {
    fs::path missing = scratch("comspec-missing") / "COMMAND.COM";
    auto run = run_program(probe("run:'picview x.pcx'"), headless({{"COMSPEC", missing.string()}}));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, "status 127\n");
    EXPECT_EQ(run.errors, "vpc: " + missing.string() + ": No such file or directory\n");
}

TEST(MachineRun, TimeLimitEndsAProgramThatWaitsForever) {
    const std::pair<const char*, const char*> cases[] = {
        {"print:before forever", "before\n"},
        {"run:'vpc_probe forever'", ""}, // the child stops, and so does its parent
    };
    for (const auto& [steps, output] : cases) {
        auto run = run_program(probe(steps), headless({{"VPC_LIMIT_MS", "250"}}));
        EXPECT_EQ(run.exit_code, 124) << steps;
        EXPECT_EQ(run.output, output) << steps;
        EXPECT_EQ(run.errors, "vpc: machine time limit of 250 ms reached\n") << steps;
    }
}

// Whether process pid exists and has not ended (a zombie waits only for
// whoever reaps orphans).
bool running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const std::size_t end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() && line[end + 2] != 'Z';
}

TEST(MachineRun, AChildStuckOutsideTheMachineEndsAtTheLimit) {
    // The child never makes another machine call; headless time moves on to
    // the limit all the same, and the child (run straight or by a shell that
    // waits for it) is gone with its parent.
    for (const char* steps : {"print:before run:'vpc_probe stuck' print:after",
                              "print:before run:'vpc_probe stuck; true' print:after"}) {
        const auto start = std::chrono::steady_clock::now();
        // Should it hang, timeout ends it with 137, not the limit's 124.
        auto run =
            run_program("timeout -s KILL 20 " + probe(steps), headless({{"VPC_LIMIT_MS", "250"}}));
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(run.exit_code, 124) << steps;
        EXPECT_EQ(run.errors, "vpc: machine time limit of 250 ms reached\n") << steps;
        ASSERT_TRUE(run.output.starts_with("before\npid ")) << run.output;
        EXPECT_EQ(run.output.find("after"), std::string::npos) << steps;
        EXPECT_LT(took, std::chrono::seconds(10)) << steps;
        const pid_t pid = std::stoi(run.output.substr(11));
        for (int i = 0; i < 100 && running(pid); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(running(pid)) << steps << ": the stuck child is still there";
    }
}

TEST(MachineRun, AChildPrintingForeverEndsAtTheLimit) {
    // The child floods the console faster than it can be drained; the run
    // still ends at the limit, and the screen shows the last lines that
    // reached the terminal (whose last 30 lines are kept here).
    fs::path dir = scratch("flood");
    const std::string shot_path = (dir / "flood.png").string();
    auto run = run_program("(timeout -s KILL 20 " + probe("print:before run:'seq 1 999999999'") +
                               "; echo \"exit $?\" >&2) | tail -n 30",
                           headless({{"VPC_LIMIT_MS", "3000"}, {"VPC_SHOT", shot_path}}));
    EXPECT_EQ(run.errors, "vpc: machine time limit of 3000 ms reached\nexit 124\n");
    std::vector<std::string> tail;
    for (std::size_t at = 0; at <= run.output.size();) {
        const std::size_t end = std::min(run.output.find('\n', at), run.output.size());
        tail.push_back(run.output.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_GE(tail.size(), 25u) << run.output;
    const std::vector<std::string> last(tail.end() - 25, tail.end());
    EXPECT_EQ(kitty_test::shot_text(read_shot(shot_path)), last);
    for (int row = 1; row < 24; ++row) // nothing left out between them
        EXPECT_EQ(std::stol(last[row]), std::stol(last[row - 1]) + 1) << last[row];
}

TEST(MachineRun, BadScriptTokensStopTheRun) {
    // Pauses past the clock's 2^32 ticks (235902801000 ms) too, alone or added up.
    for (const char* script : {"Enter Foo", "+x", "+5ms", "shot:", "F11", "+9300000000000",
                               "+99999999999999999999", "+200000000000 a +200000000000"}) {
        auto run = run_program(probe("print:ran"), headless({{"VPC_SCRIPT", script}}));
        EXPECT_EQ(run.exit_code, 2) << script;
        EXPECT_EQ(run.output, "") << script;
        EXPECT_NE(run.errors.find("VPC_SCRIPT"), std::string::npos) << script;
    }
}

TEST(MachineRun, TimeLimitsPastTheClockAreRefused) {
    for (const char* limit : {"235902801001", "9300000000000", "-1", "99999999999999999999"}) {
        auto run = run_program(probe("print:ran"), headless({{"VPC_LIMIT_MS", limit}}));
        EXPECT_EQ(run.exit_code, 2) << limit;
        EXPECT_EQ(run.output, "") << limit;
        EXPECT_NE(run.errors.find("VPC_LIMIT_MS"), std::string::npos) << limit;
    }
}

TEST(MachineRun, OutputsThatCannotBeWrittenAreErrors) {
    fs::path dir = scratch("outputs");
    struct OutputCase {
        const char* steps;
        Settings settings;
        int exit_code;
        const char* output; // what the program printed: "" when refused at the start
        std::string error;
    };
    const std::string missing = (dir / "missing" / "x").string();
    const OutputCase cases[] = {
        {"print:ran",
         {{"VPC_WAV", missing + ".wav"}},
         2,
         "",
         "vpc: VPC_WAV=" + missing + ".wav: No such file or directory\n"},
        {"print:ran",
         {{"VPC_WAV", dir.string()}},
         2,
         "",
         "vpc: VPC_WAV=" + dir.string() + ": Is a directory\n"},
        {"print:ran",
         {{"VPC_WAV", "/dev/full"}},
         2,
         "ran\n",
         "vpc: VPC_WAV=/dev/full: No space left on device\n"},
        {"print:ran",
         {{"VPC_WAV", (dir / "long.wav").string()}, {"VPC_LIMIT_MS", "0"}},
         2,
         "",
         "vpc: VPC_WAV=" + (dir / "long.wav").string() +
             " holds at most 44739242 ms (12 h 25 min); set VPC_LIMIT_MS to that or less\n"},
        {"print:ran",
         {{"VPC_SHOT", "/dev/full"}},
         2,
         "ran\n",
         "vpc: cannot write shot /dev/full: No space left on device\n"},
        {"print:ran",
         {{"VPC_SHOT", missing + ".png"}},
         2,
         "ran\n",
         "vpc: cannot write shot " + missing + ".png: No such file or directory\n"},
        {"wait:100 print:ran",
         {{"VPC_SCRIPT", "+10 shot:" + missing + ".png"}},
         2,
         "ran\n",
         "vpc: cannot write shot " + missing + ".png: No such file or directory\n"},
        // The child took the script's shot: the first program answers for it.
        {"run:'vpc_probe wait:100' print:ran",
         {{"VPC_SCRIPT", "+10 shot:/dev/full"}},
         2,
         "status 2\nran\n",
         "vpc: cannot write shot /dev/full: No space left on device\n"},
        // A program that failed already keeps its own code.
        {"exit:5",
         {{"VPC_SHOT", "/dev/full"}},
         5,
         "",
         "vpc: cannot write shot /dev/full: No space left on device\n"},
    };
    for (const OutputCase& c : cases) {
        auto run = run_program(probe(c.steps), headless(c.settings), dir.string());
        EXPECT_EQ(run.exit_code, c.exit_code) << c.steps << " " << c.error;
        EXPECT_EQ(run.output, c.output) << c.error;
        EXPECT_EQ(run.errors, c.error);
    }
}

TEST(MachineRun, OnlyTheUserReachesTheMachineAndScribblesDoNoHarm) {
    fs::path dir = scratch("scribble");
    std::string shot_path = (dir / "s.png").string();
    // The block's mode, seen by a program the machine started; then another
    // program scribbles over its indices and the machine goes on: keys, the
    // console on the screen, the script (now at its end) and a tone.
    auto run = run_program(probe("run:'stat -L -c %a /proc/self/fd/$VPC_MACHINE_FD' "
                                 "run:vpc_scribble waiting print:on tone:440,10 wait:100"),
                           headless({{"VPC_SCRIPT", "+50 a +50 shot:never.png"},
                                     {"VPC_SHOT", shot_path},
                                     {"VPC_WAV", (dir / "s.wav").string()}}),
                           dir.string());
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_TRUE(run.output.starts_with("600\nstatus 0\nscribbled\nstatus 0\nwaiting "))
        << run.output;
    EXPECT_TRUE(run.output.ends_with("on\n")) << run.output;
    const std::vector<std::string> lines = kitty_test::shot_text(read_shot(shot_path));
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[23], "on"); // the cursor was put on the last row
    EXPECT_FALSE(fs::exists(dir / "never.png"));
}

TEST(MachineRun, AScribblerOverEveryFieldBreaksNothing) {
    // Another program writes every index, count, cursor and time of the
    // block for a few seconds (KITTY_SCRIBBLE_SECONDS), while the program
    // and one it starts make every kind of machine call with a script, a
    // recording and shots. Nothing may read out of bounds or overflow (the
    // sanitizer build stops at its first report), and the run goes on until
    // the scribbler's last write, the clock far past the limit, ends it there.
    const char* asked = std::getenv("KITTY_SCRIBBLE_SECONDS");
    const int seconds = asked ? std::atoi(asked) : 3;
    fs::path dir = scratch("scribble_all");
    std::string script;
    for (int i = 0; i < 300; ++i) script += "+7 " + std::string(i % 2 ? "a" : "Enter") + " ";
    for (int i = 0; i < 5; ++i) script += "+100 shot:s" + std::to_string(i) + ".png ";
    const std::string part = std::to_string(seconds * 300);
    auto run =
        run_program("timeout -s KILL " + std::to_string(seconds + 60) + " " +
                        probe("run:'vpc_scribble " + std::to_string(seconds) + " &' churn:" + part +
                              " run:'vpc_probe churn:" + part + "' churn:0"),
                    headless({{"VPC_LIMIT_MS", "120000"},
                              {"VPC_SCRIPT", script},
                              {"VPC_WAV", (dir / "s.wav").string()},
                              {"VPC_SHOT", (dir / "end.png").string()}}),
                    dir.string());
    const std::string errors = run.errors.substr(0, 2000);
    EXPECT_EQ(run.exit_code, 124) << errors;
    EXPECT_EQ(run.errors.find("runtime error"), std::string::npos) << errors;
    EXPECT_EQ(run.errors.find("Sanitizer"), std::string::npos) << errors;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos);
}

TEST(MachineRun, SameInputsGiveTheSameRunByteForByte) {
    std::string results[2];
    for (std::string& result : results) {
        fs::path dir = scratch("same");
        Settings settings = headless({{"VPC_EPOCH", "86400"},
                                      {"VPC_SCRIPT", "+300 a shot:mid.png +700 b"},
                                      {"VPC_SHOT", "end.png"},
                                      {"VPC_WAV", "end.wav"}});
        auto run = run_program(probe("clock mode:13 keys:1 ticks:200 tone:440,30 "
                                     "run:'vpc_probe fill:5 tone:880,20 keys:1' clock"),
                               settings, dir.string());
        ASSERT_EQ(run.exit_code, 0);
        result = run.output;
        for (const char* file : {"mid.png", "end.png", "end.wav"}) {
            std::ifstream in(dir / file, std::ios::binary);
            ASSERT_TRUE(in) << file;
            result += std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    EXPECT_TRUE(results[0].starts_with(
        "clock 86400\nkey 1E61\nticks 4\nkey 3062\nstatus 0\nclock 86401\n\x89PNG"));
    EXPECT_EQ(results[0], results[1]);
}

} // namespace
