#pragma once
// Captured bytes (buffer contents, texture images) as the state records hold them: an
// immutable block shared by reference count. A snapshot copies the handle, never the bytes,
// and a block lives as long as any state or call still shows it. A change to part of the
// bytes makes a new block (MutableCopy), so snapshots keep what they saw.
#include "state/CopyOnWriteBytes.h"
#include "stream/WalkCopy.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>

using SharedBytes = std::shared_ptr<const uint8_t[]>;

// What a block costs beyond its bytes: the allocator's header and the shared count made with it.
inline constexpr size_t kBlockHeaderBytes = 32;

// A new block of n bytes that the caller fills before handing it out as SharedBytes.
inline std::shared_ptr<uint8_t[]> AllocateBytes(size_t n)
{
    return std::make_shared_for_overwrite<uint8_t[]>(n > 0 ? n : 1);  // block and count in one allocation
}

// A handle on bytes owned elsewhere for longer than any holder of the handle (a call record's
// captured bytes live as long as the trace): no count, no allocation.
inline SharedBytes BorrowBytes(const uint8_t* bytes)
{
    return SharedBytes(std::shared_ptr<const void>(), bytes);
}

// Captured bytes of a call, as state records hold them: shared with the call record (which lives
// as long as the trace), never copied nor padded. `held` gets how many of them a reader may use:
// the captured count, at most `size`; none without bytes or without a size.
inline SharedBytes ShareCaptured(const uint8_t* bytes, uint64_t captured, uint64_t size, uint32_t& held)
{
    held = bytes && captured > 0 && size > 0 ? uint32_t(std::min<uint64_t>({captured, size, UINT32_MAX})) : 0;
    return held ? BorrowBytes(bytes) : nullptr;
}

// A new block holding a copy of src[0, n); null src or n 0 gives an empty handle.
inline SharedBytes CopyBytes(const void* src, size_t n)
{
    if (!src || n == 0)
        return nullptr;
    std::shared_ptr<uint8_t[]> block = AllocateBytes(n);
    std::memcpy(block.get(), src, n);
    return block;
}

// A writable copy of a block of n bytes (zero-filled past what the old block held, oldSize). A block
// the writer did not own alone (a snapshot or the call record holds the old one, or there was none)
// is memory the next snapshot keeps: it counts in CopyOnWriteBytes, as a table's copy does.
inline std::shared_ptr<uint8_t[]> MutableCopy(const SharedBytes& old, size_t oldSize, size_t n)
{
    std::shared_ptr<uint8_t[]> block = AllocateBytes(n);
    if (old.use_count() != 1)
        CopyOnWriteBytes() += n + kBlockHeaderBytes;
    const size_t keep = old ? (oldSize < n ? oldSize : n) : 0;
    if (keep)
        std::memcpy(block.get(), old.get(), keep);
    if (keep < n)
        std::memset(block.get() + keep, 0, n - keep);
    return block;
}

// A block made with room to grow: the bytes past what its holder holds are kept for later writes
// that reach further, so a texture filled a piece at a time is not copied whole for each piece.
// The deleter records the block's start and size, so a handle tells whether it owns such room.
struct SRoomyBlock
{
    const uint8_t* start = nullptr;
    uint32_t capacity = 0;
    void operator()(uint8_t* p) const { delete[] p; }
};

// How many bytes from data's start its block holds: its room when it was made with room, else held.
inline uint32_t BlockCapacity(const SharedBytes& data, uint32_t held)
{
    const SRoomyBlock* room = std::get_deleter<SRoomyBlock>(data);
    return room && room->start == data.get() ? std::max(room->capacity, held) : held;
}

// Where a partial write of the held bytes (`data`, `held` of them valid) goes so that they reach
// `reach` bytes: the block itself when this holder alone owns it and it has room (no snapshot, call
// record or reader shares it; a borrowed one counts none), the bytes between the held ones and
// `reach` zeroed; else a new block holding a copy of the held bytes that takes its place. A new
// block that grows the bytes gets room up to twice what they reach, at most `most` (the largest the
// holder may ever hold), left untouched until a write reaches it: a state replayed over many writes
// into a large block, each reaching a little further, copies it a few times, not once a write.
inline uint8_t* WritableBytes(SharedBytes& data, uint32_t& held, uint32_t reach, uint32_t most = 0)
{
    if (data.use_count() == 1 && reach <= BlockCapacity(data, held)) {
        uint8_t* bytes = const_cast<uint8_t*>(data.get());
        if (reach > held) {
            std::memset(bytes + held, 0, reach - held);
            held = reach;
        }
        return bytes;
    }
    const uint32_t size = std::max(held, reach);  // a copy never holds fewer bytes than before
    const uint32_t capacity =
        reach > held && most > size ? uint32_t(std::min<uint64_t>(most, 2 * uint64_t(size))) : size;
    const uint32_t keep = data ? held : 0;
    if (data.use_count() != 1)
        CopyOnWriteBytes() += size + kBlockHeaderBytes;
    uint8_t* bytes = new uint8_t[capacity > 0 ? capacity : 1];
    std::shared_ptr<uint8_t[]> block(bytes, SRoomyBlock{bytes, capacity});
    if (keep)
        std::memcpy(bytes, data.get(), keep);
    if (keep < size)
        std::memset(bytes + keep, 0, size - keep);
    data = std::move(block);
    held = size;
    return bytes;
}

// Writes n captured bytes of a call (`src`, living as long as the trace) at `offset` into held
// bytes (`held` of them valid, at most `most` ever): a write from the start that covers every held
// byte holds the call's bytes themselves, as a glBufferData with data does, so a streamed buffer
// refilled whole every frame is never copied; any other write copies into a block of the holder's own.
inline void WriteCapturedBytes(SharedBytes& data, uint32_t& held, uint64_t offset, const uint8_t* src, uint32_t n,
                               uint32_t most)
{
    if (offset == 0 && n >= held && n > 0) {
        data = BorrowBytes(src);
        held = n;
        return;
    }
    const uint32_t reach = uint32_t(std::max<uint64_t>(held, offset + n));
    std::memcpy(WritableBytes(data, held, reach, most) + offset, WalkCopyOf(src, n), n);
}
