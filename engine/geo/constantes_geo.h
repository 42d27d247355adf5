#pragma once

// The angle constants every coordinate formula shares, with the digits the stored results were made
// with.
inline constexpr double kGradARad = 0.017453292519943295;
inline constexpr double kRadAGrad = 57.29577951308232;
inline constexpr double kPi = 3.14159265358979323846;
