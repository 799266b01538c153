#pragma once
#include "framework/core/base/types.hpp"
#include "framework/core/engine/subsystem_log.hpp"
#include "framework/core/interfaces/clipboard.hpp"

namespace hvn {

// The system clipboard: text everywhere; images (PNG) and file lists (file: URIs) on X11 only,
// elsewhere those readers find nothing and setImage leaves the clipboard alone.
class CClipboard final : public IHalvernClipboard {
public:
    void init() override;
    bool hasChanged() override;
    bool getText(String& text) override;
    bool getImage(Image& image) override;
    bool getFilePaths(Array<FilePath>& paths) override;
    void setText(const String& text) override;
    void setImage(const Image& image) override;
    void clear() override;

private:
    detail::SubsystemLog m_log{U"CClipboard"};
    uint32 m_sequenceNumber = 0;
};

} // namespace hvn
