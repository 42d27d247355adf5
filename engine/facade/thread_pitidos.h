#pragma once

// The engine's sound thread: every sound of the engine (GPS status messages among them) is handed to
// it as a file name with a kind. Callers on any thread queue; the thread plays from the queue.

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/temps.h"
#include "engine/base/thread_zkv.h"
#include "engine/base/vectores.h"

// One queued sound.
struct QUORV_API TWavConTipo {
  TStringNomFitx File;
  int32_t Kind = 0;
};

class QUORV_API TThreadPitidos : public TThreadZKV {
 public:
  TThreadPitidos();
  ~TThreadPitidos() override;

  // Playing belongs to the sound output; until it exists the thread has nothing to do.
  int Run() override { return 0; }

  // Logs "*** Ejecuta_WAV" and the file's name (not for the button click); muted (the link settings'
  // Volumen_Mute) it queues nothing. Otherwise appends the file with its kind under the queue lock,
  // so requests from the UI thread and the readers keep their order. Always true.
  bool Play_Wav(char const* file, bool repeat, int32_t kind);
  // 1 "posokgps", 2 "conngps", 3 "discgps", 4 "noposgps", 5 "errorgps", with "_es" (languages 1 and
  // 8) or "_en" and ".wav", from "symbols\sounds" under the program folder; queued only when that file
  // exists. Other values only stamp the time.
  void Play_GPS_Status_Sound(int32_t status);

  // The hand-over to the player: a copy of the queue in order, taken under the lock.
  void Copy_Queue(VectorP<TWavConTipo>& copy);
  // Empties the queue (the player, once it has taken a copy; tests).
  void Clear_Queue();
  bool Repeat();
  // When the last status sound was asked for; unset before the first.
  TTempsUTC Last_Status_Sound();

  // The engine's one sound thread.
  static TThreadPitidos& Global();

 private:
  TCriticalSection seccion_cola_;
  VectorP<TWavConTipo> cola_;
  bool repetir_ = false;
  TTempsUTC ultimo_estado_;
};
