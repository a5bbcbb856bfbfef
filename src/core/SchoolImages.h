// The school's images: the logo, four signatures and the certificate heading. Each is kept in
// an options row (Picture, FileLength) and as a file in the workstation's image folder, where
// reports, certificates and cards read it.
#pragma once

#include "core/Db.h"
#include "core/Rights.h"

#include <QByteArray>
#include "core/Refusal.h"

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace school {

// Largest picture the program takes (logo, signatures, pupils' and staff pictures).
constexpr qint64 kMaxPictureBytes = 5 * 1024 * 1024;

// A chosen file that is not a picture, too large, or unreadable: a Refusal titled "Picture".
// Nothing was changed.
Refusal pictureRefusal(const QString& message);

// Reads a picture file whole; throws a picture refusal when it is empty, larger than
// kMaxPictureBytes, unreadable or not a picture.
QByteArray readPictureFile(const QString& path);
// True when `bytes` hold a picture the program can show.
bool isPicture(const QByteArray& bytes);

struct SchoolImage {
    int row;            // options row
    QString fileName;   // in the image folder: SchoolMono.jpg, Principal.jpg ...
    QString caption;    // frame caption on the options screen
};
// Rows 1 to 6 in order.
const std::vector<SchoolImage>& schoolImages();
const SchoolImage* schoolImage(int row);

// The image's file in `folder`, its name matched without regard to letter case; for the
// controller of examinations ExamCont.gif when ExamCont.jpg is missing. "" when there is none.
QString findImageFile(const QString& folder, int row);

// The options screen's Browse (and the institution screen's logo): checks the file, stores it
// in options row `row` (adding the row when missing; row 1 gets the description "Logo") and
// writes it to the image's own file in `folder`. Only that file is replaced: no other file of
// the folder is renamed or removed, except other letter-case spellings of the same name.
// Needs the save and edit rights of General Sections. Database and file change together or
// not at all. Throws RightsError, PictureError or DbError.
void storeSchoolImage(Db& db, const UserRights& rights, int row, const QString& sourcePath, const QString& folder);
bool canChangeSchoolImages(const UserRights& rights);

// "Save Images From Database": writes rows 1 to 6 that hold a picture to their files.
// Returns the rows written; a row without a picture is skipped.
std::vector<int> writeImagesFromDatabase(Db& db, const QString& folder);

// Writes `bytes` to `folder`/`fileName` (made when missing) in one step; removes other
// letter-case spellings of the same name. Throws PictureError when the file cannot be written.
void writeImageFile(const QString& folder, const QString& fileName, const QByteArray& bytes);

} // namespace school
