/*
 * Gives each field number its name, abbreviation, magnitude and unit, both for the fixed numbers
 * and for fields registered at run time. Fixed numbers index arrays filled once from the constant
 * tables and read without a lock; run-time fields live in a registry under a lock, where an
 * entry's position determines its number. `Nombre_Campo` tries special cases, the tables and the
 * registry in turn and ends with an error text. Declaration lines carry a registered field as
 * text, and reading one registers it again. Translated fixed names are fetched at each request,
 * whereas registered ones have to be refreshed with `Retranslate_Registered_Fields` after a change
 * of language.
 */
#include "engine/elements/campo_registrado.h"

#include <cstring>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/thread_zkv.h"

namespace {

struct LineaCampo {
  int16_t campo;
  char letra;
  int16_t linea;
};

// Ties a field to a name that is the same in every language. The table built from these rows keeps
// only the pointer, so the text must be a literal or live as long as the table.
struct NombreFijo {
  int16_t campo;
  char const* nombre;
};

// Ties a field to its kind of quantity, from which `Unidad_Campo` derives the unit. A field
// without a row has magnitude 0.
struct MagnitudCampo {
  int16_t campo;
  int8_t magnitud;
};


// The field "Password": its value is never displayed.
constexpr TEnumCampo kCampoPassword = 3004;

// Field -> section letter and line (engine/base/idioma_def_gps.h: E "DivizADI", G "Opciones", H "Menu",
// I "Vuelos", J "Rutas", K "Mapas", L "Balizas", M "Comunicaciones", N "Relieves", R "MovingMap", V "3D").
constexpr LineaCampo kLineas[] = {
    // "DivizADI"
    {3, 'E', 60}, {4, 'E', 19}, {6, 'E', 63}, {7, 'E', 22}, {8, 'E', 17}, {9, 'E', 16}, {10, 'E', 102},
    {11, 'E', 67}, {12, 'E', 64}, {13, 'E', 38}, {18, 'E', 58}, {19, 'E', 21}, {20, 'E', 59}, {21, 'E', 61},
    {22, 'E', 62}, {23, 'E', 37}, {24, 'E', 21}, {34, 'E', 11}, {36, 'E', 79}, {37, 'E', 80}, {43, 'E', 89},
    {44, 'E', 90}, {45, 'E', 101}, {46, 'E', 101}, {57, 'E', 37}, {62, 'E', 102}, {68, 'E', 17},
    {69, 'E', 16}, {74, 'E', 67}, {75, 'E', 19}, {76, 'E', 123}, {78, 'E', 305}, {80, 'E', 240},
    {89, 'E', 238}, {90, 'E', 187}, {91, 'E', 89}, {92, 'E', 90}, {93, 'E', 257}, {98, 'E', 189},
    {99, 'E', 239}, {109, 'E', 11}, {152, 'E', 218}, {160, 'E', 108}, {164, 'E', 109}, {334, 'E', 237},
    {340, 'E', 258}, {341, 'E', 259}, {343, 'E', 273}, {705, 'E', 21}, {707, 'E', 20}, {716, 'E', 173},
    {717, 'E', 124}, {727, 'E', 103}, {805, 'E', 35}, {1107, 'E', 153}, {1108, 'E', 154}, {1115, 'E', 208},
    {1125, 'E', 20}, {1202, 'E', 7}, {1203, 'E', 109}, {1205, 'E', 153}, {1206, 'E', 154}, {1303, 'E', 103},
    {1401, 'E', 105}, {1603, 'E', 135}, {1604, 'E', 136}, {1804, 'E', 144}, {2501, 'E', 175},
    {2502, 'E', 176}, {2503, 'E', 177}, {2506, 'E', 12}, {2507, 'E', 230}, {2514, 'E', 20}, {2515, 'E', 231},
    {2708, 'E', 144}, {2922, 'E', 27}, {2923, 'E', 36}, {3001, 'E', 84}, {3002, 'E', 229}, {3102, 'E', 87},
    {3104, 'E', 88},
    // "Vuelos"
    {5, 'I', 27}, {14, 'I', 101}, {15, 'I', 97}, {16, 'I', 116}, {31, 'I', 153}, {32, 'I', 266},
    {33, 'I', 267}, {35, 'I', 26}, {56, 'I', 194}, {58, 'I', 153}, {59, 'I', 202}, {60, 'I', 202},
    {63, 'I', 225}, {71, 'I', 37}, {72, 'I', 16}, {79, 'I', 39}, {83, 'I', 207}, {84, 'I', 14},
    {85, 'I', 208}, {88, 'I', 267}, {100, 'I', 42}, {101, 'I', 9}, {102, 'I', 57}, {104, 'I', 65},
    {105, 'I', 66}, {106, 'I', 67}, {107, 'I', 15}, {108, 'I', 14}, {110, 'I', 12}, {111, 'I', 13},
    {112, 'I', 17}, {113, 'I', 47}, {114, 'I', 40}, {115, 'I', 98}, {116, 'I', 39}, {117, 'I', 19},
    {118, 'I', 46}, {119, 'I', 37}, {121, 'I', 38}, {122, 'I', 68}, {123, 'I', 69}, {124, 'I', 322},
    {125, 'I', 71}, {126, 'I', 16}, {127, 'I', 18}, {128, 'I', 99}, {129, 'I', 100}, {130, 'I', 58},
    {131, 'I', 60}, {133, 'I', 42}, {137, 'I', 114}, {138, 'I', 115}, {139, 'I', 125}, {140, 'I', 272},
    {141, 'I', 160}, {142, 'I', 159}, {143, 'I', 154}, {149, 'I', 24}, {153, 'I', 167}, {154, 'I', 188},
    {155, 'I', 189}, {156, 'I', 190}, {157, 'I', 197}, {158, 'I', 200}, {159, 'I', 201}, {161, 'I', 207},
    {162, 'I', 208}, {165, 'I', 230}, {166, 'I', 229}, {167, 'I', 235}, {168, 'I', 236}, {169, 'I', 22},
    {171, 'I', 247}, {173, 'I', 273}, {174, 'I', 296}, {176, 'I', 297}, {177, 'I', 298}, {178, 'I', 295},
    {180, 'I', 293}, {181, 'I', 294}, {182, 'I', 299}, {183, 'I', 300}, {186, 'I', 323}, {189, 'I', 251},
    {190, 'I', 252}, {193, 'I', 250}, {194, 'I', 248}, {195, 'I', 249}, {197, 'I', 296}, {200, 'I', 87},
    {201, 'I', 88}, {202, 'I', 89}, {203, 'I', 90}, {204, 'I', 203}, {205, 'I', 204}, {206, 'I', 205},
    {207, 'I', 206}, {208, 'I', 91}, {209, 'I', 157}, {210, 'I', 191}, {211, 'I', 24}, {212, 'I', 116},
    {214, 'I', 202}, {215, 'I', 65}, {216, 'I', 66}, {217, 'I', 214}, {306, 'I', 18}, {331, 'I', 24},
    {366, 'I', 77}, {703, 'I', 24}, {725, 'I', 96}, {730, 'I', 96}, {731, 'I', 26}, {822, 'I', 39},
    {903, 'I', 24}, {904, 'I', 276}, {906, 'I', 245}, {1001, 'I', 226}, {1002, 'I', 37}, {1003, 'I', 65},
    {1004, 'I', 66}, {1005, 'I', 227}, {1006, 'I', 228}, {1007, 'I', 16}, {1008, 'I', 17}, {1009, 'I', 18},
    {1010, 'I', 70}, {1103, 'I', 22}, {1116, 'I', 16}, {1204, 'I', 22}, {1307, 'I', 91},
    // "MovingMap"
    {17, 'R', 17}, {25, 'R', 54}, {26, 'R', 54}, {27, 'R', 52}, {39, 'R', 18}, {41, 'R', 22}, {49, 'R', 46},
    {64, 'R', 56}, {65, 'R', 183}, {66, 'R', 158}, {67, 'R', 78}, {86, 'R', 133}, {87, 'R', 93},
    {213, 'R', 55}, {300, 'R', 19}, {301, 'R', 20}, {302, 'R', 23}, {303, 'R', 24}, {304, 'R', 25},
    {305, 'R', 26}, {307, 'R', 27}, {308, 'R', 21}, {311, 'R', 225}, {312, 'R', 66}, {313, 'R', 85},
    {315, 'R', 65}, {316, 'R', 67}, {317, 'R', 124}, {318, 'R', 226}, {335, 'R', 136}, {337, 'R', 177},
    {338, 'R', 178}, {339, 'R', 159}, {342, 'R', 166}, {344, 'R', 167}, {345, 'R', 168}, {346, 'R', 181},
    {351, 'R', 230}, {352, 'R', 231}, {363, 'R', 219}, {372, 'R', 228}, {373, 'R', 229}, {607, 'R', 68},
    {608, 'R', 69}, {609, 'R', 70}, {704, 'R', 199}, {733, 'R', 237}, {734, 'R', 238}, {735, 'R', 239},
    {3106, 'R', 39},
    // "Mapas"
    {175, 'K', 175}, {801, 'K', 82}, {802, 'K', 82}, {806, 'K', 83}, {807, 'K', 84}, {810, 'K', 12},
    {811, 'K', 155}, {812, 'K', 20}, {813, 'K', 13}, {814, 'K', 65}, {815, 'K', 16}, {816, 'K', 18},
    {817, 'K', 49}, {819, 'K', 158}, {821, 'K', 159}, {827, 'K', 171}, {828, 'K', 172}, {830, 'K', 178},
    {832, 'K', 229}, {833, 'K', 187}, {834, 'K', 188}, {835, 'K', 203}, {836, 'K', 204}, {1104, 'K', 122},
    {1105, 'K', 139}, {1106, 'K', 188}, {1109, 'K', 92}, {1110, 'K', 120}, {1111, 'K', 175},
    {1112, 'K', 187}, {1114, 'K', 201}, {2101, 'K', 156}, {2706, 'K', 84},
    // "Balizas"
    {97, 'L', 5}, {701, 'L', 6}, {702, 'L', 5}, {706, 'L', 24}, {708, 'L', 16}, {709, 'L', 17},
    {711, 'L', 15}, {718, 'L', 50}, {719, 'L', 51}, {720, 'L', 52}, {721, 'L', 53}, {724, 'L', 58},
    {849, 'L', 5}, {1118, 'L', 50}, {1802, 'L', 43}, {1803, 'L', 42},
    // "Opciones"
    {103, 'G', 27}, {172, 'G', 148}, {188, 'G', 90}, {732, 'G', 90}, {2504, 'G', 8}, {2505, 'G', 15},
    {2920, 'G', 99}, {3107, 'G', 98},
    // "Menu"
    {191, 'H', 32}, {314, 'H', 231}, {332, 'H', 231}, {1305, 'H', 17},
    // "Rutas"
    {1201, 'J', 23}, {1301, 'J', 14}, {1302, 'J', 19},
    // "Relieves"
    {1601, 'N', 138}, {1602, 'N', 139},
    // "3D"
    {47, 'V', 59},
    // "Comunicaciones"
    {2901, 'M', 60},
};

// These names are a fallback: if a field also had a row in `kLineas`, `Nombre_Campo` would take
// the language text and never reach this one.
constexpr NombreFijo kNombresFijos[] = {
    {0, "Mouse Coordinates"}, {29, "CAMPOGPS_contenedor"}, {38, "Valid XY point"},
    {42, "Vision 3D MovingMap"}, {48, "Barra de Navegación"}, {61, "Potencia"}, {70, "Sentido giro th"},
    {73, "T.Proceso"}, {77, "GPS Battery"}, {81, "Send Status"}, {82, "Stress"}, {94, "RPM"},
    {95, "Via actual"}, {96, "PK  actual"}, {132, "Número de vuelo en el aparato:"}, {144, "Email"},
    {145, "Distancia media entre puntos"}, {147, "Date of last point"}, {163, "CAMPOVOL_tiempo_subiendo"},
    {170, "3D Icon"}, {179, "CAMPOVOL_K_Aire"}, {192, "GPS"}, {196, "IGC"}, {198, "latitud"},
    {199, "longitud"}, {309, "Dist Made"}, {310, "Posicion Ruta DEBUG"}, {319, "Radar Icon"},
    {330, "GPS stat"}, {333, "Max. Permited Speed"}, {347, "Speed Delta Max"},
    {348, "CAMPOGPS_vision_nocturna"}, {350, "HDOP"}, {360, "TMainboard"}, {361, "TBarom"},
    {362, "TBateria"}, {601, "Time without paquets (global)"}, {602, "Selected Moving"},
    {603, "Not Treated Messages"}, {604, "Last Messages"}, {605, "Id"}, {606, "APRS Message"},
    {610, "Usuarios Con:"}, {611, "Canal"}, {612, "Flota"}, {714, "LON"}, {715, "LAT"}, {723, "View URL"},
    {736, "Proto"}, {803, "_!!!!"}, {804, "_!!!!"}, {808, "Thread status"}, {809, "Actual Zoom"},
    {818, "VECT Transparente"}, {823, "Memory used for RMAP and QDEM"}, {824, "Map's cache Memory"},
    {825, "CAMPOMAP_Orientacion_Y"}, {826, "Map Folder"}, {829, "Max Memory for ECW driver"},
    {831, "MapList Memory"}, {838, "MPVF Map's cache Memory"}, {842, "CAMPOMAP_zip_icons"},
    {843, "Display Projection"}, {844, "CAMPOMAP_copyright_info"}, {845, "CAMPOMAP_orientacion"},
    {848, "CAMPOMAP_tilesize"}, {850, "Network Memory"}, {853, "TimeLastCell"}, {854, "CAMPOMAP_version"},
    {901, "ID APRS"}, {902, "excluido"}, {905, "Matricula"}, {907, "Email"}, {908, "Track Visible"},
    {1117, "CAMPOCAPA_tipo_global"}, {1119, "CAMPOCAPA_ocultarsubcapas"},
    {1120, "CAMPOCAPA_opciones_relleno_poligono"}, {1207, "CAMPORUTA_fai_record"},
    {1208, "CAMPORUTA_fai_distance"}, {1209, "timecalc_total"}, {1210, " timecalc_red1"},
    {1211, " timecalc_red0"}, {1212, "calc_retrys_tot"}, {1213, "calc_retrys_parc"},
    {1214, "  timecalc_red0 search"}, {1215, "  timecalc_red0 ints"}, {1216, "  timecalc_red0_back"},
    {1217, "  timecalc_red0 wpts"}, {1218, "  timecalc_red0 polys"}, {1219, "reloads"}, {1220, "max branc"},
    {1221, "v. nodes"}, {1304, "WPT number"}, {1502, "Scale %"}, {1503, "Scale m/pix"},
    {2103, "CAMPOMAPAS_porcentaje_descarga"}, {2207, "Alloc Memory"}, {2209, "Icon Memory:"}, {2508, "LAT"},
    {2509, "LON"}, {2921, "CAMPOCONFIG_Volume_Adjust"}, {2924, "CAMPOCONFIG_Brightness_Adjust"},
    {2930, "CAMPOCONFIG_Voices_Volume_Adjust"}, {2931, "CAMPOCONFIG_Alarms_Volume_Adjust"},
    {2932, "CAMPOCONFIG_Clicks_Volume_Adjust"}, {3003, "Login"}, {3004, "Password"},
};

// Grouped by magnitude, not sorted by field. A field belongs in one group only, because a later
// row overwrites an earlier one when the table is filled. A group above 42 also needs a higher
// `kMaxMagnitud`, or `Magnitud_Conocida` would turn its magnitude into 0.
constexpr MagnitudCampo kMagnitudes[] = {
    // 1 (distance)
    {14, 1}, {18, 1}, {63, 1}, {64, 1}, {65, 1}, {107, 1}, {112, 1}, {143, 1}, {145, 1}, {148, 1}, {153, 1},
    {301, 1}, {309, 1}, {335, 1}, {1008, 1}, {1202, 1}, {1208, 1}, {1302, 1}, {1704, 1},
    // 2 (altitude)
    {6, 2}, {12, 2}, {23, 2}, {36, 2}, {37, 2}, {41, 2}, {43, 2}, {44, 2}, {57, 2}, {71, 2}, {91, 2},
    {92, 2}, {119, 2}, {121, 2}, {122, 2}, {123, 2}, {124, 2}, {125, 2}, {137, 2}, {138, 2}, {186, 2},
    {312, 2}, {337, 2}, {338, 2}, {707, 2}, {726, 2}, {1002, 2}, {1010, 2}, {1125, 2}, {1703, 2}, {2514, 2},
    {2603, 2},
    // 3 (speed)
    {3, 3}, {4, 3}, {8, 3}, {21, 3}, {32, 3}, {33, 3}, {68, 3}, {72, 3}, {75, 3}, {76, 3}, {88, 3}, {99, 3},
    {126, 3}, {127, 3}, {165, 3}, {206, 3}, {306, 3}, {333, 3}, {347, 3}, {352, 3}, {728, 3}, {1007, 3},
    {1009, 3}, {1116, 3}, {2601, 3}, {2604, 3}, {2607, 3},
    // 4 (vertical speed)
    {10, 4}, {62, 4}, {104, 4}, {105, 4}, {200, 4}, {215, 4}, {216, 4}, {1003, 4}, {1004, 4},
    // 5 (temperature)
    {11, 5}, {74, 5}, {360, 5}, {361, 5}, {362, 5}, {2602, 5},
    // 6 (angle)
    {9, 6}, {16, 6}, {20, 6}, {22, 6}, {47, 6}, {69, 6}, {205, 6}, {207, 6}, {212, 6}, {307, 6}, {313, 6},
    {334, 6}, {714, 6}, {715, 6}, {727, 6}, {836, 6}, {845, 6}, {1124, 6}, {1303, 6}, {1701, 6}, {1702, 6},
    {2605, 6}, {2608, 6}, {2609, 6},
    // 7 (acceleration)
    {17, 7}, {39, 7}, {50, 7}, {51, 7}, {52, 7},
    // 8 (short distance)
    {25, 8}, {26, 8}, {152, 8}, {166, 8}, {172, 8}, {204, 8}, {300, 8}, {317, 8}, {351, 8}, {367, 8},
    {368, 8}, {369, 8}, {370, 8}, {371, 8}, {713, 8}, {1108, 8}, {1121, 8}, {1206, 8}, {1301, 8}, {1401, 8},
    {1602, 8}, {1706, 8}, {1707, 8},
    // 9 (power)
    {27, 9}, {61, 9}, {176, 9}, {177, 9}, {213, 9},
    // 10
    {2, 10}, {35, 10}, {86, 10}, {304, 10}, {305, 10}, {340, 10}, {341, 10}, {366, 10}, {608, 10}, {609, 10},
    {731, 10},
    // 11 (ratio)
    {31, 11}, {58, 11}, {208, 11}, {209, 11}, {315, 11}, {316, 11}, {1307, 11},
    // 12 (percentage)
    {59, 12}, {60, 12}, {158, 12}, {159, 12}, {214, 12},
    // 13 (map scale)
    {706, 13}, {805, 13}, {809, 13}, {833, 13}, {834, 13}, {1106, 13}, {1112, 13},
    // 14 (colour)
    {169, 14}, {708, 14}, {709, 14}, {827, 14}, {906, 14}, {1103, 14}, {1104, 14}, {1204, 14},
    // 15 (duration)
    {83, 15}, {84, 15}, {85, 15}, {302, 15}, {303, 15}, {346, 15}, {601, 15}, {607, 15}, {828, 15},
    {1005, 15}, {1006, 15}, {1209, 15}, {1210, 15}, {1211, 15},
    // 17 (area)
    {164, 17}, {1203, 17},
    // 18
    {0, 18}, {24, 18}, {705, 18},
    // 19
    {149, 19}, {211, 19}, {331, 19}, {332, 19}, {703, 19}, {903, 19},
    // 20 (no unit)
    {13, 20}, {15, 20}, {79, 20}, {90, 20}, {116, 20}, {160, 20}, {185, 20}, {330, 20}, {711, 20}, {817, 20},
    {821, 20}, {822, 20}, {830, 20}, {841, 20}, {1001, 20}, {1107, 20}, {1114, 20}, {1115, 20}, {1120, 20},
    {1123, 20}, {1128, 20}, {1205, 20}, {1207, 20}, {1212, 20}, {1213, 20}, {1603, 20}, {1604, 20},
    {1803, 20}, {1901, 20}, {1902, 20}, {2001, 20}, {2101, 20}, {2501, 20}, {2504, 20}, {2505, 20},
    {2506, 20}, {2507, 20}, {2515, 20},
    // 21 (no unit)
    {179, 21}, {180, 21}, {181, 21}, {182, 21}, {183, 21}, {350, 21}, {3103, 21}, {3105, 21},
    // 22 (yes or no)
    {5, 22}, {38, 22}, {718, 22}, {719, 22}, {720, 22}, {721, 22}, {723, 22}, {724, 22}, {806, 22},
    {818, 22}, {819, 22}, {835, 22}, {908, 22}, {1105, 22}, {1118, 22}, {1119, 22}, {1801, 22}, {1804, 22},
    {2708, 22}, {3102, 22}, {3104, 22}, {3106, 22},
    // 23 (energy)
    {174, 23},
    // 24 (weight)
    {178, 24}, {342, 24}, {344, 24},
    // 25
    {717, 25},
    // 26
    {2901, 26},
    // 27
    {188, 27}, {189, 27}, {190, 27}, {191, 27}, {192, 27}, {193, 27}, {194, 27}, {195, 27}, {196, 27},
    {197, 27}, {732, 27}, {733, 27}, {734, 27}, {735, 27}, {736, 27},
    // 28
    {2911, 28}, {2912, 28}, {2913, 28}, {2914, 28}, {2920, 28},
    // 29
    {140, 29}, {170, 29}, {1805, 29}, {2851, 29}, {2852, 29}, {2853, 29}, {2854, 29}, {2855, 29}, {2856, 29},
    {2857, 29}, {2858, 29}, {2859, 29}, {2860, 29}, {2861, 29}, {3107, 29},
    // 32
    {97, 32}, {113, 32},
    // 33
    {2508, 33}, {2509, 33},
    // 34
    {2502, 34}, {2503, 34},
    // 35 (pressure)
    {93, 35},
    // 36
    {363, 36}, {2921, 36}, {2924, 36}, {2930, 36}, {2931, 36}, {2932, 36},
    // 37
    {716, 37},
    // 38 (no unit)
    {1110, 38},
    // 39 (no unit)
    {175, 39}, {1111, 39},
    // 40 (no unit)
    {1109, 40},
    // 41
    {812, 41}, {843, 41},
    // 42
    {314, 42}, {319, 42}, {372, 42},
};

// The highest magnitude a field has.
constexpr TEnumTipoMagnitudes kMaxMagnitud = 42;

// Every fixed number lies below this.
constexpr int32_t kNumFijos = 3200;

// The fixed tables indexed by field number, made once.
struct TablaFija {
  // Zero marks a field without a language line, just as null in `fijo` marks one without a fixed
  // name; `Nombre_Campo` tests both.
  char letra[kNumFijos] = {};
  int16_t linea[kNumFijos] = {};
  char const* fijo[kNumFijos] = {};
  int8_t magnitud[kNumFijos] = {};

  TablaFija() {
    // The numbers are used as indexes without a check, so a row's field must lie from 0 to
    // `kNumFijos` - 1. The highest one used is 3107, below the limit of 3200.
    for (LineaCampo const& l : kLineas) {
      letra[l.campo] = l.letra;
      linea[l.campo] = l.linea;
    }
    for (NombreFijo const& n : kNombresFijos) fijo[n.campo] = n.nombre;
    for (MagnitudCampo const& m : kMagnitudes) magnitud[m.campo] = m.magnitud;
  }
};

TablaFija const& Tabla() {
  // Built by the first caller; C++ makes other threads wait until it is complete. It is constant
  // from then on, which is why its readers need no lock.
  static TablaFija const tabla;
  return tabla;
}

// Guards the array indexing: negative and run-time numbers must not reach `TablaFija`.
bool Es_Fijo(TEnumCampo campo) { return campo >= 0 && campo < kNumFijos; }

// The engine-wide registry of run-time fields, made at first use and freed when the library unloads.
struct Registro {
  TCriticalSection seccion;
  // The position is the identity: the entry at index i has number `kPrimerCampo` + i. Entries may
  // therefore only be appended; removing or sorting them would make existing numbers mean other
  // fields.
  VectorP<TCampoRegistrado> campos{0, 10, true};

  // Under the lock. Null when the number is not registered.
  TCampoRegistrado const* Busca(TEnumCampo campo) const {
    // Computed in 64 bits so that a very low number cannot overflow before the range test rejects
    // it.
    int64_t i = static_cast<int64_t>(campo) - TCampoRegistrado::kPrimerCampo;
    if (i < 0 || i >= campos.Count()) return nullptr;
    return &campos[static_cast<int32_t>(i)];
  }
};

Registro& El_Registro() {
  // One instance serves the whole library; whoever uses `campos` must first take `seccion`.
  static Registro registro;
  return registro;
}

TTipoObjetoGPS Propietario_Por_Prefijo(DString const& nombre, TTipoObjetoGPS dado) {
  if (nombre.strchr(1, ':') < 1) return dado;
  // The prefix outranks the owner given: "Wpt:Depth" belongs to `TipoObj_Baliza` whatever `dado`
  // says, while "Foo:Depth" keeps `dado`. This also gives a field read from a declaration line its
  // owner, since the line does not store one.
  DString prefijo = nombre.SubString(0, nombre.strchr(':'));
  if (prefijo == "TrkPnt") return TipoObj_PuntoTrack;
  if (prefijo == "Wpt") return TipoObj_Baliza;
  if (prefijo == "Trk") return TipoObj_Track;
  return dado;
}

// The form the variant picks among the forms separated by "|".
void Elige_Variante(DString& nombre, int32_t variante) {
  // A name without "|" has a single form and serves all variants.
  if (nombre.strchr('|') < 0) return;
  Vector<DString> formas(0, 4);
  nombre.Separa_En_Palabras("|", formas, -1, true);
  int32_t n = formas.Count();
  int32_t elegida = 0;
  // With two forms, "A|B", only variant 2 takes B. With three, "A|B|C", variant 1 takes B and
  // variant 2 takes C. Any other variant takes A.
  if (n == 2) {
    elegida = variante == 2 ? 1 : 0;
  } else if (n >= 3 && (variante == 1 || variante == 2)) {
    elegida = variante;
  }
  // Guards against an index without a form, for instance when the split gives no words; the name
  // then becomes empty.
  if (elegida < n && formas.Exists(elegida)) {
    nombre = formas[elegida];
  } else {
    nombre = "";
  }
}

}  // namespace

// The name is built in steps, each used only if those before it left the name empty: the special
// cases or the fixed tables, then the registry, then the error text. Removing "&" and picking the
// variant come last, so they apply to names from all of these sources. The two branches that
// return early skip all of that.
void Nombre_Campo(TEnumCampo campo, DString& nombre, int32_t variante) {
  nombre = "";
  // The suffix tells field 1 from fields 34 and 109, which use the same language line, and field 2
  // from fields 35 and 731.
  if (campo == 1) {
    nombre = TIdiomaDefGPS::Texto('E', 11);
    nombre += " (UTC)";
  } else if (campo == 2) {
    nombre = TIdiomaDefGPS::Texto('I', 26);
    nombre += " (UTC)";
  } else if (campo == 1101 || campo == 1102) {
    nombre = campo == 1101 ? TIdiomaDefGPS::Texto('B', 20) : TIdiomaDefGPS::Texto('B', 19);
  } else if (campo >= 367 && campo <= 371) {
    Vector<DString> tipos(0, 5);
    Dist_To_Next_Poi_Types(tipos);
    // Fields 367 to 371 stand for the types at index 0 to 4. When the list is shorter, the name
    // stays empty here and the steps after this chain supply one.
    int32_t k = campo - 367;
    if (k < tipos.Count()) {
      nombre = "DistTo: ";
      nombre += tipos[k];
    }
  } else if (campo >= 2851 && campo <= 2861) {
    nombre = campo - 2850;
    return;
  } else if (campo >= 2911 && campo <= 2914) {
    nombre = TIdiomaDefGPS::Texto('G', 11);
    nombre += " ";
    // Numbered from 1: field 2911 ends in "1" and field 2914 in "4".
    nombre.strcatnum(campo - 2910);
  } else if (campo == 3101 || campo == 3103 || campo == 3105) {
    // Fields that are shown without a name of their own.
    return;
  } else if (Es_Fijo(campo)) {
    TablaFija const& t = Tabla();
    // The language text goes first and is looked up on each call, so a change of language shows at
    // once.
    if (t.letra[campo] != 0) {
      nombre = TIdiomaDefGPS::Texto(t.letra[campo], t.linea[campo]);
    } else if (t.fijo[campo] != nullptr) {
      nombre = t.fijo[campo];
    }
  }
  // Also reached by a fixed number for which the tables gave nothing, not just by run-time fields.
  if (nombre.IsEmpty()) {
    Registro& r = El_Registro();
    TCriticalSectionLock lock(&r.seccion, true);
    TCampoRegistrado const* registrado = r.Busca(campo);
    // Taken under the lock because `Retranslate_Registered_Fields` may rewrite the display name
    // from another thread.
    if (registrado != nullptr) nombre = registrado->nombre_display;
  }
  // Makes an unknown number visible instead of leaving a blank: 28, which is in neither name
  // table, becomes "Error (28)".
  if (nombre.IsEmpty()) {
    nombre = "Error (";
    nombre.strcatnum(campo);
    nombre += ")";
  }
  // In Windows menu and dialog texts "&" marks the shortcut letter; a field name is shown without
  // it.
  nombre.Elimina_Caracter_Todos('&');
  Elige_Variante(nombre, variante);
}

void Abreviacion_Campo(TEnumCampo campo, DString& texto) {
  // A few fields have a short text of their own; the rest take variant 1 of their name, which
  // differs from the first form only when the name holds three or more. Texts set in these cases
  // are used as they stand, without the variant and "&" handling of `Nombre_Campo`.
  switch (campo) {
    case 0: texto = " "; return;
    case 11: texto = TIdiomaDefGPS::Texto('E', 18); return;
    case 101: texto = TIdiomaDefGPS::Texto('E', 92); return;
    case 102: texto = TIdiomaDefGPS::Texto('E', 93); return;
    case 133: texto = TIdiomaDefGPS::Texto('E', 91); return;
    case 149: texto = TIdiomaDefGPS::Texto('I', 24); return;
    case 333: texto = "Perm.Sp"; return;
    case 1304: texto = "#"; return;
    default: Nombre_Campo(campo, texto, 1); return;
  }
}

void Texto_Mostrado(TEnumCampo campo, TValCampo& valor) {
  // The value is overwritten in place, so pass a copy meant for display, not the value to be
  // stored. The mask has eight characters whatever the length, so it does not reveal it; an empty
  // password stays empty.
  if (campo == kCampoPassword && !valor.texto.IsEmpty()) valor.texto = "********";
}

TEnumTipoMagnitudes Magnitud_Campo(TEnumCampo campo) {
  // Fixed numbers are answered without touching the lock.
  if (Es_Fijo(campo)) return Tabla().magnitud[campo];
  // Catches negative numbers and those between the fixed range and the first run-time number;
  // neither can be registered.
  if (campo < TCampoRegistrado::kPrimerCampo) return 0;
  Registro& r = El_Registro();
  TCriticalSectionLock lock(&r.seccion, true);
  TCampoRegistrado const* registrado = r.Busca(campo);
  return registrado != nullptr ? registrado->magnitud : 0;
}

// Returns the number of the named field, creating it if needed. A name registered before keeps its
// first display name, magnitude and owner; the values passed now are then ignored. -1 means that
// the name was refused.
TEnumCampo Register_Named_Field(char const* nombre, char const* nombre_display, TEnumTipoMagnitudes magnitud,
                                TTipoObjetoGPS propietario) {
  // A field list separates its entries with ",", so a name holding one could never be written in a
  // list and read back as the same field.
  if (nombre == nullptr || std::strchr(nombre, ',') != nullptr) return -1;
  Registro& r = El_Registro();
  // Held from the search to the insertion, so two threads registering one name get the same
  // number.
  TCriticalSectionLock lock(&r.seccion, true);
  DString const clave(nombre);
  for (int32_t i = 0; i < r.campos.Count(); ++i) {
    if (r.campos[i].nombre == clave) return r.campos[i].campo;
  }
  auto* registro = new TCampoRegistrado;
  // The next free position gives the number: the first field gets `kPrimerCampo`, the third
  // `kPrimerCampo` + 2. This holds only because the entry is appended below under the same lock.
  registro->campo = TCampoRegistrado::kPrimerCampo + r.campos.Count();
  registro->nombre = clave;
  registro->nombre_display = nombre_display;
  // A leading "{" marks a reference to a language text. The substitution rewrites the display name
  // in place, so the reference is saved first; without it the name could not be translated again
  // later.
  if (registro->nombre_display[0] == '{') {
    registro->referencia_display = registro->nombre_display;
    TIdiomaDefGPS::Global().Sustituye_Id_Idioma(registro->nombre_display);
  }
  registro->magnitud = magnitud;
  registro->propietario = Propietario_Por_Prefijo(clave, propietario);
  // Inserted only once complete, so a lookup never meets a half-filled entry.
  r.campos.Insert(registro);
  return registro->campo;
}

char const* Registered_Field_Name(TEnumCampo campo) {
  Registro& r = El_Registro();
  TCriticalSectionLock lock(&r.seccion, true);
  TCampoRegistrado const* registrado = r.Busca(campo);
  // Records are never removed and their names never change, so the text outlives the lock.
  return registrado != nullptr ? registrado->nombre.c_str() : nullptr;
}

// Unlike `Register_Named_Field` this only searches: an unknown name gives -1 and creates nothing.
TEnumCampo Registered_Field_Id(char const* nombre) {
  Registro& r = El_Registro();
  TCriticalSectionLock lock(&r.seccion, true);
  for (int32_t i = 0; i < r.campos.Count(); ++i) {
    if (r.campos[i].nombre == nombre) return r.campos[i].campo;
  }
  return -1;
}

bool Registered_Field(TEnumCampo campo, TCampoRegistrado& registro) {
  Registro& r = El_Registro();
  TCriticalSectionLock lock(&r.seccion, true);
  TCampoRegistrado const* registrado = r.Busca(campo);
  if (registrado == nullptr) return false;
  // Hands out a copy, so the caller can read it after the lock is released. When the number is
  // unknown, `registro` is left as it was.
  registro = *registrado;
  return true;
}

void Anyade_Campos_Registrados(TCampos& campos, TTipoObjetoGPS propietario) {
  Registro& r = El_Registro();
  TCriticalSectionLock lock(&r.seccion, true);
  // The fields are added in the order in which they were registered.
  for (int32_t i = 0; i < r.campos.Count(); ++i) {
    if (r.campos[i].propietario == propietario) campos.Anyade(r.campos[i].campo);
  }
}

int32_t Num_Registered_Fields() {
  Registro& r = El_Registro();
  TCriticalSectionLock lock(&r.seccion, true);
  // Entries are only ever appended, so with a count of 3 the numbers in use are `kPrimerCampo` to
  // `kPrimerCampo` + 2, and the count never falls.
  return r.campos.Count();
}

TEnumUnidades Unidad_Campo(TEnumCampo campo) {
  // These two fields depart from the default unit of their magnitude, 6 for field 313 and 15 for
  // field 828, so they must be tested before the general rule.
  if (campo == 313) return 0;
  if (campo == 828) return 101;
  // An unknown field has magnitude 0 and so gets the default unit of that magnitude.
  return Unidades_Engine().Unidad_Por_Defecto(Magnitud_Campo(campo));
}

char const* Str_Unidad_Campo(TEnumCampo campo) { return Unidades_Engine().Nombre_Unidad(Unidad_Campo(campo), false); }

// Renews the display names made from a reference. Call it once the new language is in place, since
// the texts are fetched right here.
void Retranslate_Registered_Fields() {
  Registro& r = El_Registro();
  TCriticalSectionLock lock(&r.seccion, true);
  for (int32_t i = 0; i < r.campos.Count(); ++i) {
    TCampoRegistrado& c = r.campos[i];
    // An empty reference means that the name was given as plain text, which does not depend on the
    // language.
    if (c.referencia_display.IsEmpty()) continue;
    // Starts again from the reference because the current name holds the old language's text and
    // no longer the identifier to replace.
    c.nombre_display = c.referencia_display;
    TIdiomaDefGPS::Global().Sustituye_Id_Idioma(c.nombre_display);
  }
}

// Writes the prefix, then name, display name and magnitude separated by ",", for example
// "Wpt:Depth,Depth,2" after the prefix. `Read_Field_Declaration` relies on this order. The
// registered name needs no replacing of ",", because registration refuses names that hold one.
void Write_Field_Declaration(TEnumCampo campo, DString& linea) {
  linea = kPrefijoDeclaracionCampo;
  char const* nombre = Registered_Field_Name(campo);
  if (nombre != nullptr) linea += nombre;
  linea += ",";
  DString display;
  // Variant 0 writes only the first form of a name such as "A|B|C". For a field with a reference
  // this is the text in the present language, not the reference itself.
  Nombre_Campo(campo, display, 0);
  // The line is split at ",": a display name may not hold one.
  display.Sustituye(',', ' ');
  linea += display;
  linea += ",";
  linea.strcatnum(Magnitud_Campo(campo));
}

// Registers the field that a line declares and returns its number, or -1 when the prefix is
// missing or there are too few parts. Reading the same line twice gives the same number, as
// registration finds the name again.
TEnumCampo Read_Field_Declaration(DString const& linea) {
  int32_t const largo = CDString(kPrefijoDeclaracionCampo).strlen();
  if (linea.strlen() < largo || linea.strncmp(kPrefijoDeclaracionCampo, largo) != 0) return -1;
  Vector<DString> partes(0, 4);
  CDString(linea.c_str() + largo).Separa_En_Palabras(",", partes, -1, false, -1);
  // Name, display name and magnitude are all required; further parts are ignored.
  if (partes.Count() < 3) return -1;
  // The magnitude comes from text, so it is limited to the known range first. The generic owner
  // applies only when the name has none of the recognised prefixes.
  return Register_Named_Field(partes[0].c_str(), partes[1].c_str(), Magnitud_Conocida(partes[2].atoi()),
                              TipoObj_Generico);
}

namespace {

// Links a sensor code to a field in both directions. Reading accepts all codes, writing uses only
// the preferred one.
struct CodigoSensor {
  char const* codigo;
  TEnumCampo campo;
  // The code written for the field (one per field).
  bool preferido;
};

// Several codes may lead to one field: "IAS" and "TAS" both read as 4, but 4 is written as "IAS",
// so a "TAS" does not survive a round trip. A field whose rows are all marked false could be read
// but would be written as "XXX".
constexpr CodigoSensor kCodigosSensor[] = {
    {"VAR", 10, true}, {"IAS", 4, true},  {"TAS", 4, false}, {"HDM", 16, false}, {"HDT", 16, true},
    {"GSP", 3, true},  {"SIV", 13, false}, {"SIU", 13, true}, {"WDI", 9, true},  {"WVE", 8, true},
    {"TMP", 11, true}, {"ACX", 50, true}, {"ACY", 51, true}, {"ACZ", 52, true}, {"PUL", 56, true},
    {"DST", 14, true}, {"RPM", 94, true},
};

}  // namespace

TEnumCampo Sensor_Code_To_Field(DString const& codigo) {
  // Preferred or not, a matching row counts; the codes are unique, so the order of the rows does
  // not matter here.
  for (CodigoSensor const& c : kCodigosSensor) {
    if (codigo == c.codigo) return c.campo;
  }
  return -1;
}

void Field_To_Sensor_Code(TEnumCampo campo, DString& codigo) {
  for (CodigoSensor const& c : kCodigosSensor) {
    if (c.preferido && c.campo == campo) {
      codigo = c.codigo;
      return;
    }
  }
  // No row of the table has this code, so reading it back gives -1, no field.
  codigo = "XXX";
}

// Accepts 0 to 42 and turns anything else into 0: 42 stays, 43 and -1 become 0.
// `Register_Named_Field` stores the magnitude as it gets it, so a value from outside has to pass
// through here first.
TEnumTipoMagnitudes Magnitud_Conocida(TEnumTipoMagnitudes magnitud) {
  return magnitud >= 0 && magnitud <= kMaxMagnitud ? magnitud : 0;
}
