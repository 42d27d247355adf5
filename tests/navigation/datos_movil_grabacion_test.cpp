// The moving object's recorded track: what stays in memory, what reaches the file, and its edits.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/facade/config.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/nmea.h"

#include "engine/base/color_ig.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/vol_gps.h"
#include "tests/navigation/log_nmea.h"
#include "tests/navigation/movil_prueba.h"

namespace {

using movil_prueba::Base;
using movil_prueba::Fix;
using movil_prueba::Lugar;

class Grabacion : public movil_prueba::Entorno {
 protected:
  void SetUp() override {
    Entorno::SetUp();
    ajustes.AdjustClockWithGPS_p = false;
    Publica();
    track_ = std::make_unique<TVolGPS>(nullptr);
    track_->nom = (plat_nombre(carpeta_) + "rec.trk").c_str();
    movil_ = std::make_unique<TDatosMovilMovingMap>();
    ASSERT_TRUE(movil_->Attach_Track(track_.get()));
  }
  void TearDown() override {
    TVolGPS::Fail_Append_Write_For_Tests(0);
    movil_.reset();
    Entorno::TearDown();
  }
  // One fix a second along the azimuth, the clock at the fix's time.
  void Conduce(std::vector<Lugar> const& l, double t0, float velocidad = 10.0f) {
    for (size_t i = 0; i < l.size(); ++i) {
      double const t = Base() + t0 + static_cast<double>(i);
      movil_prueba::Ahora().store(t);
      movil_->Anyade(false, Fix(l[i], t, velocidad));
    }
  }
  // The times of the file's points, in seconds from the base.
  std::vector<double> Fichero() {
    TVolGPS leido(nullptr);
    DString error;
    std::vector<double> t;
    if (!leido.Lee_TRK(track_->nom, error, nullptr, false)) return t;
    for (int32_t i = 0; i < leido.puntos.Count(); ++i) t.push_back(leido.puntos[i].tiempo - Base());
    return t;
  }
  std::vector<double> Memoria() {
    std::vector<double> t;
    for (int32_t i = 0; i < track_->puntos.Count(); ++i) t.push_back(track_->puntos[i].tiempo - Base());
    return t;
  }
  static std::vector<double> Serie(int desde, int hasta) {
    std::vector<double> t;
    for (int i = desde; i <= hasta; ++i) t.push_back(i);
    return t;
  }

  std::unique_ptr<TVolGPS> track_;
  std::unique_ptr<TDatosMovilMovingMap> movil_;
};

TEST_F(Grabacion, TimeModeAppendsEverySaveToTheFile) {
  std::vector<Lugar> const l = movil_prueba::Linea(41.5, 2.0, 90.0, 10.0, 130);
  Conduce(l, 0.0);
  // Saves at the second fix (t = 1), then at 62 s and 123 s; each one leaves out the newest point,
  // which a later fix may still replace.
  std::vector<double> const en_fichero = Fichero();
  EXPECT_EQ(en_fichero, Serie(0, 122));
  EXPECT_EQ(track_->puntos_en_fichero + (129 - 122), track_->puntos.Count());
  EXPECT_LE(track_->puntos.Count(), 30 + (129 - 122));
  EXPECT_TRUE(track_->Modificado());
  // The points kept in memory are the newest ones and a thinned part of the written ones.
  std::vector<double> const m = Memoria();
  EXPECT_EQ(m.back(), 129.0);
  EXPECT_EQ(m.front(), 0.0);
  // Closing writes the rest.
  DString error;
  ASSERT_TRUE(track_->GravateAppendReduciendo(track_->nom, 30, error, true)) << error.c_str();
  EXPECT_EQ(Fichero(), Serie(0, 129));
  EXPECT_FALSE(track_->Modificado());
  std::string const log = Log();
  EXPECT_NE(log.find("Starts recording MovingMap track n="), std::string::npos);
  EXPECT_NE(log.find("Ends recording MovingMap track t="), std::string::npos);
  EXPECT_EQ(log.find("error= "), std::string::npos);
}

TEST_F(Grabacion, DistanceModeReplacesThePointsCloserThanTheInterval) {
  ajustes.Modo_Intervalo_Grabacion = 1;
  ajustes.Intervalo_Grabacion_Dist = 100.0f;
  Publica();
  std::vector<Lugar> const l = movil_prueba::Linea(41.5, 2.0, 90.0, 30.0, 10);
  Conduce(l, 0.0);
  EXPECT_EQ(Memoria(), (std::vector<double>{0, 3, 6, 9}));
}

TEST_F(Grabacion, HeadingModeFoldsTheAngleAcrossNorth) {
  ajustes.Modo_Intervalo_Grabacion = 2;
  Publica();
  // While the speed filter learns the heading stays north (0), 5 degrees from a track on 355.
  std::vector<Lugar> const ida = movil_prueba::Linea(41.5, 2.0, 355.0, 10.0, 12);
  Conduce(ida, 0.0);
  EXPECT_EQ(Memoria(), (std::vector<double>{0, 11}));
  // Turning onto 30 degrees keeps the corner.
  std::vector<Lugar> const vuelta = movil_prueba::Linea(ida.back().lat, ida.back().lon, 30.0, 10.0, 4);
  Conduce(std::vector<Lugar>(vuelta.begin() + 1, vuelta.end()), 12.0);
  std::vector<double> const m = Memoria();
  ASSERT_GE(m.size(), 3u);
  EXPECT_EQ(m[1], 11.0);
  EXPECT_EQ(m.back(), 14.0);
}

TEST_F(Grabacion, NoRecordingMode3OrSwitchedOffAndTheNextPointStartsASegment) {
  std::vector<Lugar> const l = movil_prueba::Linea(41.5, 2.0, 90.0, 10.0, 12);
  Conduce(std::vector<Lugar>(l.begin(), l.begin() + 4), 0.0);
  for (int modo = 0; modo < 2; ++modo) {
    SCOPED_TRACE(modo);
    ajustes.Modo_Intervalo_Grabacion = modo == 0 ? 3 : 0;
    ajustes.GravarTrack_MovingMap = modo != 0 ? false : true;
    Publica();
    int32_t const antes = track_->puntos.Count();
    Conduce(std::vector<Lugar>(l.begin() + 4 + modo * 3, l.begin() + 7 + modo * 3), 4.0 + modo * 3);
    EXPECT_EQ(track_->puntos.Count(), antes);
    ajustes.Modo_Intervalo_Grabacion = 0;
    ajustes.GravarTrack_MovingMap = true;
    Publica();
  }
  Conduce(std::vector<Lugar>(l.begin() + 10, l.begin() + 11), 10.0);
  EXPECT_FALSE(track_->puntos[track_->puntos.Count() - 1].Joined());
  EXPECT_EQ(Memoria().back(), 10.0);
}

TEST_F(Grabacion, AFailedSaveKeepsEveryPointAndIsTriedAMinuteLater) {
  track_->nom = (plat_nombre(carpeta_) + "missing\\rec.trk").c_str();
  std::vector<Lugar> const l = movil_prueba::Linea(41.5, 2.0, 90.0, 10.0, 70);
  Conduce(l, 0.0);
  std::string const log = Log();
  size_t const primero = log.find("error= ");
  ASSERT_NE(primero, std::string::npos);
  EXPECT_NE(log.find("error= ", primero + 1), std::string::npos);
  EXPECT_EQ(track_->puntos.Count(), 70);
  EXPECT_EQ(track_->puntos_en_fichero, 0);
  EXPECT_TRUE(track_->Modificado());
}

TEST_F(Grabacion, AnHourOfFixesLosesNoPointThroughAFailedAppend) {
  std::vector<Lugar> const l = movil_prueba::Linea(41.5, 2.0, 90.0, 1.0, 3600);
  Conduce(std::vector<Lugar>(l.begin(), l.begin() + 1000), 0.0);
  // The next append fails part-way: the file stays as it was and the points wait.
  TVolGPS::Fail_Append_Write_For_Tests(1);
  std::vector<double> const antes = Fichero();
  Conduce(std::vector<Lugar>(l.begin() + 1000, l.begin() + 1062), 1000.0);
  EXPECT_EQ(Fichero(), antes);
  EXPECT_NE(Log().find("error= "), std::string::npos);
  Conduce(std::vector<Lugar>(l.begin() + 1062, l.end()), 1062.0);
  DString error;
  ASSERT_TRUE(track_->GravateAppendReduciendo(track_->nom, 30, error, true)) << error.c_str();
  EXPECT_EQ(Fichero(), Serie(0, 3599));
  EXPECT_LE(track_->puntos.Count(), 31);
}

TEST_F(Grabacion, SegmentsColoursAndDeletion) {
  std::vector<Lugar> const l = movil_prueba::Linea(41.5, 2.0, 90.0, 10.0, 20);
  Conduce(std::vector<Lugar>(l.begin(), l.begin() + 5), 0.0);
  // The first segment's colour is the track's too.
  movil_->Set_Segment_Colour(0x00FF00);
  EXPECT_EQ(track_->color.color, 0x00FF00u);
  // A new segment in the next default colour.
  movil_->Start_Track_Segment();
  TPuntVol const& inicio = track_->puntos[track_->puntos.Count() - 1];
  ASSERT_NE(inicio.tramo, nullptr);
  EXPECT_FALSE(inicio.Joined());
  Conduce(std::vector<Lugar>(l.begin() + 5, l.begin() + 10), 5.0);
  movil_->Set_Segment_Colour(0x0000FF);
  EXPECT_EQ(track_->color.color, 0x00FF00u);
  int32_t const n = track_->puntos.Count();
  movil_->Split_Recording_Track();
  EXPECT_EQ(track_->puntos.Count(), n + 1);
  // Deleting the newest segment: recording goes on in a fresh one.
  ASSERT_TRUE(movil_->Delete_Last_Segment());
  int32_t const tras = track_->puntos.Count();
  EXPECT_LT(tras, n + 1);
  Conduce(std::vector<Lugar>(l.begin() + 10, l.begin() + 13), 10.0);
  EXPECT_GT(track_->puntos.Count(), tras);
  EXPECT_EQ(Memoria().back(), 12.0);
}

// A flight log is signed as a whole: it keeps every point in memory and is written whole.
TEST_F(Grabacion, AFlightLogKeepsEveryPointAndIsWrittenWhole) {
  track_->nom = (plat_nombre(carpeta_) + "rec.IGC").c_str();
  std::vector<Lugar> const l = movil_prueba::Linea(41.5, 2.0, 90.0, 10.0, 130);
  Conduce(l, 0.0);
  EXPECT_EQ(track_->puntos.Count(), 130);
  EXPECT_EQ(Log().find("error= "), std::string::npos);
  TVolGPS leido(nullptr);
  DString error;
  ASSERT_TRUE(leido.Lee_IGC(track_->nom, error, nullptr, false)) << error.c_str();
  EXPECT_EQ(leido.puntos.Count(), 124);
}

// Edits of points the file already holds reach the file: it is read back, edited and saved whole.
TEST_F(Grabacion, EditsOfWrittenSegmentsReachTheFile) {
  std::vector<Lugar> const l = movil_prueba::Linea(41.5, 2.0, 90.0, 10.0, 200);
  Conduce(std::vector<Lugar>(l.begin(), l.begin() + 70), 0.0);
  movil_->Start_Track_Segment();
  Conduce(std::vector<Lugar>(l.begin() + 70, l.begin() + 140), 70.0);
  // Saves at 1, 62 and 123 s: the first segment (0 to 69) is in the file.
  ASSERT_EQ(Fichero(), Serie(0, 122));
  movil_->Set_Segment_Colour(0x00FF00);
  ASSERT_TRUE(movil_->Delete_Track_Segment(0));
  EXPECT_EQ(Fichero(), Serie(69, 122));
  EXPECT_EQ(Memoria().front(), 69.0);
  // Recording goes on, appending after the edited file.
  Conduce(std::vector<Lugar>(l.begin() + 140, l.begin() + 200), 140.0);
  DString error;
  ASSERT_TRUE(track_->GravateAppendReduciendo(track_->nom, 30, error, true)) << error.c_str();
  EXPECT_EQ(Fichero(), Serie(69, 199));
  EXPECT_GE(movil_prueba::Posiciones().load(), 199);
}

TEST_F(Grabacion, TrackFileNamesAndAttaching) {
  std::vector<Lugar> const l = movil_prueba::Linea(41.5, 2.0, 90.0, 10.0, 2);
  Conduce(l, 0.0);
  TStringNomFitx nombre;
  movil_->nombre = "name";
  movil_->Track_File_Name(nombre);
  EXPECT_STREQ(nombre.nom_fitx_ext(), "TrackMovingMap- name-2026-05-01.trk");
  // A name from the network stays one component of the data folder.
  movil_->nombre = "..\\..\\etc/x";
  movil_->Track_File_Name(nombre);
  EXPECT_EQ(std::string(nombre.c_str()).find(plat_nombre(carpeta_)), 0u);
  EXPECT_EQ(std::string(nombre.nom_fitx_ext()).find('\\'), std::string::npos);
  EXPECT_EQ(std::string(nombre.nom_fitx_ext()).find('/'), std::string::npos);
  movil_->nombre = "";
  movil_->Track_File_Name(nombre);
  EXPECT_STREQ(nombre.nom_fitx_sinext().c_str(), "2026-05-01-01");

  ajustes.ColorInicial__Movingmap = 0x123456;
  Publica();
  TVolGPS plt(nullptr);
  plt.nom = "x.PLT";
  ASSERT_TRUE(movil_->Attach_Track(&plt));
  EXPECT_STREQ(plt.nom.c_str(), "x.TRK");
  EXPECT_EQ(plt.color.color, 0x123456u);
  EXPECT_TRUE(plt.grabando);
  EXPECT_EQ(plt.movil, movil_.get());
  EXPECT_TRUE(movil_->nuevo_tramo);
  TDatosMovilMovingMap simulado;
  simulado.tipo_fuente = 3;
  TVolGPS otro(nullptr);
  EXPECT_FALSE(simulado.Attach_Track(&otro));
  EXPECT_EQ(simulado.track, nullptr);
  movil_->Attach_Track(track_.get());
}

// A log that gpsbabel makes from a GPX track, replayed through the sentence decoder; the recorded
// track written as GPX and read back by gpsbabel holds the kept fixes, in segments where recording
// resumed.
TEST_F(Grabacion, PeerGpsbabelLogReplayedAndRecordedTrackReadBack) {
  ASSERT_TRUE(quorv_test::HavePeer("gpsbabel"));
  std::vector<Lugar> const l = movil_prueba::Linea(41.5, 2.0, 45.0, 12.0, 40);
  std::vector<movil_prueba::PuntoGpx> gpx;
  for (size_t i = 0; i < l.size(); ++i) gpx.push_back({l[i].lat, l[i].lon, 100.0 + static_cast<double>(i)});
  std::string const log = carpeta_ + "/in.nmea";
  ASSERT_TRUE(movil_prueba::Log_Gpsbabel(gpx, carpeta_ + "/in.gpx", log));

  movil_prueba::LogNmea nmea(log);
  TDatosGPSActual const& fix = nmea.fix;
  std::vector<TPuntVol> fixes;
  int n = 0;
  for (bool nuevo = false; nmea.Siguiente(nuevo);) {
    if (nuevo) ++n;
    // Fixes 16 to 20 arrive while recording is off.
    ajustes.GravarTrack_MovingMap = n < 16 || n > 20;
    Publica();
    movil_prueba::Ahora().store(fix.Time.Unix_Seconds());
    movil_->Anyade(false, fix);
    if (ajustes.GravarTrack_MovingMap && nuevo) {
      TPuntVol p;
      TDatosGPSActual::Fill_Track_Point(fix, p);
      fixes.push_back(p);
    }
  }
  ASSERT_EQ(n, 40);
  DString error;
  ASSERT_TRUE(track_->GravateAppendReduciendo(track_->nom, 30, error, true)) << error.c_str();
  TVolGPS leido(nullptr);
  ASSERT_TRUE(leido.Lee_TRK(track_->nom, error, nullptr, false)) << error.c_str();
  TStringNomFitx salida((plat_nombre(carpeta_) + "out.gpx").c_str());
  ASSERT_TRUE(leido.Guarda_XML(salida, error)) << error.c_str();
  std::string const escrito = quorv_test::ReadFileBytes(carpeta_ + "/out.gpx");
  size_t segmentos = 0;
  for (size_t k = escrito.find("<trkseg"); k != std::string::npos; k = escrito.find("<trkseg", k + 1)) ++segmentos;
  EXPECT_EQ(segmentos, 2u);

  std::string const csv = carpeta_ + "/out.csv";
  ASSERT_EQ(quorv_test::RunCommand("gpsbabel -t -i gpx -f '" + carpeta_ + "/out.gpx' -o unicsv -F '" + csv + "'"), 0);
  std::istringstream filas(quorv_test::ReadFileBytes(csv));
  std::string linea;
  std::getline(filas, linea);
  EXPECT_EQ(linea.rfind("No,Latitude,Longitude,Altitude,Satellites,Date,Time", 0), 0u) << linea;
  size_t k = 0;
  while (std::getline(filas, linea)) {
    if (linea.empty()) continue;
    ASSERT_LT(k, fixes.size());
    int no = 0;
    double lat = 0.0;
    double lon = 0.0;
    double alt = 0.0;
    int sat = 0, y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    ASSERT_EQ(std::sscanf(linea.c_str(), "%d,%lf,%lf,%lf,%d,%d/%d/%d,%d:%d:%d", &no, &lat, &lon, &alt, &sat, &y, &mo, &d,
                          &h, &mi, &se),
              11)
        << linea;
    double flon = 0.0;
    double flat = 0.0;
    fixes[k].posicion.Get_Position(flon, flat);
    EXPECT_NEAR(lat, flat, 1e-6) << k;
    EXPECT_NEAR(lon, flon, 1e-6) << k;
    EXPECT_EQ(TTempsUTC(y, mo, d, h, mi, se).Unix_Seconds(), std::floor(fixes[k].tiempo)) << k;
    ++k;
  }
  EXPECT_EQ(k, fixes.size());
}

}  // namespace
