#pragma once
// ruk::PAGE: a tabbed container: a strip of tabs along the top and one content pane per page,
// of which only the current one is shown. A tab click selects its page, the wheel over the
// strip steps through the pages (wrapping round), and keys go to the current pane only.
// ruk::PAGEBUTTON (a tab) and ruk::PAGESHEET (a pane) are made only by PAGE::AddPage and
// belong to the page control's owner.
#include <vector>

#include "ruk/button.hpp"

namespace ruk {

class PAGE;
class PAGESHEET;

class PAGEBUTTON : public BUTTON {
public:
    PAGEBUTTON(COMPONENT* owner, COMPONENT* parent);
    ~PAGEBUTTON() override;

    void Paint() override;
    // Selects the tab's page (its Tag) on the page control above the strip; no radio behaviour.
    void OnClick() override;

    PAGESHEET* Sheet = nullptr;
    // The parent when that is a page control, else null (tabs on a strip have none).
    PAGE* Page = nullptr;
};

class PAGESHEET : public COMPONENT {
public:
    PAGESHEET(COMPONENT* owner, COMPONENT* parent);

    PAGEBUTTON* Tab = nullptr;
    PAGE* Page = nullptr;
    hvn::String Caption;
};

class PAGE : public COMPONENT {
public:
    PAGE(COMPONENT* owner, COMPONENT* parent);
    ~PAGE() override;

    // "WheelDetect" from the strip or a tab turns the page.
    void OnEvent(EVENT& event, COMPONENT* sender) override;
    // Offers the key to the current pane only; false when there is none.
    bool OnKey(hvn::uint32 key) override;
    // Hiding remembers the current page and hides every pane; showing comes back to it. The
    // mode is not used: the strip always follows with its whole subtree.
    void SetShown(const bool& value, hvn::int32 mode) override;

    virtual void SetTabHeight(const hvn::int32& height);
    RUK_PROPERTY(hvn::int32, TabWidth)
    RUK_GETTER(hvn::int32, TabHeight)
    RUK_PROPERTY(hvn::int32, SpareValue)
    // Only stores the number; SetPageIndex selects.
    virtual void StorePageIndex(const hvn::int32& index) { PageIndex = index; }
    RUK_GETTER(hvn::int32, PageIndex)
    RUK_PROPERTY(std::vector<hvn::String>, Captions)
    RUK_PROPERTY(bool, TabGloss)

    // Adds a page with a tab of `width` (-1: the caption's width + 8) and selects it; returns
    // its number.
    hvn::int32 AddPage(const hvn::String& caption, hvn::int32 width);
    // Selects page `index` clamped to [-1, pages - 1] (-1: none, remembering the current one),
    // shows only its pane, marks its tab, and fires PageChangeEvent. Nothing without pages.
    void SetPageIndex(hvn::int32 index);
    // The pane of a page number that AddPage returned.
    PAGESHEET* GetSheet(hvn::int32 page) const { return Sheets[static_cast<size_t>(page)]; }

    std::vector<PAGESHEET*> Sheets;
    std::vector<PAGEBUTTON*> Tabs;
    COMPONENT* TabBar = nullptr;
    // The page to come back to when the control is shown again.
    hvn::int32 SavedIndex = -1;
    hvn::int32 TabWidth = 80;
    hvn::int32 TabHeight = 28;
    hvn::int32 SpareValue = 0;
    hvn::int32 PageIndex = -1;
    std::vector<hvn::String> Captions;
    // The Gloss each new tab starts with.
    bool TabGloss = true;
    EVENT PageChangeEvent;

private:
    // The owner of the strip, panes and tabs: the control's owner, or the control itself when
    // it has none, so they never outlive both.
    COMPONENT* PartOwner() { return Owner ? Owner : this; }
};

} // namespace ruk
