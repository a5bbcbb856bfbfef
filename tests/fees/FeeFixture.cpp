#include "FeeFixture.h"

#include "store/Schema.h"

namespace school::test {

using namespace school::fees;

namespace {

// The shape of the tables the fee code reads and writes, for a build whose schema does not
// list them yet.
const char* const kFallbackTables[][2] = {
    {"Sessions", "create table Sessions (SNID integer not null primary key, SNYr integer, SchSession varchar(10) not null unique, "
                 "Act smallint not null default 0)"},
    {"Classes", "create table Classes (ClassID integer not null primary key, Name varchar(50), CLevel varchar(5), ELID integer)"},
    {"Sect", "create table Sect (SecID integer not null primary key, NAME varchar(50), Classes varchar(50), ClassID integer)"},
    {"Student", "create table Student (SNO integer unique, sTID integer not null primary key, Name varchar(100), "
                "FName varchar(100), DoB date, ClassID integer, SecID integer, SchSession varchar(10), ACT smallint, "
                "NewStd smallint, Hostel smallint default 0, BusID integer default 0, Conc smallint default 0, "
                "GID integer not null default 0)"},
    {"Sibling", "create table Sibling (STID integer not null primary key, SBGID integer not null)"},
    {"TripFee", "create table TripFee (ID integer not null primary key, Name varchar(100), Fee bigint)"},
    {"Transport", "create table Transport (VID integer not null primary key, VRegNo varchar(50), VType varchar(50), "
                  "DriverName varchar(100), Contact varchar(50), Rout integer)"},
    {"Fee", "create table Fee (ID integer not null primary key, ClassID integer, Classes varchar(50), SchSession varchar(10), "
            "TutionF bigint, RegF bigint, PromotF bigint, LateF bigint, EventF bigint, SecurityF bigint, CompF bigint, "
            "ExamF bigint, SportF bigint, HostelAdm bigint, HostelFee bigint, HostelProm bigint, OtherF bigint, "
            "BISERegFee bigint, StatF bigint, unique (ClassID, SchSession))"},
    {"Concession", "create table Concession (STID integer not null primary key, RegF @REAL, PromotF @REAL, TutionF @REAL, "
                   "TransF @REAL, ExamF @REAL, CompF @REAL, EventF @REAL, HostelAdm @REAL, HostelFee @REAL, HostelProm @REAL, "
                   "Misc @REAL, TReg varchar(20), TProm varchar(20), TTu varchar(20), TTrans varchar(20), TExam varchar(20), "
                   "TComp varchar(20), TEvent varchar(20), THostelAdm varchar(20), THostelFee varchar(20), "
                   "THostelProm varchar(20), TMisc varchar(20), reason varchar(200))"},
    {"SiblingDisc", "create table SiblingDisc (SNO integer not null primary key, DRatio @REAL)"},
    {"MonthFee",
     "create table MonthFee (STID integer not null, SNO integer not null, Mont varchar(20) not null, MonthNo integer, "
     "Dat date, SchSession varchar(10), ClassID integer, SecID integer, Conc smallint default 0, "
     "RegFT bigint, RegFc varchar(20), RegFCT @REAL, RegF bigint default 0, "
     "PromotFT bigint, Promotc varchar(20), PromotCT @REAL, PromotF bigint default 0, "
     "TutionFT bigint, TutionC varchar(20), TutionCT @REAL, TutionF bigint default 0, "
     "TransFT @REAL, TransC varchar(20), TransCT @REAL, TransF bigint default 0, "
     "ExamFT bigint, ExamC varchar(20), ExamCT @REAL, ExamF bigint default 0, "
     "EventFT bigint, EventC varchar(20), EventCT @REAL, EventF bigint default 0, "
     "CompFT bigint, CompC varchar(20), CompCT @REAL, CompF bigint default 0, "
     "OtherFT bigint, OtherC varchar(20), OtherCT @REAL, OtherF bigint default 0, "
     "HostelAdT bigint, HostelAdC varchar(20), HostelAdCT @REAL, HostelAdm bigint default 0, "
     "HostelFT bigint, HostelC varchar(20), HostelCT @REAL, HostelFee bigint default 0, "
     "HostelPT bigint, HostelPC varchar(20), HostelPCT @REAL, HostelProm bigint default 0, "
     "SportF bigint default 0, BISERegFee bigint default 0, SecurityF bigint default 0, StatF bigint default 0, "
     "Fine bigint default 0, LtFine @REAL default 0, Disc bigint default 0, DiscRem varchar(100) default '..', "
     "Prev bigint default 0, Total bigint default 0, Gtotal bigint default 0, Rec bigint default 0, Bal bigint default 0, "
     "FRecpt integer default 0, RecDate date, CRNO text, primary key (STID, Mont), unique (STID, SNO))"},
    {"RecDetail", "create table RecDetail (SNO integer not null, STID integer not null, Mont varchar(20), dat date, "
                  "RecNo integer, Gtotal bigint, Rec bigint, Bal bigint, SchSession varchar(10), primary key (STID, SNO))"},
    {"SessionFee",
     "create table SessionFee (STID integer not null, SchSession varchar(10) not null, "
     "JanF bigint, JanR bigint, JanB bigint, FebF bigint, FebR bigint, FebB bigint, MarF bigint, MarR bigint, MarB bigint, "
     "AprF bigint, AprR bigint, AprB bigint, MayF bigint, MayR bigint, MayB bigint, JunF bigint, JunR bigint, JunB bigint, "
     "JulF bigint, JulR bigint, JulB bigint, AugF bigint, AugR bigint, AugB bigint, SepF bigint, SepR bigint, SepB bigint, "
     "OctF bigint, OctR bigint, OctB bigint, NovF bigint, NovR bigint, NovB bigint, DecF bigint, DecR bigint, DecB bigint, "
     "primary key (STID, SchSession), foreign key (STID) references Student (sTID) on delete cascade on update cascade)"},
    {"FeeMonthCrt", "create table FeeMonthCrt (SNO integer not null primary key, Yr integer, Mont varchar(20) not null unique, "
                    "MonthNo integer, Clos smallint not null default 0, Adm smallint default 0, Prom smallint default 0, "
                    "Exam smallint default 0, Sport smallint default 0, Event smallint default 0, Misc smallint default 0, "
                    "Transp smallint default 0, HFee smallint default 0, HAdm smallint default 0, HProm smallint default 0, "
                    "BISE smallint default 0, Stat smallint default 0, Fn smallint default 0, LtFine @REAL default 0, "
                    "TrDays integer default 0, Security smallint default 0, DDate date)"},
};

} // namespace

void createFeeTables(Db& db)
{
    ensureSchema(db);
    const QString real = db.isPostgres() ? QStringLiteral("double precision") : QStringLiteral("real");
    for (const auto& t : kFallbackTables) {
        if (!db.tableExists(QString::fromLatin1(t[0])))
            db.exec(QString::fromLatin1(t[1]).replace(QStringLiteral("@REAL"), real));
    }
    if (db.tableExists(QStringLiteral("STGroup")) &&
        !db.lookup(QStringLiteral("select GID from STGroup where GID = 0")).found())
        db.exec(QStringLiteral("insert into STGroup (GID, GroupName) values (0, 'General')"));
}

void FeeDbTest::SetUp()
{
    DbTest::SetUp();
    if (IsSkipped())
        return;
    createFeeTables(db());
    addSession(QString::fromLatin1(kSession), true, 1);
}

void FeeDbTest::addSession(const QString& session, bool active, int snid)
{
    db().exec(QStringLiteral("insert into Sessions (SNID, SNYr, SchSession, Act) values (?, ?, ?, ?)"),
              {snid, session.left(4).toInt(), session, active ? 1 : 0});
}

void FeeDbTest::addClass(qint64 classId, const QString& name)
{
    db().exec(QStringLiteral("insert into Classes (ClassID, Name) values (?, ?)"), {classId, name});
}

void FeeDbTest::addSection(qint64 secId, qint64 classId, const QString& name)
{
    db().exec(QStringLiteral("insert into Sect (SecID, NAME, ClassID) values (?, ?, ?)"), {secId, name, classId});
}

void FeeDbTest::addPupil(const PupilSpec& p)
{
    db().exec(QStringLiteral("insert into Student (SNO, sTID, Name, ClassID, SecID, SchSession, ACT, Hostel, BusID, DoB, Conc) "
                             "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
              {p.stid, p.stid, QStringLiteral("Pupil %1").arg(p.stid), p.classId, p.secId, p.session, p.active ? 1 : 0,
               p.hostel ? 1 : 0, p.busId, p.dob});
}

void FeeDbTest::setFee(qint64 classId, const std::map<FeeColumn, qint64>& amounts, const QString& session, qint64 id)
{
    if (id == 0)
        id = toMoney(db().scalar(QStringLiteral("select coalesce(max(ID), 0) + 1 from Fee")));
    QVariantList binds{id, classId, QStringLiteral("Class %1").arg(classId), session};
    for (FeeColumn c : kFeeColumns) {
        const auto it = amounts.find(c);
        binds << (it == amounts.end() ? qint64(0) : it->second);
    }
    db().exec(QStringLiteral("insert into Fee (ID, ClassID, Classes, SchSession, %1) values (?, ?, ?, ?%2)")
                  .arg(feeColumnList(), QStringLiteral(", ?").repeated(kFeeColumnCount)),
              binds);
}

void FeeDbTest::addConcession(qint64 stid, const ConcessionSpec& heads)
{
    db().exec(QStringLiteral("insert into Concession (STID, reason) values (?, 'Not Specified')"), {stid});
    for (const auto& [h, v] : heads) {
        const auto& n = concessionHeadNames(h);
        db().exec(QStringLiteral("update Concession set %1 = ?, %2 = ? where STID = ?")
                      .arg(QString::fromLatin1(n.amountColumn), QString::fromLatin1(n.labelColumn)),
                  {v.first, v.second, stid});
    }
}

void FeeDbTest::addVehicle(qint64 vid, qint64 routeId, qint64 routeFee)
{
    db().exec(QStringLiteral("insert into TripFee (ID, Name, Fee) values (?, ?, ?)"), {routeId, QStringLiteral("Route %1").arg(routeId), routeFee});
    db().exec(QStringLiteral("insert into Transport (VID, VType, DriverName, Rout) values (?, 'Van', 'Driver', ?)"), {vid, routeId});
}

void FeeDbTest::addMonthRow(qint64 stid, const RawMonthRow& r)
{
    db().exec(QStringLiteral("insert into MonthFee (STID, SNO, Mont, MonthNo, Dat, SchSession, TutionF, Fine, Disc, LtFine, "
                             "Prev, Total, Gtotal, Rec, Bal) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {stid, r.sno, r.mont, monthNumberOf(r.mont), QDate(2015, 4, 1), QString::fromLatin1(kSession), r.tuition, r.fine,
               r.disc, r.ltFine, r.prev, r.total, r.gtotal, r.rec, r.bal});
}

void FeeDbTest::addReceipt(qint64 stid, qint64 sno, const QString& mont, const QDate& dat, qint64 recNo, qint64 rec,
                           const QString& session)
{
    db().exec(QStringLiteral("insert into RecDetail (SNO, STID, Mont, dat, RecNo, Gtotal, Rec, Bal, SchSession) "
                             "values (?, ?, ?, ?, ?, 0, ?, 0, ?)"),
              {sno, stid, mont, dat, recNo, rec, session});
}

void FeeDbTest::openMonth(const QString& mont, const HeadSwitches& s, qint64 sno)
{
    db().exec(QStringLiteral("insert into FeeMonthCrt (SNO, Yr, Mont, MonthNo, Clos, Adm, Prom, Exam, Sport, Event, Misc, Transp, "
                             "HFee, HAdm, HProm, BISE, Stat, Security, TrDays) values (?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                             "?, ?, ?, 30)"),
              {sno, yearOf(mont), mont, monthNumberOf(mont), int(s.admission), int(s.promotion), int(s.exam), int(s.sports),
               int(s.event), int(s.misc), int(s.transport), int(s.hostelFee), int(s.hostelAdm), int(s.hostelProm), int(s.bise),
               int(s.stationery), int(s.security)});
}

FeeEngine FeeDbTest::engine(const QString& feeMonth)
{
    return FeeEngine(db(), FeeContext{QString::fromLatin1(kSession), feeMonth, QDate(2015, 4, 2)});
}

QVariant FeeDbTest::monthValue(qint64 stid, const QString& mont, const QString& column)
{
    return db().scalar(QStringLiteral("select %1 from MonthFee where STID = ? and Mont = ?").arg(identifier(column)), {stid, mont});
}

qint64 FeeDbTest::monthMoney(qint64 stid, const QString& mont, const QString& column)
{
    return toMoney(monthValue(stid, mont, column));
}

QVariant FeeDbTest::rowValue(qint64 stid, qint64 sno, const QString& column)
{
    return db().scalar(QStringLiteral("select %1 from MonthFee where STID = ? and SNO = ?").arg(identifier(column)), {stid, sno});
}

qint64 FeeDbTest::rowMoney(qint64 stid, qint64 sno, const QString& column)
{
    return toMoney(rowValue(stid, sno, column));
}

} // namespace school::test
