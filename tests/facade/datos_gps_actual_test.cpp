/*
 * Checks the record that carries one receiver fix, from its starting values and copying to its
 * conversion into a track point and its satellites text, and then the list that holds such
 * records. A fresh fix marks unknown numbers with values such as -1, and the conversion relies on
 * this to leave a track point's heading alone.
 */
#include "engine/facade/datos_gps_actual.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/tracks/punt_vol.h"

namespace {

TEST(TDatosGPSActual, FreshFixAndCopy) {
  TDatosGPSActual fix;
  EXPECT_EQ(fix.Status, 2);
  EXPECT_EQ(fix.Satellites, -1);
  EXPECT_EQ(fix.Speed, -1.0f);
  EXPECT_EQ(fix.Course, -1.0f);
  EXPECT_EQ(fix.Course_Magnetic, -1.0f);
  EXPECT_EQ(fix.Heading, -1.0f);
  EXPECT_EQ(fix.Quality_D, -1.0f);
  EXPECT_EQ(fix.Position.altitud, -9999.0f);
  EXPECT_FALSE(fix.Position.Rellenado());
  EXPECT_TRUE(fix.Time_Valid);
  EXPECT_TRUE(fix.Position_Record);
  EXPECT_FALSE(fix.Position_Valid);
  EXPECT_TRUE(fix.Time.Is_Null());

  // The caller owns the returned fix and deletes it below.
  TDatosGPSActual* nuevo = TDatosGPSActual::GetDatosGPSActual();
  ASSERT_NE(nuevo, nullptr);
  EXPECT_EQ(nuevo->Status, 2);
  // Every text is copied, not shared.
  DString TDatosGPSActual::*const textos[] = {
      &TDatosGPSActual::Name,     &TDatosGPSActual::Sentence,    &TDatosGPSActual::Text_18,
      &TDatosGPSActual::Text_20,  &TDatosGPSActual::GSV_Text,    &TDatosGPSActual::GSA_Text,
      &TDatosGPSActual::Source_Name, &TDatosGPSActual::Command_Text, &TDatosGPSActual::Text_H,
  };
  int i = 0;
  // Each text gets a different number, so a copy into the wrong field would show.
  for (auto t : textos) nuevo->*t = ("text " + std::to_string(i++)).c_str();
  nuevo->Depth = 4.5f;
  nuevo->Depth_Valid = true;
  fix = *nuevo;
  i = 0;
  for (auto t : textos) {
    EXPECT_STREQ((fix.*t).c_str(), ("text " + std::to_string(i++)).c_str());
    nuevo->*t = "changed";
  }
  delete nuevo;
  // Read again after the source's texts were changed and the source was deleted: the copy must
  // hold its own text.
  i = 0;
  for (auto t : textos) EXPECT_STREQ((fix.*t).c_str(), ("text " + std::to_string(i++)).c_str());
  EXPECT_EQ(fix.Depth, 4.5f);
  EXPECT_TRUE(fix.Depth_Valid);
}

TEST(TDatosGPSActual, FillTrackPoint) {
  TDatosGPSActual fix;
  fix.Position.Set_Position(TPuntoGrados(2.5, 41.25));
  fix.Position.altitud = 120.0f;
  fix.Time = TTempsUTC(2024, 3, 5, 14, 7, 9);
  fix.Satellites = 9;
  struct Fila {
    float rumbo;
    uint8_t antes;
    uint8_t despues;
  };
  // The heading is stored in a byte in steps of two degrees: pi is 180 degrees and gives 90, and
  // 1.5 pi gives 135. A negative course means none, so the 77 stays; in the first row the 77 shows
  // that a course of 0 is really written.
  Fila const filas[] = {{0.0f, 77, 0}, {3.14159265f, 77, 90}, {-1.0f, 77, 77}, {1.5f * 3.14159265f, 0, 135}};
  for (auto const& f : filas) {
    SCOPED_TRACE(f.rumbo);
    fix.Course = f.rumbo;
    TPuntVol p;
    p.rumbo = f.antes;
    TDatosGPSActual::Fill_Track_Point(fix, p);
    EXPECT_EQ(p.rumbo, f.despues);
    EXPECT_TRUE(p.posicion.Same_Position(fix.Position));
    EXPECT_EQ(p.posicion.altitud, 120.0f);
    EXPECT_EQ(p.satelites, 9);
    EXPECT_DOUBLE_EQ(p.tiempo, fix.Time.Unix_Seconds());
  }
}

TEST(TDatosGPSActual, SatellitesTextOfABinaryReceiver) {
  TDatosGPSActual fix;
  fix.GSA_Text = "$GPGSA,A";
  TDatosGPSActual::Begin_Satellites_Text(fix);
  EXPECT_TRUE(fix.GSA_Text.IsEmpty());
  // Twelve satellites with five values each, every value followed by a comma, give the 60 commas
  // counted below. The last value is 1 for the first two and 0 for the others.
  for (int32_t c = 0; c < 12; ++c) {
    TDatosGPSActual::Add_Satellite(fix, c, 10.0f + c, 180.5f, 40.0f, c < 2);
  }
  std::string t = fix.GSV_Text.c_str();
  std::string cabeza = "$ZKVSIRFGSV,0,12,";
  ASSERT_EQ(t.compare(0, cabeza.size(), cabeza), 0);
  std::string grupos = t.substr(cabeza.size());
  std::size_t comas = 0;
  for (char ch : grupos) comas += ch == ',';
  EXPECT_EQ(comas, 60u);
  EXPECT_EQ(grupos.back(), ',');
  EXPECT_EQ(grupos.compare(0, 24, "0,10.0,180.5,40.0,1,1,11"), 0) << grupos;
  EXPECT_NE(grupos.find(",2,12.0,180.5,40.0,0,3,"), std::string::npos);
}

TEST(TListaDatosGPS, OneEmptyFixAndKeepFirst) {
  TListaDatosGPS lista;
  // A new list already holds one fix and Keep_First leaves one, so Last() has a fix to return in
  // both states.
  ASSERT_EQ(lista.Count(), 1);
  EXPECT_EQ(lista.Last().Status, 2);
  lista.Last().Name = "first";
  lista.Keep_First();
  ASSERT_EQ(lista.Count(), 1);
  EXPECT_STREQ(lista[0].Name.c_str(), "first");
  for (int i = 0; i < 4; ++i) lista.Add_New().Satellites = i;
  ASSERT_EQ(lista.Count(), 5);
  EXPECT_EQ(lista.Last().Satellites, 3);
  lista.Keep_First();
  ASSERT_EQ(lista.Count(), 1);
  EXPECT_STREQ(lista[0].Name.c_str(), "first");
  // The last fix is the first one again, with its satellites still unknown, and not the added one
  // that held 3.
  EXPECT_EQ(lista.Last().Satellites, -1);
}

}  // namespace
