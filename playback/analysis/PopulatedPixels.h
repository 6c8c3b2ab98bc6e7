#pragma once
// Memory for kept pixels, mapped with its pages already in place. A kept frame's megabytes are new
// memory each time, and on hosts where each first touch of a page traps (virtual machines), touching
// them page by page costs the read several times over; a mapping populated in one call does not.
// Small blocks come from the ordinary heap.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

template <class T>
struct SPopulatedAllocator
{
    using value_type = T;
    static constexpr size_t kMappedBytes = size_t(64) << 10;

    SPopulatedAllocator() = default;
    template <class U>
    SPopulatedAllocator(const SPopulatedAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t n)
    {
        const size_t bytes = n * sizeof(T);
        if (bytes < kMappedBytes)
            return static_cast<T*>(::operator new(bytes));
        void* at = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (at == MAP_FAILED)
            throw std::bad_alloc();
        return static_cast<T*>(at);
    }
    void deallocate(T* p, size_t n) noexcept
    {
        const size_t bytes = n * sizeof(T);
        if (bytes < kMappedBytes)
            ::operator delete(p);
        else
            munmap(p, bytes);
    }
    template <class U>
    bool operator==(const SPopulatedAllocator<U>&) const noexcept
    {
        return true;
    }
};

using PopulatedBytes = std::vector<uint8_t, SPopulatedAllocator<uint8_t>>;
