#pragma once

#include <QString>

// One login of the statement service, carried as a record so that a
// password holding a blank, comma or quote reaches the service unchanged.
struct ServiceLogin {
    QString userId;
    QString password;
    QString note;
    bool operator==(const ServiceLogin&) const = default;
};
