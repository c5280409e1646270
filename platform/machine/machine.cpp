// Power on, join, service and exit: the life of the machine in one process.
#include "platform/machine.h"
#include "platform/settings.h"
#include "platform/time_base.h"
#include "platform/vpc.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vpc::detail {
namespace {

MachineState* state = nullptr;
int the_machine_fd = -1;
std::unique_ptr<Host> the_host;
bool is_first = false;
bool closed = false;
bool servicing = false; // a tick handler that makes machine calls must not recurse
int code_on_close = 0;

Settings the_settings; // in the first program: the machine's settings
// What the machine was made with, copied out of the shared block once at
// power on (another program could write the block later) and brought into
// range: only these copies are used.
std::int64_t the_limit_ns = 0;
std::int64_t the_epoch_seconds = 0;

constexpr int exit_code_limit = 124; // as timeout(1) reports a run it stopped
constexpr int exit_code_output = 2;  // as for the machine's other failures
bool own_output_failed = false;

std::int64_t monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t{ts.tv_sec} * ns_per_second + ts.tv_nsec;
}

// Joins the machine named in the environment; false if there is none (or the
// descriptor is not a machine, e.g. a stale setting), so we make our own.
bool join_machine() {
    const char* text = std::getenv(machine_fd_variable);
    if (!text) return false;
    int fd = std::atoi(text);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size != static_cast<off_t>(sizeof(MachineState)))
        return false;
    void* p = mmap(nullptr, sizeof(MachineState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) return false;
    auto* m = static_cast<MachineState*>(p);
    if (m->magic != machine_magic) {
        munmap(p, sizeof(MachineState));
        return false;
    }
    fcntl(fd, F_SETFD, FD_CLOEXEC); // only programs we start get it (run_command)
    the_machine_fd = fd;
    state = m;
    return true;
}

void create_machine() {
    the_settings = read_settings();
    // An anonymous memory file: private to this user, and gone with the last
    // process that maps it, crash or not.
    int fd = memfd_create("vpc-machine", MFD_CLOEXEC);
    // Only our own programs open it; the memory file comes with mode 0777.
    if (fd < 0 || fchmod(fd, 0600) != 0 || ftruncate(fd, sizeof(MachineState)) != 0) {
        std::perror("vpc: machine memory");
        std::_Exit(2);
    }
    void* p = mmap(nullptr, sizeof(MachineState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        std::perror("vpc: machine memory");
        std::_Exit(2);
    }
    // A new memory file reads as zeros, and zero is every field's start value:
    // default initialisation sets only what has a constructor and leaves the
    // 1.2 MB untouched, so a program that uses little of it starts without
    // faulting all of it in (over half of a headless viewer's start-up).
    state = new (p) MachineState;
    MachineState& m = *state;
    m.magic = machine_magic;
    m.owner_pid = getpid();
    m.host_kind = the_settings.host;
    m.fm_present = the_settings.fm;
    m.real_clock_origin_ns = monotonic_ns();
    m.epoch_seconds = the_settings.epoch_seconds;
    m.limit_ns = the_settings.limit_ms * ns_per_ms;
    m.terminal_out_fd = -1;
    m.terminal_err_fd = -1;
    reset_video(m);
    // The script drives either host: in the window its times are real time.
    if (the_settings.has_script) {
        std::string error;
        if (!parse_script(m, the_settings.script, error)) {
            std::fprintf(stderr, "vpc: VPC_SCRIPT: %s\n", error.c_str());
            std::_Exit(2);
        }
    }
    // Children find the machine by this number (CLOEXEC is cleared in the child).
    std::string number = std::to_string(fd);
    setenv(machine_fd_variable, number.c_str(), 1);
    the_machine_fd = fd;
    is_first = true;
}

void write_final_shot() {
    if (!is_first) return;
    if (!the_settings.shot_path.empty()) write_shot(*state, the_settings.shot_path);
}

// Closes down once; returns the code to end with: code, or 2 for a run that
// should have ended with 0 but lost an output (the first program answers for
// the whole machine's, a program it started for its own).
int close_down(int code) {
    if (closed || !state) return code;
    closed = true;
    // What was printed so far is shown, and nothing after it: the final shot
    // and the terminal agree, even with a program left printing behind us.
    console_close();
    write_final_shot();
    if (the_host) the_host->close(code);
    const bool lost = is_first ? state->output_failed.load() != 0 : own_output_failed;
    return code == 0 && lost ? exit_code_output : code;
}

void at_exit() {
    // The program returned from main or called exit; only a lost output
    // changes how it ends.
    if (close_down(0) != 0) {
        std::fflush(nullptr);
        std::_Exit(exit_code_output);
    }
}

} // namespace

MachineState& machine() {
    return *state;
}
Host& host() {
    return *the_host;
}
bool first_program() {
    return is_first;
}
int machine_fd() {
    return the_machine_fd;
}
const Settings& settings() {
    return the_settings;
}
int close_code() {
    return code_on_close;
}
std::int64_t limit_ns() {
    return the_limit_ns;
}
std::int64_t epoch_seconds() {
    return the_epoch_seconds;
}

void service() {
    if (servicing || closed) return;
    servicing = true;
    MachineState& m = *state;
    std::int64_t now = the_host->now_ns();
    while (const std::optional<NextScriptEvent> next = next_script_event(m)) {
        const ScriptEvent& event = next->event;
        if (event.time_ns > now) break;
        script_event_done(m, next->index);
        if (event.kind == ScriptKind::key) {
            push_key(m, event.key_word);
        } else if (event.kind == ScriptKind::shot) {
            console_drain(); // the shot shows what was printed before it
            write_shot(m, script_shot_name(m, event));
        } // any other kind was scribbled over: dropped
    }
    deliver_due_ticks(now);
    servicing = false;
    if (the_limit_ns > 0 && the_host->now_ns() >= the_limit_ns) stop_at_limit();
}

void stop_at_limit() {
    std::string line =
        "vpc: machine time limit of " + std::to_string(the_limit_ns / ns_per_ms) + " ms reached\n";
    console_drain();
    // A child that stopped at the limit said so already; its parent, past
    // the limit too, stops quietly.
    if (state->limit_reported.exchange(1) == 0) terminal_error(line);
    close_down(exit_code_limit);
    std::fflush(nullptr);
    std::_Exit(exit_code_limit);
}

void output_failed(const std::string& what, const std::string& reason) {
    terminal_error("vpc: " + what + ": " + reason + "\n");
    own_output_failed = true;
    state->output_failed = 1;
}

void machine_call() {
    if (!state) {
        std::fputs("vpc: a machine call before power_on\n", stderr);
        std::abort();
    }
    the_host->on_call();
    service();
}

std::int64_t next_event_ns() {
    MachineState& m = *state;
    std::int64_t next = next_tick_ns();
    if (const std::optional<NextScriptEvent> event = next_script_event(m))
        next = std::min(next, event->event.time_ns);
    if (the_limit_ns > 0) next = std::min(next, the_limit_ns);
    return next;
}

void idle_until(std::int64_t deadline_ns) {
    console_drain();
    the_host->idle_until(std::min(deadline_ns, next_event_ns()));
    service();
}

} // namespace vpc::detail

namespace vpc {

using namespace detail;

void power_on(bool keep_screen_at_exit, const char* window_title) {
    if (state) return;
    bool joined = join_machine();
    if (!joined) create_machine();
    // A program started by another dies with its parent (the interpreter),
    // so a run stopped at its limit leaves nothing behind.
    if (joined) prctl(PR_SET_PDEATHSIG, SIGKILL);
    MachineState& m = *state;
    the_limit_ns = std::clamp<std::int64_t>(read_once(m.limit_ns), 0, max_machine_ms * ns_per_ms);
    // Far enough from the ends that the calendar never overflows.
    constexpr std::int64_t calendar_bound = std::int64_t{1} << 62;
    the_epoch_seconds = std::clamp(read_once(m.epoch_seconds), -calendar_bound, calendar_bound);
    console_start();
    if (m.host_kind == HostKind::headless)
        the_host = joined ? make_headless_joined_host(m) : make_headless_host(m);
    else
        the_host = joined ? make_window_joined_host(m)
                          : make_window_host(m, keep_screen_at_exit, window_title);
    start_ticks(the_host->now_ns());
    std::atexit(at_exit);
}

void set_close_code(int code) {
    code_on_close = code;
}

void exit_program(int code) {
    end_inner_program(code);
    code = close_down(code);
    std::fflush(nullptr);
    std::exit(code);
}

} // namespace vpc
