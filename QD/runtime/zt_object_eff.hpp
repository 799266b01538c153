#pragma once
// ZT_OBJECT_EFF: a drawing effect of a runtime object (raster waves, texture scroll, aspect),
// owned by the object's effect list. Only the part the object update drives is here; the effect
// kinds and their vertex grid come with the object drawing.
struct ZT_OBJECT;

class ZT_OBJECT_EFF {
public:
    virtual ~ZT_OBJECT_EFF() = default;
    // One step of the effect; sets active while the effect changes how the object is drawn.
    virtual void Update(ZT_OBJECT& /*object*/) {}

    bool active = false;
};
