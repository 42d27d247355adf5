#pragma once

#include "engine/base/dstring.h"
#include "engine/base/export.h"

class TDatum;
class TPuntoGrados;
class TPuntoUTM;

// The Transverse Mercator projection on a datum's ellipsoid in the classic power-series form (the
// meridian arc, the forward series in A = cos(phi) (lambda - lambda0) up to A^6 and the inverse series
// through the footpoint latitude), and UTM on top of it. A datum argument of -1 is the current datum;
// the functions that answer a number take the datum from the catalogue and report an index that
// names no datum as a container error, those that answer bool answer false with a text.
//
// Accuracy on WGS 84 against the exact projection (GeographicLib's TransverseMercatorExact), UTM
// scale, latitudes -80 to 84 degrees: within 3 degrees of the central meridian the forward series is
// within 1 mm (0.96 mm at worst) and the inverse within 0.4 mm; at 4.5 degrees 1.6 mm and 6.3 mm, at
// 6 degrees 12 mm and 47 mm, at 9 degrees 0.19 m and 0.83 m, growing about as A^8 beyond.

// The projection's parameters.
struct QUORV_API TParametrosTM {
  double meridiano_central = 0.0;  // degrees
  double latitud_origen = 0.0;     // degrees
  double falso_norte = 0.0;        // metres
  double falso_este = 0.0;         // metres
  double escala = 1.0;
};

// Metres of meridian from the equator to the latitude (radians); 0 below 1e-10 radian.
QUORV_API double Meridian_Arc(double latitud, int datum);
QUORV_API double Meridian_Arc(double latitud, TDatum const& d);
// a / sqrt(1 - e2 sin^2(latitude)); false, the output untouched, when the root has no real value.
QUORV_API bool Radius_Prime_Vertical(double latitud, double& n, int datum);
QUORV_API double Rectifying_Latitude(double arco, int datum);
QUORV_API double Footpoint_Latitude(double mu, int datum);

// Degrees to projected metres. The longitude's difference to the central meridian is taken the short
// way round, so a longitude a whole turn away (180 against zone 1's -177, or any beyond 180) projects
// as its folded value. False when the series cannot be evaluated (a value that is not a number).
QUORV_API bool Grados_a_TM(TPuntoGrados const& g, double& x, double& y, int datum, TParametrosTM const& p);
// Projected metres to degrees; false when the latitude comes out at 90.01 degrees or more in magnitude
// or the longitude at 1800 (the output is written all the same). The longitude is not folded.
QUORV_API bool TM_a_Grados(double x, double y, TPuntoGrados& g, int datum, TParametrosTM const& p);

// Central meridian 6 zone - 183, scale 0.9996, false easting 500 000, false northing 10 000 000 for a
// southern band.
QUORV_API void UTM_Params_From_Zone(TParametrosTM& p, int zona, char banda);
// The zone of a longitude: folded into [-180, 180), then the integer part of longitude / 6, one less
// for a negative longitude, plus 31, kept within 1 to 60. The rule gives 29 for -6 degrees.
QUORV_API int UTM_Zone_Of_Longitude(double longitud);

// Degrees in the source datum to UTM in the target datum, in the given zone and band or (zone 0) in
// the longitude's zone with the latitude's band; any finite longitude converts as its value folded
// into [-180, 180).
QUORV_API bool Grados_a_UTM(TPuntoGrados const& g, TPuntoUTM& utm, int datum_origen, int datum_destino,
                            DString& error, int zona = 0, char banda = 0);
// UTM in the point's datum to degrees in the target datum. The northing may lie at most 9 886 785 m
// from its false northing ("utm.y superior a 9886785"), the easting within 40 000 000 m ("utm.x big
// out of domail value").
QUORV_API bool UTM_a_Grados(TPuntoUTM const& utm, TPuntoGrados& g, int datum_utm, int datum_destino,
                            DString& error);
// The point in another zone (current datum); nothing changes when the zone number is already this.
QUORV_API bool UTM_Rezone(TPuntoUTM& utm, int zona, char banda, DString& error);
