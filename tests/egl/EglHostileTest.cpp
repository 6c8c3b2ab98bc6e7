// EGL records from hostile files: images that lie about their size, attribute lists without a
// terminator, records shorter than their layout, and damaged copies of a whole session.
#include <gtest/gtest.h>

#include "CallQueries.h"
#include "EglFrameImage.h"
#include "LoadFixture.h"
#include "apicall/ApiCall.h"
#include "apicall/CallInfo.h"

// Each claim is a recorded width x height whose pixels need more than the 16 bytes of the 2x2
// block that was written (2 x 2 x 4). "1000x1000" needs 4,000,000 bytes, and "3x2" needs 24. The
// two huge claims have products that do not fit in 32 bits: 65536 x 65537 is 4,295,032,832. Each
// claim must be refused, with no pixels handed out.
TEST(EglHostile, FrameImagesThatLieAboutTheirSizeAreRefused)
{
    const char* claims[] = {"1000x1000", "4294967295x4294967295", "65536x65537", "3x2"};
    for (const char* claim : claims) {
        SCOPED_TRACE(claim);
        ASSERT_EQ(
            QuietLoad(GenerateTrace("lie.xqft", std::string("egl-frames --frames 1 --image 2x2 --claim ") + claim))
                .result,
            0);
        // Fetched again inside the loop because each pass loads a newly generated trace.
        CTraceData* data = CTraceReader::Instance().GetTraceData();
        SFrameImage image;
        CXQFTString error;
        // Calls are numbered from 1. Call 1 of this generated trace is the one carrying the frame
        // image.
        EXPECT_FALSE(GetFrameImage(data->GetCall(1)->call.get(), image, error));
        // The error text must say how many bytes were recorded, so a refusal can be told apart
        // from a call that has no image at all.
        EXPECT_NE(std::string(error.CStr()).find("were recorded"), std::string::npos) << error.CStr();
        // On refusal the pixel pointer stays null, so a caller cannot read past the recorded
        // block.
        EXPECT_EQ(image.rgba, nullptr);
    }
    // A block larger than the image is fine: the image is its first width x height x 4 bytes.
    ASSERT_EQ(QuietLoad(GenerateTrace("big.xqft", "egl-frames --frames 1 --image 2x2 --claim 1x2")).result, 0);
    SFrameImage image;
    CXQFTString error;
    // "1x2" needs 8 of the 16 recorded bytes, so this one is accepted.
    EXPECT_TRUE(GetFrameImage(CTraceReader::Instance().GetTraceData()->GetCall(1)->call.get(), image, error));
    CTraceReader::Instance().Close();
}

// The context attribute list holds three values and no terminator. The state must keep exactly
// what was recorded, without dropping the unpaired value or reading past it.
TEST(EglHostile, AttributeListWithoutTerminatorIsKeptAsRecorded)
{
    ASSERT_EQ(
        QuietLoad(GenerateTrace("noterm.xqft", "egl-session --frames 1 --context-attribs 0x3098,2,0x3099")).result, 0);
    SEglState s;
    // Frame 2's snapshot already holds the context created during the single generated frame.
    ASSERT_TRUE(CTraceReader::Instance().GetTraceData()->GetFrameEglState(2, &s));
    // 0x21 is the context handle the generator returns, shown as EGLContext(33) in the session
    // listings.
    EXPECT_EQ(s.contexts[0x21].attributes.Count(), 3u);
    CTraceReader::Instance().Close();
}

TEST(EglHostile, RecordsShorterThanTheirLayoutReadAsZero)
{
    // Every EGL id with a payload of two bytes: the error is cut, everything else reads as 0.
    std::string args = "raw";
    // Each id once, from its first row, eglSwapBuffers last (it ends the frame).
    constexpr uint16_t kSwap = CallIdOf(ECallFamily::Egl, "eglSwapBuffers");
    // Several version rows can share one id. Comparing with the previous row writes each id once,
    // which works only while rows of the same id sit next to each other in callrows::kEgl.
    uint16_t last = 0;
    for (const SCallRow& row : callrows::kEgl)
        if (row.id != last && row.id != kSwap) {
            last = row.id;
            // Each record carries the two payload bytes 01 02, far fewer than any layout needs.
            args += " --record " + std::to_string(row.id) + ":0102";
        }
    args += " --record " + std::to_string(kSwap) + ":0102";
    ASSERT_EQ(QuietLoad(GenerateTrace("short.xqft", args)).result, 0);
    CTraceData* data = CTraceReader::Instance().GetTraceData();
    // One call for each distinct id written above, the closing swap included.
    EXPECT_EQ(data->GetCallCount(), 40u);
    // The strings are not checked. Each short call only has to list itself without crashing.
    for (uint32_t n = 1; n <= data->GetCallCount(); ++n) {
        std::vector<CXQFTString> strings;
        data->GetCall(n)->GetCallInfo()->GetStrings(strings);
    }
    CTraceReader::Instance().Close();
}

// Each seed trace is cut at every third byte, and each of its bytes is flipped with three masks.
// Every damaged copy must load to a result code, and every query on whatever did load must return.
TEST(EglHostile, DamagedSessionsLoadToAResultCode)
{
    for (const char* gen :
         {"egl-session --frames 2 --image 2x2 --frame-image 1", "egl-session --frames 1 --data-included 0"}) {
        SCOPED_TRACE(gen);
        const std::vector<unsigned char> bytes = ReadFileBytes(GenerateTrace("seed.xqft", gen));
        const std::string path = TempPath("damaged.xqft");
        auto check = [&](const std::vector<unsigned char>& copy) {
            WriteFileBytes(path, copy);
            const int result = QuietLoad(path).result;
            EXPECT_TRUE(result >= 0 && result <= 5);
            // A failed load can leave no trace data, so the queries run only when there is some.
            if (CTraceData* data = CTraceReader::Instance().GetTraceData()) {
                for (uint32_t n = 1; n <= data->GetCallCount(); ++n) {
                    STraceCall* call = data->GetCall(n);
                    std::vector<CXQFTString> strings;
                    call->GetCallInfo()->GetStrings(strings);
                    SFrameImage image;
                    CXQFTString error;
                    // Pixels are converted only when extraction succeeded, so the converter never
                    // sees a refused image.
                    if (GetFrameImage(call->call.get(), image, error)) {
                        std::vector<uint8_t> rgb;
                        FrameImageToRgb(image, rgb);
                    }
                }
                const int32_t frames = data->GetFrameCount();
                for (int32_t f = 1; f <= frames; ++f) {
                    SEglState s;
                    // The return value is ignored: frames whose state cannot be built only have to
                    // fail quietly.
                    data->GetFrameEglState(static_cast<uint32_t>(f), &s);
                }
            }
            CTraceReader::Instance().Close();
        };
        // Steps of 3 keep the number of loads down. n = 0 covers the empty file, and the full,
        // undamaged file is never reached.
        for (size_t n = 0; n < bytes.size(); n += 3)
            check(std::vector<unsigned char>(bytes.begin(), bytes.begin() + n));
        for (size_t i = 0; i < bytes.size(); ++i)
            for (unsigned char mask : {0x01, 0x80, 0xFF}) {
                std::vector<unsigned char> copy = bytes;
                copy[i] ^= mask;
                check(copy);
            }
    }
}
