#pragma once
// Which values an internal format of a texture or renderbuffer holds: depth, stencil, or both (a
// packed format). Unsized, sized and extension formats alike.
#include <algorithm>
#include <cstdint>
#include <iterator>

namespace depthstencil {
inline constexpr uint32_t kDepth[] = {0x1902, 0x81A5, 0x81A6, 0x81A7, 0x8CAC};  // depth components
inline constexpr uint32_t kStencil[] = {0x1901, 0x8D46, 0x8D47, 0x8D48};        // stencil indices
inline constexpr uint32_t kBoth[] = {0x84F9, 0x88F0, 0x8CAD};                   // packed depth and stencil

template <size_t N>
bool In(const uint32_t (&formats)[N], uint32_t format)
{
    return std::find(std::begin(formats), std::end(formats), format) != std::end(formats);
}
}  // namespace depthstencil

inline bool FormatHoldsDepth(uint32_t format)
{
    return depthstencil::In(depthstencil::kDepth, format) || depthstencil::In(depthstencil::kBoth, format);
}

inline bool FormatHoldsStencil(uint32_t format)
{
    return depthstencil::In(depthstencil::kStencil, format) || depthstencil::In(depthstencil::kBoth, format);
}
