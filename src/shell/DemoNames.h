// The words a demo school is made of: given names, family names, the town's areas (one
// transport route each), occupations. Plain lists; the demo school picks from them with its
// own seeded generator, so the same seed always gives the same school.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace school::demo {

const QStringList& boysNames();
const QStringList& girlsNames();
// First parts of a father's name ("Muhammad", "Ghulam"...) put before a given name.
const QStringList& fatherNamePrefixes();
const QStringList& familyNames();
const QStringList& occupations();
const QStringList& qualifications();

// An area of the town: a transport route runs to it; families living there may take it.
struct DemoArea {
    QString name;       // "Gulberg"
    qint64 routeFee;    // monthly fee of the route to it
};
const std::vector<DemoArea>& demoAreas();
// Areas near the school that no route serves (families walk or come by their own car).
const QStringList& nearbyAreas();

const QStringList& vehicleTypes();   // "Hiace Van", "Coaster"...

} // namespace school::demo
