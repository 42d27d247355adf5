#include "engine/gps/protocolo.h"

#include "engine/base/idioma_def_gps.h"
#include "engine/gps/puerto_com.h"

namespace {

// Consecutive failed identifications that end a connection.
constexpr int32_t kMaxFallosIdentify = 5;

}  // namespace

TProtocolo::TProtocolo(char const* name, char const* short_name)
    : Name(name), Short_Name(short_name != nullptr && short_name[0] != '\0' ? short_name : "XXX") {}

TProtocolo::~TProtocolo() = default;

void TProtocolo::Not_Supported() { TErrorPr::Throw_New(false, "NOP", ""); }

bool TProtocolo::ConectaP(TEventoGPS* post, TPuertoCom& port, DString& device_name, TCancelFlag cancel,
                          int32_t& product_code, int32_t operation, DString* texts[3], bool keep_trying,
                          TErrorPr& error) {
  int32_t fallos = 0;
  do {
    TErrorPr local;
    bool ok;
    try {
      ok = Identify(post, device_name, port, product_code, cancel, keep_trying, texts, operation, local);
    } catch (TErrorPr const& lanzado) {
      local = lanzado;
      ok = false;
    }
    if (ok) {
      fallos = 0;
    } else if (++fallos >= kMaxFallosIdentify || !local.Retryable) {
      error = local;
      return false;
    }
  } while (device_name.IsEmpty() && !Cancel_Set(cancel) && keep_trying);
  if (Cancel_Set(cancel)) {
    error = TErrorPr(false, TIdiomaDefGPS::Texto('M', 8), "");
    return false;
  }
  return true;
}

void TProtocolo::Disconnect(TPuertoCom&) {}

bool TProtocolo::Identify(TEventoGPS*, DString& device_name, TPuertoCom&, int32_t&, TCancelFlag, bool,
                          DString*[3], int32_t, TErrorPr&) {
  device_name = "!!!!";
  return true;
}

void TProtocolo::Download_Tracks(TEventoGPS*, TListaVolGPS&, TPuertoCom&, TCancelFlag, bool,
                                 TTracksDisp const*) {
  Not_Supported();
}
void TProtocolo::Upload_Waypoints(TEventoGPS*, TBalizas&, TPuertoCom&, TCancelFlag) {}
void TProtocolo::Upload_Tracks(TEventoGPS*, TListaVolGPS&, TPuertoCom&, TCancelFlag) {}
void TProtocolo::Download_Waypoints(TEventoGPS*, TBalizas&, TPuertoCom&, TCancelFlag) {}
void TProtocolo::Upload_Routes(TEventoGPS*, TBalizasBase&, TPuertoCom&, TCancelFlag) {}
void TProtocolo::Download_Routes(TEventoGPS*, VectorP<TBalizasBase>&, TPuertoCom&, TCancelFlag) {}
bool TProtocolo::Pregunta_Datos_Actual(TListaDatosGPS&, TPuertoCom&, TMonitorProc*, int32_t, TErrorPr&,
                                       int32_t) {
  return false;
}
void TProtocolo::Operation_11() {}
void TProtocolo::Turn_Off_Device(TPuertoCom&) {}
void TProtocolo::Operation_13(int32_t, TPuertoCom&) {}
void TProtocolo::Delete_Tracks(TPuertoCom&) {}
void TProtocolo::Delete_Waypoints(TPuertoCom&) {}
void TProtocolo::Delete_Routes(TPuertoCom&) {}
void TProtocolo::Send_Waypoint(TPuertoCom&, TBaliza const&) { Not_Supported(); }
bool TProtocolo::Envia_Punto(TPuertoCom&, TDatosGPSActual const&, int32_t) { return false; }
void TProtocolo::Get_Track_List(TEventoGPS*, TVectorTracksDisp& list) { list.Clear(true); }
void TProtocolo::Get_NMEA_Flags(bool& flag1, bool& flag2) {
  flag1 = false;
  flag2 = false;
}
void TProtocolo::Operation_21(TPuertoCom&, int32_t, TEventoGPS*, TCancelFlag) {}
void TProtocolo::Operation_22(TPuertoCom&, int32_t, TEventoGPS*, TCancelFlag) {}
bool TProtocolo::Capability_23() { return false; }
bool TProtocolo::Uses_Serial_Port() { return true; }
bool TProtocolo::Capability_26() { return true; }
bool TProtocolo::Can_Identify() { return false; }
bool TProtocolo::Has_Real_Time() { return false; }
bool TProtocolo::Can_Download_Tracks() { return false; }
bool TProtocolo::Can_Upload_Tracks() { return false; }
bool TProtocolo::Can_Upload_Waypoints() { return false; }
bool TProtocolo::Can_Download_Waypoints() { return false; }
bool TProtocolo::Can_Delete_Tracks() { return false; }
bool TProtocolo::Can_Delete_Waypoints() { return false; }
bool TProtocolo::Can_Delete_Routes() { return false; }
bool TProtocolo::Capability_36() { return false; }
bool TProtocolo::Can_Turn_Off() { return false; }
bool TProtocolo::Can_Upload_Routes() { return false; }
bool TProtocolo::Can_Download_Routes() { return false; }
bool TProtocolo::Can_Send_Waypoint() { return false; }
bool TProtocolo::Capability_41() { return false; }
bool TProtocolo::Can_Read_Time() { return Has_Real_Time(); }
bool TProtocolo::Needs_Fix_Test() { return true; }
void TProtocolo::Get_Baud_Rates(std::vector<int32_t>&, int32_t&, DString&) {}
bool TProtocolo::Get_Operation_Instructions(int32_t, DString&) { return false; }
bool TProtocolo::Get_Operation_Warning(int32_t, DString&) { return false; }
void TProtocolo::Get_Name(DString& text) { text = Name; }
void TProtocolo::Get_Short_Name(DString& text) { text = Short_Name; }
bool TProtocolo::Admits_USB() { return false; }
void TProtocolo::Get_Source_Name(DString& text) { text = Short_Name; }
bool TProtocolo::Route_Upload_Flag() { return true; }
int32_t TProtocolo::Get_Max_Read_Failures() { return -1; }
bool TProtocolo::Capability_54() { return false; }

DString TProtocolo::Further_Text(int32_t i) {
  if (i < 0 || i > 2) return DString();
  TCriticalSectionLock lock(&Seccion_Textos, true);
  return Textos[i];
}

void TProtocolo::Set_Further_Text(int32_t i, char const* text) {
  if (i < 0 || i > 2) return;
  TCriticalSectionLock lock(&Seccion_Textos, true);
  Textos[i] = text;
}
