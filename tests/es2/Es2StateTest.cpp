// The ES 2.0 state effects as a table of (call sequence, expected fields): the edge cases of
// fixed state, units, buffers, framebuffers, shaders, programs, attributes, uniforms and textures,
// and the mended faults (units past 32, sub-images beyond their image or with row alignment,
// images with fewer captured bytes than their size, buffer ranges past their buffer, uniform
// arrays). Bad inputs of the same kind are in Es2StateHostileTest.
#include "Es2StateCalls.h"
#include "state/PixelsUntracked.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace es2test;
using namespace es2calls;

namespace {

// One row of the table below: the sequence is applied to a fresh SEs2State, and the check then
// reads the resulting fields together with one result per call, where true means that call changed
// the state.
struct SStateCase
{
    // Readable case description; the suite's name generator passes it through CaseName to form the
    // gtest parameter name, so two rows must not reduce to the same name.
    const char* what;
    std::vector<SCall> calls;
    // Passed to Apply as its third argument. Only the rows that test calls recorded without their
    // captured bytes set it to false.
    bool data;
    // A plain function pointer, so each row's lambda must capture nothing. The vector has one
    // entry per call, indexed like calls, which is why checks can name a step by its position.
    void (*check)(const SEs2State& s, const std::vector<bool>& results);
};

// Walks three nested tables in turn: texture name, then mip level, then face index. It stops with
// null at the first table that lacks the key, so a check can ASSERT_NE on the result before it
// dereferences anything.
const STexImage* Image(const SEs2State& s, uint32_t texture, uint32_t level, uint32_t face)
{
    const auto* levels = s.textures.Get(texture);
    const auto* faces = levels ? levels->Get(level) : nullptr;
    return faces ? faces->Get(face) : nullptr;
}

// Copies the image's held bytes into a vector so that whole images compare with EXPECT_EQ. Only
// capturedSize bytes are read, not size, so an image claiming more than was captured compares by
// what it actually holds.
std::vector<uint8_t> Bytes(const STexImage& image)
{
    const SharedBytes bytes = image.data.Joined(image.capturedSize);
    // A null join (no bytes held at all) becomes an empty vector, so "holds nothing" and "holds
    // zero bytes" compare the same.
    return bytes ? std::vector<uint8_t>(bytes.get(), bytes.get() + image.capturedSize) : std::vector<uint8_t>();
}

// Each row runs independently through SequenceGivesFields. Result indices in a check count every
// call of its own sequence, binds included.
const SStateCase kCases[] = {
    {"capabilities: a cap outside the table changes nothing",
     {W(kEnable, {0x0BE2}), W(kEnable, {0x1234}), W(kDisable, {0x0BD0})},
     true,
     [](const SEs2State& s, const auto&) {
         // The first enable lands in slot 0. The unknown cap 0x1234 and the disable of a cap that
         // was never enabled leave their slots untouched.
         EXPECT_EQ(s.capabilities[0], 1);
         EXPECT_EQ(s.capabilities[3], 0);
         // Across nine slots exactly one is set, which proves the cap outside the table wrote into
         // no slot.
         EXPECT_EQ(std::count(s.capabilities, s.capabilities + 9, 1), 1);
     }},
    {"blend, depth, stencil, masks and boxes",
     {W(kBlendFunc, {0x302, 0x303}),
      W(kBlendEquationSeparate, {0x800A, 0x800B}),
      W(kDepthFunc, {0x203}),
      W(kDepthMask, {0}),
      W(kColorMask, {1, 0, 1, 0}),
      W(kViewport, {1, 2, 3, 4}),
      W(kScissor, {5, 6, 7, 8}),
      W(kStencilFunc, {0x202, 7, 0xFF}),
      W(kStencilMask, {0x0F}),
      W(kPixelStorei, {0x0CF5, 1}),
      W(kHint, {0x8192, 0x1102}),
      W(kHint, {0x8B8B, 0x1101}),
      {kClearColor, SPayload().F(0.25f).F(0.5f).F(0.75f).F(1)}},
     true,
     [](const SEs2State& s, const auto&) {
         EXPECT_EQ(s.blendSrcRgb, 0x302u);
         // A single blend-function call fills the source and destination factors for both RGB and
         // alpha, so the alpha fields hold the same values as the RGB ones.
         EXPECT_EQ(s.blendSrcAlpha, 0x302u);
         EXPECT_EQ(s.blendDstAlpha, 0x303u);
         EXPECT_EQ(s.blendEquationAlpha, 0x800Bu);
         EXPECT_EQ(s.depthFunc, 0x203u);
         EXPECT_EQ(s.depthMask, 0);
         EXPECT_EQ(s.colorMask[1], 0);
         // Viewport values are kept in argument order, so slot 3 holds the fourth argument, 4.
         EXPECT_EQ(s.viewport[3], 4);
         EXPECT_EQ(s.scissorBox[0], 5);
         EXPECT_EQ(s.stencilRef[1], 7);
         EXPECT_EQ(s.stencilWriteMask[0], 0x0Fu);
         EXPECT_EQ(s.unpackAlignment, 1);
         // Of the two hints only the first target is kept as generateMipmapHint. The second hint,
         // with another value, leaves the field at 0x1102.
         EXPECT_EQ(s.generateMipmapHint, 0x1102u);
         EXPECT_EQ(s.clearColor[2], 0.75f);
     }},
    {"separate stencil: front and back, back only, front only",
     {W(kStencilOpSeparate, {0x408, 0x1E01, 0x1E02, 0x1E03}), W(kStencilOpSeparate, {0x405, 0x150A, 0x1E00, 0x1E00}),
      W(kStencilFuncSeparate, {0x404, 0x201, 3, 1}), W(kStencilMaskSeparate, {0x999, 5})},
     true,
     [](const SEs2State& s, const auto&) {
         // The first stencil-op call, for front and back, set front's fail op. The second call,
         // back only, changed slot 1 and left slot 0 alone.
         EXPECT_EQ(s.stencilFail[0], 0x1E01u);
         EXPECT_EQ(s.stencilFail[1], 0x150Au);
         EXPECT_EQ(s.stencilPassDepthPass[0], 0x1E03u);
         EXPECT_EQ(s.stencilFunc[0], 0x201u);
         // The func call, front only, wrote slot 0, so the back face keeps its initial function
         // 0x207.
         EXPECT_EQ(s.stencilFunc[1], 0x207u);
         // The mask call names a face value outside the three face choices, so it is dropped and
         // the front write mask stays all ones.
         EXPECT_EQ(s.stencilWriteMask[0], 0xFFFFFFFFu);
     }},
    {"active texture widens the unit count to the highest unit",
     {W(kActiveTexture, {kTex0 + 2}), W(kActiveTexture, {kTex0 + 1})},
     true,
     [](const SEs2State& s, const auto&) { EXPECT_EQ(s.textureUnitCount, 3u); }},
    {"deleting a texture bound on unit 2 clears that binding and drops its images",
     {W(kActiveTexture, {kTex0 + 2}),
      W(kBindTexture, {kTexture2D, 7}),
      {kDeleteTextures, SPayload().U32(1).Array(0x10, {7})}},
     true,
     [](const SEs2State& s, const auto& r) {
         EXPECT_EQ(s.texture2DBinding[2], 0u);
         EXPECT_FALSE(s.textures.Contains(7));
         // The delete reports a change because it cleared unit 2's binding and removed texture 7's
         // images.
         EXPECT_TRUE(r[2]);
     }},
    {"units from 32 on: no binding, no wider unit count, deletes stay inside the slots",
     {W(kActiveTexture, {kTex0 + 1000}),
      W(kBindTexture, {kTexture2D, 7}),
      {kDeleteTextures, SPayload().U32(1).Array(0x10, {7})}},
     true,
     [](const SEs2State& s, const auto& r) {
         // The active-texture value is stored as given even 1000 units past the first, while the
         // unit count stays 1 because no binding slot exists for that unit.
         EXPECT_EQ(s.activeTexture, kTex0 + 1000);
         EXPECT_EQ(s.textureUnitCount, 1u);
         // The bind on a unit past the slots writes nothing, so texture 7 is never created and the
         // later delete has nothing to remove.
         EXPECT_FALSE(r[1]);
         EXPECT_FALSE(s.textures.Contains(7));
     }},
    {"framebuffer 0: binding or an untracked attachment point adds no entry, an attachment creates it",
     {W(kBindFramebuffer, {0x8D40, 0}), W(kFramebufferRenderbuffer, {0x8D40, 0x8CE1, 0x8D41, 2}),
      W(kFramebufferTexture2D, {0x8D40, 0x8D00, kTexture2D, 9, 3})},
     true,
     [](const SEs2State& s, const auto&) {
         // Binding framebuffer 0 and attaching a renderbuffer to the untracked point both leave
         // the table empty. Only the texture attachment creates the entry for framebuffer 0.
         ASSERT_EQ(s.framebuffers.Count(), 1);
         const SEs2Framebuffer& f = *s.framebuffers.Get(0);
         // Level 3 is the attachment call's last argument. The colour attachment, never set, keeps
         // its default level 0.
         EXPECT_EQ(f.depth.level, 3u);
         EXPECT_EQ(f.depth.name, 9u);
         EXPECT_EQ(f.color.level, 0u);
     }},
    {"a cube face attachment keeps its face under a later 2D attachment",
     {W(kBindFramebuffer, {0x8D40, 4}), W(kFramebufferTexture2D, {0x8D40, 0x8CE0, 0x8515, 9, 0}),
      W(kFramebufferTexture2D, {0x8D40, 0x8CE0, kTexture2D, 10, 1}),
      W(kFramebufferRenderbuffer, {0x8D40, 0x8D20, 0x8D41, 3})},
     true,
     [](const SEs2State& s, const auto&) {
         const SEs2Framebuffer& f = *s.framebuffers.Get(4);
         // Binding framebuffer 4 counts it as bound once.
         EXPECT_EQ(f.bound, 1u);
         // The later 2D attachment replaces the name (10) but keeps the cube-face target from the
         // first attachment, as the case name states.
         EXPECT_EQ(f.color.target, 0x8515u);
         EXPECT_EQ(f.color.name, 10u);
         // The renderbuffer attachment records its renderbuffer target as the attachment type.
         EXPECT_EQ(f.stencil.type, 0x8D41u);
     }},
    {"deleting the bound framebuffer unbinds it; deleting another keeps the binding",
     {W(kBindFramebuffer, {0x8D40, 4}),
      W(kFramebufferRenderbuffer, {0x8D40, 0x8CE0, 0x8D41, 2}),
      {kDeleteFramebuffers, SPayload().U32(1).Array(0x10, {7})},
      W(kBindFramebuffer, {0x8D40, 5}),
      W(kFramebufferRenderbuffer, {0x8D40, 0x8CE0, 0x8D41, 3}),
      {kDeleteFramebuffers, SPayload().U32(1).Array(0x10, {5})}},
     true,
     [](const SEs2State& s, const auto&) {
         // Deleting 5 while it was bound resets the binding to 0 and removes its entry. Deleting
         // 7, which was never created, leaves framebuffer 4 as it was.
         EXPECT_EQ(s.framebufferBinding, 0u);
         EXPECT_FALSE(s.framebuffers.Contains(5));
         EXPECT_TRUE(s.framebuffers.Contains(4));
     }},
    {"deleting a framebuffer that is not bound keeps the binding",
     {W(kBindFramebuffer, {0x8D40, 4}), {kDeleteFramebuffers, SPayload().U32(2).Array(0x10, {7, 8})}},
     true,
     [](const SEs2State& s, const auto&) { EXPECT_EQ(s.framebufferBinding, 4u); }},
    {"renderbuffers: generated, bound, stored, deleted with their binding",
     {{kGenRenderbuffers, SPayload().U32(2).Array(0x10, {5, 6})},
      W(kBindRenderbuffer, {0x8D41, 5}),
      W(kRenderbufferStorage, {0x8D41, 0x81A5, 64, 32}),
      {kDeleteRenderbuffers, SPayload().U32(1).Array(0x10, {6})}},
     true,
     [](const SEs2State& s, const auto&) {
         // Two names were generated and one deleted, leaving one entry. Storage went to 5, the
         // name bound when it was set, so its width and format are the storage call's.
         EXPECT_EQ(s.renderbuffers.Count(), 1);
         EXPECT_EQ(s.renderbuffers.Get(5)->width, 64u);
         EXPECT_EQ(s.renderbuffers.Get(5)->internalFormat, 0x81A5u);
         EXPECT_EQ(s.renderbufferBinding, 5u);
     }},
    {"a texture deleted while bound framebuffer 6 holds it leaves 6; unbound 4 and 5 keep it under one orphan key",
     {W(kBindFramebuffer, {0x8D40, 4}), W(kFramebufferTexture2D, {0x8D40, 0x8CE0, kTexture2D, 7, 0}),
      W(kBindFramebuffer, {0x8D40, 5}), W(kFramebufferTexture2D, {0x8D40, 0x8CE0, kTexture2D, 7, 0}),
      W(kFramebufferTexture2D, {0x8D40, 0x8D00, kTexture2D, 7, 0}),
      W(kBindFramebuffer, {0x8D40, 6}), W(kFramebufferTexture2D, {0x8D40, 0x8D00, kTexture2D, 7, 0}),
      {kDeleteTextures, SPayload().U32(1).Array(0x10, {7})}},
     true,
     [](const SEs2State& s, const auto&) {
         // Framebuffer 6 is bound when texture 7 is deleted, so its depth attachment is cleared to
         // no type and no name.
         EXPECT_EQ(s.framebuffers.Get(6)->depth.type, 0u);
         EXPECT_EQ(s.framebuffers.Get(6)->depth.name, 0u);
         // Unbound framebuffers 4 and 5 do not lose their attachments. All three of their
         // attachments holding 7 are renamed to one shared orphan key, the value
         // objects::kOrphanKeys.
         for (const SEs2Attachment& a :
              {s.framebuffers.Get(4)->color, s.framebuffers.Get(5)->color, s.framebuffers.Get(5)->depth})
             EXPECT_EQ(a.name, objects::kOrphanKeys);
         // The texture table moves 7's images under the orphan key, and name 7 is free again.
         EXPECT_TRUE(s.textures.Contains(objects::kOrphanKeys));
         EXPECT_FALSE(s.textures.Contains(7));
     }},
    {"an orphan texture goes once the last attachment holding it does",
     {W(kBindFramebuffer, {0x8D40, 4}), W(kFramebufferTexture2D, {0x8D40, 0x8CE0, kTexture2D, 7, 0}),
      W(kBindFramebuffer, {0x8D40, 5}), W(kFramebufferTexture2D, {0x8D40, 0x8CE0, kTexture2D, 7, 0}),
      W(kBindFramebuffer, {0x8D40, 0}), {kDeleteTextures, SPayload().U32(1).Array(0x10, {7})},
      W(kBindFramebuffer, {0x8D40, 4}), W(kFramebufferTexture2D, {0x8D40, 0x8CE0, kTexture2D, 8, 0}),
      {kDeleteFramebuffers, SPayload().U32(1).Array(0x10, {5})}},
     true,
     [](const SEs2State& s, const auto&) {
         // After texture 7 goes, framebuffer 4 is reattached to 8 and framebuffer 5 is deleted. No
         // attachment names the orphan any more, so its images are dropped.
         EXPECT_EQ(s.framebuffers.Get(4)->color.name, 8u);
         EXPECT_FALSE(s.textures.Contains(objects::kOrphanKeys));
     }},
    {"a renderbuffer deleted while an unbound framebuffer holds it keeps its storage; its name is free",
     {{kGenRenderbuffers, SPayload().U32(1).Array(0x10, {2})}, W(kBindRenderbuffer, {0x8D41, 2}),
      W(kRenderbufferStorage, {0x8D41, 0x81A5, 64, 32}), W(kBindFramebuffer, {0x8D40, 4}),
      W(kFramebufferRenderbuffer, {0x8D40, 0x8D00, 0x8D41, 2}), W(kBindFramebuffer, {0x8D40, 0}),
      {kDeleteRenderbuffers, SPayload().U32(1).Array(0x10, {2})},
      {kGenRenderbuffers, SPayload().U32(1).Array(0x10, {2})}, W(kBindRenderbuffer, {0x8D41, 2}),
      W(kRenderbufferStorage, {0x8D41, 0x8D48, 8, 8})},
     true,
     [](const SEs2State& s, const auto&) {
         // The unbound framebuffer's depth attachment now names the orphan key, and the old 64
         // wide storage lives there. The regenerated name 2 holds the new 8 by 8 storage.
         EXPECT_EQ(s.framebuffers.Get(4)->depth.name, objects::kOrphanKeys);
         EXPECT_EQ(s.renderbuffers.Get(objects::kOrphanKeys)->width, 64u);
         EXPECT_EQ(s.renderbuffers.Get(2)->width, 8u);
     }},
    {"an attached shader deleted is kept pending until detached",
     {Ret(kCreateShader, 3, {0x8B31}), W(kAttachShader, {1, 3}), W(kDeleteShader, {3})},
     true,
     [](const SEs2State& s, const auto&) {
         // The shader deleted while attached stays in the table, flagged pending. Program 1 still
         // names it as its vertex shader, the kind its create argument gave it.
         ASSERT_TRUE(s.shaders.Contains(3));
         EXPECT_EQ(s.shaders.Get(3)->deletePending, 1);
         EXPECT_EQ(s.programs.Get(1)->vertexShader, 3u);
     }},
    {"detaching a delete-pending shader removes it",
     {Ret(kCreateShader, 3, {0x8B30}), W(kAttachShader, {1, 3}), W(kDeleteShader, {3}), W(kDetachShader, {1, 3})},
     true,
     [](const SEs2State& s, const auto&) {
         // Detaching removes the pending shader at once, and the program's fragment slot returns
         // to 0.
         EXPECT_FALSE(s.shaders.Contains(3));
         EXPECT_EQ(s.programs.Get(1)->fragmentShader, 0u);
     }},
    // Shader 3 (vertex) in programs 1 and 2, shader 4 (fragment) in program 2 only.
    {"a shared shader deleted and detached from one program lives on in the other",
     {Ret(kCreateShader, 3, {0x8B31}), W(kAttachShader, {1, 3}), W(kAttachShader, {2, 3}), W(kAttachShader, {2, 3}),
      W(kDeleteShader, {3}), W(kDetachShader, {1, 3}), W(kDetachShader, {1, 3})},
     true,
     [](const SEs2State& s, const auto&) {
         // The second attach to program 2 did not raise the count, and the second detach from
         // program 1 did not lower it twice, so one attachment remains and the shader survives.
         ASSERT_TRUE(s.shaders.Contains(3)) << "program 2 still holds it, though attached to it twice";
         EXPECT_EQ(s.shaders.Get(3)->attached, 1u);
         // Only program 1's slot was cleared by the detach. Program 2 keeps naming shader 3.
         EXPECT_EQ(s.programs.Get(2)->vertexShader, 3u);
         EXPECT_EQ(s.programs.Get(1)->vertexShader, 0u);
     }},
    {"a delete-pending shader goes with the last program holding it; a program deleted in use keeps its own",
     {Ret(kCreateShader, 3, {0x8B31}), Ret(kCreateShader, 4, {0x8B30}), W(kAttachShader, {1, 3}),
      W(kAttachShader, {2, 3}), W(kAttachShader, {2, 4}), W(kDeleteShader, {3}), W(kDeleteShader, {4}),
      W(kDeleteProgram, {1}), W(kUseProgram, {2}), W(kDeleteProgram, {2})},
     true,
     [](const SEs2State& s, const auto&) {
         // Deleting program 1, which was not in use, released its hold on shader 3. Deleting
         // program 2 while it was in use keeps its holds, so shader 3 has one attachment left and
         // shader 4 stays.
         ASSERT_TRUE(s.shaders.Contains(3)) << "held by program 2, deleted but in use";
         EXPECT_EQ(s.shaders.Get(3)->attached, 1u);
         EXPECT_TRUE(s.shaders.Contains(4));
         // The flag records that the program in use was deleted. It clears again when another
         // program is used.
         EXPECT_EQ(s.deleteUsedProgram, 1);
     }},
    {"a program deleted in use lets its shaders go once another is used",
     {Ret(kCreateShader, 3, {0x8B31}), Ret(kCreateShader, 4, {0x8B30}), Ret(kCreateShader, 5, {0x8B31}),
      W(kAttachShader, {1, 3}), W(kUseProgram, {1}), W(kAttachShader, {1, 4}), W(kAttachShader, {2, 5}),
      W(kDeleteShader, {3}), W(kDeleteShader, {4}), W(kDeleteShader, {5}), W(kDeleteProgram, {1}),
      W(kUseProgram, {0}), W(kDeleteProgram, {2})},
     true,
     [](const SEs2State& s, const auto&) {
         // Using program 0 finishes the delete of program 1, and both of its shaders go with it,
         // including shader 4, which was attached after program 1 became current.
         EXPECT_FALSE(s.shaders.Contains(3));
         EXPECT_FALSE(s.shaders.Contains(4)) << "attached after the program was made current";
         // Program 2 was deleted while not in use, so its pending shader 5 goes immediately.
         EXPECT_FALSE(s.shaders.Contains(5)) << "its program deleted while not in use";
         EXPECT_EQ(s.deleteUsedProgram, 0);
     }},
    {"shader source joins the recorded strings; compile marks the shader",
     {Ret(kCreateShader, 3, {0x8B31}),
      {kShaderSource,
       SPayload().U32(3).U32(2).Ptr(0x10).U32(2).String(0x20, "void ").String(0x30, "main(){}").Array(0, {})},
      W(kCompileShader, {3}),
      {kShaderSource, SPayload().U32(4).U32(0).Ptr(0x10).U32(1).String(0x20, "x").Array(0, {})}},
     true,
     [](const SEs2State& s, const auto&) {
         // With a count of 0 the call still creates the shader entry and simply sets no text.
         EXPECT_TRUE(s.shaders.Contains(4)) << "a count of 0 still reaches the shader, with no text";
         ASSERT_NE(s.shaders.Get(3)->source, nullptr);
         // The two recorded strings are concatenated in order into one source.
         EXPECT_STREQ(s.shaders.Get(3)->source, "void main(){}");
         EXPECT_EQ(s.shaders.Get(3)->compiled, 1);
         // Compiling marks only the shader. The context flag for a released compiler stays unset.
         EXPECT_EQ(s.shaderCompilerReleased, 0);
     }},
    // Program 5 linked with shaders 3 and 4, then 4 given another source and 3 detached: the
    // program runs what it was linked with until linked again, which sets its uniforms back to 0.
    {"a link keeps its shaders' sources and clears the uniform values set before it",
     {Ret(kCreateShader, 3, {0x8B31}), Ret(kCreateShader, 4, {0x8B30}),
      {kShaderSource, SPayload().U32(3).U32(1).Ptr(0x10).U32(1).String(0x20, "v1").Array(0, {})},
      {kShaderSource, SPayload().U32(4).U32(1).Ptr(0x10).U32(1).String(0x20, "f1").Array(0, {})},
      W(kAttachShader, {5, 3}), W(kAttachShader, {5, 4}), W(kLinkProgram, {5}),
      {kGetUniformLocation, SPayload().U32(2).U32(5).String(0x10, "u_tint")},
      W(kUseProgram, {5}),
      {kUniform4f, SPayload().U32(2).F(1).F(0).F(0).F(1)},
      {kShaderSource, SPayload().U32(4).U32(1).Ptr(0x10).U32(1).String(0x20, "f2").Array(0, {})},
      W(kDetachShader, {5, 3})},
     true,
     [](const SEs2State& s, const auto&) {
         // The link captured "v1" and "f1". The later source change and the detach do not touch
         // the linked copies.
         const SEs2Program& p = *s.programs.Get(5);
         EXPECT_STREQ(p.linkedVertexSource, "v1");
         EXPECT_STREQ(p.linkedFragmentSource, "f1");
         // The uniform set after the link still holds its four values, because only a link clears
         // them.
         EXPECT_EQ(s.uniforms.Get(5)->Get(2)->floats.size(), 4u);
     }},
    {"a relink takes the sources of now and sets the uniforms back to 0, their locations kept",
     {Ret(kCreateShader, 4, {0x8B30}),
      {kShaderSource, SPayload().U32(4).U32(1).Ptr(0x10).U32(1).String(0x20, "f1").Array(0, {})},
      W(kAttachShader, {5, 4}),
      {kGetUniformLocation, SPayload().U32(2).U32(5).String(0x10, "u_tint")},
      W(kUseProgram, {5}),
      {kUniform4f, SPayload().U32(2).F(1).F(0).F(0).F(1)},
      {kShaderSource, SPayload().U32(4).U32(1).Ptr(0x10).U32(1).String(0x20, "f2").Array(0, {})},
      W(kLinkProgram, {5})},
     true,
     [](const SEs2State& s, const auto&) {
         const SEs2Program& p = *s.programs.Get(5);
         // The relink captures whatever is attached now. No vertex shader is attached, so the
         // vertex copy is null.
         EXPECT_EQ(p.linkedVertexSource, nullptr) << "no vertex shader attached";
         EXPECT_STREQ(p.linkedFragmentSource, "f2");
         // The current-program copy follows the relink, so the program in use runs the new
         // fragment source.
         EXPECT_STREQ(s.currentProgram.linkedFragmentSource, "f2") << "the program in use runs the new link";
         const SEs2Uniform& u = *s.uniforms.Get(5)->Get(2);
         // The relink keeps the uniform's location and name from the location query, and clears
         // its components and values back to none.
         EXPECT_EQ(u.name, "u_tint");
         EXPECT_EQ(u.components, 0u);
         EXPECT_TRUE(u.floats.empty());
     }},
    {"element-array data goes to the buffer named by vertex-array object 0 (0 when none is bound)",
     {{kBufferData, SPayload().U32(0x8893).U32(4).Ptr(0x10).U32(4).Words({0x04030201}).U32(0x88E4)}},
     true,
     [](const SEs2State& s, const auto&) {
         // With no vertex-array object bound, the element-array target resolves to buffer name 0,
         // which gets an entry.
         ASSERT_TRUE(s.buffers.Contains(0));
         EXPECT_EQ(s.buffers.Get(0)->size, 4u);
         // The word 0x04030201 is stored low byte first, which puts 4 at byte 3.
         EXPECT_EQ(s.buffers.Get(0)->data[3], 4);
     }},
    {"buffer sub-data: an unknown buffer is skipped, a range past the end is clipped",
     {W(kBindBuffer, {0x8892, 2}),
      {kBufferSubData, SPayload().U32(0x8892).U32(0).U32(4).Ptr(0x10).U32(4).Words({1})},
      {kBufferData, SPayload().U32(0x8892).U32(6).Ptr(0x10).U32(6).Raw({0, 0, 0, 0, 0, 0}).U32(0x88E4)},
      {kBufferSubData, SPayload().U32(0x8892).U32(4).U32(8).Ptr(0x10).U32(8).Words({0x44332211, 0x88776655})}},
     true,
     [](const SEs2State& s, const auto& r) {
         // The sub-data before any buffer data has no known buffer to write into, so it reports no
         // change.
         EXPECT_FALSE(r[1]);
         const SEs2Buffer& b = *s.buffers.Get(2);
         ASSERT_EQ(b.size, 6u);
         EXPECT_EQ(b.data[3], 0);
         // At offset 4 in a 6 byte buffer only 2 of the 8 bytes fit: 0x11 and 0x22, the two low
         // bytes of the first word.
         EXPECT_EQ(b.data[4], 0x11);
         EXPECT_EQ(b.data[5], 0x22);
         EXPECT_EQ(b.capturedSize, 6u) << "the 8 bytes at offset 4 are clipped to the buffer's 6";
     }},
    {"deleting a buffer drops its bytes and every binding of it the bound vertex-array object holds",
     {W(kBindBuffer, {0x8892, 4}),
      {kBufferData, SPayload().U32(0x8892).U32(2).Ptr(0x10).U32(2).Raw({1, 2}).U32(0x88E4)},
      {kVertexAttribPointer, SPayload().Words({2, 3, 0x1406, 0, 12}).Ptr(0x40)},
      W(kBindBuffer, {0x8893, 4}),
      {kDeleteBuffers, SPayload().U32(2).Array(0x10, {9, 4})},
      {kDeleteBuffers, SPayload().U32(1).Array(0x10, {4})}},
     true,
     [](const SEs2State& s, const auto& r) {
         // The delete of {9, 4} skips unknown 9, removes 4, and clears the array binding, the
         // element-array binding of vertex-array object 0, and attribute 2's buffer.
         EXPECT_FALSE(s.buffers.Contains(4));
         EXPECT_EQ(s.arrayBufferBinding, 0u);
         EXPECT_EQ(s.vertexArrays.Get(0)->elementArrayBuffer, 0u);
         EXPECT_EQ(s.vertexArrays.Get(0)->pointers.Get(2)->buffer, 0u);
         // The attribute keeps its recorded offset 0x40 with no buffer behind it.
         EXPECT_EQ(s.vertexArrays.Get(0)->pointers.Get(2)->pointer, 0x40u) << "the offset stays, as GL keeps it";
         EXPECT_TRUE(r[4]);
         // The second delete of 4 finds no entry, so it changes nothing.
         EXPECT_FALSE(r[5]) << "a name deleted already changes nothing";
     }},
    {"without data: generated names, deletes and sub-data change nothing",
     {{kGenFramebuffers, SPayload().U32(1).Ptr(0x10)},
      {kGenRenderbuffers, SPayload().U32(1).Ptr(0x10)},
      {kDeleteTextures, SPayload().U32(1).Ptr(0x10)},
      {kBufferSubData, SPayload().U32(0x8892).U32(0).U32(4).Ptr(0x10)},
      {kBufferSubData, SPayload().U32(0x8893).U32(0).U32(4).Ptr(0x10)}},
     false,
     [](const SEs2State& s, const auto& r) {
         // All five calls lack captured arrays, so none of them can name an object or carry bytes,
         // and every result is false.
         EXPECT_EQ(r, std::vector<bool>({false, false, false, false, false}));
         EXPECT_EQ(s.framebuffers.Count(), 0);
         EXPECT_EQ(s.renderbuffers.Count(), 0);
         // An element-array target would resolve through a vertex-array object, but without bytes
         // the call never gets that far, so no object is created.
         EXPECT_EQ(s.vertexArrays.Count(), 0)
             << "an element-array sub-data without bytes reaches no vertex-array object";
     }},
    {"uniform location -1: a vector setter applies nothing, a matrix setter reports it did not apply",
     {{kUniform4f, SPayload().U32(uint32_t(-1)).F(1).F(2).F(3).F(4)},
      {kUniformMatrix4fv,
       SPayload().U32(uint32_t(-1)).U32(1).U32(0).Ptr(0x10).U32(1).Raw(std::vector<uint8_t>(64, 0))}},
     true,
     [](const SEs2State& s, const auto& r) {
         // The vector setter at -1 reports true but stores nothing. The matrix setter reports
         // false. Neither adds a uniform.
         EXPECT_EQ(r, std::vector<bool>({true, false}));
         EXPECT_EQ(s.uniforms.Count(), 0);
     }},
    {"vector and matrix uniforms keep count x N values, matrices in recorded order",
     {{kUniform3fv, SPayload().U32(2).U32(2).Ptr(0x10).U32(2).F(1).F(2).F(3).F(4).F(5).F(6)},
      {kUniformMatrix2fv, SPayload().U32(3).U32(1).U32(1).Ptr(0x10).U32(1).F(1).F(2).F(3).F(4)}},
     true,
     [](const SEs2State& s, const auto&) {
         // With no program in use, the uniforms go under program 0. The vector call with count 2
         // holds 2 x 3 values.
         const SEs2Uniform& v = *s.uniforms.Get(0)->Get(2);
         EXPECT_EQ(v.components, 3u);
         EXPECT_EQ(v.floats, std::vector<float>({1, 2, 3, 4, 5, 6}));
         const SEs2Uniform& m = *s.uniforms.Get(0)->Get(3);
         // A matrix is recorded with kind 2. The transpose flag of 1 does not reorder its values,
         // which stay as recorded.
         EXPECT_EQ(m.kind, 2u);
         EXPECT_EQ(m.floats, std::vector<float>({1, 2, 3, 4}));
     }},
    // Locations 6 ("u_v") and 7 ("u_v[1]") of one array: whichever is set last, both hold its
    // element 1, so a restore sending them in any order leaves the array as the calls did.
    {"an array element set through another name of the array",
     {{kGetUniformLocation, SPayload().U32(6).U32(0).String(0x10, "u_v")},
      {kGetUniformLocation, SPayload().U32(7).U32(0).String(0x10, "u_v[1]")},
      {kUniform3fv, SPayload().U32(7).U32(1).Ptr(0x10).U32(1).F(9).F(9).F(9)},
      {kUniform3fv, SPayload().U32(6).U32(2).Ptr(0x10).U32(2).F(1).F(2).F(3).F(4).F(5).F(6)},
      {kUniform3fv, SPayload().U32(7).U32(1).Ptr(0x10).U32(1).F(7).F(8).F(9)}},
     true,
     [](const SEs2State& s, const auto&) {
         // Trace: location 7 is set to 9,9,9. Location 6 with count 2 writes both elements, so 7
         // becomes 4,5,6. Then 7 is set to 7,8,9, and location 6's element 1 follows it.
         EXPECT_EQ(s.uniforms.Get(0)->Get(6)->floats, std::vector<float>({1, 2, 3, 7, 8, 9}));
         EXPECT_EQ(s.uniforms.Get(0)->Get(7)->floats, std::vector<float>({7, 8, 9}));
     }},
    {"an integer setter after a float one keeps the float words",
     {{kUniform2f, SPayload().U32(1).F(1.5f).F(2.5f)}, W(kUniform1i, {1, 9})},
     true,
     [](const SEs2State& s, const auto&) {
         const SEs2Uniform& u = *s.uniforms.Get(0)->Get(1);
         // The integer setter switches the kind to 0 and the component count to 1. It stores its
         // own integers and leaves the earlier float words in place.
         EXPECT_EQ(u.kind, 0u);
         EXPECT_EQ(u.components, 1u);
         EXPECT_EQ(u.ints, std::vector<int32_t>({9}));
         EXPECT_EQ(u.floats, std::vector<float>({1.5f, 2.5f}));
     }},
    {"uniform locations name the uniform of their program",
     {{kGetUniformLocation, SPayload().U32(4).U32(7).String(0x10, "u_color")},
      W(kUseProgram, {7}),
      {kUniform4f, SPayload().U32(4).F(1).F(0).F(0).F(1)}},
     true,
     [](const SEs2State& s, const auto&) {
         // The location query for program 7 gives location 4 its name, and the later setter, run
         // while program 7 is in use, fills that same entry.
         const SEs2Uniform& u = *s.uniforms.Get(7)->Get(4);
         EXPECT_EQ(u.name, "u_color");
         EXPECT_EQ(u.program, 7u);
         EXPECT_EQ(u.floats.size(), 4u);
     }},
    {"linking copies the bound attributes; generic values belong to the context, not the program in use",
     {{kBindAttribLocation, SPayload().U32(5).U32(3).String(0x10, "a_pos")},
      W(kLinkProgram, {5}),
      W(kUseProgram, {5}),
      {kVertexAttrib4f, SPayload().U32(3).F(1).F(2).F(3).F(4)},
      W(kUseProgram, {0})},
     true,
     [](const SEs2State& s, const auto&) {
         // The link copies the bound location and name into the linked table. The attribute value
         // set later lands in the context's generic values, not in the program.
         const SEs2Attribute& a = *s.linkedAttributes.Get(5)->Get(3);
         EXPECT_EQ(a.name, "a_pos");
         EXPECT_EQ(a.boundByName, 1);
         EXPECT_TRUE(a.values.empty());
         EXPECT_EQ(s.genericValues.Get(3)->values, std::vector<float>({1, 2, 3, 4}));
         // Linking marks the program linked even though no shaders are attached.
         EXPECT_EQ(s.programs.Get(5)->linked, 1);
     }},
    {"a vector attribute without data stores zeros",
     {{kVertexAttrib2fv, SPayload().U32(1).Ptr(0x10)}},
     false,
     [](const SEs2State& s, const auto&) {
         // Without captured data the vector attribute stores zeros, two of them for a
         // two-component call.
         EXPECT_EQ(s.genericValues.Get(1)->values, std::vector<float>({0, 0}));
     }},
    {"attribute pointers take the array-buffer binding of the moment",
     {W(kBindBuffer, {0x8892, 4}),
      {kVertexAttribPointer, SPayload().Words({2, 3, 0x1406, 0, 12}).Ptr(0x40)},
      W(kEnableVertexAttribArray, {2})},
     true,
     [](const SEs2State& s, const auto&) {
         // The pointer records buffer 4, the array binding at the time of the call, along with its
         // offset and stride.
         const SEs2VertexAttribPointer& p = *s.vertexArrays.Get(0)->pointers.Get(2);
         EXPECT_EQ(p.buffer, 4u);
         EXPECT_EQ(p.pointer, 0x40u);
         EXPECT_EQ(p.stride, 12);
         // Enabling the array sets attribute 2's flag to 1.
         EXPECT_EQ(*s.vertexAttribArrayEnabled.Get(2), 1u);
     }},
    {"deleting the program in use",
     {{kBindAttribLocation, SPayload().U32(5).U32(3).String(0x10, "a")},
      W(kLinkProgram, {5}),
      W(kUseProgram, {5}),
      W(kDeleteProgram, {5})},
     true,
     [](const SEs2State& s, const auto&) {
         // The deleted program leaves the program table, but its linked and bound attribute tables
         // remain, and the current-program copy still names 5.
         EXPECT_EQ(s.deleteUsedProgram, 1);
         EXPECT_FALSE(s.programs.Contains(5));
         EXPECT_TRUE(s.linkedAttributes.Contains(5)) << "it runs on with the locations of its link";
         EXPECT_TRUE(s.boundAttributes.Contains(5));
         EXPECT_EQ(s.currentProgram.name, 5u);
     }},
    {"a program deleted while in use goes, its attribute locations with it, when another is used",
     {{kBindAttribLocation, SPayload().U32(5).U32(3).String(0x10, "a")},
      W(kLinkProgram, {5}),
      W(kUseProgram, {5}),
      W(kDeleteProgram, {5}),
      W(kUseProgram, {0})},
     true,
     [](const SEs2State& s, const auto&) {
         // Using program 0 completes the pending delete. The flag clears, the attribute locations
         // go, and the current program becomes 0.
         EXPECT_EQ(s.deleteUsedProgram, 0);
         EXPECT_FALSE(s.linkedAttributes.Contains(5));
         EXPECT_EQ(s.currentProgram.name, 0u);
     }},
    {"binding a texture creates its default level-0 image once",
     {W(kBindTexture, {kTexture2D, 5}), W(kBindTexture, {kTexture2D, 5})},
     true,
     [](const SEs2State& s, const auto&) {
         // The first bind creates level 0, face 0 with default filter and wrap values and no size.
         // The second bind adds no second face.
         const STexImage* i = Image(s, 5, 0, 0);
         ASSERT_NE(i, nullptr);
         EXPECT_EQ(i->minFilter, 0x2702u);
         EXPECT_EQ(i->wrapT, 0x2901u);
         EXPECT_EQ(i->size, 0u);
         EXPECT_EQ(s.textures.Get(5)->Get(0)->Count(), 1);
     }},
    {"parameters need an image: none with nothing bound, set on the bound texture's level 0",
     {W(kTexParameteri, {kTexture2D, 0x2800, 0x2600}),
      W(kBindTexture, {kTexture2D, 5}),
      W(kTexParameteri, {kTexture2D, 0x2800, 0x2600}),
      {kTexParameterf, SPayload().U32(kTexture2D).U32(0x2802).F(33071.9f)}},
     true,
     [](const SEs2State& s, const auto&) {
         // With nothing bound, the parameter reaches no image and creates no texture 0 entry.
         EXPECT_EQ(Image(s, 0, 0, 0), nullptr);
         EXPECT_EQ(Image(s, 5, 0, 0)->magFilter, 0x2600u);
         // The float parameter 33071.9 is truncated toward zero to 33071 when it is stored.
         EXPECT_EQ(Image(s, 5, 0, 0)->wrapS, 33071u);
     }},
    // What the GPU writes into a texture is marked on its image; specifying the image with pixels
    // again takes the mark off.
    {"a clear into a framebuffer's colour texture marks that image only; a clear of the window marks the surface",
     {W(kBindTexture, {kTexture2D, 5}), TexImage(kTexture2D, 1, kRgba, 1, 1, kUbyte, {}), W(kClear, {0x4000}),
      W(kBindFramebuffer, {0x8D40, 4}), W(kFramebufferTexture2D, {0x8D40, 0x8CE0, kTexture2D, 5, 1}),
      W(kClear, {0x4000}), W(kClear, {0x4000})},
     true,
     [](const SEs2State& s, const auto& r) {
         // The results, in order: bind, image, window clear, framebuffer bind, attachment, first
         // attached clear (marks level 1), and a repeated clear that finds level 1 already marked,
         // so it reports false.
         EXPECT_EQ(r, (std::vector<bool>{true, true, true, true, true, true, false}));
         // The attachment names level 1, so only that image is marked. The window clear marked the
         // surface instead of any image.
         EXPECT_EQ(Image(s, 5, 0, 0)->gpuMade, 0u);
         EXPECT_EQ(Image(s, 5, 1, 0)->gpuMade, 1u);
         EXPECT_EQ(s.surfaceMade, SEs2Renderbuffer::kColorMade);
     }},
    {"a copy makes a marked image of its size; a copy into part of one marks it; an upload unmarks",
     {W(kBindTexture, {kTexture2D, 5}), W(kCopyTexImage2D, {kTexture2D, 0, kRgb, 0, 0, 8, 4, 0}),
      W(kBindTexture, {kTexture2D, 6}), TexImage(kTexture2D, 0, kRgba, 1, 1, kUbyte, {1, 2, 3, 4}),
      W(kCopyTexSubImage2D, {kTexture2D, 0, 0, 0, 0, 0, 1, 1}), W(kBindTexture, {kTexture2D, 5}),
      TexImage(kTexture2D, 0, kRgba, 1, 1, kUbyte, {1, 2, 3, 4})},
     true,
     [](const SEs2State& s, const auto&) {
         // Copying one pixel into texture 6's uploaded image marks the whole image. Texture 5's
         // copied image loses its mark when pixels are uploaded over it, and takes the upload's
         // size.
         EXPECT_EQ(Image(s, 6, 0, 0)->gpuMade, 1u);
         EXPECT_EQ(Image(s, 5, 0, 0)->gpuMade, 0u);
         EXPECT_EQ(Image(s, 5, 0, 0)->width, 1);
     }},
    {"generating mipmaps marks the base image; specifying it again leaves the levels as they were made",
     {W(kBindTexture, {kTexture2D, 5}), TexImage(kTexture2D, 0, kRgba, 1, 1, kUbyte, {1, 2, 3, 4}),
      W(kGenerateMipmap, {kTexture2D}), W(kBindTexture, {kTexture2D, 6}),
      TexImage(kTexture2D, 0, kRgba, 1, 1, kUbyte, {1, 2, 3, 4}), W(kGenerateMipmap, {kTexture2D}),
      TexImage(kTexture2D, 0, kRgba, 1, 1, kUbyte, {5, 6, 7, 8})},
     true,
     [](const SEs2State& s, const auto&) {
         // Texture 5 keeps its generated chain. Texture 6's base was specified again after
         // generation, so its chain is stale.
         EXPECT_EQ(Image(s, 5, 0, 0)->mipmapsGenerated, 1u);
         EXPECT_EQ(Image(s, 6, 0, 0)->mipmapsGenerated, kMipmapsStale);
     }},
    // The first face of a cube's level 0 holds the mark for every face.
    {"a change of any cube face's base leaves the generated levels stale",
     {W(kBindTexture, {0x8513, 7}), TexImage(0x8515, 0, kRgba, 1, 1, kUbyte, {1, 2, 3, 4}),
      TexImage(0x8516, 0, kRgba, 1, 1, kUbyte, {1, 2, 3, 4}), W(kGenerateMipmap, {0x8513}),
      TexSubImage(0x8516, 0, 0, 0, 1, 1, kRgba, kUbyte, {9, 9, 9, 9}), W(kBindTexture, {0x8513, 8}),
      TexImage(0x8515, 0, kRgba, 1, 1, kUbyte, {1, 2, 3, 4}), W(kGenerateMipmap, {0x8513}),
      TexImage(0x8517, 0, kRgba, 1, 1, kUbyte, {1, 2, 3, 4})},
     true,
     [](const SEs2State& s, const auto&) {
         // Texture 7's second face gets a sub-image after generation, and texture 8's third face
         // is specified after generation. Both stale marks sit on face 0 of level 0.
         EXPECT_EQ(Image(s, 7, 0, 0)->mipmapsGenerated, kMipmapsStale);
         EXPECT_EQ(Image(s, 8, 0, 0)->mipmapsGenerated, kMipmapsStale);
     }},
    {"a copy into a generated base leaves the levels stale, also when the GPU made the base before",
     {W(kBindTexture, {kTexture2D, 5}), TexImage(kTexture2D, 0, kRgba, 1, 1, kUbyte, {1, 2, 3, 4}),
      W(kGenerateMipmap, {kTexture2D}), W(kCopyTexSubImage2D, {kTexture2D, 0, 0, 0, 0, 0, 1, 1}),
      W(kBindTexture, {kTexture2D, 6}), W(kCopyTexImage2D, {kTexture2D, 0, kRgb, 0, 0, 2, 2, 0}),
      W(kGenerateMipmap, {kTexture2D}), W(kCopyTexSubImage2D, {kTexture2D, 0, 0, 0, 0, 0, 1, 1})},
     true,
     [](const SEs2State& s, const auto& r) {
         // A partial copy into a generated base makes the chain stale both for an uploaded base
         // (texture 5) and for one the GPU copied first (texture 6).
         EXPECT_EQ(Image(s, 5, 0, 0)->mipmapsGenerated, kMipmapsStale);
         EXPECT_EQ(Image(s, 6, 0, 0)->mipmapsGenerated, kMipmapsStale);
         EXPECT_TRUE(r.back()) << "the second copy changes the state";
     }},
    {"a sub-image of a generated base leaves the levels stale until they are generated again",
     {W(kBindTexture, {kTexture2D, 5}), TexImage(kTexture2D, 0, kRgba, 1, 1, kUbyte, {1, 2, 3, 4}),
      W(kGenerateMipmap, {kTexture2D}), TexSubImage(kTexture2D, 0, 0, 0, 1, 1, kRgba, kUbyte, {9, 9, 9, 9}),
      W(kBindTexture, {kTexture2D, 6}), TexImage(kTexture2D, 0, kRgba, 1, 1, kUbyte, {1, 2, 3, 4}),
      W(kGenerateMipmap, {kTexture2D}), TexSubImage(kTexture2D, 0, 0, 0, 1, 1, kRgba, kUbyte, {9, 9, 9, 9}),
      W(kGenerateMipmap, {kTexture2D})},
     true,
     [](const SEs2State& s, const auto& r) {
         // Texture 5's chain stays stale after its sub-image and its base counts as GPU-made.
         // Texture 6 generated again after its sub-image, so it is current.
         EXPECT_EQ(Image(s, 5, 0, 0)->mipmapsGenerated, kMipmapsStale);
         EXPECT_TRUE(HoldsGpuMadePixels(*Image(s, 5, 0, 0)));
         EXPECT_EQ(Image(s, 6, 0, 0)->mipmapsGenerated, kMipmapsGenerated);
         EXPECT_TRUE(r.back()) << "generating again changes the state";
     }},
    // 4x4 makes levels 1-2; a 2x2 base then makes level 1 only and leaves level 2 as the first chain
    // made it, unless an upload gave level 2 since.
    {"a chain made from a smaller base leaves the levels above it stale unless uploaded",
     {W(kBindTexture, {kTexture2D, 5}), TexImage(kTexture2D, 0, kRgba, 4, 4, kUbyte, std::vector<uint8_t>(64, 1)),
      W(kGenerateMipmap, {kTexture2D}), TexImage(kTexture2D, 0, kRgba, 2, 2, kUbyte, std::vector<uint8_t>(16, 2)),
      W(kGenerateMipmap, {kTexture2D}), W(kBindTexture, {kTexture2D, 6}),
      TexImage(kTexture2D, 0, kRgba, 4, 4, kUbyte, std::vector<uint8_t>(64, 1)), W(kGenerateMipmap, {kTexture2D}),
      TexImage(kTexture2D, 2, kRgba, 1, 1, kUbyte, {1, 2, 3, 4}),
      TexImage(kTexture2D, 0, kRgba, 2, 2, kUbyte, std::vector<uint8_t>(16, 2)), W(kGenerateMipmap, {kTexture2D})},
     true,
     [](const SEs2State& s, const auto&) {
         // Texture 5's 2x2 base regenerated only level 1, and level 2 from the 4x4 chain keeps it
         // stale. Texture 6's level 2 was uploaded, so its second generation leaves it current.
         EXPECT_EQ(Image(s, 5, 0, 0)->mipmapsGenerated, kMipmapsStale);
         EXPECT_TRUE(HoldsGpuMadePixels(*Image(s, 5, 0, 0)));
         EXPECT_EQ(Image(s, 6, 0, 0)->mipmapsGenerated, kMipmapsGenerated);
     }},
    {"re-specifying an image keeps its parameters and replaces size, format and data",
     {W(kBindTexture, {kTexture2D, 5}), W(kTexParameteri, {kTexture2D, 0x2801, 0x2600}),
      TexImage(kTexture2D, 0, kRgba, 1, 1, kUbyte, {1, 2, 3, 4}),
      TexImage(kTexture2D, 0, kRgb, 2, 1, kUbyte, {1, 2, 3, 4, 5, 6, 0, 0})},
     true,
     [](const SEs2State& s, const auto&) {
         const STexImage& i = *Image(s, 5, 0, 0);
         // The min-filter value set before the first image survives both re-specifications.
         EXPECT_EQ(i.minFilter, 0x2600u);
         EXPECT_EQ(i.format, kRgb);
         // Two RGB pixels take 6 bytes. Under the default alignment of 4 the row pads to 8, so the
         // size is 8 and byte 4 holds the second pixel's green value, 5.
         EXPECT_EQ(i.size, 8u);
         EXPECT_EQ(Bytes(i)[4], 5);
     }},
    {"a cube face image goes to the cube binding's face",
     {W(kBindTexture, {0x8513, 6}), TexImage(0x8518, 0, kRgba, 1, 1, kUbyte, {1, 2, 3, 4})},
     true,
     [](const SEs2State& s, const auto&) {
         // Target 0x8518 is three faces past 0x8515, the face that lands in slot 0, so it is
         // stored in face slot 3 under the cube's binding with its normalized target.
         const STexImage* i = Image(s, 6, 0, 3);
         ASSERT_NE(i, nullptr);
         EXPECT_EQ(i->normalizedTarget, 0x8513u);
         EXPECT_EQ(i->target, 0x8518u);
     }},
    {"a sub-image reaches its own level",
     {W(kBindTexture, {kTexture2D, 5}), TexImage(kTexture2D, 2, kRgba, 1, 1, kUbyte, {0, 0, 0, 0}),
      TexSubImage(kTexture2D, 2, 0, 0, 1, 1, kRgba, kUbyte, {9, 9, 9, 9})},
     true,
     [](const SEs2State& s, const auto&) {
         // The sub-image writes level 2 only. Level 0 keeps its default empty image from the bind.
         EXPECT_EQ(Bytes(*Image(s, 5, 2, 0)), std::vector<uint8_t>({9, 9, 9, 9}));
         EXPECT_EQ(Image(s, 5, 0, 0)->size, 0u);
     }},
    {"a sub-image onto a compressed image is refused",
     {W(kBindTexture, {kTexture2D, 5}),
      {kCompressedTexImage2D,
       SPayload().Words({kTexture2D, 0, 0x8D64, 4, 4, 0, 8}).Ptr(0x10).U32(8).Raw({1, 2, 3, 4, 5, 6, 7, 8})},
      TexSubImage(kTexture2D, 0, 0, 0, 1, 1, kRgba, kUbyte, {9, 9, 9, 9})},
     true,
     [](const SEs2State& s, const auto& r) {
         // The compressed upload marks the image compressed and holds its 8 bytes. The
         // uncompressed sub-image onto it reports false and leaves those bytes as they were.
         EXPECT_FALSE(r[2]);
         EXPECT_EQ(Image(s, 5, 0, 0)->compressed, 1);
         EXPECT_EQ(Bytes(*Image(s, 5, 0, 0)), std::vector<uint8_t>({1, 2, 3, 4, 5, 6, 7, 8}));
     }},
    // A frame restored alone showed an ETC1 texture without the blocks an update had replaced.
    {"compressed sub-images write whole blocks into the image of their own face and level",
     {W(kBindTexture, {0x8513, 6}), CompressedTexImage(0x8516, 0, 0x8D64, 8, 6, std::vector<uint8_t>(32, 3)),
      CompressedTexSubImage(0x8516, 0, 4, 4, 4, 2, 0x8D64, std::vector<uint8_t>(8, 7)),  // the edge block
      CompressedTexSubImage(0x8515, 0, 0, 0, 4, 4, 0x8D64, std::vector<uint8_t>(8, 9)),  // a face without one
      CompressedTexSubImage(0x8516, 0, 2, 0, 4, 4, 0x8D64, std::vector<uint8_t>(8, 9)),  // off a block's corner
      CompressedTexSubImage(0x8516, 0, 0, 0, 8, 4, 0x8D64, std::vector<uint8_t>(8, 9)),  // short of two blocks
      CompressedTexSubImage(0x0DE0, 0, 0, 0, 4, 4, 0x8D64, std::vector<uint8_t>(8, 9))}, // no image target
     true,
     [](const SEs2State& s, const auto& r) {
         // An 8x6 image in 4x4 blocks is 2 x 2 blocks of 8 bytes, 32 in all. The update at (4,4)
         // is block 3, bytes 24-31, and face 0x8516 sits in slot 1.
         const STexImage* face = Image(s, 6, 0, 1);
         ASSERT_NE(face, nullptr);
         auto want = std::vector<uint8_t>(24, 3);
         want.insert(want.end(), 8, 7);
         EXPECT_EQ(Bytes(*face), want);
         // The first update (the edge block) applies. The face without an image, the offset not on
         // a block boundary, the region of two blocks carrying one block's bytes, and the
         // non-image target all report false.
         EXPECT_EQ(r, (std::vector<bool>{true, true, true, false, false, false, false}));
     }},
    {"a 2x2 sub-image at (1,1) of a 4x4 RGBA image writes bytes 20-27 and 36-43",
     {W(kBindTexture, {kTexture2D, 5}), TexImage(kTexture2D, 0, kRgba, 4, 4, kUbyte, std::vector<uint8_t>(64, 0)),
      TexSubImage(kTexture2D, 0, 1, 1, 2, 2, kRgba, kUbyte, std::vector<uint8_t>(16, 7))},
     true,
     [](const SEs2State& s, const auto&) {
         const auto b = Bytes(*Image(s, 5, 0, 0));
         // The row pitch is 4 x 4 = 16. Row 1 at x=1 is bytes 16+4 to 27, and row 2 is bytes 32+4
         // to 43. All other bytes stay 0.
         for (size_t i = 0; i < b.size(); ++i)
             EXPECT_EQ(b[i], (i >= 20 && i < 28) || (i >= 36 && i < 44) ? 7 : 0) << i;
     }},
    {"sub-image rows use the unpack alignment on both sides",
     // 3x2 RGB image with alignment 4: rows of 9 bytes padded to 12; a 1x2 sub-image at (1,0)
     // with alignment 4 reads its second row at byte 4.
     {W(kBindTexture, {kTexture2D, 5}), TexImage(kTexture2D, 0, kRgb, 3, 2, kUbyte, std::vector<uint8_t>(24, 0)),
      TexSubImage(kTexture2D, 0, 1, 0, 1, 2, kRgb, kUbyte, {1, 2, 3, 0, 4, 5, 6, 0})},
     true,
     [](const SEs2State& s, const auto&) {
         const auto b = Bytes(*Image(s, 5, 0, 0));
         ASSERT_EQ(b.size(), 24u);
         // Pixel (1,0) starts at byte 3. Pixel (1,1) starts at 12 + 3 = 15. In the source, the
         // second row starts at 4, not 3.
         EXPECT_EQ(std::vector<uint8_t>(b.begin() + 3, b.begin() + 6), std::vector<uint8_t>({1, 2, 3}));
         EXPECT_EQ(std::vector<uint8_t>(b.begin() + 15, b.begin() + 18), std::vector<uint8_t>({4, 5, 6}));
     }},
    {"a sub-image beyond the image is clipped to it",
     {W(kBindTexture, {kTexture2D, 5}), TexImage(kTexture2D, 0, kRgba, 2, 2, kUbyte, std::vector<uint8_t>(16, 0)),
      TexSubImage(kTexture2D, 0, 1, 1, 4, 4, kRgba, kUbyte, std::vector<uint8_t>(64, 7))},
     true,
     [](const SEs2State& s, const auto&) {
         const auto b = Bytes(*Image(s, 5, 0, 0));
         // In a 2x2 image only pixel (1,1) of the 4x4 region lies inside, which is 4 bytes
         // starting at 8 + 4 = 12.
         EXPECT_EQ(std::count(b.begin(), b.end(), 7), 4);
         EXPECT_EQ(b[12], 7);
     }},
    {"an image with fewer captured bytes than its size keeps both sizes; a sub-image grows the held bytes to "
     "its last row, the gap reading zero",
     {W(kBindTexture, {kTexture2D, 5}), TexImage(kTexture2D, 0, kRgba, 2, 2, kUbyte, {1, 2, 3, 4}),
      TexImage(kTexture2D, 1, kRgba, 2, 2, kUbyte, {1, 2, 3, 4}),
      TexSubImage(kTexture2D, 1, 0, 1, 1, 1, kRgba, kUbyte, {9, 9, 9, 9})},
     true,
     [](const SEs2State& s, const auto& r) {
         // Level 0 claims 16 bytes but holds the 4 that were captured. Both sizes are kept and the
         // image reads back as those 4.
         const STexImage& short0 = *Image(s, 5, 0, 0);
         EXPECT_EQ(short0.size, 16u);
         EXPECT_EQ(short0.capturedSize, 4u);
         EXPECT_EQ(Bytes(short0), std::vector<uint8_t>({1, 2, 3, 4}));
         EXPECT_TRUE(r[3]);
         const STexImage& grown = *Image(s, 5, 1, 0);
         EXPECT_EQ(grown.size, 16u);
         // The sub-image at row 1 writes bytes 8-11, so the held bytes grow to 12 and bytes 4-7,
         // which nothing wrote, read zero.
         EXPECT_EQ(Bytes(grown), std::vector<uint8_t>({1, 2, 3, 4, 0, 0, 0, 0, 9, 9, 9, 9}));
     }},
    {"a sub-image onto a level never specified adds its default image and writes nothing into it",
     {W(kBindTexture, {kTexture2D, 5}), TexSubImage(kTexture2D, 3, 0, 0, 1, 1, kRgba, kUbyte, {9, 9, 9, 9}),
      TexSubImage(kTexture2D, 0, 0, 0, 1, 1, kRgba, kUbyte, {9, 9, 9, 9})},
     true,
     [](const SEs2State& s, const auto& r) {
         EXPECT_FALSE(r[1]);
         EXPECT_FALSE(r[2]); // level 0 exists from the bind but has no size
         const STexImage* level3 = Image(s, 5, 3, 0);
         ASSERT_NE(level3, nullptr);
         EXPECT_EQ(level3->size, 0u);
         EXPECT_EQ(level3->data, nullptr);
         EXPECT_EQ(level3->minFilter, 0x2702u);
         EXPECT_EQ(level3->wrapS, 0x2901u);
         EXPECT_EQ(Image(s, 5, 0, 0)->data, nullptr);
     }},
    {"a buffer with fewer captured bytes keeps both sizes; sub-data past them grows the held bytes",
     {W(kBindBuffer, {0x8892, 3}),
      {kBufferData, SPayload().U32(0x8892).U32(8).Ptr(0x10).U32(2).Raw({1, 2}).U32(0x88E4)},
      {kBufferData, SPayload().U32(0x8893).U32(8).Ptr(0x10).U32(2).Raw({1, 2}).U32(0x88E4)},
      {kBufferSubData, SPayload().U32(0x8893).U32(5).U32(2).Ptr(0x10).U32(2).Raw({7, 8})}},
     true,
     [](const SEs2State& s, const auto&) {
         // Buffer 3 claims 8 bytes and holds the 2 captured. Element-array buffer 0 gets sub-data
         // at 5 for 2 bytes, so its held bytes grow to 7 and the gap reads zero.
         const SEs2Buffer& b = *s.buffers.Get(3);
         EXPECT_EQ(b.size, 8u);
         EXPECT_EQ(b.capturedSize, 2u);
         EXPECT_EQ(b.data[1], 2);
         const SEs2Buffer& e = *s.buffers.Get(0);
         ASSERT_EQ(e.capturedSize, 7u);
         EXPECT_EQ(std::vector<uint8_t>(e.data.get(), e.data.get() + 7), std::vector<uint8_t>({1, 2, 0, 0, 0, 7, 8}));
     }},
    {"sub-image rows a row length and skips lay apart are read where they lie, up to the last the capture holds",
     // Source rows of 3 pixels; the update starts a row and a pixel in: pixels 4-5 and 7-8. The
     // second update's capture ends inside its second row: only its first row is written (into a
     // level whose own upload, read under the same skips, held none).
     {W(kBindTexture, {kTexture2D, 5}), TexImage(kTexture2D, 0, kRgba, 2, 2, kUbyte, std::vector<uint8_t>(16, 0)),
      W(kPixelStorei, {0x0CF2, 3}), W(kPixelStorei, {0x0CF3, 1}), W(kPixelStorei, {0x0CF4, 1}),
      TexSubImage(kTexture2D, 0, 0, 0, 2, 2, kRgba, kUbyte,
                  {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7, 8,
                   8, 8, 8}),
      TexImage(kTexture2D, 1, kRgba, 2, 2, kUbyte, std::vector<uint8_t>(16, 0)),
      TexSubImage(kTexture2D, 1, 0, 0, 2, 2, kRgba, kUbyte,
                  {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7})},
     true,
     [](const SEs2State& s, const auto& r) {
         // With row length 3, one row skipped and one pixel skipped, source pixel (x,y) is 3(y+1)
         // + x + 1: (0,0) is 4, (1,0) is 5, (0,1) is 7 and (1,1) is 8.
         const std::vector<uint8_t> both = {4, 4, 4, 4, 5, 5, 5, 5, 7, 7, 7, 7, 8, 8, 8, 8};
         EXPECT_EQ(Bytes(*Image(s, 5, 0, 0)), both);
         // The level 1 upload applies: its size is set even though, under the skips, its 16 bytes
         // held no whole pixel.
         EXPECT_TRUE(r[6]);
         const std::vector<uint8_t> first = {4, 4, 4, 4, 5, 5, 5, 5};
         // The second update's 31 bytes end inside pixel 7, so row 1 cannot be read and only row 0
         // is written.
         EXPECT_EQ(Bytes(*Image(s, 5, 1, 0)), first);
     }},
    {"RGB 565 pixels onto an RGBA image are converted; RGB bytes onto it are refused",
     {W(kBindTexture, {kTexture2D, 5}), TexImage(kTexture2D, 0, kRgba, 1, 1, kUbyte, {0, 0, 0, 0}),
      TexSubImage(kTexture2D, 0, 0, 0, 1, 1, kRgb, kUbyte, {1, 2, 3, 0}),
      TexSubImage(kTexture2D, 0, 0, 0, 1, 1, kRgb, 0x8363, {0xFF, 0xFF, 0, 0})},
     true,
     [](const SEs2State& s, const auto& r) {
         // RGB bytes onto an RGBA image report false. The packed 565 pixel converts to RGBA, and
         // byte 3 reads 255.
         EXPECT_FALSE(r[2]);
         EXPECT_EQ(Bytes(*Image(s, 5, 0, 0))[3], 255);
     }},
};

// Fixture with no state of its own. Each parameter is one row of the table above.
class Es2State : public testing::TestWithParam<SStateCase> {};

TEST_P(Es2State, SequenceGivesFields)
{
    SEs2State state;
    // A fresh state per row, so rows cannot affect one another.
    const SApplied applied = Apply(GetParam().calls, &state, GetParam().data);
    GetParam().check(state, applied.results);
}

// CaseName turns each row's description into a parameter name gtest will accept.
INSTANTIATE_TEST_SUITE_P(Cases, Es2State, testing::ValuesIn(kCases),
                         [](const auto& info) { return CaseName(info.param.what); });

// A streamed buffer refilled from its start over every byte it holds (glBufferData without data,
// then glBufferSubData) holds the sub-data call's own bytes, as a glBufferData with data does: no
// copy a frame. A later write of part of it copies them first, so the call's bytes stay recorded.
TEST(Es2State, ASubDataOfEveryHeldByteHoldsTheCallsBytes)
{
    // Builds one array-buffer sub-data call whose captured bytes match its length, so the whole
    // range is carried.
    const auto subData = [](uint8_t offset, std::vector<uint8_t> bytes) {
        const uint32_t n = uint32_t(bytes.size());
        return SCall{kBufferSubData, SPayload().U32(0x8892).U32(offset).U32(n).Ptr(0x10).U32(n).Raw(bytes)};
    };
    // Reads buffer 3's held bytes, capturedSize of them.
    const auto held = [](const SEs2State& s) {
        const SEs2Buffer& b = *s.buffers.Get(3);
        return std::vector<uint8_t>(b.data.get(), b.data.get() + b.capturedSize);
    };
    SEs2State state;
    // The buffer claims 4 bytes but only 2 are captured, so the sub-data of 4 bytes at 0 covers
    // every byte the buffer holds.
    const SApplied applied =
        Apply({W(kBindBuffer, {0x8892, 3}),
               {kBufferData, SPayload().U32(0x8892).U32(4).Ptr(0x10).U32(2).Raw({1, 2}).U32(0x88E0)},
               subData(0, {5, 6, 7, 8})},
              &state);
    // The call records are kept in the SApplied result. A failed cast would mean the record holds
    // another call type.
    const auto* whole = dynamic_cast<const xqft::es2::CEs2_glBufferSubData_v1*>(applied.calls[2].call.get());
    ASSERT_NE(whole, nullptr);
    // Pointer equality shows the buffer shares the sub-data call's captured bytes and did not copy
    // them.
    EXPECT_EQ(state.buffers.Get(3)->data.get(), whole->Item<"data">().data.GetData());
    EXPECT_EQ(held(state), std::vector<uint8_t>({5, 6, 7, 8}));
    // The one-byte write at offset 1 and the two-byte write at 0 leave the bytes 3,4,7,8.
    const SApplied part = Apply({subData(1, {9}), subData(0, {3, 4})}, &state);
    EXPECT_EQ(held(state), std::vector<uint8_t>({3, 4, 7, 8})) << "a write over part of the held bytes keeps the rest";
    // The call's own captured bytes still read 5,6,7,8, so the partial write went to a copy and
    // not into the record.
    EXPECT_EQ(std::vector<uint8_t>(whole->Item<"data">().data.GetData(), whole->Item<"data">().data.GetData() + 4),
              std::vector<uint8_t>({5, 6, 7, 8}));
}

// A sub-image that rewrites a whole level from captured bytes laid out as the level lays its rows
// holds the call's bytes, as an upload with pixels does: a frame streamed whole into one texture is
// never copied. A later write of part of the level copies them first, so the call's bytes stay as
// recorded and a copy of the state (a snapshot) keeps what it saw. Any other layout is written into
// a block of the level's own: rows a row length or skips lay apart, another row pitch (alignment),
// another type, fewer captured bytes than the level holds.
TEST(Es2State, ASubImageOfAWholeLevelLaidOutAsItIsHoldsTheCallsBytes)
{
    // Returns the captured pixel pointer of the call at index n, or null when that record is not a
    // sub-image call.
    const auto callBytes = [](const SApplied& a, size_t n) {
        const auto* c = dynamic_cast<const xqft::es2::CEs2_glTexSubImage2D_v1*>(a.calls[n].call.get());
        return c ? c->Item<"pixels">().data.GetData() : nullptr;
    };
    // 24 bytes, 1 to 24: a 3x2 RGBA level with a row pitch of 12 and no padding, laid out as the
    // level lays its rows.
    std::vector<uint8_t> frame(24);
    std::iota(frame.begin(), frame.end(), uint8_t(1));
    SEs2State state;
    const SApplied made = Apply({W(kBindTexture, {kTexture2D, 5}), TexImage(kTexture2D, 0, kRgba, 3, 2, kUbyte, {}),
                                 TexSubImage(kTexture2D, 0, 0, 0, 3, 2, kRgba, kUbyte, frame)},
                                &state);
    ASSERT_NE(callBytes(made, 2), nullptr);
    // The level's block is the call's own pixel pointer, which shows no copy was made.
    EXPECT_EQ(Image(state, 5, 0, 0)->data.Block(), callBytes(made, 2)) << "the streamed frame was copied";
    EXPECT_EQ(Bytes(*Image(state, 5, 0, 0)), frame);
    // A snapshot taken before the partial write.
    const SEs2State before = state;
    const SApplied part = Apply({TexSubImage(kTexture2D, 0, 1, 1, 1, 1, kRgba, kUbyte, {90, 91, 92, 93})}, &state);
    std::vector<uint8_t> want = frame;
    // Pixel (1,1) starts at 12 + 4 = 16, so bytes 16-19 change.
    want[16] = 90, want[17] = 91, want[18] = 92, want[19] = 93;
    EXPECT_EQ(Bytes(*Image(state, 5, 0, 0)), want);
    // The snapshot still reads the original frame, and the call's pixels are unchanged.
    EXPECT_EQ(Bytes(*Image(before, 5, 0, 0)), frame);
    EXPECT_EQ(std::vector<uint8_t>(callBytes(made, 2), callBytes(made, 2) + frame.size()), frame)
        << "the part was written into the call's bytes";

    // Texture 6, 3 x 2: its level, a store, then the update (the last call).
    struct SLayout
    {
        // Label for failure messages.
        const char* what;
        std::vector<SCall> calls;
        // The level bytes expected after the last call.
        std::vector<uint8_t> held;
        // Whether the level's block must be the last call's own pixel pointer.
        bool holdsCallsBytes;
    };
    // Three RGB pixels at alignment 4 give rows of 12 bytes. The last row ends without padding, so
    // 12 + 9 = 21 bytes.
    const std::vector<uint8_t> rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    // 18 bytes, rows of 9, matching alignment 1.
    const std::vector<uint8_t> tight = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    // Row length 5 gives 15 bytes, padded to 16 at alignment 4, so row 1 starts at 16, for 16 + 9
    // = 25 bytes.
    const std::vector<uint8_t> wide = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0, 0, 0, 10, 11, 12, 13, 14, 15, 16,
                                       17, 18};
    // One skipped pixel puts each row 3 bytes in: row 0 at 3, row 1 at 12 + 3 = 15, for 24 bytes
    // in all.
    const std::vector<uint8_t> skipped = {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 10, 11, 12, 13, 14, 15, 16,
                                          17, 18};
    // Specified without pixels, so the level starts holding nothing.
    const SCall level = TexImage(kTexture2D, 0, kRgb, 3, 2, kUbyte, {});
    const SLayout kLayouts[] = {
        {"RGB rows at a pitch of 12 both sides", {level, TexSubImage(kTexture2D, 0, 0, 0, 3, 2, kRgb, kUbyte, rgb)},
         rgb, true},
        {"another row pitch (alignment 1)", {level, TexSubImage(kTexture2D, 0, 0, 0, 3, 2, kRgb, kUbyte, tight, 1)},
         rgb, false},
        {"rows a row length lays apart",
         {level, W(kPixelStorei, {0x0CF2, 5}), TexSubImage(kTexture2D, 0, 0, 0, 3, 2, kRgb, kUbyte, wide)}, rgb,
         false},
        {"a skipped pixel",
         {level, W(kPixelStorei, {0x0CF4, 1}), TexSubImage(kTexture2D, 0, 0, 0, 3, 2, kRgb, kUbyte, skipped)}, rgb,
         false},
        {"another type, converted",
         {TexImage(kTexture2D, 0, kRgba, 1, 1, kUbyte, {}),
          TexSubImage(kTexture2D, 0, 0, 0, 1, 1, kRgba, 0x8033, {0x00, 0xF0, 0, 0})},
         {0xFF, 0, 0, 0}, false},
        {"a level holding bytes past the capture",
         {TexImage(kTexture2D, 0, kRgb, 3, 2, kUbyte, std::vector<uint8_t>(24, 7)),
          TexSubImage(kTexture2D, 0, 0, 0, 3, 2, kRgb, kUbyte, rgb)},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 7, 7, 7, 10, 11, 12, 13, 14, 15, 16, 17, 18, 7, 7, 7}, false},
    };
    // Each layout runs on a fresh state with texture 6 bound first.
    for (const SLayout& layout : kLayouts) {
        SEs2State s;
        std::vector<SCall> sequence = {W(kBindTexture, {kTexture2D, 6})};
        sequence.insert(sequence.end(), layout.calls.begin(), layout.calls.end());
        const SApplied applied = Apply(sequence, &s);
        const STexImage& image = *Image(s, 6, 0, 0);
        EXPECT_EQ(Bytes(image), layout.held) << layout.what;
        // The sequence's last call is the update, so its index is size()-1.
        EXPECT_EQ(image.data.Block() == callBytes(applied, sequence.size() - 1), layout.holdsCallsBytes)
            << layout.what;
    }
}

// A copy of the state (as a frame's snapshot is) keeps the pixels and buffer bytes it saw while the
// running state writes over them again and again; the running state writes into its own blocks in
// place.
TEST(Es2State, ACopyKeepsItsBytesWhileTheStateWritesOverThem)
{
    // A one-byte array-buffer sub-data call at the given offset.
    const auto subData = [](uint8_t offset, uint8_t value) {
        return SCall{kBufferSubData, SPayload().U32(0x8892).U32(offset).U32(1).Ptr(0x10).U32(1).Raw({value})};
    };
    const auto held = [](const SEs2State& s) {
        const SEs2Buffer& b = *s.buffers.Get(3);
        return std::vector<uint8_t>(b.data.get(), b.data.get() + b.capturedSize);
    };
    SEs2State state;
    // The state holds texture 5's 2x1 pixels and buffer 3's two bytes.
    const SApplied made =
        Apply({W(kBindTexture, {kTexture2D, 5}), TexImage(kTexture2D, 0, kRgba, 2, 1, kUbyte, {1, 1, 1, 1, 2, 2, 2, 2}),
               W(kBindBuffer, {0x8892, 3}),
               {kBufferData, SPayload().U32(0x8892).U32(2).Ptr(0x10).U32(2).Raw({1, 2}).U32(0x88E4)}},
              &state);
    // A copy taken before any write. It shares the state's blocks.
    const SEs2State copy = state;
    const SApplied first =
        Apply({TexSubImage(kTexture2D, 0, 0, 0, 1, 1, kRgba, kUbyte, {7, 7, 7, 7}), subData(0, 7)}, &state);
    // The block the state holds after its first writes.
    const uint8_t* written = Image(state, 5, 0, 0)->data.Block();
    // A second copy that shares that block.
    const SEs2State second = state;
    const SApplied again =
        Apply({TexSubImage(kTexture2D, 0, 1, 0, 1, 1, kRgba, kUbyte, {8, 8, 8, 8}), subData(1, 8)}, &state);
    EXPECT_EQ(Bytes(*Image(copy, 5, 0, 0)), std::vector<uint8_t>({1, 1, 1, 1, 2, 2, 2, 2}));
    EXPECT_EQ(Bytes(*Image(second, 5, 0, 0)), std::vector<uint8_t>({7, 7, 7, 7, 2, 2, 2, 2}));
    EXPECT_EQ(Bytes(*Image(state, 5, 0, 0)), std::vector<uint8_t>({7, 7, 7, 7, 8, 8, 8, 8}));
    EXPECT_EQ(held(copy), std::vector<uint8_t>({1, 2}));
    EXPECT_EQ(held(second), std::vector<uint8_t>({7, 2}));
    EXPECT_EQ(held(state), std::vector<uint8_t>({7, 8}));
    // Because `second` shares the block, the next write copies it first and the state's block
    // changes.
    EXPECT_NE(Image(state, 5, 0, 0)->data.Block(), written) << "a block a copy shares is copied first";
    // These blocks are now held by the state alone.
    const uint8_t* own = Image(state, 5, 0, 0)->data.Block();
    const uint8_t* ownBuffer = state.buffers.Get(3)->data.get();
    const SApplied last =
        Apply({TexSubImage(kTexture2D, 0, 0, 0, 1, 1, kRgba, kUbyte, {9, 9, 9, 9}), subData(0, 9)}, &state);
    // No copy shares them, so the next writes go in place and the addresses stay.
    EXPECT_EQ(Image(state, 5, 0, 0)->data.Block(), own) << "a block the state alone holds is written in place";
    EXPECT_EQ(state.buffers.Get(3)->data.get(), ownBuffer);
    EXPECT_EQ(Bytes(*Image(state, 5, 0, 0)), std::vector<uint8_t>({9, 9, 9, 9, 8, 8, 8, 8}));
    // The `second` copy keeps what it saw through both later rounds of writes.
    EXPECT_EQ(Bytes(*Image(second, 5, 0, 0)), std::vector<uint8_t>({7, 7, 7, 7, 2, 2, 2, 2}));
    EXPECT_EQ(held(state), std::vector<uint8_t>({9, 8}));
    EXPECT_EQ(held(second), std::vector<uint8_t>({7, 2}));
}

// A texture specified without pixels and filled every other row, each update reaching further (an
// atlas filled a glyph at a time), grows its block a few times, not once an update; the rows no
// update wrote read as zero, and a copy taken midway keeps what it saw.
TEST(Es2State, ATextureFilledRowByRowGrowsItsBlockAFewTimes)
{
    // 256 rows of 4 RGBA pixels, 16 bytes each.
    constexpr int kRows = 256;
    constexpr uint32_t kPitch = 16;
    SEs2State state;
    // Specified without pixels, so the level starts holding no bytes.
    Apply({W(kBindTexture, {kTexture2D, 5}), TexImage(kTexture2D, 0, kRgba, 4, kRows, kUbyte, {})}, &state);
    SEs2State midway;
    // Tracks block address changes to count how many times the block grows.
    const uint8_t* block = nullptr;
    int blocks = 0;
    for (int y = 0; y < kRows; y += 2) {
        // Each even row y gets 16 bytes of value y+1, so each update reaches one row further.
        Apply({TexSubImage(kTexture2D, 0, 0, y, 4, 1, kRgba, kUbyte, std::vector<uint8_t>(kPitch, uint8_t(y + 1)))},
              &state);
        // The block before lives until its successor is made: a new block never has its address.
        if (const uint8_t* now = Image(state, 5, 0, 0)->data.Block(); now != block)
            block = now, ++blocks;
        // Snapshot right after row 128 is written.
        if (y == kRows / 2)
            midway = state;
    }
    // Allowing up to 10 blocks over 128 updates shows the block grows by more than one update's
    // reach at a time.
    EXPECT_LE(blocks, 10) << "each update reaching further made a block of its own";
    const std::vector<uint8_t> bytes = Bytes(*Image(state, 5, 0, 0));
    // The last update is row 254, so the bytes held end at row 255's start: 255 x 16.
    ASSERT_EQ(bytes.size(), size_t(kRows - 1) * kPitch);
    for (int y = 0; y < kRows - 1; ++y)
        EXPECT_EQ(bytes[size_t(y) * kPitch], y % 2 ? 0 : y + 1) << "row " << y;
    const std::vector<uint8_t> seen = Bytes(*Image(midway, 5, 0, 0));
    // The snapshot holds rows 0 to 128, 129 x 16 bytes, and its last byte is row 128's value, 129.
    ASSERT_EQ(seen.size(), size_t(kRows / 2 + 1) * kPitch);
    EXPECT_EQ(seen.back(), kRows / 2 + 1);
}

// An atlas larger than a chunk: a copy of the state (a frame's snapshot) shares its chunks, and an
// update copies only the chunks it touches (one for a glyph, two for rows across a chunk's end),
// never the atlas; every holder reads what it saw. A level specified without pixels and written
// near its end reads as zero before the update.
TEST(Es2State, AnUpdateCopiesOnlyTheChunksOfALargeImageItTouches)
{
    // 256 rows of 1024 bytes.
    constexpr int kSide = 256;  // 256 KB of RGBA: four chunks of 64 rows
    constexpr size_t kPitch = kSide * 4;
    std::vector<uint8_t> pixels(kPitch * kSide);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i / kPitch);
    SEs2State state;
    const SApplied made =  // holds the calls: the state shares their captured bytes
        Apply({W(kBindTexture, {kTexture2D, 5}), TexImage(kTexture2D, 0, kRgba, kSide, kSide, kUbyte, pixels),
               W(kBindTexture, {kTexture2D, 6}), TexImage(kTexture2D, 0, kRgba, kSide, kSide, kUbyte, {})},
              &state);
    // A copy that shares every chunk of both textures.
    const SEs2State before = state;
    // A counter of bytes copied before a write. Only differences between readings are compared.
    uint64_t copied = CopyOnWriteBytes();
    Apply({W(kBindTexture, {kTexture2D, 5}),
           TexSubImage(kTexture2D, 0, 3, 200, 1, 1, kRgba, kUbyte, {0xA1, 0xA2, 0xA3, 0xA4})},
          &state);
    // Pixel (3,200) lies in one chunk, so less than two chunks' worth of bytes is copied.
    EXPECT_LT(CopyOnWriteBytes() - copied, 2 * size_t(CTexBytes::kChunkBytes)) << "a glyph copied the atlas";
    const SEs2State glyph = state;
    copied = CopyOnWriteBytes();
    // Rows 63 and 64 lie on both sides of a chunk's end, so two chunks are copied, less than three
    // chunks' worth.
    Apply({TexSubImage(kTexture2D, 0, 0, 63, 2, 2, kRgba, kUbyte, std::vector<uint8_t>(16, 0xB0))}, &state);
    EXPECT_LT(CopyOnWriteBytes() - copied, 3 * size_t(CTexBytes::kChunkBytes));
    copied = CopyOnWriteBytes();
    // Row 10 is in the chunk the previous update already copied and the state alone now holds, so
    // no bytes are copied.
    Apply({TexSubImage(kTexture2D, 0, 5, 10, 1, 1, kRgba, kUbyte, {0xC0, 0xC0, 0xC0, 0xC0})}, &state);
    EXPECT_EQ(CopyOnWriteBytes(), copied) << "a chunk the state alone holds is written in place";

    std::vector<uint8_t> want = pixels;
    EXPECT_EQ(Bytes(*Image(before, 5, 0, 0)), want);
    const std::vector<uint8_t> a = {0xA1, 0xA2, 0xA3, 0xA4};
    // Row 200 at x=3 is byte 200 x 1024 + 12.
    std::copy(a.begin(), a.end(), want.begin() + 200 * kPitch + 12);
    EXPECT_EQ(Bytes(*Image(glyph, 5, 0, 0)), want);
    std::fill_n(want.begin() + 63 * kPitch, 8, 0xB0);
    std::fill_n(want.begin() + 64 * kPitch, 8, 0xB0);
    // Row 10 at x=5 is byte 10 x 1024 + 20.
    std::fill_n(want.begin() + 10 * kPitch + 20, 4, 0xC0);
    EXPECT_EQ(Bytes(*Image(state, 5, 0, 0)), want);

    copied = CopyOnWriteBytes();
    // Texture 6 holds no bytes. A write at the last row's second pixel reaches almost the end of
    // the level.
    Apply({W(kBindTexture, {kTexture2D, 6}),
           TexSubImage(kTexture2D, 0, 1, kSide - 1, 1, 1, kRgba, kUbyte, {7, 7, 7, 7})},
          &state);
    // Less than two chunks' worth of bytes is copied, which shows the earlier chunks it skips over
    // are not filled by copying.
    EXPECT_LT(CopyOnWriteBytes() - copied, 2 * size_t(CTexBytes::kChunkBytes)) << "made the chunks it skipped over";
    const STexImage& grown = *Image(state, 6, 0, 0);
    // The held bytes end after pixel 1 of row 255: 255 x 1024 + 8.
    ASSERT_EQ(grown.capturedSize, (kSide - 1) * kPitch + 8);
    std::vector<uint8_t> zeros(grown.capturedSize, 0);
    std::fill_n(zeros.end() - 4, 4, 7);
    EXPECT_EQ(Bytes(grown), zeros);
    // The earlier copy still holds no bytes for texture 6.
    EXPECT_FALSE(Image(before, 6, 0, 0)->data);
    // A chunk skipped over, written later, still reads as zero around the write.
    Apply({TexSubImage(kTexture2D, 0, 2, 1, 1, 1, kRgba, kUbyte, {5, 5, 5, 5})}, &state);
    // Pixel (2,1) is byte 1024 + 8. Every other byte, in the chunk that was skipped earlier as
    // well, reads zero.
    std::fill_n(zeros.begin() + kPitch + 8, 4, 5);
    EXPECT_EQ(Bytes(*Image(state, 6, 0, 0)), zeros);
}

// Under CPixelsUntracked (an analysis walk's states) an update that would copy pixels leaves the
// level without any, consistently (no bytes, none held); one that holds the call's bytes holds them
// as ever, and outside the scope updates write as before.
TEST(Es2State, UpdatesInAWalkWithoutPixelsLeaveTheLevelWithoutBytes)
{
    SEs2State state;
    const SApplied made =  // holds the calls: the state shares their captured bytes
        Apply({W(kBindTexture, {kTexture2D, 5}), TexImage(kTexture2D, 0, kRgba, 2, 2, kUbyte, std::vector<uint8_t>(16, 1))},
              &state);
    const SEs2State before = state;
    {
        // While this object exists, state updates are in the untracked-pixels mode, and the mode
        // ends when it leaves scope.
        const CPixelsUntracked untracked;
        // A copy shares texture 5's bytes with `state`.
        SEs2State walked = state;
        const SApplied corner = Apply({TexSubImage(kTexture2D, 0, 1, 1, 1, 1, kRgba, kUbyte, {9, 9, 9, 9})}, &walked);
        // The corner update would need a copy, so the level is left with no block and a captured
        // size of 0, which agree.
        EXPECT_FALSE(Image(walked, 5, 0, 0)->data);
        EXPECT_EQ(Image(walked, 5, 0, 0)->capturedSize, 0u);
        const SApplied whole =
            Apply({TexSubImage(kTexture2D, 0, 0, 0, 2, 2, kRgba, kUbyte, std::vector<uint8_t>(16, 7))}, &walked);
        // A whole-level update in matching layout holds the call's bytes even in this mode.
        EXPECT_EQ(Bytes(*Image(walked, 5, 0, 0)), std::vector<uint8_t>(16, 7)) << "the whole level holds the call's bytes";
    }
    // Outside the scope the same corner update writes normally: bytes 12-15 of the 2x2 level.
    const SApplied corner = Apply({TexSubImage(kTexture2D, 0, 1, 1, 1, 1, kRgba, kUbyte, {9, 9, 9, 9})}, &state);
    std::vector<uint8_t> want(16, 1);
    std::fill(want.end() - 4, want.end(), 9);
    EXPECT_EQ(Bytes(*Image(state, 5, 0, 0)), want);
    // The earlier copy still reads its original pixels.
    EXPECT_EQ(Bytes(*Image(before, 5, 0, 0)), std::vector<uint8_t>(16, 1));
}

// The context `to` runs after `from`, as the trace's context switches hand the share group over:
// its stored bindings follow what `from` deleted, and it takes the group's tables.
void RunOn(SEs2State* states, int from, int to)
{
    // Bindings stored in `to` that name objects `from` deleted are updated first, then the share
    // group's object tables are copied.
    AdoptOrphanedBindings(states[from], states[to]);
    CopySharedObjects(states[from], states[to]);
}

// Two contexts of one share group, each with its own state over the group's objects (handed over
// as the trace's context switches do): a program one deletes while the other uses it lives on with
// its shaders and attribute locations until no context uses it, holding the shaders it held when
// deleted (another context may have swapped one before).
TEST(Es2SharedState, AProgramAnotherContextUsesGoesWithTheLastUser)
{
    struct SStep
    {
        // Index of the context the calls run on.
        int context;
        std::vector<SCall> calls;
        // Also the expected presence of program 1's linked attribute locations after the step.
        bool shaderHeld;  // the delete-pending vertex shader 3 afterwards
    };
    // Program 1 gets vertex shader 3 and fragment shader 4 and is linked.
    const std::vector<SCall> made = {Ret(kCreateShader, 3, {0x8B31}), Ret(kCreateShader, 4, {0x8B30}),
                                     W(kAttachShader, {1, 3}), W(kAttachShader, {1, 4}), W(kLinkProgram, {1})};
    const struct
    {
        const char* what;
        std::vector<SStep> steps;
    } cases[] = {
        {"deleted by the context not using it",
         {{0, made, true}, {0, {W(kUseProgram, {1})}, true},
          {1, {W(kDeleteProgram, {1}), W(kDeleteShader, {3})}, true}, {0, {W(kUseProgram, {0})}, false}}},
        {"deleted in use by one of the two using it",
         {{0, made, true}, {0, {W(kUseProgram, {1})}, true}, {1, {W(kUseProgram, {1})}, true},
          {0, {W(kDeleteProgram, {1}), W(kDeleteShader, {3}), W(kUseProgram, {0})}, true},
          {1, {W(kUseProgram, {0})}, false}}},
        {"its fragment shader swapped, then deleted, by the context not using it",
         {{0, made, true}, {0, {W(kUseProgram, {1})}, true},
          {1, {Ret(kCreateShader, 5, {0x8B30}), W(kDetachShader, {1, 4}), W(kAttachShader, {1, 5}),
               W(kDeleteProgram, {1}), W(kDeleteShader, {3}), W(kDeleteShader, {5})}, true},
          {0, {W(kUseProgram, {0})}, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Two fresh states, one per context.
        SEs2State states[2];
        // Keeps every applied result alive for the whole case, since states can share their calls'
        // captured bytes.
        std::vector<SApplied> kept;
        int running = 0;
        for (const SStep& step : c.steps) {
            // A change of context hands the group over before the step runs, as a context switch
            // would.
            if (step.context != running)
                RunOn(states, running, step.context);
            running = step.context;
            kept.push_back(Apply(step.calls, &states[running]));
            const SEs2State& s = states[running];
            // Shader 3 is pending deletion, and it stays while any context uses the program.
            EXPECT_EQ(s.shaders.Contains(3), step.shaderHeld);
            EXPECT_EQ(s.linkedAttributes.Contains(1), step.shaderHeld) << "its attribute locations";
        }
        const SEs2State& s = states[running];
        // Shader 4 was never deleted, so it stays, detached once the program goes.
        ASSERT_TRUE(s.shaders.Contains(4));
        EXPECT_EQ(s.shaders.Get(4)->attached, 0u);
        // Shader 5, swapped in and deleted in the third case, goes with the program.
        EXPECT_FALSE(s.shaders.Contains(5)) << "the delete-pending shader swapped in goes with the program";
        // No users or deleted programs remain in the tables after the last user moves on.
        EXPECT_EQ(s.programUsers.Count(), 0);
        EXPECT_EQ(s.deletedPrograms.Count(), 0);
    }
}

// A texture one context deletes while a unit of the other binds it lives on there under an orphan
// key (the one an unbound framebuffer holding it names too); the name is free for a new texture.
// The other context's binding follows it when that context runs again, and it goes with the last
// unit and attachment holding it.
TEST(Es2SharedState, ATextureAnotherContextDeletesLivesOnInTheUnitsBindingIt)
{
    // The 2x2 and 4x4 RGBA pixel sets, so widths tell the orphan from the new texture.
    const std::vector<uint8_t> small(2 * 2 * 4, 9), large(4 * 4 * 4, 5);
    // Activates unit 1 and binds texture 7 there.
    const SCall bindOnUnit1[] = {W(kActiveTexture, {0x84C1}), W(kBindTexture, {kTexture2D, 7})};
    const struct
    {
        const char* what;
        // Framebuffer 4, unbound again afterwards, also holds texture 7.
        bool attached;        // an unbound framebuffer holds 7 as well
        bool deleterBinds;    // context 1 binds 7 too when it deletes it
    } cases[] = {{"bound in the other context", false, false},
                 {"bound and attached", true, false},
                 {"bound in both", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SEs2State states[2];
        std::vector<SApplied> kept;
        // Context 0's calls: bind on unit 1, upload the small image, then maybe the attachment.
        std::vector<SCall> first(std::begin(bindOnUnit1), std::end(bindOnUnit1));
        first.push_back(TexImage(kTexture2D, 0, 0x1908, 2, 2, 0x1401, small));
        if (c.attached) {
            for (const SCall& call : {W(kBindFramebuffer, {0x8D40, 4}),
                                      W(kFramebufferTexture2D, {0x8D40, 0x8CE0, kTexture2D, 7, 0}),
                                      W(kBindFramebuffer, {0x8D40, 0})})
                first.push_back(call);
        }
        kept.push_back(Apply(first, &states[0]));
        RunOn(states, 0, 1);
        std::vector<SCall> second;
        if (c.deleterBinds)
            second.push_back(W(kBindTexture, {kTexture2D, 7}));
        // Context 1 deletes 7, binds the name again on its unit 0, and uploads the large image
        // under it.
        for (const SCall& call : {SCall{kDeleteTextures, SPayload().U32(1).Array(0x10, {7})},
                                  W(kBindTexture, {kTexture2D, 7}),
                                  TexImage(kTexture2D, 0, 0x1908, 4, 4, 0x1401, large)})
            second.push_back(call);
        kept.push_back(Apply(second, &states[1]));
        // Context 1's unit 0 names the new texture 7.
        EXPECT_EQ(states[1].texture2DBinding[0], 7u);
        RunOn(states, 1, 0);

        const SEs2State& s = states[0];
        const uint32_t orphan = objects::kOrphanKeys;
        // Back on context 0, unit 1 now names the orphan key, which holds the 2x2 image. Name 7
        // holds the new 4x4 image.
        EXPECT_EQ(s.texture2DBinding[1], orphan);
        ASSERT_NE(Image(s, orphan, 0, 0), nullptr);
        EXPECT_EQ(Image(s, orphan, 0, 0)->width, 2);
        EXPECT_EQ(Image(s, 7, 0, 0)->width, 4);
        if (c.attached) {
            // The unbound framebuffer's attachment names the same orphan key as the unit.
            EXPECT_EQ(s.framebuffers.Get(4)->color.name, orphan);
        }

        // Unit 1 is still active in context 0, so binding 0 releases the unit's hold on the
        // orphan.
        kept.push_back(Apply({W(kBindTexture, {kTexture2D, 0})}, &states[0]));
        // The orphan stays only while the attachment holds it, and no unit lists it as a binder
        // any more.
        EXPECT_EQ(states[0].textures.Contains(orphan), c.attached);
        EXPECT_EQ(states[0].orphanedTextures.Contains(orphan), c.attached);
        EXPECT_FALSE(states[0].textureBinders.Contains(orphan));
        // Context 1 comes back with its own binding of the new texture.
        RunOn(states, 0, 1);
        // Context 1's own binding of the new texture survives the handover.
        EXPECT_EQ(states[1].texture2DBinding[0], 7u);
    }
}

// A context stored while an orphan lived, whose key was let go since, still takes up a later orphan:
// a key is not given twice, so the key it knew does not hide the new one (random seed 67, 30 frames:
// its unit kept naming the deleted cube map's name, which a 2D texture had taken).
TEST(Es2SharedState, AContextTakesUpAnOrphanMadeUnderAKeyItKnew)
{
    SEs2State states[2];
    std::vector<SApplied> kept;
    const SCall unit1 = W(kActiveTexture, {0x84C1});
    // Context 0 binds texture 3 on unit 0.
    kept.push_back(Apply({W(kBindTexture, {kTexture2D, 3})}, &states[0]));
    RunOn(states, 0, 1);
    // Context 1 binds 3 on unit 0 and 4 on unit 1, then deletes 3 while context 0 still binds it.
    kept.push_back(Apply({W(kBindTexture, {kTexture2D, 3}), unit1, W(kBindTexture, {kTexture2D, 4}),
                          {kDeleteTextures, SPayload().U32(1).Array(0x10, {3})}},
                         &states[1]));
    RunOn(states, 1, 0);  // context 1 is stored knowing the first orphan
    // Context 0's unit 0 now names the first orphan key.
    ASSERT_TRUE(objects::IsOrphanKey(states[0].texture2DBinding[0]));
    const uint32_t first = states[0].texture2DBinding[0];
    // Context 0 drops the first orphan and deletes texture 4, which context 1's unit 1 still
    // binds.
    kept.push_back(Apply({W(kBindTexture, {kTexture2D, 0}), {kDeleteTextures, SPayload().U32(1).Array(0x10, {4})}},
                         &states[0]));
    EXPECT_FALSE(states[0].orphanedTextures.Contains(first)) << "the first orphan went with its last binding";
    RunOn(states, 0, 1);
    EXPECT_TRUE(objects::IsOrphanKey(states[1].texture2DBinding[1])) << "context 1's unit binds the deleted texture 4";
    // The new orphan's key differs from the first one, which context 1 knew from before.
    EXPECT_NE(states[1].texture2DBinding[1], first);
}

// A renderbuffer one context deletes while the other binds it lives on there under an orphan key,
// as a texture does; the name is free for a new one, and the orphan goes with the last binding.
TEST(Es2SharedState, ARenderbufferAnotherContextDeletesLivesOnInTheBindingOfIt)
{
    SEs2State states[2];
    std::vector<SApplied> kept;
    // Storage with the given width and a height of 8.
    const auto storage = [](int32_t side) { return W(kRenderbufferStorage, {0x8D41, 0x8D48, uint32_t(side), 8}); };
    kept.push_back(Apply({W(kBindRenderbuffer, {0x8D41, 5}), storage(2)}, &states[0]));
    RunOn(states, 0, 1);
    // Context 1 deletes 5 while context 0 binds it, then reuses the name with a width of 4.
    kept.push_back(Apply({{kDeleteRenderbuffers, SPayload().U32(1).Array(0x10, {5})},
                          W(kBindRenderbuffer, {0x8D41, 5}), storage(4)},
                         &states[1]));
    RunOn(states, 1, 0);
    // Context 0's binding now names an orphan key that holds the old storage of width 2.
    const uint32_t orphan = states[0].renderbufferBinding;
    ASSERT_TRUE(objects::IsOrphanKey(orphan)) << orphan;
    ASSERT_TRUE(states[0].renderbuffers.Contains(orphan));
    EXPECT_EQ(states[0].renderbuffers.Get(orphan)->width, 2u);
    EXPECT_EQ(states[0].renderbuffers.Get(5)->width, 4u);
    // Unbinding the last binding removes the orphan and its entry in the orphan table.
    kept.push_back(Apply({W(kBindRenderbuffer, {0x8D41, 0})}, &states[0]));
    EXPECT_FALSE(states[0].renderbuffers.Contains(orphan)) << "it went with its last binding";
    EXPECT_EQ(states[0].orphanedRenderbuffers.Count(), 0);
    RunOn(states, 0, 1);
    // Context 1 keeps its binding of the new renderbuffer 5.
    EXPECT_EQ(states[1].renderbufferBinding, 5u) << "context 1 binds the new renderbuffer";
}

// A buffer one context deletes while the other's array binding and attribute array name it lives on
// there under an orphan key with its bytes (random seeds 935, 3983: the restore made an empty buffer
// under the name); it goes with the last binding naming it.
TEST(Es2SharedState, ABufferAnotherContextDeletesLivesOnInTheBindingsOfIt)
{
    SEs2State states[2];
    std::vector<SApplied> kept;
    // Buffer data of the given size, with every byte captured as 7.
    const auto data = [](uint32_t size) {
        const std::vector<uint8_t> bytes(size, 7);
        return SCall{kBufferData, SPayload().U32(0x8892).U32(size).Ptr(0x10).U32(size).Raw(bytes).U32(0x88E4)};
    };
    // Attribute 1 pointer at offset 0, which takes the array binding in effect when it is applied.
    const SCall pointer{kVertexAttribPointer, SPayload().Words({1, 3, 0x1406, 0, 12}).Ptr(0)};
    kept.push_back(Apply({W(kBindBuffer, {0x8892, 3}), data(2), pointer}, &states[0]));
    RunOn(states, 0, 1);
    // Context 1 deletes 3 and then reuses the name with 6 bytes.
    kept.push_back(Apply({{kDeleteBuffers, SPayload().U32(1).Array(0x10, {3})}, W(kBindBuffer, {0x8892, 3}), data(6)},
                         &states[1]));
    RunOn(states, 1, 0);
    const SEs2State& s = states[0];
    // Context 0's array binding and attribute 1 both name the orphan key, which keeps the old 2
    // bytes.
    const uint32_t orphan = s.arrayBufferBinding;
    ASSERT_TRUE(objects::IsOrphanKey(orphan)) << orphan;
    EXPECT_EQ(s.vertexArrays.Get(0)->pointers.Get(1)->buffer, orphan);
    ASSERT_TRUE(s.buffers.Contains(orphan));
    EXPECT_EQ(s.buffers.Get(orphan)->size, 2u);
    EXPECT_EQ(s.buffers.Get(3)->size, 6u);
    // Unbinding the array binding still leaves attribute 1 holding the orphan.
    kept.push_back(Apply({W(kBindBuffer, {0x8892, 0})}, &states[0]));
    EXPECT_TRUE(states[0].buffers.Contains(orphan)) << "the attribute array holds it still";
    // Issuing the pointer again with array binding 0 releases the last hold, so the orphan goes.
    kept.push_back(Apply({pointer}, &states[0]));
    EXPECT_FALSE(states[0].buffers.Contains(orphan)) << "it went with its last binding";
    EXPECT_EQ(states[0].orphanedBuffers.Count(), 0);
    RunOn(states, 0, 1);
    // Context 1 keeps its binding of the new buffer 3.
    EXPECT_EQ(states[1].arrayBufferBinding, 3u) << "context 1 binds the new buffer";
}

} // namespace
