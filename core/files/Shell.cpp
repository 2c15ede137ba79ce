/*
 * Thin wrappers that route the documents-folder, trash and program-launch requests to the platform
 * layer, plus fixed browser link colours encoded with BrowserColorToColor.
 */
#include "core/files/Shell.h"

#include "core/files/Folders.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

QString DocumentsFolder()
{
    const QString d = platform::userFolders().documentsFolder();
    if (!d.isEmpty() && QFileInfo(d).isDir())
        return QDir::cleanPath(d);
    return QString();
}

bool ShellDeleteFolder(const QString& folder)
{
    QString f = folder;
    // Trailing slashes and backslashes are stripped, but at least one character is kept, so "/"
    // stays a root and does not become empty.
    while (f.size() > 1 && (f.endsWith(QLatin1Char('/')) || f.endsWith(QLatin1Char('\\'))))
        f.chop(1);
    const QFileInfo fi(f);
    if (f.isEmpty() || !fi.exists() || fi.isSymLink() || !fi.isDir())
        return false;
    return platform::trash().moveToTrash(fi.absoluteFilePath());
}

void ShellOpen(const QString& target, const QString& program)
{
    if (program.isEmpty()) {
        platform::shell().open(target);
        return;
    }
    // explorer.exe is never started; "/select,path" becomes a reveal of the path after the prefix,
    // and any other target is opened.
    if (program.compare(QLatin1String("explorer.exe"), Qt::CaseInsensitive) == 0) {
        const QString sel = QStringLiteral("/select,");
        if (target.startsWith(sel, Qt::CaseInsensitive))
            platform::shell().reveal(target.mid(sel.size()));
        else
            platform::shell().open(target);
        return;
    }
    // Any other program is started with the target as its only argument.
    platform::shell().start(program, QStringList{target});
}

void GetBrowserLinkColors(unsigned* link, unsigned* hover, unsigned* visited)
{
    // No browser settings to read here: the browser's factory colours.
    if (link)
        *link = BrowserColorToColor(QStringLiteral("0,0,255"));
    if (hover)
        *hover = BrowserColorToColor(QStringLiteral("255,0,0"));
    if (visited)
        *visited = BrowserColorToColor(QStringLiteral("255,0,255"));
}
