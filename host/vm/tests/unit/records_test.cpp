// Layout of the records shared with the compiler: the displacements compiled code uses.
#include <gtest/gtest.h>
#include <cstddef>
#include "jit_vm.h"

TEST(Records, ClassRecordDisplacements) {
    EXPECT_EQ(offsetof(ClassClass, mirrored_data.loader), 8u);
    EXPECT_EQ(offsetof(ClassClass, mirrored_data.last_subclass_of), 28u);
    EXPECT_EQ(offsetof(ClassClass, name), 64u);
    EXPECT_EQ(offsetof(ClassClass, superclass), 76u);
    EXPECT_EQ(offsetof(ClassClass, constantpool), 96u);
    EXPECT_EQ(offsetof(ClassClass, methodtable), 112u);
    EXPECT_EQ(offsetof(ClassClass, access), 160u);
    EXPECT_EQ(offsetof(ClassClass, shared_state), 168u);
    EXPECT_EQ(offsetof(ClassClass, last_instanceof_false_subclass_of), 224u);
    EXPECT_EQ(offsetof(ClassClass, last_instanceof_true_subclass_of), 228u);
    EXPECT_EQ(offsetof(ClassClass, last_checkcast_subclass_of), 232u);
}

TEST(Records, ObjectAndThreadDisplacements) {
    EXPECT_EQ(offsetof(HObject, lockword), 4u);
    EXPECT_EQ(sizeof(HArray), 8u);
    EXPECT_EQ(offsetof(methodtable, methods), 4u);
    EXPECT_EQ(offsetof(execenv, exceptionKind), 16u);
    EXPECT_EQ(offsetof(execenv, lock_id), 0x158u);
    EXPECT_EQ(offsetof(execenv, jit_execenv), 412u);
    // primitive array flags as the inline type test reads them: code * 8 + 2 after masking 0xFA
    uint32_t intArrayFlags = (T_INT << OBJ_ARRAY_TYPE_SHIFT) | OBJ_FLAG_ARRAY;
    EXPECT_EQ(intArrayFlags & 0xFA, 10u * 8 + 2);
}
