// Makes "datumsb.dat", the datum catalogue, from published datum parameters.
//
//   make_datums [output file]   (default: datumsb.dat)
//
// The datums are those of the OziExplorer datum list, under the names map files use: each with its
// ellipsoid (semi-major axis and inverse flattening of the published ellipsoid) and the three-parameter
// shift of its centre to WGS 84 (the values of NIMA TR8350.2 where it lists the datum). WGS 84 comes
// first, with no shift: index 0 is the default of the datum settings. The code is the EPSG code of the
// geodetic datum's geographic system, -1 where there is none.
//
// The file is of version 2 (tools/formato_datums.h), aliases separated by ";".

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/formato_datums.h"

namespace {

// Turns two constant tables into one binary catalogue: main walks the datum table in order, looks
// up each row's ellipsoid by index, and copies both into a flat record that carries its own axis
// and flattening. The records are serialised in memory by formato_datums::Fichero, and the output
// file is opened only once that byte string is complete. Row order in the datum table becomes
// record order in the file. The ellipsoid table leaves no trace of its own there, so its indices
// matter only inside this program. The exit status is 0 after a complete write and 1 when opening,
// writing or closing fails.
struct Elipsoide {
  // A label for whoever edits the table; main does not copy it, so changing it leaves the output
  // bytes as they were.
  char const* nombre;
  // Semi-major axis in metres. It comes before the inverse flattening here, but after it in
  // Registro and in the file.
  double a;
  // Inverse flattening, 1/f, from which the polar axis is a - a / inv_f. For WGS 84 that is
  // 6378137 - 6378137 / 298.257223563, about 6356752.314 m.
  double inv_f;
};

// Indexed as the datum table below refers to them.
Elipsoide const kElipsoides[] = {
    {"Airy 1830", 6377563.396, 299.3249646},                // 0
    {"Modified Airy", 6377340.189, 299.3249646},            // 1
    {"Australian National", 6378160.0, 298.25},             // 2
    {"Bessel 1841", 6377397.155, 299.1528128},              // 3
    {"Clarke 1866", 6378206.4, 294.9786982},                // 4
    {"Clarke 1880", 6378249.145, 293.465},                  // 5
    {"Everest (India 1830)", 6377276.345, 300.8017},        // 6
    {"Everest (1948)", 6377304.063, 300.8017},              // 7
    {"Modified Fischer 1960", 6378155.0, 298.3},            // 8
    {"Everest (Pakistan)", 6377309.613, 300.8017},          // 9
    {"Indonesian 1974", 6378160.0, 298.247},                // 10
    {"GRS 80", 6378137.0, 298.257222101},                   // 11
    {"Helmert 1906", 6378200.0, 298.3},                     // 12
    {"Hough 1960", 6378270.0, 297.0},                       // 13
    {"International 1924", 6378388.0, 297.0},               // 14
    {"Krassovsky 1940", 6378245.0, 298.3},                  // 15
    {"South American 1969", 6378160.0, 298.25},             // 16
    {"Everest (Malaysia 1969)", 6377295.664, 300.8017},     // 17
    {"Everest (Sabah Sarawak)", 6377298.556, 300.8017},     // 18
    {"WGS 72", 6378135.0, 298.26},                          // 19
    {"WGS 84", 6378137.0, 298.257223563},                   // 20
    {"Bessel 1841 (Namibia)", 6377483.865, 299.1528128},    // 21
    {"Everest (India 1956)", 6377301.243, 300.8017},        // 22
    {"Clarke 1880 Palestine", 6378300.789, 293.466},        // 23
    {"Clarke 1880 IGN", 6378249.2, 293.466021},             // 24
    {"Hayford 1909", 6378388.0, 296.959263},                // 25
    {"Clarke 1858", 6378350.87, 294.26},                    // 26
    {"Bessel 1841 (Norway)", 6377492.0176, 299.1528},       // 27
    {"Plessis 1817 (France)", 6376523.0, 308.6409971},      // 28
    {"Hayford 1924", 6378388.0, 297.0},                     // 29
};

// One row of the catalogue before its ellipsoid is resolved. The rows below are brace-initialised
// by position, so a field added or moved here has to be matched in each of them. The texts become
// std::string in main, which must not be given a null pointer, so an absent text is written "".
struct Datum {
  char const* nombre;
  // Not a unique key: 4272 stands on both "Geodetic Datum 1949" and "NZGD1949", 4284 on both
  // Pulkovo 1942 rows, and -1 on many. A search by code can therefore match several records.
  int32_t codigo;
  // Position in kElipsoides, used without a range check, so it must lie between 0 and 29.
  // Inserting or removing an ellipsoid anywhere but at the end shifts the later positions and
  // silently gives other rows the wrong figure; append new ones instead.
  int elipsoide;
  // Metres to add to geocentric x, y and z on this datum to reach WGS 84. Zeros do not make a row
  // equal to WGS 84: NAD83 has no shift but keeps ellipsoid 11, whose flattening differs slightly.
  // They are doubles because some shifts are fractional, such as -199.87 for GGRS 87.
  double dx, dy, dz;
  // Several names share this one string, so a single alias cannot contain a semicolon. Like the
  // other texts it must stay below 65536 bytes, since its length is stored in 16 bits.
  char const* alias;
  // An empty text still takes three bytes in the file, two of length and the closing zero, so the
  // fields after it stay in step.
  char const* nombre2;
};

// Position is meaningful, so WGS 84 has to stay first, and inserting a row moves the index of
// those after it. As an example, "Adindan" names ellipsoid 5 and so is stored with a =
// 6378249.145, 1/f = 293.465 and the shift -162, -12, 206.
Datum const kDatums[] = {
    {"WGS 84", 4326, 20, 0, 0, 0, "WGS 1984;GPS", "World Geodetic System 1984"},
    {"Adindan", 4201, 5, -162, -12, 206, "", ""},
    {"Afgooye", 4205, 15, -43, -163, 45, "", ""},
    {"Ain el Abd 1970", 4204, 14, -150, -251, -2, "", ""},
    {"Anna 1 Astro 1965", 4708, 2, -491, -22, 435, "", ""},
    {"Arc 1950", 4209, 5, -143, -90, -294, "", ""},
    {"Arc 1960", 4210, 5, -160, -8, -300, "", ""},
    {"Ascension Island 1958", 4712, 14, -207, 107, 52, "Ascension Island '58", ""},
    {"Astro B4 Sorol Atoll", 4707, 14, 114, -116, -333, "", ""},
    {"Astro Beacon 1945", 4709, 14, 145, 75, -272, "Astro Beacon '45", ""},
    {"Astro DOS 71/4", 4710, 14, -320, 550, -494, "", ""},
    {"Astronomic Stn 1952", 4711, 14, 124, -234, -25, "Astronomic Stn '52", ""},
    {"Australian Geodetic 1966", 4202, 2, -133, -48, 148, "AGD66;Australian Geod '66", "Australian Geodetic Datum 1966"},
    {"Australian Geodetic 1984", 4203, 2, -134, -48, 149, "AGD84;Australian Geod '84", "Australian Geodetic Datum 1984"},
    {"Australian Geocentric 1994 (GDA94)", 4283, 11, 0, 0, 0, "GDA94", "Geocentric Datum of Australia 1994"},
    {"Austrian", 4312, 3, 594, 84, 471, "MGI", "Militar-Geographische Institut"},
    {"Bellevue (IGN)", 4714, 14, -127, -769, 472, "", ""},
    {"Bermuda 1957", 4216, 4, -73, 213, 296, "", ""},
    {"Bogota Observatory", 4218, 14, 307, 304, -318, "", ""},
    {"Campo Inchauspe", 4221, 14, -148, 136, 90, "", ""},
    {"Canton Astro 1966", 4716, 14, 298, -304, -375, "", ""},
    {"Cape", 4222, 5, -136, -108, -292, "", ""},
    {"Cape Canaveral", 4717, 4, -2, 150, 181, "", ""},
    {"Carthage", 4223, 5, -263, 6, 431, "", ""},
    {"CH-1903", 4149, 3, 674, 15, 405, "CH1903;CH 1903", "Swiss CH1903"},
    {"Chatham 1971", 4672, 14, 175, -38, 113, "", ""},
    {"Chua Astro", 4224, 14, -134, 229, -29, "", ""},
    {"Corrego Alegre", 4225, 14, -206, 172, -6, "", ""},
    {"Djakarta (Batavia)", 4211, 3, -377, 681, -50, "Batavia", ""},
    {"DOS 1968", -1, 14, 230, -199, -752, "", ""},
    {"Easter Island 1967", 4719, 14, 211, 147, 111, "", ""},
    {"Egypt", -1, 14, -130, -117, -151, "", ""},
    {"European 1950", 4230, 14, -87, -98, -121, "ED50;ED 50;Europeo 1950", "European Datum 1950"},
    {"European 1950 (Mean France)", -1, 14, -87, -96, -120, "", ""},
    {"European 1950 (Spain and Portugal)", -1, 14, -84, -107, -120, "", ""},
    {"European 1979", 4668, 14, -86, -98, -119, "ED79;European 1979 mean", "European Datum 1979"},
    {"Finland Hayford", 4123, 14, -78, -231, -97, "KKJ", "Kartastokoordinaattijarjestelma"},
    {"Gandajika Base", 4233, 14, -133, -321, 50, "", ""},
    {"Geodetic Datum 1949", 4272, 14, 84, -22, 209, "NZGD49;Geodetic Datum '49", "New Zealand Geodetic Datum 1949"},
    {"GGRS 87", 4121, 11, -199.87, 74.79, 246.62, "GGRS87", "Greek Geodetic Reference System 1987"},
    {"Guam 1963", 4675, 4, -100, -248, 259, "", ""},
    {"GUX 1 Astro", 4718, 14, 252, -209, -751, "", ""},
    {"Hartebeeshoek94", 4148, 20, 0, 0, 0, "Hartebeesthoek94", ""},
    {"Hermannskogel", 3906, 3, 653, -212, 449, "MGI 1901", ""},
    {"Hjorsey 1955", 4658, 14, -73, 46, -86, "", ""},
    {"Hong Kong 1963", 4739, 14, -156, -271, -189, "", ""},
    {"Hu-Tzu-Shan", 4236, 14, -634, -549, -201, "Hu Tzu Shan", ""},
    {"Indian Bangladesh", 4682, 6, 289, 734, 257, "", ""},
    {"Indian Thailand", 4240, 6, 214, 836, 303, "", ""},
    {"Israeli", 4281, 23, -235, -85, 264, "Palestine 1923", ""},
    {"Ireland 1965", 4299, 1, 506, -122, 611, "TM65;TM 65", "Geodetic Datum of 1965"},
    {"ISTS 073 Astro 1969", 4724, 14, 208, -435, -229, "ISTS 073 Astro '69", ""},
    {"Johnston Island", 4725, 14, 191, -77, -204, "Johnston Island 61", ""},
    {"Kandawala", 4244, 6, -97, 787, 86, "", ""},
    {"Kerguelen Island", 4698, 14, 145, -187, 103, "", ""},
    {"Kertau 1948", 4245, 7, -11, 851, 5, "", ""},
    {"L.C. 5 Astro", 4726, 4, 42, 124, 147, "", ""},
    {"Liberia 1964", 4251, 5, -90, 40, 88, "", ""},
    {"Luzon Mindanao", -1, 4, -133, -79, -72, "", ""},
    {"Luzon Philippines", 4253, 4, -133, -77, -51, "", ""},
    {"Mahe 1971", 4256, 5, 41, -220, -134, "", ""},
    {"Marco Astro", 4616, 14, -289, -124, 60, "", ""},
    {"Massawa", 4262, 3, 639, 405, 60, "", ""},
    {"Merchich", 4261, 5, 31, 146, 47, "", ""},
    {"Midway Astro 1961", 4727, 14, 912, -58, 1227, "", ""},
    {"Minna", 4263, 5, -92, -93, 122, "", ""},
    {"NAD27 Alaska", -1, 4, -5, 135, 172, "", ""},
    {"NAD27 Bahamas", -1, 4, -4, 154, 178, "", ""},
    {"NAD27 Canada", -1, 4, -10, 158, 187, "", ""},
    {"NAD27 Canal Zone", -1, 4, 0, 125, 201, "", ""},
    {"NAD27 Caribbean", -1, 4, -7, 152, 178, "", ""},
    {"NAD27 Central", -1, 4, 0, 125, 194, "", ""},
    {"NAD27 CONUS", 4267, 4, -8, 160, 176, "NAD27;NAD 27", "North American Datum 1927"},
    {"NAD27 Cuba", -1, 4, -9, 152, 178, "", ""},
    {"NAD27 Greenland", -1, 4, 11, 114, 195, "", ""},
    {"NAD27 Mexico", -1, 4, -12, 130, 190, "", ""},
    {"NAD27 San Salvador", -1, 4, 1, 140, 165, "", ""},
    {"NAD83", 4269, 11, 0, 0, 0, "NAD 83", "North American Datum 1983"},
    {"Nahrwn Masirah Ilnd", -1, 5, -247, -148, 369, "", ""},
    {"Nahrwn Saudi Arbia", -1, 5, -231, -196, 482, "", ""},
    {"Nahrwn United Arab", -1, 5, -249, -156, 381, "", ""},
    {"Naparima BWI", 4271, 14, -2, 374, 172, "", ""},
    {"NGO1948", 4273, 27, 315, -217, 528, "NGO 1948", ""},
    {"NTF France", 4275, 24, -168, -60, 320, "NTF", "Nouvelle Triangulation Francaise"},
    {"Norsk", 4817, 27, 278, 93, 474, "", ""},
    {"NZGD1949", 4272, 14, 84, -22, 209, "", ""},
    {"NZGD2000", 4167, 20, 0, 0, 0, "NZGD 2000", "New Zealand Geodetic Datum 2000"},
    {"Observatorio 1966", 4182, 14, -425, -169, 81, "", ""},
    {"Old Egyptian", 4229, 12, -130, 110, -13, "", ""},
    {"Old Hawaiian", 4135, 4, 61, -285, -181, "", ""},
    {"Oman", 4232, 5, -346, -1, 224, "", ""},
    {"Ord Srvy Grt Britn", 4277, 0, 375, -111, 431, "OSGB36;OSGB 36;OSGB 1936", "Ordnance Survey of Great Britain 1936"},
    {"Pico De Las Nieves", 4728, 14, -307, -92, 127, "", ""},
    {"Pitcairn Astro 1967", 4729, 14, 185, 165, 42, "", ""},
    {"Potsdam Rauenberg DHDN", 4314, 3, 606, 23, 413, "DHDN;Potsdam", "Deutsches Hauptdreiecksnetz"},
    {"Prov So Amrican 1956", 4248, 14, -288, 175, -376, "PSAD56;Prov So Amrican '56", "Provisional South American Datum 1956"},
    {"Prov So Chilean 1963", 4254, 14, 16, 196, 93, "Prov So Chilean '63", ""},
    {"Puerto Rico", 4139, 4, 11, 72, -101, "", ""},
    {"Pulkovo 1942 (1)", 4284, 15, 28, -130, -95, "Pulkovo 1942", ""},
    {"Pulkovo 1942 (2)", 4284, 15, 28, -130, -95, "", ""},
    {"Qatar National", 4285, 14, -128, -283, 22, "", ""},
    {"Qornoq", 4287, 14, 164, 138, -189, "", ""},
    {"Reunion", 4626, 14, 94, -948, -1262, "", ""},
    {"Rijksdriehoeksmeting", 4289, 3, 593, 26, 478, "RD;Amersfoort", ""},
    {"Rome 1940", 4806, 14, -225, -65, 9, "Monte Mario", ""},
    {"RT 90", 4124, 3, 498, -36, 568, "RT90", ""},
    {"S42", 4179, 15, 28, -121, -77, "S-42", ""},
    {"Santo (DOS)", 4730, 14, 170, 42, 84, "", ""},
    {"Sao Braz", 4184, 14, -203, 141, 53, "", ""},
    {"Sapper Hill 1943", 4292, 14, -355, 16, 74, "", ""},
    {"Schwarzeck", 4293, 21, 616, 97, -251, "", ""},
    {"South American 1969", 4291, 16, -57, 1, -41, "SAD69;South American '69", "South American Datum 1969"},
    {"South Asia", -1, 8, 7, -10, -26, "", ""},
    {"Southeast Base", 4615, 14, -499, -249, 314, "", ""},
    {"Southwest Base", 4183, 14, -104, 167, -38, "", ""},
    {"Timbalai 1948", 4298, 6, -689, 691, -46, "", ""},
    {"Tokyo", 4301, 3, -128, 481, 664, "Tokyo mean", "Tokyo Datum"},
    {"Tristan Astro 1968", 4734, 14, -632, 438, -609, "", ""},
    {"Viti Levu 1916", 4731, 5, 51, 391, -36, "", ""},
    {"Wake-Eniwetok 1960", 4732, 13, 101, 52, -39, "Wake-Eniwetok '60", ""},
    {"WGS 72", 4322, 19, 0, 0, 5, "WGS72", "World Geodetic System 1972"},
    {"Yacare", 4309, 14, -155, 171, 37, "", ""},
    {"Zanderij", 4311, 14, -265, 120, -358, "", ""},
};

}  // namespace

int main(int argc, char** argv) {
  // A relative path is taken from the working directory. Arguments after the first are ignored.
  char const* salida = argc > 1 ? argv[1] : "datumsb.dat";
  std::vector<formato_datums::Registro> registros;
  for (Datum const& d : kDatums) {
    Elipsoide const& e = kElipsoides[d.elipsoide];
    // The order is that of Registro's fields, with e.inv_f before e.a. Both are doubles, so
    // swapping them would still compile and would write a wrong ellipsoid for every datum.
    registros.push_back({d.nombre, d.codigo, e.inv_f, e.a, d.dx, d.dy, d.dz, d.alias, d.nombre2});
  }
  // Version 2 is what makes Fichero write nombre2; with 1 the second names would be dropped
  // without an error. The header takes 8 bytes and the WGS 84 record 97 (9 for the name, 4 for the
  // code, 40 for the doubles, 15 and 29 for the last two texts), so "Adindan" starts at byte 105.
  std::string const out = formato_datums::Fichero(2, registros);
  // Binary mode keeps a byte 0x0A inside a number from being expanded on Windows. Opening also
  // empties an existing file, so a later failure leaves it incomplete rather than with its former
  // contents.
  FILE* f = std::fopen(salida, "wb");
  if (f == nullptr) {
    std::perror(salida);
    return 1;
  }
  // The result is kept instead of returning at once, so that the file is closed after a short
  // write too.
  bool const ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // fclose stands first because || stops at the first true operand; with !ok in front, a failed
  // write would skip the close. Its own result counts as well: buffered bytes may reach the disk
  // only here, so a full disk can show up at this point after fwrite reported success.
  if (std::fclose(f) != 0 || !ok) {
    std::fprintf(stderr, "make_datums: cannot write %s\n", salida);
    return 1;
  }
  // The number of table rows equals the count stored in the file, as the loop adds one record per
  // row.
  std::printf("%s: %zu datums\n", salida, sizeof(kDatums) / sizeof(kDatums[0]));
  return 0;
}
