#pragma once

#include <QString>

class MemDataSet;

// The address-book pickers and the postcode dialog, as the pick fields and commands
// call them. Installed by the address book; without one, picks do nothing.
class PickService {
public:
    virtual ~PickService() = default;
    // True when the user picked; the picked rows then fill the given dataset.
    virtual bool pickSendMan(MemDataSet& out) = 0;
    virtual bool pickRcvMan(MemDataSet& out) = 0;
    virtual bool pickRcvMans(MemDataSet& out) = 0;
    // The spaced code, or empty when the user cancelled.
    virtual QString spacePostCode(const QString& code) = 0;

    static PickService* current();
    static void install(PickService* service);
};
