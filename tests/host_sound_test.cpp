/*
 * Checks the host sound mixer by playing buffers of known samples and comparing the mixed output,
 * the status bits and the log of calls. All tests but the last open the device through a scope
 * object that resets the virtual clock first and closes the device at the end. Playback moves on
 * in two ways: by mixing frames directly or by advancing the virtual clock. The last test runs the
 * sdl backend in a child process, where a device callback does the mixing in real time.
 */
#include "host/host_sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "host/host.h"

#include "host/host_clock.h"
#include "support/test_support.h"

namespace {

// Keeps the sound device open for one scope. The destructor closes it even when a failed ASSERT
// leaves the test early.
struct Device {
    Device() {
        host_clock_reset();
        EXPECT_EQ(host_sound_open(), host_sound_ok);
    }
    ~Device() { host_sound_close(); }
};

// A buffer of frames 8-bit mono samples, all at level.
HostSoundBuffer* constant(std::uint32_t frames, std::uint8_t level, std::uint32_t rate = host_sound_mix_rate) {
    HostSoundBuffer* b = nullptr;
    // The format is given as channels, rate and bits. With one channel of 8 bits a frame is one
    // byte, so frames also serves as the byte count of the write.
    EXPECT_EQ(host_sound_create({1, rate, 8}, frames, &b), host_sound_ok);
    const std::vector<std::uint8_t> bytes(frames, level);
    EXPECT_EQ(host_sound_write(b, 0, bytes.data(), frames), host_sound_ok);
    return b;
}

std::uint32_t status_of(HostSoundBuffer* b) {
    std::uint32_t s = 0;
    EXPECT_EQ(host_sound_status(b, &s), host_sound_ok);
    return s;
}

}  // namespace

TEST(HostSound, DuplicatesShareSamplesButPlayAlone) {
    Device device;
    // 8-bit samples are unsigned with silence at 0x80, so this level is 64 above silence and comes
    // out as 64 * 256 = 16384 in 16 bits.
    HostSoundBuffer* original = constant(100, 0x80 + 64);
    HostSoundBuffer* dup = nullptr;
    ASSERT_EQ(host_sound_duplicate(original, &dup), host_sound_ok);
    ASSERT_EQ(host_sound_play(dup, false), host_sound_ok);
    EXPECT_EQ(status_of(dup), host_sound_playing);
    EXPECT_EQ(status_of(original), 0u);
    // The output is interleaved stereo, two values a frame. A mono buffer sounds equally on both
    // sides, hence the same value in out[0] and out[1].
    std::int16_t out[2 * 10];
    host_sound_mix(out, 10);
    EXPECT_EQ(out[0], 64 * 256);
    EXPECT_EQ(out[1], 64 * 256);
    // Writing into the original changes what the duplicate plays.
    const std::vector<std::uint8_t> low(100, 0x80 - 32);
    ASSERT_EQ(host_sound_write(original, 0, low.data(), 100), host_sound_ok);
    host_sound_mix(out, 10);
    EXPECT_EQ(out[0], -32 * 256);
    // The samples outlive the original.
    host_sound_release(original);
    host_sound_mix(out, 10);
    EXPECT_EQ(out[0], -32 * 256);
    // A write past the end is refused.
    EXPECT_EQ(host_sound_write(dup, 90, low.data(), 20), host_sound_failed);
}

TEST(HostSound, ArgumentsOutsideTheirRangesAreRefused) {
    Device device;
    HostSoundBuffer* b = nullptr;
    // Each call has one bad argument: three channels, 24 bits, then no length. The pointer must
    // stay null after all of them.
    EXPECT_EQ(host_sound_create({3, 22050, 16}, 100, &b), host_sound_failed);
    EXPECT_EQ(host_sound_create({1, 22050, 24}, 100, &b), host_sound_failed);
    EXPECT_EQ(host_sound_create({1, 22050, 16}, 0, &b), host_sound_failed);
    EXPECT_EQ(b, nullptr);
    b = constant(10, 0x80);
    EXPECT_EQ(host_sound_set_volume(b, 1), host_sound_failed);
    EXPECT_EQ(host_sound_set_volume(b, -10001), host_sound_failed);
    EXPECT_EQ(host_sound_set_pan(b, 10001), host_sound_failed);
    EXPECT_EQ(host_sound_set_frequency(b, 50), host_sound_failed);
    EXPECT_EQ(host_sound_set_frequency(b, 100001), host_sound_failed);
    // The refused calls must leave the old rate in place.
    std::uint32_t f = 0;
    EXPECT_EQ(host_sound_get_frequency(b, &f), host_sound_ok);
    EXPECT_EQ(f, host_sound_mix_rate);
}

TEST(HostSound, ThirtyTwoVoicesAtOnce) {
    Device device;
    std::vector<HostSoundBuffer*> buffers;
    for (int i = 0; i < host_sound_voices; ++i) {
        // Each voice is one step above silence and adds 256. The 32 together give 8192, well
        // inside the 16-bit range, so the sum is not clipped. They loop so that none ends and
        // gives up its voice.
        buffers.push_back(constant(50, 0x81));
        EXPECT_EQ(host_sound_play(buffers.back(), true), host_sound_ok);
    }
    HostSoundBuffer* extra = constant(50, 0x81);
    EXPECT_EQ(host_sound_play(extra, false), host_sound_failed);
    std::int16_t out[2];
    host_sound_mix(out, 1);
    EXPECT_EQ(out[0], 32 * 256);
    // Stopping one buffer frees a voice, so the play refused above now succeeds.
    host_sound_stop(buffers[0]);
    EXPECT_EQ(host_sound_play(extra, false), host_sound_ok);
}

TEST(HostSound, FrequencyChangesTheLengthOfPlayAndTheClockEndsIt) {
    Device device;
    // 4410 frames at the mix rate last 0.1 s; at twice the rate 0.05 s.
    HostSoundBuffer* b = constant(4410, 0xFF);
    ASSERT_EQ(host_sound_set_frequency(b, 2 * host_sound_mix_rate), host_sound_ok);
    ASSERT_EQ(host_sound_play(b, false), host_sound_ok);
    std::vector<std::int16_t> out(2 * 4410);
    // At twice the rate each output frame uses up two source frames, so the 4410 frames end at
    // output frame 2205. The checks look just before and just after that, at frames 2200 and 2210
    // of the left channel.
    host_sound_mix(out.data(), 4410);
    EXPECT_NE(out[2 * 2200], 0);
    EXPECT_EQ(out[2 * 2210], 0);
    EXPECT_EQ(status_of(b), 0u);
    // Played again, it follows the virtual clock and ends on its own.
    ASSERT_EQ(host_sound_play(b, false), host_sound_ok);
    // The sound lasts 50000 microseconds: 40000 falls short of the end, and the further 20000 pass
    // it.
    host_clock_advance(40000);
    EXPECT_EQ(status_of(b), host_sound_playing);
    host_clock_advance(20000);
    EXPECT_EQ(status_of(b), 0u);
    // Looping goes on.
    ASSERT_EQ(host_sound_play(b, true), host_sound_ok);
    // Ten seconds are 200 rounds of the 0.05 s loop.
    host_clock_advance(10000000);
    EXPECT_EQ(status_of(b), host_sound_playing | host_sound_looping);
}

TEST(HostSound, ResamplingInterpolatesBetweenSamples) {
    Device device;
    HostSoundBuffer* b = nullptr;
    ASSERT_EQ(host_sound_create({1, host_sound_mix_rate / 2, 16}, 4, &b), host_sound_ok);
    // Samples are little-endian: the bytes 0x00, 0x10 make 0x1000 = 4096.
    const std::uint8_t two[4] = {0x00, 0x00, 0x00, 0x10};  // 0, 4096
    ASSERT_EQ(host_sound_write(b, 0, two, 4), host_sound_ok);
    ASSERT_EQ(host_sound_play(b, false), host_sound_ok);
    std::int16_t out[2 * 4];
    // At half the mix rate an output frame moves on by half a source frame. Frame 1, at out[2],
    // falls between the two samples: (0 + 4096) / 2 = 2048.
    host_sound_mix(out, 4);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 2048);  // half way
    EXPECT_EQ(out[4], 4096);
}

TEST(HostSound, TheCallLogReadsEveryCallAsWrittenAndKeepsItsNewestLines) {
    // Cleared before the device opens, so that "open" is the first line.
    host_sound_clear_calls();
    {
        Device device;
        HostSoundBuffer* b = nullptr;
        ASSERT_EQ(host_sound_create({2, 22050, 16}, 400, &b), host_sound_ok);
        const int id = host_sound_buffer_id(b);
        HostSoundBuffer* dup = nullptr;
        ASSERT_EQ(host_sound_duplicate(b, &dup), host_sound_ok);
        const int d = host_sound_buffer_id(dup);
        host_sound_set_volume(dup, -2500);
        // The repeated call must give a second line: equal calls are not merged.
        host_sound_set_volume(dup, -2500);
        host_sound_set_pan(dup, -10000);
        // Far above the accepted range, yet logged with the number as passed.
        host_sound_set_frequency(dup, 4000000000u);
        host_sound_play(dup, true);
        // Playing again without the loop flag ends the looping, so the status line below reads 1,
        // playing alone.
        host_sound_play(dup, false);
        std::uint32_t s = 0;
        host_sound_status(dup, &s);
        host_sound_release(dup);
        // dup has just been released, so this fails and is logged under id 0.
        host_sound_duplicate(dup, &dup);
        const std::vector<std::string> expected{
            "open",
            "create " + std::to_string(id) + " 22050 16 2 400",
            "duplicate " + std::to_string(id) + " " + std::to_string(d),
            "volume " + std::to_string(d) + " -2500",
            "volume " + std::to_string(d) + " -2500",
            "pan " + std::to_string(d) + " -10000",
            "frequency " + std::to_string(d) + " 4000000000",
            "play " + std::to_string(d) + " loop",
            "play " + std::to_string(d),
            "status " + std::to_string(d) + " 1",
            "release " + std::to_string(d),
            "duplicate 0 failed",
        };
        EXPECT_EQ(host_sound_calls(), expected);
        // Read again, the log goes on from where it was.
        host_sound_stop(b);
        EXPECT_EQ(host_sound_calls().size(), expected.size() + 1);
        EXPECT_EQ(host_sound_calls().back(), "stop " + std::to_string(id));
    }

    // Past 65,536 lines the oldest half goes, whether or not the log was read
    // in between.
    for (const int read_at : {-1, 1000, 40000, 65535}) {
        host_sound_clear_calls();
        Device device;
        HostSoundBuffer* b = constant(10, 0x80);
        const int id = host_sound_buffer_id(b);
        std::vector<std::string> model{"open", "create " + std::to_string(id) + " 44100 8 1 10",
                                       "write " + std::to_string(id) + " 0 10"};
        for (std::uint32_t f = 0; f < 70000; ++f) {
            host_sound_set_frequency(b, f);
            // The model drops lines before it adds one. Three lines precede the loop, so it
            // reaches 65536 lines at f = 65533 and keeps 32768 of them. The reads at 1000 and
            // 40000 thus come before the drop, the one at 65535 just after it.
            if (model.size() >= 65536) model.erase(model.begin(), model.begin() + 32768);
            model.push_back("frequency " + std::to_string(id) + " " + std::to_string(f));
            if (static_cast<int>(f) == read_at) {
                EXPECT_EQ(host_sound_calls().size(), model.size());
            }
        }
        EXPECT_EQ(host_sound_calls(), model) << read_at;
    }
}

// The sdl backend on SDL's dummy audio driver, which runs the device callback
// in real time; a driver that does not exist gives the no-driver result.
TEST(HostSoundDeathTest, SdlMixesOnTheDeviceCallbackAndReportsAMissingDevice) {
    // The child process keeps the backend and environment changes away from the other tests. Its
    // exit codes 2 to 7 tell which step failed.
    EXPECT_EXIT(
        {
            host_set_backend(HostBackend::sdl);
            setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
            if (host_sound_open() != host_sound_no_driver) std::exit(2);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            if (host_sound_open() != host_sound_ok) std::exit(3);
            HostSoundBuffer* primary = nullptr;
            if (host_sound_create_primary(&primary) != host_sound_ok) std::exit(4);
            if (host_sound_play(primary, true) != host_sound_ok) std::exit(5);
            HostSoundBuffer* b = constant(4410, 0xC0);  // 0.1 s
            if (host_sound_play(b, false) != host_sound_ok) std::exit(6);
            std::uint32_t status = host_sound_playing;
            for (int i = 0; i < 300 && (status & host_sound_playing); ++i) {
                // Waits at most 300 x 10 ms = 3 s for a sound of 0.1 s. If it is still playing
                // then, the child exits with 7.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                host_sound_status(b, &status);
            }
            host_sound_close();
            std::exit(status == 0 ? 0 : 7);
        },
        testing::ExitedWithCode(0), no_fatal_error());
}
