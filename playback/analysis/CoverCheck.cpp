/*
 * Checks whether draws cover whole texture images. Fill clears the level-0 image of each listed
 * draw to a marker colour through a temporary framebuffer. It then reads the image back with a
 * one-pixel border, to confirm the host image is the recorded size, and keeps the marker as the
 * image stores it. CoveredAfter, run after a draw call, reads each image of that call again and
 * fails if any pixel still holds the marker. Fill must come first, and m_pixels is scratch shared
 * by every read-back.
 */
#include "CoverCheck.h"
#include "HostImages.h"

#include "apicall/EsVersion.h"
#include "host/HostReadBack.h"
#include "host/HostTables.h"

#include <algorithm>
#include <cstring>

namespace {

// Recorded images wider or taller than this make Fill fail, which also bounds the read-back
// buffer.
constexpr int32_t kLargestSide = 16384;
constexpr const char* kWhat = "Marker check of frame";
// What a read-back holds where the host wrote nothing: a read past the host image's edge leaves it.
constexpr uint8_t kUnread[4] = {0x5a, 0xc3, 0x96, 0x3c};

// ES 1 textures are looked up by level alone, ES 2 by level and then face; null where any step is
// missing.
const STexImage* ImageOf(const SCoverDraw& d, const SEs1State& es1, const SEs2State& es2)
{
    if (d.api == kEsVersion1) {
        const auto* levels = std::as_const(es1.textures).Get(d.texture);
        return levels ? levels->Get(uint32_t(d.level)) : nullptr;
    }
    const auto* levels = std::as_const(es2.textures).Get(d.texture);
    const auto* faces = levels ? levels->Get(uint32_t(d.level)) : nullptr;
    return faces ? faces->Get(d.face) : nullptr;
}

} // namespace

template <class Fn>
bool CCoverCheck::OnImage(const SImage& image, Fn&& fn)
{
    // Returns false without running fn when the API's framebuffer functions are incomplete, the
    // texture has no host name, or the attachment is not complete.
    const SImageFramebuffers fbo = ImageFramebuffers(image.draw.api);
    const GLuint host = HostTextureName(image.draw.api, image.draw.texture);
    if (!fbo.Complete() || host == 0)
        return false;
    SEs2Host& gl = *SEs2Host::Instance();
    GLint bound = 0;
    XQF_HOST(gl, glGetIntegerv)(GL_FRAMEBUFFER_BINDING, &bound);
    GLuint own = 0;
    fbo.gen(1, &own);
    fbo.bind(GL_FRAMEBUFFER, own);
    fbo.attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, image.target, host, 0);
    const bool complete = fbo.status(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete)
        fn();
    // The previous framebuffer binding is put back before the temporary framebuffer is deleted,
    // whether or not fn ran.
    fbo.bind(GL_FRAMEBUFFER, GLuint(bound));
    fbo.remove(1, &own);
    return complete;
}

bool CCoverCheck::ReadWhole(const SImage& image)
{
    SEs2Host& gl = *SEs2Host::Instance();
    // Each side grows by one for the border: a 4 by 3 image reads 5 by 4 = 20 pixels, 80 bytes,
    // each preset to kUnread.
    const size_t rowPixels = size_t(image.width) + 1, pixels = rowPixels * (size_t(image.height) + 1);
    m_pixels.resize(pixels * 4);
    for (size_t i = 0; i < pixels; ++i)
        std::memcpy(&m_pixels[4 * i], kUnread, 4);
    bool read = false;
    const bool attached = OnImage(image, [&] {
        read = ReadHostRgba(gl, 0, 0, image.width + 1, image.height + 1, m_pixels.data(), m_pixels.size());
    });
    if (!attached || !read)
        return false;
    // A pixel of the border read means a host image larger than recorded, one of the image left
    // unread a smaller one: a marker could then be left where the check does not look.
    for (size_t y = 0; y <= size_t(image.height); ++y)
        for (size_t x = 0; x <= size_t(image.width); ++x) {
            // The border is the extra last column and last row; only those may still hold kUnread.
            const bool border = x == size_t(image.width) || y == size_t(image.height);
            if ((std::memcmp(&m_pixels[4 * (y * rowPixels + x)], kUnread, 4) == 0) != border)
                return false;
        }
    return true;
}

bool CCoverCheck::Fill(const std::vector<SCoverDraw>& draws, const SEs1State& es1, const SEs2State& es2,
                       uint32_t frame)
{
    m_images.clear();
    if (draws.empty() || HostImageErrors(kWhat, frame))
        return false;
    SEs2Host& gl = *SEs2Host::Instance();
    // A dithered clear stores the marker as different values across the image: one marker value is
    // then not what every pixel left holds.
    const bool dither = XQF_HOST(gl, glIsEnabled)(GL_DITHER) == GL_TRUE;
    XQF_HOST(gl, glDisable)(GL_DITHER);
    bool filled = true;
    {
        const CWholeColourClear clearing(kMarker);
        for (const SCoverDraw& d : draws) {
            const STexImage* recorded = ImageOf(d, es1, es2);
            // Framebuffer objects take level 0 alone.
            if (!recorded || d.level != 0 || recorded->width <= 0 || recorded->height <= 0 ||
                recorded->width > kLargestSide || recorded->height > kLargestSide) {
                filled = false;
                break;
            }
            // An ES 2 image uses its recorded target when nonzero; ES 1 images always use
            // GL_TEXTURE_2D.
            SImage image{d, d.api == kEsVersion2 && recorded->target ? recorded->target : GLenum(GL_TEXTURE_2D),
                         recorded->width, recorded->height, {}};
            filled = OnImage(image, [&] { XQF_HOST(gl, glClear)(GL_COLOR_BUFFER_BIT); }) && ReadWhole(image);
            // The marker as the image stores it, the same in every pixel.
            if (filled)
                std::memcpy(image.marker, m_pixels.data(), 4);
            // Rows include the border pixel, so row y starts at y times (width + 1) times 4 bytes.
            const size_t rowBytes = (size_t(image.width) + 1) * 4;
            for (int32_t y = 0; filled && y < image.height; ++y)
                for (int32_t x = 0; filled && x < image.width; ++x)
                    filled = std::memcmp(&m_pixels[y * rowBytes + 4 * size_t(x)], image.marker, 4) == 0;
            if (!filled)
                break;
            // Only images that passed are kept; on a failure the loop stops and Fill returns
            // false.
            m_images.push_back(image);
        }
    }
    if (dither)
        XQF_HOST(gl, glEnable)(GL_DITHER);
    // Errors are checked again after dithering is restored, so a late host error also fails the
    // fill.
    return !HostImageErrors(kWhat, frame) && filled;
}

uint32_t CCoverCheck::LastCall() const
{
    uint32_t last = 0;
    // Zero when no images were filled.
    for (const SImage& image : m_images)
        last = std::max(last, image.draw.call);
    return last;
}

bool CCoverCheck::CoveredAfter(uint32_t call, uint32_t frame)
{
    for (const SImage& image : m_images) {
        // Images of other calls are skipped; with none for this call the result is true.
        if (image.draw.call != call)
            continue;
        if (!ReadWhole(image) || HostImageErrors(kWhat, frame))
            return false;
        const size_t rowBytes = (size_t(image.width) + 1) * 4;
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width; ++x)
                if (std::memcmp(&m_pixels[y * rowBytes + 4 * size_t(x)], image.marker, 4) == 0)
                    return false;
    }
    return true;
}
