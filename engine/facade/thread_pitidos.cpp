/*
 * Plays WAV cues on a single background thread and prepares the voice prompts from their archives.
 * A request replaces whatever waits in cola_, starts the thread if none runs yet and signals
 * evento_; Run copies the queue into a list of its own and plays it without holding seccion_cola_,
 * again and again while repetir_ stays set. Stopping goes through parar_, which is set before the
 * thread is woken. The rest decodes Ogg Vorbis into WAV and fills the "current" sound folder from
 * a tar file, writing current.ini last, so that a matching key there stands for a finished set.
 */
#include "engine/facade/thread_pitidos.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/registra.h"
#include "engine/base/zip_member_file.h"
#include "engine/facade/config.h"
#include "platform/audio_out.h"
#include "platform/file_system.h"
#include "platform/thread.h"
#include "platform/thread_priority.h"
#include "platform/wintypes.h"

namespace {

// While true, requests still enter the queue but the thread is neither started nor signalled.
std::atomic<bool> g_retener{false};
// Called on the requesting thread, after the mute check and outside seccion_cola_, before the
// request is queued.
std::atomic<void (*)(TWavConTipo const&, bool)> g_observador{nullptr};

// The pointer is loaded once, so a hook removed by another thread between the test and the call
// cannot become a null call.
void Observa(TWavConTipo const& wav, bool repetir) {
  if (auto* observador = g_observador.load()) observador(wav, repetir);
}

// Silence between two passes of a repeated cue. It is spent waiting on evento_, so a new request
// cuts it short.
constexpr uint32_t kPausaRepeticionMs = 2000;

// `formato` must hold exactly one %s, as `texto` is the only argument passed on.
void Registra(char const* formato, char const* texto) {
  DString linea;
  linea.Dsprintf(formato, texto);
  RegistraComun(linea.c_str(), true);
}

// A "Vistas" setting read through the store's text calls, which any thread may use.
int32_t Lee_Entero(char const* clave, int32_t defecto) {
  DString texto;
  if (!TConfig::Global().GetPrivateProfileString2(texto, "Vistas", clave)) return defecto;
  char const* c = texto.c_str();
  char* fin = nullptr;
  long const v = std::strtol(c, &fin, 10);
  // strtol leaves `fin` at the start when it finds no number: "abc" gives the default, while "80x"
  // gives 80.
  if (fin == c) return defecto;
  return static_cast<int32_t>(v);
}

// Words are tried before numbers: "Yes" is true, "0" is false, "2" is true, and text that is
// neither, such as "maybe", gives the default.
bool Lee_Bool(char const* clave, bool defecto) {
  DString texto;
  if (!TConfig::Global().GetPrivateProfileString2(texto, "Vistas", clave)) return defecto;
  char const* c = texto.c_str();
  if (plat::CompareNamesNoCase(c, "true") == 0 || plat::CompareNamesNoCase(c, "yes") == 0) return true;
  if (plat::CompareNamesNoCase(c, "false") == 0 || plat::CompareNamesNoCase(c, "no") == 0) return false;
  char* fin = nullptr;
  long const v = std::strtol(c, &fin, 10);
  if (fin == c) return defecto;
  return v != 0;
}

// When true, the device volume is the volume: Play_Pass no longer sets a level per sound, and
// Get_Volume reads the device. The setting is read again at each use, so a change counts from the
// next sound.
bool Volumen_Hardware() { return Lee_Bool("Volumen_Hardware", false); }

}  // namespace

TThreadPitidos::TThreadPitidos() : TThreadZKV("TThreadPitidos"), cola_(10, 10, true) {}

// The started flag is copied and the lock released before the wait, because Run takes the same
// lock; waiting with it held would deadlock.
TThreadPitidos::~TThreadPitidos() {
  bool iniciado;
  {
    TCriticalSectionLock lock(&seccion_cola_, true);
    iniciado = iniciado_;
  }
  if (iniciado) {
    // Set before playback is cut and the event raised, so that the thread finds it true whichever
    // of the two it was held by.
    parar_.store(true);
    plat::StopPlayback();
    evento_.Set();
    // The thread still plays from this object; nothing is freed before it has left.
    if (Handle().Valid()) Handle().Wait(INFINITE);
  }
  TCriticalSectionLock lock(&seccion_cola_, true);
  cola_.Clear(true);
}

int TThreadPitidos::Run() {
  // Above normal, so that a cue is not held back by drawing; refused raises are ignored.
  plat::SetCurrentThreadPriorityHint(2);
  // The thread's own copy of the request, so that playing needs no lock and new requests can be
  // queued meanwhile.
  VectorP<TWavConTipo> lista(10, 10, true);
  // True when the wait inside the repetition was ended by a new request. That wait may have used
  // up the signal, so waiting again at the top could leave the request unheard.
  bool pendiente = false;
  while (!parar_.load()) {
    if (!pendiente) evento_.Wait(INFINITE);
    pendiente = false;
    if (parar_.load()) break;
    // A wake with nothing new (the vario) plays nothing.
    if (!Take_Queue(lista)) continue;
    if (!Play_Pass(lista)) break;
    while (!parar_.load() && Repeat()) {
      if (evento_.Wait(kPausaRepeticionMs) == WAIT_OBJECT_0) {
        if (parar_.load()) break;
        // A new request ends the repetition and is heard next.
        TCriticalSectionLock lock(&seccion_cola_, true);
        if (cola_.Count() > 0) {
          pendiente = true;
          break;
        }
        // The signal brought no new sounds, so the pause starts over: a wake 1500 ms into it puts
        // the next pass at least 3500 ms after the previous one.
        continue;
      }
      // Asked again because Vario_Stop or a newer request may have ended the repetition during the
      // pause.
      if (!Repeat()) break;
      if (!Play_Pass(lista)) break;
    }
    lista.Clear(true);
  }
  lista.Clear(true);
  terminado_.store(true);
  return 0;
}

// Replaces `lista` with copies of the waiting entries and empties the queue, all under one lock,
// so that no request can slip in between and be lost. False when nothing was waiting.
bool TThreadPitidos::Take_Queue(VectorP<TWavConTipo>& lista) {
  lista.Clear(true);
  TCriticalSectionLock lock(&seccion_cola_, true);
  for (int32_t i = 0; i < cola_.Count(); ++i) {
    auto* wav = new TWavConTipo();
    wav->File = cola_[i].File;
    wav->Kind = cola_[i].Kind;
    lista.Insert(wav);
  }
  cola_.Clear(true);
  return lista.Count() > 0;
}

// False only when a stop was asked for; a file that cannot be played is logged and the next one
// follows. The queue is not looked at here, so a request made during a pass waits for its end.
bool TThreadPitidos::Play_Pass(VectorP<TWavConTipo> const& lista) {
  for (int32_t i = 0; i < lista.Count(); ++i) {
    if (parar_.load()) return false;
    TWavConTipo const& wav = lista[i];
    // Set before each file, since the level depends on its kind; kWavSinVolumen leaves the device
    // as it is.
    if (wav.Kind != kWavSinVolumen && !Volumen_Hardware()) Set_Device_Volume(Volume_For_Kind(wav.Kind));
    std::string const nombre = plat::SystemName(wav.File.c_str());
    if (!plat::PlayWavFile(nombre.c_str(), &parar_)) Registra("*** Cannot play %s", wav.File.nom_fitx_ext());
  }
  return !parar_.load();
}

// `start` is true only for the caller that has just claimed iniciado_. If the thread cannot be
// started the claim is given back, so that the next request tries again; the queue keeps its
// entries.
void TThreadPitidos::Wake(bool start) {
  if (g_retener.load()) return;
  if (start && !Start()) {
    TCriticalSectionLock lock(&seccion_cola_, true);
    iniciado_ = false;
    return;
  }
  evento_.Set();
}

// The newest request wins: it discards those still waiting, but not the pass being played. The
// result is true even when muted or when the file cannot be played, which shows only in the log. A
// null name is taken as an empty one.
bool TThreadPitidos::Play_Wav(char const* file, bool repeat, TEnumTipoWav kind) {
  TStringNomFitx nombre(file != nullptr ? file : "");
  // The button click sounds at every key press; its line would bury the log.
  if (nombre.strstr("soundButton.wav") < 0) Registra("*** Ejecuta_WAV %s", nombre.nom_fitx_ext());
  // Checked after logging, so a muted request is in the log but reaches neither the hook nor the
  // queue.
  if (TConfig::Global().Link_Settings()->Volumen_Mute) return true;
  auto* wav = new TWavConTipo();
  wav->File = nombre;
  wav->Kind = kind;
  Observa(*wav, repeat);
  bool arrancar = false;
  {
    TCriticalSectionLock lock(&seccion_cola_, true);
    cola_.Clear(true);
    cola_.Insert(wav);
    repetir_ = repeat;
    // Tested and claimed under the lock, so that of several first requests arriving together only
    // one starts the thread.
    if (!iniciado_ && !g_retener.load()) iniciado_ = arrancar = true;
  }
  Wake(arrancar);
  return true;
}

bool TThreadPitidos::Play_Wav_List(Vector<TStringNomFitx> const& files, bool repeat, TEnumTipoWav kind) {
  RegistraComun("*** Ejecuta_WAVs (salen al reves):", true);
  for (int32_t i = files.Count() - 1; i >= 0; --i) Registra("  >>>>>>> %s", files[i].nom_fitx_ext());
  // An empty list returns before the queue is touched: what was waiting stays, and so does the
  // repetition.
  if (TConfig::Global().Link_Settings()->Volumen_Mute || files.Count() == 0) return true;
  // Entries are built, and the hook called, before the lock is taken, which then covers only the
  // exchange of the queue's content.
  std::vector<TWavConTipo*> nuevas;
  for (int32_t i = 0; i < files.Count(); ++i) {
    auto* wav = new TWavConTipo();
    wav->File = files[i];
    wav->Kind = kind;
    nuevas.push_back(wav);
    Observa(*wav, repeat);
  }
  bool arrancar = false;
  {
    TCriticalSectionLock lock(&seccion_cola_, true);
    cola_.Clear(true);
    for (TWavConTipo* wav : nuevas) cola_.Insert(wav);
    repetir_ = repeat;
    if (!iniciado_ && !g_retener.load()) iniciado_ = arrancar = true;
  }
  Wake(arrancar);
  return true;
}

// The time is noted for every call, even for a status outside 1 to 5 or one without a sound file.
// Status 3 with language 1 or 8 asks for discgps_es.wav, with any other language for
// discgps_en.wav.
void TThreadPitidos::Play_GPS_Status_Sound(int32_t status) {
  static char const* const kNombres[] = {"posokgps", "conngps", "discgps", "noposgps", "errorgps"};
  TTempsUTC ahora;
  ahora.Set_Ahora();
  {
    TCriticalSectionLock lock(&seccion_cola_, true);
    ultimo_estado_ = ahora;
  }
  if (status < 1 || status > 5) return;
  int32_t const idioma = TConfig::Global().Link_Settings()->Num_Idioma;
  DString nombre = TStringNomFitx::Ret_Path_Exe();
  nombre << "\\symbols\\sounds\\" << kNombres[status - 1] << (idioma == 1 || idioma == 8 ? "_es" : "_en") << ".wav";
  TStringNomFitx fichero(nombre);
  if (fichero.Verifica_Existencia_Archivo()) Play_Wav(fichero.c_str(), false, kWavGeneral);
}

// Each kind has a percentage of the master volume. The product comes before the division, as 75 /
// 100 alone would be 0 in integers; with the defaults a click gets 70 * 75 / 100 = 52.
int32_t TThreadPitidos::Volume_For_Kind(TEnumTipoWav kind) {
  int32_t const master = Lee_Entero("Volumen", 70);
  switch (kind) {
    case kWavClick:
      return master * Lee_Entero("Volumen_Clicks", 75) / 100;
    case kWavVoz:
      return master * Lee_Entero("Volumen_Voces", 100) / 100;
    case kWavAlarma:
      return master * Lee_Entero("Volumen_Alarmas", 100) / 100;
    default:
      return master;
  }
}

int32_t TThreadPitidos::Get_Volume() {
  if (Volumen_Hardware()) return Get_Device_Volume();
  return Lee_Entero("Volumen", 70);
}

// The setting is stored in both modes. Without hardware volume the device is left alone here and
// takes the new level when the next sound is played.
void TThreadPitidos::Set_Volume(int32_t volume) {
  if (Volumen_Hardware()) Set_Device_Volume(volume);
  DString texto;
  texto.Dsprintf("%d", volume);
  TConfig::Global().WritePrivateProfileString2("Vistas", "Volumen", texto.c_str());
}

bool TThreadPitidos::Is_Muted() { return TConfig::Global().Volumen_Mute; }

void TThreadPitidos::Set_Muted(bool muted) {
  TConfig::Global().Volumen_Mute = muted;
  // Requests from the readers read the mute from the link's record.
  TConfig::Global().Refresh_Link_Settings();
}

int32_t TThreadPitidos::Get_Device_Volume() {
  uint32_t valor = 0;
  // Only the low 16 bits are read, as Set_Device_Volume puts the same level in both halves. 0 also
  // stands for a device that cannot be read.
  if (!plat::GetOutputVolume(&valor)) return 0;
  // Rounded: Set_Device_Volume truncates, and a truncated read would give 49 for the 50 just set.
  return static_cast<int32_t>(((valor & 0xFFFFu) * 100u + 32767u) / 65535u);
}

// Multiplying by 0x10001 copies the 16-bit level into both halves: 50 becomes 32767 (0x7FFF) and
// is sent as 0x7FFF7FFF.
void TThreadPitidos::Set_Device_Volume(int32_t volume) {
  uint32_t const v = static_cast<uint32_t>(std::clamp(volume, 0, 100));
  plat::SetOutputVolume((v * 65535u / 100u) * 0x10001u);
}

void TThreadPitidos::Vario_Start(double rate, int32_t value1, int32_t value2) {
  bool arrancar = false;
  bool despertar = false;
  {
    TCriticalSectionLock lock(&seccion_cola_, true);
    // Must be read before the new rate is stored. Only a rise from below 1.0 wakes the thread;
    // later updates just change the values.
    despertar = vario_rate_ < 1.0;
    vario_rate_ = rate;
    vario_valores_[0] = value1;
    vario_valores_[1] = value2;
    if (!iniciado_ && !g_retener.load()) iniciado_ = arrancar = true;
  }
  if (arrancar || despertar) Wake(arrancar);
}

// Also ends a repeated cue. Nothing is signalled, so the thread notices after its current pass or
// pause.
void TThreadPitidos::Vario_Stop() {
  TCriticalSectionLock lock(&seccion_cola_, true);
  vario_rate_ = 0.0;
  repetir_ = false;
}

double TThreadPitidos::Vario_Rate() {
  TCriticalSectionLock lock(&seccion_cola_, true);
  return vario_rate_;
}

// Makes new entries rather than sharing pointers, since the queue's own may be deleted as soon as
// the lock is released.
void TThreadPitidos::Copy_Queue(VectorP<TWavConTipo>& copy) {
  copy.Clear(true);
  TCriticalSectionLock lock(&seccion_cola_, true);
  for (int32_t i = 0; i < cola_.Count(); ++i) {
    auto* wav = new TWavConTipo();
    wav->File = cola_[i].File;
    wav->Kind = cola_[i].Kind;
    copy.Insert(wav);
  }
}

// Drops only what is still waiting; the list the thread has already taken, and its repetition, go
// on.
void TThreadPitidos::Clear_Queue() {
  TCriticalSectionLock lock(&seccion_cola_, true);
  cola_.Clear(true);
}

bool TThreadPitidos::Repeat() {
  TCriticalSectionLock lock(&seccion_cola_, true);
  return repetir_;
}

TTempsUTC TThreadPitidos::Last_Status_Sound() {
  TCriticalSectionLock lock(&seccion_cola_, true);
  return ultimo_estado_;
}

// True from the moment a request claims the start, thus slightly before the thread runs, and false
// again if the start fails.
bool TThreadPitidos::Started() {
  TCriticalSectionLock lock(&seccion_cola_, true);
  return iniciado_;
}

// Lifting the hold wakes nobody: a request queued meanwhile stays there until a later wake, and a
// new request replaces it.
void TThreadPitidos::Set_Hold_For_Tests(bool hold) { g_retener.store(hold); }

void TThreadPitidos::Set_Request_Hook_For_Tests(void (*hook)(TWavConTipo const& wav, bool repeat)) {
  g_observador.store(hook);
}

namespace {

std::atomic<TThreadPitidos*> g_hilo{nullptr};

// Only making and deleting the engine's thread go under it; requests read the pointer alone.
TCriticalSection*& Seccion_Global_Ptr() {
  // Kept on the heap behind a reference to the pointer, so that Release_For_Unload can delete it
  // and clear the pointer.
  static TCriticalSection* seccion = new TCriticalSection();
  return seccion;
}

TCriticalSection& Seccion_Global() { return *Seccion_Global_Ptr(); }

}  // namespace

// The acquire load pairs with the release store in Create_Global, so a thread that sees the
// pointer also sees the finished object.
TThreadPitidos& TThreadPitidos::Global() {
  if (TThreadPitidos* hilo = g_hilo.load(std::memory_order_acquire)) return *hilo;
  Create_Global();
  return *g_hilo.load(std::memory_order_acquire);
}

// Null when no thread object has been made; unlike Global it makes none.
TThreadPitidos* TThreadPitidos::Existing() { return g_hilo.load(std::memory_order_acquire); }

void TThreadPitidos::Create_Global() {
  TCriticalSectionLock lock(&Seccion_Global(), true);
  // Tested again under the lock: of two threads that both found no object, the second must keep
  // the first one's.
  if (g_hilo.load(std::memory_order_acquire) == nullptr) g_hilo.store(new TThreadPitidos(), std::memory_order_release);
}

// The section goes last because Delete_Global locks it. Global must not be called afterwards, as
// there is no section left for making a new object.
void TThreadPitidos::Release_For_Unload() {
  Delete_Global();
  delete Seccion_Global_Ptr();
  Seccion_Global_Ptr() = nullptr;
}

// The pointer is taken out under the lock but deleted outside it, since the destructor waits for
// the playing thread. Callers must have finished with any reference they got from Global.
void TThreadPitidos::Delete_Global() {
  TThreadPitidos* hilo = nullptr;
  {
    TCriticalSectionLock lock(&Seccion_Global(), true);
    hilo = g_hilo.exchange(nullptr, std::memory_order_acq_rel);
  }
  delete hilo;
}

// ---- Ogg Vorbis prompts ----

namespace {

size_t Lee_Ogg(void* destino, size_t tam, size_t n, void* fichero) {
  return std::fread(destino, tam, n, static_cast<FILE*>(fichero));
}
int Busca_Ogg(void* fichero, ogg_int64_t desplazamiento, int desde) {
  return fseeko(static_cast<FILE*>(fichero), static_cast<off_t>(desplazamiento), desde);
}
long Posicion_Ogg(void* fichero) { return static_cast<long>(ftello(static_cast<FILE*>(fichero))); }

// Least significant byte first whatever the machine's own order, as WAV requires: 0x12345678 is
// written 78 56 34 12.
void Pon_32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
void Pon_16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// Fills the 44-byte header of a 16-bit PCM file. The RIFF size counts what follows its own field,
// hence 44 - 8 = 36 bytes on top of the samples. Stereo at 44100 gives 176400 bytes a second in
// blocks of 4.
void Cabecera_Wav(uint8_t* c, int canales, long rate, uint32_t datos) {
  std::memcpy(c, "RIFF", 4);
  Pon_32(c + 4, datos == 0 ? 0 : datos + 36);
  std::memcpy(c + 8, "WAVE", 4);
  std::memcpy(c + 12, "fmt ", 4);
  Pon_32(c + 16, 16);
  Pon_16(c + 20, 1);
  Pon_16(c + 22, static_cast<uint32_t>(canales));
  Pon_32(c + 24, static_cast<uint32_t>(rate));
  Pon_32(c + 28, static_cast<uint32_t>(rate) * static_cast<uint32_t>(canales) * 2u);
  Pon_16(c + 32, static_cast<uint32_t>(canales) * 2u);
  Pon_16(c + 34, 16);
  std::memcpy(c + 36, "data", 4);
  Pon_32(c + 40, datos);
}

// The whole conversion into an open target; false on any failure.
bool Decodifica_Ogg(FILE* origen, FILE* destino) {
  OggVorbis_File vf;
  ov_callbacks const llamadas = {Lee_Ogg, Busca_Ogg, nullptr, Posicion_Ogg};
  if (ov_open_callbacks(origen, &vf, nullptr, 0, llamadas) != 0) return false;
  bool ok = false;
  vorbis_info const* info = ov_info(&vf, -1);
  if (info != nullptr && info->channels > 0 && info->rate > 0) {
    uint8_t cabecera[44];
    // Holds the place of the header, since the sample size is known only after decoding; it is
    // overwritten at the end.
    Cabecera_Wav(cabecera, info->channels, info->rate, 0);
    ok = std::fwrite(cabecera, 1, sizeof cabecera, destino) == sizeof cabecera;
    uint64_t datos = 0;
    char bloque[1024];
    int seccion = 0;
    while (ok) {
      // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples, which is what the
      // header declares.
      long const n = ov_read(&vf, bloque, sizeof bloque, 0, 2, 1, &seccion);
      if (n == 0) break;
      // A hole or a broken link: the stream was not decoded whole.
      if (n < 0) {
        ok = false;
        break;
      }
      ok = std::fwrite(bloque, 1, static_cast<size_t>(n), destino) == static_cast<size_t>(n);
      datos += static_cast<uint64_t>(n);
      // The header sizes have 32 bits and the RIFF size adds 36, so more than 4294967259 bytes of
      // samples cannot be described. The count has 64 bits so that it does not wrap before this
      // test.
      if (datos > 0xFFFFFFFFull - 36) ok = false;
    }
    if (ok) {
      Cabecera_Wav(cabecera, info->channels, info->rate, static_cast<uint32_t>(datos));
      // Cabecera_Wav leaves this size at 0 when there are no samples; a finished but empty file
      // needs 36 here.
      Pon_32(cabecera + 4, static_cast<uint32_t>(datos) + 36);
      ok = std::fseek(destino, 0, SEEK_SET) == 0 && std::fwrite(cabecera, 1, sizeof cabecera, destino) == sizeof cabecera;
    }
  }
  // The callbacks close nothing: the caller closes the source.
  ov_clear(&vf);
  return ok;
}

}  // namespace

// Returns 1 on success and 0 on failure. The target is touched only by the final replacement, so a
// failed decoding leaves an earlier file as it was and removes the temporary one.
int32_t Convert_Ogg_To_Wav(char const* source, char const* target) {
  if (source == nullptr || target == nullptr) return 0;
  FILE* origen = plat::OpenFile(source, "rb");
  if (origen == nullptr) return 0;
  // Written under a temporary name and renamed when whole: a half-written prompt would play as noise.
  DString temporal(target);
  temporal << ".$$$";
  FILE* destino = plat::OpenFile(temporal.c_str(), "wb");
  if (destino == nullptr) {
    std::fclose(origen);
    return 0;
  }
  bool ok = Decodifica_Ogg(origen, destino);
  std::fclose(origen);
  // Buffered data may reach the disk only on closing, so a full disk can show up here first. Both
  // files are closed before the rename.
  if (std::fclose(destino) != 0) ok = false;
  if (ok) ok = plat::ReplaceFile(temporal.c_str(), target);
  if (!ok) plat::DeleteFile(temporal.c_str());
  return ok ? 1 : 0;
}

// ---- The voice-prompt store ----

namespace {

// The first line of a text file, without its line end; empty when it cannot be read.
DString Primera_Linea(char const* nombre) {
  DString linea;
  FILE* f = plat::OpenFile(nombre, "rb");
  if (f == nullptr) return linea;
  // Takes at most 255 characters; a longer first line comes back cut.
  char buffer[256];
  if (std::fgets(buffer, sizeof buffer, f) != nullptr) {
    size_t n = std::strlen(buffer);
    while (n > 0 && (buffer[n - 1] == '\n' || buffer[n - 1] == '\r')) buffer[--n] = '\0';
    linea = buffer;
  }
  std::fclose(f);
  return linea;
}

// Voice 1 when the setting is missing or holds no number; an explicit 0 is kept.
int32_t Voz_Configurada() {
  DString texto;
  if (!TConfig::Global().GetPrivateProfileString2(texto, "General", "voice")) return 1;
  char const* c = texto.c_str();
  char* fin = nullptr;
  long const v = std::strtol(c, &fin, 10);
  return fin == c ? 1 : static_cast<int32_t>(v);
}

}  // namespace

bool Update_Current_Sound() {
  TDatosCurrentSound datos;
  datos.Carpeta = TStringNomFitx::Ret_Path_Exe();
  datos.Carpeta << "\\symbols\\sounds";
  datos.Codigo = TIdiomaDefGPS::Language_Code(static_cast<int>(Num_Idioma_Setting()));
  datos.Voz = Voz_Configurada();
  // Names the wanted set: code "en" with voice 1 gives "en\1". It is compared with the first line
  // of current.ini.
  datos.Clave.Dsprintf("%s\\%d", datos.Codigo.c_str(), datos.Voz);
  // Lets the process tell whether it runs on a worker, so that it does not change the priority of
  // the caller's own thread.
  datos.Hilo_Llamante = plat::CurrentThreadId();
  DString blank(datos.Carpeta);
  blank << "\\current\\blankfile";
  if (plat::FileExists(blank.c_str())) plat::DeleteFile(blank.c_str());
  DString ini(datos.Carpeta);
  ini << "\\current\\current.ini";
  // The set already in place is the wanted one, so nothing is unpacked.
  if (plat::FileExists(ini.c_str()) && Primera_Linea(ini.c_str()) == datos.Clave) return true;
  DString error;
  bool const ok = Ejecuta_Proceso_Lento(Process_Current_Sound, &datos, error, TIdiomaDefGPS::Texto('E', 228).c_str(),
                                        TIdiomaDefGPS::Texto('E', 1).c_str(), true, nullptr, false, false, nullptr);
  if (!ok) Registra("*** Process_Current_Sound: %s", error.c_str());
  return ok;
}

// Empties the folder, unpacks one archive, converts its prompts and then records the key.
// `datos_void` must point to a TDatosCurrentSound; `monitor` may be null. False leaves the reason
// in `error`.
bool Process_Current_Sound(void* datos_void, DString& error, TMonitorProc* monitor) {
  auto const* datos = static_cast<TDatosCurrentSound const*>(datos_void);
  RegistraComun("init_Process_Current_Sound", true);
  if (plat::CurrentThreadId() != datos->Hilo_Llamante) plat::SetCurrentThreadPriorityHint(4);
  if (monitor != nullptr) monitor->Start(78);
  DString actual(datos->Carpeta);
  actual << "\\current";
  plat::MakeFolders(actual.c_str());
  std::vector<plat::DirEntry> entradas;
  plat::ListFolder(actual.c_str(), "*", &entradas);
  // The old current.ini goes here too, so that a run cut short leaves no key claiming that the
  // folder is complete. Subfolders stay.
  for (plat::DirEntry const& e : entradas) {
    if (e.info.is_dir) continue;
    DString nombre(actual);
    nombre << "\\" << e.name.c_str();
    plat::DeleteFile(nombre.c_str());
    if (monitor != nullptr) monitor->Incre(1);
  }
  auto const archivo_de = [&](char const* codigo, int32_t voz) {
    DString a(datos->Carpeta);
    a << "\\store\\" << codigo << static_cast<int>(voz) << ".tar";
    return a;
  };
  DString archivo = archivo_de(datos->Codigo.c_str(), datos->Voz);
  // Next comes the same language with voice 0, or voice 1 if 0 was wanted, and last English voice
  // 1. For "fr" and 3 the names tried are fr3.tar, fr0.tar and en1.tar.
  if (!plat::FileExists(archivo.c_str())) archivo = archivo_de(datos->Codigo.c_str(), datos->Voz != 0 ? 0 : 1);
  if (!plat::FileExists(archivo.c_str())) archivo = archivo_de("en", 1);
  if (!plat::FileExists(archivo.c_str())) {
    error = "No sounds files";
    return false;
  }
  DString error_tar;
  if (!TarGz_Extract_All(TStringNomFitx(archivo), TStringNomFitx(actual), &error_tar)) {
    error = error_tar;
    if (error.IsEmpty()) error << "Cannot extract " << archivo.c_str();
    return false;
  }
  if (monitor != nullptr) monitor->Incre(1);
  // Listed anew, because the prompts exist only since the extraction.
  entradas.clear();
  plat::ListFolder(actual.c_str(), "*.ogg", &entradas);
  bool ok = true;
  for (plat::DirEntry const& e : entradas) {
    if (e.info.is_dir) continue;
    DString ogg(actual);
    ogg << "\\" << e.name.c_str();
    DString wav(actual);
    wav << "\\" << TStringNomFitx(ogg).nom_fitx_sinext().c_str() << ".wav";
    // The prompt goes only once it has a WAV file in its place.
    if (Convert_Ogg_To_Wav(ogg.c_str(), wav.c_str()) == 1) {
      plat::DeleteFile(ogg.c_str());
    } else if (ok) {
      // The first failure supplies the error text; the loop goes on, so the remaining prompts are
      // still converted.
      ok = false;
      error = "Cannot convert ";
      error << e.name.c_str();
    }
    if (monitor != nullptr) monitor->Incre(1);
  }
  // Leaves before current.ini is written, so the next Update_Current_Sound builds the set again.
  if (!ok) return false;
  DString ini(actual);
  ini << "\\current.ini";
  FILE* f = plat::OpenFile(ini.c_str(), "w");
  if (f == nullptr) {
    error = "Cannot create ";
    error << ini.c_str();
    return false;
  }
  // The key is the one asked for, even if a fallback archive was used; otherwise each later update
  // would find a mismatch and unpack the same fallback again.
  bool escrito = std::fprintf(f, "%s\n", datos->Clave.c_str()) > 0;
  if (std::fclose(f) != 0) escrito = false;
  if (!escrito) {
    error = "Cannot create ";
    error << ini.c_str();
    return false;
  }
  RegistraComun("fin_Process_Current_Sound", true);
  return true;
}
