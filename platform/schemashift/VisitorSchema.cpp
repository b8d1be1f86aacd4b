#include "schemashift/SchemaSteps.h"

#include <string>

#include "rowkit/StoredMoment.h"

namespace SchemaShift {

namespace {

// Gives each "registered" visitor stored without a leave time the end of its local visit day
// (from its visit time, else its last change, else now): 23:59:59 local time with the local
// offset of that moment, "YYYY-MM-DDThh:mm:ss+hh:mm". Such a visitor would otherwise count as
// overdue at once and be signed off by the next start-up's check-out.
std::string leaveTimeForRegisteredVisits()
{
    const std::string moment = "coalesce(" + RowKit::storedMomentSql("VisitTime") + ", " +
                               RowKit::storedMomentSql("UpdateTime") + ", CAST(strftime('%s', 'now') AS INTEGER))";
    const std::string end = "(date(" + moment + ", 'unixepoch', 'localtime') || ' 23:59:59')";
    const std::string offset =
        "(CAST(strftime('%s', " + end + ") AS INTEGER) - CAST(strftime('%s', " + end + ", 'utc') AS INTEGER))";
    return "UPDATE VisitorRecord SET AppointmentLeaveTime = replace(" + end + ", ' ', 'T') || "
           "CASE WHEN " + offset + " < 0 THEN '-' ELSE '+' END || "
           "printf('%02d:%02d', abs(" + offset + ") / 3600, abs(" + offset + ") % 3600 / 60) "
           "WHERE RegisterStatus = 'registered' AND ifnull(AppointmentLeaveTime, '') = ''";
}

// A marked record that shows DownloadResult 1 shows 0 ("none yet") until its pairs are compared.
const char kNoneYetWhereMarked[] = "UPDATE VisitorRecord SET DownloadResult = 0 WHERE DownloadResult = 1 AND "
                                   "VisitorRecordID IN (SELECT VisitorRecordID FROM PermissionMark)";

// The triggers that keep VisitInstant and LeaveInstant, the moments VisitTime and LeaveTime name as
// `moment` reads them, at every insert and every write of either text.
std::vector<std::string> instantTriggers(std::string (*moment)(const std::string&))
{
    return {
        "CREATE TRIGGER VisitorRecordInstantsOnInsert AFTER INSERT ON VisitorRecord BEGIN "
        "UPDATE VisitorRecord SET VisitInstant = " + moment("NEW.VisitTime") + ", LeaveInstant = " +
            moment("NEW.LeaveTime") + " WHERE rowid = NEW.rowid; END",
        "CREATE TRIGGER VisitorRecordVisitInstant AFTER UPDATE OF VisitTime ON VisitorRecord BEGIN "
        "UPDATE VisitorRecord SET VisitInstant = " + moment("NEW.VisitTime") + " WHERE rowid = NEW.rowid; END",
        "CREATE TRIGGER VisitorRecordLeaveInstant AFTER UPDATE OF LeaveTime ON VisitorRecord BEGIN "
        "UPDATE VisitorRecord SET LeaveInstant = " + moment("NEW.LeaveTime") + " WHERE rowid = NEW.rowid; END",
    };
}

// The triggers that keep the three moments (VisitInstant, LeaveInstant, UpdateInstant) as `moment`
// reads their texts. A writer that stores the moments with the row (the service's insert) leaves the
// insert trigger nothing to do, and the indexes take each row once.
std::vector<std::string> threeInstantTriggers(std::string (*moment)(const std::string&))
{
    return {
        "CREATE TRIGGER VisitorRecordInstantsOnInsert AFTER INSERT ON VisitorRecord WHEN "
        "NEW.VisitInstant IS NOT " + moment("NEW.VisitTime") +
            " OR NEW.LeaveInstant IS NOT " + moment("NEW.LeaveTime") +
            " OR NEW.UpdateInstant IS NOT " + moment("NEW.UpdateTime") +
            " BEGIN UPDATE VisitorRecord SET VisitInstant = " + moment("NEW.VisitTime") +
            ", LeaveInstant = " + moment("NEW.LeaveTime") +
            ", UpdateInstant = " + moment("NEW.UpdateTime") + " WHERE rowid = NEW.rowid; END",
        "CREATE TRIGGER VisitorRecordVisitInstant AFTER UPDATE OF VisitTime ON VisitorRecord BEGIN "
        "UPDATE VisitorRecord SET VisitInstant = " + moment("NEW.VisitTime") + " WHERE rowid = NEW.rowid; END",
        "CREATE TRIGGER VisitorRecordLeaveInstant AFTER UPDATE OF LeaveTime ON VisitorRecord BEGIN "
        "UPDATE VisitorRecord SET LeaveInstant = " + moment("NEW.LeaveTime") + " WHERE rowid = NEW.rowid; END",
        "CREATE TRIGGER VisitorRecordUpdateInstant AFTER UPDATE OF UpdateTime ON VisitorRecord BEGIN "
        "UPDATE VisitorRecord SET UpdateInstant = " + moment("NEW.UpdateTime") + " WHERE rowid = NEW.rowid; END",
    };
}

// The person numbers' floors: every number from First up to Floor is held by a row, so that the
// smallest free one is looked for from Floor on (the lookup raises it, the triggers lower it).
std::vector<std::string> numberFloorStatements()
{
    std::vector<std::string> statements = {
        "CREATE TABLE FreeNumberFloor (Kind TEXT PRIMARY KEY, First INTEGER, Floor INTEGER)",
        "INSERT INTO FreeNumberFloor (Kind, First, Floor) VALUES ('CardNo', 1000000000, 1000000000), "
        "('EmployeeNo', 1000010000, 1000010000)",
    };
    for (const std::string& table : personNumberHolders()) {
        const std::vector<std::string> triggers = numberFloorTriggers(table);
        statements.insert(statements.end(), triggers.begin(), triggers.end());
    }
    // The floors of the numbers stored: the smallest number from First on that no row holds is
    // First or one above a held number.
    for (const std::string kind : {"CardNo", "EmployeeNo"}) {
        std::string candidates = "SELECT First AS n";
        std::string held;
        for (const std::string& table : personNumberHolders()) {
            const std::string number = "CAST(" + kind + " AS INTEGER)";
            candidates += " UNION ALL SELECT " + number + " + 1 FROM " + table + " WHERE " + number + " >= First";
            held += std::string(held.empty() ? "" : " UNION ALL ") + "SELECT " + number + " FROM " + table + " WHERE " +
                    kind + " IS NOT NULL";
        }
        statements.push_back("UPDATE FreeNumberFloor SET Floor = (SELECT min(n) FROM (" + candidates +
                             ") WHERE n NOT IN (" + held + ")) WHERE Kind = '" + kind + "'");
    }
    return statements;
}

std::vector<std::string> withStatements(std::vector<std::string> first, const std::vector<std::string>& more)
{
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

// The visitor database, one entry a version. To change the schema, append an entry; never edit an
// entry that has been released, since databases in the field are already past it.
const std::vector<SchemaStep> kVisitorManagementSteps = {
    /* 1 */ {"CREATE TABLE Test (Name TEXT)"},
    /* 2 */
    {
        "CREATE TABLE Appointment (AppointmentID TEXT, Name TEXT, Gender INTEGER, Phone TEXT, VisitExpectTime TEXT, "
        "LeaveExpectTime TEXT, VisitReasonID TEXT, VisitReason TEXT, ReceptionistID TEXT, AccessPointGroupID TEXT, "
        "AccompanyingPersonnelNumber INTEGER, IdentityType INTEGER, IdentityCode TEXT, PlateCode TEXT, Company TEXT, "
        "Belongings TEXT, Address TEXT, Remark TEXT, AuthCode TEXT, ReceptionistName TEXT, "
        "ReceptionistDepartment TEXT)",
        "CREATE INDEX AppointmentByID ON Appointment (AppointmentID)",
        // Columns in the order in which the insert names them.
        "CREATE TABLE VisitorRecord (VisitorRecordID TEXT, Uuid TEXT, MasterVisitorUuid TEXT, Name TEXT, "
        "Gender INTEGER, Phone TEXT, State INTEGER, VisitTime TEXT, LeaveTime TEXT, VisitReasonID TEXT, "
        "VisitReason TEXT, ReceptionistID TEXT, AccompanyingPersonnelNumber INTEGER, IdentityType INTEGER, "
        "IdentityCode TEXT, PlateCode TEXT, Company TEXT, Belongings TEXT, Remark TEXT, AuthCode TEXT, CardNo TEXT, "
        "ORCodeEnabled INTEGER, RegisterType TEXT, RegisterStatus TEXT, EmployeeNo TEXT, "
        "AppointmentVisitTime TEXT, AppointmentLeaveTime TEXT, AccessGroupGuid TEXT, DownloadResult INTEGER, "
        "ImageSize INTEGER, FaceImageUrl TEXT, UpdateTime TEXT, Address TEXT, ReceptionistName TEXT, "
        "ReceptionistDepartment TEXT, AuthType TEXT)",
        "CREATE INDEX VisitorRecordByID ON VisitorRecord (VisitorRecordID)",
        // One row per record and device: the insert replaces the pair's earlier row.
        "CREATE TABLE FailStatusRecord (VisitorRecordID TEXT, DeviceGuid TEXT, FailType INTEGER, ErrorCode TEXT, "
        "DownloadType INTEGER, UNIQUE (VisitorRecordID, DeviceGuid))",
        "CREATE TABLE VisitAccessGroup (AccessGroupGuid TEXT, GroupName TEXT, DefaultGroup INTEGER, "
        "Description TEXT)",
        "CREATE TABLE VisitAccessGroupDoor (AccessGroupGuid TEXT, DeviceGuid TEXT, DoorGuid TEXT, DoorName TEXT, "
        "DoorNo INTEGER, ObjcetType INTEGER, DoorGroupGuid TEXT)",
        "CREATE TABLE BasicSetting (Name TEXT, Gender TEXT, Phone TEXT, VisitExpectTime TEXT, LeaveExpectTime TEXT, "
        "VisitReason TEXT, Receptionist TEXT, Organization TEXT, AccessPointGroup TEXT, "
        "AccompanyingPersonnelNumber TEXT, IdentityType TEXT, IdentityCode TEXT, PlateCode TEXT, Company TEXT, "
        "Belongs TEXT, Remark TEXT, Address TEXT, AppointmentDay INTEGER)",
        "CREATE TABLE VisitReason (VisitReasonID TEXT, Name TEXT)",
    },
    /* 3 */
    // Indexes for the lookups by code, uuid and group, the page filter's status, the overdue pass
    // (status, then the expected leave time), the failed downloads, the free card numbers, the
    // name filter's count (a scan of the names alone) and each listed appointment's visit reason.
    {
        "CREATE INDEX AppointmentByAuthCode ON Appointment (AuthCode)",
        "CREATE INDEX VisitorRecordByAuthCode ON VisitorRecord (AuthCode)",
        "CREATE INDEX VisitorRecordByUuid ON VisitorRecord (Uuid)",
        "CREATE INDEX VisitorRecordByStatus ON VisitorRecord (RegisterStatus, AppointmentLeaveTime)",
        "CREATE INDEX VisitorRecordByDownloadResult ON VisitorRecord (DownloadResult)",
        "CREATE INDEX VisitorRecordByCardNo ON VisitorRecord (CardNo)",
        "CREATE INDEX VisitorRecordByName ON VisitorRecord (Name)",
        "CREATE INDEX VisitReasonByID ON VisitReason (VisitReasonID)",
        "CREATE INDEX VisitAccessGroupByGuid ON VisitAccessGroup (AccessGroupGuid)",
        "CREATE INDEX VisitAccessGroupDoorByGroup ON VisitAccessGroupDoor (AccessGroupGuid)",
    },
    /* 4 */
    {
        // The permission downloads queued and not yet finished, so that a restart queues them
        // again; Seq keeps the queue order, ItemKey names one queued item.
        "CREATE TABLE DownloadQueue (Seq INTEGER PRIMARY KEY AUTOINCREMENT, ItemKey TEXT UNIQUE, "
        "VisitorRecordID TEXT, Command INTEGER)",
    },
    /* 5 */
    {
        // The visitor-record page and its count filter on the status and the visit time, and on a
        // part of the name: the count reads this index alone, and the page reads the table only
        // for the rows that every clause passed.
        "CREATE INDEX VisitorRecordByStatusAndVisit ON VisitorRecord (RegisterStatus, VisitTime, Name)",
    },
    /* 6 */
    // Every registered visit has a leave time; a removal looks for the other registered visits
    // that hold the person's number (the card number has its index).
    {leaveTimeForRegisteredVisits(), "CREATE INDEX VisitorRecordByEmployeeNo ON VisitorRecord (EmployeeNo)"},
    /* 7 */
    // The moments VisitTime and LeaveTime name (seconds since 1970, NULL for a text that names
    // none), indexed, so that a visit-time or leave-time range seeks instead of reading every
    // row's text. Filled here for the stored rows (also those of a file exported before this
    // step and imported), and kept by the database itself for every write of either text.
    withStatements(
        {
            "ALTER TABLE VisitorRecord ADD COLUMN VisitInstant INTEGER",
            "ALTER TABLE VisitorRecord ADD COLUMN LeaveInstant INTEGER",
            "UPDATE VisitorRecord SET VisitInstant = " + RowKit::storedMomentSql("VisitTime") + ", LeaveInstant = " +
                RowKit::storedMomentSql("LeaveTime"),
            "CREATE INDEX VisitorRecordByVisitInstant ON VisitorRecord (VisitInstant)",
            "CREATE INDEX VisitorRecordByLeaveInstant ON VisitorRecord (LeaveInstant)",
        },
        instantTriggers(RowKit::storedMomentSql)),
    /* 8 */
    {
        // A queued download for one controller of the record (a controller that missed it);
        // empty for every controller of the record's groups.
        "ALTER TABLE DownloadQueue ADD COLUMN DeviceGuid TEXT NOT NULL DEFAULT ''",
        // The controller's missed records, read at its login.
        "CREATE INDEX FailStatusRecordByDevice ON FailStatusRecord (DeviceGuid, DownloadType)",
    },
    /* 9 */
    {
        // The controllers that may hold each visitor record, so that a removal reaches every one
        // of them after its groups' doors changed; filled for the registered records with the
        // controllers of their groups' doors (a record without groups has the default group's).
        "CREATE TABLE VisitorRecordDevice (VisitorRecordID TEXT, DeviceGuid TEXT, UNIQUE (VisitorRecordID, DeviceGuid))",
        "CREATE INDEX VisitorRecordDeviceByDevice ON VisitorRecordDevice (DeviceGuid)",
        "INSERT OR IGNORE INTO VisitorRecordDevice (VisitorRecordID, DeviceGuid) "
        "SELECT DISTINCT r.VisitorRecordID, d.DeviceGuid FROM VisitorRecord r JOIN VisitAccessGroupDoor d ON "
        "CASE WHEN ifnull(r.AccessGroupGuid, '') = '' "
        "THEN d.AccessGroupGuid IN (SELECT AccessGroupGuid FROM VisitAccessGroup WHERE DefaultGroup = 1) "
        "ELSE instr(';' || r.AccessGroupGuid || ';', ';' || d.AccessGroupGuid || ';') > 0 END "
        "WHERE r.RegisterStatus = 'registered' AND ifnull(r.VisitorRecordID, '') <> ''",
    },
    /* 10 */
    {
        // A terminal's search that names statuses and no visitor reads its set of rows here: the
        // status and the row alone, a third of the pages of the indexes that lead with the status
        // and also hold a time.
        "CREATE INDEX VisitorRecordByRegisterStatus ON VisitorRecord (RegisterStatus)",
    },
    /* 11 */
    {
        // What each controller may hold of each visitor record (the keys sent, what was last
        // confirmed there and the state of the pair: 'sending', 'held' or 'removing'); the numbers
        // a controller may hold are looked up by their own indexes.
        "CREATE TABLE PermissionLedger (DeviceGuid TEXT, VisitorRecordID TEXT, EmployeeNo TEXT NOT NULL DEFAULT '', "
        "CardNo TEXT NOT NULL DEFAULT '', State TEXT, BeginTime TEXT NOT NULL DEFAULT '', "
        "EndTime TEXT NOT NULL DEFAULT '', Doors TEXT NOT NULL DEFAULT '', Face INTEGER NOT NULL DEFAULT 0, "
        "UNIQUE (DeviceGuid, VisitorRecordID))",
        "CREATE INDEX PermissionLedgerByRecord ON PermissionLedger (VisitorRecordID)",
        "CREATE INDEX PermissionLedgerByEmployeeNo ON PermissionLedger (EmployeeNo)",
        "CREATE INDEX PermissionLedgerByCardNo ON PermissionLedger (CardNo)",
        // The (controller, record) pairs whose two sides are to be compared: a set, Seq changes
        // with every new mark of a pair.
        "CREATE TABLE PermissionMark (DeviceGuid TEXT, VisitorRecordID TEXT, Seq INTEGER, "
        "UNIQUE (DeviceGuid, VisitorRecordID))",
        "CREATE INDEX PermissionMarkByRecord ON PermissionMark (VisitorRecordID)",
        // The pairs each asked-for download marked and that were not compared yet.
        "CREATE TABLE PermissionRequest (RequestKey TEXT, VisitorRecordID TEXT, DeviceGuid TEXT, Seq INTEGER)",
        "CREATE INDEX PermissionRequestByPair ON PermissionRequest (DeviceGuid, VisitorRecordID)",
        "CREATE INDEX PermissionRequestByKey ON PermissionRequest (RequestKey)",
        // The result last notified for each record.
        "CREATE TABLE PermissionNotice (VisitorRecordID TEXT UNIQUE, Result INTEGER)",
        // Controllers the framework removed: their pairs count for no result until they are back.
        "CREATE TABLE RemovedController (DeviceGuid TEXT UNIQUE)",
        // Filled, state unknown ('sending'), with every pair a controller may hold: those an add
        // was sent to, those with a failure row, those of the stored queue and the controllers of
        // the registered records' groups; every pair is marked, and the stored queue and the set
        // of controllers per record go.
        "INSERT OR IGNORE INTO PermissionLedger (DeviceGuid, VisitorRecordID, EmployeeNo, CardNo, State) "
        "SELECT p.DeviceGuid, r.VisitorRecordID, ifnull(r.EmployeeNo, ''), ifnull(r.CardNo, ''), 'sending' FROM ("
        "SELECT DeviceGuid, VisitorRecordID FROM VisitorRecordDevice "
        "UNION SELECT DeviceGuid, VisitorRecordID FROM FailStatusRecord "
        "UNION SELECT DeviceGuid, VisitorRecordID FROM DownloadQueue WHERE DeviceGuid <> '' "
        "UNION SELECT d.DeviceGuid, r.VisitorRecordID FROM VisitorRecord r JOIN VisitAccessGroupDoor d ON "
        "CASE WHEN ifnull(r.AccessGroupGuid, '') = '' "
        "THEN d.AccessGroupGuid IN (SELECT AccessGroupGuid FROM VisitAccessGroup WHERE DefaultGroup = 1) "
        "ELSE instr(';' || r.AccessGroupGuid || ';', ';' || d.AccessGroupGuid || ';') > 0 END "
        "WHERE r.RegisterStatus = 'registered') p "
        "JOIN VisitorRecord r ON r.VisitorRecordID = p.VisitorRecordID "
        "WHERE ifnull(p.DeviceGuid, '') <> '' AND ifnull(r.VisitorRecordID, '') <> '' "
        "AND (ifnull(r.EmployeeNo, '') <> '' OR ifnull(r.CardNo, '') <> '')",
        "INSERT OR IGNORE INTO PermissionMark (DeviceGuid, VisitorRecordID, Seq) "
        "SELECT DeviceGuid, VisitorRecordID, rowid FROM PermissionLedger",
        kNoneYetWhereMarked,
        "DROP TABLE DownloadQueue",
        "DROP TABLE VisitorRecordDevice",
    },
    /* 12 */
    withStatements(
        {
            // The moment UpdateTime names, kept like the other two, for the terminal's time range.
            "ALTER TABLE VisitorRecord ADD COLUMN UpdateInstant INTEGER",
            "UPDATE VisitorRecord SET UpdateInstant = " + RowKit::storedMomentSql("UpdateTime"),
            "DROP TRIGGER VisitorRecordInstantsOnInsert",
            "DROP TRIGGER VisitorRecordVisitInstant",
            "DROP TRIGGER VisitorRecordLeaveInstant",
            // A status with a time range seeks the status and the moment: the page's visit range
            // (with the name, so the page's count with a name reads the index alone) and leave
            // range, the terminal's status list with or without its range, and its range alone.
            // They take the place of the status with the visit text (the page compares moments)
            // and of the status alone (the status with the update moment serves the status list).
            "CREATE INDEX VisitorRecordByStatusAndVisitInstant ON VisitorRecord (RegisterStatus, VisitInstant, Name)",
            "CREATE INDEX VisitorRecordByStatusAndLeaveInstant ON VisitorRecord (RegisterStatus, LeaveInstant)",
            "CREATE INDEX VisitorRecordByStatusAndUpdateInstant ON VisitorRecord (RegisterStatus, UpdateInstant)",
            "CREATE INDEX VisitorRecordByUpdateInstant ON VisitorRecord (UpdateInstant)",
            "DROP INDEX VisitorRecordByStatusAndVisit",
            "DROP INDEX VisitorRecordByRegisterStatus",
        },
        withStatements(threeInstantTriggers(RowKit::storedMomentSql), numberFloorStatements())),
    /* 13 */
    // The moments are read in every form the service reads a time in (offsets "+hhmm" and "+hh",
    // "t" and "z" in lower case, as terminals write them): the triggers again with that reading,
    // and the rows whose text the earlier reading left without a moment filled.
    withStatements(
        {
            "DROP TRIGGER VisitorRecordInstantsOnInsert",
            "DROP TRIGGER VisitorRecordVisitInstant",
            "DROP TRIGGER VisitorRecordLeaveInstant",
            "DROP TRIGGER VisitorRecordUpdateInstant",
            "UPDATE VisitorRecord SET VisitInstant = " + RowKit::momentSql("VisitTime") + ", LeaveInstant = " +
                RowKit::momentSql("LeaveTime") + ", UpdateInstant = " + RowKit::momentSql("UpdateTime") +
                " WHERE VisitInstant IS NULL OR LeaveInstant IS NULL OR UpdateInstant IS NULL",
        },
        threeInstantTriggers(RowKit::momentSql)),
    /* 14 */
    {
        // How soon a marked pair is compared on its controller: 0 a visitor who should no longer be
        // there, 1 a change, 2 a re-check; a lane takes the most urgent of its marks, the oldest of
        // those first.
        "ALTER TABLE PermissionMark ADD COLUMN Urgency INTEGER NOT NULL DEFAULT 1",
        "CREATE INDEX PermissionMarkByUrgency ON PermissionMark (DeviceGuid, Urgency, Seq)",
        // A new mark's Seq is the largest one's next, read from its index, not from every mark.
        "CREATE INDEX PermissionMarkBySeq ON PermissionMark (Seq)",
        // Whether the row's person (window, doors, face) went out with it: 0 for a row of a card
        // alone, added under the person another visit holds there.
        "ALTER TABLE PermissionLedger ADD COLUMN Person INTEGER NOT NULL DEFAULT 1",
    },
    /* 15 */
    {
        // An appointment visitor's sign-off that came before the registration, kept on the
        // waiting ("notRegister") record of its code: the uuid that signed off and the moment, as
        // the terminal wrote it. A registration of that uuid not later than it is that visit,
        // already over.
        "ALTER TABLE VisitorRecord ADD COLUMN KeptSignOffUuid TEXT NOT NULL DEFAULT ''",
        "ALTER TABLE VisitorRecord ADD COLUMN KeptSignOffTime TEXT NOT NULL DEFAULT ''",
    },
    /* 16 */
    {
        // The card a face went out under on a controller that files faces by card ('' none): the
        // face is deleted under it, also once the row no longer carries that card or its person.
        // A row stored before this step that may hold a face is taken to have filed it under its
        // card, and its pair is compared again (on a controller that files faces by person, the
        // lane drops the card from the row without an exchange).
        "ALTER TABLE PermissionLedger ADD COLUMN FaceCard TEXT NOT NULL DEFAULT ''",
        "CREATE INDEX PermissionLedgerByFaceCard ON PermissionLedger (FaceCard)",
        "UPDATE PermissionLedger SET FaceCard = CardNo WHERE Face = 1",
        "INSERT OR IGNORE INTO PermissionMark (DeviceGuid, VisitorRecordID, Seq, Urgency) "
        "SELECT DeviceGuid, VisitorRecordID, (SELECT ifnull(max(Seq), 0) FROM PermissionMark) + rowid, 2 "
        "FROM PermissionLedger WHERE FaceCard <> ''",
    },
    /* 17 */
    {
        // The moment an appointment's booking was made (the UpdateTime its waiting record was
        // stored with), written when the booking is stored and by no later change. Codes come
        // back, so an event from before that moment is an earlier holder's. Empty for the bookings
        // stored before this step, which are judged without it.
        "ALTER TABLE VisitorRecord ADD COLUMN BookingMadeTime TEXT NOT NULL DEFAULT ''",
    },
    /* 18 */
    {
        // The file's generation, raised at every start and export and kept in a marker beside the
        // file too (DatabaseGeneration.h): a copy put back by hand over a newer file holds less.
        "CREATE TABLE DatabaseGeneration (Generation INTEGER NOT NULL)",
        "INSERT INTO DatabaseGeneration (Generation) VALUES (0)",
    },
};

// The controllers keep what they were sent whatever database is imported: the imported database
// takes the current one's ledger, failure rows and controllers taken away, and every pair a
// controller may hold or should hold by the imported records is marked, so that every controller
// converges to it.
const CarriedTables kVisitorManagementCarried = {
    {"PermissionLedger", "FailStatusRecord", "RemovedController"},
    {
        // A controller the framework took away stays away: the imported groups lose its doors and
        // it keeps no failure rows.
        "DELETE FROM VisitAccessGroupDoor WHERE DeviceGuid IN (SELECT DeviceGuid FROM RemovedController)",
        "DELETE FROM FailStatusRecord WHERE DeviceGuid IN (SELECT DeviceGuid FROM RemovedController)",
        "DELETE FROM PermissionRequest",
        "INSERT OR IGNORE INTO PermissionMark (DeviceGuid, VisitorRecordID, Seq) "
        "SELECT DeviceGuid, VisitorRecordID, rowid FROM PermissionLedger",
        "INSERT OR IGNORE INTO PermissionMark (DeviceGuid, VisitorRecordID, Seq) "
        "SELECT DISTINCT d.DeviceGuid, r.VisitorRecordID, 0 FROM VisitorRecord r JOIN VisitAccessGroupDoor d ON "
        "CASE WHEN ifnull(r.AccessGroupGuid, '') = '' "
        "THEN d.AccessGroupGuid IN (SELECT AccessGroupGuid FROM VisitAccessGroup WHERE DefaultGroup = 1) "
        "ELSE instr(';' || r.AccessGroupGuid || ';', ';' || d.AccessGroupGuid || ';') > 0 END "
        "WHERE r.RegisterStatus = 'registered' AND ifnull(r.VisitorRecordID, '') <> ''",
        kNoneYetWhereMarked,
    },
    "applying it takes from the access controllers every visitor that the imported database does not hold as "
    "present, and puts on them those it does",
};

}  // namespace

const std::vector<std::string>& personNumberHolders()
{
    static const std::vector<std::string> tables = {"VisitorRecord", "PermissionLedger"};
    return tables;
}

std::vector<std::string> numberFloorTriggers(const std::string& table)
{
    const auto lower = [](const std::string& kind) {
        const std::string number = "CAST(OLD." + kind + " AS INTEGER)";
        return "UPDATE FreeNumberFloor SET Floor = " + number + " WHERE Kind = '" + kind + "' AND " + number +
               " >= First AND " + number + " < Floor; ";
    };
    const std::string body = " BEGIN " + lower("CardNo") + lower("EmployeeNo") + "END";
    return {
        "CREATE TRIGGER " + table + "NumbersFreedOnDelete AFTER DELETE ON " + table + body,
        "CREATE TRIGGER " + table + "NumbersFreedOnUpdate AFTER UPDATE OF CardNo, EmployeeNo ON " + table +
            " WHEN OLD.CardNo IS NOT NEW.CardNo OR OLD.EmployeeNo IS NOT NEW.EmployeeNo" + body,
    };
}

const CarriedTables* findCarriedTables(const std::string& dbName)
{
    if (dbName == "VisitorManagement") {
        return &kVisitorManagementCarried;
    }
    return nullptr;
}

const std::vector<SchemaStep>* findSchema(const std::string& dbName)
{
    if (dbName == "VisitorManagement") {
        return &kVisitorManagementSteps;
    }
    return nullptr;
}

}  // namespace SchemaShift
