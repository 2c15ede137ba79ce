// Folder helpers: choosing a usable folder, the recursive
// file list and the browser link-colour reading. (The documents folder, the
// trash and the shell are platform services: platform/Platform.h.)
#pragma once

#include <QString>
#include <QStringList>

// The colour value with no colour read: the palette-relative flag (2 in the
// top byte) and black.
constexpr quint32 kBareColorFlag = 0x02000000u;

// The first usable folder of the chain: `folder1`, else `folder2`
// (each created with its missing parents when it does not exist), else an
// existing `folder3` (never created). An empty candidate ends the chain (an
// empty `folder1` skips `folder2` and `folder3`; an empty `folder2` skips
// `folder3`).
// The last resort is the user's home folder (QDir::homePath()). A
// candidate is returned as it was given.
QString SelectDataFolder(const QString& folder1, const QString& folder2,
                         const QString& folder3);

// Fills `list` with the paths of the files under `folder` (the folder itself
// and all its sub-folders, breadth-first, each folder's entries by name)
// that match `mask`, and returns how many there are; -1 (and an empty list)
// when `folder` is not an existing folder.
//
// `mask`: empty gives "*.*"; "*.x" stays; ".x" becomes "*.x"; a mask without
// "." becomes "*." + mask; anything else stays. Masks match with "*" and
// "?" wildcards, ASCII case ignored, a trailing ".*" also matching names
// without extension (so "*.*" matches every name).
//
// Hidden entries are included. A symbolic link is listed as a file (also
// when it points to a folder) and never descended into. Paths are the
// folder, "/" and the name (no doubled "/" after a folder given with a
// trailing "/").
//
// A folder that cannot be read is passed over; then *error (when given) is
// set to true, so that a caller deciding whether Folder holds anything can
// treat it as not empty. *error is set to false otherwise.
int ListFilesRecursive(const QString& folder, const QString& mask, QStringList& list,
                       bool* error = nullptr);

// The normalised mask of ListFilesRecursive, and its matching rule.
QString NormaliseFileMask(const QString& mask);
bool FileMaskMatches(const QString& mask, const QString& name);

// The colour value of a browser colour setting "red,green,blue": the flag
// plus red + green * 256 + blue * 65536 (modulo 2^32). The bare flag when
// the text is empty, holds a letter A-Z (either case) or has fewer than two
// commas. A part that is not a decimal integer (leading blanks and a sign
// allowed, nothing after the digits; blue is everything after the second
// comma) raises ConversionError with IntErrorText(part).
quint32 BrowserColorToColor(const QString& text);
