#include "RecordReadAhead.h"

#include "FileMapping.h"
#include "RecordStream.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <new>
#include <system_error>
#include <vector>

namespace {

// Reads up to length bytes at offset; the count read, 0 at the end of the file or on an error.
size_t ReadAt(int fd, uint8_t* out, uint64_t length, uint64_t offset)
{
    for (;;) {
        const ssize_t n = pread(fd, out, size_t(length), off_t(offset));
        if (n >= 0)
            return size_t(n);
        if (errno != EINTR)
            return 0;
    }
}

} // namespace

CRecordReadAhead::CRecordReadAhead(CFileMapping* mapping, uint64_t firstRecord) : m_mapping(mapping)
{
    if (!m_mapping)
        return;
    m_mapping->SetSparseReads(true);
    // A file description of its own: its reads are told not to read around either.
    const int fd = m_mapping->OpenReader();
    if (fd < 0)
        return;
    posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    try {
        m_shared = std::make_unique<SShared>();
        m_shared->frontier = firstRecord;
        m_thread = std::thread(&CRecordReadAhead::Run, std::ref(*m_shared), fd, firstRecord, m_mapping->Size());
    } catch (const std::system_error&) {
        m_shared.reset();
        close(fd);  // no thread to spare: the walk reads its pages as it goes
        return;
    }
}

CRecordReadAhead::~CRecordReadAhead()
{
    if (m_thread.joinable()) {
        {
            const std::lock_guard<std::mutex> lock(m_shared->lock);
            m_shared->stop = true;
        }
        m_shared->room.notify_one();
        m_thread.join();
    }
    if (m_mapping)
        m_mapping->SetSparseReads(false);
}

void CRecordReadAhead::Wake()
{
    m_shared->wakeAt.store(UINT64_MAX, std::memory_order_relaxed);
    const std::lock_guard<std::mutex> lock(m_shared->lock);
    m_shared->room.notify_one();
}

const uint8_t* CRecordReadAhead::TakeRun(uint64_t at, uint64_t need, uint64_t& size, std::vector<uint8_t>& out)
{
    if (!m_shared)
        return nullptr;
    std::unique_lock<std::mutex> lock(m_shared->lock);
    for (;;) {
        // The reads are in file order (a header cut by a read's end is read again with the next):
        // one pass finds a read holding the bytes whole, and how far the reads join up from at.
        const SRead* whole = nullptr;
        uint64_t end = at;
        for (const SRead& read : m_shared->reads) {
            if (read.begin <= at && read.end >= at + need && (!whole || read.end > whole->end))
                whole = &read;
            if (read.begin <= end && read.end > end)
                end = read.end;
        }
        if (whole) {
            m_shared->window = whole->block;
            size = whole->end - at;
            return whole->bytes + (at - whole->begin);
        }
        if (end - at >= need) {
            // Across reads (a record the thread's read cut): their bytes are put together.
            size = std::max(need, std::min(end - at, kMostCopy));
            if (out.size() < size)
                out.resize(size_t(size));
            uint64_t filled = at;
            for (const SRead& read : m_shared->reads)
                if (read.begin <= filled && read.end > filled && filled < at + size) {
                    const uint64_t n = std::min(read.end, at + size) - filled;
                    std::memcpy(out.data() + (filled - at), read.bytes + (filled - read.begin), size_t(n));
                    filled += n;
                }
            m_shared->window.reset();
            return out.data();
        }
        // Past the last read the thread has yet to get there, unless it waits for the walk or
        // is done; before it, the bytes lie between the runs.
        if (end < m_shared->frontier || m_shared->waiting || m_shared->done)
            return nullptr;
        m_shared->published.wait(lock);
    }
}

void CRecordReadAhead::Publish(SShared& shared, SRead read)
{
    {
        const std::lock_guard<std::mutex> lock(shared.lock);
        shared.frontier = read.end;
        shared.reads.push_back(std::move(read));
    }
    shared.published.notify_one();
}

std::shared_ptr<uint8_t[]> CRecordReadAhead::FreeBlock(SShared& shared)
{
    const std::lock_guard<std::mutex> lock(shared.lock);
    for (const std::shared_ptr<uint8_t[]>& block : shared.blocks)
        if (block.use_count() == 1)
            return block;
    // A mapping of its own, aligned to a huge page and asked to be one: the pages of a new block
    // are each a fault, and a virtual machine's faults cost more than the reads that fill them. Not
    // the heap's, so that it goes with the load (an allocator may keep what is freed mapped).
    const size_t span = 2 * kBlockBytes;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + kBlockBytes - 1) & ~uintptr_t(kBlockBytes - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (start + span > aligned + kBlockBytes)
        munmap(reinterpret_cast<void*>(aligned + kBlockBytes), start + span - aligned - kBlockBytes);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(aligned);
    madvise(bytes, kBlockBytes, MADV_HUGEPAGE);
    auto unmap = [](uint8_t* p) { munmap(p, kBlockBytes); };
    std::shared_ptr<uint8_t[]> block;
    try {
        block = std::shared_ptr<uint8_t[]>(bytes, unmap);
        shared.blocks.push_back(block);
    } catch (const std::bad_alloc&) {
        return nullptr;  // unmapped either way: by the constructor that failed, or with block
    }
    return block;
}

bool CRecordReadAhead::WaitForRoom(SShared& shared)
{
    std::unique_lock<std::mutex> lock(shared.lock);
    for (;;) {
        if (shared.stop)
            return false;
        const uint64_t walked = shared.walked.load(std::memory_order_relaxed);
        while (!shared.reads.empty() && shared.reads.front().end <= walked)
            shared.reads.pop_front();
        uint64_t ahead = 0;
        for (const SRead& read : shared.reads)
            ahead += read.end - std::max(read.begin, walked);
        if (ahead < kAheadBytes) {
            shared.wakeAt.store(UINT64_MAX, std::memory_order_relaxed);
            shared.waiting = false;
            return true;
        }
        shared.wakeAt.store(shared.reads.front().end, std::memory_order_relaxed);
        if (!shared.waiting) {
            shared.waiting = true;
            shared.published.notify_one();
        }
        // The walk wakes the thread when it passes the first read; the timeout covers a wake that
        // came between the check above and the wait.
        shared.room.wait_for(lock, std::chrono::milliseconds(1));
    }
}

void CRecordReadAhead::Run(SShared& shared, int fd, uint64_t at, uint64_t size)
{
    // Reads are packed into the block in hand while they fit, so a run of small reads shares one.
    std::shared_ptr<uint8_t[]> block;
    uint64_t used = kBlockBytes;
    auto read = [&](uint64_t from, uint64_t length) -> SRead {
        if (kBlockBytes - used < length) {
            block = FreeBlock(shared);
            used = 0;
            if (!block)
                return {};
        }
        uint8_t* bytes = block.get() + used;
        const size_t n = ReadAt(fd, bytes, length, from);
        used += n;
        return {from, from + n, block, bytes};
    };
    SRead framing;  // the read the records are framed from
    uint64_t runStart = at, lastRun = 0;
    constexpr uint64_t kHeader = CRecordStream::kHeaderBytes;
    auto payloadAt = [&](uint64_t offset) {
        const uint8_t* h = framing.bytes + (offset - framing.begin);
        return uint32_t(h[0]) | uint32_t(h[1]) << 8 | uint32_t(h[2]) << 16 | uint32_t(h[3]) << 24;
    };
    while (at <= size && size - at >= kHeader) {
        uint64_t least = kHeader;
        if (at >= framing.begin && at + kHeader <= framing.end && at > framing.begin) {
            // A record of the run that the read cut is read again whole with the rest of the run:
            // the walk takes it from there rather than from the mapping.
            const uint64_t record = kHeader + uint64_t(payloadAt(at));
            if (record < kHeader + kBlockRecordBytes && at + record > framing.end)
                least = record;
        }
        if (at < framing.begin || at + least > framing.end) {
            // A run that just began is guessed as long as the one before; one that outgrew what
            // was read gets as much again as it has so far.
            const uint64_t guess = at == runStart && lastRun ? lastRun + lastRun / 32 + 64 : at - runStart;
            const uint64_t length = std::min(std::max(std::clamp(guess, kLeastRead, kMostRead), least), size - at);
            if (!WaitForRoom(shared))
                break;
            framing = read(at, length);
            if (framing.end - framing.begin < kHeader)
                break;  // the file was cut, or cannot be read: the walk finds out for itself
            Publish(shared, framing);
        }
        const uint32_t payload = payloadAt(at);
        if (payload >= kBlockRecordBytes) {
            // The run ends with the block's header and fields; the next begins after the block.
            const uint64_t fieldsEnd = std::min(at + kHeader + kBlockFieldBytes, size);
            if (fieldsEnd > framing.end) {
                const SRead fields = read(framing.end, fieldsEnd - framing.end);
                if (fields.end == fieldsEnd)
                    Publish(shared, fields);
            }
            lastRun = fieldsEnd - runStart;
            runStart = at + kHeader + payload;
        }
        at += kHeader + payload;
    }
    block.reset();
    framing = {};
    close(fd);
    {
        const std::lock_guard<std::mutex> lock(shared.lock);
        shared.done = true;
    }
    shared.published.notify_one();
}
