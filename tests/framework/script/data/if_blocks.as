int before() { return 1; }
#if DEBUG
this is not script code
#if NESTED
neither is this
#endif
nor this
#endif
int after() { return undefinedName; }
