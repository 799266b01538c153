/*
 * Keeps the list of functions and types through which bytes from outside can enter the program,
 * and binds it to the general search and check helpers. The list covers decoders, loaders that
 * take a file name, and direct opens of files, directories, mappings and shared libraries.
 * FindGateUses applies it to one source, GateFilesOf takes the files named in a table of a
 * document, and CheckGates hands the same list and the same table heading to the check of a source
 * tree. Nothing here keeps state, so the three can be called in any order.
 */
#include "tests/gates/entry_gates.hpp"

#include <array>

namespace hvn::test {
namespace {

// Each row holds a name, a flag, the kind of use and, in the last row, qualifiers. The flag is
// true for stems that stand for a family, such as png_read_ or ZSTD_decompress, and false for full
// names: inflate is listed on its own, apart from inflateInit and inflateBack, and uncompress2 has
// a row beside uncompress. Stream and iterator classes are of kind Type, since code declares
// objects of them. The word copy alone would also fit std::copy, so its row is a QualifiedCall
// with the words filesystem and fs. The array's size is deduced, so a new row needs no count
// changed.
constexpr std::array kEntryRules{
    // libpng
    GATE_RULE{"png_create_read_struct", true, GATE_KIND::Library},
    GATE_RULE{"png_read_", true, GATE_KIND::Library},
    GATE_RULE{"png_image_begin_read_", true, GATE_KIND::Library},
    // libjpeg and its TurboJPEG interface
    GATE_RULE{"jpeg_create_decompress", false, GATE_KIND::Library},
    GATE_RULE{"jpeg_CreateDecompress", false, GATE_KIND::Library},
    GATE_RULE{"jpeg_read_", true, GATE_KIND::Library},
    GATE_RULE{"jpeg_start_decompress", false, GATE_KIND::Library},
    GATE_RULE{"jpeg_mem_src", false, GATE_KIND::Library},
    GATE_RULE{"jpeg_stdio_src", false, GATE_KIND::Library},
    GATE_RULE{"tjInitDecompress", false, GATE_KIND::Library},
    GATE_RULE{"tjInitTransform", false, GATE_KIND::Library},
    GATE_RULE{"tjDecompress", true, GATE_KIND::Library},
    GATE_RULE{"tj3Decompress", true, GATE_KIND::Library},
    GATE_RULE{"tjTransform", false, GATE_KIND::Library},
    GATE_RULE{"tj3Transform", false, GATE_KIND::Library},
    GATE_RULE{"tjLoadImage", true, GATE_KIND::Library},
    GATE_RULE{"tj3LoadImage", true, GATE_KIND::Library},
    // libwebp
    GATE_RULE{"WebPDecode", true, GATE_KIND::Library},
    GATE_RULE{"WebPGetInfo", false, GATE_KIND::Library},
    GATE_RULE{"WebPGetFeatures", true, GATE_KIND::Library},
    GATE_RULE{"WebPINew", true, GATE_KIND::Library},
    GATE_RULE{"WebPIDecode", false, GATE_KIND::Library},
    GATE_RULE{"WebPIAppend", false, GATE_KIND::Library},
    GATE_RULE{"WebPIUpdate", false, GATE_KIND::Library},
    GATE_RULE{"WebPDemux", true, GATE_KIND::Library},
    GATE_RULE{"WebPAnimDecoderNew", true, GATE_KIND::Library},
    // giflib
    GATE_RULE{"DGif", true, GATE_KIND::Library},
    // libvorbisfile, and libvorbis and libogg where they read a stream
    GATE_RULE{"ov_open", true, GATE_KIND::Library},
    GATE_RULE{"ov_fopen", false, GATE_KIND::Library},
    GATE_RULE{"ov_test", true, GATE_KIND::Library},
    GATE_RULE{"vorbis_synthesis", true, GATE_KIND::Library},
    GATE_RULE{"ogg_sync_", true, GATE_KIND::Library},
    // the MP4 demuxer, and the Media Foundation stand-in's reader that reaches it, mpg123 and faad2
    GATE_RULE{"ReadMp4AudioTrack", false, GATE_KIND::Library},
    GATE_RULE{"MFCreateSourceReader", true, GATE_KIND::Library},
    // FreeType's face opening
    GATE_RULE{"FT_New_Face", false, GATE_KIND::Library},
    GATE_RULE{"FT_New_Memory_Face", false, GATE_KIND::Library},
    GATE_RULE{"FT_Open_Face", false, GATE_KIND::Library},
    GATE_RULE{"FT_Attach_File", false, GATE_KIND::Library},
    GATE_RULE{"FT_Attach_Stream", false, GATE_KIND::Library},
    // mpg123
    GATE_RULE{"mpg123_open", true, GATE_KIND::Library},
    GATE_RULE{"mpg123_feed", false, GATE_KIND::Library},
    GATE_RULE{"mpg123_decode", true, GATE_KIND::Library},
    GATE_RULE{"mpg123_replace_reader", true, GATE_KIND::Library},
    // faad2
    GATE_RULE{"NeAACDecInit", true, GATE_KIND::Library},
    GATE_RULE{"NeAACDecDecode", true, GATE_KIND::Library},
    // fluidsynth's file loading
    GATE_RULE{"fluid_synth_sfload", false, GATE_KIND::Library},
    GATE_RULE{"fluid_player_add", true, GATE_KIND::Library},
    // LZ4, zstd, zlib
    GATE_RULE{"LZ4F_decompress", true, GATE_KIND::Library},
    GATE_RULE{"LZ4_decompress", true, GATE_KIND::Library},
    GATE_RULE{"ZSTD_decompress", true, GATE_KIND::Library},
    GATE_RULE{"ZSTD_getFrameContentSize", false, GATE_KIND::Library},
    GATE_RULE{"inflate", false, GATE_KIND::Library},
    GATE_RULE{"inflateInit", true, GATE_KIND::Library},
    GATE_RULE{"inflateBack", true, GATE_KIND::Library},
    GATE_RULE{"uncompress", false, GATE_KIND::Library},
    GATE_RULE{"uncompress2", false, GATE_KIND::Library},
    GATE_RULE{"gzopen", true, GATE_KIND::Library},
    GATE_RULE{"gzdopen", false, GATE_KIND::Library},
    // SDL's, OpenCV's and stb's loaders
    GATE_RULE{"SDL_RWFromFile", false, GATE_KIND::Library},
    GATE_RULE{"SDL_LoadBMP", true, GATE_KIND::Library},
    GATE_RULE{"SDL_LoadWAV", true, GATE_KIND::Library},
    GATE_RULE{"SDL_LoadFile", true, GATE_KIND::Library},
    GATE_RULE{"SDL_GameControllerAddMappingsFromFile", false, GATE_KIND::Library},
    GATE_RULE{"IMG_Load", true, GATE_KIND::Library},
    GATE_RULE{"Mix_Load", true, GATE_KIND::Library},
    GATE_RULE{"imread", false, GATE_KIND::Library},
    GATE_RULE{"imdecode", false, GATE_KIND::Library},
    GATE_RULE{"CascadeClassifier", false, GATE_KIND::Type},
    GATE_RULE{"stbi_load", true, GATE_KIND::Library},
    // GLib's, GDK's and HarfBuzz's readers of a file by its name
    GATE_RULE{"g_file_get_contents", false, GATE_KIND::Library},
    GATE_RULE{"g_mapped_file_new", false, GATE_KIND::Library},
    GATE_RULE{"g_key_file_load_from_file", false, GATE_KIND::Library},
    GATE_RULE{"gdk_pixbuf_new_from_file", true, GATE_KIND::Library},
    GATE_RULE{"hb_blob_create_from_file", true, GATE_KIND::Library},
    // direct opens
    GATE_RULE{"open", false, GATE_KIND::Call},
    GATE_RULE{"open64", false, GATE_KIND::Call},
    GATE_RULE{"openat", false, GATE_KIND::Call},
    GATE_RULE{"openat64", false, GATE_KIND::Call},
    GATE_RULE{"openat2", false, GATE_KIND::Call},
    GATE_RULE{"open_by_handle_at", false, GATE_KIND::Call},
    GATE_RULE{"creat", false, GATE_KIND::Call},
    GATE_RULE{"creat64", false, GATE_KIND::Call},
    GATE_RULE{"fopen", false, GATE_KIND::Call},
    GATE_RULE{"fopen64", false, GATE_KIND::Call},
    GATE_RULE{"freopen", false, GATE_KIND::Call},
    GATE_RULE{"freopen64", false, GATE_KIND::Call},
    GATE_RULE{"opendir", false, GATE_KIND::Call},
    GATE_RULE{"scandir", false, GATE_KIND::Call},
    GATE_RULE{"scandirat", false, GATE_KIND::Call},
    GATE_RULE{"mmap", false, GATE_KIND::Call},
    GATE_RULE{"mmap64", false, GATE_KIND::Call},
    GATE_RULE{"dlopen", false, GATE_KIND::Call},
    GATE_RULE{"dlmopen", false, GATE_KIND::Call},
    GATE_RULE{"mkstemp", false, GATE_KIND::Call},
    GATE_RULE{"mkstemps", false, GATE_KIND::Call},
    GATE_RULE{"mkostemp", false, GATE_KIND::Call},
    GATE_RULE{"mkostemps", false, GATE_KIND::Call},
    GATE_RULE{"tmpfile", false, GATE_KIND::Call},
    GATE_RULE{"tmpfile64", false, GATE_KIND::Call},
    GATE_RULE{"ifstream", false, GATE_KIND::Type},
    GATE_RULE{"ofstream", false, GATE_KIND::Type},
    GATE_RULE{"fstream", false, GATE_KIND::Type},
    GATE_RULE{"wifstream", false, GATE_KIND::Type},
    GATE_RULE{"wofstream", false, GATE_KIND::Type},
    GATE_RULE{"wfstream", false, GATE_KIND::Type},
    GATE_RULE{"basic_ifstream", false, GATE_KIND::Type},
    GATE_RULE{"basic_ofstream", false, GATE_KIND::Type},
    GATE_RULE{"basic_fstream", false, GATE_KIND::Type},
    GATE_RULE{"filebuf", false, GATE_KIND::Type},
    GATE_RULE{"basic_filebuf", false, GATE_KIND::Type},
    GATE_RULE{"directory_iterator", false, GATE_KIND::Type},
    GATE_RULE{"recursive_directory_iterator", false, GATE_KIND::Type},
    GATE_RULE{"copy_file", false, GATE_KIND::Library},
    GATE_RULE{"copy", false, GATE_KIND::QualifiedCall, "filesystem fs"},
};

// The heading under which the document keeps its table of files. It is written once here because
// GateFilesOf and CheckGates both look the table up by it; if the heading in the document is
// reworded, this text has to change with it, or the two no longer name the same section.
constexpr std::string_view kEntryHeading = "Where outside bytes enter";

} // namespace

// Binds the shared search to the entry rules, so a caller can try a single piece of source without
// a tree or a document. Rows added to the list take effect here and in CheckGates alike.
std::vector<GATE_USE> FindGateUses(const std::string& source) { return FindUses(source, kEntryRules); }

// Uses only the heading and not the rules: the result depends on what the document lists, whatever
// the sources contain.
std::vector<std::string> GateFilesOf(const std::string& playerDoc) { return TableFilesOf(playerDoc, kEntryHeading); }

// The one function here that needs both the heading and the rules, as it covers the documented
// table and the code under root together. It takes a path where the other two take strings, and
// the results come back as strings in a vector.
std::vector<std::string> CheckGates(const std::filesystem::path& root) { return CheckSources(root, kEntryHeading, kEntryRules); }

} // namespace hvn::test
