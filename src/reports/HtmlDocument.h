// HTML documents (result cards, slips, exam and ID cards, vouchers): written line by line,
// every value that comes from the database escaped, saved atomically into the document
// folders under the user's data folder, and opened with the system's default program.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace school {

// The folders documents and exported photographs go to. `Documents` is the data folder itself
// (joint sibling vouchers live there).
enum class DocumentFolder { StudentImages, StaffImages, Documents };

// The user's data folder (QStandardPaths::AppDataLocation) or the folder set below.
QString documentRoot();
// Puts documents under `path` instead (tests use a temporary folder); "" restores the default.
void setDocumentRoot(const QString& path);
// "<root>/Student Images", "<root>/Staff Images" or "<root>"; not created.
QString documentFolderPath(DocumentFolder folder);
// As documentFolderPath, creating the folder when missing; "" (and `error` set) when it cannot be made.
QString ensureDocumentFolder(DocumentFolder folder, QString* error = nullptr);

// Escapes < > & " ' so that a value is shown as text and never read as markup.
QString htmlEscape(const QString& text);
// The value as text (NULL as ""), escaped.
QString htmlEscape(const QVariant& value);

class HtmlDocument {
public:
    // The document opens with the line "<HTML>" and a line declaring UTF-8.
    HtmlDocument();

    // A line of markup written by the program itself (never database values).
    void line(const QString& markup);
    // A line of markup whose %1, %2, ... are replaced by the escaped `values`.
    void line(const QString& markupTemplate, const QVariantList& values);
    // The substitution `line` uses: %n (1 to 99) is replaced by the escaped n-th value; a %
    // not followed by the number of a value stays as it is. Inserted text is not scanned again.
    static QString fill(const QString& markupTemplate, const QVariantList& values);

    // The whole document, ending with the lines "</BODY>" and "</HTML>".
    QString text() const;

    // Writes the document to `filePath` atomically: the old file stays whole until the new one
    // is complete, then it is replaced. false and errorString() when it cannot be written.
    bool save(const QString& filePath);
    // Writes `fileName` into `folder` (created when missing); the path written, or "" on failure.
    QString saveIn(DocumentFolder folder, const QString& fileName);
    // saveIn, then hands the file to SystemOpener (a failure to open is ignored).
    QString saveInAndOpen(DocumentFolder folder, const QString& fileName);
    QString errorString() const { return m_error; }

private:
    QStringList m_lines;
    QString m_error;
};

} // namespace school
