// A path consumer that records every call it receives, for the engine tests and the outline
// dumper.
#pragma once

#include "consumer.h"

#include <istream>
#include <string>
#include <vector>

struct Call {
    std::string op;            // "beginPath", "M", "L", "Q", "C", "Z", "endPath"
    std::vector<float> xy;
};

struct Recorder {
    qvPathConsumer base;
    std::vector<Call>* calls;
    int failAt;                // the call index that raises an error (-1: none)
};

void Recorder_init(doeEnv* env, Recorder* r, std::vector<Call>* calls);
qvPathConsumer* asConsumer(Recorder* r);
// "M 0 1; L 10 1; Z" style text of the calls between beginPath and endPath.
std::string describe(const std::vector<Call>& calls);
// Sends the path written as "M x y L x y Q x y x y C x y x y x y Z" (numbers as strtof
// reads them, nan and inf too) to c as one path; stops at a pending error.
void sendPathText(doeEnv* env, qvPathConsumer* c, std::istream& in);
