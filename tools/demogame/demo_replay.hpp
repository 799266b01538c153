#pragma once
// The demo game's attract-mode replay: the runner's autopilot plays stage 1 from the title on a
// built archive while the game records it, and the recording becomes the demo file "demo00.bin"
// that the title plays after its idle time.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/demogame/demo_canvas.hpp"

namespace demogame {

inline constexpr const char* kDemoEntryName = "demo00.bin";

struct DemoRecording {
    Bytes file;                         // the demo file as packed: a compressed save container
    std::vector<std::uint64_t> hashes;  // the state hash of each recorded stage-play frame
};

// Plays `frames` frames of stage play on the archive and records them. The run's saves go to
// scratchFolder (made and removed here). Throws hvn::Error when the archive cannot be played or
// the game never reaches stage play.
DemoRecording RecordDemoReplay(const std::string& archive, const std::string& scratchFolder, std::int32_t frames);

} // namespace demogame
