/*
 * Implements the typed keys' read, write and remove by handing each key's section, name and
 * default to the INI routines. It also holds three CONFIG values with forms of their own, each
 * kept in a text key and turned into an integer. The run count goes through toInt. The default
 * flag and the edit window are found by their position in a list of allowed texts, and any other
 * text reads as 0.
 */
#include "core/settings/SettingsKeys.h"

#include "core/settings/Ini.h"

namespace settings {

QString TextKey::read(const QString& folder) const
{
    // A key with an empty default passes a null QString as Default, so a missing key reads back as
    // null text.
    return IniReadString(section, name, *def ? QString::fromUtf8(def) : QString(), folder);
}

QString TextKey::read(const QString& folder, const QString& def) const
{
    return IniReadString(section, name, def, folder);
}

void TextKey::write(const QString& folder, const QString& value) const
{
    IniWriteString(section, name, value, folder);
}

void TextKey::remove(const QString& folder) const
{
    IniDeleteKey(section, name, folder);
}

bool BoolKey::read(const QString& folder) const
{
    return IniReadBool(section, name, def, folder);
}

void BoolKey::write(const QString& folder, bool value) const
{
    IniWriteBool(section, name, value, folder);
}

int IntKey::read(const QString& folder) const
{
    return IniReadInteger(section, name, def, folder);
}

void IntKey::write(const QString& folder, int value) const
{
    IniWriteInteger(section, name, value, folder);
}

void IntKey::remove(const QString& folder) const
{
    IniDeleteKey(section, name, folder);
}

namespace {

constexpr TextKey kRunCount{kConfig, QLatin1String("COUNT"), "0"};
constexpr TextKey kDefaultFlag{kConfig, QLatin1String("DEFAULT_FLAG")};
constexpr TextKey kEditAfterFetch{kConfig, QLatin1String("GET_Maintenance"), "0"};

// The position of TEXT among CHOICES, 0 when it is none of them.
int ChoiceOf(const QString& text, std::initializer_list<const char*> choices)
{
    int i = 0;
    for (const char* c : choices) {
        if (text == QLatin1String(c))
            return i;
        ++i;
    }
    // Text that matches no choice gives 0, the same as the first choice, so an unknown
    // DEFAULT_FLAG reads as "N".
    return 0;
}

} // namespace

int ReadRunCount(const QString& folder)
{
    // The default "0" and QString::toInt both give 0 for text that is no decimal number: " 12 "
    // gives 12, and "12abc" gives 0.
    return kRunCount.read(folder).trimmed().toInt();
}

void WriteRunCount(const QString& folder, int count)
{
    // The key's section and name go to IniWriteInteger directly, because TextKey has only a text
    // write.
    IniWriteInteger(kRunCount.section, kRunCount.name, count, folder);
}

int ReadDefaultFlag(const QString& folder)
{
    return ChoiceOf(kDefaultFlag.read(folder).trimmed(), {"N", "1", "2", "3"});
}

void WriteDefaultFlag(const QString& folder, int flag)
{
    // Flags outside 1..3 are stored as "N": 5 writes "N", which ReadDefaultFlag reads back as 0.
    kDefaultFlag.write(folder, flag >= 1 && flag <= 3 ? QString::number(flag) : QStringLiteral("N"));
}

int ReadEditAfterFetch(const QString& folder)
{
    return ChoiceOf(kEditAfterFetch.read(folder).trimmed(), {"0", "1", "2"});
}

void WriteEditAfterFetch(const QString& folder, int window)
{
    // Any window other than 1 or 2 is stored as "0", which reads back as none.
    kEditAfterFetch.write(folder, QString::number(window == 1 || window == 2 ? window : 0));
}

} // namespace settings
