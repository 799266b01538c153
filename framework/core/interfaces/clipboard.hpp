#pragma once
// Clipboard: engine holder slot 20.
#include "framework/core/base/array.hpp"
#include "framework/core/io/file_path.hpp"
#include "framework/core/text/string.hpp"

namespace hvn {

class Image;

class IHalvernClipboard {
public:
    virtual ~IHalvernClipboard() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
    // Whether the clipboard changed since the last call (or since init); our own writes count
    // as seen.
    virtual bool hasChanged() = 0;
    // Each reader empties its result first and tells whether it found something.
    virtual bool getText(String& text) = 0;
    virtual bool getImage(Image& image) = 0;
    virtual bool getFilePaths(Array<FilePath>& paths) = 0;
    virtual void setText(const String& text) = 0;
    virtual void setImage(const Image& image) = 0;
    virtual void clear() = 0;
};

} // namespace hvn
