/*
 * Tests the HTML report helpers. They escape values, fill %n placeholders in a markup line, and
 * keep lines in an HtmlDocument with a fixed HTML skeleton. Documents are saved into named
 * document folders and saved files are handed to the system opener. DocumentFolderGuard points the
 * document root at a temporary directory and installs a RecordingOpener for its lifetime, so the
 * tests touch neither real folders nor the desktop opener. Saving resolves a DocumentFolder to a
 * subfolder of the current root, creates it when absent and writes the file; saveInAndOpen then
 * passes the path to SystemOpener::instance().
 */
#include "common/DbFixture.h"
#include "reports/HtmlDocument.h"
#include "reports/SystemOpener.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace school;

namespace {

QString readAll(const QString& path)
{
    QFile f(path);
    // An unopenable file yields a marker text rather than an empty string, so a comparison with
    // the expected document fails visibly.
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<unreadable>");
    return QString::fromUtf8(f.readAll());
}

// Documents go to a temporary data folder; files handed to the system are recorded.
class DocumentFolderGuard {
public:
    // m_opening is declared after m_opener, so the recorder exists before it is installed, and the
    // scoped replacement is destroyed before the recorder.
    DocumentFolderGuard() : m_opening(m_opener) { setDocumentRoot(m_dir.path()); }
    // The destructor body runs before the temporary directory member is destroyed, so the global
    // root is reset before its folder is deleted.
    ~DocumentFolderGuard() { setDocumentRoot({}); }
    QString root() const { return m_dir.path(); }
    RecordingOpener& opener() { return m_opener; }
private:
    QTemporaryDir m_dir;
    RecordingOpener m_opener;
    ScopedSystemOpener m_opening;
};

TEST(HtmlEscape, EveryMarkupCharacter)
{
    // All five markup characters are escaped, including the single quote as a numeric reference,
    // so escaped values can go into quoted attributes as well as cell text.
    EXPECT_EQ(htmlEscape(QStringLiteral("<b>O'Brien & \"Co\"</b>")),
              "&lt;b&gt;O&#39;Brien &amp; &quot;Co&quot;&lt;/b&gt;");
    // An existing entity is escaped again, so a value must pass through escaping exactly once.
    EXPECT_EQ(htmlEscape(QStringLiteral("&amp;")), "&amp;amp;");
    EXPECT_EQ(htmlEscape(QStringLiteral("Ali Khan")), "Ali Khan");
    // Non-text values use their string form: a null QVariant becomes empty, a date its ISO form
    // and a number its plain digits.
    EXPECT_EQ(htmlEscape(QVariant()), "");
    EXPECT_EQ(htmlEscape(QVariant(QDate(2019, 4, 1))), "2019-04-01");
    EXPECT_EQ(htmlEscape(QVariant(qlonglong(1500))), "1500");
    EXPECT_EQ(htmlEscape(QStringLiteral("\u0639\u0644\u06CC")), QStringLiteral("\u0639\u0644\u06CC"));
}

TEST(HtmlFill, EscapesValuesAndLeavesMarkupAlone)
{
    // Only the values are escaped; the % in width="50%" is left alone because no digit follows it.
    EXPECT_EQ(HtmlDocument::fill(QStringLiteral("<td width=\"50%\">%1</td><td>%2</td>"),
                                 {QStringLiteral("<i>"), QStringLiteral("A & B")}),
              "<td width=\"50%\">&lt;i&gt;</td><td>A &amp; B</td>");
    // A value that looks like a placeholder is text, not read again.
    EXPECT_EQ(HtmlDocument::fill(QStringLiteral("%1|%2"), {QStringLiteral("%2"), QStringLiteral("x")}), "%2|x");
    // %3 without a third value stays; %10 names the tenth value when there is one.
    EXPECT_EQ(HtmlDocument::fill(QStringLiteral("%1 %3"), {1}), "1 %3");
    // The values are 11, 22, ... 110. With ten values, %10 takes the tenth; with a single value,
    // %10 reads as %1 followed by a literal 0, giving 70.
    QVariantList ten;
    for (int i = 1; i <= 10; ++i)
        ten << i * 11;
    EXPECT_EQ(HtmlDocument::fill(QStringLiteral("%10/%1"), ten), "110/11");
    EXPECT_EQ(HtmlDocument::fill(QStringLiteral("%10"), {7}), "70");
}

TEST(HtmlDocumentTest, SkeletonLinesAndFolders)
{
    DocumentFolderGuard folders;
    HtmlDocument doc;
    // The caller writes <BODY>, while the document adds the <HTML> opening and the closing tags
    // itself.
    doc.line(QStringLiteral("<BODY>"));
    doc.line(QStringLiteral("<p>%1</p>"), {QStringLiteral("Roll No. 5")});
    const QStringList lines = doc.text().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines.first(), "<HTML>");
    // Counting from the end, the last entry is empty because text() ends with a newline, so
    // </HTML> is second to last and </BODY> third to last.
    EXPECT_EQ(lines.at(lines.size() - 3), "</BODY>");
    EXPECT_EQ(lines.at(lines.size() - 2), "</HTML>");
    EXPECT_TRUE(lines.contains(QStringLiteral("<p>Roll No. 5</p>")));

    EXPECT_EQ(documentFolderPath(DocumentFolder::StudentImages), QDir(folders.root()).filePath("Student Images"));
    EXPECT_EQ(documentFolderPath(DocumentFolder::StaffImages), QDir(folders.root()).filePath("Staff Images"));
    // Resolving a folder's path does not create it; the save below has to.
    EXPECT_FALSE(QFileInfo::exists(documentFolderPath(DocumentFolder::StaffImages)));

    const QString path = doc.saveInAndOpen(DocumentFolder::StaffImages, QStringLiteral("EIDCard.htm"));
    EXPECT_EQ(path, QDir(folders.root()).filePath("Staff Images/EIDCard.htm"));
    EXPECT_EQ(readAll(path), doc.text());
    // The opener receives exactly the saved path, once.
    EXPECT_EQ(folders.opener().opened, QStringList{path});
}

TEST(HtmlDocumentTest, SecondWriteReplacesTheFirstCompletely)
{
    DocumentFolderGuard folders;
    HtmlDocument longDoc;
    // 200 rows make the first file far longer than the second, so any leftover tail of the first
    // would show in the comparison.
    for (int i = 0; i < 200; ++i)
        longDoc.line(QStringLiteral("<tr><td>%1</td></tr>"), {i});
    const QString path = longDoc.saveIn(DocumentFolder::StudentImages, QStringLiteral("DMC1.htm"));
    ASSERT_FALSE(path.isEmpty()) << longDoc.errorString().toStdString();

    HtmlDocument shortDoc;
    shortDoc.line(QStringLiteral("<p>only</p>"));
    ASSERT_EQ(shortDoc.saveIn(DocumentFolder::StudentImages, QStringLiteral("DMC1.htm")), path);
    EXPECT_EQ(readAll(path), shortDoc.text());
    // Nothing left behind beside the document.
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"DMC1.htm"});
}

TEST(HtmlDocumentTest, UnwritablePlaceIsReportedAndNotOpened)
{
    DocumentFolderGuard folders;
    // The data folder is a file, so no document folder can be made inside it.
    const QString blocker = QDir(folders.root()).filePath("blocker");
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The guard's destructor still resets the root, so this change does not reach other tests.
    setDocumentRoot(blocker);
    HtmlDocument doc;
    EXPECT_EQ(doc.saveInAndOpen(DocumentFolder::StudentImages, QStringLiteral("RNSlip1.htm")), QString());
    EXPECT_FALSE(doc.errorString().isEmpty());
    EXPECT_TRUE(folders.opener().opened.isEmpty());

    // A document path that is a folder cannot be written either; the folder is untouched.
    HtmlDocument other;
    // save takes a full path; one naming an existing directory fails with an error text and leaves
    // the directory as it was.
    EXPECT_FALSE(other.save(folders.root()));
    EXPECT_FALSE(other.errorString().isEmpty());
    EXPECT_TRUE(QFileInfo(folders.root()).isDir());
}

TEST(SystemOpenerTest, ScopedReplacementIsRestored)
{
    // Replacements nest like a stack: leaving each scope restores the opener installed before it,
    // ending with the default DesktopOpener.
    SystemOpener* const before = &SystemOpener::instance();
    {
        RecordingOpener outer;
        ScopedSystemOpener a(outer);
        {
            RecordingOpener inner;
            ScopedSystemOpener b(inner);
            SystemOpener::instance().open(QStringLiteral("/tmp/x.htm"));
            EXPECT_EQ(inner.opened.size(), 1);
        }
        SystemOpener::instance().open(QStringLiteral("/tmp/y.htm"));
        EXPECT_EQ(outer.opened, QStringList{"/tmp/y.htm"});
    }
    EXPECT_EQ(&SystemOpener::instance(), before);
    EXPECT_NE(dynamic_cast<DesktopOpener*>(&SystemOpener::instance()), nullptr);
}

// Values read from the database reach the document as text on both databases.
class HtmlFromDbTest : public school::test::DbTest {};

TEST_P(HtmlFromDbTest, DatabaseValuesAreEscaped)
{
    DocumentFolderGuard folders;
    db().exec("create table Pupil (STID integer primary key, Name varchar(100), FName varchar(100))");
    db().exec("insert into Pupil (STID, Name, FName) values (?, ?, ?)",
              {7, "<script>alert('x')</script>", "O'Brien & \"Sons\""});
    HtmlDocument doc;
    doc.line(QStringLiteral("<BODY>"));
    doc.line(QStringLiteral("<table id=\"t01\">"));
    // Row values go to line() unchanged, so escaping happens in fill. %2 appears twice and both
    // copies are escaped, and %4 is a value built from the id plus .jpg.
    for (const Row& r : db().rows("select STID, Name, FName from Pupil order by STID"))
        doc.line(QStringLiteral("<tr><td>%1</td><td title=\"%2\">%2</td><td>%3</td><td><img src=\"%4\"></td></tr>"),
                 {r.at(0), r.at(1), r.at(2), r.at(0).toString() + QStringLiteral(".jpg")});
    doc.line(QStringLiteral("</table>"));
    const QString path = doc.saveIn(DocumentFolder::StudentImages, QStringLiteral("DMC1.htm"));
    ASSERT_FALSE(path.isEmpty());
    const QString html = readAll(path);
    // The script tag may appear only in escaped form; quotes become &#39; and &quot; both in the
    // title attribute and in the cell.
    EXPECT_FALSE(html.contains("<script>"));
    EXPECT_TRUE(html.contains("<td>7</td>"));
    EXPECT_TRUE(html.contains("title=\"&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;\""));
    EXPECT_TRUE(html.contains("<td>O&#39;Brien &amp; &quot;Sons&quot;</td>"));
    EXPECT_TRUE(html.contains("<img src=\"7.jpg\">"));
}

INSTANTIATE_DB_TEST_SUITE_P(HtmlFromDbTest);

} // namespace
