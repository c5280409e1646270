// Loads the window host, which is a module of its own (vpc_window.so) so that
// only a program that makes a window maps SDL and everything under it: a
// headless run or a program joined to another's machine starts without them.
// The module calls back into the program's own machine (the programs export
// their symbols to it).
#include "platform/host.h"
#include "platform/machine.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#ifndef VPC_WINDOW_MODULE_FROM_BIN
#define VPC_WINDOW_MODULE_FROM_BIN ""
#endif
#ifndef VPC_WINDOW_MODULE_BUILT
#define VPC_WINDOW_MODULE_BUILT ""
#endif

namespace vpc {
namespace {

constexpr const char* module_name = "vpc_window.so";
using MakeHost = Host* (*)(MachineState*, bool, const char*);

std::string program_directory() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    const std::string exe(path, static_cast<std::size_t>(n));
    return exe.substr(0, exe.rfind('/'));
}

// Where the module may be, in order: beside the program (the game's folder,
// installed or built), where an installed viewer on the PATH finds the
// game's folder, and where this build made it.
std::vector<std::string> module_places() {
    const std::string dir = program_directory();
    std::vector<std::string> places = {dir + "/" + module_name};
    if (*VPC_WINDOW_MODULE_FROM_BIN)
        places.push_back(dir + "/" + VPC_WINDOW_MODULE_FROM_BIN + "/" + module_name);
    if (*VPC_WINDOW_MODULE_BUILT) places.emplace_back(VPC_WINDOW_MODULE_BUILT);
    return places;
}

} // namespace

std::unique_ptr<Host> make_window_host(MachineState& machine, bool keep_screen_at_exit,
                                       const char* title) {
    std::string why;
    for (const std::string& place : module_places()) {
        if (access(place.c_str(), F_OK) != 0) continue;
        // Never closed: the host lives until the program ends.
        void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            why = dlerror();
            break;
        }
        auto make = reinterpret_cast<MakeHost>(dlsym(module, "vpc_window_make_host"));
        if (!make) {
            why = place + ": no window host in it";
            break;
        }
        return std::unique_ptr<Host>(make(&machine, keep_screen_at_exit, title));
    }
    if (why.empty()) why = std::string(module_name) + " not found beside the program";
    detail::terminal_error("vpc: no window: " + why + "\n");
    std::_Exit(2);
}

} // namespace vpc
