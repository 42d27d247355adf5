#pragma once

#include <cstdint>

#include "engine/base/export.h"

// MD5 (RFC 1321) over memory, and the working state callers keep while they feed it. The file digests
// that protect files against damage, TStringNomFitx::FileMd5 and TStringNomFitx::FileCrc32 (declared
// with the file name class), are built on these and on zlib's crc32.
//
// MD5 is no protection against a deliberate change: it only tells a damaged file from a whole one.

// The working state of RFC 1321.
struct QUORV_API TMD5Context {
  uint32_t state[4];
  // Bytes fed so far, low word first.
  uint32_t count[2];
  // The bytes of the block not yet compressed.
  unsigned char buffer[64];
};

inline constexpr int kMD5DigestBytes = 16;

QUORV_API void MD5_Init(TMD5Context* contexto);
// Any length, in as many calls as the caller likes; a length below 1 feeds nothing.
QUORV_API void MD5_Update(TMD5Context* contexto, void const* datos, int64_t longitud);
// Pads as RFC 1321 prescribes, writes the 16 digest bytes and clears the context.
QUORV_API void MD5_Final(unsigned char digest[kMD5DigestBytes], TMD5Context* contexto);
// The compression of one 64-byte block into the four state words.
QUORV_API void MD5_Transform(uint32_t state[4], unsigned char const block[64]);
// The digest of a byte string; a negative length takes the data as a NUL-terminated text.
QUORV_API void MD5_Digest(void const* datos, int64_t longitud, unsigned char digest[kMD5DigestBytes]);
