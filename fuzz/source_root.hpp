#pragma once
// The absolute folder of the source tree, where the seed writers find their fixtures. It is
// compiled into a generated source of its own rather than given as a compile flag, so that the
// compiler cache serves the writers themselves to clones in other folders.
const char* HvnSourceRoot();
