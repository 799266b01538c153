#include "lib.as"
#include "LIB.AS"
int useLib() { return lib(); }
