// Pupils' photographs (table StdPic) written out as "<StID>.jpg" into the "Student Images"
// folder, where HTML documents refer to them by that relative name.
#pragma once

#include "core/Db.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace school {

// The file name of a pupil's photograph: the id as text + ".jpg", with every character other
// than letters, digits, '-' and '_' replaced by '_' so that no value can leave the folder.
// "" when the id is empty.
QString pictureFileName(const QVariant& id);

struct PictureExport {
    int written = 0;      // files written
    int failed = 0;       // pictures that could not be written
    QString folder;       // where they went
    QString firstError;   // the first failure, for the message
};

// Writes the photograph of every pupil matching `condition` (SQL written by the program, over
// Student and StdPic, with `?` placeholders for `binds`) to "Student Images", replacing files
// of the same name. Rows without a picture are skipped. Database errors raise DbError; a file
// that cannot be written is counted in `failed`.
PictureExport ExportStudentPictures(Db& db, const QString& condition, const QVariantList& binds = {});

} // namespace school
