// The melodic part of the driver: nine voices shared among sixteen MIDI
// channels. A note takes a free voice, the one released longest ago, or else
// the voice that has sounded longest; the voice is loaded with its channel's
// instrument at every note on.
#include "game/music/fm/fm.h"

#include "game/music/fm/fm_builtin.h"
#include "game/music/fm/fm_machine.h"
#include "game/music/fm/fm_pitch.h"

#include <array>
#include <span>

std::uint16_t fm_base_port = vpc::fm_card_base;

namespace {

constexpr int voice_count = 9;
constexpr int channel_count = 16;
constexpr std::uint8_t channel_mask = 0x0F;
constexpr std::uint16_t done = 0;

// The modulator's operator offset of each voice; the carrier is 3 above it.
constexpr std::array<std::uint8_t, voice_count> modulator_of = {0x00, 0x01, 0x02, 0x08, 0x09,
                                                                0x0A, 0x10, 0x11, 0x12};
constexpr std::uint8_t carrier_step = 3;

// Chip registers.
constexpr std::uint8_t reg_test_waveform = 0x01; // bit 5: waveform selection
constexpr std::uint8_t reg_csm_keysplit = 0x08;
constexpr std::uint8_t reg_depth_rhythm = 0xBD; // bits 7, 6: deep tremolo, deep vibrato
constexpr std::uint8_t waveform_enable = 0x20;
constexpr std::uint8_t deep_tremolo_vibrato = 0xC0; // rhythm bit 5 clear: nine melodic voices
constexpr std::uint8_t reg_fnumber_low = 0xA0;
constexpr std::uint8_t reg_key_block = 0xB0; // bit 5 key on, bits 4-2 block, 1-0 F-number high
constexpr std::uint8_t key_on_bit = 0x20;
constexpr std::uint8_t reg_feedback = 0xC0;
// Operator registers, at the operator's offset.
constexpr std::uint8_t reg_character = 0x20;
constexpr std::uint8_t reg_level = 0x40;
constexpr std::uint8_t reg_attack_decay = 0x60;
constexpr std::uint8_t reg_sustain_release = 0x80;
constexpr std::uint8_t reg_waveform = 0xE0;

constexpr std::uint8_t level_mask = 0x3F;   // total level; the key-scale bits above it
constexpr std::uint8_t velocity_bit = 0x80; // velocity is scaled as (velocity | 80h) / 256

struct Voice {
    bool sounding = false;
    std::uint8_t channel = 0;
    std::uint8_t note = 0;
    std::uint8_t velocity = 0;
    std::uint8_t key_block = 0; // last value of register B0h, key bit included
    std::uint32_t since = 0;    // event number of its last note on or off
};

std::array<Voice, voice_count> voices{};
std::array<std::uint8_t, channel_count> programs{};
std::span<const Instrument> table = fm_builtin_instruments;
std::uint32_t events = 0;

// Program numbers past the end of the table wrap onto its records, so that
// no program a caller sends reads outside the table.
const Instrument& record_of(std::uint8_t program) {
    return table[program % table.size()];
}

std::uint8_t scaled_level(std::uint8_t level_byte, std::uint8_t velocity) {
    const int loudness = level_mask - (level_byte & level_mask);
    const int scaled = loudness * (velocity | velocity_bit) / 256;
    return static_cast<std::uint8_t>((level_byte & ~level_mask) | (level_mask - scaled));
}

void write_operators(std::uint8_t reg, int v, std::uint8_t modulator, std::uint8_t carrier) {
    fm_write(static_cast<std::uint8_t>(reg + modulator_of[v]), modulator);
    fm_write(static_cast<std::uint8_t>(reg + modulator_of[v] + carrier_step), carrier);
}

void load_instrument(int v) {
    const Instrument& r = record_of(programs[voices[v].channel]);
    write_operators(reg_character, v, r.modulator_character, r.carrier_character);
    write_operators(reg_level, v, r.modulator_level,
                    scaled_level(r.carrier_level, voices[v].velocity));
    write_operators(reg_attack_decay, v, r.modulator_attack_decay, r.carrier_attack_decay);
    write_operators(reg_sustain_release, v, r.modulator_sustain_release, r.carrier_sustain_release);
    write_operators(reg_waveform, v, r.modulator_waveform, r.carrier_waveform);
    fm_write(static_cast<std::uint8_t>(reg_feedback + v), r.feedback_connection);
}

void key_off(int v) {
    voices[v].key_block &= static_cast<std::uint8_t>(~key_on_bit);
    fm_write(static_cast<std::uint8_t>(reg_key_block + v), voices[v].key_block);
    voices[v].sounding = false;
    voices[v].since = ++events;
}

int voice_playing(std::uint8_t channel, std::uint8_t note) {
    for (int v = 0; v < voice_count; ++v)
        if (voices[v].sounding && voices[v].channel == channel && voices[v].note == note) return v;
    return -1;
}

// The voice a new note takes: the same note of the channel again, else the
// free voice released longest ago, else the one that has sounded longest.
int choose_voice(std::uint8_t channel, std::uint8_t note) {
    if (int v = voice_playing(channel, note); v >= 0) return v;
    int best = -1;
    for (int v = 0; v < voice_count; ++v)
        if (!voices[v].sounding && (best < 0 || voices[v].since < voices[best].since)) best = v;
    if (best >= 0) return best;
    best = 0;
    for (int v = 1; v < voice_count; ++v)
        if (voices[v].since < voices[best].since) best = v;
    return best;
}

} // namespace

std::uint16_t fm_init() {
    FmTickHold hold;
    fm_write(reg_test_waveform, waveform_enable);
    fm_write(reg_csm_keysplit, 0);
    fm_write(reg_depth_rhythm, deep_tremolo_vibrato);
    return fm_reset();
}

std::uint16_t fm_set_instruments(std::span<const Instrument> instruments) {
    // An empty table leaves the built-in table in force.
    table = instruments.empty() ? std::span<const Instrument>(fm_builtin_instruments) : instruments;
    programs.fill(0);
    return done;
}

std::uint16_t fm_reset() {
    // Key-off only: a voice keeps its pitch bits, so a note still releasing
    // dies away at its own pitch, as a note off lets it on the chip. Clearing
    // them would drop the release tail to a few hertz, a thump.
    for (int v = 0; v < voice_count; ++v) {
        key_off(v);
        const std::uint8_t pitch = voices[v].key_block;
        voices[v] = Voice{};
        voices[v].key_block = pitch;
    }
    events = 0;
    table = fm_builtin_instruments;
    programs.fill(0);
    return done;
}

std::uint16_t fm_note_on(std::uint8_t channel, std::uint8_t note, std::uint8_t velocity) {
    channel &= channel_mask;
    if (velocity == 0) return fm_note_off(channel, note, velocity);
    const int v = choose_voice(channel, note);
    if (voices[v].sounding) key_off(v); // strike it anew rather than glide
    voices[v].channel = channel;
    voices[v].note = note;
    voices[v].velocity = velocity;
    load_instrument(v);
    const FmPitch pitch = fm_pitch(note);
    voices[v].key_block =
        static_cast<std::uint8_t>(key_on_bit | (pitch.block << 2) | ((pitch.fnumber >> 8) & 0x03));
    fm_write(static_cast<std::uint8_t>(reg_fnumber_low + v),
             static_cast<std::uint8_t>(pitch.fnumber & 0xFF));
    fm_write(static_cast<std::uint8_t>(reg_key_block + v), voices[v].key_block);
    voices[v].sounding = true;
    voices[v].since = ++events;
    return done;
}

std::uint16_t fm_note_off(std::uint8_t channel, std::uint8_t note, std::uint8_t velocity) {
    (void)velocity; // the release does not depend on it
    const int v = voice_playing(channel & channel_mask, note);
    if (v >= 0) key_off(v);
    return done;
}

std::uint16_t fm_program_change(std::uint8_t channel, std::uint8_t program) {
    channel &= channel_mask;
    programs[channel] = program;
    // Notes already sounding take the new sound at once.
    for (int v = 0; v < voice_count; ++v)
        if (voices[v].sounding && voices[v].channel == channel) load_instrument(v);
    return done;
}
