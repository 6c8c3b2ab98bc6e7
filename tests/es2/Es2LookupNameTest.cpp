// The name a location lookup records: listed and taken into the tracked state the same way with and
// without data, made on the heap or in a trace's call arena (where names are kept once); and a
// shader's source, kept once there too.
#include "CallQueries.h"
#include "Es2Records.h"
#include "Es2TestSupport.h"

#include "apicall/CallArena.h"
#include "state/Es2State.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace es2test;

namespace {

constexpr uint16_t kGetUniformLocation = CallIdOf(ECallFamily::Es2, "glGetUniformLocation");

struct SNameCase
{
    const char* what;
    bool data;
    int pointerWidth;
    uint64_t pointer;
    std::string text;       // the characters recorded (with data)
    const char* listing;    // of the name argument
    const char* stateName;  // of the uniform in the tracked state
};

const std::string kLong(CCallArena::kNameLength + 1, 'u');

const SNameCase kNameCases[] = {
    {"a name with data lists its characters", true, 4, 0x1000, "time", "name=\"time\"", "time"},
    {"a null pointer with data lists NULL whatever its length says", true, 4, 0, "", "name=NULL", ""},
    {"a pointer to no characters lists an empty text", true, 8, 0x1000, "", "name=\"\"", ""},
    {"a name longer than the names kept apart from texts", true, 8, 0x1000, kLong, "name=\"uuuuuuuuuuuuuuuuuuuuuuuu...\"",
     kLong.c_str()},
    {"without data the pointer is the value", false, 4, 0x1000, "", "name=0x1000", ""},
    {"without data a pointer with its top bit set is a value, not an owned copy", false, 8, 0xFFFFFFFFFFFFFFF0ull,
     "", "name=0xfffffffffffffff0", ""},
};

class Es2LookupName : public testing::TestWithParam<SNameCase> {};

TEST_P(Es2LookupName, ListsAndTracksTheRecordedName)
{
    const SNameCase& c = GetParam();
    SPayload p(c.pointerWidth);
    p.U32(0).U32(7).U32(3);  // error, the location returned, program
    if (c.data && c.pointer == 0)
        p.Ptr(0).U32(12);  // a length beside a null pointer reads no characters
    else if (c.data)
        p.String(c.pointer, c.text);
    else
        p.Ptr(c.pointer);
    for (const bool inArena : {false, true}) {
        CCallArena arena;
        CCallArena::CScope scope(inArena ? &arena : nullptr);
        SReadCall r = BuildCall(kGetUniformLocation, p.bytes, c.data, c.pointerWidth);
        ASSERT_NE(r.call, nullptr);
        EXPECT_EQ(r.consumed, p.bytes.size());
        EXPECT_EQ(Describe(*r.call, 1), "glGetUniformLocation(program=3, " + std::string(c.listing) + ") ==> 7")
            << (inArena ? "in the arena" : "on the heap");
        SEs2State state;
        r.call->ApplyEffect(&state, 1);
        EXPECT_STREQ(state.uniforms[3][7].name.CStr(), c.stateName);
        r.call.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Es2LookupName, testing::ValuesIn(kNameCases),
                         [](const auto& info) { return CaseName(info.param.what); });

} // namespace

namespace {

constexpr uint16_t kShaderSource = CallIdOf(ECallFamily::Es2, "glShaderSource");

// A shader source given again while the trace loads (a program remaking its context compiles the
// same shaders) is kept once and is the same text; one cut by its length array is its own text.
TEST(Es2ShaderSource, ASourceGivenAgainIsKeptOnceAndCutByItsLength)
{
    const std::string source = "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0); }\n" +
                               std::string(2000, ' ');  // past the arena's largest request too
    const auto once = SPayload().U32(0).U32(3).U32(1).Ptr(0x10).U32(1).String(0x20, source).Array(0, {}).bytes;
    const auto cut = SPayload().U32(0).U32(4).U32(1).Ptr(0x10).U32(1).String(0x20, source).Array(0x40, {9}).bytes;
    const auto joined =
        SPayload().U32(0).U32(5).U32(2).Ptr(0x10).U32(2).String(0x20, "void ").String(0x30, "main(){}").Array(0, {}).bytes;
    for (const bool inArena : {false, true}) {
        CCallArena arena;
        CCallArena::CScope scope(inArena ? &arena : nullptr);
        SReadCall first = BuildCall(kShaderSource, once, true), again = BuildCall(kShaderSource, once, true);
        SReadCall shorter = BuildCall(kShaderSource, cut, true), two = BuildCall(kShaderSource, joined, true);
        using Call = xqft::es2::CEs2_glShaderSource_v1;
        SEs2State state;
        for (SReadCall* r : {&first, &again, &shorter, &two})
            r->call->ApplyEffect(&state, 1);
        const std::string_view a = static_cast<Call&>(*first.call).Source();
        const std::string_view b = static_cast<Call&>(*again.call).Source();
        EXPECT_EQ(a, source);
        EXPECT_EQ(b, source);
        EXPECT_EQ(a.data() == b.data(), inArena) << "kept once only in a trace's arena";
        EXPECT_STREQ(state.shaders.Get(3)->source, source.c_str());
        EXPECT_EQ(static_cast<Call&>(*shorter.call).Source(), "precision");
        EXPECT_STREQ(state.shaders.Get(4)->source, "precision");
        EXPECT_STREQ(state.shaders.Get(5)->source, "void main(){}");
        for (SReadCall* r : {&first, &again, &shorter, &two})
            r->call.reset();
    }
}

} // namespace
