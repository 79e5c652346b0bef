#pragma once

#include <QString>

#include <functional>

namespace tovaro {

class VeltaGlassButton;

// Makes a button that destroys something ask first: the first click turns its title into the
// question, a second click within `windowMs` does it, and otherwise the button goes back to what
// it said. No dialog takes the keyboard away from the window.
void requireConfirmation(
    VeltaGlassButton* button, const QString& question, std::function<void()> onConfirmed, int windowMs = 4000);

} // namespace tovaro
