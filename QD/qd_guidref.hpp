#pragma once
// QD_GUIDREF: an element of the lists of asset references that assets hold (a character's sprites
// and scripts, a ship's objects, a stage's references): the GUID as stored, then the asset it
// resolves to. Only the GUID is stored; the owner's Link sets the pointer.
#include "QD/qd_mng.hpp"

using QD_GUIDREF = QD_MNG_REF;
