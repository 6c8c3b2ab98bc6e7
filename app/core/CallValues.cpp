/*
 * Reads argument values of a recorded call. CCallValues is filled as the call lists its arguments
 * into it, keeping only name and value pointers. Argument then finds a value by name, and
 * ScalarValue turns a holder into 32 bits by trying the typed holder shapes in turn.
 */
#include "CallValues.h"

#include <cstring>

#include "Es2Records.h"
#include "apicall/ApiCall.h"
#include "values/ApiTypes.h"

bool ScalarValue(const SApiTypeBase* value, uint32_t* out)
{
    if (!value)
        return false;
    // Every 32-bit scalar holder derives from one of these shapes per type code; the codes the
    // statistics read are GLenum (12), GLint (17), GLsizei (18) and GLuint (21).
#define XQFT_TRY(code, type)                                                        \
    if (auto* v = dynamic_cast<const TApiType<code, type>*>(value)) {              \
        *out = uint32_t(v->value);                                                  \
        return true;                                                                \
    }
    // The first holder shape that matches wins. Signed values are cast, so a GLint of -1 reads as
    // 0xFFFFFFFF.
    XQFT_TRY(12, uint32_t)
    XQFT_TRY(18, int32_t)
    XQFT_TRY(21, uint32_t)
    XQFT_TRY(17, int32_t)
#undef XQFT_TRY
    return false;
}

CCallValues::CCallValues(CApiCall* call, uint8_t verbose)
{
    call->ListArguments(this, verbose);
}

void CCallValues::AddArgument(const char* name, SApiTypeBase* value, uint8_t hidden)
{
    // Arguments past the sixteenth are dropped, so Argument returns null for them. Hidden
    // arguments are kept like any other.
    if (m_count < kMax) {
        m_names[m_count] = name;
        m_values[m_count] = value;
        ++m_count;
    }
}

const SApiTypeBase* CCallValues::Argument(const char* name) const
{
    // A linear scan that skips null names. With duplicate names, the first one listed wins.
    for (int i = 0; i < m_count; ++i)
        if (m_names[i] && std::strcmp(m_names[i], name) == 0)
            return m_values[i];
    return nullptr;
}

std::string_view ShaderSourceText(CApiCall* call)
{
    auto* source = dynamic_cast<xqft::es2::CEs2_glShaderSource_v1*>(call);
    // Returns an empty view with a null data() for any call that is not this record.
    return source ? source->Source() : std::string_view();
}
