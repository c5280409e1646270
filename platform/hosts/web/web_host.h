// Inside the browser host: the calls into the page (web_host.js) that more
// than one of its files makes.
#pragma once

#include "platform/sound/sound.h"

#include <cstdint>

extern "C" {
// Sleeps at most ms milliseconds, giving the page its turn; a key, tap or
// gamepad press from the page ends the sleep at once. ms <= 0 only yields.
void web_wait(int ms);
// The next key event the page has for the machine: set-1 scan code in bits
// 0-7, shift in bit 8, caps lock in bit 9; bit 10 for a key that repeats while
// held, bit 11 for the release of one; -1 when none waits.
int web_take_key();
// Shows a picture of width x height RGBA pixels on the page's canvas.
void web_present(const std::uint8_t* rgba, int width, int height);
// Hands count of the machine's sound events (in time order) to the page's
// sound output; page_ms is the page's clock since power on. fresh: the first
// events of this machine, which has an FM card or not. Returns 0, keeping
// nothing, while the page cannot play (no gesture yet, no Web Audio).
// Whether the page's sound output plays (it has had its gesture and runs).
int web_audio_ready();
int web_audio_post(const vpc::sound::Event* events, int count, double page_ms, int fresh,
                   int fm_card);
// Bytes the programs printed since the last call, at most capacity of them.
int web_console_take(char* bytes, int capacity);
// One line for the browser's own console (the machine's terminal).
void web_log(const char* line);
// A command of the command interpreter ended with status.
void web_command_done(const char* command_line, int status);
// The program that powered the machine on ended with code.
void web_program_end(int code);
}
