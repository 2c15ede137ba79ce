// Controls carry the names settings, tests and automation find them by.
#pragma once

#include <QLatin1String>

// WIDGET named NAME, handed back for the assignment it is made in.
template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}
