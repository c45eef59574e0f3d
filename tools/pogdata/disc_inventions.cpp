// The free disc's invention kinds ("INVDET"): placement, footprint, charge,
// research target, follow-up and stock of each of the 51 kinds.
//
// The kinds the building types grant start chains of follow-ups, so that
// every kind with an effect can be researched in play; the kinds without an
// effect follow themselves and are never reached. Targets are short enough
// for a kind to be researched and used within a few minutes.
#include <cstdio>

#include "tools/pogdata/disc_level.h"

// Builds the table by value from the rows below. A kind's number is its row index, and the follow
// column names other kinds by that number, so a row cannot be moved or inserted without
// renumbering the followers. Chain from kind 0: 0 leads to 1, 1 to 2, 2 to 30, and 30 follows
// itself, which ends the chain.
std::array<Invention, invention_kind_count> disc_inventions() {
    struct Row {
        // cols and rows hold the footprint size minus one, so 0 means a single cell; the
        // launcher's 2 and 1 stand for three columns by two rows.
        int cls, cols, rows, charge, target, follow, stock;
        // A set of strategies, one bit for each: strategy n is bit n, so 0x16 = 2 + 4 + 16 gives
        // strategies 1, 2 and 4.
        std::uint32_t mask;
        const char* label;
    };
    // Target strategies of the computer opponent.
    constexpr std::uint32_t near_building = 0x16;  // strategies 1, 2, 4
    // Strategy 0 by the same bit rule; the next three are strategies 3, 7 and 12.
    constexpr std::uint32_t busiest = 0x01;
    constexpr std::uint32_t unit = 0x08;
    constexpr std::uint32_t own = 0x80;
    constexpr std::uint32_t crowd = 0x1000;
    // The array size is fixed by invention_kind_count. A surplus row fails to compile, but a
    // forgotten one is filled with zeros and a null label, which the copy loop must not pass to
    // snprintf. The rows labelled "unused" keep stock 0, mask 0 and their own number as follow-up.
    static const Row rows[invention_kind_count] = {
        {1, 0, 0, 4, 20, 1, 255, near_building, "trap"},           // 0  granted
        {1, 1, 0, 4, 26, 2, 255, near_building, "double trap"},    // 1
        {1, 1, 0, 8, 33, 30, 255, near_building, "mine"},          // 2
        {1, 0, 0, 4, 23, 4, 255, near_building, "snare"},          // 3  granted
        {1, 1, 1, 8, 46, 5, 255, near_building, "pit"},            // 4
        {1, 1, 1, 8, 60, 5, 255, near_building, "deep pit"},       // 5
        {4, 0, 0, 4, 26, 7, 255, unit, "zap"},                     // 6  granted
        {0, 0, 0, 8, 60, 8, 255, crowd, "blast"},                  // 7
        {0, 0, 0, 16, 106, 8, 255, crowd, "big blast"},            // 8
        {0, 0, 0, 16, 100, 9, 0, 0, "unused"},                     // 9
        {5, 0, 0, 16, 80, 11, 1, 0, "flying machine"},             // 10 granted
        {2, 0, 0, 8, 53, 50, 255, busiest, "evict"},               // 11
        {1, 0, 0, 4, 20, 13, 255, near_building, "spring"},        // 12 granted
        {1, 1, 0, 4, 30, 14, 255, near_building, "flinger"},       // 13
        {1, 1, 0, 8, 40, 14, 255, near_building, "big flinger"},   // 14
        {0, 0, 0, 8, 53, 16, 255, near_building, "rain"},          // 15 granted
        {0, 0, 0, 12, 80, 17, 255, near_building, "storm"},        // 16
        {0, 0, 0, 16, 120, 17, 255, near_building, "tempest"},     // 17
        {6, 0, 0, 16, 93, 28, 1, 0, "ground mover"},               // 18 granted
        {0, 0, 0, 8, 46, 20, 255, near_building, "bonus shower"},  // 19
        {0, 0, 0, 12, 73, 20, 255, near_building, "rock shower"},  // 20
        {0, 0, 0, 16, 100, 21, 0, 0, "unused"},                    // 21
        {1, 0, 0, 4, 20, 25, 255, near_building, "sticky patch"},  // 22 granted
        {1, 2, 1, 8, 53, 24, 255, near_building, "launcher"},      // 23
        {1, 2, 1, 8, 60, 24, 255, near_building, "catapult"},      // 24
        {1, 0, 0, 4, 23, 25, 255, near_building, "bouncer"},       // 25
        {1, 0, 0, 4, 20, 23, 255, near_building, "puddle"},        // 26 granted
        {7, 4, 4, 12, 66, 27, 255, near_building, "flood"},        // 27 granted
        {2, 0, 0, 8, 40, 29, 255, own, "speed-up"},                // 28
        {2, 0, 0, 8, 40, 29, 255, busiest, "slow-down"},           // 29
        {1, 0, 0, 4, 33, 30, 255, near_building, "mine pair"},     // 30
        {1, 1, 0, 12, 60, 35, 255, 0, "teleporter"},               // 31 granted
        {7, 4, 4, 12, 80, 32, 255, near_building, "trap field"},   // 32 granted
        {1, 0, 0, 4, 26, 34, 255, near_building, "whirl"},         // 33 granted
        {1, 0, 0, 4, 30, 34, 255, near_building, "big whirl"},     // 34
        {3, 0, 0, 4, 20, 35, 255, 0, "muster"},                    // 35
        {1, 0, 0, 8, 46, 37, 255, 0, "launch pad"},                // 36 granted
        {1, 0, 0, 8, 60, 38, 255, 0, "long launch pad"},           // 37
        {1, 0, 0, 12, 80, 38, 255, 0, "great launch pad"},         // 38
        {0, 0, 0, 16, 100, 39, 0, 0, "unused"},                    // 39
        {0, 0, 0, 16, 100, 40, 0, 0, "unused"},                    // 40
        {0, 0, 0, 16, 200, 41, 1, 0, "finale"},                    // 41 granted
        {0, 0, 0, 16, 100, 42, 0, 0, "unused"},                    // 42
        {0, 0, 0, 16, 100, 43, 0, 0, "unused"},                    // 43
        {0, 0, 0, 16, 100, 44, 0, 0, "unused"},                    // 44
        {0, 0, 0, 8, 46, 46, 255, 0, "walker guard"},              // 45 granted
        {0, 0, 0, 12, 66, 46, 255, 0, "walker burst"},             // 46
        {7, 0, 0, 4, 20, 19, 255, 0, "move lure"},                 // 47 granted
        {7, 5, 5, 16, 100, 48, 2, unit, "converter"},              // 48 granted
        {0, 0, 0, 16, 106, 49, 2, near_building, "earthquake"},    // 49 granted
        {2, 0, 0, 8, 40, 50, 255, own, "shield"},                  // 50
    };
    std::array<Invention, invention_kind_count> out{};
    // k picks the source row and the output slot alike, which keeps the table in kind order.
    for (int k = 0; k < invention_kind_count; ++k) {
        const Row& r = rows[k];
        Invention& inv = out[static_cast<std::size_t>(k)];
        // snprintf writes no further than the terminator, so clearing first gives the rest of the
        // field fixed zero bytes. A label too long for the field is cut and still terminated.
        inv.label.fill(0);
        std::snprintf(inv.label.data(), inv.label.size(), "%s", r.label);
        // The int columns narrow without a check: the target must fit 16 bits and the other
        // numbers 8 bits. A charge of 260 would be stored as 4.
        inv.research_target = static_cast<std::uint16_t>(r.target);
        inv.charge_per_use = static_cast<std::uint8_t>(r.charge);
        inv.follow_up = static_cast<std::uint8_t>(r.follow);
        // Copied as it stands, because the row already holds the size minus one.
        inv.footprint_cols_m1 = static_cast<std::uint8_t>(r.cols);
        inv.footprint_rows_m1 = static_cast<std::uint8_t>(r.rows);
        inv.placement_class = static_cast<std::uint8_t>(r.cls);
        inv.initial_stock = static_cast<std::uint8_t>(r.stock);
        // The mask keeps its full 32 bits; crowd, at 0x1000, would be lost in a byte.
        inv.target_mask = r.mask;
        inv.reserved = 0;
    }
    return out;
}
