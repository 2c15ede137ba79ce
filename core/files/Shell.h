// Folder and shell routines that go through the operating-system layer.
#pragma once

#include <QString>

// The user's documents folder when it exists, else the empty text.
QString DocumentsFolder();
// Moves a folder with its contents to the user's trash; never deletes it for
// good. Errors are swallowed: false when it could not.
bool ShellDeleteFolder(const QString& folder);
// Opens `target` with its associated program, or runs `program` with
// `target` as its argument. A `program` "explorer.exe" with
// "/select,<file>" shows the file in the file manager.
void ShellOpen(const QString& target, const QString& program = QString());
// The browser's link colours (link, hover, visited) as palette colours.
void GetBrowserLinkColors(unsigned* link, unsigned* hover, unsigned* visited);
