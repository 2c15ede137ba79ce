/*
 * Tests how MainWindow reads tolvex.ini from a TOLVEX folder under the fake documents folder,
 * shows the values in its controls and writes them back. The fixture points home and documents at
 * a temporary folder. start() builds a fresh window; writeIni and iniBytes write and read the
 * file's raw bytes, with text encoded by SjisEncode. Each window is made inside a block, and the
 * file is read only after that block ends, so the tests check what destroying the window saves.
 * SetProgramIniBaseName must be called before start() so the file is named tolvex.ini.
 */
#include "gui/main/MainWindow.h"
#include "core/settings/Ini.h"
#include "core/text/Sjis.h"
#include "platform/Fakes.h"

#include "support/TestUtil.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Settings : public ::testing::Test {
protected:
    platform::ScopedFakes fakes;
    QTemporaryDir tmp;
    QString data;

    void SetUp() override
    {
        fakes.folders->home = tmp.path();
        fakes.folders->documents = tmp.path() + U("/Documents");
        QDir().mkpath(fakes.folders->documents);
        // The window's DataFolder and LogFolder are expected to equal this path when no file
        // exists.
        data = fakes.folders->documents + U("/TOLVEX");
    }
    std::unique_ptr<MainWindow> start(const QStringList& args = {})
    {
        // The fake marker's names are cleared before each window, so a test sees only the current
        // window's names.
        fakes.marker->names.clear();
        return std::make_unique<MainWindow>(args, tmp.path() + U("/bin/tolvex"));
    }
    QByteArray iniBytes()
    {
        QFile f(data + U("/tolvex.ini"));
        // A missing file gives an empty array rather than a failure, so callers can compare bytes
        // either way.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeIni(const QString& text)
    {
        QDir().mkpath(data);
        QFile f(data + U("/tolvex.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Encoded with SjisEncode, the same encoding the byte checks below use.
        f.write(SjisEncode(text));
    }
};

} // namespace

TEST_F(Settings, DefaultsWithoutAConfigurationFile)
{
    // The name is cleared again at the end, so it does not carry over into other tests run in the
    // same process.
    SetProgramIniBaseName(U("tolvex"));
    auto w = start();
    const RunState& s = w->State();
    EXPECT_EQ(s.DataFolder, data);
    EXPECT_EQ(w->Ed_SaveD2->text(), fakes.folders->documents);
    EXPECT_TRUE(w->Ck_OptCAR2->isChecked());
    EXPECT_TRUE(w->Ck_OptETC2->isChecked());
    EXPECT_TRUE(w->Rb_S_v24->isChecked());
    EXPECT_TRUE(w->Rb_P_v24->isChecked());
    EXPECT_TRUE(w->Rb_P_DUL->isChecked());
    EXPECT_TRUE(w->Ed_FLAG1->text().isEmpty());
    EXPECT_TRUE(w->Rb_DFlagN->isChecked());
    EXPECT_TRUE(w->Rb_GetAMnt0->isChecked());
    EXPECT_FALSE(w->Ck_UDdrv->isChecked());
    EXPECT_FALSE(w->Ck_UDflg->isChecked());
    EXPECT_TRUE(w->Cb_NoteNm->currentText().isEmpty());
    // An empty current text still leaves the four preset choices in the list.
    EXPECT_EQ(w->Cb_NoteNm->count(), 4);
    EXPECT_FALSE(w->Ck_Proxy->isChecked());
    EXPECT_TRUE(w->Ck_AddRD->isChecked());
    EXPECT_TRUE(s.ServerDatabase.isEmpty());
    EXPECT_EQ(s.LogFolder, data);
    EXPECT_EQ(w->Ed_URL->text(), U(kDefaultServiceUrl));
    EXPECT_FALSE(s.TermsAccepted);
    EXPECT_EQ(s.RunCount, 0);
    SetProgramIniBaseName(QString());
}

TEST_F(Settings, SaveWritesEveryKeyAndReadsBackTheSame)
{
    SetProgramIniBaseName(U("tolvex"));
    // COUNT=7 becomes RunCount, ANSWER=1 becomes TermsAccepted and the [Original] ID becomes
    // OptionId. The hand-written comment line at the top must survive the save.
    writeIni(U("; 手で書いた行\r\n[CONFIG]\r\nURL=http://127.0.0.1:1/\r\nCOUNT=7\r\nANSWER=1\r\n"
               "PROXY_HOST=proxy.local\r\nPROXY=1\r\nPROXY-PORT=8080\r\n[Original]\r\nID=FJB\r\n"));
    {
        auto w = start();
        EXPECT_EQ(w->State().RunCount, 7);
        EXPECT_TRUE(w->State().TermsAccepted);
        EXPECT_EQ(w->State().OptionId, U("FJB"));
        EXPECT_EQ(w->Ed_P_Host->text(), U("proxy.local")); // found through the key retry
        EXPECT_EQ(w->Ed_P_Port->value(), 8080);
        w->Ed_SaveD2->setText(U("/データ/CSV"));
        w->Ck_OptETC2->setChecked(false);
        w->Rb_S_v25->setChecked(true);
        w->Rb_P_v27->setChecked(true);
        w->Rb_P_DCL->setChecked(true);
        w->Ed_FLAG2->setText(U("経費"));
        w->Rb_DFlag2->setChecked(true);
        w->Rb_GetAMnt2->setChecked(true);
        w->Ck_UDdrv->setChecked(true);
        w->Cb_NoteNm->setEditText(U("ﾄﾗｯｸ"));
        w->Ed_MyName->setText(U("株式会社テスト"));
        w->Ck_AddRD->setChecked(false);
    }
    const QByteArray first = iniBytes();
    // The lines the program read are kept unchanged at the front of the saved file.
    EXPECT_TRUE(first.startsWith(SjisEncode(U("; 手で書いた行\r\n[CONFIG]\r\nURL=http://127.0.0.1:1/\r\n"))));
    {
        auto w = start();
        EXPECT_EQ(w->Ed_SaveD2->text(), U("/データ/CSV"));
        EXPECT_FALSE(w->Ck_OptETC2->isChecked());
        EXPECT_TRUE(w->Rb_S_v25->isChecked());
        EXPECT_TRUE(w->Rb_P_v27->isChecked());
        EXPECT_TRUE(w->Rb_P_DCL->isChecked());
        EXPECT_EQ(w->Ed_FLAG2->text(), U("経費"));
        EXPECT_TRUE(w->Rb_DFlag2->isChecked());
        EXPECT_TRUE(w->Rb_GetAMnt2->isChecked());
        EXPECT_TRUE(w->Ck_UDdrv->isChecked());
        EXPECT_EQ(w->Cb_NoteNm->currentText(), U("ﾄﾗｯｸ"));
        // An edited caption that matches no preset is put first in the list.
        EXPECT_EQ(w->Cb_NoteNm->itemText(0), U("ﾄﾗｯｸ"));
        EXPECT_EQ(w->Ed_MyName->text(), U("株式会社テスト"));
        EXPECT_FALSE(w->Ck_AddRD->isChecked());
    }
    // A second save of the same values changes no byte.
    EXPECT_EQ(iniBytes(), first);
    // These lines come from the choices set above: unchecking Ck_OptETC2, Rb_P_v27 and Rb_P_DCL,
    // written in this order.
    EXPECT_TRUE(first.contains(SjisEncode(U("CSV_FMT=0\r\nGET_PRT_FMT=3\r\nPRT_DLINE=COLOR\r\n"))));
    EXPECT_TRUE(first.contains("DEFAULT_FLAG=2\r\nGET_Maintenance=2\r\n"));
}

TEST_F(Settings, ChoicesThatNameNothingFallBack)
{
    SetProgramIniBaseName(U("tolvex"));
    // GET_PRT_FMT=5 and DEFAULT_FLAG=7 name no choice, and NOTE_NAME is one of the presets.
    // PRT_DLINE has spaces and lower case, yet still selects Rb_P_DCL. The PDF keys are present
    // although no /PDF argument is given.
    writeIni(U("[CONFIG]\r\nGET_PRT_FMT=5\r\nNOTE_NAME=号車\r\nPROXY=0\r\nPROXY-HOST=x\r\nPROXY_USER=y\r\n"
               "DEFAULT_FLAG=7\r\nPRT_DLINE= color \r\nPDF_GET=1\r\nPDF_SAVE=/pdf\r\n"));
    {
        auto w = start();
        for (QRadioButton* r : {w->Rb_P_v24, w->Rb_P_v25, w->Rb_P_v26, w->Rb_P_v27})
            EXPECT_FALSE(r->isChecked());
        EXPECT_EQ(w->Cb_NoteNm->currentText(), U("号車"));
        EXPECT_EQ(w->Cb_NoteNm->count(), 4); // not added a second time
        // An unknown flag value falls back to Rb_DFlagN.
        EXPECT_TRUE(w->Rb_DFlagN->isChecked());
        EXPECT_TRUE(w->Rb_P_DCL->isChecked());
        EXPECT_FALSE(w->Ck_PDFGet->isChecked()); // without "/PDF" nothing is read
    }
    const QByteArray bytes = iniBytes();
    EXPECT_TRUE(bytes.contains("GET_PRT_FMT=\r\n"));
    EXPECT_FALSE(bytes.contains("PROXY-HOST"));
    EXPECT_TRUE(bytes.contains("PROXY_USER=y")); // another key's form is left alone
    EXPECT_TRUE(bytes.contains("PDF_SAVE=/pdf")); // PDF keys untouched without "/PDF"
    {
        auto w = start();
        // The file now holds GET_PRT_FMT with an empty value, which the next window reads as "1".
        EXPECT_TRUE(w->Rb_P_v24->isChecked()); // an empty value reads as "1"
    }
}

TEST_F(Settings, PdfKeysWithTheSwitch)
{
    SetProgramIniBaseName(U("tolvex"));
    writeIni(U("[CONFIG]\r\nPDF_GET=1\r\nPDF_SAVE=/pdf\r\nPDF_SAVE_LEVEL=car\r\nPDF_FILE_NAME=ED\r\nPDF_CLEAR=1\r\n"));
    {
        // The /PDF argument makes the window read the PDF keys; it is also what lets the save
        // rewrite them.
        auto w = start({U("/PDF")});
        EXPECT_TRUE(w->Ck_PDFGet->isChecked());
        EXPECT_EQ(w->Ed_PDFSaveD->text(), U("/pdf"));
        EXPECT_TRUE(w->Rb_PDFSvLvlC->isChecked());
        EXPECT_TRUE(w->Rb_PDFFnED->isChecked());
        w->Ck_PDFGet->setChecked(false);
    }
    const QByteArray bytes = iniBytes();
    // With PDF_GET off, the save writes PDF_GET=0 and drops the other four PDF keys.
    EXPECT_TRUE(bytes.contains("PDF_GET=0"));
    for (const char* k : {"PDF_SAVE=", "PDF_SAVE_LEVEL", "PDF_FILE_NAME", "PDF_CLEAR"})
        EXPECT_FALSE(bytes.contains(k)) << k;
}

TEST_F(Settings, ServerDatabaseIsNeverEmptiedByTheProgram)
{
    SetProgramIniBaseName(U("tolvex"));
    // The value is read with its surrounding spaces removed; the line starting with ":DBS" is
    // dropped on save.
    writeIni(U("[CONFIG]\r\n:DBS=old\r\nDBS= server:/db/tolvex.fdb \r\n"));
    {
        auto w = start();
        EXPECT_EQ(w->State().ServerDatabase, U("server:/db/tolvex.fdb"));
    }
    {
        // A viewer: no settings tab, no fetch.
        auto w = start();
        EXPECT_FALSE(w->IsTabShown(w->Tb_Entry));
        EXPECT_FALSE(w->IsTabShown(w->Tb_Proxy));
        EXPECT_FALSE(w->Bt_Exec->isEnabled());
        EXPECT_FALSE(w->Cb_ETC1->isEnabled());
        EXPECT_TRUE(w->Bt_Output->isEnabled());
    }
    const QByteArray bytes = iniBytes();
    EXPECT_FALSE(bytes.contains(":DBS"));
    // The saved DBS line keeps the space after '=' but loses the one before the line break; the
    // server database value is never emptied.
    EXPECT_TRUE(bytes.contains("DBS= server:/db/tolvex.fdb\r\n"));
}

TEST(NoteCaption, Choices)
{
    // A text that matches no preset and has no letters gives just the four presets; a new caption
    // such as "ﾄﾗｯｸ" becomes the first entry.
    EXPECT_EQ(NoteCaptionChoices(QString(QChar(0xFF))).size(), 4);
    EXPECT_EQ(NoteCaptionChoices(U("ﾄﾗｯｸ")).value(0), U("ﾄﾗｯｸ"));
    EXPECT_EQ(NoteCaptionChoices(U("車")).size(), 4); // inside a preset's text
}
