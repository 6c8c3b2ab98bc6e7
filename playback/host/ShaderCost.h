#pragma once
// What a shader costs the host at its first draw, whatever its source looks like: the host builds
// every component of every variable declared (an array indexed by a variable becomes code over all
// of its elements, a uniform array of structures a name for each member of each element), and its
// code generator takes time growing faster than the statements and branches of the code. A source
// of short statements and modest arrays, inside every limit of its text, still takes minutes and
// gigabytes there.
#include "ShaderPreprocess.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct SShaderCost
{
    double uniforms = 0;    // components of the uniforms, arrays and structures multiplied out
    double variables = 0;   // components of every other variable: globals, locals, varyings, attributes
    double indexed = 0;     // components of those variables reached through an index that is no constant,
                            // once for each such index (the host writes code over the whole array there)
    size_t statements = 0;  // ";" in function bodies
    size_t branches = 0;    // "if", "?" and indexes of those variables that are no constant, in function bodies
    size_t tokens = 0;      // in function bodies
    uint32_t line = 0;      // where a figure passed its limit (0: none did)
};

// The cost of `tokens` (a source with its macros expanded, its brackets checked to nest a few hundred
// deep at most: structures are read recursively), measured until a figure passes its figure in
// `limits`: then `line` says where and the figures stop there.
SShaderCost MeasureShader(const std::vector<SShaderToken>& tokens, const SShaderCost& limits);
