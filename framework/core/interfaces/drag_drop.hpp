#pragma once
// Drag and drop: engine holder slot 19.
#include "framework/core/base/array.hpp"
#include "framework/core/base/optional.hpp"
#include "framework/core/io/file_path.hpp"
#include "framework/core/text/string.hpp"
#include "framework/core/values/vector2d.hpp"

namespace hvn {

enum class DropKind : uint8 {
    FilePaths = 0,
    Text = 1,
};

// One dropped file (its full path, '/' after a directory) or text.
struct DroppedItem {
    String item;
    // Client coordinates while queued, scene coordinates once handed out.
    Point pos;
    // Time::GetMillisec at the drop, the same for every item of one drop.
    uint64 time = 0;
};

struct DragOverStatus {
    DropKind kind = DropKind::FilePaths;
    Point pos;
};

class IHalvernDragDrop {
public:
    virtual ~IHalvernDragDrop() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
    // Per-frame update: takes over what was dropped since the last one.
    virtual void update() = 0;
    // Take effect at the next drag's entry and at its drop. Files are accepted, text is not,
    // until told otherwise.
    virtual void acceptFilePaths(bool accept) = 0;
    virtual void acceptText(bool accept) = 0;
    // What is being dragged over the window, as of the last update; none when nothing is.
    virtual Optional<DragOverStatus> dragOver() const = 0;
    virtual bool hasNewFilePaths() const = 0;
    virtual bool hasNewText() const = 0;
    // Forgets what was taken over and not handed out.
    virtual void clear() = 0;
    // Hand out (and forget) the items taken over, oldest first.
    virtual Array<DroppedItem> getDroppedFilePaths() = 0;
    virtual Array<DroppedItem> getDroppedText() = 0;
    // Drags one file out of the program; the drop effect, none when cancelled or impossible.
    virtual Optional<uint32> makeDragDrop(const FilePath& path) = 0;
};

} // namespace hvn
