/*
 * Drives the sound engine against a host layer that logs its device calls as text lines, and
 * checks both the engine's tables and channels and that log. Fixture tests start the engine on the
 * test data, then play sounds, move the view or the clock by hand, and call sfx_update_positions
 * to let the engine notice the change. Channels, volume, view, weather and clock are globals
 * shared by the tests, so reset_world or the end of a test puts back what later ones rely on. The
 * remaining tests cover wave parsing, resources, volume steps and failing starts, mostly without
 * the fixture.
 */
#include "platform/sfx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "host/host_clock.h"
#include "host/host_resource.h"
#include "host/host_sound.h"
#include "interface/control.h"
#include "platform/data.h"
#include "support/test_support.h"
#include "things/object.h"
#include "tools/pogdata/disc.h"
#include "world/level.h"
#include "world/map.h"
#include "world/session.h"
#include "world/tick.h"
#include "world/weather.h"

namespace fs = std::filesystem;

namespace {

// The id names a buffer in the call log. Take it while the channel is playing: stopping releases
// the buffer, so tests that check a stop or release read the id beforehand.
int buffer_id(int channel) { return host_sound_buffer_id(sfx_channels[channel].buffer); }

// Matches a whole logged line, wherever it stands since the log was last cleared; the order of
// calls is not checked.
bool called(const std::string& line) {
    const auto& calls = host_sound_calls();
    return std::find(calls.begin(), calls.end(), line) != calls.end();
}

// The last volume or pan call for a buffer ("volume" / "pan").
std::string last_call(const char* what, int id) {
    // The closing space ends the number, so a search for buffer 1 does not pick up a line for
    // buffer 12.
    const std::string prefix = std::string(what) + " " + std::to_string(id) + " ";
    const auto& calls = host_sound_calls();
    // Searching from the back gives the value now in force, since starts and updates may both have
    // logged one. The result is text, so callers compare with "-400", not a number.
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->rfind(prefix, 0) == 0) return it->substr(prefix.size());
    return "none";
}

// Positional sounds are heard from the centre of this view, so a test moves the listener by moving
// the view. The first control entry becomes the current one.
void set_view(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h) {
    control_current = &control_table[0];
    control_current->view_x = x;
    control_current->view_y = y;
    control_current->view_w = w;
    control_current->view_h = h;
}

// Leaves sound switched off and stops no channels. A test must start the engine or set sfx_enabled
// itself, and stop what it played. Weather and object globals are not touched here either.
void reset_world() {
    sfx_unavailable = 0;
    sfx_enabled = 0;
    sfx_volume = sfx_volume_max;
    session_in_level = 0;
    game_tick_count = 0;
    control_local_player = 0;
    map_width_px = 2048;
    map_height_px = 2048;
    set_view(0, 0, 320, 240);
    host_clock_reset();
}

// The sound engine started on the written disc.
class Sfx : public testing::Test {
protected:
    // Members are built before SetUp, so data_locate already runs in the play directory and with
    // the pool in place. They are destroyed after TearDown, so sfx_shutdown still has both.
    ScopedCwd cwd{fs::path(POG_TEST_DATA_DIR) / "play"};
    ScopedPool pool;
    void SetUp() override {
        data_locate();
        reset_world();
        sound_start_afresh();
        ASSERT_EQ(sfx_unavailable, 0);
        // Drops the calls made by the start, so a test's searches see what its own steps caused.
        host_sound_clear_calls();
    }
    void TearDown() override { sfx_shutdown(); }
};

}  // namespace

// State 1 marks a row that loaded its own samples, state 2 a row whose name came earlier. Row 180
// has state 2 and no buffer, so the state alone does not tell whether a row can sound.
TEST_F(Sfx, TableRowsGetTheirBuffers) {
    EXPECT_EQ(sfx_enabled, 1);
    EXPECT_STREQ(sfx_table[0].name, "SD001");
    EXPECT_NE(sfx_table[0].buffer, nullptr);
    EXPECT_EQ(sfx_table[0].state, 1);
    // A row's frequency comes either from its wave or from the table, and the two rows here cover
    // one case each.
    EXPECT_EQ(sfx_table[0].base_frequency, 22050u);  // the buffer's own
    EXPECT_EQ(sfx_table[167].base_frequency, 13781u);  // from the table
    EXPECT_STREQ(sfx_table[179].name, "NOFX");
    EXPECT_EQ(sfx_table[179].buffer, nullptr);
    EXPECT_EQ(sfx_table[180].buffer, nullptr);
    EXPECT_EQ(sfx_table[180].state, 2);
    // A name used by an earlier row shares that row's samples.
    int shared = 0;
    // Compares each row with those before it and stops at the first match, so a name used three
    // times counts two shared rows.
    for (int i = 1; i < sfx_count; ++i) {
        for (int j = 0; j < i; ++j) {
            if (sfx_table[i].buffer && std::strcmp(sfx_table[i].name, sfx_table[j].name) == 0) {
                EXPECT_EQ(sfx_table[i].state, 2) << i;
                ++shared;
                break;
            }
        }
    }
    // Without this the loop above would pass on a table in which no name repeats.
    EXPECT_GT(shared, 0);
    // Every looping id has a sound.
    for (int id : {110, 111, 112, 113, 114, 117, 118, 162, 170, 176}) EXPECT_NE(sfx_table[id].buffer, nullptr) << id;
}

// Looks up the resources directly, with no engine started. SD001 to SD068 must parse as 16-bit
// mono; a number past the end, another type or a name with a path in it finds nothing.
TEST(SfxResources, ProgramsCarryTheSoundsAndNothingElse) {
    for (int k = 1; k <= 68; ++k) {
        char name[8];
        std::snprintf(name, sizeof name, "SD%03d", k);
        SfxWave wave;
        ASSERT_TRUE(sfx_wave_parse(host_resource_bytes("WAV", name), wave)) << name;
        EXPECT_EQ(wave.bits_per_sample, 16);
        EXPECT_EQ(wave.channels, 1);
    }
    EXPECT_NE(host_resource_find("wav", "sd001"), nullptr);  // names match in any case
    EXPECT_EQ(host_resource_find("WAV", "SD069"), nullptr);
    EXPECT_EQ(host_resource_find("WAV", "SOUNDFX"), nullptr);
    EXPECT_EQ(host_resource_find("SPLASH", "SD001"), nullptr);
    EXPECT_TRUE(host_resource_bytes("WAV", "..\\SD001").empty());
}

// Runs one start per case from the same base state. The before step changes the one condition that
// the case is about, and the result must agree with the channel handed back.
TEST_F(Sfx, StartsAreRefusedByTheRules) {
    struct Case {
        const char* what;
        void (*before)();
        std::uint8_t id, mode, player;
        int want;
    };
    // Mode 1 is tied to a player: id 5 for player 2 is refused while the local player is 0 and
    // accepted once it is 2. Inside a level a start also needs a tick count above 0; outside one,
    // a count of 0 is no obstacle.
    const Case cases[] = {
        {"front end", [] {}, 5, 0, 0, 1},
        {"id past the table", [] {}, 189, 1, 0, 0},
        {"row without a sound", [] {}, 179, 1, 0, 0},
        {"level before its first tick", [] { session_in_level = 1; }, 5, 0, 0, 0},
        {"level after a tick", [] { session_in_level = 1, game_tick_count = 1; }, 5, 0, 0, 1},
        {"another player's sound", [] {}, 5, 1, 2, 0},
        {"the local player's sound", [] { control_local_player = 2; }, 5, 1, 2, 1},
        {"sound switched off", [] { sfx_enabled = 0; }, 5, 1, 0, 0},
        {"second start of a sound still playing", [] { sfx_play(5, 1, 0, 0, 0, nullptr); }, 5, 1, 0, 0},
        {"several of a multiple sound", [] { sfx_play(177, 1, 0, 0, 0, nullptr); }, 177, 1, 0, 1},
        {"no channel free",
         [] {
             // Id 165 may sound several times at once, so it can take all the channels; id 5,
             // otherwise free to start, then finds none.
             for (int i = 0; i < sfx_channel_count; ++i) sfx_play(165, 2, 0, 0, 0, nullptr);
         },
         5, 1, 0, 0},
        {"device refuses to play", [] { host_sound_refuse_next("play"); }, 5, 1, 0, 0},
    };
    for (const Case& c : cases) {
        reset_world();
        // reset_world switched sound off, and with it off the cases expecting 1 would fail.
        sfx_enabled = 1;
        c.before();
        // A preset that must be overwritten: a refused start also writes the channel, as
        // sfx_no_channel, so callers never keep an old number.
        std::uint8_t channel = 99;
        EXPECT_EQ(sfx_play(c.id, c.mode, 10, 10, c.player, &channel), c.want) << c.what;
        if (c.want)
            EXPECT_LT(channel, sfx_channel_count) << c.what;
        else
            EXPECT_EQ(channel, sfx_no_channel) << c.what;
        // Frees the channels for the next case. Otherwise id 5 would still be playing and its next
        // start would be refused for that reason.
        sfx_stop_all();
    }
    for (const SoundChannel& ch : sfx_channels) EXPECT_EQ(ch.active, 0);
}

TEST_F(Sfx, SecondStartOfANonMultipleSoundFailsWhileTheFirstPlays) {
    std::uint8_t first = 32;
    ASSERT_EQ(sfx_play(3, 1, 0, 0, 0, &first), 1);
    // The count is taken after the first start, to show that a refused start leaves it alone.
    const std::uint32_t count = sfx_table[3].play_count;
    EXPECT_EQ(sfx_play(3, 1, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(sfx_table[3].play_count, count);
    // Once it has ended and the frame update has freed its channel, it plays again.
    host_clock_advance(2000000);
    sfx_update_positions();
    EXPECT_EQ(sfx_channels[first].active, 0);
    EXPECT_EQ(sfx_play(3, 1, 0, 0, 0, nullptr), 1);
}

// Volume 0 maps to -10000, not to 0 - 2000 = -2000. The positional sound sits at the centre of the
// view and the weather is at intensity 7, so neither distance nor calm weather can be what
// silences them.
TEST_F(Sfx, VolumeZeroSilencesEveryMode) {
    sfx_volume = 0;
    weather_intensity = 7;
    std::uint8_t ch[4];
    ASSERT_EQ(sfx_play(5, 0, 160, 120, 0, &ch[0]), 1);
    ASSERT_EQ(sfx_play(6, 1, 0, 0, 0, &ch[1]), 1);
    ASSERT_EQ(sfx_play(7, 2, 0, 0, 0, &ch[2]), 1);
    ASSERT_EQ(sfx_play(110, 2, 0, 0, 0, &ch[3]), 1);
    for (std::uint8_t c : ch) EXPECT_EQ(last_call("volume", buffer_id(c)), "-10000");
    // The update works the volumes out again, and must not bring a muted sound back.
    sfx_update_positions();
    for (std::uint8_t c : ch) EXPECT_EQ(last_call("volume", buffer_id(c)), "-10000");
}

TEST_F(Sfx, VolumesByMode) {
    sfx_volume = 1600;
    std::uint8_t c = 32;
    // Mode 1 uses the setting whole: 1600 - 2000 = -400.
    ASSERT_EQ(sfx_play(6, 1, 0, 0, 0, &c), 1);
    EXPECT_EQ(last_call("volume", buffer_id(c)), "-400");
    ASSERT_EQ(sfx_play(7, 2, 0, 0, 0, &c), 1);
    EXPECT_EQ(last_call("volume", buffer_id(c)), "-1600");  // a quarter: 400 - 2000
    // Weather: 1600 x (7 x 128 / 10) / 128 = 1112, less 5000.
    weather_intensity = 7;
    // Id 112 is a weather sound and follows the weather formula, although mode 2 gave id 7 a
    // quarter. The divisions are whole: 7 x 128 / 10 = 89, and 1600 x 89 / 128 = 1112.
    ASSERT_EQ(sfx_play(112, 2, 0, 0, 0, &c), 1);
    EXPECT_EQ(last_call("volume", buffer_id(c)), "-3888");
    EXPECT_TRUE(called("play " + std::to_string(buffer_id(c)) + " loop"));
    weather_intensity = 25;  // counted as 10
    // The new intensity reaches the running loop through the update, with no restart. Capped at 10
    // it gives 1600 x 128 / 128 = 1600, less 5000.
    sfx_update_positions();
    EXPECT_EQ(last_call("volume", buffer_id(c)), "-3400");
}

TEST_F(Sfx, PositionalVolumeAndPanFollowTheViewCentre) {
    // View 320 x 240 at (100, 50): the listener is at (260, 170), w = 320,
    // half = 160.
    set_view(100, 50, 320, 240);
    struct Case {
        std::uint8_t id;
        std::int16_t x, y;
        const char* volume;
        const char* pan;
    };
    // Beyond half, volume falls with the distance left to w, in whole numbers: at 161, 159 x 128 /
    // 320 = 63, and 63 x 2 x 2000 / 128 = 1968, which is -32. Pan uses the distance itself: 161 x
    // 128 / 320 = 64, and 64 x 2000 / 128 = 1000. The larger axis counts as the distance, so 200
    // down gives 1500, or -500, and the 10 to the right adds no pan.
    const Case cases[] = {
        {5, 260 + 161, 170, "-32", "1000"},     // just outside the inner zone, to the right
        {5, 260 - 161, 170, "-32", "-1000"},    // the same to the left
        {5, 260 + 159, 170, "0", "984"},        // inside the inner zone: full volume
        {5, 260 + 240, 170, "-1000", "1500"},   // (80 x 128 / 320) x 2 x 2000 / 128 = 1000
        {5, 260 + 320, 170, "-10000", "2000"},  // at w: silent
        {5, 260 + 10, 170 + 200, "-500", "0"},  // the vertical axis is major: centred
        {151, 260 + 161, 170, "-10000", "1000"}, // id 151 is silent outside the inner zone
        {151, 260 + 100, 170, "0", "625"},
    };
    for (const Case& c : cases) {
        std::uint8_t ch = 32;
        ASSERT_EQ(sfx_play(c.id, 0, c.x, c.y, 0, &ch), 1) << c.x;
        EXPECT_EQ(last_call("volume", buffer_id(ch)), c.volume) << c.x << "," << c.y;
        EXPECT_EQ(last_call("pan", buffer_id(ch)), c.pan) << c.x << "," << c.y;
        // Id 5 may not overlap itself, so the next case needs the last one stopped.
        sfx_stop_all();
    }
    // A silent sound keeps its channel while it plays; moving the view brings
    // it back.
    std::uint8_t ch = 32;
    // The listener is at 260, so the sound is 740 away, well past w. It still gets a channel, at
    // volume 0.
    ASSERT_EQ(sfx_play(117, 0, 1000, 170, 0, &ch), 1);
    sfx_update_positions();
    EXPECT_EQ(sfx_channels[ch].active, 1);
    EXPECT_EQ(sfx_channels[ch].last_volume, 0);
    // Puts the view centre at 839, 161 left of the sound: the first case above again, now reached
    // by moving the listener.
    set_view(1000 - 160 - 161, 50, 320, 240);
    sfx_update_positions();
    // last_volume holds the level on the scale from 0 to 2000, before 2000 is taken off for the
    // device.
    EXPECT_EQ(sfx_channels[ch].last_volume, 1968);
    EXPECT_EQ(last_call("volume", buffer_id(ch)), "-32");
    EXPECT_EQ(last_call("pan", buffer_id(ch)), "1000");
}

// Positions off the map are pulled to its edge when the sound starts: -50 becomes 0, and 900
// becomes 300, the height itself rather than the last pixel row.
TEST_F(Sfx, PositionsAreClampedToTheMap) {
    map_width_px = 400;
    map_height_px = 300;
    std::uint8_t ch = 32;
    ASSERT_EQ(sfx_play(5, 0, -50, 900, 0, &ch), 1);
    EXPECT_EQ(sfx_channels[ch].x, 0);
    EXPECT_EQ(sfx_channels[ch].y, 300);
}

TEST(SfxOptions, VolumeSteps) {
    struct Case {
        std::int32_t from;
        void (*step)();
        std::int32_t want;
    };
    // A step is 200 and stops at the ends of the range: 1850 + 200 = 2050 becomes 2000, and 100 -
    // 200 becomes 0.
    const Case cases[] = {
        {1900, sfx_volume_up, 2000},  {2000, sfx_volume_up, 2000}, {1850, sfx_volume_up, 2000},
        {0, sfx_volume_up, 200},      {100, sfx_volume_down, 0},   {0, sfx_volume_down, 0},
        {2000, sfx_volume_down, 1800},
    };
    for (const Case& c : cases) {
        sfx_volume = c.from;
        c.step();
        EXPECT_EQ(sfx_volume, c.want) << c.from;
    }
    sfx_volume_set(2500);
    EXPECT_EQ(sfx_volume_get(), 2000);
    sfx_volume_set(-3);
    EXPECT_EQ(sfx_volume_get(), 0);
    // With no device the getter reports 0 but the stored setting survives, so 700 is back once
    // sound is available.
    sfx_volume_set(700);
    sfx_unavailable = 1;
    EXPECT_EQ(sfx_volume_get(), 0);
    sfx_unavailable = 0;
    EXPECT_EQ(sfx_volume_get(), 700);
    // The scale jumps at the bottom: 0 is full silence at -10000, while 1 is just 1 - 2000 =
    // -1999.
    EXPECT_EQ(sfx_device_volume(0), -10000);
    EXPECT_EQ(sfx_device_volume(1), -1999);
    EXPECT_EQ(sfx_device_volume(2000), 0);
    // The setting is a global; full volume is what reset_world would give too.
    sfx_volume = sfx_volume_max;
}

// Two loops share the point (50, 60) so that the kind must tell them apart; the third stands
// elsewhere and is ended by its channel number.
TEST_F(Sfx, LoopingSoundsAreStoppedByChannelAndPosition) {
    std::uint8_t a = 32, b = 32, c = 32;
    ASSERT_EQ(sfx_play(117, 0, 50, 60, 0, &a), 1);
    ASSERT_EQ(sfx_play(118, 0, 50, 60, 0, &b), 1);
    ASSERT_EQ(sfx_play(164, 0, 70, 60, 0, &c), 1);
    for (std::uint8_t ch : {a, b, c}) {
        EXPECT_EQ(sfx_channels[ch].looping, 1);
        EXPECT_TRUE(called("play " + std::to_string(buffer_id(ch)) + " loop"));
    }
    // Loops never end by themselves.
    host_clock_advance(5000000);
    sfx_update_positions();
    EXPECT_EQ(sfx_channels[a].active + sfx_channels[b].active + sfx_channels[c].active, 3);

    // Read now, because the stop below releases the buffer and the log must still be searched by
    // its id.
    const int a_id = buffer_id(a);
    sfx_stop_loops_at(5, 50, 61);  // not there
    sfx_stop_loops_at(7, 50, 60);  // no loop of that kind
    EXPECT_EQ(sfx_channels[a].active, 1);
    // Kind 5 ends id 117 and leaves id 118 at the same point; kind 22 ends that one. The position
    // must match exactly, as y = 61 above stopped nothing.
    sfx_stop_loops_at(5, 50, 60);
    EXPECT_EQ(sfx_channels[a].active, 0);
    EXPECT_TRUE(called("stop " + std::to_string(a_id)));
    EXPECT_TRUE(called("release " + std::to_string(a_id)));
    EXPECT_EQ(sfx_channels[b].active, 1);
    sfx_stop_loops_at(22, 50, 60);
    EXPECT_EQ(sfx_channels[b].active, 0);

    // Numbers past the last channel may be passed freely, such as the 32 a caller holds when it
    // has no channel.
    sfx_stop_channel(32);  // ignored
    sfx_stop_channel(200);
    EXPECT_EQ(sfx_channels[c].active, 1);
    sfx_stop_channel(c);
    EXPECT_EQ(sfx_channels[c].active, 0);
}

// A moving engine is one loop whose pitch follows its speed, so the buffer id stays the same
// through all the cases.
TEST_F(Sfx, MovingAChannelSetsItsEngineFrequency) {
    std::uint8_t ch = 32;
    ASSERT_EQ(sfx_play(172, 0, 100, 100, 0, &ch), 1);  // base 11025
    const int id = buffer_id(ch);
    struct Case {
        std::int32_t value, maximum;
        const char* frequency;
    };
    // half + half x (m x 128 / maximum) / 128, half = 5512.
    const Case cases[] = {{0, 90, "5512"}, {90, 90, "11024"}, {45, 90, "8268"}, {200, 90, "11024"},
                          {-5, 90, "5512"}, {3, 0, "11024"}};
    for (const Case& c : cases) {
        sfx_move_channel(ch, 120, 130, c.value, c.maximum);
        EXPECT_EQ(last_call("frequency", id), c.frequency) << c.value << "/" << c.maximum;
    }
    // The same call moves the sound, which later updates use for volume and pan.
    EXPECT_EQ(sfx_channels[ch].x, 120);
    EXPECT_EQ(sfx_channels[ch].y, 130);
    sfx_move_channel(32, 0, 0, 1, 1);  // ignored
}

TEST_F(Sfx, FinishedChannelsAreFreedAndLostBuffersRefilled) {
    std::uint8_t ch = 32;
    ASSERT_EQ(sfx_play(0, 1, 0, 0, 0, &ch), 1);
    // Kept aside, as the update both restores this buffer and releases it.
    const int id = buffer_id(ch);
    host_sound_lose(sfx_channels[ch].buffer);
    // Leaves the log empty, so the restore found below comes from this update.
    host_sound_clear_calls();
    sfx_update_positions();
    const auto& calls = host_sound_calls();
    const auto restore = std::find(calls.begin(), calls.end(), "restore " + std::to_string(id));
    ASSERT_NE(restore, calls.end());
    // Restoring brings back the buffer but not its samples, so the very next call must write them
    // from offset 0. The text after the offset is left open.
    EXPECT_EQ(restore[1].rfind("write " + std::to_string(id) + " 0 ", 0), 0u) << restore[1];
    // A lost buffer stopped playing: the channel is free again.
    EXPECT_EQ(sfx_channels[ch].active, 0);
    EXPECT_TRUE(called("release " + std::to_string(id)));

    ASSERT_EQ(sfx_play(0, 1, 0, 0, 0, &ch), 1);
    // The clock has not moved, so this update must leave the channel alone. Freeing depends on the
    // sound having ended, not on the update having run.
    sfx_update_positions();
    EXPECT_EQ(sfx_channels[ch].active, 1);  // still playing
    host_clock_advance(200000);             // the click is 40 ms long
    sfx_update_positions();
    EXPECT_EQ(sfx_channels[ch].active, 0);
}

// Switching off drops the channels at once, so switching on has to start the lasting sounds again
// from the state of the weather and the objects.
TEST_F(Sfx, SwitchingOffStopsAllAndOnRestartsWeatherAndEngines) {
    std::uint8_t ch = 32;
    ASSERT_EQ(sfx_play(164, 2, 0, 0, 0, &ch), 1);
    sfx_enabled_toggle();
    EXPECT_EQ(sfx_enabled_get(), 0);
    EXPECT_EQ(sfx_channels[ch].active, 0);
    EXPECT_EQ(sfx_play(5, 1, 0, 0, 0, nullptr), 0);

    // Weather under way: 10 of 100 elapsed. With graphics set 3 the restart must pick id 113.
    level_graphics_set = 3;
    weather_countdown = 0;
    weather_elapsed = 10;
    weather_duration = 100;
    weather_intensity = 8;
    weather_channel = 32;
    // The restart follows the old channel number: the object holding 7 gets a new channel playing
    // id 174, while the one holding sfx_no_channel stays silent although it is active too.
    SpecialObject objects[3] = {};
    objects[0].x = 40;  // a ground mover that had a channel
    objects[0].y = 40;
    objects[0].active = 1;
    objects[0].kind = 1;
    objects[0].channel = 7;
    objects[1].x = 80;  // a flying machine without one
    objects[1].active = 1;
    objects[1].kind = 2;
    objects[1].channel = sfx_no_channel;
    objects[2].x = 0x6789;
    object_pool = objects;
    object_max = 2;
    sfx_enabled_toggle();
    EXPECT_EQ(sfx_enabled_get(), 1);
    ASSERT_LT(weather_channel, sfx_channel_count);
    EXPECT_EQ(sfx_channels[weather_channel].sound_id, 113);
    ASSERT_LT(objects[0].channel, sfx_channel_count);
    EXPECT_EQ(sfx_channels[objects[0].channel].sound_id, 174);
    EXPECT_EQ(objects[1].channel, sfx_no_channel);
    // The pool points at a local array, so it must be let go before the test returns. The weather
    // is put back too, as reset_world does not touch it.
    object_pool = nullptr;
    object_max = 0;
    level_graphics_set = 0;
    weather_countdown = -1;
}

// Refuses each opening step in turn. A later step failing must also close the device that the
// earlier ones opened, hence the check that it is not open.
TEST(SfxStart, NoDeviceMeansNoSoundForTheRun) {
    reset_world();
    const char* steps[] = {"open", "exclusive", "primary"};
    for (const char* step : steps) {
        // Set to 1 by the round before; clearing it gives every step the same starting point.
        sfx_unavailable = 0;
        host_sound_refuse_next(step);
        sound_start_afresh();
        EXPECT_EQ(sfx_unavailable, 1) << step;
        EXPECT_EQ(sfx_enabled, 0) << step;
        EXPECT_FALSE(host_sound_is_open()) << step;
        // Everything is quiet and safe.
        EXPECT_EQ(sfx_play(0, 1, 0, 0, 0, nullptr), 0);
        sfx_update_positions();
        sfx_stop_all();
        // The switch has no effect while sound is unavailable, so sfx_enabled stays 0.
        sfx_enabled_toggle();
        EXPECT_EQ(sfx_enabled, 0);
        sfx_shutdown();
    }
    sfx_unavailable = 0;
}

// Builds a small disc of its own in a temporary directory, with a three-row sound table: one plain
// name, one that fills its field, and a repeat of the first with its own frequency.
TEST(SfxStart, ShortTableIsPaddedAndNamesEndInTheirField) {
    TempDir dir;
    const fs::path root = dir.path() / "disc";
    write_file(root / "PGLS" / "INVDET.PGL", std::vector<std::uint8_t>(16, 0));
    fs::create_directories(root / "LVL");
    write_text(dir.path() / "play" / "pogglets.pgl", disc_windows_root(root));
    std::vector<SoundEffectRecord> rows(3);
    std::snprintf(rows[0].name, sizeof rows[0].name, "SD002");
    std::snprintf(rows[1].name, sizeof rows[1].name, "SD001XXXXXXXXXX");
    std::snprintf(rows[2].name, sizeof rows[2].name, "SD002");
    rows[2].base_frequency = 9000;
    std::vector<std::uint8_t> file = sfx_table_file(rows);
    // The table is stored inverted, and inverting twice gives the stored bytes again. So the first
    // call makes the file readable, one byte is changed, and the second call puts it back in
    // stored form.
    sfx_table_uninvert(file.data(), static_cast<std::uint32_t>(file.size()));
    // Row 1 starts at byte 30. Its 15 characters end with a zero at index 15, which this
    // overwrites; the loader has to end the name there itself.
    file[30 + 15] = 'X';  // no terminator in the field
    sfx_table_uninvert(file.data(), static_cast<std::uint32_t>(file.size()));
    write_file(root / "PGLS" / "SOUNDFX.PGL", file);
    ScopedCwd cwd(dir.path() / "play");
    ScopedPool pool;
    data_locate();
    reset_world();
    sound_start_afresh();
    ASSERT_EQ(sfx_unavailable, 0);
    EXPECT_NE(sfx_table[0].buffer, nullptr);
    EXPECT_EQ(sfx_table[0].state, 1);
    EXPECT_STREQ(sfx_table[1].name, "SD001XXXXXXXXXX");
    EXPECT_EQ(sfx_table[1].buffer, nullptr);
    EXPECT_NE(sfx_table[2].buffer, nullptr);
    // Row 2 shares the samples of row 0 but keeps 9000 from the table: sharing covers the samples,
    // not the frequency.
    EXPECT_EQ(sfx_table[2].state, 2);
    EXPECT_EQ(sfx_table[2].base_frequency, 9000u);
    // The rows the file lacks have empty names and no buffer, so id 100 is refused below like any
    // row without a sound.
    for (int i = 3; i < sfx_count; ++i) {
        EXPECT_EQ(sfx_table[i].name[0], '\0');
        EXPECT_EQ(sfx_table[i].buffer, nullptr);
    }
    EXPECT_EQ(sfx_play(100, 1, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(sfx_play(2, 1, 0, 0, 0, nullptr), 1);
    sfx_shutdown();
}

TEST(SfxWave, ChunksAreCheckedAgainstTheImage) {
    const std::vector<std::uint8_t> samples = {1, 2, 3, 4, 5, 6};
    const std::vector<std::uint8_t> good = sfx_wave_write(1, 11025, 16, samples);
    SfxWave wave;
    ASSERT_TRUE(sfx_wave_parse(good, wave));
    EXPECT_EQ(wave.frequency, 11025u);
    EXPECT_EQ(wave.bits_per_sample, 16);
    EXPECT_EQ(std::vector<std::uint8_t>(wave.samples.begin(), wave.samples.end()), samples);

    // Offsets in the written image: RIFF size 4, "fmt " size 16, format tag
    // 20, channels 22, rate 24, bits 34, "data" 36, data size 40.
    auto put32 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    auto put16 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
        b[at] = static_cast<std::uint8_t>(v);
        b[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    struct Case {
        const char* what;
        void (*change)(std::vector<std::uint8_t>&);
    };
    // The changes below are plain function pointers, which a lambda converts to only if it
    // captures nothing. Static copies can be used without a capture.
    static decltype(put32) p32 = put32;
    static decltype(put16) p16 = put16;
    // Each entry spoils one thing in a good image. The data holds 6 bytes, so a size of 7 is one
    // too many. The huge sizes catch a bounds check that wraps: 44 + 0xFFFFFFFF is 43 in 32 bits
    // and would seem to fit.
    const Case bad[] = {
        {"not RIFF", [](std::vector<std::uint8_t>& b) { b[0] = 'X'; }},
        {"not WAVE", [](std::vector<std::uint8_t>& b) { b[8] = 'X'; }},
        {"RIFF larger than the image", [](std::vector<std::uint8_t>& b) { p32(b, 4, 1000); }},
        {"RIFF size huge", [](std::vector<std::uint8_t>& b) { p32(b, 4, 0xFFFFFFF0u); }},
        {"fmt past the end", [](std::vector<std::uint8_t>& b) { p32(b, 16, 0x7FFFFFFFu); }},
        {"data past the end", [](std::vector<std::uint8_t>& b) { p32(b, 40, 7); }},
        {"data size huge", [](std::vector<std::uint8_t>& b) { p32(b, 40, 0xFFFFFFFFu); }},
        {"fmt under 14 bytes", [](std::vector<std::uint8_t>& b) { p32(b, 16, 12); }},
        {"not PCM", [](std::vector<std::uint8_t>& b) { p16(b, 20, 3); }},
        {"three channels", [](std::vector<std::uint8_t>& b) { p16(b, 22, 3); }},
        {"24-bit samples", [](std::vector<std::uint8_t>& b) { p16(b, 34, 24); }},
        {"rate 0", [](std::vector<std::uint8_t>& b) { p32(b, 24, 0); }},
        {"no data chunk", [](std::vector<std::uint8_t>& b) { b[36] = 'x'; }},
        {"empty data", [](std::vector<std::uint8_t>& b) { p32(b, 40, 0); }},
        {"cut short", [](std::vector<std::uint8_t>& b) { b.resize(30); }},
        {"only a header", [](std::vector<std::uint8_t>& b) { b.resize(8); }},
    };
    for (const Case& c : bad) {
        // A fresh copy, so the changes do not add up.
        std::vector<std::uint8_t> b = good;
        c.change(b);
        EXPECT_FALSE(sfx_wave_parse(b, wave)) << c.what;
    }
    EXPECT_FALSE(sfx_wave_parse({}, wave));

    // A 14-byte "fmt " chunk has no sample size: 8 bits. An odd chunk before
    // the data is padded to an even length.
    ByteWriter w;
    w.bytes("RIFF", 4);
    // Counts everything after this field: "WAVE", then fmt, junk and data with their 8-byte
    // headers. The two padding bytes belong here, though not in the sizes of their own chunks.
    w.u32(4 + 8 + 14 + 8 + 3 + 1 + 8 + 3 + 1);
    w.bytes("WAVE", 4);
    w.bytes("fmt ", 4);
    w.u32(14);
    w.u16(1);
    w.u16(1);
    w.u32(8000);
    w.u32(8000);
    w.u16(1);
    w.bytes("junk", 4);
    // The size leaves out the padding, so the parser has to step 4 bytes from here to land on
    // "data".
    w.u32(3);
    w.bytes("abc", 3);
    w.u8(0);
    w.bytes("data", 4);
    w.u32(3);
    w.bytes("\x80\x90\xA0", 3);
    w.u8(0);
    ASSERT_TRUE(sfx_wave_parse(w.data(), wave));
    EXPECT_EQ(wave.bits_per_sample, 8);
    // The padding after the data is not taken as a sample.
    EXPECT_EQ(wave.samples.size(), 3u);
    EXPECT_EQ(wave.samples[0], 0x80);
}

// Measures the mixed output itself, so the device units are checked as real loudness and not just
// as logged numbers.
TEST_F(Sfx, MixedLevelChangesByTheVolumeInDecibels) {
    // A steady hum (a looping sound) for one player: volume = sfx_volume.
    TempDir dir;
    std::uint8_t ch = 32;
    ASSERT_EQ(sfx_play(162, 1, 0, 0, 0, &ch), 1);
    auto rms = [](const std::vector<std::uint8_t>& wav, int side) {
        double sum = 0;
        std::size_t n = 0;
        // Skips the 44-byte header, then reads one 16-bit sample per 4-byte stereo frame; side 1
        // starts two bytes later, on the right.
        for (std::size_t i = 44 + 2 * static_cast<std::size_t>(side); i + 1 < wav.size(); i += 4) {
            const auto s = static_cast<std::int16_t>(wav[i] | (wav[i + 1] << 8));
            sum += static_cast<double>(s) * s;
            ++n;
        }
        return std::sqrt(sum / static_cast<double>(n));
    };
    auto mix = [&](const char* name) {
        const fs::path p = dir.path() / name;
        // EXPECT and not ASSERT, as ASSERT returns without a value and this lambda returns the
        // file.
        EXPECT_TRUE(host_sound_mix_to_wav(p.c_str(), 1.0));
        return read_file(p);
    };
    const std::vector<std::uint8_t> full = mix("full.wav");
    ASSERT_EQ(full.size(), 44u + 44100u * 4u);
    // 1400 - 2000 = -600 hundredths of a decibel. The running channel takes it over in the update
    // that follows.
    sfx_volume = 1400;  // 6 dB down
    sfx_update_positions();
    const std::vector<std::uint8_t> lower = mix("lower.wav");
    const double full_level = rms(full, 0);
    // A silent or very faint mix would make the ratios below meaningless.
    ASSERT_GT(full_level, 1000.0);
    EXPECT_NEAR(20 * std::log10(rms(lower, 0) / full_level), -6.0, 0.05);
    EXPECT_NEAR(20 * std::log10(rms(lower, 1) / rms(full, 1)), -6.0, 0.05);

    // Pan: the far side loses its hundredths of a decibel, the near one keeps
    // its level.
    host_sound_set_pan(sfx_channels[ch].buffer, 1000);
    const std::vector<std::uint8_t> panned = mix("panned.wav");
    EXPECT_NEAR(20 * std::log10(rms(panned, 0) / rms(lower, 0)), -10.0, 0.05);
    EXPECT_NEAR(20 * std::log10(rms(panned, 1) / rms(lower, 1)), 0.0, 0.05);
}
