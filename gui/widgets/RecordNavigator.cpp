/*
 * Builds the navigator's row of eight tightly packed buttons, each showing a picture drawn by
 * NavigatorIcon while keeping its glyph as text and a Japanese hint as tooltip. The pictures are
 * painted once, at construction, in the palette's button-text colour. The buttons are kept by
 * Button value so button() can hand them to whatever hooks up the dataset.
 */
#include "gui/widgets/RecordNavigator.h"

#include "core/text/Utf8Text.h"

#include <QColor>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>

namespace {

// The navigator's pictures, drawn rather than lettered so that every
// window's navigator looks alike whatever the face: arrows and bars in the
// button text's colour, a green tick and a red cross.
QIcon NavigatorIcon(RecordNavigator::Button b, const QColor& ink)
{
    using B = RecordNavigator;
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Point at tipX on the centre line y 8, flat side at baseX from y 3.5 to 12.5; a tip left of
    // its base points left, as for First and Prior.
    auto triangle = [&p, &ink](qreal tipX, qreal baseX) {
        QPainterPath path;
        path.moveTo(baseX, 3.5);
        path.lineTo(tipX, 8);
        path.lineTo(baseX, 12.5);
        path.closeSubpath();
        p.fillPath(path, ink);
    };
    auto stroke = [&p](const QColor& colour, std::initializer_list<QPointF> points) {
        p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(std::data(points), int(points.size()));
    };
    switch (b) {
    case B::First: p.fillRect(QRectF(3, 3.5, 2, 9), ink); triangle(6, 12); break;
    case B::Prior: triangle(5, 11); break;
    case B::Next: triangle(11, 5); break;
    case B::Last: triangle(10, 4); p.fillRect(QRectF(11, 3.5, 2, 9), ink); break;
    case B::Insert: p.fillRect(QRectF(7, 3, 2, 10), ink); p.fillRect(QRectF(3, 7, 10, 2), ink); break;
    case B::Delete: p.fillRect(QRectF(3, 7, 10, 2), ink); break;
    case B::Post: stroke(QColor(0x2E, 0x7D, 0x32), {{3, 8.5}, {6.5, 12}, {13, 4.5}}); break;
    case B::Cancel:
        stroke(QColor(0xC6, 0x28, 0x28), {{4.5, 4.5}, {11.5, 11.5}});
        stroke(QColor(0xC6, 0x28, 0x28), {{11.5, 4.5}, {4.5, 11.5}});
        break;
    default: break;
    }
    p.end();
    return QIcon(pm);
}

} // namespace

RecordNavigator::RecordNavigator(QWidget* parent) : QWidget(parent)
{
    // The letters stay as the buttons' texts for the screen reader.
    static const char* const glyphs[ButtonCount] = {"|◀", "◀", "▶", "▶|", "+", "−", "✓", "✕"};
    // Both tables follow the order of the Button enum, which Button(i) below relies on.
    static const char* const hints[ButtonCount] = {"先頭", "前へ", "次へ", "最後", "挿入", "削除", "確定", "取消"};
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QColor ink = palette().color(QPalette::ButtonText);
    for (int i = 0; i < ButtonCount; ++i) {
        auto* b = new QToolButton(this);
        b->setText(T(glyphs[i]));
        b->setIcon(NavigatorIcon(Button(i), ink));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setToolTip(T(hints[i]));
        // Eight buttons of 26 by 24 pixels with no spacing make a bar 208 pixels wide in every
        // window.
        b->setFixedSize(26, 24);
        row->addWidget(b);
        buttons_[i] = b;
    }
}
