#pragma once
// The check every shader source from a trace passes before a compiler sees it. The host's compiler
// recurses once per operand of an expression and once per bracket, expands macros without a bound
// and builds the whole of a declared array: a hostile source takes the process's stack, memory or
// minutes. The limits are far above what applications write (see the .cpp); a source past one is
// not compiled.
#include "ShaderPreprocess.h"

#include <cstdint>
#include <string>
#include <string_view>

// Why the source is not to be compiled (one phrase, with its line); empty when it may be.
std::string ShaderSourceRefusal(std::string_view source);

// The limits the check expands a source's macros under: a source it passes expands under them.
CShaderPreprocessor::SLimits ShaderCheckLimits();
