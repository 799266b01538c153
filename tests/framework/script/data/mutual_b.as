#include "mutual_a.as"
int fromB() { return 20; }
