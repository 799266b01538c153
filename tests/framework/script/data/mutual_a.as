#include "mutual_b.as"
int fromA() { return fromB() + 1; }
