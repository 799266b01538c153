// The values of the enumerations PianoKey (MIDI key numbers by note name and octave) and
// GMInstrument (the General MIDI program list).
#include <angelscript.h>

#include <iterator>
#include <string>

#include "framework/script/registrars.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// Fills the script enumerations PianoKey and GMInstrument from two tables. Key names are put
// together from a note name and an octave suffix, with the value computed from both, while an
// instrument's value is its position in the list. Both enumerations must already be registered,
// because only values are added here.
struct NoteName {
    const char* name;
    int semitone;
};

// Each black key has a sharp and a flat name; E is also FF and F also ES.
constexpr NoteName NoteNames[] = {
    {"C", 0},  {"CS", 1}, {"DF", 1}, {"D", 2},  {"DS", 3},  {"EF", 3},  {"E", 4},
    {"FF", 4}, {"F", 5},  {"ES", 5}, {"FS", 6}, {"GF", 6},  {"G", 7},   {"GS", 8},
    {"AF", 8}, {"A", 9},  {"AS", 10}, {"BF", 10}, {"B", 11},
};

// MIDI key numbers are seven bits wide, so they run from 0 to 127.
constexpr int HighestKey = 127;

// Order is the value, counted from 0: Piano1 is 0 and Gunshot is 127. Inserting or moving a name
// renumbers what follows it.
constexpr const char* Instruments[] = {
    "Piano1", "Piano2", "Piano3", "Piano4", "ElectricPiano1", "ElectricPiano2", "Harpsichord", "Clavinet",
    "Celesta", "Glockenspiel", "MusicBox", "Vibraphone", "Marimba", "Xylophone", "TubularBells", "Dulcimer",
    "DrawbarOrgan", "PercussiveOrgan", "RockOrgan", "ChurchOrgan", "ReedOrgan", "Accordion", "Harmonica",
    "TangoAccordion", "NylonGuitar", "SteelGuitar", "JazzGuitar", "CleanGuitar", "MutedGuitar",
    "OverdrivenGuitar", "DistortionGuitar", "GuitarHarmonics", "AcousticBass", "FingeredBass", "PickedBass",
    "FretlessBass", "SlapBass1", "SlapBass2", "SynthBass1", "SynthBass2", "Violin", "Viola", "Cello",
    "Contrabass", "TremoloStrings", "PizzicatoStrings", "OrchestralHarp", "Timpani", "StringEnsemble1",
    "StringEnsemble2", "SynthStrings1", "SynthStrings2", "ChoirAahs", "VoiceOohs", "SynthChoir", "OrchestraHit",
    "Trumpet", "Trombone", "Tuba", "MutedTrumpet", "FrenchHorn", "BrassSection", "SynthBrass1", "SynthBrass2",
    "SopranoSax", "AltoSax", "TenorSax", "BaritoneSax", "Oboe", "EnglishHorn", "Bassoon", "Clarinet", "Piccolo",
    "Flute", "Recorder", "PanFlute", "Blownbottle", "Shakuhachi", "Whistle", "Ocarina", "SquareWave", "SawWave",
    "SynCalliope", "ChifferLead", "Charang", "SoloVox", "FifthSawWave", "BassAndLead", "Fantasia", "WarmPad",
    "Polysynth", "SpaceVoice", "BowedGlass", "MetalPad", "HaloPad", "SweepPad", "IceRain", "Soundtrack",
    "Crystal", "Atmosphere", "Brightness", "Goblin", "EchoDrops", "StarTheme", "Sitar", "Banjo", "Shamisen",
    "Koto", "Kalimba", "Bagpipe", "Fiddle", "Shanai", "TinkleBell", "Agogo", "SteelDrums", "Woodblock",
    "TaikoDrum", "MelodicTom", "SynthDrum", "ReverseCymbal", "GuitarFretNoise", "BreathNoise", "Seashore",
    "BirdTweet", "TelephoneRing", "Helicopter", "Applause", "Gunshot",
};
// Catches a dropped or extra name at compile time, though not two names in the wrong order.
static_assert(std::size(Instruments) == 128);

} // namespace

void RegisterPianoKey(asIScriptEngine* engine) {
    // Octave -1 is written "_1"; the names stop at G9, key 127.
    for (int octave = -1; octave <= 9; ++octave) {
        // A minus sign cannot appear in an identifier, so the lowest C becomes C_1.
        const std::string suffix = octave < 0 ? "_1" : std::to_string(octave);
        for (const NoteName& note : NoteNames) {
            // Octave -1 starts at 0: A4 is 12 * 5 + 9 = 69, and CS4 and DF4 both give 61.
            const int value = 12 * (octave + 1) + note.semitone;
            // Leaving the loop at once relies on NoteNames being sorted by semitone. In octave 9,
            // G gives 127 and is kept, while GS gives 128 and ends the list.
            if (value > HighestKey) break;
            // The joined name is a temporary that lives only until this call returns.
            engine->RegisterEnumValue("PianoKey", (note.name + suffix).c_str(), value);
        }
    }
    int program = 0;
    for (const char* name : Instruments) engine->RegisterEnumValue("GMInstrument", name, program++);
}

} // namespace hvn::detail
