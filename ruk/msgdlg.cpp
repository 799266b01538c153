#include "ruk/msgdlg.hpp"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>

#include "framework/font/font.hpp"
#include "ruk/button.hpp"
#include "ruk/caption.hpp"
#include "ruk/desktop.hpp"
#include "ruk/language.hpp"
#include "ruk/text_width.hpp"
#include "ruk/widget_draw.hpp"
#include "ruk/wrap_lines.hpp"
#include "ruk/virtual_keys.hpp"

namespace ruk {

namespace {

constexpr const char* ButtonClickName = "ButtonClick";
constexpr hvn::int32 BoxHeight = 140;
constexpr hvn::int32 ButtonWidth = 60;
constexpr hvn::int32 ButtonHeight = 22;
constexpr hvn::int32 ButtonPitch = 80;
constexpr hvn::int32 ButtonTop = 90;
// What the box keeps clear of the desktop's edges, and the least width it takes (two buttons and
// their margins) however small the desktop.
constexpr hvn::int32 ScreenMargin = 8;
constexpr hvn::int32 LeastWidth = 160;
// Between two lines of a wrapped message when the font gives no height.
constexpr hvn::int32 FallbackLineHeight = 18;

const char32_t* LanguageKey(MSGDLG_BUTTON button) {
    switch (button) {
    case MSGDLG_BUTTON::DECIDE: return U"COMMON.DECIDE";
    case MSGDLG_BUTTON::CANCEL: return U"COMMON.CANCEL";
    case MSGDLG_BUTTON::YES: return U"COMMON.YES";
    case MSGDLG_BUTTON::NO: return U"COMMON.NO";
    }
    return U"";
}

const char32_t* Title(hvn::int32 kind) {
    switch (kind) {
    case 1: return U"WARNING";
    case 2: return U"FATAL ERROR";
    default: return U"INFORMATION";
    }
}

} // namespace

MSGDLG::MSGDLG(COMPONENT* owner, COMPONENT* parent) : FORM(owner, parent) { Name = U"MSGDLG"; }

MSGDLG::~MSGDLG() {
    TextFont.reset();
    if (DESKTOP* desktop = DESKTOP::Instance()) {
        std::erase(desktop->ModalForms, this);
        // The click that answered must not reach what lies under the box.
        desktop->ClickState = desktop->RightDown = desktop->MiddleDown = 0;
    }
}

MSGDLG* MSGDLG::Show(const hvn::String& message, const std::vector<MSGDLG_BUTTON>& buttons, CALLBACK callback) {
    DESKTOP* desktop = DESKTOP::Instance();
    if (!desktop) return nullptr;
    auto* box = new MSGDLG(desktop, desktop);
    box->TextFont = std::make_unique<hvn::Font>(15, hvn::Typeface::Medium, hvn::FontStyle::Default);
    // Centred on the desktop; Build gives the size.
    box->SetBounds(RECT{desktop->Rect.w / 2, desktop->Rect.h / 2, 0, BoxHeight});
    for (BUTTON* button : {box->MinimizeButton, box->MaximizeButton, box->CloseButton, box->SystemButton3})
        button->SetVisible(false, 2);
    box->SetFrameKind(1);
    box->Build(message, buttons, std::move(callback));
    box->Align(box->Rect);
    box->Realign();
    desktop->AddForm(box);
    // The buttons sit on the form itself: no client pane.
    delete box->Client;
    box->Client = nullptr;
    return box;
}

void MSGDLG::Build(const hvn::String& message, const std::vector<MSGDLG_BUTTON>& buttons, CALLBACK callback) {
    Callback = std::move(callback);
    Kind = 3;
    Message = message;

    // As wide as the text in the box's font with 50 pixels and in the normal font with 20, but
    // within the desktop: a text wider than that is wrapped, and the box grows a line at a time
    // (up to the desktop's height). Centred on the point Show chose.
    const DESKTOP* desktop = DESKTOP::Instance();
    const hvn::int32 room = std::max(desktop != nullptr ? desktop->Rect.w - 2 * ScreenMargin : 0, LeastWidth);
    const hvn::int32 tall = std::max(desktop != nullptr ? desktop->Rect.h - 2 * ScreenMargin : 0, BoxHeight);
    hvn::Font* font = GetFont();
    const auto widthOf = [&](const hvn::String& line) {
        const hvn::int32 inBox = TextFont ? TextWidth(line, *TextFont) + 50 : 0;
        const hvn::int32 inFont = font != nullptr ? static_cast<hvn::int32>((*font)(line).boundingRect(0, 0).w) + 20 : 0;
        return std::max(inBox, inFont);
    };
    LineHeight = TextFont && TextFont->height() > 0 ? TextFont->height() : FallbackLineHeight;
    const auto most = static_cast<std::size_t>(1 + (tall - BoxHeight) / LineHeight);
    Lines = WrapLines(Message, most, [&](const hvn::String& line) { return widthOf(line) <= room; });
    hvn::int32 width = Rect.w;
    for (const hvn::String& line : Lines) width = std::max(width, widthOf(line));
    width = std::min(width, room);
    const hvn::int32 more = LineHeight * static_cast<hvn::int32>(Lines.size() > 1 ? Lines.size() - 1 : 0);
    const hvn::int32 height = Rect.h + more;
    SetBounds(RECT{Rect.x - width / 2, Rect.y - height / 2, width, height});

    if (Caption) Caption->SetCaption(Title(Kind));

    LANGUAGE* language = LANGUAGE::Instance();
    const auto n = static_cast<hvn::int32>(buttons.size());
    for (hvn::int32 j = 0; j < n; ++j) {
        auto* button = new BUTTON(this, this);
        Buttons.push_back(button);
        EVENT::Bind(button->ClickEvent, this, ButtonClickName);
        button->Id = static_cast<hvn::int32>(buttons[j]);
        if (language) button->SetCaption(language->GetText(LanguageKey(buttons[j])));
        const hvn::int32 x = (ButtonPitch - ButtonPitch * n) / 2 + ButtonPitch * j + width / 2 - ButtonWidth / 2;
        button->SetBounds(RECT{x, ButtonTop + more, ButtonWidth, ButtonHeight});
    }
    if (!Buttons.empty()) SetFocus(Buttons.front());
}

void MSGDLG::Answer(MSGDLG_BUTTON button) {
    if (Callback) Callback(button);
    Close();
}

void MSGDLG::OnEvent(EVENT& event, COMPONENT* sender) {
    static const hvn::uint32 buttonClickId = EventId(ButtonClickName);
    if (event.Id == buttonClickId && sender && std::find(Buttons.begin(), Buttons.end(), sender) != Buttons.end())
        Answer(static_cast<MSGDLG_BUTTON>(sender->Id));
    FORM::OnEvent(event, sender);
}

void MSGDLG::OnKeyDown() {
    DESKTOP* desktop = DESKTOP::Instance();
    if (!desktop) return;
    const bool enter = desktop->Input().KeyDown(vk::Enter);
    const bool escape = desktop->Input().KeyDown(vk::Escape);
    // While the box waits for an answer its keys are its own, answering or not (Escape on a box
    // with only a DECIDE button): the game and the shell under it must not act on them.
    if (!Buttons.empty()) {
        if (enter) desktop->TakeKey(vk::Enter);
        if (escape) desktop->TakeKey(vk::Escape);
    }
    // An answer may run arbitrary code; walk a copy.
    const std::vector<BUTTON*> buttons = Buttons;
    for (const BUTTON* button : buttons) {
        const auto kind = static_cast<MSGDLG_BUTTON>(button->Id);
        const bool decides = (kind == MSGDLG_BUTTON::DECIDE || kind == MSGDLG_BUTTON::YES) && enter;
        const bool declines = (kind == MSGDLG_BUTTON::NO || kind == MSGDLG_BUTTON::CANCEL) && escape;
        if (!decides && !declines) continue;
        Answer(kind);
    }
}

void MSGDLG::Paint() {
    FORM::Paint();
    if (!IsDrawable() || !TextFont) return;
    // Each line centred across the box; the block of lines 8 pixels above the box's centre.
    const RECT box = AbsoluteRect();
    const double first = -0.5 * LineHeight * static_cast<double>(Lines.size() > 1 ? Lines.size() - 1 : 0);
    const hvn::ColorF colour = Enabled ? hvn::ColorF(0.0, 0.0, 0.0, 1.0) : hvn::ColorF(128 / 255.0, 1.0);
    for (std::size_t k = 0; k < Lines.size(); ++k) {
        const hvn::DrawableText text = (*TextFont)(Lines[k]);
        const hvn::Vec2 origin = CentredTextOrigin(text, box);
        text.draw(hvn::Vec2(origin.x, origin.y - 8 + first + LineHeight * static_cast<double>(k)), colour);
    }
}

} // namespace ruk
