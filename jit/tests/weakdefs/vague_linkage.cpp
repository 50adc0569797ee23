// What the compiler itself emits weak, each copy in a COMDAT group of its own: inline functions
// and their static locals with guards, template instantiations, virtual tables and type
// descriptions; and a weak reference, which defines nothing. The check must let all of it pass.
#include <string>
#include <vector>

extern "C" int weakdefs_optional_hook(int) __attribute__((weak));

namespace {
struct Base {
    virtual ~Base() = default;
    virtual int value() const { return 1; }
};
} // namespace

struct Shared {
    virtual ~Shared() {}
    virtual int value() const { return 2; }
};

inline int next_serial(int step)
{
    static int serial = step * 3;   // a guarded static local of an inline function
    return serial += step;
}

template <typename T> T twice(T x) { return x + x; }

int weakdefs_vague_use(int n)
{
    std::vector<std::string> names(static_cast<size_t>(n), "x");
    Shared s;
    const Shared *p = &s;
    int hook = weakdefs_optional_hook != nullptr ? weakdefs_optional_hook(n) : 0;
    return next_serial(n) + twice(n) + static_cast<int>(twice(0.5)) + static_cast<int>(names.size()) +
           p->value() + Base().value() + hook;
}
