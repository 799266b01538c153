#pragma once
// A check of an Ogg Vorbis file's codebooks before libvorbisfile decodes it. Debian's libvorbis
// accepts a codebook of no dimensions, then divides by its dimension (SIGFPE) or steps by it
// forever when it decodes audio with it; files from strangers must not end the program that way.
// Any thread; reads through the caller's source.
#include <vorbis/vorbisfile.h>

#include <string>

namespace hvn {

// Reads the whole stream through `callbacks` from its start and looks at the setup header of
// every Vorbis stream in it (a chained file has one a link), then seeks back to the start. Empty
// when libvorbis can decode them safely; otherwise what is wrong, for the caller's error line. A
// header libvorbis refuses by itself is left to libvorbis.
std::string VorbisSetupFault(void* source, const ov_callbacks& callbacks);

} // namespace hvn
