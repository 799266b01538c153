/*
 * Forwards text reads and writes to the engine's clipboard interface; an engine instance must
 * exist before either call.
 */
#include "framework/core/api/clipboard.hpp"

#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_interfaces.hpp"

namespace hvn::Clipboard {

bool GetText(String& text) { return HalvernEngine::instance->getClipboard()->getText(text); }

void SetText(const String& text) { HalvernEngine::instance->getClipboard()->setText(text); }

} // namespace hvn::Clipboard
