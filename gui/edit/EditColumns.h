// The column list of the usage-record edit windows: one comma-text
// line of seven parts per grid column (field, editable, title, width, type
// letter, mask, alignment), plus the grid colours those windows share.
#pragma once

#include "core/database/DbDataset.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

struct EditColumn {
    QString field;      // a USEHIST column, or "_..." for a lookup column
    bool editable = false;
    QString title;
    int width = 10;     // characters
    QString type;       // "I", "F", anything else text
    QString mask;
    QString align;      // "R", "C", "L" or empty

    bool isLookup() const { return field.startsWith(QLatin1Char('_')); }
};

// One line; missing parts are empty, a width that is not a number is 10.
EditColumn ParseEditColumn(const QString& line);
QList<EditColumn> ParseEditColumns(const QStringList& lines);

// "I" integer, "F" float, anything else text.
DbField::Kind FieldTypeOfLetter(const QString& letter);
Qt::Alignment EditColumnAlignment(const QString& align);
// The stored (non-lookup) fields prefixed with ALIAS + ".", joined by ",".
QString EditSelectList(const QList<EditColumn>& columns, const QString& alias);
// Display text: empty for null; numbers through the mask as a number
// picture; a text column with a mask shows the mask for any non-empty value.
QString EditFieldText(const EditColumn& column, const QVariant& value);

// Odd and even row colours of an edit grid from SECTION of the program INI
// in DATAFOLDER ("COLOR_ODD"/"ODD_COLOR", "COLOR_EVEN"/"EVEN_COLOR", the
// second key of each pair winning).
struct EditGridColours {
    QColor odd;
    QColor even;
};
EditGridColours ReadEditGridColours(const QString& section, const QString& dataFolder,
                                    const QString& productCode);
// The same with the even rows' default given (empty: the odd colour).
EditGridColours ReadEditGridColoursWithDefault(const QString& section, const QString& dataFolder,
                                               const QString& evenDefault);
// A $00BBGGRR colour value (or name) as a colour; invalid when it is none.
QColor ColourOfName(const QString& name);
