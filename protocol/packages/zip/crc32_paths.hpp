#pragma once
// The two ways CRC32 is computed, named so tests can hold each against an independent implementation.
// Both work on the CRC register before its final inversion, so a long input can be fed in pieces.
#include "protocol/packages/bytes.hpp"

#include <cstdint>

namespace velmorin::crc32_paths {

// Eight bytes a step through eight 256-entry tables; runs on any processor.
uint32_t updateWithTables(uint32_t state, ByteView data);

// True when the processor has carry-less multiplication (PCLMULQDQ).
bool canFold();

// Sixty-four bytes a step by folding with carry-less multiplication; call only when canFold().
uint32_t updateByFolding(uint32_t state, ByteView data);

} // namespace velmorin::crc32_paths
