// A module needing a library that is not on any search path.
extern "C" int OrxGoneValue();
extern "C" __attribute__((visibility("default"))) int OrxNeedsGone() { return OrxGoneValue(); }
