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
    std::unordered_map<uint32_t, uint32_t> madeIn;  // surface handle -> frame of its last making
    SEglState start;
    uint32_t startFrame = 0;
    for (uint32_t n = 1; n <= count; ++n) {
        STraceCall* entry = trace.GetCall(n);
        if (!entry || !entry->call || entry->call->GetStateKind() != kApiEgl)
            continue;
        const CPlayArgs args(*entry->call);
        const uint32_t frame = entry->frame;
        if (dynamic_cast<TEGLSurface*>(args.Return())) {
            madeIn[args.ReturnU32()] = frame;
            continue;
        }
        if (!MakesCurrent(uint16_t(entry->call->GetId())))
            continue;
        if (startFrame != frame) {
            start = SEglState();
            trace.GetFrameEglState(frame, &start);
            startFrame = frame;
        }
        for (size_t i = 0; i < args.Count(); ++i) {
            if (!dynamic_cast<TEGLSurface*>(args.Arg(i)))
                continue;
            const uint32_t surface = args.U32(i);
            const auto made = madeIn.find(surface);
            if (surface == 0 || start.surfaces.Get(surface) || made == madeIn.end() || made->second >= frame)
                continue;
            if (makers.size() <= frame)
                makers.resize(size_t(frame) + 1, 0);
            makers[frame] = makers[frame] ? std::min(makers[frame], made->second) : made->second;
        }
    }
    return makers;
}
