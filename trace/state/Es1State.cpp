#include "state/Es1State.h"
#include "state/GpuWrites.h"

#include <algorithm>
#include <iterator>
#include <utility>

SEs1State::SEs1State()
{
    for (uint32_t& depth : matrixStackDepth)
        depth = 1;
    for (auto& light : lightModelView)
        light[0] = light[1] = kEs1Identity;
    // Texture coordinates start at the GL default (0, 0, 0, 1).
    for (auto& tc : currentTexCoord) {
        tc[0] = tc[1] = tc[2] = 0.0f;
        tc[3] = 1.0f;
    }
    // Dithering and multisampling start enabled, every other switch disabled.
    capabilities[Es1TableIndex(kEs1Capabilities, gltoken::DITHER)] = 1;
    capabilities[Es1TableIndex(kEs1Capabilities, gltoken::MULTISAMPLE)] = 1;
    // Every light has GL's defaults; light 0 alone is white (diffuse and specular).
    static const float light[10][4] = {
        {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 0}, {0, 0, -1, 0},
        {0, 0, 0, 0}, {180, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
    };
    for (int l = 0; l < 8; ++l)
        for (int p = 0; p < 10; ++p)
            for (int i = 0; i < 4; ++i)
                lights[l][p][i] = light[p][i];
    for (int i = 0; i < 4; ++i)
        lights[0][1][i] = lights[0][2][i] = 1.0f;
    // The texture environment of every unit: modulate, with the combiner's sources and operands
    // as GL starts them (texture, previous, constant; colour, colour, alpha), scales 1.
    constexpr uint32_t kSrcColor = 0x0300, kSrcAlpha = 0x0302;
    static const uint32_t env[15] = {
        gltoken::MODULATE, gltoken::MODULATE, gltoken::MODULATE,                  // mode, combine RGB, alpha
        gltoken::TEXTURE,  gltoken::PREVIOUS, gltoken::CONSTANT,                  // RGB sources
        gltoken::TEXTURE,  gltoken::PREVIOUS, gltoken::CONSTANT,                  // alpha sources
        kSrcColor,         kSrcColor,         kSrcAlpha,                          // RGB operands
        kSrcAlpha,         kSrcAlpha,         kSrcAlpha,                          // alpha operands
    };
    for (int u = 0; u < kEs1Units; ++u) {
        std::copy(std::begin(env), std::end(env), texEnv[u]);
        texEnvScale[u][0] = texEnvScale[u][1] = 1.0f;
    }
}

SEs1VertexArray::SEs1VertexArray()
{
    for (SEs1ClientArray& array : texCoord)
        array = SEs1ClientArray{0, 4, gltoken::FLOAT, 0, 0};
}

bool TakeSurfaceImage(SEs1State& s, STexImage image, uint32_t frame)
{
    const uint32_t unit = s.activeTexture - gltoken::TEXTURE0;
    if (unit >= uint32_t(kEs1Units))
        return false;
    s.textureImageStamp = frame;
    image.texture = s.texture2DBinding[unit];
    image.level = 0;
    STexImage& slot = s.textures[image.texture][0];
    image.minFilter = slot.minFilter;
    image.magFilter = slot.magFilter;
    image.wrapS = slot.wrapS;
    image.wrapT = slot.wrapT;
    image.generateMipmap = slot.generateMipmap;
    image.mipmapsGenerated = slot.mipmapsGenerated && !slot.generateMipmap ? kMipmapsStale : 0;
    if (IGpuWriteListener* l = GpuWriteListener())
        l->GpuWritesUnseen(image.texture);  // the pbuffer's draws write it from now on
    slot = std::move(image);
    return true;
}
