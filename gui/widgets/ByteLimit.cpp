#include "gui/widgets/ByteLimit.h"

#include "core/text/Sjis.h"

#include <QLineEdit>

SjisByteLimit::SjisByteLimit(int maxBytes, QLineEdit* edit)
    : QValidator(edit), max_(maxBytes), last_(edit->text())
{
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) { last_ = t; });
}

QValidator::State SjisByteLimit::validate(QString& input, int& pos) const
{
    if (SjisByteLen(input) <= max_)
        return Acceptable;
    // The text after the cursor is the old text's end; the part before it
    // that differs from the old text is what was just typed or pasted.
    const QString& old = last_;
    const qsizetype after = input.size() - pos;
    qsizetype prefix = 0;
    const qsizetype limit = std::min<qsizetype>(pos, old.size() - std::min<qsizetype>(after, old.size()));
    while (prefix < limit && input[prefix] == old[prefix])
        ++prefix;
    const QString before = input.left(prefix);
    const QString inserted = input.mid(prefix, pos - prefix);
    const QString rest = input.mid(pos);
    const int room = max_ - SjisByteLen(before) - SjisByteLen(rest);
    if (room < 0)
        return Invalid; // the untouched text alone is too long: refuse the edit
    const QString kept = SjisLeft(inserted, room);
    input = before + kept + rest;
    pos = int(before.size() + kept.size());
    return Acceptable;
}

void LimitSjisBytes(QLineEdit* edit, int maxBytes)
{
    edit->setMaxLength(32767);
    edit->setValidator(new SjisByteLimit(maxBytes, edit));
}
