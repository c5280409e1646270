// The virtual PC: the only face of the machine that the programs see.
// A small PC of our own: a mode 13h / text-mode screen, the BIOS keyboard
// buffer, the user timer tick, the PC speaker, an OPL2 FM card at 0x220 and
// the command interpreter. The host behind it (a window, or headless with
// virtual time) is chosen by the machine's own settings, never by the program.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vpc {

// ---- start and end -------------------------------------------------------

// Powers the machine on, or joins the machine of the program that started us.
// Call first thing in main. keep_screen_at_exit: run alone in a window, the
// last screen stays up until a key is pressed or the window is closed (a
// viewer wants this). window_title: the name of that window (a program joined
// to another's machine shows in the other's window, whose name stays).
void power_on(bool keep_screen_at_exit = false, const char* window_title = "Kitty");

// Closes the host down cleanly, then ends the process with code.
[[noreturn]] void exit_program(int code);

// The code the program ends with when its window is closed, from now on (0
// until set). A program that shows an error and waits for a key before it
// ends with code sets it first, so closing the window reports the error too.
void set_close_code(int code);

// ---- video ---------------------------------------------------------------

constexpr std::uint32_t video_window_bytes = 65536; // the A000h segment
constexpr int screen_width = 320;                   // mode 13h
constexpr int screen_height = 200;
constexpr std::uint8_t mode_graphics = 0x13; // 320x200, 256 colours
constexpr std::uint8_t mode_text = 0x03;     // 80x25 colour text

// The 64 KiB video window. Every offset is taken modulo 65536 (the index is
// a 16-bit offset), so nothing can be written outside the window.
struct VideoWindow {
    std::uint8_t* base;
    std::uint8_t& operator[](std::uint16_t offset) const { return base[offset]; }
};
VideoWindow video_window();

// Sets the video mode, as INT 10h AH=00h: mode 13h clears the whole window and
// loads the VGA's default 256-colour palette; mode 3 clears the text screen.
void set_mode(std::uint8_t mode);

// Loads count colour registers from first on, 3 bytes (R, G, B) each of 6-bit
// levels 0..63, as INT 10h AX=1012h.
void set_colour_registers(int first, int count, const std::uint8_t* rgb);

// The machine's 8x8 character font, as in the video ROM: 8 bytes per code
// 0..255, one per row from the top, bit 7 the leftmost pixel.
const std::uint8_t* rom_font_8x8();

// ---- keyboard (the BIOS buffer: room for 15 keys, more are dropped) -------

// Is a key waiting? Never blocks.
bool key_waiting();

// Takes the next key word (scan code high byte, character code low byte),
// waiting for one if none is there.
std::uint16_t read_key();

// ---- timer ---------------------------------------------------------------

// The user timer tick, called 1193182 / 65536 times per second of machine
// time. Ticks are delivered only inside machine calls, never in between.
using TickHandler = void (*)();
TickHandler get_tick_handler();
void set_tick_handler(TickHandler handler);

// Hold the tick off (like CLI) and let it come again (like STI); a tick that
// falls due meanwhile is delivered at the first machine call after ticks_on.
void ticks_off();
void ticks_on();

// Waits ms milliseconds of machine time.
void delay_ms(unsigned ms);

// The calendar time in seconds since 1970.
std::int64_t calendar_seconds();

// ---- PC speaker ----------------------------------------------------------

// Sounds a square wave of hz (the timer's channel 2 with divisor 1193182 / hz).
void speaker_tone(unsigned hz);
// Silences the speaker.
void speaker_off();

// ---- I/O ports (the FM card: base + 8 index/status, base + 9 data) -------

constexpr std::uint16_t fm_card_base = 0x220;
void port_out(std::uint16_t port, std::uint8_t value);
std::uint8_t port_in(std::uint16_t port);

// ---- files (DOS's open, read and close, for the programs' data files) ---

// Opens name read-only, untranslated, without ever waiting: a pipe with no
// writer is refused (ENXIO). A handle, or -1 with errno telling why.
int file_open(const char* name);
// Reads up to bytes into dest, fewer only at the end of the file. A pipe or
// device with nothing to give yet is waited for while the machine runs on,
// so its time limit and the window's close still end the program. The
// count read, or -1 with errno telling why (a directory: EISDIR).
std::ptrdiff_t file_read(int handle, void* dest, std::size_t bytes);
// Where file_seek counts from.
enum class SeekFrom : std::uint8_t { start, end };
// Moves the read position to offset bytes from the start or the end, as
// DOS's LSEEK: the new position, or -1 (a pipe or a terminal cannot seek).
std::int64_t file_seek(int handle, std::int64_t offset, SeekFrom from);
void file_close(int handle);

// ---- command interpreter -------------------------------------------------

// Runs command_line through the command interpreter (COMSPEC if set, else the
// system shell) and waits for it to end. The program started runs on this
// same machine. Returns the exit status, or -1 if it could not be run.
int run_command(const char* command_line);

} // namespace vpc
