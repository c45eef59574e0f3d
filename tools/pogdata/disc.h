// The free data disc: the folder layout the game programs expect and the
// writers of every data file on it.
//
//   <out>/disc/PGLS/      main data folder (with the marker file)
//   <out>/disc/LVL/       level description, level settings and map files
//   <out>/play/           a folder to run the games from: "pogglets.pgl" names
//                         the disc
//
// Output is deterministic: the same program writes the same bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

struct DiscResource {
    std::string type;
    std::string name;
    Bytes bytes;
};

class Disc {
public:
    explicit Disc(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path main_folder() const { return root_ / "PGLS"; }
    std::filesystem::path level_folder() const { return root_ / "LVL"; }

    // Writes NAME.PGL into the folder the game reads it from (chosen by the
    // name's start, as the game chooses it).
    void write(std::string_view name, const Bytes& bytes) const;
    // Writes a file at a path relative to the disc's root.
    void write_file(const std::filesystem::path& relative, const Bytes& bytes) const;

    // Names of the files written so far, relative to the root, in order.
    const std::vector<std::string>& written() const { return written_; }

    // A resource the programs carry (type "WAV", "SPLASH", ...): written
    // beside the disc and compiled into the programs (disc_write_resources).
    void add_resource(std::string_view type, std::string_view name, Bytes bytes) const;
    const std::vector<DiscResource>& resources() const { return resources_; }

private:
    std::filesystem::path root_;
    mutable std::vector<std::string> written_;
    mutable std::vector<DiscResource> resources_;
};

// Writes a file, making its folders; false on failure.
bool disc_write_bytes(const std::filesystem::path& path, const Bytes& bytes);
// The data root as the data-path file gives it: a Windows-style path through
// the Z: drive, without a trailing backslash.
std::string disc_windows_root(const std::filesystem::path& root);

// Writes the resources the disc's writers added: each as
// <out>/resources/<TYPE>/<NAME>, and all of them as the C++ source
// <out>/resources.cpp, which registers them with the host's resource table.
void disc_write_resources(const std::filesystem::path& out, const Disc& disc);

// Writes the whole disc and the play folder under out. Returns the disc.
Disc disc_write_all(const std::filesystem::path& out);

// The writers of each area of the disc, called in this order by disc_write_all.
void disc_write_platform(const Disc& disc);
void disc_write_sound(const Disc& disc);
void disc_write_fonts(const Disc& disc);
void disc_write_screens(const Disc& disc);
void disc_write_shell(const Disc& disc);
void disc_write_levels(const Disc& disc);
// "CLOUDS" and each graphics set's block animations (tools/pogdata/disc_env.cpp).
void disc_write_env(const Disc& disc);
// "NETWAIT", the synchronisation cells (tools/pogdata/disc_net.cpp).
void disc_write_network(const Disc& disc);
Bytes disc_sync_picture();
Bytes disc_clouds_picture();
// The installer's medium: setup script, installed files, "directx" folder and
// backdrop picture (tools/pogdata/disc_setup.cpp).
void disc_write_setup(const Disc& disc);
std::string disc_setup_script();
std::string disc_setup_readme();
// The tunes (tools/pogdata/disc_music.cpp).
void disc_write_music(const Disc& disc);
// The animations (tools/pogdata/disc_flc.cpp).
void disc_write_animations(const Disc& disc);
Bytes disc_block_anim_pictures(int graphics_set);
Bytes disc_block_anim_steps(int graphics_set);
