#pragma once

// What the waypoint file readers and writers share inside the element folder.

#include <cstdint>

#include "engine/base/dstring.h"

class TElementoGPS;
class TPuntoCoord;

// Lines of the language section "DivizADI": the file that does not open for reading and for writing,
// each with the file name in its "%s".
inline constexpr int32_t kLineaNoAbreLecturaBalizas = 50;
inline constexpr int32_t kLineaNoAbreEscrituraBalizas = 51;

DString Texto_Fichero_Balizas(int32_t linea, char const* nombre);
// Line 56 followed by the name.
DString Texto_Datum_Desconocido(char const* nombre);

// Whether a position lies inside plus or minus 90 degrees of latitude and 180 of longitude.
bool Posicion_En_Rango(double longitud, double latitud);

// The element's extent (`Incre_Extremos`: waypoints grown by their radius, or a kept extent) as WGS 84
// degrees, minima first; false, and zeros, without one.
bool Extent_WGS84(TElementoGPS& elemento, double& lon1, double& lat1, double& lon2, double& lat2);
