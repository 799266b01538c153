// fuzz_seeds <corpus folder>: writes valid seeds into <folder>/fuzz_qd_parse,
// <folder>/fuzz_qd_container and <folder>/fuzz_qd_archive, the demo game's project data into
// <folder>/fuzz_qd_project_load, the language tables into <folder>/fuzz_json_reader, a glyph-info
// file into <folder>/fuzz_sdf_glyph_info and the demo's task scripts into <folder>/fuzz_script_steps.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QD/compressed_file.hpp"
#include "QD/qd_archive_writer.hpp"
#include "QD/qd_logic.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_script.hpp"
#include "tools/demogame/demo_game.hpp"

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> Image(const QD_NODE& root) {
    std::vector<std::uint8_t> image(static_cast<std::size_t>(root.GetSize()));
    root.Serialize(image.data());
    return image;
}

void Store(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

// The demo game's project data (its archive's first entry), and a small project beside it.
void WriteProjectSeeds(const fs::path& folder) {
    fs::create_directories(folder);
    for (const auto& [name, bytes] : demogame::BuildDemoEntries({})) {
        if (name == demogame::kProjectEntryName) {
            Store(folder / "demo", bytes);
        }
    }
    QD_NODE root;
    root.WriteString("TITLE", "seed");
    root.WriteInt("MNGNUM_11", 1);
    QD_NODE* group = root.CreateChild("MNG_11_0000");
    group->WriteInt("MNGID", 11);
    group->WriteInt("GUID", 1);
    group->WriteInt("FORMNUM", 2);
    group->CreateIndexedChild("FORM", 1)->WriteInt("DELAY", 5);
    Store(folder / "group", Image(root));
}

// The demo's task scripts in the layout fuzz_script_steps reads: a mask of the sheets given
// (0-5, 11, 14), then per sheet width - 1, height - 1, gate x, gate y, autostart and its cells.
void WriteScriptSeeds(const fs::path& folder) {
    fs::create_directories(folder);
    QD_PROJECT project;
    demogame::BuildDemoProject(project);
    static constexpr std::int32_t kSheets[] = {0, 1, 2, 3, 4, 5, 11, 14};
    for (const QD_MNG* mng : project.managers) {
        const auto* script = QD_MngCast<QD_SCRIPT>(mng);
        if (script == nullptr) {
            continue;
        }
        std::vector<std::uint8_t> bytes(1, 0);
        for (std::size_t i = 0; i < std::size(kSheets); ++i) {
            const QD_SHEET& sheet = script->sheets[static_cast<std::size_t>(kSheets[i])];
            if (!sheet.HasGate() || sheet.SIZEX > 8 || sheet.SIZEY > 8) {
                continue;
            }
            bytes[0] |= static_cast<std::uint8_t>(1u << i);
            bytes.insert(bytes.end(), {static_cast<std::uint8_t>(sheet.SIZEX - 1), static_cast<std::uint8_t>(sheet.SIZEY - 1),
                                       static_cast<std::uint8_t>(sheet.GATEX), static_cast<std::uint8_t>(sheet.GATEY),
                                       static_cast<std::uint8_t>(sheet.AUTOSTART ? 1 : 0)});
            for (const QD_LOGIC& cell : sheet.cells) {
                std::uint8_t record[QD_LOGIC::kRecordSize];
                cell.Encode(record);
                bytes.insert(bytes.end(), record, record + sizeof record);
            }
        }
        if (bytes[0] != 0) {
            Store(folder / ("script" + std::to_string(mng->GUID)), bytes);
        }
    }
}

void WriteJsonSeeds(const fs::path& folder) {
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(fs::path(HVN_ROOT) / "resources" / "strres")) {
        if (entry.path().extension() == ".json") {
            fs::copy_file(entry.path(), folder / entry.path().filename(), fs::copy_options::overwrite_existing);
        }
    }
}

// A distance-field font's glyph-info file as the font saves it.
void WriteGlyphInfoSeed(const fs::path& folder) {
    fs::create_directories(folder);
    const std::string text = "\xEF\xBB\xBF{\r\n  \"format\": \"OpenHalvern MSDF Font\",\r\n  \"version\": 1,\r\n"
                             "  \"Property\": {\r\n    \"familyName\": \"M+ 1p\",\r\n    \"styleName\": \"Regular\",\r\n"
                             "    \"baseSize\": 32,\r\n    \"penPos\": \"(30, 1)\",\r\n    \"nullCharacterIndex\": 1\r\n"
                             "  },\r\n  \"CodePoints\": {\r\n    \"65\": 0,\r\n    \"57344\": 1\r\n  },\r\n"
                             "  \"Glyphs\": [\r\n    {\r\n      \"index\": 0,\r\n      \"bitmapRect\": \"(1, 1, 27, 31)\",\r\n"
                             "      \"offset\": \"(-3.072, 0.928)\",\r\n      \"bearingY\": 23.36,\r\n"
                             "      \"xAdvance\": 22.368,\r\n      \"yAdvance\": 32.0\r\n    },\r\n    {\r\n"
                             "      \"index\": 1,\r\n      \"bitmapRect\": \"(30, 1, 6, 6)\",\r\n"
                             "      \"offset\": \"(-3.072, 24.04)\"\r\n    }\r\n  ]\r\n}\r\n";
    Store(folder / "saved", std::vector<std::uint8_t>(text.begin(), text.end()));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
        return 2;
    }
    const fs::path parse = fs::path(argv[1]) / "fuzz_qd_parse";
    const fs::path container = fs::path(argv[1]) / "fuzz_qd_container";
    const fs::path archive = fs::path(argv[1]) / "fuzz_qd_archive";
    fs::create_directories(parse);
    fs::create_directories(container);
    fs::create_directories(archive);

    std::vector<std::vector<std::uint8_t>> trees;
    trees.push_back(Image(QD_NODE()));
    QD_NODE root;
    root.WriteInt("SIZEX", 640);
    root.WriteFloat("SPEED", 2.5f);
    root.WriteBool("FLAG", true);
    root.WriteString("NAME", "seed");
    const unsigned char bytes[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    root.WriteArray("abc", bytes, 9);
    for (int i = 0; i < 3; ++i) {
        QD_NODE* form = root.CreateIndexedChild("FORM", i);
        form->WriteInt("MODE", i);
        form->CreateChild("SPEED")->WriteInt("MAX", i * 10);
    }
    trees.push_back(Image(root));

    QD_ARCHIVE_WRITER writer;
    Store(archive / "empty", writer.Image());
    for (std::size_t i = 0; i < trees.size(); ++i) {
        writer.Add(i == 0 ? "project" : "tree" + std::to_string(i), trees[i]);
    }
    writer.Add("project", {bytes, 9});
    Store(archive / "trees", writer.Image());

    for (std::size_t i = 0; i < trees.size(); ++i) {
        Store(parse / ("tree" + std::to_string(i)), trees[i]);
        const fs::path path = container / ("tree" + std::to_string(i));
        if (!WriteCompressedFile(path, trees[i].data(), trees[i].size())) {
            std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    WriteProjectSeeds(fs::path(argv[1]) / "fuzz_qd_project_load");
    WriteJsonSeeds(fs::path(argv[1]) / "fuzz_json_reader");
    WriteGlyphInfoSeed(fs::path(argv[1]) / "fuzz_sdf_glyph_info");
    WriteScriptSeeds(fs::path(argv[1]) / "fuzz_script_steps");
    return 0;
}
