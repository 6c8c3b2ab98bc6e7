#pragma once
// The bytes a tracked texture image holds. An image specified with pixels holds one block (the
// call's captured bytes, or a packed copy of them). The first sub-image update of an image larger
// than one chunk splits its bytes into chunks of kChunkBytes, each a shared block of its own; a
// write copies only the chunks it touches that a snapshot or another holder shares. So a toolkit
// that writes a glyph into a 4 MB atlas every frame pays a chunk or two per frame, not the atlas.
// Readers that need the bytes in one piece (a restore's upload, a read-back, an export) take them
// through Joined, which copies the chunks together.
#include "state/SharedBytes.h"
#include "stream/FileMapping.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

class CTexBytes
{
public:
    static constexpr uint32_t kChunkBytes = 64u << 10;

    CTexBytes() = default;
    CTexBytes(std::nullptr_t) {}
    CTexBytes(SharedBytes whole) : m_whole(std::move(whole)) {}

    explicit operator bool() const { return m_whole || m_chunks; }
    // The same bytes: the same block, or the same chunk list (a list changes in place only while one
    // holder alone holds it, so two holders of one list hold the same bytes).
    bool operator==(const CTexBytes& other) const = default;
    bool Chunked() const { return bool(m_chunks); }
    // The one block the bytes lie in, while they are one (null once chunked, or without bytes).
    const uint8_t* Block() const { return m_chunks ? nullptr : m_whole.get(); }

    // The first `held` bytes in one block: the block itself when the bytes are one, else a new block
    // the chunks are copied into (a chunk not written reads as zero).
    SharedBytes Joined(uint32_t held) const
    {
        if (!m_chunks || held == 0)
            return m_chunks ? nullptr : m_whole;
        std::shared_ptr<uint8_t[]> block = AllocateBytes(held);
        for (size_t i = 0; i < m_chunks->size() && uint64_t(i) * kChunkBytes < held; ++i) {
            const uint64_t at = uint64_t(i) * kChunkBytes;
            const size_t n = size_t(std::min<uint64_t>(kChunkBytes, held - at));
            if (const SharedBytes& chunk = (*m_chunks)[i].bytes)
                std::memcpy(block.get() + at, chunk.get(), n);
            else
                std::memset(block.get() + at, 0, n);
        }
        return block;
    }

    // Whether every block the bytes lie in is intact (CapturedBytesIntact): asked before and after
    // a reader uses them.
    bool Intact() const
    {
        if (!m_chunks)
            return CapturedBytesIntact(m_whole.get());
        return std::all_of(m_chunks->begin(), m_chunks->end(),
                           [](const SChunk& c) { return CapturedBytesIntact(c.bytes.get()); });
    }

    // Makes the first `reach` bytes held (`held` grows to it; the bytes past what it held read as
    // zero) and these bytes this holder's own to write, for an image of `most` bytes: one block
    // when the image fits in a chunk, else chunks. Write follows.
    void Reach(uint32_t& held, uint32_t reach, uint32_t most)
    {
        if (!m_chunks && most <= kChunkBytes) {
            WritableBytes(m_whole, held, reach, most);
            return;
        }
        if (!m_chunks)
            Split(held, most);
        else if (m_chunks.use_count() != 1) {
            m_chunks = std::make_shared<std::vector<SChunk>>(*m_chunks);
            CopyOnWriteBytes() += m_chunks->size() * sizeof(SChunk) + kBlockHeaderBytes;
        }
        if (reach <= held)
            return;
        if (const size_t count = size_t((uint64_t(reach) + kChunkBytes - 1) / kChunkBytes); count > m_chunks->size())
            m_chunks->resize(count);
        // A chunk not held yet stays so (it reads as zero; a write makes it), and a chunk made anew
        // is zero past the held bytes already: only a chunk kept in place is cleared here.
        for (uint64_t at = held; at < reach;) {
            const size_t i = size_t(at / kChunkBytes);
            const uint64_t end = std::min<uint64_t>((uint64_t(i) + 1) * kChunkBytes, reach);
            bool made = false;
            if ((*m_chunks)[i].bytes) {
                uint8_t* chunk = Own(i, held, most, &made);
                if (!made)
                    std::memset(chunk + (at - uint64_t(i) * kChunkBytes), 0, size_t(end - at));
            }
            at = end;
        }
        held = reach;
    }

    // Copies n bytes from src to `offset`, inside the `held` bytes Reach made this holder's own.
    void Write(uint64_t offset, const uint8_t* src, uint64_t n, uint32_t held, uint32_t most)
    {
        if (!m_chunks) {
            std::memcpy(const_cast<uint8_t*>(m_whole.get()) + offset, src, size_t(n));
            return;
        }
        while (n > 0) {
            const size_t i = size_t(offset / kChunkBytes);
            const uint64_t in = offset - uint64_t(i) * kChunkBytes;
            const uint64_t part = std::min<uint64_t>(n, kChunkBytes - in);
            std::memcpy(Own(i, held, most) + in, src, size_t(part));
            offset += part;
            src += part;
            n -= part;
        }
    }

private:
    struct SChunk
    {
        SharedBytes bytes;  // null: not held yet (reads as zero)
        bool mine = false;  // made here whole (the chunk's full size), not a view into a block
    };

    // The chunks as views into the one block (no copy); those past the held bytes empty.
    void Split(uint32_t held, uint32_t most)
    {
        const uint64_t size = std::max(most, held);
        auto chunks = std::make_shared<std::vector<SChunk>>(size_t((size + kChunkBytes - 1) / kChunkBytes));
        if (m_whole)
            for (uint64_t at = 0; at < held; at += kChunkBytes)
                (*chunks)[size_t(at / kChunkBytes)].bytes = SharedBytes(m_whole, m_whole.get() + at);
        m_whole.reset();
        m_chunks = std::move(chunks);
    }

    // Chunk i as this holder's own to write: kept when made here and held by this list alone, else
    // a new chunk holding a copy of the held bytes it showed (the rest zero; `made` tells which).
    uint8_t* Own(size_t i, uint32_t held, uint32_t most, bool* made = nullptr)
    {
        SChunk& chunk = (*m_chunks)[i];
        if (chunk.mine && chunk.bytes.use_count() == 1)
            return const_cast<uint8_t*>(chunk.bytes.get());
        if (made)
            *made = true;
        const uint64_t at = uint64_t(i) * kChunkBytes;
        const size_t size = size_t(std::min<uint64_t>(kChunkBytes, std::max<uint64_t>(most, held) - at));
        const size_t keep = chunk.bytes && held > at ? size_t(std::min<uint64_t>(size, held - at)) : 0;
        std::shared_ptr<uint8_t[]> block = AllocateBytes(size);
        if (chunk.bytes.use_count() != 1)
            CopyOnWriteBytes() += size + kBlockHeaderBytes;
        if (keep)
            std::memcpy(block.get(), chunk.bytes.get(), keep);
        if (keep < size)
            std::memset(block.get() + keep, 0, size - keep);
        chunk.bytes = block;
        chunk.mine = true;
        return block.get();
    }

    SharedBytes m_whole;
    std::shared_ptr<std::vector<SChunk>> m_chunks;
};
