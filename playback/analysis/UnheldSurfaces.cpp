#include "UnheldSurfaces.h"
#include "PlayArgs.h"

#include "CallQueries.h"
#include "apicall/ApiCall.h"
#include "data/TraceData.h"
#include "state/EglState.h"
#include "values/ApiTypes.h"

#include <algorithm>
#include <unordered_map>

std::vector<uint32_t> UnheldSurfaceMakers(CTraceData& trace)
{
    const uint32_t count = trace.GetCallCount();
    std::vector<uint32_t> makers;
    // Surface handle -> frame of its last making; window surfaces, which the tracked state holds, are
    // not listed.
    std::unordered_map<uint32_t, uint32_t> madeIn;
    constexpr uint16_t kWindowSurface = CallIdOf(ECallFamily::Egl, "eglCreateWindowSurface");
    SEglState start;
    uint32_t startFrame = 0;
    // Only EGL calls make, bind or let go surfaces: the trace lists them apart from the thousands of
    // ES calls between.
    for (const uint32_t index : trace.EglCallIndexes()) {
        STraceCall* entry = index < count ? trace.GetCall(index + 1) : nullptr;
        if (!entry || !entry->call || entry->call->GetStateKind() != kApiEgl)
            continue;
        // Every call played on a surface needs it on the host: a make-current, and the calls that
        // bind its colour to a texture, let it go, set its attributes or destroy it. A query makes
        // nothing (eglGetCurrentSurface returns a surface made before).
        if (CallTraits(uint16_t(entry->call->GetId())) & trait::NotReplayed)
            continue;
        const CPlayArgs args(*entry->call);
        const uint32_t frame = entry->frame;
        if (dynamic_cast<TEGLSurface*>(args.Return())) {
            if (entry->call->GetId() == kWindowSurface)
                madeIn.erase(args.ReturnU32());
            else
                madeIn[args.ReturnU32()] = frame;
            continue;
        }
        for (size_t i = 0; i < args.Count(); ++i) {
            if (!dynamic_cast<TEGLSurface*>(args.Arg(i)))
                continue;
            const uint32_t surface = args.U32(i);
            const auto made = madeIn.find(surface);
            if (surface == 0 || made == madeIn.end() || made->second >= frame)
                continue;
            if (startFrame != frame) {
                start = SEglState();
                trace.GetFrameEglState(frame, &start);
                startFrame = frame;
            }
            if (start.surfaces.Get(surface))
                continue;
            if (makers.size() <= frame)
                makers.resize(size_t(frame) + 1, 0);
            makers[frame] = makers[frame] ? std::min(makers[frame], made->second) : made->second;
        }
    }
    return makers;
}
