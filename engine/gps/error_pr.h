#pragma once

// The error record and exception of the communication layer, and the engine log that every such error
// is written to.

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/registra.h"
#include "engine/base/thread_zkv.h"

// A communication failure: filled by reference and answered with false, or thrown by value and caught
// by reference. Making one with a message writes it to the engine log (TRegistraGPS::Comm_Error); the
// record may be made on any thread and under any lock of the link, since it only takes the log's.
class QUORV_API TErrorPr {
 public:
  TErrorPr();
  // With an extra text and a detail that is not empty the detail becomes detail, a blank and the
  // extra text; an extra text with an empty detail is dropped. When composing that fails, "(...)" is
  // appended to the detail instead.
  TErrorPr(bool retryable, char const* message, char const* detail, char const* extra = nullptr);
  TErrorPr(TErrorPr const& otro) = default;
  TErrorPr& operator=(TErrorPr const& otro) = default;

  [[noreturn]] void Throw() const;
  [[noreturn]] static void Throw_New(bool retryable, char const* message, char const* detail,
                                     char const* extra = nullptr);

  // Shown to the user.
  DString Message;
  // Technical detail: raw sentence, system detail, received bytes.
  DString Detail;
  // The operation may be tried again (connection loops and the real-time reader go on).
  bool Retryable;
  // The device did not answer.
  bool No_Response;
};

// The engine log over "quorvgps_log.txt" (placed by the log's rule: the application-data folder, else
// the program folder). It is the common log: `RegistraComun` and every engine log line go to it. Floods
// of communication errors are cut: only the first 19 errors of a run build a line, and a line equal to
// the last one is not written again.
class QUORV_API TRegistraGPS : public TRegistra {
 public:
  // Opens nothing yet; installs itself as the common log and as the engine log.
  TRegistraGPS();
  ~TRegistraGPS() override;

  // Counts the error and writes "COMM Error: " message, a blank and the detail; nothing at all for an
  // empty message.
  void Comm_Error(char const* message, char const* detail);

  // Copies, taken under the log's lock.
  DString Last_Comm_Line();
  int32_t Comm_Error_Count();

 private:
  // The count and the last line, kept under this lock (errors come from several threads); the line is
  // written while it is held, so that the count, the choice and the file agree. Nothing but the file
  // is reached under it.
  TCriticalSection seccion_comm_;
  DString last_comm_line_;
  int32_t comm_error_count_ = 0;
};

// The engine log: the TRegistraGPS alive most recently made, else the engine's own instance, made on
// first use (so that an error made before any log exists still lands in a log) and kept to the end.
QUORV_API TRegistraGPS& Registro_GPS();
// Frees the engine's own log (the library's unload).
QUORV_API void Release_Registro_GPS();
