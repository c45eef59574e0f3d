// A tile map for tests: storage for a w x h map and its slack rows, installed
// into the map globals for the fixture's lifetime.
#pragma once

#include <cstdint>
#include <vector>

class TestMap {
public:
    TestMap(int width, int height, std::uint16_t fill = 0);
    ~TestMap();
    TestMap(const TestMap&) = delete;
    TestMap& operator=(const TestMap&) = delete;

    std::uint16_t& at(int x, int y);
    std::int32_t index(int x, int y) const { return y * width_ + x; }
    // Sets every cell of the map (not the slack rows) to code.
    void fill(std::uint16_t code);

private:
    int width_;
    int height_;
    std::vector<std::uint16_t> cells_;
    std::vector<std::int32_t> offsets_;
};
