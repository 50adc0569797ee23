#include "recorder.h"

#include <cstdio>
#include <cstdlib>

namespace {
void add(doeEnv* env, qvPathConsumer* c, const char* op, std::vector<float> xy) {
    auto* r = reinterpret_cast<Recorder*>(c);
    if (r->failAt >= 0 && static_cast<int>(r->calls->size()) == r->failAt) {
        env->setError(env, qvPathError, 12);
        return;
    }
    r->calls->push_back({op, std::move(xy)});
}
void beginPath(doeEnv* e, qvPathConsumer* c) { add(e, c, "beginPath", {}); }
void beginSubpath(doeEnv* e, qvPathConsumer* c, float x, float y) { add(e, c, "M", {x, y}); }
void appendLine(doeEnv* e, qvPathConsumer* c, float x, float y) { add(e, c, "L", {x, y}); }
void appendQuadratic(doeEnv* e, qvPathConsumer* c, float a, float b, float x, float y) {
    add(e, c, "Q", {a, b, x, y});
}
void appendCubic(doeEnv* e, qvPathConsumer* c, float a, float b, float p, float q, float x, float y) {
    add(e, c, "C", {a, b, p, q, x, y});
}
void closedSubpath(doeEnv* e, qvPathConsumer* c) { add(e, c, "Z", {}); }
void endPath(doeEnv* e, qvPathConsumer* c) { add(e, c, "endPath", {}); }
void useProxy(doeEnv* e, qvPathConsumer* c, qvFastPathProducer*) { add(e, c, "useProxy", {}); }
const char* typeName() { return "Recorder"; }

const qvPathConsumerClass recorderClass = {
    {sizeof(Recorder), typeName, doeObject_copy, doeObject_cleanup, doeObject_enumOwned,
     doeObject_hook},
    beginPath, beginSubpath, appendLine, appendQuadratic, appendCubic, closedSubpath, endPath,
    useProxy,
};
}  // namespace

void Recorder_init(doeEnv* env, Recorder* r, std::vector<Call>* calls) {
    qvPathConsumer_init(env, &r->base);
    r->base.cls = &recorderClass;
    r->calls = calls;
    r->failAt = -1;
}

qvPathConsumer* asConsumer(Recorder* r) { return &r->base; }

std::string describe(const std::vector<Call>& calls) {
    std::string out;
    for (const Call& c : calls) {
        if (c.op == "beginPath" || c.op == "endPath")
            continue;
        if (!out.empty())
            out += "; ";
        out += c.op;
        for (float v : c.xy) {
            char buf[32];
            snprintf(buf, sizeof buf, " %.6g", v == 0 ? 0.0f : v);
            out += buf;
        }
    }
    return out;
}

void sendPathText(doeEnv* env, qvPathConsumer* c, std::istream& in) {
    std::string op, num;
    qvpc::beginPath(env, c);
    while (in >> op && !doeEnv_failed(env)) {
        int n = op == "M" || op == "L" ? 2 : op == "Q" ? 4 : op == "C" ? 6 : 0;
        float v[6] = {};
        for (int i = 0; i < n && in >> num; i++)
            v[i] = std::strtof(num.c_str(), nullptr);
        if (op == "M") qvpc::beginSubpath(env, c, v[0], v[1]);
        else if (op == "L") qvpc::appendLine(env, c, v[0], v[1]);
        else if (op == "Q") qvpc::appendQuadratic(env, c, v[0], v[1], v[2], v[3]);
        else if (op == "C") qvpc::appendCubic(env, c, v[0], v[1], v[2], v[3], v[4], v[5]);
        else if (op == "Z") qvpc::closedSubpath(env, c);
    }
    if (!doeEnv_failed(env))
        qvpc::endPath(env, c);
}
