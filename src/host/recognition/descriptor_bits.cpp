// Descriptor distances (descriptor_bits.h).
#include "host/recognition/descriptor_bits.h"

namespace fc::host {

FC_POPCOUNT_CLONES int DescriptorBitsApart(const std::uint64_t* a, const std::uint64_t* b) { return BitsApart(a, b); }

}  // namespace fc::host
