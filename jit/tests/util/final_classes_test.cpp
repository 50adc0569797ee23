// The final-class table against the classes of the host virtual machine's class library: each
// listed class that the compiled method's loader has loaded must be final.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fake_vm.h"
#include "jit_cha.h"
#include "jit_compile.h"
#include "jit_wmem.h"
#include "vm.h"
#include "vm_host.h"

namespace {

struct FinalClasses : VmHostTest<FinalClasses> {
    static constexpr const char *classpath = "";

    // A compilation of a method of the boot loader's java/lang/String.
    struct Compilation {
        MinfoT minfo{};
        explicit Compilation(MethodBlock *mb)
        {
            minfo.mb = mb;
            minfo.wsid = jit_wmem_init(0, FALSE);
        }
    };

    // The listed classes the class library has, loaded by the machine.
    static std::vector<ClassClass *> load_listed()
    {
        std::vector<ClassClass *> loaded;
        for (const FINAL_CLASS &e : FINAL_CLASS_DATABASE) {
            if (e.sig[0] == '[')
                continue;
            ClassClass *cb = vm::find_class(vm::main_ee, e.sig);
            vm::exception_clear(vm::main_ee);
            if (cb != nullptr)
                loaded.push_back(cb);
        }
        return loaded;
    }
};

// The check runs over the loaded classes: none of those the class library has is reported, and
// one that is made non-final is.
TEST_F(FinalClasses, TableVerifies)
{
    std::vector<ClassClass *> loaded = load_listed();
    ASSERT_GE(loaded.size(), 5u) << "the class library has few of the listed classes";
    MethodBlock *mb = vm_host_method("java/lang/String", "length");
    ASSERT_NE(mb, nullptr);
    {
        Compilation c(mb);
        EXPECT_EQ(Verify_FINAL_CLASS_DATABASE(&c.minfo), 0);
    }
    for (ClassClass *cb : loaded) {
        Compilation c(mb);
        cb->access &= ~ACC_FINAL;
        testing::internal::CaptureStderr();
        int faults = Verify_FINAL_CLASS_DATABASE(&c.minfo);
        std::string err = testing::internal::GetCapturedStderr();
        cb->access |= ACC_FINAL;
        EXPECT_EQ(faults, 1) << cb->name;
        EXPECT_NE(err.find(std::string("incorrect class : \"") + cb->name + "\" is not a final class."), std::string::npos)
            << err;
    }
}

} // namespace
