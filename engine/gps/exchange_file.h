#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"

class TMonitorProc;

// A request handed to a companion program of the same user through two files of the per-user runtime
// folder (0700, so no other user can read a request or plant an answer):
//   kFicheroPeticion  written by the engine: the mode number in decimal, CR LF, the request text (for a
//                     URL fetch, the URL), no line end after it;
//   kFicheroRespuesta written by the companion: the whole file is the answer text (8-bit text, up to a
//                     first zero byte, at most kMaxRespuesta bytes).
// A companion watches for the request file, performs the request, and writes its answer under another
// name in the same folder, then renames it to kFicheroRespuesta, so the engine never reads half an
// answer; the engine still waits until the answer's size and time have stayed the same over two polls.
// The engine removes both files when the transfer ends. The names are fixed, so one transfer runs at a
// time in the process.
inline constexpr char kFicheroPeticion[] = "QuorvGPSTX.dat";
inline constexpr char kFicheroRespuesta[] = "QuorvGPSRX.dat";
inline constexpr int64_t kMaxRespuesta = 32 << 20;

// The only mode: a request whose answer text is returned.
inline constexpr int32_t kModoPeticionRespuesta = 1;

// Writes the request, then waits for the answer until it is complete or the monitor is stopped; the
// wait has no other limit. The monitor is required: it is the stop and the progress. A stop answers
// false with "Operation Canceled"; both files are gone afterwards whatever the end.
QUORV_API bool Exchange_File_Transfer(int32_t modo, char const* peticion, DString& respuesta, DString& error,
                                      TMonitorProc* monitor);
// The same in mode 1.
QUORV_API bool Exchange_File_Request(char const* peticion, DString& respuesta, DString& error, TMonitorProc* monitor);

// How long the wait sleeps between two looks at the answer, in milliseconds; tests shorten it.
QUORV_API void Exchange_File_Poll_Ms(int32_t milisegundos);
