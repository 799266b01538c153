#pragma once
// ruk::LISTBOX: a scrolling list of text items, each with an optional check box and icon, one
// selected item and a hover highlight; the vertical scroll bar shows only when the items do not
// fit. ruk::COMBOPOPUP: the list that drops down under a combo box.
#include <algorithm>
#include <vector>

#include "ruk/component.hpp"

namespace ruk {

class COMBOBOX;
class IMAGES;
class SCROLL;

struct LISTITEM {
    hvn::String Text;
    // Set whenever the item is clicked; the toolkit never reads or clears it.
    hvn::int32 Marked = 0;
    // 0 off, positive on, negative indeterminate.
    hvn::int32 Checked = 0;
    hvn::int32 Spare = 0;
    // Image number in the high 16 bits, pattern cell in the low 16; NoIcon for none.
    hvn::uint32 Icon = 0;
    static constexpr hvn::uint32 NoIcon = 0xFFFFFFFFu;
};

// Key repeat of lists and combo boxes: a step at the press, after FirstDelayMs, then every
// NextDelayMs while the key stays down.
inline constexpr hvn::int32 KeyRepeatFirstDelayMs = 120;
inline constexpr hvn::int32 KeyRepeatNextDelayMs = 35;
// Starts the key repeat on `c`'s stopwatch.
void StartKeyRepeat(COMPONENT& c);
// True when the repeat of `c` is due; then it arms the next, shorter, delay.
bool KeyRepeatDue(COMPONENT& c);

class LISTBOX : public COMPONENT {
public:
    struct HIT {
        bool OnText = false;
        hvn::int32 Index = -1;
    };

    LISTBOX(COMPONENT* owner, COMPONENT* parent);
    ~LISTBOX() override;

    void OnEvent(EVENT& event, COMPONENT* sender) override;
    void Paint() override;
    void OnMouseDown() override;
    void OnMouseMove() override;
    void OnMouseUp() override;
    void OnMouseLeave() override;
    void OnWheelDown() override;
    void OnWheelUp() override;
    void OnKeyDown() override;
    void OnKeyHold() override;
    void OnResize() override;

    // Copies the items; the scroll bar keeps its range until the next AddItem or resize.
    virtual void SetItems(const std::vector<LISTITEM>& items) { Items = items; }
    virtual const hvn::int32& GetSelectedIndex() const { return SelectedIndex; }
    // At least 1: the visible rows are the client height divided by it.
    virtual void SetItemHeight(const hvn::int32& value) { ItemHeight = std::max(value, 1); }
    virtual const hvn::int32& GetItemHeight() const { return ItemHeight; }
    RUK_PROPERTY(hvn::int32, TextIndent)
    RUK_PROPERTY(hvn::int32, IconX)
    RUK_PROPERTY(hvn::uint8, SpareFlag)
    RUK_PROPERTY(bool, ShowChecks)
    RUK_PROPERTY(bool, ShowIcons)
    RUK_PROPERTY(hvn::int32, CheckSize)

    LISTITEM* AddItem(const hvn::String& text);
    void UpdateScroll();
    void SetTopIndex(hvn::int32 index);
    // `point` in toolkit coordinates.
    HIT HitTest(const hvn::Point& point) const;
    void DrawItem(hvn::int32 index);
    // Rows that fit the client height.
    hvn::int32 VisibleRows() const { return std::max(ClientRect.h, 0) / std::max(ItemHeight, 1); }
    // Selects `index` and scrolls it into view.
    void SelectAndShow(hvn::int32 index);
    hvn::int32 ItemCount() const { return static_cast<hvn::int32>(Items.size()); }
    bool IsItem(hvn::int32 index) const { return index >= 0 && index < ItemCount(); }

    hvn::int32 TopIndex = 0;
    hvn::int32 RealignGuard = 0;
    // What the last left press did: 1 toggled a check, 2 selected an item, 4 hit no item.
    hvn::int32 ClickFlags = 0;
    hvn::int32 HoverIndex = -1;
    SCROLL* ScrollBar = nullptr;
    const IMAGES* Images = nullptr;
    std::vector<LISTITEM> Items;
    hvn::int32 SelectedIndex = -1;
    hvn::int32 ItemHeight = 18;
    hvn::int32 TextIndent = 22;
    hvn::int32 IconX = 11;
    hvn::uint8 SpareFlag = 0;
    bool ShowChecks = true;
    bool ShowIcons = false;
    hvn::int32 CheckSize = 18;
    EVENT ItemEvent;
    EVENT ItemCheckEvent;

protected:
    // With `ownsParts` the list itself, not its owner, owns the scroll bar and its arrows.
    LISTBOX(COMPONENT* owner, COMPONENT* parent, bool ownsParts);

private:
    void ToggleCheck(LISTITEM& item) { item.Checked = item.Checked == 0 ? 1 : 0; }
};

class COMBOPOPUP : public LISTBOX {
public:
    // A popup under `box` listing `texts`; it owns its scroll bar, so deleting the popup leaves
    // nothing behind.
    COMBOPOPUP(COMBOBOX* box, const std::vector<hvn::String>& texts);
    ~COMBOPOPUP() override;

    // The popup takes no keys of its own.
    void OnKeyDown() override { COMPONENT::OnKeyDown(); }

    static constexpr hvn::int32 RowHeight = 20;

    EVENT ClosePopupEvent;
};

} // namespace ruk
