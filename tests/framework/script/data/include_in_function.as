int f() {
#include "lib.as"
  return 1;
}
