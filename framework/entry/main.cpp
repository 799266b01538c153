// The process entry. The application provides `void Main()`.
#include "framework/core/engine.hpp"
#include "framework/core/entry_point.hpp"

void Main();

int main() {
    return hvn::detail::RunEngine(hvn::HalvernEngine::DefaultFactories(), &Main);
}
