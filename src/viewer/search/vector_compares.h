#pragma once

// The vector compare both scans of the search run for a set of bytes: the pair
// finder's and the anchored scan's.

#if defined(__SSE2__)
#include <emmintrin.h>

#include "viewer/search/byte_finder.h"

namespace tessary::viewer {

// Bit n set: byte n of the 16 is one of the set's values (see PairFinder::Compares).
inline unsigned CompareHits(__m128i block, const PairFinder::Compares& compares) {
  const __m128i folded = _mm_or_si128(block, _mm_set1_epi8(0x20));
  __m128i hits = _mm_setzero_si128();
  for (std::size_t n = 0; n < compares.letterCount; ++n) {
    const __m128i letter = _mm_load_si128(reinterpret_cast<const __m128i*>(&compares.letters[n]));
    hits = _mm_or_si128(hits, _mm_cmpeq_epi8(folded, letter));
  }
  for (std::size_t n = 0; n < compares.otherCount; ++n) {
    const __m128i other = _mm_load_si128(reinterpret_cast<const __m128i*>(&compares.others[n]));
    hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, other));
  }
  return static_cast<unsigned>(_mm_movemask_epi8(hits));
}

}  // namespace tessary::viewer
#endif
