#pragma once
// Puts an image back on the surface the current context draws into: the highlight draws over the
// frame's own first pass, and the restore before it may have played earlier frames into the surface
// (a start rebuilt by replay) or cleared it; a kept start's surface colours go up so too. ES 2.0 has
// no pixel writes, so the image goes up as a texture drawn over the whole surface; every value of
// the application's the draw uses is put back.
#include <cstdint>

// `rgba`: width x height pixels, bottom row first, as the read-back holds them. False, nothing
// changed, when the current context is no ES 2.0 one, its draw surface is of another size or no
// texture unit is free for the image.
bool PaintSurfaceImage(const uint8_t* rgba, uint32_t width, uint32_t height);
// The same on an ES 1.1 context too, whose surface is drawn by an ES 2.0 context made for it (false
// when none fits the surface): a kept start's surface colours.
bool PaintSurfaceImageOfEitherApi(const uint8_t* rgba, uint32_t width, uint32_t height);
