/*
 * Imports pupils from a CSV or .xlsx sheet in four steps. loadFile reads the sheet, fills one
 * column list for each pupil field and preselects the guessed columns. preview checks the mapping
 * and stores previewPupils' result in m_result. showPreview lists the refused rows, then the
 * accepted ones. import writes the accepted rows into the chosen session. Any change of mapping or
 * file resets m_result through invalidate, so Import is enabled only for a result that matches the
 * current mapping and has accepted rows, and only for a user with the Save right.
 */
#include "shell/screens/PupilImportScreen.h"

#include "core/GridText.h"
#include "core/Refusal.h"
#include "core/screens/ScreenKit.h"
#include "core/screens/ScreenMessages.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace school::ui {

namespace {

// The part of a mapping box's name that tells the field.
QString pupilFieldKey(PupilField f)
{
    // Gives the field's part of its combo's object name, e.g. ClassName gives "cboMapClass".
    switch (f) {
    case PupilField::Id: return QStringLiteral("Id");
    case PupilField::Name: return QStringLiteral("Name");
    case PupilField::FatherName: return QStringLiteral("FatherName");
    case PupilField::ClassName: return QStringLiteral("Class");
    case PupilField::SectionName: return QStringLiteral("Section");
    case PupilField::DateOfBirth: return QStringLiteral("DateOfBirth");
    case PupilField::Gender: return QStringLiteral("Gender");
    case PupilField::Contact: return QStringLiteral("Contact");
    case PupilField::Address: return QStringLiteral("Address");
    }
    // A value outside the listed fields gives an empty key.
    return {};
}

// This entry carries data -1, which mapping() treats as no column.
const QString kNotInSheet = QStringLiteral("(not in the sheet)");

QTableWidgetItem* readOnlyItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // Enabled and selectable but not editable.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

PupilImportScreen::PupilImportScreen(ScreenContext& ctx) : ScreenBase(ctx)
{
    setObjectName(QStringLiteral("frmImportPupils"));
    setWindowTitle(QStringLiteral("Import Pupils from a Spreadsheet"));
    auto* top = new QVBoxLayout(this);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Spreadsheet (CSV or .xlsx):")));
    m_file = lineEdit("txtFile");
    // Overrides the width limit that lineEdit may set, so a long path can use the whole row.
    m_file->setMaximumWidth(QWIDGETSIZE_MAX);   // a path: as wide as the window allows
    fileRow->addWidget(m_file, 1);
    QPushButton* browse = button("cmdBrowse", QStringLiteral("..."));
    QPushButton* read = button("cmdRead", QStringLiteral("Read"));
    fileRow->addWidget(browse);
    fileRow->addWidget(read);
    top->addLayout(fileRow);

    auto* middle = new QHBoxLayout;
    auto* mapBox = new QGroupBox(QStringLiteral("Columns of the sheet"));
    auto* mapLayout = new QVBoxLayout(mapBox);
    // One mapping row per pupil field, with the caption in column 0 and a column picker in column
    // 1.
    m_mapping = new QTableWidget(int(pupilFields().size()), 2);
    m_mapping->setObjectName(QStringLiteral("grdMapping"));
    m_mapping->setHorizontalHeaderLabels({QStringLiteral("Field"), QStringLiteral("Column of the sheet")});
    m_mapping->verticalHeader()->setVisible(false);
    m_mapping->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_mapping->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    int row = 0;
    for (PupilField f : pupilFields()) {
        m_mapping->setItem(row, 0, readOnlyItem(pupilFieldCaption(f)));
        QComboBox* box = pickList(qPrintable(QStringLiteral("cboMap") + pupilFieldKey(f)));
        box->addItem(kNotInSheet, -1);
        m_mapping->setCellWidget(row, 1, box);
        m_columns.emplace_back(f, box);
        // Changing any column choice drops the previous preview and disables Import.
        connect(box, &QComboBox::currentIndexChanged, this, [this] { invalidate(); });
        ++row;
    }
    mapLayout->addWidget(m_mapping);
    auto* form = new QFormLayout;
    m_session = pickList("cboSession");
    // Sessions are listed in SNID order. The one selected is the program's current session or,
    // when that is empty, the largest active session.
    if (hasDb()) {
        for (const Row& r : db().rows(QStringLiteral("select SchSession, Act from Sessions order by SNID")))
            m_session->addItem(r[0].toString());
        const QString current = app().currentSession.isEmpty()
            ? db().scalar(QStringLiteral("select max(SchSession) from Sessions where Act = 1")).toString()
            : app().currentSession;
        // findText returns -1 when the session is not listed; qMax then selects the first entry.
        m_session->setCurrentIndex(qMax(0, m_session->findText(current)));
    }
    form->addRow(QStringLiteral("Session:"), m_session);
    mapLayout->addLayout(form);
    m_previewButton = button("cmdPreview", QStringLiteral("Preview"));
    mapLayout->addLayout(buttonRow({m_previewButton}));
    middle->addWidget(mapBox, 1);

    auto* previewBox = new QGroupBox(QStringLiteral("Preview"));
    auto* previewLayout = new QVBoxLayout(previewBox);
    m_summary = new QLabel(QStringLiteral("Read a spreadsheet, check its columns and press Preview."));
    m_summary->setObjectName(QStringLiteral("lblSummary"));
    m_summary->setWordWrap(true);
    previewLayout->addWidget(m_summary);
    m_refusedOnly = new QCheckBox(QStringLiteral("Show the refused rows only"));
    m_refusedOnly->setObjectName(QStringLiteral("chkRefusedOnly"));
    previewLayout->addWidget(m_refusedOnly);
    m_preview = new QTableWidget(0, 8);
    m_preview->setObjectName(QStringLiteral("grdPreview"));
    m_preview->setHorizontalHeaderLabels({QStringLiteral("Line"), QStringLiteral("Status"), QStringLiteral("Reason"),
                                          columnCaption(QStringLiteral("sTID")), QStringLiteral("Name"),
                                          QStringLiteral("Father Name"), QStringLiteral("Class"), QStringLiteral("Date of Birth")});
    m_preview->verticalHeader()->setVisible(false);
    m_preview->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    previewLayout->addWidget(m_preview, 1);
    middle->addWidget(previewBox, 2);
    top->addLayout(middle, 1);

    m_importButton = button("cmdImport", QStringLiteral("Import"));
    // The button starts disabled until a preview gives accepted rows.
    m_importButton->setEnabled(false);
    QPushButton* close = button("cmdClose", QStringLiteral("Close"));
    top->addLayout(buttonRow({m_importButton, close}));

    connect(browse, &QPushButton::clicked, this, [this] {
        const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("Spreadsheet"), m_file->text(),
                                                       QStringLiteral("Spreadsheets (*.csv *.xlsx);;All Files (*)"));
        if (!f.isEmpty()) {
            // The chosen file is shown with native separators and read straight away.
            m_file->setText(QDir::toNativeSeparators(f));
            loadFile();
        }
    });
    connect(read, &QPushButton::clicked, this, [this] { loadFile(); });
    connect(m_file, &QLineEdit::returnPressed, this, [this] { loadFile(); });
    connect(m_previewButton, &QPushButton::clicked, this, [this] { preview(); });
    connect(m_refusedOnly, &QCheckBox::toggled, this, [this] { showPreview(); });
    connect(m_importButton, &QPushButton::clicked, this, [this] { import(); });
    connect(close, &QPushButton::clicked, this, [this] { closeScreen(); });
    // enableFor may enable the button by rights, so the next line disables it again until a
    // preview exists.
    enableFor(m_importButton, Section::AdmissionWithdrawal, Right::Save);
    m_importButton->setEnabled(false);
}

bool PupilImportScreen::loadFile()
{
    // Separators are turned back to '/' before reading, since the field may hold a native path.
    const QString path = QDir::fromNativeSeparators(m_file->text().trimmed());
    if (path.isEmpty()) {
        showMessage(this, MessageIcon::Information, QStringLiteral("Import"), QStringLiteral("Choose the spreadsheet first."));
        m_file->setFocus();
        return false;
    }
    SheetTable sheet;
    // The sheet is read into a local first, so a failed read leaves the earlier sheet and mappings
    // as they were.
    if (!attempt([&] { sheet = readSheet(path); }))
        return false;
    m_sheet = std::move(sheet);
    const PupilMapping guess = guessMapping(m_sheet.headers);
    for (const auto& [field, box] : m_columns) {
        // The blocker stops each box's currentIndexChanged from calling invalidate while it is
        // refilled; invalidate runs once after the loop.
        const QSignalBlocker block(box);
        box->clear();
        box->addItem(kNotInSheet, -1);
        for (int c = 0; c < m_sheet.headers.size(); ++c) {
            const QString h = m_sheet.headers[c].trimmed();
            // A blank header is listed by its 1-based position while its data stays 0-based: an
            // empty third header shows "Column 3" with data 2.
            box->addItem(h.isEmpty() ? QStringLiteral("Column %1").arg(c + 1) : h, c);
        }
        const auto it = guess.find(field);
        // Fields with no guess are set to the "not in the sheet" entry at index 0.
        box->setCurrentIndex(it == guess.end() ? 0 : box->findData(it->second));
    }
    invalidate();
    m_summary->setText(QStringLiteral("%1 rows read. Check the columns and press Preview.").arg(m_sheet.rows.size()));
    return true;
}

PupilMapping PupilImportScreen::mapping() const
{
    PupilMapping m;
    for (const auto& [field, box] : m_columns) {
        // Fields set to "not in the sheet" (data -1) are left out of the map.
        const int c = box->currentData().toInt();
        if (c >= 0)
            m[field] = c;
    }
    return m;
}

void PupilImportScreen::invalidate()
{
    m_result.reset();
    m_preview->setRowCount(0);
    m_importButton->setEnabled(false);
}

void PupilImportScreen::preview()
{
    // Reads the sheet first when none has been read, and stops if that fails.
    if (m_sheet.headers.isEmpty() && !loadFile())
        return;
    const PupilMapping m = mapping();
    // The name and class columns are required before previewing.
    if (!m.count(PupilField::Name) || !m.count(PupilField::ClassName)) {
        showMessage(this, MessageIcon::Information, QStringLiteral("Import"),
                    QStringLiteral("Choose the columns that hold the name and the class."));
        return;
    }
    attempt([&] { m_result = previewPupils(db(), m_sheet, m); });
    showPreview();
}

void PupilImportScreen::showPreview()
{
    m_preview->setRowCount(0);
    if (!m_result) {
        m_importButton->setEnabled(false);
        return;
    }
    const PupilMapping m = mapping();
    auto sheetText = [&](int line, PupilField f) {
        const auto it = m.find(f);
        const std::size_t r = std::size_t(line - 2);
        // An unmapped field, a line past the data, or a row shorter than the mapped column gives
        // empty text.
        if (it == m.end() || r >= m_sheet.rows.size() || it->second >= m_sheet.rows[r].size())
            return QString();
        return m_sheet.rows[r][it->second].trimmed();
    };
    // The refused rows first: they are what the office has to mend.
    std::vector<const PupilRow*> shown;
    // Refused rows are listed first, and accepted rows follow unless the refused-only box is
    // checked.
    for (const PupilRow& r : m_result->rows)
        if (!r.accepted)
            shown.push_back(&r);
    if (!m_refusedOnly->isChecked())
        for (const PupilRow& r : m_result->rows)
            if (r.accepted)
                shown.push_back(&r);
    // Repainting is paused while all cells are filled.
    m_preview->setUpdatesEnabled(false);
    m_preview->setRowCount(int(shown.size()));
    for (int i = 0; i < int(shown.size()); ++i) {
        const PupilRow& r = *shown[std::size_t(i)];
        QString cls = sheetText(r.line, PupilField::ClassName);
        const QString sec = sheetText(r.line, PupilField::SectionName);
        if (!sec.isEmpty())
            cls += QStringLiteral(" ") + sec;
        // Accepted rows show the values previewPupils parsed; refused rows show the sheet's raw
        // text. An accepted row without an id shows "(next)", and a row with a positive id shows
        // that id.
        const QString cells[] = {QString::number(r.line),
                                 r.accepted ? QStringLiteral("Accepted") : QStringLiteral("Refused"),
                                 r.reason,
                                 r.id > 0 ? QString::number(r.id) : (r.accepted ? QStringLiteral("(next)") : sheetText(r.line, PupilField::Id)),
                                 r.accepted ? r.name : sheetText(r.line, PupilField::Name),
                                 r.accepted ? r.fatherName : sheetText(r.line, PupilField::FatherName),
                                 cls,
                                 r.accepted && r.dateOfBirth.isValid() ? cellText(r.dateOfBirth, QStringLiteral("DoB"))
                                                                      : sheetText(r.line, PupilField::DateOfBirth)};
        for (int c = 0; c < 8; ++c) {
            auto* item = readOnlyItem(cells[c]);
            // Refused rows are drawn in red.
            if (!r.accepted)
                item->setForeground(QColor(0xb0, 0x00, 0x20));
            m_preview->setItem(i, c, item);
        }
    }
    m_preview->resizeColumnsToContents();
    // The Reason column is stretched again because resizeColumnsToContents sets fixed widths.
    m_preview->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_preview->setUpdatesEnabled(true);
    m_summary->setText(QStringLiteral("%1 rows will be imported; %2 are refused (listed first, with the reason).")
                           .arg(m_result->accepted)
                           .arg(m_result->refused));
    // Import needs at least one accepted row and the Save right for admissions.
    m_importButton->setEnabled(m_result->accepted > 0 && rights().can(Section::AdmissionWithdrawal, Right::Save));
}

void PupilImportScreen::import()
{
    // Without a current result with accepted rows there is nothing to import.
    if (!m_result || m_result->accepted == 0)
        return;
    const QString session = m_session->currentText();
    if (session.isEmpty()) {
        showMessage(this, MessageIcon::Information, QStringLiteral("Session"), QStringLiteral("Choose the session first."));
        return;
    }
    // The user confirms with the counts of accepted and refused rows before anything is written.
    if (!askYesNo(this, QStringLiteral("Import"),
                  QStringLiteral("Import %1 pupils into the session %2? The %3 refused rows are left out.")
                      .arg(m_result->accepted)
                      .arg(session)
                      .arg(m_result->refused)))
        return;
    int n = 0;
    // If the import fails, the result is kept so the user can try again.
    if (!attempt([&] { n = importPupils(db(), rights(), *m_result, session); }))
        return;
    // The used result is dropped after a successful import, so the same rows cannot be imported
    // twice without a new preview.
    invalidate();
    m_summary->setText(QStringLiteral("%1 pupils imported.").arg(n));
    showMessage(this, MessageIcon::Information, QStringLiteral("Import"), QStringLiteral("%1 pupils imported.").arg(n));
}

} // namespace school::ui
