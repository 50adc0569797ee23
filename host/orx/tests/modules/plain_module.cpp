// A module without an ordinal table.
extern "C" __attribute__((visibility("default"))) int OrxPlainValue() { return 17; }
