// The program's configuration file (ProgramIni): the one road to
// its settings. The sections and keys are named in SettingsKeys.h.
//
// The file is "<executable base name>.ini" in the folder the caller passes
// when that folder exists, else in the executable's folder. It is a
// Windows-31J text file with CR LF line ends, read and written by our own
// code with these conventions:
//
// - Section and key names are compared without regard to ASCII case and
//   trimmed of blanks (space, tab) around them; the first section of a name
//   and its first key of a name are the ones read and written.
// - A key line is "key=value" (split at the first "="); a line whose first
//   non-blank character is ";" is a comment; section headers are "[name]"
//   (the name up to the last "]"). Keys before the first header belong to
//   no section. Other lines are kept and otherwise ignored.
// - A value is read trimmed of blanks, without one pair of enclosing
//   matching double or single quotes, and at most 2,047 bytes (cut at a
//   character boundary). A missing file, section or key reads as Default.
// - Integers are decimal (optional sign) or "0x" / "0X" and hexadecimal
//   digits (up to 0xFFFFFFFF, taken as 32-bit two's complement); any other
//   text (also "12abc") reads as Default. Booleans are written 1 / 0 and
//   read true for any non-zero integer, Default when not an integer.
// - The three read routines retry under the other form of the key ("-" and
//   "_" swapped) when the value read equals Default.
//
// Writing keeps every line it does not touch byte for byte (comments, blank
// lines, odd lines, order, the case of names, their line ends). A changed
// key keeps its line up to the value; a new key goes after the last key
// line of its section (right after the header when it has none); a new
// section goes at the end of the file with no blank line before it. New
// lines end with CR LF; a last line without line end gets one when a line
// is added after it. A value is written up to its first line break. The
// file is replaced atomically (temporary file, then rename); a file that
// cannot be written raises TvError "<path> に書き込めません". Erasing a
// section or deleting a key that is not there writes nothing.
//
// Every call opens the file afresh; nothing is cached.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Path of ProgramIni for `folder` (see above).
QString ProgramIniPath(const QString& folder);
// Test hook: the base name of the file ("tolvex" gives "tolvex.ini"); the
// empty text (the start value) takes the executable's file name.
void SetProgramIniBaseName(const QString& baseName);

QString IniReadString(const QString& section, const QString& key,
                      const QString& def, const QString& folder = QString());
int IniReadInteger(const QString& section, const QString& key, int def,
                   const QString& folder = QString());
bool IniReadBool(const QString& section, const QString& key, bool def,
                 const QString& folder = QString());

void IniWriteString(const QString& section, const QString& key,
                    const QString& value, const QString& folder = QString());
void IniWriteInteger(const QString& section, const QString& key, int value,
                     const QString& folder = QString());
void IniWriteBool(const QString& section, const QString& key, bool value,
                  const QString& folder = QString());

// Several keys of one section in one replacement of the file.
void IniWriteStrings(const QString& section, const QList<QPair<QString, QString>>& values,
                     const QString& folder = QString());
// Removes every section of that name with all its lines (up to the next
// section header).
void IniEraseSection(const QString& section, const QString& folder = QString());
// Removes every line of that key in the sections of that name.
void IniDeleteKey(const QString& section, const QString& key,
                  const QString& folder = QString());

// The integer reading of a profile value as described above; false when
// the text is not an integer.
bool IniParseInteger(const QString& text, int* value);
