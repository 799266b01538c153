#pragma once
// The buffers behind the scripts' Say and Print streams: `Say << a << b` makes one buffer on the
// first <<, appends on each further one, and hands the whole text over once, when the engine
// releases the buffer at the end of the statement.
#include <angelscript.h>

#include <memory>
#include <new>
#include <string>
#include <utility>

#include "framework/core/base/types.hpp"
#include "framework/core/text/format_data.hpp"
#include "framework/core/text/formatter.hpp"
#include "framework/core/text/string.hpp"
#include "framework/script/script_format.hpp"
#include "framework/script/script_tags.hpp"

namespace hvn::detail {

// Deliver receives the text when the last handle goes.
template <void (*Deliver)(const String&)>
class ScriptTextBuffer {
public:
    static ScriptTextBuffer* Create() { return new ScriptTextBuffer(); }
    static ScriptTextBuffer* CreateWith(String&& text) {
        ScriptTextBuffer* buffer = Create();
        buffer->m_data->text = std::move(text);
        return buffer;
    }

    ~ScriptTextBuffer() {
        if (m_data) Deliver(m_data->text);
    }
    ScriptTextBuffer(const ScriptTextBuffer&) = delete;
    ScriptTextBuffer& operator=(const ScriptTextBuffer&) = delete;

    void addRef() { ++m_refCount; }
    void release() {
        if (--m_refCount == 0) delete this;
    }

    ScriptTextBuffer& append(const String& text) {
        Formatter(*m_data, text);
        return *this;
    }
    ScriptTextBuffer& appendValue(void* value, int32 typeId) {
        m_data->text.append(FormatValue(value, typeId));
        return *this;
    }

    // The binding functions of the stream constants: the object (an empty tag) comes last.
    static ScriptTextBuffer* StartWith(const String& text, const ScriptTag*) { return CreateWith(String(text)); }
    static ScriptTextBuffer* StartWithValue(void* value, int32 typeId, const ScriptTag*) {
        return CreateWith(FormatValue(value, typeId));
    }

    // Registers the buffer type `buffer` and the `<<` operators of the constant's type `tag`.
    static void Register(AngelScript::asIScriptEngine* engine, const char* buffer, const char* tag) {
        using namespace AngelScript;
        const std::string handle = std::string(buffer) + "@";
        const std::string reference = std::string(buffer) + "&";
        engine->RegisterObjectBehaviour(buffer, asBEHAVE_FACTORY, (handle + " f()").c_str(), asFUNCTION(Create), asCALL_CDECL);
        engine->RegisterObjectBehaviour(buffer, asBEHAVE_ADDREF, "void f()", asMETHOD(ScriptTextBuffer, addRef), asCALL_THISCALL);
        engine->RegisterObjectBehaviour(buffer, asBEHAVE_RELEASE, "void f()", asMETHOD(ScriptTextBuffer, release), asCALL_THISCALL);
        engine->RegisterObjectMethod(buffer, (reference + " opShl(const String&in text)").c_str(), asMETHOD(ScriptTextBuffer, append), asCALL_THISCALL);
        engine->RegisterObjectMethod(buffer, (reference + " opShl(const ?&in)").c_str(), asMETHOD(ScriptTextBuffer, appendValue), asCALL_THISCALL);
        engine->RegisterObjectMethod(tag, (handle + " opShl(const String&in text) const").c_str(), asFUNCTION(StartWith), asCALL_CDECL_OBJLAST);
        engine->RegisterObjectMethod(tag, (handle + " opShl(const ?&in) const").c_str(), asFUNCTION(StartWithValue), asCALL_CDECL_OBJLAST);
    }

private:
    ScriptTextBuffer() : m_data(std::make_unique<FormatData>()) {}

    static String FormatValue(const void* value, int32 typeId) {
        const void* values[] = {value};
        return FormatScriptValues(values, &typeId, 1);
    }

    std::unique_ptr<FormatData> m_data;
    int32 m_refCount = 1;
};

} // namespace hvn::detail
