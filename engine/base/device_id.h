#pragma once

#include "engine/base/dstring.h"
#include "engine/base/export.h"

// A short text that identifies the device, so that a service recognises it every time (the
// live-tracking login sends it).
//
// Here it comes from the system's machine id (/etc/machine-id), never from an outside program, and as
// a keyed hash of it: HMAC-SHA256 keyed with the 128-bit machine id over this system's own
// application id, as systemd derives application-specific ids. The machine's own id therefore never
// leaves the device, and the identifier is the same in every run on the same machine. Its form is the
// platform identifier's: 11 upper-case hexadecimal digits, the 2 digits at index 0 and the 9 digits
// at index 5 of the hexadecimal dump of the hash. When the machine id cannot be read, the answer is
// the fixed text "QV100-001".

// The identifier; never empty. The first answer stays for the rest of the process's life.
QUORV_API void GetDeviceUniqueId(DString& id);
// Frees the cached identifier (engine shutdown); a later call computes it again.
QUORV_API void DeviceId_DeleteGlobals();

// The identifier for a machine id's text (32 hexadecimal digits, blanks around them allowed); false,
// and `id` untouched, when the text is no machine id.
QUORV_API bool DeviceId_From_Machine_Id(char const* machine_id, DString& id);

inline constexpr char kDeviceIdFallback[] = "QV100-001";
