/*
 * Each family constructor reads the fields its payload starts with: the recorded error, and for
 * extension calls then the selector. These reads run before the derived record class reads its own
 * items. ListArguments adds the family's API tag and error holder after the base's description.
 */
#include "CallFamilies.h"
#include "CallInfo.h"
#include "record/Trace.h"

CGlesCall::CGlesCall(CTrace* trace, uint8_t apiKind) : CApiCall(trace)
{
    m_apiKind = apiKind;
    m_error.value = SGLErrorCode::Kept(trace->ReadValue<TGLError>());
}

void CGlesCall::ListArguments(CCallInfo* info, uint8_t verbose)
{
    CApiCall::ListArguments(info, verbose);
    info->SetApi(m_apiKind == kApiEs1 ? "ES1" : "ES2");
    info->SetError(&m_error);
}

CEglCall::CEglCall(CTrace* trace) : CApiCall(trace)
{
    m_apiKind = kApiEgl;
    m_error.value = SGLErrorCode::Kept(static_cast<uint32_t>(trace->ReadValue<TEGLintEnum>()));
}

bool CEglCall::RecordedSuccess() const
{
    constexpr uint16_t kEglSuccess = 0x3000;
    return m_error.value == kEglSuccess;
}

void CEglCall::ListArguments(CCallInfo* info, uint8_t verbose)
{
    CApiCall::ListArguments(info, verbose);
    info->SetApi("EGL");
    info->SetError(info->MakeHolder<TEGLintEnum>(int32_t(m_error.value)));
}

CExtCall::CExtCall(CTrace* trace) : CApiCall(trace)
{
    m_error.value = SGLErrorCode::Kept(trace->ReadValue<TGLError>());
    m_selector = trace->ReadValue<TGLubyte>();
    // Only selectors 1 and 2 give kind 5. Any other gives kind 0, and ListArguments then tags the
    // call "EGL".
    m_apiKind = (m_selector == kEsVersion1 || m_selector == kEsVersion2) ? kApiExt : kApiNone;
}

void CExtCall::ListArguments(CCallInfo* info, uint8_t verbose)
{
    CApiCall::ListArguments(info, verbose);
    // Any selector but 1 or 2, which also gave API kind 0 above, falls through to the "EGL" tag.
    info->SetApi(m_selector == kEsVersion1 ? "ES1" : m_selector == kEsVersion2 ? "ES2" : "EGL");
    info->SetError(&m_error);
}
