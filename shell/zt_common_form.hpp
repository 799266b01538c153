#pragma once
// ruk::UCOMMON: the base of the player's two application windows (the play form and the options
// window). Its constructor builds the asset editors' shared frame (toolbar, information bar, memo,
// splitter) under the client pane; the player deletes that pane right away, so what it uses is
// the update counter, the undo/redo key hook and the event chain. Application thread only.
#include "ruk/form.hpp"

namespace ruk {

class BUTTON;
class EDITBOX;
class MEMO;

class UCOMMON : public FORM {
public:
    // The toolbar buttons' ids (ClickEvent "CommonClick").
    static constexpr hvn::int32 SaveId = static_cast<hvn::int32>(0x80000000u);
    static constexpr hvn::int32 DiscardId = static_cast<hvn::int32>(0x80000001u);
    static constexpr hvn::int32 CategoryId = static_cast<hvn::int32>(0x80000002u);
    static constexpr hvn::int32 UndoId = static_cast<hvn::int32>(0x80000004u);
    static constexpr hvn::int32 RedoId = static_cast<hvn::int32>(0x80000005u);
    static constexpr hvn::int32 GlyphId = static_cast<hvn::int32>(0x80000006u);
    static constexpr hvn::int32 MemoId = static_cast<hvn::int32>(0x80000009u);
    // Key words: the code in the low 16 bits, Control 0x40000000, Shift 0x80000000.
    static constexpr hvn::uint32 CtrlZ = 0x4000005Au;
    static constexpr hvn::uint32 CtrlShiftZ = 0xC000005Au;

    UCOMMON(COMPONENT* owner, COMPONENT* parent);
    ~UCOMMON() override = default;

    void OnEvent(EVENT& event, COMPONENT* sender) override;
    bool OnKey(hvn::uint32 key) override;

    virtual bool IsModified() const { return m_modified != 0; }
    virtual void SetModified() { m_modified = 1; }
    // The caption of an asset editor: the kind's name, "MAIN.EDITOR" and " * " when modified.
    virtual void SetEditorCaption(hvn::int32 kind);
    virtual void BeginUpdate() { ++m_updating; }
    virtual void EndUpdate() { --m_updating; }
    virtual bool IsUpdating() const { return m_updating > 0; }
    virtual void* GetAttachment() const { return m_attachment; }
    // The object whose name and memo the frame edits; none in the player.
    virtual void* GetEditTarget() { return nullptr; }
    virtual void Hook1() {}
    virtual void Hook2() {}
    virtual void Hook3() {}
    virtual void OnUndo() {}
    virtual void OnRedo() {}
    virtual void Hook4() {}

    void* DataObject = nullptr;

    COMPONENT* Toolbar = nullptr;
    COMPONENT* InfoBar = nullptr;
    BUTTON* SaveButton = nullptr;
    BUTTON* DiscardButton = nullptr;
    BUTTON* CategoryButton = nullptr;
    BUTTON* UndoButton = nullptr;
    BUTTON* RedoButton = nullptr;
    BUTTON* GlyphButton = nullptr;
    BUTTON* MemoButton = nullptr;
    EDITBOX* GuidBox = nullptr;
    EDITBOX* NameBox = nullptr;
    MEMO* Memo = nullptr;
    COMPONENT* Splitter = nullptr;

protected:
    // Stores the edited object's name or memo text; nothing in the player has an edit target.
    virtual void StoreName(void* /*target*/, const std::string& /*sjis*/) {}
    virtual void StoreMemo(void* /*target*/, const std::string& /*sjis*/) {}

private:
    void* m_attachment = nullptr;
    hvn::uint8 m_modified = 0;
    hvn::int32 m_updating = 0;
};

// The text of a language key, empty without language tables.
hvn::String LanguageText(const char32_t* key);

} // namespace ruk
