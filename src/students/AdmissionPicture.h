// The pupil's photograph (StdPic) on the student information screen: adding one from a file,
// deleting it, showing it, and writing it to the user's desktop. The bytes are stored as the
// file held them; their real format decides the extension whenever a file is written.
#pragma once

#include "core/Db.h"
#include "core/PersonPicture.h"
#include "core/Rights.h"

#include <QByteArray>
#include <QString>

namespace school::students {

// The size rule of a pupil's photograph: the length in KB (÷ 1024), rounded to two decimals,
// may not be above 60.
bool pictureTooLarge(qint64 bytes);


// Stores the photograph of an existing pupil, replacing the one he had. Refusals: "Image Size
// must not be greater than 60 KB." (title "Image Size"); bytes that are no picture; no such
// pupil. Needs the Save or the Edit right of "Admission and Withdrawal".
void storePicture(Db& db, const UserRights& rights, qint64 stid, const QByteArray& bytes);
// Reads the file and stores it as storePicture does; a file that cannot be read is refused.
void storePictureFile(Db& db, const UserRights& rights, qint64 stid, const QString& path);
// The stored bytes; empty when the pupil has none.
QByteArray loadPicture(Db& db, qint64 stid);
// Deletes the photograph (Delete right).
void deletePicture(Db& db, const UserRights& rights, qint64 stid);

// "Download image on desktop": writes the photograph to
//   <desktop>/Student Images/<STID> <name>/(<STID>-<name>).<real extension>
// with the name made safe (safePathPart). Returns the file's full path; "" when the pupil has
// no photograph. Throws school::Refusal when the folder or file cannot be written.
QString exportPictureToFolder(Db& db, qint64 stid, const QString& desktopFolder);

} // namespace school::students
