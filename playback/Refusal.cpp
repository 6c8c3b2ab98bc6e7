/*
 * Turns a refused call, a host failure or a warning into one diagnostic line that starts with the
 * call's trace number and function. Refuse and its two wrappers print an ERROR line ending "the
 * call is not played" and return EEnd::Fail. CallFailed and WarnCall share Say, which formats the
 * reason for PlaybackError or PlaybackWarning.
 */
#include "Refusal.h"

#include "Diagnostics.h"
#include "host/ShaderSourceCheck.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {
// "call 1234 glTexImage2D", or the function alone for a call outside a trace.
std::string Who(const SRefusedCall& call)
{
    // A number of 0 adds no "call N" prefix, so the line starts at the function; a null function
    // prints as "?".
    std::string who = call.number ? "call " + std::to_string(call.number) + " " : std::string();
    return who + (call.function ? call.function : "?");
}

std::string Formatted(const char* format, va_list args)
{
    char text[512];
    // vsnprintf cuts a longer reason to 511 characters and still ends it with a terminator.
    vsnprintf(text, sizeof text, format, args);
    return text;
}

// "WHO: REASON" through PlaybackError or PlaybackWarning.
void Say(void (*report)(const char*, ...), const SRefusedCall& call, const char* reason, va_list args)
{
    report("%s: %s\n", Who(call).c_str(), Formatted(reason, args).c_str());
}
} // namespace

EEnd Refuse(SRefusedCall call, const char* argument, const char* reason, ...)
{
    va_list args;
    va_start(args, reason);
    const std::string why = Formatted(reason, args);
    va_end(args);
    if (argument)
        PlaybackError("%s: %s: %s; the call is not played\n", Who(call).c_str(), argument, why.c_str());
    else
        PlaybackError("%s: %s; the call is not played\n", Who(call).c_str(), why.c_str());
    return EEnd::Fail;
}

void CallFailed(SRefusedCall call, const char* reason, ...)
{
    va_list args;
    va_start(args, reason);
    Say(&PlaybackError, call, reason, args);
    va_end(args);
}

void WarnCall(SRefusedCall call, const char* reason, ...)
{
    va_list args;
    va_start(args, reason);
    Say(&PlaybackWarning, call, reason, args);
    va_end(args);
}

EEnd RefuseShort(SRefusedCall call, const char* argument, uint64_t held, uint64_t needed, const char* unit)
{
    return Refuse(call, argument, "holds %llu %s of the %llu the host reads", static_cast<unsigned long long>(held),
                  unit, static_cast<unsigned long long>(needed));
}

EEnd RefuseWithoutData(SRefusedCall call, const char* argument)
{
    return Refuse(call, argument, "was recorded without its data");
}

bool ShaderSourceAllowed(const SRefusedCall& call, uint32_t shader, std::string_view source)
{
    const std::string why = ShaderSourceRefusal(source);
    // ShaderSourceRefusal returns an empty reason when the source may go to the host compiler; any
    // other text becomes the refusal's wording.
    if (why.empty())
        return true;
    Refuse(call, nullptr, "shader %u: the source is not handed to the host compiler: %s", shader, why.c_str());
    return false;
}
