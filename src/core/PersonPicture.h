// A pupil's or an employee's photograph as a file: the extension its real format calls for, and
// the copy written under the user's desktop.
#pragma once

#include <QByteArray>
#include <QString>

namespace school {

// The image format of the bytes as a file extension ("jpg", "png", "gif", "bmp", "ico", ...);
// "" when they are not a picture the program can read.
QString pictureExtension(const QByteArray& bytes);

// Writes the photograph to <desktop>/<root>/<id> <name>/(<id>-<name>).<real extension> ("bin"
// when the bytes are no picture), the name made safe (safePathPart): whatever it held, the file
// stays two levels under <root>. Returns the file's full path. Throws school::Refusal titled
// `title` when the folder or the file cannot be written.
QString exportPersonPicture(const QByteArray& bytes, const QString& desktopFolder, const QString& root, qint64 id,
                            const QString& name, const QString& title);

} // namespace school
