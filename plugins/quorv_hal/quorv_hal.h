#pragma once

// The C interface of the hardware-abstraction library "QuorvHAL.so" as the engine calls it. Every
// entry is exported under its own name; the entries the engine never calls take no arguments and
// answer 0.

#ifdef __cplusplus
extern "C" {
#endif

// Non-zero when the library is ready.
typedef int (*QuorvHAL_Init_Fn)(void);
// Writes the library's version, zero-terminated, into `buffer` of `size` bytes; non-zero when written.
typedef int (*QuorvHAL_Version_Fn)(char* buffer, int size);
typedef void (*QuorvHAL_Void_Fn)(void);
// Non-zero for true.
typedef int (*QuorvHAL_Bool_Fn)(void);
// Brightness in percent; -1 when the device has no value.
typedef int (*QuorvHAL_GetBrightness_Fn)(void);
typedef void (*QuorvHAL_SetInt_Fn)(int value);
// Non-zero when a value was delivered into `value`.
typedef int (*QuorvHAL_Sensor_Fn)(int* value);
// Writes at most 31 characters and the terminating zero into `buffer` (32 bytes); non-zero when done.
typedef int (*QuorvHAL_GetOSVersion_Fn)(char* buffer);
// Writes the device's machine identifier, zero-terminated, into `buffer` of `size` bytes; non-zero
// when written.
typedef int (*QuorvHAL_GetMachineID_Fn)(char* buffer, int size);
// Any entry the engine never calls.
typedef int (*QuorvHAL_Unused_Fn)(void);

#ifdef __cplusplus
}
#endif
