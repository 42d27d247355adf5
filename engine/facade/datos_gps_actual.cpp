#include "engine/facade/datos_gps_actual.h"

#include <new>

#include "engine/tracks/punt_vol.h"

TDatosGPSActual* TDatosGPSActual::GetDatosGPSActual() {
  TDatosGPSActual* fix = new (std::nothrow) TDatosGPSActual();
  Verifica_Ptr(fix, sizeof(TDatosGPSActual), 1);
  return fix;
}

void TDatosGPSActual::Fill_Track_Point(TDatosGPSActual const& fix, TPuntVol& punto) {
  punto.posicion = fix.Position;
  punto.tiempo = fix.Time.To_Temps64().segundos;
  int32_t satelites = fix.Satellites;
  if (satelites > 127) satelites = 127;
  if (satelites < -1) satelites = -1;
  punto.satelites = static_cast<int8_t>(satelites);
  if (fix.Course >= 0.0f) {
    // Units of 2 degrees, so a whole turn fits one byte; a course of a turn or more wraps into it.
    // Float arithmetic as the stored points were always made: pi gives 90, not 89.99999.
    float unidades = fix.Course * 0.5f * 57.295776f;
    punto.rumbo = static_cast<uint8_t>(static_cast<uint32_t>(unidades) % 180u);
  }
}

void TDatosGPSActual::Begin_Satellites_Text(TDatosGPSActual& fix) {
  fix.GSA_Text.Empty();
  fix.GSV_Text = "$ZKVSIRFGSV,";
  fix.GSV_Text += "0,12,";
}

void TDatosGPSActual::Add_Satellite(TDatosGPSActual& fix, int32_t canal, float valor1, float valor2,
                                    float valor3, bool usado) {
  fix.GSV_Text << canal << ',' << valor1 << ',' << valor2 << ',' << valor3 << ',' << (usado ? 1 : 0) << ',';
}

TListaDatosGPS::TListaDatosGPS() : VectorP<TDatosGPSActual>(20, 1000, true) { Add_New(); }

TDatosGPSActual& TListaDatosGPS::Add_New() {
  TDatosGPSActual* fix = TDatosGPSActual::GetDatosGPSActual();
  Insert(fix);
  return *fix;
}
