/*
 * Builds a table of named vector glyphs on a 24-point grid and draws them scaled into any box.
 * Each glyph has a fill path and a stroke path. buildGlyphs composes every glyph from small path
 * helpers, and glyphs() holds the result in a function-local static built on first use. Lookups
 * take a string_view through a transparent comparator. paintVeltaSymbol draws a placeholder for
 * unknown names, and the pixmap and icon functions render through it at given device pixel ratios.
 */
#include "ui/kit/VeltaSymbols.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>

namespace tovaro {

namespace {

using Glyphs = std::map<std::string, VeltaGlyph, std::less<>>;

// --- Small path builders on the 24-point grid ------------------------------------------------

void circle(QPainterPath& path, double cx, double cy, double r)
{
    // Each circle is its own closed subpath, so circles added to a fill path stay separate dots.
    path.addEllipse(QPointF(cx, cy), r, r);
}

void line(QPainterPath& path, double x1, double y1, double x2, double y2)
{
    // Starting with moveTo keeps each line a separate subpath, so strokes from other helpers are
    // not joined to it.
    path.moveTo(x1, y1);
    path.lineTo(x2, y2);
}

void polyline(QPainterPath& path, std::initializer_list<QPointF> points, bool close = false)
{
    // The list must hold at least one point, because the first one is dereferenced without a
    // check.
    auto it = points.begin();
    path.moveTo(*it);
    for (++it; it != points.end(); ++it) path.lineTo(*it);
    // Closing adds the segment back to the first point; filled triangles and arrows rely on it.
    if (close) path.closeSubpath();
}

void roundRect(QPainterPath& path, double x, double y, double w, double h, double r)
{
    path.addRoundedRect(QRectF(x, y, w, h), r, r);
}

// An arc of a circle, angles in degrees counter-clockwise from 3 o'clock (Qt's convention).
void arc(QPainterPath& path, double cx, double cy, double r, double start, double sweep)
{
    QRectF box(cx - r, cy - r, 2 * r, 2 * r);
    // arcMoveTo starts a new subpath at the arc's start. Without it, arcTo would draw a straight
    // line from the previous current point.
    path.arcMoveTo(box, start);
    path.arcTo(box, start, sweep);
}

// A stroked outline turned into a fillable area, for cut-outs from filled shapes.
QPainterPath outlineOf(const QPainterPath& path, double width)
{
    // Round caps and joins match the pen paintVeltaSymbol strokes with, so a cut-out follows the
    // line as it appears.
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

// Shrinks a glyph drawn for the full grid so it fits inside a ring (the ".circle" variants).
QPainterPath inset(const QPainterPath& path, double factor)
{
    // The point transform applies in reverse call order: shift the grid centre to the origin,
    // scale, shift back. Example, factor 0.62: (6, 9) → (−6, −3) → (−3.72, −1.86) → (8.28, 10.14).
    QTransform transform;
    transform.translate(12, 12);
    transform.scale(factor, factor);
    transform.translate(-12, -12);
    return transform.map(path);
}

QPainterPath chevron(char direction)
{
    QPainterPath path;
    switch (direction) {
    case 'u':
        polyline(path, {{6, 15}, {12, 9}, {18, 15}});
        break;
    case 'd':
        polyline(path, {{6, 9}, {12, 15}, {18, 9}});
        break;
    case 'l':
        polyline(path, {{15, 6}, {9, 12}, {15, 18}});
        break;
    default:
        polyline(path, {{9, 6}, {15, 12}, {9, 18}});
        break;
    }
    return path;
}

VeltaGlyph ringed(const QPainterPath& inner, double factor = 0.62)
{
    VeltaGlyph glyph;
    // The ring is stroked at radius 9.5 around the grid centre, with the inner shape scaled about
    // the same centre to sit inside it.
    circle(glyph.stroke, 12, 12, 9.5);
    glyph.stroke.addPath(inset(inner, factor));
    return glyph;
}

QPainterPath speakerBody()
{
    QPainterPath path;
    // A closed outline of the speaker, used as a fill by every speaker glyph.
    polyline(path, {{3, 9}, {7, 9}, {12, 5}, {12, 19}, {7, 15}, {3, 15}}, true);
    return path;
}

QPainterPath powerSign()
{
    QPainterPath path;
    // The arc starts at 125° and sweeps 290° to 415°, which is 55°. That leaves a 70° gap centred
    // on 90°, the top, where the vertical bar goes.
    arc(path, 12, 13, 7.5, 125, 290);
    line(path, 12, 3, 12, 11.5);
    return path;
}

QPainterPath houseOutline()
{
    QPainterPath path;
    // The roof and the walls are separate open polylines, so the walls' ends stay square rather
    // than closing into a box.
    polyline(path, {{4, 11.5}, {12, 4.5}, {20, 11.5}});
    polyline(path, {{6.5, 10}, {6.5, 19.5}, {17.5, 19.5}, {17.5, 10}});
    return path;
}

QPainterPath uturnArrow()
{
    QPainterPath path;
    polyline(path, {{9.5, 5.5}, {5, 10}, {9.5, 14.5}});
    path.moveTo(5, 10);
    path.lineTo(14, 10);
    // The cubic swings out to x 19.5 and back, turning the shaft from y 10 down to y 19.
    path.cubicTo(19.5, 10, 19.5, 19, 14, 19);
    path.lineTo(9, 19);
    return path;
}

QPainterPath arrowUpForward()
{
    QPainterPath path;
    line(path, 6.5, 17.5, 17.5, 6.5);
    polyline(path, {{9, 6.5}, {17.5, 6.5}, {17.5, 15}});
    return path;
}

QPainterPath gear()
{
    QPainterPath path;
    constexpr int teeth = 8;
    const double outer = 10.2;
    const double inner = 7.6;
    // There are 32 points, one every 11.25°, starting at −95.625° (−90° is the top, since y points
    // down). Points 1 and 2 of each group of four sit on the outer radius, making 8 flat-topped
    // teeth.
    for (int i = 0; i < teeth * 4; ++i) {
        // Each tooth: rise, top, fall, valley, as four points around the circle.
        double angle = (i * 360.0 / (teeth * 4) - 90 - 360.0 / (teeth * 8)) * std::numbers::pi / 180.0;
        double radius = (i % 4 == 1 || i % 4 == 2) ? outer : inner;
        QPointF point(12 + radius * std::cos(angle), 12 + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    circle(path, 12, 12, 3.4);
    // With odd-even filling, the small inner circle becomes a hole in the gear.
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

QPainterPath trayBox()
{
    QPainterPath path;
    // The tray is open at the top between x 8.5 and 15.5, leaving a gap where the arrow passes.
    polyline(path, {{8.5, 10}, {5, 10}, {5, 20.5}, {19, 20.5}, {19, 10}, {15.5, 10}});
    return path;
}

QPainterPath document(double x, double y, double w, double h)
{
    QPainterPath path;
    roundRect(path, x, y, w, h, 2.2);
    return path;
}

Glyphs buildGlyphs()
{
    Glyphs g;

    // Each direction letter gives a plain chevron and a ringed one, with the chevron scaled to
    // 0.72.
    for (char d : std::string("udlr")) {
        std::string name = d == 'u' ? "up" : d == 'd' ? "down" : d == 'l' ? "left" : "right";
        g["chevron." + name].stroke = chevron(d);
        g["chevron." + name + ".circle"] = ringed(chevron(d), 0.72);
    }
    {
        // operator[] default-constructs an empty glyph under the name, and the reference is then
        // filled in place.
        auto& glyph = g["circle.inset.filled"];
        circle(glyph.stroke, 12, 12, 9.5);
        circle(glyph.fill, 12, 12, 5.2);
    }
    g["arrow.uturn.backward.circle"] = ringed(uturnArrow());
    g["house.circle"] = ringed(houseOutline());
    {
        auto& glyph = g["house.fill"];
        polyline(glyph.fill,
            {{12, 3.5}, {21, 11.5}, {18.5, 11.5}, {18.5, 20.5}, {14.5, 20.5}, {14.5, 15}, {9.5, 15}, {9.5, 20.5},
                {5.5, 20.5}, {5.5, 11.5}, {3, 11.5}},
            true);
    }
    {
        auto& plus = g["speaker.plus"];
        plus.fill = speakerBody();
        line(plus.stroke, 15.5, 12, 21.5, 12);
        line(plus.stroke, 18.5, 9, 18.5, 15);
        // References into a std::map stay valid while other keys are inserted, so plus and minus
        // remain usable.
        auto& minus = g["speaker.minus"];
        minus.fill = speakerBody();
        line(minus.stroke, 15.5, 12, 21.5, 12);
        auto& slash = g["speaker.slash"];
        // The body loses a band 4 wide along the diagonal. The thinner slash stroke drawn over it
        // then keeps a clear gap on each side.
        slash.fill = speakerBody().subtracted(outlineOf(
            [] {
                QPainterPath cut;
                line(cut, 3, 3, 21, 21);
                return cut;
            }(),
            4.0));
        line(slash.stroke, 3.5, 3.5, 20.5, 20.5);
        arc(slash.stroke, 13, 12, 5.5, -40, 80);
        // The same finished glyph is also stored under a second name.
        g["speaker.slash.fill"] = slash;
        auto& wave = g["speaker.wave.2"];
        wave.fill = speakerBody();
        // Two arcs from −45° to 45° are centred on 3 o'clock, so the waves face right.
        arc(wave.stroke, 12, 12, 4.5, -45, 90);
        arc(wave.stroke, 12, 12, 8, -45, 90);
    }
    {
        auto& glyph = g["play.rectangle"];
        roundRect(glyph.stroke, 2.5, 5, 19, 14, 3.5);
        polyline(glyph.fill, {{10, 8.8}, {15.5, 12}, {10, 15.2}}, true);
    }
    {
        auto& glyph = g["record.circle"];
        circle(glyph.stroke, 12, 12, 9);
        circle(glyph.fill, 12, 12, 5);
    }
    {
        auto& glyph = g["play.fill"];
        polyline(glyph.fill, {{7, 4}, {20, 12}, {7, 20}}, true);
    }
    {
        auto& glyph = g["film"];
        roundRect(glyph.stroke, 4.5, 3, 15, 18, 2);
        line(glyph.stroke, 8.5, 3, 8.5, 21);
        line(glyph.stroke, 15.5, 3, 15.5, 21);
        line(glyph.stroke, 8.5, 12, 15.5, 12);
        for (double y : {6.5, 12.0, 17.5}) {
            line(glyph.stroke, 4.5, y, 8.5, y);
            line(glyph.stroke, 15.5, y, 19.5, y);
        }
    }
    {
        auto& glyph = g["rectangle.on.rectangle"];
        roundRect(glyph.stroke, 7.5, 3.5, 13.5, 11, 2.5);
        polyline(glyph.stroke, {{4, 8.5}, {3, 8.5}, {3, 20.5}, {16.5, 20.5}, {16.5, 18.5}});
    }
    g["power"].stroke = powerSign();
    g["power.circle"] = ringed(powerSign(), 0.6);
    {
        QPainterPath capsule;
        roundRect(capsule, 8.75, 2.5, 6.5, 12, 3.25);
        QPainterPath stand;
        // Starting at 180° and sweeping 180° counter-clockwise passes 270°, the bottom, giving a
        // cradle under the capsule.
        arc(stand, 12, 10.5, 6.5, 180, 180);
        line(stand, 12, 17, 12, 21);
        line(stand, 8.5, 21, 15.5, 21);
        auto& mic = g["mic"];
        mic.stroke = capsule;
        mic.stroke.addPath(stand);
        auto& micFill = g["mic.fill"];
        micFill.fill = capsule;
        // The filled variant fills only the capsule and keeps the stand as strokes.
        micFill.stroke = stand;
    }
    {
        auto& glyph = g["antenna.radiowaves.left.and.right"];
        circle(glyph.fill, 12, 12, 2.2);
        // Two arcs on each side, at radii 5.5 and 9.5, face left (around 180°) and right (around
        // 0°).
        arc(glyph.stroke, 12, 12, 5.5, 135, 90);
        arc(glyph.stroke, 12, 12, 9.5, 140, 80);
        arc(glyph.stroke, 12, 12, 5.5, -45, 90);
        arc(glyph.stroke, 12, 12, 9.5, -40, 80);
    }
    {
        auto& glyph = g["appletvremote.gen3"];
        roundRect(glyph.stroke, 7.5, 1.5, 9, 21, 4.5);
        circle(glyph.stroke, 12, 7, 2.6);
        circle(glyph.fill, 10, 13.5, 1.1);
        circle(glyph.fill, 14, 13.5, 1.1);
        circle(glyph.fill, 10, 17.5, 1.1);
        circle(glyph.fill, 14, 17.5, 1.1);
    }
    {
        auto& glyph = g["arrow.clockwise"];
        // A negative sweep runs clockwise. It goes from 80°, near the top at about (13.3, 5.1)
        // where the arrowhead sits, round to 140°, leaving a 60° gap at the top.
        arc(glyph.stroke, 12, 12.5, 7.5, 80, -300);
        polyline(glyph.stroke, {{10.5, 1.8}, {14, 5}, {10.5, 8.2}});
    }
    {
        auto& glyph = g["arrow.left"];
        line(glyph.stroke, 4.5, 12, 19.5, 12);
        polyline(glyph.stroke, {{10.5, 6}, {4.5, 12}, {10.5, 18}});
    }
    g["arrow.up.forward"].stroke = arrowUpForward();
    {
        auto& glyph = g["arrow.up.forward.square"];
        roundRect(glyph.stroke, 3, 3, 18, 18, 4);
        // The arrow is shrunk to 0.6 about the centre to fit inside the square.
        glyph.stroke.addPath(inset(arrowUpForward(), 0.6));
    }
    {
        auto& glyph = g["button.programmable"];
        circle(glyph.stroke, 12, 12, 9);
        circle(glyph.fill, 12, 12, 3);
    }
    {
        auto& glyph = g["cursorarrow.motionlines"];
        polyline(
            glyph.fill, {{9, 3.5}, {9, 19.5}, {12.6, 16}, {15.2, 21.5}, {17.4, 20.5}, {14.8, 15}, {19.5, 15}}, true);
        line(glyph.stroke, 2, 8.5, 5.5, 8.5);
        line(glyph.stroke, 3, 12.5, 6, 12.5);
        line(glyph.stroke, 2, 16.5, 5.5, 16.5);
    }
    {
        auto& glyph = g["doc.on.doc"];
        glyph.stroke = document(8, 2.5, 12, 15);
        polyline(glyph.stroke, {{5.5, 6.5}, {4, 6.5}, {4, 21.5}, {15, 21.5}, {15, 20}});
    }
    {
        auto& glyph = g["doc.richtext"];
        glyph.stroke = document(4.5, 2.5, 15, 19);
        for (double y : {7.5, 11.0, 14.5}) line(glyph.stroke, 8, y, 16, y);
        line(glyph.stroke, 8, 18, 12.5, 18);
    }
    {
        auto& glyph = g["exclamationmark.triangle"];
        polyline(glyph.stroke, {{12, 3}, {21.5, 20}, {2.5, 20}}, true);
        line(glyph.stroke, 12, 9, 12, 14);
        circle(glyph.fill, 12, 17, 1.1);
    }
    {
        auto& glyph = g["list.bullet"];
        for (double y : {6.0, 12.0, 18.0}) {
            circle(glyph.fill, 5, y, 1.5);
            line(glyph.stroke, 9.5, y, 20.5, y);
        }
    }
    {
        auto& glyph = g["rectangle.portrait.and.arrow.right"];
        polyline(glyph.stroke, {{13, 7.5}, {13, 3}, {3.5, 3}, {3.5, 21}, {13, 21}, {13, 16.5}});
        line(glyph.stroke, 8.5, 12, 21, 12);
        polyline(glyph.stroke, {{17, 8}, {21, 12}, {17, 16}});
    }
    {
        auto& glyph = g["slider.horizontal.3"];
        // Each row's line breaks 3 points either side of its knob, which is a circle of radius 2.2
        // at that x.
        const double knobs[3] = {15, 8, 13};
        const double rows[3] = {6, 12, 18};
        for (int i = 0; i < 3; ++i) {
            line(glyph.stroke, 3, rows[i], knobs[i] - 3, rows[i]);
            line(glyph.stroke, knobs[i] + 3, rows[i], 21, rows[i]);
            circle(glyph.stroke, knobs[i], rows[i], 2.2);
        }
    }
    {
        auto& down = g["square.and.arrow.down"];
        down.stroke = trayBox();
        line(down.stroke, 12, 2.5, 12, 14.5);
        polyline(down.stroke, {{8.5, 11}, {12, 14.5}, {15.5, 11}});
        auto& up = g["square.and.arrow.up"];
        up.stroke = trayBox();
        line(up.stroke, 12, 14.5, 12, 2.5);
        polyline(up.stroke, {{8.5, 6}, {12, 2.5}, {15.5, 6}});
    }
    {
        auto& glyph = g["square.stack.3d.up.fill"];
        polyline(glyph.fill, {{12, 2.5}, {21.5, 7.5}, {12, 12.5}, {2.5, 7.5}}, true);
        polyline(glyph.stroke, {{3, 12}, {12, 16.8}, {21, 12}});
        polyline(glyph.stroke, {{3, 16.2}, {12, 21}, {21, 16.2}});
    }
    {
        auto& glyph = g["sun.max"];
        circle(glyph.stroke, 12, 12, 4.2);
        for (int i = 0; i < 8; ++i) {
            // Eight rays, one every 45°, run from radius 7.3 to 10, leaving a gap around the
            // radius-4.2 disc.
            double angle = i * std::numbers::pi / 4;
            line(glyph.stroke, 12 + 7.3 * std::cos(angle), 12 + 7.3 * std::sin(angle), 12 + 10 * std::cos(angle),
                12 + 10 * std::sin(angle));
        }
    }
    {
        auto& glyph = g["moon"];
        QPainterPath disc;
        circle(disc, 12, 12, 8.5);
        QPainterPath bite;
        circle(bite, 17, 8, 7.5);
        // Removing a disc offset up and to the right leaves a crescent.
        glyph.fill = disc.subtracted(bite);
    }
    {
        auto& glyph = g["waveform"];
        const double heights[7] = {4, 9, 15, 8, 12, 6, 3};
        for (int i = 0; i < 7; ++i) {
            // Bars sit at x 3, 6, … 21, each centred on y 12 with its own height.
            double x = 3 + i * 3;
            line(glyph.stroke, x, 12 - heights[i] / 2, x, 12 + heights[i] / 2);
        }
    }
    g["waveform.path.ecg"].stroke = [] {
        QPainterPath path;
        polyline(path, {{2, 12.5}, {6.5, 12.5}, {8.5, 8}, {11.5, 19}, {14.5, 4}, {17, 12.5}, {22, 12.5}});
        return path;
    }();
    {
        QPainterPath cross;
        line(cross, 6, 6, 18, 18);
        line(cross, 18, 6, 6, 18);
        g["xmark"].stroke = cross;
        auto& filled = g["xmark.circle.fill"];
        QPainterPath disc;
        circle(disc, 12, 12, 10);
        // The cross is shrunk to 0.55 about the centre and turned into a 2-wide area, then cut
        // from the disc, so the X shows whatever lies beneath.
        filled.fill = disc.subtracted(outlineOf(inset(cross, 0.55), 2.0));
    }
    {
        auto& glyph = g["gearshape"];
        glyph.fill = gear();
    }
    {
        auto& glyph = g["shield"];
        glyph.stroke.moveTo(12, 2.5);
        glyph.stroke.lineTo(20, 5.5);
        glyph.stroke.lineTo(20, 11);
        glyph.stroke.cubicTo(20, 16, 16.5, 19.5, 12, 21.5);
        glyph.stroke.cubicTo(7.5, 19.5, 4, 16, 4, 11);
        glyph.stroke.lineTo(4, 5.5);
        glyph.stroke.closeSubpath();
    }
    {
        auto& glyph = g["ellipsis"];
        for (double x : {5.0, 12.0, 19.0}) circle(glyph.fill, x, 12, 1.9);
    }
    {
        auto& glyph = g["map"];
        polyline(glyph.stroke, {{3, 6}, {9, 3.5}, {15, 6}, {21, 3.5}, {21, 18}, {15, 20.5}, {9, 18}, {3, 20.5}}, true);
        line(glyph.stroke, 9, 3.5, 9, 18);
        line(glyph.stroke, 15, 6, 15, 20.5);
    }
    {
        auto& glyph = g["macwindow"];
        roundRect(glyph.stroke, 2.5, 4, 19, 16, 3);
        line(glyph.stroke, 2.5, 8.8, 21.5, 8.8);
        for (double x : {5.3, 7.8, 10.3}) circle(glyph.fill, x, 6.4, 0.85);
    }
    g["checkmark"].stroke = [] {
        QPainterPath path;
        polyline(path, {{5, 12.5}, {10, 17.5}, {19, 6.5}});
        return path;
    }();
    {
        auto& glyph = g["command"];
        glyph.stroke.addRect(QRectF(9, 9, 6, 6));
        // Each corner's loop starts at a different angle, so the 90° left open always faces the
        // central square.
        for (auto [cx, cy, start] : {std::tuple{6.5, 6.5, 0.0}, std::tuple{17.5, 6.5, -90.0},
                 std::tuple{6.5, 17.5, 90.0}, std::tuple{17.5, 17.5, 180.0}}) {
            // Three quarters of a loop around each corner, open towards the square.
            arc(glyph.stroke, cx, cy, 2.5, start, 270);
        }
    }
    {
        auto& glyph = g["trash"];
        line(glyph.stroke, 3.5, 6, 20.5, 6);
        polyline(glyph.stroke, {{9, 6}, {9, 3}, {15, 3}, {15, 6}});
        polyline(glyph.stroke, {{5.5, 6}, {6.8, 21}, {17.2, 21}, {18.5, 6}});
        line(glyph.stroke, 10, 10, 10, 17);
        line(glyph.stroke, 14, 10, 14, 17);
    }
    {
        auto& glyph = g["magnifyingglass"];
        circle(glyph.stroke, 10, 10, 6.5);
        line(glyph.stroke, 14.8, 14.8, 20.5, 20.5);
    }
    {
        auto& glyph = g["photo"];
        roundRect(glyph.stroke, 2.5, 4, 19, 16, 3);
        polyline(glyph.stroke, {{2.5, 17}, {8.5, 11}, {13, 15.5}, {15.5, 13}, {21.5, 18.5}});
        circle(glyph.fill, 16, 8.5, 1.8);
    }
    {
        auto& plus = g["plus"];
        line(plus.stroke, 12, 5, 12, 19);
        line(plus.stroke, 5, 12, 19, 12);
        line(g["minus"].stroke, 5, 12, 19, 12);
    }
    {
        auto& glyph = g["keyboard"];
        roundRect(glyph.stroke, 2, 6, 20, 12, 2.5);
        for (double x : {6.0, 9.5, 13.0, 16.5}) circle(glyph.fill, x, 10, 0.9);
        line(glyph.stroke, 7.5, 14.5, 16.5, 14.5);
    }
    return g;
}

const Glyphs& glyphs()
{
    // Built once on first call, and the initialisation of a local static is thread-safe in C++.
    static const Glyphs table = buildGlyphs();
    return table;
}

// A small rounded diamond with a centre dot: clearly a symbol, clearly not a real one.
const VeltaGlyph& placeholder()
{
    static const VeltaGlyph glyph = [] {
        VeltaGlyph g;
        polyline(g.stroke, {{12, 4}, {20, 12}, {12, 20}, {4, 12}}, true);
        circle(g.fill, 12, 12, 2);
        return g;
    }();
    return glyph;
}

} // namespace

const VeltaGlyph* veltaGlyph(std::string_view name)
{
    // std::less<> is transparent, so find takes the string_view directly without building a
    // std::string.
    auto found = glyphs().find(name);
    // The pointer refers into the static table and remains valid for the rest of the program.
    return found == glyphs().end() ? nullptr : &found->second;
}

bool hasVeltaSymbol(std::string_view name)
{
    return veltaGlyph(name) != nullptr;
}

std::vector<std::string_view> veltaSymbolNames()
{
    std::vector<std::string_view> names;
    // Names come out in the map's sorted key order and point into the table's own strings.
    for (const auto& [name, glyph] : glyphs()) names.emplace_back(name);
    return names;
}

void paintVeltaSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color)
{
    const VeltaGlyph* glyph = veltaGlyph(name);
    // An unknown name draws the placeholder rather than nothing; callers can test with
    // hasVeltaSymbol first.
    if (!glyph) glyph = &placeholder();
    double side = std::min(box.width(), box.height());
    // A box with zero or negative width or height draws nothing.
    if (side <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The glyph fills the largest centred square. Example: box 40 × 24 at (0, 0) gives side 24,
    // origin (8, 0) and scale 1.
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    painter.scale(side / 24.0, side / 24.0);
    // The fill goes first, and strokes are drawn over it.
    if (!glyph->fill.isEmpty()) painter.fillPath(glyph->fill, color);
    if (!glyph->stroke.isEmpty()) {
        // Thin strokes lose their weight at small sizes; keep them at least about 1 point wide.
        double width = std::max(glyph->strokeWidth, 24.0 / side * 1.0);
        QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.strokePath(glyph->stroke, pen);
    }
    painter.restore();
}

QPixmap veltaSymbolPixmap(std::string_view name, const QColor& color, double size, double devicePixelRatio)
{
    // Example: size 16 at ratio 1.5 gives 24 pixels. The ceiling covers fractional sizes, and the
    // size is never below 1.
    int pixels = std::max(1, static_cast<int>(std::ceil(size * devicePixelRatio)));
    QPixmap pixmap(pixels, pixels);
    // With the ratio set, the painter works in logical points, so the glyph is painted into
    // 0..size.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintVeltaSymbol(painter, name, QRectF(0, 0, size, size), color);
    return pixmap;
}

QIcon veltaSymbolIcon(std::string_view name, const QColor& color, double size)
{
    QIcon icon;
    // One pixmap at 1× and one at 2× let QIcon pick the one that suits each screen.
    for (double ratio : {1.0, 2.0}) icon.addPixmap(veltaSymbolPixmap(name, color, size, ratio));
    return icon;
}

} // namespace tovaro
