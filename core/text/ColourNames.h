// The colour names and numbers a setting may hold (clWindow, clBlack, 123,
// $00DBDBDB), as $00BBGGRR values.
#pragma once

#include <QString>

// `name` when it is a valid colour name or number, else `def`.
QString CheckColorName(const QString& name, const QString& def);
// The colour of a colour name or number (clWindow, clBlack, 123, $00DBDBDB);
// false when it is none.
bool ParseColorName(const QString& name, unsigned* rgb);
