// The main window's settings in section "CONFIG" of the configuration file.
#include "gui/main/MainWindow.h"

#include "core/settings/Ini.h"
#include "core/text/TextUtil.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

namespace {

const QString kConfig = QStringLiteral("CONFIG");
// The "no name" mark of the note caption.
const QString kUnsetNote = QString(QChar(0xFF));

} // namespace

const char* const kDefaultRoadSiteUrl = "https://www.driveplaza.com/dp/MobSearchIcRoad?root=s&mode=1&areacd=0";

QStringList NoteCaptionChoices(const QString& stored)
{
    const QStringList presets{QStringLiteral("車名"), QStringLiteral("号車"), QStringLiteral("ﾄﾞｱ番号"),
                              QStringLiteral("車種型式")};
    QString presetText;
    for (const QString& p : presets)
        presetText += QLatin1Char('"') + p + QStringLiteral("\",");
    const QString v = stored.trimmed();
    QStringList items = presets;
    if (!v.isEmpty() && v != kUnsetNote && !presetText.contains(v))
        items.prepend(v);
    return items;
}

void MainWindow::LoadSettings()
{
    RunState& s = state_;
    const QString dir = s.DataFolder;
    auto str = [&](const char* key, const QString& def) { return IniReadString(kConfig, QLatin1String(key), def, dir); };
    auto boolean = [&](const char* key, bool def) { return IniReadBool(kConfig, QLatin1String(key), def, dir); };

    // The settings a fetch uses are read where an unattended run reads them.
    const FetchSettings fetch = ReadFetchSettings(dir, IsTabShown(Tb_PDF));
    Ed_URL->setText(fetch.topUrl);
    s.RunCount = str("COUNT", QStringLiteral("0")).trimmed().toInt();
    s.TermsAccepted = boolean("ANSWER", false);
    Ed_SaveD->setText(fetch.saveFolder);
    Ed_SaveD2->setText(Ed_SaveD->text());
    Ck_OptCAR->setChecked(fetch.hyphenCar);
    Ck_OptCAR2->setChecked(Ck_OptCAR->isChecked());
    Ck_OptETC->setChecked(fetch.hyphenCard);
    Ck_OptETC2->setChecked(Ck_OptETC->isChecked());
    Rb_S_v24->setChecked(!fetch.extendedLayout);
    Rb_S_v25->setChecked(fetch.extendedLayout);

    QString fmt = str("GET_PRT_FMT", QStringLiteral("1"));
    if (fmt.isEmpty())
        fmt = QStringLiteral("1");
    SetRadioChecked({Rb_P_v24, Rb_P_v25, Rb_P_v26, Rb_P_v27},
                    fmt == QLatin1String("1") ? Rb_P_v24 : fmt == QLatin1String("0") ? Rb_P_v25
                    : fmt == QLatin1String("2") ? Rb_P_v26 : fmt == QLatin1String("3") ? Rb_P_v27 : nullptr);
    const QString dline = UpperAscii(str("PRT_DLINE", QStringLiteral("UL")).trimmed());
    SetRadioChecked({Rb_P_DUL, Rb_P_DCL}, dline == QLatin1String("COLOR") ? Rb_P_DCL : Rb_P_DUL);

    Ed_FLAG1->setText(str("FLAG1", QString()));
    Ed_FLAG2->setText(str("FLAG2", QString()));
    Ed_FLAG3->setText(str("FLAG3", QString()));
    QRadioButton* const flags[] = {Rb_DFlagN, Rb_DFlag1, Rb_DFlag2, Rb_DFlag3};
    SetRadioChecked({Rb_DFlag1, Rb_DFlag2, Rb_DFlag3, Rb_DFlagN}, flags[fetch.store.defaultFlag]);
    QRadioButton* const edits[] = {Rb_GetAMnt0, Rb_GetAMnt1, Rb_GetAMnt2};
    SetRadioChecked({Rb_GetAMnt0, Rb_GetAMnt1, Rb_GetAMnt2}, edits[fetch.editAfter]);
    Ck_UDdrv->setChecked(fetch.store.driversAfresh);
    Ck_UDflg->setChecked(fetch.store.flagsAfresh);

    const QString note = str("NOTE_NAME", kUnsetNote).trimmed();
    Cb_NoteNm->clear();
    Cb_NoteNm->addItems(NoteCaptionChoices(note));
    Cb_NoteNm->setEditText((!note.isEmpty() && note != kUnsetNote) ? note : QString());

    Ck_Proxy->setChecked(boolean("PROXY", false));
    if (Ck_Proxy->isChecked()) {
        Ed_P_Host->setText(str("PROXY-HOST", QString()));
        Ed_P_Port->setValue(IniReadInteger(kConfig, QStringLiteral("PROXY-PORT"), 0, dir));
        Ed_P_User->setText(str("PROXY-USER", QString()));
        Ed_P_Pass->setText(str("PROXY-PASS", QString()));
    }

    if (IsTabShown(Tb_PDF)) {
        Ck_PDFGet->setChecked(fetch.pdfGet);
        if (Ck_PDFGet->isChecked()) {
            Ed_PDFSaveD->setText(fetch.pdfFolder);
            const QString level = UpperAscii(str("PDF_SAVE_LEVEL", QString()));
            SetRadioChecked({Rb_PDFSvLvlD, Rb_PDFSvLvlC, Rb_PDFSvLvlE, Rb_PDFSvLvlN},
                            (level == QLatin1String("D") || level == QLatin1String("DATE")) ? Rb_PDFSvLvlD
                            : (level == QLatin1String("C") || level == QLatin1String("CAR")) ? Rb_PDFSvLvlC
                            : (level == QLatin1String("E") || level == QLatin1String("ETC")) ? Rb_PDFSvLvlE
                            : Rb_PDFSvLvlN);
            const QString name = UpperAscii(str("PDF_FILE_NAME", QString()));
            SetRadioChecked({Rb_PDFFnDC, Rb_PDFFnDE, Rb_PDFFnCD, Rb_PDFFnED},
                            name == QLatin1String("DE") ? Rb_PDFFnDE : name == QLatin1String("CD") ? Rb_PDFFnCD
                            : name == QLatin1String("ED") ? Rb_PDFFnED : Rb_PDFFnDC);
            Ck_PDFFnIC->setChecked(boolean("PDF_IC_NAME", true));
        }
    }

    Ed_MyAdd1->setText(str("MyAdd1", QString()));
    Ed_MyAdd2->setText(str("MyAdd2", QString()));
    Ed_MyName->setText(str("MyName", QString()));
    Ck_AddRD->setChecked(fetch.store.inferRoads);
    s.ServerDatabase = str("DBS", QString()).trimmed();
    s.LogFolder = str("LOG", dir);
    if (s.LogFolder.trimmed().isEmpty())
        s.LogFolder = dir;
    s.RoadSiteUrl = str("driveplaza", QLatin1String(kDefaultRoadSiteUrl));
    s.OptionId = IniReadString(QStringLiteral("Original"), QStringLiteral("ID"), QString(), dir);
}

void MainWindow::SaveSettings()
{
    RunState& s = state_;
    const QString dir = s.DataFolder;
    auto put = [&](const char* key, const QString& v) { IniWriteString(kConfig, QLatin1String(key), v, dir); };
    auto putBool = [&](const char* key, bool v) { IniWriteBool(kConfig, QLatin1String(key), v, dir); };
    auto del = [&](const char* key) { IniDeleteKey(kConfig, QLatin1String(key), dir); };

    Ed_SaveD->setText(Ed_SaveD2->text());
    Ck_OptCAR->setChecked(Ck_OptCAR2->isChecked());
    Ck_OptETC->setChecked(Ck_OptETC2->isChecked());
    put("SAVE", Ed_SaveD->text());
    putBool("OPT_CAR", Ck_OptCAR->isChecked());
    putBool("OPT_ETC", Ck_OptETC->isChecked());
    putBool("CSV_FMT", Rb_S_v24->isChecked());
    put("GET_PRT_FMT", Rb_P_v24->isChecked() ? QStringLiteral("1") : Rb_P_v25->isChecked() ? QStringLiteral("0")
                       : Rb_P_v26->isChecked() ? QStringLiteral("2") : Rb_P_v27->isChecked() ? QStringLiteral("3")
                       : QString());
    put("PRT_DLINE", Rb_P_DUL->isChecked() ? QStringLiteral("UL") : Rb_P_DCL->isChecked() ? QStringLiteral("COLOR")
                     : QStringLiteral("UL"));
    put("FLAG1", Ed_FLAG1->text());
    put("FLAG2", Ed_FLAG2->text());
    put("FLAG3", Ed_FLAG3->text());
    put("DEFAULT_FLAG", Rb_DFlag1->isChecked() ? QStringLiteral("1") : Rb_DFlag2->isChecked() ? QStringLiteral("2")
                        : Rb_DFlag3->isChecked() ? QStringLiteral("3") : QStringLiteral("N"));
    put("GET_Maintenance", Rb_GetAMnt1->isChecked() ? QStringLiteral("1")
                           : Rb_GetAMnt2->isChecked() ? QStringLiteral("2") : QStringLiteral("0"));
    putBool("REGET_DEL_DRV", Ck_UDdrv->isChecked());
    putBool("REGET_DEL_FLAG", Ck_UDflg->isChecked());
    del(":DBS");
    if (!s.ServerDatabase.isEmpty())
        put("DBS", s.ServerDatabase);
    put("NOTE_NAME", Cb_NoteNm->currentText().trimmed());
    put("MyAdd1", Ed_MyAdd1->text());
    put("MyAdd2", Ed_MyAdd2->text());
    put("MyName", Ed_MyName->text());
    putBool("OP_ROAD", Ck_AddRD->isChecked());
    putBool("PROXY", Ck_Proxy->isChecked());
    if (Ck_Proxy->isChecked()) {
        put("PROXY-HOST", Ed_P_Host->text());
        IniWriteInteger(kConfig, QStringLiteral("PROXY-PORT"), Ed_P_Port->value(), dir);
        put("PROXY-USER", Ed_P_User->text());
        put("PROXY-PASS", Ed_P_Pass->text());
    } else {
        for (const char* k : {"PROXY-HOST", "PROXY-PORT", "PROXY-USER", "PROXY-PASS"})
            del(k);
    }
    if (IsTabShown(Tb_PDF)) {
        putBool("PDF_GET", Ck_PDFGet->isChecked());
        if (Ck_PDFGet->isChecked()) {
            put("PDF_SAVE", Ed_PDFSaveD->text());
            put("PDF_SAVE_LEVEL", Rb_PDFSvLvlD->isChecked() ? QStringLiteral("DATE")
                                  : Rb_PDFSvLvlC->isChecked() ? QStringLiteral("CAR")
                                  : Rb_PDFSvLvlE->isChecked() ? QStringLiteral("ETC") : QString());
            put("PDF_FILE_NAME", Rb_PDFFnDC->isChecked() ? QStringLiteral("DC") : Rb_PDFFnDE->isChecked() ? QStringLiteral("DE")
                                 : Rb_PDFFnCD->isChecked() ? QStringLiteral("CD") : Rb_PDFFnED->isChecked() ? QStringLiteral("ED")
                                 : QString());
        } else {
            for (const char* k : {"PDF_SAVE", "PDF_SAVE_LEVEL", "PDF_FILE_NAME", "PDF_CLEAR", "PDF_PRINT"})
                del(k);
        }
    }
}
