// The main window's settings in section "CONFIG" of the configuration file.
#include "gui/main/MainWindow.h"

#include "core/program/ProgramStart.h"
#include "core/settings/SettingsKeys.h"
#include "core/text/Strings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// The "no name" mark of the note caption.
const QString kUnsetNote = QString::fromUtf8(settings::kNoteName.def);

} // namespace

const char* const kDefaultRoadSiteUrl = "https://www.driveplaza.com/dp/MobSearchIcRoad?root=s&mode=1&areacd=0";

// Builds the list of the editable note-caption combo: the four presets, with the stored caption
// put first when it is a real caption and not already offered.
QStringList NoteCaptionChoices(const QString& stored)
{
    const QStringList presets{QStringLiteral("車名"), QStringLiteral("号車"), QStringLiteral("ﾄﾞｱ番号"),
                              QStringLiteral("車種型式")};
    // The presets are joined as "車名","号車",... and the stored value is searched in that text. A
    // value found anywhere in it, even as part of one preset such as "車", is not added again.
    QString presetText;
    for (const QString& p : presets)
        presetText += QLatin1Char('"') + p + QStringLiteral("\",");
    const QString v = stored.trimmed();
    QStringList items = presets;
    // An empty value and the "no name" mark never become list items.
    if (!v.isEmpty() && v != kUnsetNote && !presetText.contains(v))
        items.prepend(v);
    return items;
}

void MainWindow::LoadSettings()
{
    RunState& s = state_;
    // Every key below is read from this data folder.
    const QString dir = s.DataFolder;
    using namespace settings;

    // The settings a fetch uses are read where an unattended run reads them.
    const FetchSettings fetch = ReadFetchSettings(dir, IsTabShown(Tb_PDF));
    // The fetch's top address goes into the hidden Ed_URL, where a run reads it.
    Ed_URL->setText(fetch.topUrl);
    s.RunCount = ReadRunCount(dir);
    s.TermsAccepted = kTermsAccepted.read(dir);
    Ed_SaveD->setText(fetch.saveFolder);
    // Ed_SaveD is the hidden copy a fetch reads and Ed_SaveD2 the one shown; SaveSettings copies
    // them back the other way before writing.
    Ed_SaveD2->setText(Ed_SaveD->text());
    Ck_OptCAR->setChecked(fetch.hyphenCar);
    Ck_OptCAR2->setChecked(Ck_OptCAR->isChecked());
    Ck_OptETC->setChecked(fetch.hyphenCard);
    Ck_OptETC2->setChecked(Ck_OptETC->isChecked());
    // The stored flag marks the extended layout, so the normal-layout button takes its inverse.
    Rb_S_v24->setChecked(!fetch.extendedLayout);
    Rb_S_v25->setChecked(fetch.extendedLayout);

    QString fmt = kFetchPrintFormat.read(dir);
    // An absent or empty format counts as "1". The codes map "1"→v24, "0"→v25, "2"→v26 and
    // "3"→v27, and SaveSettings writes the same codes; any other value picks no button.
    if (fmt.isEmpty())
        fmt = QStringLiteral("1");
    SetRadioChecked({Rb_P_v24, Rb_P_v25, Rb_P_v26, Rb_P_v27},
                    fmt == QLatin1String("1") ? Rb_P_v24 : fmt == QLatin1String("0") ? Rb_P_v25
                    : fmt == QLatin1String("2") ? Rb_P_v26 : fmt == QLatin1String("3") ? Rb_P_v27 : nullptr);
    const QString dline = UpperAscii(kDetailLines.read(dir).trimmed());
    // Only "COLOR", matched after trimming and upper-casing, picks shaded rows; anything else,
    // empty included, keeps the underline.
    SetRadioChecked({Rb_P_DUL, Rb_P_DCL}, dline == QLatin1String("COLOR") ? Rb_P_DCL : Rb_P_DUL);

    Ed_FLAG1->setText(kFlagName1.read(dir));
    Ed_FLAG2->setText(kFlagName2.read(dir));
    Ed_FLAG3->setText(kFlagName3.read(dir));
    // Indexed by the stored default flag: 0 is "no flag" and 1 to 3 are the flag buttons, the same
    // numbers WriteDefaultFlag receives.
    QRadioButton* const flags[] = {Rb_DFlagN, Rb_DFlag1, Rb_DFlag2, Rb_DFlag3};
    SetRadioChecked({Rb_DFlag1, Rb_DFlag2, Rb_DFlag3, Rb_DFlagN}, flags[fetch.store.defaultFlag]);
    // 0 means no editing; 1 and 2 pick the two editing modes, as WriteEditAfterFetch stores them.
    QRadioButton* const edits[] = {Rb_GetAMnt0, Rb_GetAMnt1, Rb_GetAMnt2};
    SetRadioChecked({Rb_GetAMnt0, Rb_GetAMnt1, Rb_GetAMnt2}, edits[fetch.editAfter]);
    Ck_UDdrv->setChecked(fetch.store.driversAfresh);
    Ck_UDflg->setChecked(fetch.store.flagsAfresh);

    const QString note = kNoteName.read(dir).trimmed();
    Cb_NoteNm->clear();
    Cb_NoteNm->addItems(NoteCaptionChoices(note));
    // The edit text is cleared when no real caption is stored, so the "no name" mark never shows
    // as typed text.
    Cb_NoteNm->setEditText((!note.isEmpty() && note != kUnsetNote) ? note : QString());

    Ck_Proxy->setChecked(kProxy.read(dir));
    // The proxy fields are read only with the proxy on; otherwise the built defaults stay,
    // including port 0.
    if (Ck_Proxy->isChecked()) {
        Ed_P_Host->setText(kProxyHost.read(dir));
        Ed_P_Port->setValue(kProxyPort.read(dir));
        Ed_P_User->setText(kProxyUser.read(dir));
        Ed_P_Pass->setText(kProxyPassword.read(dir));
    }

    // The PDF settings load only while Tb_PDF is shown, so this must run after the tab's
    // visibility has been decided.
    if (IsTabShown(Tb_PDF)) {
        Ck_PDFGet->setChecked(fetch.pdfGet);
        if (Ck_PDFGet->isChecked()) {
            Ed_PDFSaveD->setText(fetch.pdfFolder);
            const QString level = UpperAscii(kPdfSaveLevel.read(dir));
            // The level accepts a letter or a word, for example "D" or "DATE". Anything else,
            // empty included, selects no folder level.
            SetRadioChecked({Rb_PDFSvLvlD, Rb_PDFSvLvlC, Rb_PDFSvLvlE, Rb_PDFSvLvlN},
                            (level == QLatin1String("D") || level == QLatin1String("DATE")) ? Rb_PDFSvLvlD
                            : (level == QLatin1String("C") || level == QLatin1String("CAR")) ? Rb_PDFSvLvlC
                            : (level == QLatin1String("E") || level == QLatin1String("ETC")) ? Rb_PDFSvLvlE
                            : Rb_PDFSvLvlN);
            const QString name = UpperAscii(kPdfFileName.read(dir));
            // Unknown or empty names fall back to date plus vehicle, "DC".
            SetRadioChecked({Rb_PDFFnDC, Rb_PDFFnDE, Rb_PDFFnCD, Rb_PDFFnED},
                            name == QLatin1String("DE") ? Rb_PDFFnDE : name == QLatin1String("CD") ? Rb_PDFFnCD
                            : name == QLatin1String("ED") ? Rb_PDFFnED : Rb_PDFFnDC);
            Ck_PDFFnIC->setChecked(kPdfIcName.read(dir));
        }
    }

    Ed_MyAdd1->setText(kMyAddress1.read(dir));
    Ed_MyAdd2->setText(kMyAddress2.read(dir));
    Ed_MyName->setText(kMyName.read(dir));
    Ck_AddRD->setChecked(fetch.store.inferRoads);
    s.ServerDatabase = kServerDatabase.read(dir).trimmed();
    s.LogFolder = ConfiguredLogFolder(dir);
    // kDefaultRoadSiteUrl is the value when the key is absent.
    s.RoadSiteUrl = kRoadSiteUrl.read(dir, QLatin1String(kDefaultRoadSiteUrl));
    s.OptionId = kOptionId.read(dir);
}

void MainWindow::SaveSettings()
{
    RunState& s = state_;
    const QString dir = s.DataFolder;
    using namespace settings;

    // The shown values are copied into the hidden carriers first, so what is written and what a
    // fetch reads agree.
    Ed_SaveD->setText(Ed_SaveD2->text());
    Ck_OptCAR->setChecked(Ck_OptCAR2->isChecked());
    Ck_OptETC->setChecked(Ck_OptETC2->isChecked());
    kSaveFolder.write(dir, Ed_SaveD->text());
    kHyphenCar.write(dir, Ck_OptCAR->isChecked());
    kHyphenCard.write(dir, Ck_OptETC->isChecked());
    // Stores true for the normal layout, the inverse of the extended flag that LoadSettings
    // receives.
    kNormalCsvLayout.write(dir, Rb_S_v24->isChecked());
    // With no format button checked, the empty text is written, which LoadSettings reads back as
    // "1".
    kFetchPrintFormat.write(dir, Rb_P_v24->isChecked() ? QStringLiteral("1") : Rb_P_v25->isChecked() ? QStringLiteral("0")
                       : Rb_P_v26->isChecked() ? QStringLiteral("2") : Rb_P_v27->isChecked() ? QStringLiteral("3")
                       : QString());
    kDetailLines.write(dir, Rb_P_DUL->isChecked() ? QStringLiteral("UL") : Rb_P_DCL->isChecked() ? QStringLiteral("COLOR")
                     : QStringLiteral("UL"));
    kFlagName1.write(dir, Ed_FLAG1->text());
    kFlagName2.write(dir, Ed_FLAG2->text());
    kFlagName3.write(dir, Ed_FLAG3->text());
    // The numbers match the button array in LoadSettings: 1 to 3 for the flags, 0 for none.
    WriteDefaultFlag(dir, Rb_DFlag1->isChecked() ? 1 : Rb_DFlag2->isChecked() ? 2 : Rb_DFlag3->isChecked() ? 3 : 0);
    WriteEditAfterFetch(dir, Rb_GetAMnt1->isChecked() ? 1 : Rb_GetAMnt2->isChecked() ? 2 : 0);
    kDriversAfresh.write(dir, Ck_UDdrv->isChecked());
    kFlagsAfresh.write(dir, Ck_UDflg->isChecked());
    // The old key goes on every save. The new key is written only when a database is known, so an
    // empty value leaves a stored one in place.
    kOldServerDatabase.remove(dir);
    if (!s.ServerDatabase.isEmpty())
        kServerDatabase.write(dir, s.ServerDatabase);
    kNoteName.write(dir, Cb_NoteNm->currentText().trimmed());
    kMyAddress1.write(dir, Ed_MyAdd1->text());
    kMyAddress2.write(dir, Ed_MyAdd2->text());
    kMyName.write(dir, Ed_MyName->text());
    kInferRoads.write(dir, Ck_AddRD->isChecked());
    kProxy.write(dir, Ck_Proxy->isChecked());
    // With the proxy off, its four keys are removed rather than kept.
    if (Ck_Proxy->isChecked()) {
        kProxyHost.write(dir, Ed_P_Host->text());
        kProxyPort.write(dir, Ed_P_Port->value());
        kProxyUser.write(dir, Ed_P_User->text());
        kProxyPassword.write(dir, Ed_P_Pass->text());
    } else {
        kProxyHost.remove(dir);
        kProxyPort.remove(dir);
        kProxyUser.remove(dir);
        kProxyPassword.remove(dir);
    }
    // While Tb_PDF is hidden, every PDF key is left as stored.
    if (IsTabShown(Tb_PDF)) {
        kPdfGet.write(dir, Ck_PDFGet->isChecked());
        if (Ck_PDFGet->isChecked()) {
            kPdfFolder.write(dir, Ed_PDFSaveD->text());
            kPdfSaveLevel.write(dir, Rb_PDFSvLvlD->isChecked() ? QStringLiteral("DATE")
                                  : Rb_PDFSvLvlC->isChecked() ? QStringLiteral("CAR")
                                  : Rb_PDFSvLvlE->isChecked() ? QStringLiteral("ETC") : QString());
            kPdfFileName.write(dir, Rb_PDFFnDC->isChecked() ? QStringLiteral("DC") : Rb_PDFFnDE->isChecked() ? QStringLiteral("DE")
                                 : Rb_PDFFnCD->isChecked() ? QStringLiteral("CD") : Rb_PDFFnED->isChecked() ? QStringLiteral("ED")
                                 : QString());
        } else {
            // Turning PDF creation off also removes kPdfClear and kPdfPrint, which this function
            // never writes.
            for (const TextKey& k : {kPdfFolder, kPdfSaveLevel, kPdfFileName, kPdfClear, kPdfPrint})
                k.remove(dir);
        }
    }
}
