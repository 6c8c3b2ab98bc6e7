// The recorded-to-host name maps, the playback-window maps and the extension-word test: plain
// tables, no host library.
#include "host/HostCurrent.h"
#include "host/HostExtensions.h"
#include "maps/NameMaps.h"
#include "egl/EglMaps.h"
#include "windows/PlaybackWindows.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// One map under test, reached through plain function pointers so that every map can run through
// the same checks. absent is what Get gives for a recorded name never set: 0 for some maps and
// kNoHostName for others.
struct SAbsentCase
{
    const char* map;
    uint32_t (*get)(uint32_t);
    void (*set)(uint32_t, uint32_t);
    uint32_t absent;
    // Where this is true, get(0) yields 0 even when absent is kNoHostName, because the reset
    // entered 0 itself.
    bool zeroPaired;  // ResetNameMaps enters 0 -> 0
};

// Es1BufferNameMap is the only row without the 0 -> 0 entry, and it is reset with its own Reset
// call rather than relying on ResetNameMaps.
const SAbsentCase kMaps[] = {
    {"TextureNameMap", &TextureNameMap::Get, &TextureNameMap::Set, 0, true},
    {"RenderbufferNameMap", &RenderbufferNameMap::Get, &RenderbufferNameMap::Set, kNoHostName, true},
    {"FramebufferNameMap", &FramebufferNameMap::Get, &FramebufferNameMap::Set, kNoHostName, true},
    {"VertexArrayNameMap", &VertexArrayNameMap::Get, &VertexArrayNameMap::Set, 0, true},
    {"ProgramNameMap", &ProgramNameMap::Get, &ProgramNameMap::Set, 0, true},
    {"BufferNameMap", &BufferNameMap::Get, &BufferNameMap::Set, kNoHostName, true},
    {"Es1BufferNameMap", &Es1BufferNameMap::Get, &Es1BufferNameMap::Set, 0, false},
};

TEST(NameMaps, EachMapGivesItsOwnAbsentResultAndKeepsOneEntryPerKey)
{
    for (const SAbsentCase& c : kMaps) {
        SCOPED_TRACE(c.map);
        // Both resets run on every pass, so each map starts from its post-reset contents and the
        // case before it leaves nothing behind.
        ResetNameMaps();
        Es1BufferNameMap::Reset();
        EXPECT_EQ(c.get(0), c.zeroPaired ? 0u : c.absent) << "recorded 0 after a reset";
        EXPECT_EQ(c.get(7), c.absent);
        c.set(7, 70);
        // Setting 7 twice must leave one entry holding the second host name, 71, not a second
        // entry for key 7.
        c.set(7, 71);  // an existing key is overwritten, not added again
        EXPECT_EQ(c.get(7), 71u);
    }
    ResetNameMaps();
    // A count of 1 here is the 0 -> 0 entry alone. The shader and uniform-location tables get no
    // such entry, so they count 0.
    EXPECT_EQ(TextureNameMap::Table().Count(), 1) << "only 0 -> 0 after the reset";
    EXPECT_EQ(ShaderNameMap::Table().Count(), 0);
    EXPECT_EQ(UniformLocationMap::Table().Count(), 0);
}

TEST(NameMaps, EachShareGroupKeepsItsNamesWhileAnotherIsBound)
{
    ResetNameMaps();
    Es1BufferNameMap::Reset();
    BufferNameMap::Set(5, 50);  // before any group: the first group bound takes them
    // The first bind adopts the live names, so buffer 5 -> 50, which was set before any group
    // existed, becomes group 0xA's along with everything set after this call.
    BindNameMapGroup(0xA);
    ShaderNameMap::Set(6001, 61, 1, 0);
    Es1BufferNameMap::Set(3, 30);

    // Binding another group sets 0xA's names aside. The live maps then hold only what a reset
    // leaves, which the checks below show.
    BindNameMapGroup(0xB);
    EXPECT_EQ(BufferNameMap::Get(5), kNoHostName) << "a new group starts empty";
    EXPECT_EQ(BufferNameMap::Get(0), 0u) << "with 0 -> 0";
    EXPECT_EQ(ShaderNameMap::Get(6001).host, 0u);
    EXPECT_EQ(Es1BufferNameMap::Get(3), 0u);
    // This entry belongs to 0xB. If it reached 0xA's maps, the check that 0xA still maps 6001 to
    // 61 would fail.
    ShaderNameMap::Set(6001, 62, 0, 0);

    BindNameMapGroup(0xA);
    EXPECT_EQ(BufferNameMap::Get(5), 50u);
    EXPECT_EQ(ShaderNameMap::Get(6001).host, 61u);
    EXPECT_EQ(ShaderNameMap::Get(6001).attached, 1u);
    EXPECT_EQ(Es1BufferNameMap::Get(3), 30u);

    DropNameMapGroup(0xB);  // kept aside: forgotten
    BindNameMapGroup(0xB);
    EXPECT_EQ(ShaderNameMap::Get(6001).host, 0u);

    DropNameMapGroup(0xB);  // bound: the live maps are emptied
    EXPECT_EQ(ShaderNameMap::Table().Count(), 0);
    EXPECT_EQ(BufferNameMap::Get(0), 0u);
    // Group 0xA was set aside when 0xB was bound, so dropping 0xB while it is bound does not touch
    // 0xA.
    BindNameMapGroup(0xA);
    EXPECT_EQ(ShaderNameMap::Get(6001).host, 61u) << "a kept group gets its names back after a drop";
    EXPECT_EQ(BufferNameMap::Get(5), 50u);

    ResetNameMaps();
    // After ResetNameMaps, binding a fresh group and then 0xA finds 0xA empty: the reset cleared
    // the set-aside groups as well as the live maps.
    BindNameMapGroup(0xC);
    BindNameMapGroup(0xA);
    EXPECT_EQ(ShaderNameMap::Get(6001).host, 0u) << "ResetNameMaps forgets the kept groups";
    ResetNameMaps();
    Es1BufferNameMap::Reset();
}

// Vertex-array objects belong to a context, not its group: two contexts of one group each make
// their own under the same recorded name.
TEST(NameMaps, EachContextKeepsItsVertexArraysWithinItsGroup)
{
    ResetNameMaps();
    BindNameMapGroup(0xA);
    // The vertex-array map is bound per context, separately from the group. Here context 0xA holds
    // recorded array 1 -> 10 inside group 0xA.
    BindVertexArrayMapContext(0xA);
    VertexArrayNameMap::Set(1, 10);
    BufferNameMap::Set(5, 50);
    BindVertexArrayMapContext(0xA1);  // another context of group 0xA
    EXPECT_EQ(VertexArrayNameMap::Get(1), 0u) << "a context's vertex arrays are its own";
    EXPECT_EQ(VertexArrayNameMap::Get(0), 0u);
    EXPECT_EQ(BufferNameMap::Get(5), 50u) << "its buffers are the group's";
    VertexArrayNameMap::Set(1, 11);
    BindVertexArrayMapContext(0xA);
    EXPECT_EQ(VertexArrayNameMap::Get(1), 10u);
    // Dropping 0xA1 while 0xA is bound forgets 0xA1's arrays, so binding 0xA1 again starts it with
    // no names.
    DropVertexArrayMapContext(0xA1);
    BindVertexArrayMapContext(0xA1);
    EXPECT_EQ(VertexArrayNameMap::Get(1), 0u) << "a context gone forgets its names";
    ResetNameMaps();
}

TEST(NameMaps, EraseMovesTheLastEntryAndIgnoresMissingKeys)
{
    ResetNameMaps();
    BufferNameMap::Set(5, 50);
    BufferNameMap::Set(6, 60);
    BufferNameMap::Erase(99);  // missing: nothing changes
    // The three entries are 0 -> 0 from the reset plus 5 and 6, so erasing 99 leaves the count at
    // 3.
    EXPECT_EQ(BufferNameMap::Table().Count(), 3);
    // Recorded 0 sits at index 0. Erasing it moves the last entry, 6, into that slot instead of
    // shifting the rest down, so the count drops to 2 and the order changes.
    BufferNameMap::Erase(0);
    EXPECT_EQ(BufferNameMap::Table().KeyAt(0), 6u) << "the last entry takes the erased one's place";
    EXPECT_EQ(BufferNameMap::Get(0), kNoHostName);
    EXPECT_EQ(BufferNameMap::Get(5), 50u);
}

// Ten thousand recorded names 3, 6, 9 and so on map to 1..10000, then every odd i is erased. Each
// even i must still be found, and each odd i gives 0, TextureNameMap's absent result.
TEST(NameMaps, TenThousandNamesStayFindableThroughErasesAndAReset)
{
    ResetNameMaps();
    for (uint32_t i = 1; i <= 10000; ++i)
        TextureNameMap::Set(i * 3, i);
    for (uint32_t i = 1; i <= 10000; i += 2)
        TextureNameMap::Erase(i * 3);
    for (uint32_t i = 1; i <= 10000; ++i)
        ASSERT_EQ(TextureNameMap::Get(i * 3), i % 2 ? 0u : i) << i;
    const int32_t capacity = TextureNameMap::Table().Capacity();
    ResetNameMaps();
    // The reset empties the table back to 0 -> 0 but keeps its storage, so the capacity reached
    // with ten thousand names stays.
    EXPECT_EQ(TextureNameMap::Table().Capacity(), capacity) << "a reset keeps the capacity";
    EXPECT_EQ(TextureNameMap::Get(6), 0u);
}

TEST(NameMaps, ShaderEntriesCarryTheirFlags)
{
    ResetNameMaps();
    // A missing shader gives an entry with every field zero rather than failing.
    const SHostShader missing = ShaderNameMap::Get(3);
    EXPECT_EQ(missing.host, 0u);
    EXPECT_EQ(missing.attached, 0u);
    EXPECT_EQ(missing.deletePending, 0);
    ShaderNameMap::Set(3, 30, 1, 0);
    // e is a local copy, so setting deletePending on it changes nothing until SetEntry writes the
    // whole entry back under key 3.
    SHostShader e = ShaderNameMap::Get(3);
    e.deletePending = 1;
    ShaderNameMap::SetEntry(3, e);
    EXPECT_EQ(ShaderNameMap::Get(3).host, 30u);
    EXPECT_EQ(ShaderNameMap::Get(3).attached, 1u);
    EXPECT_EQ(ShaderNameMap::Get(3).deletePending, 1);
    ShaderNameMap::Erase(3);
    EXPECT_EQ(ShaderNameMap::Get(3).host, 0u);
}

TEST(NameMaps, ProgramReverseLookupTakesTheLaterEntry)
{
    ResetNameMaps();
    ProgramNameMap::Set(4, 40);
    // Recorded 4 and 5 both map to host 40. The reverse lookup returns 5, the one set later, and
    // returns 0 for a host name no entry holds.
    ProgramNameMap::Set(5, 40);
    EXPECT_EQ(ProgramNameMap::FindRecorded(40), 5u);
    EXPECT_EQ(ProgramNameMap::FindRecorded(41), 0u);
}

TEST(NameMaps, UniformLocationsAreLookedUpInTheCurrentProgramOnly)
{
    ResetNameMaps();
    // Set takes a program, a recorded location and a host location. Get searches only the current
    // program's table and gives -1 when the location is not there.
    UniformLocationMap::Set(10, 2, 7);
    EXPECT_EQ(UniformLocationMap::Get(2), -1) << "current program 0";
    UniformLocationMap::SetCurrentProgram(11);
    EXPECT_EQ(UniformLocationMap::Get(2), -1) << "another program has the location";
    UniformLocationMap::SetCurrentProgram(10);
    EXPECT_EQ(UniformLocationMap::Get(2), 7);
    UniformLocationMap::ResetProgram(10);
    EXPECT_EQ(UniformLocationMap::Get(2), -1);
    // An entry is left in program 10's table just before the reset, to show that the reset drops
    // it too.
    UniformLocationMap::Set(10, 2, 8);
    ResetNameMaps();
    EXPECT_EQ(UniformLocationMap::CurrentProgram(), 0u);
    UniformLocationMap::SetCurrentProgram(10);
    EXPECT_EQ(UniformLocationMap::Get(2), -1) << "a reset frees every program's table";
}

// GL keeps the program in use per context: two contexts of one share group, each with its own in use,
// look a location up in their own program, whichever used one last.
TEST(NameMaps, UniformLocationsFollowTheProgramOfTheCurrentContext)
{
    ResetNameMaps();
    // The addresses of these two locals stand in as contexts through hostcurrent::t_current, which
    // keys the program in use.
    int first = 0, second = 0;
    UniformLocationMap::Set(10, 1, 11);
    UniformLocationMap::Set(20, 1, 21);
    hostcurrent::t_current = &first;
    UniformLocationMap::SetCurrentProgram(10);
    hostcurrent::t_current = &second;
    EXPECT_EQ(UniformLocationMap::Get(1), -1) << "a context that used no program";
    UniformLocationMap::SetCurrentProgram(20);
    hostcurrent::t_current = &first;
    EXPECT_EQ(UniformLocationMap::Get(1), 11);
    hostcurrent::t_current = &second;
    EXPECT_EQ(UniformLocationMap::Get(1), 21);
    // The forgotten context is the current one, so the program in use now reads 0.
    UniformLocationMap::ForgetContext(&second);
    EXPECT_EQ(UniformLocationMap::CurrentProgram(), 0u) << "a context that went keeps nothing";
    // t_current is cleared so that later tests do not look through an address of these locals
    // after the test returns.
    hostcurrent::t_current = nullptr;
    ResetNameMaps();
}

TEST(NameMaps, Es1VertexArrayLookupEntersUnknownNamesAsZero)
{
    SEs1ExtensionState state;
    // Looking up an unknown name enters it with host 0, so the table holds one entry after this
    // lookup.
    EXPECT_EQ(state.GetVertexArray(9), 0u);
    EXPECT_EQ(state.vertexArrays.Count(), 1);
    state.SetVertexArray(9, 90);
    EXPECT_EQ(state.GetVertexArray(9), 90u);
    Es1BufferNameMap::Set(1, 10);
    // ResetEs1Names empties the state's vertex arrays and also clears the Es1 buffer map, whose
    // recorded 1 then gives 0.
    ResetEs1Names(state);
    EXPECT_EQ(state.vertexArrays.Count(), 0);
    EXPECT_EQ(Es1BufferNameMap::Get(1), 0u);
}

// A fake window back end that counts what it is asked for.
int g_creates = 0, g_resizes = 0, g_pumps = 0;
bool g_quit = false;
// FakeCreate hands out handles 0x101, 0x102 and so on, one per create. The test checks the create
// count to see that a display gets one native window.
NativeHandle FakeCreate() { return 0x100 + ++g_creates; }
NativeHandle FakeResize(int32_t w, uint32_t h, const char* title, NativeHandle native)
{
    ++g_resizes;
    EXPECT_STREQ(title, "XQFTracePlayback");
    // FakeResize builds the handle from the native handle, width and height, so a test can see
    // which size was asked for: native 0x101 at 99 by 99 gives 0x101000 + 990 + 99.
    return native * 0x1000 + uint64_t(w) * 10 + h;
}
bool FakePump(NativeHandle window)
{
    ++g_pumps;
    // Quit is reported only for a pump of handle 0 while g_quit is set.
    return !(g_quit && window == 0);
}

// A display handle is an address of the device: the Output shows it in hexadecimal, never as the
// negative number its low 32 bits make as a signed int.
TEST(NameMaps, AForgottenDisplayIsPrintedAsItsHandle)
{
    // 0xFA21E800 has its top low bit set, so it would print as a negative signed int.
    // 0x7F00A0B0C0D0 does not fit in 32 bits at all. rfind at 0 checks that the line starts with
    // the expected text.
    for (auto [handle, text] : {std::pair<uint64_t, const char*>{0xFA21E800u, "0xFA21E800"},
                                {0x7F00A0B0C0D0ull, "0x7F00A0B0C0D0"}, {1, "0x1"}}) {
        testing::internal::CaptureStdout();
        DestroyDisplay(handle);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.rfind(std::string("Destroying Displays: ") + text + ", remain: ", 0), 0u) << out;
    }
}

TEST(PlaybackWindows, OneNativeWindowPerDisplayAndOneHostWindowPerRecordedWindow)
{
    PlaybackWindowMap::Table().Reset();
    EXPECT_EQ(GetPlaybackWindow(kFirstPlaybackWindow), 0u) << "all bits set on an empty map";
    EXPECT_EQ(GetPlaybackWindow(1), 0u);
    SNativeWindowFuncs fake{&FakeCreate, &FakeResize, nullptr, &FakePump};
    const NativeHandle native = GetNativeDisplayWindow(fake, 0xAA);
    // Asking for display 0xAA again returns the same native window without another create.
    EXPECT_EQ(GetNativeDisplayWindow(fake, 0xAA), native);
    EXPECT_EQ(g_creates, 1);
    const NativeHandle first = CreatePlaybackWindow(fake, SEglSurfaceWindow{0x51, 8, 4}, native);
    const NativeHandle second = CreatePlaybackWindow(fake, SEglSurfaceWindow{0x52, 6, 2}, native);
    EXPECT_NE(first, second) << "a second recorded window on the display";
    EXPECT_EQ(CreatePlaybackWindow(fake, SEglSurfaceWindow{0x51, 8, 4}, native), first)
        << "a known recorded window at its size is not resized again";
    // Only the two new recorded windows were sized. Asking again for 0x51 at 8 by 4 reused its
    // entry.
    EXPECT_EQ(g_resizes, 2);
    EXPECT_EQ(GetPlaybackWindow(kFirstPlaybackWindow), first);
    EXPECT_EQ(GetPlaybackWindow(0x52), second);
    // The same handle at another size (the next trace's window, or one the device resized) is sized
    // again and entered anew.
    const NativeHandle resized = CreatePlaybackWindow(fake, SEglSurfaceWindow{0x52, 99, 99}, native);
    EXPECT_EQ(g_resizes, 3);
    EXPECT_EQ(resized, native * 0x1000 + 99 * 10 + 99);
    EXPECT_EQ(GetPlaybackWindow(0x52), resized);
    EXPECT_EQ(CreatePlaybackWindow(fake, SEglSurfaceWindow{0x52, 99, 99}, native), resized);
    EXPECT_EQ(g_resizes, 3);

    g_pumps = 0;
    EXPECT_TRUE(PumpPlaybackWindows(fake));
    // Three pumps are made for these calls, and with g_quit set the pump of handle 0 makes
    // PumpPlaybackWindows return false.
    EXPECT_EQ(g_pumps, 3) << "each window, then the rest";
    g_quit = true;
    EXPECT_FALSE(PumpPlaybackWindows(fake));
    g_quit = false;
}

TEST(PlaybackWindows, OneByOneBecomesTheDefaultPlaybackSize)
{
    struct SCase
    {
        int32_t w;
        uint32_t h, wantW, wantH;
    } cases[] = {{1, 1, 1296, 790}, {1, 2, 1, 2}, {0, 0, 0, 0}, {800, 480, 800, 480}};
    for (const SCase& c : cases) {
        int32_t w = c.w;
        uint32_t h = c.h;
        PlaybackWindowSize(w, h);
        EXPECT_EQ(uint32_t(w), c.wantW);
        EXPECT_EQ(h, c.wantH);
    }
}

TEST(HostExtensions, NamesMatchOnlyAsWholeWords)
{
    struct SCase
    {
        const char* extensions;
        const char* name;
        bool found;
    } cases[] = {
        {"GL_OES_mapbuffer GL_EXT_x", "GL_OES_mapbuffer", true},          // first word
        {"GL_EXT_x GL_OES_mapbuffer", "GL_OES_mapbuffer", true},          // last word
        {"GL_EXT_x GL_OES_mapbuffer GL_y", "GL_OES_mapbuffer", true},     // inside
        {"GL_OES_mapbuffer_range GL_EXT_x", "GL_OES_mapbuffer", false},   // the start of a longer word
        {"XGL_OES_mapbuffer", "GL_OES_mapbuffer", false},                 // the end of a longer word
        {"GL_OES_mapbuffer_range GL_OES_mapbuffer", "GL_OES_mapbuffer", true},
        {"GL_OES_mapbufferGL_OES_mapbuffer", "GL_OES_mapbuffer", true},    // right after a rejected match
        {"", "GL_OES_mapbuffer", false},
        {nullptr, "GL_OES_mapbuffer", false},
        {"GL_OES_mapbuffer", "", false},
        {"GL_A GL_B", "GL_A GL_B", false},                                // a name with a blank
    };
    for (const SCase& c : cases)
        EXPECT_EQ(HasExtension(c.extensions, c.name), c.found)
            << (c.extensions ? c.extensions : "(null)") << " / " << c.name;
}

TEST(HostExtensions, AnApiOtherThanOneOrTwoProbesNothing)
{
    // Only api 1 or 2 loads anything, and a null pointer also gives false.
    const uint8_t api = 3;
    EXPECT_FALSE(LoadHostExtensions(&api));
    EXPECT_FALSE(LoadHostExtensions(nullptr));
}

} // namespace
