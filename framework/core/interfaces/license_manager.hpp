#pragma once
// Licence-text list and page: engine holder slot 36. Ready once constructed.
#include "framework/core/base/array.hpp"
#include "framework/core/engine/license_info.hpp"

namespace hvn {

class IHalvernLicenseManager {
public:
    virtual ~IHalvernLicenseManager() = default;
    // Per-frame update (the page trigger).
    virtual void update() = 0;
    // Puts the application's entry in front (replacing it on later calls) and keeps the name's
    // characters 0-9, A-Z, a-z, '-' and '_' as the application name.
    virtual void setApplicationLicense(const String& applicationName, const LicenseInfo& license) = 0;
    // Inserts after the application's entries, before the built-in ones.
    virtual void addLicense(const LicenseInfo& license) = 0;
    // The entries in page order.
    virtual const Array<LicenseInfo>& enumLicenses() const = 0;
    virtual const String& getApplicationName() const = 0;
    virtual void disableDefaultTrigger() = 0;
};

} // namespace hvn
