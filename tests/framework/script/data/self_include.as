#include "self_include.as"
int selfIncluded() { return 1; }
