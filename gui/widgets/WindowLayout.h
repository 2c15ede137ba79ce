// The one layout style of the program's windows: how far contents stand
// from a window's edge and from a panel's frame, and how far apart
// neighbouring controls stand.
#pragma once

class QLayout;

namespace WindowLayout {

inline constexpr int Margin = 8;      // a window's edge to its contents
inline constexpr int PanelMargin = 4; // a panel's, tab page's or group box's frame to its contents
inline constexpr int Spacing = 6;     // between neighbouring controls

// A window's outermost layout.
void Outer(QLayout* layout);
// The layout of a panel, tab page or group box with a frame.
void Inner(QLayout* layout);
// A row or column inside another layout, or a panel without a frame: no
// margins of its own.
void Nested(QLayout* layout);

} // namespace WindowLayout
