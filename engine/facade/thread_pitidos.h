#pragma once

// The engine's sound thread: every sound of the engine (clicks, guidance cues, alarms, GPS status
// messages) is handed to it as a file name, or a list of them, with a kind. Callers on any thread
// replace the queue; the thread takes it and plays the files one after the other at the volume of
// their kind, again every 2000 ms while the request asked for repeat. Also the volume and mute
// settings behind the facade's sound operations and the voice-prompt store.

#include <atomic>
#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/temps.h"
#include "engine/base/thread_zkv.h"
#include "engine/base/vectores.h"

// Sound kinds: 0 general, 1 click, 2 voice, 3 alarm; 9 plays without touching the output volume.
// Other values behave like 0.
using TEnumTipoWav = int32_t;
constexpr TEnumTipoWav kWavGeneral = 0;
constexpr TEnumTipoWav kWavClick = 1;
constexpr TEnumTipoWav kWavVoz = 2;
constexpr TEnumTipoWav kWavAlarma = 3;
constexpr TEnumTipoWav kWavSinVolumen = 9;

// One queued sound.
struct QUORV_API TWavConTipo {
  TStringNomFitx File;
  TEnumTipoWav Kind = 0;
};

class QUORV_API TThreadPitidos : public TThreadZKV {
 public:
  TThreadPitidos();
  // When the thread was started: asks it to stop, ends the playback that runs and waits for the
  // thread to end before anything it uses is freed.
  ~TThreadPitidos() override;

  // Waits for requests and plays them (see the class comment).
  int Run() override;

  // Logs "*** Ejecuta_WAV" and the file's name (not for the button click); muted (the link settings'
  // Volumen_Mute) it queues nothing. Otherwise the file with its kind replaces the queue (sounds not
  // yet taken by the thread are dropped), the repeat flag is set and the thread woken. Always true.
  bool Play_Wav(char const* file, bool repeat, TEnumTipoWav kind);
  // The same for a list, played in list order; the log lists the files from the last to the first.
  // An empty list queues nothing. Always true.
  bool Play_Wav_List(Vector<TStringNomFitx> const& files, bool repeat, TEnumTipoWav kind);
  // 1 "posokgps", 2 "conngps", 3 "discgps", 4 "noposgps", 5 "errorgps", with "_es" (languages 1 and
  // 8) or "_en" and ".wav", from "symbols\sounds" under the program folder; queued only when that file
  // exists. Other values only stamp the time.
  void Play_GPS_Status_Sound(int32_t status);

  // Master ("Vistas" "Volumen") × the kind's volume ("Volumen_Clicks", "Volumen_Voces",
  // "Volumen_Alarmas") / 100, truncated; the master alone for other kinds. Any thread.
  static int32_t Volume_For_Kind(TEnumTipoWav kind);
  // With "Volumen_Hardware" the output's volume, otherwise "Volumen". Any thread.
  static int32_t Get_Volume();
  // With "Volumen_Hardware" also sets the output's volume; always stores "Volumen".
  static void Set_Volume(int32_t volume);
  // "Vistas" "Volumen_Mute" (UI thread).
  static bool Is_Muted();
  static void Set_Muted(bool muted);
  // The output's own gain, low word × 100 / 65535 rounded; 0 when it cannot be read.
  static int32_t Get_Device_Volume();
  // Clamped to 0..100, set as (v × 65535 / 100) × 0x10001, both channels alike.
  static void Set_Device_Volume(int32_t volume);

  // Keeps the rate and the two values (no tone is made from them yet), starts the thread when it was
  // not started, and wakes it when the rate kept before was below 1.
  void Vario_Start(double rate, int32_t value1, int32_t value2);
  // The rate becomes 0 and repeat is turned off.
  void Vario_Stop();
  double Vario_Rate();

  // Tests: a copy of the queue in order, taken under the lock.
  void Copy_Queue(VectorP<TWavConTipo>& copy);
  // Empties the queue (tests).
  void Clear_Queue();
  bool Repeat();
  // When the last status sound was asked for; unset before the first.
  TTempsUTC Last_Status_Sound();
  bool Started();
  bool Finished() const { return terminado_.load(); }

  // Tests only: while held, requests are queued but the thread is neither started nor woken, so a
  // test can read the queue.
  static void Set_Hold_For_Tests(bool hold);
  // Tests only: sees every sound a request queues, in order (null: none).
  static void Set_Request_Hook_For_Tests(void (*hook)(TWavConTipo const& wav, bool repeat));

  // The engine's one sound thread, made by `Create_Global` or on first use (code that runs without a
  // facade). Any thread.
  static TThreadPitidos& Global();
  // The engine's sound thread when it exists, else null (nothing is made).
  static TThreadPitidos* Existing();
  // The facade's constructor makes it, as the library's load would (not started: the first sound
  // starts it); nothing when it exists.
  static void Create_Global();
  // The facade's destructor deletes it once the workers that queue sounds have stopped: the thread is
  // stopped, its playback ended and waited for. A later `Global` makes a new one.
  static void Delete_Global();
  // Delete_Global, and the lock of the engine's sound thread goes too (the library's unload).
  static void Release_For_Unload();

 private:
  // Plays the list once; false when stop was asked for during the pass.
  bool Play_Pass(VectorP<TWavConTipo> const& lista);
  // Takes the queue (leaving it empty) into `lista`; false when it held nothing.
  bool Take_Queue(VectorP<TWavConTipo>& lista);
  // Starts the thread when no one has yet and wakes it (requests; outside the queue lock).
  void Wake(bool start);

  TCriticalSection seccion_cola_;
  VectorP<TWavConTipo> cola_;
  bool repetir_ = false;
  bool iniciado_ = false;
  std::atomic<bool> parar_{false};
  double vario_rate_ = 0.0;
  std::atomic<bool> terminado_{false};
  int32_t vario_valores_[2] = {0, 0};
  TTempsUTC ultimo_estado_;
  TThreadEvent evento_;
};

// The voice-prompt store. The key of the selected voice is the configured language's code, "\" and
// [General] "voice" (default 1): "en\1" for English and voice 1.
// UI thread: deletes "symbols\sounds\current\blankfile", and unless the first line of
// "symbols\sounds\current\current.ini" is the key, unpacks the voice as a slow process. True when
// the voice is in place.
QUORV_API bool Update_Current_Sound();

// What the slow process works on; it reads no setting.
struct QUORV_API TDatosCurrentSound {
  // The program folder's "symbols\sounds".
  DString Carpeta;
  DString Codigo;
  int32_t Voz = 1;
  // Codigo + "\" + Voz.
  DString Clave;
  // The thread that asked for the process: when the process runs there (no worker could be started)
  // its priority is left alone, since a lowered priority could not be raised again.
  uint32_t Hilo_Llamante = 0;
};
// The slow-process body over a TDatosCurrentSound: empties "current", unpacks the store archive of
// the voice (or the other voice, or "en1.tar") into it, converts every ".ogg" prompt to ".wav" and
// writes "current.ini" with the key. False with the error text when there is no archive, it is
// damaged, or a prompt does not convert; "current.ini" is then not written.
QUORV_API bool Process_Current_Sound(void* datos, DString& error, TMonitorProc* monitor);

// Decodes an Ogg Vorbis file into a 16-bit PCM WAV file. 1 when the whole stream was decoded and
// written; 0 otherwise, and no target file is left.
QUORV_API int32_t Convert_Ogg_To_Wav(char const* source, char const* target);
