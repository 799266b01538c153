/*
 * Receives files and text dropped on the window, and starts drags of files out of it. DropTarget
 * is called on the process thread and queues items in client pixels under its mutex.
 * CDragDrop::update, on the application thread, empties those queues through take, maps the
 * positions to the scene and appends the items to its own lists. The getters read only these
 * lists, so a drop becomes visible at the next update.
 */
#include "framework/platform/drag_drop.hpp"

#include "framework/core/api/logger.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_interfaces.hpp"
#include "framework/core/io/file_system.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/core/time/time.hpp"
#include "framework/platform/client_to_scene.hpp"

namespace hvn {

namespace win = sys::win;

namespace detail {

// Files win when an offer holds both and both are accepted: the kind is FilePaths and the effect
// COPY. With files switched off, the same offer gives Text and LINK. The kind chosen here decides
// which list drop reads.
uint32_t DropTarget::dragEnter(const win::DropOffer& offer) {
    std::lock_guard lock(m_mutex);
    if (m_acceptFilePaths && offer.files) {
        m_kind = DropKind::FilePaths;
        m_dragging = true;
        return win::DROPEFFECT_COPY;
    }
    if (m_acceptText && offer.text) {
        m_kind = DropKind::Text;
        m_dragging = true;
        return win::DROPEFFECT_LINK;
    }
    return win::DROPEFFECT_NONE;
}

void DropTarget::dragOver(win::POINT client) {
    std::lock_guard lock(m_mutex);
    m_pos = Point{client.x, client.y};
}

void DropTarget::dragLeave() {
    std::lock_guard lock(m_mutex);
    m_dragging = false;
}

bool DropTarget::drop(const win::DropData& data, win::POINT client) {
    std::lock_guard lock(m_mutex);
    m_pos = Point{client.x, client.y};
    m_dragging = false;
    const bool files = m_kind == DropKind::FilePaths;
    // Checked again because the application thread may have switched acceptance off since
    // dragEnter.
    if (files ? !m_acceptFilePaths : !m_acceptText) return false;
    // Read once, so all items of one drop share the same time as well as the same position.
    const uint64 time = Time::GetMillisec();
    // Names keep their full length: a cut path would name another file.
    for (const std::string& entry : files ? data.files : data.texts) {
        const String text = Unicode::FromUTF8(entry);
        (files ? m_filePaths : m_texts).push_back(DroppedItem{files ? FileSystem::FullPath(text) : text, m_pos, time});
    }
    return true;
}

void DropTarget::acceptFilePaths(bool accept) {
    std::lock_guard lock(m_mutex);
    m_acceptFilePaths = accept;
}

void DropTarget::acceptText(bool accept) {
    std::lock_guard lock(m_mutex);
    m_acceptText = accept;
}

// One lock covers the whole copy, so lists, kind and position belong together. The exchange leaves
// both queues empty, so each item is handed over once; the drag state stays for the next call.
DropTarget::Snapshot DropTarget::take() {
    std::lock_guard lock(m_mutex);
    return Snapshot{std::exchange(m_filePaths, {}), std::exchange(m_texts, {}), m_kind, m_pos, m_dragging};
}

} // namespace detail

CDragDrop::~CDragDrop() {
    if (m_target) win::RevokeDragDrop(m_window);
}

void CDragDrop::init() {
    detail::LogInitStarted(U"CDragDrop");
    const HalvernEngine* engine = HalvernEngine::instance;
    IHalvernWindow* window = engine ? engine->getWindow() : nullptr;
    m_window = window ? window->getHandle() : nullptr;
    auto target = std::make_shared<detail::DropTarget>();
    if (!win::RegisterDragDrop(m_window, target)) throw EngineError(U"RegisterDragDrop() failed");
    // Stored only after registration succeeded. If init throws, m_target stays null, the
    // destructor revokes nothing, and update and the accept methods do nothing.
    m_target = std::move(target);
    detail::LogInitialized(U"CDragDrop");
}

namespace {

// The target records client pixels on the process thread; the scene fit is read here, on the
// application thread.
Point ToScene(const Point& client) {
    const Vec2 p = detail::FitClientToScene(Vec2(client.x, client.y));
    // The casts cut toward zero: 10.7 becomes 10 and -0.5 becomes 0.
    return Point{static_cast<int32>(p.x), static_cast<int32>(p.y)};
}

} // namespace

void CDragDrop::update() {
    if (!m_target) return;
    detail::DropTarget::Snapshot taken = m_target->take();
    for (DroppedItem& item : taken.filePaths) item.pos = ToScene(item.pos);
    for (DroppedItem& item : taken.texts) item.pos = ToScene(item.pos);
    // Appended, not replaced: items nobody has fetched yet survive further updates, in order of
    // arrival.
    m_filePaths.insert(m_filePaths.end(), std::make_move_iterator(taken.filePaths.begin()),
                       std::make_move_iterator(taken.filePaths.end()));
    m_texts.insert(m_texts.end(), std::make_move_iterator(taken.texts.begin()), std::make_move_iterator(taken.texts.end()));
    m_dragging = taken.dragging;
    m_kind = taken.kind;
    m_pos = ToScene(taken.pos);
}

// Has no effect before init: the setting is not remembered, and the target starts out accepting
// files but not text.
void CDragDrop::acceptFilePaths(bool accept) {
    if (m_target) m_target->acceptFilePaths(accept);
}

void CDragDrop::acceptText(bool accept) {
    if (m_target) m_target->acceptText(accept);
}

Optional<DragOverStatus> CDragDrop::dragOver() const {
    if (!m_dragging) return none;
    return DragOverStatus{m_kind, m_pos};
}

// Drops still queued in the target are untouched and arrive with the next update.
void CDragDrop::clear() {
    m_filePaths.clear();
    m_texts.clear();
}

// Moves the list out, so a second call returns an empty one until update brings new drops.
Array<DroppedItem> CDragDrop::getDroppedFilePaths() { return std::exchange(m_filePaths, {}); }

Array<DroppedItem> CDragDrop::getDroppedText() { return std::exchange(m_texts, {}); }

// The path is made full because the receiving program may have another working directory. Any
// result but Dropped gives none.
Optional<uint32> CDragDrop::makeDragDrop(const FilePath& path) {
    uint32_t effect = win::DROPEFFECT_NONE;
    if (win::DoDragDrop({Unicode::ToUTF8(FileSystem::FullPath(path))}, effect) != win::DragResult::Dropped) return none;
    return effect;
}

} // namespace hvn
