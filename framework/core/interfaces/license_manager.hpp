#pragma once
// Licence-text list and page: engine holder slot 36. Ready once constructed.

namespace hvn {

class IHalvernLicenseManager {
public:
    virtual ~IHalvernLicenseManager() = default;
    // Per-frame update (the page trigger).
    virtual void update() = 0;
};

} // namespace hvn
