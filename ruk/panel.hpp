#pragma once
// ruk::PANEL: a container that may show a caption centred on it.
#include "ruk/component.hpp"

namespace ruk {

class PANEL : public COMPONENT {
public:
    PANEL(COMPONENT* owner, COMPONENT* parent);
    ~PANEL() override;

    void Paint() override;

    virtual const hvn::String& GetCaption() const { return Caption; }
    // Sets the caption and its drawable text (made on first use, so a panel without a caption
    // needs no font).
    void SetCaption(const hvn::String& caption);

    hvn::String Caption;
};

} // namespace ruk
