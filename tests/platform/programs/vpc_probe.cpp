// A test program for the machine: runs the steps given as arguments, in
// order, using nothing but the machine's face, and prints what it sees.
//   print:TEXT        print TEXT and a line break
//   error:TEXT        print TEXT and a line break on the error output
//   mode:13|mode:3    set the video mode
//   fill:C            fill the 320x200 screen with colour C
//   pixel:X,Y,C       one pixel
//   draw:C,MS         fill the screen with colour C one row at a time, busy for
//                     MS ms of real time in all, with a machine call (no wait)
//                     after each row
//   flip:N,MS         N times: draw colour 1, then 2, ..., in MS ms, then wait MS ms
//   reg:N,R,G,B       one colour register
//   keys:N            read N keys, printing each key word in hex
//   poll:N            poll key_waiting until N keys were read
//   waiting           read every key already waiting, then print how many there were
//   wait:MS           wait MS ms
//   ticks:MS          count user ticks over a wait of MS ms and print the count
//   hook              install the tick counter (until the end)
//   count             print the ticks counted so far
//   held:MS           hold the ticks off over a wait of MS ms, print the count
//                     before and after letting them come again
//   spin:N,DO         poll key_waiting until N ticks have come, doing DO
//                     between polls (none, port, same or new pixel), then
//                     print how many polls found nothing
//   clock             print the calendar time
//   run:LINE          run LINE through the command interpreter, print its status
//   tone:HZ,MS        sound the speaker for MS ms
//   fmdetect          the FM card detection test; prints "fm 1" or "fm 0"
//   churn:MS          every kind of machine call (print, keys, FM ports, speaker,
//                     video, calendar, mode, wait) in a loop for MS ms of real time
//                     (0: until the run is stopped)
//   forever           wait for a key that never comes, again and again
//   stuck             print the process id, then wait forever outside the machine
//   outside:N         print "reading", then read element N of a 4-element heap
//                     array (past its end the sanitizer build reports it)
//   abort:TEXT        print TEXT without a line break, then abort
//   overflow:N        print "adding", then add N to INT_MAX (undefined: the
//                     sanitizer build reports it and stops)
//   mapped:NAME       print "mapped NAME yes" if a library whose file name holds
//                     NAME is mapped into this process, else "mapped NAME no"
//   exit:N            end with code N (the default end is code 0)
#include "platform/vpc.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

volatile unsigned tick_count = 0;
void count_tick() {
    tick_count = tick_count + 1;
}

int number(const std::string& s, std::size_t& pos) {
    std::size_t used = 0;
    int value = std::stoi(s.substr(pos), &used, 0);
    pos += used + 1; // skip the comma
    return value;
}

void fm_write(std::uint8_t reg, std::uint8_t value) {
    vpc::port_out(vpc::fm_card_base + 8, reg);
    vpc::port_out(vpc::fm_card_base + 9, value);
}

void draw(int colour, int ms) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    auto video = vpc::video_window();
    for (int y = 0; y < vpc::screen_height; ++y) {
        for (int x = 0; x < vpc::screen_width; ++x)
            video[static_cast<std::uint16_t>(y * vpc::screen_width + x)] =
                static_cast<std::uint8_t>(colour);
        const auto row_done =
            start + std::chrono::microseconds(1000LL * ms * (y + 1) / vpc::screen_height);
        while (clock::now() < row_done) {
        }
        vpc::port_in(0x201); // the game port: nothing there, only the call
    }
}

bool fm_detect() {
    fm_write(0x04, 0x60); // reset both timers
    fm_write(0x04, 0x80); // reset the flags
    std::uint8_t before = vpc::port_in(vpc::fm_card_base + 8);
    fm_write(0x02, 0xFF); // timer 1 at its shortest count
    fm_write(0x04, 0x21); // start timer 1
    for (int i = 0; i < 200; ++i) vpc::port_in(vpc::fm_card_base + 8); // wait > 80 us
    std::uint8_t after = vpc::port_in(vpc::fm_card_base + 8);
    fm_write(0x04, 0x60);
    fm_write(0x04, 0x80);
    return (before & 0xE0) == 0 && (after & 0xE0) == 0xC0;
}

void step(const std::string& arg) {
    std::size_t colon = arg.find(':');
    std::string op = arg.substr(0, colon);
    std::string rest = colon == std::string::npos ? "" : arg.substr(colon + 1);
    std::size_t pos = 0;
    if (op == "print") {
        std::printf("%s\n", rest.c_str());
    } else if (op == "error") {
        std::fprintf(stderr, "%s\n", rest.c_str());
    } else if (op == "mode") {
        vpc::set_mode(rest == "13" ? vpc::mode_graphics : vpc::mode_text);
    } else if (op == "fill") {
        auto video = vpc::video_window();
        for (int i = 0; i < vpc::screen_width * vpc::screen_height; ++i)
            video[static_cast<std::uint16_t>(i)] = static_cast<std::uint8_t>(std::stoi(rest));
    } else if (op == "pixel") {
        int x = number(rest, pos), y = number(rest, pos), c = number(rest, pos);
        vpc::video_window()[static_cast<std::uint16_t>(y * vpc::screen_width + x)] =
            static_cast<std::uint8_t>(c);
    } else if (op == "draw") {
        int c = number(rest, pos), ms = number(rest, pos);
        draw(c, ms);
    } else if (op == "flip") {
        int n = number(rest, pos), ms = number(rest, pos);
        for (int i = 0; i < n; ++i) {
            draw(1 + i % 2, ms);
            vpc::delay_ms(static_cast<unsigned>(ms));
        }
    } else if (op == "reg") {
        int n = number(rest, pos);
        std::uint8_t rgb[3];
        for (auto& level : rgb) level = static_cast<std::uint8_t>(number(rest, pos));
        vpc::set_colour_registers(n, 1, rgb);
    } else if (op == "keys") {
        for (int n = std::stoi(rest); n > 0; --n) std::printf("key %04X\n", vpc::read_key());
    } else if (op == "poll") {
        for (int n = std::stoi(rest); n > 0;)
            if (vpc::key_waiting()) {
                std::printf("key %04X\n", vpc::read_key());
                --n;
            }
    } else if (op == "waiting") {
        int n = 0;
        for (; vpc::key_waiting(); ++n) vpc::read_key();
        std::printf("waiting %d\n", n);
    } else if (op == "wait") {
        vpc::delay_ms(static_cast<unsigned>(std::stoi(rest)));
    } else if (op == "hook") {
        vpc::set_tick_handler(count_tick);
    } else if (op == "count") {
        std::printf("count %u\n", tick_count);
    } else if (op == "held") {
        vpc::set_tick_handler(count_tick);
        vpc::ticks_off();
        vpc::delay_ms(static_cast<unsigned>(std::stoi(rest)));
        unsigned before = tick_count;
        vpc::ticks_on();
        std::printf("held %u then %u\n", before, tick_count);
    } else if (op == "ticks") {
        vpc::TickHandler old = vpc::get_tick_handler();
        vpc::set_tick_handler(count_tick);
        vpc::delay_ms(static_cast<unsigned>(std::stoi(rest)));
        vpc::set_tick_handler(old);
        std::printf("ticks %u\n", tick_count);
    } else if (op == "spin") {
        const int ticks = number(rest, pos);
        const std::string what = rest.substr(pos);
        vpc::set_tick_handler(count_tick);
        const unsigned end = tick_count + static_cast<unsigned>(ticks);
        auto video = vpc::video_window();
        long polls = 0;
        std::uint8_t colour = 0;
        while (tick_count < end) {
            if (vpc::key_waiting()) vpc::read_key();
            ++polls;
            if (what == "port") vpc::port_out(vpc::fm_card_base + 8, 0x01);
            if (what == "same") video[0] = 7;
            if (what == "new") video[0] = ++colour;
        }
        std::printf("polls %ld\n", polls);
    } else if (op == "clock") {
        std::printf("clock %lld\n", static_cast<long long>(vpc::calendar_seconds()));
    } else if (op == "run") {
        int status = vpc::run_command(rest.c_str());
        std::printf("status %d\n", status);
    } else if (op == "tone") {
        int hz = number(rest, pos), ms = number(rest, pos);
        vpc::speaker_tone(static_cast<unsigned>(hz));
        vpc::delay_ms(static_cast<unsigned>(ms));
        vpc::speaker_off();
    } else if (op == "fmdetect") {
        std::printf("fm %d\n", fm_detect() ? 1 : 0);
    } else if (op == "churn") {
        // Every kind of machine call, again and again, for ms of real time
        // (0: until the run is stopped).
        using clock = std::chrono::steady_clock;
        const int ms = std::stoi(rest);
        const auto end = clock::now() + std::chrono::milliseconds(ms);
        for (unsigned i = 0; ms == 0 || clock::now() < end; ++i) {
            std::printf("churn %u\t%s", i, i % 7 ? "\n" : "\r\b");
            while (vpc::key_waiting()) vpc::read_key();
            fm_write(static_cast<std::uint8_t>(0xA0 + i % 9), static_cast<std::uint8_t>(i));
            vpc::port_in(vpc::fm_card_base + 8);
            if (i % 2)
                vpc::speaker_tone(200 + i % 1000);
            else
                vpc::speaker_off();
            vpc::video_window()[static_cast<std::uint16_t>(i * 7)] = static_cast<std::uint8_t>(i);
            vpc::calendar_seconds();
            if (i % 500 == 0) vpc::set_mode(i % 1000 ? vpc::mode_text : vpc::mode_graphics);
            if (i % 50 == 0) vpc::delay_ms(1);
        }
    } else if (op == "forever") {
        for (;;) vpc::read_key();
    } else if (op == "stuck") {
        std::printf("pid %d\n", static_cast<int>(getpid()));
        vpc::delay_ms(1); // the console is drained at the machine's idle points
        for (;;) pause();
    } else if (op == "overflow") {
        std::printf("adding\n");
        volatile int big = INT_MAX;
        const int sum = big + std::stoi(rest);
        std::printf("sum %d\n", sum);
    } else if (op == "outside") {
        std::printf("reading\n");
        std::vector<int> four(4, 7);
        volatile int* data = four.data();
        std::printf("read %d\n", data[std::stoi(rest)]);
    } else if (op == "abort") {
        std::fputs(rest.c_str(), stderr);
        std::abort();
    } else if (op == "mapped") {
        std::ifstream maps("/proc/self/maps");
        bool found = false;
        for (std::string line; std::getline(maps, line);)
            found = found || line.find(rest) != std::string::npos;
        std::printf("mapped %s %s\n", rest.c_str(), found ? "yes" : "no");
    } else if (op == "exit") {
        vpc::exit_program(std::stoi(rest));
    } else {
        std::fprintf(stderr, "vpc_probe: unknown step %s\n", arg.c_str());
        vpc::exit_program(3);
    }
}

} // namespace

int main(int argc, char** argv) {
    vpc::power_on();
    for (int i = 1; i < argc; ++i) step(argv[i]);
    vpc::exit_program(0);
}
