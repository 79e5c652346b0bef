#pragma once

#include "model/KeymapCalloutInfo.h"
#include "ui/Published.h"
#include "ui/kit/VeltaPalette.h"
#include "ui/qt/ActionEditingServices.h"
#include "ui/qt/KeymapGuideLogic.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace tovaro {

class KeymapQuickEditorSheet;
class RemoteBarViewModel;
class SheetOverlay;

// The interactive picture of the remote that fills the overview page: the remote's front face in
// the middle, eleven callout cards around it saying what each button does now, the volume
// rocker's side card, the leader lines between them and a legend bar above. Cards and drawn
// buttons light up while the remote reports their button and under the pointer; a click opens the
// quick editor of that button or group. Everything is drawn from the view model on each paint.
class KeymapGuideStageView : public QWidget {
public:
    KeymapGuideStageView(RemoteBarViewModel& viewModel, const VeltaPalette& palette, ActionEditingServices services,
        QWidget* parent = nullptr);
    ~KeymapGuideStageView() override;

    // Set by the settings window: show the mappings page at that button's row.
    std::function<void(const std::string&)> onJumpToList;

    const std::optional<std::string>& hoveredID() const { return hoveredID_; }
    const std::optional<KeymapEditGroup>& editingGroup() const { return editingGroup_; }
    KeymapQuickEditorSheet* quickEditor() const;
    void openEditor(const KeymapEditGroup& group);
    void closeEditor();

    // Where things are, in the widget's coordinates.
    QRectF legendRect() const;
    QRectF diagramRect() const;
    KeymapStageGeometry stageGeometry() const;
    QRectF cardRect(const std::string& id) const;
    // A point inside the drawn button of a callout.
    QPointF buttonPoint(const std::string& id) const;
    // The callout under a point, by card or drawn button.
    std::optional<std::string> calloutAt(const QPointF& point) const;

    // Paints the whole stage at the widget's size (also onto pictures such as an SVG).
    void paintStage(QPainter& painter) const;

    static constexpr double paddingX = 24;
    static constexpr double paddingBottom = 16;
    static constexpr double legendHeight = 34;
    static constexpr double legendGap = 10;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovered(std::optional<std::string> id);
    std::vector<KeymapCalloutInfo> callouts() const;
    void paintLegend(QPainter& painter, const std::vector<KeymapCalloutInfo>& callouts) const;
    void paintRemote(
        QPainter& painter, const KeymapStageGeometry& g, const std::vector<KeymapCalloutInfo>& callouts) const;
    void paintSideCard(QPainter& painter, const KeymapStageGeometry& g, const KeymapCalloutInfo& volume) const;
    void paintCard(QPainter& painter, const QRectF& rect, const KeymapCalloutInfo& info, bool active) const;
    void paintLine(QPainter& painter, const KeymapStageGeometry& g, const KeymapCalloutInfo& info, bool active) const;

    RemoteBarViewModel& viewModel_;
    VeltaPalette palette_;
    ActionEditingServices services_;
    std::optional<std::string> hoveredID_;
    std::optional<KeymapEditGroup> editingGroup_;
    QPointer<SheetOverlay> overlay_;
    SubscriptionSet subscriptions_;
};

} // namespace tovaro
