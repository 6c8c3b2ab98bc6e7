#pragma once
// What a walk over the records of a mapped trace reads from disk. Captured blocks (frame images,
// textures, arrays) stay in the file and the walk steps over them, so the kernel's read-around,
// which would read them whole on the first touch of their pages, is switched off for the walk.
// In its place a thread of its own frames the records ahead of the walk, from their headers alone,
// and reads the runs of small records between the blocks into the page cache: where the next run
// begins is known only once the run before it is read, so each run costs a wait on the disk, and
// those waits now overlap the walk's own work instead of adding to it.
// - A run that begins is read as long as the run before it (recordings repeat themselves frame
//   after frame); one that outgrows that gets as much again as it has so far.
// - The thread stays at most kAheadBytes of reads ahead of the walk (a load that stops early, at a
//   call or a frame, reads little past it) and stops with the walk: the read-ahead owns it, tells
//   it to stop and joins it when it ends (the thread then waits for no disk read but the one it
//   may be in, and its file is closed).
// A wrong guess reads at most about as much again as the run it was made for.
// The walk takes its record bytes from the thread's reads themselves (TakeRun), not from the
// mapping: on a virtual machine the first touch of each page of a mapping costs a fault of the
// host's as well as the kernel's, several times what a read costs, and a run of records is spread
// over pages the walk would touch once only. So each byte of a run is copied out of the page cache
// once, by the thread, into blocks of kBlockBytes it packs its reads into and reuses once neither
// the reads not yet walked over nor the walk's window lie in them.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CFileMapping;

class CRecordReadAhead
{
public:
    // Records of this many payload bytes and more are taken for blocks the walk steps over.
    static constexpr uint32_t kBlockRecordBytes = 64 * 1024;
    // The smallest and largest read at once, and how far the reads may run ahead of the walk.
    static constexpr uint64_t kLeastRead = 4 * 1024;
    static constexpr uint64_t kMostRead = 1024 * 1024;
    static constexpr uint64_t kAheadBytes = 2 * 1024 * 1024;
    // The blocks the reads are packed into: a huge page each.
    static constexpr uint64_t kBlockBytes = 2 * 1024 * 1024;
    // A block's own fields lie beside its header: read with the run before it.
    static constexpr uint64_t kBlockFieldBytes = 512;

    // Null mapping: does nothing (a trace read through a window, or copied whole). Otherwise reads
    // ahead from the record at firstRecord.
    CRecordReadAhead(CFileMapping* mapping, uint64_t firstRecord);
    // Stops the reads, joins the thread and gives the mapping back its read-around (views read
    // frame images and textures in full later).
    ~CRecordReadAhead();
    CRecordReadAhead(const CRecordReadAhead&) = delete;
    CRecordReadAhead& operator=(const CRecordReadAhead&) = delete;

    // The walk is about to frame the record at offset.
    void Before(uint64_t offset)
    {
        if (!m_shared)
            return;
        m_shared->walked.store(offset, std::memory_order_relaxed);
        if (offset >= m_shared->wakeAt.load(std::memory_order_relaxed))
            Wake();
    }

    // Whether a thread reads ahead, and the walk may take what it read.
    bool Active() const { return bool(m_shared); }
    // The bytes from at on that the reads ahead hold, [at, at + need) among them; `size` tells how
    // many. They are those of one read where it holds all of [at, at + need), else a copy into out
    // (grown as needed, never shrunk) of the reads that join up from at, at most kMostCopy of them
    // unless need is more. Either stays valid until the next call. Null when those bytes are not
    // read ahead (they lie in a block, or the thread stopped, or waits for the walk): the walk reads
    // them from the mapping then. Waits while the thread has yet to get there.
    const uint8_t* TakeRun(uint64_t at, uint64_t need, uint64_t& size, std::vector<uint8_t>& out);
    static constexpr uint64_t kMostCopy = 256 * 1024;

private:
    // A read ahead: the file's bytes [begin, end), at bytes inside block.
    struct SRead
    {
        uint64_t begin = 0, end = 0;
        std::shared_ptr<uint8_t[]> block;
        const uint8_t* bytes = nullptr;
    };
    // What the walk and the thread share.
    struct SShared
    {
        std::mutex lock;
        std::condition_variable room;
        std::condition_variable published;  // a read was added, or the thread waits or ends
        bool stop = false;
        bool waiting = false;    // the thread waits for the walk
        bool done = false;       // the thread reads no more
        uint64_t frontier = 0;   // where the last read ends
        std::atomic<uint64_t> walked{0};
        std::atomic<uint64_t> wakeAt{UINT64_MAX};  // the walk wakes the thread once it gets here
        std::deque<SRead> reads;  // read ahead, not yet walked over
        // Every block the thread made; one held here alone is free to reuse. Those holding reads
        // or the walk's window are held there too, and change hands under the lock (the thread's
        // own holds aside).
        std::vector<std::shared_ptr<uint8_t[]>> blocks;
        std::shared_ptr<uint8_t[]> window;  // the block of the bytes TakeRun gave last
    };
    static void Run(SShared& shared, int fd, uint64_t first, uint64_t size);
    // Waits while the reads not yet walked over come to kAheadBytes; false once stopped.
    static bool WaitForRoom(SShared& shared);
    // Adds the read and tells a walk waiting in TakeRun.
    static void Publish(SShared& shared, SRead read);
    // A block no read nor the walk holds, or a new one (null when memory runs out).
    static std::shared_ptr<uint8_t[]> FreeBlock(SShared& shared);
    void Wake();

    CFileMapping* m_mapping;
    // Null when no thread reads ahead; the thread is joined before it goes.
    std::unique_ptr<SShared> m_shared;
    std::thread m_thread;
};
