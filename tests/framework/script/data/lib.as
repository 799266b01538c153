int lib() { return 5; }
