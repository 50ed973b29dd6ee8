#pragma once

#include <cstdint>

namespace lunafer::bench {

// Heap allocations made by this process so far (counted by the replaced operator new).
std::uint64_t AllocationCount();

}  // namespace lunafer::bench
