// Writes the outline the dasher and stroker make of every case of a cases file: one line
// "case NAME", then the output calls as "M x y", "L ...", "Q ...", "C ...", "Z", then "end".
#include "dasher.h"
#include "recorder.h"
#include "stroker.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

int capOf(const std::string& s) {
    return s == "butt" ? QV_CAP_BUTT : s == "square" ? QV_CAP_SQUARE : QV_CAP_ROUND;
}

int cornerOf(const std::string& s) {
    return s == "miter" ? QV_CORNER_MITER : s == "bevel" ? QV_CORNER_BEVEL : QV_CORNER_ROUND;
}

bool strokeCase(doeEnv* env, const std::string& line, std::ostream& out) {
    std::istringstream in(line);
    std::string name, tolerance, cap, join, dash;
    float width, miter, phase;
    if (!(in >> name >> tolerance >> width >> cap >> join >> miter >> dash >> phase))
        return false;
    std::vector<Call> calls;
    Recorder rec;
    Recorder_init(env, &rec, &calls);
    qvPathStroker* stroker = PathStroker_create(env, asConsumer(&rec));
    qvPathDasher* dasher = PathDasher_create(env, reinterpret_cast<qvPathConsumer*>(stroker));
    stroker->cls->setPenDiameter(env, stroker, width);
    stroker->cls->setCaps(env, stroker, capOf(cap));
    stroker->cls->setCorners(env, stroker, cornerOf(join), miter);
    std::vector<float> pattern;
    if (dash != "-") {
        std::istringstream ds(dash);
        std::string v;
        while (std::getline(ds, v, ','))
            pattern.push_back(std::strtof(v.c_str(), nullptr));
    }
    dasher->cls->setDash(env, dasher, pattern.data(), static_cast<int>(pattern.size()), phase);
    sendPathText(env, reinterpret_cast<qvPathConsumer*>(dasher), in);
    bool ok = !doeEnv_failed(env);
    doeObject_destroy(env, dasher);
    doeObject_destroy(env, stroker);
    if (!ok) {
        std::cerr << name << ": " << env->error[env->code] << "\n";
        return false;
    }
    out << "case " << name << "\n";
    for (const Call& call : calls) {
        if (call.op == "beginPath" || call.op == "endPath")
            continue;
        out << call.op;
        char buf[32];
        for (float v : call.xy) {
            snprintf(buf, sizeof buf, " %.9g", v);
            out << buf;
        }
        out << "\n";
    }
    out << "end\n";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: outline_dump CASES\n";
        return 2;
    }
    std::ifstream cases(argv[1]);
    if (!cases) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 2;
    }
    doeEnv* env = doeEnv_create();
    std::string line;
    int failed = 0;
    while (std::getline(cases, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        failed += !strokeCase(env, line, std::cout);
    }
    doeEnv_destroy(env);
    return failed ? 1 : 0;
}
