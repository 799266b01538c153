/*
 * Holds the list of license notices and shows it as an HTML page on request. Each update polls the
 * trigger hook; when it fires, the page is written afresh from the current list and handed to the
 * other hook to be opened. The list keeps the application's entries ahead of the built-in ones,
 * with m_applicationEntryCount marking the border between them. The filtered application name
 * decides where the page is written.
 */
#include "framework/core/engine/engine_license_manager.hpp"

#include "framework/core/api/key_constants.hpp"
#include "framework/core/api/logger.hpp"
#include "framework/core/api/system.hpp"
#include "framework/core/engine/builtin_licenses.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/io/file_system.hpp"
#include "framework/core/io/text_writer.hpp"
#include "framework/core/text/format_placeholders.hpp"

namespace hvn {

namespace {

bool F1WentDown() {
    return KeyF1.down();
}

bool OpenInBrowser(const String& path) {
    return System::LaunchBrowser(path);
}

// Keeps ASCII letters, digits, '-' and '_' only, because the name becomes part of a file path;
// separators, dots and spaces drop out.
bool KeptInName(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || c == U'-' ||
           c == U'_';
}

// HTML shows a plain line break as a space, so each one becomes a tag.
String WithBreaks(const String& text) {
    return text.replaced(U"\n", U"<br>");
}

constexpr std::string_view PageHead =
    "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"UTF-8\" />\n<title>Licenses</title>\n<style>\n"
    "body { background-color: #f9f9f9; font-family: 'Segoe UI','Meiryo','Hiragino Kaku Gothic Pro','Osaka',"
    "'MS PGothic','Arial',sans-serif; }\n"
    "h3 { color: #333333; text-align: center; font-size: 28px; }\n"
    "div { font-size: 14px; line-height: 2; word-wrap: break-word; }\n"
    "div.c0 { color: #333333; text-align: center; font-size: 20px; }\n"
    "div.c1 { padding-bottom: 8px; color: #555555; text-align: center; font-size: 12px; }\n"
    "div.c2 { padding-bottom: 24px; color: #888888; text-align: center; font-size: 9px; }\n"
    "</style>\n</head>\n<body>\n<h3>Licenses</h3>";

constexpr std::string_view PageTail = "<br>\n</body>\n</html>";

} // namespace

namespace detail {

// Truncates an older page at the same path. The result of close is passed on, so true is returned
// only after the file has been closed with success.
bool WriteLicensePage(FilePathView path, const Array<LicenseInfo>& licenses) {
    TextWriter writer(path, OpenMode::Trunc, TextEncoding::UTF8_BOM);
    if (!writer.isOpen()) return false;
    writer.write(PageHead);
    // Titles and texts go in as they are: they are the framework's and the application's own.
    for (const LicenseInfo& license : licenses) {
        writer.writeln(std::string_view("<div class=\"c0\">"));
        writer.writeln(license.title);
        writer.writeln(std::string_view("</div>\n"));
        writer.writeln(std::string_view("<div class=\"c1\">"));
        writer.writeln(WithBreaks(license.copyright));
        writer.writeln(std::string_view("</div>\n"));
        writer.writeln(std::string_view("<div class=\"c2\">"));
        writer.writeln(WithBreaks(license.text));
        writer.writeln(std::string_view("</div>\n"));
    }
    writer.write(PageTail);
    return writer.close();
}

} // namespace detail

CLicenseManager::CLicenseManager() : CLicenseManager(Hooks{&F1WentDown, &OpenInBrowser}) {}

// Starts with the built-in entries; what the application sets or adds later is inserted in front
// of them.
CLicenseManager::CLicenseManager(Hooks hooks) : m_hooks(hooks), m_entries(detail::BuiltinLicenses()) {}

CLicenseManager::~CLicenseManager() = default;

void CLicenseManager::update() {
    // While the trigger is off the key hook is not even asked.
    if (!m_defaultTriggerEnabled || !m_hooks.f1WentDown()) return;
    const FilePath path = pagePath();
    if (!detail::WriteLicensePage(path, m_entries)) {
        // Opened all the same: an older page may still be there.
        Logger.write(LogKind::Fail, FormatPlaceholders(U"❌ LicenseManager: Failed to write \"{0}\"", path));
    }
    m_hooks.openPage(path);
}

// The first call inserts the entry at the very front, also when addLicense has run before; later
// calls overwrite it, so the count is raised just once.
void CLicenseManager::setApplicationLicense(const String& applicationName, const LicenseInfo& license) {
    if (!m_applicationEntrySet) {
        m_entries.insert(m_entries.begin(), license);
        ++m_applicationEntryCount;
        m_applicationEntrySet = true;
    } else {
        m_entries.front() = license;
    }
    // Built anew on each call: "My Game 2!" becomes "MyGame2".
    m_applicationName.clear();
    for (const char32_t c : applicationName) {
        if (KeptInName(c)) m_applicationName.push_back(c);
    }
}

// The count is the index of the first built-in entry: with the application's entry and one added
// before, it is 2, so the new one goes behind both and ahead of the built-in ones.
void CLicenseManager::addLicense(const LicenseInfo& license) {
    m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(m_applicationEntryCount), license);
    ++m_applicationEntryCount;
}

// A name made up only of dropped characters is empty here and so falls back to the engine's path.
FilePath CLicenseManager::pagePath() const {
    return m_applicationName.empty() ? detail::EngineLicensePagePath() : detail::AppLicensePagePath(m_applicationName);
}

namespace LicenseManager {

// Needs a live engine with its license manager slot filled, as neither pointer is checked.
void DisableDefaultTrigger() {
    HalvernEngine::instance->getLicenseManager()->disableDefaultTrigger();
}

} // namespace LicenseManager

} // namespace hvn
