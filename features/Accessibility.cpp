/*
 * Passes a factory on to Qt only if its function pointer is not yet in a remembered list.
 */
#include "features/Accessibility.h"

#include <algorithm>
#include <vector>

void installAccessibleFactory(QAccessible::InterfaceFactory factory)
{
    // Static, so the list lasts between calls and a repeat is recognised.
    static std::vector<QAccessible::InterfaceFactory> installed;
    if (std::find(installed.cbegin(), installed.cend(), factory) != installed.cend())
        return;
    installed.push_back(factory);
    QAccessible::installFactory(factory);
}
