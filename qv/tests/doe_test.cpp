// The environment, errors, mutexes and the Java consumer against a JNI environment of our
// own that records the calls; the path store, its pools and the path storage.
#include "doe.h"
#include "pathstorage.h"
#include "pathstore.h"
#include "fakejni.h"
#include "recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <string>
#include <vector>

namespace {

struct Doe : ::testing::Test {
    FakeJni jni;
    doeEnv* env = doeEnv_create();
    void SetUp() override { env->jni = &jni.env; }
    void TearDown() override { doeEnv_destroy(env); }
    void clear() { env->error = nullptr; }
};

TEST_F(Doe, ErrorsBecomeJavaExceptions) {
    env->setError(env, qvPathError, 12);
    CJError_throw(env);
    env->setNoMemory(env);
    CJError_throw(env);
    static doeError missing[] = {"pellam/qv/pr/PRError", "setCaps: unknown cap type", ""};
    env->setError(env, missing, 1);
    CJError_throw(env);
    EXPECT_EQ(jni.log, (std::vector<std::string>{
                           "throw pellam/qv/path/PathError: sendTo: invalid path consumer",
                           "throw java/lang/OutOfMemoryError: ",
                           "throw java/lang/ClassNotFoundException: pellam/qv/pr/PRError"}));
    EXPECT_EQ(env->error, missing);   // stays pending until the next native clears it
    EXPECT_STREQ(qvPRError[32], "setCaps: unknown cap type");
    EXPECT_STREQ(qvPRError[43], "writeAlpha: invalid alpha destination array and/or strides");
    EXPECT_STREQ(qvPRException[2], "writeAlpha: alpha destination array too short");
}

TEST_F(Doe, MemoryBlocks) {
    auto* p = static_cast<uint8_t*>(doeMem_malloc(env, 10));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(p - 4), 10u);
    for (int i = 0; i < 10; i++)
        p[i] = static_cast<uint8_t>(i);
    p = static_cast<uint8_t*>(doeMem_realloc(env, p, 1000));
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(p - 4), 1000u);
    EXPECT_EQ(p[9], 9);
    EXPECT_EQ(doeMem_realloc(env, p, SIZE_MAX - 2), nullptr);   // the old block stays valid
    EXPECT_EQ(p[9], 9);
    doeMem_free(env, p);
    void* q = doeMem_realloc(env, nullptr, 4);
    EXPECT_NE(q, nullptr);
    doeMem_free(env, q);
    EXPECT_FALSE(doeEnv_failed(env));
}

TEST_F(Doe, Mutex) {
    doeMutex m = doeMutex_create(env);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(jni.globals, 1);
    doeMutex_lock(env, m);
    doeMutex_unlock(env, m);
    EXPECT_FALSE(doeEnv_failed(env));
    jni.monitorResult = -1;
    doeMutex_lock(env, m);
    EXPECT_EQ(env->error, doeMutexError);
    EXPECT_EQ(env->code, 2);
    doeMutex_unlock(env, m);
    EXPECT_EQ(env->code, 3);
    doeMutex_destroy(env, m);
    EXPECT_EQ(jni.globals, 0);
    jni.knownClasses.clear();
    clear();
    EXPECT_EQ(doeMutex_create(env), nullptr);
    EXPECT_EQ(env->code, 1);
}

// The Java consumer: every call reaches the Java object in order; a retarget drops the old
// reference; an exception thrown by Java stops the engine and is the one the caller gets.
TEST_F(Doe, JavaConsumer) {
    CJPathConsumer_staticInitialize(env);
    static char first[] = "first", second[] = "second";
    CJPathConsumer* cj = CJPathConsumer_create(env, reinterpret_cast<jobject>(first));
    ASSERT_NE(cj, nullptr);
    auto* c = reinterpret_cast<qvPathConsumer*>(cj);
    EXPECT_STREQ(c->cls->base.typeName(), "CJPathConsumer");
    EXPECT_EQ(c->cls->base.copy(env, reinterpret_cast<doeObject*>(c)), reinterpret_cast<doeObject*>(c));
    qvpc::beginPath(env, c);
    qvpc::beginSubpath(env, c, 1.5f, 2);
    qvpc::appendCubic(env, c, 1, 2, 3, 4, 5, 6);
    CJPathConsumer_class.setJPathConsumer(env, c, reinterpret_cast<jobject>(second));
    EXPECT_EQ(jni.globals, 1);
    qvpc::appendQuadratic(env, c, 7, 8, 9, 1);
    qvpc::closedSubpath(env, c);
    qvpc::endPath(env, c);
    qvpc::useProxy(env, c, nullptr);
    EXPECT_EQ(env->error, qvPathError);
    EXPECT_EQ(env->code, 8);
    EXPECT_EQ(jni.log, (std::vector<std::string>{
                           "first.beginPath", "first.beginSubpath 1.50 2.00",
                           "first.appendCubic 1.00 2.00 3.00 4.00 5.00 6.00",
                           "second.appendQuadratic 7.00 8.00 9.00 1.00", "second.closedSubpath",
                           "second.endPath"}));
    clear();
    jni.throwAt = "appendLine";
    qvpc::appendLine(env, c, 1, 1);
    EXPECT_EQ(env->error, doeJavaPendingError);
    CJError_throw(env);   // leaves the Java exception as it is
    EXPECT_EQ(jni.log.back(), "second.appendLine 1.00 1.00");
    doeObject_destroy(env, c);
    EXPECT_EQ(jni.globals, 0);
}

// The path store: box, order errors, replay, proxy; pools trimmed to the recent peak.
TEST_F(Doe, PathStore) {
    PathStore_staticInitialize(env);
    PathStore* s = PathStore_create(env);
    ASSERT_NE(s, nullptr);
    auto* c = reinterpret_cast<qvPathConsumer*>(s);
    std::vector<Call> calls;
    Recorder rec;
    Recorder_init(env, &rec, &calls);
    float box[4];
    s->producer->cls->getBox(env, reinterpret_cast<qvFastPathProducer*>(s->producer), box);
    EXPECT_EQ(env->code, 9);
    clear();
    qvpc::beginPath(env, c);
    qvpc::appendLine(env, c, 1, 1);
    EXPECT_EQ(env->code, 3);
    clear();
    qvpc::beginSubpath(env, c, 0, 0);
    qvpc::appendCubic(env, c, -5, 3, 8, 20, 2, 2);
    qvpc::closedSubpath(env, c);
    qvpc::appendLine(env, c, 4, 1);
    qvpc::endPath(env, c);
    ASSERT_FALSE(doeEnv_failed(env));
    auto* fpp = reinterpret_cast<qvFastPathProducer*>(s->producer);
    fpp->cls->getBox(env, fpp, box);
    EXPECT_EQ(box[0], -5.0f);
    EXPECT_EQ(box[1], 0.0f);
    EXPECT_EQ(box[2], 8.0f);
    EXPECT_EQ(box[3], 20.0f);
    fpp->cls->sendTo(env, fpp, asConsumer(&rec));
    EXPECT_EQ(describe(calls), "M 0 0; C -5 3 8 20 2 2; Z; L 4 1");
    fpp->cls->sendTo(env, fpp, nullptr);
    EXPECT_EQ(env->code, 12);
    clear();
    qvpc::beginPath(env, c);
    EXPECT_EQ(env->code, 1);   // a new path needs reset first
    clear();
    PathStore_reset(env, s);
    qvpc::beginPath(env, c);
    qvpc::endPath(env, c);
    fpp->cls->getBox(env, fpp, box);
    EXPECT_EQ(box[0], 1e20f);
    EXPECT_EQ(box[3], -1e20f);
    // Ten paths of 100 lines, then one of 1: the line pool keeps its 100 blocks (mean 90.1,
    // deviation 31.3 give 122); ten empty paths later it keeps none.
    qvPool* lines = s->pools[1];
    for (int p = 0; p < 11; p++) {
        PathStore_reset(env, s);
        qvpc::beginPath(env, c);
        qvpc::beginSubpath(env, c, 0, 0);
        for (int i = 0; i < (p < 10 ? 100 : 1); i++)
            qvpc::appendLine(env, c, i, i);
        qvpc::endPath(env, c);
    }
    PathStore_reset(env, s);
    EXPECT_EQ(lines->owned, 100);
    for (int p = 0; p < 10; p++)
        PathStore_reset(env, s);
    EXPECT_EQ(lines->owned, 0);
    EXPECT_FALSE(doeEnv_failed(env));
    doeObject_destroy(env, s);
    PathStore_staticFinalize(env);
}

// The path storage: opcodes with their ints, masked replay, closing only when asked.
TEST_F(Doe, PathStorage) {
    qvPathStorage* st = qvPathStorage_create(env, 1);
    ASSERT_NE(st, nullptr);
    auto* c = qvps::consumer(st);
    std::vector<Call> calls;
    Recorder rec;
    Recorder_init(env, &rec, &calls);
    qvpc::beginPath(env, c);
    qvpc::beginSubpath(env, c, 1, 2);
    qvpc::appendLine(env, c, 3, 4);
    qvps::appendInt(env, st, 7);
    qvpc::closedSubpath(env, c);
    qvpc::beginSubpath(env, c, 5, 6);
    for (int i = 0; i < 300; i++) {
        qvpc::appendQuadratic(env, c, i, 0, i, 1);
        qvps::appendInt2(env, st, i, -i);
    }
    qvpc::endPath(env, c);
    ASSERT_FALSE(doeEnv_failed(env));
    std::vector<uint8_t> head(st->ops, st->ops + 6);
    EXPECT_EQ(head, (std::vector<uint8_t>{0, 2, 3, 7, 2, 4}));
    EXPECT_EQ(st->ops[st->opCount - 2], QVOP_END_OPEN);
    EXPECT_EQ(st->ops[st->opCount - 1], QVOP_END_PATH);
    EXPECT_EQ(st->intCount, 601);
    EXPECT_EQ(st->ints[600], -299);
    qvps::sendTo(env, st, asConsumer(&rec), QVSEND_SEGMENTS);
    EXPECT_EQ(calls.size(), 301u);
    EXPECT_EQ(calls[0].op, "L");
    calls.clear();
    qvps::reset(env, st);
    EXPECT_EQ(st->opCapacity, 32);
    qvpc::beginPath(env, c);
    qvpc::endPath(env, c);
    qvps::sendTo(env, st, asConsumer(&rec), QVSEND_SEGMENTS | QVSEND_CLOSE);
    EXPECT_TRUE(calls.empty());
    qvps::sendTo(env, st, asConsumer(&rec), QVSEND_PATH);
    EXPECT_EQ(calls.size(), 2u);
    qvpc::beginPath(env, c);
    qvpc::useProxy(env, c, nullptr);
    EXPECT_EQ(env->code, 8);
    doeObject_destroy(env, st);
}

}  // namespace
