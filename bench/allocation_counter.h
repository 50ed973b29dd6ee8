#pragma once

#include <cstdint>

namespace lunafer::bench {

// Heap allocations made by this process so far (counted by the replaced operator new).
std::uint64_t AllocationCount();

// Bytes the process holds on the heap through operator new now (as the allocator sized each
// block), for figures of memory over time.
std::int64_t LiveHeapBytes();

}  // namespace lunafer::bench
