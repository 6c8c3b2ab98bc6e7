#pragma once
// What a frame does with the images it holds at its start whose pixels the GPU made (every kind of
// StartImageTable.h: texture levels and faces drawn, cleared or copied into, levels generated from
// an image changed since, renderbuffers, the surface drawn into): a restore cannot send them, so a
// frame that reads one needs them as the application made them, and a frame that rewrites them
// whole first gives its image from the restore alone. The frame's image reads what it leaves of the
// surface's colours.
#include <cstdint>
#include <functional>
#include <vector>

class CTraceData;
struct SStartSurfaces;
struct STrackedStates;

enum class EStartImages : uint8_t
{
    None = 1,   // the frame holds no such image
    Rewritten,  // it rewrites each whole before anything reads it: its end holds what the application made
    Unread,     // nothing reads one before it is rewritten whole, but some are left as they are
    Read,       // one is read, or may be, before it is rewritten whole
    // Nothing reads one before it is rewritten whole if the draws that write some of them first
    // (blending off, every colour written, reading neither them nor a GPU-made depth or stencil
    // buffer) cover what they draw into: the host decides (SCoverDraw). The frame rewrites every
    // other such image whole (one it leaves as it is makes it Read: no check makes its start whole).
    Covered,
};

// A draw that is the first write of the frame into a GPU-made colour image, and would rewrite it
// whole if it covered it: the host fills the image with a marker before the frame and reads it back
// after the draw, and any marker pixel left means the frame needs the pixels it started with.
struct SCoverDraw
{
    uint32_t call = 0;  // the draw's number in the trace (1-based)
    uint8_t api = 0;    // kEsVersion1 or kEsVersion2
    uint32_t texture = 0;
    int32_t level = 0;
    uint32_t face = 0;
};

// Decided from the tracked states over the frame's calls, erring towards Read: an image counts as
// rewritten whole by an upload or a copy of the whole level, or by a clear of the framebuffer it is
// the colour of with the scissor test off and every colour channel written (a depth or stencil
// image: the depth mask on, every stencil bit written); as read by a draw while its texture is bound
// on a unit (on ES 1.1, a unit with 2D texturing on), a draw into it that blends or masks a colour
// (one that does neither is a SCoverDraw), a draw with the depth or stencil test on into a
// framebuffer whose depth or stencil image it is, a copy from the framebuffer it is the colour of,
// a sub-image update, levels generated from it, and a context made current outside the frame's
// share group (one of the group, of the frame's API, sees the same objects: the walk goes on through
// its calls). The colours, depth and stencil values of renderbuffers and of the surface the GPU drew count
// as such images too, the halves of a packed one apart (a draw into a renderbuffer or the surface
// that reads nothing of it leaves the rest of it as it was); a packed depth-stencil texture is
// rewritten whole by a clear of both halves through both attachment points.
EStartImages ClassifyStartImages(CTraceData& trace, uint32_t frame);
// The same, with the draws a Covered frame leaves to the host.
EStartImages ClassifyStartImages(CTraceData& trace, uint32_t frame, std::vector<SCoverDraw>& draws);
// What the walk over a frame's calls found.
struct SStartFacts
{
    EStartImages start{};  // 0: not known yet
    // The start holds GPU-made images a kept start cannot send (depth or stencil values, colour
    // renderbuffers, the surface: the kinds StartImageTable.h does not keep) that the frame reads
    // (tests, samples, copies, shows) before it clears them whole (scissor test off, depth mask on,
    // every stencil bit or colour written), or leaves for a later frame. Images it clears first hold
    // nothing the frames from it on need: a start without them may be kept.
    bool unsendableNeeded = true;
    // A context other than the frame's holds GPU-made images (one the walk does not follow, or the
    // running context of the other API): the images kept of the frame's context alone do not make
    // its start whole.
    bool othersHeld = false;
    // The start holds GPU-made images a kept start reads back only where needed (StartImageTable.h:
    // kept, and left out unneeded: the surface's colours) that the frame reads before it clears them
    // whole, or leaves for a later frame: a kept start reads them back.
    bool optionalNeeded = true;
    // What the walk found the other live contexts holding at the frame's start, where it looked
    // (a trace with context switches): a later walk from that start takes it rather than asking anew.
    bool othersAsked = false;
    bool othersHold = false;
    uint8_t othersSurfaceMade = 0;
    // Of the images the frame reads at its start (textures', surfaces' colours), the one the GPU began
    // earliest: the frame of its first write since the last that may have rewritten it whole
    // (CTraceData::GpuBuiltSince; an image drawn into frame after frame with blending, or a surface
    // drawn over without a clear, was begun where it was last cleared). No
    // start after it holds that image, nor can a replay from one make it. 0: not known (a walk of
    // several frames does not ask).
    uint32_t readMadeIn = 0;
};
// The surfaces whose images the start `s` holds (StartImageTable.h), each taken as written where
// draws of any context wrote into one before it (contexts mark their own).
SStartSurfaces StartSurfacesOf(const STrackedStates& s);
// Frames first to last in one walk over their calls (out grows to hold last + 1 entries). `start`:
// the tracked states at frame `first`'s start, where the caller holds them.
void ClassifyStartImages(CTraceData& trace, uint32_t first, uint32_t last, std::vector<SStartFacts>& out,
                         const STrackedStates* start = nullptr);

// A replay from a frame start nearer than any the restore gives whole: the images that start lacks
// (the GPU made them before it) are followed over the calls up to the frame, through every draw,
// copy and mipmap made from them; the frame may start there when it reads none of those left
// unfilled at its own start. A draw that writes every colour of a texture's level 0 without reading
// it counts as rewriting it whole, checked on the host as the replay plays it.
struct SNearAsk
{
    // Draws the host found not covering the image they write: they leave it as it was.
    std::vector<uint32_t> uncovering;
    // Whether a start may serve (a pbuffer current, a replay that cannot make a surface: false).
    std::function<bool(uint32_t)> usable;
    bool wholeWanted = false; // the start itself is wanted: the replay must leave no image unfilled
    bool passChecks = false;  // the pass that draws the frame can check its covering draws
    // A walk's findings over the frames before (ClassifyStartImages), whose other contexts' holdings
    // the candidates' starts take; null: asked anew.
    const std::vector<SStartFacts>* facts = nullptr;
    // The tracked states at the frame's start, where the caller holds them; null: replayed anew.
    const STrackedStates* frameStart = nullptr;
};
struct SNearStart
{
    uint32_t from = 0; // the frame the replay starts from; 0 when none serves
    // The frame's own start over the images the replay leaves unfilled: None when it leaves none,
    // else Rewritten, Unread or Covered (the pass checks `frameDraws`).
    EStartImages start = EStartImages::Read;
    std::vector<SCoverDraw> replayDraws; // the replay's draws whose covering it checks
    std::vector<SCoverDraw> frameDraws;
};
// How far back the candidates go: the walk follows each of them at once.
inline constexpr uint32_t kNearSpan = 16;
// The latest frame after `low` and before `frame` (at most kNearSpan back) a replay may start from.
SNearStart FindNearStart(CTraceData& trace, uint32_t low, uint32_t frame, const SNearAsk& ask);
