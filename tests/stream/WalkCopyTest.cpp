// A load's effects read captured bytes from the walk's copy of its run only where the copy holds
// them whole, only on the walking thread and only while the walk lasts: anything else reads the
// mapping.
#include "TempFile.h"
#include "stream/IOManager.h"
#include "stream/RecordReadAhead.h"
#include "stream/WalkCopy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

// Records of 1000 payload bytes each, the bytes a pattern of their offset.
std::vector<unsigned char> Records(int count)
{
    std::vector<unsigned char> bytes;
    for (int r = 0; r < count; ++r) {
        const unsigned char header[6] = {0xE8, 0x03, 0, 0, 1, 0};
        bytes.insert(bytes.end(), header, header + 6);
        for (int i = 0; i < 1000; ++i)
            bytes.push_back(static_cast<unsigned char>((bytes.size() * 7) ^ (bytes.size() >> 8)));
    }
    return bytes;
}

} // namespace

TEST(WalkCopy, ServesOnlyWhatTheRunCopyHoldsWhole)
{
    const std::vector<unsigned char> bytes = Records(40);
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
