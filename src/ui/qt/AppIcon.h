#pragma once

#include <QByteArray>
#include <QImage>

class QPainter;
class QRectF;

namespace tovaro {

// The application's icon: the popover's live picture of a connected remote (an indigo tile with
// the remote on it), drawn at any size. The desktop entry, the icon theme and the windows use it.
void paintAppIcon(QPainter& painter, const QRectF& box);
// A square picture of `size` pixels on a transparent background.
QImage renderAppIcon(int size);
// The same picture as an SVG document, for the scalable slot of the icon theme.
QByteArray appIconSvg();

} // namespace tovaro
