// The one layout style of the program's windows: how far contents stand
// from a window's edge and from a panel's frame, and how far apart
// neighbouring controls stand.
#pragma once

class QHBoxLayout;
class QLayout;
class QSpinBox;
class QString;
class QWidget;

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

// The row of a window that picks one calendar month: "Ed_Year 年 Ed_Month"
// and MONTHLABEL after it, years 2005 to 2099; typing a number into
// either replaces the one shown.
struct MonthRow {
    QSpinBox* year = nullptr;
    QSpinBox* month = nullptr;
    QHBoxLayout* row = nullptr;
};
MonthRow MakeMonthRow(QWidget* parent, const QString& monthLabel);

// Moves a window to the middle of the free area of its screen (the primary
// one before it is shown), clear of the panel.
void CentreOnScreen(QWidget* window);

} // namespace WindowLayout
