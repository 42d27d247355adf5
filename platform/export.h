#pragma once

// Marks what the engine and the application may call in QuorvPlatform; everything else is hidden.
#define PLATFORM_API __attribute__((visibility("default")))
