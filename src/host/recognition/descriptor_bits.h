#pragma once
// Bits that differ between two binary (ORB) descriptors of 32 bytes, read as four 64-bit words.
// On x86-64 a function that measures many is built twice with FC_POPCOUNT_CLONES, with and
// without the processor's population count instruction, and the one to run is picked when the
// program starts; WebAssembly has the instruction in its base set.
#include <bit>
#include <cstdint>

#if defined(__x86_64__)
#define FC_POPCOUNT_CLONES [[gnu::target_clones("popcnt", "default")]]
#else
#define FC_POPCOUNT_CLONES
#endif

namespace fc::host {

// Inlined into its caller, and so built as the caller is.
inline int BitsApart(const std::uint64_t* a, const std::uint64_t* b) {
  return std::popcount(a[0] ^ b[0]) + std::popcount(a[1] ^ b[1]) + std::popcount(a[2] ^ b[2]) +
         std::popcount(a[3] ^ b[3]);
}

// The same, built twice.
int DescriptorBitsApart(const std::uint64_t* a, const std::uint64_t* b);

}  // namespace fc::host
