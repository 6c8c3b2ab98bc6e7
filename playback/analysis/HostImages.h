#pragma once
// What the analysis needs to reach a texture image on the host apart from the trace's own calls: a
// framebuffer of its own to attach the image to (ES 2.0's framebuffer objects, or ES 1.1's
// extension), the host name of a recorded texture, and the GL errors such work finds.
#include <GLES2/gl2.h>

#include <cstdint>

struct SImageFramebuffers
{
    void (*gen)(GLsizei, GLuint*) = nullptr;
    void (*bind)(GLenum, GLuint) = nullptr;
    void (*attach)(GLenum, GLenum, GLenum, GLuint, GLint) = nullptr;
    GLenum (*status)(GLenum) = nullptr;
    void (*remove)(GLsizei, const GLuint*) = nullptr;

    bool Complete() const { return gen && bind && attach && status && remove; }
};

// The framebuffer-object entry points of a context of `api` (kEsVersion1 or kEsVersion2).
SImageFramebuffers ImageFramebuffers(uint8_t api);

// The host name of a recorded texture: ES 2.0 maps names, ES 1.1 makes textures under their own.
GLuint HostTextureName(uint8_t api, uint32_t recorded);

// Reads every GL error flag, each reported as "WHAT FRAME: GL error 0x..", as the analysis reports
// the errors a pass leaves: true when there was one.
bool HostImageErrors(const char* what, uint32_t frame);

// While it lives, glClear(GL_COLOR_BUFFER_BIT) of the current context writes `colour` into every
// pixel of each channel (scissor test off, every channel written); the clear colour, colour mask and
// scissor test the context had are put back when it goes.
class CWholeColourClear
{
public:
    explicit CWholeColourClear(const GLfloat (&colour)[4]);
    ~CWholeColourClear();
    CWholeColourClear(const CWholeColourClear&) = delete;
    CWholeColourClear& operator=(const CWholeColourClear&) = delete;

private:
    GLfloat m_clear[4] = {};
    GLboolean m_mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    bool m_scissor = false;
};

// Clears the colours of the surface the current context draws into (framebuffer 0 bound) to zero,
// as playback makes a surface, and puts back the clear colour, colour mask and scissor test it
// changed: a surface no draw wrote holds that at a frame's start, whatever a pass left in it.
void ClearSurfaceColours();

// Gives the halves of the surface the current context of `api` draws into (SEs2Renderbuffer's bits)
// what a new surface holds: colours 0, depths 1, stencil values 0, whatever framebuffer is bound and
// whatever clear values, masks and scissor test the context has; those are put back.
void ClearSurfaceHalvesAsNew(uint8_t api, uint8_t halves);
