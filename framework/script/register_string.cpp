// Registration of the members of "String" (declared by RegisterTypes) and its string factory.
#include <angelscript.h>

#include <new>

#include "framework/core/base/types.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_exception.hpp"
#include "framework/script/script_size_limit.hpp"
#include "framework/script/script_string_factory.hpp"
#include "framework/script/script_operators.hpp"

using namespace AngelScript;

namespace AngelScript {

// Equal literals share one cache entry, counted by use: the first "abc" is stored with count 1, a
// second one returns the same pointer and raises it to 2. The engine holds the address of the key,
// so m_cache has to be a map whose keys stay put while others are inserted or erased.
const void* CStdStringFactory::GetStringConstant(const char* data, asUINT length) {
    const auto [entry, inserted] = m_cache.try_emplace(hvn::Unicode::UTF8ToUTF32(std::string_view(data, length)), 1);
    if (!inserted) ++entry->second;
    return &entry->first;
}

// Undoes one GetStringConstant call, finding the entry by its text. At count zero the entry is
// erased and the pointer is dead, so callers must not use it after their last release. Null or
// unknown text gives asERROR and changes nothing.
int CStdStringFactory::ReleaseStringConstant(const void* constant) {
    if (!constant) return asERROR;
    const auto entry = m_cache.find(*static_cast<const hvn::String*>(constant));
    if (entry == m_cache.end()) return asERROR;
    if (--entry->second == 0) m_cache.erase(entry);
    return asSUCCESS;
}

// Serves two calls: one with null data to learn the length, one to fill a buffer of that size. The
// length counts UTF-8 bytes, not characters, so a single "é" reports 2. No terminating zero is
// written.
int CStdStringFactory::GetRawStringData(const void* constant, char* data, asUINT* length) const {
    if (!constant) return asERROR;
    const std::string utf8 = static_cast<const hvn::String*>(constant)->toUTF8();
    if (length) *length = static_cast<asUINT>(utf8.size());
    if (data) utf8.copy(data, utf8.size());
    return asSUCCESS;
}

// One factory, made on first use, serves every engine registered through here, so they share the
// cache. Engines keep its address and release constants through it, so they have to be shut down
// before static objects are destroyed.
CStdStringFactory& GetStdStringFactory() {
    static CStdStringFactory factory;
    return factory;
}

} // namespace AngelScript

namespace hvn::detail {

namespace {

constexpr auto npos = String::npos;

// Scripts see positions as int with -1 for "not found", in place of the unsigned npos.
int Position(size_t position) { return position == npos ? -1 : static_cast<int>(position); }
// A negative start searches from the end.
size_t FromEnd(int start) { return start < 0 ? npos : static_cast<size_t>(start); }

// The target is raw memory, so the copy is constructed in place; assigning to it would treat
// garbage as a live String.
void CopyConstructString(const String& other, String* self) { new (self) String(other); }

String& Assign(const String& other, String* self) { return *self = other; }
String& StringAddAssign(const String& other, String* self) { return self->append(other); }

// The index is unsigned, so a script's -1 arrives as 4294967295 and fails the same test as any
// index past the end; an empty string rejects every index. After the exception is set, the null
// result is not dereferenced, as the engine stops the script first.
uint32* Index(uint32 index, String* self) {
    if (index >= self->size()) {
        SetScriptException("String: Out of range");
        return nullptr;
    }
    // char32_t and uint32 share size and representation.
    return reinterpret_cast<uint32*>(&(*self)[index]);
}

bool Equals(const String& self, const String& other) { return self == other; }
// Reduces the comparison to -1, 0 or 1: an order of 5 gives 1 - 0 = 1, an order of -3 gives 0 - 1
// = -1.
int Compare(const String& self, const String& other) {
    const int order = self.compare(other);
    return (order > 0) - (order < 0);
}
// Works on a copy of the left operand, so neither operand changes.
String Add(const String& self, const String& other) {
    String joined = self;
    joined.append(other);
    return joined;
}

uint32 Size(const String* self) { return static_cast<uint32>(self->size()); }
// The limit check gets the count together with the size of one character. If it refuses, the
// string keeps its length and content. Growing fills the new places with zero characters.
void Resize(uint32 length, String* self) {
    if (FitsScriptLimit(length, sizeof(char32_t), "String")) self->resize(length, U'\0');
}
bool Empty(const String* self) { return self->empty(); }

// A start at or past the end gives an empty string instead of an exception, and a negative count
// means the rest. For "hello", substr(1, 3) is "ell", substr(1) is "ello" and substr(5) is empty.
String Substr(uint32 start, int count, const String* self) {
    if (start >= self->size() || count == 0) return String();
    return String(self->substr(start, count < 0 ? npos : static_cast<size_t>(count)));
}

int Find(const String& text, uint32 start, const String* self) { return Position(self->find(text, start)); }
// The start is the last position where a match may begin: in "hello", rfind("l") gives 3 and
// rfind("l", 2) gives 2.
int RFind(const String& text, int start, const String* self) { return Position(self->rfind(text, FromEnd(start))); }
// The argument is a set of characters here, not a text to match as a whole; the same holds for the
// three searches below.
int FindFirstOf(const String& set, uint32 start, const String* self) { return Position(self->find_first_of(set, start)); }
int FindFirstNotOf(const String& set, uint32 start, const String* self) { return Position(self->find_first_not_of(set, start)); }
int FindLastOf(const String& set, int start, const String* self) { return Position(self->find_last_of(set, FromEnd(start))); }
int FindLastNotOf(const String& set, int start, const String* self) { return Position(self->find_last_not_of(set, FromEnd(start))); }

// Past the end both throw std::out_of_range, which the engine turns into a script exception.
void Insert(uint32 position, const String& other, String* self) { self->insert(position, other); }
// A negative count erases to the end: "hello" becomes "he" after erase(2) and "hlo" after erase(1,
// 2).
void Erase(uint32 position, int count, String* self) { self->erase(position, count < 0 ? npos : static_cast<size_t>(count)); }

} // namespace

void RegisterStringImpl(asIScriptEngine* engine) {
    // Makes string literals in scripts values of type String, which must be declared before this
    // call.
    engine->RegisterStringFactory("String", &GetStdStringFactory());
    constexpr const char* S = "String";
    engine->RegisterObjectBehaviour(S, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(Construct<String>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(S, asBEHAVE_CONSTRUCT, "void f(const String &in)", asFUNCTION(CopyConstructString), asCALL_CDECL_OBJLAST);
    // A String owns its characters, so the real destructor has to run, unlike the empty one used
    // for the stopwatch types.
    engine->RegisterObjectBehaviour(S, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(Destruct<String>), asCALL_CDECL_OBJLAST);

    engine->RegisterObjectMethod(S, "String &opAssign(const String &in)", asFUNCTION(Assign), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(S, "String &opAddAssign(const String &in)", asFUNCTION(StringAddAssign), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(S, "uint32 &opIndex(uint)", asFUNCTION(Index), asCALL_CDECL_OBJLAST);
    // Both forms share one native function; the const in the declaration is what keeps scripts
    // from writing through a const String.
    engine->RegisterObjectMethod(S, "const uint32 &opIndex(uint) const", asFUNCTION(Index), asCALL_CDECL_OBJLAST);
    // Equals, Compare and Add take the object first, so they need OBJFIRST. With OBJLAST the
    // operands would swap, and a + b would yield b + a.
    engine->RegisterObjectMethod(S, "bool opEquals(const String &in) const", asFUNCTION(Equals), asCALL_CDECL_OBJFIRST);
    // The engine derives <, <=, > and >= from the sign of this result.
    engine->RegisterObjectMethod(S, "int opCmp(const String &in) const", asFUNCTION(Compare), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(S, "String opAdd(const String &in) const", asFUNCTION(Add), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(S, "uint size() const", asFUNCTION(Size), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(S, "uint length() const", asFUNCTION(Size), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(S, "void resize(uint)", asFUNCTION(Resize), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(S, "bool empty() const", asFUNCTION(Empty), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(S, "bool isEmpty() const", asFUNCTION(Empty), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(S, "String substr(uint start = 0, int count = -1) const", asFUNCTION(Substr), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(S, "int find(const String &in, uint start = 0) const", asFUNCTION(Find), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(S, "int rfind(const String &in, int start = -1) const", asFUNCTION(RFind), asCALL_CDECL_OBJLAST);
    // findFirst and findLast are second names for find and rfind, bound to the same functions with
    // the same defaults.
    engine->RegisterObjectMethod(S, "int findFirst(const String &in, uint start = 0) const", asFUNCTION(Find), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(S, "int findFirstOf(const String &in, uint start = 0) const", asFUNCTION(FindFirstOf), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(S, "int findFirstNotOf(const String &in, uint start = 0) const", asFUNCTION(FindFirstNotOf), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(S, "int findLast(const String &in, int start = -1) const", asFUNCTION(RFind), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(S, "int findLastOf(const String &in, int start = -1) const", asFUNCTION(FindLastOf), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(S, "int findLastNotOf(const String &in, int start = -1) const", asFUNCTION(FindLastNotOf), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(S, "void insert(uint pos, const String &in other)", asFUNCTION(Insert), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(S, "void erase(uint pos, int count = -1)", asFUNCTION(Erase), asCALL_CDECL_OBJLAST);
}

void RegisterString(asIScriptEngine* engine) {
    RegisterStringImpl(engine);
}

} // namespace hvn::detail
