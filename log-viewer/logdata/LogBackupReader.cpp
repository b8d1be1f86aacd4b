#include "logdata/LogBackupReader.h"

#include "keel/CSVConvert.h"
#include "logdata/LogColumns.h"
#include "minicsv/MiniCSV.h"
#include "vexaguitoolkit/ItemDataRole.h"
#include "vexaguitoolkit/TreeViewItem.h"

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>

namespace Log {

namespace {

// The first cell of a CSV backup's title record.
const char kCsvTitle[] = "Client Log";
// The title record and the header record carry no entry.
constexpr int kCsvTitleRecords = 2;
// How many CSV records go between two progress reports.
constexpr int kCsvProgressStep = 4096;

bool isXmlGroup(const QStringRef& name) {
    return name == QLatin1String("AlarmLog") || name == QLatin1String("OperationLog") ||
           name == QLatin1String("SystemLog");
}

// The column whose XML element is name, or nullptr (the operation column has no text).
const LogColumnDeclaration* textColumnNamed(const QStringRef& name) {
    const auto found = std::find_if(logColumns().begin(), logColumns().end(), [&name](const auto& column) {
        return column.value != nullptr && name == QLatin1String(column.backupName);
    });
    return found == logColumns().end() ? nullptr : &*found;
}

}  // namespace

LogBackupFormat logBackupFormat(const QString& path) {
    if (path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
        return LogBackupFormat::Csv;
    }
    if (path.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive)) {
        return LogBackupFormat::Xml;
    }
    return LogBackupFormat::None;
}

std::unique_ptr<mini::csv::ifstream> openCsvBackup(const QString& path) {
    // The local code page here is UTF-8.
    return std::make_unique<mini::csv::ifstream>(path.toStdString());
}

LogFileError readCsvBackupRecords(mini::csv::ifstream& stream, QVector<QStringList>& rows) {
    std::vector<std::string> records;
    if (!Keel::CSVConvert::CSVImport(stream, records)) {
        return LogFileError::Damaged;
    }
    QVector<QStringList> read;
    read.reserve(static_cast<int>(records.size()));
    std::vector<std::string> cells;
    for (const std::string& record : records) {
        if (record.empty()) {
            continue;
        }
        if (!mini::csv::split_row(record, cells)) {
            return LogFileError::Damaged;
        }
        QStringList row;
        row.reserve(static_cast<int>(cells.size()));
        for (const std::string& cell : cells) {
            row << QString::fromStdString(mini::csv::restore_cell(cell));
        }
        read.append(row);
    }
    rows += read;
    return LogFileError::None;
}

CLogBackupReader::CLogBackupReader(Progress progress) : m_progress(std::move(progress)) {}

CLogBackupReader::~CLogBackupReader() { clear(); }

bool CLogBackupReader::isLogXml(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return false;
    }
    QXmlStreamReader reader(&file);
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        if (isXmlGroup(reader.name())) {
            return true;
        }
    }
    return false;
}

void CLogBackupReader::clear() {
    qDeleteAll(m_rows);
    m_rows.clear();
    m_collected.clear();
    m_columnValues.clear();
    m_error = LogFileError::None;
    m_percent = -1;
}

QList<VexaGUIToolkit::CTreeViewItem*> CLogBackupReader::takeRows() {
    QList<VexaGUIToolkit::CTreeViewItem*> rows;
    rows.swap(m_rows);
    return rows;
}

void CLogBackupReader::report(int percent) {
    if (percent != m_percent) {
        m_percent = percent;
        if (m_progress) {
            m_progress(percent);
        }
    }
}

bool CLogBackupReader::fail(LogFileError error) {
    clear();
    m_error = error;
    return false;
}

void CLogBackupReader::setCell(VexaGUIToolkit::CTreeViewItem* row, int column, const QString& text) {
    row->setData(column, text, Qt::DisplayRole);
    if (hasValuePopup(column, LogTable::File)) {
        m_collected[column].push_back(text.toStdString());
    }
}

bool CLogBackupReader::readXml(const QString& path) {
    clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return fail(LogFileError::CannotOpen);
    }
    const qint64 size = std::max<qint64>(1, file.size());
    const QLatin1String operation(logColumn(CLogColumn::OperationColumn)->backupName);
    QXmlStreamReader reader(&file);
    while (!reader.atEnd() && !reader.hasError()) {
        report(static_cast<int>(file.pos() * 100 / size));
        if (reader.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const QStringRef name = reader.name();
        if (name == QLatin1String("Log")) {
            m_rows.append(new VexaGUIToolkit::CTreeViewItem);
            continue;
        }
        const LogColumnDeclaration* field = name == operation ? nullptr : textColumnNamed(name);
        if (field == nullptr && name != operation) {
            continue;  // the groups and anything else
        }
        if (m_rows.isEmpty()) {
            return fail(LogFileError::FieldOutsideEntry);
        }
        VexaGUIToolkit::CTreeViewItem* row = m_rows.last();
        if (field != nullptr) {
            setCell(row, field->column, reader.readElementText());
            continue;
        }
        const QXmlStreamAttributes attributes = reader.attributes();
        const QString pixmap = attributes.value(QLatin1String(kPixmapAttribute)).toString();
        if (!pixmap.isEmpty()) {
            row->setData(CLogColumn::OperationColumn, pixmap, VexaGUIToolkit::BackupPixmapRole);
            row->setData(CLogColumn::OperationColumn, attributes.value(QLatin1String(kClipFileAttribute)).toString(),
                         VexaGUIToolkit::VideoFileRole);
            row->setData(CLogColumn::OperationColumn,
                         attributes.value(QLatin1String(kCaptureFileAttribute)).toString(),
                         VexaGUIToolkit::PictureFileRole);
        }
    }
    if (reader.hasError()) {
        // A file cut short or damaged part way: the user hears of it rather than seeing fewer rows.
        return fail(LogFileError::Damaged);
    }
    buildColumnValues();
    report(100);  // a whole read ends with the bar full
    return true;
}

bool CLogBackupReader::readCsvRecords(const QVector<QStringList>& records) {
    clear();
    if (records.isEmpty() || records.first().value(0) != QLatin1String(kCsvTitle)) {
        return fail(LogFileError::FormatMismatch);
    }
    report(50);  // the records are read; the rows follow
    const std::vector<int>& columns = logBackupColumns();
    // Every record has as many cells as the header: one with fewer or more is a file cut short or
    // damaged, never a row shown short.
    const int cellCount = records.size() > 1 ? records.at(1).size() : 0;
    m_rows.reserve(std::max(0, records.size() - kCsvTitleRecords));
    for (int record = kCsvTitleRecords; record < records.size(); ++record) {
        if (record % kCsvProgressStep == 0) {
            report(50 + static_cast<int>(50LL * record / records.size()));
        }
        const QStringList& cells = records.at(record);
        if (cells.size() != cellCount) {
            return fail(LogFileError::Damaged);
        }
        auto* row = new VexaGUIToolkit::CTreeViewItem;
        m_rows.append(row);
        const int count = std::min(cells.size(), static_cast<int>(columns.size()));
        for (int cell = 0; cell < count; ++cell) {
            setCell(row, columns[static_cast<std::size_t>(cell)], cells.at(cell));
        }
    }
    buildColumnValues();
    report(100);  // a whole read ends with the bar full
    return true;
}

void CLogBackupReader::buildColumnValues() {
    m_columnValues.clear();
    for (const LogColumnDeclaration& column : logColumns()) {
        if (!hasValuePopup(column.column, LogTable::File)) {
            continue;
        }
        std::vector<std::string> values = std::move(m_collected[column.column]);
        std::sort(values.begin(), values.end());
        values.erase(std::unique(values.begin(), values.end()), values.end());
        m_columnValues[column.column] = std::move(values);
    }
    m_collected.clear();
}

}  // namespace Log
