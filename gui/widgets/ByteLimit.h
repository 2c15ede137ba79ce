// Edits whose limit is given in bytes count Windows-31J bytes (1 for ASCII
// and half-width katakana, 2 for the rest), as the files and the database
// will: a character-counting limit lets 8 "bytes" hold 8 kanji.
#pragma once

#include <QValidator>

class QLineEdit;

// Typed or pasted text is cut at the last whole character that fits; what
// was there before the cursor and after it is never cut.
class SjisByteLimit : public QValidator {
    Q_OBJECT
public:
    SjisByteLimit(int maxBytes, QLineEdit* edit);
    State validate(QString& input, int& pos) const override;
    int maxBytes() const { return max_; }

private:
    int max_;
    // The edit's text before the change under validation: the edit has
    // already taken the new text when it asks.
    QString last_;
};

// Puts the limit on an edit (and drops Qt's own character limit).
void LimitSjisBytes(QLineEdit* edit, int maxBytes);
