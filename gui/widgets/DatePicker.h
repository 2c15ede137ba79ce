// The program's date pickers, made for typing a date as an office does:
// click into the date (or press Home, or select all) and type it, with or
// without its "/". Qt's own edit takes a digit only while a whole section
// is selected, so a click followed by typing changed nothing.
#pragma once

#include <QDateEdit>
#include <QSpinBox>

// A day as "yyyy/MM/dd" with a calendar to pick it from. A digit typed
// where no section is being typed replaces the full section the caret
// stands in (the first one of a wider selection); a "/" typed right after
// a full section only confirms the step Qt has already made to the next.
// Arrows, Up and Down and the calendar work as in Qt's edit.
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Idle: no section is being typed; InSection: a section holds fewer
    // digits than it takes; SectionDone: a section was just filled and Qt
    // has selected the next one.
    enum class Typing { Idle, InSection, SectionDone };
    Typing typing_ = Typing::Idle;

    void selectSectionAtCaret();
    bool currentSectionFull() const;
};

// The year or the month of a month row ("Ed_Year 年 Ed_Month 月"): a digit
// typed while no number is being typed starts a new number in place of
// the one shown, so a click into "2023" followed by 2024 gives 2024.
class DatePartSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit DatePartSpinBox(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool typing_ = false;
};
