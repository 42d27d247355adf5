/*
 * Turns the system's machine id into a short device identifier and keeps it for later calls.
 * GetDeviceUniqueId reads the file when nothing is cached, hands the text to
 * DeviceId_From_Machine_Id and caches either its result or the fallback; DeviceId_DeleteGlobals
 * empties that cache. Both take the same lock, since they share the cached string.
 */
#include "engine/base/device_id.h"

#include <fcntl.h>
#include <nettle/hmac.h>
#include <unistd.h>

#include <cstring>

#include "engine/base/dstring_numeros.h"
#include "engine/base/thread_zkv.h"
#include "platform/file_system.h"

namespace {

constexpr char kMachineId[] = "/etc/machine-id";
constexpr int kBytesId = 16;
// This system's application id: the message the machine id is keyed over.
constexpr unsigned char kAplicacion[kBytesId] = {0x51, 0x75, 0x6f, 0x72, 0x76, 0x9c, 0x4e, 0x21,
                                                 0xa7, 0x0b, 0x3d, 0x5e, 0x88, 0x12, 0xd4, 0x6f};
// Where the digits are taken from the dump: 2 at kP, 9 at kP + 5.
constexpr int kP = 0;

// A function-local static is built on first use, so the lock exists even for a caller that runs
// during static initialisation.
TCriticalSection& Seccion() {
  static TCriticalSection seccion;
  return seccion;
}

DString& Cacheado() {
  static DString id;
  return id;
}

}  // namespace

bool DeviceId_From_Machine_Id(char const* machine_id, DString& id) {
  if (machine_id == nullptr) return false;
  char const* p = machine_id;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
  unsigned char bytes[kBytesId];
  bool alguno = false;
  // Two digits make a byte, high one first: "a7" stores 0xA0, then ORs in 7 to give 0xA7.
  for (int i = 0; i < 2 * kBytesId; ++i) {
    int v = Valor_Hex(p[i]);
    if (v < 0) return false;
    if ((i & 1) == 0) {
      bytes[i / 2] = static_cast<unsigned char>(v << 4);
    } else {
      bytes[i / 2] |= static_cast<unsigned char>(v);
    }
    alguno = alguno || v != 0;
  }
  for (p += 2 * kBytesId; *p != 0; ++p) {
    if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') return false;
  }
  // An all-zero id is the placeholder of a system that has none yet.
  if (!alguno) return false;

  hmac_sha256_ctx contexto;
  hmac_sha256_set_key(&contexto, kBytesId, bytes);
  hmac_sha256_update(&contexto, kBytesId, kAplicacion);
  unsigned char hash[SHA256_DIGEST_SIZE];
  hmac_sha256_digest(&contexto, SHA256_DIGEST_SIZE, hash);

  DString volcado;
  volcado.memcpy(reinterpret_cast<char const*>(hash), SHA256_DIGEST_SIZE);
  volcado.PasaHex(SHA256_DIGEST_SIZE);
  // A dump starting 0123456789ABCDEF gives "01" and "56789ABCD", so the identifier is 0156789ABCD.
  DString resultado = volcado.Mid(kP, 2);
  resultado += volcado.Mid(kP + 5, 9);
  id = resultado;
  return true;
}

void GetDeviceUniqueId(DString& id) {
  TCriticalSectionLock lock(&Seccion(), true);
  DString& cacheado = Cacheado();
  if (cacheado.IsEmpty()) {
    char texto[128] = {};
    int fd = plat::OpenFd(plat::InternalName(kMachineId).c_str(), O_RDONLY);
    if (fd >= 0) {
      ssize_t n = read(fd, texto, sizeof(texto) - 1);
      close(fd);
      // A failed read counts as an empty text, which is refused below; the fallback is then cached
      // like a real identifier.
      texto[n > 0 ? n : 0] = 0;
    }
    if (!DeviceId_From_Machine_Id(texto, cacheado)) cacheado = kDeviceIdFallback;
  }
  id = cacheado;
}

void DeviceId_DeleteGlobals() {
  TCriticalSectionLock lock(&Seccion(), true);
  Cacheado().Deletea();
}
