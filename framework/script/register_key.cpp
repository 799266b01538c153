// The script type Key (one key of one input device and its state this frame), the 136 named
// keys, and the mouse wheel.
#include <angelscript.h>

#include <cstring>
#include <new>

#include "framework/core/api/key.hpp"
#include "framework/core/api/key_constants.hpp"
#include "framework/core/api/mouse.hpp"
#include "framework/script/registrars.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// The engine hands over raw memory, so this writes every byte and leaves code and userIndex at 0.
// The cast to void* tells the compiler that overwriting a class object bytewise is intended.
void ConstructKey(Key* self) { std::memset(static_cast<void*>(self), 0, sizeof(Key)); }
// Copies all bytes of the source, so whatever a Key holds beyond code and userIndex goes along.
// The new object comes last because the function is registered with asCALL_CDECL_OBJLAST; the
// helpers below follow the same order.
void CopyConstructKey(const Key& other, Key* self) { std::memcpy(static_cast<void*>(self), &other, sizeof(Key)); }
// code and userIndex are data members in C++, while scripts call them as methods, so each needs a
// function whose address can be registered.
uint8 KeyCode(const Key* self) { return self->code; }
uint8 KeyUserIndex(const Key* self) { return self->userIndex; }
uint32 KeyAsUint32(const Key* self) { return self->asUint32(); }
// In a script, a == b arrives here with b as other and a as self.
bool KeyEquals(const Key& other, const Key* self) { return *self == other; }

// The bytes of asUint32 from the lowest (always 0), then code, userIndex and device: the first
// that differs decides, the smaller byte giving 1. So scripts order keys by descending code.
int32 KeyCompare(const Key& other, const Key* self) {
    // Both keys are reduced to their 32-bit values first, so the order depends on nothing that
    // asUint32 leaves out.
    const uint32 mine = self->asUint32();
    const uint32 theirs = other.asUint32();
    // Starting at the low byte makes the order differ from comparing the two numbers. With mine
    // 0x01004200 and theirs 0x00004100 the number is larger, yet the bytes at shift 8 are 0x42 and
    // 0x41, so the result is -1 and the top byte is not reached.
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32 a = (mine >> shift) & 0xFF;
        const uint32 b = (theirs >> shift) & 0xFF;
        // The sign is the reverse of the usual one: 0x41 against 0x42 gives 1, so the key with
        // code 0x41 sorts after the one with 0x42.
        if (a != b) return a < b ? 1 : -1;
    }
    // Reached when all four bytes match, that is, when the two 32-bit values are equal.
    return 0;
}

// One row of the table that RegisterKey walks to publish the key constants.
struct NamedKey {
    // The full script declaration, type and const included, as the engine parses it.
    const char* declaration;
    // The engine keeps this address instead of a copy, so the constant must live as long as the
    // engine.
    const Key* key;
};

// Takes the script name and the C++ constant from one spelling, so they cannot drift apart:
// HVN_NAMED_KEY(KeyA) becomes {"const Key KeyA", &KeyA}.
#define HVN_NAMED_KEY(name) {"const Key " #name, &name}
// Being constexpr, the table accepts only constants with static storage, whose addresses are known
// at compile time. The array length follows from the rows, so a new row is registered without
// touching the loop in RegisterKey.
constexpr NamedKey NamedKeys[] = {
    HVN_NAMED_KEY(MouseL),
    HVN_NAMED_KEY(MouseR),
    HVN_NAMED_KEY(MouseM),
    HVN_NAMED_KEY(MouseX1),
    HVN_NAMED_KEY(MouseX2),
    HVN_NAMED_KEY(MouseX3),
    HVN_NAMED_KEY(MouseX4),
    HVN_NAMED_KEY(MouseX5),
    HVN_NAMED_KEY(KeyCancel),
    HVN_NAMED_KEY(KeyBackspace),
    HVN_NAMED_KEY(KeyTab),
    HVN_NAMED_KEY(KeyClear),
    HVN_NAMED_KEY(KeyEnter),
    HVN_NAMED_KEY(KeyShift),
    HVN_NAMED_KEY(KeyControl),
    HVN_NAMED_KEY(KeyAlt),
    HVN_NAMED_KEY(KeyPause),
    HVN_NAMED_KEY(KeyEscape),
    HVN_NAMED_KEY(KeySpace),
    HVN_NAMED_KEY(KeyPageUp),
    HVN_NAMED_KEY(KeyPageDown),
    HVN_NAMED_KEY(KeyEnd),
    HVN_NAMED_KEY(KeyHome),
    HVN_NAMED_KEY(KeyLeft),
    HVN_NAMED_KEY(KeyUp),
    HVN_NAMED_KEY(KeyRight),
    HVN_NAMED_KEY(KeyDown),
    HVN_NAMED_KEY(KeyPrintScreen),
    HVN_NAMED_KEY(KeyInsert),
    HVN_NAMED_KEY(KeyDelete),
    HVN_NAMED_KEY(Key0),
    HVN_NAMED_KEY(Key1),
    HVN_NAMED_KEY(Key2),
    HVN_NAMED_KEY(Key3),
    HVN_NAMED_KEY(Key4),
    HVN_NAMED_KEY(Key5),
    HVN_NAMED_KEY(Key6),
    HVN_NAMED_KEY(Key7),
    HVN_NAMED_KEY(Key8),
    HVN_NAMED_KEY(Key9),
    HVN_NAMED_KEY(KeyA),
    HVN_NAMED_KEY(KeyB),
    HVN_NAMED_KEY(KeyC),
    HVN_NAMED_KEY(KeyD),
    HVN_NAMED_KEY(KeyE),
    HVN_NAMED_KEY(KeyF),
    HVN_NAMED_KEY(KeyG),
    HVN_NAMED_KEY(KeyH),
    HVN_NAMED_KEY(KeyI),
    HVN_NAMED_KEY(KeyJ),
    HVN_NAMED_KEY(KeyK),
    HVN_NAMED_KEY(KeyL),
    HVN_NAMED_KEY(KeyM),
    HVN_NAMED_KEY(KeyN),
    HVN_NAMED_KEY(KeyO),
    HVN_NAMED_KEY(KeyP),
    HVN_NAMED_KEY(KeyQ),
    HVN_NAMED_KEY(KeyR),
    HVN_NAMED_KEY(KeyS),
    HVN_NAMED_KEY(KeyT),
    HVN_NAMED_KEY(KeyU),
    HVN_NAMED_KEY(KeyV),
    HVN_NAMED_KEY(KeyW),
    HVN_NAMED_KEY(KeyX),
    HVN_NAMED_KEY(KeyY),
    HVN_NAMED_KEY(KeyZ),
    HVN_NAMED_KEY(KeyNum0),
    HVN_NAMED_KEY(KeyNum1),
    HVN_NAMED_KEY(KeyNum2),
    HVN_NAMED_KEY(KeyNum3),
    HVN_NAMED_KEY(KeyNum4),
    HVN_NAMED_KEY(KeyNum5),
    HVN_NAMED_KEY(KeyNum6),
    HVN_NAMED_KEY(KeyNum7),
    HVN_NAMED_KEY(KeyNum8),
    HVN_NAMED_KEY(KeyNum9),
    HVN_NAMED_KEY(KeyNumMultiply),
    HVN_NAMED_KEY(KeyNumAdd),
    HVN_NAMED_KEY(KeyNumEnter),
    HVN_NAMED_KEY(KeyNumSubtract),
    HVN_NAMED_KEY(KeyNumDecimal),
    HVN_NAMED_KEY(KeyNumDivide),
    HVN_NAMED_KEY(KeyF1),
    HVN_NAMED_KEY(KeyF2),
    HVN_NAMED_KEY(KeyF3),
    HVN_NAMED_KEY(KeyF4),
    HVN_NAMED_KEY(KeyF5),
    HVN_NAMED_KEY(KeyF6),
    HVN_NAMED_KEY(KeyF7),
    HVN_NAMED_KEY(KeyF8),
    HVN_NAMED_KEY(KeyF9),
    HVN_NAMED_KEY(KeyF10),
    HVN_NAMED_KEY(KeyF11),
    HVN_NAMED_KEY(KeyF12),
    HVN_NAMED_KEY(KeyF13),
    HVN_NAMED_KEY(KeyF14),
    HVN_NAMED_KEY(KeyF15),
    HVN_NAMED_KEY(KeyF16),
    HVN_NAMED_KEY(KeyF17),
    HVN_NAMED_KEY(KeyF18),
    HVN_NAMED_KEY(KeyF19),
    HVN_NAMED_KEY(KeyF20),
    HVN_NAMED_KEY(KeyF21),
    HVN_NAMED_KEY(KeyF22),
    HVN_NAMED_KEY(KeyF23),
    HVN_NAMED_KEY(KeyF24),
    HVN_NAMED_KEY(KeyNumLock),
    HVN_NAMED_KEY(KeyLShift),
    HVN_NAMED_KEY(KeyRShift),
    HVN_NAMED_KEY(KeyLControl),
    HVN_NAMED_KEY(KeyRControl),
    HVN_NAMED_KEY(KeyLAlt),
    HVN_NAMED_KEY(KeyRAlt),
    HVN_NAMED_KEY(KeyNextTrack),
    HVN_NAMED_KEY(KeyPreviousTrack),
    HVN_NAMED_KEY(KeyStopMedia),
    HVN_NAMED_KEY(KeyPlayPauseMedia),
    HVN_NAMED_KEY(KeyColon_JIS),
    HVN_NAMED_KEY(KeySemicolon_US),
    HVN_NAMED_KEY(KeySemicolon_JIS),
    HVN_NAMED_KEY(KeyEqual_US),
    HVN_NAMED_KEY(KeyComma),
    HVN_NAMED_KEY(KeyMinus),
    HVN_NAMED_KEY(KeyPeriod),
    HVN_NAMED_KEY(KeySlash),
    HVN_NAMED_KEY(KeyGraveAccent),
    HVN_NAMED_KEY(KeyCommand),
    HVN_NAMED_KEY(KeyLeftCommand),
    HVN_NAMED_KEY(KeyRightCommand),
    HVN_NAMED_KEY(KeyLBracket),
    HVN_NAMED_KEY(KeyYen_JIS),
    HVN_NAMED_KEY(KeyBackslash_US),
    HVN_NAMED_KEY(KeyRBracket),
    HVN_NAMED_KEY(KeyCaret_JIS),
    HVN_NAMED_KEY(KeyApostrophe_US),
    HVN_NAMED_KEY(KeyUnderscore_JIS),
};
#undef HVN_NAMED_KEY

} // namespace

// The engine parses declarations as they are registered, so the types Key and String must be known
// to it before this runs.
void RegisterKey(asIScriptEngine* engine) {
    const char* t = "Key";
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(ConstructKey), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Key &in)", asFUNCTION(CopyConstructKey), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool down() const", asMETHOD(Key, down), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "bool pressed() const", asMETHOD(Key, pressed), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "bool up() const", asMETHOD(Key, up), asCALL_THISCALL);
    // The calling convention must match the function: the methods above take the object as this,
    // while these wrappers take it as their last parameter. A mismatch compiles but passes the
    // arguments wrongly.
    engine->RegisterObjectMethod(t, "uint8 code() const", asFUNCTION(KeyCode), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "uint8 userIndex() const", asFUNCTION(KeyUserIndex), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "uint32 asUint32() const", asFUNCTION(KeyAsUint32), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "String name() const", asMETHOD(Key, name), asCALL_THISCALL);
    // opEquals serves == and != in scripts, and opCmp below serves <, <=, > and >=.
    engine->RegisterObjectMethod(t, "bool opEquals(const Key& in) const", asFUNCTION(KeyEquals), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "int32 opCmp(const Key& in) const", asFUNCTION(KeyCompare), asCALL_CDECL_OBJLAST);
    for (const NamedKey& named : NamedKeys) {
        // The engine takes a non-const pointer, hence the cast. The const in the declaration is
        // what stops scripts from assigning to the key, which would write to a C++ constant.
        engine->RegisterGlobalProperty(named.declaration, const_cast<Key*>(named.key));
    }
}

void RegisterMouse(asIScriptEngine* engine) {
    // The default namespace is engine state that lasts until it is set again. It makes the two
    // functions Mouse::Wheel() and Mouse::WheelH() in scripts, and it has to be changed back after
    // them, or whatever is registered next would land in Mouse too.
    engine->SetDefaultNamespace("Mouse");
    engine->RegisterGlobalFunction("double Wheel()", asFUNCTION(Mouse::Wheel), asCALL_CDECL);
    engine->RegisterGlobalFunction("double WheelH()", asFUNCTION(Mouse::WheelH), asCALL_CDECL);
    engine->SetDefaultNamespace("");
}

} // namespace hvn::detail
