#pragma once
// File types offered by the file dialogs: a name and the extensions (without dot) it covers.
#include "framework/core/base/array.hpp"
#include "framework/core/text/string.hpp"

namespace hvn {

struct FileFilter {
    String name;
    Array<String> patterns;

    static FileFilter AllAudioFiles();
    static FileFilter AllPictureFiles();
    static FileFilter AAC();
    static FileFilter BMP();
    static FileFilter GIF();
    static FileFilter JPEG();
    static FileFilter MP3();
    static FileFilter PNG();
    static FileFilter PPM();
    static FileFilter TGA();
    static FileFilter WAVE();
    static FileFilter WebP();
};

namespace detail {

// The dialog's pattern text of a filter: "*." before each extension, joined with ';' (an empty
// extension stays empty); "*.*" for a filter without extensions.
String FilterPatternText(const FileFilter& filter);

// The filter lists of the dialogs that open audio and images and save images.
const Array<FileFilter>& AudioOpenFilters();
const Array<FileFilter>& ImageOpenFilters();
const Array<FileFilter>& ImageSaveFilters();

} // namespace detail

} // namespace hvn
