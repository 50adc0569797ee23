// Type checks of driver-emitted methods whose quadruples carry what is known of the object: known
// non-null (no null test), a null left to fault (no null test; NullPointerException at the first
// dereference), known not to be an array (no array test), known to be an array (instanceof of an
// interface every array has is a null test or the constant 1). The results are the language's
// for instances, other objects, arrays and null, and objdump shows each test dropped against the
// same method without the knowledge.
#include <cstdint>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "encoder_test_support.h"
#include "jit_options.h"
#include "quad_method.h"

using namespace qm_test;

namespace {

constexpr uint32_t NULL_FAULTS = 1u << 20;
constexpr uint32_t NOT_ARRAY = 1u << 22;
constexpr uint32_t NON_NULL = 1u << 23;
constexpr uint32_t IS_ARRAY = 1u << 24;

// The method's instructions up to its return (the out-of-line stubs follow it).
std::vector<std::string> up_to_return(const std::vector<enc_test::DisasmLine> &lines)
{
    std::vector<std::string> l;
    for (auto &x : lines) {
        l.push_back(x.text);
        if (x.text == "ret" || x.text.rfind("ret ", 0) == 0)
            break;
    }
    return l;
}

// Queues the last installed method's code; `check` gets its instructions up to the return when
// the case's listings are checked (in the order queued), all from one objdump run.
void check_listing(enc_test::Listings &listings, const std::string &what,
                   std::function<void(const std::vector<std::string> &)> check)
{
    listings.add(gen_last_emitted.body, gen_last_emitted.code_end - gen_last_emitted.body, what,
                 [check](const std::vector<enc_test::DisasmLine> &l) { check(up_to_return(l)); });
}

int count(const std::vector<std::string> &l, const std::regex &re)
{
    int n = 0;
    for (const std::string &s : l)
        n += std::regex_match(s, re);
    return n;
}

const std::regex null_test(R"(test (e[a-z]{2}),\1)");
const std::regex array_test(R"(test BYTE PTR \[e[a-z]{2}\+0x4\],0x2)");

// int f(Object o): instanceof gives its result; checkcast returns 1 when the cast passed.
std::unique_ptr<QuadMethod> check_method(int opc, ClassClass *target, uint32_t bits)
{
    auto m = std::make_unique<QuadMethod>(1, 2, 1);
    m->cp_types[3] = CONSTANT_Class | CONSTANT_POOL_ENTRY_RESOLVED;
    m->cp[3].clazz = target;
    codeattribute *ca;
    if (opc == OPC_CHECKCAST) {
        ca = &m->quad(1, OPC_CHECKCAST, 3, none(), local(0), none());
        m->quad(1, OPC_IRETURN, 0, none(), konst(1), none());
    } else {
        ca = &m->quad(1, OPC_INSTANCEOF, 3, local(1), local(0), none());
        m->quad(1, OPC_IRETURN, 0, none(), local(1), none());
    }
    ca->attr |= bits;
    ca->q.quadruple.tag_opc &= static_cast<uint16_t>(~TAG_OPC_EXCEPTION_FREE);
    return m;
}

uint32_t ref(const void *p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

TEST(TypeCheck, KnowledgeOfTheObjectDropsItsTests)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    static char name_t[] = "vj/T", name_s[] = "vj/S", name_u[] = "vj/U", name_f[] = "vj/F", name_ia[] = "[I";
    ClassClass t{}, s{}, u{}, f{}, ia{};
    t.name = name_t;
    s.name = name_s;
    u.name = name_u;
    f.name = name_f;
    f.access = ACC_FINAL;
    ia.name = name_ia;
    s.superclass = &t;
    methodtable mt_s{&s, {}}, mt_u{&u, {}}, mt_f{&f, {}};
    HObject obj_s{&mt_s, 0}, obj_u{&mt_u, 0}, obj_f{&mt_f, 0};
    // An int[3]: length, flags (array, element type int), elements.
    uint32_t int_array[5] = {3, OBJ_FLAG_ARRAY | (static_cast<uint32_t>(T_INT) << OBJ_ARRAY_TYPE_SHIFT), 1, 2, 3};

    struct Target {
        ClassClass *cb;
        HObject *instance;   // passes
        HObject *other;      // an object that is none
        bool array_passes;   // the int array
    } targets[] = {{&t, &obj_s, &obj_u, false}, {&f, &obj_f, &obj_u, false}, {&ia, nullptr, &obj_s, true}};
    const uint32_t knowledge[] = {0, NON_NULL, NULL_FAULTS, NOT_ARRAY, IS_ARRAY, NOT_ARRAY | IS_ARRAY, NON_NULL | NOT_ARRAY};

    enc_test::Listings listings;
    for (int opc : {OPC_INSTANCEOF, OPC_CHECKCAST}) {
        for (const Target &tg : targets) {
            std::string check = std::string(opc == OPC_CHECKCAST ? "checkcast " : "instanceof ") + tg.cb->name;
            std::unique_ptr<QuadMethod> plain = check_method(opc, tg.cb, 0);
            ASSERT_TRUE(plain->install()) << plain->given_up;
            // (checked first: the others compare with it)
            auto plain_code = std::make_shared<std::vector<std::string>>();
            check_listing(listings, check + " plain",
                          [plain_code](const std::vector<std::string> &code) { *plain_code = code; });
            for (uint32_t bits : knowledge) {
                std::string what = check + " bits " + std::to_string(bits >> 20);
                SCOPED_TRACE(what);
                std::unique_ptr<QuadMethod> m = check_method(opc, tg.cb, bits);
                ASSERT_TRUE(m->install()) << m->given_up;
                bool no_null_test = (bits & (NON_NULL | NULL_FAULTS)) != 0;
                bool not_array = (bits & (NOT_ARRAY | IS_ARRAY)) == NOT_ARRAY;
                bool drops_array_test = not_array && tg.cb != &ia;
                check_listing(listings, what, [=](const std::vector<std::string> &code) {
                    EXPECT_EQ(count(code, null_test), count(*plain_code, null_test) - (no_null_test ? 1 : 0));
                    EXPECT_EQ(count(code, array_test), count(*plain_code, array_test) - (drops_array_test ? 1 : 0));
                });

                int32_t result = -1;
                auto run = [&](uint32_t o) {
                    result = -1;
                    return in.invoke(&m->mb, {o}, &result);
                };
                if (tg.instance != nullptr) {
                    ASSERT_TRUE(run(ref(tg.instance)));
                    EXPECT_EQ(result, 1);
                }
                if (opc == OPC_INSTANCEOF) {
                    ASSERT_TRUE(run(ref(tg.other)));
                    EXPECT_EQ(result, 0);
                }
                if (!not_array && (opc == OPC_INSTANCEOF || tg.array_passes)) {
                    ASSERT_TRUE(run(ref(int_array)));
                    EXPECT_EQ(result, tg.array_passes ? 1 : 0);
                }
                if (bits & NULL_FAULTS) {
                    ASSERT_FALSE(run(0));
                    FakeException *e = pending_exception();
                    ASSERT_NE(e, nullptr);
                    EXPECT_EQ(e->name, "java/lang/NullPointerException");
                    clear_exception();
                } else if (!(bits & NON_NULL)) {
                    ASSERT_TRUE(run(0));
                    EXPECT_EQ(result, opc == OPC_CHECKCAST ? 1 : 0);
                }
            }
        }
    }
}

// instanceof of an interface every array implements, of an object known to be an array: a null
// test, or the constant when the object is also known non-null (no memory is read).
TEST(TypeCheck, ArraysKnownToBeArraysAreSerializable)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    static char name_ser[] = "java/io/Serializable", name_clo[] = "java/lang/Cloneable";
    ClassClass ser{}, clo{};
    ser.name = name_ser;
    ser.access = ACC_INTERFACE;
    clo.name = name_clo;
    clo.access = ACC_INTERFACE;
    uint32_t int_array[3] = {1, OBJ_FLAG_ARRAY | (static_cast<uint32_t>(T_INT) << OBJ_ARRAY_TYPE_SHIFT), 9};
    enc_test::Listings listings;
    for (ClassClass *cb : {&ser, &clo}) {
        for (uint32_t bits : {IS_ARRAY, IS_ARRAY | NON_NULL}) {
            std::string what = std::string(cb->name) + " bits " + std::to_string(bits >> 20);
            SCOPED_TRACE(what);
            std::unique_ptr<QuadMethod> m = check_method(OPC_INSTANCEOF, cb, bits);
            ASSERT_TRUE(m->install()) << m->given_up;
            check_listing(listings, what, [bits](const std::vector<std::string> &code) {
                int ones = 0;
                for (const std::string &l : code)
                    ones += std::regex_match(l, std::regex(R"(mov e[a-z]{2},0x1)"));
                // Nothing of the object is read: neither its flags nor its method table.
                EXPECT_EQ(count(code, array_test), 0);
                EXPECT_EQ(count(code, std::regex(R"(mov e[a-z]{2},DWORD PTR \[e(ax|bx|cx|dx|si|di)\])")), 0);
                EXPECT_EQ(count(code, null_test), bits & NON_NULL ? 0 : 1);
                if (bits & NON_NULL) {
                    EXPECT_GE(ones, 1);
                }
            });
            int32_t result = -1;
            ASSERT_TRUE(in.invoke(&m->mb, {ref(int_array)}, &result));
            EXPECT_EQ(result, 1);
            if (!(bits & NON_NULL)) {
                ASSERT_TRUE(in.invoke(&m->mb, {0u}, &result));
                EXPECT_EQ(result, 0);
            }
        }
    }
}

namespace {

bool_t superclass_walk(HObject *o, ClassClass *cb, ExecEnv *)
{
    if (o->lockword & OBJ_FLAG_ARRAY)
        return FALSE;
    for (ClassClass *c = o->methods->classdescriptor; c != nullptr; c = c->superclass)
        if (c == cb)
            return TRUE;
    return FALSE;
}

}  // namespace

// Under "NINLINECAST" a class that is neither final nor an array of a primitive type is tested
// by the run time every time: no cache word is read or written, and the results are the same.
TEST(TypeCheck, WithoutInlineCachesTheRunTimeTestsEveryObject)
{
    ExecEnv *ee = rt_setup();
    Interp in(ee);
    auto saved = lumora_is_instance_of;
    lumora_is_instance_of = superclass_walk;
    static char name_t[] = "vj/T", name_s[] = "vj/S", name_u[] = "vj/U";
    ClassClass t{}, s{}, u{};
    t.name = name_t;
    s.name = name_s;
    u.name = name_u;
    s.superclass = &t;
    methodtable mt_s{&s, {}}, mt_u{&u, {}};
    HObject obj_s{&mt_s, 0}, obj_u{&mt_u, 0};
    for (bool no_cache : {false, true}) {
        jit_options_discard();
        if (no_cache)
            setCompileOptions("NINLINECAST");
        for (int opc : {OPC_INSTANCEOF, OPC_CHECKCAST}) {
            SCOPED_TRACE(std::string(opc == OPC_CHECKCAST ? "checkcast" : "instanceof") +
                         (no_cache ? " without caches" : " with caches"));
            s.last_checkcast_subclass_of = s.last_instanceof_true_subclass_of = nullptr;
            u.last_instanceof_false_subclass_of = nullptr;
            std::unique_ptr<QuadMethod> m = check_method(opc, &t, 0);
            ASSERT_TRUE(m->install()) << m->given_up;
            std::string all;
            for (auto &x : enc_test::objdump(gen_last_emitted.body, gen_last_emitted.code_end - gen_last_emitted.body))
                all += x.text + "\n";
            int32_t result = -1;
            for (int round = 0; round < 2; round++) {
                ASSERT_TRUE(in.invoke(&m->mb, {ref(&obj_s)}, &result));
                EXPECT_EQ(result, 1);
                ASSERT_TRUE(in.invoke(&m->mb, {0u}, &result));
                EXPECT_EQ(result, opc == OPC_CHECKCAST ? 1 : 0);
                if (opc == OPC_INSTANCEOF) {
                    ASSERT_TRUE(in.invoke(&m->mb, {ref(&obj_u)}, &result));
                    EXPECT_EQ(result, 0);
                } else {
                    ASSERT_FALSE(in.invoke(&m->mb, {ref(&obj_u)}, &result));
                    FakeException *e = pending_exception();
                    ASSERT_NE(e, nullptr);
                    EXPECT_EQ(e->name, "java/lang/ClassCastException");
                    clear_exception();
                }
            }
            bool words = all.find("+0xe8]") != std::string::npos || all.find("+0xe4]") != std::string::npos ||
                         all.find("+0xe0]") != std::string::npos;
            EXPECT_EQ(words, !no_cache) << all;
            ClassClass *cached = opc == OPC_CHECKCAST ? s.last_checkcast_subclass_of : s.last_instanceof_true_subclass_of;
            EXPECT_EQ(cached, no_cache ? nullptr : &t);
        }
    }
    jit_options_discard();
    lumora_is_instance_of = saved;
}
