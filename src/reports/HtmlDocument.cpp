/*
 * Builds HTML report files as a list of lines, escapes values put into templates, and saves the
 * result atomically under a document root. documentRoot feeds documentFolderPath, which
 * ensureDocumentFolder creates on disk. saveIn joins that folder with a file name and calls save,
 * and saveInAndOpen then passes the path to SystemOpener. The root override is process-wide state
 * shared by every caller. m_error is cleared at the start of each save and set by the first step
 * that fails.
 */
#include "reports/HtmlDocument.h"

#include "reports/SystemOpener.h"

#include <QDate>
#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace school {

namespace {

// A function-local static, so the override exists on first use whatever the static initialisation
// order; empty means no override.
QString& rootOverride()
{
    static QString root;
    return root;
}

} // namespace

QString documentRoot()
{
    if (!rootOverride().isEmpty())
        return rootOverride();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void setDocumentRoot(const QString& path)
{
    rootOverride() = path;
}

QString documentFolderPath(DocumentFolder folder)
{
    const QDir root(documentRoot());
    switch (folder) {
    case DocumentFolder::StudentImages:
        return root.filePath(QStringLiteral("Student Images"));
    case DocumentFolder::StaffImages:
        return root.filePath(QStringLiteral("Staff Images"));
    case DocumentFolder::Documents:
        break;
    }
    // Documents falls through to the root itself, and so would any value the switch does not list.
    return root.path();
}

QString ensureDocumentFolder(DocumentFolder folder, QString* error)
{
    const QString path = documentFolderPath(folder);
    // mkpath also returns true when the folder already exists, so only an empty path (no writable
    // location) or a real creation failure ends here.
    if (path.isEmpty() || !QDir().mkpath(path)) {
        if (error)
            *error = QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(path));
        return {};
    }
    return path;
}

QString htmlEscape(const QString& text)
{
    QString out;
    // Reserves about an eighth more than the input, for the extra characters of the entities.
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '&': out += QLatin1String("&amp;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        default: out += c; break;
        }
    }
    return out;
}

QString htmlEscape(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    // Dates are formatted explicitly as ISO text, e.g. 2015-03-07, rather than through the generic
    // toString below.
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    return htmlEscape(value.toString());
}

HtmlDocument::HtmlDocument()
{
    m_lines << QStringLiteral("<HTML>") << QStringLiteral("<meta charset=\"utf-8\">");
}

void HtmlDocument::line(const QString& markup)
{
    m_lines << markup;
}

void HtmlDocument::line(const QString& markupTemplate, const QVariantList& values)
{
    m_lines << fill(markupTemplate, values);
}

QString HtmlDocument::fill(const QString& markupTemplate, const QVariantList& values)
{
    QString out;
    out.reserve(markupTemplate.size() + 32 * values.size());
    const qsizetype n = markupTemplate.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = markupTemplate.at(i);
        if (c == QLatin1Char('%') && i + 1 < n && markupTemplate.at(i + 1).isDigit()) {
            // Longest number of one or two digits that names a value.
            int digits = (i + 2 < n && markupTemplate.at(i + 2).isDigit()) ? 2 : 1;
            int index = markupTemplate.mid(i + 1, digits).toInt();
            // A two-digit number that names no value falls back to one digit, and the second digit
            // is copied as text. With 3 values, "%12" gives the first value followed by "2"; with
            // 12 values it gives the twelfth value; "%0" names nothing and stays as written.
            if (digits == 2 && (index < 1 || index > values.size())) {
                digits = 1;
                index = markupTemplate.at(i + 1).digitValue();
            }
            if (index >= 1 && index <= values.size()) {
                out += htmlEscape(values.at(index - 1));
                // Skips the digits that were consumed; the loop's ++i then moves past the last of
                // them.
                i += digits;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString HtmlDocument::text() const
{
    // Only closing tags are appended here; the constructor writes no <BODY>, so any opening body
    // tag comes from the lines that were added.
    QString out = m_lines.join(QLatin1Char('\n'));
    out += QStringLiteral("\n</BODY>\n</HTML>\n");
    return out;
}

bool HtmlDocument::save(const QString& filePath)
{
    m_error.clear();
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return false;
    }
    // Encoded as UTF-8 to match the charset line written by the constructor.
    const QByteArray bytes = text().toUtf8();
    if (file.write(bytes) != bytes.size()) {
        m_error = file.errorString();
        // cancelWriting discards the temporary file, so the target keeps its old contents.
        file.cancelWriting();
        return false;
    }
    // commit replaces the target with the finished temporary file; until this point the old file
    // is untouched.
    if (!file.commit()) {
        m_error = file.errorString();
        return false;
    }
    return true;
}

QString HtmlDocument::saveIn(DocumentFolder folder, const QString& fileName)
{
    m_error.clear();
    // On failure ensureDocumentFolder writes its message straight into m_error, which errorString
    // then reports.
    const QString dir = ensureDocumentFolder(folder, &m_error);
    if (dir.isEmpty())
        return {};
    const QString path = QDir(dir).filePath(fileName);
    return save(path) ? path : QString();
}

QString HtmlDocument::saveInAndOpen(DocumentFolder folder, const QString& fileName)
{
    const QString path = saveIn(folder, fileName);
    // The opener's result is not checked; the saved path is returned either way.
    if (!path.isEmpty())
        SystemOpener::instance().open(path);
    return path;
}

} // namespace school
