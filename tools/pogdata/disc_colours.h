// Level palette entries the disc's pictures of several kinds share.
#pragma once

#include <array>
#include <cstddef>

// The play field's ground ramp, darkest first. It keeps away from 10..17 and
// their shaded copies 138..145, where the overview map draws the teams.
constexpr std::array<int, 8> disc_ground_ramp = {38, 39, 40, 41, 61, 62, 63, 64};
constexpr int disc_ground(int shade) { return disc_ground_ramp[static_cast<std::size_t>(shade)]; }

// The overview map's team colours: team t light at 10 + 2t and dark at
// 11 + 2t (inside a player's view), a fifth darker at 128 + those (outside).
constexpr int disc_overview_team_first = 10;
