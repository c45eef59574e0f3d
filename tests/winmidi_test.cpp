#include "media/winmidi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/host_clock.h"
#include "host/host_midi.h"
#include "host/host_window.h"
#include "media/music.h"
#include "media/music_play.h"
#include "platform/data.h"
#include "support/test_support.h"
#include "tools/pogdata/disc_music.h"

namespace {

// The player on the headless host, on the virtual clock.
struct Player {
    TempDir dir;
    Player() {
        host_window_reset();
        host_clock_reset();
        host_midi_clear_events();
        midi_state = MidiStreamState{};
        EXPECT_EQ(midi_init(1, 0, "", 1), 1);
    }
    ~Player() {
        if (midi_state.window) host_window_destroy(midi_state.window);
        midi_state = MidiStreamState{};
        host_window_reset();
    }
    std::string file(const char* name, const Bytes& bytes) {
        write_file(dir.path() / name, bytes);
        return (dir.path() / name).string();
    }
    std::string file(const char* name, const SmfFile& f) { return file(name, smf_write(f)); }
    // Runs the main thread's message pump.
    static void pump() {
        HostMessage m;
        while (host_peek_message(m, true))
            if (m.message != host_msg_quit) host_dispatch_message(m);
    }
    // Lets time pass in frames of 1/60 s, pumping after each.
    static void run_ms(std::uint64_t ms) {
        const std::uint64_t end = host_clock_micros() + ms * 1000;
        while (host_clock_micros() < end) {
            host_clock_advance(std::min<std::uint64_t>(16667, end - host_clock_micros()));
            pump();
        }
    }
};

struct Played {
    std::uint64_t micros;
    std::uint32_t message;
};

// The note-ons played since the log was cleared, with times relative to t0.
std::vector<Played> note_ons(std::uint64_t t0) {
    std::vector<Played> out;
    for (const HostMidiEvent& e : host_midi_events())
        if (e.message < host_midi_event_tempo && (e.message & 0xF0) == 0x90 && (e.message >> 16) != 0)
            out.push_back({e.micros - t0, e.message & 0xFFFF});
    return out;
}

std::vector<Played> controller7(std::uint64_t t0) {
    std::vector<Played> out;
    for (const HostMidiEvent& e : host_midi_events())
        if (e.message < host_midi_event_tempo && (e.message & 0xF0) == 0xB0 && ((e.message >> 8) & 0xFF) == 7)
            out.push_back({e.micros - t0, e.message});
    return out;
}

// A tune of n quarter notes on channel 0 (and a tempo at tick 0).
SmfFile scale_tune(int n, std::uint32_t tempo = 500000) {
    SmfFile f;
    f.tracks.resize(1);
    f.tracks[0].tempo(0, tempo);
    for (int i = 0; i < n; ++i) f.tracks[0].note(static_cast<std::uint32_t>(i) * 96, 90, 0, 60 + i % 12, 100);
    f.tracks[0].sort();
    return f;
}

}  // namespace

TEST(WinMidi, TwoTracksWithRunningStatusAndATempoChangeArriveOnTime) {
    Player p;
    SmfFile f;
    f.tracks.resize(2);
    // Track 0: the tempo map, 120 then (at tick 384) 240 beats a minute, and
    // a marker between two notes that the player drops.
    f.tracks[0].tempo(0, 500000);
    f.tracks[0].tempo(384, 250000);
    f.tracks[0].meta(200, 0x06, {'m'});
    f.tracks[0].sysex(250, {0x7E, 0x7F, 0x09, 0x01, 0xF7});
    // Track 1: two channels, eighth notes, written with running status.
    for (int i = 0; i < 24; ++i) {
        f.tracks[1].note(static_cast<std::uint32_t>(i) * 48, 40, 0, 60 + i, 90);
        if (i % 2 == 0) f.tracks[1].note(static_cast<std::uint32_t>(i) * 48 + 24, 20, 1, 40 + i, 70);
    }
    f.tracks[1].sort();
    const std::string path = p.file("two.mid", f);
    const std::uint64_t t0 = host_clock_micros();
    ASSERT_EQ(midi_play(path.c_str(), 0), 1);
    p.run_ms(6000);

    // Expected: tick -> microseconds through the tempo map, then to the ms.
    auto at = [](std::uint32_t tick) -> std::uint64_t {
        if (tick <= 384) return tick * 500000ull / 96;
        return 2000000ull + (tick - 384) * 250000ull / 96;
    };
    std::vector<Played> want;
    for (int i = 0; i < 24; ++i) {
        want.push_back({at(static_cast<std::uint32_t>(i) * 48), static_cast<std::uint32_t>(0x90 | (60 + i) << 8)});
        if (i % 2 == 0)
            want.push_back(
                {at(static_cast<std::uint32_t>(i) * 48 + 24), static_cast<std::uint32_t>(0x91 | (40 + i) << 8)});
    }
    const std::vector<Played> got = note_ons(t0);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].message, want[i].message) << i;
        EXPECT_EQ(got[i].micros / 1000, want[i].micros / 1000) << "note " << i;
    }
    // The tune ended: the callback's Stop made it ready to play again.
    EXPECT_EQ(midi_state.playing, 0);
    EXPECT_EQ(midi_state.file_loaded, 1);
    EXPECT_EQ(midi_state.data_blocks, 0u);
}

TEST(WinMidi, ALoopRewindsWithoutAGap) {
    Player p;
    // One bar: four quarter notes, the last note-off at tick 384.
    const std::string path = p.file("bar.mid", scale_tune(4));
    const std::uint64_t t0 = host_clock_micros();
    ASSERT_EQ(midi_play(path.c_str(), 1), 1);
    p.run_ms(8500);
    const std::vector<Played> got = note_ons(t0);
    ASSERT_GE(got.size(), 16u);
    // The last event of a pass is the note-off at tick 4 x 96 - 6; the next
    // pass starts right there.
    const std::uint64_t pass = (3 * 96 + 90) * 500000ull / 96;
    for (std::size_t i = 0; i < 16; ++i) {
        const std::uint64_t want = (i / 4) * pass + (i % 4) * 500000ull;
        EXPECT_EQ(got[i].micros / 1000, want / 1000) << "note " << i;
        EXPECT_EQ(got[i].message, static_cast<std::uint32_t>(0x90 | (60 + i % 4) << 8));
    }
    EXPECT_EQ(midi_state.playing, 1);
}

TEST(WinMidi, StopHandsBothBuffersBackAtOnce) {
    Player p;
    const std::string path = p.file("long.mid", scale_tune(200));
    ASSERT_EQ(midi_play(path.c_str(), 0), 1);
    p.run_ms(1000);
    EXPECT_EQ(midi_state.buffers_queued, 2u);
    const std::uint64_t before = host_clock_micros();
    midi_stop();
    EXPECT_EQ(host_clock_micros(), before) << "the stop waited";
    EXPECT_EQ(midi_state.stream, nullptr);
    EXPECT_EQ(midi_state.file, nullptr);
    EXPECT_EQ(midi_state.playing, 0);
    EXPECT_EQ(midi_state.callback_state, midi_cb_normal);
    EXPECT_EQ(midi_state.buffers_queued, 0u);
    // Nothing plays after the stop but the notes-off.
    host_midi_clear_events();
    p.run_ms(500);
    EXPECT_TRUE(note_ons(0).empty());
    // A second stop on the closed stream ends at once too.
    midi_stop();
    EXPECT_EQ(host_clock_micros(), before + 500000);
}

TEST(WinMidi, ATuneShorterThanOneBufferEndsAndALaterStopDoesNotWait) {
    Player p;
    SmfFile f;
    f.tracks.resize(1);
    f.tracks[0].tempo(0, 500000);
    f.tracks[0].note(0, 2, 0, 64, 100);
    f.tracks[0].note(2, 2, 0, 67, 100);
    const std::string path = p.file("short.mid", f);
    ASSERT_EQ(midi_play(path.c_str(), 0), 1);
    EXPECT_EQ(midi_state.buffers_queued, 1u);
    p.run_ms(100);
    EXPECT_EQ(note_ons(0).size(), 2u);
    EXPECT_EQ(midi_state.playing, 0) << "the tune did not end";
    const std::uint64_t before = host_clock_micros();
    midi_stop();
    EXPECT_EQ(host_clock_micros(), before) << "the stop waited for a buffer that was never queued";
    // A file whose tracks are all empty opens and finishes at once.
    SmfFile empty;
    empty.tracks.resize(3);
    const std::string e = p.file("empty.mid", empty);
    ASSERT_EQ(midi_play(e.c_str(), 0), 1);
    p.run_ms(20);
    EXPECT_EQ(midi_state.playing, 0);
    // With loop set it cannot spin for ever either.
    midi_stop();
    ASSERT_EQ(midi_play(e.c_str(), 1), 1);
    p.run_ms(20);
    EXPECT_EQ(midi_state.playing, 0);
}

TEST(WinMidi, AStopPostedByAnEarlierTuneDoesNotStopTheNext) {
    Player p;
    SmfFile a;
    a.tracks.resize(1);
    a.tracks[0].note(0, 4, 0, 50, 100);
    const std::string first = p.file("a.mid", a);
    const std::string second = p.file("b.mid", scale_tune(40));
    ASSERT_EQ(midi_play(first.c_str(), 0), 1);
    // The first tune ends and its callback posts Stop; the pump has not run.
    host_clock_advance(50000);
    EXPECT_EQ(midi_state.callback_state, midi_cb_finished);
    // What music_play_tune does next: stop, then play the new tune.
    midi_stop();
    ASSERT_EQ(midi_play(second.c_str(), 1), 1);
    host_midi_clear_events();
    const std::uint64_t t0 = host_clock_micros();
    p.run_ms(3000);
    EXPECT_EQ(midi_state.playing, 1) << "the old tune's Stop stopped the new one";
    EXPECT_GE(note_ons(t0).size(), 5u);
}

TEST(WinMidi, MasterVolumeScalesEveryChannelsController7) {
    Player p;
    SmfFile f = scale_tune(8);
    f.tracks[0].channel(0, 0xB3, 7, 80);  // channel 3's own volume
    f.tracks[0].sort();
    const std::string path = p.file("vol.mid", f);
    ASSERT_EQ(midi_play(path.c_str(), 0), 1);
    midi_set_volume(500);
    std::vector<Played> cc = controller7(0);
    ASSERT_EQ(cc.size(), 16u);
    for (std::uint32_t c = 0; c < 16; ++c) EXPECT_EQ(cc[c].message, 0xB0u | c | (7u << 8) | (50u << 16)) << c;
    // The file's controller plays as written, then the player sends it
    // scaled once the posted message is handled.
    host_midi_clear_events();
    p.run_ms(50);
    cc = controller7(0);
    ASSERT_EQ(cc.size(), 2u);
    EXPECT_EQ(cc[0].message, 0xB3u | (7u << 8) | (80u << 16));
    EXPECT_EQ(cc[1].message, 0xB3u | (7u << 8) | (40u << 16));
    EXPECT_EQ(midi_state.channel_volume[3], 80);
    // A stored volume out of range is sent clamped.
    host_midi_clear_events();
    midi_set_volume(100000);
    cc = controller7(0);
    ASSERT_EQ(cc.size(), 16u);
    EXPECT_EQ(cc[0].message >> 16, 127u);
    midi_set_volume(-5);
    EXPECT_EQ(controller7(0).back().message >> 16, 0u);
}

TEST(WinMidi, ASecondPlayWhileATunePlaysIsRefused) {
    Player p;
    const std::string path = p.file("t.mid", scale_tune(40));
    ASSERT_EQ(midi_play(path.c_str(), 1), 1);
    EXPECT_EQ(midi_play(path.c_str(), 1), 0);
    midi_stop();
    EXPECT_EQ(midi_play(path.c_str(), 1), 1);
}

TEST(WinMidi, DamagedFilesAreRefusedAndTheGamePlaysOnInSilence) {
    const Bytes good = smf_write(scale_tune(4));
    auto with = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    // Track data begins at 22: delta 0, then the tempo meta event.
    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases = {
        {"empty file", {}},
        {"short head", Bytes(good.begin(), good.begin() + 10)},
        {"not MThd", with(0, {'R', 'I', 'F', 'F'})},
        {"head length 2", with(4, {0, 0, 0, 2})},
        {"head length past the end", with(4, {0x7F, 0, 0, 0})},
        {"no tracks", with(10, {0, 0})},
        {"65 tracks", with(10, {0, 65})},
        {"division 0", with(12, {0, 0})},
        {"SMPTE division", with(12, {0xE7, 0x28})},
        {"not MTrk", with(14, {'X', 'T', 'r', 'k'})},
        {"track past the end", with(18, {0, 1, 0, 0})},
        {"delta of five bytes", with(22, {0x81, 0x81, 0x81, 0x81, 0x01})},
        {"data before any status", with(22, {0x00, 0x40, 0x40})},
        {"meta length past the track", with(22, {0x00, 0xFF, 0x51, 0x7F})},
        {"undefined status", with(22, {0x00, 0xF4})},
        {"data byte with its top bit", with(32, {0xE4})},
    };
    // Cut inside an event: the track ends in the middle of a note.
    Bytes cut(good.begin(), good.end() - 6);
    cut[18] = 0;
    cut[19] = 0;
    cut[20] = 0;
    cut[21] = static_cast<std::uint8_t>(cut.size() - 22);
    cases.push_back({"track cut inside an event", cut});
    for (const Case& c : cases) {
        Player p;
        const std::string path = p.file("bad.mid", c.bytes);
        const int played = midi_play(path.c_str(), 1);
        p.run_ms(3000);
        if (played) {
            // Refused once the bad part was reached: nothing more is queued.
            EXPECT_EQ(midi_state.buffers_queued, 0u) << c.what;
        } else {
            EXPECT_EQ(midi_state.unavailable, 1) << c.what;
            EXPECT_EQ(midi_state.file, nullptr) << c.what;
        }
        EXPECT_LE(note_ons(0).size(), 4u) << c.what;
        midi_stop();
    }
    // A missing file is refused too, and a good one plays afterwards.
    Player p;
    EXPECT_EQ(midi_play((p.dir.path() / "none.mid").c_str(), 0), 0);
    EXPECT_EQ(midi_state.unavailable, 1);
    const std::string path = p.file("good.mid", good);
    EXPECT_EQ(midi_play(path.c_str(), 0), 1);
    p.run_ms(3000);
    EXPECT_EQ(note_ons(0).size(), 4u);
}

TEST(WinMidi, WithoutAnOutputThePlayerDoesNotStart) {
    host_window_reset();
    midi_state = MidiStreamState{};
    host_midi_refuse_next_open();
    EXPECT_EQ(midi_init(1, 0, "", 1), 0);
    EXPECT_EQ(midi_play("anything.mid", 0), 0);
    midi_stop();
    midi_set_volume(300);
    midi_shutdown();
    if (midi_state.window) host_window_destroy(midi_state.window);
    midi_state = MidiStreamState{};
    host_window_reset();
}

// ---------------------------------------------------------------- the stream layer

namespace {

struct StreamLog {
    std::vector<std::pair<std::uint32_t, HostMidiHeader*>> calls;
};

void log_callback(HostMidiStream*, std::uint32_t msg, std::uintptr_t instance, HostMidiHeader* h) {
    reinterpret_cast<StreamLog*>(instance)->calls.push_back({msg, h});
}

void put_event(std::vector<std::uint8_t>& d, std::uint32_t delta, std::uint32_t event) {
    for (std::uint32_t v : {delta, 0u, event})
        for (int i = 0; i < 4; ++i) d.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

TEST(HostMidi, BuffersPlayInOrderAndStopHandsThemBackWhilePauseKeepsThePlace) {
    host_clock_reset();
    host_midi_clear_events();
    StreamLog log;
    HostMidiStream* s = nullptr;
    ASSERT_EQ(host_midi_stream_open(&s, host_midi_mapper, log_callback, reinterpret_cast<std::uintptr_t>(&log)),
              host_midi_ok);
    ASSERT_EQ(host_midi_stream_set_time_division(s, 100), host_midi_ok);
    // Buffer a: two notes 100 ticks (0.5 s) apart, the second with a
    // position callback; buffer b: a tempo change to 0.25 s a quarter, then a
    // note 100 ticks on.
    std::vector<std::uint8_t> da, db;
    put_event(da, 0, 0x7F3C90);
    put_event(da, 100, 0x7F3E90 | host_midi_event_callback);
    put_event(db, 0, host_midi_event_tempo | 250000);
    put_event(db, 100, 0x7F4090);
    HostMidiHeader a{da.data(), 1024, static_cast<std::uint32_t>(da.size()), 0, 0};
    HostMidiHeader b{db.data(), 1024, static_cast<std::uint32_t>(db.size()), 0, 0};
    EXPECT_EQ(host_midi_stream_out(s, &a), host_midi_unprepared);
    host_midi_prepare_header(s, &a);
    host_midi_prepare_header(s, &b);
    ASSERT_EQ(host_midi_stream_out(s, &a), host_midi_ok);
    ASSERT_EQ(host_midi_stream_out(s, &b), host_midi_ok);
    EXPECT_EQ(host_midi_unprepare_header(s, &a), host_midi_still_playing);
    host_clock_advance(100000);
    EXPECT_TRUE(host_midi_events().empty()) << "a new stream starts paused";
    host_midi_stream_restart(s);
    const std::uint64_t t0 = host_clock_micros();
    host_clock_advance(600000);
    // Paused for a second: the notes wait and the place is kept.
    host_midi_stream_pause(s);
    host_clock_advance(1000000);
    host_midi_stream_restart(s);
    host_clock_advance(400000);
    std::vector<std::pair<std::uint64_t, std::uint32_t>> notes;
    for (const HostMidiEvent& e : host_midi_events())
        if (e.message < host_midi_event_tempo && (e.message & 0xF0) == 0x90) notes.push_back({e.micros - t0, e.message});
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].first, 0u);
    EXPECT_EQ(notes[1].first, 500000u);
    EXPECT_EQ(notes[2].first, 1000000u + 500000u + 250000u);
    ASSERT_EQ(log.calls.size(), 4u);  // open, position, done a, done b
    EXPECT_EQ(log.calls[1].first, host_midi_msg_position);
    EXPECT_EQ(a.offset, 12u);
    EXPECT_EQ(log.calls[2], std::make_pair(host_midi_msg_done, &a));
    EXPECT_EQ(log.calls[3], std::make_pair(host_midi_msg_done, &b));
    EXPECT_TRUE(a.flags & host_midi_header_done);
    // Stop hands back everything queued at once, in order, without time
    // passing.
    host_midi_stream_pause(s);
    log.calls.clear();
    a.flags &= ~host_midi_header_done;
    b.flags &= ~host_midi_header_done;
    host_midi_stream_out(s, &a);
    host_midi_stream_out(s, &b);
    EXPECT_EQ(host_midi_stream_stop(s), host_midi_ok);
    ASSERT_EQ(log.calls.size(), 2u);
    EXPECT_EQ(log.calls[0].second, &a);
    EXPECT_EQ(log.calls[1].second, &b);
    EXPECT_EQ(host_midi_stream_close(s), host_midi_ok);
    EXPECT_EQ(host_midi_stream_stop(s), host_midi_invalid_handle);
}

// ---------------------------------------------------------------- music control

TEST(Music, TheVolumeKeysStayInRangeAndATuneAskedForWhileOffPlaysWhenSwitchedOn) {
    Player p;
    music_on = 0;
    music_volume = 950;
    music_volume_up();
    EXPECT_EQ(music_volume, 1000);
    music_volume_up();
    EXPECT_EQ(music_volume, 1000);
    music_volume = 50;
    music_volume_down();
    EXPECT_EQ(music_volume, 0);
    music_volume_down();
    EXPECT_EQ(music_volume, 0);
    music_volume_set(1500);
    EXPECT_EQ(music_volume, 1500) << "a direct set is passed on as it is";
    music_volume = 500;

    // Tunes come from the main data folder.
    const std::string folder = p.dir.path().string() + "/";
    const std::string saved = data_main_folder;
    std::snprintf(data_main_folder, sizeof data_main_folder, "%s", folder.c_str());
    p.file("TUNE1.MID", scale_tune(40));
    music_play_tune("TUNE1.MID", 1);
    EXPECT_STREQ(music_tune_name, "TUNE1.MID");
    EXPECT_EQ(midi_state.playing, 0) << "music is off";
    music_on_toggle();
    EXPECT_EQ(music_on, 1);
    EXPECT_EQ(midi_state.playing, 1);
    EXPECT_EQ(midi_state.volume, 500);
    music_on_toggle();
    EXPECT_EQ(music_on, 0);
    EXPECT_EQ(midi_state.playing, 0);
    EXPECT_STREQ(music_tune_name, "TUNE1.MID") << "the remembered tune survives";
    // Names from level data stay plain.
    music_on = 1;
    for (const char* bad : {"..\\SECRET.MID", "C:TUNE.MID", "A/B.MID", "SIXTEEN_CHARS.MID", ""}) {
        music_play_tune(bad, 1);
        EXPECT_STREQ(music_tune_name, "TUNE1.MID") << bad;
    }
    music_on = 0;
    std::snprintf(data_main_folder, sizeof data_main_folder, "%s", saved.c_str());
}
