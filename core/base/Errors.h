// The exceptions of the program. Library routines raise them; windows catch
// them where the user can act and show the message.
#pragma once

#include <QString>
#include <exception>
#include <string>

class TvError : public std::exception {
public:
    explicit TvError(QString message)
        : msg_(std::move(message)), utf8_(msg_.toStdString()) {}
    const QString& message() const noexcept { return msg_; }
    const char* what() const noexcept override { return utf8_.c_str(); }
private:
    QString msg_;
    std::string utf8_;
};

// Work given up because the program is being ended (a termination signal):
// whatever it had begun was rolled back.
class InterruptedError : public TvError {
public:
    InterruptedError() : TvError(QStringLiteral("処理が中断されました。")) {}
};

// A text that cannot be converted to a number or a date.
class ConversionError : public TvError {
public:
    using TvError::TvError;
};

// The heading of a failure the program ends on, and the box that gives it
// with the reason under a blank line.
inline QString ProgramStopText() { return QStringLiteral("ｴﾗｰが発生しました。ﾌﾟﾛｸﾞﾗﾑは中断されます。"); }
inline QString ProgramStopMessage(const QString& reason) { return ProgramStopText() + QStringLiteral("\r\r") + reason; }

// The standard conversion messages.
inline QString IntErrorText(const QString& s) { return QStringLiteral("'%1' は整数ではありません").arg(s); }
inline QString FloatErrorText(const QString& s) { return QStringLiteral("'%1' は浮動小数点数ではありません").arg(s); }
inline QString DateErrorText(const QString& s) { return QStringLiteral("'%1' は日付ではありません").arg(s); }
