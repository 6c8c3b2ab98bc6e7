#pragma once
// glShaderSource keeps, beside its recorded strings, the source they make joined, built on first
// use: the state tracking points shader records at it, the shader viewer and the shader export
// show and write it. It lives as long as the call: a source of one string is that string itself;
// one joined while the trace loads is kept by the trace's call arena, once for every call that
// gives the same source (a program that makes its context anew compiles the same shaders again).
// Included by Es2Records.h after the table's expansion, which gives the row's record.
#include <string_view>

namespace xqft::es2 {

class CEs2_glShaderSource_v1 final : public RowBase<CEs2_glShaderSource_v1>
{
public:
    using TRecord::TRecord;

    // The source exactly as the call gave it: its first `count` strings joined byte for byte, each
    // cut to its recorded length where one was given (a negative length, or none recorded: up to
    // its NUL); a NUL follows it. Empty for a call recorded without data.
    std::string_view Source();

protected:
    bool UpdateState(void* state, uint32_t frame) override; // Es2Effects.cpp

private:
    TCapturedBytes<char> m_joinedSource;  // null: the empty source
    uint32_t m_joinedLength = 0;
    bool m_joined = false;
};

} // namespace xqft::es2
