// The picture viewer: puts one PCX picture on the screen in mode 13h and
// ends, leaving it there for whoever runs next.
#include "picview/pcx.h"
#include "platform/vpc.h"

#include <cstdio>
#include <string>

namespace {

// Exit statuses in the shell's sense: 0 only when the picture is on the screen,
// so that a script running the viewer can tell a failure from a success.
constexpr int status_shown = 0;
constexpr int status_bad_file = 1;
constexpr int status_usage = 2;

} // namespace

int main(int argc, char** argv) {
    // Run alone in a window, the window says which viewer and which file.
    const std::string title = argc == 2 ? std::string("picview - ") + argv[1] : "picview";
    vpc::power_on(true, title.c_str());
    int status = status_usage;
    if (argc != 2) {
        std::printf("Error: PICVIEW has the following command syntax\n");
        std::printf("       PICVIEW file.pcx\n");
    } else {
        status = show_pcx(argv[1]) == 1 ? status_shown : status_bad_file;
    }
    std::fflush(stdout);
    vpc::exit_program(status);
}
