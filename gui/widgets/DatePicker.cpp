#include "gui/widgets/DatePicker.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

bool Plain(const QKeyEvent* e)
{
    return !(e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
}

bool IsDigitKey(const QKeyEvent* e)
{
    const QString t = e->text();
    return Plain(e) && t.size() == 1 && t[0] >= QLatin1Char('0') && t[0] <= QLatin1Char('9');
}

// A "/" of "yyyy/MM/dd": a character of the format that is no section.
bool IsSeparatorKey(const QKeyEvent* e, const QString& format)
{
    const QString t = e->text();
    return Plain(e) && t.size() == 1 && !t[0].isLetterOrNumber() && t[0].isPrint() && format.contains(t[0]);
}

bool StartsOver(const QEvent* e)
{
    return e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick;
}

} // namespace

DatePicker::DatePicker(QWidget* parent)
    : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    setCalendarPopup(true);
    lineEdit()->installEventFilter(this);
}

void DatePicker::selectSectionAtCaret()
{
    // The caret, or the start of a selection (all of it after Ctrl+A, a
    // word after a double click), names the section.
    QLineEdit* edit = lineEdit();
    if (edit->hasSelectedText())
        edit->setCursorPosition(edit->selectionStart());
    setSelectedSection(currentSection());
}

bool DatePicker::currentSectionFull() const
{
    const Section s = currentSection();
    const int width = s == YearSection && displayFormat().count(QLatin1Char('y')) >= 4 ? 4 : 2;
    return sectionText(s).size() >= width;
}

void DatePicker::keyPressEvent(QKeyEvent* event)
{
    if (IsDigitKey(event)) {
        // A section cut short (by Backspace) takes the digit after what is
        // left of it.
        if (typing_ != Typing::InSection && (lineEdit()->hasSelectedText() || currentSectionFull()))
            selectSectionAtCaret();
        const Section before = currentSection();
        QDateEdit::keyPressEvent(event);
        if (currentSection() != before && lineEdit()->hasSelectedText())
            typing_ = Typing::SectionDone;
        else if (!lineEdit()->hasSelectedText() && !currentSectionFull())
            typing_ = Typing::InSection;
        else
            typing_ = Typing::Idle;
        return;
    }
    if (typing_ == Typing::SectionDone && IsSeparatorKey(event, displayFormat())) {
        typing_ = Typing::Idle;
        event->accept();
        return;
    }
    typing_ = Typing::Idle;
    QDateEdit::keyPressEvent(event);
}

void DatePicker::focusInEvent(QFocusEvent* event)
{
    typing_ = Typing::Idle;
    QDateEdit::focusInEvent(event);
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && StartsOver(event))
        typing_ = Typing::Idle;
    return QDateEdit::eventFilter(watched, event);
}

DatePartSpinBox::DatePartSpinBox(QWidget* parent)
    : QSpinBox(parent)
{
    lineEdit()->installEventFilter(this);
}

void DatePartSpinBox::keyPressEvent(QKeyEvent* event)
{
    if (!IsDigitKey(event)) {
        typing_ = false;
        QSpinBox::keyPressEvent(event);
        return;
    }
    if (!typing_)
        selectAll();
    QSpinBox::keyPressEvent(event);
    // Another digit may follow while the number can still grow within the
    // range ("2" of a year, "1" of a month).
    bool ok = false;
    const qint64 typed = cleanText().toLongLong(&ok);
    typing_ = ok && !lineEdit()->hasSelectedText() && typed * 10 <= maximum();
}

void DatePartSpinBox::focusInEvent(QFocusEvent* event)
{
    typing_ = false;
    QSpinBox::focusInEvent(event);
}

bool DatePartSpinBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && StartsOver(event))
        typing_ = false;
    return QSpinBox::eventFilter(watched, event);
}
