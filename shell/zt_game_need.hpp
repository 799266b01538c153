#pragma once
// What a whole game asks of the memory limit, counted from what its project names: the fixed
// holdings the start counted (the player's own, the headroom, the pools, the targets' and music's
// room, the toolkit's face), each picture file's pixels at the size its decode asks for (4 bytes a
// pixel, its texture), by the codec its texture takes, once the tests its codec runs before the
// pixel charge pass (nothing for one that fails them: it never decodes), each sound file's samples
// at the length its headers state. Each file is counted once, and the most one picture holds while
// it is made (`peak`) on top: the advice is a limit that holds the game at its peak, not only its
// content. The figure the memory notice advises from: what the refusals so far show leaves
// out what was never asked for (a stage after a refused demo).
// Application thread; reads the headers through the archive layer (a picture's first 256 KiB, or
// the whole of one up to 16 MiB whose codec decodes from a copy; a sound file whole up to 8 MiB), so it is counted once, when the notice is first made.
#include <cstdint>
#include <span>
#include <string>

#include "framework/media/image_format.hpp"

class QD_PROJECT;

struct ZT_GAME_NEED {
    std::int64_t bytes = 0;
    // False when a file states no size the count can take (not found, a picture whose header
    // does not tell, a sound of no stated length or past 8 MiB): the figure is then a floor.
    bool complete = true;
    // Of bytes, the most held past the textures while the pictures are made, one at a time: a
    // picture's pixels beside its texture, its file beside the codec's copy, and what the files of
    // the pictures after it (held until each is made) pass their textures to come. Held at the
    // peak, so it is in the advice.
    std::int64_t peak = 0;
};

// `fixedBytes`: what the game holds before any picture or sound (ZT_FixedHoldingsBytes).
// `pictures`: the codecs that read the pictures' sizes; without them (the headless runner)
// pictures decode to nothing and count nothing.
ZT_GAME_NEED ZT_WholeGameNeed(const QD_PROJECT& project, std::int64_t fixedBytes,
                              const hvn::IHalvernImageFormat* pictures = hvn::detail::GetImageFormatRegistry());

// One picture file's count as the whole game's need counts it, from its bytes (of which the count
// reads the first 256 KiB, or all of them up to 16 MiB when its codec decodes from a copy), named
// `name` in the archive: false when what it read cannot tell.
bool ZT_PictureNeed(const hvn::IHalvernImageFormat& pictures, const std::string& name,
                    std::span<const std::uint8_t> file, std::int64_t& bytes);
