// The library needsgone depends on; the tests' Java homes never hold it.
extern "C" __attribute__((visibility("default"))) int launcherGoneValue() {
    return -1;
}
