#pragma once

// The one include that differs between the platform and the builds here: the platform's SDK
// where it exists, our own declarations with the same names and values elsewhere.
#if defined(__APPLE__)
#include <CoreAudio/AudioServerPlugIn.h>
#else
#include "macos/driver/host/AudioServerPlugIn.h"
#endif
