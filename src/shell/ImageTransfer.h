// Pupils' and staff pictures between the database (StdPic, EmpPic) and the folders
// "Student Images" and "Staff Images" under the workstation's data folder. File names are the
// identifier followed by ".jpg", made safe for any file system.
#pragma once

#include "core/Db.h"
#include "core/Rights.h"

#include <QString>

namespace school {

struct ImageTransferResult {
    int written = 0;     // files written, or pictures stored
    int skipped = 0;     // upload: files that were not pictures or larger than 5 MB
    QString folder;      // the folder used, with a trailing separator
};

QString studentImagesFolder(const QString& dataFolder);   // dataFolder/Student Images
QString staffImagesFolder(const QString& dataFolder);     // dataFolder/Staff Images

// The file name stem of an identifier: letters, digits, '-' and '_' kept, anything else '_';
// never empty, never "." or "..".
QString pictureFileStem(const QVariant& id);

// Writes every stored pupil picture to `folder` (made when missing), replacing older files.
// Throws DbError, or PictureError naming the file that could not be written (the files already
// written stay).
ImageTransferResult downloadStudentImages(Db& db, const QString& folder);
// The same for the pictures of active staff.
ImageTransferResult downloadStaffImages(Db& db, const QString& folder);

// Stores, for every pupil, the file `folder`/<id>.jpg when it exists, is not empty, is a
// picture and is at most 5 MB; other files are counted as skipped. One transaction: all or
// nothing. Needs the save and edit rights of Admission and Withdrawal.
ImageTransferResult uploadStudentImages(Db& db, const UserRights& rights, const QString& folder);

// "Downloaded to : " + folder; "Images upload completed." with the number skipped when any.
QString downloadMessage(const ImageTransferResult& r);
QString uploadMessage(const ImageTransferResult& r);

} // namespace school
