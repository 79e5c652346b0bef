#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

namespace tovaro {

// A small outline of the remote (the settings window's rail uses it): solid with its keys cut
// out when active, drawn in lines when not. The body is 0.48 × 0.9 of the smaller side, centred.
void paintRemoteMiniGlyph(QPainter& painter, const QRectF& box, bool active, const QColor& color);

class RemoteMiniGlyph : public QWidget {
public:
    explicit RemoteMiniGlyph(bool active, double size = 17, QWidget* parent = nullptr);

    void setActive(bool active);
    void setColor(const QColor& color);
    bool isActive() const { return active_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool active_;
    double size_;
    QColor color_ = Qt::black;
};

} // namespace tovaro
