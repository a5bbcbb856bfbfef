/*
 * Keeps the printer name, paper code and orientation in the "Printer" group of QSettings and
 * applies them to a QPrinter. One process-wide copy, loaded from the default QSettings on first
 * use, is reached through programPrinter, and loadProgramPrinter replaces it. The paper-size
 * helpers translate between the options screen's three-entry list and the driver paper codes.
 */
#include "core/PrinterSettings.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

namespace school {

namespace {

const char* const kGroup = "Printer";

// Any code other than the four known ones becomes A4.
int validPaper(int code)
{
    return (code == kPaperLetter || code == kPaperLegal || code == kPaperA3 || code == kPaperA4) ? code : kPaperA4;
}

} // namespace

PrinterSettings PrinterSettings::load(QSettings& settings)
{
    PrinterSettings p;
    settings.beginGroup(QLatin1String(kGroup));
    p.printerName = settings.value(QStringLiteral("Name")).toString();
    p.paperSize = validPaper(settings.value(QStringLiteral("PaperSize"), kPaperA4).toInt());
    // Any stored orientation other than 2 is read as portrait.
    const int o = settings.value(QStringLiteral("Orientation"), kPortrait).toInt();
    p.orientation = o == kLandscape ? kLandscape : kPortrait;
    settings.endGroup();
    return p;
}

void PrinterSettings::save(QSettings& settings) const
{
    settings.beginGroup(QLatin1String(kGroup));
    settings.setValue(QStringLiteral("Name"), printerName);
    settings.setValue(QStringLiteral("PaperSize"), paperSize);
    settings.setValue(QStringLiteral("Orientation"), orientation);
    settings.endGroup();
    // sync writes the group to storage now instead of leaving it for later.
    settings.sync();
}

void PrinterSettings::applyTo(QPrinter& printer) const
{
    // A name that is not an installed printer is skipped, leaving the printer's own choice.
    if (!printerName.isEmpty() && !QPrinterInfo::printerInfo(printerName).isNull())
        printer.setPrinterName(printerName);
    // A4 is also used for any unlisted code, since programPrinter's fields can be set directly
    // without validPaper.
    QPageSize::PageSizeId id = QPageSize::A4;
    switch (paperSize) {
    case kPaperLetter: id = QPageSize::Letter; break;
    case kPaperLegal: id = QPageSize::Legal; break;
    case kPaperA3: id = QPageSize::A3; break;
    default: id = QPageSize::A4; break;
    }
    printer.setPageSize(QPageSize(id));
    printer.setPageOrientation(orientation == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

QStringList paperSizeChoices()
{
    return {QStringLiteral("A4"), QStringLiteral("Legal"), QStringLiteral("Letter")};
}

// A3 has no list entry: it can be loaded and printed, but not chosen here.
int paperCodeForChoice(int index)
{
    if (index == 0)
        return kPaperA4;
    if (index == 1)
        return kPaperLegal;
    return kPaperLetter;
}

int paperChoiceForCode(int code)
{
    switch (code) {
    case kPaperA4: return 0;
    case kPaperLegal: return 1;
    case kPaperLetter: return 2;
    default: return -1;
    }
}

QString paperSizeText(int code)
{
    switch (code) {
    case kPaperLetter: return QStringLiteral("Letter");
    case kPaperLegal: return QStringLiteral("Legal");
    case kPaperA3: return QStringLiteral("A3");
    case kPaperA4: return QStringLiteral("A4");
    default: return QStringLiteral("(Custom)");
    }
}

namespace {
PrinterSettings& storage()
{
    // The lambda runs once, on the first call of storage.
    static PrinterSettings p = [] {
        QSettings s;
        return PrinterSettings::load(s);
    }();
    return p;
}
} // namespace

PrinterSettings& programPrinter()
{
    return storage();
}

void loadProgramPrinter(QSettings& settings)
{
    storage() = PrinterSettings::load(settings);
}

} // namespace school
