// The shared run state of the program. The main window owns one; every
// other window reads it through the main window. A plain class, so that
// tests use it without widgets.
#pragma once

#include "core/fetch/FetchedUsageRow.h"
#include "core/fetch/ServiceLogin.h"

#include <QList>

#include <QDateTime>
#include <QString>
#include <QStringList>

// The values of the command-line switches.
struct CommandLineOptions {
    bool unattended = false;       // "/R"
    bool periodRefused = false;    // "/R" without a valid period where nobody sees a window
    QString date1, date2;          // "/DR": yyyymmdd texts
    bool datesValid = false;
    int offset1 = 0, offset2 = 0;  // "/DS": day offsets (<= 0)
    bool offsetsValid = false;
    bool help = false;             // "/?", "/HELP"
    qint64 exactCar = 0, exactCard = 0; // "/CE"
    bool exactValid = false;
    bool carSet = false;  int car1 = 0, car2 = 0;        // "/CAR"
    bool cardSet = false; qint64 card1 = 0, card2 = 0;   // "/ETC"
    bool drvSet = false;  int drv1 = 0, drv2 = 0;        // "/DRV"
    bool grpSet = false;  int grp1 = 0, grp2 = 0;        // "/GRP"
    QString login;                 // "/ID"
    QString carNo;                 // "/CARNO"
    bool clearMarker = false;        // "/AC"
    bool wait = false;             // "/W"
    bool showPdfTab = false;       // "/PDF"
};

// Link colours as $00BBGGRR values with the palette flag.
struct LinkColorSet {
    unsigned link = 0, hover = 0, visited = 0;
};

class RunState {
public:
    // Identity and folders.
    QString ProductCode;
    QString DisplayName;
    QString VersionText;
    QString SiteAddress, ContactAddress, MakerName, OwnerNotice;
    QString ExeFolder;
    QString ExeFilePath;
    QString DataFolder;
    QString LogFolder;
    QString DbUser, DbPassword;

    // Options.
    bool UnattendedRun = false;
    bool DebugMode = false;
    CommandLineOptions Options;
    QString CsvNameMode;
    QString UnattendedCsvFolder;
    // Every parameter but "/W", kept as a list so that a folder with blanks
    // stays one argument when the program restarts itself.
    QStringList RestartParams;

    // Settings.
    bool TermsAccepted = false;
    int RunCount = 0;
    QString OptionId;
    QString ServerDatabase;
    QString RoadSiteUrl;
    LinkColorSet LinkColors;
    QString ImportFiles[3];

    // Start-up.
    bool FirstActivation = true;
    bool InstanceClaimed = false;   // this process holds the instance marker

    // Fetch.
    // The logins and the card filter of the last run, kept until the next.
    QList<ServiceLogin> FetchLogins;
    QStringList FetchCardFilter;
    FetchedUsageRows FetchedRows;
    QStringList FetchErrorMessages, FetchErrorDetails;
    QDateTime FetchStartTime;
    int PageStepPause = 150;
    QStringList DiscountNames;

    QString restartParamsText() const { return RestartParams.join(QLatin1Char(' ')); }
};
