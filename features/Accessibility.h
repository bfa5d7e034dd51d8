#pragma once

#include <QAccessible>

// Qt asks the installed factories for each object's accessible interface. A
// widget class of the program's that gives its own installs its factory here
// as its widgets are made: once for the run, however many are made.
void installAccessibleFactory(QAccessible::InterfaceFactory factory);
