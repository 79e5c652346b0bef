#pragma once

namespace tovaro {

// Fixed sizes of the kit, in points.
struct VeltaMetrics {
    static constexpr double trafficLightX = 18;
    static constexpr double controlRadius = 9;
    static constexpr double toolbarHeight = 52;
    static constexpr double trafficLightFallbackSpan = 60;
    static constexpr double defaultClearance = 38;
    static constexpr double splitSidebarWidth = 204;
};

} // namespace tovaro
