// The audit trail: lines are only ever added (see core/AuditTrail.h).
#include "store/SchemaTables.h"

namespace school {

void addAuditTables(std::vector<TableDef>& out)
{
    out.push_back(TableBuilder("AuditTrail")
                      .bigint("SNO").notNull()
                      .date("Dat").notNull()
                      .varchar("Tim", 8)
                      .varchar("USR", 100)
                      .varchar("CompN", 255)
                      .varchar("Kind", 30).notNull()
                      .varchar("Act", 20)
                      .varchar("TabName", 50)
                      .varchar("RowKey", 250)
                      .bigint("STID")
                      .bigint("EID")
                      .varchar("Mont", 20)
                      .bigint("DocNo")
                      .date("DocDate")
                      .money("Amount").def("0")
                      .text("OldVal")
                      .text("NewVal")
                      .varchar("Reason", 250)
                      .primaryKey({"SNO"})
                      .index({"Dat"})
                      .index({"STID"})
                      .index({"Kind", "DocDate"})
                      .build());
}

void ensureAuditGuards(Db& db)
{
    if (db.isPostgres()) {
        // Numbers without waiting for another workstation's transaction.
        // Started past the lines already there when it is made; never moved back afterwards.
        const bool made = db.scalar(QStringLiteral("select count(*) from information_schema.sequences "
                                                   "where sequence_schema = current_schema() and sequence_name = 'audittrail_sno'"))
                              .toLongLong()
                          > 0;
        if (!made) {
            db.exec(QStringLiteral("CREATE SEQUENCE audittrail_sno"));
            db.scalar(QStringLiteral("SELECT setval('audittrail_sno', (SELECT coalesce(max(SNO), 0) + 1 FROM AuditTrail), false)"));
        }
        return;
    }
    // SQLite has no grants: the database itself refuses to change or remove a line.
    db.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS audittrail_no_update BEFORE UPDATE ON AuditTrail "
                           "BEGIN SELECT RAISE(ABORT, 'The audit trail cannot be changed.'); END"));
    db.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS audittrail_no_delete BEFORE DELETE ON AuditTrail "
                           "BEGIN SELECT RAISE(ABORT, 'The audit trail cannot be changed.'); END"));
}

} // namespace school
