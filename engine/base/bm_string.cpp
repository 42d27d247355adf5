#include "engine/base/bm_string.h"

#include <cstddef>
#include <cstring>

BMString::BMString(char const* patron)
    : patron_(patron),
      m_(patron == nullptr ? 0 : static_cast<int32_t>(std::strlen(patron))),
      sufijo_(nullptr),
      caracter_(new int32_t[256]) {
  for (int i = 0; i < 256; ++i) caracter_[i] = -1;
  if (m_ == 0) return;
  unsigned char const* p = reinterpret_cast<unsigned char const*>(patron_);
  int const m = m_;
  // The final byte is left out: a mismatch there must shift by at least one.
  for (int i = 0; i < m - 1; ++i) caracter_[p[i]] = i;

  sufijo_ = new int32_t[static_cast<size_t>(m)];
  for (int i = 0; i < m; ++i) sufijo_[i] = m;
  // For each end position i, the longest piece ending at i that is also a suffix of the pattern. A
  // mismatch just before that suffix may shift the piece under it; when the piece reaches the start
  // of the pattern, every mismatch further left may shift by the same amount. Larger i give smaller,
  // safe shifts, so they overwrite.
  for (int i = 0; i < m - 1; ++i) {
    int j = i;
    int k = m - 1;
    while (j >= 0 && p[j] == p[k]) {
      --j;
      --k;
    }
    int desplazamiento = m - i - 1;
    if (j >= 0) {
      sufijo_[k] = desplazamiento;
    } else {
      for (int q = k; q >= 0; --q) sufijo_[q] = desplazamiento;
    }
  }
}

BMString::~BMString() {
  delete[] sufijo_;
  delete[] caracter_;
}
