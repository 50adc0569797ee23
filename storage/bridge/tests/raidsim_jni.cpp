// The simulated RAID driver in the Java test's process, set up from Java: one adapter with
// four disks on channel 0 and two on channel 1, and known contents in the adapter's
// information pages.
#include "raidsim.h"

#include <jni.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string tones;

void recordTone(uint32_t hz, uint32_t ms) {
    tones += std::to_string(hz) + "/" + std::to_string(ms) + " ";
}

constexpr uint32_t kBlocks = 1000000;

// Byte i of the adapter's FRU page; every one of its 1024 bytes is non-zero.
uint8_t fruByte(int i) { return (uint8_t)(i * 7 + 1) | 1; }

}  // namespace

extern "C" JNIEXPORT void JNICALL Java_RaidSim_install(JNIEnv*, jclass) {
    raidsim::install();
    orxSetBeepHook(recordTone);
    // 31 December 1999, 23:59:58.
    raidsim::useVirtualClock(OrxDateTime{23, 59, 58, 0, 31, 12, 1999, 0, 5, 0});
    raidsim::Adapter& ad = raidsim::addAdapter();
    for (int t = 0; t < 4; t++)
        ad.addDevice(0, t, kBlocks);
    ad.addDevice(1, 0, kBlocks);
    ad.addDevice(1, 1, kBlocks);
    for (int i = 0; i < 1024; i++)
        ad.adapterFru[i] = fruByte(i);
    ad.battery[196] = 41;    // temperature
    ad.battery[197] = 1;     // abnormal temperature
    ad.battery[198] = 93;    // percent charged
    ad.features[2] = 0x85;
    ad.features[5] = 0x30;   // drive FRU data supported
    ad.features[14] = 0x0F;  // fields the Java class lacks
    std::memset(ad.features.data() + 24, 0xFF, 4);   // lResv7[0] = 0xFFFFFFFE
    ad.features[24] = 0xFE;
    for (int k = 0; k < 64; k++) {
        char text[13];
        std::snprintf(text, sizeof text, "FRU%02dABCDEFG", k);
        std::memcpy(ad.driveFru.data() + 12 * k, text, 12);
    }
    for (size_t i = 0; i < ad.statistics.size(); i++)
        ad.statistics[i] = (uint8_t)(i % 251);
    // Progress of a background task: 250 of 1000 left on drive 0, 300 of 400 on drive 1.
    ad.task.command = 0x3B;
    ad.task.drive = 1;
    ad.total[0] = 1000;
    ad.todo[0] = 250;
    ad.total[1] = 400;
    ad.todo[1] = 300;
}

extern "C" JNIEXPORT void JNICALL Java_RaidSim_setFeature(JNIEnv*, jclass, jint i, jint v) {
    raidsim::adapter(0).features[i] = (uint8_t)v;
}

// The number of drive records the logical-drive table command answers.
extern "C" JNIEXPORT void JNICALL Java_RaidSim_setTableRecords(JNIEnv*, jclass, jint n) {
    raidsim::adapter(0).tableRecords = n;
}

// The adapter's implementation level (byte 6 of information page 5).
extern "C" JNIEXPORT void JNICALL Java_RaidSim_setImplementation(JNIEnv*, jclass, jint level) {
    raidsim::adapter(0).pages[5][6] = (uint8_t)level;
}

extern "C" JNIEXPORT void JNICALL Java_RaidSim_setTaskDrive(JNIEnv*, jclass, jint drive) {
    raidsim::adapter(0).task.drive = (uint8_t)drive;
}

extern "C" JNIEXPORT jint JNICALL Java_RaidSim_fruByte(JNIEnv*, jclass, jint i) {
    return fruByte(i);
}

extern "C" JNIEXPORT jint JNICALL Java_RaidSim_deviceState(JNIEnv*, jclass, jint c, jint t) {
    return raidsim::adapter(0).dev(c, t).bState;
}

extern "C" JNIEXPORT jint JNICALL Java_RaidSim_driveState(JNIEnv*, jclass, jint d) {
    return raidsim::adapter(0).drive(d).bState;
}

// The tones played since the last call, "hz/ms " each.
extern "C" JNIEXPORT jstring JNICALL Java_RaidSim_tones(JNIEnv* env, jclass) {
    jstring s = env->NewStringUTF(tones.c_str());
    tones.clear();
    return s;
}
