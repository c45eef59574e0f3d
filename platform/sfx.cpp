/*
 * Plays effects by duplicating a loaded sample into one of a fixed set of channels and steering
 * that channel's volume and pan while it lasts. sfx_init opens the device and fills sfx_table, and
 * sfx_play starts a sound on a free channel. sfx_update_positions has to be called regularly after
 * that: it follows the view, refills lost buffers and gives back the channels of sounds that have
 * ended. The table and the channels own separate buffers, so freeing a channel leaves the sample
 * loaded. sfx_unavailable marks a failed start, while sfx_enabled is the switch that can be
 * toggled.
 */
#include "platform/sfx.h"

#include <algorithm>
#include <cstring>

#include "host/host_box.h"
#include "host/host_resource.h"
#include "host/host_sound.h"
#include "interface/control.h"
#include "platform/data.h"
#include "platform/pool.h"
#include "things/object.h"
#include "world/level.h"
#include "world/map.h"
#include "world/session.h"
#include "world/tick.h"
#include "world/weather.h"

SoundEffectRecord sfx_table[sfx_count] = {};
SoundChannel sfx_channels[sfx_channel_count] = {};
std::uint8_t sfx_unavailable = 0;
std::uint8_t sfx_enabled = 0;
std::int32_t sfx_volume = sfx_volume_max;
// The channel sfx_play is in the middle of starting, and sfx_no_channel at other times.
std::uint8_t sfx_last_channel = sfx_no_channel;

namespace {

// Set at the end of a completed sfx_init and cleared by sfx_shutdown, so that neither does its
// work twice in a row.
bool sfx_ready = false;

bool sfx_is_looping(int id) { return (id >= 110 && id <= 114) || id == 117 || id == 118 || (id >= 162 && id <= 176); }
// Sounds that may run on several channels at once. 177 and 178 are among them although they do not
// loop.
bool sfx_is_multiple(int id) { return id >= 162 && id <= 178; }
// In quiet mode these take their volume from weather_intensity.
bool sfx_is_weather(int id) { return id >= 110 && id <= 114; }

// Gives up the device after a failed start.
void sfx_fail() {
    sfx_unavailable = 1;
    host_sound_close();
}

// Also works on an idle channel, so it can be run over the whole array. The sound id and position
// stay behind, which is why readers test active first.
void sfx_channel_free(SoundChannel& ch) {
    if (ch.buffer) {
        host_sound_stop(ch.buffer);
        host_sound_release(ch.buffer);
    }
    ch.buffer = nullptr;
    ch.active = 0;
    ch.looping = 0;
}

}  // namespace

// ---------------------------------------------------------------- stored forms

void sfx_record_read(ByteReader& r, SoundEffectRecord& rec) {
    r.bytes(rec.name, sfx_name_size);
    rec.name[sfx_name_size - 1] = '\0';
    rec.play_count = r.u32();
    r.skip(4);  // the buffer of the program that wrote it
    rec.buffer = nullptr;
    rec.base_frequency = r.u32();
    rec.state = r.u8();
    rec.spare = r.u8();
}

void sfx_record_write(ByteWriter& w, const SoundEffectRecord& rec) {
    w.text(std::string_view(rec.name, strnlen(rec.name, sfx_name_size - 1)), sfx_name_size);
    w.u32(rec.play_count);
    // Fills the four bytes that sfx_record_read skips; a buffer pointer has no meaning outside the
    // run that made it. The two functions must keep the same field order.
    w.u32(0);
    w.u32(rec.base_frequency);
    w.u8(rec.state);
    w.u8(rec.spare);
}

// Flips every byte except the last. The test is written i + 1 < size so that a size of 0 does not
// wrap, as size - 1 would.
void sfx_table_uninvert(std::uint8_t* bytes, std::uint32_t size) {
    for (std::uint32_t i = 0; i + 1 < size; ++i) bytes[i] = static_cast<std::uint8_t>(bytes[i] ^ 0xFF);
}

std::vector<std::uint8_t> sfx_table_file(std::span<const SoundEffectRecord> rows) {
    ByteWriter w;
    for (const SoundEffectRecord& rec : rows) sfx_record_write(w, rec);
    std::vector<std::uint8_t> bytes = w.take();
    // Complementing is its own inverse.
    sfx_table_uninvert(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return bytes;
}

// Walks the chunks of a WAVE image. wave.samples is a view into image, not a copy, so the image
// must outlive it; after a false result wave may be partly filled.
bool sfx_wave_parse(std::span<const std::uint8_t> image, SfxWave& wave) {
    wave = {};
    ByteReader r(image);
    char id[4];
    r.bytes(id, 4);
    const std::uint32_t riff_size = r.u32();
    char form[4];
    r.bytes(form, 4);
    if (!r.ok() || std::memcmp(id, "RIFF", 4) != 0 || std::memcmp(form, "WAVE", 4) != 0) return false;
    // The RIFF chunk must lie inside the image; its chunks must lie inside it.
    if (riff_size < 4 || riff_size > image.size() - 8) return false;
    // The size field counts from byte 8 on, so a riff_size of 36 ends at 44.
    const std::size_t end = 8 + static_cast<std::size_t>(riff_size);
    bool have_format = false;
    bool have_data = false;
    // Fewer than 8 bytes left cannot hold a chunk header and end the walk without an error.
    while (r.pos() + 8 <= end) {
        char chunk[4];
        r.bytes(chunk, 4);
        const std::uint32_t size = r.u32();
        // Compared with the room left instead of adding size to the position, so a huge size
        // cannot overflow a sum.
        if (!r.ok() || size > end - r.pos()) return false;
        const std::size_t body = r.pos();
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The five fields up to the block alignment take 2 + 2 + 4 + 4 + 2 = 14 bytes; the
            // sample width makes it 16.
            if (size < 14) return false;
            const std::uint16_t tag = r.u16();
            wave.channels = r.u16();
            wave.frequency = r.u32();
            r.skip(4);  // bytes per second
            r.skip(2);  // block alignment
            // A chunk without the bits-per-sample field is of 8-bit samples.
            wave.bits_per_sample = size >= 16 ? r.u16() : 8;
            if (tag != 1) return false;
            have_format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            wave.samples = image.subspan(body, size);
            have_data = true;
        }
        // Chunks are padded to an even length; a missing pad byte at the end
        // of the image is tolerated.
        const std::size_t next = body + size + (size & 1);
        // A chunk body at 44 with 5 bytes puts next at 50. Leaving here keeps the seek from going
        // past the end.
        if (next >= end) break;
        r.seek(next);
    }
    // Judged after the walk, so the format and data chunks may come in either order and other
    // chunks are passed over.
    if (!r.ok() || !have_format || !have_data) return false;
    if (wave.channels != 1 && wave.channels != 2) return false;
    if (wave.bits_per_sample != 8 && wave.bits_per_sample != 16) return false;
    if (wave.frequency < host_sound_frequency_min || wave.frequency > host_sound_frequency_max) return false;
    // Whole frames only.
    const std::size_t frame = static_cast<std::size_t>(wave.channels) * (wave.bits_per_sample / 8u);
    // In 16-bit stereo a frame is 4 bytes, so 1003 bytes are cut to 1000. The checks above keep
    // frame from being 0.
    wave.samples = wave.samples.first(wave.samples.size() - wave.samples.size() % frame);
    return !wave.samples.empty();
}

std::vector<std::uint8_t> sfx_wave_write(std::uint16_t channels, std::uint32_t frequency,
                                         std::uint16_t bits_per_sample, std::span<const std::uint8_t> samples) {
    const auto data_size = static_cast<std::uint32_t>(samples.size());
    const std::uint16_t block = static_cast<std::uint16_t>(channels * (bits_per_sample / 8));
    ByteWriter w;
    w.bytes("RIFF", 4);
    // Counts the form name, the format chunk, the data chunk's header, the samples and the pad
    // byte: 5 sample bytes give 36 + 5 + 1 = 42. The data chunk's own size below leaves the pad
    // byte out.
    w.u32(4 + 8 + 16 + 8 + data_size + (data_size & 1));
    w.bytes("WAVE", 4);
    w.bytes("fmt ", 4);
    w.u32(16);
    w.u16(1);  // PCM
    w.u16(channels);
    w.u32(frequency);
    w.u32(frequency * block);
    w.u16(block);
    w.u16(bits_per_sample);
    w.bytes("data", 4);
    w.u32(data_size);
    w.bytes(samples.data(), samples.size());
    if (data_size & 1) w.u8(0);
    return w.take();
}

// ---------------------------------------------------------------- resources

HostSoundBuffer* sfx_load_wav(const char* name) {
    // The result is null when the wave does not parse or the device refuses it; otherwise the
    // caller owns the buffer and has to release it.
    SfxWave wave;
    if (!sfx_wave_parse(host_resource_bytes("WAV", name), wave)) return nullptr;
    const HostSoundFormat format{wave.channels, wave.frequency, wave.bits_per_sample};
    const auto size = static_cast<std::uint32_t>(wave.samples.size());
    HostSoundBuffer* buffer = nullptr;
    if (host_sound_create(format, size, &buffer) != host_sound_ok) return nullptr;
    if (host_sound_write(buffer, 0, wave.samples.data(), size) != host_sound_ok) {
        host_sound_release(buffer);
        return nullptr;
    }
    return buffer;
}

// The buffer's memory is restored first and then filled again from offset 0. It keeps the size it
// was created with, so name must be the resource it was made from.
int sfx_refill_wav(HostSoundBuffer* buffer, const char* name) {
    if (!buffer || host_sound_restore(buffer) != host_sound_ok) return 0;
    SfxWave wave;
    if (!sfx_wave_parse(host_resource_bytes("WAV", name), wave)) return 0;
    const auto size = static_cast<std::uint32_t>(wave.samples.size());
    return host_sound_write(buffer, 0, wave.samples.data(), size) == host_sound_ok ? 1 : 0;
}

// ---------------------------------------------------------------- set-up

void sfx_init() {
    // After a failed start or a finished one this does nothing. sfx_shutdown clears sfx_ready, and
    // the whole set-up can then run again.
    if (sfx_unavailable || sfx_ready) return;
    if (host_sound_open() != host_sound_ok) {
        sfx_fail();
        return;
    }
    if (host_sound_set_exclusive() != host_sound_ok) {
        sfx_fail();
        sfx_enabled = 0;
        return;
    }
    constexpr unsigned box = host_box_ok | host_box_icon_exclamation | host_box_foreground;
    HostSoundBuffer* primary = nullptr;
    if (host_sound_create_primary(&primary) != host_sound_ok) {
        host_message_box("Unable to create Primary sound buffer", "ERROR", box);
        sfx_enabled = 0;
        sfx_fail();
        return;
    }
    // Unlike a failure to create the primary buffer, a failure to play it only shows the message
    // and the set-up goes on.
    if (host_sound_play(primary, true) != host_sound_ok)
        host_message_box("Unable to create Primary sound buffer", "ERROR", box);
    host_sound_release(primary);
    sfx_enabled = 1;

    for (SoundChannel& ch : sfx_channels) ch = SoundChannel{};
    sfx_last_channel = sfx_no_channel;

    // The table: padded to its full size when the file is short, every name
    // ended inside its field.
    std::uint32_t size = 0;
    std::uint8_t* file = data_load_file("SOUNDFX", &size, sfx_file_size);
    // Only the bytes that came from the file are flipped; flipping the padding as well would turn
    // its zeros into 0xFF.
    sfx_table_uninvert(file, size);
    ByteReader r(file, sfx_file_size);
    for (SoundEffectRecord& rec : sfx_table) sfx_record_read(r, rec);
    pool_free(&file);

    for (int i = 0; i < sfx_count; ++i) {
        SoundEffectRecord& rec = sfx_table[i];
        rec.buffer = nullptr;
        // Both special names leave the buffer null, which makes sfx_play refuse the row; IGNORE
        // also sets state 2.
        if (std::strcmp(rec.name, "NOFX") == 0) continue;
        if (std::strcmp(rec.name, "IGNORE") == 0) {
            rec.state = 2;
            continue;
        }
        // Rows of the same name share one sample: the first loads it and the later ones duplicate
        // its buffer. The search starts at 0, so it finds the row that did the loading. If that
        // load failed, the later rows stay silent too.
        int earlier = -1;
        for (int j = 0; j < i && earlier < 0; ++j)
            if (std::strcmp(sfx_table[j].name, rec.name) == 0) earlier = j;
        if (earlier >= 0) {
            if (sfx_table[earlier].buffer) host_sound_duplicate(sfx_table[earlier].buffer, &rec.buffer);
            rec.state = 2;
        } else {
            rec.buffer = sfx_load_wav(rec.name);
            rec.state = 1;
        }
        // A stored frequency of 0 means the sample's own, which sfx_move_channel needs as the base
        // of its scaling.
        if (rec.buffer && rec.base_frequency == 0) host_sound_get_frequency(rec.buffer, &rec.base_frequency);
    }
    sfx_ready = true;
}

// The buffers of the channels and the table are released while the device is still open; closing
// it comes last.
void sfx_shutdown() {
    if (sfx_unavailable || !sfx_ready) return;
    for (SoundChannel& ch : sfx_channels) sfx_channel_free(ch);
    for (SoundEffectRecord& rec : sfx_table) {
        if (rec.buffer) host_sound_release(rec.buffer);
        rec = SoundEffectRecord{};
    }
    host_sound_close();
    sfx_ready = false;
    sfx_enabled = 0;
}

// ---------------------------------------------------------------- playing

std::int32_t sfx_device_volume(std::int32_t volume) {
    // The device counts down from 0 at full volume, so sfx_volume_max maps to 0 and less to a
    // negative value. A volume of 0 goes straight to the device's minimum.
    if (volume <= 0) return host_sound_volume_min;
    return std::min(volume, sfx_volume_max) - sfx_volume_max;
}

// Returns 1 when the sound has started and 0 when it was refused. *channel is set to
// sfx_no_channel before the first test, so a refused call leaves no old number in it.
int sfx_play(std::uint8_t id, std::uint8_t mode, std::int16_t x, std::int16_t y, std::uint8_t player,
             std::uint8_t* channel) {
    if (channel) *channel = sfx_no_channel;
    if (sfx_unavailable || !sfx_enabled || id >= sfx_count) return 0;
    if (session_in_level && game_tick_count == 0) return 0;
    // A sound meant for one player is heard only where that player is the local one.
    if (mode == sfx_mode_player && player != static_cast<std::uint8_t>(control_local_player)) return 0;
    SoundEffectRecord& rec = sfx_table[id];
    if (!rec.buffer) return 0;

    x = static_cast<std::int16_t>(std::clamp<int>(x, 0, map_width_px));
    y = static_cast<std::int16_t>(std::clamp<int>(y, 0, map_height_px));

    // One look over the channels: a sound that plays once at a time is
    // refused while it plays on any of them; else the first free one.
    const bool single = !sfx_is_multiple(id);
    // Stays at the channel count until a free channel turns up. A sound that plays once at a time
    // must look at the channels behind that one as well, as it may be playing there, while the
    // others can stop at the first free one.
    int c = sfx_channel_count;
    for (int k = 0; k < sfx_channel_count; ++k) {
        const SoundChannel& ch = sfx_channels[k];
        if (ch.active) {
            if (single && ch.sound_id == id) return 0;
        } else if (c == sfx_channel_count) {
            c = k;
            if (!single) break;
        }
    }
    if (c == sfx_channel_count) return 0;
    SoundChannel& ch = sfx_channels[c];
    // The channel gets its own duplicate, so its volume, pan and frequency can change without
    // touching the table's buffer.
    if (host_sound_duplicate(rec.buffer, &ch.buffer) != host_sound_ok) return 0;
    ch.sound_id = id;
    ch.x = x;
    ch.y = y;
    ch.mode = mode;
    ch.active = 1;
    ch.looping = sfx_is_looping(id) ? 1 : 0;
    ch.last_volume = 0;
    if (channel) *channel = static_cast<std::uint8_t>(c);
    // Shields the new channel: sfx_update_positions frees channels that are not playing, and this
    // one has not been started when it is called below. Without the mark its buffer would be
    // released before host_sound_play.
    sfx_last_channel = static_cast<std::uint8_t>(c);

    // These volumes depend on the view or the weather, so the common update works them out. The
    // other modes get a fixed level here, full for the player's own sounds and a quarter for the
    // rest.
    if (mode == sfx_mode_positional || (mode == sfx_mode_quiet && sfx_is_weather(id))) {
        sfx_update_positions();
    } else if (mode == sfx_mode_player) {
        host_sound_set_volume(ch.buffer, sfx_device_volume(sfx_volume));
        host_sound_set_pan(ch.buffer, 0);
    } else {
        host_sound_set_volume(ch.buffer, sfx_device_volume(sfx_volume >> 2));
        host_sound_set_pan(ch.buffer, 0);
    }

    if (host_sound_play(ch.buffer, ch.looping != 0) != host_sound_ok) {
        sfx_channel_free(ch);
        if (channel) *channel = sfx_no_channel;
        sfx_last_channel = sfx_no_channel;
        return 0;
    }
    ++rec.play_count;
    sfx_last_channel = sfx_no_channel;
    return 1;
}

void sfx_stop_all() {
    if (sfx_unavailable) return;
    for (SoundChannel& ch : sfx_channels) sfx_channel_free(ch);
}

void sfx_update_positions() {
    if (sfx_unavailable || !sfx_enabled || !control_current) return;
    const PlayerControl& view = *control_current;
    const int w = view.view_w;
    const auto listener_x = static_cast<std::int16_t>(view.view_x + w / 2);
    const auto listener_y = static_cast<std::int16_t>(view.view_y + view.view_h / 2);
    const int half = std::max(w / 2, view.view_h / 2);

    for (int c = 0; c < sfx_channel_count; ++c) {
        SoundChannel& ch = sfx_channels[c];
        if (!ch.active) continue;
        if (ch.mode == sfx_mode_positional) {
            // map_direction_between works through globals: its input is set here and its result
            // read below, so what an earlier caller left in them is overwritten.
            map_dir_from_x = ch.x;
            map_dir_from_y = ch.y;
            map_dir_to_x = listener_x;
            map_dir_to_y = listener_y;
            map_direction_between();
            const int d = map_dir_major_delta < 0 ? -map_dir_major_delta : map_dir_major_delta;
            std::int32_t volume = 0;
            // Full volume inside half, then a straight fall to silence at w. With a view 640 wide
            // and 480 high, half is 320, and a d of 480 gives 160 x 128 / 640 = 32, doubled to 64
            // of 128, half the volume. Sound 151 has no such fall and is silent from half on.
            if (d < half)
                volume = sfx_volume;
            else if (d < w && ch.sound_id != 151)
                volume = ((w - d) * 128 / w) * 2 * sfx_volume / 128;
            ch.last_volume = volume;
            host_sound_set_volume(ch.buffer, sfx_device_volume(volume));
            std::int32_t pan = 0;
            // Only directions 1 and 3 move the sound off the centre, further with distance: a d of
            // 160 at a width of 640 gives 32 x 2000 / 128 = 500. The test of w guards the
            // division.
            if (w > 0 && (map_dir_major == 1 || map_dir_major == 3)) {
                pan = std::min((d * 128 / w) * 2000 / 128, host_sound_pan_right);
                // The way to the listener points left when the sound lies to
                // its right.
                if (map_dir_major == 1) pan = -pan;
            }
            host_sound_set_pan(ch.buffer, pan);
        } else if (ch.mode == sfx_mode_player) {
            host_sound_set_volume(ch.buffer, sfx_device_volume(sfx_volume));
            host_sound_set_pan(ch.buffer, 0);
        } else if (ch.mode == sfx_mode_quiet) {
            if (sfx_is_weather(ch.sound_id)) {
                // Intensity counts up to 10, so 5 gives a level of 64 and half of sfx_volume. The
                // device value is that volume less 5000, held at the device's minimum, and not the
                // mapping of sfx_device_volume.
                const std::int32_t level = std::min(weather_intensity, 10) * 128 / 10;
                const std::int32_t volume = sfx_volume * level / 128;
                host_sound_set_volume(ch.buffer,
                                      volume <= 0 ? host_sound_volume_min : std::max(volume - 5000, host_sound_volume_min));
            } else {
                host_sound_set_volume(ch.buffer, sfx_device_volume(sfx_volume >> 2));
            }
            host_sound_set_pan(ch.buffer, 0);
        }
        std::uint32_t status = 0;
        const bool known = host_sound_status(ch.buffer, &status) == host_sound_ok;
        if (known && (status & host_sound_was_lost)) sfx_refill_wav(ch.buffer, sfx_table[ch.sound_id].name);
        // Sounds that have ended give their channel back here; without this the channels would
        // fill up and sfx_play refuse. A status that could not be read leaves the channel alone.
        if (c != sfx_last_channel && known && !(status & (host_sound_playing | host_sound_looping)))
            sfx_channel_free(ch);
    }
}

// Kind 5 goes with looping sound 117 and kind 22 with 118; other kinds stop nothing. The position
// must equal the channel's stored one exactly.
void sfx_stop_loops_at(int kind, std::int16_t x, std::int16_t y) {
    if (sfx_unavailable) return;
    int id;
    if (kind == 5)
        id = 117;
    else if (kind == 22)
        id = 118;
    else
        return;
    for (SoundChannel& ch : sfx_channels)
        if (ch.active && ch.sound_id == id && ch.x == x && ch.y == y) sfx_channel_free(ch);
}

// Moves a playing sound and sets its pitch between half and all of its base frequency, by the
// share value has of maximum. An idle or unknown channel is ignored.
void sfx_move_channel(std::uint8_t channel, std::int16_t x, std::int16_t y, std::int32_t value, std::int32_t maximum) {
    if (sfx_unavailable || channel >= sfx_channel_count) return;
    SoundChannel& ch = sfx_channels[channel];
    if (!ch.active) return;
    ch.x = x;
    ch.y = y;
    const std::uint32_t half = sfx_table[ch.sound_id].base_frequency / 2;
    // A maximum of 0 or less means full speed (and no division by it).
    const std::int32_t m = std::clamp(value, std::int32_t{0}, std::max(maximum, std::int32_t{0}));
    // The product is taken in 64 bits so that a large value cannot overflow. With a base of 20000,
    // 50 of 100 gives 64 steps and 10000 + 64 x 10000 / 128 = 15000.
    const std::int64_t steps = maximum > 0 ? static_cast<std::int64_t>(m) * 128 / maximum : 128;
    const auto frequency = static_cast<std::uint32_t>(half + steps * half / 128);
    host_sound_set_frequency(ch.buffer, frequency);
    sfx_update_positions();
}

void sfx_stop_channel(std::uint8_t channel) {
    if (sfx_unavailable || channel >= sfx_channel_count) return;
    if (sfx_channels[channel].active) sfx_channel_free(sfx_channels[channel]);
}

// The position is 0, 0 because player mode takes neither volume nor pan from it.
void sfx_play_click_for(std::uint8_t player) { sfx_play(0, sfx_mode_player, 0, 0, player, nullptr); }
void sfx_play_error_for(std::uint8_t player) { sfx_play(8, sfx_mode_player, 0, 0, player, nullptr); }

// ---------------------------------------------------------------- options

std::int32_t sfx_volume_get() { return sfx_unavailable ? 0 : sfx_volume; }

// Only stores the value; channels already playing take it up at the next sfx_update_positions. The
// same holds for the two steps below.
void sfx_volume_set(std::int32_t v) { sfx_volume = std::clamp(v, std::int32_t{0}, sfx_volume_max); }

void sfx_volume_up() {
    if (sfx_volume < sfx_volume_max) sfx_volume += sfx_volume_step;
    if (sfx_volume > sfx_volume_max) sfx_volume = sfx_volume_max;
}

void sfx_volume_down() {
    if (sfx_volume > 0) sfx_volume -= sfx_volume_step;
    if (sfx_volume < 0) sfx_volume = 0;
}

std::uint8_t sfx_enabled_get() { return sfx_enabled; }

void sfx_enabled_toggle() {
    if (sfx_unavailable) return;
    if (sfx_enabled) {
        // The channels must be emptied now, since sfx_update_positions does nothing while
        // sfx_enabled is 0 and loops would play on.
        sfx_stop_all();
        sfx_enabled = 0;
    } else {
        // Raised before the restarts, because sfx_play refuses while it is 0.
        sfx_enabled = 1;
        object_restart_sounds();
        weather_sound_start();
    }
}
