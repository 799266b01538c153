#include "no_such_file.as"
#include "lib.as"
int g() { return 1; }
