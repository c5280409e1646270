// The game's entry point: the machine first, then the start-up and the menu.
// The program never returns from here: it ends through shutdown.
#include "game/flow/flow.h"
#include "platform/vpc.h"

int main() {
    vpc::power_on();
    start_up();
    menu_loop();
}
