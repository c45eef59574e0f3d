// Resources the programs carry inside themselves (sounds, the splash picture,
// the icon), found by type and name. The tables are written by the data disc
// writer at build time and compiled into the programs; each generated table
// registers itself before main runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct HostResource {
    const char* type;  // "WAV", "SPLASH", ...
    const char* name;  // "SD001", ...
    const std::uint8_t* data;
    std::size_t size;
};

// The resource of that type and name (both matched without regard to letter
// case, as resource names are), or null when the program carries none.
const HostResource* host_resource_find(const char* type, const char* name);
// Its bytes, or an empty span when not found.
std::span<const std::uint8_t> host_resource_bytes(const char* type, const char* name);

// Adds a table of count resources; the table must live for the whole run.
// Returns true (so that a generated table can register from an initialiser).
bool host_resource_register(const HostResource* table, std::size_t count);
