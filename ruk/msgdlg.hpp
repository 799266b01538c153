#pragma once
// ruk::MSGDLG: the toolkit's message box, a small modal form centred on the desktop with a
// title, a line of text (wrapped into more where the desktop is narrower than the text) and a row
// of buttons. Show returns at once; the answer arrives later,
// during the desktop's input step, through a callback given the pressed button's kind, and the
// box then closes itself (the desktop deletes it in a later frame).
#include <functional>
#include <memory>
#include <vector>

#include "ruk/form.hpp"

namespace hvn {
class Font;
} // namespace hvn

namespace ruk {

class BUTTON;

enum class MSGDLG_BUTTON : hvn::int32 {
    DECIDE = 0,  // "COMMON.DECIDE", Enter
    CANCEL = 1,  // "COMMON.CANCEL", Escape
    YES = 2,     // "COMMON.YES", Enter
    NO = 3,      // "COMMON.NO", Escape
};

class MSGDLG : public FORM {
public:
    using CALLBACK = std::function<void(MSGDLG_BUTTON)>;

    MSGDLG(COMPONENT* owner, COMPONENT* parent);
    ~MSGDLG() override;

    // Opens a box on the desktop with `message` and one button per entry of `buttons`, in order.
    // The pointer stays valid until the desktop deletes the closed box; null without a desktop.
    static MSGDLG* Show(const hvn::String& message, const std::vector<MSGDLG_BUTTON>& buttons, CALLBACK callback);

    // Sets the callback, the message, the size (within the desktop), the title and the buttons.
    void Build(const hvn::String& message, const std::vector<MSGDLG_BUTTON>& buttons, CALLBACK callback);

    // "ButtonClick" from one of the buttons answers with its kind.
    void OnEvent(EVENT& event, COMPONENT* sender) override;
    void Paint() override;
    // Enter answers with each DECIDE or YES button, Escape with each NO or CANCEL button.
    void OnKeyDown() override;

    CALLBACK Callback;
    // The title: 0 and 3 "INFORMATION", 1 "WARNING", 2 "FATAL ERROR". Show builds kind 3.
    hvn::int32 Kind = 0;
    std::vector<BUTTON*> Buttons;
    hvn::String Message;
    // The message as painted: one line, or more when it is wider than the desktop allows.
    std::vector<hvn::String> Lines;
    hvn::int32 LineHeight = 0;
    // The message's font, size 15.
    std::unique_ptr<hvn::Font> TextFont;

private:
    void Answer(MSGDLG_BUTTON button);
};

} // namespace ruk
