// The school's fee heads and the names that go with them: the columns of the fee structure
// (Fee), of a pupil's concession (Concession), of a month row (MonthFee), the head switches of
// a fee month (FeeMonthCrt) and the month columns of the session pivot (SessionFee).
// Every table or column name the fee code puts into SQL comes from the fixed lists here.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace school::fees {

// The amounts of one class's fee structure, in the order of the structure screen.
enum class FeeColumn {
    Tuition,        // TutionF
    Admission,      // RegF
    Promotion,      // PromotF
    Late,           // LateF (kept and printed, never charged)
    Event,          // EventF
    Security,       // SecurityF
    Computer,       // CompF
    Exam,           // ExamF
    Sports,         // SportF
    HostelAdm,      // HostelAdm
    HostelFee,      // HostelFee
    HostelProm,     // HostelProm
    Misc,           // OtherF
    Bise,           // BISERegFee
    Stationery,     // StatF
};
constexpr int kFeeColumnCount = 15;
constexpr std::array<FeeColumn, kFeeColumnCount> kFeeColumns = {
    FeeColumn::Tuition, FeeColumn::Admission, FeeColumn::Promotion, FeeColumn::Late,   FeeColumn::Event,
    FeeColumn::Security, FeeColumn::Computer, FeeColumn::Exam,      FeeColumn::Sports, FeeColumn::HostelAdm,
    FeeColumn::HostelFee, FeeColumn::HostelProm, FeeColumn::Misc,   FeeColumn::Bise,   FeeColumn::Stationery};

// The column of Fee that holds the head ("TutionF", "RegF", ...).
QString feeColumnName(FeeColumn c);
// The label of the head's box on the structure screen ("Tution Fee:", "Admission Fee :", ...).
QString feeColumnCaption(FeeColumn c);
// The caption without its trailing colon and spaces, for messages ("Tution Fee").
QString feeColumnShortCaption(FeeColumn c);
// "TutionF, RegF, ..." in the order of kFeeColumns.
QString feeColumnList();

// Which heads a month charges. Tuition and computer are always charged; every other head only
// when its switch is on (hostel heads also need a hostel pupil, transport a vehicle).
struct HeadSwitches {
    bool admission = false;
    bool promotion = false;
    bool exam = false;
    bool sports = false;
    bool event = false;
    bool transport = false;
    bool misc = false;
    bool hostelAdm = false;
    bool hostelFee = false;
    bool hostelProm = false;
    bool bise = false;
    bool stationery = false;
    bool security = false;

    bool operator==(const HeadSwitches&) const = default;
};

// The heads that carry a concession: structure amount, label and concession amount beside
// the net charge on the month row.
enum class ConcessionHead {
    Admission, Promotion, Tuition, Transport, Exam, Event, Computer, Misc, HostelAdm, HostelFee, HostelProm,
};
constexpr int kConcessionHeadCount = 11;
constexpr std::array<ConcessionHead, kConcessionHeadCount> kConcessionHeads = {
    ConcessionHead::Admission, ConcessionHead::Promotion, ConcessionHead::Tuition, ConcessionHead::Transport,
    ConcessionHead::Exam,      ConcessionHead::Event,     ConcessionHead::Computer, ConcessionHead::Misc,
    ConcessionHead::HostelAdm, ConcessionHead::HostelFee, ConcessionHead::HostelProm};

struct ConcessionHeadNames {
    std::optional<FeeColumn> feeColumn;   // none for transport (the route's fee)
    const char* amountColumn;             // Concession: amount
    const char* labelColumn;              // Concession: label
    const char* rowStructure;             // MonthFee: structure amount
    const char* rowLabel;                 // MonthFee: concession label
    const char* rowConcession;            // MonthFee: concession amount
    const char* rowNet;                   // MonthFee: net charge
};
const ConcessionHeadNames& concessionHeadNames(ConcessionHead h);

// The net charge columns of a month row that make up its Total (Fine, Disc and LtFine aside).
const QStringList& monthRowNetColumns();

// ---- month text ---------------------------------------------------------------------------

// "Apr-2019" -> 4; 0 when the text is not a month text.
int monthNumberOf(const QString& mont);
// "Apr-2019" -> 2019; 0 when the text is not a month text.
int yearOf(const QString& mont);
// 4, 2019 -> "Apr-2019" (English month names, whatever the locale).
QString monthText(int monthNo, int year);
// The three pivot columns of a month ("AprF", "AprR", "AprB"); empty when `mont` is not a month text.
struct PivotColumns {
    QString due, received, balance;
    bool isValid() const { return !due.isEmpty(); }
};
PivotColumns pivotColumnsOf(const QString& mont);

} // namespace school::fees
