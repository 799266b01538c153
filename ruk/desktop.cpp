/*
 * Builds the root component, deletes closed forms, chooses which form is active, and paints and
 * hit-tests the tree. Construct fills in what both constructors share; afterwards Update is the
 * input half of a frame and PaintPass the drawing half. Handlers that run during input only queue
 * forms through CloseForm, and Update deletes them once the mouse and key steps are over. Order in
 * Children links the parts: PaintPass sorts the front form first, PaintTree draws from the back of
 * the list, and HitTest searches from its front.
 */
#include "ruk/desktop.hpp"

#include <algorithm>

#include "framework/core/api/window.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_license_manager.hpp"
#include "framework/core/values/mat3x2.hpp"
#include "framework/graphics/graphics2d.hpp"
#include "ruk/button.hpp"
#include "ruk/caption.hpp"
#include "ruk/cursor.hpp"
#include "ruk/image.hpp"
#include "ruk/language.hpp"

namespace ruk {

DESKTOP* DESKTOP::s_instance = nullptr;

namespace {

constexpr hvn::uint32 MenuClickId = 0x6CACEFD2;

void SendToDesktop(hvn::int32 type) { Send(DESKTOP::Instance(), type); }

MENUITEM Item(const char32_t* caption, hvn::int32 id) { return MENUITEM{caption, id, 0, 0, {}}; }

// The toolkit's icon sheets.
IMAGES* MakeImageList() {
    // Patterns are addressed by position, so the order of the pushes below fixes each picture's
    // index.
    auto* images = new IMAGES;
    auto* icons = new IMAGE;
    icons->SetFile(U"icon.png");
    for (hvn::int32 i = 0; i < 17; ++i) icons->Patterns.push_back(hvn::Rect{32 * i, 0, 32, 32});
    auto* script = new IMAGE;
    script->SetFile(U"script.png");
    // Cells are 48 wide on a pitch of 56, leaving gaps of 8. Row 2, column 9 starts at (504, 112)
    // and gets index 29.
    for (hvn::int32 row = 0; row < 3; ++row)
        for (hvn::int32 i = 0; i < 10; ++i) script->Patterns.push_back(hvn::Rect{56 * i, 56 * row, 48, 48});
    // These odd-sized pieces follow the 30 grid cells and so take indexes 30 to 35.
    for (const hvn::Rect& r : {hvn::Rect{0, 224, 48, 48}, hvn::Rect{448, 224, 48, 48}, hvn::Rect{144, 288, 16, 16},
                               hvn::Rect{16, 288, 26, 14}, hvn::Rect{31, 320, 14, 26}, hvn::Rect{56, 288, 26, 14}})
        script->Patterns.push_back(r);
    for (IMAGE* image : {icons, script}) {
        image->Load();
        images->Items.emplace_back(image);
    }
    return images;
}

} // namespace

// Closing the old popup first means the tree hears POPUPCLOSE before POPUPOPEN. The popup fields
// are set before the second message, so its handlers already see the new popup. Nothing here makes
// `popup` visible.
void OpenPopup(COMPONENT* popup, bool paintOnTop) {
    if (DESKTOP::PopupComponent) ClosePopup(DESKTOP::PopupComponent);
    DESKTOP::PopupComponent = popup;
    DESKTOP::PopupPaintOnTop = paintOnTop;
    DESKTOP::PopupDeleteOnClose = false;
    SendToDesktop(POPUPOPEN);
}

// The message goes out even when no popup is open or another one is. PopupComponent is tested only
// afterwards, because a handler may have cleared it meanwhile.
void ClosePopup(COMPONENT* popup) {
    SendToDesktop(POPUPCLOSE);
    if (DESKTOP::PopupComponent && (!popup || popup == DESKTOP::PopupComponent)) {
        DESKTOP::PopupComponent->SetVisible(false, 2);
        DESKTOP::PopupComponent = nullptr;
    }
}

DESKTOP::DESKTOP() : FORM(nullptr, nullptr), m_ownInput(std::make_unique<FRAMEWORK_INPUT>()) {
    m_input = m_ownInput.get();
    Construct();
}

// m_ownInput stays empty here; the desktop does not own `input`.
DESKTOP::DESKTOP(INPUT_SOURCE& input) : FORM(nullptr, nullptr), m_input(&input) { Construct(); }

void DESKTOP::Construct() {
    Name = U"DESKTOP";
    // Registered before the members below are made, so code they run can already reach the desktop
    // through Instance().
    s_instance = this;
    ParentFont = false;
    m_cursor = std::make_unique<CURSOR>();
    m_language = std::make_unique<LANGUAGE>();
    m_language->Load();
    SetUIScale(1.0);
    ShadowStyle = 0;
    FrameStyle = 0;
    FrameKind = 0;
    FaceColors = {hvn::Color(0, 0, 0), hvn::Color(0, 0, 0), hvn::Color(0, 0, 0)};

    // OnEvent turns these ids into table indexes by subtracting 1010 or 2000, so ids must stay
    // consecutive and in the order of its Sizes and Scales tables.
    MenuItems = {
        MENUITEM{U"SCREEN", 0, 0, 0,
                 {Item(U"640x480", 1010), Item(U"1024x768", 1011), Item(U"1440x1080", 1012),
                  Item(U"1920x1200", 1013), Item(U"3840x2160", 1014)}},
        MENUITEM{U"GUI", 0, 0, 0,
                 {Item(U"100%", 2000), Item(U"110%", 2001), Item(U"120%", 2002), Item(U"130%", 2003),
                  Item(U"140%", 2004), Item(U"150%", 2005)}},
    };
    for (int code = 8; code <= 144; ++code) AllKeys.push_back(static_cast<hvn::uint8>(code));
    TextKeys.push_back(32);
    for (int code = 48; code <= 57; ++code) TextKeys.push_back(static_cast<hvn::uint8>(code));
    for (int code = 64; code <= 90; ++code) TextKeys.push_back(static_cast<hvn::uint8>(code));
    for (int code = 96; code <= 107; ++code) TextKeys.push_back(static_cast<hvn::uint8>(code));
    for (int code : {109, 110, 111, 188, 189, 190, 191, 192, 219, 220, 221, 222, 226})
        TextKeys.push_back(static_cast<hvn::uint8>(code));
    Images = MakeImageList();

    if (hvn::HalvernEngine::instance && hvn::HalvernEngine::instance->getLicenseManager())
        hvn::LicenseManager::DisableDefaultTrigger();

    // The desktop has neither title bar nor client pane, nor the system buttons on the bar.
    delete Caption;
    Caption = nullptr;
    // Looping over the addresses of the fields lets each one be nulled after its delete, so none
    // is left dangling.
    for (BUTTON** button : {&MinimizeButton, &MaximizeButton, &CloseButton, &SystemButton3}) {
        delete *button;
        *button = nullptr;
    }
    delete Client;
    Client = nullptr;
}

// The form lists go first because they only point at forms that are deleted further down.
// s_instance is cleared last, so destructors of owned forms can still call Instance().
DESKTOP::~DESKTOP() {
    ClosingForms.clear();
    ModalForms.clear();
    delete Images;
    Images = nullptr;
    m_cursor.reset();
    m_language.reset();
    // Every owned form goes now, while the toolkit state is still reachable.
    const std::vector<COMPONENT*> owned = std::exchange(OwnedObjects, {});
    // OwnedObjects is already empty and Owner is cleared before each delete, so a dying object
    // finds no way back to the desktop through its owner.
    for (COMPONENT* object : owned) {
        object->Owner = nullptr;
        delete object;
    }
    PopupComponent = nullptr;
    // If another desktop has registered since, its registration is kept.
    if (s_instance == this) s_instance = nullptr;
}

// The scale is stored even without a renderer; only the camera transform needs one.
void DESKTOP::SetUIScale(double scale) {
    UIScale = scale;
    if (hvn::HalvernEngine::instance && hvn::HalvernEngine::instance->getRenderer2D())
        hvn::Graphics2D::SetCameraTransform(hvn::Mat3x2::Scale(scale));
}

// Handled menu clicks are also passed on to FORM::OnEvent, like every other event.
void DESKTOP::OnEvent(EVENT& event, COMPONENT* sender) {
    if (event.Id == MenuClickId && sender) {
        static constexpr hvn::Point Sizes[5] = {{640, 480}, {1024, 768}, {1440, 1080}, {1920, 1200}, {3840, 2160}};
        const hvn::int32 id = sender->Id;
        if (id >= 1010 && id <= 1014) {
            // For example, id 1012 gives index 2, which is 1440 by 1080.
            const hvn::Point size = Sizes[id - 1010];
            hvn::Window::Resize(size.x, size.y);
            SetBounds(RECT{0, 0, size.x, size.y});
            Align(Rect);
            Realign();
            ScreenMenuChoice = id;
        } else if (id >= 2000 && id <= 2005) {
            static constexpr double Scales[6] = {1.00, 1.10, 1.20, 1.30, 1.40, 1.50};
            SetUIScale(Scales[id - 2000]);
            GuiMenuChoice = id;
        }
    }
    FORM::OnEvent(event, sender);
}

void DESKTOP::PaintTree(COMPONENT* c) {
    if (!c) return;
    Send(c, PAINT);
    // A paint handler may reshape the tree; walk a copy.
    const std::vector<COMPONENT*> children = c->Children;
    // Walking backwards paints the first child last, on top of its siblings. HitTest walks
    // forwards for the same reason: the child seen on top must be hit first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) PaintTree(*it);
}

// `point` is in desktop coordinates. A component that is not drawable hides its whole subtree from
// the search. Children are tried before the parent's own bounds are checked, so a child reaching
// outside its parent can still be hit.
COMPONENT* DESKTOP::HitTest(COMPONENT* root, const hvn::Point& point) {
    if (!root || !root->IsDrawable()) return nullptr;
    for (COMPONENT* child : root->Children)
        if (COMPONENT* hit = HitTest(child, point)) return hit;
    const hvn::Point o = root->AbsoluteOrigin();
    const hvn::int32 x = point.x - o.x, y = point.y - o.y;
    const RECT& clip = root->ClipRect;
    const MARGINS& m = root->HitMargins;
    // Both ends are inclusive. With clip.x 0, clip.w 100 and side margins of 5, x may run from -5
    // to 104.
    if (x >= clip.x - m.left && x <= clip.x + clip.w - 1 + m.right && y >= clip.y - m.top &&
        y <= clip.y + clip.h - 1 + m.bottom)
        return root;
    return nullptr;
}

// Every form directly under the desktop is deactivated first, `form` included, so at most one of
// them stays active.
void DESKTOP::ActivateAll(FORM* form) {
    for (COMPONENT* child : Children)
        if (child->IsForm) static_cast<FORM*>(child)->Deactivate();
    form->Activate();
    ActiveForm = form;
}

// While a modal form is open, only `force` gets past it; null, the desktop itself and an already
// active form are refused either way.
void DESKTOP::ActivateForm(FORM* form, bool force) {
    if (!form || (!force && !ModalForms.empty()) || form == this || form->IsActive()) return;
    ActivateAll(form);
}

void DESKTOP::AddForm(FORM* form) {
    if (!form || std::find(ModalForms.begin(), ModalForms.end(), form) != ModalForms.end()) return;
    ModalForms.push_back(form);
    // A press in progress is abandoned: the captured component is told the mouse left, and with
    // the button states at 0 a later release has no press to complete.
    if (Capture) {
        Send(Capture, MOUSELEAVE);
        Capture->States.erase(STATE_HOVER);
        Capture->States.erase(STATE_PRESSED);
        Capture = nullptr;
    }
    ClickState = RightDown = MiddleDown = 0;
    if (form != this && !form->IsActive()) ActivateAll(form);
}

// The form stays alive until Update, so one of its own handlers may call this. A form already
// queued is ignored, since a second entry would delete it twice.
void DESKTOP::CloseForm(FORM* form) {
    DESKTOP* desktop = s_instance;
    if (!desktop || !form) return;
    auto& closing = desktop->ClosingForms;
    if (std::find(closing.begin(), closing.end(), form) != closing.end()) return;
    form->FocusedControl = nullptr;
    closing.push_back(form);
    desktop->ClickState = desktop->RightDown = desktop->MiddleDown = 0;
}

void DESKTOP::Update() {
    // Reset before input is gathered, so a handler can choose another shape for this frame.
    if (m_cursor) m_cursor->Shape = 1;
    GatherInput();
    TakenKeys.clear();
    DispatchKeys();

    bool activeClosed = false;
    // The queue is swapped out, so a form queued while others are being deleted waits for the next
    // frame and does not disturb this loop.
    const std::vector<FORM*> closing = std::exchange(ClosingForms, {});
    for (FORM* form : closing) {
        // Pointers into the form's subtree must be dropped while the tree can still be walked,
        // before the delete.
        if (IsDescendant(form, Hover)) Hover = nullptr;
        if (IsDescendant(form, Capture)) Capture = nullptr;
        if (IsDescendant(form, DragSource)) DragSource = nullptr;
        if (IsDescendant(form, DropTarget)) DropTarget = nullptr;
        if (IsDescendant(form, PopupComponent)) PopupComponent = nullptr;
        if (form == ActiveForm) {
            ActiveForm = nullptr;
            activeClosed = true;
        }
        if (form == KeyTargetForm) KeyTargetForm = nullptr;
        std::erase(ModalForms, form);
        delete form;  // leaves OwnedObjects and Children itself
        Hover = Capture = nullptr;
    }

    // Another form is activated only when the active one was closed: the newest modal form if
    // there is one, else the first visible, enabled form in Children.
    if (!activeClosed) return;
    if (!ModalForms.empty()) {
        FORM* last = ModalForms.back();
        if (last != this && !last->IsActive()) ActivateAll(last);
        return;
    }
    for (COMPONENT* child : Children) {
        if (child->IsForm && child->Visible && child->Enabled) {
            ActivateForm(static_cast<FORM*>(child), false);
            break;
        }
    }
}

void DESKTOP::PaintPass() {
    // Activation only breaks ties within a layer: an active form on layer 1 gets -11, an inactive
    // one -10, an active form on layer 0 gets -1 and a non-form 0. The lowest key comes first and
    // is painted last. The stable sort keeps the order of equals.
    std::stable_sort(Children.begin(), Children.end(), [](const COMPONENT* a, const COMPONENT* b) {
        const auto key = [](const COMPONENT* c) {
            if (!c->IsForm) return 0;
            const auto* form = static_cast<const FORM*>(c);
            return -10 * form->Layer - (form->Active ? 1 : 0);
        };
        return key(a) < key(b);
    });
    // Painting a component sets its own scissor, so the full area is restored before each stage.
    // Rect is unscaled: 1440 by 1080 at 1.5 becomes 2160 by 1620.
    const auto resetScissor = [this] {
        hvn::Graphics2D::SetScissorRect(RECT{0, 0, static_cast<hvn::int32>(Rect.w * UIScale),
                                             static_cast<hvn::int32>(Rect.h * UIScale)});
    };
    resetScissor();
    PaintTree(this);
    if (PopupComponent && PopupPaintOnTop) {
        resetScissor();
        PaintTree(PopupComponent);
    }
    resetScissor();
    if (ShowSoftCursor && m_cursor) m_cursor->Draw();
}

// `c` itself is not listed. A child that cannot take focus is left out, but its children are still
// searched; a hidden or disabled child drops its whole subtree.
void DESKTOP::CollectTabOrder(COMPONENT* c, std::vector<COMPONENT*>& list) {
    std::vector<COMPONENT*> children;
    for (COMPONENT* child : c->Children)
        if (child->IsDrawable() && child->Enabled) children.push_back(child);
    std::stable_sort(children.begin(), children.end(),
                     [](const COMPONENT* a, const COMPONENT* b) { return a->ZOrder < b->ZOrder; });
    for (COMPONENT* child : children) {
        if (child->TabStop && child->CanFocus) list.push_back(child);
        CollectTabOrder(child, list);
    }
}

} // namespace ruk
