/*
 * Turns each engine message into text for two readers: the host's list gets the short file name,
 * the log the section's full name.
 */
#include "framework/script/script_message_callback.hpp"

#include <angelscript.h>

#include "framework/core/api/logger.hpp"
#include "framework/core/io/file_system.hpp"
#include "framework/core/text/format_placeholders.hpp"
#include "framework/core/text/unicode.hpp"

// Debian's library keeps every AngelScript name in this namespace.
using namespace AngelScript;

namespace hvn::detail {

namespace {
// The texts are literals, so a view of them stays valid. A value outside the enumerators falls
// through to "info".
const char32_t* MessageTypeText(asEMsgType type) noexcept {
    switch (type) {
    case asMSGTYPE_ERROR: return U"error";
    case asMSGTYPE_WARNING: return U"warning";
    case asMSGTYPE_INFORMATION: return U"info";
    }
    return U"info";
}
} // namespace

void ScriptMessageCallback(const asSMessageInfo* message, Array<String>* messages) {
    const StringView type = MessageTypeText(message->type);
    // A null section or message becomes empty text before widening.
    const String section = Unicode::Widen(message->section ? message->section : "");
    const String text = Unicode::Widen(message->message ? message->message : "");
    // Without a list the message still reaches the log.
    if (messages) {
        messages->push_back(FormatPlaceholders(U"[{}] {}({}): {}", type, FileSystem::FileName(section), message->row, text));
    }
    Logger.writeln(FormatPlaceholders(U"{}({}): {}: {}", section, message->row, type, text));
}

} // namespace hvn::detail
