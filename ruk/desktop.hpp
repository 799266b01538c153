#pragma once
// ruk::DESKTOP: the root of the component tree, one per run. It owns the top-level forms and the
// toolkit's shared objects (software cursor, language tables, image list), keeps the UI scale,
// the modal forms and the forms waiting for deletion, and runs the per-frame UI step: input,
// keys, deletion of closed forms and re-activation; then the paint pass.
#include <memory>
#include <unordered_set>
#include <vector>

#include "ruk/form.hpp"
#include "ruk/input_source.hpp"

namespace ruk {

class CURSOR;
class IMAGES;
class LANGUAGE;

// Opens `popup` (closing any other first) and tells the whole tree.
void OpenPopup(COMPONENT* popup, bool paintOnTop);
// Tells the whole tree a popup closes; hides the open popup when it is `popup` or `popup` is null.
void ClosePopup(COMPONENT* popup);

class DESKTOP : public FORM {
public:
    // Reads the framework's input.
    DESKTOP();
    // Reads `input`, which must outlive the desktop.
    explicit DESKTOP(INPUT_SOURCE& input);
    ~DESKTOP() override;

    static DESKTOP* Instance() noexcept { return s_instance; }
    INPUT_SOURCE& Input() const noexcept { return *m_input; }

    void OnEvent(EVENT& event, COMPONENT* sender) override;

    void SetUIScale(double scale);
    static void PaintTree(COMPONENT* c);
    static COMPONENT* HitTest(COMPONENT* root, const hvn::Point& point);
    void ActivateForm(FORM* form, bool force);
    // Opens `form` as a modal form: only it and its descendants get the mouse until it closes.
    void AddForm(FORM* form);
    // Queues `form` for deletion at the next Update.
    static void CloseForm(FORM* form);
    // The per-frame UI step.
    void Update();
    // The paint pass: orders the forms by layer and activation, paints the tree, the popup on top
    // and the software cursor.
    void PaintPass();
    // The tab list of `c`: its shown, visible, enabled children of positive size by z-order,
    // each followed by its own tab list.
    static void CollectTabOrder(COMPONENT* c, std::vector<COMPONENT*>& list);

    void GatherInput();
    void DispatchKeys();
    // A key a dialog answered with (or a button was clicked by) in this frame's key step: the game
    // and the shell, which read the keys after the desktop, leave it alone. Forgotten at the next
    // Update.
    void TakeKey(hvn::uint8 code) { TakenKeys.insert(code); }
    bool KeyTaken(hvn::uint8 code) const { return TakenKeys.contains(code); }
    // The cursor offset of one stick axis value (-1..1) before scaling: 0 within the dead zone
    // |v| <= 0.2, else (min(|v|, 1) - 0.2) with v's sign.
    static double PadAxis(double v);

    // Popup state, shared by the whole toolkit.
    static inline COMPONENT* PopupComponent = nullptr;
    static inline bool PopupPaintOnTop = false;
    static inline bool PopupDeleteOnClose = false;

    double UIScale = 1.0;
    double DpiRatio = 1.0;
    hvn::int32 KeySkipFrames = 0;
    hvn::int32 GuiMenuChoice = 2000;
    hvn::int32 ScreenMenuChoice = 1012;
    hvn::Point PressPos{0, 0};
    // 0 idle, 1 pressed, 2 released after a click, 3 second press of a double click,
    // 100 drag starting, 101 dragging.
    hvn::int32 ClickState = 0;
    hvn::int32 RightDown = 0;
    hvn::int32 MiddleDown = 0;
    STOPWATCH ClickStopwatch;
    // Virtual-key codes 8 to 144, and the keys that start typing in a grid.
    std::vector<hvn::uint8> AllKeys;
    std::vector<hvn::uint8> TextKeys;
    FORM* ActiveForm = nullptr;
    FORM* KeyTargetForm = nullptr;
    std::vector<FORM*> ModalForms;
    std::vector<FORM*> ClosingForms;
    IMAGES* Images = nullptr;
    bool InKeyDispatch = false;
    bool ShowSoftCursor = false;
    bool PadCursor = false;
    hvn::Point CursorPos{0, 0};
    hvn::Point CursorDelta{0, 0};
    std::unordered_set<hvn::int32> ModifierKeys;
    std::unordered_set<hvn::int32> ButtonsDown;
    std::unordered_set<hvn::int32> ButtonsUp;
    std::unordered_set<hvn::int32> ButtonsHeld;
    std::unordered_set<hvn::int32> WheelMoves;
    std::unordered_set<hvn::uint8> TakenKeys;
    bool DropAccepted = false;
    COMPONENT* Capture = nullptr;
    COMPONENT* Hover = nullptr;
    COMPONENT* DragSource = nullptr;
    COMPONENT* DropTarget = nullptr;

private:
    void Construct();
    // The hit of this frame: the popup first, then the desktop; outside the modal form is none.
    COMPONENT* HitAt(const hvn::Point& point);
    // Hides the open popup after telling the tree; ends the frame's input.
    void DismissPopup();
    void PadStep();
    void LeftButton();
    void LeftButtonStep(bool pressed, bool released);
    void DragCheck();
    void OtherButtons();
    void Wheel();
    void SetHover(COMPONENT* hover);
    void ActivateAll(FORM* form);

    static DESKTOP* s_instance;
    std::unique_ptr<FRAMEWORK_INPUT> m_ownInput;
    INPUT_SOURCE* m_input = nullptr;
    std::unique_ptr<CURSOR> m_cursor;
    std::unique_ptr<LANGUAGE> m_language;
};

} // namespace ruk
