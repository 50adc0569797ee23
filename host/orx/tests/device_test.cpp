#include "orx.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Echo {
    int calls = 0;
    uint32_t category = 0, function = 0;
};

OrxRc echoHandler(void* driver, uint32_t category, uint32_t function, void* parm, uint32_t,
                  uint32_t* parmLen, void* data, uint32_t, uint32_t* dataLen) {
    auto* e = static_cast<Echo*>(driver);
    e->calls++;
    e->category = category;
    e->function = function;
    std::memcpy(data, parm, *parmLen);   // the driver works on the caller's packets
    *dataLen = *parmLen;
    return category == 0x99 ? ORX_ERROR_INVALID_PARAMETER : ORX_NO_ERROR;
}

TEST(OrxDevice, OpenSendsRequestsToTheRegisteredDriverUntilClosed) {
    Echo e;
    OrxHFile h = 0;
    uint32_t action = 0;
    EXPECT_EQ(OrxOpen("ORXDEV$", &h, &action, 0, 0, 1, 0x40, nullptr), ORX_ERROR_OPEN_FAILED);
    ASSERT_EQ(orxRegisterDevice("ORXDEV$", echoHandler, &e), ORX_NO_ERROR);
    ASSERT_EQ(OrxOpen("orxdev$", &h, &action, 0, 0, 1, 0x40, nullptr), ORX_NO_ERROR)
        << "device names ignore case";
    EXPECT_GE(h, 0x8000u);
    EXPECT_EQ(action, 1u);

    char in[4] = {1, 2, 3, 4}, out[4] = {};
    uint32_t inLen = 4, outLen = 4;
    EXPECT_EQ(OrxDevIOCtl(h, 0x82, 0, in, 1, &inLen, out, 1, &outLen), ORX_NO_ERROR);
    EXPECT_EQ(e.calls, 1);
    EXPECT_EQ(e.category, 0x82u);
    EXPECT_EQ(std::memcmp(in, out, 4), 0);
    EXPECT_EQ(OrxDevIOCtl(h, 0x99, 0, in, 1, &inLen, out, 1, &outLen),
              ORX_ERROR_INVALID_PARAMETER) << "the driver's code is the call's";

    EXPECT_EQ(OrxClose(h), ORX_NO_ERROR);
    EXPECT_EQ(OrxDevIOCtl(h, 0x82, 0, in, 1, &inLen, out, 1, &outLen), ORX_ERROR_INVALID_HANDLE);
    EXPECT_EQ(OrxClose(h), ORX_ERROR_INVALID_HANDLE);
    EXPECT_EQ(e.calls, 2);

    ASSERT_EQ(OrxOpen("ORXDEV$", &h, &action, 0, 0, 1, 0x40, nullptr), ORX_NO_ERROR);
    orxRegisterDevice("ORXDEV$", nullptr, nullptr);
    EXPECT_EQ(OrxDevIOCtl(h, 0x82, 0, in, 1, &inLen, out, 1, &outLen), ORX_ERROR_INVALID_HANDLE)
        << "a driver that went away answers no more";
    OrxClose(h);
}

}  // namespace
