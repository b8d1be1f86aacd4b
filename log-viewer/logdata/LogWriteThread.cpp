#include "logdata/LogWriteThread.h"

#include "keel/ReplacingFile.h"
#include "logdata/BackgroundWriter.h"
#include "logdata/BackupResult.h"
#include "logdata/LogColumns.h"
#include "logdata/TextBuffer.h"

#include <QDebug>
#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace Log {

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// The main types that the framework gives system and operation logs, in both of its languages.
bool isSystemLog(std::string_view mainType) {
    return mainType == "\xE7\xB3\xBB\xE7\xBB\x9F\xE6\x97\xA5\xE5\xBF\x97" || mainType == "System Log";
}

bool isOperationLog(std::string_view mainType) {
    return mainType == "\xE6\x93\x8D\xE4\xBD\x9C\xE6\x97\xA5\xE5\xBF\x97" || mainType == "Operation Log";
}

// A field's text as XML 1.0 can hold it: the characters it has no form for (the control
// characters but tab and line breaks, U+FFFE, U+FFFF) become U+FFFD, so the file stays valid and
// complete; everything else is kept. Bytes that are no UTF-8 become U+FFFD as Qt decodes them.
QString xmlText(const std::string& utf8) {
    QString field = QString::fromStdString(utf8);
    for (QChar& c : field) {
        const ushort code = c.unicode();
        if ((code < 0x20 && code != '\t' && code != '\n' && code != '\r') || code == 0xFFFE || code == 0xFFFF) {
            c = QChar(QChar::ReplacementCharacter);
        }
    }
    return field;
}

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence that starts at p (a byte of 0x80 or more), or 0.
int sequenceLength(const unsigned char* p, const unsigned char* end) {
    const unsigned char lead = p[0];
    const std::ptrdiff_t left = end - p;
    if (lead >= 0xC2 && lead <= 0xDF) {
        return left >= 2 && continuation(p[1]) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        // No overlong forms (E0 80..9F) and no surrogates (ED A0..BF).
        const bool second = lead == 0xE0 ? (p[1] >= 0xA0 && p[1] <= 0xBF)
                                         : lead == 0xED ? (p[1] >= 0x80 && p[1] <= 0x9F) : continuation(p[1]);
        return left >= 3 && second && continuation(p[2]) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // No overlong forms (F0 80..8F) and nothing past U+10FFFF (F4 90..).
        const bool second = lead == 0xF0 ? (p[1] >= 0x90 && p[1] <= 0xBF)
                                         : lead == 0xF4 ? (p[1] >= 0x80 && p[1] <= 0x8F) : continuation(p[1]);
        return left >= 4 && second && continuation(p[2]) && continuation(p[3]) ? 4 : 0;
    }
    return 0;
}

// What an ASCII byte becomes in XML text (in an attribute also tab and line feed), or null when
// it stays as it is. A carriage return is written as a character reference so that a reader
// gives it back instead of a plain line end; the control characters become U+FFFD.
const char* escapeOf(unsigned char c, bool attribute) {
    switch (c) {
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '&':
        return "&amp;";
    case '"':
        return "&quot;";
    case '\r':
        return "&#13;";
    case '\n':
        return attribute ? "&#10;" : nullptr;
    case '\t':
        return attribute ? "&#9;" : nullptr;
    default:
        return c < 0x20 ? kReplacement : nullptr;
    }
}

// Bytes that need a look: the escaped ones, the control characters and every non-ASCII byte.
struct ByteClasses {
    bool special[256] = {};
    ByteClasses() {
        for (int c = 0; c < 256; ++c) {
            special[c] = c < 0x20 || c >= 0x80 || c == '<' || c == '>' || c == '&' || c == '"';
        }
    }
};
const ByteClasses kBytes;

// A word of eight bytes, each of them b.
constexpr std::uint64_t everyByte(unsigned char b) { return 0x0101010101010101ULL * b; }

// Non-zero when one of the eight bytes of word is b.
constexpr std::uint64_t holdsByte(std::uint64_t word, unsigned char b) {
    const std::uint64_t other = word ^ everyByte(b);
    return (other - everyByte(1)) & ~other & everyByte(0x80);
}

// Non-zero when one of the eight bytes of word needs a look (as kBytes.special tells).
constexpr std::uint64_t holdsSpecial(std::uint64_t word) {
    const std::uint64_t control = (word - everyByte(0x20)) & ~word & everyByte(0x80);
    return (word & everyByte(0x80)) | control | holdsByte(word, '<') | holdsByte(word, '>') |
           holdsByte(word, '&') | holdsByte(word, '"');
}

// The most bytes that value takes escaped (a quote becomes six), also after Qt's decoding (a
// byte that is no UTF-8 becomes the three of U+FFFD).
std::size_t maxEscapedBytes(const std::string& value) { return 6 * value.size(); }

// Writes value, UTF-8, escaped for XML text or an attribute at to, which has room for
// maxEscapedBytes; returns the end of what it wrote, or null when value is not well-formed UTF-8.
char* writeEscaped(char* to, std::string_view value, bool attribute) {
    const auto* p = reinterpret_cast<const unsigned char*>(value.data());
    const auto* const end = p + value.size();
    while (p < end) {
        // Eight plain bytes at a time, as long as there are.
        std::uint64_t word;
        while (end - p >= 8 && (std::memcpy(&word, p, 8), holdsSpecial(word) == 0)) {
            std::memcpy(to, p, 8);
            to += 8;
            p += 8;
        }
        if (p == end) {
            break;
        }
        if (!kBytes.special[*p]) {
            *to++ = static_cast<char>(*p++);
            continue;
        }
        if (*p >= 0x80) {
            const int length = sequenceLength(p, end);
            if (length == 0) {
                return nullptr;
            }
            // U+FFFE and U+FFFF have no XML form either.
            const bool noForm = length == 3 && p[0] == 0xEF && p[1] == 0xBF && p[2] >= 0xBE;
            const char* from = noForm ? kReplacement : reinterpret_cast<const char*>(p);
            to = std::copy(from, from + length, to);
            p += length;
            continue;
        }
        const char* escaped = escapeOf(*p, attribute);
        if (escaped == nullptr) {
            *to++ = static_cast<char>(*p);
        } else {
            while (*escaped != '\0') {
                *to++ = *escaped++;
            }
        }
        ++p;
    }
    return to;
}

// Writes value escaped (room as for writeEscaped). Text that is no UTF-8, and text that starts
// with a byte-order mark (which Qt's decoding drops), goes through Qt's decoding first, so the
// file holds what it always held.
char* writeValue(char* to, const std::string& value, bool attribute) {
    const bool byteOrderMark = value.size() >= 3 && value[0] == '\xEF' && value[1] == '\xBB' && value[2] == '\xBF';
    char* const end = byteOrderMark ? nullptr : writeEscaped(to, value, attribute);
    if (end != nullptr) {
        return end;
    }
    const QByteArray decoded = xmlText(value).toUtf8();
    return writeEscaped(to, std::string_view(decoded.constData(), static_cast<std::size_t>(decoded.size())),
                        attribute);
}

// An entry: each field in an element on a line of its own, in the backup's column order, then the
// two files as attributes of the operation column's element. Each value comes after the markup
// given with it.
struct Field {
    const std::string protocol::LogData::*value;
    std::string markup;
};

struct LogMarkup {
    std::vector<Field> fields;
    std::vector<Field> attributes;
    std::string end = "\"/>\n            </Log>";
    std::size_t bytes = 0;  // the markup of one entry, all told
};

LogMarkup makeLogMarkup() {
    const std::string line = "\n                <";
    LogMarkup markup;
    std::string before = "\n            <Log>" + line;  // what comes before the next element's name
    for (int column : logBackupColumns()) {
        const LogColumnDeclaration* declaration = logColumn(column);
        const std::string name = declaration->backupName;
        if (declaration->value != nullptr) {
            markup.fields.push_back({declaration->value, before + name + ">"});
            before = "</" + name + ">" + line;
        } else {
            markup.attributes.push_back(
                {&protocol::LogData::videoFileGUID, before + name + " " + kClipFileAttribute + "=\""});
            markup.attributes.push_back(
                {&protocol::LogData::pictureFileGUID, std::string("\" ") + kCaptureFileAttribute + "=\""});
        }
    }
    markup.bytes = markup.end.size();
    for (const std::vector<Field>* list : {&markup.fields, &markup.attributes}) {
        for (const Field& field : *list) {
            markup.bytes += field.markup.size();
        }
    }
    return markup;
}

const LogMarkup& logMarkup() {
    static const LogMarkup markup = makeLogMarkup();
    return markup;
}

void writeLog(CTextBuffer& out, const protocol::LogData& log) {
    const LogMarkup& markup = logMarkup();
    std::size_t room = markup.bytes;
    for (const Field& field : markup.fields) {
        room += maxEscapedBytes(log.*field.value);
    }
    for (const Field& field : markup.attributes) {
        room += maxEscapedBytes(log.*field.value);
    }
    char* to = out.room(room);
    for (const Field& field : markup.fields) {
        to = std::copy(field.markup.begin(), field.markup.end(), to);
        to = writeValue(to, log.*field.value, false);
    }
    for (const Field& field : markup.attributes) {
        to = std::copy(field.markup.begin(), field.markup.end(), to);
        to = writeValue(to, log.*field.value, true);
    }
    out.commit(std::copy(markup.end.begin(), markup.end.end(), to));
}

// The text goes to the file in pieces, written on a thread of their own while the next are built;
// a failed write ends the writing.
class CXmlFile {
public:
    explicit CXmlFile(Keel::CReplacingFile& file)
        : m_writer([&file](std::string_view text) { return file.write(text); }) {
        m_text.reserve(kPieceRoom);
    }

    CTextBuffer& text() { return m_text; }
    // Writes the text so far, then the entries, built in pieces while the pieces before them are
    // written; the text starts empty again.
    void writeLogs(const std::vector<const protocol::LogData*>& logs) {
        m_writer.write(m_text);
        m_writer.writeBuilt(logs.size(), kEntriesAPiece, [&logs](CTextBuffer& text, std::size_t first, std::size_t n) {
            text.reserve(n * kUsualEntryBytes);
            for (std::size_t at = first; at < first + n; ++at) {
                writeLog(text, *logs[at]);
            }
        });
        m_text.reserve(kPieceRoom);
    }
    // Hands the rest over and waits for the file to have everything; false when a write failed.
    bool finish() {
        m_writer.write(m_text);
        return m_writer.finish();
    }

private:
    static constexpr std::size_t kPieceRoom = 64 * 1024;
    static constexpr std::size_t kEntriesAPiece = 4096;
    static constexpr std::size_t kUsualEntryBytes = 768;

    CTextBuffer m_text;
    CBackgroundWriter m_writer;
};

void writeGroup(CXmlFile& file, std::string_view group, const std::vector<const protocol::LogData*>& logs) {
    CTextBuffer& out = file.text();
    out.append("\n    <");
    out.append(group);
    out.append(">");
    if (logs.empty()) {
        out.append("\n        <Logs/>");
    } else {
        out.append("\n        <Logs>");
        file.writeLogs(logs);
        out.append("\n        </Logs>");
    }
    out.append("\n    </");
    out.append(group);
    out.append(">");
}

}  // namespace

CLogWriteThread::CLogWriteThread() = default;

CLogWriteThread::~CLogWriteThread() { wait(); }

void CLogWriteThread::setFilePath(const QString& path) { m_filePath = path; }

void CLogWriteThread::setLogData(const std::vector<protocol::LogData>& logs) { m_logs = logs; }

void CLogWriteThread::setLogData(std::vector<protocol::LogData>&& logs) { m_logs = std::move(logs); }

void CLogWriteThread::run() {
    // The file takes the asked name only once whole: a failure leaves an earlier file as it was.
    Keel::CReplacingFile file(QFile::encodeName(m_filePath).toStdString());
    if (!file.create()) {
        qDebug() << "Error: cannot write file";
        emit signalSendWriteOver(BackupNotOpened);
        return;
    }

    std::vector<const protocol::LogData*> operationLogs;
    std::vector<const protocol::LogData*> systemLogs;
    for (const protocol::LogData& log : m_logs) {
        if (isSystemLog(log.mainType)) {
            systemLogs.push_back(&log);
        } else if (isOperationLog(log.mainType)) {
            operationLogs.push_back(&log);
        }
    }

    CXmlFile xml(file);
    xml.text().append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LogTypes>\n    <AlarmLog/>");
    writeGroup(xml, "OperationLog", operationLogs);
    writeGroup(xml, "SystemLog", systemLogs);
    // The file ends with the root's end tag, without a line end.
    xml.text().append("\n</LogTypes>");

    const bool written = xml.finish();
    emit signalSendWriteOver(backupResult(file.finish(written)));
}

}  // namespace Log
