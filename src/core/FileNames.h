// Names typed by users (a pupil's name, a report's title) made safe as part of a file path.
#pragma once

#include <QString>

namespace school {

// A name made safe as one part of a path: path separators, the characters Windows forbids and
// control characters become "_", leading and trailing dots and spaces go, runs of spaces
// become one; never empty, never "." or "..".
QString safePathPart(const QString& name);

} // namespace school
