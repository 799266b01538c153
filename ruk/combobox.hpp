#pragma once
// ruk::COMBOBOX: shows the chosen item of a list of texts and drops a popup list on a click or
// on Space. Besides the ordinary choice list it has two chooser styles: while the popup is
// open, a keyboard key (style 1) or a gamepad control (style 2) picks the item with that key's
// position in the key-name table, or that control's number.
#include <vector>

#include "ruk/component.hpp"

namespace ruk {

class BUTTON;
class COMBOPOPUP;

class COMBOBOX : public COMPONENT {
public:
    COMBOBOX(COMPONENT* owner, COMPONENT* parent);
    ~COMBOBOX() override;

    void OnEvent(EVENT& event, COMPONENT* sender) override;
    void Paint() override;
    void OnWheelDown() override;
    void OnWheelUp() override;
    void OnKeyDown() override;
    void OnKeyHold() override;
    void OnPopupClose() override { Popup = nullptr; }

    virtual void SetItems(const std::vector<hvn::String>& items) { Items = items; }
    virtual const hvn::int32& GetItemIndex() const { return ItemIndex; }
    // 0 choice list, 1 keyboard-key chooser, 2 pad-control chooser.
    RUK_PROPERTY(hvn::int32, Style)
    // The wheel leaves the choice alone.
    RUK_PROPERTY(bool, ReadOnly)

    // Stores the choice as given and fires ItemChangeEvent, even when it did not change.
    void SetItemIndex(hvn::int32 index);
    void AddItem(const hvn::String& text) { Items.push_back(text); }
    void ClearItems();
    void OpenPopup();
    void ClosePopup();

    BUTTON* DropButton = nullptr;
    // The open popup; none while closed.
    COMBOPOPUP* Popup = nullptr;
    hvn::int32 ShownIndex = -1;
    std::vector<hvn::String> Items;
    hvn::int32 ItemIndex = -1;
    hvn::int32 Style = 0;
    bool ReadOnly = false;
    EVENT ItemChangeEvent;

private:
    // Picks `index` in the open popup (no selection when it is not an item), then takes it as
    // the choice and closes the popup.
    void ChooseFromPopup(hvn::int32 index);
    // The pad chooser's check, once a frame from the paint.
    void PadChooserStep();
    // Moves the open popup's selection one row up or down; false when it cannot move.
    bool StepPopup(bool up);
    // Deletes the last closed popup and clears the desktop's references into it.
    void DropOldPopup();

    // The last popup made; hidden once closed, deleted when the next opens or with the box.
    COMBOPOPUP* m_lastPopup = nullptr;
};

} // namespace ruk
