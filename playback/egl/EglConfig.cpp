// Matching a recorded EGLConfig to a host one, and the listing of the config chosen.
#include "Diagnostics.h"
#include "EglMaps.h"

#include "host/HostTables.h"
#include "record/XqftError.h"

#include <EGL/egl.h>

#include <cstdio>
#include <vector>

namespace {

using SPair = std::pair<EGLint, EGLint>;

// The recorded list as pairs, read within its count and up to EGL_NONE.
std::vector<SPair> Pairs(const uint32_t* attributes, uint32_t count)
{
    // Reads two values per pair only while a whole pair fits within count, so an odd last value is
    // ignored: a count of 5 over {A, 1, B, 2, EGL_NONE} gives two pairs. A null list or a count
    // below 2 gives no pairs, which MatchEglConfig then tries as an empty attribute list.
    std::vector<SPair> pairs;
    for (uint32_t i = 0; attributes && i + 1 < count && EGLint(attributes[i]) != EGL_NONE; i += 2)
        pairs.emplace_back(EGLint(attributes[i]), EGLint(attributes[i + 1]));
    return pairs;
}

// Flattens the pairs into the form eglChooseConfig takes, ended by EGL_NONE. It stops at the first
// pair whose attribute is EGL_NONE, which is how Relax drops a pair: that pair and every pair
// after it leave the list.
std::vector<EGLint> Terminated(const std::vector<SPair>& pairs)
{
    std::vector<EGLint> list;
    for (const SPair& p : pairs) {
        if (p.first == EGL_NONE)
            break;
        list.push_back(p.first);
        list.push_back(p.second);
    }
    list.push_back(EGL_NONE);
    return list;
}

// The last value recorded for an attribute, if any.
bool Recorded(const std::vector<SPair>& pairs, EGLint attribute, EGLint& value)
{
    // Every pair is scanned, so a later duplicate overrides an earlier one: {EGL_RED_SIZE 5,
    // EGL_RED_SIZE 8} gives 8. The value is written only when the attribute is found.
    bool found = false;
    for (const SPair& p : pairs)
        if (p.first == attribute) {
            value = p.second;
            found = true;
        }
    return found;
}

// One eglChooseConfig attempt: the call's return, how many configs it reported and the error read
// right after the call.
struct STry
{
    EGLBoolean result = EGL_FALSE;
    EGLint count = 0;
    EGLint error = EGL_SUCCESS;
};

// Asks for at most one config and writes it into found even when a later check rejects the
// attempt, so found holds the last attempt's config. eglGetError is read straight after, so it
// reports this call and also clears the error for the next attempt.
STry Choose(EGLDisplay display, const std::vector<EGLint>& list, EGLConfig& found)
{
    SEglHost& egl = *SEglHost::Instance();
    STry t;
    t.result = XQF_HOST(egl, eglChooseConfig)(display, list.data(), &found, 1, &t.count);
    t.error = XQF_HOST(egl, eglGetError)();
    return t;
}

// An attempt counts only when EGL reports no error, returns true and matched at least one config;
// a true return with a count of 0 is a miss.
bool Succeeded(const STry& t) { return t.error == EGL_SUCCESS && t.result == EGL_TRUE && t.count != 0; }

// Attributes the rebuilt list keeps, in this order, after EGL_RENDERABLE_TYPE.
constexpr EGLint kRebuilt[] = {
    EGL_STENCIL_SIZE, EGL_DEPTH_SIZE, EGL_BUFFER_SIZE, EGL_LUMINANCE_SIZE, EGL_BLUE_SIZE, EGL_GREEN_SIZE,
    EGL_RED_SIZE, EGL_ALPHA_SIZE, EGL_ALPHA_MASK_SIZE, EGL_SAMPLE_BUFFERS, EGL_SAMPLES, EGL_SURFACE_TYPE,
    EGL_COLOR_BUFFER_TYPE, EGL_LEVEL, EGL_CONFORMANT, EGL_TRANSPARENT_BLUE_VALUE, EGL_TRANSPARENT_GREEN_VALUE,
    EGL_TRANSPARENT_RED_VALUE, EGL_TRANSPARENT_TYPE, EGL_MAX_SWAP_INTERVAL, EGL_MIN_SWAP_INTERVAL,
    EGL_BIND_TO_TEXTURE_RGBA, EGL_BIND_TO_TEXTURE_RGB, EGL_CONFIG_CAVEAT, EGL_NATIVE_VISUAL_TYPE,
};

// One relaxation step of a pair; false when the pair is dropped (its attribute becomes EGL_NONE).
void Relax(SPair& p, EGLint renderable)
{
    // Each pair is visited once per search, so it gets only this one step. Sizes above 1 become 1,
    // which asks for any nonzero size, while 0 and 1 stay as they are, so such a pair is kept
    // unchanged.
    switch (p.first) {
    case EGL_BUFFER_SIZE: case EGL_RED_SIZE: case EGL_GREEN_SIZE: case EGL_BLUE_SIZE: case EGL_ALPHA_SIZE:
    case EGL_DEPTH_SIZE: case EGL_STENCIL_SIZE: case EGL_LUMINANCE_SIZE: case EGL_SAMPLES:
        if (p.second > 1)
            p.second = 1;
        return;
    case EGL_SAMPLE_BUFFERS:
        p.second = 0;
        return;
    // A surface type above EGL_WINDOW_BIT keeps only that bit: 5 (pbuffer and window) becomes 4,
    // while 3 stays 3 and 0 stays 0.
    case EGL_SURFACE_TYPE:
        if (p.second > 4)
            p.second &= EGL_WINDOW_BIT;
        return;
    // The alpha mask size is set to 0 unless the renderable type is exactly EGL_OPENVG_BIT; in
    // that case it falls through and the pair is dropped.
    case EGL_ALPHA_MASK_SIZE:
        if (renderable != EGL_OPENVG_BIT) {
            p.second = 0;
            return;
        }
        break;
    default:
        break;
    }
    // Attributes without a case (level, transparency, caveat, swap intervals, bind-to-texture,
    // conformant, native visual type) are dropped, which also cuts off every later pair when
    // Terminated flattens the list.
    p.first = EGL_NONE;
}

void Line(const char* text)
{
    PlaybackLine("%s", text);
}

} // namespace

// Results are cached per host display and recorded config, so the search and its logging run once
// for each pair of them. A cached 0 counts as absent, and the search runs again.
void* MatchEglConfig(uint64_t hostDisplay, uint64_t recordedConfig, const uint32_t* attributes, uint32_t count)
{
    if (const uint64_t cached = ConfigHandleMap::Get(hostDisplay, recordedConfig))
        return reinterpret_cast<void*>(cached);
    SEglHost& egl = *SEglHost::Instance();
    EGLDisplay display = reinterpret_cast<EGLDisplay>(hostDisplay);
    const std::vector<SPair> recorded = Pairs(attributes, count);
    Line("Printing Attribute List");
    for (size_t i = 0; i < recorded.size(); ++i) {
        // The index printed is the attribute's slot in the flat recorded list, twice the pair
        // index.
        PlaybackLine("<Current Attribute List(%d): 0x%x Value: %d", int(2 * i), recorded[i].first, recorded[i].second);
    }

    EGLConfig found = nullptr;
    // The chosen config is listed at the end in every case except a match found by the relaxed
    // search: the exact match and both fallbacks list it.
    bool dump = true;
    // EGL takes a listed EGL_CONFIG_ID alone and ignores every other attribute: a device's id would
    // pick an unrelated host config.
    std::vector<SPair> exact;
    for (const SPair& p : recorded)
        if (p.first != EGL_CONFIG_ID)
            exact.push_back(p);
    // The first try uses the recorded attributes as they stand, with only the config id removed.
    const STry first = Choose(display, Terminated(exact), found);
    if (!Succeeded(first)) {
        PlaybackLine(
            "Original EGLConfig not valid, attempting to find a similar valid config. %d ret=%d Num Comfigs=%d",
            first.error, first.result, first.count);
        // The rebuilt list holds only the renderable type and those kRebuilt attributes the
        // recording names, in kRebuilt's order rather than the recording's.
        std::vector<SPair> list;
        EGLint renderable = 0;
        if (Recorded(recorded, EGL_RENDERABLE_TYPE, renderable) && renderable != 0) {
            // Any renderable value of 5 or more, such as EGL_OPENGL_ES_BIT | EGL_OPENGL_ES2_BIT,
            // is narrowed to EGL_OPENGL_ES2_BIT, while smaller nonzero values stay. The narrowed
            // value also goes to Relax and into the bare list.
            if (renderable >= 5)
                renderable = EGL_OPENGL_ES2_BIT;
            list.emplace_back(EGL_RENDERABLE_TYPE, renderable);
        }
        // The renderable pair sits before this index and is never relaxed.
        const size_t firstRelaxed = list.size();
        for (EGLint attribute : kRebuilt) {
            EGLint value = 0;
            if (Recorded(recorded, attribute, value))
                list.emplace_back(attribute, value);
        }
        bool matched = false;
        // Walks from the last pair back to the first relaxable one. Each step tries the current
        // list and, on a miss, relaxes that pair, so later kRebuilt attributes give way first and
        // stencil size last. With {RENDERABLE 4, DEPTH 24, SAMPLES 4} there are two tries: first
        // the list as it is, then the list with samples at 1.
        for (size_t i = list.size(); i-- > firstRelaxed;) {
            if (Succeeded(Choose(display, Terminated(list), found))) {
                matched = true;
                dump = false;
                break;
            }
            // Logs the pair as it stands before this step relaxes it.
            PlaybackLine("<EGL Config> Parameter to be Ignored/Changed: %x Value: %d", list[i].first, list[i].second);
            Relax(list[i], renderable);
        }
        if (!matched) {
            Line("Could not determine equivalent EGLConfig: Using bare config\n");
            EGLint surfaceType = 0;
            // With no rebuilt list matching, a bare list is tried: window surfaces (or pbuffer and
            // window when the recording asked for exactly 5), the narrowed renderable type if any,
            // and a 24-bit buffer.
            std::vector<EGLint> bare = {EGL_SURFACE_TYPE,
                                        Recorded(recorded, EGL_SURFACE_TYPE, surfaceType) && surfaceType == 5 ? 5 : 4};
            if (renderable != 0)
                bare.insert(bare.end(), {EGL_RENDERABLE_TYPE, renderable});
            bare.insert(bare.end(), {EGL_BUFFER_SIZE, 24, EGL_NONE});
            const STry t = Choose(display, bare, found);
            if (!(t.error == EGL_SUCCESS && t.result == EGL_TRUE && t.count >= 1)) {
                Line("Bare config not valid, getting any available configs...\n");
                // As a last resort, the first config the display lists is taken, whatever its
                // attributes. Playback stops with CXqftError only when the display lists none.
                STry any;
                any.result = XQF_HOST(egl, eglGetConfigs)(display, &found, 1, &any.count);
                any.error = XQF_HOST(egl, eglGetError)();
                if (!(any.error == EGL_SUCCESS && any.result == EGL_TRUE && any.count >= 1)) {
                    Line("Could not find any valid EGLConfigs. Please try a different playback platform.\n");
                    throw CXqftError("Impossible to create a proper EGL Context");
                }
            }
        }
    }
    if (dump)
        DumpEglConfig(found, display);
    // The config is cached whichever path chose it, so later contexts and surfaces of this
    // recorded config skip the search.
    ConfigHandleMap::Set(hostDisplay, recordedConfig, reinterpret_cast<uint64_t>(found));
    return found;
}

namespace {

// How each attribute's value is printed. Nothing marks a table slot that is neither queried nor
// printed.
enum class EShow
{
    Number,
    Caveat,
    Boolean,
    VisualType,
    SurfaceBits,
    TransparentType,
    DontCareOrNumber,
    BufferType,
    ApiBits,
    Nothing
};

struct SDumped
{
    EGLint attribute;
    const char* label;
    EShow show;
};

// One entry per attribute value from EGL_BUFFER_SIZE to EGL_CONFORMANT, in value order. The
// unlabelled Nothing entries fill the gaps so that the count matches the range.
constexpr SDumped kDumped[] = {
    {EGL_BUFFER_SIZE, "EGL_BUFFER_SIZE", EShow::Number},
    {EGL_ALPHA_SIZE, "EGL_ALPHA_SIZE", EShow::Number},
    {EGL_BLUE_SIZE, "EGL_BLUE_SIZE", EShow::Number},
    {EGL_GREEN_SIZE, "EGL_GREEN_SIZE", EShow::Number},
    {EGL_RED_SIZE, "EGL_RED_SIZE", EShow::Number},
    {EGL_DEPTH_SIZE, "EGL_DEPTH_SIZE", EShow::Number},
    {EGL_STENCIL_SIZE, "EGL_STENCIL_SIZE", EShow::Number},
    {EGL_CONFIG_CAVEAT, "EGL_CONFIG_CAVEAT", EShow::Caveat},
    {EGL_CONFIG_ID, "EGL_CONFIG_ID", EShow::Number},
    {EGL_LEVEL, "EGL_LEVEL", EShow::Number},
    {EGL_MAX_PBUFFER_HEIGHT, "EGL_MAX_PBUFFER_HEIGHT", EShow::Number},
    {EGL_MAX_PBUFFER_PIXELS, "EGL_MAX_PBUFFER_PIXELS", EShow::Number},
    {EGL_MAX_PBUFFER_WIDTH, "EGL_MAX_PBUFFER_WIDTH", EShow::Number},
    {EGL_NATIVE_RENDERABLE, "EGL_NATIVE_RENDERABLE", EShow::Boolean},
    {EGL_NATIVE_VISUAL_ID, "EGL_NATIVE_VISUAL_ID", EShow::Number},
    {EGL_NATIVE_VISUAL_TYPE, "EGL_NATIVE_VISUAL_TYPE", EShow::VisualType},
    {0x3030, nullptr, EShow::Nothing},
    {EGL_SAMPLES, "EGL_SAMPLES", EShow::Number},
    {EGL_SAMPLE_BUFFERS, "EGL_SAMPLE_BUFFERS", EShow::Number},
    {EGL_SURFACE_TYPE, "EGL_SURFACE_TYPE", EShow::SurfaceBits},
    {EGL_TRANSPARENT_TYPE, "EGL_TRANSPARENT_TYPE", EShow::TransparentType},
    {EGL_TRANSPARENT_BLUE_VALUE, "EGL_TRANSPARENT_BLUE_VALUE", EShow::DontCareOrNumber},
    {EGL_TRANSPARENT_GREEN_VALUE, "EGL_TRANSPARENT_GREEN_VALUE", EShow::DontCareOrNumber},
    {EGL_TRANSPARENT_RED_VALUE, "EGL_TRANSPARENT_RED_VALUE", EShow::DontCareOrNumber},
    {0x3038, nullptr, EShow::Nothing},
    {EGL_BIND_TO_TEXTURE_RGB, "EGL_BIND_TO_TEXTURE_RGB", EShow::Boolean},
    {EGL_BIND_TO_TEXTURE_RGBA, "EGL_BIND_TO_TEXTURE_RGBA", EShow::Boolean},
    {EGL_MIN_SWAP_INTERVAL, "EGL_MIN_SWAP_INTERVAL", EShow::Number},
    {EGL_MAX_SWAP_INTERVAL, "EGL_MAX_SWAP_INTERVAL", EShow::Number},
    {EGL_LUMINANCE_SIZE, "EGL_LUMINANCE_SIZE", EShow::Number},
    {EGL_ALPHA_MASK_SIZE, "EGL_ALPHA_MASK_SIZE", EShow::Number},
    {EGL_COLOR_BUFFER_TYPE, "EGL_COLOR_BUFFER_TYPE", EShow::BufferType},
    {EGL_RENDERABLE_TYPE, "EGL_RENDERABLE_TYPE", EShow::ApiBits},
    {0x3041, nullptr, EShow::Nothing},
    {EGL_CONFORMANT, "EGL_CONFORMANT", EShow::ApiBits},
};
// Only the count is checked: a missing or extra entry fails the build, but an entry in the wrong
// place does not.
static_assert(std::size(kDumped) == 0x3042 - 0x3020 + 1, "every attribute from EGL_BUFFER_SIZE to EGL_CONFORMANT");

void Item(const char* text)
{
    PlaybackLine("%s", text);
}

void Undefined(EGLint value)
{
    PlaybackLine("%d (Undefined)", value);
}

void Labelled(const char* label)
{
    PlaybackLine("%s=", label);
}

// Prints the name of each listed bit that is set in value, in the list's order. Bits not listed
// are not shown, and a value of 0 prints nothing after the label.
void Bits(EGLint value, std::initializer_list<std::pair<EGLint, const char*>> bits)
{
    for (const auto& [bit, name] : bits)
        if (value & bit)
            Item(name);
}

} // namespace

// Queries each labelled attribute of the host config and prints it as its EShow says, with a line
// break after each attribute.
void DumpEglConfig(void* config, void* display)
{
    SEglHost& egl = *SEglHost::Instance();
    PlaybackLine("\n Final Config: %d", int(reinterpret_cast<intptr_t>(config)));
    for (const SDumped& d : kDumped) {
        if (d.show == EShow::Nothing)
            continue;
        EGLint v = 0;
        // A failed query shows as 0.
        if (!XQF_HOST(egl, eglGetConfigAttrib)(display, config, d.attribute, &v))
            v = 0;
        switch (d.show) {
        case EShow::Number:
            PlaybackLine("%s=%d", d.label, v);
            break;
        case EShow::Caveat:
            Labelled(d.label);
            // Only one branch of the chain runs, so exactly one line follows the label; an unknown
            // value prints with (Undefined).
            v == EGL_NONE ? Item("EGL_NONE") : v == EGL_SLOW_CONFIG ? Item("EGL_SLOW_CONFIG")
                : v == EGL_NON_CONFORMANT_CONFIG ? Item("EGL_NON_CONFORMANT_CONFIG") : Undefined(v);
            break;
        case EShow::Boolean:
            Labelled(d.label);
            v == EGL_DONT_CARE ? Item("EGL_DONT_CARE") : v == EGL_TRUE ? Item("EGL_TRUE")
                : v == EGL_FALSE ? Item("EGL_FALSE") : Undefined(v);
            break;
        case EShow::VisualType:
            Labelled(d.label);
            // EGL_NONE and EGL_DONT_CARE print by name, and any other value prints as a number.
            if (v == EGL_NONE || v == EGL_DONT_CARE)
                Item(v == EGL_NONE ? "EGL_NONE" : "EGL_DONT_CARE");
            else {
                PlaybackLine("%d", v);
            }
            break;
        case EShow::SurfaceBits:
            Labelled(d.label);
            Bits(v, {{EGL_PBUFFER_BIT, "EGL_PBUFFER_BIT "},
                     {EGL_PIXMAP_BIT, "EGL_PIXMAP_BIT "},
                     {EGL_WINDOW_BIT, "EGL_WINDOW_BIT "},
                     {EGL_VG_COLORSPACE_LINEAR_BIT, "EGL_VG_COLORSPACE_LINEAR_BIT "},
                     {EGL_VG_ALPHA_FORMAT_PRE_BIT, "EGL_VG_ALPHA_FORMAT_PRE_BIT "},
                     {EGL_MULTISAMPLE_RESOLVE_BOX_BIT, "EGL_MULTISAMPLE_RESOLVE_BOX_BIT "},
                     {EGL_SWAP_BEHAVIOR_PRESERVED_BIT, "EGL_SWAP_BEHAVIOR_PRESERVED_BIT "}});
            break;
        case EShow::TransparentType:
            Labelled(d.label);
            v == EGL_NONE ? Item("EGL_NONE") : v == EGL_TRANSPARENT_RGB ? Item("EGL_TRANSPARENT_RGB") : Undefined(v);
            break;
        case EShow::DontCareOrNumber:
            Labelled(d.label);
            // Transparent colour values print EGL_DONT_CARE by name and anything else as a number.
            if (v == EGL_DONT_CARE)
                Item("EGL_DONT_CARE");
            else {
                PlaybackLine("%d", v);
            }
            break;
        case EShow::BufferType:
            Labelled(d.label);
            v == EGL_RGB_BUFFER ? Item("EGL_RGB_BUFFER") : v == EGL_LUMINANCE_BUFFER ? Item("EGL_LUMINANCE_BUFFER")
                                                                                     : Undefined(v);
            break;
        case EShow::ApiBits:
            Labelled(d.label);
            Bits(v, {{EGL_OPENGL_ES_BIT, "EGL_OPENGL_ES_BIT "}, {EGL_OPENVG_BIT, "EGL_OPENVG_BIT "},
                     {EGL_OPENGL_ES2_BIT, "EGL_OPENGL_ES2_BIT "}, {EGL_OPENGL_BIT, "EGL_OPENGL_BIT "}});
            break;
        case EShow::Nothing:
            break;
        }
        PlaybackLine("\n");
    }
}
