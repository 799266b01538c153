#pragma once
// hvn::CLicenseManager: the open-source notices (the application's entry, then the entries it
// added, then the built-in ones) and the page that lists them. While the default trigger is on,
// F1 going down writes the page and opens it in the browser.
#include "framework/core/interfaces/license_manager.hpp"
#include "framework/core/io/file_path.hpp"

namespace hvn {

class CLicenseManager final : public IHalvernLicenseManager {
public:
    // What the trigger reaches outside the manager; tests pass their own.
    struct Hooks {
        bool (*f1WentDown)();                 // F1 went down in this frame
        bool (*openPage)(const String& path); // shows the written page
    };

    CLicenseManager();
    explicit CLicenseManager(Hooks hooks);
    ~CLicenseManager() override;

    void update() override;
    void setApplicationLicense(const String& applicationName, const LicenseInfo& license) override;
    void addLicense(const LicenseInfo& license) override;
    const Array<LicenseInfo>& enumLicenses() const override { return m_entries; }
    const String& getApplicationName() const override { return m_applicationName; }
    void disableDefaultTrigger() override { m_defaultTriggerEnabled = false; }

    // Where the page goes: under the application's name when it has one, else the engine's folder.
    FilePath pagePath() const;

private:
    Hooks m_hooks;
    Array<LicenseInfo> m_entries;
    bool m_applicationEntrySet = false;
    size_t m_applicationEntryCount = 0;
    String m_applicationName;
    bool m_defaultTriggerEnabled = true;
};

namespace LicenseManager {
// Switches off the F1 shortcut to the notices page.
void DisableDefaultTrigger();
} // namespace LicenseManager

namespace detail {
// Writes the notices page (UTF-8 with a byte-order mark, CR LF line breaks); false when the file
// cannot be written.
bool WriteLicensePage(FilePathView path, const Array<LicenseInfo>& licenses);
} // namespace detail

} // namespace hvn
