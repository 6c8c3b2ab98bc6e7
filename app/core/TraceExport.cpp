/*
 * Writes a loaded trace out as text, and the sources of its shaders as separate files.
 * ExportTraceText moves the trace's cursor frame by frame and formats each call with
 * AppendCallLine into a string buffer. That buffer is written to the file in chunks of at least 64
 * KiB, and CCursorKeeper puts the cursor back afterwards. ExportShaders looks up each listed
 * source call and names the file after its shader argument and shader type. Both functions return
 * false on any failed open or write, and ExportShaders can also collect the paths that failed.
 */
#include "TraceExport.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "apicall/ApiCall.h"
#include "values/ApiTypes.h"
#include "apicall/CallInfo.h"
#include "CallQueries.h"
#include "CallValues.h"
#include "data/TraceData.h"
#include "XQFTFile.h"

namespace {

struct SFileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, SFileCloser>;

const char kDashes[] = "-----------------------------------------------------------------------------";
// Buffered text is written out once it holds at least 65536 bytes, so memory stays bounded however
// long the trace is.
const size_t kFlushAt = 1 << 16;

// With includeData the value's long text is used; otherwise its short text, whose raw part goes to
// a string that is thrown away. A null value appends nothing.
void AppendValue(const SApiTypeBase* value, bool includeData, CXQFTString& scratch, std::string& out)
{
    if (!value)
        return;
    if (includeData) {
        value->ToLongString(scratch);
    } else {
        CXQFTString raw;
        value->ToString(scratch, &raw);
    }
    out.append(scratch.CStr(), scratch.Length());
}

// Puts the trace's cursor back on the frame and call it stood on.
class CCursorKeeper
{
public:
    // Dereferences the trace, so it must not be null. The keeper holds only the pointer, so the
    // trace must outlive it.
    explicit CCursorKeeper(CTraceData* trace)
        : m_trace(trace), m_frame(uint32_t(trace->GetCurrentFrameNumber())),
          m_call(uint32_t(trace->GetCurrentCallNumber()))
    {
    }
    ~CCursorKeeper()
    {
        // If the saved frame cannot be selected again, the cursor is left wherever the export put
        // it.
        if (!m_trace->SetCurrentFrame(m_frame, true))
            return;
        // Walk to the call that was current; a cursor on the frame's start stays there.
        while (uint32_t(m_trace->GetCurrentCallNumber()) < m_call && m_trace->GetNextCall()) {
        }
    }

private:
    CTraceData* m_trace;
    uint32_t m_frame;
    uint32_t m_call;
};

} // namespace

// Builds "api name(a,b) ==> ret", with only as many arguments as both the visible count and the
// value list allow. For example, a visible count of 3 with 2 values shows 2.
void AppendCallLine(CApiCall* call, bool includeData, CXQFTString& scratch, std::string& out)
{
    CGenCallInfo info;
    call->ListArguments(&info, 0);
    if (const char* api = info.GetApi())
        out += api;
    out += ' ';
    if (const char* name = info.GetFunctionName())
        out += name;
    out += '(';
    if (const auto* values = info.GetArguments()) {
        const size_t visible = std::min<size_t>(info.GetVisibleArgumentCount(), values->size());
        for (size_t i = 0; i < visible; ++i) {
            if (i)
                out += ',';
            AppendValue((*values)[i], includeData, scratch, out);
        }
    }
    out += ')';
    if (const SApiTypeBase* ret = info.GetReturnValue()) {
        const size_t mark = out.size();
        out += " ==> ";
        const size_t before = out.size();
        AppendValue(ret, includeData, scratch, out);
        if (out.size() == before)
            out.resize(mark);   // an empty return text gets no arrow
    }
}

bool ExportTraceText(CTraceData* trace, const CXQFTString& path, const STextExportOptions& options)
{
    int openError = 0;
    // The file is opened before the trace is checked, so even with no trace an empty file is
    // created.
    FilePtr file(XQFTOpenOutputFile(path.CStr(), "wb", &openError));
    if (!file)
        return false;
    if (!trace)
        return true;   // nothing open: the file is left empty

    // Declared before any frame is selected, so the cursor is restored on every way out of the
    // function.
    const CCursorKeeper keeper(trace);
    std::string out;
    out.reserve(kFlushAt * 2);
    // A negative frame count gives 0 frames. With onlyFrame 5, the header has no call count and
    // reads "NoFrames:5", and the frame heading reads "Frame:5/5".
    uint32_t first = 1, last = uint32_t(std::max(0, trace->GetFrameCount()));
    if (options.onlyFrame) {
        first = last = options.onlyFrame;
    } else {
        out += "NoCalls:" + std::to_string(trace->GetCallCount()) + "\n";
    }
    out += "NoFrames:" + std::to_string(last) + "\n\nWriting to file:\n";

    bool ok = true;
    CXQFTString scratch;
    for (uint32_t n = first; n <= last && ok; ++n) {
        if (!trace->SetCurrentFrame(n, true))
            break;
        out += "\nFrame:" + std::to_string(n) + "/" + std::to_string(last) + "\n" + kDashes + "\n";
        // Counts every entry, including those without a call object, so call numbers match their
        // position in the frame.
        uint32_t inFrame = 0;
        while (STraceCall* entry = trace->GetNextCall()) {
            ++inFrame;
            CApiCall* call = entry->call.get();
            if (!call)
                continue;
            const size_t mark = out.size();
            try {
                if (options.numberCalls)
                    out += std::to_string(inFrame) + " ";
                AppendCallLine(call, options.includeData, scratch, out);
                out += '\n';
            } catch (...) {
                // Cuts off the half-built line, so a call whose formatting throws leaves no trace
                // in the output.
                out.resize(mark);
                if (options.callFailed)
                    options.callFailed(call->GetName(), uint32_t(trace->GetCurrentCallNumber()));
            }
            if (out.size() >= kFlushAt) {
                ok = std::fwrite(out.data(), 1, out.size(), file.get()) == out.size();
                out.clear();
            }
        }
        if (options.frameDone)
            options.frameDone(n, last);
    }
    if (ok && !out.empty())
        ok = std::fwrite(out.data(), 1, out.size(), file.get()) == out.size();
    return ok && std::fflush(file.get()) == 0;
}

bool ExportShaders(CTraceData* trace, const std::vector<SShaderSource>& sources, const CXQFTString& folder,
                   std::vector<CXQFTString>* failed)
{
    // Without a trace nothing is written, and that counts as success.
    if (!trace)
        return true;
    bool ok = true;
    for (const SShaderSource& source : sources) {
        STraceCall* entry = trace->GetCall(source.callNumber);
        // Entries that are missing or are not shader-source calls are skipped and not reported as
        // failures.
        if (!entry || !entry->call || !IsShaderSource(entry->call->GetCallId()))
            continue;
        CGenCallInfo info;
        entry->call->ListArguments(&info, 0);
        const SApiTypeBase* shader = nullptr;
        if (const auto* values = info.GetArguments()) {
            const auto& names = info.GetArgumentNames();
            // Walks names and values together up to the shorter list; the last argument named
            // "shader" wins, and with none the name part stays empty.
            for (size_t i = 0; i < values->size() && i < names.size(); ++i)
                if (names[i] == "shader")
                    shader = (*values)[i];
        }
        CXQFTString namePart, raw;
        if (shader)
            shader->ToString(namePart, &raw);
        // The source as the call gave it, so the file compiles as it did on the device.
        std::string_view contents = ShaderSourceText(entry->call.get());
        // A source with no text is written as an empty file.
        if (!contents.data())
            contents = "";
        const CXQFTString path =
            StringFromFormat(source.shaderType == 0x8B30 ? "%s/%s_Shader%s.fsh" : "%s/%s_Shader%s.vsh", folder.CStr(),
                             "XQFTraceShader", namePart.CStr());
        int openError = 0;
        FilePtr file(XQFTOpenOutputFile(path.CStr(), "wb", &openError));
        bool written = file && std::fwrite(contents.data(), 1, contents.size(), file.get()) == contents.size();
        // Closed explicitly so that a failing fclose also marks the file as failed; after release
        // the FilePtr holds nothing.
        if (file)
            written = (std::fclose(file.release()) == 0) && written;
        if (!written) {
            ok = false;
            if (failed)
                failed->push_back(path);
        }
    }
    return ok;
}
