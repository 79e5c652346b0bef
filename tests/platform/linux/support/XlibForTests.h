#pragma once

// Xlib for tests: its Bool and None macros clash with names in GoogleTest, so this header comes
// after GoogleTest's and takes them away again (code here uses int and 0L instead).
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#undef Bool
#undef None
