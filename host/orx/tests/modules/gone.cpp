extern "C" __attribute__((visibility("default"))) int OrxGoneValue() { return 3; }
