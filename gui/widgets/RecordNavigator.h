#pragma once

#include <QWidget>

class QToolButton;

// The button bar under a master grid: first, prior, next, last, insert,
// delete, post and cancel. The buttons do nothing until the grid's dataset
// is hooked to them.
class RecordNavigator : public QWidget {
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Post, Cancel, ButtonCount };

    explicit RecordNavigator(QWidget* parent = nullptr);
    QToolButton* button(Button b) const { return buttons_[b]; }

private:
    QToolButton* buttons_[ButtonCount] = {};
};
