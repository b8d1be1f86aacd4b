#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mini {
namespace csv {
class ifstream;
}
}  // namespace mini

namespace VexaGUIToolkit {
class CTreeViewItem;
}

namespace Log {

// The format of a backup file, by the suffix of its name alone (letter case ignored): what its
// folders or the rest of its name hold does not count.
enum class LogBackupFormat { None, Xml, Csv };
LogBackupFormat logBackupFormat(const QString& path);

// Why a backup file was not read; the windows word each for the user.
enum class LogFileError {
    None,
    NoPath,             // no file named (CSV)
    FormatMismatch,     // not a log backup of its format
    CannotOpen,         // the file does not open
    Damaged,            // cut short or damaged part way (the same for both formats)
    FieldOutsideEntry,  // an XML field before the first entry: not a log backup, nothing said
};

// Opens a CSV backup for reading; is_open() tells whether that worked.
std::unique_ptr<mini::csv::ifstream> openCsvBackup(const QString& path);
// Appends one row of cells per record of stream (RFC 4180: quoted cells may hold ",", '"' and
// line breaks; empty cells kept; the "'" that the backup writer put before a cell a spreadsheet
// would take for a formula dropped). Blank lines between records are skipped, not taken for the
// end. On a file that cannot be read to its end or holds a malformed record: Damaged, rows left as
// they were.
LogFileError readCsvBackupRecords(mini::csv::ifstream& stream, QVector<QStringList>& rows);

// Reads log backups, XML or CSV as the backup writers write them, into the rows of the log table,
// each element or cell into the column that the column declaration names for it, and collects the
// values of the columns whose popups offer the file's values. Touches no widget: it runs on the
// log-file window's reading worker. Rows not taken are deleted with the reader.
class CLogBackupReader {
public:
    // Told how much of a file has been read, in percent, rising; on the reading thread.
    using Progress = std::function<void(int percent)>;

    explicit CLogBackupReader(Progress progress = Progress());
    ~CLogBackupReader();
    CLogBackupReader(const CLogBackupReader&) = delete;
    CLogBackupReader& operator=(const CLogBackupReader&) = delete;

    // Whether the XML file holds one of the groups of a log backup ("AlarmLog", "OperationLog",
    // "SystemLog"); false for a file that does not open.
    static bool isLogXml(const QString& path);

    // Each of the two drops the rows and values of an earlier read first, and on failure keeps
    // the error (error()) and no values.
    // An XML backup: an entry ("Log") per row; a field element ("OperationTime", "UserName", ...)
    // fills its column under the display role; "Operation" with a non-empty "Pixmap" attribute
    // gives the operation column the pixmap and the clip and capture identifiers. The group does
    // not matter.
    bool readXml(const QString& path);
    // The records of a CSV backup: a first record whose first cell is "Client Log", the header
    // record, then a row per record with its cells in the backup's column order (cells after the
    // last column are ignored). A record whose cells are not as many as the header's is Damaged
    // (a file cut short inside a record).
    // (The records come from openCsvBackup and readCsvBackupRecords.)
    bool readCsvRecords(const QVector<QStringList>& records);

    LogFileError error() const { return m_error; }
    // The rows read; the caller owns them.
    QList<VexaGUIToolkit::CTreeViewItem*> takeRows();
    // For each column whose popup offers the file's values, those values sorted (by their UTF-8
    // bytes) and distinct, an empty one kept.
    const std::map<int, std::vector<std::string>>& columnValues() const { return m_columnValues; }

private:
    void clear();
    void report(int percent);
    // Sets the text of column in the current row, collecting it where the column's popup needs it.
    void setCell(VexaGUIToolkit::CTreeViewItem* row, int column, const QString& text);
    bool fail(LogFileError error);
    void buildColumnValues();

    Progress m_progress;
    int m_percent = -1;
    LogFileError m_error = LogFileError::None;
    QList<VexaGUIToolkit::CTreeViewItem*> m_rows;
    // Per column: the values read, in file order, for the columns that collect them.
    std::map<int, std::vector<std::string>> m_collected;
    std::map<int, std::vector<std::string>> m_columnValues;
};

}  // namespace Log
