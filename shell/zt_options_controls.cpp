#include "shell/zt_options_controls.hpp"

#include "ruk/button.hpp"
#include "ruk/checkbox.hpp"
#include "ruk/combobox.hpp"
#include "ruk/label.hpp"
#include "ruk/panel.hpp"

namespace ruk {

BUTTON* ZT_MakeButton(COMPONENT* window, COMPONENT* parent, const RECT& bounds, const hvn::String& caption,
                      hvn::int32 id) {
    auto* button = new BUTTON(window, parent);
    button->SetBounds(bounds);
    button->SetGloss(false);
    button->SetCaption(caption);
    button->Id = id;
    EVENT::Bind(button->ClickEvent, window, "ButtonEvent");
    return button;
}

LABEL* ZT_MakeLabel(COMPONENT* window, COMPONENT* parent, const RECT& bounds, const hvn::String& caption,
                    hvn::int32 align) {
    auto* label = new LABEL(window, parent);
    label->SetBounds(bounds);
    label->SetTextAlign(align);
    label->SetCaption(caption);
    return label;
}

COMBOBOX* ZT_MakeCombo(COMPONENT* window, COMPONENT* parent, const RECT& bounds, const std::vector<hvn::String>& items,
                       const char* event) {
    auto* combo = new COMBOBOX(window, parent);
    combo->SetBounds(bounds);
    combo->SetItems(items);
    if (event != nullptr && *event != '\0') {
        EVENT::Bind(combo->ItemChangeEvent, window, event);
    }
    return combo;
}

CHECKBOX* ZT_MakeCheck(COMPONENT* window, COMPONENT* parent, const RECT& bounds, const hvn::String& caption,
                       const char* event) {
    auto* check = new CHECKBOX(window, parent);
    check->SetBounds(bounds);
    check->SetAutoWidth(true);
    check->SetCaption(caption);
    if (event != nullptr && *event != '\0') {
        EVENT::Bind(check->CheckEvent, window, event);
    }
    return check;
}

PANEL* ZT_MakePanel(COMPONENT* window, COMPONENT* parent, const RECT& bounds, hvn::int32 align) {
    auto* panel = new PANEL(window, parent);
    panel->SetBounds(bounds);
    panel->AlignMode = align;
    return panel;
}

} // namespace ruk
