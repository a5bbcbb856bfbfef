// The program's own printer settings: which printer it prints on, the paper size and the page
// orientation. They are kept per workstation in the program's settings; the operating system's
// default printer and its printers' defaults are never changed.
#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

class QPrinter;

namespace school {

// Paper size codes as printer drivers number them.
constexpr int kPaperLetter = 1;
constexpr int kPaperLegal = 5;
constexpr int kPaperA3 = 8;
constexpr int kPaperA4 = 9;
constexpr int kPortrait = 1;
constexpr int kLandscape = 2;

struct PrinterSettings {
    QString printerName;          // empty: the system's default printer
    int paperSize = kPaperA4;
    int orientation = kPortrait;

    static PrinterSettings load(QSettings& settings);
    void save(QSettings& settings) const;
    // Sets printer, paper size and orientation of `printer` (an unknown printer name leaves
    // the printer as it is).
    void applyTo(QPrinter& printer) const;
};

// The paper-size list of the options screen: "A4", "Legal", "Letter".
QStringList paperSizeChoices();
// Choice 0 (A4) is 9, 1 (Legal) is 5, anything else 1 (Letter).
int paperCodeForChoice(int index);
// The list entry for a code: 9 → 0, 5 → 1, 1 → 2, other codes -1.
int paperChoiceForCode(int code);
// 1 "Letter", 5 "Legal", 8 "A3", 9 "A4", any other "(Custom)".
QString paperSizeText(int code);

// The settings this run prints with (loaded from the program's settings at first use).
PrinterSettings& programPrinter();
// Reloads programPrinter() from `settings` (start-up and tests).
void loadProgramPrinter(QSettings& settings);

} // namespace school
