#pragma once
// QD_LAYOUT: a HUD layout (asset kind 13): the parts drawn around and over the play area, in
// drawing-list order. The layout owns its parts. It loads no media of its own: Link collects the
// assets its parts reference, and Acquire, Release, IsReady and Finish are forwarded to them (an
// asset referenced by several parts is forwarded to once per reference; null entries are skipped).
//
// Application thread only.
#include <cstdint>

#include "QD/qd_array.hpp"
#include "QD/qd_layout_parts.hpp"
#include "QD/qd_mng.hpp"

class QD_PROJECT;

class QD_LAYOUT : public QD_MNG {
public:
    static constexpr std::int32_t KIND = QD_KIND_LAYOUT;
    // Most parts Load reads; PARTSNUM beyond it is damage, not a HUD.
    static constexpr std::int32_t kMaxParts = 4096;

    QD_LAYOUT() { kind = KIND; }
    ~QD_LAYOUT() override;

    // A new layout: a SCREEN part of 640 x 480 and a MAIN part over the project's play area.
    void InitNew(const QD_PROJECT& project);

    // Replaces the parts with those of the node. A part whose INDEX names no kind loads as a
    // SCREEN part (keeping its INDEX), so the part count is PARTSNUM (at most kMaxParts).
    void Load(const QD_NODE& node) override;
    void Save(QD_NODE& node) const override;
    // Links every part in order; the referenced-asset list is rebuilt from scratch.
    void Link() override;
    void Acquire() override;
    void Release() override;
    bool IsReady() override;
    void Finish() override;
    void CollectPictures(std::vector<QD_PICTURE_SOURCE>& pictures) override;

    // Takes ownership of a part and appends it to the drawing list.
    void AddPart(std::unique_ptr<QD_LAYOUT_PARTS> part);
    // Deletes every part.
    void ClearParts() noexcept;

    // For the parts' Link: sets ref's pointer from its GUID with the owner's FindMng (null without
    // an owner) and returns it.
    QD_MNG* Resolve(QD_MNG_REF& ref) const noexcept;
    // For the parts' Link: appends an asset, null included, to the referenced-asset list.
    void Reference(QD_MNG* mng) { m_referenced.Add(mng); }

    const QD_ARRAY<QD_LAYOUT_PARTS*>& Parts() const noexcept { return m_parts; }
    const QD_ARRAY<QD_MNG*>& Referenced() const noexcept { return m_referenced; }

    bool PORTRAIT = false;

private:
    template <class Operation>
    void Forward(Operation operation);

    QD_ARRAY<QD_LAYOUT_PARTS*> m_parts; // owned
    QD_ARRAY<QD_MNG*> m_referenced;     // not owned
    // Set while forwarding: an asset that leads back to this layout must not recurse forever.
    bool m_forwarding = false;
};
