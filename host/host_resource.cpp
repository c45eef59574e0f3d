/*
 * Keeps a fixed-size list of registered tables and searches it in registration order, so the first
 * match wins when a type and name occur twice.
 */
#include "host/host_resource.h"

#include <strings.h>

namespace {

// Constant-initialised, so that tables may register from any initialiser.
constexpr int max_tables = 8;
// An index below table_count pairs a table with its size in table_sizes.
const HostResource* tables[max_tables] = {};
std::size_t table_sizes[max_tables] = {};
int table_count = 0;

}  // namespace

bool host_resource_register(const HostResource* table, std::size_t count) {
    if (!table || table_count == max_tables) return false;
    tables[table_count] = table;
    table_sizes[table_count] = count;
    ++table_count;
    return true;
}

const HostResource* host_resource_find(const char* type, const char* name) {
    if (!type || !name) return nullptr;
    for (int t = 0; t < table_count; ++t) {
        for (std::size_t i = 0; i < table_sizes[t]; ++i) {
            const HostResource& r = tables[t][i];
            if (strcasecmp(r.type, type) == 0 && strcasecmp(r.name, name) == 0) return &r;
        }
    }
    return nullptr;
}

std::span<const std::uint8_t> host_resource_bytes(const char* type, const char* name) {
    const HostResource* r = host_resource_find(type, name);
    // A resource of size zero gives an empty span too; only host_resource_find tells it from a
    // missing one.
    if (!r) return {};
    return {r->data, r->size};
}
