#include "engine/facade/thread_pitidos.h"

#include "engine/base/registra.h"
#include "engine/facade/config.h"

TThreadPitidos::TThreadPitidos() : TThreadZKV("TThreadPitidos"), cola_(10, 10, true) {}

TThreadPitidos::~TThreadPitidos() {
  TCriticalSectionLock lock(&seccion_cola_, true);
  cola_.Clear(true);
}

bool TThreadPitidos::Play_Wav(char const* file, bool repeat, int32_t kind) {
  TStringNomFitx nombre(file != nullptr ? file : "");
  // The button click sounds at every key press; its line would bury the log.
  if (nombre.strstr("soundButton.wav") < 0) {
    DString linea;
    linea.Dsprintf("*** Ejecuta_WAV %s", nombre.nom_fitx_ext());
    RegistraComun(linea.c_str(), true);
  }
  if (TConfig::Global().Link_Settings()->Volumen_Mute) return true;
  auto* wav = new TWavConTipo();
  wav->File = nombre;
  wav->Kind = kind;
  TCriticalSectionLock lock(&seccion_cola_, true);
  cola_.Insert(wav);
  repetir_ = repeat;
  return true;
}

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
  if (fichero.Verifica_Existencia_Archivo()) Play_Wav(fichero.c_str(), false, 0);
}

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

TThreadPitidos& TThreadPitidos::Global() {
  // Kept to the end of the process: readers may still queue while the engine closes.
  static TThreadPitidos* hilo = new TThreadPitidos();
  return *hilo;
}
