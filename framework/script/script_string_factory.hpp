#pragma once
// The string factory of the script type "String": literals become shared, counted constants.
#include <angelscript.h>

#include <unordered_map>

#include "framework/core/text/string.hpp"

namespace AngelScript {

class CStdStringFactory : public asIStringFactory {
public:
    // The literal's bytes are UTF-8; equal literals, in any module, share one constant.
    const void* GetStringConstant(const char* data, asUINT length) override;
    // -1 for a null or unknown constant.
    int ReleaseStringConstant(const void* constant) override;
    // The constant as UTF-8 without terminating zero; either output may be null.
    int GetRawStringData(const void* constant, char* data, asUINT* length) const override;

    // Constants held, for inspection: text -> use count.
    const std::unordered_map<hvn::String, int>& constants() const { return m_cache; }

private:
    // The address of a key is the constant the engine holds; map nodes never move.
    std::unordered_map<hvn::String, int> m_cache;
};

// The one factory of the process, used by every engine (application thread only, no lock).
CStdStringFactory& GetStdStringFactory();

} // namespace AngelScript

namespace hvn::detail {

// Installs the factory and registers the members of "String".
void RegisterStringImpl(AngelScript::asIScriptEngine* engine);

} // namespace hvn::detail
