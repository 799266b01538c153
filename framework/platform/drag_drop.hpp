#pragma once
#include <memory>
#include <mutex>

#include "framework/core/engine/subsystem_log.hpp"
#include "framework/core/interfaces/drag_drop.hpp"
#include "sys/win/drop.hpp"

namespace hvn {

namespace detail {

// The main window's drop target: runs on the process thread, queues what was dropped for the
// application thread's next update.
class DropTarget final : public sys::win::DropTarget {
public:
    uint32_t dragEnter(const sys::win::DropOffer& offer) override;
    void dragOver(sys::win::POINT client) override;
    void dragLeave() override;
    bool drop(const sys::win::DropData& data, sys::win::POINT client) override;

    void acceptFilePaths(bool accept);
    void acceptText(bool accept);

    // What update takes over in one step.
    struct Snapshot {
        Array<DroppedItem> filePaths;
        Array<DroppedItem> texts;
        DropKind kind = DropKind::FilePaths;
        Point pos;
        bool dragging = false;
    };
    Snapshot take();

private:
    std::mutex m_mutex;
    Array<DroppedItem> m_filePaths;
    Array<DroppedItem> m_texts;
    DropKind m_kind = DropKind::FilePaths;
    Point m_pos;
    bool m_dragging = false;
    bool m_acceptFilePaths = true;
    bool m_acceptText = false;
};

} // namespace detail

class CDragDrop final : public IHalvernDragDrop {
public:
    ~CDragDrop() override;

    void init() override;
    void update() override;
    void acceptFilePaths(bool accept) override;
    void acceptText(bool accept) override;
    Optional<DragOverStatus> dragOver() const override;
    bool hasNewFilePaths() const override { return !m_filePaths.empty(); }
    bool hasNewText() const override { return !m_texts.empty(); }
    void clear() override;
    Array<DroppedItem> getDroppedFilePaths() override;
    Array<DroppedItem> getDroppedText() override;
    // X11 only (elsewhere none): blocks until the drop or the cancel.
    Optional<uint32> makeDragDrop(const FilePath& path) override;

private:
    detail::SubsystemLog m_log{U"CDragDrop"};
    sys::win::HWND m_window = nullptr;
    std::shared_ptr<detail::DropTarget> m_target;
    Array<DroppedItem> m_filePaths;
    Array<DroppedItem> m_texts;
    DropKind m_kind = DropKind::FilePaths;
    Point m_pos;
    bool m_dragging = false;
};

} // namespace hvn
