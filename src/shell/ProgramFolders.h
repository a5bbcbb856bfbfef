// Where this workstation keeps its files when no other place is given: the data folder (the
// embedded database, Student Images, Staff Images) and, inside it, the school's image folder
// SchMono (logo, signatures, title lines).
#pragma once

#include <QString>

namespace school {

// The user's application data folder, or `overrideFolder` when it is not empty.
QString programDataFolder(const QString& overrideFolder = {});
// dataFolder/SchMono
QString schoolImageFolder(const QString& dataFolder);

} // namespace school
