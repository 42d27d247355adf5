/* The interface between the engine and its format plug-ins: the records that cross the library boundary
 * and the entry points a plug-in exports, with plain C names and default visibility.
 *
 * Every record starts with its size word, which holds the record's size in this build; the fields follow
 * in their fixed order, each address a pointer-sized field and each integer an int32_t, in the platform's
 * natural C layout. Callback records and monitor objects live for one call: a plug-in must not keep
 * their addresses. */
#ifndef QUORV_PLUGIN_H
#define QUORV_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The interface version QuorvPlugIn_Version answers. */
#define QUORV_PLUGIN_INTERFACE_VERSION 4

/* The size of the location text buffer of QuorvPlugIn_GetLocalizacion. */
#define QUORV_PLUGIN_LOCATION_BUFFER 1000
/* The size of the zone request's answer path, terminator included. */
#define QUORV_PLUGIN_PATH_SIZE 4096

/* Declared file kinds (the declaration code modulo 1000). */
#define QUORV_PLUGIN_KIND_RASTER 1
#define QUORV_PLUGIN_KIND_CALIBRATION 2
#define QUORV_PLUGIN_KIND_RELIEF 3
#define QUORV_PLUGIN_KIND_VECTOR_MAP 6
#define QUORV_PLUGIN_KIND_TRACK 8
#define QUORV_PLUGIN_KIND_WAYPOINTS 9
#define QUORV_PLUGIN_KIND_GPS_PROTOCOL 10
#define QUORV_PLUGIN_KIND_MAP_FILE 11
#define QUORV_PLUGIN_KIND_ELEVATION 12

/* Answers of QuorvPlugIn_Abre_Zona. */
#define QUORV_PLUGIN_ZONE_DONE 1
#define QUORV_PLUGIN_ZONE_EMPTY 2

/* How a plug-in hands back a text: it calls `set` with the record's address and a NUL-terminated text,
 * which replaces the receiving string; the last text wins. */
typedef struct TPlugInStringCallback TPlugInStringCallback;
struct TPlugInStringCallback {
  void (*set)(TPlugInStringCallback* record, char const* text);
  void* receiving_string;
  void* engine_string;
};

/* The progress monitor of a long call: an object whose first field is a table of four functions, each
 * taking the object first, then the host monitor the object carries (`host`, passed back as it is). */
typedef struct TMonitorProcessPlugIn TMonitorProcessPlugIn;
typedef struct TMonitorProcessPlugInTable {
  void (*start)(TMonitorProcessPlugIn* self, void* host, int32_t total_steps);
  /* 0 when the user asked to stop. */
  int32_t (*increment)(TMonitorProcessPlugIn* self, void* host, int32_t steps);
  void (*reserved)(TMonitorProcessPlugIn* self, void* host);
  /* Nonzero when the user asked to stop. */
  int32_t (*stop_requested)(TMonitorProcessPlugIn* self, void* host);
} TMonitorProcessPlugInTable;
struct TMonitorProcessPlugIn {
  TMonitorProcessPlugInTable const* table;
  void* host;
};

/* One open raster. The engine fills the size, the plug-in index, the option callback (during
 * QuorvPlugIn_Abre_Raster only), the location integer (during QuorvPlugIn_GetLocalizacion only), the
 * download service (a TPlugInDownloadService, or null), the plug-in list, the host callback and the
 * user value; the plug-in fills the width, the height, the
 * fits-in-memory flag and the bits per pixel, and may send option lines ("key=value", separated by
 * "\r\n") through the option callback. */
typedef struct TPlugInRasterHandle TPlugInRasterHandle;
typedef int32_t (*TPlugInHostCallback)(TPlugInRasterHandle* handle, int32_t a, int32_t b);
struct TPlugInRasterHandle {
  int32_t size;
  int32_t reserved;
  int32_t width;
  int32_t height;
  /* Nonzero: the whole raster fits in memory and may be read as one zone. */
  int32_t fits_in_memory;
  /* The serving plug-in's index in the engine's list; -1 while closed. */
  int32_t plugin_index;
  int32_t bits_per_pixel;
  TPlugInStringCallback* option_callback;
  int32_t* location_value;
  void* download_object;
  void* plugin_list;
  TPlugInHostCallback host_callback;
  intptr_t user_value;
};

/* One download a plug-in asks of the engine through the raster handle's download service. The plug-in
 * fills the mode, the URL, the progress object (the monitor object of the call it is serving, or null)
 * and either the file name (file mode) or the buffer and its size (memory mode); the engine fills the
 * out fields, each cut to fit and terminated. A file lands only inside the plug-in's temporary folder;
 * a memory answer is text, cut to buffer_size - 1 characters and terminated. */
#define QUORV_PLUGIN_FETCH_TEXT_SIZE 100
#define QUORV_PLUGIN_FETCH_ERROR_SIZE 90
typedef struct TPlugInFetchRequest TPlugInFetchRequest;
struct TPlugInFetchRequest {
  /* Nonzero: download to the file; 0: into the buffer. */
  uint8_t to_file;
  char const* url;
  TMonitorProcessPlugIn* progress;
  char const* file_name;
  char* buffer;
  int32_t buffer_size;
  int32_t reserved;
  /* Out, file mode: the answer's content type and the file name the server announced. */
  char content_type[QUORV_PLUGIN_FETCH_TEXT_SIZE];
  char server_file_name[QUORV_PLUGIN_FETCH_TEXT_SIZE];
  /* Out on failure: why. */
  char error[QUORV_PLUGIN_FETCH_ERROR_SIZE];
};

/* The download service of an open raster (the handle's `download_object`, from before
 * QuorvPlugIn_Abre_Raster until the raster is closed): the plug-in calls `fetch` with `context` and its
 * request, on any thread; nonzero means downloaded. Fetches through one service run one at a time.
 * `client` is the engine's own and is not for the plug-in to use. */
typedef struct TPlugInDownloadService TPlugInDownloadService;
typedef int32_t (*TPlugInFetchFunction)(void* context, TPlugInFetchRequest* request);
struct TPlugInDownloadService {
  int32_t size;
  TPlugInFetchFunction fetch;
  void* context;
  void* client;
};

/* One zone read. The plug-in either sets width, height, bits and (up to 8 bits) the palette and calls
 * `create` with the record, then writes the pixels into `pixels` (rows of `row_bytes`, top row first
 * for a negative height), or writes an image file inside its temporary folder and puts its path into
 * `answer_path`. */
typedef struct TPlugInZoneRequest TPlugInZoneRequest;
struct TPlugInZoneRequest {
  int32_t size;
  void* target;
  /* Nonzero when the bitmap was made; `pixels` is null otherwise. */
  int32_t (*create)(TPlugInZoneRequest* request);
  int32_t width;
  /* 0 at the call. With an answer file, -1 turns the image read from it to top-down rows. */
  int32_t height;
  int32_t bits_per_pixel;
  /* 0 at the call; 565 after `create` for 16 bits. */
  int32_t pixel_format;
  /* 0x00RRGGBB entries, as many as the depth holds; null for a grey ramp. */
  uint32_t const* palette;
  void* pixels;
  /* -1 at the call; the plug-in may store the zone's resolution. */
  float resolution;
  int32_t row_bytes;
  char answer_path[QUORV_PLUGIN_PATH_SIZE];
};

/* One waypoint as a plug-in hands it to the reception record's `add`: `size` is sizeof the record,
 * the position in WGS 84 degrees, the altitude (-9999 unknown) and the texts, owned by the plug-in
 * for the call (null reads as empty). */
typedef struct TPlugInWaypoint TPlugInWaypoint;
struct TPlugInWaypoint {
  int32_t size;
  double longitude;
  double latitude;
  double altitude;
  char const* name;
  char const* description;
  char const* symbol;
  void* reserved[2];
};

/* The waypoint reception record of QuorvPlugIn_Read_Data and QuorvPlugIn_Read_Wpts2: the plug-in calls
 * `add` with the record and its waypoint data once per waypoint; a nonzero answer means accepted. */
typedef struct TPlugInWaypointReception TPlugInWaypointReception;
struct TPlugInWaypointReception {
  int32_t size;
  void* list;
  int32_t (*add)(TPlugInWaypointReception* record, TPlugInWaypoint const* waypoint);
  int32_t reserved1;
  int32_t reserved2;
};

/* Entry points. Integers answer nonzero for success unless stated otherwise; file names are system
 * paths ("/" and UTF-8) or "rmap:<address>,<size>.<ext>" for a memory block the engine registered for
 * the call. */
typedef int32_t (*QuorvPlugIn_Version_t)(void);
typedef char const* (*QuorvPlugIn_VersionStr_t)(void);
typedef int32_t (*QuorvPlugIn_VersionPriv_t)(void);
typedef int32_t (*QuorvPlugIn_SetTempFolder_t)(char const* folder);
typedef int32_t (*QuorvPlugIn_Init_t)(int32_t* value);
typedef int32_t (*QuorvPlugIn_Close_t)(void);
/* Groups of three "|"-separated words: code, description, extension. */
typedef char const* (*QuorvPlugIn_GetTipoArchivos_t)(void);
typedef int32_t (*QuorvPlugIn_Abre_Raster_t)(char const* name, TPlugInRasterHandle* handle,
                                             TPlugInStringCallback* error);
/* Pixels from left to right and top to bottom, right and bottom excluded, sampled to *width x *height. */
typedef int32_t (*QuorvPlugIn_Abre_Zona_t)(TPlugInRasterHandle* handle, int32_t left, int32_t right, int32_t top,
                                           int32_t bottom, int32_t* width, int32_t* height,
                                           TPlugInZoneRequest* request, TPlugInStringCallback* error,
                                           TMonitorProcessPlugIn* monitor);
typedef int32_t (*QuorvPlugIn_Cierra_Raster_t)(TPlugInRasterHandle* handle);
typedef int32_t (*QuorvPlugIn_GetLocalizacion_t)(TPlugInRasterHandle* handle, double longitude, double latitude,
                                                 int32_t a, int32_t b, char* buffer, int32_t buffer_size,
                                                 TPlugInStringCallback* error);
typedef int32_t (*QuorvPlugIn_Lee_Calibracion_t)(char const* name, TPlugInStringCallback* text,
                                                 TPlugInStringCallback* error);
typedef int32_t (*QuorvPlugIn_Read_Data_t)(char const* name, TPlugInWaypointReception* reception,
                                           TPlugInStringCallback* error);
typedef int32_t (*QuorvPlugIn_Read_Wpts_t)(char const* name, TPlugInStringCallback* text,
                                           TPlugInStringCallback* error);
/* ---- The GPS link ---- */

/* The longest text the engine reads from a GPS record, terminator excluded; a longer one is cut. */
#define QUORV_PLUGIN_GPS_TEXT_BOUND 1024

/* Transfer kinds. */
#define QUORV_PLUGIN_GPS_TRACKS 1
#define QUORV_PLUGIN_GPS_WAYPOINTS 2
#define QUORV_PLUGIN_GPS_ROUTES 3

/* Item kinds, the second argument of the transfer's item callback. */
#define QUORV_PLUGIN_GPS_ITEM_TRACK_POINT 1
#define QUORV_PLUGIN_GPS_ITEM_WAYPOINT 2
#define QUORV_PLUGIN_GPS_ITEM_ROUTE_POINT 3
#define QUORV_PLUGIN_GPS_ITEM_TRACK 4

/* Answers of QuorvPlugIn_GPS_GetRealTimeData. */
#define QUORV_PLUGIN_GPS_REALTIME_FAILED 0
#define QUORV_PLUGIN_GPS_REALTIME_SENTENCE 1
#define QUORV_PLUGIN_GPS_REALTIME_NOTHING_YET 2

/* What a protocol can do, filled by QuorvPlugIn_GPS_GetProtocolData. The engine zeroes the record and
 * sets the size; each flag is nonzero for yes. The texts stay the plug-in's: the engine copies them
 * during the call's return. */
typedef struct TPlugInGPSCapabilities TPlugInGPSCapabilities;
struct TPlugInGPSCapabilities {
  int32_t size;
  uint8_t opens_serial_port;
  uint8_t can_identify;
  uint8_t downloads_tracks;
  uint8_t reserved1;
  uint8_t downloads_waypoints;
  /* Not taken: the engine sends no tracks to a plug-in. */
  uint8_t uploads_tracks;
  uint8_t reserved2;
  uint8_t uploads_waypoints;
  uint8_t deletes_tracks;
  uint8_t reserved3[2];
  uint8_t real_time;
  /* Decimal speeds separated by ","; null or empty: none offered. */
  char const* speeds;
  int32_t default_speed;
  /* Shown with the speeds. */
  char const* speeds_text;
};

/* One session with a device, made by the engine for QuorvPlugIn_GPS_Open and valid until
 * QuorvPlugIn_GPS_Close. The port functions run on the calling thread and never throw: `write`
 * answers nonzero when every byte went out, `read` the number of bytes it put into the buffer (0 when
 * none came within the time-out, negative on failure). */
typedef struct TPlugInGPSConnection TPlugInGPSConnection;
typedef int32_t (*TPlugInGPSWrite)(TPlugInGPSConnection* connection, uint8_t const* bytes, int32_t length);
typedef int32_t (*TPlugInGPSRead)(TPlugInGPSConnection* connection, int32_t timeout_ms, uint8_t* buffer,
                                  int32_t maximum);
struct TPlugInGPSConnection {
  int32_t size;
  int32_t reserved;
  /* The engine's port; opaque to the plug-in. */
  void* port;
  int32_t port_id;
  int32_t speed;
  TPlugInGPSWrite write;
  TPlugInGPSRead read;
};

/* One transfer: the plug-in calls `item` with `user`, an item kind and the item record once per item;
 * a zero answer means the engine wants no more (or refused that record). */
typedef int32_t (*TPlugInGPSItemCallback)(void* user, int32_t item_kind, void const* item);
typedef struct TPlugInGPSTransfer TPlugInGPSTransfer;
struct TPlugInGPSTransfer {
  int32_t size;
  void* user;
  TPlugInGPSItemCallback item;
  int32_t reserved;
  int32_t kind;
};

/* A track point (item kind 1), and the zeroed point of QuorvPlugIn_GPS_Save_Data_NewPoint. Degrees in
 * WGS 84, metres; `altitude` -999 or below means unknown, and `altitude2` is taken instead; `time` in
 * seconds since 1970-01-01 UTC. */
typedef struct TPlugInGPSTrackPoint TPlugInGPSTrackPoint;
struct TPlugInGPSTrackPoint {
  int32_t size;
  double longitude;
  double latitude;
  double altitude;
  double altitude2;
  double time;
  int32_t reserved[6];
};

/* A track the device holds (item kind 4): the plug-in's number for it, its start in seconds since
 * 1970-01-01 UTC and its duration in seconds (0 unknown). */
typedef struct TPlugInGPSTrack TPlugInGPSTrack;
struct TPlugInGPSTrack {
  int32_t size;
  int32_t number;
  double start_time;
  double duration;
};

/* The GPS entries. A waypoint item (kind 2) is a TPlugInWaypoint. `item` of Download_Data is the number
 * of the chosen track (-1: none chosen, 0 for waypoints and routes); Delete_Data's -1 means all. */
typedef int32_t (*QuorvPlugIn_GPS_GetProtocolData_t)(char const* protocol, TPlugInGPSCapabilities* capabilities);
typedef int32_t (*QuorvPlugIn_GPS_Open_t)(char const* protocol, TPlugInGPSConnection* connection,
                                          TPlugInStringCallback* error);
typedef int32_t (*QuorvPlugIn_GPS_Close_t)(TPlugInGPSConnection* connection);
/* The text: lines "key=value" (version, SN, user). */
typedef int32_t (*QuorvPlugIn_GPS_GetVersion_t)(TPlugInGPSConnection* connection, TPlugInStringCallback* text,
                                                TPlugInStringCallback* error);
typedef int32_t (*QuorvPlugIn_GPS_GetTrackList_t)(TPlugInGPSConnection* connection, TPlugInGPSTransfer* transfer,
                                                  TMonitorProcessPlugIn* monitor, TPlugInStringCallback* error);
typedef int32_t (*QuorvPlugIn_GPS_Download_Data_t)(TPlugInGPSConnection* connection, int32_t item,
                                                   TPlugInGPSTransfer* transfer, TMonitorProcessPlugIn* monitor,
                                                   TPlugInStringCallback* error);
typedef int32_t (*QuorvPlugIn_GPS_Save_Data_Open_t)(TPlugInGPSConnection* connection, char const* name,
                                                    TPlugInGPSTransfer* transfer, TPlugInStringCallback* error);
typedef int32_t (*QuorvPlugIn_GPS_Save_Data_NewPoint_t)(TPlugInGPSConnection* connection,
                                                        TPlugInGPSTransfer* transfer,
                                                        TPlugInGPSTrackPoint const* track_point,
                                                        TPlugInWaypoint const* waypoint,
                                                        TPlugInStringCallback* error);
typedef int32_t (*QuorvPlugIn_GPS_Save_Data_Close_t)(TPlugInGPSConnection* connection, TPlugInGPSTransfer* transfer);
typedef int32_t (*QuorvPlugIn_GPS_Delete_Data_t)(TPlugInGPSConnection* connection, int32_t item,
                                                 TPlugInGPSTransfer* transfer, TPlugInStringCallback* error);
/* 1 with one NMEA 0183 sentence in `data`, 2 when nothing came yet, 0 on failure. */
typedef int32_t (*QuorvPlugIn_GPS_GetRealTimeData_t)(TPlugInGPSConnection* connection, TPlugInStringCallback* data,
                                                     int32_t a, TPlugInStringCallback* error);

#if defined(__GNUC__)
#define QUORV_PLUGIN_EXPORT __attribute__((visibility("default")))
#else
#define QUORV_PLUGIN_EXPORT
#endif

#ifdef __cplusplus
}  /* extern "C" */

#include <cstddef>
static_assert(sizeof(int32_t) == 4);
static_assert(offsetof(TPlugInStringCallback, set) == 0);
static_assert(offsetof(TPlugInStringCallback, receiving_string) == sizeof(void*));
static_assert(sizeof(TPlugInStringCallback) == 3 * sizeof(void*));
static_assert(offsetof(TMonitorProcessPlugIn, host) == sizeof(void*));
static_assert(offsetof(TPlugInRasterHandle, width) == 8);
static_assert(offsetof(TPlugInRasterHandle, plugin_index) == 20);
static_assert(offsetof(TPlugInRasterHandle, bits_per_pixel) == 24);
static_assert(offsetof(TPlugInRasterHandle, option_callback) % sizeof(void*) == 0);
static_assert(sizeof(void*) != 8 || sizeof(TPlugInRasterHandle) == 80);
static_assert(offsetof(TPlugInZoneRequest, target) == sizeof(void*));
static_assert(sizeof(void*) != 8 || offsetof(TPlugInZoneRequest, answer_path) == 64);
static_assert(sizeof(void*) != 8 || sizeof(TPlugInZoneRequest) == 4160);
static_assert(sizeof(void*) != 8 || sizeof(TPlugInWaypointReception) == 32);
static_assert(offsetof(TPlugInFetchRequest, url) == sizeof(void*));
static_assert(sizeof(void*) != 8 || offsetof(TPlugInFetchRequest, content_type) == 48);
static_assert(sizeof(void*) != 8 || sizeof(TPlugInFetchRequest) == 344);
static_assert(offsetof(TPlugInDownloadService, fetch) == sizeof(void*));
static_assert(sizeof(TPlugInDownloadService) == 4 * sizeof(void*));
static_assert(sizeof(void*) != 8 || offsetof(TPlugInWaypoint, longitude) == 8);
static_assert(sizeof(void*) != 8 || offsetof(TPlugInWaypoint, name) == 32);
static_assert(offsetof(TPlugInGPSCapabilities, opens_serial_port) == 4);
static_assert(offsetof(TPlugInGPSCapabilities, downloads_waypoints) == 8);
static_assert(offsetof(TPlugInGPSCapabilities, uploads_waypoints) == 11);
static_assert(offsetof(TPlugInGPSCapabilities, deletes_tracks) == 12);
static_assert(offsetof(TPlugInGPSCapabilities, real_time) == 15);
static_assert(offsetof(TPlugInGPSCapabilities, speeds) == 16);
static_assert(offsetof(TPlugInGPSCapabilities, default_speed) == 16 + sizeof(void*));
static_assert(sizeof(void*) != 8 || sizeof(TPlugInGPSCapabilities) == 40);
static_assert(offsetof(TPlugInGPSConnection, port) == 8);
static_assert(offsetof(TPlugInGPSConnection, port_id) == 8 + sizeof(void*));
static_assert(offsetof(TPlugInGPSConnection, speed) == 12 + sizeof(void*));
static_assert(offsetof(TPlugInGPSConnection, write) == 16 + sizeof(void*));
static_assert(sizeof(void*) != 8 || sizeof(TPlugInGPSConnection) == 40);
static_assert(offsetof(TPlugInGPSTransfer, user) == sizeof(void*));
static_assert(offsetof(TPlugInGPSTransfer, item) == 2 * sizeof(void*));
static_assert(offsetof(TPlugInGPSTransfer, reserved) == 3 * sizeof(void*));
static_assert(offsetof(TPlugInGPSTransfer, kind) == 3 * sizeof(void*) + 4);
static_assert(sizeof(void*) != 8 || sizeof(TPlugInGPSTransfer) == 32);
static_assert(sizeof(void*) != 8 || offsetof(TPlugInGPSTrackPoint, longitude) == 8);
static_assert(sizeof(void*) != 8 || offsetof(TPlugInGPSTrackPoint, time) == 40);
static_assert(sizeof(void*) != 8 || sizeof(TPlugInGPSTrackPoint) == 72);
static_assert(sizeof(void*) != 8 || offsetof(TPlugInGPSTrack, start_time) == 8);
static_assert(sizeof(void*) != 8 || sizeof(TPlugInGPSTrack) == 24);
#endif

#endif /* QUORV_PLUGIN_H */
