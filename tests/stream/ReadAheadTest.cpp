// The walk over a mapped trace's records takes its bytes from the read-ahead thread's reads: every
// byte as the file holds it, through runs, blocks and the thread's blocks reused; and a load's
// effects read captured bytes from the walk's window only where it holds them whole, only on the
// walking thread and only while the walk lasts.
#include "TempFile.h"
#include "stream/IOManager.h"
#include "stream/RecordReadAhead.h"
#include "stream/WalkCopy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

unsigned char Pattern(size_t at)
{
    return static_cast<unsigned char>((at * 7) ^ (at >> 8));
}

// Records of the given payload sizes until the file holds `least` bytes: in turn, or picked at
// random (a fixed sequence) so that runs between blocks vary and the thread's guesses of their
// length fall short now and then. The bytes a pattern of their offset.
std::vector<unsigned char> Records(const std::vector<uint32_t>& payloads, size_t least, bool shuffled = false)
{
    std::vector<unsigned char> bytes;
    uint64_t random = 12345;
    for (size_t r = 0; r == 0 || bytes.size() < least; ++r) {
        random = random * 6364136223846793005u + 1442695040888963407u;
        const uint32_t payload = payloads[shuffled ? (random >> 33) % payloads.size() : r % payloads.size()];
        const unsigned char header[6] = {uint8_t(payload), uint8_t(payload >> 8), uint8_t(payload >> 16),
                                         uint8_t(payload >> 24), 1, 0};
        bytes.insert(bytes.end(), header, header + 6);
        for (uint32_t i = 0; i < payload; ++i)
            bytes.push_back(Pattern(bytes.size()));
    }
    return bytes;
}

} // namespace

// Small records, records just below and above the size the thread steps over, and a walk that now
// and then falls behind, so that the thread waits for it and hands its blocks round many times.
TEST(ReadAheadThread, TheWalkReadsEveryByteAsTheFileHoldsIt)
{
    constexpr uint32_t kBlock = CRecordReadAhead::kBlockRecordBytes;
    const std::vector<unsigned char> bytes =
        Records({12, 300, 4000, 15000, kBlock - 1, 40, kBlock, 9, 200000, 60000, 0, 700}, 24u << 20, true);
    CTempFile file(bytes);
    IOManager& io = IOManager::Instance();
    ASSERT_TRUE(io.Open(file.Path().c_str())) << io.LastError();
    const std::shared_ptr<CFileMapping> mapping = io.Mapping();
    ASSERT_TRUE(mapping);
    {
        CRecordReadAhead ahead(mapping.get(), 0);
        ASSERT_TRUE(ahead.Active());
        io.ReadRunsFrom(&ahead);
        std::vector<unsigned char> got;
        size_t records = 0, wrong = 0;
        for (uint64_t at = 0; at < bytes.size(); ++records) {
            ahead.Before(at);
            unsigned char header[6];
            ASSERT_TRUE(io.Read(header, 6)) << "at " << at;
            const uint32_t payload = uint32_t(header[0]) | uint32_t(header[1]) << 8 | uint32_t(header[2]) << 16 |
                                     uint32_t(header[3]) << 24;
            // A block: its first bytes are read (its fields) and the rest stepped over.
            const uint32_t read = payload >= kBlock ? CRecordReadAhead::kBlockFieldBytes : payload;
            got.resize(read);
            ASSERT_TRUE(io.Read(got.data(), read)) << "at " << at;
            wrong += std::memcmp(header, bytes.data() + at, 6) != 0 ||
                     std::memcmp(got.data(), bytes.data() + at + 6, read) != 0;
            at += 6 + payload;
            io.Seek(int64_t(at), 0);
            if (records % 997 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(wrong, 0u) << "of " << records << " records";
        io.ReadRunsFrom(nullptr);
    }
    io.Close();
}

TEST(WalkCopy, ServesOnlyWhatTheRunCopyHoldsWhole)
{
    const std::vector<unsigned char> bytes = Records({1000}, 40000);
    CTempFile file(bytes);
    IOManager& io = IOManager::Instance();
    ASSERT_TRUE(io.Open(file.Path().c_str())) << io.LastError();
    const std::shared_ptr<CFileMapping> mapping = io.Mapping();
    ASSERT_TRUE(mapping);
    const uint8_t* base = mapping->Data();
    {
        CRecordReadAhead ahead(mapping.get(), 0);
        io.ReadRunsFrom(&ahead);
        unsigned char header[6];
        ASSERT_TRUE(io.Read(header, 6));
        const MemoryManager& memory = MemoryManager::Instance();
        const uint64_t start = memory.WindowStart(), fill = memory.WindowFill();
        ASSERT_EQ(start, 0u);
        ASSERT_GE(fill, 1006u);

        const struct
        {
            uint64_t at, n;
            bool copied;
        } cases[] = {
            {6, 1000, true},                // a record's payload
            {0, fill, true},                // the whole copy
            {fill - 1, 1, true},            // its last byte
            {fill - 1, 2, false},           // running past its end
            {fill, 1, false},               // just past it
            {0, fill + 1, false},           // longer than the copy
        };
        for (const auto& c : cases) {
            const uint8_t* p = base + c.at;
            const uint8_t* got = WalkCopyOf(p, c.n);
            EXPECT_EQ(got != p, c.copied) << "at " << c.at << " n " << c.n;
            if (got != p) {
                EXPECT_EQ(std::memcmp(got, bytes.data() + c.at, c.n), 0) << "at " << c.at;
            }
        }
        EXPECT_EQ(WalkCopyOf(nullptr, 4), nullptr);

        const uint8_t* elsewhere = nullptr;
        std::thread([&] { elsewhere = WalkCopyOf(base + 6, 1000); }).join();
        EXPECT_EQ(elsewhere, base + 6) << "another thread read the walk's copy";

        io.ReadRunsFrom(nullptr);
        EXPECT_EQ(WalkCopyOf(base + 6, 1000), base + 6) << "the copy was read after the walk";
    }
    io.Close();
}
