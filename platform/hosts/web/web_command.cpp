// The browser's command interpreter. A page has no processes, so the programs
// are linked into one module and a command runs its program as a call on this
// same machine (same screen, colour registers and keyboard). The program runs
// on a stack of its own, so that its exit, from however deep, ends only it:
// the interpreter switches back and never resumes that stack.
#include "platform/hosts/web/web_host.h"
#include "platform/machine.h"
#include "platform/vpc.h"

#include <emscripten/fiber.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// The viewer's entry point, linked into the module under this name.
int picview_main(int argc, char** argv);

namespace vpc {
namespace {

using Entry = int (*)(int, char**);

struct Program {
    std::string_view name;
    Entry entry;
};
constexpr std::array<Program, 1> programs{{{"picview", picview_main}}};

constexpr int status_not_found = 127; // as the shell reports a program it cannot find
constexpr std::size_t c_stack_bytes = 512 * 1024;
constexpr std::size_t asyncify_stack_bytes = 256 * 1024;

struct InnerRun {
    Entry entry = nullptr;
    std::vector<std::string> words;
    std::vector<char*> argv;
    int status = 0;
    emscripten_fiber_t caller{}, program{};
    std::vector<unsigned char> caller_unwind, program_stack, program_unwind;
};
InnerRun* running = nullptr; // the program running now, if any (never nested)

std::vector<std::string> split_words(std::string_view line) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (pos < line.size()) {
        if (line[pos] == ' ' || line[pos] == '\t') {
            ++pos;
            continue;
        }
        std::size_t end = line.find_first_of(" \t", pos);
        if (end == std::string_view::npos) end = line.size();
        words.emplace_back(line.substr(pos, end - pos));
        pos = end;
    }
    return words;
}

// DOS names ignore case and may carry their extension.
bool names_program(std::string word, std::string_view name) {
    for (char& c : word)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (word.size() > 4 && word.ends_with(".exe")) word.resize(word.size() - 4);
    return word == name;
}

void start_program(void* arg) {
    auto* run = static_cast<InnerRun*>(arg);
    const int status = run->entry(static_cast<int>(run->words.size()), run->argv.data());
    detail::end_inner_program(status); // a return from main is an exit too
}

} // namespace

void detail::end_inner_program(int code) {
    if (!running) return;
    InnerRun* run = running;
    run->status = code;
    std::fflush(nullptr);
    emscripten_fiber_swap(&run->program, &run->caller);
    std::abort(); // the finished program's stack is never resumed
}

int run_command(const char* command_line) {
    detail::machine_call();
    detail::console_drain();
    std::vector<std::string> words = split_words(command_line ? command_line : "");
    if (words.empty()) return 0;
    Entry entry = nullptr;
    for (const Program& p : programs)
        if (names_program(words[0], p.name)) entry = p.entry;
    if (!entry) {
        std::fprintf(stderr, "%s: not found\n", words[0].c_str());
        detail::console_drain();
        web_command_done(command_line, status_not_found);
        return status_not_found;
    }
    if (running) return -1; // the programs here start no others

    InnerRun run;
    run.entry = entry;
    run.words = std::move(words);
    for (std::string& w : run.words) run.argv.push_back(w.data());
    run.argv.push_back(nullptr);
    run.caller_unwind.resize(asyncify_stack_bytes);
    run.program_stack.resize(c_stack_bytes);
    run.program_unwind.resize(asyncify_stack_bytes);
    emscripten_fiber_init_from_current_context(&run.caller, run.caller_unwind.data(),
                                               run.caller_unwind.size());
    emscripten_fiber_init(&run.program, start_program, &run, run.program_stack.data(),
                          run.program_stack.size(), run.program_unwind.data(),
                          run.program_unwind.size());
    running = &run;
    emscripten_fiber_swap(&run.caller, &run.program);
    running = nullptr;
    detail::console_drain();
    detail::machine_call(); // the ticks the program's run took come now
    web_command_done(command_line, run.status);
    return run.status;
}

} // namespace vpc
