#pragma once
// A check of an Ogg Vorbis file's codebooks before libvorbisfile decodes it. Debian's libvorbis
// accepts a codebook of no dimensions, then divides by its dimension (SIGFPE) or steps by it
// forever when it decodes audio with it; files from strangers must not end the program that way.
// Any thread; reads through the caller's source.
#include <vorbis/vorbisfile.h>

#include <string>

namespace hvn {

// Looks at the setup header of every Vorbis stream of a file libvorbisfile has opened (a chained
// file has one a link), reading only the header pages again through the file's own source, and
// leaves the source where it was. Empty when libvorbis can decode them safely; otherwise what is
// wrong, for the caller's error line. A header libvorbis refuses by itself is left to libvorbis.
// Call it before the first read: libvorbis sets up decoding only then.
std::string VorbisSetupFault(OggVorbis_File& file);

} // namespace hvn
