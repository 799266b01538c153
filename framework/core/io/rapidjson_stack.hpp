#pragma once
// RapidJSON's internal stacks allocate on their first push, and that push first adds an offset
// to the null pointer (undefined behaviour). PreparedStack gives a stack its memory beforehand
// through the stack's own Resize, reached by the rule that explicit instantiation ignores access.
// Included only by the .cpp files that use RapidJSON; each gets its own copy.
#include <rapidjson/allocators.h>
#include <rapidjson/internal/stack.h>

namespace hvn::detail {
namespace {

using RapidJSONStack = rapidjson::internal::Stack<rapidjson::CrtAllocator>;

template <typename Tag, typename Tag::type Member>
struct Grant {
    friend typename Tag::type Granted(Tag) { return Member; }
};
struct StackResize {
    using type = void (RapidJSONStack::*)(size_t);
    friend type Granted(StackResize);
};
template struct Grant<StackResize, &RapidJSONStack::Resize>;

inline RapidJSONStack& PreparedStack(RapidJSONStack& stack, size_t capacity) {
    if (stack.GetCapacity() == 0) (stack.*Granted(StackResize{}))(capacity);
    return stack;
}

} // namespace
} // namespace hvn::detail
