#pragma once

namespace hvn::test {

// The absolute folder of the encoder-made AAC fixtures, which live with the codec tests. Like
// DataDir, it is compiled into a generated source of its own, not given as a compile flag.
const char* AacDataDir();

}  // namespace hvn::test
